/*
 * Converts camera points and user warning points to and from their byte images and decides when
 * two points are equal. Working field by field keeps the layout independent of struct padding and
 * host byte order. Each encoder and decoder pair must change together, because files already
 * written depend on the offsets.
 */
#include "camalert/records.h"

#include <cstring>

namespace camalert {

void EncodeSafeData(const SafeData& sd, uint8_t out[12]) {
  out[0] = sd.Kind;
  out[1] = sd.Speed;
  // The cast keeps the bit pattern: -1 is stored as FF FF and decodes to -1 again.
  PutLE16(out + 2, static_cast<uint16_t>(sd.Angle));
  PutLE32(out + 4, static_cast<uint32_t>(sd.CamXLon));
  PutLE32(out + 8, static_cast<uint32_t>(sd.CamYLat));
}

SafeData DecodeSafeData(const uint8_t in[12]) {
  SafeData sd;
  sd.Kind = in[0];
  sd.Speed = in[1];
  sd.Angle = static_cast<int16_t>(GetLE16(in + 2));
  sd.CamXLon = static_cast<int32_t>(GetLE32(in + 4));
  sd.CamYLat = static_cast<int32_t>(GetLE32(in + 8));
  return sd;
}

void EncodeUspPoi(const USPPOI& poi, uint8_t out[140]) {
  out[0] = poi.stPH.ucLength;
  out[1] = poi.stPH.ucFlag;
  PutLE16(out + 2, poi.stPH.usType);
  PutLE16(out + 4, poi.stPH.usAngle);
  PutLE16(out + 6, poi.stPH.usSpeed);
  PutLE32(out + 8, static_cast<uint32_t>(poi.stPH.lLon));
  PutLE32(out + 12, static_cast<uint32_t>(poi.stPH.lLat));
  // Texts are copied at full width, 50 + 50 + 24 bytes from offset 16 up to 140, with no
  // terminator added.
  std::memcpy(out + 16, poi.szName, kUspNameSize);
  std::memcpy(out + 66, poi.szAreaName, kUspAreaNameSize);
  std::memcpy(out + 116, poi.szDateTime, kUspDateTimeSize);
}

USPPOI DecodeUspPoi(const uint8_t in[140]) {
  USPPOI poi;
  poi.stPH.ucLength = in[0];
  poi.stPH.ucFlag = in[1];
  poi.stPH.usType = GetLE16(in + 2);
  poi.stPH.usAngle = GetLE16(in + 4);
  poi.stPH.usSpeed = GetLE16(in + 6);
  poi.stPH.lLon = static_cast<int32_t>(GetLE32(in + 8));
  poi.stPH.lLat = static_cast<int32_t>(GetLE32(in + 12));
  std::memcpy(poi.szName, in + 16, kUspNameSize);
  std::memcpy(poi.szAreaName, in + 66, kUspAreaNameSize);
  std::memcpy(poi.szDateTime, in + 116, kUspDateTimeSize);
  return poi;
}

// A record with all five fields zero stands for "no point".
bool IsSetPoint(const SafeData& a) {
  return a.Kind != 0 || a.Speed != 0 || a.Angle != 0 || a.CamXLon != 0 || a.CamYLat != 0;
}

bool IsSamePoint(const SafeData& a, const SafeData& b) {
  return a.Kind == b.Kind && a.Speed == b.Speed && a.Angle == b.Angle && a.CamXLon == b.CamXLon &&
         a.CamYLat == b.CamYLat;
}

// Two limits of 60 and 80 at one spot and angle match here but not in IsSamePoint.
bool IsSamePlace(const SafeData& a, const SafeData& b) {
  return a.Kind == b.Kind && a.CamXLon == b.CamXLon && a.CamYLat == b.CamYLat && a.Angle == b.Angle;
}

}  // namespace camalert
