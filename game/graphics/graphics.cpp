// The graphics device facade.
#include "ICGraphics.h"

#include "CApp.h"

// Keeps one graphics device for the running application and passes the facade's calls to its
// active device. GetInstance looks first at the pointer cached in the application, then in the
// singleton table, and only then creates a device; the singleton's destructor clears the cache if
// it still names that object. Without an active device the facade's calls draw nothing and its
// getters return null. RenderBegin, RenderEnd and ClearBuffers also need the device to have a
// target surface, while clear values are passed on without one.
ICGraphics* ICGraphics::GetInstance() {
  CApp* app = CApp::Running();
  if (app == nullptr) return nullptr;
  if (app->m_graphics != nullptr) return app->m_graphics;
  // The table holds the singleton part of the facade.
  CSingleton* found = CSingleton::GetFromSingletonTable(kClassId);
  // The table hands out the CSingleton part, so the cast names the derived class and lets the
  // compiler find the interface part of the same object.
  ICGraphics* device =
      found != nullptr ? static_cast<CGraphicsSingleton*>(found) : CreateInstance();
  app->m_graphics = device;
  return device;
}

CGraphicsAbstract::CGraphicsAbstract() = default;

void CGraphicsAbstract::SetDefaultActiveAbstractionLayer(Abstraction layer) {
  // Values other than Hardware are ignored and leave the earlier default in place.
  if (layer == Hardware) m_defaultLayer = Hardware;
}

CGraphicsSingleton::CGraphicsSingleton() : CSingleton(kClassId) {}

CGraphicsSingleton::~CGraphicsSingleton() {
  CApp* app = CApp::Running();
  // Only a cache entry that names this object is cleared; another device's entry stays.
  if (app != nullptr && app->m_graphics == this) app->m_graphics = nullptr;
}

CGraphics_HAL::CGraphics_HAL() {
  m_initialized = 0;
  m_hardwareReady = 0;
  m_rendering = 0;
  m_activeDevice = nullptr;
}

ICRenderSurface* CGraphics_HAL::GetTargetSurface() const {
  return m_activeDevice != nullptr ? m_activeDevice->GetTargetSurface() : nullptr;
}

void CGraphics_HAL::RenderBegin(const RenderBeginSettings* settings) {
  if (m_activeDevice != nullptr && m_activeDevice->GetTargetSurface() != nullptr)
    m_activeDevice->RenderBegin(settings);
}

void CGraphics_HAL::RenderEnd() {
  if (m_activeDevice != nullptr && m_activeDevice->GetTargetSurface() != nullptr)
    m_activeDevice->RenderEnd();
}

void CGraphics_HAL::ClearBuffers(uint32_t flags) {
  if (m_activeDevice != nullptr && m_activeDevice->GetTargetSurface() != nullptr)
    m_activeDevice->ClearBuffers(flags);
}

void CGraphics_HAL::SetClearColor(int a, int r, int g, int b) {
  if (m_activeDevice != nullptr) m_activeDevice->SetClearColor(a, r, g, b);
}

void CGraphics_HAL::SetClearColor(const Color_ARGB_fixed& color) {
  if (m_activeDevice != nullptr) m_activeDevice->SetClearColor(color);
}

void CGraphics_HAL::SetClearColor(uint32_t argb) {
  if (m_activeDevice != nullptr) m_activeDevice->SetClearColor(argb);
}

void CGraphics_HAL::SetClearDepth(int depth) {
  if (m_activeDevice != nullptr) m_activeDevice->SetClearDepth(depth);
}

void CGraphics_HAL::SetClearStencil(int stencil) {
  if (m_activeDevice != nullptr) m_activeDevice->SetClearStencil(stencil);
}

const ICGraphics::Description* CGraphics_HAL::GetDescription(Abstraction layer) const {
  return layer == Hardware && m_activeDevice != nullptr ? m_activeDevice->GetDescription(layer)
                                                        : nullptr;
}

const ICGraphics::Version* CGraphics_HAL::GetVersion(Abstraction layer) const {
  return layer == Hardware && m_activeDevice != nullptr ? m_activeDevice->GetVersion(layer)
                                                        : nullptr;
}

void CGraphics_HAL::SetBoundTarget(ICRenderSurface* surface) {
  m_boundTarget = surface;
  // The device keeps its own copy of the bound target, so both are set together.
  if (m_activeDevice != nullptr)
    static_cast<CGraphicsAbstract*>(m_activeDevice)->m_boundTarget = surface;
}
