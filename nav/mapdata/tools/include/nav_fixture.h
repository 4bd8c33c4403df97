// Writes small but well-formed navigation data roots (map, POI, user) for tests and the demo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kqnav::fixture {

struct MapRootOptions {
  std::string versionText = "12.3.0812.0001";  // map data version: first number is the offset bias
  uint32_t limitsL[6] = {100, 200, 9000, 2700, 2700, 1200};
  uint32_t limitsM[8] = {0, 0, 20000, 20000, 0, 0, 0, 0};
  // Paths relative to the map root that are left out, e.g. "idx/mapidx1.dat".
  std::vector<std::string> omit;
  bool with3D = false;  // write the 3D blocks of a small city around the centre (version 2)
};

struct Roots {
  std::string map;  // each ends with '/'
  std::string poi;
  std::string user;
};

// Default view centre the sample mesh covers (1e-6 degree).
constexpr int32_t kCentreLon = 116319100;
constexpr int32_t kCentreLat = 39952600;
constexpr const char* kRegion = "beijing";

// Map root: china/map.dat, the three sparse full-size mesh indexes with the centre's meshes,
// the region's mesh files, idx/rouidx.dat and china/route.dat. Creates the directories.
bool WriteMapRoot(const std::string& mapRoot, const MapRootOptions& opt = {});
// POI root: the sample POI library of the POI writer, one country set (idx/allidx.pdt,
// china/allpoi.pdt).
bool WritePoiRoot(const std::string& poiRoot);
// User root: the directory itself.
bool WriteUserRoot(const std::string& userRoot);
// Creates every missing folder of `path` (mode 0755).
bool MakeDirs(const std::string& path);
// The three roots as base/map/, base/poi/, base/user/.
bool WriteSampleRoots(const std::string& base, Roots* out, const MapRootOptions& opt = {});

}  // namespace kqnav::fixture
