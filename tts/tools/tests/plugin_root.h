// The plug-in under test over the voices the tests place: one engine root for the process, and the
// engine started afresh over a language's voice and stopped again.
#ifndef TTS_TOOLS_TESTS_PLUGIN_ROOT_H
#define TTS_TOOLS_TESTS_PLUGIN_ROOT_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>

#include "kq/testing.h"
#include "tts/tts_engine.h"
#include "tts_plugin.h"

namespace plugin_root {

// The engine reads $TTSZNT_ROOT once: one root for the process (removed at exit), each language's
// voice placed in it.
inline const kq::testing::TempDir& Root() {
  static const kq::testing::TempDir root;
  static const bool set = setenv("TTSZNT_ROOT", root.path().c_str(), 1) == 0;
  (void)set;
  return root;
}

// The plug-in's state reset, the voice placed by `place` under the root's card and the engine
// started with `callback`.
inline ::testing::AssertionResult StartEngine(const std::function<bool(const std::string&)>& place,
                                              android::synthDoneCB_t* callback,
                                              std::unique_ptr<android::TtsEngine>* engine) {
  android::ResetPluginState();
  if (!place(Root().path() + "/mnt/sdcard/ZNT"))
    return ::testing::AssertionFailure() << "the voice could not be placed";
  engine->reset(getTtsEngine());
  if ((*engine)->init(callback, nullptr) != android::TTS_SUCCESS)
    return ::testing::AssertionFailure() << "the engine did not start";
  return ::testing::AssertionSuccess();
}

// The engine shut down (when it was made) and the plug-in's state reset.
inline void StopEngine(std::unique_ptr<android::TtsEngine>* engine) {
  if (*engine) (*engine)->shutdown();
  android::ResetPluginState();
}

}  // namespace plugin_root

#endif  // TTS_TOOLS_TESTS_PLUGIN_ROOT_H
