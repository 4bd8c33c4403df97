#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "arrows.h"
#include "draw_objects.h"
#include "map_layers.h"
#include "mesh_slots.h"

using namespace drawtest;

namespace {

// A one-way road running north from mesh row 1150 over `steps` rows (3 units each).
MeshLine NorthRoad(uint16_t id, uint8_t kind, uint8_t dir, int32_t metres, int16_t x = 1000,
                   int16_t steps = 450, bool south = false, int16_t from = 1150) {
  std::vector<LocalPoint> pts = {{x, from}, {x, static_cast<int16_t>(from - steps)}};
  if (south) std::swap(pts[0], pts[1]);
  MeshLine l = Road(id, kind, pts, dir);
  l.tail = static_cast<uint32_t>(metres);
  return l;
}

class OneWayArrows : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeLineLayerForTest(&lines);
    std::free(arrows.pObj);
  }
  // Builds the line layer (the listing) and then the arrows.
  int Build(const std::vector<MeshLine>& roads, uint8_t viewMode = 0, int32_t half = 4000) {
    MeshSlots slots;
    TestMesh m;
    m.roads = roads;
    slots.Add(m);
    view = View(11, half, half);
    FreeLineLayerForTest(&lines);
    Maplay0_Line(&lines, view);
    view.cViewMode = viewMode;
    std::free(arrows.pObj);
    arrows = {};
    return Maplay0_GetArrowObject(&arrows, view);
  }
  MAPOBJ view{};
  LINELAYER lines{};
  ARROWLAYER arrows{};
};

TEST_F(OneWayArrows, RoadsThatGetArrows) {
  // The direction code: 2 one way along the points (northward), 3 against them.
  const struct {
    const char* what;
    uint8_t kind, dir;
    int32_t arrows, angle;
  } cases[] = {
      {"one-way kind 12", 12, 2, 1, 90},
      {"kind 10, one way against the points", 10, 3, 1, 270},
      {"kind 14", 14, 2, 1, 90},
      {"kind 15", 15, 2, 0, 0},
      {"kind 9", 9, 2, 0, 0},
      {"both ways", 12, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Build({NorthRoad(1, c.kind, c.dir, 150)}), c.arrows ? 1 : 0);
    ASSERT_EQ(arrows.lCount, c.arrows);
    if (c.arrows == 0) continue;
    // 75 m north of the start, pointing the way the road may be driven.
    const MAPPOINT start = ScreenOf(1000, 1150);
    EXPECT_EQ(arrows.pObj[0].ptArrow.x, start.x);
    EXPECT_NEAR((start.y - arrows.pObj[0].ptArrow.y) * 0.1111536, 75.0, 1.0);
    EXPECT_EQ(arrows.pObj[0].lAngle, c.angle);
    EXPECT_EQ(g_lArrowObjCnt, 0);  // consumed
  }
}

TEST_F(OneWayArrows, ConsumedListing3DViewsAndCollisions) {
  ASSERT_EQ(Build({NorthRoad(1, 12, 2, 1099, 1000, 3300, false, 2600)}, 0, 8000), 1);
  EXPECT_EQ(arrows.lCount, 10);  // every 100 m
  std::free(arrows.pObj);
  arrows = {};
  EXPECT_EQ(Maplay0_GetArrowObject(&arrows, view), 0);  // no new line build
  EXPECT_EQ(arrows.lCount, 0);

  EXPECT_EQ(Build({NorthRoad(1, 12, 2, 150)}, 2), 0);
  EXPECT_EQ(arrows.lCount, 0);
  EXPECT_EQ(arrows.pObj, nullptr);

  // Two roads 32 pixels apart (8 mesh columns): opposite directions both
  // keep their arrow, the same direction collides.
  ASSERT_EQ(Build({NorthRoad(1, 12, 2, 150), NorthRoad(2, 12, 2, 150, 1008, 450, true)}), 1);
  EXPECT_EQ(arrows.lCount, 2);
  ASSERT_EQ(Build({NorthRoad(1, 12, 2, 150), NorthRoad(2, 12, 2, 150, 1008)}), 1);
  EXPECT_EQ(arrows.lCount, 1);
}

}  // namespace
