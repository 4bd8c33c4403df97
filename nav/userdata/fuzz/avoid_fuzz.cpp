// "AvoidInfo.ai" as the input: the avoided-road start-up (check, conversion of the older version,
// load) and both listings.
#include <cstdint>

#include "avoid.h"
#include "userdata_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = udfuzz::TrackDir();
  udfuzz::WriteInput(dir + kAvoidFileName, data, size);
  Avoid_InitAvoidInfo();
  AVOIDINFO* list = nullptr;
  Avoid_GetAllAvoidInfo(&list, 0);
  Avoid_GetAllAvoidInfo(&list, 1);
  return 0;
}
