// The OpenGL ES 2D back end: states, transforms, clip, surfaces and
// primitives, drawn directly with GL calls.
#include "CGraphics2d_Lite_OGLES.h"

#include <GLES/gl.h>

#include "CApplet.h"
#include "CGraphics_OGLES.h"
#include "CMathFixed.h"
#include "CRenderSurface.h"
#include "CRenderSurface_OGLES.h"
#include "GL_Android.h"
#include "ICCore.h"

unsigned int CGraphics2d_OGLES_GetGLTypeFromClassId(unsigned int classId) {
    switch (classId) {
    case ICGraphics2d::kTypeInt8: return GL_BYTE;
    case ICGraphics2d::kTypeUInt8: return GL_UNSIGNED_BYTE;
    case ICGraphics2d::kTypeInt16: return GL_SHORT;
    case ICGraphics2d::kTypeUInt16: return GL_UNSIGNED_SHORT;
    case ICGraphics2d::kTypeFixed: return GL_FIXED;
    default: return 0;
    }
}

namespace {

inline int32_t FxMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> 16));
}

// A 16.16 channel as a packed byte.
inline uint32_t ChannelByte(int32_t v) {
    if (v < 0) return 0;
    if (v >= 0x10000) return 255;
    return static_cast<uint32_t>(v) >> 8;
}

// Texture edge for texture coordinates: the tile size rounded up to a power
// of two; beyond 1024 it counts as 2048.
int TextureEdge(int n) {
    if (n > 1024) return 2048;
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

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
    TargetSize(nullptr, tw, th);
    SetClip(0, 0, static_cast<unsigned short>(tw), static_cast<unsigned short>(th));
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
    m_transformDepth = 0;
    m_state.Destroy();
    m_initialized = 0;
    m_hardwareReady = 0;
}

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
        m_clip = {static_cast<int16_t>(0), static_cast<int16_t>(0), static_cast<int16_t>(tw), static_cast<int16_t>(th)};
        m_activeClip = m_clip;
        ICGraphics* device = ICGraphics::GetInstance();
        auto* hal = dynamic_cast<CGraphics_HAL*>(device);
        auto* gles = dynamic_cast<CGraphics_OGLES*>(hal != nullptr ? hal->m_activeDevice : device);
        if (gles != nullptr)
            gles->SetWidthAndHeightMappedViewportAndOrthoProjection(*static_cast<CRenderSurface*>(target));
        m_orthoAdjustMode = 0;
    }

    glActiveTexture(GL_TEXTURE0);
    m_texEnvMode = GL_REPLACE;
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    // Texture coordinates are given in 1/4096 of the texture.
    glMatrixMode(GL_TEXTURE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    glLoadIdentity();
    glScalex(16, 16, 0x10000);
    glMatrixMode(GL_MODELVIEW);

    LoadIdentity();

    if (m_state.m_alphaTest != nullptr) {
        if (m_state.AlphaTestTop()) glEnable(GL_ALPHA_TEST); else glDisable(GL_ALPHA_TEST);
        if (m_state.BlendTop()) glEnable(GL_BLEND); else glDisable(GL_BLEND);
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
    const ICGraphics::Description* d = device != nullptr ? device->GetDescription(ICGraphics::Hardware) : nullptr;
    const int units = d != nullptr ? d->textureUnits : 1;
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

    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    m_textureEnabled = 0;
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);

    m_lastTexture = 0;
    m_primitiveCount = 0;
    m_rendering = 1;
}

// ---------------------------------------------------------------- states

void CGraphics2d_Lite_OGLES::SetColor(int a, int r, int g, int b) {
    if (m_state.m_color == nullptr) return;
    ColorEntry& c = m_state.ColorTop();
    c.argb = ChannelByte(a) << 24 | ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
    c.a = a;
    c.r = r;
    c.g = g;
    c.b = b;
    glColor4x(r, g, b, a);
}

void CGraphics2d_Lite_OGLES::SetColor(const Color_ARGB_fixed& color) { SetColor(color.a, color.r, color.g, color.b); }

