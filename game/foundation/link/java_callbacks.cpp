// The Java callbacks the bridge hands over; null until JNILink_initCallbacks.
// Callers test a pointer before calling it.
#include "JNILink.h"

extern "C" {

// Holds the function pointers through which native code calls Java, one global per callback. They
// have C linkage and start out null, so a caller that runs before the bridge has registered can
// tell that no callback is there. JNILink_initCallbacks hands its arguments to initJavaCallbacks,
// which replaces the whole set at once.
JNILinkVibrationFn zemrajni_javaVibrationEvent = nullptr;
JNILinkInitAudioFn zemrajni_initAudioPlayback = nullptr;
JNILinkWriteAudioFn zemrajni_writeAudioData = nullptr;
JNILinkCodeFn zemrajni_javaSoundEvent = nullptr;
JNILinkVoidFn zemrajni_destroy = nullptr;
JNILinkVoidFn zemrajni_queueDestroy = nullptr;
JNILinkCodeFn zemrajni_javaAdEvent = nullptr;
JNILinkVoidFn zemrajni_moreGames = nullptr;
JNILinkPlatformRequestFn zemrajni_platformRequest = nullptr;
JNILinkMovieEventFn zemrajni_movieEvent = nullptr;
JNILinkFacebookEventFn zemrajni_javaFacebookEvent = nullptr;
JNILinkCodeValueTextFn zemrajni_vxkEvent = nullptr;
JNILinkIntQueryFn zemrajni_isOEMAudioPlaying = nullptr;
JNILinkCodeValueTextFn zemrajni_mp3Event = nullptr;
JNILinkVoidFn zemrajni_screenlockAcquire = nullptr;
JNILinkVoidFn zemrajni_screenlockRelease = nullptr;

// Assigns without testing, so a null argument switches its callback off and a second call replaces
// the first set. Several parameters share a type, such as destroy, queueDestroy and moreGames, and
// the compiler accepts them swapped; keep the order equal here, in the header and in
// JNILink_initCallbacks.
void initJavaCallbacks(JNILinkVibrationFn vibration, JNILinkInitAudioFn initAudio,
                       JNILinkWriteAudioFn writeAudio, JNILinkCodeFn soundEvent,
                       JNILinkVoidFn destroy, JNILinkVoidFn queueDestroy, JNILinkCodeFn adEvent,
                       JNILinkVoidFn moreGames, JNILinkPlatformRequestFn platformRequest,
                       JNILinkMovieEventFn movieEvent, JNILinkFacebookEventFn facebookEvent,
                       JNILinkCodeValueTextFn vxkEvent, JNILinkIntQueryFn isOEMAudioPlaying,
                       JNILinkCodeValueTextFn mp3Event, JNILinkVoidFn screenlockAcquire,
                       JNILinkVoidFn screenlockRelease) {
  zemrajni_javaVibrationEvent = vibration;
  zemrajni_initAudioPlayback = initAudio;
  zemrajni_writeAudioData = writeAudio;
  zemrajni_javaSoundEvent = soundEvent;
  // FinishExit calls this after unloading the applet.
  zemrajni_destroy = destroy;
  zemrajni_queueDestroy = queueDestroy;
  zemrajni_javaAdEvent = adEvent;
  zemrajni_moreGames = moreGames;
  zemrajni_platformRequest = platformRequest;
  zemrajni_movieEvent = movieEvent;
  zemrajni_javaFacebookEvent = facebookEvent;
  zemrajni_vxkEvent = vxkEvent;
  zemrajni_isOEMAudioPlaying = isOEMAudioPlaying;
  zemrajni_mp3Event = mp3Event;
  zemrajni_screenlockAcquire = screenlockAcquire;
  zemrajni_screenlockRelease = screenlockRelease;
}

}  // extern "C"
