// Render surfaces whose pixels live in GL textures: the plain texture surface
// (a CPU pixel buffer cut into power-of-two tiles and uploaded), the
// targetable form that draws its textures into the bound target and locks by
// reading the target back, and the framebuffer-object surface GL draws into.
// Also the GL texture object and the shader factory.
#ifndef VAYLO_CRENDERSURFACE_OGLES_H
#define VAYLO_CRENDERSURFACE_OGLES_H

#include <stdint.h>

#include "CRenderSurface.h"

class CTexture;

class CRenderSurface_OGLES : public CRenderSurface_SW {
 public:
  CRenderSurface_OGLES() {
    m_flags = (m_flags | kHardware | kOffScreen) & ~(kSoftware | kTargetSoftware | kLockable);
  }
  ICGraphics::Abstraction GetAbstraction() override { return ICGraphics::Hardware; }
};

class CRenderSurface_OGLES_Texture : public CRenderSurface_OGLES {
 public:
  // Texture coordinates of drawn tiles: 4096 = 1.0.
  static constexpr int kTexCoordOne = 4096;
  // Largest tile edge taken from the device description: the 2D renderer
  // counts larger sizes as 2048.
  static constexpr int kMaxTileEdge = 2048;

  CRenderSurface_OGLES_Texture() = default;
  ~CRenderSurface_OGLES_Texture() override;

  int Initialize(const Param* params) override;
  void Destroy() override;
  // A plain texture surface grants no pixel access.
  void Lock(uint8_t** pixels, int& pitch, LockType type, const CRectangle* area) override;
  void Unlock() override { m_flags &= ~kLocked; }
  int GetDescription(Description& description) override;
  virtual int InitializeBuffers(const Param* params);

  // Cuts the source's colour buffer into tiles and uploads them; the CPU copy
  // stays, for the textures to be made again after the GL context is lost.
  // 0 without a tile size, buffer or copy operation.
  int InitializeTextureObjects();
  void DestroyTextureObjects();
  // Before a draw: textures made under an earlier GL context went with it;
  // their names are forgotten (not deleted) and the tiles made again from the
  // CPU copy. False when the surface has no textures afterwards.
  bool RestoreTextureObjects();
  // Tile edges: the description's fifth and sixth size limits, at most
  // kMaxTileEdge; 0 without a hardware device.
  static void GetTileSize(int& tileWidth, int& tileHeight);
  // GL_RGBA for formats with alpha, else GL_RGB; type 0 for a format GL
  // cannot take.
  static void GetGLFormatAndType(RSBFormat format, uint32_t& glFormat, uint32_t& glType);
  // The name of texture i.
  uint32_t TextureName(int i) const;

  int32_t m_textureCount = 0;
  // One texture: its name; more: an owned array of names.
  uintptr_t m_textureNames = 0;
  unsigned m_textureGeneration = 0;  // the GL context count the names were made under
  uint8_t m_keepPixelCopy = 0;       // the CPU copy stays either way (RestoreTextureObjects)
};

// 0 and 1 stay; otherwise the least power of two >= n up to 4096; above, 0.
int CRenderSurface_OGLES_Texture_AdjustToPowOfTwoDimension(int n);

class CRenderSurface_OGLES_Targetable : public CRenderSurface_OGLES_Texture {
 public:
  void Destroy() override;
  void Lock(uint8_t** pixels, int& pitch, LockType type, const CRectangle* area) override;
  void Unlock() override;
  // Draws the textures into the bound target, first memory row at the
  // bottom.
  virtual void UpdateTargetWithTexture();

  int32_t m_lockCount = 0;
};

class CRenderSurface_OGLES_Texture_FBO : public CRenderSurface_OGLES_Targetable {
 public:
  CRenderSurface_OGLES_Texture_FBO() { m_flags |= kTargetHardware; }
  ~CRenderSurface_OGLES_Texture_FBO() override;

  // The texture, a framebuffer with it as colour attachment and, for z16,
  // a depth renderbuffer; 0 (and nothing left) when the framebuffer is not
  // complete.
  int Initialize(const Param* params) override;
  void Destroy() override;
  // Binds the framebuffer and makes this the target, once.
  void Bind() override;
  // Nothing to copy: GL draws into the texture itself.
  void Lock(uint8_t** pixels, int& pitch, LockType type, const CRectangle* area) override;
  void Unlock() override {}
  void UpdateTargetWithTexture() override {}

  uint32_t m_framebuffer = 0;
  uint32_t m_depthRenderbuffer = 0;
  uint8_t m_wantsDepth = 0;

 private:
  // The framebuffer over texture 0 (and the depth renderbuffer when wanted);
  // false when it is not complete.
  bool MakeFramebuffer();
};

class ICTextureObject : public CClass {
 public:
  typedef uint32_t ParamId;
  typedef uint32_t ParamVal;
  struct Param {
    ParamId id;
    ParamVal value;
  };

  // Null for the software layer; the targetability is not looked at.
  static ICTextureObject* CreateInstance(ICGraphics::Abstraction layer,
                                         ICRenderSurface::Targetability t);

  explicit ICTextureObject(uint32_t classId) : CClass(classId) {}
  virtual ICGraphics::Abstraction GetAbstraction() = 0;
  virtual void Bind(uint32_t unit) = 0;
  virtual void Lock(ICRenderSurface** out) = 0;
  virtual void Unlock() = 0;
  virtual void SetParam(ParamId id, ParamVal value) = 0;
  virtual void SetParams(const Param* params) = 0;
  virtual void SetParamImage2d(uint32_t name, uint32_t value) = 0;
  virtual void SetParamsImage2d(uint32_t count, const uint32_t* names, const uint32_t* values) = 0;
  virtual void DefineImage2d(const CTexture& texture, uint8_t& flag) = 0;
};

class CTextureObject_OGLES : public ICTextureObject {
 public:
  static constexpr uint32_t kClassId = 0xFCF6EC76;

  CTextureObject_OGLES();
  ~CTextureObject_OGLES() override;

  ICGraphics::Abstraction GetAbstraction() override { return ICGraphics::Hardware; }
  void Bind(uint32_t unit) override;
  void Lock(ICRenderSurface** out) override;
  void Unlock() override {}
  void SetParam(ParamId, ParamVal) override {}
  void SetParams(const Param* params) override;
  // Remembers the value under MAG_FILTER, MIN_FILTER, WRAP_S or WRAP_T;
  // any other name in the first slot.
  void SetParamImage2d(uint32_t name, uint32_t value) override;
  void SetParamsImage2d(uint32_t count, const uint32_t* names, const uint32_t* values) override;
  // Uploads the picture into the bound texture; 24- and 32-bit pictures go
  // up in BGR order through a copy.
  void DefineImage2d(const CTexture& texture, uint8_t& flag) override;

  CRenderSurface_OGLES_Texture* m_surface = nullptr;  // owned
  uint32_t m_paramValues[4] = {};
  const CTexture* m_definedImage = nullptr;  // not owned
};

// The platform has no shaders.
class ICShader {
 public:
  static ICShader* CreateInstance(ICGraphics::Abstraction layer);
  virtual ~ICShader() {}
};

#endif  // VAYLO_CRENDERSURFACE_OGLES_H
