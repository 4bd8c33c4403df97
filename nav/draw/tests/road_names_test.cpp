// Road names: the line-name list, joining of pieces, and the placers along lines.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "car_info.h"
#include "poi_env.h"

namespace {

using labeltest::Labels;

const std::string kFour = "\xB1\xB1\xBE\xA9\xBA\xA3\xB5\xED";  // 北京海淀, 4 characters

LINENAMEPIECE Piece(uint16_t seq, uint16_t line, int16_t cur = 0,
                    std::vector<uint16_t> name = {11, 12}) {
  LINENAMEPIECE p{};
  p.wSeqNo = seq;
  p.wLineNo = line;
  p.nCurLine = cur;
  p.wNameLen = static_cast<uint16_t>(2 * name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    p.wNameIdx[2 * i] = static_cast<uint8_t>(name[i]);
    p.wNameIdx[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
  }
  return p;
}

std::vector<int32_t> AnchorsX() {
  std::vector<int32_t> xs;
  for (int i = 0; i < g_siPointTextCnt; ++i) xs.push_back(g_stPointText[i].lIconX);
  return xs;
}

TEST_F(Labels, NamePiecesGatherInSequenceOrder) {
  std::vector<LINENAMEITEM> list(20);
  EXPECT_EQ(Maplay0_AddLineName(Piece(9, 0), list.data()), 1);
  EXPECT_EQ(Maplay0_AddLineName(Piece(7, 1), list.data()), 1);
  EXPECT_EQ(Maplay0_AddLineName(Piece(8, 2), list.data()), 1);
  EXPECT_EQ(Maplay0_AddLineName(Piece(1, 3, 0, {9}), list.data()),
            1);  // another name: its own entry
  ASSERT_EQ(list[0].lPieceNum, 3);
  EXPECT_EQ(list[0].lPieces[0] & 0xFFFF, 7u);
  EXPECT_EQ(list[0].lPieces[1] & 0xFFFF, 8u);
  EXPECT_EQ(list[0].lPieces[2] & 0xFFFF, 9u);
  EXPECT_EQ(list[1].lUsed, 0);
  EXPECT_EQ(list[3].lUsed, 1);
  for (uint16_t i = 4; i < 13; ++i)
    EXPECT_EQ(Maplay0_AddLineName(Piece(i + 10, i), list.data()), 1);
  ASSERT_EQ(list[0].lPieceNum, 12);
  // A thirteenth piece is refused, but its current-road mark is taken.
  EXPECT_EQ(Maplay0_AddLineName(Piece(40, 13, 13), list.data()), 0);
  EXPECT_EQ(list[0].lPieceNum, 12);
  EXPECT_EQ(list[0].nCurFlag, 1);
  EXPECT_EQ(list[0].nCurLine, 13);
}

// A pass's index of names gives the list a scan gives: pieces with rising line indexes, names
// of one to twenty characters (some alike but for their last or their length), names with more
// pieces than an entry holds, current-road marks, skipped line indexes, and more names than the
// index holds, so that the pass goes on by the scan.
TEST_F(Labels, NameIndexOfAPassGivesTheListOfTheScan) {
  std::srand(5);
  for (const int names : {40, 30000}) {
    std::vector<LINENAMEITEM> scanned(20000), indexed(20000);
    std::vector<int> scanResults, indexResults;
    std::vector<LINENAMEPIECE> pieces;
    uint16_t line = 0;
    for (int k = 0; k < 19000 && line < 19990; ++k) {
      line = static_cast<uint16_t>(line + 1 + (std::rand() % 4 == 0 ? 1 : 0));
      const int n = std::rand() % names;
      std::vector<uint16_t> name(static_cast<size_t>(1 + n % 20), static_cast<uint16_t>(n));
      name.back() = static_cast<uint16_t>(n % 3);
      pieces.push_back(Piece(static_cast<uint16_t>(std::rand() % 50), line,
                             std::rand() % 9 == 0 ? static_cast<int16_t>(line) : 0, name));
    }
    for (const LINENAMEPIECE& p : pieces)
      scanResults.push_back(Maplay0_AddLineName(p, scanned.data()));
    {
      const LineNamesPass pass;
      for (const LINENAMEPIECE& p : pieces)
        indexResults.push_back(Maplay0_AddLineName(p, indexed.data()));
    }
    EXPECT_EQ(indexResults, scanResults) << names << " names";
    EXPECT_EQ(std::memcmp(indexed.data(), scanned.data(), sizeof(LINENAMEITEM) * indexed.size()), 0)
        << names << " names";
  }
  // After the pass the list is scanned again: an entry made by hand is found.
  std::vector<LINENAMEITEM> list(4);
  list[0].lUsed = 1;
  list[0].lNameLen = 4;
  list[0].wNameIdx[0] = 11;
  list[0].wNameIdx[2] = 12;
  list[0].lPieceNum = 1;
  EXPECT_EQ(Maplay0_AddLineName(Piece(3, 2), list.data()), 1);
  EXPECT_EQ(list[0].lPieceNum, 2);
  EXPECT_EQ(list[2].lUsed, 0);
}

// A line layer of horizontal pieces at y = 100.
struct NameLayer {
  std::vector<std::vector<MAPPOINT>> pts;
  std::vector<LINEOBJECT> objs;
  LINELAYER layer{};
  explicit NameLayer(std::vector<std::vector<MAPPOINT>> p) : pts(std::move(p)) {
    for (auto& v : pts) objs.push_back(LINEOBJECT{3, 0, static_cast<int32_t>(v.size()), v.data()});
    layer = LINELAYER{static_cast<int32_t>(objs.size()), objs.data()};
  }
};

class RoadNames : public Labels {
 protected:
  void SetUp() override {
    Labels::SetUp();
    g_MainMap.lCenterLat = 0;  // no latitude correction of the character angles
  }
  labeltest::WithPoiLibrary lib_;
};

TEST_F(RoadNames, TouchingPiecesInSequenceJoin) {
  ASSERT_TRUE(lib_.ok());
  const struct {
    int32_t gap;
    std::vector<int32_t> anchors;
  } cases[] = {
      {10, {105, 130, 155, 180}},  // joined: 300 pixels from (0, 100)
      {20, {105, 130, 155, 180}},  // 20 pixels still touch
      {21, {151, 186, 221, 256}},  // two groups: the first too short, the second labelled
  };
  for (const auto& c : cases) {
    Maptext_Init();
    NameLayer p(
        {{{0, 100}, {100, 100}}, {{100 + c.gap, 100}, {200, 100}}, {{215, 100}, {300, 100}}});
    std::vector<LINENAMEITEM> list(3);
    for (uint16_t i = 0; i < 3; ++i)
      Maplay0_AddLineName(Piece(static_cast<uint16_t>(7 + i), i), list.data());
    EXPECT_EQ(Maplay0_LineName(&p.layer, list.data(), 3, labeltest::FlatView(10)), 1);
    EXPECT_EQ(AnchorsX(), c.anchors) << "gap " << c.gap;
    for (int i = 0; i < g_siPointTextCnt; ++i) {
      EXPECT_EQ(g_stPointText[i].lIconY, 93);
      EXPECT_EQ(g_stPointText[i].nClass, 3);
      EXPECT_EQ(g_stPointText[i].lNameLen, 2);
    }
    EXPECT_EQ(g_siRoadTextCnt, 1);
  }
}

TEST_F(RoadNames, ReversedPieceJoinsByItsLastPoint) {
  ASSERT_TRUE(lib_.ok());
  NameLayer p({{{0, 100}, {150, 100}}, {{300, 100}, {160, 100}}});
  std::vector<LINENAMEITEM> list(2);
  Maplay0_AddLineName(Piece(1, 0), list.data());
  Maplay0_AddLineName(Piece(2, 1 | kLineNoReversed), list.data());
  Maplay0_LineName(&p.layer, list.data(), 2, labeltest::FlatView(10));
  EXPECT_EQ(AnchorsX(), (std::vector<int32_t>{105, 130, 155, 180}));
}

TEST_F(Labels, ChineseNameSpacing) {
  const MAPOBJ v = labeltest::FlatView(10);
  // 120 pixels: average gap 24, below the minimum 26.
  std::vector<MAPPOINT> shortLine{{0, 100}, {120, 100}};
  Maptext_Line(shortLine.data(), 2, kFour.c_str(), 3, v);
  EXPECT_EQ(g_siPointTextCnt, 0);
  // Drawn right to left: reversed, then the same anchors.
  std::vector<MAPPOINT> line{{300, 100}, {0, 100}};
  Maptext_Line(line.data(), 2, kFour.c_str(), 3, v);
  EXPECT_EQ(AnchorsX(), (std::vector<int32_t>{105, 130, 155, 180}));
  EXPECT_EQ(line[0].x, 0);
  EXPECT_EQ(std::string(g_szRoadText[0]), kFour);
  // Labelled once per frame.
  std::vector<MAPPOINT> again{{0, 300}, {300, 300}};
  Maptext_Line(again.data(), 2, kFour.c_str(), 3, v);
  EXPECT_EQ(g_siPointTextCnt, 4);
}

TEST_F(Labels, LongPolylinesAndEnglishNames) {
  const MAPOBJ v = labeltest::FlatView(10);
  std::vector<MAPPOINT> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back(MAPPOINT{15 * i, 100});
  Maptext_Line(pts.data(), 21, kFour.c_str(), 3, v);
  EXPECT_EQ(g_siPointTextCnt, 0);
  MapEntext_Line(pts.data(), 21, "Haidian", 3, v);
  ASSERT_EQ(g_siPointTextCnt, 7);
  EXPECT_EQ(g_stPointText[0].lNameLen, 1);
  EXPECT_EQ(std::string(g_stPointText[0].szText), "H");
  // English boxes are squares of half a cell around the anchor.
  const RECT& b = g_stPointText[0].rcBox;
  EXPECT_EQ(b.right - b.left, 18);
}

TEST_F(Labels, RotatedNamesDropSharpBends) {
  g_kqNEGlobal.cAppByte117 = 1;
  g_MainMap.lCenterLat = 0;
  const MAPOBJ v = labeltest::FlatView(10);
  const double pi = std::acos(-1.0);
  auto bent = [&](double f1, double f2) {
    const MAPPOINT a{100, 300};
    const MAPPOINT b{a.x + static_cast<int32_t>(std::lround(200 * std::cos(f1 * pi / 180))),
                     a.y + static_cast<int32_t>(std::lround(200 * std::sin(f1 * pi / 180)))};
    const MAPPOINT c{b.x + static_cast<int32_t>(std::lround(200 * std::cos(f2 * pi / 180))),
                     b.y + static_cast<int32_t>(std::lround(200 * std::sin(f2 * pi / 180)))};
    return std::vector<MAPPOINT>{a, b, c};
  };
  const struct {
    double f1, f2;
    std::vector<int32_t> angles;  // empty: dropped
  } cases[] = {
      {80, 40, {}},          // 280 then 320: a bend of 40
      {80, 50, {280, 310}},  // a bend of 30
      {10, 330, {350, 30}},  // difference 320 across north
  };
  for (const auto& c : cases) {
    Maptext_Init();
    std::vector<MAPPOINT> pts = bent(c.f1, c.f2);
    Maptext_Line(pts.data(), 3, "\xB1\xB1\xBE\xA9", 3, v);
    std::vector<int32_t> got;
    for (int i = 0; i < g_siPointTextCnt; ++i) got.push_back(g_stPointText[i].lAngle);
    ASSERT_EQ(got.size(), c.angles.size())
        << c.f1 << " " << c.f2 << " " << (got.empty() ? -1 : got[0]) << " "
        << (got.size() < 2 ? -1 : got[1]);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.angles[i], 1);
  }
}

TEST_F(Labels, NameIsWrittenWholeOrNotAtAll) {
  for (int i = 0; i < kPointTextMax - 3; ++i) labeltest::Occupy(RECT{-900, -900, -890, -890});
  std::vector<MAPPOINT> line{{0, 100}, {300, 100}};
  Maptext_Line(line.data(), 2, kFour.c_str(), 3, labeltest::FlatView(10));
  EXPECT_EQ(g_siPointTextCnt, kPointTextMax - 3);
  EXPECT_EQ(g_siRoadTextCnt, 0);
  // Room for all four characters.
  --g_siPointTextCnt;
  Maptext_Line(line.data(), 2, kFour.c_str(), 3, labeltest::FlatView(10));
  EXPECT_EQ(g_siPointTextCnt, kPointTextMax);
  EXPECT_EQ(g_siRoadTextCnt, 1);
}

}  // namespace

