// Junction zoom view: its road records and the names placed along them.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "layer_builder.h"
#include "mesh_cache.h"
#include "poi_env.h"
#include "zoom_lines.h"

namespace {

using kqnav::fixture::DetailLine;
using kqnav::fixture::MeshLine;
using kqnav::fixture::NamedRoad;
using labeltest::Labels;

std::vector<int32_t> ZoomAnchorsX() {
  std::vector<int32_t> xs;
  for (int i = 0; i < g_siZoomLineText; ++i) xs.push_back(g_stZoomLineText[i].lIconX);
  return xs;
}

class ZoomNames : public Labels {
 protected:
  void SetUp() override {
    Labels::SetUp();
    Maplay0_ZoomTextInit(0);
  }
  void TearDown() override {
    Maplay0_ZoomTextInit(0);
    Labels::TearDown();
  }
};

TEST_F(ZoomNames, OddLengthNameOwnArraysOnce) {
  EXPECT_EQ(Maplay0_ZoomTextInit(7), 7);
  const std::string name = "\xB1\xB1\xBE\xA9Q";  // two characters and an odd byte
  std::vector<MAPPOINT> line = {{0, 100}, {300, 100}};
  Maplay0_ZoomTextLine(line.data(), 2, name.c_str(), 9, labeltest::FlatView(10));
  // Spaced as two characters (a = 100, spacing 40, start 90), placed as three pieces.
  EXPECT_EQ(ZoomAnchorsX(), (std::vector<int32_t>{123, 163, 203}));
  ASSERT_EQ(g_siZoomLineText, 3);
  const POINTTEXT& last = g_stZoomLineText[2];
  EXPECT_EQ(last.lNameLen, 1);
  EXPECT_STREQ(last.szText, "Q");
  EXPECT_EQ(last.nClass, 9);
  EXPECT_EQ(last.lIconY, 93);
  EXPECT_EQ(last.lTextX, last.lIconX);
  EXPECT_TRUE(labeltest::SameBox(last.rcBox, RECT{201, 91, 221, 111}));
  EXPECT_EQ(g_siZoomRoadText, 1);
  EXPECT_EQ(g_siPointTextCnt, 0);  // the main frame's labels are not touched

  // Named once per zoom view; the main frame is another matter.
  std::vector<MAPPOINT> other = {{0, 300}, {300, 300}};
  Maplay0_ZoomTextLine(other.data(), 2, name.c_str(), 9, labeltest::FlatView(10));
  EXPECT_EQ(g_siZoomLineText, 3);
  Maptext_Line(other.data(), 2, name.c_str(), 9, labeltest::FlatView(10));
  EXPECT_EQ(g_siPointTextCnt, 3);
}

TEST_F(ZoomNames, EnglishNamesSpacedByLettersPlacedByPairs) {
  g_kqNEGlobal.cLanguage = 1;
  std::vector<MAPPOINT> line = {{0, 100}, {330, 100}};
  Maplay0_ZoomTextLine(line.data(), 2, "ABCDEFGHIJ", 4, labeltest::FlatView(10));
  // Ten letters: a = 30 is the spacing, start 0; five pieces of two letters.
  EXPECT_EQ(ZoomAnchorsX(), (std::vector<int32_t>{23, 53, 83, 113, 143}));
  ASSERT_EQ(g_siZoomLineText, 5);
  EXPECT_STREQ(g_stZoomLineText[4].szText, "IJ");
  EXPECT_EQ(g_stZoomLineText[4].lNameLen, 2);
}

TEST_F(ZoomNames, OrientationAndShortLines) {
  const std::string name = "\xB1\xB1\xBE\xA9";
  const struct {
    const char* what;
    std::vector<MAPPOINT> pts;
    MAPPOINT first;  // first point after the call
    int placed;
  } cases[] = {
      {"left to right (0) stays", {{0, 100}, {300, 100}}, {0, 100}, 2},
      {"right to left (180) is reversed", {{300, 100}, {0, 100}}, {0, 100}, 2},
      {"upward (90) is reversed", {{100, 300}, {100, 0}}, {100, 0}, 2},
      {"downward (270) stays", {{100, 0}, {100, 300}}, {100, 0}, 2},
      {"too short: a below the cell width", {{0, 100}, {50, 100}}, {0, 100}, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    Maplay0_ZoomTextInit(0);
    Maplay0_ZoomTextLine(c.pts.data(), static_cast<int>(c.pts.size()), name.c_str(), 3,
                         labeltest::FlatView(10));
    EXPECT_EQ(c.pts[0].x, c.first.x);
    EXPECT_EQ(c.pts[0].y, c.first.y);
    EXPECT_EQ(g_siZoomLineText, c.placed);
  }
}

class ZoomLines : public ZoomNames {
 protected:
  void TearDown() override {
    kqnav::FreeRecordArray(lines, count);
    std::free(points);
    ZoomNames::TearDown();
  }
  labeltest::WithPoiLibrary lib_;
  int32_t count = 0;
  LINEOBJECT* lines = nullptr;
  int32_t nPoints = 0;
  POINTOBJECT* points = nullptr;
};

std::set<int> NamedKinds() {
  std::set<int> k;
  for (int i = 0; i < g_siZoomLineText; ++i) k.insert(g_stZoomLineText[i].nClass);
  return k;
}

TEST_F(ZoomLines, RecordsMarksAndNames) {
  ASSERT_TRUE(lib_.ok());
  drawtest::MeshSlots slots;
  drawtest::TestMesh m;
  const std::vector<uint16_t> twenty(10, 11);  // 20 name bytes
  m.roads = {
      NamedRoad(1, 10, {{950, 960}, {1050, 960}}, {11}, 9, 2),     // one way, named
      NamedRoad(2, 21, {{950, 980}, {1050, 980}}, {12}, 0),        // drawn, never named
      NamedRoad(3, 5, {{950, 1000}, {1050, 1000}}, {11, 12}, 10),  // name level = scale level
      NamedRoad(4, 6, {{950, 1020}, {1050, 1020}}, twenty, 0),     // name too long
      NamedRoad(5, 8, {{950, 1040}, {1200, 1040}, {1200, 1060}, {950, 1060}}, {12, 11}, 0),
      NamedRoad(6, 7, {{3000, 3000}, {3010, 3000}}, {12}, 0),  // outside the view
  };
  m.lines = {DetailLine(5, {{950, 990}, {1050, 990}})};  // zoom lines are roads only
  slots.Add(m);
  labeltest::WideScreen();
  Maplay0_ZoomTextInit(0);

  ASSERT_EQ(Maplay0_ZoomLine(&count, &lines, drawtest::View(10)), 1);
  EXPECT_EQ(g_lZoomObjCnt, 5);
  ASSERT_EQ(count, 6);  // road 5 leaves the view and comes back: two pieces
  const int kinds[] = {10, 21, 5, 6, 8, 8};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[i].cType, kinds[i]) << i;
    EXPECT_EQ(lines[i].cTypeDt, i == 0 ? 0x01 : 0) << i;
  }
  EXPECT_EQ(lines[6].nCount, 0);  // zeroed room beyond the records
  EXPECT_EQ(NamedKinds(), (std::set<int>{10, 8}));
  // Road 5's name went on its first piece; the second found it labelled.
  int eights = 0;
  for (int i = 0; i < g_siZoomLineText; ++i) eights += g_stZoomLineText[i].nClass == 8;
  EXPECT_EQ(eights, 4);
  EXPECT_EQ(g_siZoomRoadText, 2);

