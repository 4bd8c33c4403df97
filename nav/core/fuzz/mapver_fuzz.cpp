// The map data version file china/map.dat as the engine reads it: the input is the whole file (the
// file head, then the version block with its texts, data kind, language, driver side and the
// limits). Start-up takes the data-offset bias from the version text and refuses data of another
// engine version or beyond the limits; an engine that starts draws a frame at a street and at a
// country scale level and binds a point to roads. The version record the application reads comes
// from the same file.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine_fuzz.h"
#include "jvq_api.h"
#include "map_bind.h"
#include "version_check.h"

namespace {

void CheckText(const char* text, size_t size) {
  if (strnlen(text, size) >= size) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const navfuzz::fx::Roots& roots = navfuzz::Roots();
  navfuzz::WriteFile(roots.map + "china/map.dat", data, size);
  NAVIVERSION v;
  if (JVQ_GetVersion(roots.map.c_str(), &v) == 1) {
    for (const char* t : {v.szClientId, v.szDataFormat, v.szProductDate, v.szISBN, v.szShenTu})
      CheckText(t, 32);
    CheckText(v.Map.szVersion, sizeof v.Map.szVersion);
  }
  if (navfuzz::Start()) {
    navfuzz::DrawAt(8);
    navfuzz::DrawAt(3);
    const kqnav::demo::SampleSpots s = kqnav::demo::Spots();
    ROADINFO* out = nullptr;
    const int n = MAP_GetBindRoadEx(&out, s.roadLon, s.roadLat, 0);
    if (n < 0 || n > 4) abort();
  }
  PUB_Release();
  return 0;
}
