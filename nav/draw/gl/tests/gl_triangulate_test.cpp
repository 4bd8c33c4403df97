// The integer and the float ear-clipping triangulators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gl_renderer.h"

namespace {

// A closed flat ring of k corners on a circle, turning so that its corners are convex.
std::vector<GROUNDPOINT> FlatRing(int k, int radius, bool convexSense = true) {
  std::vector<GROUNDPOINT> r;
  for (int i = 0; i < k; ++i) {
    // A negative angle step lists the same circle in the opposite sense. With k 4 and radius 10
    // the corners run (10, 0), (0, 10), (-10, 0), (0, -10) in x and z; the other sense swaps the
    // second and fourth.
    const double a = 2 * M_PI * i / k * (convexSense ? 1 : -1);
    // Rounds to the nearest integer because a cast would cut a value such as -49.999 to -49.
    // FlatRing(3, 100) gives (100, 0), (-50, 87), (-50, -87).
    r.push_back({static_cast<int32_t>(std::lround(radius * std::cos(a))), 0,
                 static_cast<int32_t>(std::lround(radius * std::sin(a)))});
  }
  // The first corner is repeated to close the ring, so k corners make k + 1 points and callers
  // pass that larger count.
  r.push_back(r.front());
  return r;
}

// Owns the triangle array that ZORN_triangulate hands out and releases it with free. Use one
// object per call, since a second call would overwrite p, and don't copy it, since both copies
// would free the same array. The count starts at -1 so that a result of 0 is seen to have been
// written.
struct Tris {
  TRIANGLEIDX* p = nullptr;
  int count = -1;
  ~Tris() { std::free(p); }
};

TEST(ZornTriangulate, ClosedTriangleGivesOneTriangle) {
  const auto ring = FlatRing(3, 100);
  Tris t;
  ASSERT_EQ(ZORN_triangulate(ring.data(), 4, &t.p, &t.count), 1);
  ASSERT_EQ(t.count, 1);
  EXPECT_EQ(t.p[0].a, 0);
  EXPECT_EQ(t.p[0].b, 1);
  EXPECT_EQ(t.p[0].c, 2);
}

// In a convex ring every cut leaves point 0 in place, so the triangles fan out from it. Five
// corners give (0, 1, 2), (0, 2, 3), (0, 3, 4); the closing point coincides with point 0 and adds
// no triangle, hence k - 2.
TEST(ZornTriangulate, ConvexRingsFanFromPointZero) {
  for (const int k : {4, 5, 8, 17, 64}) {
    const auto ring = FlatRing(k, 1000);
    Tris t;
    ASSERT_EQ(ZORN_triangulate(ring.data(), k + 1, &t.p, &t.count), 1);
    ASSERT_EQ(t.count, k - 2) << k;
    for (int i = 0; i < t.count; ++i) EXPECT_EQ(t.p[i].a, 0) << k;
  }
}

// A ring that yields nothing still returns 1, so a caller has to look at the count and not just at
// the result.
TEST(ZornTriangulate, OppositeSenseAndDegenerateRingsGiveNothing) {
  const auto ring = FlatRing(6, 1000, false);
  Tris t;
  ASSERT_EQ(ZORN_triangulate(ring.data(), 7, &t.p, &t.count), 1);
  EXPECT_EQ(t.count, 0);
  const std::vector<GROUNDPOINT> line = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {0, 0, 0}};
  Tris u;
  ASSERT_EQ(ZORN_triangulate(line.data(), 5, &u.p, &u.count), 1);
  EXPECT_EQ(u.count, 0);
}

TEST(ZornTriangulate, ConcaveRingLeavesNoEarAcrossTheNotch) {
  // An L shape: the corner at point 3 is reflex.
  const std::vector<GROUNDPOINT> l = {{0, 0, 0},    {0, 0, 100}, {50, 0, 100}, {50, 0, 50},
                                      {100, 0, 50}, {100, 0, 0}, {0, 0, 0}};
  Tris t;
  ASSERT_EQ(ZORN_triangulate(l.data(), 7, &t.p, &t.count), 1);
  // Area of the L is 7500; the triangles found must not cover more than it.
  double area = 0;
  for (int i = 0; i < t.count; ++i) {
    const GROUNDPOINT &a = l[t.p[i].a], &b = l[t.p[i].b], &c = l[t.p[i].c];
    // Half the absolute cross product of two sides in the x-z plane. For points 2, 3 and 4 the
    // sides are (0, -50) and (50, -50), which gives 2500 / 2 = 1250. The casts make the products
    // doubles.
    area += std::fabs((b.x - a.x) * double(c.z - a.z) - (b.z - a.z) * double(c.x - a.x)) / 2;
  }
  // Without this check an empty result would pass the area limit with 0.
  EXPECT_GT(t.count, 0);
  EXPECT_LE(area, 7500.0);
}

