// The engine's sound and vibration player: one singleton behind ICMediaPlayer.
// Each Play or Vibrate request becomes a media event with its own identifier;
// CMediaPlayer keeps the live events in two lists (newest first) and leaves the
// actual output to a platform subclass and platform event classes.
#ifndef VAYLO_ICMEDIAPLAYER_H
#define VAYLO_ICMEDIAPLAYER_H

#include <stddef.h>
#include <stdint.h>

#include "CLinkList.h"
#include "CSingleton.h"
#include "np_mem.h"

class CMedia;
class CEvent;
class CEventListener;

// Requests are addressed by the identifier that Play or Vibrate answers, not by event pointers, so
// callers need not know when an event is deleted. Sound and vibration have separate calls,
// matching the separate lists in CMediaPlayer.
class ICMediaPlayer : public CSingleton {
 public:
  // Handed to CSingleton by the constructor, so a platform subclass shares this identifier with
  // the interface.
  static constexpr uint32_t kClassId = 0xF4F71410;

  enum GlobalProperty : int32_t {
    kDopplerFactor = 0,
    kSpeedOfSound = 1,
    kDistanceModel = 2,
    kListenerPosition = 3,
    kListenerVelocity = 4,
    kListenerOrientation = 5,
  };
  // The numbers matter: CSoundEvent3d keeps properties 6 to 13 in one array of eight, so kMinGain
  // has slot 0, kMaxDistance slot 8 - 6 = 2 and kConeOuterAngle slot 7. Inserting or reordering a
  // value in that range shifts the meaning of the slots.
  enum SoundProperty : int32_t {
    kVolume = 0,
    kPitch = 1,
    kPan = 2,
    kOffsetBytes = 3,
    kOffsetMS = 4,
    kSourceRelative = 5,
    kMinGain = 6,
    kMaxGain = 7,
    kMaxDistance = 8,
    kRolloffFactor = 9,
    kReferenceDistance = 10,
    kConeOuterGain = 11,
    kConeInnerAngle = 12,
    kConeOuterAngle = 13,
    kSourcePosition = 14,
    kSourceVelocity = 15,
    kSourceDirection = 16,
  };
  // Play flag: start again from the beginning at the end of the data.
  enum : uint8_t { kFlagLoop = 1 };

  // The platform's player (Android: CMediaPlayer_Android); null when memory is short.
  static ICMediaPlayer* CreateInstance();
  // The running application's player: its cached pointer, else the
  // singleton table, else a new one (cached). Null without an application.
  static ICMediaPlayer* GetInstance();
  // As GetInstance, but never creates one.
  static ICMediaPlayer* FindInstance();

  ICMediaPlayer() : CSingleton(kClassId) {}
  // Clears the application's cached pointer; CSingleton leaves the table.
  ~ICMediaPlayer() override;

