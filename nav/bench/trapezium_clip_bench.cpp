// Clipping one frame of generated polylines and polygons to the visible ground
// of a 3D view (the trapezium), against Boost.Geometry intersections with the
// same trapezium. Both must agree on the kept lengths and areas first; then
// rounds of both alternate and the median time ratio is printed with its spread. Each side's
// memory is the resident peak of clipping the frame once, in a child process.
//
//   nav_trapezium_clip_bench [--quick]   (--quick: two rounds)
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench_common.h"
#include "clip_window.h"
#include "ground_transf.h"
#include "line_clip.h"
#include "pub_buffers.h"
#include "scale_tables.h"
#include "trapezium_clip.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;
using BPoly = bg::model::polygon<BPoint, true, true>;  // clockwise, closed

namespace {

constexpr int32_t kC = 5000000;
constexpr int kLines = 3000, kPolys = 1000;
// Not constant, because main lowers it to 2 for a quick run.
int kRounds = 7;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Sorts its own copy and picks the upper middle value for an even count, so a quick run's two
// ratios report the larger. The vector must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Shoelace sum over consecutive points. It adds no closing edge, so the ring has to repeat its
// first point at the end. The casts come before the products because coordinates near 5,000,000
// multiply to about 2.5e13, beyond 32 bits. The absolute value makes the result independent of the
// ring's direction.
double PolyArea(const std::vector<MAPPOINT>& r) {
  double a = 0;
  for (size_t i = 1; i < r.size(); ++i)
    a += static_cast<double>(r[i - 1].x) * r[i].y - static_cast<double>(r[i].x) * r[i - 1].y;
  return std::fabs(a) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (kqbench::QuickMode(argc, argv)) kRounds = 2;
  std::printf(
      "timed: clipping one frame of 3,000 generated polylines and 1,000 polygons to the visible "
      "ground of a 3D view (the trapezium); wall time\n"
      "peer: Boost.Geometry intersection with the same trapezium (kept lengths and areas within "
      "0.5 %% first)\n"
      "machine: independent of the vector units: ours and the header-only Boost.Geometry are "
      "scalar code built here; glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES "
      "glibc.cpu.hwcaps) left it at 0.14, but a second unswitched run gave 0.16: the core's state "
      "moves it; wall time\n");
  const int32_t start[kViewAngleLevels] = {42, 37, 30, 26, 22, 18, 14, 10, 8, 6};
  // The size is taken from the destination, so the local table must have at least as many bytes as
  // g_lViewAngle.
  std::memcpy(g_lViewAngle, start, sizeof g_lViewAngle);
  for (double& h : g_dskyht) h = 1.0;
  MAPOBJ v{};
  v.lCenterLon = v.lCenterLat = kC;
  v.lUnitX = v.lUnitY = 1;
  v.rcScreen = {0, 0, 480, 800};
  v.lScreenCX = 240;
  v.lScreenCY = 533;
  RECT out{};
  ClipInitEx(&out, 0, 0, 0, 0, 0, 0, 480, 800, kC, kC, 1, 0, 2, &v.stClip, &v, kScreenBigPortrait);
  // A reference into the view object, filled by the call above; the corners are only used once the
  // mode check below has passed.
  const TRAPEZIUM& t = v.stClip.stTrap;
  if (v.stClip.lMode != 1) {
    std::fprintf(stderr, "no 3D set-up\n");
    return 1;
  }
  // The trapezium as a Boost polygon (clockwise: far-left, far-right, near-right, near-left).
  BPoly trap;
  // The far edge takes its ends from rcOuter and the near edge from rcInner, both at the heights
  // of rcOuter. The first corner is repeated because BPoly is declared closed.
  for (const auto& p :
       {BPoint(t.rcOuter.left, t.rcOuter.top), BPoint(t.rcOuter.right, t.rcOuter.top),
        BPoint(t.rcInner.right, t.rcOuter.bottom), BPoint(t.rcInner.left, t.rcOuter.bottom),
        BPoint(t.rcOuter.left, t.rcOuter.top)})
    trap.outer().push_back(p);

  // Generated frame: random walks (roads) and convex-ish blobs (areas) around the ground.
  std::mt19937 rng(60);
  const int32_t w = t.rcOuter.right - t.rcOuter.left, h = t.rcOuter.top - t.rcOuter.bottom;
  // Start points and centres may lie up to a quarter of the extent beyond each side, so the frame
  // can hold shapes that are inside, cut or wholly outside.
  std::uniform_int_distribution<int32_t> px(t.rcOuter.left - w / 4, t.rcOuter.right + w / 4);
  std::uniform_int_distribution<int32_t> py(t.rcOuter.bottom - h / 4, t.rcOuter.top + h / 4);
  std::uniform_int_distribution<int32_t> step(-300, 300);
  std::vector<std::vector<MAPPOINT>> lines(kLines), polys(kPolys);
  for (auto& l : lines) {
    MAPPOINT p{px(rng), py(rng)};
    for (int i = 0; i < 12; ++i) {
      l.push_back(p);
      // Braced initialisers are evaluated left to right, so x always draws from the generator
      // before y and the fixed seed gives a repeatable frame. Eleven steps of at most 300 keep a
      // line within 3,300 units of its start on each axis.
      p = {p.x + step(rng), p.y + step(rng)};
    }
  }
  for (auto& r : polys) {
    const MAPPOINT c{px(rng), py(rng)};
    const double rad = 100 + (rng() % 1500);
    for (int i = 0; i < 16; ++i) {  // clockwise with y up
      // The negative angle makes the ring clockwise, the direction BPoly declares; Boost.Geometry
      // counts on it for the intersection and for a positive area.
      const double a = -2 * M_PI * i / 16;
      r.push_back({c.x + static_cast<int32_t>(rad * std::cos(a)),
                   c.y + static_cast<int32_t>(rad * std::sin(a))});
    }
    // Closes the ring for both sides, so 17 points are stored for 16 corners.
    r.push_back(r[0]);
  }

  // Ours: kept length and area of the frame.
  std::vector<GROUNDPOINTF> gbuf(64);
  std::vector<MAPPOINT> rbuf(KQ_PT_BUF_SIZE);
  auto ours = [&](double* length, double* area) {
    *length = *area = 0;
    int32_t parts[kMaxClipParts];
    for (const auto& l : lines) {
      const int32_t n =
          Graph_LineTransfEx(l.data(), static_cast<int32_t>(l.size()), gbuf.data(), parts, &v);
      // The pieces of a clipped line lie back to back in gbuf, with parts holding their point
      // counts. For counts of 3 and 2 the sum takes segments 0-1, 1-2 and 3-4; the gap from 2 to 3
      // is skipped because each piece starts anew at its offset.
      int32_t off = 0;
      for (int32_t p = 0; p < n; ++p) {
        for (int32_t k = off + 1; k < off + parts[p]; ++k)
          *length += std::hypot(gbuf[k].x - gbuf[k - 1].x, gbuf[k].z - gbuf[k - 1].z);
        off += parts[p];
      }
    }
    for (const auto& r : polys) {
      int32_t n = 0;
      Graph_AreatClipEx(r.data(), static_cast<int32_t>(r.size()), rbuf.data(), &n, &v);
      // A polygon with nothing left adds no area. The copy of the kept points and the area sum
      // belong to the measured time of this side.
      if (n > 0) *area += PolyArea(std::vector<MAPPOINT>(rbuf.begin(), rbuf.begin() + n));
    }
  };
  // Boost.Geometry's rescale policy copies a factor GCC cannot see set on every path of the
  // polygon intersection inlined here (a false alarm of -Wmaybe-uninitialized in the library).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  auto peer = [&](double* length, double* area) {
    *length = *area = 0;
    // Converting the points to Boost types happens inside the loop, so it counts towards the
    // peer's time and memory.
    for (const auto& l : lines) {
      BLine bl;
      for (const auto& p : l) bl.push_back(BPoint(p.x, p.y));
      std::vector<BLine> cut;
      bg::intersection(bl, trap, cut);
      for (const auto& c : cut) *length += bg::length(c);
    }
    for (const auto& r : polys) {
      BPoly bp;
      for (const auto& p : r) bp.outer().push_back(BPoint(p.x, p.y));
      std::vector<BPoly> cut;
      bg::intersection(bp, trap, cut);
      // An intersection can fall into several pieces, whose areas are added up.
      for (const auto& c : cut) *area += bg::area(c);
    }
  };
#pragma GCC diagnostic pop

