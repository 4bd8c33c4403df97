// Platform-neutral movie player and movie event, for a platform that plays
// movies inside the engine; and the lookup of the platform's player.
#include "CApplet.h"
#include "CApp.h"
#include "CEvent.h"
#include "CEventListener.h"
#include "CStringToKey.h"
#include "ICMoviePlayer.h"

namespace {

// The applet's system events (CApplet.h) and the movie event.
enum : uint32_t {
  kEventMovie = 0x747AB255,
};

// The list is passed to Register without a count, so the final 0 marks its end. HandleEvent acts
// on stop, focus lost and focus gained; the other entries fall to its default branch and change
// nothing.
const unsigned int kListenedEvents[] = {kEventStop,
                                        kEventFocusLost,
                                        kEventFocusGained,
                                        kEventMovie,
                                        kEventScreenSizeChanged,
                                        kEventPaint,
                                        0};

}  // namespace

// The shared player sits in the application's m_moviePlayer slot, which the destructor below
// empties again.
ICMoviePlayer* ICMoviePlayer::GetInstance() {
  return CApp::GetSingleton<ICMoviePlayer>(&CApp::m_moviePlayer, kClassId,
                                           &ICMoviePlayer::CreateInstance);
}

ICMoviePlayer::~ICMoviePlayer() {
  CApp* app = CApp::Running();
  // The slot is cleared only while it still names this object, so destroying some other player
  // leaves the registered one in place, and a destroyed one is not left behind as a dangling
  // pointer.
  if (app != nullptr && app->m_moviePlayer == this) app->m_moviePlayer = nullptr;
}

// ---- CMovieEvent ----

void CMovieEvent::SetFileName(const wchar_t* name) {
  // Concatenate appends, so the old name has to go first. A null name leaves the event with no
  // name.
  m_fileName.ReleaseMemory();
  if (name != nullptr) m_fileName.Concatenate(name);
}

// Properties 2 to 9 can be set, while GetProperty also reads 0 and 1. The value is stored before
// its Apply method runs, and nothing here puts the old one back if that returns 0.
int CMovieEvent::SetProperty(MovieProperty property, int value) {
  LimitPropertyValue(property, value);
  if (property < 2 || property > 9) return 0;
  m_properties[property] = value;
  switch (property) {
    case 2:
      return ApplyProperty2();
    case 3:
      return ApplyProperty3();
    case 4:
      return ApplyProperty4();
    case 5:
      return ApplyProperty5();
    case 6:
      return ApplyProperty6();
    case 7:
      return ApplyProperty7();
    case 8:
      return ApplyProperty8();
    default:
      return ApplyProperty9();
  }
}

int CMovieEvent::GetProperty(MovieProperty property, int& value) {
  // Cleared before the range check, so a refused property gives the caller 0 and not an unset
  // value.
  value = 0;
  if (property < 0 || property > 9) return 0;
  value = m_properties[property];
  return 1;
}

// ---- CMoviePlayer ----

CMoviePlayer::CMoviePlayer() {
  m_pListener = new CEventListener();
  if (m_pListener != nullptr) {
    // EventCB is static and finds its player through m_pOwner, so owner and callback are filled in
    // before Register makes the listener reachable.
    m_pListener->m_pOwner = this;
    m_pListener->m_handle = CStringToKey("CMoviePlayer", 0) | 0x80000000u;
    m_pListener->m_callback = &CMoviePlayer::EventCB;
    m_pListener->Register(kListenedEvents, 0x3FFFFFFF);
  }
}

CMoviePlayer::~CMoviePlayer() {
  delete m_pEvent;
  m_pEvent = nullptr;
  if (m_pListener != nullptr) {
    // Unregistering comes before the delete, so that no event is sent to a freed listener or
    // through it to this player.
    m_pListener->UnregisterAll();
    delete m_pListener;
    m_pListener = nullptr;
  }
}

