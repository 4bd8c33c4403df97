// One full 2D frame (areas, then lines) of the town map at the three data levels, cold (every
// mesh read and inflated again) and warm (meshes cached), each against the peer a phone pays in
// any case: a bare zlib uncompress of the same mesh records. The process pins itself to one core
// and times with its thread's CPU time; rounds are interleaved (peer, cold and warm for each
// level, in an order that turns with the round) and each level's ratios are printed as a median
// with their spread, with the resident peak of one frame beside the peer's. Goals: a cold frame
// at most 3x the bare uncompress, a warm frame at most 0.5x.
//
// The engine is linked in (static archives), so an interposed malloc counts every heap allocation
// of a warm frame: it should be exactly the blocks the frame hands over (each layer's record array
// and one point array per record), with no scratch allocation. Sanitizer builds keep their own
// allocator and print no count.
//
// Last, label placement alone, thousands of labels placed: frames of candidates (a third of them
// shown before, so that they displace others) on virtual screens of 400 x 240 to 1,600 x 1,200
// pixels at one density of candidates, so that a frame places from about 15 to 350 labels (the
// label array holds 499; the placers' anchor map covers 1,024 x 768), each screen's frames from an
// empty label array until thousands are placed; the time a placed label takes stays flat when
// placement is linear in what it places. The placed labels are checked to be apart from one
// another.
//
// Usage: nav_map_frame_bench [--quick] [rounds (>= 5, default 7)] [frames (default 20)]
//   --quick: two rounds of two frames, bytes checked, no goal judged.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench_common.h"
#include "kq/testing.h"
#include "le_codec.h"
#include "map_fixture.h"
#include "map_frame.h"
#include "map_mesh_format.h"
#include "map_object.h"
#include "map_objects.h"
#include "map_view_move.h"
#include "mesh_cache.h"
#include "nav_fixture.h"
#include "point_labels.h"
#include "sys_param.h"
#include "pub_error.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(KQ_SANITIZER_RUNTIME)
#define KQ_COUNT_ALLOCATIONS 1
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}
namespace {
long g_allocations = 0;
}
extern "C" void* malloc(size_t n) noexcept {
  ++g_allocations;
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) noexcept {
  ++g_allocations;
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) noexcept {
  ++g_allocations;
  return __libc_realloc(p, n);
}
#endif