  virtual void SetSoundEnabled(unsigned char on) = 0;
  virtual void SetVibrationEnabled(unsigned char on) = 0;
  virtual void SetVolume(unsigned char volume) = 0;
  virtual unsigned char GetSoundEnabled() = 0;
  virtual unsigned char GetVibrationEnabled() = 0;
  virtual unsigned char GetVolume() = 0;
  virtual int CanSetProperty(GlobalProperty property) = 0;
  virtual int CanGetProperty(GlobalProperty property) = 0;
  // The global and per-sound overloads share names and are told apart by their arguments: an
  // identifier first means one sound. The F forms take int as well, not float.
  virtual int SetProperty(GlobalProperty property, int value) = 0;
  virtual int SetPropertyF(GlobalProperty property, int value) = 0;
  virtual int SetPropertyFV(GlobalProperty property, int* values, int count) = 0;
  virtual int GetProperty(GlobalProperty property, int& value) = 0;
  virtual int GetPropertyF(GlobalProperty property, int& value) = 0;
  virtual int GetPropertyFV(GlobalProperty property, int* values, int count) = 0;
  virtual int IsPlaying(unsigned int id) const = 0;
  virtual int IsPaused(unsigned int id) const = 0;
  virtual int IsVibrating(unsigned int id) const = 0;
  virtual int IsVibrationPaused(unsigned int id) const = 0;
  virtual unsigned int Play(CMedia* media, unsigned char flags, unsigned char priority) = 0;
  virtual void Stop(unsigned int id) = 0;
  virtual void Pause(unsigned int id) = 0;
  virtual void Resume(unsigned int id) = 0;
  virtual int CanSetProperty(SoundProperty property) = 0;
  virtual int CanGetProperty(SoundProperty property) = 0;
  virtual int SetProperty(unsigned int id, SoundProperty property, int value) = 0;
  virtual int SetPropertyF(unsigned int id, SoundProperty property, int value) = 0;
  virtual int SetPropertyFV(unsigned int id, SoundProperty property, int* values, int count) = 0;
  virtual int GetProperty(unsigned int id, SoundProperty property, int& value) = 0;
  virtual int GetPropertyF(unsigned int id, SoundProperty property, int& value) = 0;
  virtual int GetPropertyFV(unsigned int id, SoundProperty property, int* values, int count) = 0;
  virtual unsigned int Vibrate(unsigned int milliseconds, unsigned char priority) = 0;
  virtual void StopVibrate(unsigned int id) = 0;
  virtual void PauseVibrate(unsigned int id) = 0;
  virtual void ResumeVibrate(unsigned int id) = 0;
  virtual int HandleSuspend() = 0;
  virtual int HandleResume() = 0;
  virtual int HandleUpdate(int milliseconds) = 0;
};

// One play or vibration request. Lives in its player's list; engine heap.
class CMediaEvent : public CLinkListNode {
 public:
  // The values are spaced like bits, but the queries compare the whole state, so an event has one
  // state at a time. Storing kPlaying | kPaused, 3, would make IsPaused answer 0.
  enum State : uint32_t { kCreated = 0, kPlaying = 1, kPaused = 2, kEnded = 4 };

  CMediaEvent() = default;
  // Leaves its list if it is still in one.
  ~CMediaEvent() override;

  // Being noexcept, a null from here makes the new expression skip the constructor and answer
  // null, so creators must test the pointer. The size check comes before the cast because
  // np_malloc is given an int: 0x80000000 would arrive negative.
  static void* operator new(size_t size) noexcept {
    return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
  }
  static void operator delete(void* block) { np_free(block); }

  // 1 success, 0 failure.
  virtual int Initialize() = 0;
  // Still pure here, so the base destructor cannot reach a platform version; platform resources
  // have to be released before the subclass part of the event is gone.
  virtual void Destroy() = 0;
  virtual int Play() = 0;
  virtual int Stop() = 0;
  virtual int Pause() = 0;
  virtual int Resume() = 0;
  virtual int HandleUpdate(int milliseconds) = 0;
  virtual int GetLastErr() = 0;

  // Stores the request's details and leaves m_state alone. Until it is called the event has no
  // player and identifier 0.
  void SetEventInfo(ICMediaPlayer* player, unsigned int id, unsigned char flags,
                    unsigned char priority) {
    m_pPlayer = player;
    m_eventId = id;
    m_flags = flags;
    m_priority = priority;
  }
  unsigned int GetEventId() const { return m_eventId; }
  unsigned char GetFlags() const { return m_flags; }
  unsigned char GetPriority() const { return m_priority; }
  int IsStarted() const { return m_state != kCreated; }
  // Means not yet ended, so kCreated and kPaused answer 1 as well as kPlaying. To tell a sounding
  // event from a waiting one, combine it with IsStarted and IsPaused.
  int IsPlaying() const { return m_state != kEnded; }
  int IsPaused() const { return m_state == kPaused; }

  ICMediaPlayer* m_pPlayer = nullptr;
  uint32_t m_eventId = 0;
  uint8_t m_flags = 0;
  uint8_t m_priority = 0;
  uint32_t m_state = kCreated;
};

// Holds the sound's settings and source format and leaves output to pure hooks. SetPitch, SetGain
// and SetPan take no value: they work from the event's state, so a new setting must be stored
// before its hook is called.
class CSoundEvent : public CMediaEvent {
 public:
  typedef ICMediaPlayer::SoundProperty SoundProperty;

  // The platform's sound event (Android: CSoundEventPCM).
  static CSoundEvent* CreateInstance();

