// PNG and BMP images decoded into pixel buffers.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "../fuzz/image_harness.h"
#include "AppScope.h"
#include "CRenderSurfaceBuffer.h"
#include "ImageWriters.h"

namespace image_decode_test {

using imagewriters::Bytes;
using Buf = CRenderSurfaceBuffer;

// Each test builds an image file in memory, decodes it through Run and reads the buffer's fields.
// The stream and the palette pointer belong to the fixture and are shared by successive decodes,
// so a test that decodes paletted images in turn releases the palette between them.
class Decode : public ::testing::Test {
 protected:
  void SetUp() override { image_harness::RegisterOps(); }
  // Runs even when an ASSERT ends the test body early, so a palette left by the last decode is
  // still released.
  void TearDown() override {
    np_free(palette);
    palette = nullptr;
  }
  // Decodes file into b with a format map of {decoded, stored} pairs.
  int Run(Buf& b, const Bytes& file, uint32_t mime,
          std::initializer_list<std::pair<RSBFormat, RSBFormat>> map, uint8_t transpose = 0,
          uint8_t powerOfTwo = 0, uint16_t width = 0, uint8_t key = 0) {
    // One stream serves every decode, so the previous file is closed before the next is opened.
    in.Close();
    in.Open(file.data(), static_cast<uint32_t>(file.size()));
    Buf::SourceStreamDesc s = {};
    s.stream = &in;
    s.mimeKey = mime;
    s.transpose = transpose;
    s.colorKeyOn = key;
    // The key is always red, but it is switched on only by the key argument, which defaults to 0.
    s.colorKey = 0x00FF0000;
    int i = 0;
    for (const auto& p : map) {
      // Both tables get the same pair, so a test's result does not depend on which one the decoder
      // consults.
      s.formatMap[i][0] = s.keyedFormatMap[i][0] = p.first;
      s.formatMap[i][1] = s.keyedFormatMap[i][1] = p.second;
      ++i;
    }
    // The tests expect 1 for success and 0 for refusal. Format Unknown leaves the stored format to
    // the map, and a width of 0 leaves the size to the image. The final null is where the cut-file
    // test passes its own memory.
    return b.Initialize(RSBFormat_Unknown, width, 0, powerOfTwo, &palette, &s, Buf::PitchPositive,
                        0, nullptr);
  }
  // Only for buffers with 4 bytes per pixel. The pitch counts bytes: with a pitch of 12, pixel (2,
  // 1) is at byte 12 + 8 = 20. Nothing checks the coordinates.
  uint32_t Pixel32(const Buf& b, int x, int y) {
    uint32_t v;
    memcpy(&v, b.m_data + y * b.m_pitch + 4 * x, 4);
    return v;
  }
  AppScope scope;
  CArrayInputStream in;
  void* palette = nullptr;
};

// Entry i is (i, 2i, 7), so a palette value reveals its index: entry 4 comes out as 0x040807.
std::vector<png_color> Colours(int n) {
  std::vector<png_color> p;
  for (int i = 0; i < n; ++i)
    p.push_back(png_color{static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), 7});
  return p;
}

TEST_F(Decode, PalettePngWithBinaryTransparencyKeysItsPalette) {
  // Indexes run from 0 to 14, all within the 20 colours.
  imagewriters::Png p =
      imagewriters::PalettePng(5, 3, 8, Colours(20), [](int x, int y) { return x + 5 * y; });
  // These alphas cover the first four entries; the PNG standard makes the remaining ones opaque.
  p.transAlpha = {255, 0, 255, 0};
  Buf b;
  ASSERT_EQ(Run(b, p.Build(), Buf::kMimeKeyPNG, {{RSBFormat_P256X8R8G8B8, RSBFormat_P256X8R8G8B8}}),
            1);
  EXPECT_EQ(b.m_format, RSBFormat_P256X8R8G8B8);
  ASSERT_NE(palette, nullptr);
  const uint32_t* pal = static_cast<const uint32_t*>(palette);
  EXPECT_EQ(pal[0], 0xFF000007u);
  // A fully transparent entry loses its own colour and becomes magenta with zero alpha, while
  // opaque entries keep theirs with alpha 0xFF.
  EXPECT_EQ(pal[1], 0x00FF00FFu);
  EXPECT_EQ(pal[3], 0x00FF00FFu);
  EXPECT_EQ(pal[4], 0xFF040807u);
  EXPECT_EQ(pal[255], 0u);  // padded to 256 entries
  // Row 2, column 4 holds index 4 + 5 * 2 = 14.
  EXPECT_EQ(b.m_data[2 * b.m_pitch + 4], 14);

  // Any alpha other than 0 and 255 makes it an alpha palette.
  p.transAlpha = {255, 128};
  Buf a;
  np_free(palette);
  palette = nullptr;
  // The map offers only the opaque palette format, which an alpha of 128 rules out, so this decode
  // is refused. The next one differs only in its map and succeeds.
  EXPECT_EQ(Run(a, p.Build(), Buf::kMimeKeyPNG, {{RSBFormat_P256X8R8G8B8, RSBFormat_P256X8R8G8B8}}),
            0);
  ASSERT_EQ(Run(a, p.Build(), Buf::kMimeKeyPNG, {{RSBFormat_P256A8R8G8B8, RSBFormat_P256A8R8G8B8}}),
            1);
}