void CGraphics2d_Lite_OGLES::SetColor(unsigned int argb) {
    if (m_state.m_color == nullptr) return;
    ColorEntry& c = m_state.ColorTop();
    c.argb = argb;
    c.a = static_cast<int32_t>((argb >> 24 & 0xFF) * 257);
    c.r = static_cast<int32_t>((argb >> 16 & 0xFF) * 257);
    c.g = static_cast<int32_t>((argb >> 8 & 0xFF) * 257);
    c.b = static_cast<int32_t>((argb & 0xFF) * 257);
    glColor4x(c.r, c.g, c.b, c.a);
}

void CGraphics2d_Lite_OGLES::Enable(State state) {
    if (m_state.m_alphaTest == nullptr) return;
    switch (state) {
    case AlphaTest:
        m_state.AlphaTestTop() = 1;
        glEnable(GL_ALPHA_TEST);
        break;
    case Blend:
        m_state.BlendTop() = 1;
        glEnable(GL_BLEND);
        break;
    case ColorKeyTest: m_state.ColorKeyTop() = 1; break;
    case ConfigStateBasedOnSrcFormat: m_state.ConfigTop() = 1; break;
    default: break;
    }
}

void CGraphics2d_Lite_OGLES::Disable(State state) {
    if (m_state.m_alphaTest == nullptr) return;
    switch (state) {
    case AlphaTest:
        m_state.AlphaTestTop() = 0;
        glDisable(GL_ALPHA_TEST);
        break;
    case Blend:
        m_state.BlendTop() = 0;
        glDisable(GL_BLEND);
        break;
    case ColorKeyTest: m_state.ColorKeyTop() = 0; break;
    case ConfigStateBasedOnSrcFormat: m_state.ConfigTop() = 0; break;
    default: break;
    }
}

void CGraphics2d_Lite_OGLES::PushState(State state) {
    if (m_state.m_alphaTest != nullptr) m_state.Push(state);
}

void CGraphics2d_Lite_OGLES::PopState(State state) {
    if (m_state.m_alphaTest == nullptr) return;
    m_state.Pop(state);
    switch (state) {
    case AlphaTest:
        if (m_state.AlphaTestTop()) glEnable(GL_ALPHA_TEST); else glDisable(GL_ALPHA_TEST);
        break;
    case Blend:
        SetBlendArg(static_cast<BlendArg>(m_state.BlendArgTop()));
        if (m_state.BlendTop()) glEnable(GL_BLEND); else glDisable(GL_BLEND);
        break;
    case Color: {
        const ColorEntry& c = m_state.ColorTop();
        glColor4x(c.r, c.g, c.b, c.a);
        break;
    }
    default: break;
    }
}

void CGraphics2d_Lite_OGLES::ApplyBlendFunc(int32_t arg) {
    switch (arg) {
    case ConstAlphaInvConstAlphaAdd:
    case SrcAlphaInvSrcAlphaAdd: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    case ConstAlphaOneAdd:
    case SrcAlphaOneAdd: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    case OneOneAdd: glBlendFunc(GL_ONE, GL_ONE); break;
    default: glBlendFunc(GL_ZERO, GL_ZERO); break;
    }
}

void CGraphics2d_Lite_OGLES::SetBlendArg(BlendArg arg) {
    if (m_state.m_blendArg == nullptr) return;
    m_state.BlendArgTop() = arg;
    ApplyBlendFunc(arg);
}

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
    if (m_transformDepth <= 0) return;
    m_transformFlags[m_transformDepth - 1] = 0;
    glLoadIdentity();
    m_matrices[m_transformDepth - 1] = Matrix();
}

void CGraphics2d_Lite_OGLES::LoadTransform(const CMatrix2d* m, const CVector2d* v) {
    if (m_transformDepth <= 0 || m == nullptr || v == nullptr) return;
    m_transformFlags[m_transformDepth - 1] |= kTranslated | kScaled | kRotated;
    GLfixed gm[16];
    ColumnMajor(*m, *v, gm);
    glLoadMatrixx(gm);
    Matrix& t = m_matrices[m_transformDepth - 1];
    t.a = m->m[0];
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
    glMultMatrixx(gm);
    m_matrices[m_transformDepth - 1].multiply(m->m[0], m->m[2], m->m[1], m->m[3], v->x, v->y);
}

