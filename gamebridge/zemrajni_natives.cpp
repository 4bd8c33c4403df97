// The natives of com.zemra.android.ZemraJNI that forward to the game library.
#include <string.h>
#include <unistd.h>

#include <string>
#include <type_traits>
#include <vector>

#include "kq/export.h"
#include "zemrajni.h"

namespace {

// Turns calls from Java into calls through g_link, first copying byte arrays into native buffers.
// TakeBytes and TakeText make zero-terminated copies, and Forward calls the entry point or gives 0
// when its pointer is null, so initJNILink has to succeed before the calls reach the game. The
// copies belong to the native that made them and go when it returns, so the library may not rely
// on such a pointer after the call. setFBAppIDs works the other way: the library fills buffers
// that are copied out to Java.
constexpr int kSystemEventDestroy = 3;
constexpr int kFbIdBytes = 65;

// Calls a bound entry point; an unbound one does nothing. Entry points without a result give 0.
template <class Fn, class... Args>
jint Forward(Fn fn, Args... args) {
  // A caller can't tell this 0 from a 0 the library returned: tickAndDraw gives 0 in both cases.
  if (fn == nullptr) return 0;
  // The branch is chosen at compile time, because a void result can't be cast to jint. Arguments
  // are taken by value, so a char array such as ids[0] arrives as a char pointer.
  if constexpr (std::is_void_v<std::invoke_result_t<Fn, Args...>>) {
    fn(args...);
    return 0;
  } else {
    return static_cast<jint>(fn(args...));
  }
}

// The first `length` bytes of a Java array, zero-terminated; false for a null array or a length
// that is negative or beyond the array.
bool TakeBytes(JNIEnv* env, jbyteArray array, jint length, std::vector<char>* out) {
  // The length is tested before the copy since GetByteArrayRegion throws a Java exception when the
  // range passes the end of the array. On false, *out keeps its old content, so callers must not
  // use it.
  if (array == nullptr || length < 0 || length > env->GetArrayLength(array)) return false;
  // One byte more than asked for, all zero: a length of 5 gives 6 bytes, of which the copy below
  // fills the first 5 and the last stays as the terminator. A length of 0 gives an empty string.
  out->assign(static_cast<size_t>(length) + 1, 0);
  env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(out->data()));
  return true;
}

// The whole array as a zero-terminated text; empty for null.
std::vector<char> TakeText(JNIEnv* env, jbyteArray array) {
  // Starts as a lone terminator, so data() points to a valid empty string even when the array is
  // null.
  std::vector<char> text(1, 0);
  if (array != nullptr) TakeBytes(env, array, env->GetArrayLength(array), &text);
  return text;
}

// The int field of a java.io.FileDescriptor: "descriptor" on Android, "fd" on OpenJDK.
bool ReadDescriptor(JNIEnv* env, jobject fileDescriptor, int* out) {
  if (fileDescriptor == nullptr) return false;
  jclass cls = env->FindClass("java/io/FileDescriptor");
  if (cls == nullptr) {
    // A failed lookup leaves a Java exception pending, and most JNI functions may not be called
    // until it is cleared.
    env->ExceptionClear();
    return false;
  }
  jfieldID field = env->GetFieldID(cls, "descriptor", "I");
  if (field == nullptr) {
    // Clearing the NoSuchFieldError of the first lookup is what allows the second one under the
    // other name.
    env->ExceptionClear();
    field = env->GetFieldID(cls, "fd", "I");
    if (field == nullptr) env->ExceptionClear();
  }
  // The field ID is not a reference and outlives this one: it stays valid as long as the class is
  // loaded, which the object itself ensures.
  env->DeleteLocalRef(cls);
  if (field == nullptr) return false;
  *out = env->GetIntField(fileDescriptor, field);
  return true;
}

}  // namespace

