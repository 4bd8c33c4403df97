// The game's application object. It builds the engine's services at start-up
// (singleton table, event and message pools, application registry with the
// event system and the resource pack reader, resource manager over the pack,
// frame executor, event listener, device singletons, graphics devices, the
// game's singletons, the M3G host, the root of the node tree and the
// application-wide 2D display program), turns each system event into an
// engine message, handles the application-level events and passes the rest
// to the node tree, and runs one frame as update then render.
#ifndef VAYLO_CGAMEAPP_H
#define VAYLO_CGAMEAPP_H

#include <stdint.h>

#include "CApp.h"
#include "CProperties.h"
#include "CSingleton.h"

class CBigFileReader;
class CEvent;
class CEventListener;
class CHash;
class CRegistry;
class CResourceManager;
class CRootNode;

// Fixed handles and class ids of the application's registries.
enum : uint32_t {
  kHandleEventSystem = 0xF762DDF9,
  kHandleInnerExecutableRegistry = 0x957CE610,
  kHandleUIInputMap = 0x92484FB2,
  kHandleGameInputMap = 0xC84E9C27,
  kHandlePackReader = 0xA0D7812D,
};

// Pack entry of the properties when no "properties.dat" lies beside the game.
constexpr uint32_t kPropertiesResource = 0x0300034E;

// The application's properties (a singleton holding a CProperties).
class CAppProperties : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x8C535A57;
  CAppProperties() : CSingleton(kClassId) {}
  ~CAppProperties() override {}
  // The running application's instance, made on first use; null without one.
  static CAppProperties* GetInstance();

  CProperties m_properties;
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
  static constexpr uint32_t kEventListenerClassId = 0xA4303BB2;

  CGameApp() {}
  ~CGameApp() override;

  // The applet's application object.
  static CGameApp* GetInstance();

  int OnInit() override;
  void OnFree() override;
  void OnTimer() override;
  void OnSystemEvent(unsigned int id, unsigned int param1, unsigned int param2) override;

  void CreatePools();
  void DestroyPools();
  int InitRegistry();
  void ReleaseRegistry();

  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2);
  static unsigned char EventCB(CEvent& event, void* listener);

  // The pack reader registered under kHandlePackReader, or null.
  CBigFileReader* GetPackReader() const;
  CResourceManager* GetResourceManager() const;
  CRootNode* GetRootNode() const { return m_rootNode; }

  // One frame's update and render of the node tree.
  void HandleUpdate();
  void HandleRender();

  CEventListener* m_listener = nullptr;  // owned
  CRootNode* m_rootNode = nullptr;       // owned
  // Passes so far, for the frame's observers.
  uint32_t m_updateCount = 0;
  uint32_t m_renderCount = 0;

 private:
  void StartSequence();
  void LoadProperties();
  void ChangeVolume(int key);
  void DeleteRemainingSingletons();
};

// Registry handle of the application-wide 2D display program.
uint32_t DisplayProgramHandle();

#endif  // VAYLO_CGAMEAPP_H
