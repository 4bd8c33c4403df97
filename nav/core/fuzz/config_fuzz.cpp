// The configuration file as the engine loads it at start-up: the input is the user root's
// "config" (no backup copy). An input of the file's size gets its check code recomputed, so the
// fields behind it are read; the engine then draws a frame of the view the file describes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine_fuzz.h"
#include "file_head.h"
#include "le_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string user = navfuzz::Roots().user;
  std::vector<unsigned char> file(data, data + size);
  if (file.size() == 41 + KQ_SETTINGS_SIZE) {  // heads, view and car, then the settings record
    uint32_t code = 0;
    Global_GetCheckCodeBuf(file.data() + KQ_CHECKCODE_SIZE,
                           static_cast<int>(file.size() - KQ_CHECKCODE_SIZE), 0, &code);
    kqnav::EncodeU32(file.data(), code);
  }
  std::remove((user + "config_bak").c_str());
  navfuzz::WriteFile(user + "config", file.data(), file.size());
  if (navfuzz::Start()) {
    MAP_MoveMap(0, navfuzz::kWidth / 2, navfuzz::kHeight / 2);
    navfuzz::CheckFrame();
  }
  PUB_Release();
  return 0;
}
