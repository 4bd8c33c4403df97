// The game's application object: start-up, system events, the frame and
// shut-down.
#include "CGameApp.h"

#include <string.h>

#include "CApplet.h"
#include "CBigFileReader.h"
#include "CEvent.h"
#include "CEventListener.h"
#include "CFileStreams.h"
#include "CFileUtil.h"
#include "CGameRecords.h"
#include "CHash.h"
#include "CInputStream.h"
#include "CNode.h"
#include "CRandGen.h"
#include "CRegistry.h"
#include "CResourceManager.h"
#include "CRootNode.h"
#include "CStrChar.h"
#include "CStringToKey.h"
#include "CSwerve.h"
#include "CUtility.h"
#include "GameAppEvents.h"
#include "ICCore.h"
#include "ICFile.h"
#include "ICGraphics.h"
#include "ICGraphics2d.h"
#include "ICMediaPlayer.h"
#include "ICMoviePlayer.h"
#include "ICRenderSurface.h"
#include "JNILink.h"

// Runs the game from start-up to shut-down as one application object, which this factory function
// makes. OnInit builds the singleton table, pools, registry, resource manager, executor, listener,
// graphics and root node in that order, and OnFree takes them down again. A system event goes from
// OnSystemEvent to the listeners, returns through EventCB into HandleEvent, and only then reaches
// the executor. Frames start in OnTimer: the executor calls HandleUpdate and HandleRender, which
// pass the work to the root node. The registry owns the event system, the pack reader and the
// display program, while most managers are found through the singleton table.
CApp* CApp::CreateInstance() { return new CGameApp(); }

namespace {

constexpr int kPriority = 0x3FFFFFFF;
constexpr uint32_t kEventPause = 0x5152A73B;
constexpr uint32_t kEventIgnored = 0x695FB416;
constexpr int kKeyVolumeUp = 17;
constexpr int kKeyVolumeDown = 18;

// The events the application listens to, ended by 0.
const unsigned int kInterestingEvents[] = {
    0x67542658, 0x36754280, 0x8408F369, 0x6740942F, 0x54246DE3, 0x75424363, 0x518E1A3B, 0x5152A73B,
    0x695FB416, 0xC7424BE6, 0x43A39818, 0x8251B8DE, 0x8918794C, 0x52A91971, 0x7B8428CD, 0x35C43E56,
    0x35CB8F1C, 0x35C38D1C, 0x5707B968, 0xAD174CEF, 0x18318ABC, 0x420420CE, 0x32B482C3, 0x24314258,
    0x07B18A47, 0x21204844, 0x3ED25C89, 0x3F972120, 0x972028C1, 0x9720A3CB, 0x7214FF0D, 0x2074D009,
    0x97204784, 0x5F61A84A, 0xD45F52DE, 0x20174FB7, 0x172EBF3E, 0x172E3434, 0x71FD83F5, 0x172E9965,
    0x172EC5FA, 0x71FF1054, 0x0173EAF6, 0xD0467C9B, 0x016703B6, 0x490287B4, 0x9036ABF0, 0xBD152E06,
    0x152F0CA3, 0xBD152F06, 0x152E0CA3, 0xFE50251E, 0xFE50251D, 0xFE50251C, 0xFE50251B, 0};
// A case added to HandleEvent is reached through the listener only if its id is in this list. The
// count must grow with it: one more id makes 57 entries, the closing 0 included.
static_assert(sizeof kInterestingEvents / sizeof kInterestingEvents[0] == 56, "55 ids and 0");

constexpr uint32_t kClearAll =
    ICGraphics::ClearColor | ICGraphics::ClearDepth | ICGraphics::ClearStencil;

template <class T>
T* FindSingleton(uint32_t classId) {
  // The cast is unchecked, so classId must be the id under which a T was entered.
  return static_cast<T*>(CSingleton::GetFromSingletonTable(classId));
}

// Makes the singleton when the table has nothing under its id.
template <class T>
void EnsureSingleton() {
  // The new object's pointer is dropped here: the code relies on construction entering the object
  // in the table, where later lookups and DeleteRemainingSingletons find it.
  if (CSingleton::GetFromSingletonTable(T::kClassId) == nullptr) new T();
}

}  // namespace

