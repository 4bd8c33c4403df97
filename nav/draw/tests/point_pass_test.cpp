// POI icon passes: which POIs reach the placement, as which class, and their shown marks.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "map_bind.h"
#include "poi_env.h"
#include "poi_objects.h"

namespace {

using drawtest::MeshSlots;
using drawtest::Poi;
using drawtest::Road;
using drawtest::TestMesh;
using drawtest::View;
using kqnav::fixture::MeshLine;
using labeltest::kNameBeijing;
using labeltest::Labels;

std::multiset<int> Classes() {
  std::multiset<int> out;
  for (int i = 0; i < g_siPointTextCnt; ++i) out.insert(g_stPointText[i].nClass);
  return out;
}

class PointPass : public Labels {
 protected:
  labeltest::WithPoiLibrary lib_;
};

TEST_F(PointPass, ClassMaskAndMinimumLevel) {
  ASSERT_TRUE(lib_.ok());
  const struct {
    int16_t mask;
    std::multiset<int> shown;
  } cases[] = {
      {0, {10, 20, 35}},  {255, {10, 20, 35}},
      {-3, {10, 20, 35}}, {127, {20, 29, 42}},  // mask classes and image POIs only, class 29 kept
      {1, {20, 29, 42}},  {2, {20, 29}},
  };
  for (const auto& c : cases) {
    MeshSlots slots;
    TestMesh m;
    m.points = {Poi(10, 920, 920, kNameBeijing, 5),        // shown from level 5
                Poi(11, 1000, 920, kNameBeijing, 12),      // level too high
                Poi(42, 1080, 920, kNameBeijing, 12),      // mask class, level too high
                Poi(20, 920, 1060, kNameBeijing, 12, 5),   // image word
                Poi(29, 1000, 1060, kNameBeijing, 3, 9)};  // relabelled 35 without the mask
    slots.Add(m);
    labeltest::WideScreen();
    g_kqNEGlobal.nPOIPriority = c.mask;
    ASSERT_EQ(Maplay0_Point(View(10)), 1);
    EXPECT_EQ(Classes(), c.shown) << "mask " << c.mask;
    for (int i = 0; i < g_siPointTextCnt; ++i) {
      EXPECT_EQ(g_stPointText[i].lSlot, 5);
      EXPECT_EQ(g_stPointText[i].lPoi, 1);
    }
  }
}

TEST_F(PointPass, CoarseLevelsRelabelAndMarkMustShow) {
  ASSERT_TRUE(lib_.ok());
  const struct {
    bool wj;
    int16_t level;
    int relabelled;
  } cases[] = {{false, 6, 35}, {true, 30, 30}};
  for (const auto& c : cases) {
    MeshSlots slots;
    TestMesh m;
    m.slot = 0;
    m.level = 1;
    m.west = drawtest::kCentreLon - 8 * 1000;
    m.north = drawtest::kCentreLat + 6 * 1000;
    m.points = {Poi(29, 1000, 1000, kNameBeijing, 0, 4),  // image POI of class 29
                Poi(35, 1300, 800, kNameBeijing),         // must-show class from level 6
                Poi(30, 700, 1200, kNameBeijing)};        // class dropped at level 6
    slots.Add(m);
    labeltest::WideScreen();
    g_kqNEGlobal.lSteplessZoom = c.wj ? 1 : 0;
    const MAPOBJ v = View(c.level, 4000, 3000, 10);
    ASSERT_EQ(c.wj ? Maplay1_PointWJ(v) : Maplay1_Point(v), 1);
    ASSERT_EQ(slots.parsedLevels(), std::vector<int>{1});
    EXPECT_EQ(Classes(), (std::multiset<int>{c.relabelled, 35})) << c.wj;
    for (int i = 0; i < g_siPointTextCnt; ++i) {
      const POINTTEXT& r = g_stPointText[i];
      EXPECT_NE(r.nImage, -1) << "the final pass clears the must-show id";
      EXPECT_EQ(slots.slot(0).pPointTable[r.lObject].ulShown, 1u) << r.nClass;
    }
    EXPECT_EQ(slots.slot(0).pPointTable[2].ulShown, 0u);
  }
}

TEST_F(PointPass, ImagePoiIsMarkedWhenItsLabelIsRefused) {
  ASSERT_TRUE(lib_.ok());
  MeshSlots slots;
  TestMesh m;
  m.points = {Poi(40, 1000, 1000, kNameBeijing, 0, 7), Poi(40, 1040, 1000, kNameBeijing)};
  slots.Add(m);
  labeltest::WideScreen();
  // A full label array: nothing more is placed, and the last counted record keeps its origin.
  for (int i = 0; i < kPointTextMax; ++i) labeltest::Occupy(RECT{-900, -900, -890, -890});
  g_stPointText[kPointTextMax - 1].lSlot = 3;
  g_stPointText[kPointTextMax - 1].lObject = 77;
  ASSERT_EQ(Maplay0_Point(View(10)), 1);
  EXPECT_EQ(g_siPointTextCnt, kPointTextMax);
  EXPECT_EQ(g_stPointText[kPointTextMax - 1].lSlot, 3);
  EXPECT_EQ(g_stPointText[kPointTextMax - 1].lObject, 77);
  EXPECT_EQ(slots.slot(5).pPointTable[0].ulShown, 1u);
  EXPECT_EQ(slots.slot(5).pPointTable[1].ulShown, 0u);
}

TEST_F(PointPass, RoadCharactersOfClass30AreNotTakenForPois) {
  ASSERT_TRUE(lib_.ok());
  MeshSlots slots;
  TestMesh m;
  m.points = {Poi(40, 3000, 1000, kNameBeijing),
              Poi(40, 1000, 1000, kNameBeijing)};  // the first off the view
  slots.Add(m);
  labeltest::WideScreen();
  // A road character of kind 30, whose zeroed object field names POI 0 of slot 5.
  labeltest::Occupy(RECT{-900, -900, -890, -890}, 30);
  g_stPointText[0].lSlot = 5;
  ASSERT_EQ(Maplay0_Point(View(10)), 1);
  ASSERT_EQ(g_siPointTextCnt, 2);
  EXPECT_EQ(g_stPointText[1].lObject, 1);
  EXPECT_EQ(slots.slot(5).pPointTable[0].ulShown, 0u);
  EXPECT_EQ(slots.slot(5).pPointTable[1].ulShown, 1u);
}

TEST_F(PointPass, PointsBeforeOrAfterLinesByTheClassMask) {
  ASSERT_TRUE(lib_.ok());
  for (const int16_t mask : {0, 127}) {
    MeshSlots slots;
    TestMesh m;
    MeshLine named = Road(1, 3, {{950, 950}, {1050, 950}});
    named.name = labeltest::kNameLong;
    m.roads = {named};
    m.points = {Poi(42, 1000, 1050, kNameBeijing, 0, 3)};
    slots.Add(m);
    labeltest::WideScreen();
    g_kqNEGlobal.nPOIPriority = mask;
    LINELAYER layer{};
    ASSERT_EQ(Mapall_Line(&layer, View(10), 4), 1);
    drawtest::FreeLineLayerForTest(&layer);
    ASSERT_EQ(g_siPointTextCnt, 5) << mask;  // four road characters and the POI
    EXPECT_EQ(g_siRoadTextCnt, 1);
    const int poiAt = mask == 0 ? 4 : 0;
    EXPECT_EQ(g_stPointText[poiAt].nClass, 42) << mask;
    EXPECT_EQ(g_stPointText[mask == 0 ? 0 : 1].nClass, 3) << mask;
  }
}

}  // namespace