  virtual int SetProperty(SoundProperty property, int value);
  virtual int SetPropertyF(SoundProperty property, int value);
  virtual int SetPropertyFV(SoundProperty property, int* values, int count);
  virtual int GetProperty(SoundProperty property, int& value);
  virtual int GetPropertyF(SoundProperty property, int& value);
  virtual int GetPropertyFV(SoundProperty property, int* values, int count);
  // Takes the value by reference so that a limit can change it in place; it has to run before the
  // value is stored, or the field would keep the unlimited number.
  virtual void LimitPropertyValue(SoundProperty property, int& value);
  // Empty here, leaving the value as given; CSoundEvent3d overrides it for the single F values.
  virtual void LimitPropertyValueF(SoundProperty, int&) {}
  virtual void LimitPropertyValueFV(SoundProperty, int*, int) {}
  virtual int SetOffsetBytes(int bytes) = 0;
  virtual int SetOffsetMS(int milliseconds) = 0;
  virtual int GetOffsetBytes(int& bytes) = 0;
  virtual int GetOffsetMS(int& milliseconds) = 0;
  virtual int SetPitch() = 0;
  virtual int SetGain() = 0;
  virtual int SetPan() = 0;

  // Copies the pointer, not the media, which must outlive the event.
  // CMediaPlayer::StopBeforeDelete removes the events that still play a media object and is the
  // call to make before deleting one.
  void SetSoundInfo(CMedia* media, uint32_t channels, uint32_t rate, uint32_t bits, uint8_t flag) {
    m_pMedia = media;
    m_channels = channels;
    m_sampleRate = rate;
    m_bitsPerSample = bits;
    m_soundFlag = flag;
  }
  CMedia* GetMedia() const { return m_pMedia; }
  uint32_t GetMimeKey() const;
  // Re-applies the gain after the player's master volume changed.
  void MasterVolumeUpdated() { SetGain(); }
  // Takes no format, so SetSoundInfo must have set the channels, rate and sample size first. As a
  // measure, the default format makes 44100 * 1 * 16 / 8 = 88200 bytes a second, so 500 ms is
  // 44100 bytes of samples.
  uint32_t ConvertMSToBytes(uint32_t milliseconds) const;
  uint32_t ConvertBytesToMS(uint32_t bytes) const;
  // Bytes of media data; 0 without media.
  uint32_t MediaLength() const;

  CMedia* m_pMedia = nullptr;  // not owned
  uint32_t m_channels = 1;
  uint32_t m_sampleRate = 44100;
  uint32_t m_bitsPerSample = 16;
  uint8_t m_soundFlag = 0;
  // Starts at 100, while the player's volume runs 0..10: the two are on different scales and must
  // not be copied into each other.
  int32_t m_volume = 100;
  int32_t m_pitch = 0;
  int32_t m_pan = 0;
};

// Positional sound for a platform with a 3D audio engine (none here): stores
// the source properties and hands each to its hook.
class CSoundEvent3d : public CSoundEvent {
 public:
  int SetProperty(SoundProperty property, int value) override;
  int SetPropertyF(SoundProperty property, int value) override;
  int SetPropertyFV(SoundProperty property, int* values, int count) override;
  int GetProperty(SoundProperty property, int& value) override;
  int GetPropertyF(SoundProperty property, int& value) override;
  int GetPropertyFV(SoundProperty property, int* values, int count) override;
  void LimitPropertyValue(SoundProperty property, int& value) override;
  void LimitPropertyValueF(SoundProperty property, int& value) override;

  // Like SetGain, these hooks receive no value and have to find it in the fields below, which must
  // be written first.
  virtual int SetSourceRelative() = 0;
  virtual int SetMinGain() = 0;
  virtual int SetMaxGain() = 0;
  virtual int SetMaxDistance() = 0;
  virtual int SetRolloffFactor() = 0;
  virtual int SetReferenceDistance() = 0;
  virtual int SetConeOuterGain() = 0;
  virtual int SetConeInnerAngle() = 0;
  virtual int SetConeOuterAngle() = 0;
  virtual int SetSourcePosition() = 0;
  virtual int SetSourceVelocity() = 0;
  virtual int SetSourceDirection() = 0;