// OnInit registers the display program under this handle and ReleaseRegistry looks it up again, so
// both must derive it here. The top bit is forced on: a key of 0x12345678 would give 0x92345678.
uint32_t DisplayProgramHandle() { return CStringToKey("Vaylo2DisplayProgram", 0) | 0x80000000u; }

// Gives null while no application runs or its table does not exist yet, so callers must check. The
// caller does not own the result; it is deleted with the table's other singletons.
CAppProperties* CAppProperties::GetInstance() {
  CApp* app = CApp::Running();
  if (app == nullptr || app->m_singletonTable == nullptr) return nullptr;
  if (CAppProperties* found = FindSingleton<CAppProperties>(kClassId)) return found;
  return new CAppProperties();
}

// A table whose Init fails is deleted at once, so the caller gets either a usable table or null.
CHash* CAppFactory::CreateSingletonTable() {
  CHash* table = new CHash();
  if (table != nullptr && !table->Init(20, 20, 1)) {
    delete table;
    return nullptr;
  }
  return table;
}

CRegistry* CAppFactory::CreateRegistry() { return new CRegistry(); }

CAppExecutor* CAppFactory::CreateExecutor() { return new CAppExecutor(); }

CResourceManager* CAppFactory::CreateResourceManager() { return new CResourceManager_v1(); }

CGameApp* CGameApp::GetInstance() { return static_cast<CGameApp*>(CApplet::m_pApp); }

// A failed start leaves its parts for the applet to delete with the object.
CGameApp::~CGameApp() { OnFree(); }

