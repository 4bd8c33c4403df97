// Range tests of the deliveries against what their devices can report (device_limits.h).
#include "posfusion/device_limits.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "posfusion/quorin_math.h"
#include "posfusion/quorin_records.h"

namespace quorin::limits {

namespace {

// False for NaN and for the infinities, as every bound is finite.
bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

bool OnGlobe(double latitude, double longitude) {
  return Within(latitude, -kMaxLatitude, kMaxLatitude) &&
         Within(longitude, -kMaxLongitude, kMaxLongitude);
}

}  // namespace

// Position is latitude, longitude, altitude; motion is heading, speed, accuracy and a fourth value
// that only has to be finite.
bool GpsFixPossible(const double* position, const float* motion, uint16_t usedCount) {
  return usedCount <= kMaxSvs && OnGlobe(position[0], position[1]) &&
         Within(position[2], kGpsMinAltitude, kGpsMaxAltitude) &&
         Within(motion[0], 0, kMaxHeading) && Within(motion[1], 0, kGpsMaxSpeed) &&
         Within(motion[2], 0, kGpsMaxAccuracy) && std::isfinite(motion[3]);
}

// The fields are unsigned, so only the year needs a lower bound. The day is not matched against
// the month.
bool FixTimePossible(const uint16_t* fixTime) {
  return Within(fixTime[QUORIN_FIXTIME_YEAR], kMinFixYear, kMaxFixYear) &&
         fixTime[QUORIN_FIXTIME_MONTH] <= kMaxMonth && fixTime[QUORIN_FIXTIME_DAY] <= kMaxDay &&
         fixTime[QUORIN_FIXTIME_HOUR] <= kMaxHour && fixTime[QUORIN_FIXTIME_MINUTE] <= kMaxMinute &&
         fixTime[QUORIN_FIXTIME_SECOND] <= kMaxSecond;
}

bool WpsFixPossible(const double* wpsFix) {
  return OnGlobe(wpsFix[0], wpsFix[1]) && Within(wpsFix[2], 0, kWpsMaxHpe);
}

// One bad axis refuses the whole sample, and so does a negative interval.
bool AccSamplePossible(const float* xyz, int32_t interval) {
  for (int k = 0; k < 3; ++k)
    if (!Within(xyz[k], -kMaxAcceleration, kMaxAcceleration)) return false;
  return interval >= 0 && interval <= kMaxSampleIntervalMs;
}

// These four values have no range here; only NaN and the infinities are refused.
bool AuxSamplePossible(const float* sample) {
  return std::all_of(sample, sample + 4, [](float v) { return std::isfinite(v); });
}

bool OriSamplePossible(const float* o) {
  // The finite test of o[3] stands before TruncToInt so that the conversion sees only finite
  // values.
  return Within(o[0], 0, kMaxAzimuth) && Within(o[1], -kMaxPitch, kMaxPitch) &&
         Within(o[2], -kMaxRoll, kMaxRoll) && std::isfinite(o[3]) &&
         Within(TruncToInt(o[3]), kMinSensorStatus, kMaxSensorStatus);
}

bool SvReportPossible(int count, const int32_t* prn, const float* snr, const float* elevation,
                      const float* azimuth) {
  // Ties the count bound to the engine's array size; changing one without the other stops the
  // build.
  static_assert(kMaxSvs == QUORIN_MAX_SVS);
  // Tested before the arrays are read. A count of 0 passes without touching them.
  if (count < 0 || count > kMaxSvs) return false;
  for (int i = 0; i < count; ++i)
    if (prn[i] < kMinPrn || prn[i] > kMaxPrn || !Within(snr[i], 0, kMaxSnr) ||
        !Within(elevation[i], -kMaxElevation, kMaxElevation) ||
        !Within(azimuth[i], 0, kMaxSvAzimuth))
      return false;
  return true;
}

bool ClockStepPossible(uint32_t elapsedMs, uint32_t sensorMs) {
  // An unsigned difference of 5 ms backwards is 4294967291, which lands above INT32_MAX.
  if (elapsedMs > INT32_MAX) return false;  // ran back
  if (sensorMs == 0) return elapsedMs <= kMaxUnvouchedStepMs;
  // Added in 64 bits, as a 32-bit sum could wrap for a large sensorMs and refuse a fair step.
  return elapsedMs <= static_cast<uint64_t>(sensorMs) + kClockSlackMs;
}

}  // namespace quorin::limits
