/*
 * Scripts seeded walks and drives with known truth as lists of deliveries for a positioning
 * engine. Each simulator does all its work in the constructor: it lays out a timeline with one
 * state per 50 ms sample, then steps through it eight samples at a time, appending a sensor packet
 * and after it the fixes and reports that have fallen due by the sensor generator's clock. The
 * truth comes straight from the timeline; noise is added only to the reported values. Both take
 * the walking speed from the stride model, so the distance covered agrees with the cadence.
 */
#include "walk_sim.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <span>

#include "posfusion/declination.h"
#include "posfusion/quorin_math.h"

namespace posfusion::gen {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180;
constexpr double kLat0 = 37.5, kLon0 = 127.0, kAlt = 40.0;
constexpr uint16_t kYear = 2011;
constexpr double kCadence = 2.0;  // steps/s: 500 ms, ten samples a step
constexpr int kPacketSamples = 8;
constexpr uint32_t kStartMs = 500000;
constexpr double kSpeedLagSeconds = 6.0;

// The walk as segments: stand, walk straight, or turn while walking.
struct Segment {
  enum Kind { kStand, kWalk, kTurn } kind;
  double amount;  // s (stand), m (walk), degrees to turn to (turn)
};
// Each turn takes this long whatever its angle: 40 samples, so a quarter turn goes 2.25 degrees a
// sample.
constexpr double kTurnSeconds = 2.0;
// Headings run clockwise from north and the walker starts out at 90, so the legs go east, north,
// west and south and end near the start. The sum for the last turn in the WalkSim constructor
// repeats these amounts by hand; a change here has to be made there too.
const Segment kSegments[] = {
    {Segment::kStand, 6},  {Segment::kWalk, 150}, {Segment::kTurn, 0},
    {Segment::kWalk, 100}, {Segment::kStand, 20}, {Segment::kTurn, 270},
    {Segment::kWalk, 150}, {Segment::kTurn, 180}, {Segment::kWalk, 100},
};

// Turns metres east and north of the reference point into degrees of latitude and longitude. The
// conversions work in radians, hence the scaling on the way in and out.
class Frame {
 public:
  Frame() {
    const double llh[3] = {kLat0 * kDegToRad, kLon0 * kDegToRad, kAlt};
    Quorin_LLH2XYZ(m_ref, llh);
  }
  void ToLatLon(double east, double north, double out[2]) const {
    const double enu[3] = {east, north, 0};
    double xyz[3], llh[3];
    Quorin_ENU2XYZ(xyz, enu, m_ref);
    Quorin_XYZ2LLH(llh, xyz);
    out[0] = llh[0] / kDegToRad;
    out[1] = llh[1] / kDegToRad;
  }

 private:
  double m_ref[3];
};

}  // namespace

// Stride length grows linearly with cadence, and length times cadence gives the speed. At 2
// steps/s: (0.586759 + 0.199008) * 1.075 = 0.8447 m, times 0.959792 * 2 gives about 1.62 m/s, or
// 5.84 km/h. The constants are float values widened to double, so they keep float rounding.
double StrideModelSpeed(double cadence) {
  const double length =
      (static_cast<double>(0.586759f) + static_cast<double>(0.099504f) * cadence) * 1.075;
  return length * static_cast<double>(0.959792f) * cadence;
}

