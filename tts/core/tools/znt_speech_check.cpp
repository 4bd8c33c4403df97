// Judges WAV files as a listener would, with the speech tests' own measures and bounds (level,
// clipping, stuck stretches, speech band, spectral change): prints each file's measures and the
// bounds it breaks. Exits 0 when every file is speech-like, 1 when one is not, 2 when one cannot be
// read. Usage: znt_speech_check FILE.wav...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "speech_check.h"

namespace {

uint32_t U32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Whole regular file, no links or FIFOs followed, at most 64 MB (half an hour of 16 kHz audio).
bool ReadFile(const char* path, std::vector<unsigned char>& out, std::string& why) {
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return why = "cannot open", false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (64 << 20)) {
    close(fd);
    return why = "not a regular file of at most 64 MB", false;
  }
  out.resize(size_t(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = read(fd, out.data() + got, out.size() - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  if (got != out.size()) return why = "short read", false;
  return true;
}

// The samples of a 16-bit mono PCM WAV at the engine's rate.
bool ReadWav(const char* path, std::vector<short>& pcm, std::string& why) {
  std::vector<unsigned char> f;
  if (!ReadFile(path, f, why)) return false;
  if (f.size() < 12 || std::string(f.begin(), f.begin() + 4) != "RIFF" ||
      std::string(f.begin() + 8, f.begin() + 12) != "WAVE")
    return why = "not a RIFF WAVE file", false;
  bool format = false;
  for (size_t at = 12; at + 8 <= f.size();) {
    const std::string id(f.begin() + long(at), f.begin() + long(at) + 4);
    const size_t size = U32(&f[at + 4]), body = at + 8;
    if (size > f.size() - body) return why = "chunk " + id + " runs past the end", false;
    if (id == "fmt ") {
      if (size < 16 || U16(&f[body]) != 1 || U16(&f[body + 2]) != 1 ||
          U32(&f[body + 4]) != uint32_t(znt::speech::kSampleRate) || U16(&f[body + 14]) != 16)
        return why = "not 16-bit mono PCM at 16 kHz", false;
      format = true;
    } else if (id == "data") {
      if (!format) return why = "data before its format", false;
      pcm.resize(size / 2);
      for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = short(U16(&f[body + 2 * i]));
      return true;
    }
    at = body + size + (size & 1);
  }
  return why = "no data chunk", false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: znt_speech_check FILE.wav...\n");
    return 2;
  }
  int result = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<short> pcm;
    std::string why;
    if (!ReadWav(argv[i], pcm, why)) {
      fprintf(stderr, "%s: %s\n", argv[i], why.c_str());
      return 2;
    }
    const znt::speech::Measures m = znt::speech::Measure(pcm);
    const std::string faults = znt::speech::SpeechFaults(m);
    printf(
        "%s: %.2f s, RMS %.1f dBFS, %zu clipped (%.3f %%), longest constant stretch %.1f ms, "
        "%.0f %% of the energy in 300-3,400 Hz, spectral change %.2f dB, median F0 %.0f Hz: %s\n",
        argv[i], double(pcm.size()) / znt::speech::kSampleRate, m.rmsDbfs, m.clippedSamples,
        100.0 * m.clippedFraction, m.longestRunMs, 100.0 * m.speechBandFraction, m.spectralChangeDb,
        znt::speech::MedianF0Hz(pcm), faults.empty() ? "speech-like" : faults.c_str());
    if (!faults.empty()) result = 1;
  }
  return result;
}
