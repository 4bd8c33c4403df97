// Byte layouts of the binary logs: each log file is a plain sequence of records of one size, no
// header, no separator, little-endian with the records' natural alignment (reserved bytes as the
// record holds them). Shared by the engine's writers and the log reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "posfusion/quorin_records.h"

namespace posfusion::logfmt {

// Record sizes, bytes.
constexpr size_t kPositionSize = 88;     // PositionDataInfo: raw GPS and both compensated logs
constexpr size_t kWpsSize = 48;          // WpsDataInfo
constexpr size_t kSvStatusSize = 528;    // SvStatus
constexpr size_t kRawSensorSize = 656;   // RawSensorInfo
constexpr size_t kDeliverEntrySize = 8;  // DeliverListEntry

// PositionDataInfo offsets.
constexpr size_t kPosYear = 0;         // int32
constexpr size_t kPosUtcTime = 4;      // int32, hhmmss
constexpr size_t kPosLatitude = 8;     // double, degrees
constexpr size_t kPosLongitude = 16;   // double, degrees
constexpr size_t kPosHeading = 24;     // double, degrees
constexpr size_t kPosSpeed = 32;       // double, km/h
constexpr size_t kPosAltitude = 40;    // double, m
constexpr size_t kPosUsedCount = 48;   // uint16
constexpr size_t kPosReserved1 = 50;   // 6 bytes
constexpr size_t kPosExtra = 56;       // double
constexpr size_t kPosAccuracy = 64;    // double, m
constexpr size_t kPosValid = 72;       // int32
constexpr size_t kPosReserved2 = 76;   // 4 bytes
constexpr size_t kPosSystemTime = 80;  // uint32, ms
constexpr size_t kPosReserved3 = 84;   // 4 bytes

// WpsDataInfo offsets.
constexpr size_t kWpsYear = 0;         // int32
constexpr size_t kWpsUtcTime = 4;      // int32
constexpr size_t kWpsLatitude = 8;     // double
constexpr size_t kWpsLongitude = 16;   // double
constexpr size_t kWpsUsedCount = 24;   // uint16
constexpr size_t kWpsReserved = 26;    // 6 bytes
constexpr size_t kWpsHpe = 32;         // double, m
constexpr size_t kWpsValid = 40;       // int32
constexpr size_t kWpsSystemTime = 44;  // uint32, ms

// SvStatus offsets: count, 32 entries of (prn int32, snr, elevation, azimuth floats), 3 masks.
constexpr size_t kSvCount = 0;
constexpr size_t kSvList = 4;
constexpr size_t kSvEntrySize = 16;
constexpr size_t kSvEphemerisMask = 516;
constexpr size_t kSvAlmanacMask = 520;
constexpr size_t kSvUsedInFixMask = 524;

// RawSensorInfo offsets.
constexpr size_t kRawAcc = 0;  // 8 x (x, y, z doubles), 24 bytes each
constexpr size_t kRawAccSize = 24;
constexpr size_t kRawOri = 192;  // 4 x (azimuth, pitch, roll doubles, 8 reserved), 32 each
constexpr size_t kRawOriSize = 32;
constexpr size_t kRawAux = 320;  // 8 x (x, y, z doubles, status int32, 4 reserved), 32 each
constexpr size_t kRawAuxSize = 32;
constexpr size_t kRawOriAccuracy = 576;     // 4 x int32
constexpr size_t kRawSampleTime = 592;      // 8 x int32, ms
constexpr size_t kRawSampleInterval = 624;  // 8 x int32, ms

// DeliverListEntry: kind (uint16), 2 zero bytes, value (uint32).
constexpr size_t kEntryKind = 0;
constexpr size_t kEntryValue = 4;

struct DeliverListEntry {
  uint16_t nDeliverKind;  // 1 GPS fix, 2 sensor packet, 3 Wi-Fi fix, 4 rotation, 5 satellites
  uint16_t nPad;
  uint32_t nDeliverValue;  // count of deliveries of the kind, or the rotation mode
};

void EncodePosition(const PositionDataInfo& r, uint8_t out[kPositionSize]);
void EncodeWps(const WpsDataInfo& r, uint8_t out[kWpsSize]);
void EncodeSvStatus(const SvStatus& r, uint8_t out[kSvStatusSize]);
void EncodeRawSensor(const RawSensorInfo& r, uint8_t out[kRawSensorSize]);
void EncodeDeliverEntry(const DeliverListEntry& r, uint8_t out[kDeliverEntrySize]);

PositionDataInfo DecodePosition(const uint8_t in[kPositionSize]);
WpsDataInfo DecodeWps(const uint8_t in[kWpsSize]);
SvStatus DecodeSvStatus(const uint8_t in[kSvStatusSize]);
RawSensorInfo DecodeRawSensor(const uint8_t in[kRawSensorSize]);
DeliverListEntry DecodeDeliverEntry(const uint8_t in[kDeliverEntrySize]);

}  // namespace posfusion::logfmt
