// The OpenGL ES 1.x device behind the graphics facade: clear values and
// clearing, the 2D viewport and projection of a render target, the device's
// description and version records and the blit operations its surfaces use.
#ifndef VAYLO_CGRAPHICS_OGLES_H
#define VAYLO_CGRAPHICS_OGLES_H

#include <stdint.h>

#include "CHash.h"
#include "CStrChar.h"
#include "ICGraphics.h"

class CRenderSurface;

struct ICGraphics::Version {
  CStrChar text;  // GL_VERSION
  int32_t reserved[3];
  int32_t major;
  int32_t minor;
  uint32_t flags;
  uint8_t flagSet;  // flags != 0
  int32_t maxTextureSizes[4];
};

class CGraphics_OGLES : public CGraphicsAbstract {
 public:
  // Near and far planes of the 2D projection (16.16).
  static constexpr int32_t kOrthoFar = 0x7FFF0000;

  CGraphics_OGLES();
  ~CGraphics_OGLES() override;

  // Runs ReleaseDevice, then clears the device-ready byte.
  void Destroy() override;
  ICRenderSurface* GetTargetSurface() const override { return m_boundTarget; }
  void RenderBegin(const RenderBeginSettings* settings) override;
  void RenderEnd() override {}
  void ClearBuffers(uint32_t flags) override;
  // Channels 16.16; the packed form keeps byte(v) = clamp(v >> 8, 0, 255).
  void SetClearColor(int a, int r, int g, int b) override;
  void SetClearColor(const Color_ARGB_fixed& color) override;
  void SetClearColor(uint32_t argb) override;
  void SetClearDepth(int depth) override { m_clearDepth = depth; }
  void SetClearStencil(int stencil) override { m_clearStencil = stencil; }
  const Description* GetDescription(Abstraction layer) const override;
  const Version* GetVersion(Abstraction layer) const override;

  virtual void ReleaseDevice() = 0;
  virtual void* CreateContext(void* display, const int* attributes) = 0;
  virtual void ReleaseContext(void* context) = 0;

  // GL viewport and projection for drawing 2D into the surface: y grows
  // downwards from its top-left corner; a window surface follows the
  // core's display rotation when the engine rotates the display.
  void SetWidthAndHeightMappedViewportAndOrthoProjection(CRenderSurface& surface);
  // Registers the blit operations of the GL surfaces (once per device).
  void InitializeIntrinsicHardwareShaderManagement();
  void DestroyIntrinsicHardwareShaderManagement() {}

  uint32_t m_clearColorPacked = 0;
  Color_ARGB_fixed m_clearColor = {};
  int32_t m_clearDepth = 0;
  int32_t m_clearStencil = 0;
  uint8_t m_deviceReady = 0;
  Description m_description = {};
  Version m_version = {};
  CHash m_hash;
};

// Registers the 28 operations in their lookup order.
void CBlitUtil_AddBlitOps_OGLES();

#endif  // VAYLO_CGRAPHICS_OGLES_H
