// Key mappings and input maps.
#include "CInputMap.h"

#include "CApp.h"
#include "CEvent.h"
#include "CEventListener.h"
#include "CHandleFactory.h"
#include "CStdUtil_Android.h"

namespace {

CExecutableRegistry* InputMapExecutorRegistry() {
  CApp* app = CApp::Running();
  return app != nullptr && app->m_executor != nullptr ? app->m_executor->m_registry : nullptr;
}

// Element data in executable registries are CExecutable pointers.
CExecutable* InputMapElementExecutable(const CSystemElement* element) {
  // Elements store the pointer as void*, so it must first come back as the CExecutable* it was
  // stored as; a direct cast to a derived class could give a wrong address.
  return static_cast<CExecutable*>(element->m_pData);
}

}  // namespace

// Asks for class id and handle together, so an element of another class under the same handle is
// not taken for an input map.
CInputMap* CInputMap::Find(unsigned int handle) {
  CExecutableRegistry* registry = InputMapExecutorRegistry();
  CSystemElement* element = nullptr;
  if (registry == nullptr || !registry->QueryClassIdAndHandle(kClassId, handle, &element) ||
      element == nullptr || element->m_pData == nullptr)
    return nullptr;
  return static_cast<CInputMap*>(InputMapElementExecutable(element));
}

void CInputMap::UnregisterAll() {
  CSystemElement* e = GetHighEnd();
  while (!IsEnd(e)) {
    CSystemElement* below = e->m_pPrev;
    delete InputMapElementExecutable(e);
    Remove(*e);
    delete e;
    e = below;
  }
}

// Returns 1 once the mapping is in the map, otherwise 0 with nothing left behind. From then on the
// map's element holds the mapping, and Unregister or UnregisterAll deletes both.
int CKeyInputMapping::Register(unsigned int mapHandle, unsigned int actionId, eKeyCode key,
                               unsigned char flags, int delay, int period,
                               unsigned char continuous) {
  CInputMap* map = CInputMap::Find(mapHandle);
  if (map == nullptr) return 0;
  CKeyInputMapping* mapping = new CKeyInputMapping();
  if (mapping == nullptr) return 0;
  if (!mapping->Init()) {
    delete mapping;
    return 0;
  }
  mapping->m_actionId = actionId;
  mapping->m_key = key;
  mapping->m_flags = flags;
  mapping->m_repeatDelay = delay;
  mapping->m_repeatPeriod = period;
  mapping->m_repeatContinuously = continuous;
  CSystemElement* element =
      map->CreateSystemElement(CHandleFactory::CreateHandle(), static_cast<CExecutable*>(mapping),
                               kClassId, kDefaultPriority);
  if (element == nullptr) {
    delete mapping;
    return 0;
  }
  map->Add(*element);
  return 1;
}

// An actionId of 0 and a key of kKeyNone each match anything, so passing both removes every key
// mapping from the map.
void CKeyInputMapping::Unregister(unsigned int mapHandle, unsigned int actionId, eKeyCode key) {
  CInputMap* map = CInputMap::Find(mapHandle);
  if (map == nullptr) return;
  CSystemElement* e = map->GetHighEnd();
  while (!map->IsEnd(e)) {
    CSystemElement* below = e->m_pPrev;
    // The map can hold other kinds of element, and the downcast is valid only for this class id.
    if (e->m_dataClassId == kClassId && e->m_pData != nullptr) {
      CKeyInputMapping* mapping = static_cast<CKeyInputMapping*>(InputMapElementExecutable(e));
      if ((actionId == 0 || mapping->m_actionId == actionId) &&
          (key == kKeyNone || mapping->m_key == key)) {
        delete mapping;
        map->Remove(*e);
        delete e;
      }
    }
    e = below;
  }
}

// A second call keeps the listener and just resets the hold. The handle is set before Register,
// which refuses a listener whose handle is 0.
int CKeyInputMapping::Init() {
  static const unsigned int kIds[] = {kResetEventA,  kEventFocusGained, kResetEventB,
                                      kEventKeyDown, kEventKeyUp,       0};
  if (m_pListener == nullptr) {
    m_pListener = new CEventListener();
    if (m_pListener == nullptr) return 0;
    m_pListener->m_pOwner = this;
    m_pListener->m_handle = CHandleFactory::CreateHandle();
    m_pListener->m_callback = &EventCB;
    m_pListener->Register(kIds, kDefaultPriority);
  }
  ResetState();
  return 1;
}

void CKeyInputMapping::Destroy() {
  if (m_pListener == nullptr) return;
  m_pListener->UnregisterAll();
  delete m_pListener;
  m_pListener = nullptr;
}

