// The OpenGL ES device: clear values, clearing, viewport and projection of a
// target, description and version records, the GL surfaces' blit operations.
#include "CGraphics_OGLES.h"

#include "CApplet.h"
#include "CBlit.h"
#include "CBlitUtil.h"
#include "CRenderSurface.h"
#include "GL_Android.h"
#include "ICCore.h"

namespace {

// Shifting 16.16 right by 8 maps 1.0 to 256, one too many for a byte, hence the upper clamp:
// 0x10000 gives 255, 0x8000 gives 128, and negative values give 0.
uint32_t ClearChannelByte(int v) {
  const int b = v >> 8;
  return b < 0 ? 0u : b > 255 ? 255u : static_cast<uint32_t>(b);
}

// Alpha lands in the top byte, then red, green and blue: alpha 1.0 and red 0.5 with the rest 0
// pack to 0xFF800000.
uint32_t PackClearColor(int a, int r, int g, int b) {
  return ClearChannelByte(a) << 24 | ClearChannelByte(r) << 16 | ClearChannelByte(g) << 8 |
         ClearChannelByte(b);
}

}  // namespace

CGraphics_OGLES::CGraphics_OGLES() {
  m_description = Description{};
  m_version.text.ReleaseMemory();
}

// Only the hash is freed here. ReleaseDevice runs through Destroy, which the owner calls before
// deleting, as CGraphics_HAL::DestroyHardware does.
CGraphics_OGLES::~CGraphics_OGLES() { m_hash.Destroy(); }

void CGraphics_OGLES::Destroy() {
  ReleaseDevice();
  m_deviceReady = 0;
}

// This base version only marks the target as no longer discarded; the Android device's version
// also clears its buffers.
void CGraphics_OGLES::RenderBegin(const RenderBeginSettings*) {
  if (m_boundTarget != nullptr)
    static_cast<CRenderSurface*>(m_boundTarget)->m_flags &= ~CRenderSurface::kDiscarded;
}

// A buffer is cleared only if it is both requested and flagged as present on the bound target.
// Without a target nothing happens, not even a change of GL state.
void CGraphics_OGLES::ClearBuffers(uint32_t flags) {
  CRenderSurface* target = static_cast<CRenderSurface*>(m_boundTarget);
  if (target == nullptr) return;
  GLbitfield mask = 0;
  if ((flags & ClearColor) && (target->m_flags & CRenderSurface::kColorBuffer)) {
    // GL takes red, green, blue, alpha, while Color_ARGB_fixed is filled alpha first, so the
    // fields are passed by name.
    glClearColorx(m_clearColor.r, m_clearColor.g, m_clearColor.b, m_clearColor.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & ClearDepth) && (target->m_flags & CRenderSurface::kDepthBuffer)) {
    glClearDepthx(m_clearDepth);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & ClearStencil) && (target->m_flags & CRenderSurface::kStencilBuffer)) {
    glClearStencil(m_clearStencil);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // glClear obeys the scissor box and the depth write mask, so both are opened up to reach the
  // whole buffer. They are not put back: code that needs scissoring or a closed depth mask must
  // set it again after a clear.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(mask);
  target->m_flags &= ~CRenderSurface::kDiscarded;
}

// The colour is kept twice, in fixed point for glClearColorx and packed as bytes. Each overload
// must update both, or the two would disagree.
void CGraphics_OGLES::SetClearColor(int a, int r, int g, int b) {
  m_clearColor = Color_ARGB_fixed{a, r, g, b};
  m_clearColorPacked = PackClearColor(a, r, g, b);
}

void CGraphics_OGLES::SetClearColor(const Color_ARGB_fixed& color) {
  m_clearColor = color;
  m_clearColorPacked = PackClearColor(color.a, color.r, color.g, color.b);
}

// Here the packed value is the source, and Make expands it to fixed point by reading one A8R8G8B8
// pixel from the argument's address.
void CGraphics_OGLES::SetClearColor(uint32_t argb) {
  m_clearColorPacked = argb;
  m_clearColor.Make(ColorFormat_A8R8G8B8, &argb);
}

// Only the hardware layer has a record, so callers must be ready for null. The pointer refers to a
// member, so it lasts as long as the device.
const ICGraphics::Description* CGraphics_OGLES::GetDescription(Abstraction layer) const {
  return layer == Hardware ? &m_description : nullptr;
}

const ICGraphics::Version* CGraphics_OGLES::GetVersion(Abstraction layer) const {
  return layer == Hardware ? &m_version : nullptr;
}

