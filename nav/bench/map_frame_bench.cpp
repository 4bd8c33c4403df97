// Time of one full 2D frame (areas, then lines) of the sample map at the three
// data levels, against a bare zlib uncompress of the mesh records that frame
// draws from. Prints milliseconds per frame and the ratios.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "le_codec.h"
#include "map_fixture.h"
#include "map_frame.h"
#include "map_object.h"
#include "map_objects.h"
#include "map_view_move.h"
#include "mesh_cache.h"

namespace {

namespace fx = kqnav::fixture;
using Clock = std::chrono::steady_clock;

struct Case {
  const char* name;
  int16_t scale;  // scale level of the main view
  int level;      // data level that serves it
};
constexpr Case kCases[] = {{"level 0 (scale 8)", 8, 0}, {"level 1 (scale 6)", 6, 1}, {"level 2 (scale 4)", 4, 2}};
constexpr int kWidth = 800;
constexpr int kHeight = 480;

template <typename Fn>
double MillisPerRun(int runs, Fn&& fn) {
  const auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i) fn();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / runs;
}

int Frame() {
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  return MAP_GetAreaObject(&areas) + MAP_GetLineObject(&lines);
}

// The compressed road and detail streams of the meshes the current view loads at `level`.
struct Stream {
  std::vector<unsigned char> packed;
  uLong size;
};
std::vector<Stream> StreamsOfView(int level) {
  MeshRef refs[kMapLaySlots] = {};
  const RECT& w = g_MainMap.rcWorld;
  const int n = Mapload_MapParseNormal(static_cast<int16_t>(level), 0, refs, w.left, w.top, w.right, w.bottom);
  std::set<int32_t> meshes;
  for (int i = 0; i < n; ++i)
    if (refs[i].nSlot >= 0) meshes.insert(refs[i].lMeshNo);
  std::vector<Stream> out;
  for (const fx::MeshEntry& e : fx::SampleMeshes()) {
    if (e.level != level || meshes.count(e.MeshNo()) == 0) continue;
    const fx::Bytes rec = fx::EncodeMeshRecord(e.content);
    const uint32_t c1 = kqnav::DecodeU32(&rec[0]), u1 = kqnav::DecodeU32(&rec[4]);
    const uint32_t c2 = kqnav::DecodeU32(&rec[8]), u2 = kqnav::DecodeU32(&rec[12]);
    out.push_back({fx::Bytes(rec.begin() + 16, rec.begin() + 16 + c1), u1});
    out.push_back({fx::Bytes(rec.begin() + 16 + c1, rec.begin() + 16 + c1 + c2), u2});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  kq::testing::TempDir dir;
  std::string why;
  if (!kqnav::demo::StartSampleEngine(dir.path(), kWidth, kHeight, 8, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  const kqnav::demo::SampleSpots spots = kqnav::demo::Spots();
  std::printf("%-20s %8s %12s %12s %14s %10s %10s\n", "frame", "records", "cached ms", "reload ms", "uncompress ms",
              "cached/unz", "reload/unz");
  for (const Case& c : kCases) {
    g_MainMap.nScaleLevel = c.scale;
    MAP_MoveMap(1, spots.viewLon, spots.viewLat);
    const int records = Frame();
    const double cached = MillisPerRun(runs, [] { Frame(); });
    const double reload = MillisPerRun(runs, [] {
      Mapload_Final();  // every frame reads and inflates its meshes again
      Frame();
    });
    const std::vector<Stream> streams = StreamsOfView(c.level);
    std::vector<unsigned char> out;
    const double unz = MillisPerRun(runs, [&] {
      for (const Stream& s : streams) {
        out.resize(s.size + 1);
        uLongf len = s.size;
        uncompress(out.data(), &len, s.packed.data(), s.packed.size());
      }
    });
    std::printf("%-20s %8d %12.4f %12.4f %14.4f %10.2f %10.2f\n", c.name, records, cached, reload, unz,
                unz > 0 ? cached / unz : 0.0, unz > 0 ? reload / unz : 0.0);
  }
  kqnav::demo::StopEngine();
  return 0;
}