  int32_t m_sourceRelative = 0;
  // Properties 6 to 13 (16.16).
  int32_t m_fixed[8] = {0, 0x10000, 0x7FFFFFFF, 0x10000, 0x10000, 0, 360 << 16, 360 << 16};
  int32_t m_position[3] = {};
  int32_t m_velocity[3] = {};
  int32_t m_direction[3] = {};
};

class CVibrationEvent : public CMediaEvent {
 public:
  // The platform's vibration event (Android: CVibrationEvent_Android).
  static CVibrationEvent* CreateInstance();

  void SetVibrationInfo(uint32_t milliseconds) { m_duration = milliseconds; }

  // Milliseconds; 0 until SetVibrationInfo is called, so that call belongs before Play.
  uint32_t m_duration = 0;
};

// Keeps the bookkeeping common to platforms: the lists, switches, volume and counter. A platform
// subclass supplies the engines, PlayInternal and VibrateInternal. The engine hooks are pure here,
// so the subclass must shut its engines down itself; this class's destructor can no longer reach
// them.
class CMediaPlayer : public ICMediaPlayer {
 public:
  // Starts with sound and vibration off and volume 0, and calls no engine hook; those have to
  // follow once the object is complete.
  CMediaPlayer() = default;
  // Stops every event, drops the listener (if one was set), leaves the table.
  ~CMediaPlayer() override;

  void SetSoundEnabled(unsigned char on) override;
  void SetVibrationEnabled(unsigned char on) override;
  void SetVolume(unsigned char volume) override;
  unsigned char GetSoundEnabled() override { return m_soundEnabled; }
  unsigned char GetVibrationEnabled() override { return m_vibrationEnabled; }
  unsigned char GetVolume() override { return m_volume; }
  int CanSetProperty(GlobalProperty) override { return 0; }
  int CanGetProperty(GlobalProperty) override { return 0; }
  int SetProperty(GlobalProperty, int) override { return 0; }
  int SetPropertyF(GlobalProperty, int) override { return 0; }
  int SetPropertyFV(GlobalProperty, int*, int) override { return 0; }
  // Answers 0 without touching value, so a caller that ignores the answer reads whatever its
  // variable held.
  int GetProperty(GlobalProperty, int&) override { return 0; }
  int GetPropertyF(GlobalProperty, int&) override { return 0; }
  int GetPropertyFV(GlobalProperty, int*, int) override { return 0; }
  int IsPlaying(unsigned int id) const override;
  int IsPaused(unsigned int id) const override;
  int IsVibrating(unsigned int id) const override;
  int IsVibrationPaused(unsigned int id) const override;
  unsigned int Play(CMedia* media, unsigned char flags, unsigned char priority) override;
  void Stop(unsigned int id) override;
  void Pause(unsigned int id) override;
  void Resume(unsigned int id) override;
  int CanSetProperty(SoundProperty) override { return 0; }
  int CanGetProperty(SoundProperty) override { return 0; }
  int SetProperty(unsigned int id, SoundProperty property, int value) override;
  int SetPropertyF(unsigned int id, SoundProperty property, int value) override;
  int SetPropertyFV(unsigned int id, SoundProperty property, int* values, int count) override;
  int GetProperty(unsigned int id, SoundProperty property, int& value) override;
  int GetPropertyF(unsigned int id, SoundProperty property, int& value) override;
  int GetPropertyFV(unsigned int id, SoundProperty property, int* values, int count) override;
  unsigned int Vibrate(unsigned int milliseconds, unsigned char priority) override;
  void StopVibrate(unsigned int id) override;
  void PauseVibrate(unsigned int id) override;
  void ResumeVibrate(unsigned int id) override;
  // The public handlers are virtual and forward to non-virtual Internal forms, so a platform
  // subclass can add its own work around a handler and still run the shared part.
  int HandleSuspend() override { return HandleSuspendInternal(); }
  int HandleResume() override { return HandleResumeInternal(); }
  int HandleUpdate(int milliseconds) override { return HandleUpdateInternal(milliseconds); }

