// Letter code of Hangul: EUC-KR to one ASCII character per letter and back, the canonical
// three-slot forms and the phone names.
#include <string.h>

#include <array>

#include "korean_g2p_internal.h"
#include "korean_hangul_data.h"

namespace korean {

namespace {

// Converts Korean text between EUC-KR and a code of one ASCII character per Hangul letter, then
// lays the letters out in three slots per syllable: initial, vowel, final. Johab numbers link the
// two encodings: a syllable's 16-bit code splits into three five-bit numbers, and Rev() maps
// numbers back to letters and codes back to syllable indexes. The converters and form builders
// write through Sink, so a small buffer yields a terminated prefix and the returned length
// excludes the terminator. Analysis code feeds KOREAN_KS2MYCODE output to the form builders, since
// these read letters and not EUC-KR.
constexpr char kLetters[] = "123456789ABCDEFGHIJKLMNOPQRSTUabcdefghijklmnopqrstu";
// Johab numbers per consonant letter; 0 where the letter cannot stand there.
constexpr uint8_t kInitialNum[30] = {2, 3, 0, 4,  0, 0,  5,  6,  7,  0,  0,  0,  0,  0,  0,
                                     0, 8, 9, 10, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// The zeros belong to '8', 'J' and 'P', which cannot close a syllable; KOREAN_MYCODE2KS tests for
// them and starts a new syllable instead.
constexpr uint8_t kFinalNum[30] = {2,  3,  4,  5, 6,  7,  8,  0,  9,  10, 11, 12, 13, 14, 15,
                                   16, 17, 19, 0, 20, 21, 22, 23, 24, 0,  25, 26, 27, 28, 29};
constexpr uint8_t kVowelNum[21] = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                   18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
// Johab fill numbers for an absent part: 1 in the initial and final fields, 2 in the vowel field.
// They differ from 0, which means "unset" in Composer and "not allowed" in the tables above.
constexpr int kNone = 1, kNoVowel = 2;

// These bytes open and close a span that both converters copy through untouched, so letters inside
// it are not converted.
bool IsEscape(uint8_t b) { return b == 0x0B || b == 0x0C || b == 0x16; }

struct Reverse {
  std::array<char, 32> initial{}, vowel{}, final{};
  // A full 32768-entry table makes composing a single lookup; the index is valid only because
  // Johab Hangul codes have the top bit set.
  std::array<int16_t, 32768> syllable{};  // Johab code - 0x8000 -> syllable index, -1 none
  Reverse() {
    for (int k = 0; k < 30; ++k) {
      if (kInitialNum[k]) initial[kInitialNum[k]] = kLetters[k];
      if (kFinalNum[k]) final[kFinalNum[k]] = kLetters[k];
    }
    for (int k = 0; k < 21; ++k) vowel[kVowelNum[k]] = kLetters[30 + k];
    syllable.fill(-1);
    for (int k = 0; k < kSyllableCount; ++k) syllable[kSyllableJohab[k] - 0x8000] = int16_t(k);
  }
};

// Built on first use and constant afterwards, so callers can keep the reference.
const Reverse& Rev() {
  static const Reverse r;
  return r;
}

// Bounded writer: keeps one byte for the terminator, refuses partial characters.
struct Sink {
  char* dst;
  int cap;
  int n = 0;
  bool full = false;
  bool Put(const char* p, int len) {
    // Once one write is refused, later ones are too, even if shorter, so the output stays a
    // gapless prefix of the full result.
    if (full || n + len >= cap) return !(full = true);
    memcpy(dst + n, p, size_t(len));
    n += len;
    return true;
  }
  bool Put(char c) { return Put(&c, 1); }
};

}  // namespace

// The index follows the order of kLetters and of the EUC-KR letter row 0xA4, so 0xA1 + index is
// the trail byte. Values 0 to 29 are consonants and 30 to 50 vowels; -1 means no letter.
int LetterIndex(char c) {
  if (c >= '1' && c <= '9') return c - '1';
  if (c >= 'A' && c <= 'U') return 9 + c - 'A';
  if (c >= 'a' && c <= 'u') return 30 + c - 'a';
  return -1;
}

// Reduces a final consonant or cluster to the one that represents its group, for example 'S' to
// '7' and 'C' to '9'. Other characters, including 'H' and 'N', come back unchanged.
char NeutralFinal(char c) {
  switch (c) {
    case '1':
    case '2':
    case '3':
    case 'R':
      return '1';
    case '4':
    case '5':
    case '6':
      return '4';
    case '7':
    case 'L':
    case 'M':
    case 'O':
    case 'Q':
    case 'S':
    case 'U':
      return '7';
    case '9':
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
      return '9';
    case 'I':
    case 'K':
    case 'T':
      return 'I';
    default:
      return c;
  }
}

// Position 1 selects the initial form and other values the final form, but voiced wins over
// position where a voiced name exists. Consonant clusters such as '3' and characters that are not
// letters give nullptr, so callers must check.
const char* PhoneName(char letter, int position, bool voiced) {
  switch (letter) {
    case '1':
      return voiced ? "g" : position == 1 ? "k" : "kq";
    case '2':
      return "kk";
    case '4':
      return position == 1 ? "n" : "nn";
    case '7':
      return voiced ? "d" : position == 1 ? "t" : "tq";
    case '8':
      return "tt";
    case '9':
      return position == 1 ? "l" : "lx";
    case 'H':
      return position == 1 ? "m" : "mx";
    case 'I':
      return voiced ? "b" : position == 1 ? "p" : "pq";
    case 'J':
      return "pp";
    case 'L':
      return "s";
    case 'M':
      return "ss";
    case 'N':
      return "nx";
    case 'O':
      return voiced ? "zh" : "z";
    case 'P':
      return "zz";
    case 'Q':
      return "ch";
    case 'R':
      return "kh";
    case 'S':
      return "th";
    case 'T':
      return "ph";
    case 'U':
      return voiced ? "hi" : "hh";
    default:
      break;
  }
  static const char* const kVowelPhones[21] = {"aa", "eh", "ja", "jh", "ax", "ey", "jx",
                                               "je", "ow", "wa", "wh", "we", "jo", "uw",
                                               "wx", "we", "ui", "ju", "ww", "wi", "iy"};
  const int k = LetterIndex(letter);
  return k >= 30 ? kVowelPhones[k - 30] : nullptr;
}

std::string ToLetters(const std::string& euc) {
  // Two bytes become at most three letters and one byte stays one, so 3/2 of the size plus slack
  // holds the result and its terminator.
  std::string out(euc.size() * 3 / 2 + 4, '\0');
  const int n = KOREAN_KS2MYCODE(euc.c_str(), out.data(), int(out.size()));
  out.resize(size_t(n));
  return out;
}

std::string FromLetters(const std::string& letters) {
  std::string out(letters.size() * 2 + 4, '\0');
  const int n = KOREAN_MYCODE2KS(letters.c_str(), out.data(), int(out.size()));
  out.resize(size_t(n));
  return out;
}

}  // namespace korean

using korean::IsConsonantLetter;
using korean::IsVowelLetter;
using korean::LetterIndex;

int KOREAN_KS2MYCODE(const char* src, char* dst, int dstSize) {
  if (dst == nullptr || dstSize <= 0) return 0;
  korean::Sink out{dst, dstSize};
  const uint8_t* s = reinterpret_cast<const uint8_t*>(src != nullptr ? src : "");
  while (*s != 0 && !out.full) {
    const uint8_t b = *s;
    if (korean::IsEscape(b)) {
      out.Put(char(*s++));
      while (*s != 0 && !korean::IsEscape(*s) && out.Put(char(*s))) ++s;
      if (*s != 0 && korean::IsEscape(*s) && out.Put(char(*s))) ++s;
      continue;
    }
    if (b <= 0x7E) {
      out.Put(char(b));
      ++s;
      continue;
    }
    // A lead byte with nothing after it is dropped; reading on would step past the terminator.
    if (s[1] == 0) break;
    const uint8_t lead = s[0], trail = s[1];
    s += 2;
    if (lead == 0xA4 && trail >= 0xA1 && trail <= 0xD3) {
      out.Put(korean::kLetters[trail - 0xA1]);
    } else if (lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1 && trail <= 0xFE) {
      // The range check above keeps the index within the table: lead 0xC8 with trail 0xFE gives 24
      // * 94 + 93 = 2349, the last entry. A code of 0x8861 splits into 2, 3 and 1, which gives
      // "1a" with no final letter.
      const uint16_t code = korean::kSyllableJohab[(lead - 0xB0) * 94 + trail - 0xA1];
      const auto& r = korean::Rev();
      char part[3];
      int len = 0;
      part[len++] = r.initial[(code >> 10) & 31];
      part[len++] = r.vowel[(code >> 5) & 31];
      if ((code & 31) != korean::kNone) part[len++] = r.final[code & 31];
      // Written in one call so that a full buffer never ends in half a syllable.
      out.Put(part, len);
    } else {
      // The marker contains no letter code, so the character it replaces cannot be restored by
      // KOREAN_MYCODE2KS.
      out.Put("\xFF\xFF\xFF", 3);
    }
  }
  dst[out.n] = '\0';
  return out.n;
}

namespace {

// Collects the parts of one syllable until the next letter shows where it ends. Close empties it
// before writing, so the caller can read the same character again against a fresh state.
struct Composer {
  korean::Sink& out;
  int ini = 0, vow = 0, fin = 0;  // Johab numbers; 0 unset
  char finLetter = 0;
  bool Pending() const { return ini || vow || fin; }
  void PutLetterOf(int num, bool vowel, bool isFinal) {
    const auto& r = korean::Rev();
    const char c = vowel ? r.vowel[num] : isFinal ? r.final[num] : r.initial[num];
    const int k = LetterIndex(c);
    if (k < 0) return;
    const char bytes[2] = {char(0xA4), char(0xA1 + k)};
    out.Put(bytes, 2);
  }
  bool PutSyllable(int i, int v, int f) {
    const int code = 0x8000 + i * 1024 + v * 32 + f;
    // Only the 2350 tabled syllables can be written; other combinations return false and Close
    // falls back. Index 100 becomes 0xB1 0xA7, as 100 is 1 * 94 + 6.
    const int k = code < 0x10000 ? korean::Rev().syllable[code - 0x8000] : -1;
    if (k < 0) return false;
    const char bytes[2] = {char(0xB0 + k / 94), char(0xA1 + k % 94)};
    out.Put(bytes, 2);
    return true;
  }
  // Writes the pending syllable. Returns the consonant letter to read again as the next
  // initial, or 0.
  char Close(bool escapeFollows) {
    const int i = ini ? ini : korean::kNone, v = vow ? vow : korean::kNoVowel,
              f = fin ? fin : korean::kNone;
    const char letter = finLetter;
    ini = vow = fin = 0;
    finLetter = 0;
    if (PutSyllable(i, v, f)) return 0;
    // The syllable exists without its final, so that much is written. The final then becomes a
    // separate letter if an escape or the end follows, else it goes back to the caller.
    if (f != korean::kNone && PutSyllable(i, v, korean::kNone)) {
      if (escapeFollows) {
        PutLetterOf(f, false, true);
        return 0;
      }
      return letter;
    }
    // Not even the part without the final is a syllable, as with a lone consonant or vowel, so
    // each part present is written as a two-byte letter.
    if (i != korean::kNone) PutLetterOf(i, false, false);
    if (v != korean::kNoVowel) PutLetterOf(v, true, false);
    if (f != korean::kNone) PutLetterOf(f, false, true);
    return 0;
  }
};

}  // namespace

// Rebuilds syllables with one character of lookahead. Branches that close a syllable without
// calling advance() leave the current character to be read again; this ends because Close has
// cleared the pending parts.
int KOREAN_MYCODE2KS(const char* src, char* dst, int dstSize) {
  if (dst == nullptr || dstSize <= 0) return 0;
  korean::Sink out{dst, dstSize};
  Composer comp{out};
  const uint8_t* s = reinterpret_cast<const uint8_t*>(src != nullptr ? src : "");
  char again = 0;  // a letter read again before the source continues
  while ((again != 0 || *s != 0) && !out.full) {
    const char c = again != 0 ? again : char(*s);
    const bool fromSource = again == 0;
    auto advance = [&] {
      if (fromSource)
        ++s;
      else
        again = 0;
    };
    // When a letter is being read again, s has already moved past it, so the following character
    // is *s and not s[1].
    const uint8_t next = fromSource ? s[1] : *s;
    if (korean::IsEscape(uint8_t(c))) {
      if (comp.Pending()) {
        again = comp.Close(true);
        if (again) continue;
      }
      out.Put(c);
      advance();
      while (*s != 0 && !korean::IsEscape(*s) && out.Put(char(*s))) ++s;
      if (*s != 0 && out.Put(char(*s))) ++s;
      continue;
    }
    const int k = LetterIndex(c);
    if (k >= 0 && k < 30) {
      if (!comp.Pending()) {
        if (korean::kInitialNum[k]) {
          comp.ini = korean::kInitialNum[k];
        } else {
          // A cluster such as '3' cannot begin a syllable, so it passes through the final slot
          // alone and comes out as a single letter.
          comp.fin = korean::kFinalNum[k];
          comp.finLetter = c;
          comp.Close(true);
        }
        advance();
      } else if (comp.vow == 0) {
        comp.Close(false);  // initial alone; read c again
      } else if (IsVowelLetter(char(next)) || korean::kFinalNum[k] == 0) {
        const char rest = comp.Close(false);
        if (rest) {
          again = rest;
          continue;
        }
      } else {
        comp.fin = korean::kFinalNum[k];
        comp.finLetter = c;
        // Must come before Close, whose argument looks at the character after the final.
        advance();
        const char rest = comp.Close(korean::IsEscape(*s) || *s == 0);
        if (rest) again = rest;
      }
      continue;
    }
    if (k >= 30) {
      if (comp.vow != 0) {
        comp.Close(false);
        continue;
      }
      comp.vow = korean::kVowelNum[k - 30];
      advance();
      continue;
    }
    if (comp.Pending()) {
      const char rest = comp.Close(false);
      if (rest) {
        // the final moves on as the next initial of nothing: write it as a letter
        comp.ini = 0;
        const int r = LetterIndex(rest);
        const char bytes[2] = {char(0xA4), char(0xA1 + r)};
        out.Put(bytes, 2);
      }
      continue;
    }
    out.Put(c);
    advance();
  }
  if (comp.Pending() && !out.full) {
    const char rest = comp.Close(true);
    (void)rest;
  }
  dst[out.n] = '\0';
  return out.n;
}

namespace {

bool Sevenfinal(char c) {
  return c == '1' || c == '4' || c == '7' || c == '9' || c == 'H' || c == 'I';
}

}  // namespace

// Lays spelling letters out in threes, with '_' for an empty slot. A consonant after a vowel is a
// final unless a vowel follows it: "1a41a" becomes "1a41a_", and "1ab" becomes "1a__b_".
int KOREAN_MakeCanonicalGraphForm(const char* letters, char* form, int formSize) {
  if (form == nullptr || formSize <= 0) return 0;
  korean::Sink out{form, formSize};
  enum { kExpect, kAfterInitial, kAfterVowel } state = kExpect;
  for (const char* p = letters != nullptr ? letters : ""; *p != 0 && !out.full; ++p) {
    const char c = *p;
    const bool vowel = IsVowelLetter(c), blank = c == ' ';
    if (state == kExpect) {
      if (blank)
        out.Put(' ');
      else if (vowel) {
        out.Put("_", 1);
        out.Put(c);
        state = kAfterVowel;
      } else if (IsConsonantLetter(c)) {
        out.Put(c);
        state = kAfterInitial;
      }
    } else if (state == kAfterInitial) {
      if (!blank) {
        out.Put(c);
        state = kAfterVowel;
      }
    } else {
      if (blank) {
        out.Put("_ ", 2);
        state = kExpect;
      } else if (vowel) {
        out.Put("__", 2);
        out.Put(c);
      } else if (IsConsonantLetter(c) && IsVowelLetter(p[1])) {
        out.Put("_", 1);
        out.Put(c);
        state = kAfterInitial;
      } else if (IsConsonantLetter(c)) {
        out.Put(c);
        state = kExpect;
      }
    }
  }
  if (state == kAfterInitial)
    out.Put("__", 2);
  else if (state == kAfterVowel)
    out.Put("_", 1);
  form[out.n] = '\0';
  return out.n;
}

// Differs from the graph form in allowing only seven finals and in giving a consonant without a
// vowel the vowel 's', so "1aL" becomes "1a_Ls_". BuildRecords divides slot positions by three to
// number syllables, so each syllable must fill exactly three slots.
int KOREAN_MakeCanonicalPhoneForm(const char* letters, char* form, int formSize) {
  if (form == nullptr || formSize <= 0) return 0;
  korean::Sink out{form, formSize};
  enum { kExpect, kAfterInitial, kAfterVowel } state = kExpect;
  for (const char* p = letters != nullptr ? letters : ""; *p != 0 && !out.full; ++p) {
    const char c = *p;
    const bool vowel = IsVowelLetter(c), blank = c == ' ', cons = IsConsonantLetter(c);
    if (state == kExpect) {
      if (blank)
        out.Put(' ');
      else if (vowel) {
        out.Put("_", 1);
        out.Put(c);
        state = kAfterVowel;
      } else if (c == 'N') {
      } else if (cons) {
        out.Put(c);
        state = kAfterInitial;
      }
    } else if (state == kAfterInitial) {
      if (blank) {
        out.Put("s_ ", 3);
        state = kExpect;
      } else if (vowel) {
        out.Put(c);
        state = kAfterVowel;
      } else if (cons && (Sevenfinal(c) || c == 'N')) {
        out.Put('s');
        out.Put(c);
        state = kExpect;
      } else if (cons) {
        // The state stays kAfterInitial because the new consonant is itself an initial still
        // waiting for a vowel: "LQa" becomes "Ls_Qa_".
        out.Put("s_", 2);
        out.Put(c);
      }
    } else {
      if (blank) {
        out.Put("_ ", 2);
        state = kExpect;
      } else if (vowel) {
        out.Put("__", 2);
        out.Put(c);
      } else if (c == 'N' || (Sevenfinal(c) && !IsVowelLetter(p[1]))) {
        out.Put(c);
        state = kExpect;
      } else if (cons) {
        out.Put("_", 1);
        out.Put(c);
        state = kAfterInitial;
      }
    }
  }
  if (state == kAfterInitial)
    out.Put("s_", 2);
  else if (state == kAfterVowel)
    out.Put("_", 1);
  form[out.n] = '\0';
  return out.n;
}
