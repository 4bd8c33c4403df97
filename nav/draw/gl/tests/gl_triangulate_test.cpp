// The integer and the float ear-clipping triangulators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gl_renderer.h"

namespace {

// A closed flat ring of k corners on a circle, turning so that its corners are convex.
std::vector<GROUNDPOINT> FlatRing(int k, int radius, bool convexSense = true) {
  std::vector<GROUNDPOINT> r;
  for (int i = 0; i < k; ++i) {
    const double a = 2 * M_PI * i / k * (convexSense ? 1 : -1);
    r.push_back({static_cast<int32_t>(std::lround(radius * std::cos(a))), 0,
                 static_cast<int32_t>(std::lround(radius * std::sin(a)))});
  }
  r.push_back(r.front());
  return r;
}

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

TEST(ZornTriangulate, ConvexRingsFanFromPointZero) {
  for (const int k : {4, 5, 8, 17, 64}) {
    const auto ring = FlatRing(k, 1000);
    Tris t;
    ASSERT_EQ(ZORN_triangulate(ring.data(), k + 1, &t.p, &t.count), 1);
    ASSERT_EQ(t.count, k - 2) << k;
    for (int i = 0; i < t.count; ++i) EXPECT_EQ(t.p[i].a, 0) << k;
  }
}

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
    area += std::fabs((b.x - a.x) * double(c.z - a.z) - (b.z - a.z) * double(c.x - a.x)) / 2;
  }
  EXPECT_GT(t.count, 0);
  EXPECT_LE(area, 7500.0);
}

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

TEST(ZornVectors, NormalAndCornerTests) {
  ZVEC n;
  const auto ring = FlatRing(4, 10);
  GetNormal(&n, ring.data(), 5);
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 1);
  EXPECT_EQ(n.z, 0);
  EXPECT_EQ(IsConvexTri(ring.data(), 0, 1, 2, n.x, n.y, n.z), 1);
  EXPECT_EQ(IsConvexTri(ring.data(), 2, 1, 0, n.x, n.y, n.z), -1);
  const uint8_t flags[5] = {1, 0, 1, 0, 1};
  EXPECT_EQ(FindNextPoint(flags, 5, 0), 2);
  EXPECT_EQ(FindNextPoint(flags, 5, 4), 5);
  ZVEC c;
  CrossProduct(&c, 1, 0, 0, 0, 1, 0);
  EXPECT_EQ(c.z, 1);
  EXPECT_EQ(DotProduct(1, 2, 3, 4, 5, 6), 32);
  EXPECT_EQ(DotProduct(INT64_MAX, INT64_MAX, 0, 2, 2, 0), INT64_MAX);
  POINTLINK nodes[4];
  InitPntDLink(nodes, 4);
  EXPECT_EQ(nodes[0].pPrev, &nodes[2]);
  EXPECT_EQ(nodes[2].pNext, &nodes[0]);
  EXPECT_EQ(nodes[1].lIndex, 1);
}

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
  ASSERT_EQ(count, 3);
  EXPECT_EQ(res[0], 2);
  EXPECT_EQ(res[1], 0);
  EXPECT_EQ(res[2], 1);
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
  EXPECT_EQ(GRE_Triangulation3D(line, 4, &res, &count), 3);
  EXPECT_EQ(GRE_Triangulation3D(nullptr, 4, &res, &count), 1);
  EXPECT_EQ(GRE_Triangulation3D(line, 2, &res, &count), 2);
  EXPECT_EQ(GRE_InsideTriangleTri(0, 0, 10, 0, 0, 10, 5, 0), 1);   // on an edge
  EXPECT_EQ(GRE_InsideTriangleTri(0, 0, 10, 0, 0, 10, 10, 0), 1);  // on a corner
}

TEST_F(Triangulation3D, LargeRingsGrowTheBuffers) {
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
  EXPECT_EQ(count, 3 * (n - 2));
}

}  // namespace
