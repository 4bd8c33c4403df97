#include <gtest/gtest.h>

#include <vector>

#include "avoid_env.h"
#include "draw_objects.h"
#include "map_layers.h"
#include "mesh_slots.h"

using namespace drawtest;

namespace {

AVOIDINFO Avoided(int32_t meshNo, uint16_t roadId) {
  AVOIDINFO a{};
  a.lMeshNo = meshNo;
  a.lRoadID = roadId;
  return a;
}

class AvoidLines : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeLineLayerForTest(&layer);
    g_testAvoid.clear();
  }
  LINELAYER layer{};
};

TEST_F(AvoidLines, RoadsOfTheListInView) {
  MeshSlots slots;
  TestMesh m;
  m.meshNo = 4242;
  m.roads = {Road(7, 12, {{950, 950}, {1200, 950}, {1200, 1050}, {950, 1050}}),  // out and back in
             Road(8, 5, {{950, 990}, {1050, 990}}),                              // not avoided
             Road(9, 3, {{950, 930}, {1050, 930}})};
  slots.Add(m);

  // Nothing to avoid: layer untouched.
  EXPECT_EQ(Maplay0_AvoidLine(&layer, View(10)), 1);
  EXPECT_EQ(layer.lCount, 0);

  g_testAvoid = {Avoided(999, 9), Avoided(4242, 7)};  // road 9 of another mesh is not this one
  EXPECT_EQ(Maplay0_AvoidLine(&layer, View(10)), 1);
  ASSERT_EQ(layer.lCount, 2);  // the edge is crossed twice: two pieces
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(layer.pObj[i].cType, 24);
    EXPECT_EQ(layer.pObj[i].nCount, 2);
  }
  EXPECT_EQ(layer.pObj[0].pPntArray[0].x, ScreenOf(950, 950).x);
  EXPECT_EQ(layer.pObj[1].pPntArray[1].x, ScreenOf(950, 1050).x);

  // A second call appends after the records there.
  EXPECT_EQ(Maplay0_AvoidLine(&layer, View(10)), 1);
  EXPECT_EQ(layer.lCount, 4);
}

TEST_F(AvoidLines, AtMostTwentyRoads) {
  MeshSlots slots;
  TestMesh m;
  m.meshNo = 77;
  for (uint16_t id = 1; id <= 21; ++id) {
    const int16_t y = static_cast<int16_t>(905 + 9 * id);
    m.roads.push_back(Road(id, 12, {{950, y}, {1050, y}}));
    g_testAvoid.push_back(Avoided(77, id));
  }
  slots.Add(m);
  EXPECT_EQ(Maplay0_AvoidLine(&layer, View(10)), 1);
  EXPECT_EQ(layer.lCount, 20);
}

}  // namespace
