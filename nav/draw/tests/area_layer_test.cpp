/*
 * Builds small meshes of areas in memory, runs the area pass of level 0 or of levels 1 and 2 over
 * them, and checks which areas reach the layer, in what order and with which points. A MeshSlots
 * object has to be set up before the pass and stay alive during it, while the view decides what is
 * selected. Besides the layer, the tests read the global listing and the error word. A filled
 * layer is released before it is used again.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "draw_objects.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_layers.h"
#include "mesh_slots.h"

using namespace drawtest;

namespace {

std::vector<int> Kinds(const AREALAYER& l) {
  std::vector<int> k;
  for (int32_t i = 0; i < l.lCount; ++i) k.push_back(l.pObj[i].cType);
  return k;
}

// Length of the last listing, read up to a sentinel written before the pass.
int32_t ListingLength() {
  // An untouched listing gives 0, and one without a sentinel left gives kObjNoSize, where the scan
  // stops at the end of the array.
  int32_t n = 0;
  while (n < kObjNoSize && g_stObjNo[n].nSlot != -7) ++n;
  return n;
}
// Must run before the pass under test. Real entries have slots from 0 up, so -7 cannot be mistaken
// for one.
void MarkListing() {
  for (auto& e : g_stObjNo) e = OBJNO{-7, -7, -7, -7};
}

// An empty layer must hold no array either, so the tests have nothing to free after it.
void ExpectEmpty(const AREALAYER& l) {
  EXPECT_EQ(l.lCount, 0);
  EXPECT_EQ(l.pObj, nullptr);
}

TEST(AreaLayer, Level0KindTwoComesLastAcrossMeshes) {
  MeshSlots slots;
  TestMesh a;
  a.slot = 8;
  a.areas = {Area(2, Square(950, 950, 1000, 1000)), Area(7, Square(960, 960, 1040, 1040))};
  TestMesh b;
  b.slot = 7;
  b.meshNo = 2;
  b.areas = {Area(9, Square(990, 990, 1010, 1010)), Area(2, Square(900, 900, 910, 910))};
  slots.Add(a);
  slots.Add(b);

  AREALAYER layer{};
  ASSERT_EQ(Maplay0_Area(&layer, View(10)), 1);
  // Mesh a gives kinds 2 and 7, mesh b 9 and 2. Both 2s are held back until the other kinds of all
  // meshes are out, and a comes before b although its slot number is higher.
  EXPECT_EQ(Kinds(layer), (std::vector<int>{7, 9, 2, 2}));

  // The first area is a closed ring on the screen corners of its square.
  const AREAOBJECT& first = layer.pObj[0];
  ASSERT_GE(first.nCount, 5);
  EXPECT_EQ(first.pPntArray[0].x, first.pPntArray[first.nCount - 1].x);
  EXPECT_EQ(first.pPntArray[0].y, first.pPntArray[first.nCount - 1].y);
  // Corners are compared as a set, so the test does not depend on where the ring starts or which
  // way it runs.
  std::set<std::pair<int, int>> corners;
  for (int32_t i = 0; i < first.nCount; ++i)
    corners.insert({first.pPntArray[i].x, first.pPntArray[i].y});
  for (auto c :
       {ScreenOf(960, 960), ScreenOf(1040, 960), ScreenOf(1040, 1040), ScreenOf(960, 1040)})
    EXPECT_TRUE(corners.count({c.x, c.y})) << c.x << "," << c.y;
  FreeAreaLayerForTest(&layer);
}

TEST(AreaLayer, Level0SelectionIncludesEdgesAndSkipsMissingMeshes) {
  MeshSlots slots;
  // The missing mesh is added first, so the areas below are found only if the pass carries on
  // after it.
  slots.AddMissing(99);
  TestMesh m;
  // View box: x 900..1100, y 900..1100 (mesh units).
  m.areas = {
      Area(1, Square(800, 950, 900, 1000)),     // touches the west edge
      Area(1, Square(800, 950, 899, 1000)),     // one unit short
      Area(1, Square(1100, 1100, 1200, 1200)),  // touches the south-east corner
      Area(1, Square(950, 1101, 1000, 1200)),   // south of the view
  };
  slots.Add(m);
  MarkListing();
  AREALAYER layer{};
  Maplay0_Area(&layer, View(10));
  // Edges count as inside: 900 meets the west edge and (1100, 1100) the corner, while 899 and 1101
  // miss by one unit. That leaves areas 0 and 2.
  ASSERT_EQ(ListingLength(), 2);
  EXPECT_EQ(g_stObjNo[0].nIndex, 0);
  EXPECT_EQ(g_stObjNo[1].nIndex, 2);
  EXPECT_EQ(g_stObjNo[0].nSlot, 5);
  EXPECT_EQ(g_stObjNo[0].nDirect, 0);
  FreeAreaLayerForTest(&layer);
}

TEST(AreaLayer, NothingInViewLeavesErrorWordAlone) {
  MeshSlots slots;
  TestMesh m;
  m.areas = {Area(1, Square(2000, 2000, 2100, 2100))};
  slots.Add(m);
  // An arbitrary value that must survive: finding nothing returns 0 like a refused pass, and the
  // error word tells the two apart.
  g_ul32ErrorCode = 0x12345;
  AREALAYER layer{};
  EXPECT_EQ(Maplay0_Area(&layer, View(10)), 0);
  ExpectEmpty(layer);
  EXPECT_EQ(g_ul32ErrorCode, 0x12345u);
}

TEST(AreaLayer, Level0QuartersInViewOnlyInNormalMemoryMode) {
  MeshSlots slots;
  TestMesh m;
  // In the records below the first number is the in-view flag, the fourth the first area and the
  // fifth the count: {1, 0, 0, 3, 1, 0, 0} is area 3 alone. Quarter 2 is left unset and adds
  // nothing.
  m.quartered = true;
  for (int i = 0; i < 4; ++i)
    m.areas.push_back(Area(static_cast<uint8_t>(10 + i), Square(950, 950, 1050, 1050)));
  m.quarters[0] = MeshQuarter{1, 0, 0, 0, 2, 0, 0};  // areas 0, 1: quarter in view
  m.quarters[1] = MeshQuarter{0, 0, 0, 2, 1, 0, 0};  // area 2: quarter not in view
  m.quarters[3] = MeshQuarter{1, 0, 0, 3, 1, 0, 0};  // area 3
  slots.Add(m);

  AREALAYER layer{};
  ASSERT_EQ(Maplay0_Area(&layer, View(10)), 1);
  EXPECT_EQ(Kinds(layer), (std::vector<int>{10, 11, 13}));
  FreeAreaLayerForTest(&layer);

  // The quarter flags no longer matter in this mode, so area 2, of kind 12, comes back.
  g_kqNEGlobal.cMemMode = 1;  // small mode: the whole table
  ASSERT_EQ(Maplay0_Area(&layer, View(10)), 1);
  EXPECT_EQ(Kinds(layer), (std::vector<int>{10, 11, 12, 13}));
  FreeAreaLayerForTest(&layer);
}

TEST(AreaLayer, Level12OutlinesWithoutDuplicatesAndCollapsed) {
  MeshSlots slots;
  TestMesh m;
  m.slot = 0;
  m.level = 2;
  // Level-2 units: 72 x 54. Origin at the view centre.
  m.west = kCentreLon;
  m.north = kCentreLat;
  m.areas = {
      Area(4, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}),  // one pixel at 1000 units per pixel
      Area(5, {{-20, 0}, {20, 0}, {20, 1}, {-20, 1}, {-20, 0}}),  // a flat strip: two pixels
      Area(6, {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}, {-100, -100}}),
  };
  slots.Add(m);
  // Scale 4 with a split of 4 makes the pass read level-2 data, which is the level of this mesh.
  g_lLay12Part = 4;
  AREALAYER layer{};
  ASSERT_EQ(Maplay1_Area(&layer, View(4, 20000, 20000, 1000)), 1);
  ASSERT_EQ(layer.lCount, 3);

  const AREAOBJECT& dot = layer.pObj[0];
  ASSERT_EQ(dot.nCount, 3);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(dot.pPntArray[i].x, dot.pPntArray[0].x);
    EXPECT_EQ(dot.pPntArray[i].y, dot.pPntArray[0].y);
  }
  const AREAOBJECT& strip = layer.pObj[1];
  // The strip spans 40 x 72 = 2880 units across but only 54 down, less than a pixel. Two distinct
  // points remain once repeats are dropped, and the first is added again to close the outline at
  // three.
  ASSERT_EQ(strip.nCount, 3);
  EXPECT_NE(strip.pPntArray[0].x, strip.pPntArray[1].x);
  EXPECT_EQ(strip.pPntArray[2].x, strip.pPntArray[0].x);
  EXPECT_EQ(strip.pPntArray[2].y, strip.pPntArray[0].y);

  const AREAOBJECT& big = layer.pObj[2];
  for (int32_t i = 1; i < big.nCount; ++i) {
    EXPECT_FALSE(big.pPntArray[i].x == big.pPntArray[i - 1].x &&
                 big.pPntArray[i].y == big.pPntArray[i - 1].y);
  }
  FreeAreaLayerForTest(&layer);
}

// A scale up to and including the split reads level 2, and a larger one level 1: with a split of
// 16, scale 16 gives 2 and scale 17 gives 1.
TEST(AreaLayer, Level12DataLevelFollowsTheSplit) {
  const struct {
    int16_t scale;
    int32_t split;
    int level;
  } cases[] = {{4, 4, 2}, {5, 4, 1}, {16, 16, 2}, {17, 16, 1}, {5, 5, 2}};
  for (const auto& c : cases) {
    MeshSlots slots;
    g_lLay12Part = c.split;
    AREALAYER layer{};
    Maplay1_Area(&layer, View(c.scale));
    ASSERT_EQ(slots.parsedLevels().size(), 1u);
    EXPECT_EQ(slots.parsedLevels()[0], c.level) << "scale " << c.scale << " split " << c.split;
  }
  // The split is global and the last case leaves 5 in it.
  g_lLay12Part = 4;
}

TEST(AreaLayer, FullListingDrawsTheFirst6999) {
  MeshSlots slots;
  TestMesh m;
  // The two areas beyond the limit have kind 3, so the check of the last record also shows that
  // none of them displaced an earlier one.
  for (int i = 0; i < 7001; ++i)
    m.areas.push_back(Area(static_cast<uint8_t>(i < 6999 ? 1 : 3), Square(990, 990, 1010, 1010)));
  slots.Add(m);
  AREALAYER layer{};
  ASSERT_EQ(Maplay0_Area(&layer, View(10)), 1);
  EXPECT_EQ(layer.lCount, 6999);
  EXPECT_EQ(layer.pObj[6998].cType, 1);
  FreeAreaLayerForTest(&layer);
}

// Counts and offsets that leave their block refuse the pass (error word, empty layer).
TEST(AreaLayer, BadObjectsAreRefused) {
  const struct {
    const char* name;
    void (*spoil)(MeshSlots&);
    bool level0;
  } cases[] = {
      {"offset past the block",
       [](MeshSlots& s) { s.slot(5).pAreaTable[0].ulOffset = s.slot(5).ulDetailSize + 100; }, true},
      {"head cut by the block end",
       [](MeshSlots& s) { s.slot(5).pAreaTable[0].ulOffset = s.slot(5).ulDetailSize - 4; }, true},
      {"points past the block end", [](MeshSlots& s) { s.slot(5).ulDetailSize -= 3; }, true},
      {"quarter range past the table",
       [](MeshSlots& s) {
         s.slot(5).ulPartSet = 0xF;
         // Five areas from index 0 run past a table that holds two.
         s.slot(5).stQuarter[0] = MeshQuarter{1, 0, 0, 0, 5, 0, 0};
       },
       true},
      {"points past the block end, level 2", [](MeshSlots& s) { s.slot(5).ulDetailSize -= 3; },
       false},
  };
  for (const auto& c : cases) {
    MeshSlots slots;
    TestMesh m;
    if (!c.level0) {
      // Mesh point (1000, 1000) at the view centre in level-2 units.
      m.level = 2;
      // 1000 mesh units are 72,000 units of longitude and 54,000 of latitude. Mesh y counts down
      // from the north edge, hence the plus sign for latitude.
      m.west = kCentreLon - 72 * 1000;
      m.north = kCentreLat + 54 * 1000;
    }
    m.areas = {Area(1, Square(950, 950, 1050, 1050)), Area(1, Square(960, 960, 1040, 1040))};
    slots.Add(m);
    // Spoiling comes after Add because it edits the slot that Add has filled. Where only area 0 is
    // damaged, area 1 is still good, so an empty layer shows that the whole pass is refused.
    c.spoil(slots);
    AREALAYER layer{};
    const int r =
        c.level0 ? Maplay0_Area(&layer, View(10)) : Maplay1_Area(&layer, View(2, 400, 300));
    EXPECT_EQ(r, 0) << c.name;
    ExpectEmpty(layer);
    EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapBadObject) << c.name;
  }
}

TEST(AreaLayer, PointCountAboveTheBuffersIsRefused) {
  TestMesh m;
  m.areas = {Area(1, Square(950, 950, 1050, 1050)),
             Area(1, std::vector<LocalPoint>(20001, LocalPoint{1000, 1000}))};
  AREALAYER layer{};
  {
    // The inner block ends this MeshSlots before the second one is set up below.
    MeshSlots slots;
    slots.Add(m);
    EXPECT_EQ(Maplay0_Area(&layer, View(10)), 0);
    ExpectEmpty(layer);
    EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapBadObject);
  }
  // 20,000 points still fit.
  m.areas[1].pts.resize(20000);
  MeshSlots slots;
  slots.Add(m);
  ASSERT_EQ(Maplay0_Area(&layer, View(10)), 1);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
  FreeAreaLayerForTest(&layer);
}

}  // namespace
