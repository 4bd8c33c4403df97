// Wide-string functions, the formatter, UTF-8 conversion and string keys.
#include <gtest/gtest.h>

#include <stdarg.h>

#include <string>
#include <vector>

#include "CStringToKey.h"
#include "CUtf.h"
#include "Formatter.h"
#include "WideString.h"

namespace {

// bvsprintf gets no bound, so a row's output must stay below 256 characters. The count it returns
// has to equal the length up to the terminator.
std::string Fmt(const char* format, ...) {
  char out[256];
  va_list args;
  va_start(args, format);
  int n = bvsprintf(out, format, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<int>(strlen(out)));
  return out;
}

std::wstring WFmt(const wchar_t* format, ...) {
  wchar_t out[256];
  va_list args;
  va_start(args, format);
  bwsprintf(out, format, args);
  va_end(args);
  return out;
}

// Eight extra bytes hold 'Z' behind the allowed size, so a write one past the bound is seen. With
// size 0 even the first byte must stay untouched, and there is no terminator to measure, hence the
// early return.
std::string Bounded(size_t size, const char* format, ...) {
  std::vector<char> out(size + 8, 'Z');
  va_list args;
  va_start(args, format);
  int n = bvsnprintf(out.data(), size, format, args);
  va_end(args);
  EXPECT_EQ(out[size], 'Z') << "wrote past the bound";
  if (size == 0) return "";
  EXPECT_EQ(n, static_cast<int>(strlen(out.data())));
  return out.data();
}

int WideBounded(wchar_t* out, size_t size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = bwsnprintf(out, size, format, args);
  va_end(args);
  return n;
}

TEST(WideString, MeasureCopyAndCompare) {
  EXPECT_EQ(_wcslen(L""), 0u);
  // None of the 99999 characters is a terminator, so the scan has to give up by itself and return
  // 0xFFFFFFFF rather than run off the vector. With a zero at index 99998 the length is found
  // normally.
  std::vector<wchar_t> longText(99999, L'x');
  EXPECT_EQ(_wcslen(longText.data()), 0xFFFFFFFFu);
  longText[99998] = 0;
  EXPECT_EQ(_wcslen(longText.data()), 99998u);

  wchar_t buf[8] = {L'q', L'q', L'q', L'q', 0};
  _wcsncpy(buf, L"ab", 3);
  EXPECT_EQ(std::wstring(buf), L"ab");
  // The old contents show what was written: two characters copied with a count of 2 leave the
  // third 'q' standing.
  wchar_t buf2[8] = {L'q', L'q', L'q', 0};
  _wcsncpy(buf2, L"ab", 2);
  EXPECT_EQ(std::wstring(buf2), L"abq");  // no terminator written

  wchar_t cat[8] = L"x";
  _wcsncat(cat, L"abc", 2);
  EXPECT_EQ(std::wstring(cat), L"xab");
  _wcsncat(cat, L"abc", 0);
  EXPECT_EQ(std::wstring(cat), L"xab");

  EXPECT_EQ(_wcscmp(L"a", L"ab"), -1);
  EXPECT_EQ(_wcscmp(L"b", L"ab"), 1);
  EXPECT_EQ(_wcscmp(L"ab", L"ab"), 0);
  // As a signed wchar_t this value is negative and would sort before 'z'; the expected 1 requires
  // an unsigned comparison.
  const wchar_t high[] = {static_cast<wchar_t>(0x80000000u), 0};
  EXPECT_EQ(_wcscmp(high, L"z"), 1);
  EXPECT_EQ(_wcsncmp(L"abc", L"abd", 2), 0);
  EXPECT_EQ(_wcsncmp(L"a", L"b", 0), 0);

  const wchar_t* abca = L"abca";
  EXPECT_EQ(_wcschr(abca, 0), abca + 4);
  EXPECT_EQ(_wcsrchr(abca, L'a'), abca + 3);
  EXPECT_EQ(_wcschr(abca, L'z'), nullptr);
  EXPECT_EQ(_towlower(L'Q'), L'q');
  EXPECT_EQ(_towlower(L'q'), L'q');
  // An accented letter comes back unchanged, without the capital form that Unicode has for it.
  EXPECT_EQ(_towupper(0xE9), 0xE9);
}

TEST(WideString, SubstringMatchesTheWholePattern) {
  const wchar_t* hello = L"hello";
  EXPECT_EQ(_wcsstr(hello, L"lx"), nullptr);
  EXPECT_EQ(_wcsstr(hello, L"lo"), hello + 3);
  EXPECT_EQ(_wcsstr(hello, L"l"), hello + 2);
  // An empty pattern finds nothing, unlike the standard wcsstr, which returns the start of the
  // text.
  EXPECT_EQ(_wcsstr(hello, L""), nullptr);
  EXPECT_EQ(_wcsstr(L"", L"a"), nullptr);
  const wchar_t* aab = L"aab";
  // The match begun at index 0 fails on its second letter, and the search must start again at
  // index 1, not behind the failure.
  EXPECT_EQ(_wcsstr(aab, L"ab"), aab + 1);
}

TEST(WideString, ConversionsToAndFromUtf8) {
  const wchar_t e[] = {0xE9, 0};
  char out[4] = {'Z', 'Z', 'Z', 'Z'};
  // The limit counts bytes. With 3 there is room for the two-byte character and its terminator,
  // with 2 the terminator is dropped, and with 1 the character itself is split.
  _wcstombs(out, e, 3);
  EXPECT_EQ(std::string(out, 4), std::string("\xC3\xA9\0Z", 4));
  char two[4] = {'Z', 'Z', 'Z', 'Z'};
  _wcstombs(two, e, 2);
  EXPECT_EQ(std::string(two, 4), "\xC3\xA9ZZ");
  char one[2] = {'Z', 'Z'};
  _wcstombs(one, e, 1);
  EXPECT_EQ(std::string(one, 2), "\xC3Z");

  wchar_t w[4];
  _mbstowcs(w, "\xE4\xB8\xAD", 4);
  EXPECT_EQ(w[0], 0x4E2D);
  EXPECT_EQ(w[1], 0);
  _mbstowcs(w, "\xC3\xA9", 4);
  EXPECT_EQ(w[0], 0xE9);
  _mbstowcs(w, "A", 4);
  EXPECT_EQ(w[0], L'A');
  // A sequence cut by the terminator ends the text there.
  _mbstowcs(w, "A\xE4\xB8", 4);
  EXPECT_EQ(std::wstring(w), L"A");
}

TEST(Formatter, EightBitTable) {
  struct Row {
    std::string got, want;
  };
  // The last row fills this through %n with the 5 characters written so far. The rows are
  // evaluated while the table is built, so the value is ready after the loop.
  int n = -1;
  // Several rows differ from standard printf and pin that down: "%.0d" of 0 prints "0", "%#x" of 0
  // keeps its prefix, a zero flag still works beside a precision, and %hd does not narrow 0x12345.
  // An unsupported %f is echoed and takes no argument, so the 3 goes to the %d behind it.
  const Row rows[] = {
      {Fmt("%5d", 42), "   42"},
      {Fmt("%-5d|", 42), "42   |"},
      {Fmt("%05d", -42), "-0042"},
      {Fmt("%+d", 5), "+5"},
      {Fmt("% d", 5), " 5"},
      {Fmt("%x", 255), "ff"},
      {Fmt("%#X", 255), "0XFF"},
      {Fmt("%#o", 8), "010"},
      {Fmt("%#x", 0), "0x0"},
      {Fmt("%.0d", 0), "0"},
      {Fmt("%.3d", 7), "007"},
      {Fmt("%08.3d", 42), "00000042"},
      {Fmt("%-05d", 42), "42   "},
      {Fmt("%u", -1), "4294967295"},
      {Fmt("%d", INT32_MIN), "-2147483648"},
      {Fmt("%+u", 5), "5"},
      {Fmt("%p", reinterpret_cast<void*>(0x1234)), "00001234"},
      {Fmt("%10p", reinterpret_cast<void*>(0x1234)), "      1234"},
      // All of a pointer's digits, on either word size.
      {Fmt("%p", reinterpret_cast<void*>(static_cast<uintptr_t>(0x123456789ABCull))),
       sizeof(void*) == 8 ? "123456789abc" : "56789abc"},
      {Fmt("%.2s", "abc"), "ab"},
      {Fmt("%5s", "ab"), "   ab"},
      {Fmt("%s", static_cast<const char*>(nullptr)), "<NULL>"},
      {Fmt("%*d|", -4, 7), "7   |"},
      {Fmt("%c", 0x141), "A"},
      {Fmt("%3c|%-3c|", 'x', 'y'), "  x|y  |"},
      {Fmt("%f %d", 3), "%f 3"},
      {Fmt("%5.2f"), "%f"},
      {Fmt("%lld"), "%ld"},
      {Fmt("%%"), "%"},
      {Fmt("ab%"), "ab%"},
      {Fmt("%hd", 0x12345), "74565"},
      {Fmt("level%d_timed_challenge", 3), "level3_timed_challenge"},
      {Fmt("abcde%n|", &n), "abcde|"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
  EXPECT_EQ(n, 5);
}

TEST(Formatter, WideTwinAndHelpers) {
  // A null string prints as NULL here but as <NULL> in the narrow formatter. Below, %c keeps only
  // the low byte, so 0x141 is 'A' in both.
  EXPECT_EQ(WFmt(L"%s|%05d", static_cast<const wchar_t*>(nullptr), -42), L"NULL|-0042");
  EXPECT_EQ(WFmt(L"%c%s", 0x141, L"\u20AC"), L"A\u20AC");
  EXPECT_EQ(WFmt(L"0x%8.8x", 0xBEEF), L"0x0000beef");

  char digits[16];
  // pf_number returns the position behind the last digit and the string is built from that range,
  // not from a terminator. Base 37 is refused with null.
  char* end = pf_number(digits, 255, 16, -1, -1, kPfUpper | kPfAlternate);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(digits, end), "0XFF");
  EXPECT_EQ(pf_number(digits, 1, 37, -1, -1, 0), nullptr);
  uint32_t v = 47;
  // Divides in place and returns the remainder: 47 becomes 4, with 7 returned.
  EXPECT_EQ(pf_do_div(&v, 10), 7u);
  EXPECT_EQ(v, 4u);
  const char* cursor = "123x";
  EXPECT_EQ(pf_skip_atoi(&cursor), 123);
  EXPECT_EQ(*cursor, 'x');
}

TEST(Formatter, BoundedFormsNeverPassTheirSize) {
  // The size includes the terminator, so 6 leaves five characters. The returned count is what was
  // written, not the length the full text would have had, as it would be with vsnprintf.
  EXPECT_EQ(Bounded(6, "%s", "abcdefgh"), "abcde");
  EXPECT_EQ(Bounded(4, "%05d", -42), "-00");
  EXPECT_EQ(Bounded(1, "abc"), "");
  EXPECT_EQ(Bounded(0, "abc"), "");
  EXPECT_EQ(Bounded(64, "%d-%s", 12, "ok"), "12-ok");
  wchar_t w[4];
  EXPECT_EQ(WideBounded(w, 4, L"%s", L"abcdef"), 3);
  EXPECT_EQ(std::wstring(w), L"abc");
}

TEST(Utf, DecodeTable) {
  // The result counts characters without the terminator, which needs a place of its own: capacity
  // 3 holds two characters and capacity 1 none. A sequence that is cut, stray or four bytes long
  // yields nothing, while C0 80 decodes to a zero character.
  struct Row {
    std::vector<uint8_t> in;
    int capacity;
    std::wstring want;
    int result;
  };
  const Row rows[] = {
      {{0xE2, 0x82, 0xAC}, 8, L"\u20AC", 1},
      {{0xF0, 0x9F, 0x98, 0x80}, 8, L"", 0},
      {{0xC3}, 8, L"", 0},
      {{0x80, 0x41}, 8, L"", 0},
      {{0x41, 0x42, 0x43}, 1, L"", 0},
      {{0x41, 0x42, 0x43}, 3, L"AB", 2},
      {{0xC0, 0x80}, 8, std::wstring(1, L'\0'), 1},
  };
  for (const auto& r : rows) {
    // The filler is not zero, so the check of out[n] below proves that a terminator was really
    // written.
    std::vector<wchar_t> out(static_cast<size_t>(r.capacity), 0x7777);
    int n = CUtf::Utf8ToWcs(r.in.data(), static_cast<int>(r.in.size()), out.data(), r.capacity);
    EXPECT_EQ(n, r.result);
    EXPECT_EQ(std::wstring(out.data(), static_cast<size_t>(n)), r.want);
    EXPECT_EQ(out[static_cast<size_t>(n)], 0);
  }
  const uint8_t withZero[] = {0x41, 0x00, 0x42};
  wchar_t out[8];
  // The input length rules, so a zero byte in the middle is an ordinary character and the 'B'
  // behind it is still converted.
  EXPECT_EQ(CUtf::Utf8ToWcs(withZero, 3, out, 8), 3);
  EXPECT_EQ(out[2], L'B');
  EXPECT_EQ(CUtf::GetWcsLen(withZero, 3), 3);
  EXPECT_EQ(CUtf::GetWcsLen(reinterpret_cast<const uint8_t*>("\xC3"), 1), 0);
}

TEST(Utf, EncodeKeepsWholeCharactersAndRoomForTheTerminator) {
  uint8_t out[8];
  memset(out, 0x77, sizeof(out));
  // The euro sign takes 3 bytes and the terminator one more, so a buffer of 3 gets only the
  // terminator and never part of the character.
  EXPECT_EQ(CUtf::WcsToUtf8(L"\u20AC", 1, out, 3), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(CUtf::WcsToUtf8(L"\u20AC", 1, out, 4), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string("\xE2\x82\xAC\0", 4));
  EXPECT_EQ(CUtf::GetUtfLen(L"A\u00E9\u20AC", 3), 6);
  const wchar_t negative[] = {static_cast<wchar_t>(0x80000041u), 0};
  // Measuring and encoding must agree on such a value too, or a buffer sized with GetUtfLen would
  // not fit what WcsToUtf8 writes.
  EXPECT_EQ(CUtf::GetUtfLen(negative, 1), 2);
  EXPECT_EQ(CUtf::WcsToUtf8(negative, 1, out, 8), 2);
  EXPECT_EQ(CUtf::GetUtfLen(nullptr, 3), 0);
}

TEST(StringToKey, NarrowAndWideFormsAgree) {
  EXPECT_EQ(CStringToKey("abc", 0), 0x5743u);
  EXPECT_EQ(CStringToKey("", 0), 0u);
  for (const char* name : {"GameApp", "KeyboardState", "Graphics", "x"}) {
    std::wstring wide(name, name + strlen(name));
    EXPECT_EQ(CStringToKey(wide.c_str(), 0), CStringToKey(name, 0)) << name;
  }
  // With 1 as the second argument the case of letters does not change the key; with 0 it does.
  EXPECT_EQ(CStringToKey("GameApp", 1), CStringToKey("gameapp", 1));
  EXPECT_NE(CStringToKey("GameApp", 0), CStringToKey("gameapp", 0));
  // A name whose UTF-8 form is longer than its characters keys its whole text.
  EXPECT_EQ(CStringToKey(L"\u20AC\u20AC", 0), CStringToKey("\xE2\x82\xAC\xE2\x82\xAC", 0));
}

}  // namespace
