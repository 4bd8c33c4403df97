// What the devices behind the deliveries can report, in one place. A value that is not a finite
// number, or one beyond its device's range, was not measured: the parsers refuse what holds it
// (a fix or a satellite report whole, a sensor packet sample by sample) before any of its values
// reaches the engine's state. Every bound is finite, so a range test refuses NaN and the
// infinities as well.
#pragma once

#include <stdint.h>

#ifdef __cplusplus

namespace quorin::limits {

// Positions of GPS and Wi-Fi fixes: the globe, degrees.
constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;

// GPS receivers. Every GPS chipset stops reporting fixes above 18,000 m or 1,000 knots (515 m/s),
// the export-control limits built into them.
constexpr double kGpsMaxAltitude = 18000.0;  // m
constexpr double kGpsMaxSpeed = 1852.0;      // km/h: 1,000 knots
// Below the lowest land (the Dead Sea shore, -430 m) with room for a fix's vertical error.
constexpr double kGpsMinAltitude = -1000.0;  // m
// The bearing a receiver reports, degrees clockwise from north.
constexpr double kMaxHeading = 360.0;
// The accuracy circle a receiver states: its HDOP field stops at 99.9 and its range error at a
// few tens of metres, so no fix is stated wider than 10 km.
constexpr double kGpsMaxAccuracy = 10000.0;  // m

// The time of a fix. GPS time starts in 1980 and its 13-bit week numbers run out in 2137; a
// Wi-Fi fix carries the phone's date, set from the network or the GPS.
constexpr int kMinFixYear = 1980;
constexpr int kMaxFixYear = 2137;
constexpr int kMaxHour = 23, kMaxMinute = 59;
constexpr int kMaxSecond = 60;  // a leap second
// The date beside it is read by nothing but still comes from the same calendar; 0 is a date
// the caller left out.
constexpr int kMaxMonth = 12, kMaxDay = 31;

// The satellites a fix is computed from: a receiver reports at most the 32 satellites of its
// status table (the table of the satellite reports), so no fix uses more.
constexpr int kMaxSvs = 32;
// A satellite number is the receivers' 8-bit PRN field: GPS 1 to 32, SBAS 33 to 64 and 120 to
// 158, GLONASS 65 to 96, QZSS 193 to 200, BeiDou 201 to 235; 0 where a receiver leaves it empty.
constexpr int kMinPrn = 0, kMaxPrn = 255;
// The fix flag has a meaning for every value (1 valid, 0 not, any other keeps the previous
// validity of the same kind of fix); the three masks are bit sets of any value, and the Wi-Fi
// used count is only logged: none of them can be out of range.

// The caller's clock (the system time of a fix, the times of the sensor samples) is a 32-bit
// count of milliseconds that wraps and that the user or the network may set at any time: every
// value is possible, so it is not refused but its steps are tested. A chain's time step is taken
// modulo 2^32 (the wrap is an ordinary step); one that runs back, or that goes further forward
// than the sensor samples of the same interval went (by more than kClockSlackMs), is a clock step
// and is not dead-reckoned over: the pass steps by the time the samples went (by the nominal step
// of a first pass when none came).
constexpr uint32_t kClockSlackMs = 2000;
// Without sensor samples in between, a step is believed up to the longest outage the position
// filter dead-reckons through before it restarts from the next fix.
constexpr uint32_t kMaxUnvouchedStepMs = 25000;

// Wi-Fi positioning locates the phone by the access points and cell towers it hears; a cell
// tower reaches at most 35 km (the GSM timing advance), so no HPE is wider.
constexpr double kWpsMaxHpe = 35000.0;  // m

// Sensor packets. Phone accelerometers measure at most +-16 g on each axis (the widest full-scale
// range they offer).
constexpr double kMaxAcceleration = 16 * 9.80665;  // m/s^2
// The orientation sensor: azimuth 0 to 360 degrees, pitch -180 to 180, roll -90 to 90; its
// accuracy is a sensor status, -1 (no contact) to 3 (high), delivered as a float the engine
// truncates.
constexpr double kMaxAzimuth = 360.0;
constexpr double kMaxPitch = 180.0;
constexpr double kMaxRoll = 90.0;
constexpr int kMinSensorStatus = -1, kMaxSensorStatus = 3;
// The auxiliary samples are only logged and their range is the caller's: they need only be
// numbers. Sample intervals are times since the previous sample, never negative, and no longer
// than the slowest rate a phone runs its accelerometer at (one sample a second: Android's
// slowest delay is 200 ms and no sensor reports a longer maximum delay than 1 s); a longer one
// is a step of the caller's clock or a gap in the deliveries, which the step detector must not
// take for the length of a step.
constexpr int32_t kMaxSampleIntervalMs = 1000;

// Satellite reports: a signal-to-noise ratio of 0 to 99 dB-Hz, an elevation from nadir to zenith
// and an azimuth of 0 to 360 degrees (the widths of the receivers' fields).
constexpr double kMaxSnr = 99.0;
constexpr double kMaxElevation = 90.0;
constexpr double kMaxSvAzimuth = 360.0;

// Whether a delivery holds only values its device can report. position: latitude, longitude,
// altitude; motion: heading, speed, accuracy, extra; fixTime: year, month, day, hour, minute,
// second.
bool GpsFixPossible(const double* position, const float* motion, uint16_t usedCount);
bool FixTimePossible(const uint16_t* fixTime);
// wpsFix: latitude, longitude, HPE.
bool WpsFixPossible(const double* wpsFix);
// One sample of a sensor packet: an accelerometer sample (x, y, z) with its interval, an
// auxiliary sample (x, y, z, status), an orientation sample (azimuth, pitch, roll, accuracy).
bool AccSamplePossible(const float* xyz, int32_t interval);
bool AuxSamplePossible(const float* sample);
bool OriSamplePossible(const float* sample);
// A satellite report: its count (0 to the table's size) and its first count entries.
bool SvReportPossible(int count, const int32_t* prn, const float* snr, const float* elevation,
                      const float* azimuth);
// Whether a chain's clock went elapsedMs from its previous pass (taken modulo 2^32) as a clock
// goes, given the sensorMs its sensor samples covered in between (0: none came).
bool ClockStepPossible(uint32_t elapsedMs, uint32_t sensorMs);

}  // namespace quorin::limits

#endif
