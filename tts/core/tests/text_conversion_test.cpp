// UTF-8 conversions checked against glibc iconv over every character of the target sets.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "arbiter.h"
#include "znt_runtime.h"

namespace {

// Converts one short text with glibc and gives an empty string for each kind of failure: an
// unknown conversion, bytes that form no character, input left over, or output beyond the 64-byte
// buffer. The loops below rely on this, since they feed it codes that may be unassigned and skip
// those whose result is empty.
std::string Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string src = in;
  char out[64];
  char* ip = src.data();
  size_t il = src.size();
  char* op = out;
  size_t ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || il != 0) return {};
  return std::string(out, op);
}

// Converts through exactly sized heap buffers, so that a read or write past either end is caught
// by the address sanitizer.
template <typename F>
std::string Run(F convert, const std::string& in) {
  char* src = static_cast<char*>(std::malloc(in.size() + 1));
  // The output buffer is no larger than the input, so a converter must never lengthen the text. An
  // e acute may turn its two UTF-8 bytes into two GB bytes, but not into three.
  char* dst = static_cast<char*>(std::malloc(in.size() + 1));
  std::memcpy(src, in.c_str(), in.size() + 1);
  convert(src, dst);
  // The result is read up to its first zero byte, so the converter has to terminate what it
  // writes, even when it drops the whole input.
  std::string out(dst);
  std::free(src);
  std::free(dst);
  return out;
}

std::string ToGb(const std::string& s) { return Run(ConvertUtf8ToGb18030, s); }
std::string ToKr(const std::string& s) { return Run(ConvertUtf8ToEuckr, s); }
std::string ToLatin(const std::string& s) { return Run(ConvertUtf8ToIso8859_1, s); }

// Decodes a single character of two or three bytes: E4 B8 A6 gives 0x4000 | 0xE00 | 0x26 = 0x4E26.
// Other lengths give 0, so a failed Iconv, an ASCII byte and a four-byte character fall below the
// 0x80 limit that the callers test.
uint32_t CodePoint(const std::string& u) {
  const auto* b = reinterpret_cast<const unsigned char*>(u.data());
  if (u.size() == 2) return (b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu);
  if (u.size() == 3) return (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
  return 0;
}

// ConvertUtf8ToIso8859_1 chooses its folding by the language in the global arbiter. The scope puts
// the previous language back on exit, also when an ASSERT leaves the test early.
struct LanguageScope {
  uint32_t saved;
  explicit LanguageScope(uint32_t language) : saved(ARBITER_Get()->eLanguage) {
    ARBITER_Get()->eLanguage = language;
  }
  ~LanguageScope() { ARBITER_Get()->eLanguage = saved; }
};

TEST(Utf8ToGb18030, EveryTwoByteCodeAgreesWithIconv) {
  // Code point -> every two-byte code that decodes to it.
  std::map<std::string, std::set<std::string>> codes;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      // 0x7F is not a trail byte in GB18030.
      if (trail == 0x7F) continue;
      std::string gb{static_cast<char>(lead), static_cast<char>(trail)};
      std::string u = Iconv("UTF-8", "GB18030", gb);
      if (CodePoint(u) >= 0x80) codes[u].insert(gb);
    }
  }
  // Without this floor an iconv that lacks GB18030 would leave the map empty and the loop below
  // would pass without checking a character.
  ASSERT_GT(codes.size(), 23000u);
  int simplified = 0;
  for (const auto& [u, gbs] : codes) {
    std::string out = ToGb(u);
    // A character may have several codes, and whichever of them the converter picks is right.
    if (gbs.count(out)) continue;
    // Traditional ideographs come out as the GB 2312 code of a different (simplified) character.
    uint32_t cp = CodePoint(u);
    ASSERT_TRUE(cp >= 0x4E1F && cp <= 0x9F9C) << std::hex << cp;
    ASSERT_EQ(out.size(), 2u) << std::hex << cp;
    EXPECT_GE(static_cast<unsigned char>(out[0]), 0xA1);
    EXPECT_NE(Iconv("UTF-8", "GB18030", out), u);
    ++simplified;
  }
  // The limits catch a simplification table that has lost entries as well as one that has begun to
  // replace characters it should keep.
  EXPECT_GT(simplified, 2000);
  EXPECT_LT(simplified, 2700);
}

TEST(Utf8ToGb18030, ExamplesAndDroppedSequences) {
  // Literals are split after a hex escape where the next letter is a hex digit, because "\x80b"
  // would be read as one longer escape. The truncated cases end right at the buffer's end, so
  // reading on for the absent bytes would leave the allocation.
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"e acute", "\xC3\xA9", "\xA8\xA6"},
      {"traditional U+4E26", "\xE4\xB8\xA6", "\xB2\xA2"},
      {"traditional U+4E1F", "\xE4\xB8\x9F", "\xB6\xAA"},
      {"traditional U+7D0B", "\xE7\xB4\x8B", "\xCE\xC6"},
      {"traditional U+9F9C", "\xE9\xBE\x9C", "\xB9\xEA"},
      {"four-byte sequence",
       "a\xF0\x9F\x98\x80"
       "b",
       "ab"},
      {"stray continuation",
       "a\x80\xBF"
       "b",
       "ab"},
      {"truncated three-byte", "a\xE4\xB8", "a"},
      {"truncated two-byte", "a\xC3", "a"},
      {"truncated four-byte", "a\xF0\x9F", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToGb(c.in), c.out) << c.name;
}

