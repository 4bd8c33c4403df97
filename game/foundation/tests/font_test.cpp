// Bitmap fonts from generated metrics blocks (both code forms, damaged
// headers, scaling), token types, and line breaking over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFont.h"
#include "CTextParser.h"
#include "FontMetricsWriter.h"
#include "JNILink.h"

namespace font_test {

using fontmetrics::Bytes;

// Sets the 2D scale factors for one scope.
class ScaleScope {
 public:
  // Saved in the initializer list, before the body overwrites them; the destructor restores them
  // even when a failed ASSERT leaves the test early.
  ScaleScope(float x, float y)
      : m_x(__zemrajni_scale2D_factor_x), m_y(__zemrajni_scale2D_factor_y) {
    __zemrajni_scale2D_factor_x = x;
    __zemrajni_scale2D_factor_y = y;
  }
  ~ScaleScope() {
    __zemrajni_scale2D_factor_x = m_x;
    __zemrajni_scale2D_factor_y = m_y;
  }

 private:
  float m_x, m_y;
};

// Only a result of 1 counts as loaded. The block dies on return while callers go on to query the
// font, so the tests need a font that no longer reads it.
bool Load(CGraphicFont& font, const fontmetrics::Font& f) {
  Bytes b = fontmetrics::Build(f);
  return font.ParseFontMetrics(b.data(), static_cast<uint32_t>(b.size())) == 1;
}

TEST(BitmapFont, BothCodeFormsGiveTheSameFont) {
  ScaleScope scale(1.0f, 1.0f);
  for (uint8_t form : {0, 2}) {
    CGraphicFont font;
    ASSERT_TRUE(Load(font, fontmetrics::SampleFont(form))) << int(form);
    EXPECT_EQ(font.GetGlyphCount(), 64);
    EXPECT_EQ(font.GetFontHeight(), 2 + 12);
    EXPECT_EQ(font.GetMinLineSpacing(), 2);
    const CGraphicFont::Glyph* g = font.GetChar(L'B');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->atlasX, 8 * 13);
    EXPECT_EQ(font.GetWidth(L' '), 8);  // the control character
    EXPECT_EQ(font.GetWidth(L'!'), 0);
    EXPECT_EQ(font.GetChar(L'!'), nullptr);
    // 0x42 is 'B', which the font has, so a code cut to 16 bits would find a glyph here.
    EXPECT_EQ(font.GetChar(static_cast<wchar_t>(0x10042)),
              nullptr);  // compared whole, not cut to 16 bits
  }
  CGraphicFont empty;
  fontmetrics::Font none;
  ASSERT_TRUE(Load(empty, none));
  EXPECT_EQ(empty.GetChar(L'a'), nullptr);
}

TEST(BitmapFont, MeasureFitsByWidthAndSpacing) {
  ScaleScope scale(1.0f, 1.0f);
  // A character fits only with the spacing after it, but the returned width leaves out the last
  // spacing: at spacing 1 two characters need 18 pixels and measure 8 + 1 + 8 = 17. Negative
  // spacing does not lower the need, so at -2 one character still takes 8. A limit of -1 means
  // none: 3 * 8 + 2 = 26.
  struct Case {
    int8_t spacing;
    int maxWidth;
    int fit;
    int width;
  } cases[] = {
      {1, 9, 1, 8},  {1, 8, 0, 0},  {0, 8, 1, 8},   {0, 7, 0, 0},  {3, 11, 1, 8},  {3, 10, 0, 0},
      {-2, 8, 1, 8}, {-2, 7, 0, 0}, {1, 18, 2, 17}, {1, 17, 1, 8}, {1, -1, 3, 26},
  };
  for (const Case& c : cases) {
    CGraphicFont font;
    ASSERT_TRUE(Load(font, fontmetrics::SampleFont(0, 8, c.spacing)));
    int fit = -1;
    EXPECT_EQ(font.MeasureTextWidth(L"abc", -1, c.maxWidth, &fit), c.width)
        << int(c.spacing) << " " << c.maxWidth;
    EXPECT_EQ(fit, c.fit) << int(c.spacing) << " " << c.maxWidth;
  }
  CGraphicFont font;
  ASSERT_TRUE(Load(font, fontmetrics::SampleFont()));
  int fit = -1;
  EXPECT_EQ(font.MeasureTextWidth(L"", -1, 100, &fit), 0);
  EXPECT_EQ(fit, 0);
  EXPECT_EQ(font.MeasureTextWidth(L"abc", 2, -1, nullptr), 17);
}

