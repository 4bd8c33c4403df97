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
// numbers. Sample intervals are times since the previous sample, never negative.

// Satellite reports: a signal-to-noise ratio of 0 to 99 dB-Hz, an elevation from nadir to zenith
// and an azimuth of 0 to 360 degrees (the widths of the receivers' fields).
constexpr double kMaxSnr = 99.0;
constexpr double kMaxElevation = 90.0;
constexpr double kMaxSvAzimuth = 360.0;

// Whether a delivery holds only values its device can report. position: latitude, longitude,
// altitude; motion: heading, speed, accuracy, extra; fixTime: year, -, -, hour, minute, second.
bool GpsFixPossible(const double* position, const float* motion);
bool FixTimePossible(const uint16_t* fixTime);
// wpsFix: latitude, longitude, HPE.
bool WpsFixPossible(const double* wpsFix);
// One sample of a sensor packet: an accelerometer sample (x, y, z) with its interval, an
// auxiliary sample (x, y, z, status), an orientation sample (azimuth, pitch, roll, accuracy).
bool AccSamplePossible(const float* xyz, int32_t interval);
bool AuxSamplePossible(const float* sample);
bool OriSamplePossible(const float* sample);
// The first count entries (at most the table's size) of a satellite report.
bool SvReportPossible(int count, const float* snr, const float* elevation, const float* azimuth);

}  // namespace quorin::limits

#endif
