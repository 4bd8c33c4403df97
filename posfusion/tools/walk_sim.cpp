#include "walk_sim.h"

#include <cmath>
#include <random>

#include "posfusion/declination.h"
#include "posfusion/quorin_math.h"

namespace posfusion::gen {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180;
constexpr double kLat0 = 37.5, kLon0 = 127.0, kAlt = 40.0;
constexpr uint16_t kYear = 2011;
constexpr double kCadence = 2.0;      // steps/s: 500 ms, ten samples a step
constexpr int kPacketSamples = 8;
constexpr uint32_t kStartMs = 500000;
constexpr double kSpeedLagSeconds = 6.0;

// The walk as segments: stand, walk straight, or turn while walking.
struct Segment {
  enum Kind { kStand, kWalk, kTurn } kind;
  double amount;   // s (stand), m (walk), degrees to turn to (turn)
};
constexpr double kTurnSeconds = 2.0;
const Segment kSegments[] = {
    {Segment::kStand, 6},  {Segment::kWalk, 150},  {Segment::kTurn, 0},   {Segment::kWalk, 100},
    {Segment::kStand, 20}, {Segment::kTurn, 270},  {Segment::kWalk, 150}, {Segment::kTurn, 180},
    {Segment::kWalk, 100},
};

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

double StrideModelSpeed(double cadence) {
  const double length = (static_cast<double>(0.586759f) + static_cast<double>(0.099504f) * cadence) * 1.075;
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
      for (int i = 0; i < static_cast<int>(std::lround(seg.amount / dt)); ++i) timeline.push_back(s);
      if (seg.amount > 10) m_stand = {timeline.size() * dt - seg.amount, timeline.size() * dt};
      continue;
    }
    s.standing = false;
    const int n = seg.kind == Segment::kWalk ? static_cast<int>(std::lround(seg.amount / m_speed / dt))
                                             : static_cast<int>(std::lround(kTurnSeconds / dt));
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
  const double lastTurn = 6 + 150 / m_speed + kTurnSeconds + 100 / m_speed + 20 + kTurnSeconds + 150 / m_speed;
  m_outages = {{40, 70}, {lastTurn - 20, lastTurn + 25}};

  double lastFix[2] = {kLat0, kLon0};
  int nextFixMs = 0;
  for (size_t i = 0; i + kPacketSamples <= timeline.size(); i += kPacketSamples) {
    const State& at = timeline[i];
    // Held level in front: the walk surges along y and bounces along z, with little lateral sway.
    Motion motion{kCadence, 3.0, 2.5, 0.05};
    motion.lateral = 0.4;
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
        if (ep.time >= m_outages[o].start && ep.time < m_outages[o].end) ep.outage = static_cast<int>(o);
      GpsFix& f = ep.fix;
      if (ep.outage < 0) {
        frame.ToLatLon(st.east + posNoise(rng), st.north + posNoise(rng), lastFix);
        ep.flag = 1;
        ep.usedCount = 8;
        f.motion[0] = st.standing ? 0.0f : static_cast<float>(std::fmod(st.heading + headingNoise(rng) + 360, 360));
        // The receiver's speed lags for a few seconds after the walker sets off.
        const double lag = std::min(1.0, st.walking / kSpeedLagSeconds);
        f.motion[1] = st.standing ? 0.0f : static_cast<float>(std::max(0.0, lag * m_speed * 3.6 + speedNoise(rng)));
        f.motion[2] = options.accuracy;
      } else {
        ep.flag = 0;
        ep.usedCount = 0;
      }
      f.position[0] = lastFix[0];
      f.position[1] = lastFix[1];
      f.position[2] = kAlt;
      f.motion[3] = 12.0f;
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

}  // namespace posfusion::gen
