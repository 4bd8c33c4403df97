// A bare application for event and registry tests: singleton table, the
// application registry with an accelerated event system, and both pools.
#ifndef VAYLO_TESTS_EVENT_TEST_APP_H
#define VAYLO_TESTS_EVENT_TEST_APP_H

#include "CApp.h"
#include "CApplet.h"
#include "CEvent.h"
#include "CHash.h"
#include "CRegistry.h"
#include "CRegistryAccelerateHandleQuery.h"

// Builds the least application state that event code needs, and takes the event system down again.
// The constructor publishes the object as the current application, then sets up the singleton
// table, the pools and two registries, the second of which is wrapped in a system element and
// added to the first. ScopedEventTestApp ties this to a test's scope.
class EventTestApp : public CApp {
 public:
  EventTestApp() {
    CApplet::m_pApp = this;
    m_singletonTable = new CHash();
    m_singletonTable->Init(20, 20, 1);
    (new CEventPool())->Init(CEventPool::kItemsPerBlock, sizeof(CEvent), 1);
    (new CMessagePool())->Init(CMessagePool::kItemsPerBlock, sizeof(CMessage), 1);
    m_registry = new CRegistry();
    m_eventSystem = new CRegistry();
    CRegistryAccelerateHandleQuery* accelerator = new CRegistryAccelerateHandleQuery();
    accelerator->Init(150, 50, 1);
    m_eventSystem->AttachAccelerator(accelerator);
    m_eventSystemElement = m_registry->CreateSystemElement(kEventSystemHandle, m_eventSystem,
                                                           CRegistry::kClassId, 0x3FFFFFFF);
    m_registry->Add(*m_eventSystemElement);
  }
  // Runs before the base destructor, while m_registry can still be used: the element leaves the
  // registry, then goes itself, then the registry it wraps.
  ~EventTestApp() override {
    m_registry->Remove(*m_eventSystemElement);
    delete m_eventSystemElement;
    delete m_eventSystem;
  }
  int OnInit() override { return 0; }
  void OnFree() override {}
  void OnTimer() override {}
  void OnSystemEvent(unsigned int, unsigned int, unsigned int) override {}

  CRegistry* m_eventSystem;
  CSystemElement* m_eventSystemElement;
};

// Owns the running application for one test.
struct ScopedEventTestApp {
  ScopedEventTestApp() : app(new EventTestApp()) {}
  ~ScopedEventTestApp() {
    delete app;
    // Cleared after the delete, so the pointer set by the constructor does not dangle.
    CApplet::m_pApp = nullptr;
  }
  EventTestApp* app;
};

#endif  // VAYLO_TESTS_EVENT_TEST_APP_H
