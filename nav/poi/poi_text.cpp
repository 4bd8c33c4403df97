// Decoding of stored names (16-bit text units) against the system library's dictionary:
// GBK characters of the current script, or the English form built from the syllables.
#include <climits>
#include <cstring>

#include "nav_modules.h"
#include "poi_params.h"
#include "sys_param.h"

namespace {

constexpr uint8_t kLangEnglish = 1;
constexpr uint8_t kLangTraditional = 2;
constexpr int kWordChars = 6;

// Character number c (1-based) of the dictionary, or null when out of range.
bool CharValid(const POIPARAMS& p, uint32_t c) { return c >= 1 && c <= static_cast<uint32_t>(p.siCharNum); }

const POIWORDINFO* WordOf(const POIPARAMS& p, uint32_t i) {
  const uint32_t w = i - static_cast<uint32_t>(p.siCharNum);
  if (p.pstWordList == nullptr || w >= static_cast<uint32_t>(p.siWordNum < 0 ? 0 : p.siWordNum)) return nullptr;
  return &p.pstWordList[w];
}

int WordLen(const POIWORDINFO& w) {
  const int n = w.ucLen / 2;
  return n > kWordChars ? kWordChars : n;
}

const POISPELLINFO* SpellOf(const POIPARAMS& p, uint32_t s) {
  if (s == 0 || p.pstSpellList == nullptr || s > static_cast<uint32_t>(p.siSpellNum)) return nullptr;
  const POISPELLINFO& sp = p.pstSpellList[s];
  return sp.ucLen == 0 ? nullptr : &sp;
}

// GBK characters of the units into `out`, at most `room` of them; the number written.
int DecodeChars(const POIPARAMS& p, const uint16_t* units, int count, uint16_t* out, int room) {
  if (p.pusCurChars == nullptr || units == nullptr || out == nullptr) return 0;
  int n = 0;
  for (int k = 0; k < count; ++k) {
    const uint32_t i = static_cast<uint16_t>(units[k] - 1);
    if (i < static_cast<uint32_t>(p.siCharNum)) {
      if (n >= room) break;
      out[n++] = p.pusCurChars[i];
      continue;
    }
    const POIWORDINFO* w = WordOf(p, i);
    if (w == nullptr) continue;
    const int len = WordLen(*w);
    if (n + len > room) break;  // a word is written whole or not at all
    for (int j = 0; j < len; ++j) {
      if (CharValid(p, w->ausChars[j])) out[n++] = p.pusCurChars[w->ausChars[j] - 1];
    }
  }
  return n;
}

void PutGbk(unsigned char* out, int& n, uint16_t code) {
  std::memcpy(out + n, &code, 2);
  n += 2;
}

// Lead byte 0xA3 with a trail byte in [lo, hi]: a full-width digit or letter.
bool FullWidth(uint16_t code, uint8_t lo, uint8_t hi) {
  unsigned char b[2];
  std::memcpy(b, &code, 2);
  return b[0] == 0xA3 && b[1] >= lo && b[1] <= hi;
}

void PutLetters(unsigned char* out, int& n, int cap, const POISPELLINFO& s) {
  int k = s.ucLen > 11 ? 11 : s.ucLen;
  if (n + k >= cap) k = cap - n - 1;
  if (k <= 0) return;
  std::memcpy(out + n, s.szLetters, static_cast<size_t>(k));
  n += k;
}

int DecodeEnglish(const POIPARAMS& p, const uint16_t* units, int count, unsigned char* out, int cap) {
  if (p.pusCurChars == nullptr || p.pusCharSpell == nullptr || units == nullptr || out == nullptr) return 0;
  int n = 0;
  for (int k = 0; k < count && n + 2 < cap; ++k) {
    const uint32_t i = static_cast<uint16_t>(units[k] - 1);
    if (i < static_cast<uint32_t>(p.siCharNum)) {
      const uint16_t code = p.pusCurChars[i];
      const POISPELLINFO* s = SpellOf(p, p.pusCharSpell[i]);
      if (s == nullptr) {
        PutGbk(out, n, code);
      } else if (s->ucLen == 1) {
        if (FullWidth(code, 0xB0, 0xB9)) {
          PutGbk(out, n, code);
        } else {
          out[n++] = static_cast<unsigned char>(s->szLetters[0] + (FullWidth(code, 0xE1, 0xFA) ? 32 : 0));
        }
      } else {
        PutLetters(out, n, cap, *s);
      }
      continue;
    }
    const POIWORDINFO* w = WordOf(p, i);
    if (w == nullptr) continue;
    const int len = WordLen(*w);
    for (int j = 0; j < len && n + 2 < cap; ++j) {
      if (!CharValid(p, w->ausChars[j])) continue;
      const POISPELLINFO* s = SpellOf(p, w->ausSpells[j]);
      if (s == nullptr) {
        PutGbk(out, n, p.pusCurChars[w->ausChars[j] - 1]);
      } else {
        PutLetters(out, n, cap, *s);
      }
    }
  }
  return n;
}

}  // namespace

int KQPF_GetTxtByBuf(const uint16_t* units, int count, uint16_t* out) {
  return DecodeChars(g_stPoiParams, units, count, out, INT_MAX);
}

int KQPF_GetEnglishByBuf(const uint16_t* units, int count, unsigned char* out, int cap) {
  return DecodeEnglish(g_stPoiParams, units, count, out, cap);
}

int POI_GetTextByIndex(const unsigned char* indices, int count, char* text, int maxBytes) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState <= 0 || indices == nullptr || text == nullptr || count <= 0 || maxBytes <= 1) return 0;
  p.pusCurChars = g_kqNEGlobal.cLanguage == kLangTraditional ? p.pusTradChars : p.pusSimpChars;
  // The indices come as bytes of any alignment; a name is never long, so cap the copy.
  constexpr int kMaxUnits = 256;
  uint16_t units[kMaxUnits];
  const int n = count > kMaxUnits ? kMaxUnits : count;
  std::memcpy(units, indices, 2u * static_cast<size_t>(n));
  if (g_kqNEGlobal.cLanguage == kLangEnglish) {
    return DecodeEnglish(p, units, n, reinterpret_cast<unsigned char*>(text), maxBytes);
  }
  // Whole two-byte characters within capacity - 1 bytes.
  uint16_t chars[kMaxUnits];
  const int room = (maxBytes - 1) / 2 > kMaxUnits ? kMaxUnits : (maxBytes - 1) / 2;
  const int c = DecodeChars(p, units, n, chars, room);
  std::memcpy(text, chars, 2u * static_cast<size_t>(c));
  return 2 * c;
}

int POI_FreeAllPOI(int what) {
  if (what != 1) return 0;
  PUSER_AreaMemFree();
  return KQPF_AreaMemFree();
}
