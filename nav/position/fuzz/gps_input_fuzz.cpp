// The navigation engine's GPS input as the application hands it over (gps_stream.h): the engine
// is started once on the sample roots, and each input resets the positioning and dispatches its
// samples one by one. Whatever the samples hold, the vehicle position and the fix handed to
// guidance must stay ones a receiver could report; the readers of the positioning state run after
// each input.
#include <cstdint>
#include <cstdlib>

#include "engine_fuzz.h"
#include "gps_stream.h"
#include "guide_facade.h"
#include "loc_api.h"
#include "loc_limits.h"

namespace {

void CheckPosition() {
  namespace loc = kqnav::loc;
  int32_t lon = 0, lat = 0, heading = 0;
  if (LOC_IF_ReadCurrPos(&lon, &lat, &heading) == 1 &&
      (lon < -loc::kMaxLon || lon > loc::kMaxLon || lat < -loc::kMaxLat || lat > loc::kMaxLat ||
       heading < 0 || heading > 3600))
    abort();
  if (!loc::FixPossible(g_RouteGPSDRInfo.Gps)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    if (!navfuzz::Start()) abort();
    atexit([] { PUB_Release(); });
    return true;
  }();
  (void)started;
  if (size == 0) return 0;
  namespace gps = navfuzz::gps;
  LOC_VarInit();
  const uint8_t head = data[0];
  g_kqNEGlobal.ulFlags = ((head & 1) != 0 ? KQFLAG_RECORDING : 0u) |
                         ((head & 2) != 0 ? KQFLAG_DEMO : 0u) |
                         ((head & 4) != 0 ? KQFLAG_REPLAY : 0u);
  LOC_IF_SetGPSSampCnt(head >> 3);
  const size_t samples = (size - 1) / gps::kSampleBytes;
  for (size_t i = 0; i < samples && i < gps::kMaxSamples; ++i) {
    const gps::Sample s = gps::Decode(data + 1 + i * gps::kSampleBytes);
    LOC_DispatchGpsDR(s.info, s.a, s.b);
    CheckPosition();
  }
  uint8_t posReliable = 0, dirReliable = 0;
  int32_t window = 0, valid = 0, invalidRun = 0, satellites = 0, counted = 0;
  LOC_IF_GetGPSReliFlag(&posReliable, &dirReliable, &window, &valid, &invalidRun, &satellites,
                        &counted);
  if (valid < 0 || valid > window || counted < 0) abort();
  LOC_IF_GetGPSDirReliFlag(&dirReliable);
  double omega, base, mscl;
  int32_t useable, angle, pulses, time, lon, lat, heading;
  LOC_IF_GetGyroBase(&omega, &base, &mscl, &useable, &angle, &pulses, &time);
  LOC_IF_GetDFPos(&lon, &lat, &heading);
  LOC_IF_GetCurrMMLnkID();
  g_kqNEGlobal.ulFlags = 0;
  return 0;
}
