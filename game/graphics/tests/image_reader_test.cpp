// BMP, TGA and PNG chunk readers, texture images and the byte pool.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "AppScope.h"
#include "CDIB.h"
#include "CInputStream.h"
#include "CPNG.h"
#include "CTexture.h"
#include "ImageWriters.h"

namespace image_reader_test {

using imagewriters::Bytes;

// Opens over the vector's own data pointer and size, so the tests keep the Bytes in a named
// variable for as long as the stream is read.
struct Stream : CArrayInputStream {
  explicit Stream(const Bytes& b) { Open(b.data(), static_cast<uint32_t>(b.size())); }
};

// Gives each pixel and palette entry a value that can be worked out by hand. With 8 bits, pixel
// (2, 1) has index 2 + 4 * 1 = 6, and palette entry 6 is 0x00600006. With 24 bits, pixel (1, 1) is
// 0x00102030 + 1 + 16.
imagewriters::Bmp Sample(int bits, int width, int height) {
  imagewriters::Bmp b;
  b.width = width;
  b.height = height;
  b.bits = static_cast<uint16_t>(bits);
  // Only indexed images carry a palette: 16 entries for 4 bits, 256 for 8. The factor i % 16 keeps
  // the product at or below 0x00F00000, so the top byte of an entry stays zero.
  if (bits <= 8)
    for (uint32_t i = 0; i < (1u << bits); ++i) b.palette.push_back(0x00100000u * (i % 16) | i);
  // Captures bits by value because the function is called from Build, after Sample has returned.
  b.pixel = [bits](int x, int y) {
    return bits == 24 ? 0x00102030u + static_cast<uint32_t>(x + 16 * y)
                      : (x + 4 * y) % (1u << bits);
  };
  return b;
}

// Loads an intact file first, as a control, then the same file with one header field changed. A
// refusal can therefore only come from that field.
TEST(Dib, RefusesBadSignatureSizeAndHeaders) {
  Bytes good = Sample(8, 3, 2).Build();
  {
    Stream in(good);
    CDIB dib;
    EXPECT_EQ(dib.Load(in, 0), 1);
  }
  // One change to the file: the low `bytes` bytes of value are written at offset.
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    int bytes;
  };
  // Offsets count from the start of the file: 10 is the pixel offset, 18 the width, 22 the height,
  // 28 the bit depth, 30 the compression and 46 the colours used. The palette occupies bytes 54 to
  // 1077, so a pixel offset of 60 falls inside it. A height of 40 needs 160 bytes of 4-byte rows
  // where the file has 8.
  const Case cases[] = {
      {"signature", 0, 'X', 1},
      {"file size 0", 2, 0, 4},
      {"negative height", 22, 0xFFFFFFFE, 4},
      {"zero width", 18, 0, 4},
      {"width beyond 65535", 18, 0x10000, 4},
      {"16 bits", 28, 16, 2},
      {"32 bits", 28, 32, 2},
      {"compressed", 30, 1, 4},
      {"colours used > 256", 46, 257, 4},
      {"pixel offset inside the palette", 10, 60, 4},
      {"pixels beyond the file", 22, 40, 4},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    // BMP fields are little-endian, so the lowest byte goes first: 0x10000 at offset 18 becomes 00
    // 00 01 00.
    for (int i = 0; i < c.bytes; ++i) bad[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
    Stream in(bad);
    CDIB dib;
    EXPECT_EQ(dib.Load(in, 0), 0) << c.what;
    // A refused load must leave no pointers behind, whichever check stopped it.
    EXPECT_EQ(dib.m_origin, nullptr) << c.what;
    EXPECT_EQ(dib.m_palette, nullptr) << c.what;
  }
}

TEST(Dib, PitchRowOriginAndIterator) {
  Bytes file = Sample(8, 3, 2).Build();
  Stream in(file);
  CDIB dib;
  ASSERT_EQ(dib.Load(in, 0), 1);
  // Three 8-bit pixels are padded to a 4-byte row. The sign is negative because the rows are
  // stored bottom up and moving down the picture means moving back in memory.
  EXPECT_EQ(dib.m_pitch, -4);
  // (0, 0) is the top image row, stored last.
  CDIB::Iterator it = dib.NewIterator(0, 0);
  // 1078 bytes of headers and palette. The bottom row is at 1078 and the top row one pitch later,
  // at 1082.
  const size_t pixelOffset = 14 + 40 + 256 * 4;
  EXPECT_EQ(memcmp(it.row, &file[pixelOffset + 4], 4), 0);
  EXPECT_EQ(it.PaletteIndex(), 0);
  EXPECT_EQ(dib.NewIterator(2, 1).PaletteIndex(), 6);
  EXPECT_EQ(dib.NewIterator(2, 1).Color(), 0x00600006u);
  EXPECT_TRUE(dib.NewIterator(1, 1) == dib.NewIterator(1, 1));
  uint8_t column[2];
  // Walks down a column instead of along a row: x = 1 gives 1 in row 0 and 1 + 4 = 5 in row 1.
  dib.NewIterator(1, 0).PaletteIndexesIntoTranspose(column, 2);
  EXPECT_EQ(column[0], 1);
  EXPECT_EQ(column[1], 5);
}

TEST(Dib, FourBitIndexesAndTrueColour) {
  imagewriters::Bmp b = Sample(4, 6, 1);
  // Two pixels share a byte, the left one in the high half, so indexes 1 to 6 fill three bytes.
  b.pixel = [](int x, int) { return static_cast<uint32_t>(x + 1); };  // bytes 0x12 0x34 0x56
  Bytes file = b.Build();
  Stream in(file);
  CDIB dib;
  ASSERT_EQ(dib.Load(in, 0), 1);
  uint8_t out[4];
  // Starting at an odd x and stopping after an even pixel makes both the first and the last byte
  // only half used.
  dib.NewIterator(1, 0).PaletteIndexesInto(out, 4);
  const uint8_t expect[4] = {2, 3, 4, 5};  // low of byte 0, high and low of byte 1, high of byte 2
  EXPECT_EQ(memcmp(out, expect, 4), 0);

  Bytes file24 = Sample(24, 2, 2).Build();
  Stream in24(file24);
  CDIB rgb;
  ASSERT_EQ(rgb.Load(in24, 0), 1);
  // A 24-bit image has no palette, so there is no index to return. In the byte output below the
  // same answer appears as 255, which is -1 cut to eight bits.
  EXPECT_EQ(rgb.NewIterator(1, 1).PaletteIndex(), -1);
  EXPECT_EQ(rgb.NewIterator(1, 1).Color(), 0x00102030u + 17);
  rgb.NewIterator(0, 0).PaletteIndexesInto(out, 3);
  EXPECT_EQ(out[0], 255);
}

TEST(Dib, ShortPaletteIsReadSafelyOverMemory) {
  imagewriters::Bmp b = Sample(8, 4, 2);
  // The pixel function still yields indexes up to 3 + 4 * 1 = 7, so the image refers to entries
  // that the palette lacks.
  b.palette.resize(2);  // colours used 2, indexes up to 7
  Bytes file = b.Build();
  // The block comes from np_malloc because CDIB::Owned hands it to the dib; the test does not free
  // it itself.
  uint8_t* copy = static_cast<uint8_t*>(np_malloc(static_cast<int>(file.size())));
  memcpy(copy, file.data(), file.size());
  CDIB dib(copy, static_cast<uint32_t>(file.size()), CDIB::Owned);
  ASSERT_NE(dib.m_origin, nullptr);
  // The palette size is in bytes: two entries of four bytes.
  EXPECT_EQ(dib.m_paletteSize, 8u);
  EXPECT_EQ(dib.NewIterator(1, 0).Color(), 0x00100001u);
  EXPECT_EQ(dib.NewIterator(3, 1).Color(), 0u);  // index 7: no such entry
}

TEST(Png, SignatureAndImageHeader) {
  // A width of 300 needs two bytes (0x012C), so reading it in the wrong byte order would show.
  imagewriters::Png p = imagewriters::TrueColorPng(300, 2, false, [](int, int) { return 0u; });
  Bytes file = p.Build();
  Stream in(file);
  // PNG stores its integers high byte first, so the stream must be switched before the chunk
  // header is read.
  in.m_bBigEndian = 1;
  ASSERT_EQ(CPNG::VerifyPNGV12Signature(in), 1);
  CPNG::PNGV12ChunkHeader h;
  ASSERT_EQ(CPNG::ParsePNGV12ChunkHeader(in, h), 1);
  EXPECT_EQ(h.type, CPNG::kChunkIHDR);
  const uint32_t before = in.Available();
  CPNG::PNGV12ImageHeader ihdr;
  // An IHDR chunk is 13 bytes long. A length of 12 must be refused before anything is consumed,
  // since the next call parses the same chunk from the same position with its real length.
  EXPECT_EQ(CPNG::ParsePNGV12ImageHeaderChunk(in, 12, ihdr), 0);
  EXPECT_EQ(in.Available(), before);
  ASSERT_EQ(CPNG::ParsePNGV12ImageHeaderChunk(in, h.length, ihdr), 1);
  EXPECT_EQ(ihdr.width, 300);
  EXPECT_EQ(ihdr.height, 2);
  EXPECT_EQ(ihdr.bitDepth, 8);
  EXPECT_EQ(ihdr.colorType, 2);
  file[1] = 'Q';
  Stream bad(file);
  EXPECT_EQ(CPNG::VerifyPNGV12Signature(bad), 0);
}

// Gives each test its own temporary directory and removes it afterwards, with the files whose
// names came from Path.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/vaylo_tex_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    // The files go first because rmdir removes only an empty directory.
    for (const std::string& f : made) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  // Records the name for TearDown before returning it, so a file is cleaned up even if the test
  // stops early. Widening character by character is enough for the ASCII names used here.
  std::wstring Path(const char* name) {
    made.push_back(dir + "/" + name);
    return std::wstring(made.back().begin(), made.back().end());
  }
  // Returns an empty vector when the file can't be opened, which then fails the caller's
  // comparison.
  Bytes Read(const std::wstring& path) {
    std::string p(path.begin(), path.end());
    Bytes b;
    FILE* f = fopen(p.c_str(), "rb");
    if (f == nullptr) return b;
    // An int, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return b;
  }
  AppScope scope;
  std::string dir;
  std::vector<std::string> made;
};