WalkSim::WalkSim(const WalkOptions& options) {
  m_speed = StrideModelSpeed(kCadence);
  std::mt19937 rng(options.seed);
  std::normal_distribution<double> posNoise(0.0, options.gpsNoise);
  std::normal_distribution<double> headingNoise(0.0, 3.0);
  std::normal_distribution<double> speedNoise(0.0, 0.3);
  DeliveryGen sensors(options.seed + 1, kStartMs);
  const Frame frame;
  const double declination = Quorin_CalcDeclination(kAlt, kLat0, kLon0, kYear);

  // Timeline at the sample period: state after each sample.
  const double dt = 0.05;
  struct State {
    double east, north, heading;
    bool standing;
    double walking;  // s since the walker set off
  };
  std::vector<State> timeline;
  State s{0, 0, 90, true, 0};
  for (const Segment& seg : kSegments) {
    if (seg.kind == Segment::kStand) {
      s.standing = true;
      s.walking = 0;
      for (int i = 0; i < static_cast<int>(std::lround(seg.amount / dt)); ++i)
        timeline.push_back(s);
      // Only the 20 s stand passes this test, not the 6 s one at the start. Its samples are
      // already in the timeline, so its start is found by counting back from the end.
      if (seg.amount > 10) m_stand = {timeline.size() * dt - seg.amount, timeline.size() * dt};
      continue;
    }
    s.standing = false;
    const int n = seg.kind == Segment::kWalk
                      ? static_cast<int>(std::lround(seg.amount / m_speed / dt))
                      : static_cast<int>(std::lround(kTurnSeconds / dt));
    // Takes the shorter way round: from 0 to 270 the difference of 270 becomes -90, and the
    // heading runs 357.75, 355.5 and so on down to 270. The 360 added before fmod keeps it from
    // going negative.
    double turn = seg.amount - s.heading;
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    for (int i = 0; i < n; ++i) {
      if (seg.kind == Segment::kTurn) s.heading = std::fmod(s.heading + turn / n + 360, 360);
      s.walking += dt;
      s.east += m_speed * dt * std::sin(s.heading * kDegToRad);
      s.north += m_speed * dt * std::cos(s.heading * kDegToRad);
      timeline.push_back(s);
    }
  }
  m_duration = timeline.size() * dt;
  // Outages: 30 s on the first long leg, 45 s across the last turn.
  const double lastTurn =
      6 + 150 / m_speed + kTurnSeconds + 100 / m_speed + 20 + kTurnSeconds + 150 / m_speed;
  // lastTurn, about 277 s, is where the final turn begins, so the second outage runs from about
  // 257 to 302 s and the walker changes direction while there are no positions.
  m_outages = {{40, 70}, {lastTurn - 20, lastTurn + 25}};

  // Survives from one fix to the next: during an outage the last reported position is repeated,
  // with flag 0 and no satellites.
  double lastFix[2] = {kLat0, kLon0};
  int nextFixMs = 0;
  // Samples left over at the end that do not fill a packet get no packet.
  for (size_t i = 0; i + kPacketSamples <= timeline.size(); i += kPacketSamples) {
    const State& at = timeline[i];
    // Held level in front: the walk surges along y and bounces along z, with little lateral sway.
    Motion motion{kCadence, 3.0, 2.5, 0.05};
    motion.lateral = 0.4;
    // Replaces the whole motion, the lateral sway included; the azimuth is set after it because it
    // is needed standing as well.
    if (at.standing) motion = Motion{0.0, 0.0, 0.0, 0.01};
    motion.azimuth = std::fmod(at.heading - declination + 360, 360);
    WalkEvent packet{};
    packet.gps = false;
    packet.packet = sensors.Packet(motion);
    m_events.push_back(packet);

    const int nowMs = static_cast<int>(sensors.now() - kStartMs);
    while (nextFixMs <= nowMs) {
      const size_t k = std::min(timeline.size() - 1, static_cast<size_t>(nextFixMs / 50));
      const State& st = timeline[k];
      WalkEvent e{};
      e.gps = true;
      WalkEpoch& ep = e.epoch;
      ep.time = nextFixMs / 1000.0;
      frame.ToLatLon(st.east, st.north, ep.truth);
      ep.standing = st.standing;
      ep.outage = -1;
      for (size_t o = 0; o < m_outages.size(); ++o)
        if (ep.time >= m_outages[o].start && ep.time < m_outages[o].end)
          ep.outage = static_cast<int>(o);
      GpsFix& f = ep.fix;
      if (ep.outage < 0) {
        frame.ToLatLon(st.east + posNoise(rng), st.north + posNoise(rng), lastFix);
        ep.flag = 1;
        ep.usedCount = 8;
        f.motion[0] =
            st.standing ? 0.0f
                        : static_cast<float>(std::fmod(st.heading + headingNoise(rng) + 360, 360));
        // The receiver's speed lags for a few seconds after the walker sets off.
        const double lag = std::min(1.0, st.walking / kSpeedLagSeconds);
        // Three seconds after setting off lag is 0.5, so the fix reports about 2.9 km/h instead of
        // 5.8. Noise can take a slow speed below zero, so it is cut off there.
        f.motion[1] =
            st.standing ? 0.0f
                        : static_cast<float>(std::max(0.0, lag * m_speed * 3.6 + speedNoise(rng)));
        f.motion[2] = options.accuracy;
      } else {
        ep.flag = 0;
        ep.usedCount = 0;
      }
      f.position[0] = lastFix[0];
      f.position[1] = lastFix[1];
      f.position[2] = kAlt;
      f.motion[3] = 12.0f;
      // Seconds of the day, counted from 09:00: at 61 s this is 32461, which the divisions below
      // split into 9, 1 and 1.
      const uint32_t second = 9 * 3600 + static_cast<uint32_t>(nextFixMs / 1000);
      f.fixTime[0] = kYear;
      f.fixTime[1] = 6;
      f.fixTime[2] = 1;
      f.fixTime[3] = static_cast<uint16_t>(second / 3600);
      f.fixTime[4] = static_cast<uint16_t>(second / 60 % 60);
      f.fixTime[5] = static_cast<uint16_t>(second % 60);
      f.systemTime = kStartMs + static_cast<uint32_t>(nextFixMs);
      m_events.push_back(e);
      nextFixMs += 1000;
    }
  }
}

