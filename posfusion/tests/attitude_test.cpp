/*
 * Follows the path from an acceleration sample to a screen rotation: a sample gives roll and tilt,
 * these give a class, and a run of samples gives the rotation. The rotation path keeps its state
 * between calls, so the tests that expect an exact rotation start from the held-upright state.
 * Angles, classes and the debouncing filter are also checked directly, on values passed in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "attitude_settle.h"
#include "posfusion/device_attitude.h"

namespace {

constexpr double kG = 9.81;

// Roll and tilt of a single device-axis sample as the rotation path sees it: (x, -y, -z).
void Angles(double x, double y, double z, int32_t* roll, int32_t* tilt) {
  *tilt = 0;
  // A sample with z = 0 leaves the tilt alone, so without the preset above, the caller's
  // uninitialised variable would be read.
  Quorin_GetAngles_Vertical(roll, tilt, x, -y, -z);
}

uint32_t ClassOf(int32_t roll, int32_t tilt) {
  const AttitudeInfo info{0, 0, roll, tilt};
  return Quorin_GetAttitudeInfo(&info, 1);
}

// Only the rotation after the last of the n equal samples is returned; with n = 0 the result is 0.
int Feed(double x, double y, double z, int n) {
  int r = 0;
  for (int i = 0; i < n; ++i) r = Quorin_GetRotateInformation(x, y, z);
  return r;
}

using posfusion::testing::StartHeldUpright;

TEST(Attitude, HoldingPositionsGiveTheirRollClassAndRotation) {
  struct Row {
    const char* name;
    double x, y, z;
    int32_t roll;
    uint32_t cls;
    int rotation;
  };
  StartHeldUpright();
  const Row rows[] = {
      {"upright", 0, kG, 0, 0, QUORIN_ATTITUDE_UPRIGHT, 1},
      {"upside down", 0, -kG, 0, -180, QUORIN_ATTITUDE_INVERTED, 3},
      {"turned right", kG, 0, 0, -90, QUORIN_ATTITUDE_LANDSCAPE_2, 2},
      {"turned left", -kG, 0, 0, 90, QUORIN_ATTITUDE_LANDSCAPE_4, 4},
  };
  for (const Row& r : rows) {
    int32_t roll, tilt;
    Angles(r.x, r.y, r.z, &roll, &tilt);
    EXPECT_EQ(roll, r.roll) << r.name;
    EXPECT_EQ(tilt, 0) << r.name << ": no gravity out of the screen plane keeps the tilt";
    EXPECT_EQ(ClassOf(roll, tilt), r.cls | QUORIN_ATTITUDE_HELD_UP) << r.name;
    // The restart empties the window but keeps the filters on the previous row's class, so the 12
    // samples below are just enough for the new one.
    Quorin_AttitudeInitialize();
    EXPECT_EQ(Feed(r.x, r.y, r.z, 12), r.rotation) << r.name;
  }
}

TEST(Attitude, RollBandsAndTheFlatFlag) {
  struct Row {
    int32_t roll, tilt;
    uint32_t cls;
  };
  // The rows probe the band limits: roll 30 is still upright and 45 is between, 119 is landscape
  // and -120 between. Tilt 70 either way still counts as held up, while -71 below is flat.
  const Row rows[] = {
      {30, 0, QUORIN_ATTITUDE_UPRIGHT},      {-30, 70, QUORIN_ATTITUDE_UPRIGHT},
      {45, 0, QUORIN_ATTITUDE_BETWEEN},      {-45, 0, QUORIN_ATTITUDE_BETWEEN},
      {-61, 0, QUORIN_ATTITUDE_LANDSCAPE_2}, {-120, 0, QUORIN_ATTITUDE_BETWEEN},
      {150, 0, QUORIN_ATTITUDE_INVERTED},    {119, -70, QUORIN_ATTITUDE_LANDSCAPE_4},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ClassOf(r.roll, r.tilt), r.cls | QUORIN_ATTITUDE_HELD_UP) << r.roll;
  // Flat: no orientation band at all.
  EXPECT_EQ(ClassOf(0, -71), QUORIN_ATTITUDE_FLAT);
  EXPECT_EQ(ClassOf(180, 90), QUORIN_ATTITUDE_FLAT);
}

TEST(Attitude, LyingFlatOrBetweenBandsKeepsTheRotation) {
  StartHeldUpright();
  int32_t roll, tilt;
  Angles(0, 0, kG, &roll, &tilt);
  EXPECT_EQ(tilt, -90);
  EXPECT_EQ(ClassOf(roll, tilt), QUORIN_ATTITUDE_FLAT);

  Quorin_AttitudeInitialize();
  ASSERT_EQ(Feed(kG, 0, 0, 12), 2);
  // Thirty samples are well past the twelve a new class needs, so the 2 is really kept and not
  // just waiting to change.
  EXPECT_EQ(Feed(0, 0, kG, 30), 2);  // flat
  const double s = kG * 0.7071067811865476;
  EXPECT_EQ(Feed(-s, s, 0, 30), 2);  // roll 45: between the bands
  EXPECT_EQ(Feed(0, kG, 0, 20), 1);  // the window turns over first
}

TEST(Attitude, ANewClassTakesEffectOnItsTwelfthSample) {
  // The filter's last input is another class (upright); the window starts empty.
  StartHeldUpright();
  for (int i = 1; i <= 11; ++i) EXPECT_NE(Quorin_GetRotateInformation(0, -kG, 0), 3) << i;
  EXPECT_EQ(Quorin_GetRotateInformation(0, -kG, 0), 3);
}

TEST(Attitude, DebouncingFilter) {
  AttitudeFilter f{};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Quorin_FilterForAttitudeMode(&f, 0, 0, 10), 0u);
  f = AttitudeFilter{0x200, 0, 0};
  // With a limit of 10 the class is held back for ten calls and comes out on the eleventh.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Quorin_FilterForAttitudeMode(&f, 0, 0x200, 10), 0u) << i;
  EXPECT_EQ(Quorin_FilterForAttitudeMode(&f, 0, 0x200, 10), 0x200u);
  EXPECT_EQ(Quorin_FilterForAttitudeMode(&f, 0, 0x400, 10),
            0x200u);  // a different class resets the count
  EXPECT_EQ(f.nRepeatCount, 0u);
  // The second argument picks the mode: 0 debounces, 1 hands the class out at once even with the
  // count at 0, and 2 gives 0.
  EXPECT_EQ(Quorin_FilterForAttitudeMode(&f, 1, 0x400, 10), 0x400u);
  EXPECT_EQ(Quorin_FilterForAttitudeMode(&f, 2, 0x400, 10), 0u);
  f.nRepeatCount = 5000;  // a count above 1000 comes back to 1000
  // The last class must match the input, or the count would reset to 0 instead of being capped.
  f.nLastClass = 0x200;
  Quorin_FilterForAttitudeMode(&f, 0, 0x200, 10);
  EXPECT_EQ(f.nRepeatCount, 1000u);
}

TEST(Attitude, ANaNSampleGivesZeroAnglesNotAnOverflow) {
  const double nan = std::nan("");
  // Converting a NaN to an integer is undefined behaviour in C++. The preset 5 shows that both
  // outputs are written and not merely left alone.
  int32_t roll = 5, tilt = 5;
  Quorin_GetAngles_Vertical(&roll, &tilt, nan, 9.81, nan);
  EXPECT_EQ(roll, 0);
  EXPECT_EQ(tilt, 0);
  Quorin_AttitudeInitialize();
  EXPECT_GE(Quorin_GetRotateInformation(nan, nan, nan), 1);
}

TEST(Attitude, ScreenPlanePair) {
  struct Row {
    double x, y, z;
    int32_t a1, a2;
  };
  // The expected angles are cut, not rounded: atan2(9.81, 1) is 84.18 and gives 84, atan2(9.81,
  // -1) is 95.82 and gives 95.
  const Row rows[] = {{0, -kG, -1, 0, 84}, {0, -kG, 1, 180, 95}, {1, 0, -1, 45, 0}};
  for (const Row& r : rows) {
    int32_t a1 = 7, a2 = 7;
    Quorin_GetAngles_Horizontal(&a1, &a2, r.x, r.y, r.z);
    EXPECT_EQ(a1, r.a1) << r.z;
    EXPECT_EQ(a2, r.a2) << r.z;
  }
  int32_t a1 = 7, a2 = 8;
  Quorin_GetAngles_Horizontal(&a1, &a2, 1, 2, 0);  // no z: both keep their values
  EXPECT_EQ(a1, 7);
  EXPECT_EQ(a2, 8);
  // Both ends of the half turn come out as +180: -180 is lifted by a full turn, and 540 loses one.
  EXPECT_EQ(Quorin_Mod180_Attitude(-180), 180);
  EXPECT_EQ(Quorin_Mod180_Attitude(540), 180);
}

}  // namespace
