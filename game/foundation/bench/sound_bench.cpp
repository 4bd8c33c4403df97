// The audio pull mixing 1, 8 and 32 looping sounds (the block Java receives
// checked against a sample-by-sample reference first), and the decoding of a
// 60 s mono Ogg Vorbis fixture (made with oggenc before any timing) by the
// game's loader next to Tremor's file layer decoding the same bytes in the
// same process (outputs compared first, byte for byte). Rounds are
// interleaved, in thread CPU time; medians and spreads are printed.
//
//   game_sound_bench [--quick] [rounds]   (at least 5; default 7; --quick: a
//   6 s fixture, two rounds, outputs checked)
#include <stdio.h>
#include <stdlib.h>
#include <math.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <tremor/ivorbisfile.h>

#include "../fuzz/pack_harness.h"
#include "BenchRounds.h"
#include "CApplet.h"
#include "CMedia.h"
#include "CMediaPlayer_Android.h"
#include "JNILink.h"
#include "SoundWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace sw = sound_writer;

// The time from a to b in seconds as a double, on a clock that never runs backwards.
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The last block handed to the audio callback. It must be sized before the first pull, since
// WriteAudio copies into it without growing it.
std::vector<uint8_t> g_lastBlock;
void WriteAudio(const char* pcm, int bytes) {
  memcpy(g_lastBlock.data(), pcm, static_cast<size_t>(bytes));
}

// Sorts its own copy of the values; the spread is the smallest and the largest. At least one value
// is needed.
void Summary(const char* what, std::vector<double> values, const char* unit) {
  std::sort(values.begin(), values.end());
  printf("%-44s median %.3f %s, spread %.3f .. %.3f over %zu runs\n", what,
         values[values.size() / 2], unit, values.front(), values.back(), values.size());
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered data may fail to reach the disk only when the file is closed, so fclose's result
  // counts too. It is called first so that the file is closed even after a short write.
  return fclose(f) == 0 && ok;
}

// A file that cannot be opened gives an empty string, just as an empty file does; Vorbis() takes
// both as a failed fixture.
std::string ReadBytes(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  fclose(f);
  return out;
}

