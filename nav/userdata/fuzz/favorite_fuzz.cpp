// An address file as the input: the favourite start-up (check, restore, conversion, load), the
// readers, an add and a save, and the release.
#include <cstdint>
#include <cstdio>

#include "favorite_fixture.h"
#include "often.h"
#include "userdata_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& trc = udfuzz::TrackDir();
  const std::string user = trc.substr(0, trc.size() - 4);
  static const bool made = [&] {
    Often_Init();
    Often_Quit();
    return true;
  }();
  (void)made;
  std::remove(kqnav::udfx::AddressBackup(user, 2).c_str());
  udfuzz::WriteInput(kqnav::udfx::AddressFile(user, 2), data, size);
  Often_Init();
  POI* list = nullptr;
  Often_GetFavorite(&list, 2);
  POI p = kqnav::udfx::Place(2, 116000000, 40000000, "fuzz").poi;
  Often_AddPOI(p);
  Often_SaveOne(2);
  Often_Quit();
  return 0;
}
