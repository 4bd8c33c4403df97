// Seeded generators of the location service's deliveries: sensor packets of a walker or a still
// device, GPS and Wi-Fi fixes along a straight track. Same seed, same deliveries.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace posfusion::gen {

constexpr double kGravity = 9.80665;

struct SensorPacket {
  float acc[8 * 3];      // x, y, z per sample
  float aux[8 * 4];      // x, y, z, status
  float ori[4 * 4];      // azimuth, pitch, roll, accuracy
  int32_t times[8];      // ms
  int32_t intervals[8];  // ms since the previous sample
};

struct GpsFix {
  double position[3];   // latitude, longitude (degrees), altitude (m)
  float motion[4];      // heading, speed km/h, accuracy m, extra
  uint16_t fixTime[6];  // year, month, day, hour, minute, second
  uint32_t systemTime;  // ms
};

struct WpsFix {
  double fix[3];  // latitude, longitude (degrees), HPE (m)
  uint16_t fixTime[6];
  uint32_t systemTime;
};

struct Motion {
  double cadence = 2.0;   // steps per second (0: still)
  double swing = 3.0;     // vertical acceleration amplitude, m/s^2
  double sway = 2.5;      // forward and lateral amplitude, m/s^2
  double noise = 0.02;    // per-axis noise amplitude, m/s^2
  int jitterMs = 0;       // sample intervals 50 +- jitter
  double azimuth = 90.0;  // device heading for the orientation samples, degrees
  int accuracy = 3;       // orientation accuracy
  double lateral = -1;    // lateral amplitude alone, m/s^2 (negative: the sway)
};

class DeliveryGen {
 public:
  explicit DeliveryGen(uint32_t seed, uint32_t startMs = 100000) : m_rng(seed), m_timeMs(startMs) {}

  // Eight accelerometer samples (nominally 50 ms apart) and four orientation samples.
  SensorPacket Packet(const Motion& motion);
  // A device lying on a table.
  SensorPacket StillPacket() { return Packet(Motion{0.0, 0.0, 0.0, 0.01}); }
  // No delivery for ms: the next sample's interval carries the gap.
  void Pause(int ms) { m_pendingGapMs += ms; }
  // Accelerometer samples alone (x, y, z, interval) for the pedometer.
  void Samples(const Motion& motion, int count, std::vector<double>* xyz,
               std::vector<uint32_t>* intervals);

  uint32_t now() const { return m_timeMs; }

 private:
  void Sample(const Motion& motion, float out[3], int32_t* interval);
  double Noise(double amplitude);

  std::mt19937 m_rng;
  uint32_t m_timeMs;
  double m_phase = 0;  // steps walked, fractional
  int m_pendingGapMs = 0;
};

// Fixes one second apart along a straight track from (lat, lon), heading degrees, speed m/s.
class TrackGen {
 public:
  TrackGen(uint32_t seed, double lat, double lon, double heading, double speed,
           uint32_t startMs = 100000);
  GpsFix NextGps(float accuracy = 8.0f);
  WpsFix NextWps(double hpe = 40.0);

 private:
  void Advance();
  void FixTime(uint16_t out[6]) const;

  std::mt19937 m_rng;
  double m_lat, m_lon, m_heading, m_speed;
  uint32_t m_timeMs;
  uint32_t m_second = 12 * 3600;  // time of day of the next fix
};

}  // namespace posfusion::gen
