// Device attitude: how the phone is held (the screen rotation 1 to 4 and a flat flag) from the
// accelerometer, over a window of the last ten gravity vectors. Angles are whole degrees.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QUORIN_ATTITUDE_WINDOW 10
#define QUORIN_ATTITUDE_THRESHOLD 10  // repeats before a new class is taken as stable

// Class bits.
#define QUORIN_ATTITUDE_UPRIGHT 0x100u      // rotation 1
#define QUORIN_ATTITUDE_LANDSCAPE_2 0x200u  // rotation 2
#define QUORIN_ATTITUDE_INVERTED 0x400u     // rotation 3
#define QUORIN_ATTITUDE_LANDSCAPE_4 0x800u  // rotation 4
#define QUORIN_ATTITUDE_BETWEEN 0x40u       // between the bands: rotation unchanged
#define QUORIN_ATTITUDE_FLAT 0x80u
#define QUORIN_ATTITUDE_HELD_UP 0x800000u
#define QUORIN_ATTITUDE_ROTATION_BITS 0xF40u

typedef struct AttitudeInfo {  // copies of the angles of the latest window mean
  int32_t nHorizontal1;
  int32_t nHorizontal2;
  int32_t nRoll;  // rotation in the screen plane
  int32_t nTilt;  // elevation of gravity out of the screen plane
} AttitudeInfo;

typedef struct AttitudeFilter {  // one debouncing filter
  uint32_t nLastClass;
  uint32_t nStableClass;
  uint32_t nRepeatCount;
} AttitudeFilter;

// Rotation 1 to 4 after one accelerometer sample (device axes, m/s^2).
KQ_EXPORT int Quorin_GetRotateInformation(double x, double y, double z);
KQ_EXPORT int Quorin_AttitudeInitialize(void);
KQ_EXPORT int Quorin_AttitudeFinalize(void);
// Adds a gravity vector (three doubles) to the window and recomputes both angle pairs. 1.
KQ_EXPORT int Quorin_AttitudeDetection(const double* gravity);
KQ_EXPORT void Quorin_GetAngles_Vertical(int32_t* roll, int32_t* tilt, double x, double y,
                                         double z);
KQ_EXPORT void Quorin_GetAngles_Horizontal(int32_t* angle1, int32_t* angle2, double x, double y,
                                           double z);
// Class bits of the record's roll and tilt; mode 0 debounces, mode 1 answers at once.
KQ_EXPORT uint32_t Quorin_GetAttitudeInfo(const AttitudeInfo* info, int mode);
KQ_EXPORT uint32_t Quorin_FilterForAttitudeMode(AttitudeFilter* filter, int mode, uint32_t cls,
                                                uint32_t threshold);
KQ_EXPORT double Quorin_Mod180_Attitude(double angle);

#ifdef __cplusplus
}
#endif
