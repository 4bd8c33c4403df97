// Events and messages. An event is an executable: running it delivers it to
// the listeners registered for its id, highest priority first, and a finished
// event then deletes itself, which gives its storage back to its pool. Events
// and messages are never allocated one by one on the heap.
#ifndef VAYLO_CEVENT_H
#define VAYLO_CEVENT_H

#include <stdarg.h>

#include "CExecutable.h"
#include "CPool.h"
#include "CSingleton.h"

class CSystem;

// Class ids of the primitive argument types (shared with vertex formats).
enum : uint32_t {
  kClassIdInt8 = 0x0002F978,
  kClassIdUInt8 = 0x0023F978,
  kClassIdInt16 = 0x003F9726,
  kClassIdUInt16 = 0x013F9726,
  kClassIdInt32 = 0x003F9702,
  kClassIdUInt32 = 0x013F9702,
  kClassIdFixed16 = 0x0030EE34,
};

// Handle of the event system in the application's registry.
constexpr uint32_t kEventSystemHandle = 0xF762DDF9;
// Priority and class id of messages posted to the executor's registry.
constexpr int32_t kPostedMessagePriority = 0x73333308;

class CEvent : public CExecutable {
 public:
  static constexpr uint32_t kClassId = 0x02720394;

  CEvent();
  CEvent(CClass* sender, unsigned int eventId, unsigned int targetHandle, int period,
         unsigned int runs);
  ~CEvent() override {}

  // Delivery to the listeners of the event id (or to the one under the
  // target handle). Callbacks must not delete the event or unregister a
  // listener of the id being delivered.
  void OnExecute() override;

  // Pool storage only: construct in an item of the event pool.
  static void* operator new(size_t size) noexcept = delete;
  static void* operator new(size_t, void* place) noexcept { return place; }
  // The deleting destructor gives the storage back to the event pool.
  static void operator delete(void* block);
  static void operator delete(void*, void*) {}

  // The event system in the running application's registry, or null.
  static CSystem* GetEventSystem();

  uint32_t m_eventId = 0;
  CClass* m_pSender = nullptr;
  uint32_t m_targetHandle = 0;  // 0: every listener of the id
  uint8_t m_handled = 0;        // some callback answered nonzero
  uint8_t m_handledNow = 0;     // ... during the latest delivery

 protected:
  explicit CEvent(uint32_t classId);
};

class CMessage : public CEvent {
 public:
  static constexpr uint32_t kClassId = 0x7B245719;
  static constexpr int kMaxArgs = 8;

  // The value is pointer-sized: widget events carry the sending widget in
  // their second argument.
  struct Arg {
    uint32_t m_classId;   // argument type
    uint32_t m_reserved;  // 0
    uintptr_t m_value;
  };

  // count arguments follow, three unsigned 32-bit words each (type class
  // id, 0, value); a count outside 0..8 is cut to that range.
  CMessage(CClass* sender, unsigned int eventId, unsigned int targetHandle, int count, ...);
  ~CMessage() override {}

  // Overwrites sender, id, target and arguments; the executable state stays.
  void Initialize(CClass* sender, unsigned int eventId, unsigned int targetHandle, int count, ...);

  // The first two arguments as 32-bit values (system events, key actions).
  uint32_t GetP1() const { return static_cast<uint32_t>(GetArgValue(0)); }
  uint32_t GetP2() const { return static_cast<uint32_t>(GetArgValue(1)); }
  // Argument i at full width (a widget pointer), 0 when there is none.
  uintptr_t GetArgValue(int i) const { return i >= 0 && i < m_argCount ? m_args[i].m_value : 0; }

  static void* operator new(size_t size) noexcept = delete;
  static void* operator new(size_t, void* place) noexcept { return place; }
  // The deleting destructor gives the storage back to the message pool.
  static void operator delete(void* block);
  static void operator delete(void*, void*) {}

  // A message from the message pool built with two unsigned integer
  // arguments p1 and p2 (how system events, posted actions and widget events
  // travel; a widget event's p2 is a pointer). Null when the pool is missing
  // or gives no storage.
  static CMessage* Create(CClass* sender, unsigned int eventId, unsigned int targetHandle,
                          uintptr_t p1, uintptr_t p2);

  int32_t m_argCount = 0;
  Arg m_args[kMaxArgs] = {};

 private:
  // Sender, id, target and up to kMaxArgs (class id, reserved, value) triples.
  void Set(CClass* sender, unsigned int eventId, unsigned int targetHandle, int count,
           va_list args);
};

// Pools of events and of messages; singletons of the application.
class CEventPool : public CPool, public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x039167EE;
  static constexpr unsigned int kItemsPerBlock = 5;

  // Empty until Init(kItemsPerBlock, sizeof(CEvent), 1).
  CEventPool() : CPool(), CSingleton(kClassId) {}
  ~CEventPool() override {}

  static CEventPool* GetInstance();  // from the singleton table, or null

  using CPool::operator new;
  using CPool::operator delete;
  uint32_t GetClassId() const { return CSingleton::GetClassId(); }
};

class CMessagePool : public CPool, public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x571812B8;
  static constexpr unsigned int kItemsPerBlock = 10;

  // Empty until Init(kItemsPerBlock, sizeof(CMessage), 1).
  CMessagePool() : CPool(), CSingleton(kClassId) {}
  ~CMessagePool() override {}

  static CMessagePool* GetInstance();

  using CPool::operator new;
  using CPool::operator delete;
  uint32_t GetClassId() const { return CSingleton::GetClassId(); }
};

#endif  // VAYLO_CEVENT_H
