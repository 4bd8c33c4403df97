// Rectangles, colour conversions, PNG chunk headers and palettes from
// generated chunks, including truncated and bit-flipped ones.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "CColor.h"
#include "CInputStream.h"
#include "CPNG.h"
#include "CRectangle.h"
#include "Color_Palette.h"
#include "PngChunkWriter.h"

namespace color_test {

// Checks rectangle arithmetic, colour conversion, PNG chunk parsing and palette loading, mostly
// through tables whose rows carry a name that is printed on failure. Small helpers build the
// inputs and put results in comparable form; chunk bytes come from the chunk writer and reach the
// parsers through an in-memory stream. The palette tests reuse one palette object over many loads,
// so they also check that a load replaces or clears what the one before left.
CRectangle Rect(int x, int y, int w, int h) {
  CRectangle r;
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.width = static_cast<int16_t>(w);
  r.height = static_cast<int16_t>(h);
  return r;
}

// One string covers all four fields, so a single comparison checks them and a failure shows the
// whole rectangle.
std::string Str(const CRectangle& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

TEST(CRectangle, Operations) {
  struct Case {
    const char* name;
    CRectangle a, b;
    void (*op)(CRectangle&, const CRectangle&);
    const char* expected;
  };
  // Lambdas without captures turn into plain function pointers, which lets operations with
  // different signatures share one table.
  auto combine = [](CRectangle& a, const CRectangle& b) { a.Combine(b); };
  auto clip = [](CRectangle& a, const CRectangle& b) { a.Clip(b); };
  // With a margin of 2, a 10 wide rectangle in a 100 wide area ends up at 100 - 2 - 10 = 88 at the
  // most. For a width of 120 that would be -22, and the left margin then puts it at 2.
  auto fit = [](CRectangle& a, const CRectangle& b) { a.FitToRect(b, 2); };
  auto subtract = [](CRectangle& a, const CRectangle& b) { a.Subtract(b); };
  // An operand with no width counts as empty even if it has a height, and combining with it
  // changes nothing. Clipping rectangles that lie apart keeps the origin and sets the size to
  // zero.
  const Case cases[] = {
      {"combine overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), combine, "0,0,15,15"},
      {"combine with empty", Rect(0, 0, 10, 10), Rect(50, 50, 0, 10), combine, "0,0,10,10"},
      {"combine into empty", Rect(3, 3, 0, 0), Rect(5, 6, 7, 8), combine, "5,6,7,8"},
      {"clip inside", Rect(5, 5, 10, 10), Rect(0, 0, 8, 8), clip, "5,5,3,3"},
      {"clip apart", Rect(5, 5, 10, 10), Rect(20, 20, 5, 5), clip, "5,5,0,0"},
      {"fit bottom right", Rect(95, 95, 10, 10), Rect(0, 0, 100, 100), fit, "88,88,10,10"},
      {"fit top left", Rect(-5, 1, 10, 10), Rect(0, 0, 100, 100), fit, "2,2,10,10"},
      {"fit too big: left wins", Rect(0, 0, 120, 10), Rect(0, 0, 100, 100), fit, "2,2,120,10"},
      {"subtract from the left", Rect(10, 0, 20, 5), Rect(4, 0, 8, 5), subtract, "16,0,14,5"},
      {"subtract from the right", Rect(10, 0, 20, 5), Rect(25, 0, 8, 5), subtract, "10,0,12,5"},
      {"subtract from above", Rect(10, 10, 20, 20), Rect(10, 4, 8, 5), subtract, "10,16,20,14"},
      {"subtract the same origin", Rect(10, 10, 20, 20), Rect(10, 10, 8, 5), subtract,
       "10,10,20,20"},
  };
  for (const Case& c : cases) {
    // The operations change their first operand in place, so they get a copy of the row.
    CRectangle a = c.a;
    c.op(a, c.b);
    EXPECT_EQ(Str(a), c.expected) << c.name;
  }
  const CRectangle base = Rect(0, 0, 10, 10);
  // The right edge of the base is 0 + 10, and a rectangle that starts right there still
  // intersects; one that starts at 11 does not.
  EXPECT_EQ(base.Intersects(Rect(10, 0, 5, 5)), 1);  // touching
  EXPECT_EQ(base.Intersects(Rect(11, 0, 5, 5)), 0);
  EXPECT_EQ(base.Intersects(Rect(0, 11, 5, 5)), 0);
  EXPECT_EQ(base.Intersects(Rect(-6, -6, 5, 5)), 0);
  EXPECT_EQ(base.Contains(Rect(0, 0, 10, 10)), 1);
  // Fails on the width alone: 1 + 10 passes the right edge, while 1 + 9 just meets the bottom.
  EXPECT_EQ(base.Contains(Rect(1, 1, 10, 9)), 0);
}

TEST(CColor, DecodesAndConverts) {
  struct Case {
    const char* name;
    ColorFormat format;
    uint32_t pixel;
    Color_ARGB_fixed expected;
  };
  // Narrow channels fill up to 8 bits with their own low bits, and the byte is then doubled. In
  // 0x0841 blue is 1, so 1 << 3 | 1 = 0x09 gives 0x0909, and green is 2, so 2 << 2 | 2 = 0x0A
  // gives 0x0A0A. The x14 row sets the unused top bits to show that they do not reach a channel.
  const Case decodes[] = {
      {"r5g6b5 white", ColorFormat_R5G6B5, 0xFFFF, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {"r5g6b5 red", ColorFormat_R5G6B5, 0xF800, {0xFFFF, 0xFFFF, 0, 0}},
      {"b5g6r5 low bits repeated", ColorFormat_B5G6R5, 0x0841, {0xFFFF, 0x0909, 0x0A0A, 0x0909}},
      {"a1r5g5b5 no alpha", ColorFormat_A1R5G5B5, 0x7FFF, {0, 0xFFFF, 0xFFFF, 0xFFFF}},
      {"r5g5b5a1 alpha bit", ColorFormat_R5G5B5A1, 0x0001, {0xFFFF, 0, 0, 0}},
      {"a4r4g4b4", ColorFormat_A4R4G4B4, 0x8F10, {0x8888, 0xFFFF, 0x1111, 0}},
      {"r4g4b4a4", ColorFormat_R4G4B4A4, 0x8F10, {0, 0x8888, 0xFFFF, 0x1111}},
      {"x14r6g6b6", ColorFormat_X14R6G6B6, 0xFFFE0041, {0xFFFF, 0x8080, 0x0505, 0x0505}},
      {"a8b8g8r8", ColorFormat_A8B8G8R8, 0x80112233, {0x8080, 0x3333, 0x2222, 0x1111}},
  };
  for (const Case& c : decodes) {
    // Starts from values that no row expects, so a channel that Make leaves unwritten shows up.
    Color_ARGB_fixed f = {1, 2, 3, 4};
    f.Make(c.format, &c.pixel);
    EXPECT_EQ(f.a, c.expected.a) << c.name;
    EXPECT_EQ(f.r, c.expected.r) << c.name;
    EXPECT_EQ(f.g, c.expected.g) << c.name;
    EXPECT_EQ(f.b, c.expected.b) << c.name;
  }
  Color_ARGB_fixed kept = {1, 2, 3, 4};
  const uint32_t any = 0x12345678;
  kept.Make(ColorFormat_B8G8R8A8, &any);  // not read: unchanged
  EXPECT_EQ(kept.a, 1);
  EXPECT_EQ(kept.b, 4);
  // The words come as red, green, blue, alpha, so the last one, 0xFFFF, lands in `a` and the first
  // in `r`.
  const int32_t words[4] = {0x10000, -1, 0x8000, 0xFFFF};
  kept.Make(ColorFormat_RGBA_Fixed, words);  // words reordered, not clamped
  EXPECT_EQ(kept.a, 0xFFFF);
  EXPECT_EQ(kept.r, 0x10000);
  EXPECT_EQ(kept.g, -1);

  struct Conversion {
    const char* name;
    ColorFormat from;
    uint32_t pixel;
    uint32_t (*to)(ColorFormat, const void*);
    uint32_t expected;
  };
  // Blue comes first in memory. The fourth byte is filler, and the expected 0xFF112233 shows that
  // it has no part in the result.
  const uint8_t bgr[4] = {0x33, 0x22, 0x11, 0xEE};
  uint32_t r8g8b8;
  // Copied as bytes because the table passes the address of a 32-bit value; this keeps the memory
  // order the same on any host.
  memcpy(&r8g8b8, bgr, 4);
  // Packing to r5g6b5 drops the low bits: 0x80FF8040 has red 0xFF >> 3 = 31, green 0x80 >> 2 = 32
  // and blue 0x40 >> 3 = 8, together 0xF800 | 0x0400 | 0x0008 = 0xFC08. A source format that is
  // not read gives 0, which has zero alpha as well.
  const Conversion conversions[] = {
      {"x8 to a8: alpha full", ColorFormat_X8R8G8B8, 0x12345678, CColor::ConvertTo_A8R8G8B8,
       0xFF345678},
      {"x8 to x8 keeps the top byte", ColorFormat_X8R8G8B8, 0x12345678, CColor::ConvertTo_X8R8G8B8,
       0x12345678},
      {"a8 to x8 drops alpha", ColorFormat_A8R8G8B8, 0x12345678, CColor::ConvertTo_X8R8G8B8,
       0xFF345678},
      {"a8b8g8r8 to a8r8g8b8", ColorFormat_A8B8G8R8, 0x80112233, CColor::ConvertTo_A8R8G8B8,
       0x80332211},
      {"a8r8g8b8 to a8b8g8r8", ColorFormat_A8R8G8B8, 0x80112233, CColor::ConvertTo_A8B8G8R8,
       0x80332211},
      {"r8g8b8 bytes", ColorFormat_R8G8B8, r8g8b8, CColor::ConvertTo_A8R8G8B8, 0xFF112233},
      {"r5g6b5 widened", ColorFormat_R5G6B5, 0x8410, CColor::ConvertTo_A8R8G8B8, 0xFF848484},
      {"to r5g6b5", ColorFormat_A8R8G8B8, 0x80FF8040, CColor::ConvertTo_R5G6B5, 0xFC08},
      {"x14 to r5g6b5", ColorFormat_X14R6G6B6, 0x3FFFF, CColor::ConvertTo_R5G6B5, 0xFFFF},
      {"unread source", ColorFormat_A1R5G5B5, 0xFFFF, CColor::ConvertTo_A8R8G8B8, 0},
  };
  for (const Conversion& c : conversions) EXPECT_EQ(c.to(c.from, &c.pixel), c.expected) << c.name;

  // Alpha, red, green, blue. Packing to bytes clamps, unlike Make: 0x10000 becomes 0xFF and -1
  // becomes 0, while 0x8000 becomes 0x80.
  const int32_t fixed[4] = {0x10000, -1, 0x8000, 0xFFFF};
  EXPECT_EQ(CColor::ConvertTo_A8R8G8B8(ColorFormat_ARGB_Fixed, fixed), 0xFF0080FFu);
  const int32_t rgba[4] = {-1, 0x8000, 0xFFFF, 0x10000};
  EXPECT_EQ(CColor::ConvertTo_A8R8G8B8(ColorFormat_RGBA_Fixed, rgba), 0xFF0080FFu);
  EXPECT_EQ(CColor::ConvertTo_R5G6B5(ColorFormat_ARGB_Fixed, fixed), 0x041Fu);

  // A marker value: an unsupported target format must return 0 and leave the output as it was.
  uint32_t out = 0xDEADBEEF;
  const uint32_t pixel = 0x80112233;
  EXPECT_EQ(CColor::Convert(ColorFormat_A8R8G8B8, &pixel, ColorFormat_R8G8B8, &out), 0);
  EXPECT_EQ(out, 0xDEADBEEFu);
  // The return value tells only that the target is supported. A source that is not read still
  // returns 1, and 0 is written over the marker.
  EXPECT_EQ(CColor::Convert(ColorFormat_A1R5G5B5, &pixel, ColorFormat_A8R8G8B8, &out), 1);
  EXPECT_EQ(out, 0u);
  uint16_t r565 = 0;
  EXPECT_EQ(CColor::Convert(ColorFormat_A8R8G8B8, &pixel, ColorFormat_R5G6B5, &r565), 1);
  // Red 0x11 >> 3 = 2, green 0x22 >> 2 = 8 and blue 0x33 >> 3 = 6 make 0x1000 | 0x0100 | 0x0006.
  EXPECT_EQ(r565, 0x1106);
  Color_ARGB_fixed f = {};
  EXPECT_EQ(CColor::Convert(ColorFormat_A8R8G8B8, &pixel, ColorFormat_ARGB_Fixed, &f), 1);
  EXPECT_EQ(f.a, 0x8080);
  EXPECT_EQ(f.b, 0x3333);

  EXPECT_EQ(std::wstring(CColor::GetFormatStr(ColorFormat_R5G6B5)), L"r5g6b5");
  EXPECT_EQ(std::wstring(CColor::GetFormatStr(ColorFormat_Unknown)), L"unknown");
  EXPECT_EQ(std::wstring(CColor::GetFormatStr(ColorFormat_P256A8R8G8B8)), L"p256a8r8g8b8");
  // A code without a name gives null, so callers must check before they use the string;
  // ColorFormat_Unknown does have a name.
  EXPECT_EQ(CColor::GetFormatStr(0x5A0102), nullptr);
}

TEST(CPNG, ChunkHeadersAndFooters) {
  using pngchunk::Bytes;
  // The last two types are not among the five known ones and must give 0; "plte" shows that case
  // matters.
  for (const char* type : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND", "gAMA", "plte"}) {
    const Bytes chunk = pngchunk::Chunk(type, Bytes(3, 7));
    CArrayInputStream stream;
    stream.Open(chunk.data(), static_cast<uint32_t>(chunk.size()));
    // PNG stores its numbers with the high byte first. This has to be set before the header is
    // read, or the length 3 would come out as 0x03000000.
    stream.m_bBigEndian = 1;
    CPNG::PNGV12ChunkHeader header;
    ASSERT_EQ(CPNG::ParsePNGV12ChunkHeader(stream, header), 1);
    EXPECT_EQ(header.length, 3u);
    const std::string t = type;
    const int expected = t == "IHDR"   ? 1
                         : t == "PLTE" ? 2
                         : t == "tRNS" ? 3
                         : t == "IDAT" ? 4
                         : t == "IEND" ? 5
                                       : 0;
    EXPECT_EQ(header.type, expected) << type;
    // Parsing the header leaves the stream at the chunk's data, so the caller must step over the
    // data to reach the footer.
    stream.Skip(3);
    CPNG::PNGV12ChunkFooter footer;
    ASSERT_EQ(CPNG::ParsePNGV12ChunkFooter(stream, footer), 1);
    // Length, type and data take 4 + 4 + 3 = 11 bytes, so the checksum sits in bytes 11 to 14.
    const uint32_t crc = static_cast<uint32_t>(chunk[11]) << 24 |
                         static_cast<uint32_t>(chunk[12]) << 16 |
                         static_cast<uint32_t>(chunk[13]) << 8 | chunk[14];
    EXPECT_EQ(footer.crc, crc);
    EXPECT_EQ(CPNG::ParsePNGV12ChunkFooter(stream, footer), 0);  // nothing left
  }
}

// Loads bytes as a palette of the given form.
int LoadPalette(Color_Palette& palette, const pngchunk::Bytes& bytes, unsigned int mime) {
  // No byte order is set here, so Load gets the stream just as Open leaves it.
  CArrayInputStream stream;
  stream.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return palette.Load(stream, mime);
}

TEST(Color_Palette, PngChunks) {
  using pngchunk::Bytes;
  using pngchunk::Concat;
  const std::vector<uint32_t> six = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF, 0x000000};
  Color_Palette p;
  // Alpha values pair with colours by index: 0x10 goes to the first colour, 0x20 to the second,
  // and the four colours beyond the tRNS data stay opaque.
  ASSERT_EQ(LoadPalette(p, Concat(pngchunk::Plte(six), pngchunk::Trns({0x10, 0x20})),
                        Color_Palette::kMimePNGChunk),
            1);
  EXPECT_EQ(p.m_format, ColorFormat_A8R8G8B8);
  ASSERT_EQ(p.m_count, 6u);
  EXPECT_EQ(p.m_pEntries[0], 0x10FF0000u);
  EXPECT_EQ(p.m_pEntries[1], 0x2000FF00u);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(p.m_pEntries[i] >> 24, 0xFFu) << i;
  EXPECT_EQ(p.m_pEntries[3], 0xFF123456u);

  // Loading again into the same palette without a tRNS chunk must leave nothing of the earlier
  // alpha values.
  ASSERT_EQ(LoadPalette(p, pngchunk::Plte(six), Color_Palette::kMimePNGChunk), 1);
  EXPECT_EQ(p.m_pEntries[5], 0xFF000000u);

  // A tRNS longer than the palette: surplus skipped, the footer read where it lies.
  const Bytes longTrns = Concat(pngchunk::Plte(six), pngchunk::Trns({1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_EQ(LoadPalette(p, longTrns, Color_Palette::kMimePNGChunk), 1);
  // The sixth alpha value, 6, belongs to the sixth colour; 7 and 8 have no colour to go to.
  EXPECT_EQ(p.m_pEntries[5], 0x06000000u);

  // 256 entries is the largest palette accepted; the table below has 257 refused.
  const Bytes full = pngchunk::Plte(std::vector<uint32_t>(256, 0x010203));
  EXPECT_EQ(LoadPalette(p, full, Color_Palette::kMimePNGChunk), 1);
  EXPECT_EQ(p.m_count, 256u);

  struct Bad {
    const char* name;
    Bytes bytes;
  };
  // Each row breaks one rule and keeps the others. A stated length of 600 is 200 whole entries and
  // so within the limit, which leaves the missing data as the only reason to refuse; likewise the
  // 6 bytes under tRNS would be two whole colours, so only the type is wrong.
  const Bad bad[] = {
      {"length 10", pngchunk::Chunk("PLTE", Bytes(10, 1))},
      {"not PLTE", pngchunk::Chunk("tRNS", Bytes(6, 1))},
      {"257 entries", pngchunk::Plte(std::vector<uint32_t>(257, 1))},
      {"length past the data", pngchunk::Chunk("PLTE", Bytes(6, 1), 600)},
      {"PLTE then not tRNS", Concat(pngchunk::Plte(six), pngchunk::Chunk("IEND", {}))},
      {"tRNS cut short", Concat(pngchunk::Plte(six), pngchunk::Chunk("tRNS", Bytes(2, 1), 5))},
      {"empty PLTE", pngchunk::Chunk("PLTE", {})},
      {"nothing", {}},
  };
  for (const Bad& b : bad) {
    // Filled with a good palette first, so the checks below prove that a refused load clears the
    // old entries and does not merely leave an empty palette empty.
    ASSERT_EQ(LoadPalette(p, full, Color_Palette::kMimePNGChunk), 1);
    EXPECT_EQ(LoadPalette(p, b.bytes, Color_Palette::kMimePNGChunk), 0) << b.name;
    EXPECT_EQ(p.m_count, 0u) << b.name;
    EXPECT_EQ(p.m_pEntries, nullptr) << b.name;
    EXPECT_EQ(p.m_format, ColorFormat_Unknown) << b.name;
  }
  EXPECT_EQ(LoadPalette(p, full, 0x12345678), 0);
}

TEST(Color_Palette, RawEntries) {
  Color_Palette p;
  // Two whole entries of four bytes and two bytes over. Each entry is read low byte first and its
  // top byte is replaced by full alpha, so 11 22 33 44 becomes 0xFF332211.
  const pngchunk::Bytes ten = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
  CArrayInputStream stream;
  stream.Open(ten.data(), 10);
  ASSERT_EQ(p.Load(stream, Color_Palette::kMimeRaw), 1);
  ASSERT_EQ(p.m_count, 2u);  // ASan: nothing written past the two entries
  EXPECT_EQ(p.m_pEntries[0], 0xFF332211u);
  EXPECT_EQ(p.m_pEntries[1], 0xFF776655u);
  EXPECT_EQ(stream.Available(), 0u);  // the part entry is passed over
  // Three bytes do not make one whole entry, and a palette without entries is refused.
  EXPECT_EQ(LoadPalette(p, {1, 2, 3}, Color_Palette::kMimeRaw), 0);
}

// Every truncation and every single-bit flip of the sample palettes loads
// whole or is refused with the palette empty.
TEST(Color_Palette, SurvivesTruncatedAndFlippedChunks) {
  for (const pngchunk::Bytes& sample : pngchunk::SamplePalettes()) {
    // Each sample is read in both forms, so PNG chunks also pass through the raw reader.
    for (unsigned int mime : {Color_Palette::kMimePNGChunk, Color_Palette::kMimeRaw}) {
      // Shared by all cuts and flips of this sample, so a refused load must also clear what an
      // earlier accepted one left behind.
      Color_Palette p;
      for (size_t cut = 0; cut < sample.size(); ++cut) {
        const pngchunk::Bytes part(sample.begin(), sample.begin() + static_cast<long>(cut));
        if (LoadPalette(p, part, mime) == 0) {
          ASSERT_EQ(p.m_count, 0u);
          ASSERT_EQ(p.m_pEntries, nullptr);
        } else {
          // Covers both forms with one bound: a PNG palette has at most 256 entries, a raw one at
          // most one for every four bytes.
          ASSERT_LE(p.m_count, 256u + part.size() / 4);
        }
      }
      for (size_t bit = 0; bit < sample.size() * 8; ++bit) {
        pngchunk::Bytes flipped = sample;
        // Bit 13, for example, is bit 5 of byte 1.
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        if (LoadPalette(p, flipped, mime) == 0) {
          ASSERT_EQ(p.m_count, 0u);
        } else if (mime == Color_Palette::kMimePNGChunk) {
          ASSERT_LE(p.m_count, 256u);
          // Reads each entry that the count promises, so a memory checker notices a count larger
          // than the block. Volatile keeps the compiler from dropping the reads.
          volatile uint32_t sum = 0;
          for (uint32_t i = 0; i < p.m_count; ++i) sum = sum + p.m_pEntries[i];
        }
      }
    }
  }
}

}  // namespace color_test
