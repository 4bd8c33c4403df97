// Traffic files and BMP images for tests.
#include "traffic_fixture.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace kqnav::fixture {
namespace {

// Zeroed bytes that open the index files; their counts start right after, at offset 112.
constexpr size_t kHead = 112;
constexpr int32_t kCells = 576;

void Put16(TmcBytes& b, uint16_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(TmcBytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Overwrites four bytes in place, low byte first, so the buffer must already reach at + 4.
void Set32(TmcBytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// Fixed-width field: longer text is cut, shorter text is filled with zeros, and text of exactly
// `width` bytes gets no terminating zero.
void PutText(TmcBytes& b, const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i)
    b.push_back(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
}
TmcBytes Head() { return TmcBytes(kHead, 0); }

TmcBytes Compress(const TmcBytes& in) {
  // compressBound gives the worst-case size; compress then sets n to the real length, which trims
  // the buffer.
  uLongf n = compressBound(in.size());
  TmcBytes out(n);
  compress(out.data(), &n, in.data(), in.size());
  out.resize(n);
  return out;
}

// `extra` is the byte count of the palette or masks between the 54 header bytes (14 + 40) and the
// pixels; `rows` is that of the padded pixel data. The caller must append exactly these amounts,
// as the file size and pixel offset are computed from them.
TmcBytes BmpHead(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t used,
                 size_t extra, size_t rows) {
  TmcBytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, static_cast<uint32_t>(54 + extra + rows));
  Put32(b, 0);
  Put32(b, static_cast<uint32_t>(54 + extra));
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  Put32(b, static_cast<uint32_t>(rows));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, used);
  Put32(b, 0);
  return b;
}

// Rows are padded to whole 4-byte words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// words, so 12 bytes with 3 of padding.
size_t Stride(int32_t w, int bits) { return ((static_cast<size_t>(w) * bits + 31) / 32) * 4; }

}  // namespace

TmcBytes CityIdxBytes(const std::vector<TmcCityDef>& cities) {
  TmcBytes b = Head();
  Put16(b, static_cast<uint16_t>(cities.size()));
  for (const TmcCityDef& c : cities) {
    PutText(b, c.cname, 24);
    PutText(b, c.ename, 24);
    for (int32_t v : c.rect) Put32(b, static_cast<uint32_t>(v));
    PutText(b, c.path, 16);
  }
  return b;
}

// Records vary in length, 20 bytes plus 4 for each road, so a reader has to walk them in order.
// The zero 16-bit fields keep the 32-bit ones at multiples of four within the record.
TmcBytes LocIdxBytes(const std::vector<TmcLocDef>& locs) {
  TmcBytes b = Head();
  Put32(b, static_cast<uint32_t>(locs.size()));
  for (const TmcLocDef& l : locs) {
    Put32(b, static_cast<uint32_t>(l.code));
    Put16(b, static_cast<uint16_t>(l.direction));
    Put16(b, 0);
    Put32(b, static_cast<uint32_t>(l.next0));
    Put32(b, static_cast<uint32_t>(l.next1));
    Put16(b, static_cast<uint16_t>(l.roads.size()));
    Put16(b, 0);
    for (int32_t r : l.roads) Put32(b, static_cast<uint32_t>(r));
  }
  return b;
}

TmcBytes ChinaIdBytes(const std::vector<TmcRoadIdDef>& roads) {
  TmcBytes b = Head();
  Put32(b, static_cast<uint32_t>(roads.size()));
  for (const TmcRoadIdDef& r : roads) {
    Put32(b, static_cast<uint32_t>(r.id));
    Put32(b, static_cast<uint32_t>(r.x));
    Put32(b, static_cast<uint32_t>(r.y));
  }
  return b;
}

// Has no leading zero header, and serves both as a whole file and as the raw content of a
// compressed block. One road with two points takes 4 + 4 + 2 + 16 = 26 bytes.
TmcBytes TmcRoadData(const std::vector<TmcRoadDef>& roads) {
  TmcBytes b;
  Put32(b, static_cast<uint32_t>(roads.size()));
  for (const TmcRoadDef& r : roads) {
    Put32(b, static_cast<uint32_t>(r.key));
    Put16(b, static_cast<uint16_t>(r.points.size()));
    for (const auto& p : r.points) {
      Put32(b, static_cast<uint32_t>(p.first));
      Put32(b, static_cast<uint32_t>(p.second));
    }
  }
  return b;
}

TmcBytes EventBytes(const std::vector<TmcEventDef>& events) {
  TmcBytes b;
  Put32(b, static_cast<uint32_t>(events.size()));
  for (const TmcEventDef& e : events) {
    for (int32_t v : e.f) Put32(b, static_cast<uint32_t>(v));
    // The stored length counts its own four bytes: a 10-byte detail gives 14, while an empty one
    // gives plain 0.
    Put32(b, e.detail.empty() ? 0 : static_cast<uint32_t>(e.detail.size() + 4));
    b.insert(b.end(), e.detail.begin(), e.detail.end());
  }
  return b;
}

// Builds the index and its block file together. Slot 0 of the offset table is the common block and
// slots from 1 are cells, hence the one extra entry; a slot left at 0 means no block.
void TmcMap0Bytes(const TmcMapsDef& maps, TmcBytes* idx0, TmcBytes* map0) {
  *idx0 = Head();
  Put16(*idx0, maps.wtmcCount);
  idx0->resize(114 + 4 * (static_cast<size_t>(kCells) * kCells + 1), 0);
  map0->assign(16, 0);  // no block at offset 0
  auto block = [&](size_t mesh, const std::vector<TmcRoadDef>& roads) {
    const TmcBytes raw = TmcRoadData(roads);
    const TmcBytes z = Compress(raw);
    // The offset is taken before anything is appended, so it points at the block's two size
    // fields; the first block lands at 16.
    Set32(*idx0, 114 + 4 * mesh, static_cast<uint32_t>(map0->size()));
    Put32(*map0, static_cast<uint32_t>(z.size()));
    Put32(*map0, static_cast<uint32_t>(raw.size()));
    map0->insert(map0->end(), z.begin(), z.end());
  };
  if (!maps.common.empty()) block(0, maps.common);
  // Keys must lie in 1..576 * 576: there is no range check, and key 0 would replace the common
  // block's offset. A cell with no roads still gets a block holding a zero count.
  for (const auto& [mesh, roads] : maps.cells) block(static_cast<size_t>(mesh), roads);
}

// Cells are 125,000 units wide and about 83,333 high, with columns counted from 1 eastwards and
// rows from 0 southwards. For x 116,400,000 and y 39,900,000 the column is 355 + 1, the row 193,
// and the cell 193 * 576 + 356 = 111,524.
int32_t TmcCellOf(int32_t x, int32_t y) {
  const int32_t col = static_cast<int32_t>((x - 72000000.0) / 7.5 / 1000000.0 * 60) + 1;
  const int32_t row = static_cast<int32_t>((56000000.0 - y) / 5.0 / 1000000.0 * 60);
  return row * kCells + col;
}

bool WriteBytes(const std::string& path, const TmcBytes& b) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), fp) == b.size();
  // fclose comes first so that the file is closed even after a short write, and a failed final
  // flush also counts as failure.
  return std::fclose(fp) == 0 && ok;
}

