#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "datum.h"

namespace {

constexpr uint32_t kLon = 116u * 3686400u;  // 116 E, 40 N
constexpr uint32_t kLat = 40u * 3686400u;

TEST(Datum, ValidityBox) {
  struct Case {
    const char* name;
    uint32_t lon, lat;
    int32_t height;
    bool accepted;
  } const cases[] = {
      {"height 5000", kLon, kLat, 5000, true},
      {"height 5001", kLon, kLat, 5001, false},
      {"west edge inside", 265435546u, kLat, 0, true},
      {"west edge outside", 265435545u, kLat, 0, false},
      {"north edge inside", kLon, 205801021u, 0, true},
      {"north edge outside", kLon, 205801022u, 0, false},
      {"east of the box", 138u * 3686400u, kLat, 0, false},
      {"south of the box", kLon, 3686400u / 2, 0, false},
  };
  for (int flag : {0, 1}) {
    for (const Case& c : cases) {
      IniCasm(1000, kLon, kLat);
      const double before = casm_f;
      uint32_t x = 7, y = 7;
      const int32_t r = wgtochina_lb(flag, c.lon, c.lat, c.height, 0, 1000, &x, &y);
      if (c.accepted) {
        EXPECT_EQ(r, 0) << c.name;
        EXPECT_NE(x, 0u) << c.name;
      } else {
        EXPECT_EQ(r, kDatumRejected) << c.name;
        EXPECT_EQ(x, 0u) << c.name;
        EXPECT_EQ(y, 0u) << c.name;
        EXPECT_EQ(casm_f, before) << "state unchanged: " << c.name;
      }
    }
  }
}

TEST(Datum, InitialisationReturnsTheInputAndShiftIsSmallAndNoisy) {
  uint32_t x = 0, y = 0;
  ASSERT_EQ(wgtochina_lb(0, kLon, kLat, 50, 0, 5000, &x, &y), 0);
  EXPECT_EQ(x, kLon);
  EXPECT_EQ(y, kLat);
  EXPECT_EQ(casm_t1, 5000u);
  EXPECT_EQ(casm_f, 3.0);

  uint32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(wgtochina_lb(1, kLon, kLat, 50, 0, 5000, &x1, &y1), 0);
  ASSERT_EQ(wgtochina_lb(1, kLon, kLat, 50, 0, 5000, &x2, &y2), 0);
  EXPECT_TRUE(x1 != x2 || y1 != y2) << "the generator advances between calls";
  // Offsets of some hundreds of metres at most: a few thousand units, never zero.
  for (uint32_t v : {x1, x2}) EXPECT_LT(std::abs(static_cast<int64_t>(v) - kLon), 3686400 / 100);
  for (uint32_t v : {y1, y2}) EXPECT_LT(std::abs(static_cast<int64_t>(v) - kLat), 3686400 / 100);
  EXPECT_NE(x1, kLon);
  EXPECT_LT(std::abs(static_cast<int64_t>(x1) - x2), 200) << "the noisy part stays small";
}

TEST(Datum, JumpTestAfterALongGap) {
  uint32_t x = 0, y = 0;
  // Armed after initialisation: a move of one degree in 10 seconds is too fast.
  ASSERT_EQ(wgtochina_lb(0, kLon, kLat, 0, 0, 100000, &x, &y), 0);
  EXPECT_EQ(wgtochina_lb(1, kLon + 3686400u, kLat, 0, 0, 110000, &x, &y), kDatumRejected);
  EXPECT_EQ(x, 0u);
  EXPECT_EQ(casm_f, 0.0);
  // The test is disarmed now: the same jump after the next long gap passes and advances.
  EXPECT_EQ(wgtochina_lb(1, kLon + 2 * 3686400u, kLat, 0, 0, 120000, &x, &y), 0);
  EXPECT_EQ(casm_t1, 120000u);
  EXPECT_EQ(casm_f, 3.0);

  // A slow move passes the armed test; a short gap changes nothing.
  ASSERT_EQ(wgtochina_lb(0, kLon, kLat, 0, 0, 100000, &x, &y), 0);
  EXPECT_EQ(wgtochina_lb(1, kLon + 100, kLat, 0, 0, 102000, &x, &y), 0);
  EXPECT_EQ(casm_t1, 100000u) << "gap within the interval";
  EXPECT_EQ(wgtochina_lb(1, kLon + 100, kLat, 0, 0, 110000, &x, &y), 0);
  EXPECT_EQ(casm_t1, 110000u);
  EXPECT_EQ(casm_x1, static_cast<double>(kLon + 100));
  // Time counter wrapping: the unsigned difference is a short gap.
  ASSERT_EQ(wgtochina_lb(0, kLon, kLat, 0, 0, 0xFFFFFF00u, &x, &y), 0);
  EXPECT_EQ(wgtochina_lb(1, kLon, kLat, 0, 0, 0x100u, &x, &y), 0);
  EXPECT_EQ(casm_t1, 0xFFFFFF00u);
}

TEST(Datum, Helpers) {
  for (double a : {0.0, 0.5, 1.0, 3.0, -2.0, 3.14159, 4.0, 6.2, 100.0, -1234.5}) {
    EXPECT_NEAR(yj_sin2(a), std::sin(a), 1e-9) << a;
  }
  IniCasm(0, 1, 2);
  for (int i = 0; i < 1000; ++i) {
    const double r = random_yj();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  EXPECT_EQ(r_yj(), 0.0);
  // One degree of latitude is about 111 km; of longitude at 60 degrees about half that.
  EXPECT_NEAR(Transform_jyj5(0.0, 111000.0), 1.0, 0.01);
  EXPECT_NEAR(Transform_jy5(60.0, 55700.0), 1.0, 0.01);
}

}  // namespace
