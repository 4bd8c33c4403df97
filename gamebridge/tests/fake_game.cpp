// Test stand-in for the game library: exports the 24 JNILink_ entry points, records each call as
// a line of text, and calls the bridge's callbacks when the Java test asks (class
// com.zemra.android.test.FakeGame). Built a second time without JNILink_setHeightAdjust.
#include <fcntl.h>
#include <jni.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "JNILink.h"
#include "kq/testing.h"

namespace {

// Grows by one line per recorded call until takeCalls empties it. No lock guards it, so recording
// and reading must not overlap on different threads.
std::string g_calls;

// The member order must equal the parameter order of JNILink_initCallbacks, because the struct is
// filled by position there, and the case numbers in fire follow it too. Several members share a
// type, so a swapped pair would still compile. The pointers are null until initCallbacks has run.
struct Callbacks {
  JNILinkVibrationFn vibration;
  JNILinkInitAudioFn initAudio;
  JNILinkWriteAudioFn writeAudio;
  JNILinkCodeFn soundEvent;
  JNILinkVoidFn destroy;
  JNILinkVoidFn queueDestroy;
  JNILinkCodeFn adEvent;
  JNILinkVoidFn moreGames;
  JNILinkPlatformRequestFn platformRequest;
  JNILinkMovieEventFn movieEvent;
  JNILinkFacebookEventFn facebookEvent;
  JNILinkCodeValueTextFn vxkEvent;
  JNILinkIntQueryFn audioIsPlaying;
  JNILinkCodeValueTextFn mp3Event;
  JNILinkVoidFn lockAcquire;
  JNILinkVoidFn lockRelease;
} g_cb;

// A call without arguments gets no trailing space: "destroy" stands alone on its line, while a key
// code of 5 gives "keyPressed 5".
void Record(const char* name, const std::string& args = "") {
  g_calls += name;
  if (!args.empty()) g_calls += " " + args;
  g_calls += "\n";
}

// Joins with single spaces and none at the ends: {3, -4} gives "3 -4".
std::string Ints(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += (s.empty() ? "" : " ") + std::to_string(v);
  return s;
}

// The length is written even when the pointer is null, so a null with length 5 gives "5 null". The
// bytes need no terminating zero, but with a non-null pointer the length must not be negative, as
// it is cast to size_t.
std::string Bytes(const char* bytes, int length) {
  return std::to_string(length) + " " +
         (bytes != nullptr ? std::string(bytes, static_cast<size_t>(length)) : "null");
}

// Holds a duplicate of the original standard error while it is redirected; -1 means there is
// nothing to restore.
int g_savedStderr = -1;
std::unique_ptr<kq::testing::GlesContext> g_gl;

}  // namespace

