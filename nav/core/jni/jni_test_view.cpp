// Natives of com.quillfen.jvq.Kartova for the GL test view: the renderer callbacks of a spinning
// textured cube and the natives that do nothing.
#include <jni.h>

#include <vector>

#include "kq/export.h"
#include "test_view.h"

extern "C" {

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_nativeResize(JNIEnv*, jclass, jint, jint) {}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_nativeRender(JNIEnv*, jclass) {}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_nativeDone(JNIEnv*, jclass) {}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_nativePause(JNIEnv*, jclass) {}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_setTextureData(JNIEnv* env, jclass, jbyteArray pixels,
                                                            jint spare, jint width, jint height) {
  const jsize n = pixels != nullptr ? env->GetArrayLength(pixels) : 0;
  if (n < 1) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  env->GetByteArrayRegion(pixels, 0, n, reinterpret_cast<jbyte*>(bytes.data()));
  return kqnav::TestView_SetTexture(bytes.data(), bytes.size(), spare, width, height);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_onSurfaceCreated(JNIEnv*, jclass, jobject, jobject) {
  kqnav::TestView_SurfaceCreated();
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_onSurfaceChanged(JNIEnv*, jclass, jint width,
                                                              jint height) {
  kqnav::TestView_SurfaceChanged(width, height);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_onDrawFrame(JNIEnv*, jclass, jobject) {
  kqnav::TestView_DrawFrame();
}

}  // extern "C"
