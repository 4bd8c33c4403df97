// Decoders of stored names for both POI libraries: GBK characters, character and syllable
// numbers, initials, address initials and the English form; character numbers from GBK text;
// the road names of a loaded road block. Every decoder is bounded by its caller's capacity.
#include "poi_decode.h"

#include <cstring>

#include "poi_search.h"

namespace kqnav::poi {
namespace {

// Turns stored names into text, numbers, initials or a Latin-letter form, and text back into
// character numbers. A stored unit is a 1-based number: up to the count of characters it is a
// single character, above that a word of up to six. Walk expands units into character and syllable
// pairs, and the 16-bit and initials decoders only supply what to write; DecodeEnglish, whose
// output varies in width, expands by itself. The KQPF and PUSER functions run the same decoders
// over their own library's dictionary, and the road functions first fetch a name from the loaded
// block.
constexpr int kWordChars = 6;

bool CharValid(const Dict& d, uint32_t c) { return c >= 1 && c <= static_cast<uint32_t>(d.chars); }

// Word i - C of the unit's zero-based number i, null when outside the word table.
const POIWORDINFO* WordOf(const Dict& d, uint32_t i) {
  // The subtraction is unsigned, so a number below the character count wraps to a huge value and
  // fails the range test. With 3000 characters, 3005 is word 5 and 2999 is refused.
  const uint32_t w = i - static_cast<uint32_t>(d.chars);
  if (d.wordList == nullptr || d.words <= 0 || w >= static_cast<uint32_t>(d.words)) return nullptr;
  return &d.wordList[w];
}

// ucLen counts bytes, two a character; 14 would be 7 characters and is held to 6.
int WordLen(const POIWORDINFO& w) {
  const int n = w.ucLen / 2;
  return n > kWordChars ? kWordChars : n;
}

// Syllable numbers index the table directly, with 0 meaning none, so the table needs spells + 1
// entries. An entry without letters counts as none too.
const POISPELLINFO* SpellOf(const Dict& d, uint32_t s) {
  if (s == 0 || d.spellList == nullptr || s > static_cast<uint32_t>(d.spells)) return nullptr;
  const POISPELLINFO& sp = d.spellList[s];
  return sp.ucLen == 0 ? nullptr : &sp;
}

// Zero-based character number of a unit when it is a single character, else -1.
int64_t SingleOf(const Dict& d, uint16_t u) {
  // Unit 0 wraps to 65535 instead of passing as the first character.
  const uint32_t i = static_cast<uint16_t>(u - 1);
  return i < static_cast<uint32_t>(d.chars) ? int64_t{i} : -1;
}

// Calls put(char number, syllable number) for each character of the units; a word's characters
// are offered together: fits(len) says whether they all fit, else the decoding stops.
template <class Fits, class Put>
void Walk(const Dict& d, const uint16_t* units, int count, Fits fits, Put put) {
  if (units == nullptr || d.cur == nullptr) return;
  for (int k = 0; k < count; ++k) {
    const int64_t c = SingleOf(d, units[k]);
    if (c >= 0) {
      if (!fits(1)) return;
      put(static_cast<uint32_t>(c + 1), d.charSpell == nullptr ? 0u : d.charSpell[c]);
      continue;
    }
    const POIWORDINFO* w = WordOf(d, static_cast<uint16_t>(units[k] - 1));
    // An unknown unit is skipped, while one that does not fit ends the walk.
    if (w == nullptr) continue;
    const int len = WordLen(*w);
    // The valid characters are counted first, so a word is offered whole; invalid numbers inside
    // it are left out of both count and output.
    int valid = 0;
    for (int j = 0; j < len; ++j) valid += CharValid(d, w->ausChars[j]) ? 1 : 0;
    if (!fits(valid)) return;
    for (int j = 0; j < len; ++j) {
      if (CharValid(d, w->ausChars[j])) put(w->ausChars[j], w->ausSpells[j]);
    }
  }
}

template <class Out, class Make>
int DecodeU16(const Dict& d, const uint16_t* units, int count, Out* out, int cap, Make make) {
  // One slot of cap stays free, but no terminator is written; callers go by the returned count.
  // With cap 65 and 63 written, a 3-character word ends the decoding at 63.
  if (out == nullptr || cap <= 1) return 0;
  int n = 0;
  Walk(
      d, units, count, [&](int len) { return n + len <= cap - 1; },
      [&](uint32_t c, uint32_t s) { out[n++] = make(c, s); });
  return n;
}

void PutGbk(unsigned char* out, int& n, uint16_t code) {
  std::memcpy(out + n, &code, 2);
  n += 2;
}

void PutLetters(unsigned char* out, int& n, int cap, const POISPELLINFO& s) {
  // Cuts the letters so that one byte stays free: with cap 10 and 7 written, 5 letters become 2.
  int k = s.ucLen > 11 ? 11 : s.ucLen;
  if (n + k >= cap) k = cap - n - 1;
  if (k <= 0) return;
  std::memcpy(out + n, s.szLetters, static_cast<size_t>(k));
  n += k;
}

}  // namespace

int DecodeChars(const Dict& d, const uint16_t* units, int count, uint16_t* out, int cap) {
  return DecodeU16(d, units, count, out, cap, [&](uint32_t c, uint32_t) { return d.cur[c - 1]; });
}

int DecodeCharNumbers(const Dict& d, const uint16_t* units, int count, uint16_t* out, int cap) {
  return DecodeU16(d, units, count, out, cap,
                   [](uint32_t c, uint32_t) { return static_cast<uint16_t>(c); });
}

int DecodeSpellNumbers(const Dict& d, const uint16_t* units, int count, uint16_t* out, int cap) {
  return DecodeU16(d, units, count, out, cap,
                   [](uint32_t, uint32_t s) { return static_cast<uint16_t>(s); });
}

int DecodeInitials(const Dict& d, const uint16_t* units, int count, char* out, int cap,
                   bool digits) {
  if (out == nullptr || cap <= 1) return 0;
  int n = 0;
  // One byte a character: a word may be cut between its characters.
  Walk(
      d, units, count, [](int) { return true; },
      [&](uint32_t c, uint32_t s) {
        if (n >= cap - 1) return;
        const uint16_t code = d.cur[c - 1];
        if (digits && FullWidthDigit(code)) {
          // The digit sits in the high byte as read: full-width 5 is bytes A3 B5, read as 0xB5A3,
          // and 0xB5 - 0x80 is 0x35, ASCII 5.
          out[n++] = static_cast<char>((code >> 8) - 0x80);
          return;
        }
        const POISPELLINFO* sp = SpellOf(d, s);
        // A character without a syllable still takes a slot, so positions in the result match
        // characters. The result may hold zero bytes and must be used with its length, not as a C
        // string.
        out[n++] = sp == nullptr ? '\0' : sp->szLetters[0];
      });
  return n;
}

int DecodeEnglish(const Dict& d, const uint16_t* units, int count, unsigned char* out, int cap) {
  if (d.cur == nullptr || d.charSpell == nullptr || units == nullptr || out == nullptr) return 0;
  int n = 0;
  // Leaves room for a two-byte character and one spare byte, which PutGbk relies on since it
  // checks nothing.
  for (int k = 0; k < count && n + 2 < cap; ++k) {
    const int64_t c = SingleOf(d, units[k]);
    if (c >= 0) {
      const uint16_t code = d.cur[c];
      const POISPELLINFO* s = SpellOf(d, d.charSpell[c]);
      if (s == nullptr) {
        PutGbk(out, n, code);
      } else if (s->ucLen == 1) {
        // A digit stays in its two-byte form; a lower-case letter gets 32 added, turning A (65)
        // into a (97).
        if (FullWidthDigit(code)) {
          PutGbk(out, n, code);
        } else {
          out[n++] = static_cast<unsigned char>(s->szLetters[0] + (FullWidthLower(code) ? 32 : 0));
        }
      } else {
        PutLetters(out, n, cap, *s);
      }
      continue;
    }
    const POIWORDINFO* w = WordOf(d, static_cast<uint16_t>(units[k] - 1));
    if (w == nullptr) continue;
    const int len = WordLen(*w);
    for (int j = 0; j < len && n + 2 < cap; ++j) {
      if (!CharValid(d, w->ausChars[j])) continue;
      // Inside a word the syllable comes from the word entry, not from charSpell, so the same
      // character can read differently in different words.
      const POISPELLINFO* s = SpellOf(d, w->ausSpells[j]);
      if (s == nullptr) {
        PutGbk(out, n, d.cur[w->ausChars[j] - 1]);
      } else {
        PutLetters(out, n, cap, *s);
      }
    }
  }
  return n;
}

// out must hold count numbers. The first unknown character gets 0 and ends the run, so a result
// below count tells where it stopped; later slots keep their old content.
int CharNumbers(const Dict& d, const uint16_t* chars, int count, uint16_t* out) {
  if (chars == nullptr || out == nullptr || d.cur == nullptr) return 0;
  for (int i = 0; i < count; ++i) {
    int k = 0;
    while (k < d.chars && d.cur[k] != chars[i]) ++k;
    if (k >= d.chars) {
      out[i] = 0;
      return i;
    }
    out[i] = static_cast<uint16_t>(k + 1);
  }
  return count;
}

}  // namespace kqnav::poi

