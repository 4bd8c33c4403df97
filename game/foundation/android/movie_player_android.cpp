// Android movie player: every request goes to Java through the movie callback.
#include "CUtf.h"
#include "ICMoviePlayer.h"
#include "JNILink.h"
#include "WideString.h"

ICMoviePlayer* ICMoviePlayer::CreateInstance() { return new CMoviePlayer_Android(); }

// Movies play in Java; the engine has no movie event of its own.
CMovieEvent* CMovieEvent::CreateInstance() { return nullptr; }

int CMoviePlayer_Android::IsPlaying(unsigned int) {
  if (zemrajni_movieEvent == nullptr) return 0;
  return zemrajni_movieEvent(kMovieIsPlaying, nullptr, 0) & 0xFF;
}

unsigned int CMoviePlayer_Android::Play(const wchar_t* path, unsigned int) {
  if (path == nullptr || zemrajni_movieEvent == nullptr) return 0;
  // The bridge copies length bytes for Java, so the path goes as UTF-8 with
  // its byte length.
  uint32_t length = _wcslen(path);
  if (length > kWideStringLimit) return 0;
  int characters = static_cast<int>(length);
  int bytes = CUtf::GetUtfLen(path, characters);
  uint8_t* utf8 = static_cast<uint8_t*>(np_malloc(bytes + 1));
  if (utf8 == nullptr) return 0;
  int written = CUtf::WcsToUtf8(path, characters, utf8, bytes + 1);
  unsigned int id = static_cast<unsigned int>(zemrajni_movieEvent(kMoviePlay, utf8, written));
  np_free(utf8);
  return id;
}

void CMoviePlayer_Android::Stop(unsigned int) {
  if (zemrajni_movieEvent != nullptr) zemrajni_movieEvent(kMovieStop, nullptr, 0);
}