// `dir` must end in a slash, since file names are appended directly. A null `locs` or `ids` skips
// that file, leaving one from an earlier run in place; the first failed write stops the rest.
bool WriteTmcCity(const std::string& dir, const std::vector<TmcLocDef>* locs,
                  const std::vector<TmcRoadIdDef>* ids, const TmcMapsDef& maps) {
  ::mkdir(dir.c_str(), 0755);
  if (locs != nullptr && !WriteBytes(dir + "tmclocidx.dat", LocIdxBytes(*locs))) return false;
  if (ids != nullptr && !WriteBytes(dir + "Chinaid.dat", ChinaIdBytes(*ids))) return false;
  TmcBytes idx0, map0;
  TmcMap0Bytes(maps, &idx0, &map0);
  return WriteBytes(dir + "tmcidx0.dat", idx0) && WriteBytes(dir + "tmcmap0.dat", map0) &&
         WriteBytes(dir + "tmcmap1.dat", TmcRoadData(maps.level1)) &&
         WriteBytes(dir + "tmcmap2.dat", TmcRoadData(maps.level2));
}

TmcBytes Bmp24(int32_t w, int32_t h, const std::vector<uint32_t>& rgb) {
  const size_t stride = Stride(w, 24);
  TmcBytes b = BmpHead(w, h, 24, 0, 0, 0, stride * h);
  // A positive height in the header means bottom-up rows, so the last row of the top-down input
  // goes first.
  for (int32_t r = h - 1; r >= 0; --r) {
    size_t n = 0;
    for (int32_t c = 0; c < w; ++c, n += 3) {
      const uint32_t v = rgb[static_cast<size_t>(r) * w + c];
      b.push_back(static_cast<unsigned char>(v));
      b.push_back(static_cast<unsigned char>(v >> 8));
      b.push_back(static_cast<unsigned char>(v >> 16));
    }
    for (; n < stride; ++n) b.push_back(0);
  }
  return b;
}