// The sides are 4e9 long, beyond 32 bits, and the product of two sides is 1.6e19, beyond the
// signed 64-bit limit of about 9.2e18. The same square scaled down to corners at -2 and 2 supplies
// the expected count.
TEST(ZornTriangulate, HugeCoordinatesStayDefined) {
  // Corners near the 32-bit limits: products exceed 64 bits and must neither wrap the signs
  // nor be undefined.
  const std::vector<GROUNDPOINT> ring = {{-2000000000, 0, -2000000000},
                                         {2000000000, 0, -2000000000},
                                         {2000000000, 0, 2000000000},
                                         {-2000000000, 0, 2000000000},
                                         {-2000000000, 0, -2000000000}};
  Tris t;
  ASSERT_EQ(ZORN_triangulate(ring.data(), 5, &t.p, &t.count), 1);
  std::vector<GROUNDPOINT> sq = ring;
  for (auto& p : sq) {
    p.x /= 1000000000;
    p.z /= 1000000000;
  }
  Tris s;
  ASSERT_EQ(ZORN_triangulate(sq.data(), 5, &s.p, &s.count), 1);
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(t.count, s.count);
}

// The triangulation with the point-by-point corner and containment tests, one pass after another.
std::vector<TRIANGLEIDX> PointByPoint(const std::vector<GROUNDPOINT>& r) {
  // Counts the closing point too, so a closed square has n = 5.
  const int n = static_cast<int>(r.size());
  // 1 marks a point still in the ring and 0 one that was cut. FindNextPoint skips the zeros and
  // returns n when no point is left after the given one.
  std::vector<uint8_t> flags(r.size(), 1);
  std::vector<TRIANGLEIDX> out;
  ZVEC nv;
  GetNormal(&nv, r.data(), n);
  int remaining = n;
  bool changed = true;
  // Stops when a whole pass removes nothing, which would otherwise loop for ever on a ring without
  // ears. The closing point is counted in remaining, and the limit is tested between passes, so
  // one pass may go below 3.
  while (changed && remaining > 3) {
    // Every pass starts at point 0. Since b alone can be cut, and a further point c must follow
    // it, the first and last points of the ring stay.
    int a = 0, b = FindNextPoint(flags.data(), n, 0), c = FindNextPoint(flags.data(), n, b);
    changed = false;
    while (c < n) {
      int turn = IsConvexTri(r.data(), a, b, c, nv.x, nv.y, nv.z);
      // Containment is tested just for a convex corner. One with another point inside is turned
      // into -1 and kept, as a reflex corner is; a later pass may still cut it.
      if (turn == 1 && IsAnyPointInside2(r.data(), n, a, b, c, flags.data(), nv.x, nv.y, nv.z))
        turn = -1;
      if (turn == -1) {
        // The corner at b stays, so it becomes the start of the next one. After a cut a stays
        // where it is, which makes the fan: for a closed square (0, 1, 2), then (0, 2, 3), then
        // the flat (0, 3, 4).
        a = b;
      } else {
        // A turn of 0 removes b without a triangle, because the corner has no area. It still
        // counts as a change, so another pass may follow.
        if (turn == 1) out.push_back({a, b, c});
        flags[b] = 0;
        --remaining;
        changed = true;
      }
      b = c;
      c = FindNextPoint(flags.data(), n, c);
    }
  }
  return out;
}

