// Keyword index files as the system library reads them. The input is a whole allpoi.idx placed
// beside a fixed generated library of one city; the library opens (reading the city records), the
// city loads, and the keyword and initials index searches run with and without a class filter. The
// keyword search runs twice, reading the file and with the file mapped as a search maps it, and
// must hand out the same records both ways.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "poi_fixture.h"
#include "poi_io.h"
#include "poi_params.h"
#include "poi_search.h"
#include "pub_path.h"
#include "kq/fuzz_dir.h"

namespace {

namespace pf = kqnav::poifixture;

const std::string& Root() {
  static const std::string root = [] {
    std::string b = kq::fuzz::WorkDir("kartova_poi_idx_fuzz") + "/";
    pf::Library lib = pf::SearchLibrary();
    pf::Area& city = pf::SearchCity(lib);
    for (int i = 0; i < 40; ++i) {
      city.places.push_back(
          pf::PlaceAt(i % 3 ? 101 : 1201, i % 2, 0, 40 * i, 30,
                      {static_cast<uint16_t>(1 + i % 5), 2, static_cast<uint16_t>(3 + i % 2)}));
    }
    if (!pf::WriteLibrary(b, lib)) abort();
    return b;
  }();
  return root;
}

// The records of a search, field by field.
std::vector<std::string>& Got() {
  static std::vector<std::string> got;
  return got;
}
int Keep(POI* list, int n) {
  for (int i = 0; i < n; ++i) {
    const POI& h = list[i];
    Got().push_back(std::string(h.szName, strnlen(h.szName, sizeof h.szName)) + "|" +
                    std::to_string(h.lDistance) + "|" + std::to_string(h.nPOIType) + "|" +
                    std::to_string(h.lLon) + "|" + std::to_string(h.lLat));
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = Root();
  g_chSlash = '/';
  FILE* f = std::fopen((root + "china/allpoi.idx").c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  if (KQPF_InitLibPOI(root.c_str()) > 0) {
    KQPF_LoadCurAreaBuf(pf::kSearchCityCode);
    // Characters 1..3 (GBK B0A1 .. B0A3 in the search dictionary), some repeated, and initials.
    static const char* const kKeys[] = {"\xB0\xA1", "\xB0\xA2\xB0\xA3", "\xB0\xA1\xB0\xA2\xB0\xA3",
                                        "\xB0\xA2\xB0\xA2\xB0\xA3",
                                        "\xB0\xA2\xB0\xA2\xB0\xA2\xB0\xA1"};
    static const char* const kLetters[] = {"A", "B", "AB", "ABC", "bcd"};
    for (int16_t cls : {0, 1200}) {
      SEARCHCONDITION c{};
      c.lAdminCode = pf::kSearchCityCode;
      c.nClassType = cls;
      for (const char* k : kKeys) {
        c.szKeyWord = k;
        Got().clear();
        g_stPoiParams.iPoiNum = 0;
        const int read = KQPF_IDX_SearchOneKeyWord(c, Keep);
        const std::vector<std::string> readRecords = Got();
        Got().clear();
        g_stPoiParams.iPoiNum = 0;
        int mapped = 0;
        {
          const kqnav::poi::MappedScope scope;
          mapped = KQPF_IDX_SearchOneKeyWord(c, Keep);
        }
        if (mapped != read || Got() != readRecords) abort();
        g_stPoiParams.iPoiNum = 0;
        KQPF_IDX_SearchKeyWord(c, nullptr);
        int32_t n = 0;
        LWORD* l = nullptr;
        for (auto* f : {KQPF_IDX_GetOneKeyLWord, KQPF_IDX_GetKeyLWord}) {
          g_stPoiParams.iPrevKeyLen = 0;
          f(TARVISHCONDITION{0, cls, pf::kSearchCityCode, k}, &n, &l);
        }
      }
      c.nSearchType = 2;
      for (const char* k : kLetters) {
        c.szKeyWord = k;
        KQPF_IDX_SearchSpell(c, nullptr);
        int32_t n = 0;
        LWORD* l = nullptr;
        KQPF_IDX_GetSpellLWord(TARVISHCONDITION{2, cls, pf::kSearchCityCode, k}, &n, &l);
      }
    }
  }
  KQPF_RelLibPOI();
  return 0;
}
