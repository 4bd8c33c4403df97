// Keywords and match strings as Java hands them to the POI facade, through every search type and
// the predictive words (input layout in poi_keyword_fuzz.h). For each input both libraries open
// on the sample library (the system one with a keyword index for the city of Beijing, the user
// one under the user root), the engine settings the request names are set, the predictive words,
// the search and the match mask run as the application's calls reach them, and the libraries
// close.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jvq_poi_api.h"
#include "nav_modules.h"
#include "poi_fixture.h"
#include "poi_idx_writer.h"
#include "poi_keyword_fuzz.h"
#include "poi_params.h"
#include "poi_search.h"
#include "pub_path.h"
#include "sys_param.h"
#include "kq/fuzz_dir.h"

namespace {

namespace pf = kqnav::poifixture;
using namespace poikeyfuzz;

struct Roots {
  std::string poi, user;
};

const Roots& LibraryRoots() {
  static const Roots roots = [] {
    const std::string base = kq::fuzz::WorkDir("kartova_poi_keyword_fuzz") + "/";
    Roots r{base + "poi/", base + "user/"};
    const pf::Library lib = pf::SampleLibrary(0);
    const pf::Area& beijing = lib.provinces[0].children[0];
    if (!pf::WriteLibrary(r.poi, lib) || !pf::WriteUserLibrary(r.user, lib) ||
        !pf::WriteKeyIndex(r.poi + "china/allpoi.idx", {pf::IndexCity(lib, beijing, 110100)}))
      abort();
    g_chSlash = '/';
    return r;
  }();
  return roots;
}

void CheckText(const char* text, size_t size) {
  if (strnlen(text, size) >= size) abort();
}

int Hits(POI* list, int count) {
  if (count < 0 || count > KQPF_MAX_POI || (count > 0 && list == nullptr)) abort();
  for (int i = 0; i < count; ++i) {
    CheckText(list[i].szName, sizeof list[i].szName);
    CheckText(list[i].szAddr, sizeof list[i].szAddr);
    CheckText(list[i].szTel, sizeof list[i].szTel);
    CheckText(list[i].szTown, sizeof list[i].szTown);
  }
  return 0;
}

void Words(int16_t type, int16_t cls, int32_t area, const char* key) {
  int32_t count = 0;
  LWORD* list = nullptr;
  if (JVQ_GetTarvishWord(TARVISHCONDITION{type, cls, area, key}, &count, &list) > 0 &&
      (count < 0 || (count > 0 && list == nullptr)))
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Roots& roots = LibraryRoots();
  if (size < kHead) return 0;
  // The keyword as the binding passes it: the array's bytes with a zero after them.
  const std::string rest(reinterpret_cast<const char*>(data + kHead), size - kHead);
  const std::string key = rest.c_str();
  const std::string name = key.size() < rest.size() ? rest.substr(key.size() + 1) : std::string();
  const uint8_t request = data[0];
  const int type = request & kTypeMask;
  const bool initials = (request & kInitials) != 0;
  const int16_t cls = kClasses[data[1] % Count(kClasses)];
  const int32_t area = kAreas[(data[2] & 63) % Count(kAreas)];
  const Point at = kPoints[(data[3] >> 2 & 7) % Count(kPoints)];

  g_kqNEGlobal.cMemMode = (request & kSmallMemory) != 0 ? 1 : 0;
  g_kqNEGlobal.cLanguage = static_cast<char>((request >> kLanguageShift) % 3);
  if (POI_Initialize(roots.poi.c_str(), roots.user.c_str()) > 0) {
    JVQ_SetSearchFlag(kUserModes[data[2] >> 6]);
    const int16_t wordType = initials || type == 2 ? 2 : 0;
    if (type == kPredictiveOnly || (request & kWordsFirst) != 0)
      Words(wordType, cls, area, key.c_str());
    if (type != kPredictiveOnly) {
      SEARCHCONDITION c{};
      c.nSearchType = static_cast<int16_t>(type);
      c.nClassType = cls;
      c.lAdminCode = area;
      c.lAroundRange = kRadii[data[3] >> 5 & 3];
      c.lRoadId = type == 5 ? data[3] & 3 : (initials ? 2 : 0);
      c.lLon = at.lon;
      c.lLat = at.lat;
      c.szKeyWord = key.c_str();
      JVQ_SearchPOI(c, Hits);
    }
    int32_t mask = 0;
    JVQ_GetMatchInfo(wordType, key.c_str(), name.c_str(), &mask);
  }
  POI_Final();
  return 0;
}
