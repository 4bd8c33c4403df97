// LoadBMP against stb_image (Debian libstb-dev) on the same generated 8-, 16- and 24-bit images,
// and the traffic road layer build of a dense generated traffic city.
//
// The BMP part first checks that both decoders give the same pixels (16 bits: stb_image widens
// 5-bit channels by bit replication, the engine by a shift, so channels may differ by up to 7),
// then interleaves rounds of both and prints the median time ratio with its spread. The traffic
// part selects a city of 4 x 4,000 roads of 12 points in the view's cells and times full layer
// builds (meshes cached after the first). Each side's memory is the resident peak of one decode
// (one layer build), in a child process.
//
// Usage: nav_traffic_bench [--quick] [rounds (>= 5, default 7)] [image side (default 512)]
//   --quick: two rounds on 64 x 64 images.
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <functional>
#include <string>
#include <vector>

#include "bench_common.h"
#include "bmp_loader.h"
#include "kq/testing.h"
#include "map_files.h"
#include "map_object.h"
#include "map_traffic.h"
#include "map_view_move.h"
#include "pub_path.h"
#include "scale_tables.h"
#include "sys_param.h"
#include "traffic_fixture.h"

namespace {

namespace fx = kqnav::fixture;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Takes a copy, so sorting leaves the caller's samples in round order. With an even count it
// returns the upper of the two middle values: two rounds of 0.4 and 0.6 give 0.6. An empty vector
// would be indexed out of range, so at least one sample is needed.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Returns the total for all repetitions, so callers divide by the same count to get the time of
// one call.
double Time(const std::function<void()>& f, int reps) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) f();
  return Seconds(std::chrono::steady_clock::now() - t0);
}

struct Image {
  const char* name;
  fx::TmcBytes bytes;
  // Largest difference allowed per channel. A full 5-bit channel shows the bound for 16 bits: 31
  // shifted left by 3 gives 248, bit replication gives 255, a gap of 7.
  int tolerance;
};

// Same pixels from both decoders (the engine's without a key: all opaque).
bool SamePixels(const Image& img) {
  int32_t w = 0, h = 0;
  int32_t* ours = LoadBMP(img.bytes.data(), static_cast<int32_t>(img.bytes.size()), 1, &w, &h);
  int sw = 0, sh = 0, comp = 0;
  unsigned char* theirs = stbi_load_from_memory(
      img.bytes.data(), static_cast<int>(img.bytes.size()), &sw, &sh, &comp, 4);
  // A null result or a size mismatch clears the flag, and the loop below tests it before reading
  // either buffer.
  bool same = ours != nullptr && theirs != nullptr && w == sw && h == sh;
  // Flipping the top bit moves the first red value by 128, far beyond either tolerance, so a
  // skewed run has to end in a reported mismatch.
  if (same && kqbench::Skewed()) theirs[0] ^= 0x80;
  // The 64-bit index and product keep the pixel count from overflowing, and the loop ends at the
  // first pixel that differs.
  for (int64_t i = 0; same && i < static_cast<int64_t>(w) * h; ++i) {
    const uint32_t p = static_cast<uint32_t>(ours[i]);
    // The engine packs a pixel as alpha, red, green, blue from the top byte down, while stb_image,
    // asked for four channels, stores red, green, blue, alpha as separate bytes. The subtraction
    // is done in int, so negative differences survive until abs.
    const int d[4] = {static_cast<int>((p >> 16) & 0xFF) - theirs[4 * i],
                      static_cast<int>((p >> 8) & 0xFF) - theirs[4 * i + 1],
                      static_cast<int>(p & 0xFF) - theirs[4 * i + 2],
                      static_cast<int>(p >> 24) - theirs[4 * i + 3]};
    for (int k = 0; k < 4; ++k) same = same && std::abs(d[k]) <= img.tolerance;
  }
  // Both buffers are released on every outcome, each with its own decoder's counterpart; free
  // accepts null if the decoding failed.
  std::free(ours);
  stbi_image_free(theirs);
  return same;
}

