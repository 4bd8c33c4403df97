// Draws one 2D test frame through the 2D drawing interface on the headless
// GLES context and keeps it as vaylogame_2d_frame.png in the working folder.
#include <GLES/gl.h>
#include <stdio.h>

#include "AppScope.h"
#include "CApplet.h"
#include "CGraphics_Android.h"
#include "Demo2dFrame.h"
#include "ICCore.h"
#include "JNILink.h"
#include "kq/testing.h"

// Creates a headless GL context, the applet and the core, then initialises the devices, loads the
// frame's textures, draws and saves the PNG. The nested blocks fix the teardown order: frame and
// scope first, then core, applet and finally the GL context.
int main() {
  kq::testing::GlesContext gl(demo2d::kWidth, demo2d::kHeight);
  if (!gl.ok()) {
    fprintf(stderr, "vaylogame_2d_demo: no GL context: %s\n", gl.error().c_str());
    return 1;
  }
  JNILink_initGLAttributes(888, 1, 1, 32, 8);
  __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 1.0f;
  __zemrajni_upscale_factor_x = __zemrajni_upscale_factor_y = 0x10000;
  // Stays 1 until the PNG is saved, so a failed initialisation, load or save ends in a failing
  // exit code.
  int status = 1;
  {
    CApplet applet(demo2d::kWidth, demo2d::kHeight);
    ICCore* core = ICCore::CreateInstance();
    CApplet::m_pCore = core;
    {
      AppScope scope;
      static const ICGraphics::Param kNone[] = {{0, 0}};
      ICGraphics* device = ICGraphics::GetInstance();
      ICGraphics2d* g = ICGraphics2d::GetInstance();
      demo2d::Frame frame;
      if (device != nullptr && device->Initialize(kNone) && g != nullptr && g->Initialize() &&
          frame.Load()) {
        device->RenderBegin(nullptr);
        g->RenderBegin();
        frame.Draw(*g);
        g->RenderEnd();
        // Waits for the queued GL commands to complete before the picture is saved.
        glFinish();
        const char* out = "vaylogame_2d_frame.png";
        if (gl.SavePng(out)) {
          printf(
              "2D frame (fills, frames, polygon, line, tiled image, alpha image, clip) written to "
              "%s\n",
              out);
          status = 0;
        }
        device->RenderEnd();
      }
      if (status != 0) fprintf(stderr, "vaylogame_2d_demo: the frame could not be drawn\n");
    }
    // Cleared before the delete so the static pointer is not left on a dead core.
    CApplet::m_pCore = nullptr;
    delete core;
  }
  return status;
}