namespace {

struct MultiLeg {
  enum Kind { kStand, kWalk, kRide, kStill } kind;
  double amount;   // s (stand, still, ride cruise), m (walk)
  double heading;  // degrees
  bool gps;        // the receiver reports fixes
  // Legs that share a segment have to be adjacent, because its span is taken from its first sample
  // to its last.
  int segment;
};

const MultiLeg kMultiLegs[] = {
    {MultiLeg::kStand, 6, 90, true, MultiClientWalkSim::kStart},
    {MultiLeg::kWalk, 120, 90, true, MultiClientWalkSim::kWalk},
    {MultiLeg::kWalk, 140, 90, false, MultiClientWalkSim::kGpsOutage},
    {MultiLeg::kWalk, 60, 90, true, MultiClientWalkSim::kWalkAfterOutage},
    {MultiLeg::kStand, 5, 0, true, MultiClientWalkSim::kRide},
    {MultiLeg::kRide, 60, 0, true, MultiClientWalkSim::kRide},
    {MultiLeg::kStand, 4, 270, true, MultiClientWalkSim::kRide},
    {MultiLeg::kWalk, 100, 270, true, MultiClientWalkSim::kWalkAgain},
    {MultiLeg::kStill, 200, 270, true, MultiClientWalkSim::kLyingStill},
    {MultiLeg::kWalk, 40, 180, true, MultiClientWalkSim::kWalkOff},
};

const MultiLeg kDriveLegs[] = {
    {MultiLeg::kStand, 6, 90, true, MultiClientWalkSim::kStart},
    {MultiLeg::kRide, 60, 90, true, MultiClientWalkSim::kRide},
    {MultiLeg::kRide, 40, 0, true, MultiClientWalkSim::kRide},
    {MultiLeg::kRide, 60, 270, false, MultiClientWalkSim::kRide},
    {MultiLeg::kRide, 40, 180, true, MultiClientWalkSim::kRide},
    {MultiLeg::kStand, 10, 180, true, MultiClientWalkSim::kRide},
};

// Indexed by MultiClientWalkSim::Segment, so the order has to match that enum.
const char* const kMultiSegmentNames[] = {"start", "walk",       "GPS outage",  "walk after outage",
                                          "ride",  "walk again", "lying still", "walk off"};

constexpr double kRideSpeed = 50 / 3.6;    // m/s
constexpr double kRideAcceleration = 1.5;  // m/s^2
constexpr uint32_t kWpsPeriodMs = 3000;

}  // namespace

