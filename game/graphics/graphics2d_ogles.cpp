// The OpenGL ES 2D back end: states, transforms, clip, surfaces and
// primitives, drawn directly with GL calls.
#include "CGraphics2d_Lite_OGLES.h"

#include <GLES/gl.h>
#include <string.h>

#include "CApplet.h"
#include "CGraphics_OGLES.h"
#include "CMathFixed.h"
#include "CRenderSurface.h"
#include "CRenderSurface_OGLES.h"
#include "GL_Android.h"
#include "ICCore.h"

// Draws 2D graphics through OpenGL ES, at once or by recording into a display program that Run
// replays. Setters for colour, blending, alpha test and clip update the stored state, then call GL
// when Direct() holds and write a command when Recording() holds. Surfaces and primitives follow
// the same split: arrays go straight to GL, or software-transformed vertices are appended to
// buffers in the level stacks. Initialize must succeed before states and transforms take effect,
// and RenderBegin sets the GL state that later calls build on. Type ids map to GL types here, with
// 0 for an unknown one.
unsigned int CGraphics2d_OGLES_GetGLTypeFromClassId(unsigned int classId) {
  switch (classId) {
    case ICGraphics2d::kTypeInt8:
      return GL_BYTE;
    case ICGraphics2d::kTypeUInt8:
      return GL_UNSIGNED_BYTE;
    case ICGraphics2d::kTypeInt16:
      return GL_SHORT;
    case ICGraphics2d::kTypeUInt16:
      return GL_UNSIGNED_SHORT;
    case ICGraphics2d::kTypeFixed:
      return GL_FIXED;
    default:
      return 0;
  }
}

using DP = CGraphics2dAbstract::DisplayProgram;

namespace {

// Product of two 16.16 numbers, taken in 64 bits so that the high part survives until the shift:
// 0x8000 x 0x30000 gives 0x18000, half of 3. It rounds down for negative results.
inline int32_t FxMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> 16));
}

// A 16.16 channel as a packed byte.
inline uint32_t ChannelByte(int32_t v) {
  if (v < 0) return 0;
  // The clamp is needed at 1.0 itself: 0x10000 >> 8 is 0x100, which would spill into the
  // neighbouring channel of a packed colour. Half, 0x8000, gives 0x80.
  if (v >= 0x10000) return 255;
  return static_cast<uint32_t>(v) >> 8;
}

// Texture edge for texture coordinates: the tile size rounded up to a power
// of two; beyond 1024 it counts as 2048.
int TextureEdge(int n) {
  // A size of 100 gives 128, 64 stays 64, and 1025 gives 2048.
  if (n > 1024) return 2048;
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Widens a 2D matrix and offset to the 4 x 4 that GL takes, column after column. Entries 0, 1 and
// 4, 5 are the two columns of m, 12 and 13 the offset, and z and w keep a factor of 1.0, which is
// 0x10000.
void ColumnMajor(const CMatrix2d& m, const CVector2d& v, GLfixed out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = 0;
  out[0] = m.m[0];
  out[1] = m.m[1];
  out[4] = m.m[2];
  out[5] = m.m[3];
  out[10] = 0x10000;
  out[12] = v.x;
  out[13] = v.y;
  out[15] = 0x10000;
}

}  // namespace

CGraphics2d_Lite_OGLES::CGraphics2d_Lite_OGLES() {
  m_texEnvMode = GL_REPLACE;
  m_softwareTransform = 1;
  m_initialized = 1;
  m_hardwareReady = 1;
}

CGraphics2d_Lite_OGLES::~CGraphics2d_Lite_OGLES() { m_state.Destroy(); }

// Reports the target surface and its size. Without a target it returns false and leaves width and
// height untouched, so callers set them beforehand; *target is written in both cases and is then
// null.
bool CGraphics2d_Lite_OGLES::TargetSize(ICRenderSurface** target, int& width, int& height) {
  ICGraphics* device = ICGraphics::GetInstance();
  ICRenderSurface* surface = device != nullptr ? device->GetTargetSurface() : nullptr;
  if (target != nullptr) *target = surface;
  if (surface == nullptr) return false;
  uint32_t w = 0, h = 0;
  surface->GetWidthAndHeight(w, h);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

int CGraphics2d_Lite_OGLES::Initialize() {
  m_orthoAdjustMode = 0;
  // The state stacks come first because the setters called below write to their top entries and
  // return early when there are none.
  if (!m_state.Initialize(kStateStackCapacity)) return 0;
  // A defined colour before the first SetColor: opaque white.
  m_state.ColorTop() = {0xFFFFFFFFu, 0x10000, 0x10000, 0x10000, 0x10000};
  SetActiveAbstractionLayer(ICGraphics::Hardware);
  SetOrigin(TopLeft);
  Disable(ColorKeyTest);
  Disable(AlphaTest);
  Disable(Blend);
  Disable(ConfigStateBasedOnSrcFormat);
  SetBlendArg(SrcAlphaInvSrcAlphaAdd);
  int tw = 0, th = 0;
  // The result is not checked: without a target both sizes stay 0 and the clip starts empty until
  // RenderBegin sets it.
  TargetSize(nullptr, tw, th);
  SetClip(0, 0, static_cast<unsigned short>(tw), static_cast<unsigned short>(th));
  // Depth 1 means that one base transform exists. The transform methods do nothing at depth 0, the
  // value that Destroy leaves.
  m_transformDepth = 1;
  for (int i = 0; i < kTransformStackCapacity; ++i) {
    m_matrices[i] = Matrix();
    m_transformFlags[i] = 0;
  }
  m_initialized = 1;
  m_hardwareReady = 1;
  return 1;
}

void CGraphics2d_Lite_OGLES::Destroy() {
  // The program keeps a pointer back to this renderer, so the link is cut on both sides before
  // anything is released; otherwise the program could call into a destroyed renderer.
  if (m_program != nullptr) m_program->m_renderer = nullptr;
  m_program = nullptr;
  m_stacks.Destroy();
  m_transformDepth = 0;
  m_state.Destroy();
  m_initialized = 0;
  m_hardwareReady = 0;
}

// Puts GL into a known state for 2D drawing, since other code may have changed it, and then
// applies the stored states again. It also resets the clip, the current transform and the
// primitive count, so these have to be set after this call and not before.
void CGraphics2d_Lite_OGLES::RenderBegin() {
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glShadeModel(GL_FLAT);
  glAlphaFuncx(GL_GREATER, kAlphaRef);
  glDepthRangex(0, 0x10000);

  ICRenderSurface* target = nullptr;
  int tw = 0, th = 0;
  if (TargetSize(&target, tw, th)) {
    glDisable(GL_SCISSOR_TEST);
    // Each frame begins with the whole target as its clip and the scissor test off.
    m_clip = {static_cast<int16_t>(0), static_cast<int16_t>(0), static_cast<int16_t>(tw),
              static_cast<int16_t>(th)};
    m_activeClip = m_clip;
    ICGraphics* device = ICGraphics::GetInstance();
    auto* hal = dynamic_cast<CGraphics_HAL*>(device);
    // The projection is set by the GL device itself. It is either the facade's active device or,
    // when the instance is not a facade, the instance; any other kind fails the cast and the
    // projection is left alone.
    auto* gles = dynamic_cast<CGraphics_OGLES*>(hal != nullptr ? hal->m_activeDevice : device);
    if (gles != nullptr)
      gles->SetWidthAndHeightMappedViewportAndOrthoProjection(
          *static_cast<CRenderSurface*>(target));
    // The projection has just been set afresh, so no adjustment is pending.
    m_orthoAdjustMode = 0;
  }

  glActiveTexture(GL_TEXTURE0);
  // The stored mode mirrors GL's. Setting both here lets later draws skip the GL call when the
  // mode has not changed.
  m_texEnvMode = GL_REPLACE;
  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

  // Texture coordinates are given in 1/4096 of the texture.
  glMatrixMode(GL_TEXTURE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_2D);
  glLoadIdentity();
  // 16 in 16.16 is 16/65536, or 1/4096, so a coordinate of 4096 lands on 1.0, the far edge of the
  // texture.
  glScalex(16, 16, 0x10000);
  // LoadIdentity and the other transform methods act on whatever matrix mode is current, so
  // modelview must be selected before they run.
  glMatrixMode(GL_MODELVIEW);

  LoadIdentity();

  // Stored states outlive a frame, so GL is brought back in line with the top entries and not the
  // other way round.
  if (m_state.m_alphaTest != nullptr) {
    if (m_state.AlphaTestTop())
      glEnable(GL_ALPHA_TEST);
    else
      glDisable(GL_ALPHA_TEST);
    if (m_state.BlendTop())
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    ApplyBlendFunc(m_state.BlendArgTop());
  }

  glDisable(GL_NORMALIZE);
  glDisable(GL_MULTISAMPLE);
  glDisable(GL_DITHER);
  glColorMask(1, 1, 1, 1);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_FALSE);
  glDisable(GL_FOG);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);

  ICGraphics* device = ICGraphics::GetInstance();
  const ICGraphics::Description* d =
      device != nullptr ? device->GetDescription(ICGraphics::Hardware) : nullptr;
  // Without a description one unit is assumed, and the loop below then has nothing to switch off.
  const int units = d != nullptr ? d->textureUnits : 1;
  // Starts at unit 1 because unit 0 is the one used for drawing. The limit of 32 keeps the unit
  // within GL's numbered texture constants.
  for (int i = 1; i < units && i < 32; ++i) {
    glActiveTexture(GL_TEXTURE0 + i);
    glDisable(GL_TEXTURE_2D);
    glClientActiveTexture(GL_TEXTURE0 + i);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }

  if (m_state.m_color != nullptr) {
    const ColorEntry& c = m_state.ColorTop();
    glColor4x(c.r, c.g, c.b, c.a);
  }

  // The loop leaves the last unit selected, so unit 0 has to be selected again, for the server and
  // the client side separately, before its state is set.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_2D);
  m_textureEnabled = 0;
  glClientActiveTexture(GL_TEXTURE0);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // Position arrays stay enabled for the whole frame; the draw methods set only the pointer.
  glEnableClientState(GL_VERTEX_ARRAY);

  m_lastTexture = 0;
  // The count also feeds Depth(), so it restarts with every frame.
  m_primitiveCount = 0;
  // From here on SetClip reaches the scissor at once; outside a frame it only stores the
  // rectangle.
  m_rendering = 1;
}