extern "C" {

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_initResPaths(JNIEnv* env, jobject, jbyteArray sdPath,
                                                            jint sdLength, jbyteArray storeDir,
                                                            jint storeLength, jbyteArray fileName,
                                                            jint nameLength) {
  ZemraInfo("Entering ZemraJNI.initSDCardResPath()");
  std::vector<char> bytes;
  // Each path stands alone: a null array or a bad length skips its own call and the others still
  // run. `bytes` is reused for all three, so the pointer given to one call no longer holds that
  // text once the next copy is made.
  if (TakeBytes(env, storeDir, storeLength, &bytes)) {
    Forward(g_link.JNILink_initStoreDirPath, bytes.data(), storeLength);
  }
  // An empty SD path is skipped, while an empty store directory or file name is passed on as an
  // empty string with length 0.
  if (sdLength > 0 && TakeBytes(env, sdPath, sdLength, &bytes)) {
    Forward(g_link.JNILink_initSDCardResPath, bytes.data(), sdLength);
  }
  if (TakeBytes(env, fileName, nameLength, &bytes)) {
    Forward(g_link.JNILink_initResFileName, bytes.data(), nameLength);
  }
  ZemraInfo("Exiting ZemraJNI.initSDCardResPath()");
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_initResFile(JNIEnv* env, jobject,
                                                           jobject fileDescriptor,
                                                           jbyteArray marker, jint markerLength,
                                                           jint resourceLength) {
  ZemraInfo("Entering ZemraJNI.initResFile()");
  std::vector<char> markerBytes;
  if (!TakeBytes(env, marker, markerLength, &markerBytes)) return -1;
  int descriptor = -1;
  if (!ReadDescriptor(env, fileDescriptor, &descriptor)) return -1;
  // fclose also closes the descriptor under the stream. Working on a duplicate keeps the one owned
  // by the Java object open. Both share one file position, so reading through the stream can move
  // the original's too.
  int copy = dup(descriptor);
  if (copy < 0) return -1;
  FILE* stream = fdopen(copy, "r");
  if (stream == nullptr) {
    // Without a stream nothing owns the duplicate yet, so it has to be closed by hand here; after
    // a successful fdopen, fclose does it.
    close(copy);
    return -1;
  }
  ZemraInfo("Valid descriptor found.");
  long offset = ZemraFindMarker(stream, reinterpret_cast<const signed char*>(markerBytes.data()),
                                markerLength);
  fclose(stream);  // closes the duplicate only
  if (offset < 0) return -1;
  // Passes on the original descriptor, as the duplicate is closed by now. A negative offset has
  // returned above, so the library is not told of a file whose search failed.
  Forward(g_link.JNILink_initFileFixes, resourceLength, descriptor, static_cast<int>(offset));
  ZemraInfo("Exiting ZemraJNI.initResFile()");
  return static_cast<jint>(offset);
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_initNativeLibrary(
    JNIEnv* env, jobject, jint width, jint height, jint period, jbyteArray locale,
    jbyteArray language, jbyteArray deviceId, jbyteArray major, jbyteArray minor, jbyteArray micro,
    jbyteArray platform) {
  ZemraInfo("Entering ZemraJNI.initNativeLibrary(%d, %d, %d, [...])", width, height, period);
  // The array keeps all seven copies alive until the library's init has returned. Their order here
  // must match the indexes below: texts[0] is the locale, texts[6] the platform. Null arrays
  // arrive as empty strings, not as null pointers.
  std::vector<char> texts[] = {
      TakeText(env, locale), TakeText(env, language), TakeText(env, deviceId), TakeText(env, major),
      TakeText(env, minor),  TakeText(env, micro),    TakeText(env, platform)};
  jint result =
      Forward(g_link.JNILink_init, width, height, period, texts[0].data(), texts[1].data(),
              texts[2].data(), texts[3].data(), texts[4].data(), texts[5].data(), texts[6].data());
  ZemraInfo("Exiting ZemraJNI.initNativeLibrary()");
  return result;
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_systemEvent(JNIEnv*, jobject, jint type) {
  ZemraInfo("Entering ZemraJNI.systemEvent(%d)", type);
  // This type goes to the library's destroy entry in place of systemEvent, not in addition to it.
  // g_link stays bound afterwards, so later natives still call into the library.
  if (type == kSystemEventDestroy) {
    Forward(g_link.JNILink_destroy);
  } else {
    Forward(g_link.JNILink_systemEvent, type);
  }
  ZemraInfo("Exiting ZemraJNI.systemEvent()");
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_tickAndDraw(JNIEnv*, jobject, jint ms) {
  return Forward(g_link.JNILink_tickAndDraw, ms);
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_pointerPressed(JNIEnv*, jobject, jint x, jint y) {
  return Forward(g_link.JNILink_pointerPressed, x, y);
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_pointerReleased(JNIEnv*, jobject, jint x, jint y) {
  return Forward(g_link.JNILink_pointerReleased, x, y);
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_pointerDragged(JNIEnv*, jobject, jint x, jint y) {
  return Forward(g_link.JNILink_pointerDragged, x, y);
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_reportAccelerometerPosition(JNIEnv*, jobject, jint x,
                                                                           jint y, jint z) {
  return Forward(g_link.JNILink_reportAccelerometerPosition, x, y, z);
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_reportGyroscopeRotation(JNIEnv*, jobject, jint x,
                                                                       jint y, jint z) {
  return Forward(g_link.JNILink_reportGyroscopeRotation, x, y, z);
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_reportOrientationAttitude(JNIEnv*, jobject, jint a,
                                                                         jint b, jint c) {
  return Forward(g_link.JNILink_reportOrientationAttitude, a, b, c);
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_keyPressed(JNIEnv*, jobject, jint code) {
  ZemraInfo("Entering ZemraJNI.keyPressed(%d)", code);
  Forward(g_link.JNILink_keyPressed, code);
  ZemraInfo("Exiting ZemraJNI.keyPressed()");
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_keyReleased(JNIEnv*, jobject, jint code) {
  ZemraInfo("Entering ZemraJNI.keyReleased(%d)", code);
  Forward(g_link.JNILink_keyReleased, code);
  ZemraInfo("Exiting ZemraJNI.keyReleased()");
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_initGLAttributes(JNIEnv*, jobject, jint colour,
                                                                jint major, jint minor, jint depth,
                                                                jint stencil) {
  ZemraInfo("Entering ZemraJNI.initGLAttributes(%d, %d, %d, %d, %d)", colour, major, minor, depth,
            stencil);
  Forward(g_link.JNILink_initGLAttributes, colour, major, minor, depth, stencil);
  ZemraInfo("Exiting ZemraJNI.initGLAttributes()");
}

KQ_EXPORT jint Java_com_zemra_android_ZemraJNI_requestAudioData(JNIEnv*, jobject) {
  return Forward(g_link.JNILink_requestAudioData);
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_setAdOffsets(JNIEnv*, jobject, jint left, jint top,
                                                            jint right, jint bottom) {
  ZemraInfo("Entering ZemraJNI.setAdYOffset(%d, %d, %d, %d)", left, top, right, bottom);
  // Differences in 64 bits, kept in the int range.
  auto span = [](jint from, jint to) {
    long long d = static_cast<long long>(to) - from;
    if (d > INT32_MAX) d = INT32_MAX;
    if (d < INT32_MIN) d = INT32_MIN;
    return static_cast<int>(d);
  };
  // Four edges become two differences: left 10 and right 330 give 320. With from -2,000,000,000
  // and to 2,000,000,000 the difference of 4,000,000,000 does not fit an int and is cut to
  // 2,147,483,647; subtracting as int would overflow, which is undefined.
  Forward(g_link.JNILink_setAdOffsets, span(left, right), span(top, bottom));
  ZemraInfo("Exiting ZemraJNI.setAdYOffset()");
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_setJavaGeneratedConstants(
    JNIEnv*, jobject, jint ads, jint debug, jint lowEnd, jint atitc, jint keyboard,
    jint accelerometer, jint gyroscope, jint orientation) {
  ZemraInfo("Entering ZemraJNI.setJavaGeneratedConstants(%d, %d, %d, %d, %d)", ads, debug, lowEnd,
            atitc, keyboard);
  Forward(g_link.JNILink_setJavaGeneratedConstants, ads, debug, lowEnd, atitc, keyboard,
          accelerometer, gyroscope, orientation);
  ZemraInfo("Exiting ZemraJNI.setJavaGeneratedConstants()");
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_setFBAppIDs(JNIEnv* env, jobject, jbyteArray a,
                                                           jbyteArray b, jbyteArray c) {
  ZemraInfo("Entering ZemraJNI.setFBAppIDs()");
  // Zeroed first, so the arrays receive zeros if the entry point is unbound. No size is passed
  // along, so the library has to keep each text within kFbIdBytes, terminator included.
  char ids[3][kFbIdBytes] = {};
  Forward(g_link.JNILink_jr89w3fs, ids[0], ids[1], ids[2]);
  jbyteArray targets[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    if (targets[i] == nullptr) continue;
    jsize n = env->GetArrayLength(targets[i]);
    // Copies the shorter of the two sizes: a 100-byte array gets 65 bytes and keeps its last 35,
    // and a 16-byte array gets the first 16, possibly without a terminator.
    if (n > kFbIdBytes) n = kFbIdBytes;
    env->SetByteArrayRegion(targets[i], 0, n, reinterpret_cast<const jbyte*>(ids[i]));
  }
  ZemraInfo("Exiting ZemraJNI.setFBAppIDs()");
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_javaToNativeFacebook(JNIEnv* env, jobject, jint a,
                                                                    jint b, jbyteArray text) {
  std::vector<char> bytes;
  // Keeps null apart from empty: null reaches the library as a null pointer, an empty array as an
  // empty string. TakeText alone would turn both into an empty string.
  bool present = text != nullptr;
  if (present) bytes = TakeText(env, text);
  ZemraInfo("Entering ZemraJNI.javaToNativeFacebook(%d, %d, %.256s)", a, b,
            present ? bytes.data() : "null");
  Forward(g_link.JNILink_javaToNativeFacebook, a, b, present ? bytes.data() : nullptr);
}

KQ_EXPORT void Java_com_zemra_android_ZemraJNI_setHeightAdjust(JNIEnv*, jobject, jint pixels) {
  ZemraInfo("Entering ZemraJNI.setHeightAdjust(%d)", pixels);
  Forward(g_link.JNILink_setHeightAdjust, pixels);
  ZemraInfo("Exiting ZemraJNI.setHeightAdjust()");
}

}  // extern "C"
