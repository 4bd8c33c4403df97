// Our own writer of sound fixtures: WAV files with any chunk layout, tones,
// and IMA ADPCM through the engine's coder. Used by tests, benchmarks and the
// fuzz seed tool.
#ifndef VAYLO_TOOLS_SOUNDWRITER_H
#define VAYLO_TOOLS_SOUNDWRITER_H

#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace sound_writer {

inline void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One chunk: id, length (the payload's unless given), payload and, for an odd
// length, the pad byte.
inline std::string Chunk(const std::string& id, const std::string& payload, int64_t length = -1) {
  std::string out = id.substr(0, 4);
  Put32(out, length < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(length));
  out += payload;
  if (payload.size() & 1) out.push_back('\0');
  return out;
}

struct WavLayout {
  int channels = 1;
  int rate = 44100;
  int bits = 16;
  int fmtLength = 16;  // 18 adds a zero extension size
  int formatTag = 1;
  std::string beforeFmt;  // whole chunks
  std::string afterFmt;
  std::string afterData;
  int64_t dataLength = -1;  // stated length; -1: the samples' size
};

inline std::string Samples(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

inline std::string Wav(const std::vector<int16_t>& samples, const WavLayout& layout = WavLayout()) {
  std::string fmt;
  Put16(fmt, static_cast<uint32_t>(layout.formatTag));
  Put16(fmt, static_cast<uint32_t>(layout.channels));
  Put32(fmt, static_cast<uint32_t>(layout.rate));
  int block = layout.channels * layout.bits / 8;
  Put32(fmt, static_cast<uint32_t>(layout.rate * block));
  Put16(fmt, static_cast<uint32_t>(block));
  Put16(fmt, static_cast<uint32_t>(layout.bits));
  while (static_cast<int>(fmt.size()) < layout.fmtLength) fmt.push_back('\0');

  std::string body = "WAVE";
  body += layout.beforeFmt;
  body += Chunk("fmt ", fmt);
  body += layout.afterFmt;
  std::string pcm = Samples(samples);
  body += Chunk("data", pcm, layout.dataLength);
  body += layout.afterData;
  std::string out = "RIFF";
  Put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

// A sine tone of the given frequency and peak, count samples at rate.
inline std::vector<int16_t> Tone(size_t count, double hz, int peak = 12000, int rate = 44100) {
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i)
    out[i] =
        static_cast<int16_t>(lrint(peak * sin(2.0 * M_PI * hz * static_cast<double>(i) / rate)));
  return out;
}

}  // namespace sound_writer

#endif  // VAYLO_TOOLS_SOUNDWRITER_H
