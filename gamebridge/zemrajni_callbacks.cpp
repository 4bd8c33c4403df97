// The sixteen C functions the game library calls; each calls one static method of
// com.zemra.android.ZemraJNICallback.
#include <dlfcn.h>
#include <stdarg.h>
#include <string.h>

#include "zemrajni.h"

namespace {

// FindClass wants slashes between the package parts, not dots.
constexpr char kCallbackClass[] = "com/zemra/android/ZemraJNICallback";
constexpr int kLogTextMax = 256;  // bytes of a game text printed in a debug line

// Kept as global references: they outlive the native call that made them.
jclass callbackClass = nullptr;
// The array of the latest writeAudioData call; the next call that gets an array releases it.
jbyteArray audioData = nullptr;

// Usable only while callbackClass is set: that global reference keeps the class loaded, and the
// IDs are valid no longer than the class.
jmethodID javaAdEventCallbackID, javaSoundEventCallbackID, javaVibrationEventCallbackID,
    initAudioPlaybackCallbackID, writeAudioDataCallbackID, destroyCallbackID,
    queueDestroyCallbackID, getAudioDataArrayCallbackID, moreGamesCallbackID,
    platformRequestCallbackID, movieEventCallbackID, facebookEventCallbackID, vxkEventCallbackID,
    oemAudioIsPlayingCallbackID, mp3EventCallbackID, screenlockAcquireCallbackID,
    screenlockReleaseCallbackID;

// Lookup order of the static methods.
const struct {
  // Where initializeCallbacks stores the ID it finds. The signature next to it must match the
  // arguments the callback passes through CallVoid or CallInt, because variable arguments are not
  // checked by the compiler.
  jmethodID* id;
  const char* name;
  const char* signature;
} kMethods[] = {
    {&javaAdEventCallbackID, "adEvent", "(I)V"},
    {&javaSoundEventCallbackID, "soundEvent", "(I)V"},
    {&javaVibrationEventCallbackID, "vibrationEvent", "(II)V"},
    {&initAudioPlaybackCallbackID, "initAudioPlayback", "(III)V"},
    {&writeAudioDataCallbackID, "writeAudioData", "([BI)V"},
    {&destroyCallbackID, "destroy", "()V"},
    {&queueDestroyCallbackID, "queueDestroy", "()V"},
    {&getAudioDataArrayCallbackID, "getAudioDataArray", "(I)[B"},
    {&moreGamesCallbackID, "moreGames", "()V"},
    {&platformRequestCallbackID, "platformRequest", "([B)V"},
    {&movieEventCallbackID, "movieEvent", "(I[B)I"},
    {&facebookEventCallbackID, "facebookEvent", "(I[B)V"},
    {&vxkEventCallbackID, "vxkEvent", "(II[B)V"},
    {&oemAudioIsPlayingCallbackID, "oemAudioIsPlaying", "()I"},
    {&mp3EventCallbackID, "mp3Event", "(II[B)V"},
    {&screenlockAcquireCallbackID, "screenlockAcquire", "()V"},
    {&screenlockReleaseCallbackID, "screenlockRelease", "()V"},
};

// The environment of the calling thread, or null (thread not attached, bridge not linked).
JNIEnv* CallbackEnv() {
  // callbackClass is set only when the class was found, so this one test covers the IDs too. The
  // environment belongs to a thread and is asked for on each call. GetEnv does not attach a
  // thread, so a call from an unattached one is dropped.
  if (jVM == nullptr || callbackClass == nullptr) return nullptr;
  void* env = nullptr;
  if (jVM->GetEnv(&env, kZemraJniVersion) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
}

// A Java exception thrown by a callback stays in Java: the game library cannot handle it.
void ClearException(JNIEnv* env) {
  // With an exception pending, most JNI functions must not be called, so it is cleared before the
  // callback goes on.
  if (env->ExceptionCheck()) env->ExceptionClear();
}

// A new array of `length` bytes, filled from `data` when it is not null; null when it cannot be
// made.
jbyteArray MakeArray(JNIEnv* env, const void* data, jsize length) {
  // A negative length is refused here, whereas zero makes an empty array, not null. With null data
  // and a positive length the array keeps the zeros Java gives it.
  if (length < 0) return nullptr;
  jbyteArray array = env->NewByteArray(length);
  if (array == nullptr) {
    // A failed NewByteArray leaves an OutOfMemoryError pending.
    ClearException(env);
    return nullptr;
  }
  if (data != nullptr && length > 0) {
    env->SetByteArrayRegion(array, 0, length, static_cast<const jbyte*>(data));
  }
  return array;
}

// The text's bytes without its zero; null for a null or empty text.
jbyteArray MakeTextArray(JNIEnv* env, const char* text) {
  // Java cannot tell a null text from an empty one: both arrive as null.
  if (text == nullptr || text[0] == '\0') return nullptr;
  size_t n = strlen(text);
  // A larger size would not fit in jsize and could turn negative in the cast.
  if (n > INT32_MAX) return nullptr;
  return MakeArray(env, text, static_cast<jsize>(n));
}

// Forwards its arguments through the va_list form of the JNI call. `env` must come from
// CallbackEnv, which also ensures that callbackClass is set, and the arguments must fit the
// method's signature in kMethods.
void CallVoid(JNIEnv* env, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  env->CallStaticVoidMethodV(callbackClass, method, args);
  va_end(args);
  ClearException(env);
}

jint CallInt(JNIEnv* env, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  jint result = env->CallStaticIntMethodV(callbackClass, method, args);
  va_end(args);
  // After an exception the returned value means nothing, so 0 is given instead.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return 0;
  }
  return result;
}

// Local references are otherwise freed only when the native method returns to Java. One such call
// can trigger many callbacks, so each array is dropped as soon as it has been used.
void DropLocal(JNIEnv* env, jobject ref) {
  if (ref != nullptr) env->DeleteLocalRef(ref);
}

const char* NullText(const void* p) { return p != nullptr ? "not NULL" : "NULL"; }

// The pattern of the simple callbacks: without an environment the Java call is skipped, and the
// game gets no sign of it.
void javaVibrationEvent(int a, int b) {
  ZemraInfo("Entering callback ZemraJNI.javaVibrationEvent()");
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, javaVibrationEventCallbackID, a, b);
  ZemraInfo("Exiting callback ZemraJNI.javaVibrationEvent()");
}

