// The object index of a mesh table: the next object passing a test from any place in the table,
// and the objects a nearness bound keeps, are those a walk of the table object by object finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mesh_index.h"

namespace {

namespace mf = kqnav::mesh;

// Boxes of `n` objects: runs along a street in table order, with a jump now and then and a long
// diagonal object here and there, so that subtrees overlap as in real tables.
std::vector<MeshObjRef> Table(uint32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<MeshObjRef> t;
  int x = 100, y = 100;
  for (uint32_t i = 0; i < n; ++i) {
    if (rng() % 40 == 0) {
      x = static_cast<int>(rng() % 30000);
      y = static_cast<int>(rng() % 27000);
    }
    x = std::min(31000, x + static_cast<int>(rng() % 200));
    const int w = rng() % 25 == 0 ? 6000 : static_cast<int>(rng() % 300);
    const int h = static_cast<int>(rng() % 300);
    MeshObjRef r{};
    r.nLeft = static_cast<int16_t>(x);
    r.nRight = static_cast<int16_t>(std::min(32000, x + w));
    r.nTop = static_cast<int16_t>(y);
    r.nBottom = static_cast<int16_t>(std::min(32000, y + h));
    t.push_back(r);
  }
  return t;
}

TEST(MeshIndex, NextObjectFindsWhatAWalkOfTheTableFinds) {
  for (uint32_t n : {1u, 7u, 8u, 9u, 100u, 1000u, 4100u}) {
    const std::vector<MeshObjRef> t = Table(n, n);
    mf::ObjectIndex* x = mf::BuildObjectIndex(t.data(), n);
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(n + 1);
    for (int q = 0; q < 60; ++q) {
      const int64_t px = rng() % 32000, py = rng() % 28000,
                    m = 1 + rng() % (q % 3 == 0 ? 30000 : 800);
      auto test = [&](const mf::LocalBox& b) {
        return px > b.minX - m && px < b.maxX + m && py > b.minY - m && py < b.maxY + m;
      };
      for (uint32_t from = 0; from <= n; from += 1 + n / 50) {
        ASSERT_EQ(mf::NextObject(x, t.data(), n, from, test),
                  mf::NextObject(nullptr, t.data(), n, from, test))
            << n << " objects, from " << from;
      }
    }
    mf::FreeObjectIndex(x);
  }
  EXPECT_EQ(mf::IndexBytesHeld(), 0u);
  EXPECT_EQ(mf::BuildObjectIndex(nullptr, 0), nullptr);
}

TEST(MeshIndex, VisitNearKeepsEveryObjectTheBoundKeeps) {
  const std::vector<MeshObjRef> t = Table(3000, 5);
  mf::ObjectIndex* x = mf::BuildObjectIndex(t.data(), 3000);
  std::mt19937 rng(9);
  for (int q = 0; q < 50; ++q) {
    const double px = rng() % 32000, py = rng() % 28000, limit = 1.0 + rng() % 3000;
    auto key = [&](const mf::LocalBox& b) {
      const double dx = std::max({0.0, b.minX - px, px - b.maxX});
      const double dy = std::max({0.0, b.minY - py, py - b.maxY});
      return dx * dx + dy * dy;
    };
    auto keep = [&](double k) { return k < limit * limit; };
    std::vector<uint32_t> byIndex, byWalk;
    mf::VisitNear(x, t.data(), 3000, key, keep, [&](uint32_t i) { byIndex.push_back(i); });
    mf::VisitNear(nullptr, t.data(), 3000, key, keep, [&](uint32_t i) { byWalk.push_back(i); });
    std::sort(byIndex.begin(), byIndex.end());
    EXPECT_EQ(byIndex, byWalk) << "query " << q;
  }
  mf::FreeObjectIndex(x);
}

}  // namespace
