// The route network index idx/rouidx.dat as the engine reads it. The input is [flags, 1 byte]
// [window bytes]: the window bytes replace the parts of the sample map's index that planning reads
// (route_plan_fuzz.h: the head with the level records and the preload block's offset, and the
// mesh entries); with bit 7 of the flags an input that ends inside a window ends the file there.
// The engine starts on the sample roots, plans routes across the sample city and reads the preload
// block the head points to (the sample map has none; an input may point it at a block).
#include <cstdint>

#include "route_plan_fuzz.h"

namespace {

const navfuzz::WindowedFile& Index() {
  static const navfuzz::WindowedFile file = [] {
    const std::string path = navfuzz::Roots().map + "idx/rouidx.dat";
    return navfuzz::Keep(path, navfuzz::RouteIndexWindows(path));
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const navfuzz::WindowedFile& index = Index();
  if (size < 1) return 0;
  navfuzz::Patch(index, data + 1, size - 1, (data[0] & 0x80) != 0);
  if (navfuzz::Start()) {
    navfuzz::PlanRoutes();
    Route_ReadMeshToBackup();
  }
  PUB_Release();
  navfuzz::Restore(index);
  return 0;
}
