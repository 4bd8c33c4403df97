// The positioning sample that the application hands to the engine: one GPS fix and one
// dead-reckoning sensor sample. Guidance, the map view and the track recorder pass it on by value.
#pragma once
#include <cstdint>

struct GPSINFO {
  int32_t lLon;  // 1e-6 degree
  int32_t lLat;
  uint8_t cStatus;     // 'A'/'a' valid, 'V'/'v' invalid, 'E'/'e' none, 'T'/'t' taken as valid
  uint8_t cLongitude;  // receiver's indicator characters, carried unchanged
  uint8_t cLatitude;
  uint8_t cYear;  // two digits
  uint8_t cMonth;
  uint8_t cDay;
  uint8_t cHour;
  uint8_t cMinute;
  uint8_t cSecond;
  uint8_t cSatelliteNum;  // 32 in GPS-only mode: position and course taken as they are
  double dSpeed;          // km/h
  double dAzimuth;        // course over ground, degrees clockwise from north
  double dHDOP;
  double dAltitude;
};

struct SNSINFO {
  int32_t lUseable;  // non-zero: the sensor values are usable
  int32_t ldAngle;   // gyroscope reading
  int32_t ldPules;   // odometer pulses
  int32_t ldTime;
};

struct GPSDRINFO {
  uint32_t dwFlag;  // 1 GPS-only road matching, 2 sensor fusion
  GPSINFO Gps;
  SNSINFO Gyro;
};

// Positioning environment variables.
struct LocEnvVar {
  int16_t eVhclTrend;
  int16_t eVhclAttitude;
  int16_t eMatchMode;
  double dOmega;
  double dOmegaBaseMSCL;
  double dOmegaBase;
};
