// Render surfaces: the engine's image objects (pictures from the pack,
// off-screen targets, the window), configured by {tag, value} parameter
// lists and described by a fixed record.
#ifndef VAYLO_ICRENDERSURFACE_H
#define VAYLO_ICRENDERSURFACE_H

#include <stdint.h>

#include "CClass.h"
#include "CSingleton.h"
#include "ColorFormat.h"
#include "ICGraphics.h"
#include "RSBFormat.h"
#include "CStrChar.h"

class CInputStream;
class COutputStream;
class CRectangle;

class ICGraphicsResource : public CClass {
 public:
  explicit ICGraphicsResource(uint32_t classId) : CClass(classId) {}
  virtual ICGraphics::Abstraction GetAbstraction() = 0;
};

class ICRenderSurface : public ICGraphicsResource {
 public:
  enum Type : int32_t { OffScreen = 0, Window = 1 };
  enum Targetability : int32_t {
    NotTargetable = 0,
    TargetableBySoftware = 1,
    TargetableByHardware = 2,
    TargetableBySoftwareAndHardware = 3,
  };
  enum LockType : int32_t { LockReadWrite = 0 };

  enum ParamId : uint32_t {
    Width = 1,
    Height = 2,
    FullScreen = 3,
    Lockable = 4,
    MipMappable = 5,
    ColorBufferFormat = 6,
    DepthBufferFormat = 7,
    StencilBufferFormat = 8,
    ColorKey = 9,
    MaintainPossiblePalettization = 10,
    PointerToPalette = 11,
    PointerToReferenceImage = 12,
    MimeKeyOfReferenceImage = 13,
    PointerToSourceImageStream = 14,
    MimeKeyOfSourceImageStream = 15,
    MaintainHighDegreeOfSourceImageStreamColorInfo = 16,
    SourceImageStreamTransform = 17,
  };

  // One {tag, value} entry; a list ends with tag 0. Tags 11, 12 and 14
  // carry pointers, so the value is pointer-sized.
  struct Param {
    uint32_t tag;
    uintptr_t value;
    CStrWChar ToString(const wchar_t* prefix, const wchar_t* suffix) const;
  };

  struct Description {
    int32_t abstraction;
    int32_t type;
    int32_t targetability;
    int32_t swapEffect;
    uint16_t width;
    uint16_t height;
    uint8_t fullScreen;
    uint8_t lockable;
    uint8_t locked;
    uint8_t mipMappable;
    uint8_t colorBufferSupport;
    uint8_t depthBufferSupport;
    uint8_t stencilBufferSupport;
    uint8_t paletteOwned;
    ColorFormat colorFormat;
    RSBFormat depthFormat;
    RSBFormat stencilFormat;
    void* palette;
    ICRenderSurface* refImage;
    CStrWChar ToString(const wchar_t* prefix, const wchar_t* suffix) const;
  };

  // Debug hooks; none is ever active.
  class IDebug : public CSingleton {
   public:
    enum State : int32_t { StateNone = 0 };
    explicit IDebug(uint32_t classId) : CSingleton(classId) {}
    static IDebug* GetInstance() { return nullptr; }
    virtual void Bind(ICRenderSurface*) = 0;
    virtual void PushSurface() = 0;
    virtual void PopSurface() = 0;
    virtual void SetState(State, uint8_t) = 0;
    virtual void PushState(State) = 0;
    virtual void PopState(State) = 0;
    virtual void LogParams(uint32_t, const Param*) = 0;
    virtual void LogDescription(uint32_t) = 0;
    virtual void LogMessage(uint32_t, const char*, ...) = 0;
  };

  explicit ICRenderSurface(uint32_t classId) : ICGraphicsResource(classId) {}

  // Null for the software layer; else, once the device exists, the window
  // surface for type Window, a framebuffer-object surface for hardware
  // targetability, a plain texture surface otherwise.
  static ICRenderSurface* CreateInstance(ICGraphics::Abstraction layer, Type type,
                                         Targetability targetability);

  virtual int Load(CInputStream& stream, uint32_t mimeKey) = 0;
  // No surface writes itself out.
  virtual int Save(COutputStream&, uint32_t) { return 0; }
  virtual int Initialize(const Param* params) = 0;
  virtual void Destroy() = 0;
  virtual void Bind() = 0;
  virtual void DiscardContents() = 0;
  virtual void UpdateTextureWithTarget() = 0;
  virtual void Lock(uint8_t** pixels, int& pitch, LockType type, const CRectangle* area) = 0;
  virtual void Unlock() = 0;
  virtual bool IsLocked() = 0;
  virtual ColorFormat GetColorFormat() = 0;
  virtual int GetWidthAndHeight(uint32_t& width, uint32_t& height) = 0;
  virtual int GetDescription(Description& description) = 0;
};

#endif  // VAYLO_ICRENDERSURFACE_H
