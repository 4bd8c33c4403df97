// The object index of a mesh table: the next object passing a test from any place in the table,
// and the objects a nearness bound keeps, are those a walk of the table object by object finds.
// The point index of a POI table: the POIs of a window and a range of the table are those a walk
// of the table finds, in table order.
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

// A detail layer of POIs only: `pts` as 12-byte point heads (two name bytes after every third),
// and, when `badEntry` is set, one more table entry that names a place past the data.
struct PoiLayer {
  std::vector<unsigned char> data;
  std::vector<MeshPointRef> table;
  MapLaySlot slot{};
  PoiLayer(const std::vector<std::pair<uint16_t, uint16_t>>& pts, bool badEntry) {
    for (size_t i = 0; i < pts.size(); ++i) {
      const uint8_t nameLen = i % 3 == 0 ? 2 : 0;
      table.push_back(MeshPointRef{0, static_cast<uint32_t>(data.size())});
      const unsigned char head[12] = {40,
                                      0,
                                      nameLen,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      static_cast<unsigned char>(pts[i].first & 0xFF),
                                      static_cast<unsigned char>(pts[i].first >> 8),
                                      static_cast<unsigned char>(pts[i].second & 0xFF),
                                      static_cast<unsigned char>(pts[i].second >> 8)};
      data.insert(data.end(), head, head + 12);
      data.insert(data.end(), nameLen, 7);
    }
    if (badEntry) table.insert(table.begin() + table.size() / 2, MeshPointRef{0, 1u << 30});
    slot.pDetailData = data.data();
    slot.ulDetailSize = static_cast<uint32_t>(data.size());
    slot.pPointTable = table.data();
    slot.nPointCount = static_cast<uint16_t>(table.size());
  }
  // The point of entry i as a walk of the table reads it; false when it has none.
  bool PointOf(uint32_t i, uint16_t* x, uint16_t* y) const {
    const uint32_t off = table[i].ulOffset;
    if (off > data.size() || data.size() - off < 12) return false;
    *x = static_cast<uint16_t>(data[off + 8] | data[off + 9] << 8);
    *y = static_cast<uint16_t>(data[off + 10] | data[off + 11] << 8);
    return true;
  }
};

struct Window {
  int64_t xMin, xMax, yMin, yMax;
};

std::vector<uint32_t> ByIndex(mf::PointIndex* x, const PoiLayer& l, uint32_t first, uint32_t end,
                              const Window& w) {
  std::vector<uint32_t> out;
  mf::ForEachPointIn(x, l.slot.nPointCount, first, end, w.xMin, w.xMax, w.yMin, w.yMax,
                     [&](uint32_t i) { out.push_back(i); });
  return out;
}

std::vector<uint32_t> ByWalk(const PoiLayer& l, uint32_t first, uint32_t end, const Window& w) {
  std::vector<uint32_t> out;
  for (uint32_t i = first; i < end && i < l.table.size(); ++i) {
    uint16_t x, y;
    if (l.PointOf(i, &x, &y) && x >= w.xMin && x <= w.xMax && y >= w.yMin && y <= w.yMax)
      out.push_back(i);
  }
  return out;
}

