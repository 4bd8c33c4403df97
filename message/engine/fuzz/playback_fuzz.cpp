// A received message played as the viewer plays it: the input is the message file, opened for
// viewing, redrawn, then its animation stepped to the end and stopped. The application's services
// are stand-ins (playback_services.h); the files the engine writes go to a folder of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kq/fuzz_dir.h"
#include "playback_services.h"
#include "zqv_animation.h"
#include "zqv_context.h"
#include "zqv_message.h"

namespace {

// Far more steps than any message the writer makes can have; a player that runs past them does
// not stop.
constexpr int kStepLimit = 100000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    zqvplay::Install();
    std::string d = kq::fuzz::WorkDir("zqv_playback_fuzz") + "/";
    QorZQV_SetTempFilePath(d.c_str(), static_cast<int>(d.size()));
    return d;
  }();
  const std::string path = dir + "message.jpg";
  if (!zqvplay::WriteFile(path.c_str(), data, size)) abort();
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  if (ctx == nullptr) return 0;
  int app = 0;
  const CodingFileInfo info{0, const_cast<char*>(path.c_str())};
  const ZQV_RECT region{0, 240, 0, 240};
  if (QorZQV_TotalDecodingJPEGFile(ctx, &app, &info, &region) == 1) {
    QorZQV_Redrawing(ctx, &app, 1);
    if (QorZQV_AnimationStart(ctx, &app) == 1) {
      int steps = 0;
      while (QorZQV_AnimationNext(ctx, &app) == 1)
        if (++steps > kStepLimit) abort();
      QorZQV_AnimationEnd(ctx);
    }
    QorZQV_Redrawing(ctx, &app, 1);
  }
  QorZQV_Close(ctx, &app);
  return 0;
}