int BmpPart(int rounds, int side) {
  std::vector<uint32_t> rgb(static_cast<size_t>(side) * side);
  std::vector<uint8_t> idx(rgb.size());
  std::vector<uint32_t> palette(256);
  uint32_t s = 12345;
  for (size_t i = 0; i < rgb.size(); ++i) {
    // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same pixels on every
    // run. The true colour uses bits 8 to 31 and the palette index the top 8.
    s = s * 1103515245 + 12345;
    rgb[i] = (s >> 8) & 0xFFFFFF;
    idx[i] = static_cast<uint8_t>(s >> 24);
  }
  // The mask matters for entries 254 and 255 only, whose products no longer fit in 24 bits: 255 *
  // 0x010307 is 0x010203F9 and becomes 0x0203F9.
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<uint32_t>(i * 0x010307) & 0xFFFFFF;
  const std::vector<Image> images = {{"24-bit", fx::Bmp24(side, side, rgb), 0},
                                     {"8-bit", fx::Bmp8(side, side, palette, idx, 0), 0},
                                     {"16-bit", fx::Bmp16(side, side, rgb, 0), 7}};
  for (const Image& img : images)
    if (!SamePixels(img)) {
      std::fprintf(stderr, "%s: LoadBMP and stb_image disagree (or one cannot decode)\n", img.name);
      return 1;
    }
  std::printf(
      "LoadBMP vs stb_image, %d x %d images, %d rounds (ratio = LoadBMP time / stb_image time)\n",
      side, side, rounds);
  std::string memory;
  for (const Image& img : images) {
    const int reps = 20;
    // The decoded image is freed inside the timed call, as it is for the peer, so repetitions do
    // not pile up memory and both times include the release.
    auto ours = [&] {
      int32_t w, h;
      std::free(LoadBMP(img.bytes.data(), static_cast<int32_t>(img.bytes.size()), 0, &w, &h));
    };
    auto theirs = [&] {
      int w, h, c;
      stbi_image_free(stbi_load_from_memory(img.bytes.data(), static_cast<int>(img.bytes.size()),
                                            &w, &h, &c, 4));
    };
    std::vector<double> ratio, a, b;
    // Each round times the two decoders back to back and takes its own ratio, so slow drift of the
    // machine affects both sides alike. The printed ratio is the median of these, not the quotient
    // of the two median times.
    for (int r = 0; r < rounds; ++r) {
      a.push_back(Time(ours, reps) / reps);
      b.push_back(Time(theirs, reps) / reps);
      ratio.push_back(a.back() / b.back());
    }
    std::printf(
        "  %-6s LoadBMP %.3f ms, stb_image %.3f ms, ratio median %.2f (spread %.2f .. %.2f)\n",
        img.name, Median(a) * 1e3, Median(b) * 1e3, Median(ratio),
        *std::min_element(ratio.begin(), ratio.end()),
        *std::max_element(ratio.begin(), ratio.end()));
    char text[96];
    std::snprintf(text, sizeof text, "%s %s LoadBMP %ld KiB, stb_image %ld KiB",
                  memory.empty() ? "" : ";", img.name, kqbench::ChildKiB([] {}, ours),
                  kqbench::ChildKiB([] {}, theirs));
    memory += text;
  }
  std::printf(
      "memory: decoding one %d x %d image, resident peak over what was resident before (child "
      "process):%s\n",
      side, side, memory.c_str());
  return 0;
}