namespace {

namespace fx = kqnav::fixture;
namespace mf = kqnav::mesh;

struct Case {
  const char* name;
  int16_t scale;  // scale level of the main view
  int level;      // data level that serves it
};
constexpr Case kCases[] = {
    {"level 0 (scale 8)", 8, 0}, {"level 1 (scale 6)", 6, 1}, {"level 2 (scale 4)", 4, 2}};
constexpr int kCaseCount = sizeof kCases / sizeof kCases[0];
constexpr int kWidth = 800;
constexpr int kHeight = 480;

struct FrameResult {
  int areas = 0, lines = 0;
};
FrameResult Frame() {
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  FrameResult r;
  r.areas = MAP_GetAreaObject(&areas);
  r.lines = MAP_GetLineObject(&lines);
  return r;
}

// The two compressed streams of one mesh record, with their inflated lengths.
struct MeshStreams {
  int32_t meshNo;
  fx::Bytes road, detail;
  uLong roadSize, detailSize;
};

// The records of the meshes the current view loads at `level` (the cache just filled by a frame).
std::vector<MeshStreams> StreamsOfView(int level) {
  std::set<int32_t> loaded;
  for (const MapLaySlot& s : g_stMapLay) {
    if (s.pRoadData != nullptr && s.cLevel == level) loaded.insert(s.lMeshNo);
  }
  std::vector<MeshStreams> out;
  for (const fx::MeshEntry& e : fx::TownMeshes()) {
    if (e.level != level || loaded.count(e.MeshNo()) == 0) continue;
    const fx::Bytes rec = fx::EncodeMeshRecord(e.content);
    const uint32_t c1 = kqnav::DecodeU32(&rec[0]), u1 = kqnav::DecodeU32(&rec[4]);
    const uint32_t c2 = kqnav::DecodeU32(&rec[8]), u2 = kqnav::DecodeU32(&rec[12]);
    out.push_back({e.MeshNo(), fx::Bytes(rec.begin() + 16, rec.begin() + 16 + c1),
                   fx::Bytes(rec.begin() + 16 + c1, rec.begin() + 16 + c1 + c2), u1, u2});
  }
  return out;
}

// The peer: inflate every stream of the view into `out`.
void Uncompress(const std::vector<MeshStreams>& streams, std::vector<unsigned char>* road,
                std::vector<unsigned char>* detail) {
  for (const MeshStreams& s : streams) {
    road->resize(s.roadSize + 1);
    detail->resize(s.detailSize + 1);
    uLongf len = s.roadSize;
    uncompress(road->data(), &len, s.road.data(), s.road.size());
    len = s.detailSize;
    uncompress(detail->data(), &len, s.detail.data(), s.detail.size());
  }
}

// The engine holds what the peer inflates: each cached road block equals the inflated road
// stream, each cached detail layer the parts of the inflated detail block. False with a message.
bool SameResults(const std::vector<MeshStreams>& streams, std::string* why) {
  if (streams.empty()) return (*why = "the view loaded no mesh"), false;
  for (const MeshStreams& s : streams) {
    const MapLaySlot* slot = nullptr;
    for (const MapLaySlot& c : g_stMapLay) {
      if (c.lMeshNo == s.meshNo && c.pRoadData != nullptr) slot = &c;
    }
    std::vector<unsigned char> road(s.roadSize), detail(s.detailSize);
    uLongf rl = s.roadSize, dl = s.detailSize;
    if (slot == nullptr || uncompress(road.data(), &rl, s.road.data(), s.road.size()) != Z_OK ||
        uncompress(detail.data(), &dl, s.detail.data(), s.detail.size()) != Z_OK) {
      return (*why = "mesh " + std::to_string(s.meshNo) + " is not cached or does not inflate"),
             false;
    }
    // Quartered detail (part count 4): the four parts back to back from byte 41; else from byte 11.
    const size_t from = detail[0] == 4 ? 41 : 11;
    if (kqbench::Skewed()) road[rl / 2] ^= 1;
    if (slot->ulRoadSize != rl || std::memcmp(slot->pRoadData, road.data(), rl) != 0 ||
        slot->ulDetailSize != dl - from ||
        std::memcmp(slot->pDetailData, detail.data() + from, dl - from) != 0) {
      return (*why =
                  "mesh " + std::to_string(s.meshNo) + " differs from the peer's inflated bytes"),
             false;
    }
  }
  return true;
}

template <typename Fn>
double Micros(int frames, Fn&& fn) {
  const double t0 = kqbench::CpuMicros();
  for (int i = 0; i < frames; ++i) fn();
  return (kqbench::CpuMicros() - t0) / frames;
}

// Level 0: the demo's street view of the first town. The coarse levels: the middle of the town
// block (the corner shared by its four level-1 meshes).
void MoveTo(const Case& c) {
  int32_t lon = 0, lat = 0;
  if (c.level == 0) {
    kqnav::demo::TownSpot(&lon, &lat);
  } else {
    lon = mf::MeshWest(0, mf::ColumnOf(0, fx::kCentreLon) + 2);
    lat = mf::MeshNorth(0, mf::RowOf(0, fx::kCentreLat) + 2);
  }
  g_MainMap.nScaleLevel = c.scale;
  MAP_MoveMap(1, lon, lat);
}

// Label placement on a virtual screen of w x h pixels: frames of candidates of the street level's
// automatic placement, each from an empty label array (every third one shown before), as many
// candidates a frame as the screen's area holds at 1,000 over 800 x 480 pixels, until at least
// `placedGoal` labels are placed in all.
struct Placement {
  int frames = 0, candidates = 0;  // candidates a frame
  long placed = 0;                 // labels placed in all
  double nsPerPlaced = 0;
};
Placement PlaceFrames(int32_t w, int32_t h, long placedGoal) {
  Placement p;
  const RECT saved = g_kqNEGlobal.rcScreen;
  g_kqNEGlobal.rcScreen = RECT{0, 0, w - 1, h - 1};
  p.candidates = static_cast<int>(1000LL * w * h / (kWidth * kHeight));
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>(seed >> 8);
  };
  static const char kText[] = "POI label 123";
  const double t0 = kqbench::CpuMicros();
  while (p.placed < placedGoal) {
    Maptext_Init();
    for (int i = 0; i < p.candidates; ++i) {
      const int32_t x = 30 + next() % (w - 60);
      const int32_t y = 30 + next() % (h - 60);
      const int32_t len = 2 + next() % 5;
      int32_t count = 0;
      Maptext_Point(g_MainMap, MAPPOINT{x, y}, kText, 40, 0, len, 0, i % 3 == 0 ? 1 : 0, &count);
    }
    p.placed += g_siPointTextCnt;
    ++p.frames;
  }
  p.nsPerPlaced = (kqbench::CpuMicros() - t0) * 1000.0 / static_cast<double>(p.placed);
  g_kqNEGlobal.rcScreen = saved;
  return p;
}

