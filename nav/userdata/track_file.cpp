// Whole track files: path of a name, check, conversion of the older layout, emptying, renaming
// and the head for the caller.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kq/user_file.h"
#include "le_codec.h"
#include "misce_errors.h"
#include "pub_error.h"
#include "track.h"

using kqnav::SetError;
namespace uf = kq::userfile;

namespace kqnav::track {

// Turns a caller's name into a path inside the track folder. Separators and ".." are refused so
// that the name cannot lead out of it, and `out` is an empty string after a refused name.
bool TrackPath(const char* name, char out[KQ_MAX_PATH]) {
  out[0] = '\0';
  if (name == nullptr || name[0] == '\0') return false;
  const std::size_t len = strnlen(name, kHeadNameSize);
  if (len >= kHeadNameSize) return false;  // does not fit a head or a shown slot
  if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr ||
      std::strstr(name, "..") != nullptr) {
    return false;
  }
  // "trip" and "trip.dat" both give the path of trip.dat, which is why Track_ReName compares paths
  // as well as names.
  const char* fmt = std::strstr(name, ".dat") != nullptr ? "%s%s" : "%s%s.dat";
  return FormatPath(out, KQ_MAX_PATH, fmt, m_pcTrackPath, name);
}

// For trip.dat this gives trip.dat..tmp in the same folder.
std::string TrackTemporary(const char* path) {
  // ".." never occurs in a track name, so no track file can be named like a temporary.
  return std::string(path) + "..tmp";
}

bool ReplaceTrackFile(const char* path, const void* data, std::size_t size) {
  return uf::Replace(path, data, size, TrackTemporary(path).c_str());
}

// Returns -1 when the probe fails, which keeps a missing file apart from an empty one of size 0.
long long SizeOf(const char* path) {
  long long size = -1;
  return uf::Probe(path, &size) == uf::Status::kOk ? size : -1;
}

bool HasVersion(const std::vector<unsigned char>& b, const char* version) {
  // The terminator is compared too, so a longer text that merely begins with the version does not
  // match.
  const std::size_t n = std::strlen(version) + 1;
  return b.size() >= 4 + n && std::memcmp(b.data() + 4, version, n) == 0;
}

namespace {

// Length, fix count and check code of a "V 2.00" image agree.
bool SoundImage(const std::vector<unsigned char>& b) {
  // The length is checked first, so the reads of the count and the code below stay inside the
  // image.
  if (b.size() < kTrackMinFileSize || b.size() > kTrackMaxFileSize) return false;
  if ((b.size() - kTrackMinFileSize) % kTrackFixSize != 0) return false;
  const int32_t n = DecodeI32(b.data() + kTrackOffHead + kHeadOffPointNum);
  // A negative count is refused before the cast, which would turn it into a huge unsigned number.
  if (n < 0 || n > kTrackMaxFix ||
      static_cast<std::size_t>(n) != (b.size() - kTrackMinFileSize) / kTrackFixSize) {
    return false;
  }
  return ByteSum(b.data(), b.size() - 4) == DecodeU32(b.data() + b.size() - 4);
}

void AppendCode(std::vector<unsigned char>* b) {
  // Summed before the image grows, so the code does not cover itself.
  const uint32_t code = ByteSum(b->data(), b->size());
  b->resize(b->size() + 4);
  EncodeU32(b->data() + b->size() - 4, code);
}

}  // namespace

// Common entry for the functions that need a whole valid track. It may change the disk: a file in
// the older layout is converted in place first. On success `b` holds a sound image in the new
// layout and `path` its file.
bool ReadChecked(const char* name, char path[KQ_MAX_PATH], std::vector<unsigned char>* b) {
  if (!TrackPath(name, path)) return false;
  // An empty file counts as no track; Track_DeleteFile leaves one behind.
  if (uf::ReadAll(path, kTrackMaxFileSize, b) != uf::Status::kOk || b->empty()) return false;
  if (HasVersion(*b, kTrackOldVersion)) {
    if (Track_UpdateFile(name) != 1) return false;
    // The buffer still holds the old layout after the conversion, so the file is read again.
    if (uf::ReadAll(path, kTrackMaxFileSize, b) != uf::Status::kOk) return false;
  }
  return SoundImage(*b);
}

// `b` must be an image that passed ReadChecked. The old code is cut off before the new one is
// summed and appended, since the head is part of the sum.
bool RewriteHead(const char* path, std::vector<unsigned char>* b, const TRACKHEAD& head) {
  EncodeHead(head, b->data() + kTrackOffHead);
  b->resize(b->size() - 4);
  AppendCode(b);
  return ReplaceTrackFile(path, b->data(), b->size());
}

}  // namespace kqnav::track

using namespace kqnav::track;

int Track_CheckOut(const char* name) {
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  return ReadChecked(name, path, &b) ? 1 : 0;
}