void CKeyInputMapping::ResetState() {
  m_held = 0;
  m_clockStarted = 0;
  m_heldTime = 0;
  m_repeatTime = 0;
}

// The listener's owner leads back to the mapping. Events that are not a CMessage pass zeros as
// parameters. The result is 0 for every event, so a mapping never marks one as handled.
unsigned char CKeyInputMapping::EventCB(CEvent& event, void* listener) {
  CKeyInputMapping* self =
      static_cast<CKeyInputMapping*>(static_cast<CEventListener*>(listener)->m_pOwner);
  uint32_t p1 = 0, p2 = 0;
  if (event.GetClassId() == CMessage::kClassId) {
    const CMessage& message = static_cast<const CMessage&>(event);
    p1 = message.GetP1();
    p2 = message.GetP2();
  }
  return static_cast<unsigned char>(self->HandleEvent(event.m_eventId, p1, p2));
}

int CKeyInputMapping::HandleEvent(unsigned int eventId, unsigned int p1, unsigned int) {
  switch (eventId) {
    case kEventKeyDown:
      if (p1 != static_cast<unsigned int>(m_key)) break;
      if (m_flags & kPostOnPress) PostAction();
      m_held = 1;  // a second down without an up continues the hold
      break;
    case kEventKeyUp:
      if (p1 != static_cast<unsigned int>(m_key)) break;
      // Does not look at m_held, so a release posts even when no press was seen.
      if (m_flags & kPostOnRelease) PostAction();
      ResetState();
      break;
    case kResetEventA:
    case kResetEventB:
    case kEventFocusGained:
      ResetState();  // the hold ends without a release action
      break;
    default:
      break;
  }
  return 0;
}

// Posts repeats while the key is held. With delay 300, period 100, continuous repeat and passes of
// 50, the pass at held time 300 gives t = 0 and posts nothing; posts follow at 350, 450 and 550.
void CKeyInputMapping::OnExecute() {
  if (!(m_flags & kPostWhileHeld) || !m_held) return;
  // The pass in which a hold begins only starts the clock: the key went
  // down somewhere within that pass's interval.
  if (!m_clockStarted) {
    m_clockStarted = 1;
    return;
  }
  CApp* app = CApp::Running();
  const int32_t interval =
      app != nullptr && app->m_executor != nullptr ? app->m_executor->m_frameInterval : 0;
  // Added as unsigned so that a very long hold wraps round instead of overflowing a signed value,
  // which is undefined.
  m_heldTime =
      static_cast<int32_t>(static_cast<uint32_t>(m_heldTime) + static_cast<uint32_t>(interval));
  const int64_t t = static_cast<int64_t>(m_heldTime) - m_repeatDelay;
  // From here on t is positive, so the first post always moves m_repeatTime off 0 and the loop
  // below can end.
  if (t <= 0) return;
  if (m_repeatPeriod > 0) {
    // Catches up: a long pass may pay out several periods.
    while (m_repeatTime == 0 || (m_repeatContinuously && t - m_repeatTime >= m_repeatPeriod)) {
      // With period 100 and a first t of 300, m_repeatTime goes to 100, 200 and 300, which makes
      // three posts. Without m_repeatContinuously the loop stops after one.
      PostAction();
      m_repeatTime += static_cast<int32_t>(t <= m_repeatPeriod ? t : m_repeatPeriod);
    }
  } else if (m_repeatTime == 0 || m_repeatContinuously) {
    PostAction();
    // Without a period the value serves just as a mark that the first post has happened.
    m_repeatTime = m_heldTime;
  }
}

// Does not call listeners itself: it queues a message in the executor's registry, which delivers
// it when it runs. P1 carries the key and P2 the up time in milliseconds.
void CKeyInputMapping::PostAction() {
  if (m_actionId == 0) return;
  const uint32_t now = CStdUtil_Android::GetUpTimeMS();
  CExecutableRegistry* registry = InputMapExecutorRegistry();
  if (registry == nullptr) return;
  CMessage* message =
      CMessage::Create(this, m_actionId, m_targetHandle, static_cast<uint32_t>(m_key), now);
  if (message == nullptr) return;  // an exhausted pool drops the action
  CSystemElement* element = registry->CreateSystemElement(
      CHandleFactory::CreateHandle(), static_cast<CExecutable*>(message), CMessage::kClassId,
      kPostedMessagePriority);
  if (element == nullptr) {
    // The message never reached the registry, so nothing else would give it back to its pool.
    delete message;
    return;
  }
  registry->Add(*element);
}
