// The 24 JNILink_ entry points and the global state they set.
#include "JNILink.h"

#include <GLES/gl.h>
#include <android/log.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <limits>
#include <new>

#include "CApp.h"
#include "CApplet.h"
#include "CFileMgr_Android.h"
#include "CMediaPlayer_Android.h"
#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "GL_Android.h"

extern "C" {

// Turns calls from the Java bridge into work on a single CApplet and into global state for the
// rest of the library. JNILink_init takes the reserved block, creates or reuses the applet and
// loads it; JNILink_tickAndDraw then runs one frame per call, and JNILink_destroy releases both.
// Input entries pass their data to the applet and do nothing without one. Configuration entries
// only store values, and JNILink_setHeightAdjust needs the screen height that JNILink_init has
// stored.
CApplet* pApplet = nullptr;
void* gpMem = nullptr;
void* gMS = nullptr;
int __zemrajni_real_width = 0;
int __zemrajni_real_height = 0;
float __zemrajni_scale2D_factor_x = 0.0f;
float __zemrajni_scale2D_factor_y = 0.0f;
// 16.16 factors: 0x10000 is 1.0, which leaves pointer coordinates unchanged.
int __zemrajni_upscale_factor_x = 0x10000;
int __zemrajni_upscale_factor_y = 0x10000;
int __zemrajni_downscale_factor_x = 0x10000;
int __zemrajni_downscale_factor_y = 0x10000;
int __zemrajni_screen_offset_x = 0;
int __zemrajni_screen_offset_y = 0;
// In screen pixels. Setting it resizes nothing by itself; system event 6 subtracts it from the
// real height.
int __zemrajni_screen_height_adjust = 0;
// Raised by system event 4 and consumed by a later frame, so the GL work happens inside
// JNILink_tickAndDraw and not in the event call.
int __zemrajni_gl_textures_need_reloading = 0;
int __zemrajni_invalidate_dimensions = 0;
// Sum of the elapsed times given to JNILink_tickAndDraw. Being unsigned, it wraps to 0 after about
// 49.7 days; compare times by subtraction.
uint32_t __zemrajni_uptimeMS = 0;

int ZEMRAJNI_LANDSCAPE = 0;
int ZEMRAJNI_ADS_ENABLED = 0;
int ZEMRAJNI_DEBUG_ENABLED = 0;
int ZEMRAJNI_LOW_END_BUILD = 0;
int ZEMRAJNI_ATITC_COMPRESSION_SUPPORTED = 0;
int ZEMRAJNI_KEYBOARD_SUPPORTED = 0;
int ZEMRAJNI_ACCELEROMETER_SUPPORTED = 0;
int ZEMRAJNI_GYROSCOPE_SUPPORTED = 0;
int ZEMRAJNI_ORIENTATION_SUPPORTED = 0;

}  // extern "C"

// The flag is tested before any formatting, so a disabled call costs little, though its arguments
// are still evaluated. Nothing is logged until JNILink_setJavaGeneratedConstants has set the flag.
void ZemraDebugLog(const char* format, ...) {
  if (!ZEMRAJNI_DEBUG_ENABLED) return;
  va_list args;
  va_start(args, format);
  __android_log_vprint(ANDROID_LOG_ERROR, "ZemraGame", format, args);
  va_end(args);
}

