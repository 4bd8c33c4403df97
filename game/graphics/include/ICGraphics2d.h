// The 2D drawing interface (singleton class id 0x66E79740): a state machine
// in the manner of GL ES 1.x for colours, render states, blend modes, a 2D
// affine transform, a clip rectangle and the drawing of surfaces, texts and
// primitives. Clients hold the facade (CGraphics2d_Lite_HAL), which owns the
// back end that draws.
#ifndef VAYLO_ICGRAPHICS2D_H
#define VAYLO_ICGRAPHICS2D_H

#include <stdint.h>

#include "CColor.h"
#include "CRectangle.h"
#include "CSingleton.h"
#include "ICGraphics.h"

class ICRenderSurface;
class ICRenderText2d;
class ICShader;
class CMatrix2d;
class CVector2d;

class ICGraphics2d {
 public:
  static constexpr uint32_t kClassId = 0x66E79740;
  // Element types of vertex arrays (class ids).
  static constexpr uint32_t kTypeInt8 = 0x0002F978;
  static constexpr uint32_t kTypeUInt8 = 0x0023F978;
  static constexpr uint32_t kTypeInt16 = 0x003F9726;
  static constexpr uint32_t kTypeUInt16 = 0x013F9726;
  static constexpr uint32_t kTypeFixed = 0x0030EE34;

  enum State : int32_t {
    AlphaTest = 0,
    Blend = 1,
    Color = 2,
    ColorKeyTest = 3,
    ConfigStateBasedOnSrcFormat = 4
  };
  enum BlendArg : int32_t {
    ConstAlphaInvConstAlphaAdd = 0,
    ConstAlphaOneAdd = 1,
    SrcAlphaInvSrcAlphaAdd = 2,
    SrcAlphaOneAdd = 3,
    OneOneAdd = 4,
  };
  enum Primitive : int32_t { Lines = 1, Polygon = 2, Rectangles = 3 };
  enum Flip : int32_t { FlipNone = 0, FlipHorizontal = 1, FlipVertical = 2, FlipBoth = 3 };
  enum Origin : int32_t { BottomLeft = 0, TopLeft = 1 };
  enum ShaderMode : int32_t { ShaderModeNone = 0 };

  // A recording of 2D drawing, sorted by state, that can be replayed.
  class IDisplayProgram {
   public:
    enum Mode : int32_t {
      Direct = 0,
      Replaying = 1,
      BestApproximationToPaintersAlgorithm = 2,
      FastAndCompact = 3,
      PaintersAlgorithmAutoAdvanceLayers = 4,
      PaintersAlgorithmAutoAdvanceLayersLikelyMostOptimal = 5,
    };
    struct CreationInfo {
      uint16_t firstPoolWords;
      uint16_t nextPoolWords;
      int32_t growthPolicy;
      int32_t arenaBytes;
      int32_t explicitSizes;
      uint16_t vertexCount;
      uint16_t vertexSize;
      uint16_t indexCount;
    };
    // The GL renderer's program for Hardware; none for Software.
    static IDisplayProgram* CreateInstance(ICGraphics::Abstraction abstraction);
    virtual ~IDisplayProgram() {}
    virtual int Initialize(const CreationInfo& info) = 0;
    virtual void SetLayer(int layer) = 0;
    virtual int GetLayer() = 0;
    virtual ICGraphics::Abstraction GetAbstraction() = 0;
  };

  // The application's cached pointer, else the singleton table's entry,
  // else CreateInstance; null without a running application.
  static ICGraphics2d* GetInstance();
  // Makes the facade (which enters the singleton table).
  static ICGraphics2d* CreateInstance();