// Returns 0 on success and 1 on failure. Missing graphics do not count as failure: the steps that
// need them are skipped.
int CGameApp::OnInit() {
  ZemraDebugLog("CGameApp::OnInit...1 rc = %d", 1);
  // The table must exist before anything else, because the singleton lookups further down search
  // it.
  m_singletonTable = CAppFactory::CreateSingletonTable();
  CreatePools();
  m_registry = CAppFactory::CreateRegistry();
  if (m_registry != nullptr) InitRegistry();

  ZemraDebugLog("CGameApp::OnInit...2 rc = %d", 1);
  CResourceManager* manager = CAppFactory::CreateResourceManager();
  m_resourceManager = manager;
  ZemraDebugLog("CGameApp::OnInit...2.1 rc, m_resourceManager = %d, %p", 1,
                static_cast<void*>(manager));
  if (manager == nullptr) {
    ZemraDebugLog("CGameApp::OnInit...2.2 rc = %d", 1);
    OnFree();
    return 1;
  }
  ZemraDebugLog("CGameApp::OnInit...2.3 rc = %d", 1);
  if (CBigFileReader* reader = GetPackReader()) {
    CStrWChar packPath;
    CFileUtil::GetApplicationPathForFile(packPath, L"vaylo2.big");
    ZemraDebugLog("CGameApp::OnInit...2.4 rc = %d", 1);
    // Init runs only after Open has succeeded, so the manager is never handed a reader whose pack
    // did not open.
    if (!reader->Open(packPath.m_pData) ||
        !manager->Init(reader, CResourceManager::DefaultTableSize,
                       CResourceManager::DefaultNumOfElementsInInitialAlloc, 1)) {
      ZemraDebugLog("CGameApp::OnInit...2.5 rc = %d", 1);
      return 1;
    }
  }

  // The first pack locale equal to the device's; none keeps the current one.
  CStrChar deviceLocale;
  if (CApplet::m_pCore != nullptr) CApplet::m_pCore->DetectLocale(deviceLocale);
  const char* wanted = deviceLocale.m_pData != nullptr ? deviceLocale.m_pData : "";
  // Used for the log line only. It stays 0 when no code matches, even if the manager's current
  // locale is another one.
  uint32_t locale = 0;
  for (uint32_t i = 0; i < manager->m_localeCount; ++i) {
    const char* code = manager->GetLocaleCode(i);
    ZemraDebugLog("CGameApp::OnInit...3.1 locale %d = %s", static_cast<int>(i),
                  code != nullptr ? code : "");
    // The match is exact: with pack codes "en", "de" and "fr", a device locale of "de" selects
    // index 1, while "de_AT" matches none of them.
    if (code != nullptr && strcmp(code, wanted) == 0) {
      manager->SetLocale(i);
      locale = i;
      break;
    }
  }
  ZemraDebugLog("CGameApp::OnInit...3.2 rc, locale = %d, %s", static_cast<int>(locale), wanted);

  m_executor = CAppFactory::CreateExecutor();
  if (m_executor != nullptr) m_executor->Init();

  m_listener = new CEventListener();
  if (m_listener != nullptr) {
    // EventCB gets back to the application through this pointer, so the owner and callback are set
    // before Register makes the listener reachable.
    m_listener->m_pOwner = this;
    m_listener->m_handle = CStringToKey("GameApp", 0) | 0x80000000u;
    m_listener->m_callback = &CGameApp::EventCB;
    m_listener->Register(kInterestingEvents, kPriority);
  }

  ICFileMgr::GetInstance();
  ICMediaPlayer::GetInstance();
  ICMoviePlayer::GetInstance();

  // These objects live in the singleton table, not in members. OnFree deletes the font manager
  // early and leaves the others to DeleteRemainingSingletons.
  EnsureSingleton<CRandGen>();
  EnsureSingleton<CCrc32>();
  EnsureSingleton<CAppProperties>();
  EnsureSingleton<CGameData>();
  EnsureSingleton<COptionsMgr>();
  EnsureSingleton<CHighscoreMgr>();
  EnsureSingleton<CSaveGameMgr>();
  EnsureSingleton<CFontMgr>();

  ICGraphics* graphics = ICGraphics::GetInstance();
  if (graphics != nullptr) {
    static const ICGraphics::Param kNoParams[] = {{0, 0}};
    graphics->Initialize(kNoParams);
    // Clearing before and after the swap covers both buffers of a double-buffered surface, so no
    // old contents show before the first frame.
    graphics->ClearBuffers(kClearAll);
    graphics->SwapBuffers();
    graphics->ClearBuffers(kClearAll);
  }
  ICGraphics2d* graphics2d = ICGraphics2d::GetInstance();
  if (graphics2d != nullptr) {
    graphics2d->Initialize();
    if (graphics != nullptr)
      graphics->SetDefaultActiveAbstractionLayer(graphics2d->GetActiveAbstractionLayer());
  }

  CSwerve::GetInstance();
  ZemraDebugLog("CGameApp::OnInit...4 rc = %d", 1);

  m_rootNode = new CRootNode();

  if (graphics2d != nullptr && m_registry != nullptr) {
    ICGraphics2d::IDisplayProgram* program =
        ICGraphics2d::IDisplayProgram::CreateInstance(graphics2d->GetActiveAbstractionLayer());
    if (program != nullptr) {
      // Fields not set below stay zero. The arena size 0x19000 is 102400 bytes, or 100 KiB.
      ICGraphics2d::IDisplayProgram::CreationInfo info = {};
      info.firstPoolWords = 256;
      info.nextPoolWords = 256;
      info.growthPolicy = 0;
      info.arenaBytes = 0x19000;
      info.explicitSizes = 0;
      program->Initialize(info);
      // From here the registry element carries the program, and ReleaseRegistry deletes it by
      // handle. If no element can be had, nothing else would own the program, so it is deleted on
      // the spot.
      CSystemElement* element =
          m_registry->CreateSystemElement(DisplayProgramHandle(), program, 0, 0);
      if (element != nullptr)
        m_registry->Add(*element);
      else
        delete program;
    }
  }
  ZemraDebugLog("CGameApp::OnInit...5 rc = %d", 0);
  return 0;
}

// Empties the table one object at a time. The caller must make sure that the table exists.
void CGameApp::DeleteRemainingSingletons() {
  CHash* table = m_singletonTable;
  for (unsigned int bucket = 0; bucket < table->GetTableSize(); ++bucket) {
    // The search restarts at the head of the bucket after each deletion, because a destructor may
    // change the chain. With A and B in one bucket, the first pass deletes A, the second passes
    // over A's emptied node and deletes B, and the third finds nothing and moves on.
    for (;;) {
      CHashNode* node = table->GetTableEntry(static_cast<int>(bucket));
      while (node != nullptr && node->m_pValue == nullptr) node = node->m_pNext;
      if (node == nullptr) break;
      CSingleton* object = static_cast<CSingleton*>(node->m_pValue);
      // Cleared before the delete, so that neither a lookup made by the destructor nor the next
      // pass meets the dying object again.
      node->m_pValue = nullptr;
      delete object;
    }
  }
}