// Loads 32 PCM tones, then for 1, 8 and 32 of them starts the loops, compares one pulled block
// with a reference mixed here, and times further pulls. Returns 1 at the first differing sample,
// otherwise 0.
int Mixing() {
  pack_harness::HarnessApp* app = new pack_harness::HarnessApp();
  CApplet::m_pApp = app;
  // The reference below assumes 2048 samples per pull, which is 4096 bytes of 16-bit PCM, the size
  // given to g_lastBlock.
  CMediaPlayer_Android::sm_notificationPeriod = 2048;
  g_lastBlock.assign(4096, 0);
  JNILink_initCallbacks(nullptr, nullptr, &WriteAudio, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  CMediaPlayer* player = static_cast<CMediaPlayer*>(ICMediaPlayer::GetInstance());
  player->SetSoundEnabled(1);
  player->SetVolume(10);

  std::vector<std::unique_ptr<CMedia>> media;
  std::vector<std::vector<int16_t>> tones;
  // Each tone is made with different arguments, so mixing in the wrong sound shows up in the
  // comparison. The samples are kept in tones because the reference is computed from them.
  for (int i = 0; i < 32; ++i) {
    tones.push_back(sw::Tone(5000 + 37 * i, 200.0 + 50 * i, 3000));
    media.emplace_back(new CMedia());
    CArrayInputStream in;
    in.Open(tones.back().data(), static_cast<uint32_t>(tones.back().size() * 2));
    media.back()->Load(in, kMimePcm);
  }

  int status = 0;
  for (int count : {1, 8, 32}) {
    // Ends the loops started for the previous count; the reference contains only the sounds
    // started below.
    player->Stop(0);
    for (int i = 0; i < count; ++i) {
      unsigned int id = player->Play(media[i].get(), ICMediaPlayer::kFlagLoop, 0);
      // Volumes run from 40 to 71, so the sounds do not all get the same attenuation.
      player->SetProperty(id, ICMediaPlayer::kVolume, 40 + i);
    }
    // The first block against a reference: newest sound first, each sum clamped.
    JNILink_requestAudioData();
    std::vector<int> reference(2048, 0);
    for (int i = count - 1; i >= 0; --i) {
      // Volume becomes a right shift in whole steps: volume 40 gives 420 / 100 = 4, so a sample of
      // 5000 adds 312, while volume 71 gives 203 / 100 = 2.
      int shift = ((100 - (40 + i)) * 7) / 100;
      for (size_t s = 0; s < 2048; ++s) {
        // The index wraps at the tone's length, as a looping sound does.
        int v = reference[s] + (tones[i][s % tones[i].size()] >> shift);
        // Clamping after each sound makes the order matter: 30000 + 10000 - 10000 ends at 22767,
        // but with the subtraction first it ends at 30000. This is why the loop must run from the
        // newest sound down.
        reference[s] = std::clamp(v, -32768, 32767);
      }
    }
    for (size_t s = 0; s < 2048; ++s) {
      int16_t got;
      // Copied out byte by byte because the block is a byte array, not an array of int16_t.
      memcpy(&got, &g_lastBlock[2 * s], 2);
      if (got != reference[s] + (bench::Skewed() ? 1 : 0)) {
        fprintf(stderr, "mix of %d sounds differs from the reference at sample %zu\n", count, s);
        return 1;
      }
    }
    std::vector<double> perPull;
    // The sounds loop, so they keep playing through all the pulls and each pull mixes the full
    // count.
    for (int run = 0; run < (bench::Quick() ? 2 : 7); ++run) {
      const int pulls = bench::Quick() ? 200 : 2000;
      Clock::time_point a = Clock::now();
      for (int p = 0; p < pulls; ++p) JNILink_requestAudioData();
      // Microseconds per pull: 2000 pulls in 0.006 s give 3.
      perPull.push_back(Seconds(a, Clock::now()) / pulls * 1e6);
    }
    char what[64];
    snprintf(what, sizeof what, "pull of 2048 samples, %d looping sound%s", count,
             count == 1 ? "" : "s");
    Summary(what, perPull, "us");
  }
  // Playback stops before the media are destroyed, so the player is not left with sounds whose
  // data is gone.
  player->Stop(0);
  media.clear();
  delete app;
  CApplet::m_pApp = nullptr;
  return status;
}

// The peer: Tremor's own file layer over the same bytes in memory, every
// sample read into one buffer, as a program that decodes a whole sound
// with the integer decoder writes it.
struct PeerSource {
  // Borrowed, not owned: the string must outlive the decoder using this source.
  const std::string* bytes;
  // The read position, kept between 0 and the string's size so that the subtraction in PeerRead
  // cannot wrap.
  size_t at;
};

// Follows fread's contract: it copies what is left at most and returns whole items, 0 at the end.
// With 10 bytes left, a request for 4096 items of size 1 returns 10.
size_t PeerRead(void* out, size_t size, size_t count, void* source) {
  PeerSource* s = static_cast<PeerSource*>(source);
  const size_t left = s->bytes->size() - s->at;
  size_t n = size * count < left ? size * count : left;
  memcpy(out, s->bytes->data() + s->at, n);
  s->at += n;
  return size != 0 ? n / size : 0;
}

// Follows fseek's contract: 0 on success, and -1 for a target before the start, with the position
// unchanged. A target past the end is pulled back to the end, which keeps the limit PeerRead
// relies on.
int PeerSeek(void* source, ogg_int64_t offset, int whence) {
  PeerSource* s = static_cast<PeerSource*>(source);
  const ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->at)
                                                : static_cast<ogg_int64_t>(s->bytes->size());
  if (base + offset < 0) return -1;
  s->at = static_cast<size_t>(base + offset);
  if (s->at > s->bytes->size()) s->at = s->bytes->size();
  return 0;
}

// Together with a seek to the end, this lets Tremor learn the stream's length, which it needs for
// the total asked for in PeerDecode.
long PeerTell(void* source) { return static_cast<long>(static_cast<PeerSource*>(source)->at); }

bool PeerDecode(const std::string& bytes, std::vector<uint8_t>& out) {
  PeerSource source = {&bytes, 0};
  // No close callback, because the source is a local variable with nothing to release.
  ov_callbacks callbacks = {PeerRead, PeerSeek, nullptr, PeerTell};
  OggVorbis_File file;
  if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) < 0) return false;
  // The total counts samples per channel, at 2 bytes each: 60 s of mono at 44100 Hz is 2,646,000
  // samples, or 5,292,000 bytes. Sizing the buffer at once avoids regrowing it during decoding.
  out.resize(static_cast<size_t>(ov_pcm_total(&file, -1)) * 2 * ov_info(&file, -1)->channels);
  size_t at = 0;
  while (at < out.size()) {
    // ov_read may return far less than asked for, so it is called until the buffer is full, each
    // time limited to the space left.
    const long got = ov_read(&file, reinterpret_cast<char*>(out.data() + at),
                             static_cast<int>(out.size() - at), nullptr);
    // 0 is the end of the stream and a negative value an error. Either way the output is cut to
    // what arrived, so a short decode shows up as a size mismatch in the caller.
    if (got <= 0) break;
    at += static_cast<size_t>(got);
  }
  ov_clear(&file);
  out.resize(at);
  return true;
}

