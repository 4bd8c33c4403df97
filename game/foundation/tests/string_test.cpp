// The 8-bit and wide heap strings.
#include <gtest/gtest.h>

#include <string>

#include "CInputStream.h"
#include "CStrChar.h"
#include "np_mem.h"

namespace {

// Builds strings, joins, searches and cuts them, and loads them from byte streams. A string
// without a buffer and an empty string with one are different states, and many checks turn on
// which of the two is left behind. Appending that runs out of memory keeps the old text, while
// operations that produce a new string give one without a buffer. A failed Load clears what the
// string held.
CStrChar S(const char* text) {
  CStrChar s;
  s.Concatenate(text);
  return s;
}

std::string T(const CStrChar& s) {
  return s.m_pData ? std::string(s.m_pData, static_cast<size_t>(s.m_nLength)) : "<none>";
}

TEST(StrChar, SearchAndSubstrings) {
  CStrChar banana = S("banana");
  // The letter stands at 1, 3 and 5. Arguments 0, 2 and 4 give 5, 3 and no match, so the first
  // argument is not the start of a forward search.
  EXPECT_EQ(banana.GetCharIndex(0, 'a'), 5);
  EXPECT_EQ(banana.GetCharIndex(2, 'a'), 3);
  EXPECT_EQ(banana.GetCharIndex(4, 'a'), -1);
  EXPECT_EQ(banana.GetCharIndex(-1, 'a'), -1);
  // A negative start counts as 0, and the first character other than 'b' is at 1.
  EXPECT_EQ(banana.GetCharIndexNotOfParamChar(-2, 'b'), 1);
  EXPECT_EQ(banana.GetCharIndexNotOfParamChar(6, 'b'), -1);
  EXPECT_EQ(banana.Find("na", 0), 2);
  EXPECT_EQ(banana.Find("na", 3), 4);
  // An empty text is found at any start up to and including the length, 6, but not beyond it.
  EXPECT_EQ(banana.Find("", 6), 6);
  EXPECT_EQ(banana.Find("", 7), -1);
  EXPECT_EQ(banana.Find("x", 0), -1);

  CStrChar abc = S("abcdef");
  // Both indexes are inclusive. If the first is the larger, the text comes out reversed.
  EXPECT_EQ(T(abc.GetSubString(2, 4)), "cde");
  EXPECT_EQ(T(abc.GetSubString(4, 2)), "edc");
  EXPECT_EQ(T(abc.GetSubString(-3, 1)), "ab");
  EXPECT_EQ(T(abc.GetSubString(4, 99)), "ef") << "indexes beyond the text are clamped";
  EXPECT_EQ(T(CStrChar().GetSubString(0, 1)), "<none>");

  CStrChar dst = S("old");
  CStrChar::DoGetSubstring(dst, abc, 4, 40);
  EXPECT_EQ(T(dst), "ef");
  // The start lies past the six characters, so the target loses its old text and its buffer.
  CStrChar::DoGetSubstring(dst, abc, 9, 12);
  EXPECT_EQ(dst.m_pData, nullptr);
  EXPECT_EQ(dst.m_nLength, 0);
  CStrChar::DoGetSubstring(abc, abc, 1, 3);  // into itself
  EXPECT_EQ(T(abc), "bc");

  EXPECT_EQ(T(S(" \tx \r\n").Trim()), "x");
  // A vertical tab is not among the characters Trim removes.
  EXPECT_EQ(T(S("\vx").Trim()), "\vx");
  EXPECT_EQ(S(" \t ").Trim().m_nLength, 0);
}

TEST(StrChar, ConcatenateAndOperators) {
  CStrChar empty;
  EXPECT_EQ(empty.Concatenate(""), 1);
  // Appending an empty text still creates a buffer, whereas adding a null pointer, as in the last
  // check, does not.
  ASSERT_NE(empty.m_pData, nullptr);
  EXPECT_EQ(empty.m_nLength, 0);
  EXPECT_EQ(T(S("ab") + S("cd")), "abcd");
  EXPECT_EQ(T(S("ab") + static_cast<const char*>(nullptr)), "ab");
  EXPECT_EQ(T("x" + S("y")), "xy");
  EXPECT_EQ((CStrChar() + static_cast<const char*>(nullptr)).m_pData, nullptr);
}

TEST(StrWChar, EightBitTextIsUtf8) {
  CStrWChar w;
  EXPECT_EQ(w.Concatenate("\xC3\xA9"), 1);
  EXPECT_EQ(w.m_nLength, 1);
  EXPECT_EQ(w.m_pData[0], 0xE9);
  CStrWChar joined = "H" + w + L"!" + "\xE2\x82\xAC";
  EXPECT_EQ(std::wstring(joined.m_pData), L"H\u00E9!\u20AC");
  EXPECT_EQ(joined.m_nLength, 4);
  CStrWChar cut;
  cut.Concatenate("A\xE2\x82");  // a sequence cut by the end of the text
  EXPECT_EQ(std::wstring(cut.m_pData), L"A");
  EXPECT_EQ(cut.m_nLength, 1);
}

TEST(Strings, OutOfMemoryLeavesStringsAsTheyWere) {
  CStrChar s = S("keep");
  CStrWChar w;
  w.Concatenate(L"wide");
  const uint8_t bytes[] = {0x41, 0x42};
  CArrayInputStream in;
  in.Open(bytes, sizeof(bytes));
  // From here no allocation succeeds. The results are kept in variables and checked after
  // allocation is back on.
  np_set_alloc_failure(0);
  EXPECT_EQ(s.Concatenate("more"), 0);
  EXPECT_EQ(w.Concatenate("more"), 0);
  EXPECT_EQ(w.Concatenate(L"more"), 0);
  CStrChar joined = s + "x";
  CStrWChar wideJoined = w + L"x";
  CStrChar sub = s.GetSubString(0, 1);
  CStrWChar loaded;
  int loadResult = loaded.Load(in, CStrWChar::kMimeUtf8);
  np_set_alloc_failure(-1);
  EXPECT_EQ(T(s), "keep");
  EXPECT_EQ(std::wstring(w.m_pData), L"wide");
  EXPECT_EQ(joined.m_pData, nullptr);
  EXPECT_EQ(wideJoined.m_pData, nullptr);
  EXPECT_EQ(sub.m_pData, nullptr);
  EXPECT_EQ(loadResult, 0);
  EXPECT_EQ(loaded.m_pData, nullptr);
  // With memory back, a join that fails half-way gives nothing either.
  np_set_alloc_failure(1);
  CStrChar half = S("a") + S("b");
  np_set_alloc_failure(-1);
  EXPECT_EQ(half.m_pData, nullptr);
}

TEST(Strings, LoadFromStreams) {
  const uint8_t utf8[] = {0x48, 0xC3, 0xA9};
  CArrayInputStream s;
  CStrWChar w;
  ASSERT_EQ(s.Open(utf8, sizeof(utf8)), 1);
  EXPECT_EQ(w.Load(s, CStrWChar::kMimeUtf8), 1);
  EXPECT_EQ(std::wstring(w.m_pData), L"H\u00E9");
  EXPECT_EQ(w.m_nLength, 2);

  const uint8_t invalid[] = {0x41, 0x80};
  ASSERT_EQ(s.Open(invalid, sizeof(invalid)), 1);
  // An invalid byte empties the whole text but the load still counts as successful, so callers
  // cannot detect it by the result.
  EXPECT_EQ(w.Load(s, CStrWChar::kMimeUtf8), 1);
  EXPECT_EQ(w.m_nLength, 0);

  const uint8_t raw[] = {0x41, 0x00, 0xAC, 0x20, 0x7F};
  ASSERT_EQ(s.Open(raw, sizeof(raw)), 1);
  // Raw text is read as 16-bit little-endian units: 41 00 is A, AC 20 is U+20AC, and the odd last
  // byte is dropped.
  EXPECT_EQ(w.Load(s, CStrWChar::kMimeRaw), 1);
  EXPECT_EQ(std::wstring(w.m_pData), L"A\u20AC");

  ASSERT_EQ(s.Open(raw, sizeof(raw)), 1);
  // An unknown mime key fails and also discards the text from the previous load.
  EXPECT_EQ(w.Load(s, 0x12345678), 0);
  EXPECT_EQ(w.m_pData, nullptr);

  CStrChar c;
  ASSERT_EQ(s.Open(utf8, sizeof(utf8)), 1);
  EXPECT_EQ(c.Load(s, CStrChar::kMimeBytes), 1);
  // The 8-bit string counts bytes, so the same input that made two wide characters has length 3.
  EXPECT_EQ(c.m_nLength, 3);
  EXPECT_EQ(c.Load(s, CStrChar::kMimeBytes), 0) << "nothing left";
  EXPECT_EQ(c.m_pData, nullptr);
}

}  // namespace