// ---------------------------------------------------------------- states

void CGraphics2d_Lite_OGLES::SetColor(int a, int r, int g, int b) {
  if (m_state.m_color == nullptr) return;
  ColorEntry& c = m_state.ColorTop();
  // The packed colour holds clamped bytes, while the four fields keep the 16.16 values as given.
  // The packed form serves the colour key test, the fields go to GL.
  c.argb = ChannelByte(a) << 24 | ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
  c.a = a;
  c.r = r;
  c.g = g;
  c.b = b;
  if (Direct()) glColor4x(r, g, b, a);
  if (Recording()) {
    // The recorded command carries the channels as 16.16 in the order a, r, g, b, unlike the GL
    // call above, which takes alpha last.
    const uint32_t w[5] = {DP::kSetColor, static_cast<uint32_t>(a), static_cast<uint32_t>(r),
                           static_cast<uint32_t>(g), static_cast<uint32_t>(b)};
    RecordCommand(DisplayProgram::kColor, w, 5);
  }
}

void CGraphics2d_Lite_OGLES::SetColor(const Color_ARGB_fixed& color) {
  SetColor(color.a, color.r, color.g, color.b);
}

void CGraphics2d_Lite_OGLES::SetColor(unsigned int argb) {
  if (m_state.m_color == nullptr) return;
  ColorEntry& c = m_state.ColorTop();
  c.argb = argb;
  // The factor 257 spreads a byte over 16 bits: 255 becomes 0xFFFF and 128 becomes 0x8080. Full
  // intensity is thus one step below 0x10000, the value that Initialize stores for white.
  c.a = static_cast<int32_t>((argb >> 24 & 0xFF) * 257);
  c.r = static_cast<int32_t>((argb >> 16 & 0xFF) * 257);
  c.g = static_cast<int32_t>((argb >> 8 & 0xFF) * 257);
  c.b = static_cast<int32_t>((argb & 0xFF) * 257);
  if (Direct()) glColor4x(c.r, c.g, c.b, c.a);
  if (Recording()) {
    const uint32_t w[5] = {DP::kSetColor, static_cast<uint32_t>(c.a), static_cast<uint32_t>(c.r),
                           static_cast<uint32_t>(c.g), static_cast<uint32_t>(c.b)};
    RecordCommand(DisplayProgram::kColor, w, 5);
  }
}

void CGraphics2d_Lite_OGLES::SwitchState(State state, bool on) {
  if (m_state.m_alphaTest == nullptr) return;
  const bool gl = Direct();
  // Only the alpha test and blending are written to the program. The other two states are read by
  // the draw methods while they record, so their effect is already in what they write.
  if (Recording() && (state == AlphaTest || state == Blend)) {
    const uint32_t w[2] = {on ? DP::kEnable : DP::kDisable, static_cast<uint32_t>(state)};
    RecordCommand(state == Blend ? DisplayProgram::kBlend : DisplayProgram::kAlphaTest, w, 2);
  }
  const int value = on ? 1 : 0;
  switch (state) {
    case AlphaTest:
      m_state.AlphaTestTop() = value;
      // GL is touched only when drawing directly; the stored value changes in either case, so both
      // ways see the same current state.
      if (gl) on ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
      break;
    case Blend:
      m_state.BlendTop() = value;
      if (gl) on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
      break;
    case ColorKeyTest:
      m_state.ColorKeyTop() = value;
      break;
    case ConfigStateBasedOnSrcFormat:
      m_state.ConfigTop() = value;
      break;
    default:
      break;
  }
}

void CGraphics2d_Lite_OGLES::Enable(State state) { SwitchState(state, true); }

void CGraphics2d_Lite_OGLES::Disable(State state) { SwitchState(state, false); }

void CGraphics2d_Lite_OGLES::PushState(State state) {
  if (m_state.m_alphaTest == nullptr) return;
  // The new top equals the old one, so GL needs no call here; only a pop can change the effective
  // state.
  m_state.Push(state);
  if (Recording()) RecordPush(state, true);
}

void CGraphics2d_Lite_OGLES::PopState(State state) {
  if (m_state.m_alphaTest == nullptr) return;
  // The pop comes before the recording and GL steps, which work with the value that has just come
  // to light.
  m_state.Pop(state);
  if (Recording()) RecordPush(state, false);
  const bool gl = Direct();
  switch (state) {
    case AlphaTest:
      if (gl) {
        if (m_state.AlphaTestTop())
          glEnable(GL_ALPHA_TEST);
        else
          glDisable(GL_ALPHA_TEST);
      }
      break;
    case Blend:
      // RecordPush moves only the blend flag's level. Going through SetBlendArg sends the
      // uncovered argument to GL and also writes it into the recording, which would otherwise keep
      // the popped one.
      SetBlendArg(static_cast<BlendArg>(m_state.BlendArgTop()));
      if (gl) {
        if (m_state.BlendTop())
          glEnable(GL_BLEND);
        else
          glDisable(GL_BLEND);
      }
      break;
    case Color: {
      const ColorEntry& c = m_state.ColorTop();
      glColor4x(c.r, c.g, c.b, c.a);
      break;
    }
    default:
      break;
  }
}

// Constant and source alpha share their factors. The difference lies in the texture environment:
// for the constant kinds the draw methods choose GL_MODULATE, so the colour's alpha is multiplied
// into the source alpha. An unknown argument gives zero for both factors.
void CGraphics2d_Lite_OGLES::ApplyBlendFunc(int32_t arg) {
  switch (arg) {
    case ConstAlphaInvConstAlphaAdd:
    case SrcAlphaInvSrcAlphaAdd:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case ConstAlphaOneAdd:
    case SrcAlphaOneAdd:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case OneOneAdd:
      glBlendFunc(GL_ONE, GL_ONE);
      break;
    default:
      glBlendFunc(GL_ZERO, GL_ZERO);
      break;
  }
}

void CGraphics2d_Lite_OGLES::SetBlendArg(BlendArg arg) {
  if (m_state.m_blendArg == nullptr) return;
  // The argument is stored even while blending is off and takes effect once it is enabled.
  m_state.BlendArgTop() = arg;
  if (Direct()) ApplyBlendFunc(arg);
  if (Recording()) {
    const uint32_t w[2] = {DP::kSetBlendArg, static_cast<uint32_t>(arg)};
    RecordCommand(DisplayProgram::kBlendArg, w, 2);
  }
}

// Derives alpha test and blending from a pixel format: one alpha bit needs the test only, wider
// alpha needs test and source-alpha blending, and other formats need neither. Each state is
// compared first, so a run of draws with one format causes no repeated GL calls or recorded
// commands. With blending on, 0x45402 turns the test on and blending off.
void CGraphics2d_Lite_OGLES::HandleConfigStateBasedOnSrcFormat(RSBFormat format) {
  if (m_state.m_alphaTest == nullptr) return;
  switch (static_cast<uint32_t>(format)) {
    case 0x45402:  // a1r5g5b5
    case 0x55402:  // r5g5b5a1
      if (!m_state.AlphaTestTop()) Enable(AlphaTest);
      if (m_state.BlendTop()) Disable(Blend);
      break;
    case 0x65402:  // a4r4g4b4
    case 0x75402:  // r4g4b4a4
    case 0xC4404:  // a8r8g8b8
    case 0xD4404:  // b8g8r8a8
    case 0xE4404:  // r8g8b8a8
    case 0xF4404:  // a8b8g8r8
      if (!m_state.AlphaTestTop()) Enable(AlphaTest);
      if (!m_state.BlendTop()) Enable(Blend);
      if (m_state.BlendArgTop() != SrcAlphaInvSrcAlphaAdd) SetBlendArg(SrcAlphaInvSrcAlphaAdd);
      break;
    default:
      if (m_state.AlphaTestTop()) Disable(AlphaTest);
      if (m_state.BlendTop()) Disable(Blend);
      break;
  }
}

// ---------------------------------------------------------------- transforms

