// Android side of the media player: sounds are mixed here into one mono 16-bit
// 44,100 Hz block that Java pulls; vibration and the audio stream are requests
// to Java. Nothing is locked: every call reaching the player, the pull
// included, must come one at a time.
#ifndef VAYLO_CMEDIAPLAYER_ANDROID_H
#define VAYLO_CMEDIAPLAYER_ANDROID_H

#include <stdint.h>

#include "ICMediaPlayer.h"

class CMediaPlayer_Android : public CMediaPlayer {
 public:
  // Samples per mixed block, set from Java by JNILink_init; read once when a
  // player is made.
  static int sm_notificationPeriod;
  // Largest period a player accepts; a larger or non-positive one gives a
  // player without a mix buffer, whose pulls write nothing.
  static constexpr int kMaxNotificationPeriod = 1 << 20;

  CMediaPlayer_Android();
  ~CMediaPlayer_Android() override;

  using CMediaPlayer::CanGetProperty;
  using CMediaPlayer::CanSetProperty;

  void SetVolume(unsigned char volume) override { CMediaPlayer::SetVolume(volume); }
  int CanSetProperty(SoundProperty property) override;
  int CanGetProperty(SoundProperty property) override;
  int HandleUpdate(int milliseconds) override;

  int InitializeSoundEngine() override;
  void DestroySoundEngine() override;
  int InitializeVibrationEngine() override { return 0; }
  void DestroyVibrationEngine() override {}
  int PlayInternal(CSoundEvent* event) override;
  int VibrateInternal(CVibrationEvent* event) override;

  void StreamStart();
  void StreamStop();

  // The audio pull: mixes one block with the running application's player
  // and hands it to Java. Does nothing without an application.
  static void BufferCB();
  // Zero-fills the buffer, adds every listed sound (newest first) and hands
  // the block to Java; answers 1, or 0 when nothing was written.
  int OnBufferCB(int16_t* buffer, int byteCount);

  uint8_t m_soundEngineUp = 0;
  int16_t* m_pMixBuffer = nullptr;  // owned
  int32_t m_mixBytes = 0;           // size of the mix buffer
  uint8_t m_streamStarted = 0;

 private:
  // The core's "sound and vibration at once" setting; clear without a core.
  static bool SoundWithVibration();
};

// A sound mixed in software: its media data are read as 16-bit mono PCM.
class CSoundEventPCM : public CSoundEvent {
 public:
  ~CSoundEventPCM() override;

  int Initialize() override;
  void Destroy() override {}
  int Play() override;
  int Stop() override;
  int Pause() override;
  int Resume() override;
  int HandleUpdate(int) override { return 0; }
  int GetLastErr() override { return m_lastErr; }

  int SetOffsetBytes(int bytes) override;
  int SetOffsetMS(int milliseconds) override;
  int GetOffsetBytes(int& bytes) override;
  int GetOffsetMS(int& milliseconds) override;
  int SetPitch() override { return 0; }
  int SetGain() override;
  int SetPan() override { return 0; }

  // Adds the next byteCount / 2 samples into buffer (whole samples), moving
  // on, looping or ending as the flags say.
  void AddSamplesToBuffer(int16_t* buffer, int byteCount);

  int32_t m_position = 0;  // bytes into the media data, always even
  int32_t m_lastErr = 1;
  int8_t m_gainShift = 0;  // 0..7
  // Volume after the master volume: event volume × master / 10.
  int32_t m_effectiveVolume = 0;
};

class CVibrationEvent_Android : public CVibrationEvent {
 public:
  ~CVibrationEvent_Android() override;

  int Initialize() override { return 1; }
  void Destroy() override {}
  int Play() override;
  int Stop() override;
  int Pause() override { return 0; }
  int Resume() override { return 0; }
  int HandleUpdate(int) override { return 1; }
  int GetLastErr() override { return 0; }
};

#endif  // VAYLO_CMEDIAPLAYER_ANDROID_H
