// Platform-independent media player: the event lists, enable flags, master
// volume and event counter, and the sound event's property handling.
#include <string.h>

#include <initializer_list>

#include "CApplet.h"
#include "CApp.h"
#include "CEvent.h"
#include "CEventListener.h"
#include "CMedia.h"
#include "ICMediaPlayer.h"

namespace {

// Both bounds are inclusive and low must not exceed high: with 0 and 100, 130 becomes 100 and -5
// becomes 0.
int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

// ---- finding the player ----

ICMediaPlayer* ICMediaPlayer::GetInstance() {
  return CApp::GetSingleton<ICMediaPlayer>(&CApp::m_mediaPlayer, kClassId,
                                           &ICMediaPlayer::CreateInstance);
}

ICMediaPlayer* ICMediaPlayer::FindInstance() {
  // The null factory is the difference from GetInstance: no player is made here, so callers must
  // accept null, as CMedia's destructor does.
  return CApp::GetSingleton<ICMediaPlayer>(&CApp::m_mediaPlayer, kClassId, nullptr);
}

ICMediaPlayer::~ICMediaPlayer() {
  CApp* app = CApp::Running();
  // The pointer is cleared only while it still names this object, so destroying some other player
  // leaves the registered one in place, and a lookup after this cannot return a deleted player.
  if (app != nullptr && app->m_mediaPlayer == this) app->m_mediaPlayer = nullptr;
}

// ---- events ----

CMediaEvent::~CMediaEvent() { RemoveFromList(); }

uint32_t CSoundEvent::GetMimeKey() const { return m_pMedia != nullptr ? m_pMedia->m_mimeKey : 0; }

// Without media the length is 0, which also pins both offset properties to 0 in
// LimitPropertyValue.
uint32_t CSoundEvent::MediaLength() const { return m_pMedia != nullptr ? m_pMedia->m_nSize : 0; }

uint32_t CSoundEvent::ConvertMSToBytes(uint32_t milliseconds) const {
  // Bytes per second, widened to 64 bits before multiplying. At 44100 Hz, one channel and 16 bits
  // it is 88200, so 500 ms gives 44100 bytes; 60000 ms gives an intermediate product of
  // 5292000000, which would not fit 32 bits.
  uint64_t perSecond = static_cast<uint64_t>(m_sampleRate) * m_channels * (m_bitsPerSample / 8);
  return static_cast<uint32_t>(milliseconds * perSecond / 1000);
}

uint32_t CSoundEvent::ConvertBytesToMS(uint32_t bytes) const {
  uint64_t perSecond = static_cast<uint64_t>(m_sampleRate) * m_channels * (m_bitsPerSample / 8);
  // An event whose format is still zero would divide by zero below; it reports 0 ms instead.
  // Otherwise this is the inverse of ConvertMSToBytes, rounded down: 44100 bytes at 88200 per
  // second give 500.
  if (perSecond == 0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(bytes) * 1000 / perSecond);
}

// Changes value in place to the nearest allowed one, and leaves properties it does not know
// untouched. The offset limits depend on the media attached at the time of the call: 88200 bytes
// of mono 16-bit sound at 44100 Hz allow 0 to 88200 bytes, or 0 to 1000 ms.
void CSoundEvent::LimitPropertyValue(SoundProperty property, int& value) {
  switch (property) {
    case ICMediaPlayer::kVolume:
      value = Clamp(value, 0, 100);
      break;
    case ICMediaPlayer::kPitch:
    case ICMediaPlayer::kPan:
      value = Clamp(value, -100, 100);
      break;
    case ICMediaPlayer::kOffsetBytes: {
      uint32_t length = MediaLength();
      // The length is unsigned but the property is an int, so a length above 0x7FFFFFFF is capped
      // there; a plain cast would turn the upper bound negative.
      int high = length > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(length);
      value = Clamp(value, 0, high);
      break;
    }
    case ICMediaPlayer::kOffsetMS: {
      uint32_t ms = ConvertBytesToMS(MediaLength());
      int high = ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(ms);
      value = Clamp(value, 0, high);
      break;
    }
    default:
      break;
  }
}

// Limits first, then stores, then calls the hook, which takes no argument for volume, pitch and
// pan, so the field must be set before it runs. The hook's result is passed on; 0 also means an
// unknown property.
int CSoundEvent::SetProperty(SoundProperty property, int value) {
  LimitPropertyValue(property, value);
  switch (property) {
    case ICMediaPlayer::kVolume:
      m_volume = value;
      return SetGain();
    case ICMediaPlayer::kPitch:
      m_pitch = value;
      return SetPitch();
    case ICMediaPlayer::kPan:
      m_pan = value;
      return SetPan();
    case ICMediaPlayer::kOffsetBytes:
      // Offsets are not stored here: the limited value goes straight to the event's own setter,
      // and GetProperty asks the matching getter for it.
      return SetOffsetBytes(value);
    case ICMediaPlayer::kOffsetMS:
      return SetOffsetMS(value);
    default:
      return 0;
  }
}

int CSoundEvent::GetProperty(SoundProperty property, int& value) {
  value = 0;
  switch (property) {
    case ICMediaPlayer::kVolume:
      value = m_volume;
      return 1;
    case ICMediaPlayer::kPitch:
      value = m_pitch;
      return 1;
    case ICMediaPlayer::kPan:
      value = m_pan;
      return 1;
    case ICMediaPlayer::kOffsetBytes:
      return GetOffsetBytes(value);
    case ICMediaPlayer::kOffsetMS:
      return GetOffsetMS(value);
    default:
      return 0;
  }
}

// The plain sound event has no properties of these three forms. It answers 0 and leaves the output
// arguments as they were; CSoundEvent3d supplies the working versions.
int CSoundEvent::SetPropertyF(SoundProperty, int) { return 0; }
int CSoundEvent::SetPropertyFV(SoundProperty, int*, int) { return 0; }
int CSoundEvent::GetPropertyF(SoundProperty, int&) { return 0; }
int CSoundEvent::GetPropertyFV(SoundProperty, int*, int) { return 0; }

// ---- player ----

CMediaPlayer::~CMediaPlayer() {
  // Events are stopped and deleted while the player they were given in SetEventInfo still exists.
  // The listener is unregistered before its deletion because EventCB reads m_pOwner from the
  // listener it is handed.
  Stop(0);
  StopVibrate(0);
  if (m_pListener != nullptr) {
    m_pListener->UnregisterAll();
    delete m_pListener;
    m_pListener = nullptr;
  }
}

void CMediaPlayer::SetSoundEnabled(unsigned char on) {
  if (on) {
    // The engine is brought up before the flag lets Play through. Switching off runs the other
    // way: events are stopped while the engine they play on still exists, then the engine goes.
    InitializeSoundEngine();
    m_soundEnabled = 1;
  } else {
    Stop(0);
    DestroySoundEngine();
    m_soundEnabled = 0;
  }
}

void CMediaPlayer::SetVibrationEnabled(unsigned char on) {
  if (on) {
    InitializeVibrationEngine();
    m_vibrationEnabled = 1;
  } else {
    StopVibrate(0);
    DestroyVibrationEngine();
    m_vibrationEnabled = 0;
  }
}

void CMediaPlayer::SetVolume(unsigned char volume) {
  // The master volume runs from 0 to 10, so 25 is stored as 10. It is separate from an event's own
  // 0 to 100 volume, so each listed event is told to work out its gain again.
  m_volume = volume > 10 ? 10 : volume;
  for (CLinkListNode* n = m_soundList.GetHead(); n != nullptr; n = n->GetNext())
    static_cast<CSoundEvent*>(n)->MasterVolumeUpdated();
}

namespace {

// Answers 1 at the first event that matches the id and passes the test, otherwise 0, also for an
// empty list. An id of 0 matches every event, so IsPlaying(0) asks whether any sound plays.
template <class Test>
int AnyEvent(const CLinkList& list, unsigned int id, Test test) {
  for (CLinkListNode* n = list.GetHead(); n != nullptr; n = n->GetNext()) {
    const CMediaEvent* e = static_cast<const CMediaEvent*>(n);
    if ((id == 0 || e->GetEventId() == id) && test(e)) return 1;
  }
  return 0;
}

// Calls action on every event with the id (all for 0); action may delete it.
template <class Action>
void EachEvent(CLinkList& list, unsigned int id, Action action) {
  CLinkListNode* n = list.GetHead();
  while (n != nullptr) {
    // The successor is read before the action runs, because the action may free n. The action may
    // therefore remove its own event, but not the one after it.
    CLinkListNode* next = n->GetNext();
    CMediaEvent* e = static_cast<CMediaEvent*>(n);
    if (id == 0 || e->GetEventId() == id) action(e);
    n = next;
  }
}

// The event must be in this list. It is stopped and unlinked before being freed, so the list never
// holds a pointer to a deleted event.
void StopAndDelete(CLinkList& list, CMediaEvent* e) {
  e->Stop();
  list.Remove(e);
  delete e;
}

}  // namespace

int CMediaPlayer::IsPlaying(unsigned int id) const {
  return AnyEvent(m_soundList, id, [](const CMediaEvent* e) { return e->IsPlaying() != 0; });
}

int CMediaPlayer::IsPaused(unsigned int id) const {
  return AnyEvent(m_soundList, id, [](const CMediaEvent* e) { return e->IsPaused() != 0; });
}

int CMediaPlayer::IsVibrating(unsigned int id) const {
  return AnyEvent(m_vibrationList, id, [](const CMediaEvent* e) { return e->IsPlaying() != 0; });
}

int CMediaPlayer::IsVibrationPaused(unsigned int id) const {
  return AnyEvent(m_vibrationList, id, [](const CMediaEvent* e) { return e->IsPaused() != 0; });
}

// Returns the new event's id, or 0 when sound is off, media is null, or the event could not be
// made or started. The event keeps using the media, so StopBeforeDelete must run before that
// media's data goes.
unsigned int CMediaPlayer::Play(CMedia* media, unsigned char flags, unsigned char priority) {
  if (!m_soundEnabled || media == nullptr) return 0;
  CSoundEvent* event = CSoundEvent::CreateInstance();
  if (event == nullptr) return 0;
  // Vibrations draw from the same counter, so an id taken here differs from those just given to
  // vibrations.
  unsigned int id = ++m_eventCounter;
  event->SetEventInfo(this, id, flags, priority);
  // These figures match the one WAV form CMedia::ReadWavHeader accepts: one channel, 44100 Hz, 16
  // bits.
  event->SetSoundInfo(media, 1, 44100, 16, 0);
  if (!PlayInternal(event)) {
    // The event joins the list only after a successful start, so a failed one is simply deleted,
    // without StopAndDelete.
    delete event;
    return 0;
  }
  m_soundList.Insert(event, nullptr);
  return id;
}

unsigned int CMediaPlayer::Vibrate(unsigned int milliseconds, unsigned char priority) {
  if (!m_vibrationEnabled || milliseconds == 0) return 0;
  CVibrationEvent* event = CVibrationEvent::CreateInstance();
  if (event == nullptr) return 0;
  unsigned int id = ++m_eventCounter;
  event->SetEventInfo(this, id, 0, priority);
  event->SetVibrationInfo(milliseconds);
  if (!VibrateInternal(event)) {
    delete event;
    return 0;
  }
  m_vibrationList.Insert(event, nullptr);
  return id;
}

void CMediaPlayer::Stop(unsigned int id) {
  EachEvent(m_soundList, id, [this](CMediaEvent* e) { StopAndDelete(m_soundList, e); });
}

void CMediaPlayer::StopVibrate(unsigned int id) {
  EachEvent(m_vibrationList, id, [this](CMediaEvent* e) { StopAndDelete(m_vibrationList, e); });
}

void CMediaPlayer::Pause(unsigned int id) {
  EachEvent(m_soundList, id, [](CMediaEvent* e) { e->Pause(); });
}

void CMediaPlayer::Resume(unsigned int id) {
  EachEvent(m_soundList, id, [](CMediaEvent* e) { e->Resume(); });
}

void CMediaPlayer::PauseVibrate(unsigned int id) {
  EachEvent(m_vibrationList, id, [](CMediaEvent* e) { e->Pause(); });
}

void CMediaPlayer::ResumeVibrate(unsigned int id) {
  EachEvent(m_vibrationList, id, [](CMediaEvent* e) { e->Resume(); });
}

// Events refer to their media by pointer. CMedia calls this before replacing or freeing its data,
// and every event on that media is dropped, since several may play it at once.
void CMediaPlayer::StopBeforeDelete(CMedia* media) {
  CLinkListNode* n = m_soundList.GetHead();
  while (n != nullptr) {
    CLinkListNode* next = n->GetNext();
    CSoundEvent* e = static_cast<CSoundEvent*>(n);
    if (e->GetMedia() == media) StopAndDelete(m_soundList, e);
    n = next;
  }
}

CSoundEvent* CMediaPlayer::FindSoundEvent(unsigned int id) const {
  // Here 0 does not mean all events: a property belongs to one sound, and 0 is also what Play
  // returns on failure.
  if (id == 0) return nullptr;
  for (CLinkListNode* n = m_soundList.GetHead(); n != nullptr; n = n->GetNext()) {
    CSoundEvent* e = static_cast<CSoundEvent*>(n);
    if (e->GetEventId() == id) return e;
  }
  return nullptr;
}

int CMediaPlayer::SetProperty(unsigned int id, SoundProperty property, int value) {
  CSoundEvent* e = FindSoundEvent(id);
  return e != nullptr ? e->SetProperty(property, value) : 0;
}

int CMediaPlayer::SetPropertyF(unsigned int id, SoundProperty property, int value) {
  CSoundEvent* e = FindSoundEvent(id);
  return e != nullptr ? e->SetPropertyF(property, value) : 0;
}

int CMediaPlayer::SetPropertyFV(unsigned int id, SoundProperty property, int* values, int count) {
  CSoundEvent* e = FindSoundEvent(id);
  return e != nullptr ? e->SetPropertyFV(property, values, count) : 0;
}

// With an unknown id value is left as it was; once the event is found, its GetProperty sets value
// to 0 before looking at the property.
int CMediaPlayer::GetProperty(unsigned int id, SoundProperty property, int& value) {
  CSoundEvent* e = FindSoundEvent(id);
  return e != nullptr ? e->GetProperty(property, value) : 0;
}

int CMediaPlayer::GetPropertyF(unsigned int id, SoundProperty property, int& value) {
  CSoundEvent* e = FindSoundEvent(id);
  return e != nullptr ? e->GetPropertyF(property, value) : 0;
}

int CMediaPlayer::GetPropertyFV(unsigned int id, SoundProperty property, int* values, int count) {
  CSoundEvent* e = FindSoundEvent(id);
  return e != nullptr ? e->GetPropertyFV(property, values, count) : 0;
}

int CMediaPlayer::HandleUpdateInternal(int milliseconds) {
  for (CLinkList* list : {&m_soundList, &m_vibrationList}) {
    CLinkListNode* n = list->GetHead();
    while (n != nullptr) {
      CLinkListNode* next = n->GetNext();
      CMediaEvent* e = static_cast<CMediaEvent*>(n);
      e->HandleUpdate(milliseconds);
      // A finished event is neither playing nor paused and is freed here, after which its id finds
      // nothing. Paused events stay listed so that Resume can reach them.
      if (!e->IsPlaying() && !e->IsPaused()) {
        list->Remove(e);
        delete e;
      }
      n = next;
    }
  }
  return 0;
}

// Stops and tears down directly instead of calling SetSoundEnabled(0), which would clear the
// enable flags that HandleResumeInternal needs. The stopped events are deleted, so resuming does
// not bring them back.
int CMediaPlayer::HandleSuspendInternal() {
  m_suspended = 1;
  Stop(0);
  StopVibrate(0);
  DestroySoundEngine();
  DestroyVibrationEngine();
  return 1;
}

int CMediaPlayer::HandleResumeInternal() {
  // Passing each flag to its own setter rebuilds the engines that were enabled before. A flag of 0
  // takes the switch-off branch, so the engine's destroy call runs a second time.
  SetSoundEnabled(m_soundEnabled);
  SetVibrationEnabled(m_vibrationEnabled);
  m_suspended = 0;
  return 1;
}

int CMediaPlayer::HandleEvent(unsigned int id, unsigned int, unsigned int) {
  switch (id) {
    case kEventFocusLost:
      HandleSuspendInternal();
      break;
    case kEventFocusGained:
      HandleResumeInternal();
      break;
    case kEventStop:
      Stop(0);
      StopVibrate(0);
      break;
    default:
      break;
  }
  // The answer is 0 for handled events too, and EventCB passes it on as its own result.
  return 0;
}

unsigned char CMediaPlayer::EventCB(CEvent& event, void* listener) {
  CEventListener* l = static_cast<CEventListener*>(listener);
  if (l == nullptr || l->m_pOwner == nullptr) return 0;
  unsigned int p1 = 0, p2 = 0;
  // Only a CMessage carries the two parameters, so the class id is checked before the cast; other
  // events are handled with both at 0.
  if (event.GetClassId() == CMessage::kClassId) {
    const CMessage& m = static_cast<const CMessage&>(event);
    p1 = m.GetP1();
    p2 = m.GetP2();
  }
  return static_cast<unsigned char>(
      static_cast<CMediaPlayer*>(l->m_pOwner)->HandleEvent(event.m_eventId, p1, p2));
}
