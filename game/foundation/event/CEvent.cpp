/*
 * Runs events and hands them to their listeners. The event system is a registry with one element
 * per event id, and each of those holds a second registry with the listeners for that id;
 * OnExecute looks up the first and then calls into the second. A CMessage is an event that also
 * carries arguments, and Create builds one inside storage taken from a pool. Deleting an event or
 * a message gives its block back to the matching pool.
 */
#include "CEvent.h"

#include "CApp.h"
#include "CEventListener.h"
#include "CRegistry.h"

namespace {
// The element of sys under handle. Handle 0 cannot go through Query (which
// answers 0 for "neither id"), so it walks the registry itself.
CSystemElement* FindByHandle(CSystem& sys, unsigned int handle) {
  CSystemElement* found = nullptr;
  if (handle != 0) {
    sys.Query(0, handle, &found);
  } else {
    static_cast<CRegistry&>(sys).QueryHandle(0, &found);  // every CSystem here is a CRegistry
  }
  return found;
}

// A non-zero callback result sets both flags. OnExecute clears m_handledNow at the start of a run
// but leaves m_handled alone, so the latter remembers earlier runs.
void Deliver(CEvent& event, CSystemElement& element) {
  CEventListener* listener = static_cast<CEventListener*>(element.m_pData);
  if (listener == nullptr || listener->m_callback == nullptr) return;
  if (listener->m_callback(event, listener) != 0) {
    event.m_handledNow = 1;
    event.m_handled = 1;
  }
}
}  // namespace

CEvent::CEvent() : CExecutable(kClassId) {
  m_runsLeft = CExecutable::OneShot;
  m_deleteWhenFinished = 1;
}

// Delegating first gives a derived class the same one-shot, delete-when-finished defaults before
// its own class id goes in.
CEvent::CEvent(uint32_t classId) : CEvent() { m_classId = classId; }

CEvent::CEvent(CClass* sender, unsigned int eventId, unsigned int targetHandle, int period,
               unsigned int runs)
    : CEvent() {
  m_pSender = sender;
  m_eventId = eventId;
  m_targetHandle = targetHandle;
  m_period = period;
  m_runsLeft = static_cast<int32_t>(runs);
}

// Null when the app, its registry or the event system element is missing, so callers test the
// result. The element must hold a CRegistry, because m_pData carries no type to check the cast
// against.
CSystem* CEvent::GetEventSystem() {
  CApp* app = CApp::Running();
  if (app == nullptr || app->m_registry == nullptr) return nullptr;
  CSystemElement* element = nullptr;
  if (!app->m_registry->Query(0, kEventSystemHandle, &element) || element == nullptr)
    return nullptr;
  return static_cast<CRegistry*>(element->m_pData);
}

void CEvent::OnExecute() {
  m_handledNow = 0;
  CSystem* eventSystem = GetEventSystem();
  if (eventSystem == nullptr) return;
  CSystemElement* idElement = FindByHandle(*eventSystem, m_eventId);
  if (idElement == nullptr || idElement->m_pData == nullptr) return;
  CRegistry* listeners = static_cast<CRegistry*>(idElement->m_pData);

  // A target handle narrows delivery to the first match from the high end, and an unknown target
  // gets nothing; 0 means all listeners of the id.
  if (m_targetHandle != 0) {
    CSystemElement* target = FindByHandle(*listeners, m_targetHandle);
    if (target != nullptr) Deliver(*this, *target);
    return;
  }
  // Highest priority first; a result never stops delivery.
  for (CSystemElement* e = listeners->GetHighEnd(); !listeners->IsEnd(e);) {
    Deliver(*this, *e);
    e = e->m_pPrev;
  }
}

namespace {
template <class Pool>
void GiveBack(void* block) {
  if (block == nullptr) return;
  Pool* pool = Pool::GetInstance();
  if (pool != nullptr) {
    pool->Delete(reinterpret_cast<CClass*>(block));
    return;
  }
  // The pool is gone: leave an empty one under its key; the storage went with the old pool.
  CApp* app = CApp::Running();
  if (app != nullptr && app->m_singletonTable != nullptr) new Pool();
}
}  // namespace

void CEvent::operator delete(void* block) { GiveBack<CEventPool>(block); }
void CMessage::operator delete(void* block) { GiveBack<CMessagePool>(block); }

CMessage::CMessage(CClass* sender, unsigned int eventId, unsigned int targetHandle, int count, ...)
    : CEvent(kClassId) {
  va_list args;
  va_start(args, count);
  Set(sender, eventId, targetHandle, count, args);
  va_end(args);
}

// Refills an existing message through the same Set as the constructor; the run count and the
// handled flags stay as they were.
void CMessage::Initialize(CClass* sender, unsigned int eventId, unsigned int targetHandle,
                          int count, ...) {
  va_list args;
  va_start(args, count);
  Set(sender, eventId, targetHandle, count, args);
  va_end(args);
}

// Reads three unsigned ints per argument, so count 2 needs six variadic values of exactly that
// type. A negative count becomes 0, and values beyond kMaxArgs stay unread.
void CMessage::Set(CClass* sender, unsigned int eventId, unsigned int targetHandle, int count,
                   va_list args) {
  m_pSender = sender;
  m_eventId = eventId;
  m_targetHandle = targetHandle;
  if (count < 0) count = 0;
  if (count > kMaxArgs) count = kMaxArgs;
  m_argCount = count;
  for (int i = 0; i < count; ++i) {
    m_args[i].m_classId = va_arg(args, unsigned int);
    m_args[i].m_reserved = va_arg(args, unsigned int);
    m_args[i].m_value = va_arg(args, unsigned int);
  }
  // Clears the unused slots so that a refilled message keeps no argument from its earlier use.
  for (int i = count; i < kMaxArgs; ++i) m_args[i] = Arg{0, 0, 0};
}

CMessage* CMessage::Create(CClass* sender, unsigned int eventId, unsigned int targetHandle,
                           uintptr_t p1, uintptr_t p2) {
  CMessagePool* pool = CMessagePool::GetInstance();
  if (pool == nullptr) return nullptr;
  CClass* storage = pool->New(sizeof(CMessage));
  if (storage == nullptr) return nullptr;
  // Constructing a CMessage in a smaller block would write past its end, so the block goes back
  // unused.
  if (pool->GetItemSize() < sizeof(CMessage)) {  // pool set up for something smaller
    pool->Delete(storage);
    return nullptr;
  }
  // The arguments are stored at full width, past the variadic constructor,
  // which takes 32-bit values.
  CMessage* message = new (storage) CMessage(sender, eventId, targetHandle, 0);
  message->m_argCount = 2;
  message->m_args[0] = Arg{kClassIdUInt32, 0, p1};
  message->m_args[1] = Arg{kClassIdUInt32, 0, p2};
  return message;
}

CEventPool* CEventPool::GetInstance() {
  return static_cast<CEventPool*>(CSingleton::GetFromSingletonTable(kClassId));
}

// Callers allow for null here: Create then returns null, and GiveBack takes it to mean that the
// pool is gone.
CMessagePool* CMessagePool::GetInstance() {
  return static_cast<CMessagePool*>(CSingleton::GetFromSingletonTable(kClassId));
}
