/*
 * Binds native methods to a Java class looked up by name, turning a failed lookup or registration
 * into -1 with no Java exception left pending.
 */
#include "android_runtime/AndroidRuntime.h"

namespace android {

int AndroidRuntime::registerNativeMethods(JNIEnv* env, const char* className,
                                          const JNINativeMethod* methods, int count) {
  jclass cls = env->FindClass(className);
  if (cls == nullptr) {
    env->ExceptionClear();
    return -1;
  }
  jint rc = env->RegisterNatives(cls, methods, count);
  env->DeleteLocalRef(cls);
  if (rc != JNI_OK) {
    env->ExceptionClear();
    return -1;
  }
  return 0;
}

}  // namespace android
