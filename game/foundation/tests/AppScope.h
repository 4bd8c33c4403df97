// A bare running application for the scope of a test, so engine singletons
// (file manager, CRC table, resource factory) have a table to live in.
#ifndef VAYLO_TESTS_APPSCOPE_H
#define VAYLO_TESTS_APPSCOPE_H

#include "../fuzz/pack_harness.h"
#include "CApplet.h"

class AppScope {
 public:
  AppScope() : m_saved(CApplet::m_pApp), app(new pack_harness::HarnessApp()) {
    CApplet::m_pApp = app;
  }
  ~AppScope() {
    delete app;
    CApplet::m_pApp = m_saved;
  }
  AppScope(const AppScope&) = delete;
  AppScope& operator=(const AppScope&) = delete;

 private:
  CApp* m_saved;

 public:
  CApp* app;
};

#endif  // VAYLO_TESTS_APPSCOPE_H