MultiClientWalkSim::MultiClientWalkSim(uint32_t seed, MultiRoute route) {
  const double walkSpeed = StrideModelSpeed(kCadence);
  std::mt19937 rng(seed);
  std::normal_distribution<double> unit(0.0, 1.0);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  DeliveryGen sensors(seed + 1, kStartMs);
  const Frame frame;
  const double declination = Quorin_CalcDeclination(kAlt, kLat0, kLon0, kYear);

  struct State {
    double east, north, heading, speed;  // m, m, degrees, m/s
    MultiLeg::Kind kind;
    bool gps;
    int segment;
    double moving;  // s since the walker or the vehicle set off
  };
  const double dt = 0.05;
  std::vector<State> timeline;
  State s{0, 0, 90, 0, MultiLeg::kStand, true, 0, 0};
  auto push = [&](int n) {
    for (int i = 0; i < n; ++i) {
      s.east += s.speed * dt * std::sin(s.heading * kDegToRad);
      s.north += s.speed * dt * std::cos(s.heading * kDegToRad);
      s.moving += dt;
      timeline.push_back(s);
    }
  };
  const bool drive = route == MultiRoute::kDrive;
  const MultiLeg* legs = drive ? kDriveLegs : kMultiLegs;
  const size_t legCount = drive ? std::size(kDriveLegs) : std::size(kMultiLegs);
  for (const MultiLeg& leg : std::span(legs, legCount)) {
    // The three walk legs around the GPS outage follow one another without a stop, so the time
    // since setting off runs on through them and the reported speed does not lag again after the
    // outage.
    const bool wasMoving =
        s.kind == leg.kind && leg.kind != MultiLeg::kStand && leg.kind != MultiLeg::kStill;
    s.kind = leg.kind;
    s.heading = leg.heading;
    s.gps = leg.gps;
    s.segment = leg.segment;
    if (!wasMoving) s.moving = 0;
    switch (leg.kind) {
      case MultiLeg::kStand:
      case MultiLeg::kStill:
        s.speed = 0;
        push(static_cast<int>(std::lround(leg.amount / dt)));
        break;
      case MultiLeg::kWalk:
        s.speed = walkSpeed;
        push(static_cast<int>(std::lround(leg.amount / walkSpeed / dt)));
        break;
      case MultiLeg::kRide: {
        // 13.89 m/s at 1.5 m/s^2 takes 9.26 s, or 185 samples. The ramps come on top of the leg's
        // amount: a 60 s ride lasts 78.5 s, and its last sample has speed 0.
        const int ramp = static_cast<int>(std::lround(kRideSpeed / kRideAcceleration / dt));
        for (int i = 1; i <= ramp; ++i) {
          s.speed = kRideSpeed * i / ramp;
          push(1);
        }
        push(static_cast<int>(std::lround(leg.amount / dt)));
        for (int i = ramp - 1; i >= 0; --i) {
          s.speed = kRideSpeed * i / ramp;
          push(1);
        }
        break;
      }
    }
  }
  m_duration = timeline.size() * dt;
  // Every segment gets an entry, so the list can be indexed by the enum; one the route does not
  // visit, such as the walks on the drive, keeps -1 for start and end.
  for (int seg = kStart; seg <= kWalkOff; ++seg) {
    double a = -1, b = -1;
    for (size_t i = 0; i < timeline.size(); ++i) {
      if (timeline[i].segment != seg) continue;
      if (a < 0) a = i * dt;
      b = (i + 1) * dt;
    }
    m_segments.push_back({kMultiSegmentNames[seg], a, b});
  }
  for (size_t i = 0; i < timeline.size(); ++i) {
    if (timeline[i].gps) continue;
    if (i == 0 || timeline[i - 1].gps) m_gpsOutages.push_back({i * dt, 0});
    m_gpsOutages.back().end = (i + 1) * dt;
  }
  // Logging on twice: across the first walk into the outage, and across the ride's end.
  if (!drive) m_logging = {{20, 150}, {m_segments[kRide].end - 30, m_segments[kWalkAgain].end}};

  auto fixTime = [](uint32_t ms, uint16_t out[6]) {
    const uint32_t second = 9 * 3600 + ms / 1000;
    out[0] = kYear;
    out[1] = 6;
    out[2] = 1;
    out[3] = static_cast<uint16_t>(second / 3600);
    out[4] = static_cast<uint16_t>(second / 60 % 60);
    out[5] = static_cast<uint16_t>(second % 60);
  };
  // Fills in an event's time and truth and returns a copy of the state, from which the caller
  // makes the noisy values.
  auto stamp = [&](MultiEvent& e, uint32_t ms) {
    const State& st = timeline[std::min(timeline.size() - 1, static_cast<size_t>(ms / 50))];
    e.time = ms / 1000.0;
    e.segment = st.segment;
    e.truthSpeed = st.speed * 3.6;
    frame.ToLatLon(st.east, st.north, e.truth);
    return st;
  };

  uint32_t nextFixMs = 0, nextWpsMs = 1500;
  int wpsCount = 0;
  for (size_t i = 0; i + kPacketSamples <= timeline.size(); i += kPacketSamples) {
    const State& at = timeline[i];
    Motion motion{kCadence, 3.0, 2.5, 0.05};
    motion.lateral = 0.4;
    if (at.kind == MultiLeg::kStand || at.kind == MultiLeg::kStill)
      motion = Motion{0.0, 0.0, 0.0, 0.01};
    if (at.kind == MultiLeg::kRide) motion = Motion{0.0, 0.0, 0.0, 0.4};  // the vehicle's vibration
    motion.azimuth = std::fmod(at.heading - declination + 360, 360);
    MultiEvent packet{};
    packet.kind = MultiEvent::kSensor;
    const uint32_t packetMs = static_cast<uint32_t>(i) * 50;
    stamp(packet, packetMs);
    packet.packet = sensors.Packet(motion);
    m_events.push_back(packet);

    const uint32_t nowMs = sensors.now() - kStartMs;
    while (nextFixMs <= nowMs) {
      MultiEvent e{};
      const State st = stamp(e, nextFixMs);
      // Copied before the fix is filled in, so the satellite report shares the time and the truth
      // but carries no GPS data.
      MultiEvent sv = e;
      if (st.gps) {
        e.kind = MultiEvent::kGps;
        double fix[2];
        frame.ToLatLon(st.east + 3 * unit(rng), st.north + 3 * unit(rng), fix);
        e.flag = 1;
        e.usedCount = 8;
        GpsFix& f = e.gps;
        f.position[0] = fix[0];
        f.position[1] = fix[1];
        f.position[2] = kAlt;
        const bool moving = st.speed > 0;
        f.motion[0] =
            moving ? static_cast<float>(std::fmod(st.heading + 3 * unit(rng) + 360, 360)) : 0.0f;
        // The receiver's speed lags for a few seconds after the walker (or the vehicle) sets off.
        const double lag =
            st.kind == MultiLeg::kWalk ? std::min(1.0, st.moving / kSpeedLagSeconds) : 1.0;
        // lag is below 1 only on walk legs; ride speeds are reported with noise alone, since the
        // ramps already build them up gradually.
        f.motion[1] =
            moving ? static_cast<float>(std::max(0.0, lag * st.speed * 3.6 + 0.3 * unit(rng)))
                   : 0.0f;
        f.motion[2] = 10.0f;
        f.motion[3] = 12.0f;
        fixTime(nextFixMs, f.fixTime);
        f.systemTime = kStartMs + nextFixMs;
        m_events.push_back(e);
      } else if (drive) {
        // Under the bridge the receiver goes on reporting, fixes without a position.
        e.kind = MultiEvent::kGps;
        // The position stays at 0, 0 from the initialiser, unlike in WalkSim, which repeats the
        // last one. On the walk route an outage produces no GPS event at all, only the satellite
        // report below.
        e.flag = 0;
        e.usedCount = 0;
        fixTime(nextFixMs, e.gps.fixTime);
        e.gps.systemTime = kStartMs + nextFixMs;
        m_events.push_back(e);
      }
      // A satellite report a second: eight strong satellites in a fix, three weak ones in the
      // outage.
      sv.kind = MultiEvent::kSvStatus;
      SvReport& r = sv.sv;
      r.count = st.gps ? 8 : 3;
      for (int k = 0; k < r.count; ++k) {
        r.prn[k] = 3 + 2 * k;
        r.snr[k] = static_cast<float>(st.gps ? 30 + 2 * k + unit(rng) : 15 + unit(rng));
        r.elevation[k] = static_cast<float>(10 + 9 * k);
        r.azimuth[k] = static_cast<float>(40 * k);
      }
      r.masks[0] = r.masks[1] = 0xFFu;
      r.masks[2] = st.gps ? 0xFFu : 0;
      m_events.push_back(sv);
      nextFixMs += 1000;
    }
    while (nextWpsMs <= nowMs) {
      MultiEvent e{};
      const State st = stamp(e, nextWpsMs);
      e.kind = MultiEvent::kWps;
      // Mostly 30 to 200 m; every seventh fix has no HPE (0), every fifth one of 450 m or more.
      ++wpsCount;
      double hpe = 30 + 170 * uniform(rng);
      if (wpsCount % 7 == 0) hpe = 0;
      // Applied last, so it wins where both rules match: fix 35 gets an HPE of 450 or more, not 0.
      // Every tenth fix gets exactly 450, the first value that the sigma below treats as unusable.
      if (wpsCount % 5 == 0) hpe = wpsCount % 10 == 0 ? 450 : 450 + 300 * uniform(rng);
      // The error follows the HPE where there is one; a fix without a usable HPE is still a Wi-Fi
      // fix of the neighbourhood.
      const double sigma = (hpe > 0 && hpe < 450) ? hpe / 5 : 30;
      double fix[2];
      frame.ToLatLon(st.east + sigma * unit(rng), st.north + sigma * unit(rng), fix);
      e.wps.fix[0] = fix[0];
      e.wps.fix[1] = fix[1];
      e.wps.fix[2] = hpe;
      fixTime(nextWpsMs, e.wps.fixTime);
      e.wps.systemTime = kStartMs + nextWpsMs;
      e.flag = 1;
      e.usedCount = 6;
      m_events.push_back(e);
      nextWpsMs += kWpsPeriodMs;
    }
  }
}

}  // namespace posfusion::gen