// Converts "V 1.00" to "V 2.00" under the same name; ReadChecked tests the version before calling
// this. The fixes are carried over byte for byte and the head is rebuilt.
int Track_UpdateFile(const char* name) {
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  if (!TrackPath(name, path) || uf::ReadAll(path, kTrackMaxFileSize, &b) != uf::Status::kOk)
    return 0;
  if (b.size() < kOldOffFix) return 0;
  const int32_t count = kqnav::DecodeI32(b.data() + kOldOffCount);
  // The older layout has no check code, so the count has to match the file length exactly.
  if (count < 0 || count > kTrackMaxFix ||
      b.size() - kOldOffFix != kTrackFixSize * static_cast<std::size_t>(count)) {
    return 0;
  }
  TRACKHEAD h{};
  std::memcpy(h.szName, b.data() + kOldOffName, kHeadNameSize);
  std::memcpy(h.szStartTime, b.data() + kOldOffStart, kHeadTimeSize);
  std::memcpy(h.szEndTime, b.data() + kOldOffEnd, kHeadTimeSize);
  // The old fields may be filled to their last byte, so the terminators are forced.
  h.szName[kHeadNameSize - 1] = h.szStartTime[kHeadTimeSize - 1] = h.szEndTime[kHeadTimeSize - 1] =
      '\0';
  h.siColorIndex = kqnav::DecodeI16(b.data() + kOldOffColor);
  h.siShow = 0;
  h.lPointNum = count;
  // The start and end positions come from the first and last fix. With count 3 the last one begins
  // two records after the first; with count 0 all four values stay 0.
  if (count > 0) {
    const unsigned char* first = b.data() + kOldOffFix;
    const unsigned char* last = first + kTrackFixSize * (count - 1);
    h.lStartLon = kqnav::DecodeI32(first);
    h.lStartLat = kqnav::DecodeI32(first + 4);
    h.lEndLon = kqnav::DecodeI32(last);
    h.lEndLat = kqnav::DecodeI32(last + 4);
  }
  std::vector<unsigned char> out(kTrackOffFix);
  std::memcpy(out.data(), b.data(), kTrackOffHead);
  // Clears the seven version bytes before the new text goes in; the other bytes ahead of the track
  // head are kept from the old file.
  std::memset(out.data() + 4, 0, 7);
  std::memcpy(out.data() + 4, kTrackVersion, sizeof kTrackVersion);
  EncodeHead(h, out.data() + kTrackOffHead);
  out.insert(out.end(), b.begin() + kOldOffFix, b.end());
  out.resize(out.size() + 4);
  kqnav::EncodeU32(out.data() + out.size() - 4, ByteSum(out.data(), out.size() - 4));
  return ReplaceTrackFile(path, out.data(), out.size()) ? 1 : 0;
}

// The file is replaced by an empty one and not removed. Its name stays in the folder, and
// ReadChecked refuses it from then on.
int Track_DeleteFile(const char* name) {
  char path[KQ_MAX_PATH];
  if (!TrackPath(name, path) || uf::Probe(path) == uf::Status::kMissing) return 0;
  return ReplaceTrackFile(path, nullptr, 0) ? 1 : 0;
}

int Track_ReName(const char* oldName, const char* newName) {
  char oldPath[KQ_MAX_PATH], newPath[KQ_MAX_PATH];
  // Identical names are refused here, but "trip" to "trip.dat" passes and becomes a change of the
  // head alone.
  if (oldName == nullptr || newName == nullptr || std::strcmp(oldName, newName) == 0 ||
      !TrackPath(newName, newPath)) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  std::vector<unsigned char> b;
  if (!ReadChecked(oldName, oldPath, &b)) return 0;
  unsigned char* name = b.data() + kTrackOffHead + kHeadOffName;
  // The whole field is cleared so that a shorter name keeps no tail of the old one. TrackPath has
  // limited the length, so the copy fits and a terminator remains.
  std::memset(name, 0, kHeadNameSize);
  std::memcpy(name, newName, std::strlen(newName));
  b.resize(b.size() - 4);
  b.resize(b.size() + 4);
  kqnav::EncodeU32(b.data() + b.size() - 4, ByteSum(b.data(), b.size() - 4));
  // "trip" and "trip.dat" name one file: then only its head changes. Otherwise the renamed track
  // is written under its new name only while that name is free (another track there is never
  // replaced), and the old file goes once the new one is complete: a crash in between leaves both.
  const bool same = std::strcmp(oldPath, newPath) == 0;
  const bool ok = same
                      ? ReplaceTrackFile(newPath, b.data(), b.size())
                      : uf::CreateNew(newPath, b.data(), b.size(), TrackTemporary(newPath).c_str());
  if (!ok) {
    SetError(kqnav::kErrMisRenameFailed);
    return 0;
  }
  if (!same) {
    unlink(oldPath);
    // Syncs the folder so that the removal of the old name also lasts through a power failure.
    uf::SyncFolderOf(oldPath);
  }
  // Done after the files are in place, so a failed rename leaves the shown slots under the old
  // name.
  RenameSlots(oldName, newName);
  return 1;
}

int Track_GetTrackInfo(const char* name, TRACKHEAD* head) {
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  if (head == nullptr) return 0;
  // A file that fails its check is left as it is.
  if (!ReadChecked(name, path, &b)) return 0;
  // Decoded into a local and copied field by field: lPointNum is not handed over, and the caller's
  // head keeps its value there. Track_Detail fills the head directly.
  TRACKHEAD h;
  DecodeHead(b.data() + kTrackOffHead, &h);
  std::memcpy(head->szName, h.szName, sizeof h.szName);
  std::memcpy(head->szStartTime, h.szStartTime, sizeof h.szStartTime);
  std::memcpy(head->szEndTime, h.szEndTime, sizeof h.szEndTime);
  head->lStartLon = h.lStartLon;
  head->lStartLat = h.lStartLat;
  head->lEndLon = h.lEndLon;
  head->lEndLat = h.lEndLat;
  head->siColorIndex = h.siColorIndex;
  head->siShow = h.siShow;
  return 1;
}

int Track_Detail(const char* name, TRACKHEAD* head) {
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  if (head == nullptr || !ReadChecked(name, path, &b)) return 0;
  // SoundImage does not look at the version, so an image with a valid code but a different
  // version, such as "V 3.00", is refused here.
  if (!HasVersion(b, kTrackVersion)) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  DecodeHead(b.data() + kTrackOffHead, head);
  return 1;
}
