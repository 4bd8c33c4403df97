/*
 * Gives out handles through a factory that is reached by way of the running app and that clears
 * the app's pointer when it is destroyed.
 */
#include "CHandleFactory.h"

#include "CApp.h"

namespace {
CHandleFactory* CreateFactory() { return new CHandleFactory(); }
}  // namespace

CHandleFactory::~CHandleFactory() {
  CApp* app = CApp::Running();
  if (app != nullptr && app->m_handleFactory == this) app->m_handleFactory = nullptr;
}

CHandleFactory* CHandleFactory::GetInstance() {
  return CApp::GetSingleton<CHandleFactory>(&CApp::m_handleFactory, kClassId, CreateFactory);
}

// Returns 0 without a factory.
unsigned int CHandleFactory::CreateHandle() {
  CHandleFactory* factory = GetInstance();
  return factory != nullptr ? factory->NewHandle() : 0;
}