namespace {

using kqnav::poi::Dict;
using kqnav::poi::DictOf;

Dict Sys() { return DictOf(g_stPoiParams); }
Dict User() { return DictOf(g_stUserParams); }

// Name units of road n (1-based) of the loaded road block copied into `u` (32 units); null when
// it has none or its name lies outside the names.
const uint16_t* RoadUnits(int32_t road, int* len, uint16_t* u) {
  int32_t off = 0;
  *len = KQPF_GetRoadTxtOff(road, &off);
  const POIPARAMS& p = g_stPoiParams;
  // Names end where the crossings begin, so one reaching past iCrossOff is refused. The length is
  // at most 31 units, which fits the caller's 32.
  if (*len <= 0 || p.pDataBuf == nullptr || int64_t{off} + 2 * *len > p.iCrossOff) return nullptr;
  std::memcpy(u, p.pDataBuf + off, 2u * static_cast<size_t>(*len));
  return u;
}

}  // namespace

int KQPF_GetTxtByBuf(const uint16_t* units, int count, uint16_t* out, int cap) {
  return kqnav::poi::DecodeChars(Sys(), units, count, out, cap);
}
int KQPF_GetTxtIdxByBuf(const uint16_t* units, int count, uint16_t* out, int cap) {
  return kqnav::poi::DecodeCharNumbers(Sys(), units, count, out, cap);
}
int KQPF_GetSpIdxByBuf(const uint16_t* units, int count, uint16_t* out, int cap) {
  return kqnav::poi::DecodeSpellNumbers(Sys(), units, count, out, cap);
}
int KQPF_GetSpellByBuf(const uint16_t* units, int count, char* out, int cap) {
  return kqnav::poi::DecodeInitials(Sys(), units, count, out, cap, false);
}
int KQPF_ADDR_GetSpellByBuf(const uint16_t* units, int count, char* out, int cap) {
  return kqnav::poi::DecodeInitials(Sys(), units, count, out, cap, true);
}
int KQPF_GetEnglishByBuf(const uint16_t* units, int count, unsigned char* out, int cap) {
  return kqnav::poi::DecodeEnglish(Sys(), units, count, out, cap);
}
int KQPF_GetIndexByTxt(const uint16_t* chars, int count, uint16_t* out) {
  return kqnav::poi::CharNumbers(Sys(), chars, count, out);
}