void CGraphics2d_Lite_OGLES::LoadIdentity() {
  // Depth 0 means not initialised or already destroyed, where index depth - 1 would fall before
  // the array.
  if (m_transformDepth <= 0) return;
  // Cleared flags let Xform pass points through without any arithmetic.
  m_transformFlags[m_transformDepth - 1] = 0;
  if (Direct()) glLoadIdentity();
  m_matrices[m_transformDepth - 1] = Matrix();
}

void CGraphics2d_Lite_OGLES::LoadTransform(const CMatrix2d* m, const CVector2d* v) {
  if (m_transformDepth <= 0 || m == nullptr || v == nullptr) return;
  // The contents of the matrix are not examined, so all three kinds are flagged and Xform takes
  // its full path.
  m_transformFlags[m_transformDepth - 1] |= kTranslated | kScaled | kRotated;
  GLfixed gm[16];
  ColumnMajor(*m, *v, gm);
  if (Direct()) glLoadMatrixx(gm);
  Matrix& t = m_matrices[m_transformDepth - 1];
  t.a = m->m[0];
  // The source matrix is stored by columns and this record by rows, so the middle two change
  // places: {1, 2, 3, 4} gives a = 1, b = 3, c = 2, d = 4.
  t.b = m->m[2];
  t.c = m->m[1];
  t.d = m->m[3];
  t.tx = v->x;
  t.ty = v->y;
}

void CGraphics2d_Lite_OGLES::MultiplyTransform(const CMatrix2d* m, const CVector2d* v) {
  if (m_transformDepth <= 0 || m == nullptr || v == nullptr) return;
  m_transformFlags[m_transformDepth - 1] |= kTranslated | kScaled | kRotated;
  GLfixed gm[16];
  ColumnMajor(*m, *v, gm);
  if (Direct()) glMultMatrixx(gm);
  // The same exchange of the middle two entries as in LoadTransform. The software copy is
  // multiplied on the same side as GL's, so direct and recorded drawing agree.
  m_matrices[m_transformDepth - 1].multiply(m->m[0], m->m[2], m->m[1], m->m[3], v->x, v->y);
}

void CGraphics2d_Lite_OGLES::Translate(int dx, int dy) {
  if (m_transformDepth <= 0) return;
  m_transformFlags[m_transformDepth - 1] |= kTranslated;
  if (Direct()) glTranslatex(dx, dy, 0);
  Matrix& t = m_matrices[m_transformDepth - 1];
  // The offset passes through the current matrix, as GL's own translation does. After a scale by
  // 2, a dx of 3.0 adds 6.0 to tx; translating before the scale would add 3.0.
  t.tx += FxMul(t.a, dx) + FxMul(t.b, dy);
  t.ty += FxMul(t.c, dx) + FxMul(t.d, dy);
}

void CGraphics2d_Lite_OGLES::Rotate(int degrees) {
  if (m_transformDepth <= 0) return;
  m_transformFlags[m_transformDepth - 1] |= kRotated;
  if (Direct()) glRotatex(degrees, 0, 0, 0x10000);
  const int s = CMathFixed::Sin(degrees);
  // The cosine is taken as the sine a quarter turn further on. The sum is made unsigned because
  // signed overflow is undefined for angles near the top of the range.
  const int c =
      CMathFixed::Sin(static_cast<int>(static_cast<uint32_t>(degrees) + CMathFixed::Degrees_90));
  // With rows (c, -s) and (s, c), 90 degrees gives (0, -1) and (1, 0), which turns the point (1,
  // 0) into (0, 1).
  m_matrices[m_transformDepth - 1].precat_R(c, -s, s, c);
}

void CGraphics2d_Lite_OGLES::Scale(int sx, int sy) {
  if (m_transformDepth <= 0) return;
  m_transformFlags[m_transformDepth - 1] |= kScaled;
  if (Direct()) glScalex(sx, sy, 0x10000);
  Matrix& t = m_matrices[m_transformDepth - 1];
  // sx scales the first column and sy the second. The offset stays as it is, because the scale
  // applies to points before the existing transform.
  t.a = FxMul(t.a, sx);
  t.b = FxMul(t.b, sy);
  t.c = FxMul(t.c, sx);
  t.d = FxMul(t.d, sy);
}

void CGraphics2d_Lite_OGLES::PushTransform() {
  // A push at full depth is ignored (and GL's stack is left alone too).
  if (m_transformDepth <= 0 || m_transformDepth >= kTransformStackCapacity) return;
  // Flags are copied with the matrix, since Xform chooses its path by them and the two must
  // describe the same transform.
  m_transformFlags[m_transformDepth] = m_transformFlags[m_transformDepth - 1];
  m_matrices[m_transformDepth] = m_matrices[m_transformDepth - 1];
  ++m_transformDepth;
  if (Direct()) glPushMatrix();
}

void CGraphics2d_Lite_OGLES::PopTransform() {
  // The base transform stays. Returning here also skips glPopMatrix, so the two stacks keep the
  // same depth.
  if (m_transformDepth <= 1) return;
  --m_transformDepth;
  if (Direct()) glPopMatrix();
}

// Copies the current transform into members and hands out pointers to them. They are not live:
// later transform calls do not show in them, and the next GetTransform overwrites both. Either
// argument may be null.
void CGraphics2d_Lite_OGLES::GetTransform(const CMatrix2d** m, const CVector2d** v) {
  const Matrix t = m_transformDepth > 0 ? m_matrices[m_transformDepth - 1] : Matrix();
  if (m != nullptr) {
    m_outMatrix.m[0] = t.a;
    // Back to column order, the reverse of the exchange in LoadTransform.
    m_outMatrix.m[1] = t.c;
    m_outMatrix.m[2] = t.b;
    m_outMatrix.m[3] = t.d;
    *m = &m_outMatrix;
  }
  if (v != nullptr) {
    m_outVector.x = t.tx;
    m_outVector.y = t.ty;
    *v = &m_outVector;
  }
}

// Only the pointer is kept, so the vertex data must stay valid and unmoved until the last Draw
// that reads it.
void CGraphics2d_Lite_OGLES::SetVertexPositionCoords(int size, unsigned int type, int stride,
                                                     const void* data) {
  m_vertexSize = size;
  m_vertexType = type;
  m_vertexStride = stride;
  m_vertexData = data;
}

// ---------------------------------------------------------------- clip

void CGraphics2d_Lite_OGLES::SetClip(unsigned short x, unsigned short y, unsigned short w,
                                     unsigned short h) {
  m_clip.x = static_cast<int16_t>(x);
  m_clip.y = static_cast<int16_t>(y);
  m_clip.width = static_cast<int16_t>(w);
  m_clip.height = static_cast<int16_t>(h);
  if (m_rendering) UpdateActiveClipRect_HW();
  if (Recording()) {
    const uint32_t words[5] = {DP::kSetClip, x, y, w, h};
    RecordCommand(DisplayProgram::kClip, words, 5);
  }
}

void CGraphics2d_Lite_OGLES::SetClip(const CRectangle& r) {
  m_clip = r;
  if (m_rendering) UpdateActiveClipRect_HW();
  if (Recording()) {
    // The fields are signed 16-bit and are widened with their sign before the cast, so -5 is
    // recorded as 0xFFFFFFFB and reads back as -5.
    const uint32_t words[5] = {DP::kSetClip, static_cast<uint32_t>(static_cast<int32_t>(r.x)),
                               static_cast<uint32_t>(static_cast<int32_t>(r.y)),
                               static_cast<uint32_t>(static_cast<int32_t>(r.width)),
                               static_cast<uint32_t>(static_cast<int32_t>(r.height))};
    RecordCommand(DisplayProgram::kClip, words, 5);
  }
}

// Turns the requested clip into a GL scissor box. The active clip starts as the whole target and
// is cut by m_clip; what remains is converted to GL's bottom-left origin and, on a rotated window,
// to the turned screen.
void CGraphics2d_Lite_OGLES::UpdateActiveClipRect_HW() {
  ICRenderSurface* target = nullptr;
  int tw = 0, th = 0;
  if (!TargetSize(&target, tw, th)) return;
  m_activeClip = {0, 0, static_cast<int16_t>(tw), static_cast<int16_t>(th)};
  // A clip that covers the whole target needs no scissor, so the test is switched off and the
  // coordinate work is skipped.
  if (m_clip.x == 0 && m_clip.y == 0 && m_clip.width == tw && m_clip.height == th) {
    if (Direct()) glDisable(GL_SCISSOR_TEST);
    return;
  }
  m_activeClip.Clip(m_clip);
  // While recording, only the active rectangle is brought up to date; the clip reaches GL when the
  // program is replayed.
  if (!Direct()) return;
  glEnable(GL_SCISSOR_TEST);
  const int x = m_activeClip.x, y = m_activeClip.y, w = m_activeClip.width, h = m_activeClip.height;
  if (m_origin == BottomLeft) {
    // GL counts scissor rows from the bottom, so with this origin the rectangle can be used
    // unchanged.
    glScissor_Android(x, y, w, h);
    return;
  }
  ICCore* core = CApplet::m_pCore;
  // Rotation concerns window targets only; another target is drawn unturned even while the display
  // is rotated.
  const bool rotated = (static_cast<CRenderSurface*>(target)->m_flags & CRenderSurface::kWindow) &&
                       core != nullptr && core->m_displayRotationActive;
  if (rotated) {
    switch (core->m_displayOrientation) {
      case ICCore::kOrientation1:
        break;
      case ICCore::kOrientation2:
        // A quarter turn exchanges the axes: x 10, y 20, 100 by 50 becomes x 20, y 10, 50 by 100.
        glScissor_Android(y, x, h, w);
        return;
      case ICCore::kOrientation3:
        // Here only x is reversed: in a target 800 wide, x 10 and width 100 give 800 - 10 - 100 =
        // 690.
        glScissor_Android(tw - x - w, y, w, h);
        return;
      case ICCore::kOrientation4:
        glScissor_Android(th - y - h, tw - x - w, h, w);
        return;
      default:
        return;
    }
  }
  // The usual case flips y: in a target 480 high, y 10 and height 100 give a lower edge of 480 -
  // 10 - 100 = 370.
  glScissor_Android(x, th - y - h, w, h);
}

