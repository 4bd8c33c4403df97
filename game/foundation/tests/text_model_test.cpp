// Text models: reference texts cut to offset and span, models built from
// narrow, UTF-8 and wide streams with and without formatting, parameter
// order errors and the font check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFont.h"
#include "CFTFont.h"
#include "CInputStream.h"
#include "CRenderText2d.h"
#include "FontMetricsWriter.h"

namespace text_model_test {

using P = ICRenderText2d::Param;

// Parameter values are plain integers, so every pointer goes through this conversion.
uintptr_t Ptr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// One text object is initialised again and again within a test, often without Destroy in between,
// so these tests also cover the replacing of an earlier model. The font is declared before the
// text and therefore outlives it.
class TextModel : public ::testing::Test {
 protected:
  void SetUp() override {
    fontmetrics::Bytes b = fontmetrics::Build(fontmetrics::SampleFont());
    ASSERT_EQ(font.ParseFontMetrics(b.data(), static_cast<uint32_t>(b.size())), 1);
  }
  // Reads the model as wide characters and by its length, not by a terminator. It does not suit
  // narrow reference texts, which stay narrow; those are checked by pointer and length instead.
  std::wstring Model() const {
    return text.m_pModel != nullptr
               ? std::wstring(static_cast<const wchar_t*>(text.m_pModel), text.m_modelLength)
               : std::wstring();
  }
  // A model from a stream of bytes with the given kind, offset and span.
  int FromStream(const std::string& bytes, uint32_t key, uint32_t offset, uint32_t span,
                 va_list* args = nullptr) {
    in.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The order matters: the stream comes before the key that describes it.
    // ParameterErrorsAndFontsFail shows that a key that does not fit the source before it makes
    // Initialize fail.
    std::vector<P> params = {{ICRenderText2d::PointerToFont, Ptr(&font)},
                             {ICRenderText2d::PointerToSourceFormatStream, Ptr(&in)},
                             {ICRenderText2d::MimeKeyOfSourceFormatStream, key},
                             {ICRenderText2d::Offset, offset},
                             {ICRenderText2d::Span, span}};
    if (args != nullptr) params.push_back({ICRenderText2d::PointerToSourceVAList, Ptr(args)});
    params.push_back({0, 0});
    return text.Initialize(params.data());
  }
  // The format's bytes (with its terminator) come first, then the arguments.
  int Formatted(const char* format, size_t bytes, ...) {
    // The byte count includes the terminator: "%d-%s" is 5 characters, so 6 is passed. The
    // argument list is handed on by address and must be used up inside Initialize, before va_end.
    va_list args;
    va_start(args, bytes);
    int r = FromStream(std::string(format, bytes), ICRenderText2d::kMimeNarrow, 0, 0xFFFF, &args);
    va_end(args);
    return r;
  }