  // A name level one below the scale level is named.
  drawtest::MeshSlots slots2;
  drawtest::TestMesh m2;
  m2.roads = {NamedRoad(3, 5, {{950, 1000}, {1050, 1000}}, {11, 12}, 9)};
  slots2.Add(m2);
  labeltest::WideScreen();
  Maplay0_ZoomTextInit(0);
  kqnav::FreeRecordArray(lines, count);
  lines = nullptr;
  ASSERT_EQ(Maplay0_ZoomLine(&count, &lines, drawtest::View(10)), 1);
  EXPECT_EQ(NamedKinds(), (std::set<int>{5}));

  // The placed characters as point records.
  ASSERT_EQ(Maplay0_GetLineText(&points, &nPoints), 1);
  ASSERT_EQ(nPoints, g_siZoomLineText);
  for (int i = 0; i < nPoints; ++i) {
    const POINTTEXT& t = g_stZoomLineText[i];
    EXPECT_EQ(points[i].cType, 5);
    EXPECT_EQ(points[i].ptPnt.x, t.lIconX);
    EXPECT_EQ(points[i].ptName.y, t.lTextY);
    EXPECT_EQ(points[i].wAngle, 0);
    EXPECT_STREQ(points[i].szName, t.szText);
  }
  for (int i = nPoints; i < nPoints + 20; ++i) EXPECT_EQ(points[i].szName[0], '\0');
}

TEST_F(ZoomLines, NothingInViewNothingPlacedAndFailures) {
  drawtest::MeshSlots slots;
  drawtest::TestMesh m;
  m.roads = {NamedRoad(1, 10, {{3000, 3000}, {3010, 3000}}, {11}, 0)};
  slots.Add(m);
  count = 5;
  EXPECT_EQ(Maplay0_ZoomLine(&count, &lines, drawtest::View(10)), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lines, nullptr);
  Maplay0_ZoomTextInit(0);
  EXPECT_EQ(Maplay0_GetLineText(&points, &nPoints), 0);
  EXPECT_EQ(points, nullptr);

  // The copy of the second road's points fails: the first record stays counted for the free
  // call, with the memory error word.
  drawtest::MeshSlots slots2;
  drawtest::TestMesh m2;
  m2.roads = {drawtest::Road(1, 3, {{950, 950}, {1050, 950}}),
              drawtest::Road(2, 3, {{950, 990}, {1050, 990}})};
  slots2.Add(m2);
  kqnav::mesh::SetAllocFailure(2);
  EXPECT_EQ(Maplay0_ZoomLine(&count, &lines, drawtest::View(10)), 0);
  kqnav::mesh::SetAllocFailure(-1);
  EXPECT_EQ(g_ul32ErrorCode, 0x01010000u);
  EXPECT_EQ(count, 1);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines[0].nCount, 2);
}

}  // namespace
