// The engine's application object: owner of the frame executor, the
// application registry, the resource manager and the singleton table, with
// cached pointers to the most used singletons. The game's application derives
// from it and is made by CApp::CreateInstance (application shell).
#ifndef VAYLO_CAPP_H
#define VAYLO_CAPP_H

#include <stdint.h>

#include "CClass.h"
#include "CSingleton.h"

class CAppExecutor;
class CRegistry;
class CHash;
class CSingleton;
class CHandleFactory;
class ICFileMgr;
class ICMediaPlayer;
class ICMoviePlayer;
class ICGraphics;
class ICGraphics2d;

// Class ids (also the singleton-table keys) of the cached singletons.
enum : uint32_t {
  kClassIdApp = 0x0275A643,
  kSingletonHandleFactory = 0x1A0A5073,
  kSingletonFileMgr = 0x70FA1BDF,
  kSingletonMediaPlayer = 0xF4F71410,
  kSingletonMoviePlayer = 0xF0F714A2,
  kSingletonGraphics = 0x0466E194,
  kSingletonGraphics2d = 0x66E79740,
};

class CApp : public CClass {
 public:
  // Made by the game (application shell).
  static CApp* CreateInstance();
  // The running application (CApplet::m_pApp), or null.
  static CApp* Running();

  CApp();
  // Deletes the executor, the registry, the resource manager and every
  // singleton still in the table, then the table.
  ~CApp() override;

  virtual int OnInit() = 0;  // 0 = success
  virtual void OnFree() = 0;
  virtual void OnTimer() = 0;
  virtual void OnSystemEvent(unsigned int id, unsigned int param1, unsigned int param2) = 0;

  // Cached singleton lookup: the cached pointer, else the table entry under
  // classId, else create() (whose constructor enters the table); the result
  // is cached. Null without a running application.
  template <class T>
  static T* GetSingleton(T* CApp::*cache, uint32_t classId, T* (*create)());

  CAppExecutor* m_executor = nullptr;   // owned
  CRegistry* m_registry = nullptr;      // owned: event system, pack reader
  CClass* m_resourceManager = nullptr;  // owned: the CResourceManager
  CHash* m_singletonTable = nullptr;    // owned: class id -> CSingleton*

  // Cached singletons; the objects live in the table.
  CHandleFactory* m_handleFactory = nullptr;
  ICFileMgr* m_fileMgr = nullptr;
  ICMediaPlayer* m_mediaPlayer = nullptr;
  ICMoviePlayer* m_moviePlayer = nullptr;
  ICGraphics* m_graphics = nullptr;
  ICGraphics2d* m_graphics2d = nullptr;

 private:
  void DeleteSingletons();
};

// Frame executor: measures the frame interval (capped), keeps it in ms and in
// 16.16 seconds, and runs the game's body (OnExecute, application shell).
class CExecutableRegistry;

class CAppExecutor : public CClass {
 public:
  enum Mode : int32_t { kModeUpdateAndRender = 0, kModeRenderOnly = 1 };
  enum ModeQualifier : int32_t {
    kRunning = 0,
    kStarting = 1,
    kStopping = 2,
    kSuspending = 3,
    kResuming = 4,
  };
  static constexpr uint32_t kClassId = 0x2E3C54F6;
  static constexpr uint32_t kExecutableRegistryClassId = 0x773D40D7;
  static constexpr int32_t kFrameIntervalCapMs = 1000;

  CAppExecutor();
  ~CAppExecutor() override;

  virtual int Init();  // 1 ready, 0 failed
  virtual void Destroy();
  virtual void Run();
  virtual void OnStart();
  virtual void OnStop();
  virtual void OnSuspend();
  virtual void OnResume();
  virtual void OnExecute();  // the game's frame body (application shell)
  virtual void SetMode(Mode mode) { m_mode = mode; }
  virtual void SetModeQualifier(ModeQualifier qualifier) { m_modeQualifier = qualifier; }

  // Registry set-up and tear-down of the game (application shell).
  int InitRegistry();
  void ReleaseRegistry();

  Mode m_mode = kModeUpdateAndRender;
  ModeQualifier m_modeQualifier = kStarting;
  CExecutableRegistry* m_registry = nullptr;  // owned
  int32_t m_frameIntervalCap = kFrameIntervalCapMs;
  int32_t m_frameInterval = 0;  // ms
  int32_t m_frameTime = 0;      // 16.16 seconds
  uint32_t m_lastRunTime = 0;   // engine time, ms
};

template <class T>
T* CApp::GetSingleton(T* CApp::*cache, uint32_t classId, T* (*create)()) {
  CApp* app = Running();
  if (app == nullptr) return nullptr;
  if (app->*cache != nullptr) return app->*cache;
  CSingleton* found = CSingleton::GetFromSingletonTable(classId);
  T* object = found != nullptr ? static_cast<T*>(found) : (create != nullptr ? create() : nullptr);
  app->*cache = object;
  return object;
}

#endif  // VAYLO_CAPP_H