// Makes the fixture, checks that the loader and the peer decode it to identical bytes, then times
// them in turn. Returns 1 if any step before the timing fails.
int Vorbis(int rounds) {
  const char* tmp = getenv("TMPDIR");
  const std::string pattern =
      std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vaylo_sound_bench_XXXXXX";
  std::vector<char> folder(pattern.begin(), pattern.end());
  // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy of the
  // pattern.
  folder.push_back(0);
  if (mkdtemp(folder.data()) == nullptr) return 1;
  const std::string dir = folder.data(), wav = dir + "/tone.wav", ogg = dir + "/tone.ogg";
  // Sixty seconds of a chord whose pitch drifts, so every block differs.
  std::vector<int16_t> samples((bench::Quick() ? 6 : 60) * 44100);
  for (size_t i = 0; i < samples.size(); ++i) {
    double t = static_cast<double>(i) / 44100.0;
    // The two amplitudes add up to at most 9000, well inside 16 bits.
    samples[i] = static_cast<int16_t>(6000 * sin(2 * M_PI * (220 + 20 * sin(t)) * t) +
                                      3000 * sin(2 * M_PI * 1760 * t));
  }
  // The fixture is encoded once, before anything is timed.
  const bool encoded = WriteBytes(wav, sw::Wav(samples)) &&
                       system(("oggenc -Q -q 4 -o " + ogg + " " + wav).c_str()) == 0;
  const std::string oggBytes = encoded ? ReadBytes(ogg) : std::string();
  // The Ogg bytes are in memory by now, so the files go before the result is checked and a failed
  // encoding leaves nothing behind. The folder comes last because rmdir needs it empty.
  remove(wav.c_str());
  remove(ogg.c_str());
  rmdir(dir.c_str());
  if (oggBytes.empty()) {
    fprintf(stderr, "sound_bench: oggenc (vorbis-tools) cannot make the fixture\n");
    return 1;
  }

  // Each call builds a new CMedia, so nothing decoded earlier is reused. The copy into out is part
  // of the time measured for this side.
  auto ours = [&](std::vector<uint8_t>& out) {
    CMedia media;
    CArrayInputStream in;
    in.Open(oggBytes.data(), static_cast<uint32_t>(oggBytes.size()));
    if (!media.Load(in, kMimeOggVorbis)) return false;
    out.assign(media.m_pData, media.m_pData + media.m_nSize);
    return true;
  };
  std::vector<uint8_t> decoded, reference;
  if (!ours(decoded) || !PeerDecode(oggBytes, reference)) {
    fprintf(stderr, "sound_bench: a decoder failed on the fixture\n");
    return 1;
  }
  // Flips one bit in the middle of the peer's output, which the comparison below must catch.
  if (bench::Skewed()) reference[reference.size() / 2] ^= 1;
  if (decoded != reference) {
    fprintf(stderr, "sound_bench: %zu bytes decoded, the peer gives %zu, or the samples differ\n",
            decoded.size(), reference.size());
    return 1;
  }
  printf("fixture: %zu Ogg bytes, %zu PCM bytes, equal to the peer's\n", oggBytes.size(),
         decoded.size());
  bench::Rounds r;
  for (int i = 0; i < rounds; ++i)
    r.Run([&] { ours(decoded); }, [&] { PeerDecode(oggBytes, reference); });
  r.Print("Vorbis 60 s mono, game loader (Tremor)", "Tremor ov_read from memory");
  bench::PrintMemory(
      "Vorbis 60 s mono", [&] { ours(decoded); }, "Tremor ov_read from memory",
      [&] { PeerDecode(oggBytes, reference); });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::QuickMode(argc, argv);
  const int rounds = bench::RoundsFromArgs(argc, argv, 7);
  bench::Describe(
      "decoding a generated 60 s mono Ogg Vorbis file through the game's loader; the audio pull "
      "of 2,048 samples mixing 1, 8 and 32 looping sounds (no peer: checked against a "
      "sample-by-sample reference); thread CPU time",
      "Tremor's ov_read decoding the same bytes from memory in the same process, PCM compared "
      "byte for byte first",
      "independent of the processor for the decoding ratio: both sides decode with the same Tremor "
      "(integer code, no run-time choice), so it stayed about 1.0 under every switch; the pull "
      "figures have no peer and follow the processor (2.3 against 3.0 us between two unswitched "
      "runs here); thread CPU time");
  int status = Mixing();
  // The decoding is measured only if every mix matched its reference. The status becomes the exit
  // code.
  if (status == 0) status = Vorbis(rounds);
  return status;
}