namespace {

TEST_F(RoadNames, NamesOfAViewWithoutALineLayer) {
  ASSERT_TRUE(lib_.ok());
  drawtest::MeshSlots slots;
  drawtest::TestMesh m;
  kqnav::fixture::MeshLine a = drawtest::Road(1, 3, {{950, 950}, {1000, 950}});
  kqnav::fixture::MeshLine b = drawtest::Road(2, 3, {{1000, 950}, {1050, 950}});
  a.name = b.name = labeltest::kNameLong;
  a.label = 7;
  b.label = 8;
  m.roads = {a, b};
  slots.Add(m);
  labeltest::WideScreen();
  EXPECT_EQ(Maplay0_LineGetName(drawtest::View(10)), 1);
  // The two pieces joined: 400 pixels, four characters 40 apart, centred.
  EXPECT_EQ(AnchorsX(), (std::vector<int32_t>{-67, -27, 13, 53}));
  EXPECT_EQ(g_siRoadTextCnt, 1);
  Maptext_Init();
  drawtest::MeshSlots empty;
  labeltest::WideScreen();
  EXPECT_EQ(Maplay0_LineGetName(drawtest::View(10)), 0);
  EXPECT_EQ(g_siPointTextCnt, 0);
}

}  // namespace

namespace {

TEST_F(RoadNames, GroupEndsBeforeThePointBufferOverflows) {
  ASSERT_TRUE(lib_.ok());
  g_kqNEGlobal.cLanguage = 1;
  // Eleven touching pieces of 2,000 points each: the first ten fill the buffer exactly.
  std::vector<std::vector<MAPPOINT>> pts(11);
  for (size_t k = 0; k < pts.size(); ++k) {
    for (int i = 0; i < 2000; ++i) pts[k].push_back(MAPPOINT{static_cast<int32_t>(k), 100});
  }
  NameLayer layer(pts);
  std::vector<LINENAMEITEM> list(11);
  for (uint16_t i = 0; i < 11; ++i)
    Maplay0_AddLineName(Piece(static_cast<uint16_t>(i + 1), i), list.data());
  EXPECT_EQ(Maplay0_LineName(&layer.layer, list.data(), 11, labeltest::FlatView(10)), 1);
  EXPECT_EQ(g_siPointTextCnt, 0);  // runs of 10 and 1 pixels are too short for a name
}

}  // namespace

