// Fuzz target of the saved guide route: the input, given its check code, is loaded as
// GuideRoad.dat by the application's load call and driven by the simulated drive.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "guide_facade.h"
#include "guide_file_fixture.h"
#include "guide_prompts.h"
#include "map_traffic.h"
#include "pub_path.h"
#include "sys_param.h"
#include "kq/fuzz_dir.h"

int MAP_GetEventSDT(EventSDT** table, int32_t* count) {
  *table = nullptr;
  *count = 0;
  return 0;
}

int MIS_GetAllAvoidInfo(AVOIDINFO** /*list*/, int /*mode*/) { return 0; }
int MIS_AddReplanAvoid(AVOIDINFO /*info*/) { return 1; }

namespace {

const std::string& Path() {
  static const std::string p = [] {
    const std::string& d = kq::fuzz::WorkDir("kq_guide_file_fuzz");
    GUIDE_VarInit();
    return d + "/GuideRoad.dat";
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000000) return 0;
  // Inputs are files without their check code: the fuzzer reaches past the check.
  kqroute::guidefile::Bytes b(4, 0);
  b.insert(b.end(), data, data + size);
  kqroute::guidefile::FixCheckCode(&b);
  FILE* f = std::fopen(Path().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  if (GUIDE_LoadGuideData(Path().c_str()) == 1) {
    if (DEMO_StartSimulate() == 1)
      for (int i = 0; i < 200 && DEMO_Simulating() == 1; ++i) {
      }
    DEMO_EndSimulate();
    GUIDE_ReleaseGuide();
  }
  return 0;
}
