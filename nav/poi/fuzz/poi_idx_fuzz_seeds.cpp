// Seed of the keyword index fuzz target: the index our writer makes for the target's city.
#include <string>

#include "kq/testing.h"
#include "poi_fixture.h"
#include "poi_idx_writer.h"

namespace pf = kqnav::poifixture;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pf::Library lib = pf::SearchLibrary();
  pf::Area& city = pf::SearchCity(lib);
  for (int i = 0; i < 40; ++i) {
    city.places.push_back(
        pf::PlaceAt(i % 3 ? 101 : 1201, i % 2, 0, 40 * i, 30,
                    {static_cast<uint16_t>(1 + i % 5), 2, static_cast<uint16_t>(3 + i % 2)}));
  }
  const std::string out = argv[argc - 1];
  return kq::testing::WriteFile(out + "/city",
                                pf::KeyIndexBytes({pf::IndexCity(lib, city, pf::kSearchCityCode)}))
             ? 0
             : 1;
}
