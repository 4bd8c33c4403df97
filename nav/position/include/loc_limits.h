// What a GPS receiver can report in a positioning sample, in one place. A sample holding a value
// that is not a finite number or lies beyond these ranges was not measured: the positioning
// refuses it before any of its values reaches guidance, the map view, the track recorder or its
// own state. Every bound is finite, so a range test refuses NaN and the infinities as well.
#pragma once
#include <cstdint>

#include "gps_record.h"

namespace kqnav::loc {

// The globe, in the record's 1e-6 degree.
constexpr int32_t kMaxLat = 90000000;
constexpr int32_t kMaxLon = 180000000;
// Every GPS chipset stops reporting fixes above 1,000 knots (515 m/s) or 18,000 m, the
// export-control limits built into them.
constexpr double kMaxSpeedKmh = 1852.0;   // 1,000 knots
constexpr double kMaxAltitude = 18000.0;  // m
// Below the lowest land (the Dead Sea shore, -430 m) with room for a fix's vertical error.
constexpr double kMinAltitude = -1000.0;  // m
// Course over ground, degrees clockwise from north.
constexpr double kMaxCourse = 360.0;
// The receivers' HDOP field holds at most 99.99.
constexpr double kMaxHdop = 99.99;
// The date and time fields: two-digit year, month and day (0 with the rest while the receiver has
// no time), hour, minute, second (60 in a leap second).
constexpr uint8_t kMaxYear = 99, kMaxMonth = 12, kMaxDay = 31, kMaxHour = 23, kMaxMinute = 59,
                  kMaxSecond = 60;

// Whether every value of the fix is one a receiver can report. The status, the indicator
// characters and the satellite count are characters and counts: any value is one.
bool FixPossible(const GPSINFO& g);

}  // namespace kqnav::loc