namespace {

TEST_F(PointPass, DamagedPoiObjectsAreSkipped) {
  ASSERT_TRUE(lib_.ok());
  const struct {
    const char* name;
    void (*spoil)(MeshSlots&);
    int near;  // the nearest-POI query reads every POI of a slot, not the quarters
  } cases[] = {
      {"entry past the data",
       [](MeshSlots& s) { s.slot(5).pPointTable[0].ulOffset = s.slot(5).ulDetailSize - 4; }, 0},
      {"entry far past the data",
       [](MeshSlots& s) { s.slot(5).pPointTable[0].ulOffset = 0xFFFFFFF0u; }, 0},
      {"name past the data", [](MeshSlots& s) { s.slot(5).ulDetailSize -= 1; }, 0},
      {"name length bit-flipped", [](MeshSlots& s) { s.detailBytes(0)[2] ^= 0x80; }, 0},
      {"quarter past the table",
       [](MeshSlots& s) {
         s.slot(5).ulPartSet = 0xF;
         s.slot(5).stQuarter[1] = MeshQuarter{1, 0, 0, 0, 0, 1, 4};
       },
       1},
  };
  for (const auto& c : cases) {
    MeshSlots slots;
    TestMesh m;
    m.points = {Poi(40, 1000, 1000, kNameBeijing)};
    slots.Add(m);
    labeltest::WideScreen();
    c.spoil(slots);
    EXPECT_EQ(Maplay0_Point(View(10)), 1) << c.name;
    EXPECT_EQ(g_siPointTextCnt, 0) << c.name;
    MAPSEARCH out{};
    EXPECT_EQ(Maplay0_GetNearPoint(View(10), drawtest::kCentreLon, drawtest::kCentreLat, &out),
              c.near)
        << c.name;
  }
}

}  // namespace

namespace {

TEST_F(PointPass, LongStoredNamesAreReadFromEightyBytesAtMost) {
  ASSERT_TRUE(lib_.ok());
  MeshSlots slots;
  TestMesh m;
  m.points = {Poi(40, 1000, 1000, std::vector<uint16_t>(60, 11))};  // 120 stored bytes
  slots.Add(m);
  labeltest::WideScreen();
  ASSERT_EQ(Maplay0_Point(View(10)), 1);
  ASSERT_EQ(g_siPointTextCnt, 1);
  EXPECT_EQ(g_stPointText[0].lNameLen, 36);  // nine whole 北京 within 39 bytes
}

}  // namespace

namespace {

// The first-unit answers a pass remembers are those of the text store, for units with and without
// text that share a slot of the memory, asked in any order and again, with every capacity, and
// for names too short to hold a unit.
TEST_F(PointPass, FirstUnitAnswersAreTheTextStoresOwn) {
  ASSERT_TRUE(lib_.ok());
  std::mt19937 rng(5);
  int withText = 0, without = 0;
  for (const int cap : {40, 3, 2}) {
    kqnav::draw::FirstUnitText names(cap);
    for (int q = 0; q < 6000; ++q) {
      // Mostly the first units of the sample dictionary, which give text, among others.
      const auto unit = static_cast<uint16_t>(rng() % 3 == 0 ? rng() % 24 : rng() % 4096);
      const unsigned char stored[2] = {static_cast<unsigned char>(unit & 0xFF),
                                       static_cast<unsigned char>(unit >> 8)};
      const kqnav::draw::PoiHead p{40, 0,     q % 50 == 0 ? static_cast<int>(q / 50 % 2) : 2, 0, 0,
                                   0,  stored};
      const bool expected = kqnav::draw::PoiNameHasText(p, cap);
      ASSERT_EQ(names.Has(p), expected) << "unit " << unit << ", capacity " << cap;
      (expected ? withText : without)++;
    }
  }
  EXPECT_GT(withText, 1000);
  EXPECT_GT(without, 1000);
}

}  // namespace
