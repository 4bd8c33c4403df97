// The frame executor's body and registry set-up of the game.
#include <initializer_list>

#include "CApp.h"
#include "CApplet.h"
#include "CGameApp.h"
#include "CEvent.h"
#include "CInputMap.h"
#include "CRegistry.h"

void CAppExecutor::OnExecute() {
  if (m_modeQualifier != kRunning) return;
  CGameApp* app = static_cast<CGameApp*>(CApp::Running());
  if (m_mode == kModeUpdateAndRender) {
    if (m_registry != nullptr) m_registry->OnExecute();
    if (app != nullptr) app->HandleUpdate();
    if (CApplet::m_pThis != nullptr && CApplet::m_pThis->m_exit) return;
    SetMode(kModeRenderOnly);
  }
  if (m_mode == kModeRenderOnly) {
    if (app != nullptr) app->HandleRender();
    SetMode(kModeUpdateAndRender);
  }
}

namespace {

// Adds an executable to the executor's registry under handle: 1, or 0 when no
// element can be had.
int AddToExecutorRegistry(CExecutableRegistry& registry, unsigned int handle,
                          CExecutable* executable, unsigned int classId) {
  CSystemElement* element = registry.CreateSystemElement(handle, executable, classId, 0x3FFFFFFF);
  if (element == nullptr) return 0;
  registry.Add(*element);
  return 1;
}

// Removes the element under handle and deletes it with its executable.
void RemoveFromExecutorRegistry(CExecutableRegistry& registry, unsigned int handle) {
  CSystemElement* element = nullptr;
  if (!registry.QueryHandle(handle, &element) || element == nullptr) return;
  registry.Remove(*element);
  delete static_cast<CExecutable*>(element->m_pData);
  delete element;
}

}  // namespace

// The inner executable registry, then the user-interface and game input maps
// (filled by the game once its screens exist).
int CAppExecutor::InitRegistry() {
  CExecutableRegistry* inner = new CExecutableRegistry(kExecutableRegistryClassId);
  if (inner == nullptr) return 1;
  if (!AddToExecutorRegistry(*m_registry, kHandleInnerExecutableRegistry, inner,
                             kExecutableRegistryClassId)) {
    delete inner;
    return 1;
  }
  for (unsigned int handle : {kHandleUIInputMap, kHandleGameInputMap}) {
    CInputMap* map = new CInputMap();
    if (map == nullptr) return 1;
    if (!AddToExecutorRegistry(*m_registry, handle, map, CInputMap::kClassId)) {
      delete map;
      return 1;
    }
  }
  return 0;
}

void CAppExecutor::ReleaseRegistry() {
  if (m_registry == nullptr) return;
  // Events and messages still queued are deleted with their elements.
  CSystemElement* element = m_registry->GetHighEnd();
  while (!m_registry->IsEnd(element)) {
    CSystemElement* next = element->m_pPrev;
    if (element->m_dataClassId == CEvent::kClassId ||
        element->m_dataClassId == CMessage::kClassId) {
      m_registry->Remove(*element);
      delete static_cast<CExecutable*>(element->m_pData);
      delete element;
    }
    element = next;
  }
  // An input map deletes its key mappings with itself.
  RemoveFromExecutorRegistry(*m_registry, kHandleUIInputMap);
  RemoveFromExecutorRegistry(*m_registry, kHandleGameInputMap);
  RemoveFromExecutorRegistry(*m_registry, kHandleInnerExecutableRegistry);
}
