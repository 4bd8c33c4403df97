// The library's link layer: the 24 JNILink_ entry points the Java bridge binds
// by name, the global state they set for the rest of the library, and the
// table of Java callbacks.
#ifndef VAYLO_JNILINK_H
#define VAYLO_JNILINK_H

#include <stdint.h>

#include "kq/export.h"

class CApplet;

// Java callbacks, in the order JNILink_initCallbacks receives them.
typedef void (*JNILinkVibrationFn)(int on, int durationMs);
typedef void (*JNILinkInitAudioFn)(int bitsPerSample, int channels, int sampleRate);
typedef void (*JNILinkWriteAudioFn)(const char* pcm, int byteCount);
typedef void (*JNILinkCodeFn)(int code);
typedef void (*JNILinkVoidFn)(void);
typedef void (*JNILinkPlatformRequestFn)(const char* text, int length);
typedef int (*JNILinkMovieEventFn)(int code, const void* data, int length);
typedef void (*JNILinkFacebookEventFn)(int code, const char* text);
typedef void (*JNILinkCodeValueTextFn)(int code, int value, const char* data);
typedef int (*JNILinkIntQueryFn)(void);

extern "C" {

// Link-layer state read by the rest of the library (not exported).
extern CApplet* pApplet;
extern void* gpMem;
extern void* gMS;
extern int __zemrajni_real_width;
extern int __zemrajni_real_height;
extern float __zemrajni_scale2D_factor_x;
extern float __zemrajni_scale2D_factor_y;
extern int __zemrajni_upscale_factor_x;
extern int __zemrajni_upscale_factor_y;
extern int __zemrajni_downscale_factor_x;
extern int __zemrajni_downscale_factor_y;
extern int __zemrajni_screen_offset_x;
extern int __zemrajni_screen_offset_y;
extern int __zemrajni_screen_height_adjust;
extern int __zemrajni_gl_textures_need_reloading;
extern int __zemrajni_invalidate_dimensions;
extern uint32_t __zemrajni_uptimeMS;

extern int ZEMRAJNI_LANDSCAPE;
extern int ZEMRAJNI_ADS_ENABLED;
extern int ZEMRAJNI_DEBUG_ENABLED;
extern int ZEMRAJNI_LOW_END_BUILD;
extern int ZEMRAJNI_ATITC_COMPRESSION_SUPPORTED;
extern int ZEMRAJNI_KEYBOARD_SUPPORTED;
extern int ZEMRAJNI_ACCELEROMETER_SUPPORTED;
extern int ZEMRAJNI_GYROSCOPE_SUPPORTED;
extern int ZEMRAJNI_ORIENTATION_SUPPORTED;

extern JNILinkVibrationFn zemrajni_javaVibrationEvent;
extern JNILinkInitAudioFn zemrajni_initAudioPlayback;
extern JNILinkWriteAudioFn zemrajni_writeAudioData;
extern JNILinkCodeFn zemrajni_javaSoundEvent;
extern JNILinkVoidFn zemrajni_destroy;
extern JNILinkVoidFn zemrajni_queueDestroy;
extern JNILinkCodeFn zemrajni_javaAdEvent;
extern JNILinkVoidFn zemrajni_moreGames;
extern JNILinkPlatformRequestFn zemrajni_platformRequest;
extern JNILinkMovieEventFn zemrajni_movieEvent;
extern JNILinkFacebookEventFn zemrajni_javaFacebookEvent;
extern JNILinkCodeValueTextFn zemrajni_vxkEvent;
extern JNILinkIntQueryFn zemrajni_isOEMAudioPlaying;
extern JNILinkCodeValueTextFn zemrajni_mp3Event;
extern JNILinkVoidFn zemrajni_screenlockAcquire;
extern JNILinkVoidFn zemrajni_screenlockRelease;

void initJavaCallbacks(JNILinkVibrationFn vibration, JNILinkInitAudioFn initAudio,
                       JNILinkWriteAudioFn writeAudio, JNILinkCodeFn soundEvent,
                       JNILinkVoidFn destroy, JNILinkVoidFn queueDestroy, JNILinkCodeFn adEvent,
                       JNILinkVoidFn moreGames, JNILinkPlatformRequestFn platformRequest,
                       JNILinkMovieEventFn movieEvent, JNILinkFacebookEventFn facebookEvent,
                       JNILinkCodeValueTextFn vxkEvent, JNILinkIntQueryFn isOEMAudioPlaying,
                       JNILinkCodeValueTextFn mp3Event, JNILinkVoidFn screenlockAcquire,
                       JNILinkVoidFn screenlockRelease);

// Results of the link entries.
enum {
  kJNILinkOk = 0,
  kJNILinkAppFailed = -1,
  kJNILinkNoMemory = -505,  // also: no applet
  kJNILinkNoApplet = -506,
};
// Size of the block held from JNILink_init to JNILink_destroy.
enum { kJNILinkReservationBytes = 10024000 };

// The 24 entry points.
KQ_EXPORT int JNILink_init(int width, int height, int notificationPeriod, const char* locale,
                           const char* language, const char* deviceId, const char* versionMajor,
                           const char* versionMinor, const char* versionMicro,
                           const char* platformVersion);
KQ_EXPORT int JNILink_tickAndDraw(int elapsedMs);
KQ_EXPORT int JNILink_destroy(void);
KQ_EXPORT void JNILink_systemEvent(int type);
KQ_EXPORT void JNILink_keyPressed(int androidKeyCode);
KQ_EXPORT void JNILink_keyReleased(int androidKeyCode);
KQ_EXPORT void JNILink_pointerPressed(int x, int y);
KQ_EXPORT void JNILink_pointerDragged(int x, int y);
KQ_EXPORT void JNILink_pointerReleased(int x, int y);
KQ_EXPORT void JNILink_reportAccelerometerPosition(int x, int y, int z);
KQ_EXPORT void JNILink_reportGyroscopeRotation(int dx, int dy, int dz);
KQ_EXPORT void JNILink_reportOrientationAttitude(int a, int b, int c);
KQ_EXPORT void JNILink_requestAudioData(void);
KQ_EXPORT void JNILink_initGLAttributes(int colourDepth, int glMajor, int glMinor, int depthBits,
                                        int stencilBits);
KQ_EXPORT void JNILink_setJavaGeneratedConstants(int ads, int debug, int lowEnd, int atitc,
                                                 int keyboard, int accelerometer, int gyroscope,
                                                 int orientation);
KQ_EXPORT void JNILink_setAdOffsets(int x, int y);
KQ_EXPORT void JNILink_setHeightAdjust(int pixels);
KQ_EXPORT void JNILink_initFileFixes(int length, int descriptor, int offset);
KQ_EXPORT void JNILink_initStoreDirPath(const char* bytes, int length);
KQ_EXPORT void JNILink_initResFileName(const char* bytes, int length);
KQ_EXPORT void JNILink_initSDCardResPath(const char* bytes, int length);
KQ_EXPORT void JNILink_initCallbacks(
    JNILinkVibrationFn vibration, JNILinkInitAudioFn initAudio, JNILinkWriteAudioFn writeAudio,
    JNILinkCodeFn soundEvent, JNILinkVoidFn destroy, JNILinkVoidFn queueDestroy,
    JNILinkCodeFn adEvent, JNILinkVoidFn moreGames, JNILinkPlatformRequestFn platformRequest,
    JNILinkMovieEventFn movieEvent, JNILinkFacebookEventFn facebookEvent,
    JNILinkCodeValueTextFn vxkEvent, JNILinkIntQueryFn isOEMAudioPlaying,
    JNILinkCodeValueTextFn mp3Event, JNILinkVoidFn screenlockAcquire,
    JNILinkVoidFn screenlockRelease);
KQ_EXPORT void JNILink_jr89w3fs(char* a, char* b, char* c);
KQ_EXPORT void JNILink_javaToNativeFacebook(int code, int value, const char* text);

// 16.16 arithmetic used by the GL call layer.
KQ_EXPORT int zemrajni_fixedmul(int a, int b);
KQ_EXPORT int zemrajni_fixeddiv(int a, int b);

}  // extern "C"

// Debug line to the Android log (priority error, tag "ZemraGame"), written
// only while ZEMRAJNI_DEBUG_ENABLED is set.
void ZemraDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Movie and audio players as seen by the frame and the audio pull
// (link/player_hooks.cpp): whether Java reports a movie playing, and one
// mixed block handed to Java. Neither allocates once the players exist.
int JNILinkMovieIsPlaying();
void JNILinkPullAudio();

// Test hook: while set, the start-up reservation cannot be had (as when the
// heap has no 10,024,000 bytes to give). Not exported.
void JNILinkSetReservationFailure(bool fail);

#endif  // VAYLO_JNILINK_H