  double l1, a1, l2, a2;
  ours(&l1, &a1);
  peer(&l2, &a2);
  // Doubling the Boost length puts the relative difference near one half, far above the 0.005
  // limit, so a skewed run has to fail the check below.
  if (kqbench::Skewed()) l2 *= 2;
  // The tolerance is relative to the Boost result, and the comparison is strict, so two zero
  // totals would count as equal.
  if (std::fabs(l1 - l2) > 0.005 * l2 || std::fabs(a1 - a2) > 0.005 * a2) {
    std::fprintf(stderr, "results differ: length %.0f / %.0f, area %.0f / %.0f\n", l1, l2, a1, a2);
    return 1;
  }
  std::vector<double> ratio;
  double lastOurs = 0, lastPeer = 0;
  for (int r = 0; r < kRounds; ++r) {
    // The two sides run back to back and share the middle time stamp, so each ratio compares
    // neighbouring moments of the same machine state.
    const auto t0 = std::chrono::steady_clock::now();
    ours(&l1, &a1);
    const auto t1 = std::chrono::steady_clock::now();
    peer(&l2, &a2);
    const auto t2 = std::chrono::steady_clock::now();
    // Overwritten in every round: the milliseconds printed later come from the last round, while
    // the ratio is the median over all of them.
    lastOurs = Seconds(t1 - t0);
    lastPeer = Seconds(t2 - t1);
    ratio.push_back(lastOurs / lastPeer);
  }
  std::printf("%d polylines of 12 points and %d polygons of 16 points per frame, %d rounds\n",
              kLines, kPolys, kRounds);
  std::printf("kept length %.0f (Boost %.0f), kept area %.0f (Boost %.0f)\n", l1, l2, a1, a2);
  std::printf("Boost.Geometry intersection : %8.2f ms/frame\n", lastPeer * 1000);
  std::printf(
      "trapezium clip              : %8.2f ms/frame; ratio median %.3f (%.3f..%.3f) of the Boost "
      "time\n",
      lastOurs * 1000, Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
      *std::max_element(ratio.begin(), ratio.end()));
  // Placed after the totals have been printed, since the lambdas write to the same four variables.
  const long oursKiB = kqbench::ChildKiB([] {}, [&] { ours(&l1, &a1); });
  const long peerKiB = kqbench::ChildKiB([] {}, [&] { peer(&l2, &a2); });
  std::printf(
      "memory: clipping the frame once, resident peak over what was resident before (child "
      "process): trapezium clip %ld KiB, Boost.Geometry %ld KiB\n",
      oursKiB, peerKiB);
  return 0;
}
