// Seeds of the POI file fuzz target: the sample library and a few variants, each as
// [index length][index file without its mesh index][country place file]; and one whose mesh index
// is kept for the first rows of the mesh grid, where its places lie, so that the search around a
// point finds their meshes and lays its cell grid over each.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "le_codec.h"
#include "poi_file_format.h"
#include "poi_fixture.h"

namespace pf = kqnav::poifixture;
namespace fmt = kqnav::poifmt;

namespace {

// Mesh numbers whose words a grid seed keeps: the grid's first seven rows, more than a search
// around a point in its first row asks for (rows 0 to 5 at the widest).
constexpr uint32_t kKeptWords = 7 * fmt::kGridSide + 2;

// Cuts the mesh index at `meshIdx` down to its first kKeptWords words, followed by the lists
// they point at (moved up to lie after them); false when the index is not as the writer puts it.
bool KeepFirstMeshRows(std::vector<uint8_t>* idx, uint32_t meshIdx) {
  const uint64_t words = meshIdx + 4ull * fmt::kMeshIdxWords;
  if (idx->size() < words) return false;
  const uint32_t listsAt = static_cast<uint32_t>(words);
  const uint32_t end = kqnav::DecodeU32(idx->data() + meshIdx + 4 * (kKeptWords - 1));
  if (end < listsAt || end > idx->size()) return false;
  const uint32_t movedTo = meshIdx + 4 * kKeptWords;
  std::vector<uint8_t> out(idx->begin(), idx->begin() + movedTo);
  for (uint32_t m = 0; m < kKeptWords; ++m) {
    const uint32_t at = kqnav::DecodeU32(out.data() + meshIdx + 4 * m);
    if (at < listsAt) return false;
    kqnav::EncodeU32(out.data() + meshIdx + 4 * m, at - listsAt + movedTo);
  }
  out.insert(out.end(), idx->begin() + listsAt, idx->begin() + end);
  *idx = std::move(out);
  return true;
}

}  // namespace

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
  // Places spread over two meshes in the grid's first row (the first on an 8 x 6 lattice, so its
  // places fill many cells of the mesh's cell grid), the city's position in the first of them.
  pf::Library grid = pf::SearchLibrary();
  pf::Area& corner = pf::SearchCity(grid);
  corner.lon = fmt::kGridWest + fmt::kMeshWidth / 2;
  corner.lat = fmt::kGridNorth - fmt::kMeshHeight / 2;
  for (int i = 0; i < 56; ++i) {
    pf::Place p;
    p.cls = i % 3 == 0 ? 502 : 101;
    const int mesh = i < 48 ? 0 : 1, k = i < 48 ? i : i - 48;
    p.lon = fmt::kGridWest + mesh * fmt::kMeshWidth + 4 * 3900 * (k % 8);
    p.lat = fmt::kGridNorth - 3 * (1 + 4600 * (k / 8));
    p.name = {static_cast<uint16_t>(1 + i % 26)};
    p.hasTel = i % 4 == 0;
    p.tel = 5000 + i;
    corner.places.push_back(p);
  }
  libs.push_back(grid);
  const std::size_t gridSeed = libs.size() - 1;
  for (std::size_t i = 0; i < libs.size(); ++i) {
    kq::testing::TempDir dir;
    const std::string root = dir.path() + "/";
    if (!pf::WriteLibrary(root, libs[i])) return 1;
    std::vector<uint8_t> idx = kq::testing::ReadFile(root + "idx/allidx.pdt");
    const std::vector<uint8_t> pdt = kq::testing::ReadFile(root + "china/allpoi.pdt");
    if (idx.size() < 128 || pdt.empty()) return 1;
    const uint32_t meshIdx = kqnav::DecodeU32(&idx[fmt::kOffMeshIdxOff]);
    if (i == gridSeed && !KeepFirstMeshRows(&idx, meshIdx)) return 1;
    if (i != gridSeed) idx.resize(meshIdx);
    std::vector<uint8_t> seed(4);
    kqnav::EncodeU32(seed.data(), static_cast<uint32_t>(idx.size()));
    seed.insert(seed.end(), idx.begin(), idx.end());
    seed.insert(seed.end(), pdt.begin(), pdt.end());
    if (!kq::testing::WriteFile(out + "/sample" + std::to_string(i), seed)) return 1;
  }
  return 0;
}
