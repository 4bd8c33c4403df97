// Device attitude: a window of the last ten gravity vectors, the roll and tilt of its mean, their
// classification into the four screen rotations and a flat flag, and two debouncing filters.
#include "posfusion/device_attitude.h"

#include <cmath>

#include "posfusion/quorin_math.h"

namespace {

using quorin::kDegToRad;
using quorin::kRadToDeg;
using quorin::TruncToInt;

struct Vec3 {
  double x, y, z;
};

// One attitude state per process.
Vec3 m_window[QUORIN_ATTITUDE_WINDOW];
// Number of filled entries, 0 to QUORIN_ATTITUDE_WINDOW. The oldest sample is at index 0 and the
// newest at m_windowCount - 1.
int m_windowCount;
// Whole degrees. They live outside the call because the angle functions write nothing to some of
// them when z is exactly 0, and the previous value then stays in force.
int32_t m_horizontal1, m_horizontal2, m_roll, m_tilt;
AttitudeInfo m_info;
AttitudeFilter m_orientationFilter;  // both filters keep their state across a restart
AttitudeFilter m_flatFilter;
uint32_t m_prevClass = QUORIN_ATTITUDE_UPRIGHT;
int m_rotation = 1;

// Truncation toward zero, saturating; NaN (no gravity at all) gives 0.
int32_t TruncDeg(double v) {
  if (!(v == v)) return 0;
  // The limits are tested before the cast because converting an out-of-range double to int32_t is
  // undefined.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The ranges leave gaps on purpose-sized bands between rotations: 31 to 60 and 120 to 149, and the
// same on the negative side, give BETWEEN. A roll of 45 is BETWEEN, 90 is LANDSCAPE_4.
uint32_t OrientationClass(int32_t roll) {
  if (roll >= -30 && roll <= 30) return QUORIN_ATTITUDE_UPRIGHT;
  if (roll >= -119 && roll <= -61) return QUORIN_ATTITUDE_LANDSCAPE_2;
  if (roll <= -150 || roll >= 150) return QUORIN_ATTITUDE_INVERTED;
  if (roll >= 61 && roll <= 119) return QUORIN_ATTITUDE_LANDSCAPE_4;
  return QUORIN_ATTITUDE_BETWEEN;
}

}  // namespace

extern "C" {

double Quorin_Mod180_Attitude(double angle) { return Quorin_AdjustAtan2Range(angle); }

void Quorin_GetAngles_Vertical(int32_t* roll, int32_t* tilt, double x, double y, double z) {
  // Both branches give the same direction up to a full turn. Splitting on the sign of y keeps the
  // second argument of atan2 non-negative.
  if (y < 0) {
    *roll = TruncDeg(-Quorin_Mod180_Attitude(std::atan2(x, -y) * kRadToDeg));
  } else {
    *roll = TruncDeg(-Quorin_Mod180_Attitude(std::atan2(-x, y) * kRadToDeg - 180));
  }
  if (z != 0)
    *tilt = TruncDeg(Quorin_Mod180_Attitude(std::atan2(z, std::sqrt(x * x + y * y)) * kRadToDeg));
}

void Quorin_GetAngles_Horizontal(int32_t* angle1, int32_t* angle2, double x, double y, double z) {
  const double side = std::atan2(-y, std::sqrt(z * z + x * x)) * kRadToDeg;
  if (z < 0) {
    *angle1 = TruncDeg(Quorin_Mod180_Attitude(std::atan2(x, -z) * kRadToDeg));
    *angle2 = TruncDeg(Quorin_Mod180_Attitude(side));
  } else if (z > 0) {
    *angle1 = TruncDeg(Quorin_Mod180_Attitude(std::atan2(-x, z) * kRadToDeg + 180));
    *angle2 = TruncDeg(-Quorin_Mod180_Attitude(side - 180));
  }
}

int Quorin_AttitudeDetection(const double* gravity) {
  if (m_windowCount < QUORIN_ATTITUDE_WINDOW) {
    ++m_windowCount;
  } else {
    // A full window drops its oldest sample, so in both branches the last counted slot is free for
    // the new one.
    for (int i = 1; i < QUORIN_ATTITUDE_WINDOW; ++i) m_window[i - 1] = m_window[i];
  }
  m_window[m_windowCount - 1] = {gravity[0], gravity[1], gravity[2]};
  Vec3 mean{0, 0, 0};
  for (int i = 0; i < m_windowCount; ++i) {
    mean.x += m_window[i].x;
    mean.y += m_window[i].y;
    mean.z += m_window[i].z;
  }
  // The count is at least 1 here, as the branch above has just raised it or found it full.
  mean.x /= m_windowCount;
  mean.y /= m_windowCount;
  mean.z /= m_windowCount;
  Quorin_GetAngles_Horizontal(&m_horizontal1, &m_horizontal2, mean.x, mean.y, mean.z);
  Quorin_GetAngles_Vertical(&m_roll, &m_tilt, mean.x, mean.y, mean.z);
  return 1;
}

// Mode 1 passes the class through and modes other than 0 and 1 give 0. Mode 0 debounces: with a
// threshold of 3, a new class sets the count to 0 and is returned from its fifth sample in a row,
// when the count reaches 4.
uint32_t Quorin_FilterForAttitudeMode(AttitudeFilter* filter, int mode, uint32_t cls,
                                      uint32_t threshold) {
  if (mode == 1) return cls;
  if (mode != 0) return 0;
  if (cls == filter->nLastClass) {
    // The cap keeps the count from growing without end; it then swings between 1000 and 1001.
    filter->nRepeatCount = filter->nRepeatCount > 1000 ? 1000 : filter->nRepeatCount + 1;
    if (filter->nRepeatCount > threshold) {
      filter->nStableClass = cls;
      return cls;
    }
  } else {
    filter->nRepeatCount = 0;
  }
  return filter->nStableClass;
}

uint32_t Quorin_GetAttitudeInfo(const AttitudeInfo* info, int mode) {
  const bool flat = info->nTilt < -70 || info->nTilt > 70;
  const uint32_t orientation = flat ? 0 : OrientationClass(info->nRoll);
  const uint32_t tilt = flat ? QUORIN_ATTITUDE_FLAT : QUORIN_ATTITUDE_HELD_UP;
  const uint32_t a = Quorin_FilterForAttitudeMode(&m_orientationFilter, mode, orientation,
                                                  QUORIN_ATTITUDE_THRESHOLD);
  const uint32_t b =
      Quorin_FilterForAttitudeMode(&m_flatFilter, mode, tilt, QUORIN_ATTITUDE_THRESHOLD);
  // Updated after both filter calls, since the filter compares the new class with the previous
  // one. Set earlier, every sample would count as a repeat.
  m_orientationFilter.nLastClass = orientation;
  m_flatFilter.nLastClass = tilt;
  return a | b;
}

int Quorin_GetRotateInformation(double x, double y, double z) {
  const double g[3] = {x, -y, -z};
  Quorin_AttitudeDetection(g);
  m_info = {m_horizontal1, m_horizontal2, m_roll, m_tilt};
  const uint32_t cls = Quorin_GetAttitudeInfo(&m_info, 0);
  // A class with none of the four tested bits leaves m_rotation alone, so the last known rotation
  // is held.
  if ((cls ^ m_prevClass) & QUORIN_ATTITUDE_ROTATION_BITS) {
    if (cls & QUORIN_ATTITUDE_UPRIGHT) {
      m_rotation = 1;
    } else if (cls & QUORIN_ATTITUDE_LANDSCAPE_2) {
      m_rotation = 2;
    } else if (cls & QUORIN_ATTITUDE_INVERTED) {
      m_rotation = 3;
    } else if (cls & QUORIN_ATTITUDE_LANDSCAPE_4) {
      m_rotation = 4;
    }
  }
  m_prevClass = cls;
  return m_rotation;
}

int Quorin_AttitudeInitialize(void) {
  // Emptying the count is enough, as entries beyond it are not read.
  m_windowCount = 0;
  m_info = {};
  m_prevClass = QUORIN_ATTITUDE_UPRIGHT;
  m_rotation = 1;
  return 1;
}

int Quorin_AttitudeFinalize(void) {
  m_windowCount = 0;
  return 1;
}

}  // extern "C"
