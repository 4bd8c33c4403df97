// Accelerometer, gyroscope and orientation sensor fed by Java's reports and
// sampled at most every 20 ms of engine time (50 Hz).
#ifndef VAYLO_CMOTIONSENSORS_ANDROID_H
#define VAYLO_CMOTIONSENSORS_ANDROID_H

#include <stdint.h>

#include "CClass.h"

// Shared shape of the three sensors; values are 16.16.
class CMotionSensor_Android {
 public:
  static constexpr int32_t kMinusOne = static_cast<int32_t>(0xFFFF0000u);  // -1.0
  static constexpr uint32_t kRateHz = 50;

  CMotionSensor_Android();
  virtual ~CMotionSensor_Android() {}

  // 1 when a sample was taken now (20 ms or more since the last), else 0.
  int CanSample();

  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }

  uint32_t m_lastSampleTime;
  int32_t m_sampledX = 0, m_sampledY = 0, m_sampledZ = kMinusOne;
  int32_t m_reportedX = 0, m_reportedY = 0, m_reportedZ = kMinusOne;

 protected:
  virtual void Read(int elapsedMs);
};

class CAccelerometer_Android : public CMotionSensor_Android {
 public:
  void OnAxesFromJava(int x, int y, int z);
  void ReadAccelerometer(int elapsedMs) { Read(elapsedMs); }
};

class CGyroscope_Android : public CMotionSensor_Android {
 public:
  // Running totals, each component wrapping in 32 bits.
  void OnRotationFromJava(int dx, int dy, int dz);
  void ReadGyroscope(int elapsedMs) { Read(elapsedMs); }
};

class COrientation_Android : public CMotionSensor_Android {
 public:
  void OnAttitudeFromJava(int a, int b, int c);
  void ReadOrientation(int elapsedMs) { Read(elapsedMs); }
};

#endif  // VAYLO_CMOTIONSENSORS_ANDROID_H