  virtual ~ICGraphics2d() {}
  virtual int Initialize() = 0;
  virtual void Destroy() = 0;
  virtual void SetActiveAbstractionLayer(ICGraphics::Abstraction layer) = 0;
  virtual ICGraphics::Abstraction GetActiveAbstractionLayer() = 0;
  virtual void RenderBegin() = 0;
  virtual void RenderEnd() = 0;
  virtual void DisplayListBegin(IDisplayProgram& program, IDisplayProgram::Mode mode) = 0;
  virtual void DisplayListEnd() = 0;
  virtual void Run(IDisplayProgram& program) = 0;
  virtual void SetOrigin(Origin origin) = 0;
  virtual void SetShaderMode(ShaderMode mode) = 0;
  virtual void SetShader(ICShader* shader) = 0;
  virtual void SetColor(int a, int r, int g, int b) = 0;
  virtual void SetColor(const Color_ARGB_fixed& color) = 0;
  virtual void SetColor(unsigned int argb) = 0;
  virtual void Enable(State state) = 0;
  virtual void Disable(State state) = 0;
  virtual void PushState(State state) = 0;
  virtual void PopState(State state) = 0;
  virtual void SetBlendArg(BlendArg arg) = 0;
  virtual void LoadIdentity() = 0;
  virtual void LoadTransform(const CMatrix2d* m, const CVector2d* v) = 0;
  virtual void MultiplyTransform(const CMatrix2d* m, const CVector2d* v) = 0;
  virtual void Translate(int dx, int dy) = 0;
  virtual void Rotate(int degrees) = 0;
  virtual void Scale(int sx, int sy) = 0;
  virtual void PushTransform() = 0;
  virtual void PopTransform() = 0;
  virtual void GetTransform(const CMatrix2d** m, const CVector2d** v) = 0;
  virtual void SetVertexPositionCoords(int size, unsigned int type, int stride,
                                       const void* data) = 0;
  virtual void SetClip(unsigned short x, unsigned short y, unsigned short w, unsigned short h) = 0;
  virtual void SetClip(const CRectangle& r) = 0;
  virtual const CRectangle& GetClip() const = 0;
  virtual void Draw(ICRenderSurface& surface, Flip flip, const CRectangle* source) = 0;
  virtual void Draw(ICRenderText2d& text) = 0;
  virtual void Draw(Primitive primitive, int first, int count) = 0;

  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }
};

class CGraphics2dAbstract : public ICGraphics2d {
 public:
  // The 2D draw program (CDisplayProgram.h).
  class DisplayProgram;
  // Six fixed-capacity stacks; the current value of a state is the top.
  // A push at full depth and a pop at the base are ignored.
  struct ColorEntry {
    uint32_t argb;
    int32_t a, r, g, b;
  };
  class AbstractState {
   public:
    ~AbstractState() { Destroy(); }
    // 1, or 0 when an array cannot be allocated (nothing kept).
    int Initialize(int capacity);
    void Destroy();
    void Push(State state);
    void Pop(State state);

    uint8_t* m_alphaTest = nullptr;
    int32_t m_alphaTestCapacity = 0, m_alphaTestDepth = 0;
    uint8_t* m_blend = nullptr;
    int32_t m_blendCapacity = 0, m_blendDepth = 0;
    int32_t* m_blendArg = nullptr;
    int32_t m_blendArgCapacity = 0, m_blendArgDepth = 0;
    ColorEntry* m_color = nullptr;
    int32_t m_colorCapacity = 0, m_colorDepth = 0;
    uint8_t* m_colorKey = nullptr;
    int32_t m_colorKeyCapacity = 0, m_colorKeyDepth = 0;
    uint8_t* m_config = nullptr;
    int32_t m_configCapacity = 0, m_configDepth = 0;

    uint8_t& AlphaTestTop() { return m_alphaTest[m_alphaTestDepth - 1]; }
    uint8_t& BlendTop() { return m_blend[m_blendDepth - 1]; }
    int32_t& BlendArgTop() { return m_blendArg[m_blendArgDepth - 1]; }
    ColorEntry& ColorTop() { return m_color[m_colorDepth - 1]; }
    uint8_t& ColorKeyTop() { return m_colorKey[m_colorKeyDepth - 1]; }
    uint8_t& ConfigTop() { return m_config[m_configDepth - 1]; }
  };