TEST(BitmapFont, TokenTypes) {
  // '-' and '@' share type 5, after which the line tests below break; a carriage return is plain
  // text like a letter.
  struct Case {
    wchar_t c;
    int type;
  } cases[] = {{0, 1},    {L' ', 2}, {L'\t', 3}, {L'\n', 4},
               {L'-', 5}, {L'@', 5}, {L'a', 0},  {L'\r', 0}};
  for (const Case& c : cases) EXPECT_EQ(CFont::GetTokenType(c.c), c.type) << int(c.c);
}

TEST(BitmapFont, DamagedBlocksAreRefusedAndCodesSorted) {
  ScaleScope scale(1.0f, 1.0f);
  fontmetrics::Font f = fontmetrics::SampleFont();
  Bytes good = fontmetrics::Build(f);
  CGraphicFont font;
  // Negative and oversized counts, and every truncation.
  for (int glyphs : {-1, 65, 30000}) {
    fontmetrics::Font bad = f;
    // -1 is stored as 0xFFFF, and 65 is one more than the 64 glyphs in the block.
    bad.glyphCountOverride = glyphs & 0xFFFF;
    Bytes b = fontmetrics::Build(bad);
    EXPECT_EQ(font.ParseFontMetrics(b.data(), static_cast<uint32_t>(b.size())), 0) << glyphs;
    EXPECT_EQ(font.GetGlyphCount(), 0);
  }
  fontmetrics::Font badControls = f;
  badControls.controlCountOverride = 0x8000;
  Bytes b = fontmetrics::Build(badControls);
  EXPECT_EQ(font.ParseFontMetrics(b.data(), static_cast<uint32_t>(b.size())), 0);
  // The buffer stays whole behind each cut, so the refusal has to come from the length passed in.
  for (size_t cut = 0; cut < good.size(); cut += 7)
    EXPECT_EQ(font.ParseFontMetrics(good.data(), static_cast<uint32_t>(cut)), 0) << cut;
  EXPECT_EQ(font.ParseFontMetrics(nullptr, 100), 0);

  // Glyphs stored out of order are still found.
  fontmetrics::Font shuffled = f;
  std::swap(shuffled.glyphs[0], shuffled.glyphs[40]);
  std::swap(shuffled.glyphs[5], shuffled.glyphs[63]);
  ASSERT_TRUE(Load(font, shuffled));
  // Walks the unshuffled list: sorting must move each glyph's metrics along with its code.
  for (const fontmetrics::Glyph& g : f.glyphs) {
    const CGraphicFont::Glyph* found = font.GetChar(static_cast<wchar_t>(g.code));
    ASSERT_NE(found, nullptr) << g.code;
    EXPECT_EQ(found->atlasX, g.atlasX);
  }
}