// Swaps in a pixel-exact projection for a mode other than 0, and mode 0 takes it off again. The
// projection is saved on GL's matrix stack, so a call that sets a mode must be followed by one
// with 0. Both ways return with modelview selected, as the transform methods expect.
void CGraphics2d_Lite_OGLES::OrthoAdjust(int32_t mode) {
  m_orthoAdjustMode = mode;
  if (mode == 0) {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return;
  }
  ICRenderSurface* target = nullptr;
  int tw = 0, th = 0;
  if (!TargetSize(&target, tw, th)) return;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  constexpr GLfixed kFar = 0x7FFF0000, kZ = 1 << 16;
  ICCore* core = CApplet::m_pCore;
  const bool rotated = (static_cast<CRenderSurface*>(target)->m_flags & CRenderSurface::kWindow) &&
                       core != nullptr && core->m_displayRotationActive;
  // Without rotation the first orientation is used, which has no case of its own and falls to the
  // default projection.
  switch (rotated ? core->m_displayOrientation : ICCore::kOrientation1) {
    case ICCore::kOrientation2:
      glOrthox_Android(0, (1 - th) << 16, 0, (tw - 1) << 16, 0, kFar);
      glRotatex_Android(90 << 16, 0, 0, kZ);
      break;
    case ICCore::kOrientation3:
      glOrthox_Android((tw - 1) << 16, 0, 0, (th - 1) << 16, 0, kFar);
      break;
    case ICCore::kOrientation4:
      glOrthox_Android((th - 1) << 16, 0, (1 - tw) << 16, 0, 0, kFar);
      // 0xFFA60000 is -90 in 16.16, the opposite turn to the 90 << 16 used for the second
      // orientation.
      glRotatex_Android(static_cast<GLfixed>(0xFFA60000u), 0, 0, kZ);
      break;
    default:
      // The bottom edge is th - 1 and the top edge 0, so y grows downwards.
      glOrthox_Android(0, (tw - 1) << 16, (th - 1) << 16, 0, 0, kFar);
      break;
  }
  glMatrixMode(GL_MODELVIEW);
}

// ---------------------------------------------------------------- surfaces