// Runs from the destructor and also from a failed OnInit, so it must bear a partly built object
// and a second call. Each member is therefore tested or harmless when null, and set to null once
// deleted.
void CGameApp::OnFree() {
  // The node tree goes first, while the graphics, players and resources it may use still exist.
  delete m_rootNode;
  m_rootNode = nullptr;
  if (m_singletonTable != nullptr) {
    // The table itself lives on, so this relies on the destructor taking the object out of it;
    // otherwise DeleteRemainingSingletons would delete the same object again.
    delete FindSingleton<CFontMgr>(CFontMgr::kClassId);
    delete FindSingleton<CSwerve>(CSwerve::kClassId);
  }
  if (ICGraphics2d* graphics2d = m_graphics2d) {
    graphics2d->Destroy();
    delete graphics2d;
    m_graphics2d = nullptr;
  }
  if (ICGraphics* graphics = m_graphics) {
    graphics->Destroy();
    delete graphics;
    m_graphics = nullptr;
  }
  delete m_mediaPlayer;
  m_mediaPlayer = nullptr;
  delete m_moviePlayer;
  m_moviePlayer = nullptr;
  // The manager was given the pack reader in Init, so it must go before ReleaseRegistry deletes
  // that reader.
  if (CResourceManager* manager = GetResourceManager()) {
    manager->Destroy();
    delete manager;
    m_resourceManager = nullptr;
  }
  if (m_listener != nullptr) {
    // The listener leaves the event system before it is deleted; the event system itself goes
    // later, in ReleaseRegistry.
    m_listener->UnregisterAll();
    delete m_listener;
    m_listener = nullptr;
  }
  delete m_executor;
  m_executor = nullptr;
  if (m_registry != nullptr) {
    ReleaseRegistry();
    delete m_registry;
    m_registry = nullptr;
  }
  // The pools were created before the registry and outlast it, so that events or messages still
  // held there can be released first.
  DestroyPools();
  if (m_singletonTable != nullptr) {
    DeleteRemainingSingletons();
    delete m_singletonTable;
    m_singletonTable = nullptr;
  }
}

void CGameApp::OnTimer() {
  if (m_executor != nullptr) m_executor->Run();
}

void CGameApp::OnSystemEvent(unsigned int id, unsigned int param1, unsigned int param2) {
  // Delivery is immediate, so the game's own handling is finished before the executor changes
  // state. On kEventStart, StartSequence has already loaded the options and started the root node
  // when OnStart is called. Listeners get the event even without an executor.
  DeliverSystemEvent(this, id, param1, param2);
  if (m_executor == nullptr) return;
  switch (id) {
    case kEventStop:
      m_executor->OnStop();
      break;
    case kEventFocusLost:
      m_executor->OnSuspend();
      break;
    case kEventStart:
      if (ICGraphics* graphics = ICGraphics::GetInstance()) graphics->ClearBuffers(kClearAll);
      m_executor->OnStart();
      break;
    case kEventFocusGained:
      m_executor->OnResume();
      break;
    default:
      break;
  }
}

// Expects a listener whose owner is the application and an event that is a CMessage, since both
// casts are unchecked. The result is narrowed to eight bits, so a handler returning 256 would
// report 0.
unsigned char CGameApp::EventCB(CEvent& event, void* listener) {
  CGameApp* app = static_cast<CGameApp*>(static_cast<CEventListener*>(listener)->m_pOwner);
  const CMessage& message = static_cast<const CMessage&>(event);
  return static_cast<unsigned char>(
      app->HandleEvent(event.m_eventId, message.GetP1(), message.GetP2()));
}

void CGameApp::LoadProperties() {
  CAppProperties* properties = CAppProperties::GetInstance();
  if (properties == nullptr) return;
  ICFileMgr* files = ICFileMgr::GetInstance();
  if (files != nullptr && files->Exists(L"properties.dat")) {
    CFileInputStream stream;
    if (stream.Open(L"properties.dat")) properties->m_properties.Load(stream);
    // A properties file that exists replaces the pack's resource entirely: the two are not merged,
    // and the pack is not consulted even if the file fails to open.
    return;
  }
  CBigFileReader* reader = GetPackReader();
  CInputStream stream;
  if (reader != nullptr && reader->GetStream(kPropertiesResource, stream))
    properties->m_properties.Load(stream);
}

