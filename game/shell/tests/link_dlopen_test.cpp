// Loads the built libvaylogame.so the way the bridge does (dlopen, RTLD_NOW),
// binds every link entry by name and runs a start, frames and a shut-down.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "FakeJavaCallbacks.h"
#include "SamplePackFiles.h"
#include "kq/testing.h"

namespace {

// Resolves entry points of a shared library at run time and drives one full life cycle through the
// function pointers. The same handle serves the name check, the casts to typed pointers and the
// calls, so it must stay open until the pack has been released. Control runs from the pack's paths
// and the Java callbacks to init, five frames with a key press and an audio pull each, then
// destroy and dlclose.
const char* const kLinkNames[] = {
    "JNILink_pointerPressed",
    "JNILink_pointerDragged",
    "JNILink_pointerReleased",
    "JNILink_tickAndDraw",
    "JNILink_reportAccelerometerPosition",
    "JNILink_reportGyroscopeRotation",
    "JNILink_reportOrientationAttitude",
    "JNILink_keyPressed",
    "JNILink_keyReleased",
    "JNILink_init",
    "JNILink_destroy",
    "JNILink_initFileFixes",
    "JNILink_initStoreDirPath",
    "JNILink_initResFileName",
    "JNILink_initSDCardResPath",
    "JNILink_initGLAttributes",
    "JNILink_requestAudioData",
    "JNILink_systemEvent",
    "JNILink_setAdOffsets",
    "JNILink_setHeightAdjust",
    "JNILink_setJavaGeneratedConstants",
    "JNILink_jr89w3fs",
    "JNILink_javaToNativeFacebook",
    "JNILink_initCallbacks",
};

using InitCallbacksFn = void (*)(void (*)(int, int), void (*)(int, int, int),
                                 void (*)(const char*, int), void (*)(int), void (*)(), void (*)(),
                                 void (*)(int), void (*)(), void (*)(const char*, int),
                                 int (*)(int, const void*, int), void (*)(int, const char*),
                                 void (*)(int, int, const char*), int (*)(),
                                 void (*)(int, int, const char*), void (*)(), void (*)());
using InitFn = int (*)(int, int, int, const char*, const char*, const char*, const char*,
                       const char*, const char*, const char*);
using TickFn = int (*)(int);
using DestroyFn = int (*)();
using KeyFn = void (*)(int);
using AudioFn = void (*)();
using PathFn = void (*)(const char*, int);

TEST(LinkLibrary, BindsAll24NamesAndRunsFrames) {
  void* lib = dlopen(VAYLOGAME_LIBRARY_PATH, RTLD_NOW);
  ASSERT_NE(lib, nullptr) << dlerror();
  // EXPECT rather than ASSERT here, so one run reports each missing name instead of stopping at
  // the first.
  for (const char* name : kLinkNames) EXPECT_NE(dlsym(lib, name), nullptr) << name;
  EXPECT_EQ(sizeof kLinkNames / sizeof kLinkNames[0], 24u);
  // Internal names stay hidden.
  EXPECT_EQ(dlsym(lib, "initJavaCallbacks"), nullptr);
  EXPECT_EQ(dlsym(lib, "pApplet"), nullptr);

  auto initCallbacks = reinterpret_cast<InitCallbacksFn>(dlsym(lib, "JNILink_initCallbacks"));
  auto init = reinterpret_cast<InitFn>(dlsym(lib, "JNILink_init"));
  auto tick = reinterpret_cast<TickFn>(dlsym(lib, "JNILink_tickAndDraw"));
  auto destroy = reinterpret_cast<DestroyFn>(dlsym(lib, "JNILink_destroy"));
  auto keyPressed = reinterpret_cast<KeyFn>(dlsym(lib, "JNILink_keyPressed"));
  auto audio = reinterpret_cast<AudioFn>(dlsym(lib, "JNILink_requestAudioData"));
  auto storeDir = reinterpret_cast<PathFn>(dlsym(lib, "JNILink_initStoreDirPath"));
  auto resFileName = reinterpret_cast<PathFn>(dlsym(lib, "JNILink_initResFileName"));
  // A failed lookup leaves a null pointer, and the EXPECT loop above does not stop the test, so
  // this check must come before the first call.
  ASSERT_TRUE(initCallbacks && init && tick && destroy && keyPressed && audio && storeDir &&
              resFileName);
  // Held by pointer so that it can be released ahead of dlclose instead of at the end of the
  // scope. If an ASSERT below returns early, dlclose is skipped and the pack's destructor still
  // finds the library loaded.
  auto pack = std::make_unique<SamplePackFiles>(storeDir, resFileName);

  kq::testing::GlesContext gl(64, 64);
  ASSERT_TRUE(gl.ok()) << gl.error();
  FakeJavaCallbacks::Install(initCallbacks);
  // Destroying before any init answers -505, and the init that follows must still succeed.
  EXPECT_EQ(destroy(), -505);
  ASSERT_EQ(init(800, 480, 1024, "en", "English", "", "1", "0", "0", "4"), 0);
  for (int i = 0; i < 5; ++i) {
    keyPressed(30);
    EXPECT_EQ(tick(16), 0);
    audio();
  }
  // The frame clears to opaque black.
  std::vector<uint8_t> pixels = gl.ReadPixels();
  ASSERT_FALSE(pixels.empty());
  // Byte 3 is the alpha of the first RGBA pixel.
  EXPECT_EQ(pixels[3], 255);
  EXPECT_EQ(destroy(), 0);
  // The host asked for this shut-down, so the library must not call the Java destroy callback in
  // return.
  EXPECT_EQ(FakeJavaCallbacks::calls().destroys, 0);
  pack.reset();  // its paths go back to the library before it unloads
  dlclose(lib);
}

}  // namespace
