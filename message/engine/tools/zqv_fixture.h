// Fixture writers of our own for message files: a minimal baseline JPEG stream (SOI, DQT, SOF,
// DHT, SOS, a few bytes of scan data, EOI) and message files assembled from a header, payload
// blocks and optional foreign APP2 segments.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zqv_container.h"

namespace zqvfix {

using Bytes = std::vector<uint8_t>;

// Writes bytes as the file at path; false when any step fails.
inline bool WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The folder a fixture or seed writer was given (its one argument) with a separator after it;
// empty, after the usage line, when it was not given one.
inline std::string FolderArgument(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return {};
  }
  return std::string(argv[1]) + "/";
}

inline void Segment(Bytes& out, uint8_t marker, const Bytes& body) {
  const size_t len = body.size() + 2;
  out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)});
  out.insert(out.end(), body.begin(), body.end());
}

// A JPEG stream; extraApp is placed before the tables (an APPn segment of the picture).
inline Bytes MinimalJpeg(const Bytes& extraApp1 = {}) {
  Bytes out{0xFF, 0xD8};
  if (!extraApp1.empty()) Segment(out, 0xE1, extraApp1);
  Bytes dqt(65, 1);
  dqt[0] = 0;
  Segment(out, 0xDB, dqt);
  Segment(out, 0xC0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
  Bytes dht{0x00, 1};
  dht.resize(17, 0);
  dht.push_back(0);
  Segment(out, 0xC4, dht);
  Segment(out, 0xDA, {1, 1, 0, 0, 63, 0});
  out.insert(out.end(), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD9});
  return out;
}

// Message segments of one block, as the writer makes them.
inline void Block(Bytes& out, const Bytes& data, uint8_t& seq) {
  size_t done = 0;
  while (done < data.size()) {
    const size_t left = data.size() - done;
    const size_t n = left > kZqvSegmentMaxPayload ? kZqvSegmentMaxPayload : left;
    const size_t field = left > kZqvSegmentMaxPayload - 1 ? 0xFFFF : left + kZqvSegmentOverhead;
    out.insert(out.end(), {0xFF, 0xE2, static_cast<uint8_t>(field >> 8),
                           static_cast<uint8_t>(field), 'Z', 'Q', 'V', 0, seq++});
    out.insert(out.end(), data.begin() + done, data.begin() + done + n);
    done += n;
  }
}

inline Bytes HeaderBytes(const ZQV_HEADER& h) {
  Bytes b(kZqvHeaderSize);
  _qorZQV_ImageBlockCoding_EncodeHeaderToBuffer(&h, b.data());
  return b;
}

inline Bytes Prefix() {
  return Bytes(g_ZQVHand_Writing_Exif_Header, g_ZQVHand_Writing_Exif_Header + kZqvExifPrefixSize);
}

// The picture's tables onward: everything from its first DQT.
inline Bytes Tables(const Bytes& jpeg) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return Bytes(jpeg.begin() + i, jpeg.end());
  return {};
}

// prefix, blocks (each in segments of its own), the picture's tables.
inline Bytes MessageFile(const std::vector<Bytes>& blocks, const Bytes& jpeg = MinimalJpeg()) {
  Bytes out = Prefix();
  uint8_t seq = 0;
  for (const Bytes& b : blocks) Block(out, b, seq);
  const Bytes t = Tables(jpeg);
  out.insert(out.end(), t.begin(), t.end());
  return out;
}

// A message file of one page whose payload is the header and a block of 20 bytes.
inline Bytes OnePageMessageFile() {
  ZQV_HEADER h{};
  qorZQV_InitPageHeader(&h);
  h.m_cPageNum = 1;
  return MessageFile({HeaderBytes(h), Bytes(20, 7)});
}

}  // namespace zqvfix