  CGraphicFont font;
  CRenderText2d text;
  CArrayInputStream in;
};

TEST_F(TextModel, ReferenceTextsAreCutToOffsetAndSpan) {
  const wchar_t ten[] = L"0123456789";
  P params[] = {{ICRenderText2d::PointerToFont, Ptr(&font)},
                {ICRenderText2d::PointerToReferenceText, Ptr(ten)},
                {ICRenderText2d::MimeKeyOfReferenceText, ICRenderText2d::kMimeWide},
                {ICRenderText2d::Offset, 4},
                {ICRenderText2d::Span, 100},
                {0, 0}};
  ASSERT_EQ(text.Initialize(params), 1);
  // Ten characters less an offset of 4 leave 6, so the span of 100 is cut down to 6. The model
  // pointer is the caller's array plus 4, which means that nothing was copied.
  EXPECT_EQ(text.m_modelLength, 6);
  EXPECT_EQ(text.m_pModel, ten + 4);
  EXPECT_EQ(Model(), L"456789");
  EXPECT_EQ(text.GetAbstraction(), ICGraphics::Hardware);
  ICRenderText2d::Description d{};
  EXPECT_EQ(text.GetDescription(d), 1);
  EXPECT_EQ(d.abstraction, ICGraphics::Hardware);
  EXPECT_EQ(d.font, &font);
  EXPECT_EQ(d.modelMimeKey, ICRenderText2d::kMimeWide);
  text.Destroy();  // the caller's text stays
  EXPECT_EQ(ten[4], L'4');

  // Entry 3 is the offset. Starting past the tenth character is not an error: the call succeeds
  // with an empty model.
  params[3].value = 12;
  ASSERT_EQ(text.Initialize(params), 1);
  EXPECT_EQ(text.m_modelLength, 0);
  EXPECT_EQ(text.m_pModel, nullptr);

  const char narrow[] = "abcdef";
  P narrowParams[] = {{ICRenderText2d::PointerToFont, Ptr(&font)},
                      {ICRenderText2d::PointerToReferenceText, Ptr(narrow)},
                      {ICRenderText2d::MimeKeyOfReferenceText, ICRenderText2d::kMimeNarrow},
                      {ICRenderText2d::Offset, 2},
                      {ICRenderText2d::Span, 3},
                      {0, 0}};
  ASSERT_EQ(text.Initialize(narrowParams), 1);
  EXPECT_EQ(text.m_pModel, narrow + 2);
  EXPECT_EQ(text.m_modelLength, 3);
}

TEST_F(TextModel, ParameterErrorsAndFontsFail) {
  const wchar_t ten[] = L"0123456789";
  // A reference text takes key tag 3 and a stream takes tag 5, and mixing them fails. Values for
  // tag 8 must fit in 16 bits, so 0xFFFF passes and 0x10000 does not. UTF-8 is refused for a
  // reference text although a stream may use it.
  struct Case {
    std::vector<P> params;
    int result;
  } cases[] = {
      {{{1, Ptr(&font)}, {2, Ptr(ten)}, {3, ICRenderText2d::kMimeWide}, {8, 0x10000}}, 0},
      {{{1, Ptr(&font)}, {2, Ptr(ten)}, {3, ICRenderText2d::kMimeWide}, {8, 0xFFFF}}, 1},
      {{{1, Ptr(&font)}, {4, Ptr(&in)}, {3, ICRenderText2d::kMimeWide}, {2, Ptr(ten)}}, 0},
      {{{1, Ptr(&font)}, {2, Ptr(ten)}, {5, ICRenderText2d::kMimeWide}}, 0},
      {{{1, Ptr(&font)}, {2, Ptr(ten)}, {3, ICRenderText2d::kMimeUtf8}}, 0},
      {{{1, Ptr(&font)}, {4, Ptr(&in)}}, 0},                 // no source key
      {{{2, Ptr(ten)}, {3, ICRenderText2d::kMimeWide}}, 0},  // no font
      {{{1, Ptr(&font)}, {2, Ptr(ten)}, {3, ICRenderText2d::kMimeWide}, {99, 5}},
       1},  // unknown tags pass
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<P> params = cases[i].params;
    params.push_back({0, 0});
    EXPECT_EQ(text.Initialize(params.data()), cases[i].result) << i;
    if (cases[i].result == 0) {
      // The row before the third one succeeds, so this also shows that a failing call leaves no
      // model behind from an earlier success.
      EXPECT_EQ(text.m_pModel, nullptr) << i;
      EXPECT_EQ(text.m_flags, CRenderText2d::kHardware) << i;
    }
  }
  CFTFont trueType;  // not a bitmap font
  P params[] = {{1, Ptr(&trueType)}, {2, Ptr(ten)}, {3, ICRenderText2d::kMimeWide}, {0, 0}};
  EXPECT_EQ(text.Initialize(params), 0);
}

TEST_F(TextModel, ModelsFromStreams) {
  ASSERT_EQ(FromStream(std::string("abc", 3), ICRenderText2d::kMimeNarrow, 0, 2), 1);
  EXPECT_EQ(Model(), L"ab");
  EXPECT_EQ(text.m_modelMimeKey, ICRenderText2d::kMimeWide);
  // Offset 2 skips "xy", and the stored terminator ends the text before the span of 100 does.
  ASSERT_EQ(FromStream(std::string("xyabc\0", 6), ICRenderText2d::kMimeNarrow, 2, 100), 1);
  EXPECT_EQ(Model(), L"abc");
  // Offset and span count characters, not bytes. Four bytes from offset 1 would give only three
  // characters, because the accented letter takes two.
  ASSERT_EQ(FromStream("h\xC3\xA9llo w\xC3\xB6rld", ICRenderText2d::kMimeUtf8, 1, 4), 1);
  EXPECT_EQ(Model(), L"\u00e9llo");
  ASSERT_EQ(FromStream("abc", ICRenderText2d::kMimeUtf8, 4, 4), 1);
  EXPECT_EQ(text.m_pModel, nullptr);
  // Stream text in the wide kind has two bytes a character, low byte first, while a wchar_t in
  // memory takes four here. The 8 bytes are therefore 4 characters.
  ASSERT_EQ(FromStream(std::string("a\0b\0c\0d\0", 8), ICRenderText2d::kMimeWide, 1, 2), 1);
  EXPECT_EQ(Model(), L"bcd");  // span + 1 stored units
  // Doubled to a byte offset in 32 bits, 0x80000001 wraps round to 2, which would lie inside this
  // 3-byte stream. The offset has to be rejected instead, leaving no model.
  ASSERT_EQ(FromStream("abc", ICRenderText2d::kMimeWide, 0x80000001u, 2), 1);
  EXPECT_EQ(text.m_pModel, nullptr);
  ASSERT_EQ(FromStream("abc", 0x12345678, 0, 2), 1);
  EXPECT_EQ(text.m_pModel, nullptr);
  ASSERT_EQ(FromStream("abc", ICRenderText2d::kMimeNarrow, 0, 0), 1);
  EXPECT_EQ(text.m_pModel, nullptr);
}

TEST_F(TextModel, FormattingIsCutAtTheHalf) {
  ASSERT_EQ(Formatted("%d-%s", 6, 42, "x"), 1);
  EXPECT_EQ(Model(), L"42-x");
  // A format that grows past the work area's half is cut there.
  std::string wide(3000, 'w');
  // The two strings make 6000 characters, and the model keeps one less than the half.
  ASSERT_EQ(Formatted("%s%s", 5, wide.c_str(), wide.c_str()), 1);
  EXPECT_EQ(text.m_modelLength, CRenderText2d::kHalfBytes - 1);
}

TEST(TextModelSizes, KindsAndClipping) {
  // Sizes are in bytes and include the terminator: 3 + 1 narrow characters make 4, and four wide
  // ones of 4 bytes each make 16.
  EXPECT_EQ(CRenderText2d::GetSizeOfModel("abc", ICRenderText2d::kMimeNarrow), 4);
  EXPECT_EQ(CRenderText2d::GetSizeOfModel(L"abc", ICRenderText2d::kMimeWide), 16);
  EXPECT_EQ(CRenderText2d::GetSizeOfModel("abc", 0x1234), -1);
  uint32_t offset = 2;
  uint16_t span = 9;
  // The return value is the full length, 5, while the span is cut in place to the 3 characters
  // that follow offset 2. An unknown key clears both offset and span, so they are set afresh
  // before the second call.
  EXPECT_EQ(CRenderText2d::ClipOffsetAndSpan("abcde", ICRenderText2d::kMimeNarrow, offset, span),
            5u);
  EXPECT_EQ(span, 3);
  offset = 2;
  span = 9;
  EXPECT_EQ(CRenderText2d::ClipOffsetAndSpan("abcde", 0x1234, offset, span), 0u);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(span, 0);
  ICRenderText2d* made = ICRenderText2d::CreateInstance(ICGraphics::Software);
  ASSERT_NE(made, nullptr);
  // The software layer was asked for, yet the object reports the hardware one.
  EXPECT_EQ(made->GetAbstraction(), ICGraphics::Hardware);
  CRenderText2d plain;
  CArrayInputStream none;
  EXPECT_EQ(plain.Load(none, ICRenderText2d::kMimeWide), 0);
  delete made;
}

}  // namespace text_model_test