TEST(PointIndex, VisitsThePoisAWalkOfTheTableFindsInTableOrder) {
  // POIs along streets, clusters on one spot, and POIs on the mesh edges and at the far ends of
  // the 16-bit range, where the cells of the grid begin and end.
  std::mt19937 rng(3);
  std::vector<std::pair<uint16_t, uint16_t>> pts;
  for (int i = 0; i < 3000; ++i) {
    const uint16_t x = static_cast<uint16_t>(rng() % 31251),
                   y = static_cast<uint16_t>(rng() % 27778);
    pts.push_back({x, y});
    if (i % 50 == 0) pts.insert(pts.end(), 5, {x, y});
    if (i % 97 == 0) pts.push_back({0, y});
    if (i % 89 == 0) pts.push_back({31250, y});
    if (i % 83 == 0) pts.push_back({x, 0});
    if (i % 79 == 0) pts.push_back({x, 27777});
  }
  // The extent is the whole 16-bit range, so the cells begin where a grid of g cells each way
  // puts them; POIs on those places for the grids the counts above can give.
  pts.push_back({65535, 65535});
  pts.push_back({0, 0});
  for (uint32_t g = 16; g <= 32; ++g) {
    for (uint32_t k = 1; k < g; ++k) {
      const auto at = static_cast<uint16_t>((k * 65536u + g - 1) / g);
      pts.push_back({at, static_cast<uint16_t>(rng() % 27778)});
      pts.push_back({static_cast<uint16_t>(rng() % 31251), at});
    }
  }
  for (bool bad : {false, true}) {
    PoiLayer layer(pts, bad);
    mf::PointIndex* x = mf::BuildPointIndex(layer.slot);
    ASSERT_NE(x, nullptr);
    ASSERT_GE(x->grid, 16u);
    ASSERT_LE(x->grid, 32u);
    const uint32_t n = layer.slot.nPointCount;
    std::vector<Window> windows = {{0, 0, 0, 0},
                                   {-5, 70000, -5, 70000},
                                   {0, 31250, 0, 27777},
                                   {31250, 31250, 0, 27777},
                                   {65535, 65535, 65535, 65535},
                                   {40000, 50000, 0, 65535},
                                   {-100, -1, 0, 100},
                                   {10, 5, 0, 100}};
    // Windows whose bounds fall on the first and the last place of each cell of the grid.
    for (uint32_t k = 0; k <= x->grid; ++k) {
      const int64_t bx = x->minX + (uint64_t{k} * x->spanX + x->grid - 1) / x->grid;
      const int64_t by = x->minY + (uint64_t{k} * x->spanY + x->grid - 1) / x->grid;
      windows.push_back({bx, bx, 0, 65535});
      windows.push_back({bx - 1, bx - 1, 0, 65535});
      windows.push_back({bx - 1, bx, by - 1, by});
      windows.push_back({0, 65535, by, by});
      windows.push_back({0, 65535, by - 1, by - 1});
    }
    for (int q = 0; q < 300; ++q) {
      // Windows from a POI's own point to another's, so that their bounds fall on points.
      const auto& a = pts[rng() % pts.size()];
      const auto& b = pts[rng() % pts.size()];
      const int64_t grow = q % 4 == 0 ? 0 : rng() % 2000;
      windows.push_back({std::min(a.first, b.first) - grow, std::max(a.first, b.first) + grow,
                         std::min(a.second, b.second) - grow, std::max(a.second, b.second) + grow});
    }
    for (const Window& w : windows) {
      for (uint32_t first : {0u, 1u, 63u, 64u, n / 3, n - 1}) {
        for (uint32_t end : {n, n - 1, first + 1, first + 64, first + 65, n + 10}) {
          if (end < first) continue;
          ASSERT_EQ(ByIndex(x, layer, first, end, w), ByWalk(layer, first, end, w))
              << "window " << w.xMin << ".." << w.xMax << " x " << w.yMin << ".." << w.yMax
              << ", entries " << first << ".." << end << (bad ? ", one entry bad" : "");
        }
      }
    }
    // An index of another table is not used: every entry of the range is visited.
    EXPECT_EQ(ByIndex(x, PoiLayer({{1, 1}}, false), 0, 1, {5, 6, 5, 6}), std::vector<uint32_t>{0});
    mf::FreePointIndex(x);
  }
  EXPECT_EQ(ByIndex(nullptr, PoiLayer(pts, false), 2, 5, {0, 0, 0, 0}),
            (std::vector<uint32_t>{2, 3, 4}));
  EXPECT_EQ(mf::IndexBytesHeld(), 0u);
  EXPECT_EQ(mf::BuildPointIndex(MapLaySlot{}), nullptr);
}

}  // namespace