TEST_F(Decode, RgbTransparencyColourBecomesTheKey) {
  // Only pixel (1, 0) has the colour 0x102030. The others carry x * 40 in red: 80 (0x50) in column
  // 2 and 120 (0x78) in column 3.
  imagewriters::Png p = imagewriters::TrueColorPng(4, 2, false, [](int x, int y) {
    return (x == 1 && y == 0) ? 0xFF102030u : 0xFF000000u | static_cast<uint32_t>(x * 40) << 16;
  });
  p.hasTransColor = true;
  p.transColor.red = 0x10;
  p.transColor.green = 0x20;
  p.transColor.blue = 0x30;
  Buf b;
  ASSERT_EQ(Run(b, p.Build(), Buf::kMimeKeyPNG, {{RSBFormat_R8G8B8, RSBFormat_X8R8G8B8}}), 1);
  EXPECT_EQ(Pixel32(b, 1, 0), 0xFFFF00FFu);  // keyed: left as the magenta fill
  EXPECT_EQ(Pixel32(b, 2, 0), 0xFF500000u);
  EXPECT_EQ(Pixel32(b, 3, 1), 0xFF780000u);
}

TEST_F(Decode, FourBitPaletteIsStoredOneBytePerPixel) {
  imagewriters::Png p =
      imagewriters::PalettePng(5, 2, 4, Colours(16), [](int x, int y) { return x + 3 * y; });
  Buf b;
  ASSERT_EQ(Run(b, p.Build(), Buf::kMimeKeyPNG, {{RSBFormat_P16X8R8G8B8, RSBFormat_P16X8R8G8B8}}),
            1);
  // The map asks for a 16-colour format, yet the buffer reports the 256-colour one because each
  // index now fills a byte.
  EXPECT_EQ(b.m_format, RSBFormat_P256X8R8G8B8);
  EXPECT_EQ(b.m_pitch, 5);
  EXPECT_EQ(b.m_data[4], 4);
  // With a pitch of 5, byte 5 + 4 is row 1, column 4, whose index is 4 + 3 = 7.
  EXPECT_EQ(b.m_data[5 + 4], 7);
  const uint32_t* pal = static_cast<const uint32_t*>(palette);
  EXPECT_EQ(pal[15], 0xFF0F1E07u);
}

TEST_F(Decode, TransposeSwapsTheBufferSize) {
  // Green holds the source x and blue the source y, so a stored pixel tells where it came from:
  // 0x1907 is source (25, 7).
  imagewriters::Png p = imagewriters::TrueColorPng(
      30, 20, false, [](int x, int y) { return 0xFF000000u | x << 8 | y; });
  const Bytes file = p.Build();
  Buf b;
  ASSERT_EQ(Run(b, file, Buf::kMimeKeyPNG, {{RSBFormat_R8G8B8, RSBFormat_X8R8G8B8}}, 1), 1);
  EXPECT_EQ(b.m_width, 20);
  EXPECT_EQ(b.m_height, 30);
  // Source (x, y) lands at (y, x).
  EXPECT_EQ(Pixel32(b, 7, 25), 0xFF001907u);
  Buf p2;
  // The last argument asks for power-of-two sizes. The transposed 20 by 30 picture gets a 32 by 32
  // buffer, while the image size stays 20 by 30.
  ASSERT_EQ(Run(p2, file, Buf::kMimeKeyPNG, {{RSBFormat_R8G8B8, RSBFormat_X8R8G8B8}}, 1, 1), 1);
  EXPECT_EQ(p2.m_width, 32);
  EXPECT_EQ(p2.m_height, 32);
  EXPECT_EQ(p2.m_imageWidth, 20);
  EXPECT_EQ(p2.m_imageHeight, 30);
  // A buffer already sized otherwise refuses the image.
  Buf sized;
  // The requested width of 31 differs from the image's 30.
  EXPECT_EQ(Run(sized, file, Buf::kMimeKeyPNG, {{RSBFormat_R8G8B8, RSBFormat_X8R8G8B8}}, 0, 0, 31),
            0);
  EXPECT_EQ(sized.m_data, nullptr);
  // No map entry for the decoded format.
  Buf unmapped;
  EXPECT_EQ(Run(unmapped, file, Buf::kMimeKeyPNG, {{RSBFormat_A8R8G8B8, RSBFormat_X8R8G8B8}}), 0);
}

