// The navigation engine's GPS input as bytes, for its fuzz target and the seed writer. An input is
// a head byte (bit 0 track recording, bit 1 simulated drive, bit 2 track replay, bits 3-7 the
// reliability window) and then samples of kSampleBytes each, little-endian field by field:
// dwFlag, lLon, lLat (4 bytes each), the ten byte fields of GPSINFO in their order, dSpeed,
// dAzimuth, dHDOP, dAltitude (8 bytes each, IEEE 754), the four SNSINFO fields and the two
// integers handed on to the track recorder (4 bytes each). At most kMaxSamples samples are read.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gps_record.h"

namespace navfuzz::gps {

constexpr size_t kSampleBytes = 3 * 4 + 10 + 4 * 8 + 4 * 4 + 2 * 4;
constexpr size_t kMaxSamples = 512;

struct Sample {
  GPSDRINFO info;
  int32_t a, b;
};

// The ten byte fields in their order.
inline uint8_t* ByteField(GPSINFO& g, int i) {
  uint8_t* const fields[10] = {&g.cStatus, &g.cLongitude,   &g.cLatitude, &g.cYear,
                               &g.cMonth,  &g.cDay,         &g.cHour,     &g.cMinute,
                               &g.cSecond, &g.cSatelliteNum};
  return fields[i];
}

inline void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline uint64_t Get(const uint8_t*& p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(*p++) << (8 * i);
  return v;
}

inline void Encode(std::vector<uint8_t>& out, Sample s) {
  GPSINFO& g = s.info.Gps;
  const SNSINFO& n = s.info.Gyro;
  Put(out, s.info.dwFlag, 4);
  Put(out, static_cast<uint32_t>(g.lLon), 4);
  Put(out, static_cast<uint32_t>(g.lLat), 4);
  for (int i = 0; i < 10; ++i) out.push_back(*ByteField(g, i));
  for (double d : {g.dSpeed, g.dAzimuth, g.dHDOP, g.dAltitude})
    Put(out, std::bit_cast<uint64_t>(d), 8);
  for (int32_t v : {n.lUseable, n.ldAngle, n.ldPules, n.ldTime, s.a, s.b})
    Put(out, static_cast<uint32_t>(v), 4);
}

// p holds kSampleBytes.
inline Sample Decode(const uint8_t* p) {
  Sample s{};
  GPSINFO& g = s.info.Gps;
  SNSINFO& n = s.info.Gyro;
  s.info.dwFlag = static_cast<uint32_t>(Get(p, 4));
  g.lLon = static_cast<int32_t>(Get(p, 4));
  g.lLat = static_cast<int32_t>(Get(p, 4));
  for (int i = 0; i < 10; ++i) *ByteField(g, i) = *p++;
  for (double* d : {&g.dSpeed, &g.dAzimuth, &g.dHDOP, &g.dAltitude})
    *d = std::bit_cast<double>(Get(p, 8));
  for (int32_t* v : {&n.lUseable, &n.ldAngle, &n.ldPules, &n.ldTime, &s.a, &s.b})
    *v = static_cast<int32_t>(Get(p, 4));
  return s;
}

}  // namespace navfuzz::gps