extern "C" {

// The texts must not be null, since they are appended to a std::string. The bars between them keep
// an empty text visible. The constant result lets a caller check that the value comes back
// unchanged.
int JNILink_init(int width, int height, int period, const char* locale, const char* language,
                 const char* deviceId, const char* major, const char* minor, const char* micro,
                 const char* platform) {
  Record("init", Ints({width, height, period}) + " " + locale + "|" + language + "|" + deviceId +
                     "|" + major + "|" + minor + "|" + micro + "|" + platform);
  return 7;
}
// The result depends on the argument, so one call checks both directions: 16 is recorded and 17
// comes back.
int JNILink_tickAndDraw(int ms) {
  Record("tickAndDraw", Ints({ms}));
  return ms + 1;
}
int JNILink_destroy(void) {
  Record("destroy");
  return 0;
}
void JNILink_systemEvent(int type) { Record("systemEvent", Ints({type})); }
void JNILink_keyPressed(int code) { Record("keyPressed", Ints({code})); }
void JNILink_keyReleased(int code) { Record("keyReleased", Ints({code})); }
void JNILink_pointerPressed(int x, int y) { Record("pointerPressed", Ints({x, y})); }
void JNILink_pointerDragged(int x, int y) { Record("pointerDragged", Ints({x, y})); }
void JNILink_pointerReleased(int x, int y) { Record("pointerReleased", Ints({x, y})); }
void JNILink_reportAccelerometerPosition(int x, int y, int z) {
  Record("reportAccelerometerPosition", Ints({x, y, z}));
}
void JNILink_reportGyroscopeRotation(int x, int y, int z) {
  Record("reportGyroscopeRotation", Ints({x, y, z}));
}
void JNILink_reportOrientationAttitude(int a, int b, int c) {
  Record("reportOrientationAttitude", Ints({a, b, c}));
}
void JNILink_requestAudioData(void) { Record("requestAudioData"); }
void JNILink_initGLAttributes(int colour, int major, int minor, int depth, int stencil) {
  Record("initGLAttributes", Ints({colour, major, minor, depth, stencil}));
}
void JNILink_setJavaGeneratedConstants(int a, int b, int c, int d, int e, int f, int g, int h) {
  Record("setJavaGeneratedConstants", Ints({a, b, c, d, e, f, g, h}));
}
void JNILink_setAdOffsets(int x, int y) { Record("setAdOffsets", Ints({x, y})); }
#ifndef FAKE_GAME_LACKS_NAME
// In the build without it, dlsym finds no such name, although the nineteen entries before it in
// ZEMRA_LINK_ENTRIES still resolve.
void JNILink_setHeightAdjust(int pixels) { Record("setHeightAdjust", Ints({pixels})); }
#endif
void JNILink_initFileFixes(int length, int descriptor, int offset) {
  Record("initFileFixes", Ints({length, descriptor, offset}));
}
void JNILink_initStoreDirPath(const char* bytes, int length) {
  Record("initStoreDirPath", Bytes(bytes, length));
}
void JNILink_initResFileName(const char* bytes, int length) {
  Record("initResFileName", Bytes(bytes, length));
}
void JNILink_initSDCardResPath(const char* bytes, int length) {
  Record("initSDCardResPath", Bytes(bytes, length));
}
void JNILink_initCallbacks(JNILinkVibrationFn a, JNILinkInitAudioFn b, JNILinkWriteAudioFn c,
                           JNILinkCodeFn d, JNILinkVoidFn e, JNILinkVoidFn f, JNILinkCodeFn g,
                           JNILinkVoidFn h, JNILinkPlatformRequestFn i, JNILinkMovieEventFn j,
                           JNILinkFacebookEventFn k, JNILinkCodeValueTextFn l, JNILinkIntQueryFn m,
                           JNILinkCodeValueTextFn n, JNILinkVoidFn o, JNILinkVoidFn p) {
  // Filled by position; a later call replaces the whole table.
  g_cb = Callbacks{a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p};
  Record("initCallbacks");
}
// Each buffer must have room for 65 bytes. No terminating zero is written, so the caller has to
// limit its own reading.
void JNILink_jr89w3fs(char* a, char* b, char* c) {
  // Marks the buffers so the test sees how much the bridge copies back.
  memset(a, 'a', 65);
  memset(b, 'b', 65);
  memset(c, 'c', 65);
  Record("jr89w3fs");
}
void JNILink_javaToNativeFacebook(int a, int b, const char* text) {
  Record("javaToNativeFacebook", Ints({a, b}) + " " + (text != nullptr ? text : "null"));
}

// ---- Natives of com.zemra.android.test.FakeGame ----

JNIEXPORT jstring JNICALL Java_com_zemra_android_test_FakeGame_takeCalls(JNIEnv* env, jclass) {
  // Reading also empties the record, so each call returns just what was recorded since the one
  // before. The text ends at the first zero byte, because it is passed as a C string.
  jstring s = env->NewStringUTF(g_calls.c_str());
  g_calls.clear();
  return s;
}

// Calls callback `which` (1..16, table order). `data` null or `nullData` passes a null pointer;
// texts are passed zero-terminated.
JNIEXPORT jint JNICALL Java_com_zemra_android_test_FakeGame_fire(JNIEnv* env, jclass, jint which,
                                                                 jint a, jint b, jbyteArray data,
                                                                 jint length) {
  // Declared outside the branch so that the bytes stay alive until the callback has returned.
  std::vector<char> buffer;
  const char* p = nullptr;
  if (data != nullptr) {
    jsize n = env->GetArrayLength(data);
    // One byte more than the array, all zero; the copy below fills the first n, so "abc" becomes
    // four bytes with the zero last. An empty array therefore gives a valid pointer to a zero,
    // unlike a null array.
    buffer.assign(static_cast<size_t>(n) + 1, 0);
    env->GetByteArrayRegion(data, 0, n, reinterpret_cast<jbyte*>(buffer.data()));
    p = buffer.data();
  }
  // JNILink_initCallbacks must have run, or the pointers are null. `length` is passed as given and
  // not compared with the array, so tests can send zero or negative values, but a callback that
  // reads `length` bytes needs an array that long.
  switch (which) {
    case 1:
      g_cb.vibration(a, b);
      return 0;
    case 2:
      g_cb.initAudio(a, b, length);
      return 0;
    case 3:
      g_cb.writeAudio(p, length);
      return 0;
    case 4:
      g_cb.soundEvent(a);
      return 0;
    case 5:
      g_cb.destroy();
      return 0;
    case 6:
      g_cb.queueDestroy();
      return 0;
    case 7:
      g_cb.adEvent(a);
      return 0;
    case 8:
      g_cb.moreGames();
      return 0;
    case 9:
      g_cb.platformRequest(p, length);
      return 0;
    case 10:
      // Cases 10 and 13 return what the callback gave; the void callbacks report 0.
      return g_cb.movieEvent(a, p, length);
    case 11:
      g_cb.facebookEvent(a, p);
      return 0;
    case 12:
      g_cb.vxkEvent(a, b, p);
      return 0;
    case 13:
      return g_cb.audioIsPlaying();
    case 14:
      g_cb.mp3Event(a, b, p);
      return 0;
    case 15:
      g_cb.lockAcquire();
      return 0;
    case 16:
      g_cb.lockRelease();
      return 0;
    default:
      return -1;
  }
}

// Sends standard error (where the log stand-in writes) to a file until restoreStderr.
JNIEXPORT jboolean JNICALL Java_com_zemra_android_test_FakeGame_redirectStderr(JNIEnv* env, jclass,
                                                                               jstring path) {
  const char* p = env->GetStringUTFChars(path, nullptr);
  int fd = open(p, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  env->ReleaseStringUTFChars(path, p);
  // Standard error is still untouched here, so a failed open needs no undoing.
  if (fd < 0) return JNI_FALSE;
  fflush(stderr);
  // Only the first redirect saves the original. A second one before the restore would otherwise
  // save the first file as if it were the original.
  if (g_savedStderr < 0) g_savedStderr = dup(STDERR_FILENO);
  // Replaces the descriptor itself, so direct writes to it are caught as well as stdio output.
  // Descriptor 2 then keeps the file open after fd is closed.
  dup2(fd, STDERR_FILENO);
  close(fd);
  return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_zemra_android_test_FakeGame_restoreStderr(JNIEnv*, jclass) {
  // Flushed before the switch so that buffered text still lands in the file.
  fflush(stderr);
  if (g_savedStderr >= 0) {
    dup2(g_savedStderr, STDERR_FILENO);
    close(g_savedStderr);
    // Makes a repeated restore do nothing and lets the next redirect save the original again.
    g_savedStderr = -1;
  }
}

// A headless GLES 1.x context current on the calling thread, for frames of the real library.
JNIEXPORT jboolean JNICALL Java_com_zemra_android_test_FakeGame_makeGlContext(JNIEnv*, jclass,
                                                                              jint w, jint h) {
  // The new context is built before the assignment destroys an earlier one, so the two overlap
  // unless dropGlContext is called first.
  g_gl = std::make_unique<kq::testing::GlesContext>(w, h);
  return g_gl->ok() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_zemra_android_test_FakeGame_dropGlContext(JNIEnv*, jclass) {
  g_gl.reset();
}

}  // extern "C"
