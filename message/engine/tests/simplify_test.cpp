// Stroke point simplification: the segment test, the pass over a stroke and the in-place
// thinning of a pen object, with the state's parameters restored afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zqv_context.h"
#include "zqv_simplify.h"

namespace {

// Checks which points of a stroke survive thinning, from the test on a single segment up to the
// pass that rewrites a pen object. The helper owns one simplification state and one page
// configuration, set up on construction and released on destruction, so the tests start from a
// fresh window and tolerance. Its pass helper feeds pixel points through the state and hands back
// one keep flag per input point. Distances are measured after normalising, so a tolerance of 1
// equals two pixels here.
struct Simplifier {
  std::unique_ptr<ZQV_SIMPLIFICATION_INFO> state = std::make_unique<ZQV_SIMPLIFICATION_INFO>();
  ZQV_PAGE_CFG cfg{};
  explicit Simplifier(uint8_t capacity = 5, float tolerance = 1.0f) {
    qorZQV_InitSimplificationInfo(state.get());
    // Failures are recorded with EXPECT because gtest's ASSERT macros return from the function,
    // which a constructor does not allow.
    EXPECT_EQ(qorZQV_AllocSimplificationInfo(state.get(), capacity, tolerance), 1);
    // 480 x 480 drawing coded at ratio 0.5: normalised = pixel / 2.
    EXPECT_EQ(qorZQV_AllocPageCfgData(&cfg, 480, 480, 1), 1);
  }
  ~Simplifier() {
    qorZQV_ReleaseSimplficationInfo(state.get());
    qorZQV_FreePageCfgData(&cfg);
  }
  // Keep flags of a pass over pixel points.
  std::vector<int> Flags(const std::vector<std::pair<int, int>>& pts, int* kept = nullptr) {
    std::vector<int16_t> xs, ys;
    for (auto [x, y] : pts)
      xs.push_back(static_cast<int16_t>(x)), ys.push_back(static_cast<int16_t>(y));
    uint16_t *kx = nullptr, *ky = nullptr;
    uint8_t* flags = nullptr;
    int n = -1;
    // A refused pass yields an empty vector. The passes that succeed have at least one point, so
    // empty can only mean refusal.
    if (!qorZQV_PointSimplificationOnEndStroke(state.get(), &cfg, xs.data(), ys.data(),
                                               static_cast<int>(xs.size()), 1, &kx, &ky, &flags,
                                               &n))
      return {};
    if (kept != nullptr) *kept = n;
    // The flag array runs over the input points, not the kept ones, so its length is the input
    // size while n counts the ones in it.
    return std::vector<int>(flags, flags + pts.size());
  }
};

TEST(Simplification, StrokePasses) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pts;
    std::vector<int> flags;
  };
  // Halving turns (20, 2) into (10, 1), which is within tolerance, and (20, 4) into (10, 2), which
  // is not. In the last case the first window holds points 0 to 4 and keeps its ends; point 4 then
  // opens the next window, so it stays although the line is straight.
  for (const Case& c : std::vector<Case>{
           {"collinear", {{0, 10}, {20, 10}, {40, 10}, {60, 10}, {80, 10}}, {1, 0, 0, 0, 1}},
           {"one unit off the chord", {{0, 0}, {20, 2}, {40, 0}}, {1, 0, 1}},
           {"two units off the chord", {{0, 0}, {20, 4}, {40, 0}}, {1, 1, 1}},
           {"doubling back", {{0, 0}, {40, 0}, {20, 0}}, {1, 1, 1}},
           {"ends together", {{0, 0}, {2, 0}, {0, 0}}, {1, 0, 1}},
           {"one point", {{7, 7}}, {1}},
           {"longer than a window",
            {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}},
            {1, 0, 0, 0, 1, 0, 1}},
       }) {
    Simplifier s;
    int kept = 0;
    EXPECT_EQ(s.Flags(c.pts, &kept), c.flags) << c.name;
    int ones = 0;
    for (int f : c.flags) ones += f;
    EXPECT_EQ(kept, ones) << c.name;
  }
}

TEST(Simplification, SegmentTestInWideRangesAndRefusals) {
  // Far-apart points overflow 32-bit products; the test still measures them.
  const uint16_t xs[3] = {0, 15000, 30000};
  const uint16_t on[3] = {0, 15000, 30000};
  const uint16_t off[3] = {0, 15100, 30000};
  int flag = -1;
  ASSERT_EQ(_qorZQV_CheckSegmentPointsTolerence(xs, on, 3, 1.0f, &flag), 1);
  // A flag of 1 means the inner points lie within tolerance of the chord; 0 means at least one
  // does not. The off point is about 70.7 units from the diagonal.
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(_qorZQV_CheckSegmentPointsTolerence(xs, off, 3, 1.0f, &flag), 1);
  EXPECT_EQ(flag, 0);
  flag = -1;
  EXPECT_EQ(_qorZQV_CheckSegmentPointsTolerence(xs, on, 1, 1.0f, &flag), 0);
  // A refused call leaves the flag as the caller set it.
  EXPECT_EQ(flag, -1);
  ASSERT_EQ(_qorZQV_CheckSegmentPointsTolerence(xs, off, 2, 1.0f, &flag), 1);
  // Two points have nothing between them, so the segment passes whatever its slope.
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(qorZQV_CheckPointAngle(nullptr, xs, &flag), 0);
  uint16_t ox = 0, oy = 0, index = 0;
  ASSERT_EQ(_qorZQV_SimplifySegment(xs, off, 3, 1.0f, &ox, &oy, &index), 1);
  // The segment is split at its middle point, reported both by index and by coordinates.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ox, 15000);

  Simplifier s;
  // A zero window, a zero tolerance and a null state are each refused. A window of one is accepted
  // as a parameter and only the pass rejects it, because neighbouring windows share a point and
  // one point leaves no step forward.
  EXPECT_EQ(qorZQV_Change_SimplificationParam(s.state.get(), 1.0f, 0), 0);
  EXPECT_EQ(qorZQV_Change_SimplificationParam(s.state.get(), 0.0f, 5), 0);
  EXPECT_EQ(qorZQV_Change_SimplificationParam(nullptr, 1.0f, 5), 0);
  // A window of one point cannot advance: the pass is refused instead of running forever.
  ASSERT_EQ(qorZQV_Change_SimplificationParam(s.state.get(), 1.0f, 1), 1);
  EXPECT_TRUE(s.Flags({{0, 0}, {10, 10}}).empty());
  // Negative coordinates cannot be normalised.
  ASSERT_EQ(qorZQV_Change_SimplificationParam(s.state.get(), 1.0f, 5), 1);
  EXPECT_TRUE(s.Flags({{0, 0}, {-1, 10}}).empty());
}

