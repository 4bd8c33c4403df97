// Motion sensors sampled at 50 Hz of engine time.
#include "CMotionSensors_Android.h"

#include "CStdUtil_Android.h"

// Holds back motion readings to a fixed rate. Java callbacks write to the reported axes at any
// time, and CanSample copies them to the sampled axes once enough up time has passed. The
// accelerometer and orientation callbacks overwrite the last report, while the gyroscope adds to
// it.
CMotionSensor_Android::CMotionSensor_Android()
    : m_lastSampleTime(CStdUtil_Android::GetUpTimeMS()) {}

int CMotionSensor_Android::CanSample() {
  uint32_t now = CStdUtil_Android::GetUpTimeMS();
  uint32_t elapsed = now - m_lastSampleTime;
  // Sampling needs 20 ms: 19 * 50 = 950 is too early, 20 * 50 = 1000 passes. The 64-bit product
  // cannot overflow after a long pause.
  if (static_cast<uint64_t>(elapsed) * kRateHz < 1000) return 0;
  Read(static_cast<int>(elapsed));
  m_lastSampleTime = now;
  return 1;
}

void CMotionSensor_Android::Read(int) {
  m_sampledX = m_reportedX;
  m_sampledY = m_reportedY;
  m_sampledZ = m_reportedZ;
}

void CAccelerometer_Android::OnAxesFromJava(int x, int y, int z) {
  m_reportedX = x;
  m_reportedY = y;
  m_reportedZ = z;
}

void CGyroscope_Android::OnRotationFromJava(int dx, int dy, int dz) {
  // Rotations add up between samples, and Read does not clear the total. Unsigned arithmetic lets
  // it wrap.
  m_reportedX =
      static_cast<int32_t>(static_cast<uint32_t>(m_reportedX) + static_cast<uint32_t>(dx));
  m_reportedY =
      static_cast<int32_t>(static_cast<uint32_t>(m_reportedY) + static_cast<uint32_t>(dy));
  m_reportedZ =
      static_cast<int32_t>(static_cast<uint32_t>(m_reportedZ) + static_cast<uint32_t>(dz));
}

void COrientation_Android::OnAttitudeFromJava(int a, int b, int c) {
  m_reportedX = a;
  m_reportedY = b;
  m_reportedZ = c;
}
