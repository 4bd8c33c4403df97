// Seeds of the POI file fuzz target: the sample library and a few variants, each as
// [index length][index file without its mesh index][country place file].
#include <cstdio>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "le_codec.h"
#include "poi_fixture.h"

namespace pf = kqnav::poifixture;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = argv[argc - 1];
  std::vector<pf::Library> libs = {pf::SampleLibrary(0)};
  libs.push_back(libs[0]);
  libs[1].eqPairs.clear();
  libs[1].classes.clear();
  libs.push_back(libs[0]);
  libs[2].provinces[0].children[0].roads.clear();
  // The search library: telephone numbers, addresses with both kinds of digits, a street list.
  pf::Library search = pf::SearchLibrary();
  pf::Area& city = pf::SearchCity(search);
  pf::Road road;
  road.name = {1, 2};
  road.crossings = {{1, 121400000, 31200000}};
  for (int i = 0; i < 12; ++i) {
    pf::Place p =
        pf::PlaceAt(i % 2 ? 101 : 502, i % 3, 0, 40 * i, 30, {static_cast<uint16_t>(1 + i)});
    p.hasTel = i % 2 == 0;
    p.tel = 1200 + i;
    p.address = {static_cast<uint16_t>(pf::kFullDigit0 + i % 10),
                 static_cast<uint16_t>(pf::kChineseNumeral0 + 1)};
    p.district = static_cast<uint8_t>(i % 3);
    city.places.push_back(p);
    road.points.push_back(static_cast<uint32_t>(i));
  }
  city.roads = {road};
  libs.push_back(search);
  for (std::size_t i = 0; i < libs.size(); ++i) {
    kq::testing::TempDir dir;
    const std::string root = dir.path() + "/";
    if (!pf::WriteLibrary(root, libs[i])) return 1;
    std::vector<uint8_t> idx = kq::testing::ReadFile(root + "idx/allidx.pdt");
    const std::vector<uint8_t> pdt = kq::testing::ReadFile(root + "china/allpoi.pdt");
    if (idx.size() < 128 || pdt.empty()) return 1;
    idx.resize(kqnav::DecodeU32(&idx[120]));
    std::vector<uint8_t> seed(4);
    kqnav::EncodeU32(seed.data(), static_cast<uint32_t>(idx.size()));
    seed.insert(seed.end(), idx.begin(), idx.end());
    seed.insert(seed.end(), pdt.begin(), pdt.end());
    if (!kq::testing::WriteFile(out + "/sample" + std::to_string(i), seed)) return 1;
  }
  return 0;
}
