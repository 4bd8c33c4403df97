// TrueType fonts over DejaVu Sans from a generated pack: cell sizes, the glyph
// cache's replacement order, measuring, drawing on the headless GL context;
// the UTF-8 functions and the ring list.
#include <gtest/gtest.h>
#include <GLES/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppScope.h"
#include "BigResourcePack.h"
#include "CFTFont.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "PackWriter.h"
#include "kq/testing.h"

namespace ttf_font_test {

using packwriter::Bytes;

// Read from the installed system font, so tests using it fail on a machine without that file; the
// TrueType fixture names the needed package in its message.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kFontHandle = 0x03000050;
constexpr int kScreenW = 160;
constexpr int kScreenH = 96;

// A missing file gives an empty result instead of an error, which is why callers check the size
// first.
Bytes ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Utf8, CharactersAndConversionResults) {
  const unsigned char e_acute[] = {0xC3, 0xA9, 'x', 0};
  const unsigned char* cursor = e_acute;
  EXPECT_EQ(GetUTF8Char(&cursor), 0xE9u);
  EXPECT_EQ(cursor, e_acute + 2);
  // A refused sequence gives code 0 and length 0 and leaves the cursor in place. The refused rows
  // are overlong forms (C0 80, E0 9F BF), a surrogate (ED A0 80), a value above 0x10FFFF (F4 90 80
  // 80), a cut sequence, a lone continuation byte and a five-byte form. Every row ends in a zero
  // byte, so a cut sequence can be noticed without reading past the vector.
  struct Case {
    std::vector<unsigned char> bytes;
    uint32_t code;
    int length;
  } cases[] = {{{0xC0, 0x80, 0}, 0, 0},
               {{0xED, 0xA0, 0x80, 0}, 0, 0},
               {{0xE0, 0x9F, 0xBF, 0}, 0, 0},
               {{0xF4, 0x90, 0x80, 0x80, 0}, 0, 0},
               {{0xF0, 0x9F, 0x98, 0x80, 0}, 0x1F600, 4},
               {{0xE2, 0x82, 0}, 0, 0},
               {{0x41, 0}, 0x41, 1},
               {{0x80, 0}, 0, 0},
               {{0xF8, 0x88, 0x80, 0x80, 0x80, 0}, 0, 0}};
  for (const Case& c : cases) {
    const unsigned char* p = c.bytes.data();
    EXPECT_EQ(GetUTF8CharLength(p), c.length) << std::hex << int(c.bytes[0]);
    EXPECT_EQ(GetUTF8Char(&p), c.code) << std::hex << int(c.bytes[0]);
    EXPECT_EQ(p, c.bytes.data() + c.length);
  }

  uint32_t out[4];
  // Reports how far both cursors moved. The output array is shared, so it holds the characters of
  // the latest conversion for checks after the call.
  auto convert = [&](std::vector<unsigned char> in, int room, ConversionFlags flags, int* consumed,
                     int* made) {
    const unsigned char* s = in.data();
    uint32_t* t = out;
    int r = ConvertUTF8toUTF32(&s, in.data() + in.size(), &t, out + room, flags);
    *consumed = static_cast<int>(s - in.data());
    *made = static_cast<int>(t - out);
    return r;
  };
  int consumed, made;
  EXPECT_EQ(convert({0xED, 0xA0, 0x80}, 4, strictConversion, &consumed, &made), sourceIllegal);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(convert({'a', 0xE2, 0x82}, 4, strictConversion, &consumed, &made), sourceExhausted);
  // Only the 'a' counts as consumed: the source cursor stays at the start of the cut character, so
  // a caller could go on from there once more bytes have arrived.
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(convert({'a', 'b', 'c'}, 2, strictConversion, &consumed, &made), targetExhausted);
  EXPECT_EQ(consumed, 2);
  EXPECT_EQ(convert({0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 4, lenientConversion, &consumed, &made),
            conversionOK);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(out[1], 0x20ACu);
}

TEST(RingList, PushPopAndRefusals) {
  // The list holds two numbers: 1 and 2 fill it, and a third push is refused at either end. After
  // 1 is popped from the front, 4 takes the freed place, so the order is 2, 4 although the storage
  // has wrapped. GetFront and GetBack give -1 when the list is empty.
  ListInt two(2);
  EXPECT_EQ(two.GetFront(), -1);
  EXPECT_EQ(two.Push_Back(1), 1);
  EXPECT_EQ(two.Push_Back(2), 1);
  EXPECT_EQ(two.Push_Back(3), 0);
  EXPECT_EQ(two.Push_Front(3), 0);
  two.Pop_Front();
  EXPECT_EQ(two.GetFront(), 2);
  EXPECT_EQ(two.Push_Back(4), 1);  // wraps
  EXPECT_EQ(two.GetBack(), 4);
  two.Pop_Back();
  EXPECT_EQ(two.GetBack(), 2);
  EXPECT_EQ(two.Push_Front(7), 1);
  EXPECT_EQ(two.GetFront(), 7);
  ListInt none(0);
  EXPECT_EQ(none.Push_Back(1), 0);
  EXPECT_EQ(none.GetBack(), -1);
}

TEST(FreeTypeFace, NegativeLeftBearingWidensTheAdvance) {
  FTFont face;
  ASSERT_EQ(face.LoadFont(kDejaVuSans, 0, 20), 1);
  EXPECT_EQ(face.LoadFont(static_cast<const unsigned char*>(nullptr), 10, 0, 20), 0);
  // Loaded again after the refused call, so the loop below does not depend on what a failed load
  // leaves in the face.
  ASSERT_EQ(face.LoadFont(kDejaVuSans, 0, 20), 1);
  int found = 0;
  for (uint32_t code = 0x20; code < 0x250; ++code) {
    ASSERT_EQ(FT_Load_Char(face.m_face, code, FT_LOAD_RENDER), 0);
    // FreeType keeps one glyph slot per face, so these numbers must be copied before
    // RenderFontByLetter loads into the same slot. The advance is in 1/64 pixel, hence the shift
    // by 6.
    const int left = face.m_face->glyph->bitmap_left;
    const int advance = static_cast<int>(face.m_face->glyph->advance.x >> 6);
    const int top = face.m_face->glyph->bitmap_top;
    int xo = -1, yo = -1, adv = -1, vadv = -1;
    ASSERT_EQ(face.RenderFontByLetter(code, 0, 0, &xo, &yo, &adv, &vadv, 0), 1);
    // Row offsets count down from the top of the 20-pixel size: a glyph that rises 15 pixels above
    // the baseline starts at row 5.
    EXPECT_EQ(yo, 20 - top);
    // A glyph reaching left of the pen is moved right to offset 0 and its advance grows by the
    // same amount: left -2 with advance 6 becomes offset 0 with advance 8.
    if (left < 0) {
      ++found;
      EXPECT_EQ(xo, 0) << code;
      EXPECT_EQ(adv, advance - left) << code;
    } else {
      EXPECT_EQ(xo, left) << code;
      EXPECT_EQ(adv, advance) << code;
    }
  }
  // Makes sure that the loop met at least one glyph with a negative bearing; otherwise the
  // widening would go untested.
  EXPECT_GT(found, 0);
  // UTF-8 and byte forms reach the same glyph.
  int a = 0, b = 0;
  // The output pointers are optional: null is passed for all but the advance.
  ASSERT_EQ(face.RenderChar("\xC3\xA9", 0, 0, nullptr, nullptr, &a, nullptr, 0), 1);
  const wchar_t e[] = L"\u00e9";
  ASSERT_EQ(face.RenderWChar(e, 0, 0, nullptr, nullptr, &b, nullptr, 0), 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(face.RenderAChar(nullptr, 0, 0, nullptr, nullptr, &a, nullptr, 0), 0);
}

// A damaged font whose em is tiny against its outlines (unitsPerEm 16 instead of 2048) makes every
// glyph over a hundred ems wide: such a glyph is refused instead of rendered into a bitmap of
// thousands of pixels a side; the same font whole still renders.
TEST(FreeTypeFace, GlyphsManyEmsLargeAreRefusedUnrendered) {
  const Bytes original = ReadAll(kDejaVuSans);
  ASSERT_GT(original.size(), 12u);
  FTFont whole;
  ASSERT_EQ(whole.LoadFont(original.data(), static_cast<int>(original.size()), 0, 18), 1);
  EXPECT_EQ(whole.RenderFontByLetter('W', 0, 0, nullptr, nullptr, nullptr, nullptr, 0), 1);
  Bytes font = original;
  // A TrueType file starts with a 12-byte header whose bytes 4 and 5 hold the table count, high
  // byte first. Records of 16 bytes follow, with the tag in front and the table's offset in bytes
  // 8 to 11.
  const int tables = font[4] << 8 | font[5];
  bool patched = false;
  for (int i = 0; i < tables && 12 + 16 * i + 16 <= static_cast<int>(font.size()); ++i) {
    const uint8_t* rec = font.data() + 12 + 16 * i;
    if (std::memcmp(rec, "head", 4) != 0) continue;
    const size_t off = static_cast<size_t>(rec[8]) << 24 | rec[9] << 16 | rec[10] << 8 | rec[11];
    // Keeps the two patched bytes, 18 and 19 of the table, inside the file.
    ASSERT_LT(off + 20, font.size());
    font[off + 18] = 0;
    font[off + 19] = 16;  // unitsPerEm
    patched = true;
  }
  ASSERT_TRUE(patched);
  FTFont damaged;
  // Loading still succeeds, since only the scale is damaged: an outline 2048 units wide was one em
  // and is now 128, or 2304 pixels at size 18. The refusal has to come glyph by glyph. The bytes
  // are declared before the face, so they outlive it.
  ASSERT_EQ(damaged.LoadFont(font.data(), static_cast<int>(font.size()), 0, 18), 1);
  for (uint32_t code : {uint32_t{'W'}, uint32_t{'o'}, uint32_t{0xE9}})
    EXPECT_EQ(damaged.RenderFontByLetter(code, 0, 0, nullptr, nullptr, nullptr, nullptr, 0), 0)
        << code;
}

// A pack holding DejaVu Sans, the resource manager over it, and a GL context
// with a top-left origin projection of the screen.
class TrueType : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes font = ReadAll(kDejaVuSans);
    ASSERT_GT(font.size(), 1000u) << kDejaVuSans << " (fonts-dejavu-core)";
    packwriter::Pack pack = packwriter::SamplePack();
    // The raw font file becomes an ordinary pack entry, so CFTFont gets it through the resource
    // manager by handle.
    pack.entries.push_back({BigPack::HandleIndex(kFontHandle), 0x374F8659, font, 4, false, {}});
    std::string path = dir.file("fonts.big");
    ASSERT_TRUE(packwriter::WriteFile(path, packwriter::BuildPack(pack)));
    std::wstring wide(path.begin(), path.end());
    ASSERT_TRUE(reader.Open(wide.c_str()));
    ASSERT_EQ(manager.Init(&reader, CResourceManager::DefaultTableSize,
                           CResourceManager::DefaultNumOfElementsInInitialAlloc, 1),
              1);
    scope.app->m_resourceManager = &manager;
    ASSERT_TRUE(gl.ok()) << gl.error();
    glViewport(0, 0, kScreenW, kScreenH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped against the usual order, so y grows downwards and one unit is one
    // pixel.
    glOrthof(0, kScreenW, kScreenH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The alpha of a cell weighs text against background, which lets fully covered pixels show the
    // exact text colour.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // The application must stop pointing at the manager before the manager is destroyed.
  void TearDown() override {
    scope.app->m_resourceManager = nullptr;
    manager.Destroy();
  }
  // Looking the resource up adds no reference of its own: the counts expected in the test below
  // are exactly the number of fonts alive. A resource that is not loaded counts as 0.
  uint32_t FontRefs() {
    CResource* r = nullptr;
    return manager.GetResource(kFontHandle, &r) ? r->m_refCount : 0;
  }

  AppScope scope;
  kq::testing::TempDir dir;
  kq::testing::GlesContext gl{kScreenW, kScreenH};
  CBigFileReader reader;
  CResourceManager_v1 manager;
};

TEST_F(TrueType, LoadSizesCellsAndKeepsTheResource) {
  {
    CFTFont font;
    ASSERT_EQ(font.LoadFont(kFontHandle, 0, 20, 4), 1);
    ASSERT_NE(font.m_pCache, nullptr);
    // Size plus spacing gives the line height, 20 + 4 = 24, and the cell is the next power of two,
    // 32. For the larger font 60 + 10 = 70 leads to 128.
    EXPECT_EQ(font.m_pCache->m_width, 32);
    EXPECT_EQ(font.m_pCache->m_height, 32);
    EXPECT_EQ(font.GetFontHeight(), 24);
    EXPECT_EQ(font.GetMinLineSpacing(), 4);
    EXPECT_EQ(FontRefs(), 1u);
    CFTFont big;
    ASSERT_EQ(big.LoadFont(kFontHandle, 0, 60, 10), 1);
    EXPECT_EQ(big.m_pCache->m_width, 128);
    EXPECT_EQ(FontRefs(), 2u);
  }
  // Both fonts have gone out of scope here, and the last one must have returned the resource.
  EXPECT_EQ(FontRefs(), 0u);
  EXPECT_EQ(CFTFont::CellSizeFor(1), 1);
  EXPECT_EQ(CFTFont::CellSizeFor(33), 64);
  // Rounding up to a power of two stops at 1024, whatever the size asked for.
  EXPECT_EQ(CFTFont::CellSizeFor(5000), 1024);

  CFTFont bad;
  EXPECT_EQ(bad.LoadFont(packwriter::sample::kRaw, 0, 20, 0), 0);  // not a font file
  CResource* r = nullptr;
  EXPECT_EQ(manager.GetResource(packwriter::sample::kRaw, &r), 0);  // given back
  EXPECT_EQ(bad.LoadFont(0x03000555, 0, 20, 0), 0);
  // Without a manager a load must fail cleanly. TearDown clears the same pointer again, which does
  // no harm.
  scope.app->m_resourceManager = nullptr;
  EXPECT_EQ(bad.LoadFont(kFontHandle, 0, 20, 0), 0);
  EXPECT_EQ(bad.MeasureTextWidth(L"abc", -1, -1, nullptr), 0);
}

TEST_F(TrueType, MeasureStopsBeforeTheWidth) {
  CFTFont font;
  ASSERT_EQ(font.LoadFont(kFontHandle, 0, 20, 4), 1);
  const int h = font.GetWidth(L'H');
  const int i = font.GetWidth(L'i');
  ASSERT_GT(h, 0);
  ASSERT_GT(i, 0);
  int fit = -1;
  // A count of 0 or -1 means the whole text, and a width of -1 means no limit. The last argument
  // receives how many characters fit.
  EXPECT_EQ(font.MeasureTextWidth(L"Hi", 0, -1, &fit), h + i);
  EXPECT_EQ(fit, 2);
  // The limit is one pixel short of both letters, so only the 'H' is counted and its own width is
  // returned, not the limit.
  EXPECT_EQ(font.MeasureTextWidth(L"Hi", -1, h + i - 1, &fit), h);
  EXPECT_EQ(fit, 1);
  EXPECT_EQ(font.MeasureTextWidth(L"Hi", 1, -1, &fit), h);
  EXPECT_EQ(font.MeasureTextWidth(L"", 0, -1, &fit), 0);
  EXPECT_EQ(fit, 0);
}

TEST_F(TrueType, CacheReplacesTheOldestEntry) {
  CFTFont font;
  ASSERT_EQ(font.LoadFont(kFontHandle, 0, 12, 0), 1);
  std::wstring text;
  // 257 different characters, one more than the 256 entries of the cache, so exactly one entry has
  // to be replaced.
  for (wchar_t c = 0x100; c < 0x100 + 257; ++c) text += c;
  font.PaintText(text.c_str(), -1, 0, 0, -1, -1);
  CFTFontCache& cache = *font.m_pCache;
  EXPECT_EQ(cache.FindLetterIndex(0x100 + 256), 0);  // the 257th took entry 0
  EXPECT_EQ(cache.FindLetterIndex(0x100), -1);
  EXPECT_EQ(cache.FindLetterIndex(0x101), 1);
  const wchar_t first[] = {0x100, 0};
  // The first character was pushed out, so painting it renders it again. Entry 0 was just
  // refilled, which makes entry 1 the oldest and the one to be taken.
  font.PaintText(first, -1, 0, 0, -1, -1);
  EXPECT_EQ(cache.FindLetterIndex(0x100), 1);
  // A hit leaves the history alone.
  font.PaintText(first, -1, 0, 0, -1, -1);
  // The most recently filled entry is at the back. Replacement follows the order of filling, not
  // of use, so the repeated paint must not have moved anything.
  EXPECT_EQ(cache.m_pHistory->GetBack(), 1);
  EXPECT_EQ(cache.FindLetterIndex(0), -1);
}

// Screen pixel (x, y) from a bottom-row-first read-back.
const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y) {
  // The read-back starts with the bottom row: screen row 0 is stored as row 95, and each pixel
  // takes 4 bytes.
  return &pixels[(static_cast<size_t>(kScreenH - 1 - y) * kScreenW + x) * 4];
}

// Paints a text and compares the screen with the cached cells. Fully covered texels must show the
// exact colour and pixels outside all cells the exact background; partly covered pixels within a
// cell are not judged.
void CheckDrawnText(CFTFont& font, const wchar_t* text, int x, int y, const uint8_t rgb[3]) {
  // Written as fractions of 255 so that the background reads back as exactly 10, 20, 30 in the
  // last check.
  glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  font.SetColor(rgb[0], rgb[1], rgb[2]);
  font.PaintText(text, -1, x, y, -1, -1);
  std::vector<uint8_t> pixels(static_cast<size_t>(kScreenW) * kScreenH * 4);
  glReadPixels(0, 0, kScreenW, kScreenH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Cells are square here, so the width serves for rows and columns alike.
  const int cell = font.m_pCache->m_width;
  std::vector<bool> inBox(static_cast<size_t>(kScreenW) * kScreenH, false);
  int pen = x;
  int full = 0;
  // Walks the text the way painting does, moving the pen by each advance, but takes offsets and
  // texels from the cache. Each cell's box is also recorded for the background check.
  for (const wchar_t* p = text; *p != 0; ++p) {
    const CFTFontCache::Entry* e = font.m_pCache->GetInfo(static_cast<uint32_t>(*p));
    ASSERT_NE(e, nullptr);
    for (int cy = 0; cy < cell; ++cy) {
      for (int cx = 0; cx < cell; ++cx) {
        int sx = pen + e->xOffset + cx, sy = y + e->yOffset + cy;
        // Cells may hang over the screen's edges; the 128-pixel ones are taller than the whole
        // screen of 96.
        if (sx < 0 || sy < 0 || sx >= kScreenW || sy >= kScreenH) continue;
        inBox[static_cast<size_t>(sy) * kScreenW + sx] = true;
        // The fourth byte is the alpha. At 255 blending leaves nothing of the background, so the
        // colour can be compared exactly.
        if (e->cell[(cy * cell + cx) * 4 + 3] == 255) {
          const uint8_t* px = At(pixels, sx, sy);
          EXPECT_EQ(px[0], rgb[0]) << sx << "," << sy;
          EXPECT_EQ(px[1], rgb[1]);
          EXPECT_EQ(px[2], rgb[2]);
          ++full;
        }
      }
    }
    pen += e->advance;
  }
  // Without a minimum the colour check would also pass for cells that hold no fully covered texel.
  EXPECT_GT(full, 20);
  int touched = 0;
  for (int sy = 0; sy < kScreenH; ++sy)
    for (int sx = 0; sx < kScreenW; ++sx) {
      if (inBox[static_cast<size_t>(sy) * kScreenW + sx]) continue;
      const uint8_t* px = At(pixels, sx, sy);
      if (px[0] != 10 || px[1] != 20 || px[2] != 30) ++touched;
    }
  EXPECT_EQ(touched, 0);
}

TEST_F(TrueType, DrawnTextHasItsColourInsideTheGlyphBoxesOnly) {
  CFTFont font;
  ASSERT_EQ(font.LoadFont(kFontHandle, 0, 20, 4), 1);
  const uint8_t gold[3] = {240, 192, 32};
  CheckDrawnText(font, L"Hi", 30, 20, gold);
}

TEST_F(TrueType, CellsAboveSixtyFourPixelsAreDrawnToo) {
  CFTFont font;
  ASSERT_EQ(font.LoadFont(kFontHandle, 0, 60, 10), 1);
  ASSERT_EQ(font.m_pCache->m_width, 128);
  const uint8_t blue[3] = {40, 80, 250};
  // The start above the screen lifts the large letter, so that enough of it lands within the 96
  // rows.
  CheckDrawnText(font, L"W", 8, -20, blue);
}

// Every glyph, ascenders, accents and descenders alike, is drawn inside the
// line the font reports: rows y to y + GetFontHeight() - 1, the descenders
// reaching its last quarter.
TEST_F(TrueType, GlyphsStayInsideTheirLine) {
  struct Record {
    int size, spacing;
  };
  // The shell pack's record, the flight game's, and both scaled by 1.5 (800 x 480).
  for (const Record& r : {Record{14, 2}, Record{16, 2}, Record{21, 3}, Record{24, 3}}) {
    CFTFont font;
    ASSERT_EQ(font.LoadFont(kFontHandle, 0, r.size, r.spacing), 1);
    // For size 14 with spacing 2 the line is 16 pixels: ink may lie in rows 30 to 45, and the
    // lowest must reach row 42 or further.
    const int line = font.GetFontHeight(), top = 30;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    font.SetColor(255, 255, 255);
    font.PaintText(L"Hpgj\u00C5y", -1, 4, top, -1, -1);
    std::vector<uint8_t> pixels(static_cast<size_t>(kScreenW) * kScreenH * 4);
    glReadPixels(0, 0, kScreenW, kScreenH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // These starting values make an empty screen fail: last stays at -1, far above the
    // three-quarter mark.
    int first = kScreenH, last = -1;
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x)
        if (At(pixels, x, y)[0] > 0) {
          first = std::min(first, y);
          last = std::max(last, y);
        }
    EXPECT_GE(first, top) << r.size << "+" << r.spacing;
    EXPECT_LT(last, top + line) << r.size << "+" << r.spacing;
    EXPECT_GE(last, top + line * 3 / 4) << r.size << "+" << r.spacing;
  }
}

std::vector<uint8_t> ReadFrame() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kScreenW) * kScreenH * 4);
  glReadPixels(0, 0, kScreenW, kScreenH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void ClearScreen() {
  glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Every glyph's cached cell uploaded afresh to one texture and drawn as one
// quad moved by the matrix stack, with all of the state set for each glyph.
void PaintGlyphByGlyph(CFTFont& font, const wchar_t* text, int x, int y, int maxWidth) {
  CFTFontCache& cache = *font.m_pCache;
  // Short coordinates run to 4096 and the texture matrix scales them back to 0 to 1. The four
  // corners are listed top left, bottom left, top right, bottom right, as a triangle strip needs
  // them.
  const GLshort w = static_cast<GLshort>(cache.m_width), h = static_cast<GLshort>(cache.m_height);
  const GLshort vertices[8] = {0, 0, 0, h, w, 0, w, h};
  const GLshort coords[8] = {0, 0, 0, 4096, 4096, 0, 4096, 4096};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glScalef(1.0f / 4096.0f, 1.0f / 4096.0f, 1.0f);
  glMatrixMode(GL_MODELVIEW);
  glEnableClientState(GL_VERTEX_ARRAY);
  int pen = x, drawn = 0;
  for (const wchar_t* p = text; *p != 0; ++p) {
    // The entry is used up within this turn of the loop, because a later GetInfo may put another
    // glyph into the same cell.
    const CFTFontCache::Entry* e = cache.GetInfo(static_cast<uint32_t>(*p));
    ASSERT_NE(e, nullptr);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, e->cell);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Glyphs fitted to their line touch the cell's edges: a scaled quad's edge samples the edge
    // texel, never the opposite side's.
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPushMatrix();
    // Fixed-point translation has 16 fraction bits, so a whole pixel count is shifted left by 16:
    // 5 pixels become 327680.
    glTranslatex((pen + e->xOffset) << 16, (y + e->yOffset) << 16, 0);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_SHORT, 0, vertices);
    glTexCoordPointer(2, GL_SHORT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
    // The limit is tested after drawing, so the glyph that crosses it is still shown and only the
    // following ones are dropped. With a limit of 70, 66 pixels drawn and an advance of 10, this
    // glyph is the last. MeasureTextWidth differs: it leaves the crossing glyph out.
    if (maxWidth >= 0 && drawn + e->advance > maxWidth) break;
    drawn += e->advance;
    pen += e->advance;
  }
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glDeleteTextures(1, &texture);
}

// Texts drawn from the cache's textures, with the state shared by all
// glyphs set once, against the cells uploaded and drawn glyph by glyph:
// small and large cells, a width limit, kerning-close pairs, places off the
// screen's edges and a modelview that scales by 1.5 and moves.
TEST_F(TrueType, CachedDrawingEqualsGlyphByGlyphUploads) {
  struct Case {
    int size, spacing;
    const wchar_t* text;
    int x, y, maxWidth;
    float scale, moveX, moveY;
  } cases[] = {
      {12, 0, L"AVAfiWo ToTy caf\u00e9 42!", 2, 10, -1, 1.0f, 0, 0},
      {20, 4, L"Menu: OPTIONS resume", -5, 40, 70, 1.0f, 0, 0},
      {13, 2, L"the quick brown fox", 3, 60, -1, 1.5f, 7.0f, -3.0f},
      {60, 10, L"Wg\u00c5j", -30, -10, -1, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CFTFont font;
    ASSERT_EQ(font.LoadFont(kFontHandle, 0, c.size, c.spacing), 1);
    font.SetColor(200, 120, 40);
    // Fills the cache beforehand, so both ways of drawing below use the same cells and differ only
    // in how these reach the screen.
    font.PaintText(c.text, -1, 0, 0, -1, -1);  // every glyph cached
    // The scale is applied before the move: in the third case the text's start (3, 60) lands at 3
    // * 1.5 + 7 = 11.5 and 60 * 1.5 - 3 = 87.
    glLoadIdentity();
    glTranslatef(c.moveX, c.moveY, 0);
    glScalef(c.scale, c.scale, 1);
    ClearScreen();
    font.PaintText(c.text, -1, c.x, c.y, c.maxWidth, -1);
    const std::vector<uint8_t> cached = ReadFrame();
    ClearScreen();
    PaintGlyphByGlyph(font, c.text, c.x, c.y, c.maxWidth);
    const std::vector<uint8_t> single = ReadFrame();
    // Back to identity, because the next case starts by painting without a transform.
    glLoadIdentity();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int differ = 0;
    for (size_t k = 0; k < cached.size(); k += 4)
      if (memcmp(&cached[k], &single[k], 4) != 0) ++differ;
    EXPECT_EQ(differ, 0);
    // Something was drawn at all.
    ClearScreen();
    // Two blank frames would be equal as well, so the cached frame must differ from a cleared
    // screen.
    EXPECT_FALSE(cached == ReadFrame());
  }
}

// A text of more distinct characters than the cache holds: glyphs rendered
// in the middle of the text take the cells (and textures) of earlier ones,
// which must already be drawn by then. The whole text at once equals the
// same text painted one character a call.
TEST_F(TrueType, TextLongerThanTheCacheEqualsOneCharacterACall) {
  CFTFont font;
  ASSERT_EQ(font.LoadFont(kFontHandle, 0, 9, 0), 1);
  std::wstring text;
  // The 300 characters exceed the cache's 256 entries, so the last 44 replace cells used earlier
  // in the same call.
  for (wchar_t c = 0x21; c < 0x21 + 300; ++c) text += c;
  // Starting 600 pixels left of the screen puts a stretch from well inside the long text into the
  // 160 visible pixels.
  auto paintWhole = [&] { font.PaintText(text.c_str(), -1, -600, 40, -1, -1); };
  auto paintEach = [&] {
    int pen = -600;
    for (wchar_t c : text) {
      const wchar_t one[2] = {c, 0};
      // Ends the drawing after each character, so no cell can be replaced while a glyph using it
      // is still waiting. That makes this the reference for the whole-text call.
      font.PaintText(one, 1, pen, 40, -1, -1);
      pen += font.GetWidth(c);
    }
  };
  // Twice each from the same cache state: a fresh font for each way.
  ClearScreen();
  paintWhole();
  const std::vector<uint8_t> whole = ReadFrame();
  CFTFont other;
  ASSERT_EQ(other.LoadFont(kFontHandle, 0, 9, 0), 1);
  // The lambda refers to font, so the fresh cache and face are swapped into it. Both ways thus
  // start with an empty cache, under the same object and its colour.
  std::swap(font.m_pCache, other.m_pCache);
  std::swap(font.m_pFace, other.m_pFace);
  ClearScreen();
  paintEach();
  EXPECT_TRUE(whole == ReadFrame());
  // Swapped back, so each font again holds the cache and face it loaded itself when the
  // destructors run.
  std::swap(font.m_pCache, other.m_pCache);
  std::swap(font.m_pFace, other.m_pFace);
}

}  // namespace ttf_font_test