// The placed labels lie apart (none of them carries an image, so none may meet another), and
// there are some. False with a message.
bool LabelsApart(std::string* why) {
  if (g_siPointTextCnt < 2) return (*why = "fewer than two labels placed"), false;
  if (kqbench::Skewed()) g_stPointText[1].rcBox = g_stPointText[0].rcBox;
  for (int i = 0; i < g_siPointTextCnt; ++i) {
    for (int k = i + 1; k < g_siPointTextCnt; ++k) {
      if (kqnav::draw::BoxesMeet(g_stPointText[i].rcBox, g_stPointText[k].rcBox))
        return (*why = "labels " + std::to_string(i) + " and " + std::to_string(k) + " meet"),
               false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  const int rounds = kqbench::RoundsOf(quick, argc, argv, 7);
  const int frames = quick ? 2 : std::max(1, argc > 2 ? std::atoi(argv[2]) : 20);
  std::printf(
      "timed: one 2D frame (areas, then lines) of the generated town map per data level, cold "
      "(meshes read and inflated) and warm (meshes cached); thread CPU time, %d frames a timing\n"
      "peer: zlib uncompress of the same mesh records (a floor)\n"
      "machine: dependent on the core's state for cold and warm: both sides inflate with the same "
      "zlib (no run-time choice, no switch), cold adding our file reads (the kernel's system-call "
      "cost), warm being our decoding against zlib's inflate; glibc cut to SSE2 or without AVX-512 "
      "(GLIBC_TUNABLES glibc.cpu.hwcaps) moved none, but a second unswitched run moved cold 1.57 "
      "-> 1.42 and warm 0.21 -> 0.17 at level 2; thread CPU time\n",
      frames);
  const int core = kqbench::PinToOneCore();
  // KQ_TOWN_STREETS: the streets each way of the town (31 by default).
  if (const char* streets = std::getenv("KQ_TOWN_STREETS"); streets != nullptr)
    fx::SetTownStreets(std::atoi(streets));
  kq::testing::TempDir dir;
  std::string why;
  if (!kqnav::demo::StartSampleEngine(dir.path(), kWidth, kHeight, 8, &why,
                                      kqnav::demo::MapKind::kTown)) {
    std::fprintf(stderr, "FAILED: %s\n", why.c_str());
    return 1;
  }

  // Same results first, and the peer's input for each level.
  std::vector<MeshStreams> streams[kCaseCount];
  FrameResult records[kCaseCount];
  for (int k = 0; k < kCaseCount; ++k) {
    MoveTo(kCases[k]);
    Mapload_Final();
    records[k] = Frame();
    streams[k] = StreamsOfView(kCases[k].level);
    if (records[k].areas + records[k].lines == 0 || !SameResults(streams[k], &why)) {
      std::fprintf(
          stderr, "FAILED: %s: %s\n", kCases[k].name,
          records[k].areas + records[k].lines == 0 ? "the frame drew nothing" : why.c_str());
      return 1;
    }
  }

  // Times per frame in microseconds of the thread's CPU time; the order of the three sides turns
  // with the round.
  std::vector<double> peerUs[kCaseCount], coldUs[kCaseCount], warmUs[kCaseCount];
  std::vector<unsigned char> road, detail;
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < kCaseCount; ++k) {
      MoveTo(kCases[k]);
      Frame();  // the view's meshes cached for a warm side that comes first
      for (int s = 0; s < 3; ++s) {
        const int side = (s + r) % 3;
        if (side == 0) {
          peerUs[k].push_back(Micros(frames, [&] { Uncompress(streams[k], &road, &detail); }));
        } else if (side == 1) {
          coldUs[k].push_back(Micros(frames, [] {
            Mapload_Final();  // every frame reads and inflates its meshes again
            Frame();
          }));
          Frame();
        } else {
          warmUs[k].push_back(Micros(frames, [] { Frame(); }));
        }
      }
    }
  }

  std::printf(
      "town map, %d x %d pixels, %d interleaved rounds of %d frames; pinned to core %d, thread "
      "CPU time per frame\n",
      kWidth, kHeight, rounds, frames, core);
  bool goals = true;
  for (int k = 0; k < kCaseCount; ++k) {
    std::printf("%s: %d records from %zu meshes\n", kCases[k].name,
                records[k].areas + records[k].lines, streams[k].size());
    const std::string cold = std::string("  cold (meshes read and inflated), against uncompress");
    const std::string warm = std::string("  warm (meshes cached), against uncompress");
    const double cm = kqbench::PrintRatio(cold.c_str(), coldUs[k], peerUs[k]).median;
    const double wm = kqbench::PrintRatio(warm.c_str(), warmUs[k], peerUs[k]).median;
    goals = goals && cm <= 3.0 && wm <= 0.5;
    // Memory: one frame of this level in a child process, over what was resident before it.
    MoveTo(kCases[k]);
    const long peerKiB = kqbench::ChildKiB([] {}, [&] { Uncompress(streams[k], &road, &detail); });
    const long coldKiB = kqbench::ChildKiB([] { Mapload_Final(); }, [] { Frame(); });
    const long warmKiB = kqbench::ChildKiB([] { Frame(); }, [] { Frame(); });
    std::printf(
        "  memory: resident peak of one frame over what was resident before (child process): "
        "cold %ld KiB, warm %ld KiB, uncompress %ld KiB\n",
        coldKiB, warmKiB, peerKiB);
  }
  if (!quick)
    std::printf("goals (cold <= 3.00, warm <= 0.50 at every level): %s\n",
                goals ? "met" : "NOT met");

#ifdef KQ_COUNT_ALLOCATIONS
  for (int k = 0; k < kCaseCount; ++k) {
    MoveTo(kCases[k]);
    Frame();  // meshes cached, layers of the previous frame in place (freed by the next)
    const long before = g_allocations;
    const FrameResult f = Frame();
    const long n = g_allocations - before;
    const long handedOver = (f.areas > 0 ? 1 + f.areas : 0) + (f.lines > 0 ? 1 + f.lines : 0);
    std::printf(
        "%-18s warm frame heap allocations %ld: %ld handed over (record arrays and point arrays), "
        "%ld scratch\n",
        kCases[k].name, n, handedOver, n - handedOver);
  }
#else
  std::printf("heap allocations not counted (sanitizer build)\n");
#endif

  // Label placement alone: the time a placed label takes, by the labels a frame places.
  MoveTo(kCases[0]);
  struct Screen {
    int32_t w, h;
  };
  const Screen screens[] = {{400, 240}, {566, 340}, {800, 480}, {1024, 768}, {1600, 1200}};
  const long goal = quick ? 400 : 8000;
  std::vector<std::vector<double>> perPlaced(std::size(screens));
  std::vector<Placement> shape(std::size(screens));
  for (size_t c = 0; c < std::size(screens); ++c) {
    shape[c] = PlaceFrames(screens[c].w, screens[c].h, goal);
    if (!LabelsApart(&why)) {
      std::fprintf(stderr, "FAILED: label placement on %d x %d pixels: %s\n", screens[c].w,
                   screens[c].h, why.c_str());
      return 1;
    }
  }
  for (int r = 0; r < rounds; ++r) {
    for (size_t c = 0; c < std::size(screens); ++c)
      perPlaced[c].push_back(PlaceFrames(screens[c].w, screens[c].h, goal).nsPerPlaced);
  }
  std::printf(
      "label placement alone (automatic, scale level %d, every third candidate shown before, "
      "%.2f candidates per 1,000 pixels), frames from an empty label array until %ld labels are "
      "placed; thread CPU time:\n",
      kCases[0].scale, 1000.0 * 1000.0 / (kWidth * kHeight), goal);
  for (size_t c = 0; c < std::size(screens); ++c) {
    const std::vector<double>& v = perPlaced[c];
    std::printf(
        "  %4d x %4d pixels: %5.1f labels placed a frame of %4d candidates, %ld placed over %d "
        "frames: %.0f ns a placed label (%.0f..%.0f) over %d rounds\n",
        screens[c].w, screens[c].h, static_cast<double>(shape[c].placed) / shape[c].frames,
        shape[c].candidates, shape[c].placed, shape[c].frames, kqbench::Median(v),
        *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), rounds);
  }
  const kqbench::Ratio lin = kqbench::RatioOf(perPlaced.back(), perPlaced.front());
  std::printf(
      "  a placed label's time at %.0f labels a frame over that at %.0f: ratio %.2f (%.2f..%.2f) "
      "over %zu rounds (1 when placement is linear in what it places)\n",
      static_cast<double>(shape.back().placed) / shape.back().frames,
      static_cast<double>(shape.front().placed) / shape.front().frames, lin.median, lin.min,
      lin.max, lin.rounds);
  kqnav::demo::StopEngine();
  return 0;
}
