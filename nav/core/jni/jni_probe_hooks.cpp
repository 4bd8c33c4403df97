// Probe hooks around the object-list natives and the `add` native that reads their two slots.
#include <jni.h>

#include "jni_util.h"
#include "kq/export.h"

namespace {
// Written by the object-list natives: after the facade call (start) and after the conversion.
jint m_lProbeStart = 0;
jint m_lProbeConvert = 0;
}  // namespace

extern "C" {

KQ_EXPORT void function1(void) {}

KQ_EXPORT int function2(const char* /*label*/) { return 0; }

// Kept for the library's export list; it has no caller.
KQ_EXPORT void DrawLineObject(void* /*objects*/, int /*count*/) {}

KQ_EXPORT jlong Java_com_quillfen_jvq_Kartova_add(JNIEnv*, jclass, jint a, jint b) {
  return a == 0 && b == 0 ? static_cast<jlong>(m_lProbeStart) : static_cast<jlong>(m_lProbeConvert);
}

}  // extern "C"

namespace kqnav::jni {

void ProbeCallHook() { function1(); }

void ProbeRecordStart(const char* label) { m_lProbeStart = function2(label); }

void ProbeRecordConvert(const char* label) { m_lProbeConvert = function2(label); }

}  // namespace kqnav::jni
