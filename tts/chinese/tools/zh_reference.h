// The word readings the Mandarin front end is checked against, as an outside reference gives
// them (tools/gen_zh_reference.py), and the toneless codes the checks compare.
#pragma once

#include <string>
#include <vector>

namespace zhref {

// One text and its reference reading: toneless reading codes, blank-separated ("qig kao zuo").
struct ReferenceRow {
  const char* group;  // "prompts", "camera", "map", "named", "listener" or "frequent"
  const char* text;   // GBK
  const char* codes;
};
extern const ReferenceRow kReferenceRows[];
extern const int kReferenceRowCount;

// The row of a GBK text, null when the table has none.
const ReferenceRow* FindReference(const std::string& gbk);

// One spelling of a toneless reading code where the reading names have two: "ii" for the vowel
// of zhi and zi ("oih" and "ziz" give "oii" and "zii"), the u-row after j, q and x ("jvv" gives
// "juu").
std::string Canonical(const std::string& code);

// Toneless codes of a run of phones in text order (initials and toned or toneless finals, as the
// split readings or the context labels carry them), pauses left out.
std::string CodesOfPhones(const std::vector<std::string>& phones);

}  // namespace zhref