TEST(Simplification, NormalisedPoints) {
  Simplifier s;
  uint16_t nx = 0, ny = 0;
  ASSERT_EQ(QorZQV_DataCoding_NormaizePoint(100, 7, &s.cfg, &nx, &ny), 1);
  // Halves are truncated: 7 * 0.5 = 3.5 gives 3.
  EXPECT_EQ(nx, 50);
  EXPECT_EQ(ny, 3);
  // Beyond the drawing counts as its last column.
  ASSERT_EQ(QorZQV_DataCoding_NormaizePoint(5000, 479, &s.cfg, &nx, &ny), 1);
  // 5000 is clamped to 479, and 479 * 0.5 = 239.5 truncates to 239. Negative input is refused
  // instead of clamped.
  EXPECT_EQ(nx, 239);
  EXPECT_EQ(ny, 239);
  EXPECT_EQ(QorZQV_DataCoding_NormaizePoint(-1, 0, &s.cfg, &nx, &ny), 0);
  EXPECT_EQ(QorZQV_DataCoding_NormaizePoint(0, 0, nullptr, &nx, &ny), 0);
}

TEST(Simplification, ResizedSimplificationThinsInPlaceAndRestoresTheState) {
  Simplifier s;
  ZQV_OBJECT* pen = QorZQV_ObjectData_Alloc(nullptr);
  const int16_t xs[6] = {0, 20, 40, 60, 80, 80}, ys[6] = {0, 0, 0, 0, 0, 60};
  ASSERT_EQ(QorZQV_ObjectData_SetPoint(pen, xs, ys, nullptr, 6, 0), 1);
  // The call brings its own tolerance of 0.5 while the state holds 1.0, so the tolerance check
  // below shows that the old value came back.
  ASSERT_EQ(qorZQV_ResizedPointSimplification(s.state.get(), &s.cfg, 0.5f, 5, pen), 1);
  EXPECT_EQ(pen->m_TPoint.m_nPointNum, 3);
  EXPECT_EQ(pen->m_TPoint.m_nSimpleNum, 3);
  EXPECT_EQ(pen->m_nIsThisSimplified, 1);
  // The kept points are the original pixel values, moved to the front of the arrays; normalised
  // values would read 0, 40, 40.
  EXPECT_EQ(std::vector<int>(pen->m_TPoint.m_pX, pen->m_TPoint.m_pX + 3),
            (std::vector<int>{0, 80, 80}));
  EXPECT_EQ(std::vector<int>(pen->m_TPoint.m_pY, pen->m_TPoint.m_pY + 3),
            (std::vector<int>{0, 0, 60}));
  // The flags still describe all six original points, although the point count is now 3.
  EXPECT_EQ(std::vector<int>(pen->m_TPoint.m_pSimpleFlag, pen->m_TPoint.m_pSimpleFlag + 6),
            (std::vector<int>{1, 0, 0, 0, 1, 1}));
  EXPECT_EQ(s.state->m_cCapacity, 5);
  EXPECT_FLOAT_EQ(s.state->m_fTolerance, 1.0f);
  ASSERT_NE(s.state->m_pWindowX, nullptr);

  // One point is kept; no points are refused and the object stays as it was.
  const int16_t one = 9;
  ASSERT_EQ(QorZQV_ObjectData_SetPoint(pen, &one, &one, nullptr, 1, 0), 1);
  EXPECT_EQ(qorZQV_ResizedPointSimplification(s.state.get(), &s.cfg, 0.5f, 5, pen), 1);
  EXPECT_EQ(pen->m_TPoint.m_nPointNum, 1);
  QorZQV_ObjectData_FreePoint(pen);
  // With its points freed the pen has nothing to thin, so the call returns 0.
  EXPECT_EQ(qorZQV_ResizedPointSimplification(s.state.get(), &s.cfg, 0.5f, 5, pen), 0);
  EXPECT_EQ(s.state->m_cCapacity, 5);
  EXPECT_EQ(qorZQV_ResizedPointSimplification(s.state.get(), &s.cfg, 0.0f, 5, pen), 0);
  QorZQV_ObjectData_Free(pen);
}

}  // namespace