TEST(Utf8ToEuckr, EveryKsx1001CodeAgreesWithIconv) {
  // Characters that KS X 1001 has but the converter leaves out. The two below 0x6000 are dropped
  // wherever they occur; the ideographs are expected to vanish only for codes with lead byte 0xFD.
  const std::set<uint32_t> dropped = {0x3000, 0x3164, 0x6231, 0x665E, 0x66E6, 0x7199, 0x71B9,
                                      0x71BA, 0x72A7, 0x79A7, 0x7A00, 0x7FB2, 0x8A70};
  int checked = 0;
  for (int lead = 0xA1; lead <= 0xFE; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      std::string kr{static_cast<char>(lead), static_cast<char>(trail)};
      std::string u = Iconv("UTF-8", "EUC-KR", kr);
      uint32_t cp = CodePoint(u);
      // Unassigned codes come back from Iconv empty, hence as 0.
      if (cp < 0x80) continue;
      std::string expected = dropped.count(cp) && (cp < 0x6000 || lead == 0xFD) ? "" : kr;
      ASSERT_EQ(ToKr(u), expected) << std::hex << lead << trail;
      ++checked;
    }
  }
  // Guards against a loop that skipped nearly everything; dropped characters count as checked too.
  EXPECT_GT(checked, 8200);
}

TEST(Utf8ToEuckr, ExamplesAndTruncatedText) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"ga", "\xEA\xB0\x80", "\xB0\xA1"},
      {"ideographic space", "\xE3\x80\x80", ""},
      {"ascii around", "a\xEA\xB0\x80z", "a\xB0\xA1z"},
      {"truncated three-byte", "a\xEA\xB0", "a"},
      {"lone lead", "a\xEA", "a"},
      {"four-byte drops four", "\xF0\x9F\x98\x80xy", "xy"},
      {"stray byte near the end", "ab\x80", "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToKr(c.in), c.out) << c.name;
}

TEST(Utf8ToIso8859_1, AgreesWithIconvExceptTheFoldedLetters) {
  // The folded letters of each language and the ASCII letter they become.
  const std::map<std::string, char> spanish = {
      {"ÂÃÄÅÆ", 'A'}, {"ÊË", 'E'}, {"ÎÏ", 'I'}, {"ÔÕÖ×Ø", 'O'}, {"ÛÜ", 'U'},
      {"âãäåæ", 'a'}, {"êë", 'e'}, {"îï", 'i'}, {"ôõö", 'o'},   {"ûü", 'u'}};
  const std::map<std::string, char> german = {
      {"ÀÁÂÃÅÆ", 'A'}, {"ÈÉÊË", 'E'}, {"ÌÍÎÏ", 'I'}, {"ÒÓÔÕ", 'O'}, {"ÙÚÛ", 'U'},
      {"àáâãåæ", 'a'}, {"èéêë", 'e'}, {"ìíîï", 'i'}, {"òóôõ", 'o'}, {"ùúû", 'u'}};
  auto folding = [](const std::map<std::string, char>& rows) {
    std::map<std::string, char> byChar;
    // Each letter in a row takes two bytes in UTF-8, so the step is 2 and the key is the whole
    // sequence: "ÊË" yields one entry for Ê and one for Ë, both giving E.
    for (const auto& [letters, to] : rows)
      for (size_t i = 0; i < letters.size(); i += 2) byChar[letters.substr(i, 2)] = to;
    return byChar;
  };
  const struct {
    uint32_t language;
    std::map<std::string, char> fold;
  } languages[] = {{ZNT_LANG_SPANISH, folding(spanish)}, {ZNT_LANG_GERMAN, folding(german)}};
  for (const auto& lang : languages) {
    LanguageScope scope(lang.language);
    // Covers the whole upper half, including the control codes 0x80 to 0x9F, which must pass
    // unchanged. In German 0xE0 (à) becomes a, while 0xE4 (ä) stays as it is.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      std::string latin(1, static_cast<char>(byte));
      std::string u = Iconv("UTF-8", "ISO-8859-1", latin);
      auto f = lang.fold.find(u);
      std::string expected = f != lang.fold.end() ? std::string(1, f->second) : latin;
      EXPECT_EQ(ToLatin(u), expected) << lang.language << " " << std::hex << byte;
    }
  }
  {
    LanguageScope scope(ZNT_LANG_KOREAN);
    EXPECT_EQ(ToLatin("a\xC3\xB1"
                      "b\xC2\xA1"),
              "ab\xA1");  // C3 sequences dropped, C2 kept
  }
  LanguageScope scope(ZNT_LANG_SPANISH);
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"n tilde", "\xC3\xB1", "\xF1"},
      {"O acute", "\xC3\x93", "\xD3"},
      {"three-byte dropped",
       "a\xE2\x82\xAC"
       "b",
       "ab"},
      {"truncated three-byte", "a\xE2\x82", "a"},
      {"truncated two-byte", "a\xC3", "a"},
      {"truncated four-byte", "a\xF0\x9F\x98", "a"},
      // Bytes that are not UTF-8 text are dropped one by one, never copied as Latin-1 symbols.
      {"GBK bytes",
       "a\xD6\xD0\xC9\xBD"
       "b",
       "ab"},
      {"stray trail bytes",
       "a\x80\xBF"
       "b",
       "ab"},
      {"lead byte before ASCII",
       "a\xC3(b\xE4"
       "c",
       "a(bc"},
      {"two-byte character beyond Latin-1",
       "a\xC4\x80"
       "b",
       "ab"},
      {"bytes no sequence begins with",
       "a\xF8\xFE\xFF"
       "b",
       "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToLatin(c.in), c.out) << c.name;
  const std::string n = "\xC3\xB1";
  char out[8];
  // Run discards the return value, so it is checked here by a direct call: 1 for a text that
  // converts to the single byte F1.
  EXPECT_EQ(ConvertUtf8ToIso8859_1(n.c_str(), out), 1);
}

}  // namespace
