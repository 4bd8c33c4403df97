/*
 * Drives events and messages through listeners registered with a live application's event system.
 * Each Recorder owns one listener and appends what reaches it to a log shared by the test, so
 * delivery order and payload are read from that log. SendNow runs a message to its end on the
 * spot, while the last test queues messages in an executable registry and runs them in one pass.
 * Registration is refused without an application, so the scope object comes before the recorders
 * and, as locals are destroyed in reverse order, outlives them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CEvent.h"
#include "CEventListener.h"
#include "CHandleFactory.h"
#include "CRegistry.h"
#include "event_test_app.h"
#include "np_mem.h"

namespace {
// Holds copies of the event's values rather than a pointer, because the message is back in its
// pool by the time a test reads the log.
struct Received {
  std::string who;
  uint32_t id, p1, p2;
};

// An owner that records what reaches it and answers a fixed result.
struct Recorder {
  Recorder(const char* name, std::vector<Received>* log, unsigned char result = 0)
      : m_name(name), m_log(log), m_result(result) {
    // The listener keeps the address of this recorder, so a Recorder must stay where it was built;
    // a copy's listener would still report to the original.
    m_listener.m_pOwner = this;
    m_listener.m_handle = CHandleFactory::CreateHandle();
    m_listener.m_callback = &Recorder::StaticHandleEvent;
  }
  static unsigned char StaticHandleEvent(CEvent& event, void* listener) {
    Recorder* self = static_cast<Recorder*>(static_cast<CEventListener*>(listener)->m_pOwner);
    uint32_t p1 = 0, p2 = 0;
    // Only a message carries arguments. A plain CEvent is logged with p1 and p2 as 0, since
    // casting it to CMessage would be invalid.
    if (event.GetClassId() == CMessage::kClassId) {
      p1 = static_cast<CMessage&>(event).GetP1();
      p2 = static_cast<CMessage&>(event).GetP2();
    }
    self->m_log->push_back({self->m_name, event.m_eventId, p1, p2});
    // A nonzero result from a listener is what turns up in the event's m_handledNow flag.
    return self->m_result;
  }
  std::string m_name;
  std::vector<Received>* m_log;
  unsigned char m_result;
  CEventListener m_listener;
};

std::vector<std::string> Who(const std::vector<Received>& log) {
  std::vector<std::string> out;
  for (const Received& r : log) out.push_back(r.who);
  return out;
}

// Sends a message at once, as the application does with system events.
void SendNow(uint32_t id, uint32_t target, uint32_t p1, uint32_t p2, uint8_t* handled = nullptr) {
  // A target of 0 addresses every listener of the id; any other value must match a listener's
  // handle.
  CMessage* msg = CMessage::Create(nullptr, id, target, p1, p2);
  ASSERT_NE(msg, nullptr);
  if (handled != nullptr) {
    // This is an extra delivery on top of the one made by Run below, so callers that pass handled
    // find two log entries per listener.
    msg->OnExecute();  // deliver without finishing, to read the flags
    *handled = msg->m_handledNow;
  }
  // The message must not be touched after this call, which is why the flag was copied out first.
  EXPECT_EQ(msg->Run(), 2);  // delivered, then back to its pool
}

// Returns the registry of listeners kept for an id, or null when no listener is left, because an
// emptied registry is removed from the event system.
CRegistry* ListenersOf(EventTestApp* app, uint32_t id) {
  CSystemElement* e = nullptr;
  if (id == 0)
    app->m_eventSystem->QueryHandle(0, &e);
  else
    app->m_eventSystem->Query(0, id, &e);
  return e != nullptr ? static_cast<CRegistry*>(e->m_pData) : nullptr;
}
}  // namespace

TEST(CEvent, DeliveryOrderTargetsAndResults) {
  ScopedEventTestApp scope;
  std::vector<Received> log;
  Recorder a("A", &log, 1), b("B", &log), c("C", &log, 1);
  // Higher priority is served first and equal priorities keep registration order: 9 puts B in
  // front, then A and C follow at 5.
  ASSERT_EQ(a.m_listener.Register(0x11, 5), 1);
  ASSERT_EQ(b.m_listener.Register(0x11, 9), 1);
  ASSERT_EQ(c.m_listener.Register(0x11, 5), 1);

  uint8_t handled = 0;
  SendNow(0x11, 0, 7, 9, &handled);
  EXPECT_EQ(handled, 1);
  // Nonzero results do not stop delivery; the second run delivers again.
  EXPECT_EQ(Who(log), (std::vector<std::string>{"B", "A", "C", "B", "A", "C"}));
  for (const Received& r : log) {
    EXPECT_EQ(r.id, 0x11u);
    EXPECT_EQ(r.p1, 7u);
    EXPECT_EQ(r.p2, 9u);
  }

  log.clear();
  SendNow(0x11, c.m_listener.m_handle, 1, 2);
  EXPECT_EQ(Who(log), (std::vector<std::string>{"C"}));
  log.clear();
  SendNow(0x11, 0x4FFFFFFF, 1, 2);  // no such listener
  SendNow(0x99, 0, 1, 2);           // no listeners for the id
  EXPECT_TRUE(log.empty());

  log.clear();
  SendNow(0x11, 0, 0, 0, &handled);
  EXPECT_EQ(handled, 1);
  log.clear();
  Recorder quiet("Q", &log, 0);
  quiet.m_listener.Register(0x12, 1);
  // handled goes in as 1 and has to come back as 0, because Q is the sole listener of 0x12 and
  // answers 0.
  SendNow(0x12, 0, 0, 0, &handled);
  EXPECT_EQ(handled, 0);
}

TEST(CEvent, RegistrationListsAndLifetime) {
  ScopedEventTestApp scope;
  std::vector<Received> log;
  {
    Recorder r("R", &log);
    const unsigned int listA[] = {0x21, 0, 0x22};
    ASSERT_EQ(r.m_listener.Register(listA, 0x3FFFFFFF), 1);
    EXPECT_NE(ListenersOf(scope.app, 0x21), nullptr);
    EXPECT_EQ(ListenersOf(scope.app, 0x22), nullptr);  // after the terminator

    const unsigned int listB[] = {0, 0x23, 0};
    ASSERT_EQ(r.m_listener.Register(listB, 0x3FFFFFFF), 1);  // the first entry even when 0
    EXPECT_NE(ListenersOf(scope.app, 0), nullptr);
    EXPECT_NE(ListenersOf(scope.app, 0x23), nullptr);
    SendNow(0, 0, 0, 0);
    EXPECT_EQ(Who(log), (std::vector<std::string>{"R"}));

    // Twice for one id: two deliveries.
    ASSERT_EQ(r.m_listener.Register(0x21, 1), 1);
    log.clear();
    SendNow(0x21, 0, 0, 0);
    EXPECT_EQ(log.size(), 2u);

    // The list is read by the same rule as in Register: the leading 0 counts as an id, 0x23
    // follows, and the last 0 ends it.
    r.m_listener.Unregister(listB);
    EXPECT_EQ(ListenersOf(scope.app, 0), nullptr);
    EXPECT_EQ(ListenersOf(scope.app, 0x23), nullptr);
    // Destroyed with both registrations of 0x21 still in place.
  }
  EXPECT_EQ(ListenersOf(scope.app, 0x21), nullptr);  // emptied registry removed
  log.clear();
  SendNow(0x21, 0, 0, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(scope.app->m_eventSystem->IsEmpty());

  // A listener that shares an id keeps it alive for the others.
  Recorder s("S", &log), t("T", &log);
  s.m_listener.Register(0x31, 1);
  t.m_listener.Register(0x31, 1);
  s.m_listener.UnregisterAll();
  ASSERT_NE(ListenersOf(scope.app, 0x31), nullptr);
  SendNow(0x31, 0, 0, 0);
  EXPECT_EQ(Who(log), (std::vector<std::string>{"T"}));
}

TEST(CEvent, RegistrationNeedsEventSystemAndHandle) {
  CEventListener loose;
  // A nonzero handle rules out the other ground for refusal, so the result below depends on the
  // absent application alone.
  loose.m_handle = 0x40000001;
  EXPECT_EQ(loose.Register(0x11, 1), 0);  // no application
  ScopedEventTestApp scope;
  CEventListener unnamed;
  EXPECT_EQ(unnamed.Register(0x11, 1), 0);  // handle 0 could never be unregistered
  EXPECT_EQ(ListenersOf(scope.app, 0x11), nullptr);
  // loose was declared before scope and is destroyed after the application, so the made-up handle
  // is cleared before its destructor runs.
  loose.m_handle = 0;
}

TEST(CMessage, ArgumentsAndReinitialise) {
  ScopedEventTestApp scope;
  CMessagePool* pool = CMessagePool::GetInstance();
  ASSERT_NE(pool, nullptr);
  // After the count, each argument takes three values: class id, a word that is 0 here, and the
  // value itself. GetP1 and GetP2 return the first two values, 0xFFFFFFFF and 200.
  CMessage* m = new (pool->New(sizeof(CMessage)))
      CMessage(nullptr, 0x55, 0, 3, kClassIdInt32, 0u, 0xFFFFFFFFu, kClassIdUInt8, 0u, 200u,
               kClassIdFixed16, 0u, 0x18000u);
  EXPECT_EQ(m->GetClassId(), CMessage::kClassId);
  EXPECT_EQ(m->m_argCount, 3);
  EXPECT_EQ(m->m_args[2].m_classId, kClassIdFixed16);
  EXPECT_EQ(m->m_args[2].m_value, 0x18000u);
  EXPECT_EQ(m->GetP1(), 0xFFFFFFFFu);
  EXPECT_EQ(m->GetP2(), 200u);
  EXPECT_EQ(m->m_runsLeft, 1);
  EXPECT_EQ(m->m_deleteWhenFinished, 1);
  // A value other than the constructor's 1 shows whether Initialize resets the run count.
  m->m_runsLeft = 4;
  m->Initialize(scope.app, 0x66, 0x40000009, 1, kClassIdUInt32, 0u, 5u);
  EXPECT_EQ(m->m_eventId, 0x66u);
  EXPECT_EQ(m->m_pSender, scope.app);
  EXPECT_EQ(m->m_targetHandle, 0x40000009u);
  EXPECT_EQ(m->m_argCount, 1);
  // With one argument left, the second reads as 0 and not as the 200 from before.
  EXPECT_EQ(m->GetP2(), 0u);
  EXPECT_EQ(m->m_runsLeft, 4);  // executable state kept
  const unsigned int t = kClassIdUInt32;
  m->Initialize(nullptr, 1, 0, 9, t, 0u, 1u, t, 0u, 2u, t, 0u, 3u, t, 0u, 4u, t, 0u, 5u, t, 0u, 6u,
                t, 0u, 7u, t, 0u, 8u, t, 0u, 9u);
  EXPECT_EQ(m->m_argCount, 8);  // the ninth is not read
  EXPECT_EQ(m->m_args[7].m_value, 8u);
  delete m;
  // Ten messages fit before the pool overflows, yet the count is 1: it covers items given back,
  // not room that was never used.
  EXPECT_EQ(pool->GetFreeCount(), 1);
}

TEST(CMessage, PoolOverflowAndSteadyStateAllocatesNothing) {
  ScopedEventTestApp scope;
  CMessagePool* pool = CMessagePool::GetInstance();
  std::vector<CMessage*> out;
  for (int i = 0; i < 10; ++i) out.push_back(CMessage::Create(nullptr, 1, 0, i, 0));
  EXPECT_EQ(pool->GetOverflow(), nullptr);
  CMessage* eleventh = CMessage::Create(nullptr, 1, 0, 10, 0);
  ASSERT_NE(eleventh, nullptr);
  EXPECT_NE(pool->GetOverflow(), nullptr);
  delete eleventh;
  EXPECT_EQ(pool->GetOverflow(), nullptr);
  for (CMessage* m : out) delete m;

  // Frames deliver messages to listeners without touching the heap.
  std::vector<Received> log;
  Recorder r("R", &log);
  r.m_listener.Register(0x42, 1);
  // Room for 1000 entries keeps the log from growing during the 300 deliveries, which would
  // otherwise show up in the allocation count.
  log.reserve(1000);
  const uint64_t before = np_get_alloc_count();
  for (int i = 0; i < 300; ++i) {
    CMessage* m = CMessage::Create(scope.app, 0x42, 0, i, 0);
    ASSERT_NE(m, nullptr);
    // Finishing each message returns its storage to the pool before the next Create, so one slot
    // is enough for the whole loop.
    ASSERT_EQ(m->Run(), 2);
  }
  EXPECT_EQ(np_get_alloc_count(), before);
  EXPECT_EQ(log.size(), 300u);
}

TEST(CEvent, PlainEventsComeFromTheEventPool) {
  ScopedEventTestApp scope;
  CEventPool* pool = CEventPool::GetInstance();
  ASSERT_NE(pool, nullptr);
  std::vector<Received> log;
  Recorder r("R", &log);
  r.m_listener.Register(0x77, 1);
  // The last argument is the number of runs: the first Run returns 0 because one is left, the
  // second returns 2 and gives the event back.
  CEvent* e = new (pool->New(sizeof(CEvent))) CEvent(scope.app, 0x77, 0, 0, 2);
  EXPECT_EQ(e->GetClassId(), CEvent::kClassId);
  EXPECT_EQ(e->Run(), 0);
  EXPECT_EQ(e->Run(), 2);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(pool->GetFreeCount(), 1);

  // Without the pool the storage is dropped and an empty pool takes its key.
  CEvent* orphan = new (pool->New(sizeof(CEvent))) CEvent();
  void* storage = orphan;
  // Calling the destructor alone ends the object but does not give back its storage, so operator
  // delete can be tried once the pool is gone.
  orphan->~CEvent();
  delete pool;  // the storage goes with it
  EXPECT_EQ(CEventPool::GetInstance(), nullptr);
  CEvent::operator delete(storage);
  EXPECT_NE(CEventPool::GetInstance(), nullptr);
}

TEST(CEvent, PostedMessagesRunOnTheNextPass) {
  ScopedEventTestApp scope;
  std::vector<Received> log;
  Recorder a("A", &log), b("B", &log);
  a.m_listener.Register(0x51, 1);
  b.m_listener.Register(0x51, 2);
  CExecutableRegistry executor;
  for (uint32_t target : {0u, a.m_listener.m_handle}) {
    CMessage* m = CMessage::Create(nullptr, 0x51, target, target, 0);
    ASSERT_NE(m, nullptr);
    CSystemElement* e =
        executor.CreateSystemElement(CHandleFactory::CreateHandle(), static_cast<CExecutable*>(m),
                                     CMessage::kClassId, kPostedMessagePriority);
    executor.Add(*e);
  }
  EXPECT_TRUE(log.empty());
  // One pass runs both messages in the order they were added: target 0 reaches B at priority 2 and
  // then A at 1, and the second message reaches A alone.
  executor.OnExecute();
  EXPECT_EQ(Who(log), (std::vector<std::string>{"B", "A", "A"}));
  EXPECT_TRUE(executor.IsEmpty());  // finished messages lose their elements
}