// Holds one movie at a time: Stop(0) drops the current one whatever its id. The result is the new
// movie's id, which the other methods compare, or 0 on failure.
unsigned int CMoviePlayer::Play(const wchar_t* path, unsigned int flags) {
  Stop(0);
  m_pEvent = CMovieEvent::CreateInstance();
  if (m_pEvent == nullptr) return 0;
  unsigned int id = ++m_eventCounter;
  m_pEvent->SetMoviePlayer(this);
  m_pEvent->SetEventId(id);
  m_pEvent->SetFileName(path);
  m_pEvent->SetMimeKey(flags);
  m_pEvent->SetVolume(m_volume);
  if (m_pEvent->Initialize() && m_pEvent->Play()) return id;
  return 0;
}

void CMoviePlayer::Stop(unsigned int id) {
  // Id 0 matches any movie. Another id must be the current one, so a caller with an old id cannot
  // end a movie started later.
  if (m_pEvent == nullptr || (id != 0 && m_pEvent->GetEventId() != id)) return;
  delete m_pEvent;
  m_pEvent = nullptr;
}

int CMoviePlayer::IsPlaying(unsigned int) {
  return m_pEvent != nullptr ? m_pEvent->IsPlaying() : 0;
}

void CMoviePlayer::SetSoundEnabled(unsigned char on) {
  m_soundEnabled = on;
  // Muting sends 0 to the movie but leaves m_volume alone, so switching sound on again restores
  // the level.
  if (m_pEvent != nullptr) m_pEvent->SetVolume(on ? m_volume : 0);
}

void CMoviePlayer::SetVolume(unsigned char volume) {
  // Levels run from 0 to 10, so 15 is stored as 10. While sound is off the new level is only
  // remembered.
  m_volume = volume > 10 ? 10 : volume;
  if (m_pEvent != nullptr) m_pEvent->SetVolume(m_soundEnabled ? m_volume : 0);
}

int CMoviePlayer::SetProperty(unsigned int id, MovieProperty property, int value) {
  // Unlike in Stop, id 0 is no wildcard here.
  if (m_pEvent == nullptr || m_pEvent->GetEventId() != id) return 0;
  return m_pEvent->SetProperty(property, value);
}

int CMoviePlayer::GetProperty(unsigned int id, MovieProperty property, int& value) {
  if (m_pEvent == nullptr || m_pEvent->GetEventId() != id) return 0;
  return m_pEvent->GetProperty(property, value);
}

int CMoviePlayer::HandleUpdate(int milliseconds) {
  if (m_pEvent != nullptr) {
    m_pEvent->HandleUpdate(milliseconds);
    // Asked after the update, so a movie that ends during this step is freed in the same call.
    if (!m_pEvent->IsPlaying()) {
      delete m_pEvent;
      m_pEvent = nullptr;
    }
  }
  return 1;
}

int CMoviePlayer::HandleEvent(unsigned int id, unsigned int, unsigned int) {
  switch (id) {
    case kEventFocusLost:
      if (m_pEvent != nullptr) m_pEvent->Pause();
      m_suspended = 1;
      break;
    case kEventFocusGained:
      m_suspended = 0;
      if (m_pEvent != nullptr) m_pEvent->Resume();
      break;
    case kEventStop:
      // This stops the event without deleting it; HandleUpdate frees it once it no longer reports
      // playing.
      if (m_pEvent != nullptr) m_pEvent->Stop();
      break;
    default:
      break;
  }
  return 0;
}

unsigned char CMoviePlayer::EventCB(CEvent& event, void* listener) {
  CEventListener* l = static_cast<CEventListener*>(listener);
  if (l == nullptr || l->m_pOwner == nullptr) return 0;
  unsigned int p1 = 0, p2 = 0;
  // Only a CMessage carries the two parameters, so the class id is checked before the cast; any
  // other event passes zeros.
  if (event.GetClassId() == CMessage::kClassId) {
    const CMessage& m = static_cast<const CMessage&>(event);
    p1 = m.GetP1();
    p2 = m.GetP2();
  }
  return static_cast<unsigned char>(
      static_cast<CMoviePlayer*>(l->m_pOwner)->HandleEvent(event.m_eventId, p1, p2));
}
