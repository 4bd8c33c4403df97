// libzemrajni: module state shared by the natives, the binding and the Java callbacks.
//
// The game library is bound at run time (dlopen/dlsym); its entry points and the callback
// table have the types the game library declares in JNILink.h.
#pragma once

#include <jni.h>
#include <limits.h>
#include <stdio.h>

#include "JNILink.h"

// Entry points bound by name, in binding order (JNILink_initCallbacks is bound separately by
// initializeCallbacks).
// clang-format off
#define ZEMRA_LINK_ENTRIES(X) \
  X(pointerPressed) \
  X(pointerDragged) \
  X(pointerReleased) \
  X(tickAndDraw) \
  X(reportAccelerometerPosition) \
  X(reportGyroscopeRotation) \
  X(reportOrientationAttitude) \
  X(keyPressed) \
  X(keyReleased) \
  X(init) \
  X(destroy) \
  X(initFileFixes) \
  X(initStoreDirPath) \
  X(initResFileName) \
  X(initSDCardResPath) \
  X(initGLAttributes) \
  X(requestAudioData) \
  X(systemEvent) \
  X(setAdOffsets) \
  X(setHeightAdjust) \
  X(setJavaGeneratedConstants) \
  X(jr89w3fs) \
  X(javaToNativeFacebook)
// clang-format on

// One pointer per entry point, named like it; null until bound.
struct ZemraLink {
#define ZEMRA_LINK_SLOT(name) decltype(&::JNILink_##name) JNILink_##name = nullptr;
  ZEMRA_LINK_ENTRIES(ZEMRA_LINK_SLOT)
#undef ZEMRA_LINK_SLOT
  decltype(&::JNILink_initCallbacks) JNILink_initCallbacks = nullptr;
};

constexpr jint kZemraJniVersion = 0x10004;  // JNI 1.4
constexpr jint kZemraLinkFailed = -505;
constexpr char kZemraLogTag[] = "ZemraGame";
// Path bytes plus the terminating zero: any path the system accepts.
constexpr int kZemraPathCapacity = PATH_MAX;

extern JavaVM* jVM;
extern void* libdl;
extern ZemraLink g_link;
extern int ZEMRAJNI_DEBUG;

// Debug lines (only while ZEMRAJNI_DEBUG is set).
void ZemraInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ZemraError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Binds JNILink_initCallbacks, hands over the sixteen callbacks and looks up the Java callback
// class and its static methods. 0, or -505.
int initializeCallbacks();
// Forgets the callback class and the audio array (JNI_OnLoad).
void ZemraResetCallbacks();

// The marker search over a read stream: the offset of the first occurrence of the marker within
// the first kZemraMarkerWindow bytes, or -1 (length outside 1..kZemraMarkerMax, not found, end of
// the stream).
constexpr int kZemraMarkerMax = 101;
constexpr long kZemraMarkerWindow = 4000000;
long ZemraFindMarker(FILE* stream, const signed char* marker, int length);
