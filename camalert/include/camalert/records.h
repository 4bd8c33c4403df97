// Records of the camera engine: the camera point, the nearby entry and the
// user warning point, with their byte codecs (little-endian, field by field).
#pragma once

#include <cstddef>
#include <cstdint>

// One camera or speed-limit point of "safedata.pat" (12 bytes on disk).
struct SafeData {
  uint8_t Kind;
  uint8_t Speed;
  int16_t Angle;
  int32_t CamXLon;
  int32_t CamYLat;
};
// The sound-mark header reuses this layout as three 32-bit words.
static_assert(sizeof(SafeData) == 12, "SafeData doubles as the 12-byte sound-mark entry");

// A point of the nearby list with its distance from the vehicle in metres.
struct MarkSafeData {
  SafeData sd;
  int32_t distance;
};

// Head of a user warning point (first 16 bytes of the 140-byte record).
struct USPoiHead {
  uint8_t ucLength;
  uint8_t ucFlag;    // 0 outside the box, 1 inside and not warned, 2 warned
  uint16_t usType;   // 3 speed-limit point, anything else a camera point
  uint16_t usAngle;  // bearing of travel the point concerns, 0 any
  uint16_t usSpeed;  // km/h, 0 none
  int32_t lLon;
  int32_t lLat;
};

inline constexpr size_t kUspNameSize = 50;
inline constexpr size_t kUspAreaNameSize = 50;
inline constexpr size_t kUspDateTimeSize = 24;

struct USPPOI {
  USPoiHead stPH;
  char szName[kUspNameSize];
  char szAreaName[kUspAreaNameSize];
  char szDateTime[kUspDateTimeSize];
};

namespace camalert {

inline void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Plain (unscrambled) byte images of the records.
void EncodeSafeData(const SafeData& sd, uint8_t out[12]);
SafeData DecodeSafeData(const uint8_t in[12]);
void EncodeUspPoi(const USPPOI& poi, uint8_t out[140]);
USPPOI DecodeUspPoi(const uint8_t in[140]);

// Point identity rules of the search.
bool IsSetPoint(const SafeData& a);
bool IsSamePoint(const SafeData& a, const SafeData& b);  // all five fields
bool IsSamePlace(const SafeData& a, const SafeData& b);  // speed ignored
inline bool IsCameraKind(uint8_t kind) { return kind >= 1 && kind <= 6; }
inline bool IsLimitSignKind(uint8_t kind) { return kind >= 27 && kind <= 37; }

}  // namespace camalert
