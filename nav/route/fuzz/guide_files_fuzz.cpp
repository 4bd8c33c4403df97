// The guide data files as route building, the shape nodes and the road pictures read them. The
// input is [file, 1 byte][bytes]: with bit 0 of the file byte clear the bytes are the guide index
// idx/guideidx0.dat (a head, then the biased record offset of each guide road, shifted left by one
// beside its no-maneuver flag), set they are the guide records china/guide0.dat (the roads' shapes,
// names, connections, lanes and junction paths); the other file stays the sample map's. The engine
// starts on the sample roots and plans routes across the sample city (route_plan_fuzz.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "route_plan_fuzz.h"

namespace {

const char* const kFiles[2] = {"idx/guideidx0.dat", "china/guide0.dat"};

std::vector<uint8_t> ReadWhole(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) abort();
  std::vector<uint8_t> b;
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return b;
}

// The sample map's two files, as written (read before the first input replaces one).
const std::vector<uint8_t>* Good() {
  static const std::vector<uint8_t> good[2] = {ReadWhole(navfuzz::Roots().map + kFiles[0]),
                                               ReadWhole(navfuzz::Roots().map + kFiles[1])};
  return good;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& map = navfuzz::Roots().map;
  const std::vector<uint8_t>* good = Good();
  if (size < 1) return 0;
  const int which = data[0] & 1;
  navfuzz::WriteFile(map + kFiles[which], data + 1, size - 1);
  const std::vector<uint8_t>& other = good[1 - which];
  navfuzz::WriteFile(map + kFiles[1 - which], other.data(), other.size());
  if (navfuzz::Start()) navfuzz::PlanRoutes();
  PUB_Release();
  return 0;
}