void initAudioPlayback(int a, int b, int c) {
  ZemraInfo("Entering callback ZemraJNI.initAudioPlayback()");
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, initAudioPlaybackCallbackID, a, b, c);
  ZemraInfo("Exiting callback ZemraJNI.initAudioPlayback()");
}

// Java supplies the buffer: getAudioDataArray is asked for an array, the samples are copied into
// it, and the same array goes back through writeAudioData with the number of bytes to use. Unlike
// the other callbacks, it logs no entry or exit.
void writeAudioData(const char* data, int length) {
  JNIEnv* env = CallbackEnv();
  if (env == nullptr) return;
  jobject array = env->CallStaticObjectMethod(callbackClass, getAudioDataArrayCallbackID, length);
  // Must come before the null test: a throwing method gives null, and the exception would
  // otherwise stay pending on the early return.
  ClearException(env);
  if (array == nullptr) {
    ZemraInfo("Could not create a byte array for audio data. (low on heap?)");
    return;
  }
  if (audioData != nullptr) env->DeleteGlobalRef(audioData);
  audioData = static_cast<jbyteArray>(env->NewGlobalRef(array));
  env->DeleteLocalRef(array);
  // Never more than the array Java gave holds.
  jsize count = length < 0 ? 0 : length;
  jsize capacity = env->GetArrayLength(audioData);
  // With 4096 bytes offered and an array of 2048, count becomes 2048 and the rest is left out.
  // SetByteArrayRegion would throw on a range beyond the array.
  if (count > capacity) count = capacity;
  if (data != nullptr && count > 0) {
    env->SetByteArrayRegion(audioData, 0, count, reinterpret_cast<const jbyte*>(data));
  }
  // Java is called even when nothing was copied. With null data the array keeps its earlier
  // contents, although count may be above zero.
  CallVoid(env, writeAudioDataCallbackID, audioData, count);
}

void javaSoundEvent(int id) {
  ZemraInfo("Entering callback ZemraJNI.javaSoundEvent(%d)", id);
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, javaSoundEventCallbackID, id);
  ZemraInfo("Exiting callback ZemraJNI.javaSoundEvent(%d)", id);
}

// Calls the Java method named destroy; queueDestroy below is a separate method with its own ID.
void nativeDestroyed() {
  ZemraInfo("Entering callback ZemraJNI.nativeDestroyed()");
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, destroyCallbackID);
  ZemraInfo("Exiting callback ZemraJNI.nativeDestroyed()");
}