// Reads all stored state first, then applies it to the core and the players, and starts the root
// node last so that its screens find the settings in place.
void CGameApp::StartSequence() {
  ICCore* core = CApplet::m_pCore;
  if (core != nullptr) core->SetTickRate(40);
  if (CSwerve* swerve = CSwerve::GetInstance()) swerve->SetMode2();
  LoadProperties();
  CHighscoreMgr* highscores = CHighscoreMgr::GetInstance();
  if (highscores != nullptr) highscores->Read();
  COptionsMgr* options = COptionsMgr::GetInstance();
  if (options != nullptr) options->Read();
  CSaveGameMgr* saved = CSaveGameMgr::GetInstance();
  if (saved != nullptr) saved->Read();
  CAppProperties* properties = CAppProperties::GetInstance();
  if (CResourceManager* manager = GetResourceManager())
    manager->m_bTestLocalisation =
        properties != nullptr && properties->m_properties.GetBool("Zemra-Test-Localisation") ? 1
                                                                                             : 0;
  // The record holds a plain number, so its values must keep matching the numbering of
  // eDeviceOrientation.
  if (core != nullptr && options != nullptr)
    core->SetDeviceOrientation(static_cast<ICCore::eDeviceOrientation>(options->m_orientation));
  if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) {
    player->SetSoundEnabled(1);
    if (options != nullptr) {
      player->SetVibrationEnabled(options->m_vibration);
      player->SetVolume(options->m_volume);
    }
  }
  if (ICMoviePlayer* movies = ICMoviePlayer::GetInstance())
    if (options != nullptr) movies->SetVolume(options->m_volume);
  if (m_rootNode != nullptr) m_rootNode->Start();
}

// Volume keys: one step up to 10 or down to 0, kept in the options record in
// memory only.
void CGameApp::ChangeVolume(int key) {
  CGameData* data = CGameData::GetInstance();
  COptionsMgr* options = COptionsMgr::GetInstance();
  // While the options screen is open, the volume keys change nothing here.
  if (options == nullptr || (data != nullptr && data->m_bOptionsScreenOpen)) return;
  uint8_t volume = options->m_volume;
  // At 9 the up key gives 10; at 10 it returns early without calling the players. A stored value
  // above 10 can only be stepped down, for example from 200 to 199.
  if (key == kKeyVolumeUp && volume <= 9)
    ++volume;
  else if (key == kKeyVolumeDown && volume > 0)
    --volume;
  else
    return;
  options->m_volume = volume;
  if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) player->SetVolume(volume);
  if (ICMoviePlayer* movies = ICMoviePlayer::GetInstance()) movies->SetVolume(volume);
}

int CGameApp::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  // May be null, since the listener is registered before OnInit creates the root node; each use
  // below allows for that.
  CRootNode* root = m_rootNode;
  switch (id) {
    case kEventStart:
      StartSequence();
      return 1;
    case kEventStop:
      if (root != nullptr) root->Stop();
      if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) {
        player->Stop(0);
        player->StopVibrate(0);
      }
      if (CSwerve* swerve = CSwerve::GetInstance()) swerve->SetMode1();
      return 1;
    // Losing focus silences the media first and switches CSwerve last; gaining focus restores
    // CSwerve first, so it is back in mode 2 before the root node hears of the event.
    case kEventFocusLost:
      if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) player->HandleSuspend();
      if (root != nullptr) root->HandleEvent(id, p1, p2);
      if (CSwerve* swerve = CSwerve::GetInstance()) swerve->SetMode1();
      return 1;
    case kEventFocusGained:
      if (CSwerve* swerve = CSwerve::GetInstance()) swerve->SetMode2();
      if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) player->HandleResume();
      if (root != nullptr) root->HandleEvent(id, p1, p2);
      return 1;
    // The root node is told first, then the application exits whatever the node returned.
    case kEventPause: {
      const int result = root != nullptr ? root->HandleEvent(id, p1, p2) : 0;
      if (CApplet::m_pCore != nullptr) CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
      return result;
    }
    case kEventKeyDown:
    case kEventKeyUp: {
      // The root node's answer is returned unchanged, even when the key also altered the volume.
      // Only key-down reaches ChangeVolume, so a press and its release make one step, not two.
      const int result = root != nullptr ? root->HandleEvent(id, p1, p2) : 0;
      // Keys 17 and 18 are handled though the platform translates no key to them.
      if (id == kEventKeyDown) ChangeVolume(static_cast<int>(p1));
      return result;
    }
    // The id is in the listener's list but stops here and is not passed to the root node.
    case kEventIgnored:
      return 0;
    default:
      return root != nullptr ? root->HandleEvent(id, p1, p2) : 0;
  }
}