namespace {

// Reference layout the 2D scale factors are measured against.
constexpr float kReferenceWidth = 480.0f;
// A 960 by 640 screen gives 2.0 on both axes. The axes scale independently, so another aspect
// ratio gives two different factors.
constexpr float kReferenceHeight = 320.0f;
constexpr int kFixedOne = 0x10000;

// Private heap laid over the reservation. No allocation is drawn from it: the
// block is held so that start-up fails when that much memory is not there.
struct ReservedHeap {
  void* base;
  size_t size;
};
// Static storage, so gMS can point here without a further allocation.
ReservedHeap g_reservedHeap;
bool g_failReservation = false;

// Uses malloc directly, so the reservation does not show in np_get_alloc_count and has to be
// released with free.
void* Reserve(size_t bytes) { return g_failReservation ? nullptr : malloc(bytes); }

// Copies at most capacity - 1 bytes and always terminates, so a ten-byte text in an eight-byte
// field keeps its first seven. The capacity must be at least 1, or the subtraction wraps.
void CopyText(char* dst, size_t capacity, const char* src) {
  if (src == nullptr) return;  // keep the text in place
  size_t n = strnlen(src, capacity - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

// Pointer scaling through a 16.16 downscale factor, in 64 bits: making the
// coordinate 16.16 first and shifting back cancels out, so value x factor
// >> 16 is the same number without the 32-bit overflow.
int ScalePointer(int value, int factor) {
  // With factor 0x8000 (0.5), 301 gives 150 and -301 gives -151, because the shift rounds down.
  int64_t scaled = (static_cast<int64_t>(value) * factor) >> 16;
  // Factors from 0 to 0x10000 cannot leave the int range; larger ones can, and clamping keeps the
  // sign where a plain cast would wrap.
  if (scaled > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (scaled < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(scaled);
}

// Widens byte by byte without decoding UTF-8, so a multi-byte sequence becomes several characters.
// Null bytes or a length of zero or less store an empty string. dst must have room for kPathChars
// characters; longer input is cut to leave space for the terminator.
void StoreWidePath(wchar_t* dst, const char* bytes, int length) {
  int n = (bytes == nullptr || length <= 0) ? 0 : length;
  if (n > CFileMgr_Android::kPathChars - 1) n = CFileMgr_Android::kPathChars - 1;
  // Plain char is signed on some Android processors and unsigned on others; the cast through
  // signed char gives the same result on both.
  for (int i = 0; i < n; ++i) dst[i] = static_cast<wchar_t>(static_cast<signed char>(bytes[i]));
  dst[n] = 0;
}

}  // namespace

// Matters only to a JNILink_init that holds no block yet, since a restart does not call Reserve.
void JNILinkSetReservationFailure(bool fail) { g_failReservation = fail; }

namespace {

// The game asked to quit: unload it and tell Java, once.
void FinishExit() {
  // Unloading comes first, so the game is already down when Java hears of it. The applet object
  // itself stays until JNILink_destroy.
  pApplet->Unload();
  if (zemrajni_destroy != nullptr) zemrajni_destroy();
}

}  // namespace

extern "C" {

// The product is formed in 64 bits, so nothing is lost before the shift; the low 32 bits of the
// result are kept. 1.5 x 2.0 is 0x18000 x 0x20000 = 0x300000000, shifted to 0x30000, which is 3.0.
int zemrajni_fixedmul(int a, int b) {
  int64_t product = static_cast<int64_t>(a) * b;
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(product >> 16)));
}

int zemrajni_fixeddiv(int a, int b) {
  // Division by zero saturates toward the dividend's sign instead of trapping.
  if (b == 0) {
    if (a == 0) return 0;
    return a > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  }
  // 3.0 / 2.0 is 0x30000 x 0x10000 / 0x20000 = 0x18000, which is 1.5. The division truncates
  // toward zero, while zemrajni_fixedmul rounds down. Only a zero divisor saturates; other
  // quotients too large for 32 bits keep their low bits.
  int64_t quotient = (static_cast<int64_t>(a) * kFixedOne) / b;
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(quotient)));
}

// Answers kJNILinkNoMemory when the reservation fails, at which point the screen globals have
// already changed; otherwise the answer is that of Load. A failed Load releases neither the applet
// nor the block here, so JNILink_destroy is still needed.
int JNILink_init(int width, int height, int notificationPeriod, const char* locale,
                 const char* language, const char* deviceId, const char* versionMajor,
                 const char* versionMinor, const char* versionMicro, const char* platformVersion) {
  CMediaPlayer_Android::sm_notificationPeriod = notificationPeriod;
  // The comparison is strict, so a square screen counts as portrait.
  ZEMRAJNI_LANDSCAPE = height < width ? 1 : 0;
  // Drops a reload request left over from an earlier run.
  __zemrajni_gl_textures_need_reloading = 0;
  __zemrajni_real_width = width;
  __zemrajni_real_height = height;
  __zemrajni_scale2D_factor_y = static_cast<float>(height) / kReferenceHeight;
  __zemrajni_scale2D_factor_x = static_cast<float>(width) / kReferenceWidth;
  __zemrajni_upscale_factor_x = kFixedOne;
  __zemrajni_upscale_factor_y = kFixedOne;
  __zemrajni_downscale_factor_x = kFixedOne;
  __zemrajni_downscale_factor_y = kFixedOne;
  ZemraDebugLog("upscalexy: (%f,%f)   downscalexy: (%f,%f)", 1.0, 1.0, 1.0, 1.0);

  // A second start without a destroy keeps the block it already holds.
  if (gpMem == nullptr) {
    gpMem = Reserve(kJNILinkReservationBytes);
    if (gpMem == nullptr) return kJNILinkNoMemory;
  }
  // gMS is set only while g_reservedHeap describes gpMem; JNILink_destroy clears them together.
  if (gMS == nullptr) {
    g_reservedHeap.base = gpMem;
    g_reservedHeap.size = kJNILinkReservationBytes;
    gMS = &g_reservedHeap;
  }

  if (pApplet == nullptr) {
    pApplet = new CApplet(width, height);
  } else {
    // A second start without a destroy: drop what the first one loaded
    // instead of leaking it.
    pApplet->Unload();
    // The object is reused, so its size has to be replaced before Load runs below.
    pApplet->m_width = width;
    pApplet->m_height = height;
  }

  // Stored before Load, so start-up code can read them. On a restart, a null argument leaves the
  // earlier run's text.
  CopyText(CApplet::sm_deviceLocale, sizeof CApplet::sm_deviceLocale, locale);
  CopyText(CApplet::sm_deviceLanguage, sizeof CApplet::sm_deviceLanguage, language);
  CopyText(CApplet::sm_deviceID, sizeof CApplet::sm_deviceID, deviceId);
  CopyText(CApplet::sm_versionMajor, sizeof CApplet::sm_versionMajor, versionMajor);
  CopyText(CApplet::sm_versionMinor, sizeof CApplet::sm_versionMinor, versionMinor);
  CopyText(CApplet::sm_versionMicro, sizeof CApplet::sm_versionMicro, versionMicro);
  CopyText(CApplet::sm_platformVersion, sizeof CApplet::sm_platformVersion, platformVersion);
  ZemraDebugLog("locale: %s    language: %s    deviceID: %s    version: %s.%s.%s    platform: %s",
                CApplet::sm_deviceLocale, CApplet::sm_deviceLanguage, CApplet::sm_deviceID,
                CApplet::sm_versionMajor, CApplet::sm_versionMinor, CApplet::sm_versionMicro,
                CApplet::sm_platformVersion);

  if (pApplet == nullptr) return kJNILinkNoApplet;
  return pApplet->Load();
}

// Runs one frame. kJNILinkOk is also the answer for frames that skip the game because of a quit or
// a movie; kJNILinkNoMemory means there is no applet or it is not loaded.
int JNILink_tickAndDraw(int elapsedMs) {
  if (pApplet != nullptr && pApplet->m_exit) {
    // Normally the quit request comes from inside a tick and was handled
    // there; one made between frames is handled by this frame.
    if (pApplet->IsLoaded()) FinishExit();
    return kJNILinkOk;
  }
  // Counted ahead of the movie and applet checks, so time runs on during a movie but stops once
  // m_exit is set.
  __zemrajni_uptimeMS += static_cast<uint32_t>(elapsedMs);

  // The context reported lost is gone and a new one is current: every GL name
  // held from here on is made again before it is used.
  if (__zemrajni_gl_textures_need_reloading) {
    // Lowered before the call, so one report leads to one reload.
    __zemrajni_gl_textures_need_reloading = 0;
    GLContextLost_Android();
  }

  // Uses the real screen size, because system event 6 may have made the applet's height smaller.
  glViewport(0, 0, __zemrajni_real_width, __zemrajni_real_height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // While a movie plays the frame only clears the screen.
  if (CApplet::m_pApp != nullptr && JNILinkMovieIsPlaying()) return kJNILinkOk;

  // Tested only after the clear, so the screen goes black even without an applet.
  if (pApplet == nullptr) return kJNILinkNoMemory;
  // After a failed start the applet lacks a usable core or application.
  if (!pApplet->IsLoaded()) return kJNILinkNoMemory;

  pApplet->tick();

  // Completes a quit raised inside tick within the same frame.
  if (pApplet->m_exit) FinishExit();
  return kJNILinkOk;
}

// Releases in the reverse order of JNILink_init: the applet goes while the block is still held,
// then the block. Pointers are nulled, so a second call frees nothing and answers
// kJNILinkNoMemory, and a later JNILink_init starts afresh.
int JNILink_destroy(void) {
  int result = kJNILinkNoMemory;
  if (pApplet != nullptr) {
    result = pApplet->Unload();
    delete pApplet;
    pApplet = nullptr;
  }
  if (gMS != nullptr) {
    g_reservedHeap.base = nullptr;
    g_reservedHeap.size = 0;
    gMS = nullptr;
  }
  if (gpMem != nullptr) {
    free(gpMem);
    gpMem = nullptr;
  }
  return result;
}

// Without an applet every event is dropped, type 4 included. Unlisted types are ignored.
void JNILink_systemEvent(int type) {
  if (pApplet == nullptr) return;
  switch (type) {
    case 1: {
      FernixGame* game = VIdirorOdov::m_fernixGame;
      // The state is saved before the applet learns of the lost focus. Focus can go before a game
      // or its craft exists, hence both tests.
      if (game != nullptr && game->m_craft != nullptr) game->m_craft->saveState();
      pApplet->focusLost();
      break;
    }
    case 2:
      pApplet->focusGained();
      break;
    case 4:
      __zemrajni_gl_textures_need_reloading = 1;
      break;
    case 6: {
      // With a real height of 640 and an adjustment of 100, h is 540 and the factor 540 / 320 =
      // 1.6875. The horizontal factor stays as it was.
      int h = __zemrajni_real_height - __zemrajni_screen_height_adjust;
      __zemrajni_scale2D_factor_y = static_cast<float>(h) / kReferenceHeight;
      pApplet->m_width = __zemrajni_real_width;
      pApplet->m_height = h;
      // Queued after the new size is stored, and ahead of the paint event, so that painting
      // follows the size change.
      pApplet->m_queue.Queue(kEventScreenSizeChanged, 0, 0);
      pApplet->m_queue.Queue(kEventPaint, 0, 0);
      __zemrajni_invalidate_dimensions = 1;
      break;
    }
    default:
      break;
  }
}

void JNILink_keyPressed(int androidKeyCode) {
  if (pApplet != nullptr) pApplet->queueKeyPressed(androidKeyCode);
}

void JNILink_keyReleased(int androidKeyCode) {
  if (pApplet != nullptr) pApplet->queueKeyReleased(androidKeyCode);
}

// The applet receives coordinates that are already scaled. Drag and release must use the same
// factors, or a gesture would jump between its events.
void JNILink_pointerPressed(int x, int y) {
  if (pApplet == nullptr) return;
  pApplet->queueTouchPressed(ScalePointer(x, __zemrajni_downscale_factor_x),
                             ScalePointer(y, __zemrajni_downscale_factor_y));
}

void JNILink_pointerDragged(int x, int y) {
  if (pApplet == nullptr) return;
  pApplet->queueTouchDragged(ScalePointer(x, __zemrajni_downscale_factor_x),
                             ScalePointer(y, __zemrajni_downscale_factor_y));
}

void JNILink_pointerReleased(int x, int y) {
  if (pApplet == nullptr) return;
  pApplet->queueTouchReleased(ScalePointer(x, __zemrajni_downscale_factor_x),
                              ScalePointer(y, __zemrajni_downscale_factor_y));
}

void JNILink_reportAccelerometerPosition(int x, int y, int z) {
  if (pApplet != nullptr) pApplet->OnAxesFromJava(x, y, z);
}

void JNILink_reportGyroscopeRotation(int dx, int dy, int dz) {
  if (pApplet != nullptr) pApplet->OnRotationFromJava(dx, dy, dz);
}

void JNILink_reportOrientationAttitude(int a, int b, int c) {
  if (pApplet != nullptr) pApplet->OnAttitudeFromJava(a, b, c);
}

// Tests the application, not pApplet, as the frame does before asking about movies.
void JNILink_requestAudioData(void) {
  if (CApplet::m_pApp == nullptr) return;
  JNILinkPullAudio();
}

// Translates bit counts into the format codes kept in CApplet. An unsupported count is logged and
// leaves the earlier code in place, while the other settings are still applied.
void JNILink_initGLAttributes(int colourDepth, int glMajor, int glMinor, int depthBits,
                              int stencilBits) {
  switch (colourDepth) {
    case 444:
      CApplet::sm_glColorDepth = 0x75402;
      ZemraDebugLog("Using R4G4B4A4.");
      break;
    case 565:
      CApplet::sm_glColorDepth = 0x21302;
      ZemraDebugLog("Using R5G6B5.");
      break;
    case 888:
      CApplet::sm_glColorDepth = 0xE4404;
      ZemraDebugLog("Using R8G8B8A8.");
      break;
    default:
      ZemraDebugLog("!!!!WARNING!!!! Unsupported color depth passed: %d   GL: %d.%d", colourDepth,
                    glMajor, glMinor);
      break;
  }
  switch (depthBits) {
    case 0:
      CApplet::sm_glDepthFormat = 0;
      break;
    case 16:
      CApplet::sm_glDepthFormat = 0x5A0102;
      break;
    case 24:
      CApplet::sm_glDepthFormat = 0x5B0103;
      break;
    case 32:
      CApplet::sm_glDepthFormat = 0x5C0104;
      break;
    default:
      ZemraDebugLog("!!!!WARNING!!!! Unsupported depth format passed: %d   GL: %d.%d", depthBits,
                    glMajor, glMinor);
      break;
  }
  switch (stencilBits) {
    case 0:
      CApplet::sm_glStencilFormat = 0;
      break;
    case 8:
      CApplet::sm_glStencilFormat = 0x5F0101;
      break;
    case 16:
      CApplet::sm_glStencilFormat = 0x600102;
      break;
    case 32:
      CApplet::sm_glStencilFormat = 0x610104;
      break;
    default:
      ZemraDebugLog("!!!!WARNING!!!! Unsupported stencil format passed: %d   GL: %d.%d",
                    stencilBits, glMajor, glMinor);
      break;
  }
  CApplet::sm_glVersionMajor = glMajor;
  CApplet::sm_glVersionMinor = glMinor;
}

void JNILink_setJavaGeneratedConstants(int ads, int debug, int lowEnd, int atitc, int keyboard,
                                       int accelerometer, int gyroscope, int orientation) {
  ZEMRAJNI_ADS_ENABLED = ads;
  ZEMRAJNI_DEBUG_ENABLED = debug;
  ZEMRAJNI_LOW_END_BUILD = lowEnd;
  ZEMRAJNI_ATITC_COMPRESSION_SUPPORTED = atitc;
  ZEMRAJNI_KEYBOARD_SUPPORTED = keyboard;
  ZEMRAJNI_ACCELEROMETER_SUPPORTED = accelerometer;
  ZEMRAJNI_GYROSCOPE_SUPPORTED = gyroscope;
  ZEMRAJNI_ORIENTATION_SUPPORTED = orientation;
}

void JNILink_setAdOffsets(int x, int y) {
  __zemrajni_screen_offset_x = x;
  __zemrajni_screen_offset_y = y;
}

// Before JNILink_init the real height is 0, and so is the result. On a 640-pixel screen, 50
// becomes 50 x 640 / 320 = 100 pixels, held as 6553600 until the final shift.
void JNILink_setHeightAdjust(int pixels) {
  // Given in the 320-pixel reference layout, stored in screen pixels.
  float fixed = static_cast<float>(pixels) * static_cast<float>(__zemrajni_real_height) /
                kReferenceHeight * 65536.0f;
  // Out-of-range values clamp instead of overflowing the conversion.
  int32_t whole;
  // True only for NaN, which C++ does not define a conversion to int for.
  if (!(fixed == fixed)) {
    whole = 0;
  } else if (fixed >= 2147483648.0f) {
    whole = std::numeric_limits<int32_t>::max();
  } else if (fixed < -2147483648.0f) {
    whole = std::numeric_limits<int32_t>::min();
  } else {
    whole = static_cast<int32_t>(fixed);
  }
  // The shift rounds down, so -0.5 becomes -1, and the result stays within -32768 to 32767.
  __zemrajni_screen_height_adjust = whole >> 16;
}

// Only stores the numbers; nothing is opened or checked here.
void JNILink_initFileFixes(int length, int descriptor, int offset) {
  CFile_Android::sm_resourceFileLength = length;
  CFileMgr_Android::sm_resourceFileDescriptor = descriptor;
  CFile_Android::sm_resourceFileOffset = offset;
}

void JNILink_initStoreDirPath(const char* bytes, int length) {
  StoreWidePath(CFileMgr_Android::sm_wcsResPath, bytes, length);
}

void JNILink_initResFileName(const char* bytes, int length) {
  StoreWidePath(CFileMgr_Android::sm_wcsResFileName, bytes, length);
}

void JNILink_initSDCardResPath(const char* bytes, int length) {
  int n = (bytes == nullptr || length <= 0) ? 0 : length;
  if (n > CFileMgr_Android::kPathChars - 1) n = CFileMgr_Android::kPathChars - 1;
  memcpy(CFileMgr_Android::sm_SDCardResFilePath, bytes, static_cast<size_t>(n));
  CFileMgr_Android::sm_SDCardResFilePath[n] = '\0';
  // Set whatever the length, even for an empty path, and not cleared in these entries, so call
  // this only when the resource file is on the card.
  CFileMgr_Android::sm_bResFileIsOnSDCard = true;
}

void JNILink_initCallbacks(JNILinkVibrationFn vibration, JNILinkInitAudioFn initAudio,
                           JNILinkWriteAudioFn writeAudio, JNILinkCodeFn soundEvent,
                           JNILinkVoidFn destroy, JNILinkVoidFn queueDestroy, JNILinkCodeFn adEvent,
                           JNILinkVoidFn moreGames, JNILinkPlatformRequestFn platformRequest,
                           JNILinkMovieEventFn movieEvent, JNILinkFacebookEventFn facebookEvent,
                           JNILinkCodeValueTextFn vxkEvent, JNILinkIntQueryFn isOEMAudioPlaying,
                           JNILinkCodeValueTextFn mp3Event, JNILinkVoidFn screenlockAcquire,
                           JNILinkVoidFn screenlockRelease) {
  initJavaCallbacks(vibration, initAudio, writeAudio, soundEvent, destroy, queueDestroy, adEvent,
                    moreGames, platformRequest, movieEvent, facebookEvent, vxkEvent,
                    isOEMAudioPlaying, mp3Event, screenlockAcquire, screenlockRelease);
}

void JNILink_jr89w3fs(char* a, char* b, char* c) {}

void JNILink_javaToNativeFacebook(int code, int value, const char* text) { ZemraDebugLog("aaa"); }

}  // extern "C"
