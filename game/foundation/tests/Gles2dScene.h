// The GL device and the 2D renderer started on a headless GLES context of a given size, for tests
// that draw and read pixels back. A fixture derives from it and calls Start() in SetUp and Stop()
// in TearDown.
#ifndef VAYLO_TESTS_GLES2DSCENE_H
#define VAYLO_TESTS_GLES2DSCENE_H

#include <gtest/gtest.h>

#include "AppScope.h"
#include "CApplet.h"
#include "CGraphics_Android.h"
#include "ICCore.h"
#include "ICGraphics2d.h"
#include "JNILink.h"
#include "kq/testing.h"

class Gles2dScene {
 protected:
  Gles2dScene(int width, int height) : gl{width, height}, applet{width, height} {}

  // Unscaled screen, 32-bit colour with depth and stencil; a failure is fatal to the test.
  void Start() {
    ASSERT_TRUE(gl.ok()) << gl.error();
    JNILink_initGLAttributes(888, 1, 1, 32, 8);
    __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 1.0f;
    __zemrajni_upscale_factor_x = __zemrajni_upscale_factor_y = 0x10000;
    __zemrajni_screen_offset_x = __zemrajni_screen_offset_y = 0;
    __zemrajni_screen_height_adjust = 0;
    core = ICCore::CreateInstance();
    CApplet::m_pCore = core;
    scope = new AppScope();
    device = static_cast<CGraphics_HAL*>(ICGraphics::GetInstance());
    ASSERT_NE(device, nullptr);
    static const ICGraphics::Param kNone[] = {{0, 0}};
    ASSERT_TRUE(device->Initialize(kNone));
    g = ICGraphics2d::GetInstance();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Initialize(), 1);
  }
  void Stop() {
    delete scope;
    scope = nullptr;
    CApplet::m_pCore = nullptr;
    delete core;
    core = nullptr;
    __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 0.0f;
    JNILink_initGLAttributes(565, 1, 1, 0, 0);
  }

  kq::testing::GlesContext gl;
  CApplet applet;
  ICCore* core = nullptr;
  AppScope* scope = nullptr;
  CGraphics_HAL* device = nullptr;
  ICGraphics2d* g = nullptr;
};

#endif  // VAYLO_TESTS_GLES2DSCENE_H