int PUSER_GetTxtByBuf(const uint16_t* units, int count, uint16_t* out, int cap) {
  return kqnav::poi::DecodeChars(User(), units, count, out, cap);
}
int PUSER_GetTxtIdxByBuf(const uint16_t* units, int count, uint16_t* out, int cap) {
  return kqnav::poi::DecodeCharNumbers(User(), units, count, out, cap);
}
int PUSER_GetSpIdxByBuf(const uint16_t* units, int count, uint16_t* out, int cap) {
  return kqnav::poi::DecodeSpellNumbers(User(), units, count, out, cap);
}
int PUSER_GetSpellByBuf(const uint16_t* units, int count, char* out, int cap) {
  return kqnav::poi::DecodeInitials(User(), units, count, out, cap, false);
}
int PUSER_ADDR_GetSpellByBuf(const uint16_t* units, int count, char* out, int cap) {
  return kqnav::poi::DecodeInitials(User(), units, count, out, cap, true);
}
int PUSER_GetEnglishByBuf(const uint16_t* units, int count, unsigned char* out, int cap) {
  return kqnav::poi::DecodeEnglish(User(), units, count, out, cap);
}
int PUSER_GetIndexByTxt(const uint16_t* chars, int count, uint16_t* out) {
  return kqnav::poi::CharNumbers(User(), chars, count, out);
}

int KQPF_GetRoadTxtOff(int32_t road, int32_t* offset) {
  const POIPARAMS& p = g_stPoiParams;
  if (offset != nullptr) *offset = 0;
  if (road <= 0 || road > p.iRoadNum || p.pusIndex == nullptr) return 0;
  // Names follow each other without stored offsets, so the lengths before this road are added up
  // at 2 bytes a unit: with lengths 3 and 4, road 3 starts at byte 14. The cost grows with the
  // road number; CrossKey keeps a running sum instead.
  int64_t off = 0;
  for (int32_t r = 0; r + 1 < road; ++r) off += 2 * (p.pusIndex[r] & 0x1F);
  if (offset != nullptr) *offset = static_cast<int32_t>(off);
  return p.pusIndex[road - 1] & 0x1F;
}

int KQPF_GetRoadTxtByIdx(int32_t road, uint16_t* out, int cap) {
  int len = 0;
  uint16_t buf[32];
  const uint16_t* u = RoadUnits(road, &len, buf);
  // A missing name yields 0 and leaves out untouched.
  return u == nullptr ? 0 : KQPF_GetTxtByBuf(u, len, out, cap);
}

int KQPF_GetRoadSpellByIdx(int32_t road, char* out, int cap) {
  int len = 0;
  uint16_t buf[32];
  const uint16_t* u = RoadUnits(road, &len, buf);
  return u == nullptr ? 0 : KQPF_GetSpellByBuf(u, len, out, cap);
}

int KQPF_GetRoadEnglishByIdx(int32_t road, char* out, int cap) {
  int len = 0;
  uint16_t buf[32];
  const uint16_t* u = RoadUnits(road, &len, buf);
  return u == nullptr ? 0
                      : KQPF_GetEnglishByBuf(u, len, reinterpret_cast<unsigned char*>(out), cap);
}
