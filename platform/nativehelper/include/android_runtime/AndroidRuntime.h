// Stand-in for the platform runtime's native-method registration: the one call the
// deliverables make of it.
#pragma once

#include <jni.h>

namespace android {

class AndroidRuntime {
 public:
  // Registers the methods on the named class: 0, or -1 when the class is missing or the
  // registration fails (the pending Java exception is cleared).
  static int registerNativeMethods(JNIEnv* env, const char* className,
                                   const JNINativeMethod* methods, int count);
};

}  // namespace android
