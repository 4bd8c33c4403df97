/*
 * Keeps the registrations of listeners in the event system, where each event id has its own
 * registry of listeners. Registering creates that registry on first use, and dropping its last
 * listener removes it again. The elements hold plain pointers to the listener, so it must
 * unregister before it goes away, which the destructor sees to. A listener needs its handle before
 * it registers, since the handle helps to find its elements later.
 */
#include "CEventListener.h"

#include "CEvent.h"
#include "CRegistry.h"

int AccelerateEventSpecificListenerQuery(unsigned int, int& bucketCount, int& nodesPerBlock) {
  bucketCount = 0;
  nodesPerBlock = 0;
  return 0;
}

namespace {
// The id's element in the event system (ids may be 0, which Query cannot name).
CSystemElement* FindIdElement(CSystem& eventSystem, unsigned int eventId) {
  CSystemElement* found = nullptr;
  if (eventId != 0)
    eventSystem.Query(0, eventId, &found);
  else
    static_cast<CRegistry&>(eventSystem).QueryHandle(0, &found);
  return found;
}

// Removes and deletes this listener's elements from one id's registry (at
// most one unless all is set); an emptied registry leaves the event system.
void DropRegistrations(CSystem& eventSystem, CSystemElement* idElement, CEventListener* listener,
                       bool all) {
  CRegistry* listeners = static_cast<CRegistry*>(idElement->m_pData);
  if (listeners == nullptr) return;
  CSystemElement* e = listeners->GetHighEnd();
  while (!listeners->IsEnd(e)) {
    // Saved now because e may be deleted below.
    CSystemElement* below = e->m_pPrev;
    // Handle and pointer must both match, so another listener that shares the handle keeps its
    // registration.
    if (e->m_handle == listener->m_handle && e->m_pData == listener) {
      listeners->Remove(*e);
      delete e;
      if (!all) break;
    }
    e = below;
  }
  // Also reached when nothing matched, which lets a failed registration use this to clear away the
  // empty registry it has just made.
  if (listeners->IsEmpty()) {
    eventSystem.Remove(*idElement);
    delete listeners;
    delete idElement;
  }
}
}  // namespace

CEventListener::~CEventListener() {
  if (m_handle != 0) {
    UnregisterAll();
    m_handle = 0;
  }
  m_pOwner = nullptr;
  m_callback = nullptr;
}

int CEventListener::Register(unsigned int eventId, int priority) {
  CSystem* eventSystem = CEvent::GetEventSystem();
  if (eventSystem == nullptr) return 0;
  return RegisterIdSpecfic(eventId, priority, *eventSystem);
}

// The list ends at a 0, but the first entry is taken untested so that id 0 can be registered: {0,
// 5, 0} covers ids 0 and 5. The array therefore needs at least two entries. One failure makes the
// result 0, yet the other ids stay registered.
int CEventListener::Register(unsigned int const* ids, int priority) {
  if (ids == nullptr) return 0;
  CSystem* eventSystem = CEvent::GetEventSystem();
  if (eventSystem == nullptr) return 0;
  int result = RegisterIdSpecfic(ids[0], priority, *eventSystem);
  for (int i = 1; ids[i] != 0; ++i)
    if (!RegisterIdSpecfic(ids[i], priority, *eventSystem)) result = 0;
  return result;
}

// Does not look for an earlier registration, so registering twice for one id makes two elements
// and two callbacks per event.
int CEventListener::RegisterIdSpecfic(unsigned int eventId, int priority, CSystem& eventSystem) {
  // A listener without a handle could never be unregistered.
  if (m_handle == 0) return 0;
  CSystemElement* idElement = FindIdElement(eventSystem, eventId);
  if (idElement == nullptr) {
    CRegistry* listeners = new CRegistry();
    if (listeners == nullptr) return 0;
    int buckets = 0, nodesPerBlock = 0;
    AccelerateEventSpecificListenerQuery(eventId, buckets, nodesPerBlock);  // never in this system
    idElement =
        eventSystem.CreateSystemElement(eventId, listeners, 0, CSystemElement::kDefaultPriority);
    if (idElement == nullptr) {
      delete listeners;
      return 0;
    }
    eventSystem.Add(*idElement);
  }
  CRegistry* listeners = static_cast<CRegistry*>(idElement->m_pData);
  if (listeners == nullptr) return 0;
  CSystemElement* element = listeners->CreateSystemElement(m_handle, this, GetClassId(), priority);
  if (element == nullptr) {
    if (listeners->IsEmpty()) DropRegistrations(eventSystem, idElement, this, false);
    return 0;
  }
  listeners->Add(*element);
  return 1;
}

void CEventListener::Unregister(unsigned int const* ids) {
  if (ids == nullptr) return;
  CSystem* eventSystem = CEvent::GetEventSystem();
  if (eventSystem == nullptr) return;
  UnregisterIdSpecfic(ids[0], *eventSystem);
  for (int i = 1; ids[i] != 0; ++i) UnregisterIdSpecfic(ids[i], *eventSystem);
}

// Takes away one registration, so a listener registered twice for the id still has one left.
void CEventListener::UnregisterIdSpecfic(unsigned int eventId, CSystem& eventSystem) {
  if (m_handle == 0) return;
  CSystemElement* idElement = FindIdElement(eventSystem, eventId);
  if (idElement == nullptr) return;
  DropRegistrations(eventSystem, idElement, this, false);
}

void CEventListener::UnregisterAll() {
  if (m_handle == 0) return;
  CSystem* eventSystem = CEvent::GetEventSystem();
  if (eventSystem == nullptr) return;
  CRegistry& ids = static_cast<CRegistry&>(*eventSystem);
  // From the low end up; each step may delete the element it stands on.
  CSystemElement* e = ids.IsEmpty() ? nullptr : ids.GetLowEnd();
  // Going up, the loop ends at the null m_pNext of the highest element. An empty registry is
  // tested apart because its low end is the sentinel.
  while (e != nullptr) {
    CSystemElement* above = e->m_pNext;
    DropRegistrations(*eventSystem, e, this, true);
    e = above;
  }
}
