// The traffic files as the engine reads them. The first byte of the input picks the file of the
// sample traffic city that the rest replaces (0 CityIdx.dat, 1 Chinaid.dat, 2 tmclocidx.dat,
// 3 tmcmap0.dat, 4 tmcmap1.dat, 5 Event.dat); the engine starts, selects the city, takes events,
// builds the traffic layer at the three mesh levels, reads the event file and is released.
#include <cstdint>

#include "engine_fuzz.h"
#include "map_traffic.h"
#include "traffic_fixture.h"

namespace {

const char* const kFiles[] = {"CityIdx.dat",      "city/Chinaid.dat", "city/tmclocidx.dat",
                              "city/tmcmap0.dat", "city/tmcmap1.dat", "Event.dat"};

void CheckLayer() {
  TRAFFICINFO* t = nullptr;
  const int n = MAP_GetTrafficInfo(&t);
  for (int i = 0; i < n; ++i)
    if (t[i].nPntCount < 2 || t[i].pPntArray == nullptr) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || data[0] >= sizeof kFiles / sizeof kFiles[0]) return 0;
  const std::string tmc = navfuzz::Roots().map + "tmc/";
  const kqnav::demo::SampleSpots spots = kqnav::demo::Spots();
  static const bool written =
      kqnav::fixture::WriteSampleTraffic(navfuzz::Roots().map, spots.viewLon, spots.viewLat);
  if (!written) abort();
  const kqnav::fixture::SampleTraffic s =
      kqnav::fixture::MakeSampleTraffic(spots.viewLon, spots.viewLat);
  kqnav::fixture::TmcBytes idx0, map0;
  kqnav::fixture::TmcMap0Bytes(s.maps, &idx0, &map0);
  const kqnav::fixture::TmcBytes originals[] = {
      kqnav::fixture::CityIdxBytes(s.cities),     kqnav::fixture::ChinaIdBytes(s.ids),
      kqnav::fixture::LocIdxBytes(s.locs),        map0,
      kqnav::fixture::TmcRoadData(s.maps.level1), kqnav::fixture::EventBytes({})};
  for (size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i)
    if (!kqnav::fixture::WriteBytes(tmc + kFiles[i], originals[i])) abort();
  navfuzz::WriteFile(tmc + kFiles[data[0]], data + 1, size - 1);
  if (navfuzz::Start()) {
    navfuzz::DrawAt(8);
    if (MAP_SelectCityDir(0) == 1) {
      const EventContentEx ev[2] = {{0, 122, 10, 0, 1 << 30, 0, 0, 0, 0, nullptr},
                                    {0, 201, 20, 1, 3, 0, 0, 0, 0, nullptr}};
      MAP_SetTrafficEvent(ev, 2);
      for (int16_t level : {8, 5, 4}) {
        g_MainMap.nScaleLevel = level;
        CheckLayer();
      }
      TmcEventPos pos{0, 10, 1, 0, 0};
      MAP_GetEventPosition(&pos, 1);
    }
    EventContentEx* events = nullptr;
    const int n = Maptraffic_GetEventContent(&events);
    Maptraffic_FreeEventContent(events, n);
  }
  PUB_Release();
  return 0;
}