// Sets up the engine's globals, writes a generated city to a temporary directory, selects it and
// times layer builds. The order matters: the road positions are derived from the view's world
// rectangle, and the files must exist before the city is selected. Returns 1 when the city cannot
// be written or selected or yields no layer.
int TrafficPart(int rounds) {
  kq::testing::TempDir dir;
  std::string root = dir.path() + "/";
  // Static because the global g_pMapDir keeps pointing at this buffer after the function has
  // returned.
  static char mapDir[KQ_MAX_PATH];
  std::snprintf(mapDir, sizeof mapDir, "%s", root.c_str());
  g_pMapDir = mapDir;
  g_chSlash = '/';
  Scale_InitTables();
  PUB_ResetParam();
  // Assigned after PUB_ResetParam, so these values stand whatever the reset writes.
  g_kqNEGlobal.cTrafficSource = 0;
  g_kqNEGlobal.lSteplessZoom = 0;
  g_MainMap.lCenterLon = 116319100;
  g_MainMap.lCenterLat = 39952600;
  g_MainMap.nScaleLevel = 8;
  g_kqNEGlobal.rcScreen = g_MainMap.rcScreen = {0, 0, 800, 480};
  g_kqNEGlobal.lScrCenterX = g_MainMap.lScreenCX = 400;
  g_kqNEGlobal.lScrCenterY = g_MainMap.lScreenCY = 240;
  MAP_SetMainMapObj();
  // Read only after MAP_SetMainMapObj has run on the centre, scale and screen set above.
  const RECT v = g_MainMap.rcWorld;

  // Four cells around the view's centre, 4,000 roads each, all crossing or inside the view.
  const int32_t cx = (v.left + v.right) / 2, cy = (v.top + v.bottom) / 2;
  // World y grows upwards, so the height is top minus bottom.
  const int32_t wx = (v.right - v.left), wy = (v.top - v.bottom);
  fx::TmcMapsDef maps;
  std::vector<fx::TmcRoadIdDef> ids;
  uint32_t s = 99;
  int32_t key = 1;
  for (int32_t dy : {-1, 1})
    for (int32_t dx : {-1, 1}) {
      // The signs pick the centres of the view's four quarters, each a quarter of the width and
      // height away from the middle.
      const int32_t px = cx + dx * wx / 4, py = cy + dy * wy / 4;
      auto& roads = maps.cells[fx::TmcCellOf(px, py)];
      // The key is not reset between cells, so road ids run from 1 to 16,000 without duplicates.
      for (int i = 0; i < 4000; ++i, ++key) {
        s = s * 1103515245 + 12345;
        // The start point falls within half a view width and height either side of the quarter's
        // centre.
        int32_t x = px + static_cast<int32_t>((s >> 8) % static_cast<uint32_t>(wx)) - wx / 2;
        int32_t y = py + static_cast<int32_t>((s >> 4) % static_cast<uint32_t>(wy)) - wy / 2;
        fx::TmcRoadDef r{key, {}};
        // Draws a zigzag: x always advances by wx / 60, while y steps down after even points and
        // up after odd ones, so after twelve steps y is back at its start value.
        for (int k = 0; k < 12; ++k, x += wx / 60, y += ((k & 1) ? 1 : -1) * wy / 80)
          r.points.emplace_back(x, y);
        roads.push_back(r);
        ids.push_back({key, x, y});
      }
    }
  std::vector<fx::TmcLocDef> locs;
  for (int32_t i = 0; i < 1000; ++i) {
    std::vector<int32_t> covered;
    // The covered values are indexes into ids, eight consecutive ones per location: i = 2 covers
    // 16 to 23. The modulo keeps them in range if fewer roads are generated.
    for (int k = 0; k < 8; ++k) covered.push_back((i * 8 + k) % static_cast<int32_t>(ids.size()));
    locs.push_back({i + 1, 0, i + 2, 0, covered});
    locs.push_back({i + 1, 1, 0, i, covered});
  }
  ::mkdir((root + "tmc").c_str(), 0755);
  // The conditions run left to right, so the city is selected only once both writes have
  // succeeded. A failed mkdir above is not tested itself but shows up here as a failed write.
  if (!fx::WriteBytes(root + "tmc/CityIdx.dat",
                      fx::CityIdxBytes({{"Dense", "Dense", {1, 2, 3, 4}, "dense"}})) ||
      !fx::WriteTmcCity(root + "tmc/dense/", &locs, &ids, maps) || MAP_SelectCityDir(0) != 1) {
    std::fprintf(stderr, "cannot write or select the dense traffic city\n");
    return 1;
  }
  std::vector<EventContentEx> events;
  // Location ids are the odd numbers 1 to 999, with event codes and the i % 2 field alternating: i
  // = 3 gives code 122, location 7 and 1.
  for (int32_t i = 0; i < 500; ++i)
    events.push_back(
        EventContentEx{0, i % 2 ? 122 : 115, 2 * i + 1, i % 2, 3, 0, 0, 0, 0, nullptr});
  MAP_SetTrafficEvent(events.data(), static_cast<int32_t>(events.size()));
  TRAFFICINFO* layer = nullptr;
  // This untimed build fills the mesh cache, so the rounds below measure builds with cached meshes
  // only. Its piece count also proves that there is something to time.
  const int pieces = MAP_GetTrafficInfo(&layer);
  if (pieces <= 0) {
    std::fprintf(stderr, "the dense traffic city gave no layer\n");
    return 1;
  }
  std::vector<double> t;
  for (int r = 0; r < rounds; ++r) t.push_back(Time([] { MAP_GetTrafficInfo(nullptr); }, 10) / 10);
  std::printf(
      "traffic layer of a dense city (16,000 roads in 4 cells, %d pieces): median %.3f ms (spread "
      "%.3f .. %.3f)\n",
      pieces, Median(t) * 1e3, *std::min_element(t.begin(), t.end()) * 1e3,
      *std::max_element(t.begin(), t.end()) * 1e3);
  std::printf(
      "memory: one layer build (meshes cached), resident peak over what was resident before "
      "(child process): %ld KiB (no outside peer)\n",
      kqbench::ChildKiB([] {}, [] { MAP_GetTrafficInfo(nullptr); }));
  MAP_TrafficFinal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  const int rounds = kqbench::RoundsOf(quick, argc, argv, 7);
  // A quick run ignores the side argument. Otherwise atoi turns text that is not a number into 0,
  // which the lower bound raises to 16.
  const int side = quick ? 64 : argc > 2 ? std::max(16, std::atoi(argv[2])) : 512;
  std::printf(
      "timed: the engine's LoadBMP decoding generated 24-, 8- and 16-bit %d x %d BMP files; the "
      "traffic layer of a dense generated city (no outside peer); wall time\n"
      "peer: stb_image decoding the same bytes from memory (the same pixels first, 16-bit "
      "channels within 7)\n"
      "machine: dependent on the run, not on a processor feature we could switch: LoadBMP and "
      "stb_image (built here, scalar for BMP) decode the same bytes from memory, yet the 24-bit "
      "ratio was 0.30 in two unswitched runs and 0.52, 0.54 in two later ones, and 0.42..0.44 with "
      "glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps); the 8- and 16-bit "
      "ratios stayed within 0.48..0.55 and 0.23..0.27; the traffic layer has no peer and follows "
      "the processor; wall time\n",
      side, side);
  // A decoder mismatch ends the program with status 1 before the traffic part starts.
  if (BmpPart(rounds, side) != 0) return 1;
  return TrafficPart(rounds);
}
