// Seeds of the key-set, font-metrics, text-model and record readers, each led
// by its selector byte (0 key set, 1 metrics, 2 text model, 3 record).
#ifndef VAYLO_TOOLS_TEXTRECORDSEEDS_H
#define VAYLO_TOOLS_TEXTRECORDSEEDS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "FontMetricsWriter.h"

namespace text_record_seeds {

using Bytes = std::vector<uint8_t>;

// CRC-32 with the BZIP2 parameters, as the record files carry it.
inline uint32_t RecordCrc(const uint8_t* p, size_t n) {
  // Bits are taken from the top down, so each byte enters at bit 24 and the register shifts left.
  // zlib's crc32 works in the reflected order and gives other values.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint32_t>(p[i]) << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return ~crc;
}

// The body must reserve its first 4 bytes for the checksum; with fewer, the size passed on would
// wrap around. The checksum covers byte 4 onwards and is stored little-endian.
inline Bytes Record(uint8_t which, Bytes body) {
  uint32_t crc = RecordCrc(body.data() + 4, body.size() - 4);
  for (int i = 0; i < 4; ++i) body[i] = static_cast<uint8_t>(crc >> (8 * i));
  // Both selector bytes go in after the checksum is taken and stay outside it; the result starts
  // with 3, then which.
  body.insert(body.begin(), which);
  body.insert(body.begin(), 3);
  return body;
}

inline std::vector<Bytes> Seeds() {
  std::vector<Bytes> out;
  // Three keys: a 16-bit count, then 0x03000010, 0x03000011 and 0, low byte first.
  out.push_back({0, 3, 0, 0x10, 0, 0, 3, 0x11, 0, 0, 3, 0, 0, 0, 0});
  out.push_back({0, 0, 0});
  for (uint8_t form : {0, 2}) {
    Bytes metrics = fontmetrics::Build(fontmetrics::SampleFont(form));
    metrics.insert(metrics.begin(), 1);
    out.push_back(metrics);
  }
  const std::string narrow = "Score: %d of %s";
  Bytes model = {2, 0, 0, 0, 0xFF, 0xFF};
  model.insert(model.end(), narrow.begin(), narrow.end());
  out.push_back(model);
  Bytes utf8 = {2, 1, 2, 0, 5, 0, 'h', 0xC3, 0xA9, 'l', 'l', 'o', ' ', 'w'};
  out.push_back(utf8);
  Bytes wide = {2, 2, 1, 0, 3, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0};
  out.push_back(wide);
  // Offsets include the checksum slot, so index 4 is the first byte of content.
  Bytes hs(168, 0);
  hs[4] = 'a';
  hs[28] = 'b';
  hs[148] = 100;
  out.push_back(Record(0, hs));
  Bytes prefs(20, 0);
  prefs[8] = 1;
  prefs[10] = 3;
  prefs[11] = 5;
  out.push_back(Record(1, prefs));
  Bytes save(8, 0);
  save[4] = 1;
  out.push_back(Record(2, save));
  return out;
}

}  // namespace text_record_seeds

#endif  // VAYLO_TOOLS_TEXTRECORDSEEDS_H
