/*
 * Looks up reference readings by exact text and brings readings from phones into the same toneless
 * spelling, so that the two can be compared as strings. CodesOfPhones joins initials to finals and
 * passes each syllable through Canonical.
 */
#include "zh_reference.h"

#include <string.h>

namespace zhref {

const ReferenceRow* FindReference(const std::string& gbk) {
  for (int i = 0; i < kReferenceRowCount; ++i)
    if (gbk == kReferenceRows[i].text) return &kReferenceRows[i];
  return nullptr;
}

std::string Canonical(const std::string& code) {
  // Codes without an initial, such as "er", have two letters and pass unchanged.
  if (code.size() != 3) return code;
  std::string final = code.substr(1);
  if (final == "ih" || final == "iz") final = "ii";
  if (strchr("jqx", code[0]) && final[0] == 'v') {
    static const char* const kRow[][2] = {{"vv", "uu"}, {"ve", "ue"}, {"vb", "uc"}, {"vn", "un"}};
    for (const auto& r : kRow)
      if (final == r[0]) final = r[1];
  }
  return code.substr(0, 1) + final;
}

std::string CodesOfPhones(const std::vector<std::string>& phones) {
  std::string out, initial;
  for (std::string p : phones) {
    // The suffix r of a rhotacised syllable ("r3") is the reference's er.
    if (p.size() == 2 && p[0] == 'r' && p[1] >= '1' && p[1] <= '5') p = "er";
    while (!p.empty() && p.back() >= '0' && p.back() <= '9') p.pop_back();
    // A skipped pause leaves a pending initial in place for the next final.
    if (p.empty() || p.rfind("pau", 0) == 0 || p.rfind("sp", 0) == 0 || p == "sil") continue;
    if (p.size() == 1) {
      initial = p;
      continue;
    }
    // For example "q", "ig1" gives "qig": the one-letter phone waited in `initial` until its final
    // came.
    out += (out.empty() ? "" : " ") + Canonical(initial + p);
    initial.clear();
  }
  return out;
}

}  // namespace zhref