void queueDestroy() {
  ZemraInfo("Entering callback ZemraJNI.queueDestroy()");
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, queueDestroyCallbackID);
  ZemraInfo("Exiting callback ZemraJNI.queueDestroy()");
}

void javaAdEvent(int a) {
  ZemraInfo("Entering callback ZemraJNI.javaAdEvent(%d)", a);
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, javaAdEventCallbackID, a);
  ZemraInfo("Exiting callback ZemraJNI.javaAdEvent(%d)", a);
}

void moreGames() {
  ZemraInfo("Entering callback ZemraJNI.moreGames");
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, moreGamesCallbackID);
  ZemraInfo("Exiting callback ZemraJNI.moreGames");
}

void platformRequest(const char* text, int length) {
  // The text is printed with a precision, so it needs no terminating zero: a length of 300 shows
  // at most 256 bytes, and -1 shows none.
  int shown =
      text == nullptr ? 0 : (length < 0 ? 0 : (length < kLogTextMax ? length : kLogTextMax));
  ZemraInfo("Entering callback ZemraJNI.platformRequest(%.*s, %d)", shown,
            text != nullptr ? text : "", length);
  JNIEnv* env = CallbackEnv();
  if (env == nullptr) return;
  jbyteArray array = MakeArray(env, text, length);
  // A negative length ends here too, not only a lack of memory. A length of 0 gives an empty array
  // and still reaches Java.
  if (array == nullptr) {
    ZemraInfo("Could not create a byte array for platformRequest. (low on heap?)");
    return;
  }
  CallVoid(env, platformRequestCallbackID, array);
  DropLocal(env, array);
  ZemraInfo("Exiting callback ZemraJNI.platformRequest()");
}

int movieEvent(int type, const void* data, int length) {
  // Type 1 carries the movie path as UTF-8 and its length in bytes.
  // Type 5 comes every frame while a movie plays: it is never logged.
  bool log = type != 5;
  if (log) {
    ZemraInfo("Entering callback ZemraJNI.movieEvent(%d, %s, %d)", type, NullText(data), length);
  }
  JNIEnv* env = CallbackEnv();
  if (env == nullptr) return 0;
  // Zero length is passed to Java as null, not as an empty array. A negative length or a failed
  // allocation also gives null, and the call is made all the same.
  jbyteArray array = length != 0 ? MakeArray(env, data, length) : nullptr;
  jint result = CallInt(env, movieEventCallbackID, type, array);
  DropLocal(env, array);
  if (log) ZemraInfo("Exiting callback ZemraJNI.movieEvent() = %d", result);
  return result;
}

void facebookJavaEvent(int a, const char* text) {
  ZemraInfo("Entering callback ZemraJNI.facebookJavaEvent(%d, %s)", a, NullText(text));
  if (JNIEnv* env = CallbackEnv()) {
    // The array may be null, for a null or empty text or a failed allocation; Java is still called
    // with the code.
    jbyteArray array = MakeTextArray(env, text);
    CallVoid(env, facebookEventCallbackID, a, array);
    DropLocal(env, array);
  }
  ZemraInfo("Exiting callback ZemraJNI.facebookJavaEvent()");
}

void vxkEvent(int a, int b, const char* data) {
  ZemraInfo("Entering callback ZemraJNI.vxkEvent(%d, %d, %s)", a, b, NullText(data));
  if (JNIEnv* env = CallbackEnv()) {
    // Event 3 carries b bytes of binary data; the others a text.
    jbyteArray array = nullptr;
    // With a = 3 and b = 10, ten bytes are copied, zeros included; strlen would stop at the first
    // zero. For another event, the text "ok" gives two bytes whatever b is, and b only travels
    // along as a number.
    if (a == 3) {
      if (b > 0) array = MakeArray(env, data, b);
    } else {
      array = MakeTextArray(env, data);
    }
    CallVoid(env, vxkEventCallbackID, a, b, array);
    DropLocal(env, array);
  }
  ZemraInfo("Exiting callback ZemraJNI.vxkEvent()");
}

int audioIsPlaying() {
  ZemraInfo("Entering callback ZemraJNI.audioIsPlaying()");
  JNIEnv* env = CallbackEnv();
  // Without an environment the answer is 0, the same as when the Java method throws.
  jint result = env != nullptr ? CallInt(env, oemAudioIsPlayingCallbackID) : 0;
  ZemraInfo("Exiting callback ZemraJNI.audioIsPlaying() = %d", result);
  return result;
}