void CGraphics2d_Lite_OGLES::Translate(int dx, int dy) {
    if (m_transformDepth <= 0) return;
    m_transformFlags[m_transformDepth - 1] |= kTranslated;
    glTranslatex(dx, dy, 0);
    Matrix& t = m_matrices[m_transformDepth - 1];
    t.tx += FxMul(t.a, dx) + FxMul(t.b, dy);
    t.ty += FxMul(t.c, dx) + FxMul(t.d, dy);
}

void CGraphics2d_Lite_OGLES::Rotate(int degrees) {
    if (m_transformDepth <= 0) return;
    m_transformFlags[m_transformDepth - 1] |= kRotated;
    glRotatex(degrees, 0, 0, 0x10000);
    const int s = CMathFixed::Sin(degrees);
    const int c = CMathFixed::Sin(static_cast<int>(static_cast<uint32_t>(degrees) + CMathFixed::Degrees_90));
    m_matrices[m_transformDepth - 1].precat_R(c, -s, s, c);
}

void CGraphics2d_Lite_OGLES::Scale(int sx, int sy) {
    if (m_transformDepth <= 0) return;
    m_transformFlags[m_transformDepth - 1] |= kScaled;
    glScalex(sx, sy, 0x10000);
    Matrix& t = m_matrices[m_transformDepth - 1];
    t.a = FxMul(t.a, sx);
    t.b = FxMul(t.b, sy);
    t.c = FxMul(t.c, sx);
    t.d = FxMul(t.d, sy);
}

void CGraphics2d_Lite_OGLES::PushTransform() {
    // A push at full depth is ignored (and GL's stack is left alone too).
    if (m_transformDepth <= 0 || m_transformDepth >= kTransformStackCapacity) return;
    m_transformFlags[m_transformDepth] = m_transformFlags[m_transformDepth - 1];
    m_matrices[m_transformDepth] = m_matrices[m_transformDepth - 1];
    ++m_transformDepth;
    glPushMatrix();
}

void CGraphics2d_Lite_OGLES::PopTransform() {
    if (m_transformDepth <= 1) return;
    --m_transformDepth;
    glPopMatrix();
}

