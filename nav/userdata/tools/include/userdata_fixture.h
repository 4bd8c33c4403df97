// Fixture writers of the user's track and avoided-road files, sound and damaged.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "avoid_format.h"
#include "track_format.h"

namespace kqnav::udfx {

using Bytes = std::vector<unsigned char>;

// A fix at (lon, lat) with the time bytes yy mm dd hh mi ss.
GPSINFO Fix(int32_t lon, int32_t lat, const uint8_t time[6]);
// n fixes from (lon, lat) in steps of (dLon, dLat), one second apart from 10-07-14 08:30:05.
std::vector<TRACKFIX> Line(int n, int32_t lon, int32_t lat, int32_t dLon, int32_t dLat);

// The recording benchmark's drive: n fixes north-east from (116.3, 39.9) degrees one second apart,
// each about 48 m from the last, with a little jitter, speed and heading.
std::vector<TRACKFIX> BenchDrive(int n);

// "V 2.00" track file; the head's lPointNum is set to the number of fixes.
Bytes TrackFile(TRACKHEAD head, const std::vector<TRACKFIX>& fixes);
// "V 1.00" track file (no check code).
Bytes OldTrackFile(const char* name, const char* start, const char* end, int16_t color,
                   const std::vector<TRACKFIX>& fixes);
// "AvoidInfo.ai" with a check code, or in the older version without one.
Bytes AvoidFile(const std::vector<AVOIDINFO>& records, bool current = true);
AVOIDINFO Road(int32_t link, int32_t kind, const char* name = "road");

// Damaged variants.
Bytes FlipBit(Bytes b, std::size_t bit);
// Changes the 32-bit value at `offset` and seals the file with a fresh check code.
Bytes Resealed(Bytes b, std::size_t offset, int32_t value);
Bytes Reseal(Bytes b);

bool Write(const std::string& path, const Bytes& b);
Bytes ReadBack(const std::string& path);

}  // namespace kqnav::udfx