TEST_F(Files, RawDumpLoadsAndSavesTheSameBytes) {
  CTexture::Description d = {kGL_RGB, kGL_UNSIGNED_BYTE, 24, kGL_RGB, 0, 0, 2, 2, 12};
  Bytes file = imagewriters::RawTexture(d, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // The description's nine values take 36 bytes and the 2 x 2 pixels of 3 bytes take 12.
  ASSERT_EQ(file.size(), 48u);
  Stream in(file);
  CTexture t;
  ASSERT_EQ(t.Load(in, 0), 1);
  EXPECT_EQ(t.m_pixels[11], 12);
  const std::wstring path = Path("dump.raw");
  ASSERT_EQ(t.Save(path.c_str()), 1);
  EXPECT_EQ(Read(path), file);

  // The byte count is kept apart from the description, so a description can promise more than the
  // file holds. For example, 3 x 2 pixels of 3 bytes need 18 bytes where 12 are given.
  struct Bad {
    const char* what;
    CTexture::Description d;
    size_t pixels;
  };
  const Bad bad[] = {
      {"data size past the end", {kGL_RGB, kGL_UNSIGNED_BYTE, 24, kGL_RGB, 0, 0, 2, 2, 13}, 12},
      {"more pixels than data", {kGL_RGB, kGL_UNSIGNED_BYTE, 24, kGL_RGB, 0, 0, 3, 2, 12}, 12},
      {"12 bits per pixel", {kGL_RGB, kGL_UNSIGNED_BYTE, 12, kGL_RGB, 0, 0, 2, 2, 12}, 12},
  };
  for (const Bad& b : bad) {
    Bytes f = imagewriters::RawTexture(b.d, Bytes(b.pixels, 7));
    Stream s(f);
    CTexture x;
    EXPECT_EQ(x.Load(s, 0), 0) << b.what;
    EXPECT_EQ(x.m_description, nullptr) << b.what;
  }
  // Twenty bytes are fewer than the 36 of the description alone.
  Bytes shortFile(20, 0);
  Stream s(shortFile);
  EXPECT_EQ(t.Load(s, 0), 0);
}

TEST_F(Files, TargaHeaderChecksSaveAndReload) {
  Bytes pixels;
  for (int i = 0; i < 12; ++i) pixels.push_back(static_cast<uint8_t>(i * 3));
  Bytes file = imagewriters::Tga(2, 2, 2, 24, pixels);
  Stream in(file);
  CTarga tga;
  ASSERT_EQ(tga.Load(in, CTexture::kMimeKeyTGA), 1);
  EXPECT_EQ(tga.m_description->format, kGL_RGB);
  EXPECT_EQ(tga.m_description->type, kGL_UNSIGNED_BYTE);
  EXPECT_EQ(tga.m_description->bitsPerPixel, 24u);
  EXPECT_EQ(tga.m_description->dataSize, 12u);
  // The pixels start 20 bytes into the block, although a TGA file header is 18 bytes long, so they
  // can't be located by the file's layout.
  EXPECT_EQ(tga.m_pixels, tga.m_block + 20);
  const std::wstring path = Path("image.tga");
  ASSERT_EQ(tga.Save(path.c_str()), 1);
  EXPECT_EQ(Read(path), file);
  Bytes again = Read(path);
  Stream in2(again);
  CTarga reloaded;
  ASSERT_EQ(reloaded.Load(in2, CTexture::kMimeKeyTGA), 1);
  EXPECT_EQ(memcmp(reloaded.m_pixels, pixels.data(), 12), 0);

  struct Bad {
    const char* what;
    Bytes file;
  };
  // The arguments run image type, width, height, depth, pixels, then colour-map type. The last
  // case promises 3 x 2 pixels of 3 bytes, 18 in total, and supplies 12.
  const Bad bad[] = {
      {"depth 8", imagewriters::Tga(2, 2, 2, 8, Bytes(4, 0))},
      {"colour-map type 1", imagewriters::Tga(2, 2, 2, 24, pixels, 1)},
      {"image type 1", imagewriters::Tga(1, 2, 2, 24, pixels)},
      {"run-length type 10", imagewriters::Tga(10, 2, 2, 24, pixels)},
      {"run-length type 11", imagewriters::Tga(11, 2, 2, 16, pixels)},
      {"depth 20", imagewriters::Tga(2, 2, 2, 20, pixels)},
      {"fewer pixels than promised", imagewriters::Tga(2, 3, 2, 24, pixels)},
  };
  for (const Bad& b : bad) {
    Stream s(b.file);
    CTarga t;
    EXPECT_EQ(t.Load(s, CTexture::kMimeKeyTGA), 0) << b.what;
    EXPECT_EQ(t.m_block, nullptr) << b.what;
    // The first stream has already been read from, so the second loader gets a fresh one over the
    // same bytes.
    Stream s2(b.file);
    CTexture tex;
    EXPECT_EQ(tex.Load(s2, CTexture::kMimeKeyTGA), 0) << b.what;
  }
  // The texture's own TGA path keeps the pixels apart from the description.
  Stream in3(file);
  CTexture tex;
  ASSERT_EQ(tex.Load(in3, CTexture::kMimeKeyTGA), 1);
  EXPECT_EQ(tex.m_descriptionOwned, 1);
  EXPECT_EQ(tex.m_description->bitsPerPixel, 24u);
}

// What each TGA loader makes of a file: the description and the pixels.
TEST_F(Files, TargaImageIdIsSkippedAndEveryDepthDescribedAsStored) {
  // Values 0x40 to 0x4F share nothing with the lowercase letters of the ID, so a loader that took
  // ID bytes for pixels would fail the comparison.
  Bytes pixels;
  for (int i = 0; i < 16; ++i) pixels.push_back(static_cast<uint8_t>(0x40 + i));
  const Bytes id = {'f', 'r', 'a', 'm', 'e'};
  // Shortens a built file. The last case has an 18-byte header announcing a 200-byte ID, and
  // cutting at 28 leaves ten bytes of it.
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    uint32_t format, bitsPerPixel;  // format 0: refused
  };
  const Case cases[] = {
      {"true colour after a 5-byte ID", imagewriters::Tga(2, 2, 2, 32, pixels, 0, id), kGL_RGBA,
       32},
      {"grey and alpha, 16 bits",
       imagewriters::Tga(3, 2, 2, 16, Bytes(pixels.begin(), pixels.begin() + 8)),
       kGL_LUMINANCE_ALPHA, 16},
      {"grey and alpha after an ID",
       imagewriters::Tga(3, 2, 2, 16, Bytes(pixels.begin(), pixels.begin() + 8), 0, id),
       kGL_LUMINANCE_ALPHA, 16},
      {"grey of 24 bits",
       imagewriters::Tga(3, 2, 2, 24, Bytes(pixels.begin(), pixels.begin() + 12)), 0, 0},
      {"grey of 32 bits", imagewriters::Tga(3, 2, 2, 32, pixels), 0, 0},
      {"ID longer than the file", cut(imagewriters::Tga(2, 1, 1, 16, {}, 0, Bytes(200, 'i')), 28),
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stream a(c.file);
    CTarga tga;
    Stream b(c.file);
    CTexture tex;
    const int loaded[2] = {tga.Load(a, CTexture::kMimeKeyTGA), tex.Load(b, CTexture::kMimeKeyTGA)};
    const CTexture* both[2] = {&tga, &tex};
    for (int k = 0; k < 2; ++k) {
      // A refused file has no description to look at, so only the return value is checked.
      if (c.format == 0) {
        EXPECT_EQ(loaded[k], 0) << k;
        continue;
      }
      ASSERT_EQ(loaded[k], 1) << k;
      const CTexture::Description& d = *both[k]->m_description;
      EXPECT_EQ(d.format, c.format) << k;
      EXPECT_EQ(d.bitsPerPixel, c.bitsPerPixel) << k;
      // For 2 x 2 pixels this is 16 bytes at 32 bits and 8 bytes at 16 bits.
      EXPECT_EQ(d.dataSize, d.width * d.height * d.bitsPerPixel / 8) << k;
      // The first pixel byte is the first byte after the ID.
      EXPECT_EQ(memcmp(both[k]->m_pixels, pixels.data(), d.dataSize), 0) << k;
    }
  }
  // A saved image has no ID and loads to the same pixels.
  Stream in(cases[0].file);
  CTarga tga;
  ASSERT_EQ(tga.Load(in, CTexture::kMimeKeyTGA), 1);
  const std::wstring path = Path("id.tga");
  ASSERT_EQ(tga.Save(path.c_str()), 1);
  // The expected file is built without an ID, so the saved one must be five bytes shorter than the
  // one loaded.
  EXPECT_EQ(Read(path), imagewriters::Tga(2, 2, 2, 32, pixels));
}

TEST(Texture, SixteenBitConversionsAndSwaps) {
  CTexture::Description d32 = {kGL_RGBA, kGL_UNSIGNED_BYTE, 32, kGL_RGBA, 0, 0, 1, 1, 4};
  const uint8_t px[4] = {0x10, 0x20, 0x30, 0x40};
  struct Case {
    int (CTexture::*op)();
    uint16_t value;
    uint32_t format, type;
  };
  // The first pixel byte ends up in lower bits than the third. For ToR5G6B5, 0x10 >> 3 = 2, 0x20
  // >> 2 = 8 and 0x30 >> 3 = 6 combine as 6 << 11 | 8 << 5 | 2 = 0x3102. In the one-bit alpha
  // formats an alpha of 0x40 still sets the bit.
  const Case cases[] = {
      {&CTexture::ToR5G6B5, 0x3102, kGL_RGB, kGL_UNSIGNED_SHORT_5_6_5},
      {&CTexture::ToA4R4G4B4, 0x4321, kGL_RGBA, kTexType_A4R4G4B4},
      {&CTexture::ToR4G4B4A4, 0x3214, kGL_RGBA, kGL_UNSIGNED_SHORT_4_4_4_4},
      {&CTexture::ToR5G5B5A1, (6 << 11) | (4 << 6) | (2 << 1) | 1, kGL_RGBA,
       kGL_UNSIGNED_SHORT_5_5_5_1},
      {&CTexture::ToA1R5G5B5, 0x8000 | (6 << 10) | (4 << 5) | 2, kGL_RGBA, kTexType_A1R5G5B5},
  };
  for (const Case& c : cases) {
    CTexture t(d32, px, 0);
    ASSERT_EQ((t.*c.op)(), 1);
    EXPECT_EQ(t.m_pixels[0] | t.m_pixels[1] << 8, c.value);
    EXPECT_EQ(t.m_description->format, c.format);
    EXPECT_EQ(t.m_description->type, c.type);
    EXPECT_EQ(t.m_description->bitsPerPixel, 16u);
    EXPECT_EQ(t.m_description->dataSize, 2u);
    // After a conversion the description must lie at the very start of the texture's block.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(t.m_description), t.m_block);
  }
  CTexture::Description lum = {kGL_LUMINANCE, kGL_UNSIGNED_BYTE, 8, kGL_LUMINANCE, 0, 0, 1, 1, 1};
  CTexture l(lum, px, 0);
  // A luminance texture is refused, and its description must stay as it was.
  EXPECT_EQ(l.ToR5G6B5(), 0);
  EXPECT_EQ(l.m_description->format, kGL_LUMINANCE);
  CTexture::Description d16 = {kGL_RGB, kGL_UNSIGNED_SHORT_5_6_5, 16, kGL_RGB, 0, 0, 1, 1, 2};
  CTexture s(d16, px, 0);
  // On 5-6-5 pixels ToGRB reports success and ToBGR refuses; the first pixel byte is still 0x10
  // after both.
  EXPECT_EQ(s.ToGRB(), 1);
  EXPECT_EQ(s.ToBGR(), 0);
  EXPECT_EQ(s.m_pixels[0], 0x10);

  CTexture::Description d24 = {kGL_RGB, kGL_UNSIGNED_BYTE, 24, kGL_RGB, 0, 0, 1, 1, 3};
  struct Swap {
    int (CTexture::*op)();
    uint8_t b[3];
  };
  // The method names read from the last byte to the first. The bytes 1, 2, 3 are B, G, R in that
  // sense, so ToRBG stores 2, 1, 3, which is R, B, G when read backwards.
  const Swap swaps[] = {{&CTexture::ToRBG, {2, 1, 3}},
                        {&CTexture::ToBGR, {3, 2, 1}},
                        {&CTexture::ToGRB, {1, 3, 2}},
                        {&CTexture::ToGBR, {3, 1, 2}}};
  const uint8_t abc[3] = {1, 2, 3};
  for (const Swap& w : swaps) {
    CTexture t(d24, abc, 0);
    ASSERT_EQ((t.*w.op)(), 1);
    EXPECT_EQ(memcmp(t.m_pixels, w.b, 3), 0);
  }
  CTexture t24(d24, abc, 0);
  ASSERT_EQ(t24.ToR5G6B5(), 1);  // 24-bit: opaque
  CTexture a24(d24, abc, 0);
  ASSERT_EQ(a24.ToA4R4G4B4(), 1);
  // The source has no alpha, so the top four bits, which lie in the second byte, must come out
  // full.
  EXPECT_EQ(a24.m_pixels[1] >> 4, 0xF);
}

TEST(Texture, SubImagesStayInside) {
  CTexture::Description d = {kGL_RGB, kGL_UNSIGNED_BYTE, 24, kGL_RGB, 0, 0, 4, 4, 48};
  uint8_t px[48];
  for (int i = 0; i < 48; ++i) px[i] = static_cast<uint8_t>(i);
  CTexture t(d, px, 0);
  uint8_t out[12];
  // Rows are 12 bytes, so (1, 1) starts at 12 + 3 = 15 and the next row at 27. A pitch of 0 packs
  // the output rows tightly, six bytes apart.
  ASSERT_EQ(t.GetSubImage(1, 1, 2, 2, out, 0), 1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(out[i], 15 + i);
    EXPECT_EQ(out[6 + i], 27 + i);
  }
  uint8_t padded[2 * 8] = {};
  // With a pitch of 8 the second output row starts at padded[8]. It holds pixel (3, 1), whose
  // first byte is 12 + 9 = 21.
  ASSERT_EQ(t.GetSubImage(3, 0, 1, 2, padded, 8), 1);
  EXPECT_EQ(padded[8], 21);
  // In turn: a right edge at 5 of 4, a negative x, a width beyond the image, a row just past the
  // last, and a negative height.
  const int outside[][4] = {{3, 3, 2, 1}, {-1, 0, 1, 1}, {0, 0, 5, 1}, {0, 4, 1, 1}, {0, 0, 1, -1}};
  for (const auto& r : outside) {
    EXPECT_EQ(t.GetSubImage(r[0], r[1], r[2], r[3], out, 0), 0);
    EXPECT_EQ(t.SetSubImage(r[0], r[1], r[2], r[3], out, 0), 0);
  }
  const uint8_t in[3] = {0xAA, 0xBB, 0xCC};
  // The last pixel starts at 3 * 12 + 3 * 3 = 45 and ends with the final byte of the image.
  ASSERT_EQ(t.SetSubImage(3, 3, 1, 1, in, 0), 1);
  EXPECT_EQ(t.m_pixels[45], 0xAA);
  EXPECT_EQ(t.m_pixels[47], 0xCC);
  CTexture copy(t);
  EXPECT_EQ(copy.m_pixels[47], 0xCC);
  EXPECT_NE(copy.m_block, t.m_block);
}

TEST(IndexVertexPool, ResizeKeepsAndCuts) {
  // From 16 bytes, 8 cuts into the written data and 64 leaves room for it.
  for (int capacity : {8, 64}) {
    CIndexVertexPool pool;
    pool.m_elementSize = 4;
    pool.ResizeInternal(16);
    for (int i = 0; i < 12; ++i) pool.m_begin[i] = static_cast<uint8_t>(i);
    pool.m_writePosition = pool.m_begin + 12;
    pool.ResizeInternal(capacity);
    EXPECT_EQ(pool.m_capacity, capacity);
    // Growing keeps the 12 bytes written. Cutting to 8 puts the write position at 4, one 4-byte
    // element below the new end, while the bytes up to index 7 are still kept.
    EXPECT_EQ(pool.m_writePosition - pool.m_begin, capacity == 8 ? 4 : 12);
    EXPECT_EQ(pool.m_begin[7], 7);
    EXPECT_EQ(pool.m_owned, 1);
  }
}

}  // namespace image_reader_test