  virtual void LimitPropertyValue(GlobalProperty, int&) {}
  virtual void LimitPropertyValueF(GlobalProperty, int&) {}
  virtual void LimitPropertyValueFV(GlobalProperty, int*, int) {}
  virtual int InitializeSoundEngine() = 0;
  virtual void DestroySoundEngine() = 0;
  virtual int InitializeVibrationEngine() = 0;
  virtual void DestroyVibrationEngine() = 0;
  virtual int PlayInternal(CSoundEvent* event) = 0;
  virtual int VibrateInternal(CVibrationEvent* event) = 0;

  // Stops, unlists and deletes every sound event that plays media.
  void StopBeforeDelete(CMedia* media);
  // Answers the listed event itself. The pointer is dead once the event is deleted, for example by
  // StopBeforeDelete, so keep the identifier and look it up again.
  CSoundEvent* FindSoundEvent(unsigned int id) const;
  int HandleEvent(unsigned int id, unsigned int param1, unsigned int param2);
  // Listener callback: the event's id and parameters to the owner's HandleEvent.
  static unsigned char EventCB(CEvent& event, void* listener);
  unsigned char IsSuspended() const { return m_suspended; }

  CEventListener* m_pListener = nullptr;  // owned when set; the player makes none
  uint8_t m_soundEnabled = 0;
  uint8_t m_vibrationEnabled = 0;
  uint8_t m_volume = 0;  // 0..10
  uint32_t m_eventCounter = 0;
  // An event's destructor takes it out of its list, so a loop that deletes events must fetch the
  // next node first.
  CLinkList m_soundList;      // CSoundEvent, newest first
  // Kept apart from sounds because CMediaEvent has no field for its kind: a cast to
  // CVibrationEvent holds only while nothing else is listed here.
  CLinkList m_vibrationList;  // CVibrationEvent, newest first
  uint8_t m_suspended = 0;

 protected:
  int HandleUpdateInternal(int milliseconds);
  int HandleSuspendInternal();
  int HandleResumeInternal();
};

// Player of a platform with a 3D audio engine (none here): stores the global
// listener properties and hands each to its hook.
class CMediaPlayer3d : public CMediaPlayer {
 public:
  using CMediaPlayer::CanGetProperty;
  using CMediaPlayer::CanSetProperty;
  using CMediaPlayer::GetProperty;
  using CMediaPlayer::GetPropertyF;
  using CMediaPlayer::GetPropertyFV;
  using CMediaPlayer::SetProperty;
  using CMediaPlayer::SetPropertyF;
  using CMediaPlayer::SetPropertyFV;

  // Overriding one overload of a name hides the others, so the using lines above are needed to
  // keep the per-sound calls, which take an identifier, reachable through this class.
  int SetProperty(GlobalProperty property, int value) override;
  int SetPropertyF(GlobalProperty property, int value) override;
  int SetPropertyFV(GlobalProperty property, int* values, int count) override;
  int GetProperty(GlobalProperty property, int& value) override;
  int GetPropertyF(GlobalProperty property, int& value) override;
  int GetPropertyFV(GlobalProperty property, int* values, int count) override;
  void LimitPropertyValue(GlobalProperty property, int& value) override;
  void LimitPropertyValueF(GlobalProperty property, int& value) override;

  virtual int SetDopplerFactor() = 0;
  virtual int SetSpeedOfSound() = 0;
  virtual int SetDistanceModel() = 0;
  virtual int SetListenerPosition() = 0;
  virtual int SetListenerVelocity() = 0;
  virtual int SetListenerOrientation() = 0;

  // 16.16, so 0x10000 is a factor of 1.0.
  int32_t m_dopplerFactor = 0x10000;
  // 16.16: 0x0157 is 343 and 0x4CCC / 0x10000 is about 0.3, giving 343.3.
  int32_t m_speedOfSound = 0x01574CCC;
  int32_t m_distanceModel = 0;
  int32_t m_listenerPosition[3] = {};
  int32_t m_listenerVelocity[3] = {};
  // Two 16.16 vectors: the listener faces (0, 0, -1) with (0, 1, 0) as up.
  int32_t m_listenerOrientation[6] = {0, 0, -0x10000, 0, 0x10000, 0};
};

#endif  // VAYLO_ICMEDIAPLAYER_H
