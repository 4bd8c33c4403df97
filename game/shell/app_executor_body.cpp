// The frame executor's body and registry set-up of the game.
#include "CApp.h"
#include "CApplet.h"
#include "CGameApp.h"
#include "CEvent.h"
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

int CAppExecutor::InitRegistry() {
    CExecutableRegistry* inner = new CExecutableRegistry(kExecutableRegistryClassId);
    if (inner == nullptr) return 1;
    CSystemElement* element = m_registry->CreateSystemElement(
        kHandleInnerExecutableRegistry, static_cast<CExecutable*>(inner), kExecutableRegistryClassId, 0x3FFFFFFF);
    if (element == nullptr) {
        delete inner;
        return 1;
    }
    m_registry->Add(*element);
    return 0;
}

void CAppExecutor::ReleaseRegistry() {
    if (m_registry == nullptr) return;
    // Events and messages still queued are deleted with their elements.
    CSystemElement* element = m_registry->GetHighEnd();
    while (!m_registry->IsEnd(element)) {
        CSystemElement* next = element->m_pPrev;
        if (element->m_dataClassId == CEvent::kClassId || element->m_dataClassId == CMessage::kClassId) {
            m_registry->Remove(*element);
            delete static_cast<CExecutable*>(element->m_pData);
            delete element;
        }
        element = next;
    }
    CSystemElement* inner = nullptr;
    if (m_registry->QueryHandle(kHandleInnerExecutableRegistry, &inner) && inner != nullptr) {
        m_registry->Remove(*inner);
        delete static_cast<CExecutableRegistry*>(static_cast<CExecutable*>(inner->m_pData));
        delete inner;
    }
}
