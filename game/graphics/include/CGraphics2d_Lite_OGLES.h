// The OpenGL ES 1.x back end of the 2D drawing interface: render states and
// their GL mapping, the GL and software transform stacks, the clip rectangle
// as GL scissor, and the direct drawing of texture surfaces (over their
// tiles, texture coordinates in 1/4096 units) and of rectangles, polygons
// and lines.
#ifndef VAYLO_CGRAPHICS2D_LITE_OGLES_H
#define VAYLO_CGRAPHICS2D_LITE_OGLES_H

#include <stdint.h>

#include "CDisplayProgram.h"
#include "CMatrix2d.h"
#include "CVector2d.h"
#include "ICGraphics2d.h"
#include "RSBFormat.h"

// GL element type of a vertex element class id; 0 for any other id.
unsigned int CGraphics2d_OGLES_GetGLTypeFromClassId(unsigned int classId);

class CGraphics2d_Lite_OGLES : public CGraphics2dAbstract {
 public:
  static constexpr int kStateStackCapacity = 3;
  static constexpr int kTransformStackCapacity = 32;
  // glAlphaFuncx reference: 0.1.
  static constexpr int32_t kAlphaRef = 0x1998;
  // Transform flags: what the current transform holds.
  enum : int32_t { kTranslated = 1, kScaled = 2, kRotated = 4 };

  CGraphics2d_Lite_OGLES();
  ~CGraphics2d_Lite_OGLES() override;

  // Needs the graphics device with a target surface and a current context.
  int Initialize() override;
  void Destroy() override;
  void RenderBegin() override;
  void RenderEnd() override { m_rendering = 0; }
  // Recording: mode 0 lets every call take effect at once (its command
  // stream is not kept); modes 2 to 5 sort drawing into the program's
  // component tree by the state levels of the mode.
  void DisplayListBegin(IDisplayProgram& program, IDisplayProgram::Mode mode) override;
  void DisplayListEnd() override;
  void Run(IDisplayProgram& program) override;
  void SetOrigin(Origin origin) override { m_origin = origin; }
  // Mode 0 pops the projection pushed by another mode; other modes push a pixel projection of
  // the target (turned with a rotated window), top-left origin.
  void OrthoAdjust(int32_t mode);
  void SetShaderMode(ShaderMode) override {}
  void SetShader(ICShader*) override {}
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
  const CRectangle& GetClip() const override { return m_clip; }
  void Draw(ICRenderSurface& surface, Flip flip, const CRectangle* source) override;
  void Draw(Primitive primitive, int first, int count) override;
  using CGraphics2dAbstract::Draw;

  // AlphaTest, Blend and BlendArg from the alpha width of what is drawn.
  virtual void HandleConfigStateBasedOnSrcFormat(RSBFormat format);

  void UpdateActiveClipRect_HW();
  void DrawSoftwareRectangles(int first, int count);
  void DrawSoftwarePolygon(int first, int count);
  void DrawSoftwareLines(int first, int count);

  // The GL renderer's draw program.
  class DisplayProgram : public CGraphics2dAbstract::DisplayProgram {
   public:
    // State levels (LevelId).
    enum : int {
      kBlend = 0,
      kLayer = 1,
      kTexture = 2,
      kClip = 3,
      kBlendArg = 4,
      kAlphaTest = 5,
      kColor = 6,
      kGeometry = 7,
      kLevels = 8
    };
    DisplayProgram() : CGraphics2dAbstract::DisplayProgram(ICGraphics::Hardware) {}
    // Detaches itself from a renderer still holding it.
    ~DisplayProgram() override;
    void SetLayer(int layer) override;
    int GetLayer() override { return m_layer; }
    void ExecuteSpecial(Component* component) override;

    int32_t m_recordedMode = 0;
    CGraphics2d_Lite_OGLES* m_renderer = nullptr;  // while recording or replaying
  };
  using Component = CGraphicsAbstract::DisplayProgram::Component;
  // Position of a LevelId in a mode's level order; -1 for modes without tables.
  static int GetLevelIdx(int mode, int levelId);
  // Component length (bytes) of a LevelId.
  static int GetMinComponentLength(int levelId);
  // Replay of a special component (layer, texture, geometry).
  void ExecuteSpecial(Component* component);