void mp3Event(int a, int b, const char* text) {
  ZemraInfo("Entering callback ZemraJNI.mp3Event(%d, %d, %s)", a, b, NullText(text));
  if (JNIEnv* env = CallbackEnv()) {
    jbyteArray array = MakeTextArray(env, text);
    CallVoid(env, mp3EventCallbackID, a, b, array);
    DropLocal(env, array);
  }
  ZemraInfo("Exiting callback ZemraJNI.mp3Event()");
}

void screenlockAcquire() {
  ZemraInfo("Entering callback ZemraJNI.screenlockAcquire");
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, screenlockAcquireCallbackID);
  ZemraInfo("Exiting callback ZemraJNI.screenlockAcquire()");
}

void screenlockRelease() {
  ZemraInfo("Entering callback ZemraJNI.screenlockRelease");
  if (JNIEnv* env = CallbackEnv()) CallVoid(env, screenlockReleaseCallbackID);
  ZemraInfo("Exiting callback ZemraJNI.screenlockRelease()");
}

}  // namespace

// From here on CallbackEnv returns null, so the callbacks do nothing until initializeCallbacks
// succeeds. The method IDs can keep their old values, as they are not used without the class.
void ZemraResetCallbacks() {
  // Called from JNI_OnLoad: references of an earlier VM are not valid in this one.
  callbackClass = nullptr;
  audioData = nullptr;
}

// Needs libdl to be the open game library and jVM to be set. The game receives its callbacks
// before the Java side is looked up, so a later failure leaves them registered. On the first run
// they do nothing until callbackClass is set.
int initializeCallbacks() {
  void* symbol = dlsym(libdl, "JNILink_initCallbacks");
  if (symbol == nullptr) return kZemraLinkFailed;
  g_link.JNILink_initCallbacks = reinterpret_cast<decltype(g_link.JNILink_initCallbacks)>(symbol);
  const char* error = dlerror();
  ZemraError("Successfully linked: %s: %.200s", "JNILink_initCallbacks",
             error != nullptr ? error : "");
  // The order is fixed by the game's parameter list and differs from that of kMethods. Several
  // callbacks have the same type, so the compiler would not notice two being swapped.
  g_link.JNILink_initCallbacks(javaVibrationEvent, initAudioPlayback, writeAudioData,
                               javaSoundEvent, nativeDestroyed, queueDestroy, javaAdEvent,
                               moreGames, platformRequest, movieEvent, facebookJavaEvent, vxkEvent,
                               audioIsPlaying, mp3Event, screenlockAcquire, screenlockRelease);

  void* envp = nullptr;
  // Fails on a thread that is not attached to the VM.
  if (jVM == nullptr || jVM->GetEnv(&envp, kZemraJniVersion) != JNI_OK) return kZemraLinkFailed;
  JNIEnv* env = static_cast<JNIEnv*>(envp);
  // The class is searched through the loader of the calling Java code. On a thread attached from
  // native code, Android would use the system loader, which does not know the application's
  // classes.
  jclass cls = env->FindClass(kCallbackClass);
  if (cls == nullptr) {
    env->ExceptionClear();
    ZemraInfo("Class com.zemra.android.ZemraJNICallback missing!!!");
    return kZemraLinkFailed;
  }
  // Frees the reference of an earlier successful run, so that repeated linking does not pile up
  // global references.
  if (callbackClass != nullptr) env->DeleteGlobalRef(callbackClass);
  // FindClass gives a local reference that ends with the native call, but later callbacks need the
  // class.
  callbackClass = static_cast<jclass>(env->NewGlobalRef(cls));
  env->DeleteLocalRef(cls);
  for (const auto& m : kMethods) {
    *m.id = env->GetStaticMethodID(callbackClass, m.name, m.signature);
    if (*m.id == nullptr) {
      // A failed lookup leaves a NoSuchMethodError pending, which has to go before further JNI
      // calls.
      env->ExceptionClear();
      // Callbacks stay silent until a complete lookup.
      env->DeleteGlobalRef(callbackClass);
      // IDs found earlier in the loop stay stored, but the null class keeps every callback from
      // using them.
      callbackClass = nullptr;
      return kZemraLinkFailed;
    }
    ZemraError("Successfully found static method ID: %s", m.name);
  }
  return 0;
}