// Rings of 3 to 500 corners of many shapes: the triangulator gives the same triangles in the same
// order as the point-by-point tests.
TEST(ZornTriangulate, SameTrianglesAsPointByPointTests) {
  // The fixed seed repeats the same rings on each run with the same standard library. Star rings
  // draw from this one generator in table order, so inserting a star changes the shapes of those
  // after it.
  std::mt19937 rng(91);
  auto closed = [](std::vector<GROUNDPOINT> r) {
    r.push_back(r.front());
    return r;
  };
  // Radius jittered between lo and 1 of 2000 (lo = 1: convex).
  auto star = [&](int k, double lo) {
    std::uniform_real_distribution<double> jitter(lo, 1.0);
    std::vector<GROUNDPOINT> r;
    for (int i = 0; i < k; ++i) {
      // One radius per corner, shared by x and z, so the corner moves along its ray and the angles
      // keep increasing. With lo 0.05 the radius lies between 100 and 2000.
      const double a = 2 * M_PI * i / k, rad = 2000 * jitter(rng);
      r.push_back({static_cast<int32_t>(std::lround(rad * std::cos(a))), 0,
                   static_cast<int32_t>(std::lround(rad * std::sin(a)))});
    }
    return closed(r);
  };
  // A band wound round three times: out along one spiral, back along the one inside it.
  auto spiral = [&](int k) {
    std::vector<GROUNDPOINT> r;
    // An odd k gives the extra point to the inner spiral, so the two parts still add up to k.
    const int half = k / 2;
    for (int i = 0; i < half; ++i) {
      // The angle t runs from 0 to 6 pi, which is three turns, while the radius grows from 400 to
      // about 6055. Neighbouring turns are about 1885 apart, wider than the band's 600.
      const double t = 6 * M_PI * i / (half - 1), rad = 400 + 300 * t;
      r.push_back({static_cast<int32_t>(std::lround(rad * std::cos(t))), 0,
                   static_cast<int32_t>(std::lround(rad * std::sin(t)))});
    }
    // Counts down so that the inner spiral starts next to the outer one's far end and leads back
    // to the centre. Its radius ends at -200, which puts the last points on the other side of the
    // origin.
    for (int i = k - half - 1; i >= 0; --i) {
      const double t = 6 * M_PI * i / (k - half - 1), rad = 400 + 300 * t - 600;
      r.push_back({static_cast<int32_t>(std::lround(rad * std::cos(t))), 0,
                   static_cast<int32_t>(std::lround(rad * std::sin(t)))});
    }
    return closed(r);
  };
  // A square whose sides carry collinear points, some of them repeated.
  auto square = [&](int perSide, int repeatEvery) {
    std::vector<GROUNDPOINT> r;
    // The first corner is repeated as a fifth row so that corners[side + 1] is valid for the last
    // side.
    const int corners[5][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    for (int side = 0; side < 4; ++side) {
      // Stops short of the side's end, which the next side adds as its own first point.
      for (int i = 0; i < perSide; ++i) {
        // Integer division may space the points unevenly, but they stay exactly on the side
        // because its other coordinate is constant. With 30 per side the first step is 1000 / 30 =
        // 33.
        const GROUNDPOINT q{
            corners[side][0] + (corners[side + 1][0] - corners[side][0]) * i / perSide, 0,
            corners[side][1] + (corners[side + 1][1] - corners[side][1]) * i / perSide};
        r.push_back(q);
        // The test for 0 comes first, as a remainder by 0 is undefined. With 30 points and every
        // fourth repeated, a side has 8 doubled points and 38 entries.
        if (repeatEvery > 0 && i % repeatEvery == 0) r.push_back(q);
      }
    }
    return closed(r);
  };
  // A 64-corner disc with a square hole of k points per side, joined by a cut whose two ends
  // appear twice in the ring.
  auto holed = [&](int k) {
    std::vector<GROUNDPOINT> r;
    // Goes one step past the last corner, back to (4500, 1500), where the cut to the hole begins.
    for (int i = 0; i <= 64; ++i) {
      const double a = 2 * M_PI * (i % 64) / 64;
      r.push_back({1500 + static_cast<int32_t>(std::lround(3000 * std::cos(a))), 0,
                   1500 + static_cast<int32_t>(std::lround(3000 * std::sin(a)))});
    }
    // Listed in the opposite sense to the disc, as the hole of a ring joined by a cut has to be
    // for the filled side to stay on the same hand.
    const int hole[5][2] = {{2000, 1000}, {1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 1000}};
    for (int side = 0; side < 4; ++side) {
      for (int i = 0; i < k; ++i)
        r.push_back({hole[side][0] + (hole[side + 1][0] - hole[side][0]) * i / k, 0,
                     hole[side][1] + (hole[side + 1][1] - hole[side][1]) * i / k});
    }
    // Comes back to the hole's first point, which the loop leaves out at the end. The closing
    // point then returns along the cut to (4500, 1500).
    r.push_back({2000, 0, 1000});
    return closed(r);
  };
  auto reversed = [](std::vector<GROUNDPOINT> r) {
    std::reverse(r.begin(), r.end());
    return r;
  };
  auto scaled = [](std::vector<GROUNDPOINT> r, int32_t by, int32_t height) {
    for (size_t i = 0; i < r.size(); ++i) {
      // The products must fit in 32 bits: a star of radius 2000 times 1000000 reaches 2000000000,
      // under the limit of 2147483647. The square of side 1000 times 1073741 ends at 1073741000,
      // just below 2 to the power 30.
      r[i].x *= by;
      r[i].z *= by;
      // Heights repeat every five points, so height 7 gives 0, 7, 14, 21, 28 and the ring is no
      // longer flat.
      r[i].y = height != 0 ? static_cast<int32_t>(i % 5) * height : 0;
    }
    // The closing point got its height from its own index, which can differ from that of point 0.
    // Copying the first point closes the ring again.
    r.back() = r.front();
    return r;
  };
  struct Case {
    const char* name;
    std::vector<GROUNDPOINT> ring;
  };
  std::vector<Case> cases = {
      {"triangle", star(3, 1.0)},
      {"convex 16", star(16, 1.0)},
      {"convex 500", star(500, 1.0)},
      {"concave 5", star(5, 0.4)},
      {"concave 64", star(64, 0.5)},
      {"concave 257", star(257, 0.85)},
      {"concave 500", star(500, 0.85)},
      {"deeply concave 500", star(500, 0.3)},
      {"spiky 500", star(500, 0.05)},
      {"turning back into the ear",
       closed({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {8, 0, 2}, {0, 0, 10}})},
      {"huge notched square", closed({{-2000000000, 0, -2000000000},
                                      {2000000000, 0, -2000000000},
                                      {2000000000, 0, 2000000000},
                                      {0, 0, 1000},
                                      {-2000000000, 0, 2000000000}})},
      {"spiral 40", spiral(40)},
      {"spiral 500", spiral(500)},
      {"collinear sides", square(25, 0)},
      {"collinear and repeated", square(30, 4)},
      {"repeated corners", square(1, 1)},
      {"opposite sense", reversed(star(100, 0.7))},
      {"near the fast path's limit", scaled(square(5, 2), 1073741, 0)},
      {"past the fast path's limit", scaled(star(40, 0.6), 1000000, 0)},
      {"square hole 1", holed(1)},
      {"square hole 120", holed(120)},
      {"uneven heights", scaled(star(60, 0.6), 1, 7)},
  };
  // The same ring from every fourth corner on, so that the fan starts elsewhere.
  for (const char* name : {"concave 500", "spiral 500"}) {
    // Walks a copy, because push_back on cases may move its elements and would also add the new
    // rings to the walk.
    for (const Case& c : std::vector<Case>(cases)) {
      if (std::string(c.name) != name) continue;
      // Drops the closing point before rotating, or the doubled corner would end up in the middle
      // of the ring. A ring of 500 then starts at corner 125 and is closed anew.
      std::vector<GROUNDPOINT> r(c.ring.begin(), c.ring.end() - 1);
      std::rotate(r.begin(), r.begin() + static_cast<long>(r.size() / 4), r.end());
      cases.push_back({name, closed(r)});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TRIANGLEIDX> want = PointByPoint(c.ring);
    Tris t;
    ASSERT_EQ(ZORN_triangulate(c.ring.data(), static_cast<int>(c.ring.size()), &t.p, &t.count), 1);
    // Stops here on a different count, so the loop below can't index past the end of want.
    ASSERT_EQ(t.count, static_cast<int>(want.size()));
    for (int i = 0; i < t.count; ++i) {
      ASSERT_EQ(t.p[i].a, want[static_cast<size_t>(i)].a) << i;
      ASSERT_EQ(t.p[i].b, want[static_cast<size_t>(i)].b) << i;
      ASSERT_EQ(t.p[i].c, want[static_cast<size_t>(i)].c) << i;
    }
  }
}

TEST(ZornVectors, NormalAndCornerTests) {
  ZVEC n;
  const auto ring = FlatRing(4, 10);
  // The normal comes out as exactly (0, 1, 0) although the ring covers an area of 200, so its
  // length doesn't follow the ring's size.
  GetNormal(&n, ring.data(), 5);
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 1);
  EXPECT_EQ(n.z, 0);
  EXPECT_EQ(IsConvexTri(ring.data(), 0, 1, 2, n.x, n.y, n.z), 1);
  // The same corners read backwards turn the other way against the same normal, hence -1.
  EXPECT_EQ(IsConvexTri(ring.data(), 2, 1, 0, n.x, n.y, n.z), -1);
  const uint8_t flags[5] = {1, 0, 1, 0, 1};
  EXPECT_EQ(FindNextPoint(flags, 5, 0), 2);
  // No point follows the last one, so the result is the count itself, which ends the walk in
  // PointByPoint.
  EXPECT_EQ(FindNextPoint(flags, 5, 4), 5);
  ZVEC c;
  CrossProduct(&c, 1, 0, 0, 0, 1, 0);
  EXPECT_EQ(c.z, 1);
  EXPECT_EQ(DotProduct(1, 2, 3, 4, 5, 6), 32);
  // The true sum, four times INT64_MAX, doesn't fit in 64 bits. The result is held at the maximum,
  // so its sign stays right.
  EXPECT_EQ(DotProduct(INT64_MAX, INT64_MAX, 0, 2, 2, 0), INT64_MAX);
  POINTLINK nodes[4];
  InitPntDLink(nodes, 4);
  // Four points make a circle of three nodes: the fourth is the closing point, so node 0's
  // predecessor is node 2.
  EXPECT_EQ(nodes[0].pPrev, &nodes[2]);
  EXPECT_EQ(nodes[2].pNext, &nodes[0]);
  EXPECT_EQ(nodes[1].lIndex, 1);
}

// Every exported triangulation helper refuses what it cannot read: a null point list, flag array
// or result, a ring too short to have a corner, ear positions beyond the working list.
TEST(ZornVectors, NullAndShortInputsAreRefused) {
  const GROUNDPOINT ring[4] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {0, 0, 0}};
  const GROUNDPOINT lone[1] = {{5, 5, 5}};
  const float pts[9] = {0, 0, 0, 10, 0, 0, 0, 0, 10};
  const int V[3] = {0, 1, 2};
  uint8_t flags[4] = {1, 1, 1, 1};
  // Room for n - 2 = 2 triangles with n = 4, so index 1 is the last that DetachTri accepts and
  // index 2 is refused.
  TRIANGLEIDX tri[2] = {};
  TRIANGLEIDX* tris = tri;
  TRIANGLEIDX* none = nullptr;
  // Starts at 7 so that the zeros expected from GetNormal show it wrote the result. A later case
  // sets 7 again, since the earlier call has already cleared it.
  ZVEC out{7, 7, 7};
  // The calls run while this table is being built, in list order, and the loop below just compares
  // the stored results. A crash in a call therefore happens before any case name can be printed.
  const struct {
    const char* call;
    int got, want;
  } cases[] = {
      {"GRE_SnipTri_3D null points", GRE_SnipTri_3D(nullptr, 1, 1, 1, 1, nullptr), 0},
      {"GRE_SnipTri_3D null list", GRE_SnipTri_3D(pts, 0, 1, 2, 3, nullptr), 0},
      {"GRE_SnipTri_3D position past the list", GRE_SnipTri_3D(pts, 0, 1, 3, 3, V), 0},
      {"GRE_SnipTri_3D negative position", GRE_SnipTri_3D(pts, -1, 1, 2, 3, V), 0},
      {"GRE_SnipTri_3D an ear", GRE_SnipTri_3D(pts, 0, 1, 2, 3, V), 1},
      {"IsConvexTri", IsConvexTri(nullptr, 0, 1, 2, 0, 1, 0), 0},
      {"IsPointInside2", IsPointInside2(nullptr, 0, 0, 1, 2, 0, 1, 0), 0},
      {"IsAnyPointInside2", IsAnyPointInside2(nullptr, 4, 0, 1, 2, flags, 0, 1, 0), 0},
      {"FindNextPoint", FindNextPoint(nullptr, 4, 0), 4},
      {"FindNextPoint from before the ring", FindNextPoint(flags, 4, -5), 0},
      {"IsAnyPointInside2 corner past the ring",
       IsAnyPointInside2(ring, 4, 0, 1, 7, flags, 0, 1, 0), 0},
      {"IsAnyPointInside2 negative corner", IsAnyPointInside2(ring, 4, -1, 1, 2, flags, 0, 1, 0),
       0},
      {"DetachTri null list", DetachTri(nullptr, flags, 4, 0, 0, 1, 2), -1},
      {"DetachTri no triangles", DetachTri(&none, flags, 4, 0, 0, 1, 2), -1},
      {"DetachTri null flags", DetachTri(&tris, nullptr, 4, 0, 0, 1, 2), -1},
      {"DetachTri middle corner past the count", DetachTri(&tris, flags, 3, 0, 0, 7, 2), -1},
      {"DetachTri first corner negative", DetachTri(&tris, flags, 3, 0, -1, 1, 2), -1},
      {"DetachTri last corner at the count", DetachTri(&tris, flags, 3, 0, 0, 1, 3), -1},
      {"DetachTri index before the list", DetachTri(&tris, flags, 4, -1, 0, 1, 2), -1},
      {"DetachTri index past n - 2 triangles", DetachTri(&tris, flags, 4, 2, 0, 1, 2), -1},
      {"DetachTri too few corners", DetachTri(&tris, flags, 2, 0, 0, 1, 1), -1},
      {"DetachTri the last triangle", DetachTri(&tris, flags, 4, 1, 0, 1, 2), 1},
      {"GetNormal null out", GetNormal(nullptr, ring, 4) == nullptr, 1},
      {"GetNormal null points", GetNormal(&out, nullptr, 4) == &out && out.x == 0 && out.z == 0, 1},
      {"GetNormal one point", (out = {7, 7, 7}, GetNormal(&out, lone, 1)) == &out && out.x == 0, 1},
      {"CrossProduct", CrossProduct(nullptr, 1, 0, 0, 0, 1, 0) == nullptr, 1},
      {"GetVector", GetVector(nullptr, 1, 0, 0, 0, 1, 0) == nullptr, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.call;
  // A single point isn't an error: the call returns 1 and replaces the count of -1 with 0.
  Tris one;
  EXPECT_EQ(ZORN_triangulate(lone, 1, &one.p, &one.count), 1);
  EXPECT_EQ(one.count, 0);
}

// Brackets every test with the triangulator's init and deinit. The index lists handed out by
// GRE_Triangulation3D lie in its own buffer, so the tests read them before TearDown and don't free
// them.
class Triangulation3D : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GRE_TriangulationInit(), 0); }
  void TearDown() override { GRE_TriangulationDeinit(); }
};

