// Writes seed inputs of the navigation engine's fuzz targets into a folder.
//   kartova_fuzz_seeds mesh <folder>     the inflated blocks of each sample mesh (see
//   mesh_fuzz.cpp) kartova_fuzz_seeds china <folder>    sample country overviews kartova_fuzz_seeds
//   config <folder>   configuration files the engine saves for several views kartova_fuzz_seeds
//   ring <folder>     first-ring mesh records of the ring search, whole and cut
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "block3d_fixture.h"
#include "config_file.h"
#include "engine_fuzz.h"
#include "ring_fuzz.h"

namespace {

namespace fx = kqnav::fixture;

bool Put(const std::string& path, const fx::Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

bool Slurp(const std::string& path, fx::Bytes* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  int c;
  out->clear();
  while ((c = fgetc(f)) != EOF) out->push_back(static_cast<unsigned char>(c));
  fclose(f);
  return true;
}

bool MeshSeeds(const std::string& dir) {
  int n = 0;
  for (const fx::MeshEntry& m : fx::SampleMeshes()) {
    const fx::Bytes road = fx::EncodeRoadBlock(m.content.roads),
                    detail = fx::EncodeDetailBlock(m.content);
    fx::Bytes in = {static_cast<unsigned char>(m.level), static_cast<unsigned char>(road.size()),
                    static_cast<unsigned char>(road.size() >> 8),
                    static_cast<unsigned char>(road.size() >> 16),
                    static_cast<unsigned char>(road.size() >> 24)};
    in.insert(in.end(), road.begin(), road.end());
    in.insert(in.end(), detail.begin(), detail.end());
    if (!Put(dir + "level" + std::to_string(m.level) + "-" + std::to_string(n++), in)) return false;
  }
  return true;
}

bool ChinaSeeds(const std::string& dir) {
  fx::Overview o = fx::SampleOverview();
  if (!Put(dir + "sample", fx::EncodeOverview(o))) return false;
  o.lines.clear();
  return Put(dir + "no-lines", fx::EncodeOverview(o));
}

// The engine saves its configuration for a few views and settings on the sample roots.
bool ConfigSeeds(const std::string& dir) {
  const struct {
    int16_t level;
    uint8_t viewMode;
  } views[] = {{7, 0}, {2, 0}, {10, 1}, {4, 2}};
  int n = 0;
  for (const auto& v : views) {
    if (!navfuzz::Start()) return false;
    g_MainMap.nScaleLevel = v.level;
    g_MainMap.cViewMode = v.viewMode;
    const kqnav::demo::SampleSpots s = kqnav::demo::Spots();
    MAP_MoveMap(1, s.viewLon, s.viewLat);
    const bool saved = Config_Save() == 1;
    PUB_Release();
    fx::Bytes bytes;
    if (!saved || !Slurp(navfuzz::Roots().user + "config", &bytes) ||
        !Put(dir + "view" + std::to_string(n++), bytes))
      return false;
  }
  return true;
}

bool RingSeeds(const std::string& dir) {
  const fx::Bytes good = navfuzz::RingSeed();
  return Put(dir + "whole", good) &&
         Put(dir + "cut",
             fx::Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
}

// The inflated blocks of the sample city, version byte first, and one cut short.
bool Block3dSeeds(const std::string& dir) {
  const fx::Block3dData city = fx::SampleCity(fx::kCentreLon, fx::kCentreLat, 2);
  bool ok = true;
  int n = 0;
  for (const fx::Block3d& b : city.blocks) {
    fx::Bytes seed{2};
    const fx::Bytes body = fx::EncodeBlockBody(b, 2);
    seed.insert(seed.end(), body.begin(), body.end());
    ok = ok && Put(dir + "block" + std::to_string(n++), seed);
    if (n == 1) ok = ok && Put(dir + "cut", fx::Bytes(seed.begin(), seed.begin() + 40));
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s mesh|china|config|ring|block3d <folder>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  bool ok;
  if (kind == "mesh") {
    ok = MeshSeeds(dir);
  } else if (kind == "china") {
    ok = ChinaSeeds(dir);
  } else if (kind == "config") {
    ok = ConfigSeeds(dir);
  } else if (kind == "ring") {
    ok = RingSeeds(dir);
  } else if (kind == "block3d") {
    ok = Block3dSeeds(dir);
  } else {
    fprintf(stderr, "unknown seed kind %s\n", kind.c_str());
    return 2;
  }
  if (!ok) fprintf(stderr, "cannot write the %s seeds into %s\n", kind.c_str(), dir.c_str());
  return ok ? 0 : 1;
}
