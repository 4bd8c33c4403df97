// Runs the multi-client walk through the engine's Quorin_API_ calls as the location service would:
// every delivery in order, an output after each GPS or Wi-Fi fix, logging switched on in the
// walk's windows. Header only, so it drives whichever copy of the engine the program links.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "posfusion/quorin_api.h"
#include "posfusion/quorin_math.h"
#include "walk_sim.h"

namespace posfusion::gen {

struct MultiOutput {
  const MultiEvent* event;  // the fix after which the output was fetched
  int chain;                // 1 GPS+PDR, 2 Wi-Fi+PDR (the kind of the last delivery)
  double pos[3];
  float motion[3];  // heading, speed, accuracy
  int valid;
  int walking;   // result: 1 walking, 0 in a vehicle
  double error;  // m from the truth
};

struct MultiAdvice {
  const MultiEvent* event;  // the sensor packet
  int advice;               // power advice 0 to 3
};

struct MultiRun {
  std::vector<MultiOutput> outputs;
  std::vector<MultiAdvice> advice;
  int loggingStarts = 0;
};

inline double MultiDistance(const double* a, const double* b) {
  const double p[3] = {a[0], a[1], 0}, q[3] = {b[0], b[1], 0};
  return Quorin_CalcTwoPointDistant(p, q);
}

enum class Logging { kOff, kWindows, kThroughout };

// Sees a copy of each delivery before it is made and may change it; false leaves the delivery
// out (the output after a fix is fetched all the same).
using DeliveryFilter = std::function<bool(MultiEvent&)>;

// Logging off, on in the walk's windows, or on from the first delivery to the last. The engine
// must be initialised in mode 3.
inline MultiRun RunMultiClientWalk(const MultiClientWalkSim& sim, Logging logging,
                                   const DeliveryFilter& filter = nullptr) {
  MultiRun run;
  size_t window = 0;
  bool on = false;
  if (logging == Logging::kThroughout) {
    Quorin_API_SetFileLoggingStatus(1);
    on = true;
    ++run.loggingStarts;
  }
  for (const MultiEvent& e : sim.events()) {
    if (logging == Logging::kWindows && window < sim.loggingWindows().size()) {
      const WalkSpan& w = sim.loggingWindows()[window];
      if (!on && e.time >= w.start) {
        Quorin_API_SetFileLoggingStatus(1);
        on = true;
        ++run.loggingStarts;
      } else if (on && e.time >= w.end) {
        Quorin_API_SetFileLoggingStatus(0);
        on = false;
        ++window;
      }
    }
    int chain = 0;
    MultiEvent d = e;  // the engine sorts the caller's SNRs
    const bool deliver = !filter || filter(d);
    switch (e.kind) {
      case MultiEvent::kSensor: {
        const SensorPacket& p = d.packet;
        if (deliver)
          run.advice.push_back(
              {&e, Quorin_API_DeliverSensorData(p.acc, p.aux, p.ori, p.times, p.intervals)});
        break;
      }
      case MultiEvent::kSvStatus: {
        SvReport& r = d.sv;
        if (deliver)
          Quorin_API_DeliverSvStatus(r.count, r.prn, r.snr, r.elevation, r.azimuth, r.masks);
        break;
      }
      case MultiEvent::kGps:
        if (deliver)
          Quorin_API_DeliverGpsData(d.gps.position, d.gps.motion, d.gps.fixTime, d.gps.systemTime,
                                    d.flag, d.usedCount);
        chain = 1;
        break;
      case MultiEvent::kWps:
        if (deliver)
          Quorin_API_DeliverWpsData(d.wps.fix, d.wps.fixTime, d.wps.systemTime, d.flag,
                                    d.usedCount);
        chain = 2;
        break;
    }
    if (chain == 0) continue;
    MultiOutput o{};
    o.event = &e;
    o.chain = chain;
    int fourth;
    o.walking = Quorin_API_EncodeOutputData(o.pos, o.motion, &o.valid, &fourth);
    o.error = MultiDistance(o.pos, e.truth);
    run.outputs.push_back(o);
  }
  if (on) Quorin_API_SetFileLoggingStatus(0);
  return run;
}

}  // namespace posfusion::gen