void CGraphics2d_Lite_OGLES::GetTransform(const CMatrix2d** m, const CVector2d** v) {
    const Matrix t = m_transformDepth > 0 ? m_matrices[m_transformDepth - 1] : Matrix();
    if (m != nullptr) {
        m_outMatrix.m[0] = t.a;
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

void CGraphics2d_Lite_OGLES::SetVertexPositionCoords(int size, unsigned int type, int stride, const void* data) {
    m_vertexSize = size;
    m_vertexType = type;
    m_vertexStride = stride;
    m_vertexData = data;
}

// ---------------------------------------------------------------- clip

void CGraphics2d_Lite_OGLES::SetClip(unsigned short x, unsigned short y, unsigned short w, unsigned short h) {
    m_clip.x = static_cast<int16_t>(x);
    m_clip.y = static_cast<int16_t>(y);
    m_clip.width = static_cast<int16_t>(w);
    m_clip.height = static_cast<int16_t>(h);
    if (m_rendering) UpdateActiveClipRect_HW();
}

void CGraphics2d_Lite_OGLES::SetClip(const CRectangle& r) {
    m_clip = r;
    if (m_rendering) UpdateActiveClipRect_HW();
}

void CGraphics2d_Lite_OGLES::UpdateActiveClipRect_HW() {
    ICRenderSurface* target = nullptr;
    int tw = 0, th = 0;
    if (!TargetSize(&target, tw, th)) return;
    m_activeClip = {0, 0, static_cast<int16_t>(tw), static_cast<int16_t>(th)};
    if (m_clip.x == 0 && m_clip.y == 0 && m_clip.width == tw && m_clip.height == th) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    m_activeClip.Clip(m_clip);
    glEnable(GL_SCISSOR_TEST);
    const int x = m_activeClip.x, y = m_activeClip.y, w = m_activeClip.width, h = m_activeClip.height;
    if (m_origin == BottomLeft) {
        glScissor_Android(x, y, w, h);
        return;
    }
    ICCore* core = CApplet::m_pCore;
    const bool rotated = (static_cast<CRenderSurface*>(target)->m_flags & CRenderSurface::kWindow) && core != nullptr &&
                         core->m_displayRotationActive;
    if (rotated) {
        switch (core->m_displayOrientation) {
        case ICCore::kOrientation1: break;
        case ICCore::kOrientation2: glScissor_Android(y, x, h, w); return;
        case ICCore::kOrientation3: glScissor_Android(tw - x - w, y, w, h); return;
        case ICCore::kOrientation4: glScissor_Android(th - y - h, tw - x - w, h, w); return;
        default: return;
        }
    }
    glScissor_Android(x, th - y - h, w, h);
}

// ---------------------------------------------------------------- surfaces

void CGraphics2d_Lite_OGLES::Draw(ICRenderSurface& surface, Flip flip, const CRectangle* source) {
    auto& rs = static_cast<CRenderSurface&>(surface);
    if ((rs.m_flags & CRenderSurface::kInitialized) == 0 || m_state.m_color == nullptr) return;
    auto* tex = dynamic_cast<CRenderSurface_OGLES_Texture*>(&rs);
    if (tex == nullptr || tex->m_textureCount <= 0) return;
    if (m_state.ConfigTop()) HandleConfigStateBasedOnSrcFormat(static_cast<RSBFormat>(surface.GetColorFormat()));
    const bool flipH = flip == FlipHorizontal || flip == FlipBoth;
    const bool flipV = flip == FlipVertical || flip == FlipBoth;
    uint32_t W32 = 0, H32 = 0;
    surface.GetWidthAndHeight(W32, H32);
    const int W = static_cast<int>(W32), H = static_cast<int>(H32);
    int sx = 0, sy = 0, w = W, h = H;
    if (source != nullptr) {
        sx = source->x;
        sy = source->y;
        w = source->width;
        h = source->height;
        if (tex->m_textureCount > 1 && flip != FlipNone) {
            // Keep the mirrored range within the surface.
            const int x1 = sx + w < W ? sx + w : W, y1 = sy + h < H ? sy + h : H;
            sx = sx > 0 ? sx : 0;
            sy = sy > 0 ? sy : 0;
            w = x1 - sx;
            h = y1 - sy;
        }
    }
    if (w <= 0 || h <= 0) return;
    int tw = 0, th = 0;
    CRenderSurface_OGLES_Texture::GetTileSize(tw, th);
    if (tw <= 0 || th <= 0) return;

    const bool constAlpha = m_state.BlendTop() && (m_state.BlendArgTop() == ConstAlphaInvConstAlphaAdd ||
                                                  m_state.BlendArgTop() == ConstAlphaOneAdd);
    const int32_t envMode = constAlpha ? GL_MODULATE : GL_REPLACE;
    if (envMode != m_texEnvMode) {
        m_texEnvMode = envMode;
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    }
    const ColorEntry colour = m_state.ColorTop();
    glColor4x(0x10000, 0x10000, 0x10000, colour.a);

    const int by = H - sy - h;  // bottom-up row of the source rectangle
    const int columns = (W + tw - 1) / tw, rows = (H + th - 1) / th;
    // Tiles hold the surface's tile count; a mismatch draws what both know.
    const int tiles = columns * rows < tex->m_textureCount ? columns * rows : tex->m_textureCount;
    const bool topT = (m_origin == TopLeft) != flipV;
    for (int k = 0; k < tiles; ++k) {
        const int cx = (k % columns) * tw, cy = (k / columns) * th;
        const int tileW = tw < W - cx ? tw : W - cx, tileH = th < H - cy ? th : H - cy;
        const int px = sx > cx ? sx : cx, py = by > cy ? by : cy;
        const int px1 = sx + w < cx + tileW ? sx + w : cx + tileW, py1 = by + h < cy + tileH ? by + h : cy + tileH;
        const int pw = px1 - px, ph = py1 - py;
        if (pw <= 0 || ph <= 0) continue;
        int x0 = px - sx, x1 = x0 + pw;
        int y1 = h - (py - by), y0 = y1 - ph;
        if (flipH) {
            const int nx0 = w - x1;
            x1 = w - x0;
            x0 = nx0;
        }
        if (flipV) {
            const int ny0 = h - y1;
            y1 = h - y0;
            y0 = ny0;
        }
        const int P = TextureEdge(tileW), Q = TextureEdge(tileH);
        int s0 = (px - cx) * 4096 / P + 1, s1 = (px - cx + pw) * 4096 / P - 1;
        if (flipH) {
            const int t = s0;
            s0 = s1;
            s1 = t;
        }
        const int tb = (py - cy) * 4096 / Q + 1, tt = (py - cy + ph) * 4096 / Q - 1;
        const int tAtY0 = topT ? tt : tb, tAtY1 = topT ? tb : tt;
        const int16_t q[16] = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(s0),
                               static_cast<int16_t>(tAtY0), static_cast<int16_t>(x0), static_cast<int16_t>(y1),
                               static_cast<int16_t>(s0), static_cast<int16_t>(tAtY1), static_cast<int16_t>(x1),
                               static_cast<int16_t>(y0), static_cast<int16_t>(s1), static_cast<int16_t>(tAtY0),
                               static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(s1),
                               static_cast<int16_t>(tAtY1)};
        for (int i = 0; i < 16; ++i) m_quad[i] = q[i];
        const uint32_t name = tex->TextureName(k);
        m_lastTexture = static_cast<int32_t>(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        m_textureEnabled = 1;
        glVertexPointer(2, GL_SHORT, 8, m_quad);
        glTexCoordPointer(2, GL_SHORT, 8, m_quad + 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++m_primitiveCount;
    }
    glColor4x(colour.r, colour.g, colour.b, colour.a);
}

// ---------------------------------------------------------------- primitives

void CGraphics2d_Lite_OGLES::Draw(Primitive primitive, int first, int count) {
    if (m_state.m_color == nullptr) return;
    if (m_state.ConfigTop())
        HandleConfigStateBasedOnSrcFormat(m_state.ColorTop().a > 0xFAE1 ? static_cast<RSBFormat>(0xB0304)
                                                                         : static_cast<RSBFormat>(0xC4404));
    const ColorEntry& c = m_state.ColorTop();
    if (m_state.AlphaTestTop() && c.a == 0) return;
    if (m_state.ColorKeyTop() && (c.argb & 0xFFFFFF) == 0xFF00FF) return;
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    m_textureEnabled = 0;
    const bool alphaTest = m_state.AlphaTestTop() != 0;
    if (alphaTest) glDisable(GL_ALPHA_TEST);
    switch (primitive) {
    case Lines: DrawSoftwareLines(first, count); break;
    case Polygon: DrawSoftwarePolygon(first, count); break;
    case Rectangles: DrawSoftwareRectangles(first, count); break;
    default: break;
    }
    if (alphaTest) glEnable(GL_ALPHA_TEST);
}

bool CGraphics2d_Lite_OGLES::ReadVertex(int i, int16_t out[3]) const {
    const auto* base = static_cast<const uint8_t*>(m_vertexData) + static_cast<ptrdiff_t>(i) * m_vertexStride;
    const int n = m_vertexSize < 3 ? m_vertexSize : 3;
    for (int k = 0; k < n; ++k) {
        if (m_vertexType == kTypeInt8) {
            out[k] = static_cast<int8_t>(base[k]);
        } else if (m_vertexType == kTypeInt16) {
            int16_t v;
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
    const int n = m_vertexSize == 3 ? 4 : 2;
    for (int i = first; i + 1 < first + count; i += 2) {
        int16_t p[3] = {}, q[3] = {};
        if (!ReadVertex(i, p) || !ReadVertex(i + 1, q)) return;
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
    glVertexPointer(m_vertexSize, CGraphics2d_OGLES_GetGLTypeFromClassId(m_vertexType), m_vertexStride, m_vertexData);
    glDrawArrays(GL_TRIANGLE_FAN, first, count);
    ++m_primitiveCount;
}

void CGraphics2d_Lite_OGLES::DrawSoftwareLines(int first, int count) {
    if (m_vertexData == nullptr || first < 0) return;
    // Whole pairs only: an odd last vertex would start a segment past the range.
    const int whole = count & ~1;
    if (whole <= 0) return;
    glVertexPointer(m_vertexSize, CGraphics2d_OGLES_GetGLTypeFromClassId(m_vertexType), m_vertexStride, m_vertexData);
    glDrawArrays(GL_LINES, first, whole);
    m_primitiveCount += whole / 2;
}