void CGraphics2d_Lite_OGLES::Draw(ICRenderSurface& surface, Flip flip, const CRectangle* source) {
  auto& rs = static_cast<CRenderSurface&>(surface);
  if ((rs.m_flags & CRenderSurface::kInitialized) == 0 || m_state.m_color == nullptr) return;
  auto* tex = dynamic_cast<CRenderSurface_OGLES_Texture*>(&rs);
  // Surfaces that are not texture surfaces are ignored, as are those whose texture objects cannot
  // be restored, since there would be nothing to bind.
  if (tex == nullptr || !tex->RestoreTextureObjects()) return;
  // This may change the alpha test and blending, so it has to run before the blend state is read
  // for the texture environment below.
  if (m_state.ConfigTop())
    HandleConfigStateBasedOnSrcFormat(static_cast<RSBFormat>(surface.GetColorFormat()));
  const bool flipH = flip == FlipHorizontal || flip == FlipBoth;
  const bool flipV = flip == FlipVertical || flip == FlipBoth;
  // The surface's size in 2D drawing units (the layout's, scaled to the
  // screen) and in pixels (its textures'). Pieces are cut in pixels and placed
  // in drawing units, so that the image covers its drawn size whole.
  uint32_t W32 = 0, H32 = 0;
  surface.GetWidthAndHeight(W32, H32);
  const int unitW = static_cast<int>(W32), unitH = static_cast<int>(H32);
  // A reference surface is not asked for its own pixel buffer; its pixel size is then taken to
  // equal its drawing size.
  const CRenderSurfaceBuffer* pixels =
      (rs.m_flags & CRenderSurface::kReference) == 0 ? tex->Buffer(0) : nullptr;
  const int W = pixels != nullptr ? pixels->m_imageWidth : unitW;
  const int H = pixels != nullptr ? pixels->m_imageHeight : unitH;
  if (unitW <= 0 || unitH <= 0 || W <= 0 || H <= 0) return;
  // v of a length `from` as a part of the length `to`.
  auto rescale = [](int v, int from, int to) {
    // The product is made in 64 bits, and the division drops the fraction: 50 of 100 becomes 128
    // of 256.
    return static_cast<int>(static_cast<int64_t>(v) * to / from);
  };
  int sx = 0, sy = 0, w = W, h = H;
  int drawW = unitW, drawH = unitH;  // the drawn rectangle in units
  if (source != nullptr) {
    drawW = source->width;
    drawH = source->height;
    sx = rescale(source->x, unitW, W);
    sy = rescale(source->y, unitH, H);
    // The far edge is scaled and the near one subtracted, so that neighbouring rectangles meet.
    // With 3 units over 10 pixels, the unit at 1 covers pixels 3 to 6 and the unit at 2 covers 6
    // to 10; scaling the width alone would give 3 for both and lose a pixel.
    w = rescale(source->x + source->width, unitW, W) - sx;
    h = rescale(source->y + source->height, unitH, H) - sy;
    if (tex->m_textureCount > 1 && flip != FlipNone) {
      // Keep the mirrored range within the surface.
      const int x1 = sx + w < W ? sx + w : W, y1 = sy + h < H ? sy + h : H;
      sx = sx > 0 ? sx : 0;
      sy = sy > 0 ? sy : 0;
      // The size is taken from the clamped edges: sx -4 and w 20 in a width of 64 give x1 16, sx 0
      // and w 16.
      w = x1 - sx;
      h = y1 - sy;
    }
  }
  if (w <= 0 || h <= 0) return;
  int tw = 0, th = 0;
  CRenderSurface_OGLES_Texture::GetTileSize(tw, th);
  if (tw <= 0 || th <= 0) return;

  const bool direct = Direct();
  const ColorEntry colour = m_state.ColorTop();
  if (direct) {
    // The constant-alpha modes need the colour's alpha multiplied into the texture, hence
    // GL_MODULATE. With GL_REPLACE the texture alone decides.
    const bool constAlpha =
        m_state.BlendTop() && (m_state.BlendArgTop() == ConstAlphaInvConstAlphaAdd ||
                               m_state.BlendArgTop() == ConstAlphaOneAdd);
    const int32_t envMode = constAlpha ? GL_MODULATE : GL_REPLACE;
    if (envMode != m_texEnvMode) {
      m_texEnvMode = envMode;
      glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    }
    // White with the current alpha: a surface is faded by the colour's alpha but not tinted by its
    // red, green and blue. The full colour is put back after the loop.
    glColor4x(0x10000, 0x10000, 0x10000, colour.a);
  } else if (!PushTextureLevel(0)) {
    return;  // the level stack is full: the draw is dropped
  }

  // Tiles are counted from the bottom row of the image, while sy counts from the top. With H 100,
  // sy 10 and h 30 the rectangle begins at row 60 from the bottom.
  const int by = H - sy - h;  // bottom-up row of the source rectangle
  // Rounded up so that a partial tile counts: 300 pixels in tiles of 256 make 2 columns.
  const int columns = (W + tw - 1) / tw, rows = (H + th - 1) / th;
  // Tiles hold the surface's tile count; a mismatch draws what both know.
  const int tiles = columns * rows < tex->m_textureCount ? columns * rows : tex->m_textureCount;
  // Says whether the upper t value belongs to y0. A vertical flip reverses the choice, so each
  // piece is turned over as well as moved to its mirrored place.
  const bool topT = (m_origin == TopLeft) != flipV;
  for (int k = 0; k < tiles; ++k) {
    // Tiles are numbered along a row first: with 3 columns, tile 5 is column 2 of row 1.
    const int cx = (k % columns) * tw, cy = (k / columns) * th;
    // The last tile of a row or column may be narrower: at column 256 of a 300 pixel image it is
    // 44 wide.
    const int tileW = tw < W - cx ? tw : W - cx, tileH = th < H - cy ? th : H - cy;
    const int px = sx > cx ? sx : cx, py = by > cy ? by : cy;
    const int px1 = sx + w < cx + tileW ? sx + w : cx + tileW,
              py1 = by + h < cy + tileH ? by + h : cy + tileH;
    const int pw = px1 - px, ph = py1 - py;
    // The overlap of tile and source rectangle is empty, so this tile adds nothing.
    if (pw <= 0 || ph <= 0) continue;
    int x0 = px - sx, x1 = x0 + pw;
    // Turns bottom-up rows into top-down positions within the drawn rectangle; the piece nearest
    // the bottom ends at y1 = h.
    int y1 = h - (py - by), y0 = y1 - ph;
    if (flipH) {
      // Mirrors the piece inside the rectangle: in a width of 100, 0 to 40 becomes 60 to 100. The
      // s coordinates are exchanged below to match.
      const int nx0 = w - x1;
      x1 = w - x0;
      x0 = nx0;
    }
    if (flipV) {
      const int ny0 = h - y1;
      y1 = h - y0;
      y0 = ny0;
    }
    // Pieces are cut in pixels and only now scaled to drawing units. Both edges are scaled, so
    // neighbouring pieces still share an edge after rounding.
    if (drawW != w || drawH != h) {
      x0 = rescale(x0, w, drawW);
      x1 = rescale(x1, w, drawW);
      y0 = rescale(y0, h, drawH);
      y1 = rescale(y1, h, drawH);
    }
    const int P = TextureEdge(tileW), Q = TextureEdge(tileH);
    // Coordinates are in 1/4096 of the texture edge, drawn in by one step at each end to keep
    // sampling inside the piece. A whole 44 pixel tile in a 64 pixel texture runs from 1 to 44 x
    // 4096 / 64 - 1 = 2815.
    int s0 = (px - cx) * 4096 / P + 1, s1 = (px - cx + pw) * 4096 / P - 1;
    if (flipH) {
      const int t = s0;
      s0 = s1;
      s1 = t;
    }
    const int tb = (py - cy) * 4096 / Q + 1, tt = (py - cy + ph) * 4096 / Q - 1;
    const int tAtY0 = topT ? tt : tb, tAtY1 = topT ? tb : tt;
    // Four vertices of x, y, s, t, in the order (x0, y0), (x0, y1), (x1, y0), (x1, y1), which
    // forms a triangle strip.
    const int16_t q[16] = {
        static_cast<int16_t>(x0),    static_cast<int16_t>(y0),    static_cast<int16_t>(s0),
        static_cast<int16_t>(tAtY0), static_cast<int16_t>(x0),    static_cast<int16_t>(y1),
        static_cast<int16_t>(s0),    static_cast<int16_t>(tAtY1), static_cast<int16_t>(x1),
        static_cast<int16_t>(y0),    static_cast<int16_t>(s1),    static_cast<int16_t>(tAtY0),
        static_cast<int16_t>(x1),    static_cast<int16_t>(y1),    static_cast<int16_t>(s1),
        static_cast<int16_t>(tAtY1)};
    for (int i = 0; i < 16; ++i) m_quad[i] = q[i];
    const uint32_t name = tex->TextureName(k);
    if (!direct) {
      // The texture is set as the top of its level before the buffer is requested, so the quad is
      // recorded under this tile's texture.
      SetLevelTopSpecial(DisplayProgram::kTexture, 0x20, name);
      const int mode = m_program->m_recordedMode;
      if (mode == 4 || mode == 5) AutoAdvance();
      // Asks for four vertices and 12 bytes of indexes, six of 16 bits. In 0x4A the high digit 4
      // makes ExecuteSpecial draw triangles, bit 0x02 adds texture coordinates and bit 0x08 marks
      // geometry whose colour counts only by its alpha.
      CVertexBuffer* b = m_stacks.AquireVtxBuffer(*m_program, m_minLengths, 0x4A, 4 * m_strideT,
                                                  0xBC33BD5F, m_declT, 12, kTypeUInt16);
      if (b == nullptr) continue;  // no room: the piece is dropped
      auto* ib = static_cast<CIndexVertexBuffer*>(b);
      // Read before the new vertices are added, so it is the index of the first of them. A shared
      // buffer would otherwise draw older vertices again.
      const uint16_t base = static_cast<uint16_t>(b->VertexCount());
      auto* out = reinterpret_cast<int16_t*>(b->m_end);
      const int16_t z = Depth();
      for (int v = 0; v < 4; ++v) {
        int16_t* o = out + v * m_shortsT;
        // Positions are transformed now and stored in final form, so later changes to the
        // transform do not move what is already recorded.
        Xform(q[v * 4], q[v * 4 + 1], o[0], o[1]);
        // Six shorts are x, y, z, padding, s, t; four are x, y, s, t. The texture pair is last in
        // both, which is why it is addressed from the end.
        if (m_shortsT == 6) {
          o[2] = z;
          o[3] = 0;
        }
        o[m_shortsT - 2] = q[v * 4 + 2];
        o[m_shortsT - 1] = q[v * 4 + 3];
      }
      b->m_end += 4 * m_strideT;
      // Two triangles over the four vertices: with base 8 the indexes are 8, 9, 10 and 9, 10, 11.
      const uint16_t idx[6] = {base,
                               static_cast<uint16_t>(base + 1),
                               static_cast<uint16_t>(base + 2),
                               static_cast<uint16_t>(base + 1),
                               static_cast<uint16_t>(base + 2),
                               static_cast<uint16_t>(base + 3)};
      memcpy(ib->m_indexEnd, idx, sizeof idx);
      ib->m_indexEnd += sizeof idx;
      ++m_primitiveCount;
      continue;
    }
    m_lastTexture = static_cast<int32_t>(name);
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    m_textureEnabled = 1;
    // The stride of 8 bytes covers four shorts; the texture pair starts two shorts in.
    glVertexPointer(2, GL_SHORT, 8, m_quad);
    glTexCoordPointer(2, GL_SHORT, 8, m_quad + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++m_primitiveCount;
  }
  if (direct)
    glColor4x(colour.r, colour.g, colour.b, colour.a);
  else
    PopTextureLevel();
}

// ---------------------------------------------------------------- primitives

void CGraphics2d_Lite_OGLES::Draw(Primitive primitive, int first, int count) {
  if (m_state.m_color == nullptr) return;
  // A primitive has no pixel format, so its alpha stands in for one. Above 0xFAE1, about 0.98, it
  // counts as opaque and both states go off; otherwise it is treated as a8r8g8b8 and both go on.
  if (m_state.ConfigTop())
    HandleConfigStateBasedOnSrcFormat(m_state.ColorTop().a > 0xFAE1
                                          ? static_cast<RSBFormat>(0xB0304)
                                          : static_cast<RSBFormat>(0xC4404));
  const ColorEntry& c = m_state.ColorTop();
  // With the alpha test on, a fully transparent colour would leave no pixels, so the call ends
  // early.
  if (m_state.AlphaTestTop() && c.a == 0) return;
  // With the colour key test on, a colour whose low 24 bits are 0xFF00FF is the key itself and is
  // not drawn.
  if (m_state.ColorKeyTop() && (c.argb & 0xFFFFFF) == 0xFF00FF) return;
  const bool direct = Direct();
  if (direct) {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  m_textureEnabled = 0;
  const bool alphaTest = direct && m_state.AlphaTestTop() != 0;
  // The test was already decided for the whole primitive above, so it is switched off for the
  // drawing and restored after it.
  if (alphaTest) glDisable(GL_ALPHA_TEST);
  switch (primitive) {
    case Lines:
      DrawSoftwareLines(first, count);
      break;
    case Polygon:
      DrawSoftwarePolygon(first, count);
      break;
    case Rectangles:
      DrawSoftwareRectangles(first, count);
      break;
    default:
      break;
  }
  if (alphaTest) glEnable(GL_ALPHA_TEST);
}

// Reads vertex i of the caller's array, widened to 16 bits. Components beyond the third are
// ignored, and those the array lacks keep the caller's values, so callers pass zeroed arrays.
// Types other than 8-bit and 16-bit integers give false.
bool CGraphics2d_Lite_OGLES::ReadVertex(int i, int16_t out[3]) const {
  const auto* base =
      static_cast<const uint8_t*>(m_vertexData) + static_cast<ptrdiff_t>(i) * m_vertexStride;
  const int n = m_vertexSize < 3 ? m_vertexSize : 3;
  for (int k = 0; k < n; ++k) {
    if (m_vertexType == kTypeInt8) {
      out[k] = static_cast<int8_t>(base[k]);
    } else if (m_vertexType == kTypeInt16) {
      int16_t v;
      // Copied byte by byte, since the caller's stride may put a value at an address that is not
      // aligned for 16 bits.
      __builtin_memcpy(&v, base + 2 * k, 2);
      out[k] = v;
    } else {
      return false;
    }
  }
  return true;
}

void CGraphics2d_Lite_OGLES::DrawSoftwareRectangles(int first, int count) {
  if (m_vertexData == nullptr || first < 0 || count < 2) return;
  if (m_vertexType != kTypeInt8 && m_vertexType != kTypeInt16) return;
  if (m_vertexSize != 2 && m_vertexSize != 3) return;
  // Vertices go in pairs: an odd last vertex has no partner and is left out.
  if (Recording()) {
    const int mode = m_program->m_recordedMode;
    // Mode 2 needs a z for every vertex; when the caller's vertices have two components, Depth()
    // supplies it.
    const bool three = mode == 2 || m_vertexSize == 3;
    const CVertexAttribute::Decl decl[2] = {{0, 0, kTypeInt16, static_cast<int8_t>(three ? 3 : 2),
                                             static_cast<uint8_t>(three ? 8 : 4), 1, 0},
                                            {}};
    const int stride = three ? 8 : 4, shorts = stride / 2;
    if (!PushTextureLevel(0)) return;
    if (mode == 4 || mode == 5) AutoAdvance();
    // Both vertices of a pair must lie in the range: a count of 5 draws the pairs (0, 1) and (2,
    // 3) from first.
    for (int i = first; i + 1 < first + count; i += 2) {
      int16_t p[3] = {}, q[3] = {};
      if (!ReadVertex(i, p) || !ReadVertex(i + 1, q)) break;
      CVertexBuffer* b = m_stacks.AquireVtxBuffer(*m_program, m_minLengths, 0x40, 4 * stride,
                                                  0xC33BD4E2, decl, 12, kTypeUInt16);
      if (b == nullptr) break;
      auto* ib = static_cast<CIndexVertexBuffer*>(b);
      const uint16_t base = static_cast<uint16_t>(b->VertexCount());
      int16_t x0, y0, x1, y1, x2, y2, x3, y3;
      // All four corners are transformed one by one, because after a rotation they can no longer
      // be rebuilt from two opposite ones.
      Xform(p[0], p[1], x0, y0);
      Xform(p[0], q[1], x1, y1);
      Xform(q[0], p[1], x2, y2);
      Xform(q[0], q[1], x3, y3);
      // A rectangle is flat: the z of the pair's first vertex serves all four corners.
      const int16_t z = m_vertexSize == 3 ? p[2] : Depth();
      const int16_t xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
      auto* out = reinterpret_cast<int16_t*>(b->m_end);
      for (int v = 0; v < 4; ++v) {
        out[v * shorts] = xs[v];
        out[v * shorts + 1] = ys[v];
        if (three) {
          out[v * shorts + 2] = z;
          out[v * shorts + 3] = 0;
        }
      }
      b->m_end += 4 * stride;
      const uint16_t idx[6] = {base,
                               static_cast<uint16_t>(base + 1),
                               static_cast<uint16_t>(base + 2),
                               static_cast<uint16_t>(base + 1),
                               static_cast<uint16_t>(base + 2),
                               static_cast<uint16_t>(base + 3)};
      memcpy(ib->m_indexEnd, idx, sizeof idx);
      ib->m_indexEnd += sizeof idx;
      ++m_primitiveCount;
    }
    PopTextureLevel();
    return;
  }
  // Shorts per vertex: three components are padded to four, so the stride 2 x n is 8 or 4 bytes.
  const int n = m_vertexSize == 3 ? 4 : 2;
  for (int i = first; i + 1 < first + count; i += 2) {
    int16_t p[3] = {}, q[3] = {};
    if (!ReadVertex(i, p) || !ReadVertex(i + 1, q)) return;
    // The pair gives opposite corners. They are expanded in strip order, the same order as the
    // quad of a surface.
    const int16_t xs[4] = {p[0], p[0], q[0], q[0]}, ys[4] = {p[1], q[1], p[1], q[1]};
    for (int v = 0; v < 4; ++v) {
      m_rect[v * n] = xs[v];
      m_rect[v * n + 1] = ys[v];
      if (n == 4) {
        m_rect[v * n + 2] = p[2];
        m_rect[v * n + 3] = 0;
      }
    }
    glVertexPointer(m_vertexSize, GL_SHORT, 2 * n, m_rect);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++m_primitiveCount;
  }
}

void CGraphics2d_Lite_OGLES::DrawSoftwarePolygon(int first, int count) {
  if (m_vertexData == nullptr || first < 0 || count <= 0) return;
  if (Recording()) {
    RecordVertices(first, count, 0x40);
    return;
  }
  // Direct drawing lets GL read the caller's array as it is, so any type that the mapping knows
  // will do; recording is limited to what ReadVertex reads.
  glVertexPointer(m_vertexSize, CGraphics2d_OGLES_GetGLTypeFromClassId(m_vertexType),
                  m_vertexStride, m_vertexData);
  glDrawArrays(GL_TRIANGLE_FAN, first, count);
  ++m_primitiveCount;
}

void CGraphics2d_Lite_OGLES::DrawSoftwareLines(int first, int count) {
  if (m_vertexData == nullptr || first < 0) return;
  // Whole pairs only: an odd last vertex would start a segment past the range.
  const int whole = count & ~1;
  if (whole <= 0) return;
  if (Recording()) {
    RecordVertices(first, whole, 0x30);
    return;
  }
  glVertexPointer(m_vertexSize, CGraphics2d_OGLES_GetGLTypeFromClassId(m_vertexType),
                  m_vertexStride, m_vertexData);
  glDrawArrays(GL_LINES, first, whole);
  // Counts segments, not calls: a count of 7 is cut to 6 vertices and adds 3.
  m_primitiveCount += whole / 2;
}

// ---------------------------------------------------------------- recording

namespace {

// LevelId order of the modes: blend first in 2 and 5, layer first in 3 and 4.
constexpr int kOrderDepth[8] = {0, 1, 2, 3, 4, 5, 6, 7};
// Only the first two levels change places: level 0 holds id 1 and level 1 holds id 0.
constexpr int kOrderFlat[8] = {1, 0, 2, 3, 4, 5, 6, 7};
// Component bytes by LevelId: 16-byte header, then the payload words
// (geometry: the buffer pointer and the tag), rounded up to 8 so that every
// component in the stream stays pointer-aligned.
constexpr int kLengthById[8] = {32, 24, 24, 40, 32, 32, 40, 32};

// Null stands for a mode without level tables; callers must test it before indexing.
const int* OrderOf(int mode) {
  if (mode == 2 || mode == 5) return kOrderDepth;
  if (mode == 3 || mode == 4) return kOrderFlat;
  return nullptr;
}

}  // namespace

// Finds the level that holds an id, the reverse of the order tables: in mode 3, id 0 is at level
// 1. It returns -1 for a mode without tables or an unknown id.
int CGraphics2d_Lite_OGLES::GetLevelIdx(int mode, int levelId) {
  const int* order = OrderOf(mode);
  if (order == nullptr) return -1;
  for (int i = 0; i < 8; ++i)
    if (order[i] == levelId) return i;
  return -1;
}

int CGraphics2d_Lite_OGLES::GetMinComponentLength(int levelId) {
  return levelId >= 0 && levelId < 8 ? kLengthById[levelId] : 0;
}

void CGraphics2d_Lite_OGLES::DisplayListBegin(IDisplayProgram& program,
                                              IDisplayProgram::Mode mode) {
  auto* p = dynamic_cast<DisplayProgram*>(&program);
  if (p == nullptr) return;
  DisplayListEnd();  // one program at a time
  // Earlier contents are cleared before the new mode is stored, so a program can be recorded
  // again.
  p->ClearCore();
  p->m_mode = mode;
  p->m_recordedMode = mode;
  p->m_renderer = this;
  if (mode == IDisplayProgram::Direct) {
    m_program = p;
    p->m_recording = 1;
  } else {
    const int* order = OrderOf(mode);
    if (order == nullptr) return;  // no tables for this mode
    const bool depth = mode == 2 || mode == 5;
    const CVertexAttribute::Decl pos3 = {0, 0, kTypeInt16, 3, 12, 1, 0},
                                 pos2 = {0, 0, kTypeInt16, 2, 8, 1, 0};
    // The position takes three shorts and one of padding in the depth modes, 8 bytes, and two
    // shorts in the flat ones, 4 bytes. The texture pair follows, which makes vertices of 12 or 8
    // bytes; the untextured layout is the position alone.
    m_declT[0] = depth ? pos3 : pos2;
    m_declT[1] = {1, depth ? 8u : 4u, kTypeInt16, 2, static_cast<uint8_t>(depth ? 12 : 8), 1, 0};
    m_declT[2] = {};
    m_declCF[0] = {
        0, 0, kTypeInt16, static_cast<int8_t>(depth ? 3 : 2), static_cast<uint8_t>(depth ? 8 : 4),
        1, 0};
    m_declCF[1] = {};
    m_strideT = depth ? 12 : 8;
    m_shortsT = m_strideT / 2;
    m_strideCF = depth ? 8 : 4;
    m_shortsCF = m_strideCF / 2;
    if (!m_stacks.Initialize(DisplayProgram::kLevels, 32, 50)) return;
    // The length table goes by id, while the stacks go by level, hence the step through the order
    // table.
    for (int i = 0; i < DisplayProgram::kLevels; ++i) m_minLengths[i] = kLengthById[order[i]];
    const int blend = GetLevelIdx(mode, DisplayProgram::kBlend),
              layer = GetLevelIdx(mode, DisplayProgram::kLayer);
    m_stacks.m_conditions[blend] = {1, 0, static_cast<int32_t>(DP::kDisable)};
    m_stacks.m_results[blend][0] = 0;
    m_stacks.m_results[blend][1] = 1;
    m_stacks.m_conditions[layer] = {3, 0, -1};
    m_stacks.m_results[layer][0] = 0;
    m_stacks.m_results[layer][1] = 1;
    // Set only once the stacks are ready, so a failed Initialize returns without a program being
    // recorded. The level writers below need it, as they look up levels by the program's mode.
    m_program = p;
    p->m_recording = 1;
    m_hasSnapshot = 0;
    for (int i = 0; i < DisplayProgram::kLevels; ++i) {
      Component* top = m_stacks.m_levels[i].Top();
      // Every level starts with an empty component that has only its length, so nothing of an
      // earlier recording is carried over.
      memset(top, 0, DP::kSlotBytes);
      top->length = static_cast<uint8_t>(m_minLengths[i]);
    }
    SetLevelTopSpecial(DisplayProgram::kLayer, 0x10, static_cast<uint32_t>(p->GetLayer()));
  }
  m_prevMode = mode;
  // Comes last, after m_program is set, so that blending off also enters the program as its
  // starting state.
  Disable(Blend);
}

// Ends the recording and cuts the links between program and renderer on both sides. Without a
// current program it does nothing, which lets DisplayListBegin call it freely.
void CGraphics2d_Lite_OGLES::DisplayListEnd() {
  if (m_program == nullptr) return;
  m_program->m_recording = 0;
  m_program->m_renderer = nullptr;
  m_program = nullptr;
}

// Writes a command over the top component of its level: the words, then an end mark. A later
// command on the same level replaces this one, so only the latest setting counts for the geometry
// that follows.
void CGraphics2d_Lite_OGLES::RecordCommand(int levelId, const uint32_t* words, int count) {
  Component* c = LevelTop(levelId);
  memset(c, 0, DP::kSlotBytes);
  c->kind = DP::kText;
  c->length = static_cast<uint8_t>(kLengthById[levelId]);
  // One word is reserved for the end mark; a command that is too long is cut so that the mark
  // still fits.
  const int room = c->PayloadWords() - 1;
  const int n = count < room ? count : room;
  for (int i = 0; i < n; ++i) c->Payload()[i] = words[i];
  c->Payload()[n] = DP::kEnd;
}

void CGraphics2d_Lite_OGLES::RecordPush(State state, bool push) {
  int levelId = -1;
  if (state == Blend)
    levelId = DisplayProgram::kBlend;
  else if (state == AlphaTest)
    levelId = DisplayProgram::kAlphaTest;
  else if (state == Color)
    levelId = DisplayProgram::kColor;
  // The colour key and source format states have no level, so their pushes and pops leave no trace
  // in the program.
  if (levelId < 0) return;
  const int level = GetLevelIdx(m_program->m_recordedMode, levelId);
  if (push)
    m_stacks.Push(level);  // a full level ignores the push
  else
    m_stacks.Pop(level);
}

// Stores one value in a level's top component, with a subkind that tells what it is: 0x10 for a
// layer, 0x20 for a texture name.
void CGraphics2d_Lite_OGLES::SetLevelTopSpecial(int levelId, int subkind, uint32_t value) {
  Component* c = LevelTop(levelId);
  memset(c, 0, DP::kSlotBytes);
  c->kind = DP::kSpecial;
  c->subkind = static_cast<uint8_t>(subkind);
  c->length = static_cast<uint8_t>(kLengthById[levelId]);
  c->Payload()[0] = value;
}

// Puts a new texture entry above the current one, so that PopTextureLevel can bring the old one
// back. When it returns false nothing was pushed, and the caller must not pop.
bool CGraphics2d_Lite_OGLES::PushTextureLevel(uint32_t name) {
  if (!m_stacks.Push(GetLevelIdx(m_program->m_recordedMode, DisplayProgram::kTexture)))
    return false;
  SetLevelTopSpecial(DisplayProgram::kTexture, 0x20, name);
  return true;
}

void CGraphics2d_Lite_OGLES::PopTextureLevel() {
  m_stacks.Pop(GetLevelIdx(m_program->m_recordedMode, DisplayProgram::kTexture));
}

// Moves the program to the next layer when any recorded state has changed since the last snapshot,
// so that geometry with equal state shares a layer. The first call only takes the snapshot.
void CGraphics2d_Lite_OGLES::AutoAdvance() {
  const int levels = DisplayProgram::kLevels - 1;  // all but the geometry level
  if (m_hasSnapshot) {
    if (m_program->m_recordedMode == 5) {
      const Component* blend = LevelTop(DisplayProgram::kBlend);
      // In mode 5 geometry without blending does not advance the layer, and the snapshot stays as
      // it was.
      if (blend->kind == DP::kText && blend->Payload()[0] == DP::kDisable) return;
    }
    bool same = true;
    for (int i = 0; i < levels && same; ++i)
      same = *m_stacks.m_levels[i].Top() ==
             *reinterpret_cast<const Component*>(m_snapshot + i * DP::kSlotBytes);
    if (same) return;
    m_program->SetLayer(m_program->GetLayer() + 1);
  }
  // Taken after SetLayer, which rewrites the top of the layer level. A snapshot from before it
  // would differ at the next call even if no state had changed.
  for (int i = 0; i < levels; ++i)
    memcpy(m_snapshot + i * DP::kSlotBytes, m_stacks.m_levels[i].Top(), DP::kSlotBytes);
  m_hasSnapshot = 1;
}

void CGraphics2d_Lite_OGLES::Xform(int x, int y, int16_t& ox, int16_t& oy) const {
  const int32_t flags = TransformFlags();
  const Matrix& t = SoftwareTransform();
  if (flags & (kScaled | kRotated)) {
    // Points become 16.16 for the product, and the result is rounded down to whole units: with a
    // scale of 1.5 and tx 2.0, x 3 gives 4.5 + 2 = 6.5, stored as 6.
    const int32_t X = FxMul(x * 0x10000, t.a) + FxMul(y * 0x10000, t.b) + t.tx;
    const int32_t Y = FxMul(x * 0x10000, t.c) + FxMul(y * 0x10000, t.d) + t.ty;
    ox = static_cast<int16_t>(X >> 16);
    oy = static_cast<int16_t>(Y >> 16);
  } else if (flags == kTranslated) {
    // A pure translation needs only the whole part of the offset and no products.
    ox = static_cast<int16_t>(x + (t.tx >> 16));
    oy = static_cast<int16_t>(y + (t.ty >> 16));
  } else {
    ox = static_cast<int16_t>(x);
    oy = static_cast<int16_t>(y);
  }
}

int16_t CGraphics2d_Lite_OGLES::Depth() const {
  const uint32_t layer = static_cast<uint32_t>(m_program != nullptr ? m_program->GetLayer() : 0);
  // The count fills the low 12 bits and the layer the bits above, shifted to start at the low end
  // of the 16-bit range: layer 0 with count 5 gives -32762, layer 1 with count 5 gives -28666.
  // Later primitives in a layer thus get larger values, for counts up to 4095.
  const uint32_t v = (static_cast<uint32_t>(m_primitiveCount) | layer << 12) - 32767u;
  return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

void CGraphics2d_Lite_OGLES::RecordVertices(int first, int count, int subkind) {
  const int mode = m_program->m_recordedMode;
  const bool three = mode == 2 || m_vertexSize == 3;
  const CVertexAttribute::Decl decl[2] = {{0, 0, kTypeInt16, static_cast<int8_t>(three ? 3 : 2),
                                           static_cast<uint8_t>(three ? 8 : 4), 1, 0},
                                          {}};
  const int stride = three ? 8 : 4, shorts = stride / 2;
  const bool indexed = subkind == 0x40;
  // A fan of n vertices has n - 2 triangles: 5 vertices make 3, or 18 index bytes. Lines carry no
  // indexes.
  const int triangles = indexed && count >= 3 ? count - 2 : 0;
  if (!PushTextureLevel(0)) return;
  if (mode == 4 || mode == 5) AutoAdvance();
  // Room for all vertices and indexes is asked for in one request, so a shape is not split between
  // buffers. Without room the shape is dropped, but the texture level is still popped below.
  CVertexBuffer* b =
      m_stacks.AquireVtxBuffer(*m_program, m_minLengths, subkind, count * stride, 0xC33BD4E2, decl,
                               indexed ? triangles * 6 : 0, indexed ? kTypeUInt16 : 0);
  if (b != nullptr) {
    const uint16_t base = static_cast<uint16_t>(b->VertexCount());
    auto* out = reinterpret_cast<int16_t*>(b->m_end);
    const int16_t depth = Depth();
    for (int i = 0; i < count; ++i) {
      int16_t v[3] = {};
      // A vertex of a type that cannot be read is recorded as zeros, which keeps the vertex count
      // equal to what was reserved.
      if (!ReadVertex(first + i, v)) v[0] = v[1] = v[2] = 0;
      Xform(v[0], v[1], out[i * shorts], out[i * shorts + 1]);
      if (three) {
        out[i * shorts + 2] = m_vertexSize == 3 ? v[2] : depth;
        out[i * shorts + 3] = 0;
      }
      // Each second vertex completes a segment, so lines are counted as in direct drawing.
      if (subkind == 0x30 && (i & 1)) ++m_primitiveCount;
    }
    b->m_end += count * stride;
    if (indexed) {
      auto* ib = static_cast<CIndexVertexBuffer*>(b);
      for (int t = 1; t <= triangles; ++t) {
        // Spells the fan out as separate triangles: with base 10 and five vertices they are 10,
        // 11, 12, then 10, 12, 13, then 10, 13, 14.
        const uint16_t idx[3] = {base, static_cast<uint16_t>(base + t),
                                 static_cast<uint16_t>(base + t + 1)};
        memcpy(ib->m_indexEnd, idx, sizeof idx);
        ib->m_indexEnd += sizeof idx;
      }
      ++m_primitiveCount;
    }
  }
  PopTextureLevel();
}

// ---------------------------------------------------------------- replay

void CGraphics2d_Lite_OGLES::Run(IDisplayProgram& program) {
  auto* p = dynamic_cast<DisplayProgram*>(&program);
  if (p == nullptr || m_program != nullptr) return;  // not while recording
  // The program's mode changes twice during the replay, so the original is kept and put back at
  // the end, also when the replay is skipped.
  const int saved = p->m_mode;
  m_program = p;
  p->m_mode = 1;
  p->m_renderer = this;
  const int mode = p->m_recordedMode;
  if (OrderOf(mode) != nullptr && m_stacks.m_levelCount == DisplayProgram::kLevels &&
      m_state.m_alphaTest != nullptr) {
    // Level defaults: the current state.
    p->m_mode = mode;  // LevelTop and the writers read the recorded mode
    // The bottom of each level is filled from the renderer's present state, so geometry recorded
    // before any command of that kind is drawn under the state in force at the time of the call.
    const uint32_t blend[2] = {m_state.BlendTop() ? DP::kEnable : DP::kDisable, Blend};
    RecordCommand(DisplayProgram::kBlend, blend, 2);
    SetLevelTopSpecial(DisplayProgram::kLayer, 0x10, 0);
    Component* tex = LevelTop(DisplayProgram::kTexture);
    // A cleared component with only a length: no texture is chosen until the program names one.
    memset(tex, 0, DP::kSlotBytes);
    tex->length = static_cast<uint8_t>(kLengthById[DisplayProgram::kTexture]);
    const uint32_t clip[5] = {DP::kSetClip, static_cast<uint32_t>(static_cast<int32_t>(m_clip.x)),
                              static_cast<uint32_t>(static_cast<int32_t>(m_clip.y)),
                              static_cast<uint32_t>(static_cast<int32_t>(m_clip.width)),
                              static_cast<uint32_t>(static_cast<int32_t>(m_clip.height))};
    RecordCommand(DisplayProgram::kClip, clip, 5);
    const uint32_t arg[2] = {DP::kSetBlendArg, static_cast<uint32_t>(m_state.BlendArgTop())};
    RecordCommand(DisplayProgram::kBlendArg, arg, 2);
    const uint32_t alpha[2] = {m_state.AlphaTestTop() ? DP::kEnable : DP::kDisable, AlphaTest};
    RecordCommand(DisplayProgram::kAlphaTest, alpha, 2);
    const ColorEntry& c = m_state.ColorTop();
    const uint32_t colour[5] = {DP::kSetColor, static_cast<uint32_t>(c.a),
                                static_cast<uint32_t>(c.r), static_cast<uint32_t>(c.g),
                                static_cast<uint32_t>(c.b)};
    RecordCommand(DisplayProgram::kColor, colour, 5);
    Component* geometry = LevelTop(DisplayProgram::kGeometry);
    memset(geometry, 0, DP::kSlotBytes);
    geometry->length = static_cast<uint8_t>(kLengthById[DisplayProgram::kGeometry]);
    // Back to 1 once the defaults are written; SetLayer writes to the levels only in modes from 2
    // up.
    p->m_mode = 1;

    const bool depth = mode == 2 || mode == 5;
    // The depth modes let the depth buffer settle the order of their geometry; the flat ones rely
    // on drawing order.
    if (depth) {
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
    } else {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
    }
    m_depthTest = m_depthWrites = depth ? 1 : 0;
    // These mirror GL for the replay, and ExecuteSpecial skips calls by them. They are reset
    // together with the GL calls below so that the first texture is really bound.
    m_boundTexture = 0;
    m_texturing = 0;
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    m_stacks.Run(*p);
    // Returns the depth state to what RenderBegin set, so direct drawing after the replay is not
    // tested against the program's depths.
    if (m_depthTest) {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      m_depthTest = m_depthWrites = 0;
    }
  }
  p->m_mode = saved;
  p->m_renderer = nullptr;
  m_program = nullptr;
}

// Carries out one special component during a replay. Subkinds below 0x20 need no GL call, 0x20
// selects a texture, and 0x30 to 0x4F draw a vertex buffer under the states that earlier commands
// have set.
void CGraphics2d_Lite_OGLES::ExecuteSpecial(Component* c) {
  if (c == nullptr) return;
  const int sub = c->subkind;
  if (sub < 0x20) return;
  if (sub == 0x20) {
    const uint32_t name = c->Payload()[0];
    if (name != 0) {
      if (!m_texturing) {
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        m_texturing = 1;
      }
      // The last bound name is remembered also while texturing is off, so returning to the same
      // texture only enables it again.
      if (name != m_boundTexture) {
        glBindTexture(GL_TEXTURE_2D, name);
        m_boundTexture = name;
      }
    } else if (m_texturing) {
      glDisable(GL_TEXTURE_2D);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      m_texturing = 0;
    }
    return;
  }
  if (sub < 0x30 || sub > 0x4F || m_state.m_alphaTest == nullptr) return;
  CVertexBuffer* b = c->Buffer();
  // The first declaration is the position, without which nothing can be drawn.
  if (b == nullptr || b->m_decls == nullptr || b->m_declCount < 1) return;
  int32_t mode = GL_REPLACE;
  if (m_state.BlendTop()) {
    const int32_t arg = m_state.BlendArgTop();
    mode = arg == ConstAlphaInvConstAlphaAdd || arg == ConstAlphaOneAdd ? GL_MODULATE : GL_REPLACE;
    // Blended geometry is still tested against the depth buffer but does not write to it, so it
    // cannot hide something behind it that is drawn later. The other branch turns writing on again
    // for unblended geometry.
    if (m_depthTest && m_depthWrites) {
      glDepthMask(GL_FALSE);
      m_depthWrites = 0;
    }
  } else if (m_depthTest && !m_depthWrites) {
    glDepthMask(GL_TRUE);
    m_depthWrites = 1;
  }
  if (mode != m_texEnvMode) {
    m_texEnvMode = mode;
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
  }
  const ColorEntry& colour = m_state.ColorTop();
  // Modulation would multiply the colour into the texture. For geometry marked with 0x08 the red,
  // green and blue are therefore replaced by white and only the alpha is kept, as in the direct
  // drawing of surfaces.
  const bool tint = mode == GL_MODULATE && (sub & 0x08) &&
                    !(colour.r == 0x10000 && colour.g == 0x10000 && colour.b == 0x10000);
  if (tint) glColor4x(0x10000, 0x10000, 0x10000, colour.a);
  const CVertexAttribute::Decl& d0 = b->m_decls[0];
  glVertexPointer(d0.count, CGraphics2d_OGLES_GetGLTypeFromClassId(d0.type), b->m_stride,
                  b->m_start + d0.offset);
  // Texture coordinates are the second declaration and are used only when the subkind's 0x02 bit
  // says that the vertices have them.
  if ((sub & 0x02) && b->m_declCount >= 2) {
    const CVertexAttribute::Decl& d1 = b->m_decls[1];
    glTexCoordPointer(d1.count, CGraphics2d_OGLES_GetGLTypeFromClassId(d1.type), b->m_stride,
                      b->m_start + d1.offset);
  }
  // The high digit of the subkind is the shape: 3 means lines, and the only other one that gets
  // this far is 4, triangles.
  const GLenum primitive = (sub >> 4) == 3 ? GL_LINES : GL_TRIANGLES;
  // The class id is checked before the cast because lines are kept in plain buffers without
  // indexes.
  if (b->GetClassId() == CIndexVertexBuffer::kClassId) {
    auto* ib = static_cast<CIndexVertexBuffer*>(b);
    glDrawElements(primitive, ib->IndexCount(),
                   CGraphics2d_OGLES_GetGLTypeFromClassId(ib->m_indexType), ib->m_indexBegin);
  } else {
    glDrawArrays(primitive, 0, b->VertexCount());
  }
  // Puts the full colour back, so the next untextured geometry is drawn in it.
  if (tint) glColor4x(colour.r, colour.g, colour.b, colour.a);
}

// The layer is stored in any case, but enters the level stacks only while this program is the
// renderer's current one and its mode has levels.
void CGraphics2d_Lite_OGLES::DisplayProgram::SetLayer(int layer) {
  m_layer = layer;
  if (m_renderer != nullptr && m_renderer->m_program == this && m_mode >= 2)
    m_renderer->SetLevelTopSpecial(kLayer, 0x10, static_cast<uint32_t>(layer));
}

CGraphics2d_Lite_OGLES::DisplayProgram::~DisplayProgram() {
  // A program destroyed during its recording must not stay current, or the renderer would go on
  // writing through a dangling pointer.
  if (m_renderer != nullptr && m_renderer->m_program == this) m_renderer->m_program = nullptr;
}

void CGraphics2d_Lite_OGLES::DisplayProgram::ExecuteSpecial(Component* component) {
  // The renderer is set while recording and for the length of Run; at other times the component is
  // ignored.
  if (m_renderer != nullptr) m_renderer->ExecuteSpecial(component);
}
