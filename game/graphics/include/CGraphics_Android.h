// The platform's half of the graphics device: the facade handed out by
// ICGraphics::CreateInstance, the OpenGL ES device on the Java side's context
// and the render surface that stands for the screen. Java owns the context,
// its window and the buffer swap.
#ifndef VAYLO_CGRAPHICS_ANDROID_H
#define VAYLO_CGRAPHICS_ANDROID_H

#include "CGraphics_OGLES.h"
#include "CRenderSurface_OGLES.h"

class CEventListener;

class CGraphics_Android : public CGraphics_HAL {
 public:
  // The one event the listener acts on: re-create the window surface.
  static constexpr uint32_t kEventWindowReset = 0x747AB255;

  CGraphics_Android() {}
  ~CGraphics_Android() override;

  bool Initialize(const Param* params) override;
  void Destroy() override;
  void SwapBuffers() override {}

  // The screen's parameter list: full screen, lockable, r5g6b5.
  int InitializeWindowSurface(ICRenderSurface* surface);
};

class CGraphics_OGLES_Android : public CGraphics_OGLES {
 public:
  bool Initialize(const Param* params) override;
  // Clears a target whose contents were discarded, unless asked to keep them.
  void RenderBegin(const RenderBeginSettings* settings) override;
  void RenderEnd() override { m_rendering = 0; }
  void SwapBuffers() override {}
  void ReleaseDevice() override {}
  void* CreateContext(void*, const int*) override { return nullptr; }
  void ReleaseContext(void*) override {}
  virtual void SetCurrentContext(void*) {}
};

class CRenderSurface_OGLES_Window_Android : public CRenderSurface_OGLES_Texture {
 public:
  CRenderSurface_OGLES_Window_Android() {
    m_flags = (m_flags & ~(kOffScreen | kSoftware)) | kWindow | kHardware | kTargetHardware;
  }
  ~CRenderSurface_OGLES_Window_Android() override;

  // Sized from the applet and formatted from the attributes Java reported;
  // needs full screen and a colour format, refuses mip-mapping.
  int Initialize(const Param* params) override;
  // Binds the default framebuffer and makes this the target, once.
  void Bind() override;
  // Grants nothing unless already locked; nothing locks the screen.
  void Lock(uint8_t** pixels, int& pitch, LockType type, const CRectangle* area) override;
  void Unlock() override;
  // The screen less the height Java keeps for adverts.
  int GetWidthAndHeight(uint32_t& width, uint32_t& height) override;

  int32_t m_lockCount = 0;
};

#endif  // VAYLO_CGRAPHICS_ANDROID_H
