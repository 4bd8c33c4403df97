// A seeded walk around a block at 37.5 N, 127 E with known truth, as the location service would
// deliver it: sensor packets every 400 ms (the base generators' accelerometer signal at a cadence
// whose stride gives the true speed, orientation samples with the true heading less the
// declination) and GPS fixes at 1 Hz with seeded noise and a stated accuracy, with a stand-still
// and two outages (30 s on a straight leg, 45 s across a turn) in which the receiver reports
// fixes without a position.
#pragma once

#include <cstdint>
#include <vector>

#include "delivery_gen.h"

namespace posfusion::gen {

struct WalkOptions {
  uint32_t seed = 1;
  double gpsNoise = 3.0;   // m, standard deviation per axis
  float accuracy = 10.0f;  // stated accuracy of a fix, m
};

struct WalkEpoch {  // one GPS delivery and the truth at its time
  GpsFix fix;
  int flag;  // 1 a fix, 0 no position (outage)
  uint16_t usedCount;
  double time;      // s since the walk started
  double truth[2];  // latitude, longitude
  bool standing;
  int outage;  // -1, or the index of the outage
};

struct WalkEvent {
  bool gps;  // else a sensor packet
  SensorPacket packet;
  WalkEpoch epoch;
};

struct WalkSpan {
  double start, end;  // s since the walk started
};

class WalkSim {
 public:
  explicit WalkSim(const WalkOptions& options);

  const std::vector<WalkEvent>& events() const { return m_events; }
  const std::vector<WalkSpan>& outages() const { return m_outages; }
  WalkSpan standStill() const { return m_stand; }
  double speed() const { return m_speed; }  // true walking speed, m/s
  double duration() const { return m_duration; }

 private:
  std::vector<WalkEvent> m_events;
  std::vector<WalkSpan> m_outages;
  WalkSpan m_stand{};
  double m_speed = 0;
  double m_duration = 0;
};

// The walk of the multi-client mode: GPS fixes at 1 Hz, Wi-Fi fixes every 3 s (HPEs of 30 to 200 m,
// some of 0 and some of 450 or more), a satellite report a second, and these segments: standing,
// walking, a GPS outage in which the receiver is silent while the walker goes on, walking, a
// ride (boarding, up to 50 km/h, stopping), walking again, the phone lying still for 200 s while
// the GPS holds its fix, and walking off. Logging windows tell a client when to switch logging on.
struct SvReport {
  int count;
  int32_t prn[12];
  float snr[12], elevation[12], azimuth[12];
  uint32_t masks[3];  // ephemeris, almanac, used in fix
};

struct MultiEvent {
  enum Kind { kSensor, kGps, kWps, kSvStatus } kind;
  double time;  // s since the walk started
  int segment;
  double truth[2];    // latitude, longitude
  double truthSpeed;  // km/h
  SensorPacket packet;
  GpsFix gps;
  WpsFix wps;
  int flag;  // fix flag of a GPS or Wi-Fi fix
  uint16_t usedCount;
  SvReport sv;
};

struct MultiSegment {
  const char* name;
  double start, end;  // s
};

// The drive: the same deliveries from a phone riding in a car from the start (in-vehicle from the
// first pass): standing, then four legs of a block drive at up to 50 km/h, each from a stop to a
// stop, all in the ride segment, the third under a long bridge where the receiver reports fixes
// without a position (flag 0, no satellites, at 0, 0); no logging windows.
enum class MultiRoute { kWalk, kDrive };

class MultiClientWalkSim {
 public:
  enum Segment {
    kStart,
    kWalk,
    kGpsOutage,
    kWalkAfterOutage,
    kRide,
    kWalkAgain,
    kLyingStill,
    kWalkOff
  };

  explicit MultiClientWalkSim(uint32_t seed, MultiRoute route = MultiRoute::kWalk);

  const std::vector<MultiEvent>& events() const { return m_events; }
  const std::vector<MultiSegment>& segments() const { return m_segments; }
  const std::vector<WalkSpan>& loggingWindows() const { return m_logging; }
  // Spans in which the receiver has no position: silent on the walk, fixes without a position on
  // the drive.
  const std::vector<WalkSpan>& gpsOutages() const { return m_gpsOutages; }
  double duration() const { return m_duration; }

 private:
  std::vector<MultiEvent> m_events;
  std::vector<MultiSegment> m_segments;
  std::vector<WalkSpan> m_logging;
  std::vector<WalkSpan> m_gpsOutages;
  double m_duration = 0;
};

// Walking speed (m/s) the pedometer's stride model gives at a cadence (steps/s) below 2.35.
double StrideModelSpeed(double cadence);

}  // namespace posfusion::gen
