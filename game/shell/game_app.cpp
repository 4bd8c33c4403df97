// The game's application object: start-up, system events and shut-down.
#include "CGameApp.h"

#include <new>

#include "CApplet.h"
#include "CBigFileReader.h"
#include "CFileUtil.h"
#include "CHash.h"
#include "CRegistry.h"
#include "CResourceManager.h"
#include "GameAppEvents.h"
#include "ICGraphics.h"
#include "JNILink.h"

CApp* CApp::CreateInstance() { return new CGameApp(); }

namespace {

// The graphics device once made (GetInstance caches it); without one there
// is nothing to clear.
ICGraphics* ExistingGraphics() {
  CApp* app = CApp::Running();
  return app != nullptr ? app->m_graphics : nullptr;
}

}  // namespace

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

CGameApp::~CGameApp() {
  // Queued messages go back to their pool, so the executor goes before the
  // pools; the event system leaves the registry before the registry goes.
  delete m_executor;
  m_executor = nullptr;
  // Resources go before the reader they were read through.
  if (CResourceManager* manager = GetResourceManager()) manager->Destroy();
  delete m_resourceManager;
  m_resourceManager = nullptr;
  ReleaseRegistry();
  DestroyPools();
}

int CGameApp::OnInit() {
  ZemraDebugLog("CGameApp::OnInit...1 rc = %d", 1);
  m_singletonTable = CAppFactory::CreateSingletonTable();
  if (m_singletonTable == nullptr) return 1;
  CreatePools();
  m_registry = CAppFactory::CreateRegistry();
  if (m_registry == nullptr || InitRegistry() != 0) return 1;
  CResourceManager* manager = CAppFactory::CreateResourceManager();
  m_resourceManager = manager;
  if (manager == nullptr) return 1;
  CStrWChar packPath;
  CFileUtil::GetApplicationPathForFile(packPath, L"vaylo2.big");
  CBigFileReader* reader = GetPackReader();
  if (reader == nullptr || !reader->Open(packPath.m_pData)) return 1;
  if (!manager->Init(reader, CResourceManager::DefaultTableSize,
                     CResourceManager::DefaultNumOfElementsInInitialAlloc, 1))
    return 1;
  int locale = manager->FindLocale(CApplet::sm_deviceLocale);
  if (locale >= 0) manager->SetLocale(static_cast<uint32_t>(locale));
  m_executor = CAppFactory::CreateExecutor();
  if (m_executor == nullptr || !m_executor->Init()) return 1;
  ZemraDebugLog("CGameApp::OnInit...5 rc = %d", 0);
  return 0;
}

void CGameApp::OnFree() {}

void CGameApp::OnTimer() {
  if (m_executor != nullptr) m_executor->Run();
}

void CGameApp::OnSystemEvent(unsigned int id, unsigned int param1, unsigned int param2) {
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
      if (ICGraphics* graphics = ExistingGraphics())
        graphics->ClearBuffers(ICGraphics::ClearColor | ICGraphics::ClearDepth |
                               ICGraphics::ClearStencil);
      m_executor->OnStart();
      break;
    case kEventFocusGained:
      m_executor->OnResume();
      break;
    default:
      break;
  }
}

void CGameApp::CreatePools() { CreateEventPools(); }

void CGameApp::DestroyPools() { DestroyEventPools(); }

int CGameApp::InitRegistry() {
  CRegistry* events = CreateEventSystem();
  if (events == nullptr) return 1;
  CSystemElement* element =
      m_registry->CreateSystemElement(kHandleEventSystem, events, CRegistry::kClassId, 0x3FFFFFFF);
  if (element == nullptr) {
    delete events;
    return 1;
  }
  m_registry->Add(*element);
  CBigFileReader* reader = new CBigFileReader();
  if (reader == nullptr) return 1;
  element = m_registry->CreateSystemElement(kHandlePackReader, reader, CBigFileReader::kClassId,
                                            0x3FFFFFFF);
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

void CGameApp::HandleUpdate() { ++m_updateCount; }

void CGameApp::HandleRender() { ++m_renderCount; }
