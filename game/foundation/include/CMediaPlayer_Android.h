// Android side of the media player: audio blocks go to Java.
#ifndef VAYLO_CMEDIAPLAYER_ANDROID_H
#define VAYLO_CMEDIAPLAYER_ANDROID_H

class CMediaPlayer_Android {
public:
    // Samples per mixed block, set from Java by JNILink_init.
    static int sm_notificationPeriod;
};

#endif  // VAYLO_CMEDIAPLAYER_ANDROID_H