TEST(BitmapFont, ScaledMetricsClampToTheirByte) {
  {
    ScaleScope scale(2.0f, 1.5f);
    CGraphicFont font;
    fontmetrics::Font f = fontmetrics::SampleFont(0, 8, 3);
    ASSERT_TRUE(Load(font, f));
    EXPECT_EQ(font.GetWidth(L'a'), 16);
    EXPECT_EQ(font.GetSpacing(), 6);
    EXPECT_EQ(font.GetMinLineSpacing(), 3);
    EXPECT_EQ(font.GetFontHeight(), 3 + 18);
    EXPECT_EQ(font.GetChar(L'a')->xOffset, 0);  // offsets are not scaled
  }
  ScaleScope scale(4.0f, 4.0f);
  CGraphicFont font;
  // Times 4, 100 gives 400 and is cut to 127, and -50 gives -200 and is cut to -128. The font
  // height adds two parts clamped apart, 2 * 4 = 8 and 127, so the sum may pass 127.
  fontmetrics::Font f = fontmetrics::SampleFont(0, 100, -50);
  f.glyphHeight = 100;
  ASSERT_TRUE(Load(font, f));
  EXPECT_EQ(font.GetWidth(L'a'), 127);
  EXPECT_EQ(font.GetSpacing(), -128);
  EXPECT_EQ(font.GetFontHeight(), 8 + 127);
  // The product is far outside the int range, so it must be clamped as a float; converting it
  // first would be undefined.
  EXPECT_EQ(CGraphicFont::ScaleMetric(-128, 1e30f), -128);
}

// Line breaking over the sample font: every character 8 pixels, no spacing.
class LineBreaking : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Load(font, fontmetrics::SampleFont(0, 8, 0))); }
  std::vector<std::pair<int, int>> Lines(const wchar_t* text, int chars) {
    parser.m_pFont = &font;
    parser.m_pText = text;
    parser.m_width = 8 * chars;
    EXPECT_EQ(parser.Parse(), 0);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < parser.GetNumLines(); ++i)
      out.push_back({parser.GetIndexForLine(i), parser.GetNumCharsForLine(i)});
    return out;
  }
  using L = std::vector<std::pair<int, int>>;

  ScaleScope scale{1.0f, 1.0f};
  CGraphicFont font;
  CTextParser parser;
};

TEST_F(LineBreaking, BreaksAtSpacesHyphensAndNewlines) {
  // Six characters would reach "abc de", so the break goes back to the space, which belongs to
  // neither line.
  EXPECT_EQ(Lines(L"abc def", 6), (L{{0, 3}, {4, 3}}));
  EXPECT_EQ(Lines(L"abcd-fghij", 7), (L{{0, 5}, {5, 5}}));
  EXPECT_EQ(Lines(L"abcd@fghij", 7), (L{{0, 5}, {5, 5}}));
  // The empty line reports index 3, past both newlines, while newlines ending the text add no
  // line.
  EXPECT_EQ(Lines(L"a\n\nb", 10), (L{{0, 1}, {3, 0}, {3, 1}}));
  EXPECT_EQ(Lines(L"a\n", 10), (L{{0, 1}}));
  EXPECT_EQ(Lines(L"a\n\n", 10), (L{{0, 1}}));
  EXPECT_EQ(Lines(L"abcdefghij", 4), (L{{0, 4}, {4, 4}, {8, 2}}));
  EXPECT_EQ(Lines(L"ab cd ef", 20), (L{{0, 8}}));
  EXPECT_EQ(parser.GetTextPtrForLine(0), parser.m_pText);
}

TEST_F(LineBreaking, NothingFitsOrNothingToBreak) {
  parser.m_pFont = &font;
  parser.m_pText = L"abc";
  // One pixel short of a character: Parse must end with no lines, not loop.
  parser.m_width = 7;
  EXPECT_EQ(parser.Parse(), 0);
  EXPECT_EQ(parser.GetNumLines(), 0);
  EXPECT_EQ(Lines(L"", 10), L{});
  // Leaves two lines stored, so index 2 is the first out of range and the parse without a font has
  // old lines to drop.
  EXPECT_EQ(Lines(L"abc def", 6).size(), 2u);
  EXPECT_EQ(parser.GetNumCharsForLine(2), 0);
  EXPECT_EQ(parser.GetIndexForLine(-1), 0);
  parser.m_pFont = nullptr;
  EXPECT_EQ(parser.Parse(), 0);
  EXPECT_EQ(parser.GetNumLines(), 0);
  parser.ReleaseMemory();
  EXPECT_EQ(parser.m_lines.Size(), 0);
}

}  // namespace font_test
