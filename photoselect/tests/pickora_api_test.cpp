// Selection API state, brush strokes through it, and the exported arithmetic helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "photoselect/pickora_api.h"
#include "photoselect/qm_memory.h"

#include "rect_sides.h"

namespace {

// Drives the selection through its exported calls and reads the results back from state those
// calls share: the brush, its kept size and the object rectangle. The pixels and the mask belong
// to the fixture and are passed in on each call. Setup fixes the brush size and then the image
// size, stroke() returns the changed rectangle, and Object() fetches the object rectangle as left,
// right, top, bottom. The arithmetic tests at the end need no image and share only an error code
// that has to be cleared between checks.
std::vector<int> Object() {
  qm_rect r{};
  qm_get_objectROI(&r);
  return Rect(r);
}

class PickoraApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size outlives a test's own strokes, so it is set again here; the expected rectangles
    // below count on a radius of 10.
    ASSERT_EQ(qm_set_brush_size(10, 1), 1);
    ASSERT_EQ(qm_init_pickora(kW, kH), 1);
  }
  void TearDown() override { qm_destroy_pickora(); }
  static constexpr int kW = 64, kH = 48;
  std::vector<int> px = std::vector<int>(kW * kH, static_cast<int>(0xFF336699u));
  std::vector<unsigned char> mask = std::vector<unsigned char>(kW * kH, 0);
  qm_rect stroke(int x, int y, int mode, int cleanup = 0) {
    // Starts with junk values, so a call that fails to reset the rectangle shows up in the
    // comparison.
    qm_rect changed{1, 2, 3, 4};
    qm_modify_pickora(px.data(), mask.data(), kW, kH, x, y, mode, &changed, cleanup);
    return changed;
  }
};

TEST_F(PickoraApi, EmptyRectangleForms) {
  ASSERT_EQ(qm_init_pickora(640, 480), 1);
  EXPECT_EQ(Object(), (std::vector<int>{639, 0, 479, 0}));
  ASSERT_EQ(qm_init_pickora(kW, kH), 1);
  qm_update_objectROI(mask.data(), kW, kH);
  // Updating from a blank mask gives width and height as the empty left and top, one more than
  // after init. Both forms are empty because left exceeds right.
  EXPECT_EQ(Object(), (std::vector<int>{kW, 0, kH, 0}));
  qm_inverse_mask(mask.data(), kW, kH);
  EXPECT_EQ(Object(), (std::vector<int>{0, kW - 1, 0, kH - 1}));
  EXPECT_EQ(mask, std::vector<unsigned char>(kW * kH, 1));
  qm_reset_pickora(mask.data(), kW, kH);
  EXPECT_EQ(mask, std::vector<unsigned char>(kW * kH, 0));
  EXPECT_EQ(Object(), (std::vector<int>{kW - 1, 0, kH - 1, 0}));
  EXPECT_EQ(qm_reset_fill_boundary(kW, kH), kW - 1);
  EXPECT_EQ(Rect(g_fill_boundary), (std::vector<int>{kW - 1, 0, kH - 1, 0}));
}

TEST_F(PickoraApi, UpdateLooksOnlyInsideTheOldRectangle) {
  mask[10 * kW + 10] = 1;
  mask[40 * kW + 60] = 1;
  // Clipped to 0-30 on both axes, this takes in the pixel at (10, 10) but not the one at (60, 40).
  qm_set_objectROI(-3, 30, -3, 30);
  qm_update_objectROI(mask.data(), kW, kH);
  EXPECT_EQ(Object(), (std::vector<int>{10, 10, 10, 10}));
}

TEST_F(PickoraApi, BrushSizeIsKeptAndUsedByTheNextStroke) {
  ASSERT_EQ(qm_set_brush_size(20, 5), 1);
  EXPECT_EQ(qm_get_brush_radius(), 20);
  EXPECT_EQ(qm_get_brush_center(), 5);
  EXPECT_EQ(Rect(stroke(30, 24, kPlainAdd)), (std::vector<int>{10, 50, 4, 44}));
  // Sizes outside 0 ... 255 are refused and change nothing.
  struct Case {
    int r, c;
  };
  for (Case k : {Case{-1, 1}, Case{256, 1}, Case{10, -1}, Case{10, 256}, Case{INT_MAX, 0},
                 Case{INT_MIN, INT_MIN}}) {
    EXPECT_EQ(qm_set_brush_size(k.r, k.c), 0) << k.r << " " << k.c;
    EXPECT_EQ(qm_get_brush_radius(), 20);
    EXPECT_EQ(qm_get_brush_center(), 5);
  }
  ASSERT_NE(g_ERBrush, nullptr);
  EXPECT_EQ(g_ERBrush->r, 20);
  // The upper bound itself is accepted, for the radius as well as for the centre.
  EXPECT_EQ(qm_set_brush_size(kMaxBrushRadius, 0), 1);
  EXPECT_EQ(qm_set_brush_size(0, kMaxBrushRadius), 1);
}