TEST(TextModelDumps, ParamAndDescriptionText) {
  using T = ICRenderText2d;
  auto text = [](const CStrWChar& s) {
    return std::wstring(s.m_pData != nullptr ? s.m_pData : L"");
  };
  // A null suffix becomes one blank, whereas an empty suffix adds nothing. Numbers have fixed
  // widths: nine digits for an offset, five for a span.
  const struct {
    T::Param param;
    const wchar_t* suffix;
    const wchar_t* expected;
  } rows[] = {
      {{0, 0x1234}, L"", L"Unknown:0x00001234"},
      {{T::MimeKeyOfReferenceText, T::kMimeWide}, L";", L"MimeKeyOfReferenceText:0x02515e62;"},
      {{T::MimeKeyOfSourceFormatStream, 7}, nullptr, L"MimeKeyOfSourceFormatStream:0x00000007 "},
      {{T::Offset, 12}, L"", L"Offset:000000012"},
      {{T::Span, 100}, L"", L"Span:00100"},
      {{42, 5}, L"", L"Unknown ParamId:0x00000005 (either of additional profile or invalid)"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(text(r.param.ToString(L"", r.suffix)), r.expected) << r.param.tag;
  // The printed pointer differs between runs, so only the start of the text is compared. rfind
  // with position 0 returns 0 exactly when the text begins with the pattern.
  EXPECT_EQ(text(T::Param{T::PointerToFont, 0}.ToString(L"<", L">")).rfind(L"<PointerToFont:", 0),
            0u);

  T::Description d = {};
  d.abstraction = ICGraphics::Hardware;
  d.modelMimeKey = T::kMimeNarrow;
  d.modelLength = 6;
  const std::wstring all = text(d.ToString(L"[", L"]"));
  EXPECT_EQ(all.rfind(L"[Abstraction:Hardware][Font:", 0), 0u) << all;
  const std::wstring tail = L"[Model Mime Key:0x00025e62][Model Length:00006]";
  // Must come before the subtraction below, which would wrap round if the text were shorter than
  // the expected tail.
  ASSERT_GE(all.size(), tail.size());
  EXPECT_EQ(all.substr(all.size() - tail.size()), tail) << all;
  // An abstraction without a name is left out entirely, so the text then starts at the font.
  d.abstraction = 7;
  EXPECT_EQ(text(d.ToString(L"", L"|")).rfind(L"Font:", 0), 0u);
}
