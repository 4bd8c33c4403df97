// Natives of the 3D view settings.
#include <jni.h>

#include "jvq_3d_api.h"
#include "kq/export.h"

extern "C" {
KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1Set3DMapInfo(JNIEnv*, jclass, jint a, jint b) {
  JVQ_Set3DMapInfo(a, b);
}
}