// Maps one unit to one surface pixel with the origin at the surface's top left and y growing
// downward, turned to match the display if needed. Every path that sets a projection leaves the
// matrix mode at GL_PROJECTION, so callers must choose their own mode afterwards.
void CGraphics_OGLES::SetWidthAndHeightMappedViewportAndOrthoProjection(CRenderSurface& surface) {
  uint32_t w = 0, h = 0;
  surface.GetWidthAndHeight(w, h);
  const GLint W = static_cast<GLint>(w), H = static_cast<GLint>(h);
  // Sizes become 16.16: 800 is 0x03200000. A signed GLfixed holds sizes up to 32767.
  const GLfixed Wx = static_cast<GLfixed>(w << 16), Hx = static_cast<GLfixed>(h << 16);
  ICCore* core = CApplet::m_pCore;
  // Only the window surface is turned; offscreen targets, and windows while rotation is inactive,
  // take the plain mapping at the end.
  if ((surface.m_flags & CRenderSurface::kWindow) && core != nullptr &&
      core->m_displayRotationActive) {
    switch (core->m_displayOrientation) {
      case ICCore::kOrientation1:
        break;
      case ICCore::kOrientation2:
        // A quarter turn swaps the viewport's sides: a 480 by 320 surface fills 320 by 480.
        // Vertices are rotated before the ortho mapping, so (x, y) becomes (-y, x), which is why
        // the right edge is -Hx. The origin lands at the bottom left, with x running up and y to
        // the right.
        glViewport_Android(0, 0, H, W);
        glMatrixMode_Android(GL_PROJECTION);
        glLoadIdentity_Android();
        glOrthox_Android(0, -Hx, 0, Wx, 0, kOrthoFar);
        glRotatex(90 << 16, 0, 0, 0x10000);
        return;
      case ICCore::kOrientation3:
        glViewport_Android(0, 0, W, H);
        glMatrixMode_Android(GL_PROJECTION);
        glLoadIdentity_Android();
        // Swapping both pairs of edges gives a half turn without a rotation: the origin lies at
        // the bottom right, x runs left and y runs up.
        glOrthox_Android(Wx, 0, 0, Hx, 0, kOrthoFar);
        return;
      case ICCore::kOrientation4:
        glViewport_Android(0, 0, H, W);
        glMatrixMode_Android(GL_PROJECTION);
        glLoadIdentity_Android();
        // The opposite quarter turn: (x, y) becomes (y, -x), so the vertical range is -Wx to 0.
        // The origin lands at the top right, with x running down and y to the left.
        glOrthox_Android(Hx, 0, -Wx, 0, 0, kOrthoFar);
        // Multiplied and not shifted, because a left shift of a negative value is undefined before
        // C++20.
        glRotatex(-90 * 0x10000, 0, 0, 0x10000);
        return;
      default:
        // An orientation outside the four leaves viewport and projection as they were.
        return;
    }
  }
  glViewport_Android(0, 0, W, H);
  glMatrixMode_Android(GL_PROJECTION);
  glLoadIdentity_Android();
  // Passing Hx as the bottom and 0 as the top flips GL's upward y axis, so row 0 is at the top.
  glOrthox_Android(0, Wx, Hx, 0, 0, kOrthoFar);
}

void CGraphics_OGLES::InitializeIntrinsicHardwareShaderManagement() {
  CBlitUtil_AddBlitOps_OGLES();
}

