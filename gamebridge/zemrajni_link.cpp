// JNI_OnLoad, loading the game library and binding its entry points.
#include <android/log.h>
#include <dlfcn.h>
#include <stdarg.h>
#include <string.h>

#include "kq/export.h"
#include "zemrajni.h"

// Loads the game library from a path given by Java and fills g_link with pointers to its entry
// points. JNI_OnLoad keeps the VM pointer and resets the callbacks; initJNILink later opens the
// library, binds the entries and sets up the callbacks, in that order, and a failed step skips the
// rest. The handle, g_link and the debug flag are plain globals, so initJNILink must finish before
// other threads use them.
JavaVM* jVM = nullptr;
void* libdl = nullptr;
ZemraLink g_link;
int ZEMRAJNI_DEBUG = 0;

void ZemraInfo(const char* format, ...) {
  if (!ZEMRAJNI_DEBUG) return;
  va_list args;
  va_start(args, format);
  __android_log_vprint(ANDROID_LOG_INFO, kZemraLogTag, format, args);
  va_end(args);
}

void ZemraError(const char* format, ...) {
  if (!ZEMRAJNI_DEBUG) return;
  va_list args;
  va_start(args, format);
  __android_log_vprint(ANDROID_LOG_ERROR, kZemraLogTag, format, args);
  va_end(args);
}

namespace {

const char* DlerrorText() {
  const char* text = dlerror();
  return text != nullptr ? text : "";
}

template <class Fn>
bool Bind(const char* name, Fn* slot) {
  void* symbol = dlsym(libdl, name);
  if (symbol == nullptr) return false;
  *slot = reinterpret_cast<Fn>(symbol);
  ZemraError("Successfully linked: %s: %.200s", name, DlerrorText());
  return true;
}

int LoadAndBind(const char* path) {
  // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails this dlopen and
  // not some later call into the game.
  libdl = dlopen(path, RTLD_NOW);
  if (libdl == nullptr) return kZemraLinkFailed;
#define ZEMRA_BIND(name) \
  if (!Bind("JNILink_" #name, &g_link.JNILink_##name)) return kZemraLinkFailed;
  ZEMRA_LINK_ENTRIES(ZEMRA_BIND)
#undef ZEMRA_BIND
  return 0;
}

}  // namespace

extern "C" KQ_EXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved) {
  ZEMRAJNI_DEBUG = 0;
  void* env = nullptr;
  if (vm == nullptr || vm->GetEnv(&env, kZemraJniVersion) != JNI_OK) return -1;
  jVM = vm;
  ZemraResetCallbacks();
  // The version returned tells the VM which JNI level this library needs; the -1 above makes the
  // VM refuse to load it.
  return kZemraJniVersion;
}

extern "C" KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_initJNILink(JNIEnv* env, jobject,
                                                                      jbyteArray path, jint length,
                                                                      jint debug) {
  ZEMRAJNI_DEBUG = debug;
  ZemraInfo("Initializing JNI link...");
  // The path keeps its terminating zero: at most PATH_MAX - 1 bytes, and no more than the array
  // holds.
  if (path == nullptr || length < 0 || length > kZemraPathCapacity - 1 ||
      length > env->GetArrayLength(path)) {
    return kZemraLinkFailed;
  }
  char buffer[kZemraPathCapacity] = {};
  env->GetByteArrayRegion(path, 0, length, reinterpret_cast<jbyte*>(buffer));

  // A new binding starts from nothing, so a failure leaves no pointer of an earlier library.
  g_link = ZemraLink();
  int result = LoadAndBind(buffer);
  if (result == 0) result = initializeCallbacks();
  if (result != 0) return result;

  // Reached after LoadAndBind has bound the whole entry list, so these calls go without the null
  // test that Forward makes.
  g_link.JNILink_setAdOffsets(0, 0);
  g_link.JNILink_setHeightAdjust(0);
  ZemraInfo("JNI link successful!");
  return 0;
}
