// A track file as the input, read by every reader of the track module: check (with conversion
// of the older layout), head, detail, loading for showing and drawing, and replay to its end.
#include <cstdint>

#include "map_object.h"
#include "userdata_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = udfuzz::TrackDir();
  udfuzz::WriteInput(dir + "x.dat", data, size);
  TRACKHEAD head{};
  Track_CheckOut("x");
  Track_GetTrackInfo("x", &head);
  Track_Detail("x.dat", &head);
  if (Track_LoadTrack("x", 0) == 1) {
    g_kqNEGlobal.ulFlags |= 0x20;
    g_kqNEGlobal.nScaleLevel = 5;
    TRACKOBJECT* objs = nullptr;
    Track_GetTrack(&objs);
  }
  if (Track_LoadTrack("x", 1) == 1) {
    GPSINFO fix{};
    while (Track_GetGpsReplay(&fix) == 1) {
    }
  }
  Track_EndTrackReplay();
  Track_UnloadTrack(nullptr);
  return 0;
}
