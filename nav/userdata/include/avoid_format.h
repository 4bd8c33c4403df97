// Layout of "AvoidInfo.ai", shared by the avoided-road list and the fixture writer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "nav_modules.h"

constexpr char kAvoidFileName[] = "AvoidInfo.ai";
constexpr std::size_t kAvoidOffCount = 112;    // i32 count, at most kAvoidMax
constexpr std::size_t kAvoidOffRecords = 116;  // count AVOIDINFO records
constexpr std::size_t kAvoidRecordSize = 140;
constexpr int32_t kAvoidMax = 20;     // roads in the user's list and in the re-plan list
constexpr int32_t kAvoidOutMax = 40;  // records a route listing hands out
constexpr char kAvoidVersion[] = "V 2.00";
// A file of an older version has no check code: 116 + 140 n bytes.
constexpr std::size_t kAvoidEmptySize = kAvoidOffRecords + 4;

// Record field offsets.
constexpr std::size_t kAvdOffMesh = 0;
constexpr std::size_t kAvdOffRoad = 4;
constexpr std::size_t kAvdOffLink = 8;
constexpr std::size_t kAvdOffRoadType = 12;
constexpr std::size_t kAvdOffLon = 16;
constexpr std::size_t kAvdOffLat = 20;
constexpr std::size_t kAvdOffKind = 24;
constexpr std::size_t kAvdOffStart = 28;  // 6 bytes year..second
constexpr std::size_t kAvdOffEnd = 34;
constexpr std::size_t kAvdOffName = 40;  // char[100]

namespace kqnav::avoid {
void EncodeRecord(const AVOIDINFO& a, unsigned char out[kAvoidRecordSize]);
// Decodes one record; the name is terminated within its 100 bytes.
void DecodeRecord(const unsigned char in[kAvoidRecordSize], AVOIDINFO* a);
}  // namespace kqnav::avoid