TEST_F(Triangulation3D, OrientationDecidesTheWorkingList) {
  const float ccw[9] = {0, 0, 0, 10, 0, 0, 0, 0, 10};
  int* res = nullptr;
  int count = 0;
  ASSERT_GT(GRE_AreaTri_3D(ccw, 3), 0);
  ASSERT_EQ(GRE_Triangulation3D(ccw, 3, &res, &count), 0);
  // The count is in indices, three per triangle.
  ASSERT_EQ(count, 3);
  EXPECT_EQ(res[0], 2);
  EXPECT_EQ(res[1], 0);
  EXPECT_EQ(res[2], 1);
  // The same triangle listed backwards. Both calls name the corners (0, 10), (0, 0), (10, 0) in
  // that order, as 2, 0, 1 above and as 0, 2, 1 here, so the output's sense doesn't depend on the
  // input's.
  const float cw[9] = {0, 0, 10, 10, 0, 0, 0, 0, 0};
  ASSERT_EQ(GRE_Triangulation3D(cw, 3, &res, &count), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(res[0], 0);
  EXPECT_EQ(res[1], 2);
  EXPECT_EQ(res[2], 1);
}

TEST_F(Triangulation3D, RefusalsAndExhaustedBudget) {
  const float line[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  int* res = nullptr;
  int count = 0;
  // Four points on one line have no ear, so the attempts run out and the result is 3. A null list
  // gives 1 and fewer than three points give 2.
  EXPECT_EQ(GRE_Triangulation3D(line, 4, &res, &count), 3);
  EXPECT_EQ(GRE_Triangulation3D(nullptr, 4, &res, &count), 1);
  EXPECT_EQ(GRE_Triangulation3D(line, 2, &res, &count), 2);
  EXPECT_EQ(GRE_InsideTriangleTri(0, 0, 10, 0, 0, 10, 5, 0), 1);   // on an edge
  EXPECT_EQ(GRE_InsideTriangleTri(0, 0, 10, 0, 0, 10, 10, 0), 1);  // on a corner
}

// Straight and repeated corners are where a search for corners inside an ear can skip what the
// inside test counts (a corner on the triangle's border, or at one of its own corners): each ring's
// triangles, or the ones cut before the attempts ran out, are pinned.
TEST_F(Triangulation3D, StraightAndRepeatedCornersKeepTheirTriangles) {
  // Rings are x, z pairs without a repeated closing corner, and triangles is a flat list of index
  // triples. A ring of k corners that succeeds has 3 * (k - 2) indices: ten corners give 24. With
  // result 3 the list holds what was cut before that, or nothing.
  const struct {
    const char* ring;
    std::vector<float> xz;
    int result;
    std::vector<int> triangles;
  } cases[] = {
      {"rectangle with corners along its edges and a notch",
       {0, 0, 2, 0, 4, 0, 6, 0, 6, 2, 6, 4, 3, 2, 2, 4, 0, 4, 0, 2},
       0,
       {9, 0, 1, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9, 1, 1, 2, 4, 6, 8, 1, 1, 4, 6}},
      {"a corner given twice in a row", {0, 0, 4, 0, 4, 0, 4, 4, 0, 4}, 3, {3, 4, 0}},
      {"two lobes sharing a corner given twice", {0, 0, 4, 1, 4, 4, 0, 0, -4, -1, -4, -4}, 3, {}},
      {"comb with straight corners along its base",
       {0, -2, 3, -2, 6, -2, 8, -2, 8, 0, 7, 0, 7, 3, 5, 3, 5, 0, 3, 0, 3, 3, 1, 3, 1, 0, 0, 0},
       0,
       {13, 0, 1, 2, 3,  4,  5, 6, 7, 9, 10, 11, 12, 13, 1, 1, 2, 4,
        5,  7, 8, 9, 11, 12, 1, 4, 5, 9, 12, 1,  1,  5,  8, 8, 9, 1}},
      {"notch whose tip is on the diagonal of the ears beside it",
       {0, 0, 4, 0, 4, 4, 2, 2, 0, 4},
       0,
       {1, 2, 3, 3, 4, 0, 0, 1, 3}},
      {"bow with a corner on each long side",
       {0, 0, 2, 1, 4, 0, 4, 4, 2, 3, 0, 4},
       0,
       {5, 0, 1, 1, 2, 3, 4, 5, 1, 1, 3, 4}},
  };
  // A call that runs out of attempts leaves its triangles in the renderer's result buffer without
  // handing it out; these rings are too small for it to grow, so it is where a triangle's went.
  const float triangle[9] = {0, 0, 0, 10, 0, 0, 0, 0, 10};
  int* buffer = nullptr;
  int three = 0;
  ASSERT_EQ(GRE_Triangulation3D(triangle, 3, &buffer, &three), 0);
  for (const auto& c : cases) {
    std::vector<float> pts;
    // Spreads each x, z pair into the x, y, z triple the triangulator reads, with y at 0.
    for (size_t i = 0; i < c.xz.size(); i += 2) pts.insert(pts.end(), {c.xz[i], 0.0f, c.xz[i + 1]});
    int* res = nullptr;
    int count = 0;
    EXPECT_EQ(GRE_Triangulation3D(pts.data(), static_cast<int>(c.xz.size() / 2), &res, &count),
              c.result)
        << c.ring;
    // The buffer must not have moved, or the comparison below would read an old address. A refused
    // call leaves res null, so there is nothing to compare then.
    if (c.result == 0) {
      EXPECT_EQ(res, buffer) << c.ring;
    }
    // The count is read after a refused call too: it is 3 for the corner given twice and 0 for the
    // two lobes.
    EXPECT_EQ(std::vector<int>(buffer, buffer + count), c.triangles) << c.ring;
  }
}

TEST_F(Triangulation3D, LargeRingsGrowTheBuffers) {
  // Neighbouring corners are about 4.2 apart on a radius of 1000, far enough to stay distinct as
  // floats.
  const int n = 1500;
  std::vector<float> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    pts.insert(pts.end(), {static_cast<float>(1000 * std::cos(a)), 0.0f,
                           static_cast<float>(1000 * std::sin(a))});
  }
  int* res = nullptr;
  int count = 0;
  ASSERT_EQ(GRE_Triangulation3D(pts.data(), n, &res, &count), 0);
  // A convex ring is cut completely, so 1498 triangles give 4494 indices. A smaller count would
  // mean triangles were lost as the buffers grew.
  EXPECT_EQ(count, 3 * (n - 2));
}

}  // namespace
