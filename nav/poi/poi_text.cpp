// Stored names of the map, route and guidance data, decoded through the system library's
// dictionary: GBK characters of the current script, or the English form built from the syllables.
#include <cstring>

#include "nav_modules.h"
#include "poi_decode.h"
#include "poi_params.h"
#include "sys_param.h"

namespace {

constexpr uint8_t kLangEnglish = 1;
constexpr uint8_t kLangTraditional = 2;

}  // namespace

int POI_GetTextByIndex(const unsigned char* indices, int count, char* text, int maxBytes) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState <= 0 || indices == nullptr || text == nullptr || count <= 0 || maxBytes <= 1)
    return 0;
  p.pusCurChars = g_kqNEGlobal.cLanguage == kLangTraditional ? p.pusTradChars : p.pusSimpChars;
  // The indices come as bytes of any alignment; a name is never long, so cap the copy.
  constexpr int kMaxUnits = 256;
  uint16_t units[kMaxUnits];
  const int n = count > kMaxUnits ? kMaxUnits : count;
  std::memcpy(units, indices, 2u * static_cast<size_t>(n));
  const kqnav::poi::Dict d = kqnav::poi::DictOf(p);
  if (g_kqNEGlobal.cLanguage == kLangEnglish) {
    return kqnav::poi::DecodeEnglish(d, units, n, reinterpret_cast<unsigned char*>(text), maxBytes);
  }
  // Whole two-byte characters within capacity - 1 bytes.
  uint16_t chars[kMaxUnits];
  const int room = (maxBytes - 1) / 2 > kMaxUnits ? kMaxUnits : (maxBytes - 1) / 2;
  const int c = kqnav::poi::DecodeChars(d, units, n, chars, room + 1);
  std::memcpy(text, chars, 2u * static_cast<size_t>(c));
  return 2 * c;
}

int POI_FreeAllPOI(int what) {
  if (what != 1) return 0;
  PUSER_AreaMemFree();
  return KQPF_AreaMemFree();
}
