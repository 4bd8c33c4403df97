/*
 * Checks which data level supplies areas, lines and points at each scale level, and what a pass
 * returns when an allocation fails. AddLevelMeshes loads one mesh per data level over the view
 * centre, each with its own kind number, so the kind of the first drawn object names its source.
 * CheckRows runs the area pass and then the line pass on the same slots, while the point source is
 * asked directly from ChooseBands. The global g_lLay12Part must be set before each pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "map_files.h"
#include "mesh_cache.h"
#include "map_layers.h"
#include "mesh_slots.h"

using namespace drawtest;
using kqnav::draw::ChooseBands;
using kqnav::draw::Source;

namespace {

// One mesh per data level, each holding one area and one road through the
// view; the kind of what is drawn tells which level supplied it.
constexpr int kKindOfLevel[3] = {10, 11, 12};

void AddLevelMeshes(MeshSlots& slots) {
  const int slotOf[3] = {5, 0, 1};
  for (int level = 0; level < 3; ++level) {
    // World units per mesh unit, which differ by level: the 20-unit square below is 80 wide at
    // level 0, 160 at level 1 and 1440 at level 2.
    const int32_t ux = level == 0 ? 4 : level == 1 ? 8 : 72;
    const int32_t uy = level == 0 ? 3 : level == 1 ? 6 : 54;
    TestMesh m;
    m.slot = slotOf[level];
    m.level = level;
    m.meshNo = 100 + level;
    m.west = kCentreLon - ux * 1000;  // mesh point (1000, 1000) at the view centre
    // Mesh rows count southward from the north edge, so that edge lies 1000 rows above the centre.
    m.north = kCentreLat + uy * 1000;
    const auto kind = static_cast<uint8_t>(kKindOfLevel[level]);
    m.areas = {Area(kind, Square(990, 990, 1010, 1010))};
    m.roads = {Road(1, kind, {{990, 1000}, {1010, 1000}})};
    slots.Add(m);
  }
}

// -1: the country overview (no mesh parsed).
int SuppliedBy(const std::vector<int>& parsed, int kind, int32_t count) {
  if (parsed.empty()) return -1;
  // No row expects -2 or -3, so both make a check fail: meshes were parsed but nothing was drawn,
  // or the kind belongs to no level.
  if (count <= 0) return -2;
  for (int level = 0; level < 3; ++level)
    if (kKindOfLevel[level] == kind) return level;
  return -3;
}

struct Row {
  int16_t scale;
  int area;  // data level of the areas (-1 overview)
  int line;  // data level of the lines
  Source point;
};

void CheckRows(const std::vector<Row>& rows, bool stepless) {
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << (stepless ? "stepless" : "normal") << " scale level " << r.scale);
    // New for each row, so that the list of parsed levels holds only this row's passes.
    MeshSlots slots;
    g_kqNEGlobal.lSteplessZoom = stepless ? 1 : 0;
    AddLevelMeshes(slots);
    const MAPOBJ view = View(r.scale);

    g_lLay12Part = 4;  // as the area getter sets it
    AREALAYER areas{};
    if (stepless)
      Mapall_AreaWJ(&areas, view);
    else
      Mapall_Area(&areas, view);
    // A copy, because the line pass adds to the same list; its size later marks where the line
    // pass's own entries begin.
    const std::vector<int> areaParsed = slots.parsedLevels();
    EXPECT_EQ(SuppliedBy(areaParsed, areas.lCount > 0 ? areas.pObj[0].cType : -1, areas.lCount),
              r.area);
    FreeAreaLayerForTest(&areas);

    // Set again, so the line pass starts from the same value whatever the area pass left there.
    g_lLay12Part = 4;
    LINELAYER lines{};
    if (stepless)
      Mapall_LineWJ(&lines, view, 16);
    else
      Mapall_Line(&lines, view, 4);
    const std::vector<int> lineParsed(
        slots.parsedLevels().begin() + static_cast<long>(areaParsed.size()),
        slots.parsedLevels().end());
    EXPECT_EQ(SuppliedBy(lineParsed, lines.lCount > 0 ? lines.pObj[0].cType : -1, lines.lCount),
              r.line);
    FreeLineLayerForTest(&lines);

    EXPECT_EQ(ChooseBands(r.scale, stepless).point, r.point);
  }
  g_kqNEGlobal.lSteplessZoom = 0;
  g_lLay12Part = 4;
}

TEST(LayerDispatch, NormalScaleBands) {
  const Source O = Source::kOverview, C = Source::kLevel12, Z = Source::kLevel0;
  // The rows stand on both sides of each switch. Lines leave the overview at scale 2, points at 3
  // and areas at 4; areas and lines move to level 1 at 5, and all three use level 0 from 8.
  CheckRows({{0, -1, -1, O},
             {1, -1, -1, O},
             {2, -1, 2, O},
             {3, -1, 2, C},
             {4, 2, 2, C},
             {5, 1, 1, C},
             {7, 1, 1, C},
             {8, 0, 0, Z},
             {12, 0, 0, Z}},
            false);
}

TEST(LayerDispatch, SteplessScaleBands) {
  const Source O = Source::kOverview, C = Source::kLevel12, Z = Source::kLevel0;
  // The same order of switches, at other scales: lines leave the overview at 4, points at 8 and
  // areas at 12. Level 1 takes over areas and lines at 17, and level 0 everything at 35.
  CheckRows({{3, -1, -1, O},
             {4, -1, 2, O},
             {7, -1, 2, O},
             {8, -1, 2, C},
             {11, -1, 2, C},
             {12, 2, 2, C},
             {16, 2, 2, C},
             {17, 1, 1, C},
             {34, 1, 1, C},
             {35, 0, 0, Z},
             {57, 0, 0, Z}},
            true);
}

// An allocation that fails anywhere in a pass (work buffers, record array, a record's points):
// error word 0x01010000, an empty layer and result 0; nothing is leaked (ASan).
TEST(LayerDispatch, AllocationFailureGivesAnEmptyLayer) {
  const struct {
    const char* name;
    int16_t scale;
    bool lines;
  } cases[] = {
      {"level-0 areas", 10, false}, {"level-1 areas", 5, false}, {"level-2 areas", 4, false},
      {"level-0 lines", 10, true},  {"level-1 lines", 5, true},  {"level-2 lines", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshSlots slots;
    AddLevelMeshes(slots);
    const MAPOBJ view = View(c.scale);
    int failed = 0;
    // Each round lets the failure strike one allocation later. The loop ends in the first round
    // where the pass finishes before reaching it, which leaves the error word at 0.
    for (int n = 0;; ++n) {
      // Bounds the search, so a pass that reports an error every time fails the test instead of
      // looping forever.
      ASSERT_LT(n, 64);
      g_lLay12Part = 4;
      // Cleared in each round, since it decides below whether this round's pass failed.
      g_ul32ErrorCode = 0;
      kqnav::mesh::SetAllocFailure(n);
      AREALAYER areas{};
      LINELAYER lines{};
      const int r = c.lines ? Mapall_Line(&lines, view, 4) : Mapall_Area(&areas, view);
      // Switched off before the results are checked, so the failure stays confined to the pass.
      kqnav::mesh::SetAllocFailure(-1);
      const int32_t count = c.lines ? lines.lCount : areas.lCount;
      const bool empty = c.lines ? lines.pObj == nullptr : areas.pObj == nullptr;
      if (g_ul32ErrorCode == 0) {
        EXPECT_EQ(r, 1) << "every allocation succeeded at " << n;
        EXPECT_GT(count, 0);
        FreeAreaLayerForTest(&areas);
        FreeLineLayerForTest(&lines);
        break;
      }
      ++failed;
      EXPECT_EQ(g_ul32ErrorCode, 0x01010000u) << n;
      EXPECT_EQ(r, 0) << n;
      EXPECT_EQ(count, 0) << n;
      EXPECT_TRUE(empty) << n;
    }
    EXPECT_GE(failed, 2)
        << "the record array and one record's points (the point buffers are static)";
  }
  g_lLay12Part = 4;
}

}  // namespace