  AbstractState& States() { return m_state; }
  const Matrix& SoftwareTransform() const { return m_matrices[m_transformDepth - 1]; }
  int32_t TransformFlags() const { return m_transformFlags[m_transformDepth - 1]; }
  int TransformDepth() const { return m_transformDepth; }

  uint8_t m_textureEnabled = 0;
  int32_t m_texEnvMode = 0x1E01;  // GL_REPLACE
  Origin m_origin = TopLeft;
  int32_t m_orthoAdjustMode = 0;
  AbstractState m_state;
  CRectangle m_clip;        // as set
  CRectangle m_activeClip;  // clip within the target
  // The last surface piece drawn: x, y, s, t per vertex in strip order
  // (x0, y0), (x0, y1), (x1, y0), (x1, y1).
  int16_t m_quad[16] = {};
  // Corners of the rectangle being drawn (up to four shorts per vertex).
  int16_t m_rect[16] = {};
  int32_t m_vertexSize = 2;
  uint32_t m_vertexType = 0;
  int32_t m_vertexStride = 0;
  const void* m_vertexData = nullptr;
  int32_t m_transformFlags[kTransformStackCapacity] = {};
  Matrix m_matrices[kTransformStackCapacity];
  int32_t m_transformDepth = 0;
  uint8_t m_softwareTransform = 1;
  CMatrix2d m_outMatrix;
  CVector2d m_outVector;
  int32_t m_primitiveCount = 0;
  int32_t m_lastTexture = 0;

  // Recording and replay.
  DisplayProgram* m_program = nullptr;  // attached while recording or replaying
  CVertexAttribute::Decl m_declT[3] = {};
  CVertexAttribute::Decl m_declCF[2] = {};
  int32_t m_strideT = 0, m_shortsT = 0, m_strideCF = 0, m_shortsCF = 0;
  int32_t m_prevMode = 0;
  int32_t m_minLengths[DisplayProgram::kLevels] = {};
  alignas(8) uint8_t m_snapshot[(DisplayProgram::kLevels - 1) *
                                CGraphicsAbstract::DisplayProgram::kSlotBytes] = {};
  uint8_t m_hasSnapshot = 0;
  uint8_t m_depthTest = 0, m_depthWrites = 0, m_texturing = 0;
  uint32_t m_boundTexture = 0;
  CGraphicsAbstract::DisplayProgram::PriorityStacks m_stacks;

 private:
  // True while drawing and state go into a sorted program (modes 2 to 5).
  bool Recording() const { return m_program != nullptr && m_program->m_mode >= 2; }
  bool Direct() const { return !Recording(); }
  Component* LevelTop(int levelId) {
    return m_stacks.m_levels[GetLevelIdx(m_program->m_recordedMode, levelId)].Top();
  }
  void RecordCommand(int levelId, const uint32_t* words, int count);
  void RecordPush(State state, bool push);
  // Enable and Disable: records, sets the state's top and the GL switch.
  void SwitchState(State state, bool on);
  void SetLevelTopSpecial(int levelId, int subkind, uint32_t value);
  void AutoAdvance();
  bool PushTextureLevel(uint32_t name);
  void PopTextureLevel();
  // The vertex through the software transform.
  void Xform(int x, int y, int16_t& ox, int16_t& oy) const;
  int16_t Depth() const;
  // Polygons (subkind 0x40, fan indices) and lines (0x30, no indices).
  void RecordVertices(int first, int count, int subkind);
  void ApplyBlendFunc(int32_t arg);
  // The device's target surface and its size; false without one.
  static bool TargetSize(ICRenderSurface** target, int& width, int& height);
  // Reads vertex i of the current array: false for an unsupported type.
  bool ReadVertex(int i, int16_t out[3]) const;
};

#endif  // VAYLO_CGRAPHICS2D_LITE_OGLES_H