TmcBytes Bmp8(int32_t w, int32_t h, const std::vector<uint32_t>& palette,
              const std::vector<uint8_t>& index, uint32_t coloursUsed) {
  const size_t stride = Stride(w, 8);
  // A header count of 0 stands for the full 256 entries in an 8-bit BMP, so the palette size must
  // follow the same rule. Missing entries become black and surplus ones are dropped.
  const size_t entries = coloursUsed == 0 ? 256 : coloursUsed;
  TmcBytes b = BmpHead(w, h, 8, 0, coloursUsed, entries * 4, stride * h);
  for (size_t i = 0; i < entries; ++i) {
    const uint32_t v = i < palette.size() ? palette[i] : 0;
    Put32(b, v & 0xFFFFFF);  // blue, green, red, reserved
  }
  for (int32_t r = h - 1; r >= 0; --r) {
    size_t n = 0;
    for (int32_t c = 0; c < w; ++c, ++n) b.push_back(index[static_cast<size_t>(r) * w + c]);
    for (; n < stride; ++n) b.push_back(0);
  }
  return b;
}

TmcBytes Bmp16(int32_t w, int32_t h, const std::vector<uint32_t>& rgb, uint32_t compression) {
  const size_t stride = Stride(w, 16);
  // Non-zero compression puts 16 bytes of masks before the pixels, moving their offset to 70; the
  // masks describe the same 5-5-5 layout that is packed below.
  const size_t masks = compression != 0 ? 16 : 0;
  TmcBytes b = BmpHead(w, h, 16, compression, 0, masks, stride * h);
  if (masks != 0) {
    Put32(b, 0x7C00);
    Put32(b, 0x03E0);
    Put32(b, 0x001F);
    Put32(b, 0);
  }
  for (int32_t r = h - 1; r >= 0; --r) {
    size_t n = 0;
    for (int32_t c = 0; c < w; ++c, n += 2) {
      const uint32_t v = rgb[static_cast<size_t>(r) * w + c];
      // Keeps the top five bits of each channel: 0xFF8000 gives red 31, green 16, blue 0, packed
      // as 0x7E00.
      const uint16_t p = static_cast<uint16_t>(((v >> 19) & 0x1F) << 10 | ((v >> 11) & 0x1F) << 5 |
                                               ((v >> 3) & 0x1F));
      Put16(b, p);
    }
    for (; n < stride; ++n) b.push_back(0);
  }
  return b;
}

}  // namespace kqnav::fixture

namespace kqnav::fixture {

// Four roads meet at (x, y). The common, cell, level-1 and level-2 data give different shapes, so
// a test can tell which one was read.
SampleTraffic MakeSampleTraffic(int32_t x, int32_t y) {
  SampleTraffic s;
  s.cities = {{"Sample", "Sample", {1, 2, 3, 4}, "city"}};
  s.ids = {{100, x - 500, y}, {200, x, y + 500}, {300, x + 500, y}, {400, x, y - 500}};
  s.locs = {{10, 0, 20, 0, {0}}, {10, 1, 0, 20, {1}},    {20, 0, 30, 0, {2}},
            {20, 1, 0, 10, {3}}, {30, 0, 10, 0, {0, 1}}, {30, 1, 0, 0, {2, 3}}};
  const int32_t d = 500;
  s.maps.wtmcCount = 500;
  s.maps.common = {{100, {{x - 3 * d, y}, {x - d, y}}}};
  // All four roads are filed under the centre's cell, even if an arm of 500 units runs over its
  // edge.
  s.maps.cells[TmcCellOf(x, y)] = {{100, {{x - d, y}, {x, y}}},
                                   {200, {{x, y}, {x, y + d}}},
                                   {300, {{x, y}, {x + d, y}, {x + d, y + d}}},
                                   {400, {{x, y}, {x, y - d}}}};
  s.maps.level1 = {{200, {{x - d, y - d}, {x + d, y + d}}}};
  s.maps.level2 = {{300, {{x - d, y + d}, {x + d, y - d}}}};
  return s;
}

// `mapRoot` must exist and end in a slash. The tmc folder is made first because mkdir creates one
// level only, and the city folder's name matches the path in the sample city record.
bool WriteSampleTraffic(const std::string& mapRoot, int32_t x, int32_t y) {
  const SampleTraffic s = MakeSampleTraffic(x, y);
  const std::string root = mapRoot + "tmc/";
  ::mkdir(root.c_str(), 0755);
  return WriteBytes(root + "CityIdx.dat", CityIdxBytes(s.cities)) &&
         WriteTmcCity(root + "city/", &s.locs, &s.ids, s.maps);
}

}  // namespace kqnav::fixture
