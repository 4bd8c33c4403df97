// An application object for tests of the applet and the link layer: it
// records the system events and timer calls it receives, can be told to fail
// its start-up, and keeps a singleton table so singletons can live in it.
#ifndef VAYLO_TESTS_RECORDINGAPP_H
#define VAYLO_TESTS_RECORDINGAPP_H

#include <stdint.h>

#include <vector>

#include "CApp.h"
#include "CApplet.h"
#include "CHash.h"
#include "ICCore.h"

class RecordingApp : public CApp {
 public:
  struct Event {
    uint32_t id, p1, p2;
    bool operator==(const Event& o) const { return id == o.id && p1 == o.p1 && p2 == o.p2; }
  };
  struct Log {
    std::vector<Event> events;
    int timers = 0;
    int inits = 0;
    int frees = 0;
    int deletes = 0;
    // Extra event the app queues on the applet while it receives this id.
    uint32_t requeueOn = 0;
    uint32_t requeueId = 0;
    // The game asks to quit while it receives this id.
    uint32_t exitOn = 0;
  };
  static Log& log() {
    static Log l;
    return l;
  }
  static int& initResult() {
    static int r = 0;
    return r;
  }
  static void Reset() {
    log() = Log();
    initResult() = 0;
  }
  static CApp* Create() { return new RecordingApp(); }

  // Installs the recording app as the applet's application maker for the
  // scope of a test.
  struct Use {
    Use() {
      Reset();
      CApplet::sm_pfnCreateApp = &RecordingApp::Create;
    }
    ~Use() { CApplet::sm_pfnCreateApp = &CApp::CreateInstance; }
  };

  ~RecordingApp() override { ++log().deletes; }

  int OnInit() override {
    ++log().inits;
    m_singletonTable = new CHash();
    if (m_singletonTable != nullptr) m_singletonTable->Init(20, 20, 1);
    return initResult();
  }
  void OnFree() override { ++log().frees; }
  void OnTimer() override { ++log().timers; }
  void OnSystemEvent(unsigned int id, unsigned int p1, unsigned int p2) override {
    log().events.push_back({id, p1, p2});
    if (log().requeueOn != 0 && id == log().requeueOn && CApplet::m_pThis != nullptr)
      CApplet::m_pThis->m_queue.Queue(log().requeueId, 7, 9);
    if (log().exitOn != 0 && id == log().exitOn && CApplet::m_pCore != nullptr)
      CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
  }
};

#endif  // VAYLO_TESTS_RECORDINGAPP_H
