// The game's application object. It builds the engine's application state
// (singleton table, event and message pools, application registry with the
// event system and the resource pack reader, resource manager over the pack,
// frame executor), wraps each system event in a message for the engine's
// listeners and drives the executor. The screen tree and graphics devices join
// it as they are built; until then a frame updates and renders nothing.
#ifndef VAYLO_CGAMEAPP_H
#define VAYLO_CGAMEAPP_H

#include <stdint.h>

#include "CApp.h"

class CBigFileReader;
class CHash;
class CRegistry;
class CResourceManager;

// Fixed handles and class ids of the application's registries.
enum : uint32_t {
  kHandleEventSystem = 0xF762DDF9,
  kHandleInnerExecutableRegistry = 0x957CE610,
  kHandleUIInputMap = 0x92484FB2,
  kHandleGameInputMap = 0xC84E9C27,
  kHandlePackReader = 0xA0D7812D,
};

class CAppFactory {
 public:
  static CHash* CreateSingletonTable();  // CHash Init(20, 20, 1)
  static CRegistry* CreateRegistry();
  static CAppExecutor* CreateExecutor();  // not initialised
  // A CResourceManager_v1, constructed and not initialised.
  static CResourceManager* CreateResourceManager();
  static void* CreateProfiler() { return nullptr; }
};

class CGameApp : public CApp {
 public:
  CGameApp() {}
  ~CGameApp() override;

  int OnInit() override;
  void OnFree() override;
  void OnTimer() override;
  void OnSystemEvent(unsigned int id, unsigned int param1, unsigned int param2) override;

  void CreatePools();
  void DestroyPools();
  int InitRegistry();
  void ReleaseRegistry();

  // The pack reader registered under kHandlePackReader, or null.
  CBigFileReader* GetPackReader() const;
  CResourceManager* GetResourceManager() const;

  // One frame's update and render of the screen tree.
  void HandleUpdate();
  void HandleRender();

  // Passes so far, for the frame's observers.
  uint32_t m_updateCount = 0;
  uint32_t m_renderCount = 0;
};

#endif  // VAYLO_CGAMEAPP_H
