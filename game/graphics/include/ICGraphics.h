// The graphics device: the bound render target, clearing, the RenderBegin /
// RenderEnd bracket and the clear values. The application reaches it as a
// singleton (class id 0x0466E194), a forwarding facade (CGraphics_HAL) that
// owns the device of the active abstraction layer.
#ifndef VAYLO_ICGRAPHICS_H
#define VAYLO_ICGRAPHICS_H

#include <stdint.h>

#include "CColor.h"
#include "CSingleton.h"
#include "ColorFormat.h"

class ICRenderSurface;
class CStrChar;

class ICGraphics {
 public:
  static constexpr uint32_t kClassId = 0x0466E194;

  enum Abstraction : int32_t { None = 0, Hardware = 1, Software = 2 };
  enum ClearFlags : uint32_t { ClearColor = 0x10000, ClearDepth = 0x20000, ClearStencil = 0x40000 };

  // {tag, value} pairs ended by tag 0.
  struct Param {
    uint32_t tag;
    uint32_t value;
  };
  struct RenderBeginSettings {
    uint8_t keepContents;  // non-zero: no automatic clear
  };
  struct Version;
  struct Description {
    int32_t abstraction;
    const Version* version;
    int32_t sizeLimits[8];
    int32_t textureUnits;
    int32_t vertexBatchCount;
    int32_t indexBatchCount;
  };

  // The application's cached device, else the one in the singleton table,
  // else CreateInstance (the platform's device); null without an application.
  static ICGraphics* GetInstance();
  // The platform's window-system device (CGraphics_Android).
  static ICGraphics* CreateInstance();

  virtual ~ICGraphics() {}
  virtual bool Initialize(const Param* params) = 0;
  virtual void Destroy() = 0;
  virtual ICRenderSurface* GetTargetSurface() const = 0;
  virtual void RenderBegin(const RenderBeginSettings* settings) = 0;
  virtual void RenderEnd() = 0;
  virtual void ClearBuffers(uint32_t flags) = 0;
  virtual void SwapBuffers() = 0;
  virtual void SetDefaultActiveAbstractionLayer(Abstraction layer) = 0;
  virtual Abstraction GetDefaultActiveAbstractionLayer() const = 0;
  virtual void SetDefaultColorFormat(ColorFormat format) = 0;
  virtual ColorFormat GetDefaultColorFormat() const = 0;
  virtual void SetClearColor(int a, int r, int g, int b) = 0;
  virtual void SetClearColor(const Color_ARGB_fixed& color) = 0;
  virtual void SetClearColor(uint32_t argb) = 0;
  virtual void SetClearDepth(int depth) = 0;
  virtual void SetClearStencil(int stencil) = 0;
  virtual const Description* GetDescription(Abstraction layer) const = 0;
  virtual const Version* GetVersion(Abstraction layer) const = 0;

  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }
};

// State every device shares.
class CGraphicsAbstract : public ICGraphics {
 public:
  // The recording core of draw programs (CDisplayProgram.h).
  class DisplayProgram;
  CGraphicsAbstract();

  void SetDefaultActiveAbstractionLayer(Abstraction layer) override;
  Abstraction GetDefaultActiveAbstractionLayer() const override { return m_defaultLayer; }
  void SetDefaultColorFormat(ColorFormat format) override { m_defaultColorFormat = format; }
  ColorFormat GetDefaultColorFormat() const override { return m_defaultColorFormat; }

  uint8_t m_initialized = 0;
  uint8_t m_fboTargets = 0;
  uint8_t m_hardwareReady = 0;
  uint8_t m_rendering = 0;
  ColorFormat m_defaultColorFormat = ColorFormat_Unknown;
  Abstraction m_defaultLayer = None;
  void* m_eventListener = nullptr;
  int32_t m_tag1 = 0;
  int32_t m_scaleX = 0x10000;
  int32_t m_scaleY = 0x10000;
  uint32_t m_background = 0xFF000000;
  uint8_t m_refused = 0;
  uint8_t m_spare = 0;
  ICRenderSurface* m_windowSurface = nullptr;
  ICRenderSurface* m_boundTarget = nullptr;  // not owned
};

// Enters the device into the singleton table under 0x0466E194; leaving it
// clears the application's cached pointer first.
class CGraphicsSingleton : public CGraphicsAbstract, public CSingleton {
 public:
  CGraphicsSingleton();
  ~CGraphicsSingleton() override;

  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }
};

// Forwards drawing calls to the active device.
class CGraphics_HAL : public CGraphicsSingleton {
 public:
  CGraphics_HAL();

  ICRenderSurface* GetTargetSurface() const override;
  void RenderBegin(const RenderBeginSettings* settings) override;
  void RenderEnd() override;
  void ClearBuffers(uint32_t flags) override;
  void SetClearColor(int a, int r, int g, int b) override;
  void SetClearColor(const Color_ARGB_fixed& color) override;
  void SetClearColor(uint32_t argb) override;
  void SetClearDepth(int depth) override;
  void SetClearStencil(int stencil) override;
  const Description* GetDescription(Abstraction layer) const override;
  const Version* GetVersion(Abstraction layer) const override;

  // The bound target of the facade and of the active device (which derives
  // from CGraphicsAbstract); render surfaces set and clear it.
  void SetBoundTarget(ICRenderSurface* surface);

  // The platform's hardware device: made, kept as the active device and
  // initialised with the list (the result is the hardware-ready byte);
  // DestroyHardware releases it.
  int InitializeHardware(const Param* params);
  void DestroyHardware();

  ICGraphics* m_activeDevice = nullptr;  // owned; made by the platform layer
};

#endif  // VAYLO_ICGRAPHICS_H