TEST_F(PickoraApi, ModesAndTheObjectRectangle) {
  // Plain add grows the object rectangle; plain erase never changes it.
  EXPECT_EQ(Rect(stroke(20, 20, kPlainAdd)), (std::vector<int>{10, 30, 10, 30}));
  EXPECT_EQ(Object(), (std::vector<int>{10, 30, 10, 30}));
  EXPECT_EQ(Rect(stroke(20, 20, kPlainErase)), (std::vector<int>{10, 30, 10, 30}));
  // The mask is blank again, yet the rectangle stays: after a plain erase it is only an outer
  // bound of the selection.
  EXPECT_EQ(Object(), (std::vector<int>{10, 30, 10, 30}));
  EXPECT_EQ(mask, std::vector<unsigned char>(kW * kH, 0));
  // Unknown modes and a missing brush: nothing, empty changed rectangle.
  EXPECT_EQ(Rect(stroke(20, 20, 7)), (std::vector<int>{kW, 0, kH, 0}));
  qm_destroy_pickora();
  EXPECT_EQ(Rect(stroke(20, 20, kPlainAdd)), (std::vector<int>{kW, 0, kH, 0}));
  EXPECT_EQ(mask, std::vector<unsigned char>(kW * kH, 0));
}

TEST_F(PickoraApi, SmartRemoveWithCleanupKeepsTheLargestPiece) {
  stroke(15, 20, kPlainAdd);
  stroke(45, 20, kPlainAdd);
  // A hole punched into the right disc, then cleaning: only the larger left piece survives.
  ASSERT_EQ(qm_set_brush_size(3, 3), 1);
  stroke(45, 20, kSmartRemove, 1);
  int left = 0, right = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) (x < 32 ? left : right) += mask[static_cast<size_t>(y * kW + x)];
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(Object(), (std::vector<int>{5, 25, 10, 30}));
}

TEST_F(PickoraApi, SmartAddWithCleanupFillsHoles) {
  // A ring drawn into the mask; a stroke elsewhere with cleanup fills the ring's hole.
  for (int y = 5; y <= 15; ++y)
    for (int x = 5; x <= 15; ++x)
      mask[static_cast<size_t>(y * kW + x)] = (x == 5 || x == 15 || y == 5 || y == 15);
  // The ring was written straight into the mask, so the object rectangle has to be told of it. The
  // stroke then adds 30-50 by 20-40, which gives the union 5-50 by 5-40.
  qm_set_objectROI(5, 15, 5, 15);
  stroke(40, 30, kPlainAdd, 1);
  for (int y = 5; y <= 15; ++y)
    for (int x = 5; x <= 15; ++x) ASSERT_EQ(mask[static_cast<size_t>(y * kW + x)], 1);
  EXPECT_EQ(Object(), (std::vector<int>{5, 50, 5, 40}));
}

TEST_F(PickoraApi, ReinitChangesNothing) {
  mask[3] = 1;
  qm_set_objectROI(1, 2, 3, 4);
  qm_reinit_pickora(mask.data(), kW, kH, 0, 0, 0, 0);
  EXPECT_EQ(Object(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(mask[3], 1);
}

TEST(ArithmeticHelpers, RoundingAndZeroDivisors) {
  struct Div {
    int a, b, idiv, iidiv, err;
  };
  // idiv rounds to nearest with halves away from zero: 7/2 gives 4. iidiv truncates and goes one
  // lower for a negative quotient, even an exact one: -4/2 gives -3.
  const Div cases[] = {
      {7, 2, 4, 3, 0},
      {-7, 2, -4, -4, 0},
      {6, 4, 2, 1, 0},
      {5, -3, -2, -2, 0},
      {-4, 2, -2, -3, 0},
      {0, 5, 0, 0, 0},
      {0, 0, 0, 0, 0},
      {9, 0, INT_MAX, INT_MAX, 34},
      {-9, 0, -INT_MAX, -INT_MAX, 34},
      {INT_MIN, -1, INT_MAX, INT_MAX, 34},
  };
  for (const Div& c : cases) {
    // Cleared for every row, so the last rows cannot pass on an error left by 9/0.
    qm_clear_fix_errno();
    EXPECT_EQ(idiv(c.a, c.b), c.idiv) << c.a << "/" << c.b;
    EXPECT_EQ(iidiv(c.a, c.b), c.iidiv) << c.a << "/" << c.b;
    EXPECT_EQ(qm_fix_errno(), c.err) << c.a << "/" << c.b;
  }
  struct Sqrt {
    int v, r;
  };
  // The root is rounded, not truncated: 6 gives 2.45 and so 2, 7 gives 2.65 and so 3. Negative
  // input gives 0.
  for (Sqrt s : {Sqrt{0, 0}, Sqrt{1, 1}, Sqrt{2, 1}, Sqrt{3, 2}, Sqrt{6, 2}, Sqrt{7, 3},
                 Sqrt{16, 4}, Sqrt{-5, 0}, Sqrt{INT_MAX, 46341}}) {
    EXPECT_EQ(isqrt_(s.v), s.r) << s.v;
  }
  struct Round {
    double v;
    int r;
  };
  // Halves go away from zero, values beyond int stop at its limits, and NaN becomes 0.
  for (Round r : {Round{2.5, 3}, Round{-2.5, -3}, Round{2.49, 2}, Round{-0.4, 0},
                  Round{1e20, INT_MAX}, Round{-1e20, INT_MIN}, Round{NAN, 0}}) {
    EXPECT_EQ(round__(r.v), r.r) << r.v;
  }
}

}  // namespace
