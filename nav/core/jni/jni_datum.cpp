// Native of com.quillfen.jvq.Kartova for the GPS datum shift.
#include <jni.h>

#include "datum.h"
#include "jni_util.h"
#include "kq/export.h"

extern "C" {

// Coordinates and time pass through unsigned casts that keep all 32 bits, so -1 becomes 0xFFFFFFFF
// and converts back unchanged.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_wgtochina_1lb(JNIEnv* env, jclass, jint flag, jint lon,
                                                           jint lat, jint height, jint unused,
                                                           jint time, jintArray outLon,
                                                           jintArray outLat) {
  uint32_t x = 0, y = 0;
  const int32_t r = wgtochina_lb(flag, static_cast<uint32_t>(lon), static_cast<uint32_t>(lat),
                                 height, unused, static_cast<uint32_t>(time), &x, &y);
  // Both outputs are written whatever r is, so Java should check the returned value before using
  // them.
  kqnav::jni::WriteInt0(env, outLon, static_cast<jint>(x));
  kqnav::jni::WriteInt0(env, outLat, static_cast<jint>(y));
  return r;
}

}  // extern "C"
