/*
 * Builds three absolute paths on first use by putting an optional environment prefix before fixed
 * folders, then hands out C strings owned by one static object, so callers must not free them.
 */
#include "voice_root.h"

#include <stdlib.h>

#include <string>

namespace znt {

namespace {

struct Roots {
  std::string card;
  std::string system;
  std::string settings;
};

const Roots& GetRoots() {
  static const Roots roots = [] {
    std::string base;
    if (const char* env = getenv("TTSZNT_ROOT"); env != nullptr) base = env;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // "/tmp/x/" and "/tmp/x" both give "/tmp/x/mnt/sdcard/ZNT/".
    return Roots{base + "/mnt/sdcard/ZNT/", base + "/system/tts/lang_ZNT/",
                 base + "/data/data/com.vantrel.ZNT/shared_prefs/EngineSettings.xml"};
  }();
  return roots;
}

}  // namespace

const char* CardVoiceRoot() { return GetRoots().card.c_str(); }
const char* SystemVoiceRoot() { return GetRoots().system.c_str(); }
const char* EngineSettingsPath() { return GetRoots().settings.c_str(); }

}  // namespace znt
