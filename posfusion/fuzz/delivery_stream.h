// Input of the delivery fuzz target: a stream of records, each a kind byte followed by the
// fixed-size payload of that kind (a short last payload is zero-filled). Shared by the target
// and the seed writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "delivery_gen.h"

namespace posfusion::fuzz {

enum Kind : uint8_t {
  kGps,
  kSvStatus,
  kSensor,
  kWps,
  kOutput,
  kInitialize,
  kFinalize,
  kLogging,
  kKinds
};

struct GpsRecord {
  double position[3];
  float motion[4];
  uint16_t fixTime[6];
  uint32_t systemTime;
  int32_t flag;
  uint16_t used;
};

struct SvRecord {
  int32_t count;  // any value; the arrays always hold 32 entries
  int32_t prn[32];
  float snr[32];
  float elevation[32];
  float azimuth[32];
  uint32_t masks[3];
};

struct WpsRecord {
  double fix[3];
  uint16_t fixTime[6];
  uint32_t systemTime;
  int32_t flag;
  uint16_t used;
};

struct ModeRecord {
  int32_t value;
};

inline size_t PayloadSize(uint8_t kind) {
  switch (kind % kKinds) {
    case kGps:
      return sizeof(GpsRecord);
    case kSvStatus:
      return sizeof(SvRecord);
    case kSensor:
      return sizeof(gen::SensorPacket);
    case kWps:
      return sizeof(WpsRecord);
    case kOutput:
      return 0;
    default:
      return sizeof(ModeRecord);
  }
}

template <typename T>
void Append(std::string* out, Kind kind, const T& payload) {
  out->push_back(static_cast<char>(kind));
  out->append(reinterpret_cast<const char*>(&payload), sizeof payload);
}

inline GpsRecord ToRecord(const gen::GpsFix& f, int32_t flag) {
  GpsRecord r{};
  std::memcpy(r.position, f.position, sizeof r.position);
  std::memcpy(r.motion, f.motion, sizeof r.motion);
  std::memcpy(r.fixTime, f.fixTime, sizeof r.fixTime);
  r.systemTime = f.systemTime;
  r.flag = flag;
  r.used = 7;
  return r;
}

inline WpsRecord ToRecord(const gen::WpsFix& f, int32_t flag) {
  WpsRecord r{};
  std::memcpy(r.fix, f.fix, sizeof r.fix);
  std::memcpy(r.fixTime, f.fixTime, sizeof r.fixTime);
  r.systemTime = f.systemTime;
  r.flag = flag;
  r.used = 4;
  return r;
}

}  // namespace posfusion::fuzz
