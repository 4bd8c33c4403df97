// The traffic files as the engine reads them. The low four bits of the input's first byte pick the
// file of the sample traffic city that the rest replaces (0 CityIdx.dat, 1 Chinaid.dat,
// 2 tmclocidx.dat, 3 tmcmap0.dat, 4 tmcmap1.dat, 5 Event.dat, 6 tmcidx0.dat, 7 tmcmap2.dat); the
// next two bits the traffic source (0 and 2 the files under tmc/, 2 with its other direction
// flags; 1 the second source's files under wtmc/, where tmcidx0.dat also counts its events). Both
// folders hold the sample city. The engine starts, takes the source, selects the city, takes
// events, builds the traffic layer at the three mesh levels, reads the event file and is released.
#include <sys/stat.h>

#include <cstdint>

#include "engine_fuzz.h"
#include "map_traffic.h"
#include "traffic_fixture.h"

namespace {

const char* const kFiles[] = {"CityIdx.dat",      "city/Chinaid.dat", "city/tmclocidx.dat",
                              "city/tmcmap0.dat", "city/tmcmap1.dat", "Event.dat",
                              "city/tmcidx0.dat", "city/tmcmap2.dat"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

void CheckLayer() {
  TRAFFICINFO* t = nullptr;
  const int n = MAP_GetTrafficInfo(&t);
  for (int i = 0; i < n; ++i)
    if (t[i].nPntCount < 2 || t[i].pPntArray == nullptr) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || (data[0] & 0x0F) >= kFileCount || (data[0] >> 4) > 2) return 0;
  const size_t file = data[0] & 0x0F;
  const int source = data[0] >> 4;
  const std::string tmc = navfuzz::Roots().map + "tmc/", wtmc = navfuzz::Roots().map + "wtmc/";
  const kqnav::demo::SampleSpots spots = kqnav::demo::Spots();
  static const bool written =
      kqnav::fixture::WriteSampleTraffic(navfuzz::Roots().map, spots.viewLon, spots.viewLat);
  if (!written) abort();
  const kqnav::fixture::SampleTraffic s =
      kqnav::fixture::MakeSampleTraffic(spots.viewLon, spots.viewLat);
  kqnav::fixture::TmcBytes idx0, map0;
  kqnav::fixture::TmcMap0Bytes(s.maps, &idx0, &map0);
  const kqnav::fixture::TmcBytes originals[] = {kqnav::fixture::CityIdxBytes(s.cities),
                                                kqnav::fixture::ChinaIdBytes(s.ids),
                                                kqnav::fixture::LocIdxBytes(s.locs),
                                                map0,
                                                kqnav::fixture::TmcRoadData(s.maps.level1),
                                                kqnav::fixture::EventBytes({}),
                                                idx0,
                                                kqnav::fixture::TmcRoadData(s.maps.level2)};
  static_assert(sizeof originals / sizeof originals[0] == kFileCount);
  mkdir(wtmc.c_str(), 0700);
  mkdir((wtmc + "city").c_str(), 0700);
  for (const std::string& dir : {tmc, wtmc})
    for (size_t i = 0; i < kFileCount; ++i)
      if (!kqnav::fixture::WriteBytes(dir + kFiles[i], originals[i])) abort();
  navfuzz::WriteFile((source == 1 ? wtmc : tmc) + kFiles[file], data + 1, size - 1);
  if (navfuzz::Start()) {
    navfuzz::DrawAt(8);
    // The source the configuration names; the city selection builds the traffic folder from it
    // and reads the city list there again.
    g_kqNEGlobal.cTrafficSource = static_cast<uint8_t>(source);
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
