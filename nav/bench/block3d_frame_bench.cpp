// The 3D blocks of one frame of the generated city (the map demo's 3D view): reading and inflating
// the blocks the view needs and building its buildings, belts and block lines (cold: the block
// cache emptied and its block file closed before every frame; warm: blocks cached), against the
// peer a phone pays in any case, a bare zlib uncompress of the same blocks. The engine's cached
// blocks are first checked byte for byte against the peer's output. The process pins itself to one
// core and times with its thread's CPU time; rounds are interleaved (peer, cold, warm, in an order
// that turns with the round); the median ratio of the rounds is printed with its spread, and the
// resident peak of one frame beside the peer's.
//
// Usage: nav_block3d_frame_bench [--quick] [rounds (>= 5, default 7)] [frames (default 20)]
//   --quick: two rounds of two frames, bytes checked, no goal judged.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "block3d_fixture.h"
#include "frame3d.h"
#include "jvq_3d_api.h"
#include "kq/testing.h"
#include "map_block3d.h"
#include "map_frame.h"
#include "map_object.h"
#include "nav_fixture.h"

namespace {

namespace fx = kqnav::fixture;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kScaleLevel = 10;

// One block as stored (zlib stream) and its inflated length.
struct Stored {
  int mesh, subBlock;
  fx::Bytes z;
  uLong size;
};

// The city's blocks the current cache holds, compressed as the writer stores them.
std::vector<Stored> StoredOfView(const fx::Block3dData& city) {
  std::vector<Stored> out;
  for (const fx::Block3d& b : city.blocks) {
    bool cached = false;
    for (const BlockLaySlot& s : g_stBlckLay)
      cached = cached || (s.lMeshNo == b.mesh && s.lBlockNo == b.subBlock && s.pData != nullptr);
    if (!cached) continue;
    const fx::Bytes raw = fx::EncodeBlockBody(b, city.version);
    uLongf n = compressBound(raw.size());
    fx::Bytes z(n);
    if (compress(z.data(), &n, raw.data(), raw.size()) != Z_OK) continue;
    z.resize(n);
    out.push_back({b.mesh, b.subBlock, z, raw.size()});
  }
  return out;
}

// The peer: inflate every block into `buf`.
void Uncompress(const std::vector<Stored>& blocks, std::vector<unsigned char>* buf) {
  for (const Stored& s : blocks) {
    buf->resize(s.size + 1);
    uLongf len = s.size;
    uncompress(buf->data(), &len, s.z.data(), s.z.size());
  }
}

// Each cached block equals the peer's inflated bytes. False with a message.
bool SameBytes(const std::vector<Stored>& blocks, std::string* why) {
  if (blocks.empty()) return (*why = "the view loaded no 3D block"), false;
  for (const Stored& s : blocks) {
    const BlockLaySlot* slot = nullptr;
    for (const BlockLaySlot& c : g_stBlckLay)
      if (c.lMeshNo == s.mesh && c.lBlockNo == s.subBlock && c.pData != nullptr) slot = &c;
    std::vector<unsigned char> out(s.size);
    uLongf len = s.size;
    const std::string name = std::to_string(s.mesh) + "/" + std::to_string(s.subBlock);
    if (slot == nullptr || uncompress(out.data(), &len, s.z.data(), s.z.size()) != Z_OK)
      return (*why = "block " + name + " is not cached or does not inflate"), false;
    if (kqbench::Skewed()) out[len / 2] ^= 1;
    if (slot->ulDataSize != len || std::memcmp(slot->pData, out.data(), len) != 0)
      return (*why = "block " + name + " differs from the peer's inflated bytes"), false;
  }
  return true;
}

struct FrameResult {
  int areas = 0, lines = 0;
};
// The 3D block objects of one frame, as the renderer bridge fetches them.
FrameResult Frame() {
  BlockAreaObj* areas = nullptr;
  BlockWorldLine* lines = nullptr;
  FrameResult r;
  r.areas = JVQ_Get3DBuildingArea(&areas);
  r.lines = JVQ_Get3DWorldLine(&lines);
  return r;
}

void EmptyCache() {
  Map3dBlock_Final();
  Map3dBlock_Init();
}

template <typename Fn>
double Micros(int frames, Fn&& fn) {
  const double t0 = kqbench::CpuMicros();
  for (int i = 0; i < frames; ++i) fn();
  return (kqbench::CpuMicros() - t0) / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  const int rounds = kqbench::RoundsOf(quick, argc, argv, 7);
  const int frames = quick ? 2 : std::max(1, argc > 2 ? std::atoi(argv[2]) : 20);
  std::printf(
      "timed: the 3D blocks of one frame of the generated city, cold (block cache emptied and its "
      "block file closed, blocks read and inflated) and warm (blocks cached); thread CPU time, %d "
      "frames a timing\n",
      frames);
  std::printf(
      "peer: zlib uncompress of the same blocks in memory (a floor)\n"
      "machine: mostly independent of the processor: both sides inflate with the same zlib (no "
      "run-time choice, no switch); cold adds our open and read calls (page cache), so the "
      "kernel's system-call cost (version, mitigations) weighs on it; glibc cut to SSE2 or without "
      "AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) moved neither ratio, a second unswitched run "
      "moved warm 0.15 -> 0.12 and cold 1.53 -> 1.46; thread CPU time\n");
  const int core = kqbench::PinToOneCore();
  kq::testing::TempDir dir;
  std::string why;
  if (!kqnav::demo::StartCityEngine(dir.path(), kWidth, kHeight, &why)) {
    std::fprintf(stderr, "FAILED: %s\n", why.c_str());
    return 1;
  }
  g_MainMap.cViewMode = 2;
  g_MainMap.cViewAngleLevel = 5;
  g_MainMap.nScaleLevel = kScaleLevel;
  Public_SetMainMapOBJ();

  // Same bytes first: the blocks one cold frame caches against the peer's inflated blocks.
  const fx::Block3dData city = kqnav::demo::CityBlocks();
  EmptyCache();
  const FrameResult first = Frame();
  const std::vector<Stored> blocks = StoredOfView(city);
  if (first.areas == 0 || !SameBytes(blocks, &why)) {
    std::fprintf(stderr, "FAILED: %s\n",
                 first.areas == 0 ? "the frame built no building" : why.c_str());
    kqnav::demo::StopEngine();
    return 1;
  }
  size_t stored = 0, inflated = 0;
  for (const Stored& s : blocks) {
    stored += s.z.size();
    inflated += s.size;
  }

  std::vector<double> peerUs, coldUs, warmUs;
  std::vector<unsigned char> buf;
  for (int r = 0; r < rounds; ++r) {
    Frame();  // blocks cached for a warm side that comes first
    for (int s = 0; s < 3; ++s) {
      const int side = (s + r) % 3;
      if (side == 0) {
        peerUs.push_back(Micros(frames, [&] { Uncompress(blocks, &buf); }));
      } else if (side == 1) {
        coldUs.push_back(Micros(frames, [] {
          EmptyCache();  // every frame reads and inflates its blocks again
          Frame();
        }));
        Frame();
      } else {
        warmUs.push_back(Micros(frames, [] { Frame(); }));
      }
    }
  }

  std::printf(
      "3D city on the route's start, %d x %d pixels, scale level %d, %d interleaved rounds of %d "
      "frames; pinned to core %d, thread CPU time per frame\n",
      kWidth, kHeight, kScaleLevel, rounds, frames, core);
  std::printf(
      "frame: %d area records, %d line records, %zu blocks (%zu bytes stored, %zu inflated)\n",
      first.areas, first.lines, blocks.size(), stored, inflated);
  const double cm =
      kqbench::PrintRatio("cold (blocks read and inflated), against uncompress", coldUs, peerUs)
          .median;
  kqbench::PrintRatio("warm (blocks cached), against uncompress", warmUs, peerUs);
  const long peerKiB = kqbench::ChildKiB([] {}, [&] { Uncompress(blocks, &buf); });
  const long coldKiB = kqbench::ChildKiB([] { EmptyCache(); }, [] { Frame(); });
  const long warmKiB = kqbench::ChildKiB([] { Frame(); }, [] { Frame(); });
  std::printf(
      "memory: resident peak of one frame over what was resident before (child process): cold %ld "
      "KiB, warm %ld KiB, uncompress %ld KiB\n",
      coldKiB, warmKiB, peerKiB);
  if (!quick) std::printf("goal (cold at most 3x uncompress): %s\n", cm <= 3.0 ? "met" : "NOT met");
  kqnav::demo::StopEngine();
  return 0;
}