namespace {

TEST_F(RoadNames, CarRoadInAFollowingView) {
  ASSERT_TRUE(lib_.ok());
  const struct {
    uint8_t mode;
    uint32_t flags;
    uint8_t language;
    std::vector<int32_t> anchorsY;
  } cases[] = {
      {1, 0, 0, {293, 293, 293, 293}},             // only the car's group, by the middle placer
      {1, 0, 1, {}},                               // English: no label at all
      {1, KQFLAG_MAP_MOVED, 0, {93, 93, 93, 93}},  // moved away: the first group, as any name
      {0, 0, 0, {93, 93, 93, 93}},                 // north up
  };
  for (const auto& c : cases) {
    Maptext_Init();
    g_MainMap.cViewMode = c.mode;
    g_kqNEGlobal.ulFlags = c.flags;
    g_kqNEGlobal.cLanguage = c.language;
    NameLayer p({{{0, 100}, {300, 100}}, {{0, 300}, {300, 300}}});
    std::vector<LINENAMEITEM> list(2);
    Maplay0_AddLineName(Piece(1, 0), list.data());
    Maplay0_AddLineName(Piece(5, 1, 1), list.data());  // the car's piece, out of sequence
    Maplay0_LineName(&p.layer, list.data(), 2, labeltest::FlatView(10, c.mode));
    std::vector<int32_t> ys;
    for (int i = 0; i < g_siPointTextCnt; ++i) ys.push_back(g_stPointText[i].lIconY);
    EXPECT_EQ(ys, c.anchorsY) << int{c.mode} << " " << c.flags << " " << int{c.language};
  }
  g_MainMap.cViewMode = 0;
}

}  // namespace

namespace {

TEST_F(Labels, CarBoxOutsideNorthUpViews) {
  CARINFO* car = Map_ActiveCar(g_kqNEGlobal.ulFlags);
  const CARINFO saved = *car;
  const struct {
    uint8_t mode;
    int32_t carY;  // screen row of the car, at x = 150
    int placed;
  } cases[] = {{0, 100, 4}, {1, 100, 0}, {1, 250, 4}};
  for (const auto& c : cases) {
    Maptext_Init();
    car->lLon = drawtest::kCentreLon + 150;
    car->lLat = drawtest::kCentreLat - c.carY;
    MAPOBJ v = drawtest::View(10);
    v.cViewMode = c.mode;
    std::vector<MAPPOINT> line{{0, 100}, {300, 100}};
    Maptext_Line(line.data(), 2, kFour.c_str(), 3, v);
    EXPECT_EQ(g_siPointTextCnt, c.placed) << int{c.mode} << " " << c.carY;
  }
  *car = saved;
}

}  // namespace