  // Maps (x, y) to (a x + b y + tx, c x + d y + ty); 16.16 values.
  struct Matrix {
    int32_t a = 0x10000, b = 0, c = 0, d = 0x10000, tx = 0, ty = 0;
    // t += M u, then M := M N with N = [[p, q], [r, s]].
    void multiply(int p, int q, int r, int s, int ux, int uy);
    // M := M R for R = [[r0, r1], [r2, r3]].
    void precat_R(int r0, int r1, int r2, int r3);
  };

  CGraphics2dAbstract() = default;
  void SetActiveAbstractionLayer(ICGraphics::Abstraction) override {}
  ICGraphics::Abstraction GetActiveAbstractionLayer() override { return ICGraphics::None; }
  void Draw(ICRenderText2d& text) override;
  using ICGraphics2d::Draw;

  static const char* StateToString(State state);
  static const char* BlendArgToString(BlendArg arg);

  uint8_t m_initialized = 0;
  uint8_t m_softwareReady = 0;
  uint8_t m_hardwareReady = 0;
  uint8_t m_rendering = 0;
  int32_t m_one = 1;
};

// Enters the object into the singleton table under 0x66E79740; leaving it
// clears the application's cached pointer and the table entry.
class CGraphics2dSingleton : public CGraphics2dAbstract, public CSingleton {
 public:
  CGraphics2dSingleton();
  ~CGraphics2dSingleton() override;
  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }
};

// The facade: owns the back end and forwards every drawing call to it.
// Calls made without a back end are ignored (answers 0 or an empty clip).
class CGraphics2d_Lite_HAL : public CGraphics2dSingleton {
 public:
  CGraphics2d_Lite_HAL();
  ~CGraphics2d_Lite_HAL() override;

  int Initialize() override;
  void Destroy() override;
  ICGraphics::Abstraction GetActiveAbstractionLayer() override { return ICGraphics::Hardware; }
  void RenderBegin() override;
  void RenderEnd() override;
  void DisplayListBegin(IDisplayProgram& program, IDisplayProgram::Mode mode) override;
  void DisplayListEnd() override;
  void Run(IDisplayProgram& program) override;
  void SetOrigin(Origin origin) override;
  void SetShaderMode(ShaderMode mode) override;
  void SetShader(ICShader* shader) override;
  void SetColor(int a, int r, int g, int b) override;
  void SetColor(const Color_ARGB_fixed& color) override;
  void SetColor(unsigned int argb) override;
  void Enable(State state) override;
  void Disable(State state) override;
  void PushState(State state) override;
  void PopState(State state) override;
  void SetBlendArg(BlendArg arg) override;
  void LoadIdentity() override;
  void LoadTransform(const CMatrix2d* m, const CVector2d* v) override;
  void MultiplyTransform(const CMatrix2d* m, const CVector2d* v) override;
  void Translate(int dx, int dy) override;
  void Rotate(int degrees) override;
  void Scale(int sx, int sy) override;
  void PushTransform() override;
  void PopTransform() override;
  void GetTransform(const CMatrix2d** m, const CVector2d** v) override;
  void SetVertexPositionCoords(int size, unsigned int type, int stride, const void* data) override;
  void SetClip(unsigned short x, unsigned short y, unsigned short w, unsigned short h) override;
  void SetClip(const CRectangle& r) override;
  const CRectangle& GetClip() const override;
  void Draw(ICRenderSurface& surface, Flip flip, const CRectangle* source) override;
  void Draw(ICRenderText2d& text) override;
  void Draw(Primitive primitive, int first, int count) override;

  // Makes the GL back end, keeps it and initialises it; the result is the
  // hardware-ready byte. DestroyHardware destroys and deletes it.
  int InitializeHardware();
  void DestroyHardware();

  ICGraphics2d* m_backEnd = nullptr;  // owned
};

#endif  // VAYLO_ICGRAPHICS2D_H