TEST_F(Decode, GreyAlphaSixteenBitAndInterlacedBecomeRgb) {
  imagewriters::Png grey;
  grey.width = 3;
  grey.height = 2;
  grey.colorType = PNG_COLOR_TYPE_GRAY;
  grey.bitDepth = 16;
  // Samples are 16 bits, high byte first, and only the high byte survives: 0x1234 becomes grey
  // 0x12.
  grey.rows = {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {0, 0, 0xFF, 0xFF, 1, 2}};
  Buf g;
  ASSERT_EQ(Run(g, grey.Build(), Buf::kMimeKeyPNG, {{RSBFormat_R8G8B8, RSBFormat_X8R8G8B8}}), 1);
  EXPECT_EQ(Pixel32(g, 0, 0), 0xFF121212u);
  EXPECT_EQ(Pixel32(g, 2, 0), 0xFF9A9A9Au);
  EXPECT_EQ(Pixel32(g, 1, 1), 0xFFFFFFFFu);

  imagewriters::Png ga;
  ga.width = 2;
  ga.height = 1;
  ga.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  // Pairs of grey and alpha. The grey is copied to all three colours without being multiplied by
  // alpha: 0x40 with alpha 0x80 gives 0x80404040.
  ga.rows = {{0x40, 0x80, 0x20, 0xFF}};
  Buf a;
  ASSERT_EQ(Run(a, ga.Build(), Buf::kMimeKeyPNG, {{RSBFormat_A8R8G8B8, RSBFormat_A8R8G8B8}}), 1);
  EXPECT_EQ(Pixel32(a, 0, 0), 0x80404040u);
  EXPECT_EQ(Pixel32(a, 1, 0), 0xFF202020u);

  // Each pixel encodes its own position, so one put in the wrong place by an interlace pass would
  // fail the comparison below.
  imagewriters::Png il = imagewriters::TrueColorPng(9, 7, true, [](int x, int y) {
    return static_cast<uint32_t>(x * 20) << 24 | x << 16 | y << 8 | 5;
  });
  il.interlaced = true;
  Buf i;
  ASSERT_EQ(Run(i, il.Build(), Buf::kMimeKeyPNG, {{RSBFormat_A8R8G8B8, RSBFormat_A8R8G8B8}}), 1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      ASSERT_EQ(Pixel32(i, x, y), static_cast<uint32_t>(x * 20) << 24 | x << 16 | y << 8 | 5)
          << x << "," << y;
}

TEST_F(Decode, BmpEndsUprightAndChecksItsHeader) {
  imagewriters::Bmp bmp;
  bmp.width = 3;
  bmp.height = 2;
  bmp.bits = 24;
  // Red names the row (0x10, then 0x20) and blue the column, which exposes rows left in the file's
  // bottom-up order.
  bmp.pixel = [](int x, int y) { return static_cast<uint32_t>(0x100000 * (y + 1) + x); };
  const Bytes file = bmp.Build();
  Buf b;
  ASSERT_EQ(Run(b, file, Buf::kMimeKeyDIB, {{RSBFormat_R8G8B8, RSBFormat_X8R8G8B8}}), 1);
  // The upright order must come from the rows' places in memory, not from a negative pitch.
  ASSERT_GT(b.m_pitch, 0);
  EXPECT_EQ(Pixel32(b, 0, 0), 0xFF100000u);
  EXPECT_EQ(Pixel32(b, 2, 1), 0xFF200002u);

  imagewriters::Bmp pal;
  pal.width = 5;
  pal.height = 2;
  pal.bits = 8;
  pal.palette = {0x000000, 0xFF0000, 0x00FF00};  // three entries: padded to 256
  pal.pixel = [](int x, int) { return static_cast<uint32_t>(x % 3); };
  Buf p;
  // The map turns palette indexes into true colour, and the last argument switches the red key on.
  // Palette entry 1 is that red, and x % 3 puts it in column 1.
  ASSERT_EQ(Run(p, pal.Build(), Buf::kMimeKeyDIB, {{RSBFormat_P256X8R8G8B8, RSBFormat_X8R8G8B8}}, 0,
                0, 0, 1),
            1);
  EXPECT_EQ(Pixel32(p, 0, 0), 0xFF000000u);
  // The key colour's entry became magenta, which the renderer keys later.
  EXPECT_EQ(Pixel32(p, 1, 0), 0xFFFF00FFu);
  EXPECT_EQ(static_cast<const uint32_t*>(palette), nullptr);  // stored true colour: scratch palette
  EXPECT_EQ(Pixel32(p, 2, 1), 0xFF00FF00u);

  struct Bad {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  // In a BMP file the height is at byte 22 and the bit count at byte 28. 0xFFFFFFFE is -2 as a
  // signed height; a height of 9 claims more rows than the two stored.
  const Bad bad[] = {
      {"negative height", 22, 0xFFFFFFFEu}, {"32 bits", 28, 32}, {"height past the data", 22, 9}};
  for (const Bad& c : bad) {
    Bytes f = file;
    // The bit count is a two-byte field and the height a four-byte one, both written low byte
    // first.
    for (int k = 0; k < (c.offset == 28 ? 2 : 4); ++k)
      f[c.offset + k] = static_cast<uint8_t>(c.value >> (8 * k));
    Buf x;
    EXPECT_EQ(Run(x, f, Buf::kMimeKeyDIB, {{RSBFormat_R8G8B8, RSBFormat_X8R8G8B8}}), 0) << c.what;
    EXPECT_EQ(x.m_data, nullptr) << c.what;
  }
}

// A PNG cut short and decoded into the caller's memory: the rows converted
// before libpng gave up hold their pixels and the rest of the picture is
// magenta, as the fill that precedes the rows leaves it, also when rows
// land bottom up.
TEST_F(Decode, CutPngInCallerMemoryKeepsItsRowsOverMagenta) {
  // Noise, so that the compressed rows span many reads.
  constexpr int kW = 300, kH = 200;
  const Bytes file = imagewriters::TrueColorPng(kW, kH, false, [](int x, int y) {
                       const uint32_t n = (static_cast<uint32_t>(x) * 2654435761u) ^
                                          (static_cast<uint32_t>(y) * 40503u);
                       return 0xFF000000u | (n >> 8 & 0xFFFFFF);
                     }).Build();
  auto decode = [&](const Bytes& f, uint8_t mirrorY, std::vector<uint16_t>& memory) {
    // The filler is not magenta, so a pixel the decoder never wrote would fail the check below.
    memory.assign(kW * kH, 0x5555);
    in.Close();
    in.Open(f.data(), static_cast<uint32_t>(f.size()));
    Buf::SourceStreamDesc s = {};
    s.stream = &in;
    s.mimeKey = Buf::kMimeKeyPNG;
    s.mirrorY = mirrorY;
    s.formatMap[0][0] = RSBFormat_R8G8B8;
    s.formatMap[0][1] = RSBFormat_R5G6B5;
    Buf b;
    // The buffer dies on return, but the pixels stay in the caller's vector for comparison.
    return b.Initialize(RSBFormat_Unknown, 0, 0, 0, &palette, &s, Buf::PitchPositive, 0,
                        memory.data());
  };
  for (uint8_t mirrorY : {0, 1}) {
    std::vector<uint16_t> whole, cut;
    ASSERT_EQ(decode(file, mirrorY, whole), 1);
    const Bytes half(file.begin(), file.begin() + static_cast<ptrdiff_t>(file.size() / 2));
    EXPECT_EQ(decode(half, mirrorY, cut), 0);
    int converted = 0;
    for (int row = 0; row < kH; ++row) {
      const int line = mirrorY ? kH - 1 - row : row;
      const uint16_t* got = &cut[static_cast<size_t>(line) * kW];
      const uint16_t* full = &whole[static_cast<size_t>(line) * kW];
      // Only an unbroken run of matching rows from the first counts as converted. A matching row
      // after a gap goes on to the magenta check and fails there.
      if (memcmp(got, full, kW * 2) == 0 && converted == row) {
        ++converted;
        continue;
      }
      // 0xF81F is magenta in R5G6B5: red and blue full, green zero.
      for (int x = 0; x < kW; ++x) ASSERT_EQ(got[x], 0xF81F) << "row " << row << " x " << x;
    }
    // Both bounds matter: the cut has to fall inside the picture for the loop to have tested
    // converted and filled rows alike.
    EXPECT_GT(converted, 0);
    EXPECT_LT(converted, kH);
  }
}

TEST_F(Decode, DamagedPngEndsCleanly) {
  imagewriters::Png p =
      imagewriters::TrueColorPng(40, 30, true, [](int x, int y) { return x * 7u + y * 0x10000u; });
  const Bytes file = p.Build();
  // The cuts leave the 8-byte signature alone, the signature plus the 25-byte header chunk, half
  // the file, and everything but the 12-byte end chunk and one byte before it.
  for (size_t cut : {size_t{8}, size_t{33}, file.size() / 2, file.size() - 13}) {
    Bytes f(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
    Buf b;
    EXPECT_EQ(Run(b, f, Buf::kMimeKeyPNG, {{RSBFormat_A8R8G8B8, RSBFormat_A8R8G8B8}}), 0) << cut;
    EXPECT_EQ(b.m_data, nullptr);
  }
  // 65536 pixels or more in a row: refused, not an empty success.
  imagewriters::Png wide = imagewriters::TrueColorPng(70000, 1, false, [](int, int) { return 0u; });
  Buf w;
  // 70000 does not fit in 16 bits, where it would wrap to 4464.
  EXPECT_EQ(Run(w, wide.Build(), Buf::kMimeKeyPNG, {{RSBFormat_R8G8B8, RSBFormat_R5G6B5}}), 0);
  EXPECT_EQ(w.m_data, nullptr);
  Bytes sig = file;
  // Turns the G of the PNG signature into F; the rest of the file stays intact.
  sig[3] ^= 1;
  Buf b;
  EXPECT_EQ(Run(b, sig, Buf::kMimeKeyPNG, {{RSBFormat_A8R8G8B8, RSBFormat_A8R8G8B8}}), 0);
}

// Chunks the decoder does not need are bounded: one that asks for more memory than an image of the
// game ever carries fails the image at its header instead of being read into memory, whether the
// file holds it whole or ends inside it (66 bytes claiming 2 GiB), and so does a flawed chunk that
// libpng would otherwise skip with a warning.
TEST_F(Decode, OversizedOrFlawedChunksFailThePng) {
  const Bytes file = imagewriters::TrueColorPng(8, 6, true, [](int x, int y) {
                       return 0xFF000000u | x * 9u | y;
                     }).Build();
  const Bytes tiny =
      imagewriters::TrueColorPng(1, 1, true, [](int, int) { return 0xFF102030u; }).Build();
  const Bytes paletted =
      imagewriters::PalettePng(4, 4, 8, Colours(4), [](int x, int) { return x; }).Build();
  // Covers true colour with alpha and both palette kinds, so a refusal below cannot come from a
  // missing map entry.
  const auto map = {std::pair{RSBFormat_A8R8G8B8, RSBFormat_A8R8G8B8},
                    std::pair{RSBFormat_P256X8R8G8B8, RSBFormat_P256X8R8G8B8},
                    std::pair{RSBFormat_P256A8R8G8B8, RSBFormat_P256A8R8G8B8}};
  // The unmodified files must load first, otherwise the refusals below would prove nothing about
  // the added chunks.
  for (const Bytes& sound : {file, paletted}) {
    Buf b;
    ASSERT_EQ(Run(b, sound, Buf::kMimeKeyPNG, map), 1);
    np_free(palette);
    palette = nullptr;
  }
  const struct {
    const char* name;
    Bytes png;
  } cases[] = {
      {"a whole 2 MiB sPLT", imagewriters::WithChunk(file, "sPLT", Bytes(2u << 20, 0))},
      {"a whole 2 MiB tEXt", imagewriters::WithChunk(file, "tEXt", Bytes(2u << 20, 'a'))},
      {"66 bytes claiming a 2 GiB sPLT",
       imagewriters::WithChunk(tiny, "sPLT", Bytes(25, 8), 0x7FFFFFFFu)},
      {"a tRNS before the palette",
       imagewriters::WithChunk(paletted, "tRNS", Bytes{0, 255, 0, 255})},
  };
  // 8 signature bytes, 25 for the header chunk, 8 for the added chunk's length and type, and its
  // 25 data bytes make 66, so the file ends far short of the claimed length.
  ASSERT_EQ(cases[2].png.size(), 66u);
  for (const auto& c : cases) {
    Buf b;
    EXPECT_EQ(Run(b, c.png, Buf::kMimeKeyPNG, map), 0) << c.name;
    EXPECT_EQ(b.m_data, nullptr) << c.name;
    np_free(palette);
    palette = nullptr;
  }
}

}  // namespace image_decode_test