// Registers the pixel routines that write the GL-side formats, one table row per routine. Plain
// buffer copies and rectangle fills carry no colour key; the stream conversions all use ColorKeyE.
void CBlitUtil_AddBlitOps_OGLES() {
  struct Row {
    RSBFormat src, dst;
    CBlitUtil::ColorKeyTest key;
    CBlitUtil::BlitOpId kind;
    // Held untyped so that routines of different kinds fit one table; the kind next to it must
    // match the routine.
    void* op;
  };
  using U = CBlitUtil;
// The cast compiles only for static or free functions, since a pointer to a non-static member
// cannot become void*.
#define KQ_OP(f) reinterpret_cast<void*>(&CBlit::f)
  // RSBFormat_Unknown as the source marks the rectangle fills, which have no source pixels. Not
  // every source is paired with every destination: R4G4B4A4 has a single stream row, from
  // A8R8G8B8.
  static const Row kRows[] = {
      {RSBFormat_R5G6B5, RSBFormat_R5G6B5, U::NoColorKey, U::Buffer,
       KQ_OP(Buffer_R5G6B5_To_R5G6B5)},
      {RSBFormat_A8B8G8R8, RSBFormat_R5G6B5, U::NoColorKey, U::Buffer,
       KQ_OP(Buffer_A8B8G8R8_To_R5G6B5)},
      {RSBFormat_R5G5B5A1, RSBFormat_R5G5B5A1, U::NoColorKey, U::Buffer,
       KQ_OP(Buffer_R5G5B5A1_To_R5G5B5A1)},
      {RSBFormat_A8B8G8R8, RSBFormat_R5G5B5A1, U::NoColorKey, U::Buffer,
       KQ_OP(Buffer_A8B8G8R8_To_R5G5B5A1)},
      {RSBFormat_R4G4B4A4, RSBFormat_R4G4B4A4, U::NoColorKey, U::Buffer,
       KQ_OP(Buffer_R4G4B4A4_To_R4G4B4A4)},
      {RSBFormat_A8B8G8R8, RSBFormat_R4G4B4A4, U::NoColorKey, U::Buffer,
       KQ_OP(Buffer_A8B8G8R8_To_R4G4B4A4)},
      {RSBFormat_B8G8R8, RSBFormat_B8G8R8, U::NoColorKey, U::Buffer,
       KQ_OP(Buffer_B8G8R8_To_B8G8R8)},
      {RSBFormat_A8B8G8R8, RSBFormat_A8B8G8R8, U::NoColorKey, U::Buffer,
       KQ_OP(Buffer_A8B8G8R8_To_A8B8G8R8)},
      {RSBFormat_Unknown, RSBFormat_R5G6B5, U::NoColorKey, U::Rectangle,
       KQ_OP(Rectangle_To_R5G6B5)},
      {RSBFormat_Unknown, RSBFormat_R5G5B5A1, U::NoColorKey, U::Rectangle,
       KQ_OP(Rectangle_To_R5G5B5A1)},
      {RSBFormat_Unknown, RSBFormat_R4G4B4A4, U::NoColorKey, U::Rectangle,
       KQ_OP(Rectangle_To_R4G4B4A4)},
      {RSBFormat_Unknown, RSBFormat_B8G8R8, U::NoColorKey, U::Rectangle,
       KQ_OP(Rectangle_To_B8G8R8)},
      {RSBFormat_Unknown, RSBFormat_A8B8G8R8, U::NoColorKey, U::Rectangle,
       KQ_OP(Rectangle_To_A8B8G8R8)},
      {RSBFormat_R8G8B8, RSBFormat_R5G6B5, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_R8G8B8_To_R5G6B5_ColorKeyE)},
      {RSBFormat_A8R8G8B8, RSBFormat_R5G6B5, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_A8R8G8B8_To_R5G6B5_ColorKeyE)},
      {RSBFormat_P16X8R8G8B8, RSBFormat_R5G6B5, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_P16X8R8G8B8_To_R5G6B5_ColorKeyE)},
      {RSBFormat_P256X8R8G8B8, RSBFormat_R5G6B5, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_P256X8R8G8B8_To_R5G6B5_ColorKeyE)},
      {RSBFormat_R8G8B8, RSBFormat_R5G5B5A1, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_R8G8B8_To_R5G5B5A1_ColorKeyE)},
      {RSBFormat_P16X8R8G8B8, RSBFormat_R5G5B5A1, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_P16X8R8G8B8_To_R5G5B5A1_ColorKeyE)},
      {RSBFormat_P256X8R8G8B8, RSBFormat_R5G5B5A1, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_P256X8R8G8B8_To_R5G5B5A1_ColorKeyE)},
      {RSBFormat_A8R8G8B8, RSBFormat_R4G4B4A4, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_A8R8G8B8_To_R4G4B4A4_ColorKeyE)},
      {RSBFormat_R8G8B8, RSBFormat_B8G8R8, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_R8G8B8_To_B8G8R8_ColorKeyE)},
      {RSBFormat_R8G8B8, RSBFormat_A8B8G8R8, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_R8G8B8_To_A8B8G8R8_ColorKeyE)},
      {RSBFormat_P16X8R8G8B8, RSBFormat_B8G8R8, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_P16X8R8G8B8_To_B8G8R8_ColorKeyE)},
      {RSBFormat_P256X8R8G8B8, RSBFormat_B8G8R8, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_P256X8R8G8B8_To_B8G8R8_ColorKeyE)},
      {RSBFormat_A8R8G8B8, RSBFormat_A8B8G8R8, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_A8R8G8B8_To_A8B8G8R8_ColorKeyE)},
      {RSBFormat_P16X8R8G8B8, RSBFormat_A8B8G8R8, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_P16X8R8G8B8_To_A8B8G8R8_ColorKeyE)},
      {RSBFormat_P256X8R8G8B8, RSBFormat_A8B8G8R8, U::ColorKeyE, U::Stream,
       KQ_OP(Stream_P256X8R8G8B8_To_A8B8G8R8_ColorKeyE)},
  };
#undef KQ_OP
  // Every row is added without alpha test or blending, so a routine that needs either would need
  // extra columns in Row.
  for (const Row& r : kRows)
    CBlitUtil::AddBlitOp(r.src, r.dst, r.key, CBlitUtil::NoAlphaTest, CBlitUtil::NoBlending, r.kind,
                         r.op);
}