void CGameApp::HandleUpdate() {
  ++m_updateCount;
  const int ms = m_executor != nullptr ? m_executor->m_frameInterval : 0;
  if (m_rootNode != nullptr) m_rootNode->HandleUpdate(ms);
  // The root node's update may have asked to exit. The player is then left alone, and
  // CAppExecutor::OnExecute makes the same test to skip rendering.
  if (CApplet::m_pThis != nullptr && CApplet::m_pThis->m_exit) return;
  if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) player->HandleUpdate(ms);
}

void CGameApp::HandleRender() {
  ++m_renderCount;
  ICGraphics* graphics = ICGraphics::GetInstance();
  ICGraphics2d::GetInstance();
  if (m_rootNode != nullptr) m_rootNode->HandleRender();
  if (graphics == nullptr) return;
  graphics->SwapBuffers();
  // A true swap drops or keeps a back buffer the next frame cannot trust:
  // that frame is drawn in full.
  ICRenderSurface* target = graphics->GetTargetSurface();
  ICRenderSurface::Description description;
  // With no target surface the description stays zero, so swapEffect matches neither value and no
  // repaint is asked for.
  memset(&description, 0, sizeof description);
  if (target != nullptr) target->GetDescription(description);
  if ((description.swapEffect == 3 || description.swapEffect == 4) && m_rootNode != nullptr)
    m_rootNode->HandleEvent(kEventPaint, 0, 0);
}

void CGameApp::CreatePools() { CreateEventPools(); }

void CGameApp::DestroyPools() { DestroyEventPools(); }

// Needs m_registry to be set. Returns 1 on failure, deleting the object that got no element;
// whatever was added earlier stays for ReleaseRegistry.
int CGameApp::InitRegistry() {
  CRegistry* events = CreateEventSystem();
  if (events == nullptr) return 1;
  CSystemElement* element =
      m_registry->CreateSystemElement(kHandleEventSystem, events, CRegistry::kClassId, kPriority);
  if (element == nullptr) {
    delete events;
    return 1;
  }
  m_registry->Add(*element);
  CBigFileReader* reader = new CBigFileReader();
  if (reader == nullptr) return 1;
  element = m_registry->CreateSystemElement(kHandlePackReader, reader, CBigFileReader::kClassId,
                                            kPriority);
  if (element == nullptr) {
    delete reader;
    return 1;
  }
  m_registry->Add(*element);
  return 0;
}

void CGameApp::ReleaseRegistry() {
  if (m_registry == nullptr) return;
  CSystemElement* element = nullptr;
  // The display program is the application's too: it goes with the registry.
  if (m_registry->QueryHandle(DisplayProgramHandle(), &element) && element != nullptr) {
    m_registry->Remove(*element);
    // Each cast must name the type that was handed to CreateSystemElement, because the element
    // does not delete its data itself.
    delete static_cast<ICGraphics2d::IDisplayProgram*>(element->m_pData);
    delete element;
  }
  // Reset because it still points to the element just deleted, and the next test relies on null
  // meaning not found.
  element = nullptr;
  if (m_registry->QueryHandle(kHandlePackReader, &element) && element != nullptr) {
    m_registry->Remove(*element);
    delete static_cast<CBigFileReader*>(element->m_pData);
    delete element;
  }
  element = nullptr;
  if (m_registry->QueryHandle(kHandleEventSystem, &element) && element != nullptr) {
    m_registry->Remove(*element);
    delete static_cast<CRegistry*>(element->m_pData);
    delete element;
  }
}

// Returns null when there is no registry or no reader in it. The registry's element keeps
// ownership, so the pointer must not be used after ReleaseRegistry.
CBigFileReader* CGameApp::GetPackReader() const {
  CSystemElement* element = nullptr;
  if (m_registry == nullptr || !m_registry->QueryHandle(kHandlePackReader, &element) ||
      element == nullptr)
    return nullptr;
  return static_cast<CBigFileReader*>(element->m_pData);
}

CResourceManager* CGameApp::GetResourceManager() const {
  return static_cast<CResourceManager*>(m_resourceManager);
}
