// Field-by-field little-endian encoding of the log records.
#include "posfusion/log_format.h"

#include <cstring>

namespace posfusion::logfmt {

namespace {

// Converts log records between in-memory structs and fixed-size byte buffers. Small Put and Get
// helpers move one integer or floating-point value through explicit byte shifts, so the layout
// does not depend on the host's byte order or struct padding. The Encode functions place fields at
// named offsets and the Decode functions read the same offsets back, so the two sides of a pair
// must change together. Nothing here keeps state, and calls can come in any order.
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  // The low byte goes first: 0x1234 is stored as 34 12.
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Conversion to unsigned is modulo 2^32, so negative values keep their bit pattern: -2 is stored
// as FE FF FF FF.
void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
void PutF32(uint8_t* p, float v) {
  uint32_t bits;
  // Copying the bits avoids both a numeric conversion and an aliasing violation. With IEEE floats
  // 1.0f becomes 0x3F800000, stored as 00 00 80 3F.
  std::memcpy(&bits, &v, sizeof bits);
  PutU32(p, bits);
}
void PutF64(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Both bytes are promoted to int before the shift, so the largest result, 65535, fits before the
// narrowing cast.
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  // The cast must come before the shift: a top byte of 0x80 or more shifted by 24 as a signed int
  // would reach the sign bit.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
float GetF32(const uint8_t* p) {
  const uint32_t bits = GetU32(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
double GetF64(const uint8_t* p) {
  uint64_t bits = 0;
  // Widening to 64 bits first is required, since the shift goes up to 56, beyond the width of an
  // int.
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

// The array bound in the signature is not enforced by the language; the caller must supply
// kPositionSize writable bytes. Only the bytes of the listed fields are written.
void EncodePosition(const PositionDataInfo& r, uint8_t out[kPositionSize]) {
  PutI32(out + kPosYear, r.nYear);
  PutI32(out + kPosUtcTime, r.nUtcTime);
  PutF64(out + kPosLatitude, r.dLatitude);
  PutF64(out + kPosLongitude, r.dLongitude);
  PutF64(out + kPosHeading, r.dHeading);
  PutF64(out + kPosSpeed, r.dSpeed);
  PutF64(out + kPosAltitude, r.dAltitude);
  PutU16(out + kPosUsedCount, r.nUsedCount);
  // Reserved bytes are carried over unchanged, so decoding a record and encoding it again does not
  // lose their content.
  std::memcpy(out + kPosReserved1, r.reserved1, sizeof r.reserved1);
  PutF64(out + kPosExtra, r.dExtra);
  PutF64(out + kPosAccuracy, r.dAccuracy);
  PutI32(out + kPosValid, r.nValid);
  std::memcpy(out + kPosReserved2, r.reserved2, sizeof r.reserved2);
  PutU32(out + kPosSystemTime, r.nSystemTime);
  std::memcpy(out + kPosReserved3, r.reserved3, sizeof r.reserved3);
}

// Reads back what EncodePosition wrote. Values are not judged here: nValid and the coordinates are
// returned exactly as stored.
PositionDataInfo DecodePosition(const uint8_t in[kPositionSize]) {
  PositionDataInfo r{};
  r.nYear = GetI32(in + kPosYear);
  r.nUtcTime = GetI32(in + kPosUtcTime);
  r.dLatitude = GetF64(in + kPosLatitude);
  r.dLongitude = GetF64(in + kPosLongitude);
  r.dHeading = GetF64(in + kPosHeading);
  r.dSpeed = GetF64(in + kPosSpeed);
  r.dAltitude = GetF64(in + kPosAltitude);
  r.nUsedCount = GetU16(in + kPosUsedCount);
  std::memcpy(r.reserved1, in + kPosReserved1, sizeof r.reserved1);
  r.dExtra = GetF64(in + kPosExtra);
  r.dAccuracy = GetF64(in + kPosAccuracy);
  r.nValid = GetI32(in + kPosValid);
  std::memcpy(r.reserved2, in + kPosReserved2, sizeof r.reserved2);
  r.nSystemTime = GetU32(in + kPosSystemTime);
  std::memcpy(r.reserved3, in + kPosReserved3, sizeof r.reserved3);
  return r;
}

// Follows the same scheme as EncodePosition with the kWps offsets; the buffer must hold kWpsSize
// bytes.
void EncodeWps(const WpsDataInfo& r, uint8_t out[kWpsSize]) {
  PutI32(out + kWpsYear, r.nYear);
  PutI32(out + kWpsUtcTime, r.nUtcTime);
  PutF64(out + kWpsLatitude, r.dLatitude);
  PutF64(out + kWpsLongitude, r.dLongitude);
  PutU16(out + kWpsUsedCount, r.nUsedCount);
  std::memcpy(out + kWpsReserved, r.reserved, sizeof r.reserved);
  PutF64(out + kWpsHpe, r.dHpe);
  PutI32(out + kWpsValid, r.nValid);
  PutU32(out + kWpsSystemTime, r.nSystemTime);
}

WpsDataInfo DecodeWps(const uint8_t in[kWpsSize]) {
  WpsDataInfo r{};
  r.nYear = GetI32(in + kWpsYear);
  r.nUtcTime = GetI32(in + kWpsUtcTime);
  r.dLatitude = GetF64(in + kWpsLatitude);
  r.dLongitude = GetF64(in + kWpsLongitude);
  r.nUsedCount = GetU16(in + kWpsUsedCount);
  std::memcpy(r.reserved, in + kWpsReserved, sizeof r.reserved);
  r.dHpe = GetF64(in + kWpsHpe);
  r.nValid = GetI32(in + kWpsValid);
  r.nSystemTime = GetU32(in + kWpsSystemTime);
  return r;
}

void EncodeSvStatus(const SvStatus& r, uint8_t out[kSvStatusSize]) {
  PutI32(out + kSvCount, r.nNumSvs);
  // Every slot is written whatever nNumSvs says, which keeps the record size constant and the
  // masks at fixed offsets.
  for (int i = 0; i < QUORIN_MAX_SVS; ++i) {
    // Entry i starts kSvEntrySize * i bytes into the list and holds four 4-byte fields at 0, 4, 8
    // and 12.
    uint8_t* e = out + kSvList + kSvEntrySize * i;
    PutI32(e, r.tSvList[i].nPrn);
    PutF32(e + 4, r.tSvList[i].fSnr);
    PutF32(e + 8, r.tSvList[i].fElevation);
    PutF32(e + 12, r.tSvList[i].fAzimuth);
  }
  PutU32(out + kSvEphemerisMask, r.nEphemerisMask);
  PutU32(out + kSvAlmanacMask, r.nAlmanacMask);
  PutU32(out + kSvUsedInFixMask, r.nUsedInFixMask);
}

SvStatus DecodeSvStatus(const uint8_t in[kSvStatusSize]) {
  SvStatus r{};
  r.nNumSvs = GetI32(in + kSvCount);
  // The loop is bounded by the slot count and not by the decoded nNumSvs, so a stored count cannot
  // push the index outside tSvList.
  for (int i = 0; i < QUORIN_MAX_SVS; ++i) {
    const uint8_t* e = in + kSvList + kSvEntrySize * i;
    r.tSvList[i].nPrn = GetI32(e);
    r.tSvList[i].fSnr = GetF32(e + 4);
    r.tSvList[i].fElevation = GetF32(e + 8);
    r.tSvList[i].fAzimuth = GetF32(e + 12);
  }
  r.nEphemerisMask = GetU32(in + kSvEphemerisMask);
  r.nAlmanacMask = GetU32(in + kSvAlmanacMask);
  r.nUsedInFixMask = GetU32(in + kSvUsedInFixMask);
  return r;
}

// Stores parallel arrays: the parts of sample i are spread over separate acceleration, auxiliary,
// time and interval areas, each indexed with its own stride.
void EncodeRawSensor(const RawSensorInfo& r, uint8_t out[kRawSensorSize]) {
  for (int i = 0; i < QUORIN_ACC_SAMPLES; ++i) {
    uint8_t* a = out + kRawAcc + kRawAccSize * i;
    PutF64(a, r.tAcc[i].dX);
    PutF64(a + 8, r.tAcc[i].dY);
    PutF64(a + 16, r.tAcc[i].dZ);
    // An auxiliary entry is three doubles in bytes 0 to 23, the status in 24 to 27 and the
    // reserved bytes from 28 on.
    uint8_t* x = out + kRawAux + kRawAuxSize * i;
    PutF64(x, r.tAux[i].dX);
    PutF64(x + 8, r.tAux[i].dY);
    PutF64(x + 16, r.tAux[i].dZ);
    PutI32(x + 24, r.tAux[i].nStatus);
    std::memcpy(x + 28, r.tAux[i].reserved, sizeof r.tAux[i].reserved);
    PutI32(out + kRawSampleTime + 4 * i, r.nSampleTime[i]);
    PutI32(out + kRawSampleInterval + 4 * i, r.nSampleInterval[i]);
  }
  // Orientation samples have their own count, hence a second loop instead of sharing the index
  // above.
  for (int i = 0; i < QUORIN_ORI_SAMPLES; ++i) {
    uint8_t* o = out + kRawOri + kRawOriSize * i;
    PutF64(o, r.tOri[i].dAzimuth);
    PutF64(o + 8, r.tOri[i].dPitch);
    PutF64(o + 16, r.tOri[i].dRoll);
    std::memcpy(o + 24, r.tOri[i].reserved, sizeof r.tOri[i].reserved);
    PutI32(out + kRawOriAccuracy + 4 * i, r.nOrientationAccuracy[i]);
  }
}

// Must use the same strides and inner offsets as EncodeRawSensor; the literal offsets 8, 16, 24
// and 28 are repeated in both.
RawSensorInfo DecodeRawSensor(const uint8_t in[kRawSensorSize]) {
  RawSensorInfo r{};
  for (int i = 0; i < QUORIN_ACC_SAMPLES; ++i) {
    const uint8_t* a = in + kRawAcc + kRawAccSize * i;
    r.tAcc[i].dX = GetF64(a);
    r.tAcc[i].dY = GetF64(a + 8);
    r.tAcc[i].dZ = GetF64(a + 16);
    const uint8_t* x = in + kRawAux + kRawAuxSize * i;
    r.tAux[i].dX = GetF64(x);
    r.tAux[i].dY = GetF64(x + 8);
    r.tAux[i].dZ = GetF64(x + 16);
    r.tAux[i].nStatus = GetI32(x + 24);
    std::memcpy(r.tAux[i].reserved, x + 28, sizeof r.tAux[i].reserved);
    r.nSampleTime[i] = GetI32(in + kRawSampleTime + 4 * i);
    r.nSampleInterval[i] = GetI32(in + kRawSampleInterval + 4 * i);
  }
  for (int i = 0; i < QUORIN_ORI_SAMPLES; ++i) {
    const uint8_t* o = in + kRawOri + kRawOriSize * i;
    r.tOri[i].dAzimuth = GetF64(o);
    r.tOri[i].dPitch = GetF64(o + 8);
    r.tOri[i].dRoll = GetF64(o + 16);
    std::memcpy(r.tOri[i].reserved, o + 24, sizeof r.tOri[i].reserved);
    r.nOrientationAccuracy[i] = GetI32(in + kRawOriAccuracy + 4 * i);
  }
  return r;
}

void EncodeDeliverEntry(const DeliverListEntry& r, uint8_t out[kDeliverEntrySize]) {
  PutU16(out + kEntryKind, r.nDeliverKind);
  // The pad has no offset constant of its own: it directly follows the two-byte kind.
  PutU16(out + kEntryKind + 2, r.nPad);
  PutU32(out + kEntryValue, r.nDeliverValue);
}

// Returns the pad as stored too, so an entry survives a decode and encode unchanged.
DeliverListEntry DecodeDeliverEntry(const uint8_t in[kDeliverEntrySize]) {
  DeliverListEntry r{};
  r.nDeliverKind = GetU16(in + kEntryKind);
  r.nPad = GetU16(in + kEntryKind + 2);
  r.nDeliverValue = GetU32(in + kEntryValue);
  return r;
}

}  // namespace posfusion::logfmt
