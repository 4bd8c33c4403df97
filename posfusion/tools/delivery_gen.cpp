/*
 * Builds repeatable accelerometer, orientation, GPS and Wi-Fi deliveries from seeded random
 * engines. DeliveryGen keeps a clock and a step phase that each accelerometer sample moves on, so
 * successive packets continue one gait. TrackGen advances its position and clock by a second
 * before it fills a fix, so mixed GPS and Wi-Fi calls share one track. Output depends on the order
 * of calls as well as on the seed.
 */
#include "delivery_gen.h"

#include <cmath>

namespace posfusion::gen {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kEarthRadius = 6378137.0;
}  // namespace

double DeliveryGen::Noise(double amplitude) {
  // A zero amplitude draws nothing from the engine, so turning noise off also shifts the random
  // sequence that later draws see.
  if (amplitude <= 0) return 0;
  std::uniform_real_distribution<double> d(-amplitude, amplitude);
  return d(m_rng);
}

void DeliveryGen::Sample(const Motion& motion, float out[3], int32_t* interval) {
  int dt = 50;
  if (motion.jitterMs > 0) {
    std::uniform_int_distribution<int> j(-motion.jitterMs, motion.jitterMs);
    dt += j(m_rng);
  }
  // The gap lengthens one interval only: without jitter, Pause(400) gives 450 ms for the next
  // sample and 50 ms for the one after.
  dt += m_pendingGapMs;
  m_pendingGapMs = 0;
  m_timeMs += static_cast<uint32_t>(dt);
  *interval = dt;
  // At cadence 2 a 50 ms sample adds 0.1 step, so a step spans ten samples. A paused gap counts
  // too, as if the walk had gone on meanwhile.
  m_phase += motion.cadence * dt / 1000.0;
  const double w = 2 * kPi * m_phase;
  // Vertical bounce once per step, forward surge once per step, lateral sway once per stride.
  const double lateral = motion.lateral < 0 ? motion.sway : motion.lateral;
  out[0] = static_cast<float>(lateral * std::sin(w / 2) + Noise(motion.noise));
  out[1] = static_cast<float>(motion.sway * std::cos(w) + Noise(motion.noise));
  out[2] = static_cast<float>(kGravity + motion.swing * std::sin(w) + Noise(motion.noise));
}

SensorPacket DeliveryGen::Packet(const Motion& motion) {
  SensorPacket p{};
  for (int i = 0; i < 8; ++i) {
    Sample(motion, &p.acc[3 * i], &p.intervals[i]);
    p.times[i] = static_cast<int32_t>(m_timeMs);
    p.aux[4 * i] = static_cast<float>(20 + Noise(1));
    p.aux[4 * i + 1] = static_cast<float>(-5 + Noise(1));
    p.aux[4 * i + 2] = static_cast<float>(-40 + Noise(1));
    p.aux[4 * i + 3] = 3;
  }
  for (int i = 0; i < 4; ++i) {
    double az = motion.azimuth + Noise(2);
    // Adding a full turn first keeps fmod's argument positive for slightly negative azimuths: -1.5
    // becomes 358.5, and 361 becomes 1.
    az = std::fmod(az + 360.0, 360.0);
    p.ori[4 * i] = static_cast<float>(az);
    p.ori[4 * i + 1] = static_cast<float>(-5 + Noise(1));
    p.ori[4 * i + 2] = static_cast<float>(Noise(1));
    p.ori[4 * i + 3] = static_cast<float>(motion.accuracy);
  }
  return p;
}

void DeliveryGen::Samples(const Motion& motion, int count, std::vector<double>* xyz,
                          std::vector<uint32_t>* intervals) {
  for (int i = 0; i < count; ++i) {
    float a[3];
    int32_t dt;
    Sample(motion, a, &dt);
    xyz->insert(xyz->end(), {a[0], a[1], a[2]});
    intervals->push_back(static_cast<uint32_t>(dt));
  }
}

TrackGen::TrackGen(uint32_t seed, double lat, double lon, double heading, double speed,
                   uint32_t startMs)
    : m_rng(seed), m_lat(lat), m_lon(lon), m_heading(heading), m_speed(speed), m_timeMs(startMs) {}

void TrackGen::Advance() {
  const double h = m_heading * kPi / 180;
  const double north = m_speed * std::cos(h), east = m_speed * std::sin(h);
  m_lat += north / kEarthRadius * 180 / kPi;
  // Meridians converge, so the same eastward metres span more longitude away from the equator,
  // twice as much at 60 degrees. The cosine uses the latitude just updated above.
  m_lon += east / (kEarthRadius * std::cos(m_lat * kPi / 180)) * 180 / kPi;
  m_timeMs += 1000;
  m_second = (m_second + 1) % 86400;
}

void TrackGen::FixTime(uint16_t out[6]) const {
  out[0] = 2026;
  out[1] = 12;
  out[2] = 17;
  out[3] = static_cast<uint16_t>(m_second / 3600);
  out[4] = static_cast<uint16_t>(m_second / 60 % 60);
  out[5] = static_cast<uint16_t>(m_second % 60);
}

GpsFix TrackGen::NextGps(float accuracy) {
  Advance();
  // The spread is converted from metres to degrees. It is added to the reported fix only, so
  // errors don't build up in the track itself.
  std::normal_distribution<double> jitter(0.0, 2.0 / kEarthRadius * 180 / kPi);  // about 2 m
  GpsFix f{};
  f.position[0] = m_lat + jitter(m_rng);
  f.position[1] = m_lon + jitter(m_rng);
  f.position[2] = 35.0;
  f.motion[0] = static_cast<float>(m_heading);
  f.motion[1] = static_cast<float>(m_speed * 3.6);
  f.motion[2] = accuracy;
  f.motion[3] = 12.0f;
  FixTime(f.fixTime);
  f.systemTime = m_timeMs;
  return f;
}

// Draws no random numbers: the fix lies exactly on the track, and Wi-Fi calls leave the jitter
// sequence of later GPS fixes unchanged.
WpsFix TrackGen::NextWps(double hpe) {
  Advance();
  WpsFix f{};
  f.fix[0] = m_lat;
  f.fix[1] = m_lon;
  f.fix[2] = hpe;
  FixTime(f.fixTime);
  f.systemTime = m_timeMs;
  return f;
}

}  // namespace posfusion::gen
