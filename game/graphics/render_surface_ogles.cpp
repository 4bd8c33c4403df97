// Render surfaces held as GL textures: tiling and upload, drawing the tiles
// into the bound target, read-back locks, framebuffer-object targets.
#include <string.h>

#include "CBlit.h"
#include "CBlitUtil.h"
#include "CGraphics_OGLES.h"
#include "CInputStream.h"
#include "CRectangle.h"
#include "CRenderSurface_OGLES.h"
#include "GL_Android.h"
#include "np_mem.h"

namespace {

// The cast is unchecked: it relies on the ICGraphics singleton being a CGraphics_HAL. A null
// instance comes back as null, and callers test for it.
CGraphics_HAL* TextureFacade() { return static_cast<CGraphics_HAL*>(ICGraphics::GetInstance()); }

// The hardware device behind the facade, when there is one.
CGraphics_OGLES* TextureDevice() {
  // The dynamic_cast yields null when the active device is of another kind, so a null result means
  // either no facade or no GL device.
  CGraphics_HAL* facade = TextureFacade();
  return facade != nullptr ? dynamic_cast<CGraphics_OGLES*>(facade->m_activeDevice) : nullptr;
}

// Compares identity only. With no device no surface counts as the target, which makes the
// targetable Lock refuse and Unlock do nothing.
bool IsCurrentTarget(const ICRenderSurface* surface) {
  ICGraphics* device = ICGraphics::GetInstance();
  return device != nullptr && device->GetTargetSurface() == surface;
}

// The common failure result of the locks: a null pixel pointer and a zero pitch. The caller may
// pass no pixel pointer, but the pitch is a reference and gets written regardless.
void NoPixels(uint8_t** pixels, int& pitch) {
  if (pixels != nullptr) *pixels = nullptr;
  pitch = 0;
}

using BufferOp = void (*)(const CBlit::BufferOpDesc&);

// Asks for a plain buffer-to-buffer converter without key, alpha test or blending. GetBlitOp
// leaves its answer in desc.blitOp; null means the pair has no converter, and callers have to
// treat that as failure.
BufferOp FindCopyOp(RSBFormat from, RSBFormat to) {
  CBlitUtil::BlitOpDesc desc = {from,
                                to,
                                CBlitUtil::NoColorKey,
                                CBlitUtil::NoAlphaTest,
                                CBlitUtil::NoBlending,
                                CBlitUtil::Buffer,
                                nullptr};
  return CBlitUtil::GetBlitOp(desc) ? reinterpret_cast<BufferOp>(desc.blitOp) : nullptr;
}

// Stream formats stored in texture surfaces, by the device's default colour
// format and the keep-high-colour byte; rows are the seven decodable formats.
constexpr RSBFormat kTexSources[7] = {
    RSBFormat_R5G6B5,      RSBFormat_R8G8B8,       RSBFormat_A8R8G8B8,    RSBFormat_P16X8R8G8B8,
    RSBFormat_P16A8R8G8B8, RSBFormat_P256X8R8G8B8, RSBFormat_P256A8R8G8B8};
// Entry i is the stored format for kTexSources[i], so these tables must stay in the same order as
// the sources. Here the sources with alpha (entries 2, 4 and 6) widen to A8B8G8R8 and the opaque
// ones become R5G6B5.
constexpr RSBFormat kTexKeepR5G6B5[7] = {RSBFormat_R5G6B5,  RSBFormat_R5G6B5,   RSBFormat_A8B8G8R8,
                                         RSBFormat_R5G6B5,  RSBFormat_A8B8G8R8, RSBFormat_R5G6B5,
                                         RSBFormat_A8B8G8R8};
// Unlike the R5G6B5 table, opaque sources other than R5G6B5 keep 8 bits per channel, as B8G8R8.
constexpr RSBFormat kTexKeepA8B8G8R8[7] = {
    RSBFormat_R5G6B5,   RSBFormat_B8G8R8, RSBFormat_A8B8G8R8, RSBFormat_B8G8R8,
    RSBFormat_A8B8G8R8, RSBFormat_B8G8R8, RSBFormat_A8B8G8R8};
// Used for both device formats when high colour is not kept: each entry is a 16-bit format,
// R4G4B4A4 where the source has alpha.
constexpr RSBFormat kTexCompact[7] = {RSBFormat_R5G6B5,  RSBFormat_R5G6B5,   RSBFormat_R4G4B4A4,
                                      RSBFormat_R5G6B5,  RSBFormat_R4G4B4A4, RSBFormat_R5G6B5,
                                      RSBFormat_R4G4B4A4};
// Each keyed destination has an alpha field, which the opaque entries of the plain tables lack.
// R5G6B5 therefore turns into R5G5B5A1 rather than staying as it is.
constexpr RSBFormat kTexKeyedKeep[7] = {RSBFormat_R5G5B5A1, RSBFormat_A8B8G8R8, RSBFormat_A8B8G8R8,
                                        RSBFormat_A8B8G8R8, RSBFormat_A8B8G8R8, RSBFormat_A8B8G8R8,
                                        RSBFormat_A8B8G8R8};
constexpr RSBFormat kTexKeyedCompact[7] = {
    RSBFormat_R5G5B5A1, RSBFormat_R5G5B5A1, RSBFormat_R4G4B4A4, RSBFormat_R5G5B5A1,
    RSBFormat_R4G4B4A4, RSBFormat_R5G5B5A1, RSBFormat_R4G4B4A4};

// Returns false for a device format other than the two handled, before touching the maps;
// InitializeBuffers then gives up on the surface.
bool FillTextureFormatMaps(CRenderSurfaceBuffer::SourceStreamDesc& s, ColorFormat device,
                           bool keepHigh) {
  const RSBFormat* plain;
  if (device == ColorFormat_R5G6B5)
    plain = keepHigh ? kTexKeepR5G6B5 : kTexCompact;
  else if (device == ColorFormat_A8B8G8R8)
    plain = keepHigh ? kTexKeepA8B8G8R8 : kTexCompact;
  else
    return false;
  // The keyed table depends on the keep-high-colour choice alone, not on the device format.
  const RSBFormat* keyed = keepHigh ? kTexKeyedKeep : kTexKeyedCompact;
  memset(s.formatMap, 0, sizeof s.formatMap);
  memset(s.keyedFormatMap, 0, sizeof s.keyedFormatMap);
  for (int i = 0; i < 7; ++i) {
    s.formatMap[i][0] = s.keyedFormatMap[i][0] = kTexSources[i];
    s.formatMap[i][1] = plain[i];
    s.keyedFormatMap[i][1] = keyed[i];
  }
  return true;
}

}  // namespace

// Rounds up to a power of two: 88 gives 128, 128 stays 128, and 0 and 1 are returned unchanged.
// Negative sizes and sizes above 4096 give 0, so a caller that divides by the result must stay
// within 1 to 4096.
int CRenderSurface_OGLES_Texture_AdjustToPowOfTwoDimension(int n) {
  if (n <= 1) return n < 0 ? 0 : n;
  for (int p = 2; p <= 4096; p <<= 1)
    if (p >= n) return p;
  return 0;
}

CRenderSurface_OGLES_Texture::~CRenderSurface_OGLES_Texture() {
  CRenderSurface_OGLES_Texture::Destroy();
}

void CRenderSurface_OGLES_Texture::GetGLFormatAndType(RSBFormat format, uint32_t& glFormat,
                                                      uint32_t& glType) {
  // Bit 0x4000 of the format value decides between RGBA and RGB. The same GL format later serves
  // as internal format too, because OpenGL ES 1.x requires the two to match.
  glFormat = (format & 0x4000) != 0 ? GL_RGBA : GL_RGB;
  switch (format) {
    case RSBFormat_R5G6B5:
      glType = GL_UNSIGNED_SHORT_5_6_5;
      break;
    case RSBFormat_R5G5B5A1:
      glType = GL_UNSIGNED_SHORT_5_5_5_1;
      break;
    case RSBFormat_R4G4B4A4:
      glType = GL_UNSIGNED_SHORT_4_4_4_4;
      break;
    case RSBFormat_B8G8R8:
    case RSBFormat_A8B8G8R8:
      glType = GL_UNSIGNED_BYTE;
      break;
    default:
      // Zero is not a GL pixel type; it marks a format that has no mapping here.
      glType = 0;
      break;
  }
}

// Upload and drawing both call this and must get the same answer: UpdateTargetWithTexture works
// out the tile rectangles afresh instead of storing them with the textures.
void CRenderSurface_OGLES_Texture::GetTileSize(int& tileWidth, int& tileHeight) {
  tileWidth = tileHeight = 0;
  ICGraphics* device = ICGraphics::GetInstance();
  const ICGraphics::Description* d =
      device != nullptr ? device->GetDescription(ICGraphics::Hardware) : nullptr;
  // Without a hardware description or with a limit of zero or less, both sizes stay 0, which
  // callers read as "cannot tile".
  if (d == nullptr || d->sizeLimits[4] <= 0 || d->sizeLimits[5] <= 0) return;
  tileWidth = d->sizeLimits[4] < kMaxTileEdge ? d->sizeLimits[4] : kMaxTileEdge;
  tileHeight = d->sizeLimits[5] < kMaxTileEdge ? d->sizeLimits[5] : kMaxTileEdge;
}

// m_textureNames has two meanings. With at most one texture it is the GL name itself; with more it
// is a pointer to an array of names. Check m_textureCount before interpreting it. An index at or
// past the count gives 0, and i must not be negative.
uint32_t CRenderSurface_OGLES_Texture::TextureName(int i) const {
  if (m_textureCount <= 1) return i == 0 ? static_cast<uint32_t>(m_textureNames) : 0;
  return i < m_textureCount ? reinterpret_cast<const GLuint*>(m_textureNames)[i] : 0;
}

int CRenderSurface_OGLES_Texture::Initialize(const Param* params) {
  if (!InitializeBuffers(params)) return 0;
  // Textures are filled from buffer 0, so the buffers have to exist first. A reference surface
  // holds no textures of its own and skips this step.
  if ((m_flags & kReference) == 0 && !InitializeTextureObjects()) {
    Destroy();
    return 0;
  }
  // Set last, so a surface that failed halfway is not marked as initialized by this call.
  m_flags |= kInitialized;
  return 1;
}

void CRenderSurface_OGLES_Texture::Destroy() {
  DestroyTextureObjects();
  m_keepPixelCopy = 0;
  CRenderSurface::Destroy();
}

void CRenderSurface_OGLES_Texture::DestroyTextureObjects() {
  // Names of an earlier context went with it: deleting them now would delete
  // textures the current context gave the same names.
  const bool live = m_textureGeneration == GLContextGeneration_Android();
  if (m_textureCount > 0 || m_textureNames != 0) {
    // The name array is ordinary memory and is freed even when the context is gone; only the GL
    // delete depends on the generation.
    if (m_textureCount > 1) {
      GLuint* names = reinterpret_cast<GLuint*>(m_textureNames);
      if (live) glDeleteTextures(m_textureCount, names);
      np_free(names);
    } else {
      const GLuint name = static_cast<GLuint>(m_textureNames);
      if (live && name != 0) glDeleteTextures(1, &name);
    }
  }
  // Clearing both fields makes a repeated call do nothing, and resets the meaning of
  // m_textureNames to a single name.
  m_textureCount = 0;
  m_textureNames = 0;
}

// Rebuilds the textures from the pixels in buffer 0 after a context change. If those pixels are
// missing the rebuild fails, the count stays 0 and the result is false; later calls then do not
// try again, because they start from a count of 0.
bool CRenderSurface_OGLES_Texture::RestoreTextureObjects() {
  if (m_textureCount > 0 && m_textureGeneration != GLContextGeneration_Android()) {
    DestroyTextureObjects();
    if ((m_flags & kReference) == 0) InitializeTextureObjects();
  }
  return m_textureCount > 0;
}

// A plain texture surface gives no pixel access, in keeping with InitializeBuffers dropping
// kLockable. The targetable class overrides this with a read-back.
void CRenderSurface_OGLES_Texture::Lock(uint8_t** pixels, int& pitch, LockType, const CRectangle*) {
  NoPixels(pixels, pitch);
}

int CRenderSurface_OGLES_Texture::GetDescription(Description& d) {
  // Depth and stencil may live in GL alone.
  const uint32_t saved = m_flags;
  // The base method reports failure when a depth or stencil flag has no buffer behind it. Hiding
  // the flags for that call avoids the failure, and the formats are then reported as unknown.
  if (Buffer(1) == nullptr) m_flags &= ~kDepthBuffer;
  if (Buffer(2) == nullptr) m_flags &= ~kStencilBuffer;
  const int result = CRenderSurface_SW::GetDescription(d);
  // The real flags must be back before the two support fields are filled, since those are read
  // from m_flags.
  m_flags = saved;
  d.depthBufferSupport = (m_flags & kDepthBuffer) ? 1 : 0;
  d.stencilBufferSupport = (m_flags & kStencilBuffer) ? 1 : 0;
  return result;
}

int CRenderSurface_OGLES_Texture::InitializeBuffers(const Param* params) {
  Destroy();
  InitParams in;
  if (!ParseInitParams(params, in)) {
    Destroy();
    return 0;
  }
  // kLockable is removed whatever the parameters asked for.
  m_flags |= in.flags & ~kLockable;
  RSBFormat* formats = in.formats;
  // The reference parameter is read in two ways: as a surface when both the reference and its MIME
  // type are given, otherwise as raw pixels handed to CreateBuffers.
  uint8_t* pixels = reinterpret_cast<uint8_t*>(in.reference);
  // Rows are stored bottom first: the vertical mirror is inverted.
  const bool mirrorY = !in.mirrorY;
  m_flags |= kPowerOfTwo;
  // The reference path returns without creating a colour buffer from a stream or from raw pixels,
  // so the mirroring, key and format maps below do not apply to it.
  if (in.haveReference && in.haveReferenceMime) {
    if (!CreateAndInitializeReferenceAndSecondaryBuffers(
            formats, reinterpret_cast<ICRenderSurface*>(pixels), in.referenceMime, in.palette, 1)) {
      Destroy();
      return 0;
    }
    return 1;
  }
  CRenderSurfaceBuffer::SourceStreamDesc source;
  memset(&source, 0, sizeof source);
  ICGraphics* device = ICGraphics::GetInstance();
  const ColorFormat deviceFormat =
      device != nullptr ? device->GetDefaultColorFormat() : ColorFormat_Unknown;
  if (in.stream != nullptr) {
    source.colorKeyOn = in.keyOn ? 1 : 0;
    source.colorKey = in.key;
    source.stream = in.stream;
    source.mimeKey = in.sourceMime;
    source.transpose = in.transpose;
    source.mirrorX = in.mirrorX;
    source.mirrorY = mirrorY;
    // The maps are needed only when the caller fixed no format; an explicit format also works on a
    // device whose colour format the maps do not cover.
    if (formats[0] == RSBFormat_Unknown &&
        !FillTextureFormatMaps(source, deviceFormat, in.keepHigh)) {
      Destroy();
      return 0;
    }
  } else if (formats[0] == RSBFormat_Unknown) {
    // The cast relies on ColorFormat and RSBFormat sharing their numeric values.
    formats[0] = static_cast<RSBFormat>(deviceFormat);
  }
  if (!CreateBuffers(formats, in.width, in.height, in.palette,
                     in.stream != nullptr ? &source : nullptr, CRenderSurfaceBuffer::PitchPositive,
                     0, pixels, 1)) {
    Destroy();
    return 0;
  }
  return 1;
}

namespace {

// Copies a tile's last column and row one texel on into the padding of its
// power-of-two texture (rows bottom-up from the image's last row), so that
// linear magnification at the image's right and top edges blends the image
// with itself rather than with the padding, which showed as thin lines along
// the edges of scaled images.
void ExtendEdges(uint8_t* pixels, int pitch, int bpp, int tileW, int tileH, int texW, int texH) {
  if (pixels == nullptr || tileW <= 0 || tileH <= 0 || bpp <= 0) return;
  // With tileW 100, texW 128 and 2 bytes per pixel, bytes 198-199 of each row are copied to
  // 200-201. One texel is enough, as linear filtering at the edge reads just the next neighbour.
  if (tileW < texW)
    for (int y = 0; y < tileH; ++y) {
      uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
      memcpy(row + static_cast<ptrdiff_t>(tileW) * bpp,
             row + static_cast<ptrdiff_t>(tileW - 1) * bpp, static_cast<size_t>(bpp));
    }
  if (tileH < texH) {
    // The row copy runs after the column copy and takes the added column along, so the corner
    // texel beyond both edges is filled too: 101 texels in the example above.
    const int columns = tileW < texW ? tileW + 1 : tileW;
    memcpy(pixels + static_cast<ptrdiff_t>(tileH) * pitch,
           pixels + static_cast<ptrdiff_t>(tileH - 1) * pitch,
           static_cast<size_t>(columns) * static_cast<size_t>(bpp));
  }
}

}  // namespace

int CRenderSurface_OGLES_Texture::InitializeTextureObjects() {
  // Unlock and RestoreTextureObjects come here for surfaces that may already have textures;
  // dropping the old names first keeps them from leaking.
  DestroyTextureObjects();
  CRenderSurfaceBuffer* b = (m_flags & kReference) ? nullptr : Buffer(0);
  if (b == nullptr || b->GetLevel(0) == nullptr) return 0;
  uint32_t glFormat = 0, glType = 0;
  GetGLFormatAndType(b->m_format, glFormat, glType);
  int tw = 0, th = 0;
  GetTileSize(tw, th);
  const int W = b->m_imageWidth, H = b->m_imageHeight;
  if (tw <= 0 || th <= 0 || W <= 0 || H <= 0) return 0;
  // Rounds the tile count up and keeps the remainder as the last tile's size. W = 600 with tw =
  // 256 gives 3 columns, the last 88 wide; W = 512 gives 2 columns, the last a full 256.
  const int columns = W / tw + (W % tw != 0 ? 1 : 0);
  const int lastWidth = W % tw != 0 ? W % tw : (W < tw ? W : tw);
  const int rows = H / th + (H % th != 0 ? 1 : 0);
  const int lastHeight = H % th != 0 ? H % th : (H < th ? H : th);
  const int count = rows * columns;
  const int bpp = RSBFormat_BytesPerPixel(b->m_format);

  GLuint single = 0;
  GLuint* names = &single;
  uint8_t* staging = nullptr;
  BufferOp copy = nullptr;
  // A single tile is uploaded straight from the surface's buffer. Several tiles are cut out one at
  // a time through a staging buffer the size of a full tile.
  if (count > 1) {
    names = static_cast<GLuint*>(np_malloc(static_cast<int>(sizeof(GLuint)) * count));
    // Computed in 64 bits and checked against the int range, because the allocator is given an
    // int.
    const int64_t stagingBytes = static_cast<int64_t>(tw) * th * bpp;
    if (names != nullptr && stagingBytes > 0 && stagingBytes <= 0x7FFFFFFF)
      staging = static_cast<uint8_t*>(np_malloc(static_cast<int>(stagingBytes)));
    copy = FindCopyOp(b->m_format, b->m_format);
    if (names == nullptr || staging == nullptr || copy == nullptr) {
      np_free(names);
      np_free(staging);
      return 0;
    }
    // Cleared once, not for each tile, so the padding of a later tile may hold remains of earlier
    // ones. ExtendEdges overwrites the one texel of padding that filtering reaches.
    np_memset(staging, 0, static_cast<size_t>(stagingBytes));
    glGenTextures(count, names);
    // The array now belongs to the surface, and DestroyTextureObjects frees it. It must not be
    // freed here like the staging buffer.
    m_textureNames = reinterpret_cast<uintptr_t>(names);
  } else {
    glGenTextures(1, &single);
    m_textureNames = single;
  }
  m_textureCount = count;
  // Ties the names to the context that made them; both deletion and restoring compare against this
  // value.
  m_textureGeneration = GLContextGeneration_Android();

  // Rows are packed: a 3-byte pixel format gives rows of any length.
  GLint alignment = 4;
  // A row of 5 three-byte texels is 15 bytes, but an alignment of 4 would step 16 and skew the
  // picture. The previous setting is put back after the loop.
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  uint8_t* level = b->GetLevel(0);
  int i = 0;
  // Tiles are numbered row by row, left to right. UpdateTargetWithTexture walks them in the same
  // order to match names to positions.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c, ++i) {
      const bool lastColumn = c == columns - 1, lastRow = r == rows - 1;
      const int tileW = lastColumn ? lastWidth : tw, tileH = lastRow ? lastHeight : th;
      // Only the last column and row are rounded up to a power of two; the other tiles take the
      // tile size as it is. A last width of 88 gives a texture 128 wide.
      const int texW =
          lastColumn ? CRenderSurface_OGLES_Texture_AdjustToPowOfTwoDimension(lastWidth) : tw;
      const int texH =
          lastRow ? CRenderSurface_OGLES_Texture_AdjustToPowOfTwoDimension(lastHeight) : th;
      const void* pixels = level;
      if (count > 1) {
        CBlit::BufferOpDesc op = {};
        op.srcPitch = b->m_pitch;
        // Start of the tile in the surface: r * th whole rows plus c * tw pixels. For r = 1, c =
        // 2, 256-texel tiles and 2 bytes per pixel, that is 256 pitches plus 1024 bytes.
        op.src = level + static_cast<ptrdiff_t>(r) * th * b->m_pitch +
                 static_cast<ptrdiff_t>(c) * tw * bpp;
        // The staging rows are as wide as the texture, not the tile, so the padding already sits
        // where glTexImage2D expects it. The value has to fit in 16 bits.
        op.dstPitch = static_cast<int16_t>(texW * bpp);
        op.dst = staging;
        op.width = tileW;
        op.height = tileH;
        op.scaleX = 0x10000;
        op.scaleY = 0x10000;
        copy(op);
        pixels = staging;
      }
      // For a single texture the edge texels go into the surface's own buffer. That is done only
      // if its rows and height match the padded texture; otherwise the writes would land on other
      // pixels or past the end.
      if (count > 1)
        ExtendEdges(staging, texW * bpp, bpp, tileW, tileH, texW, texH);
      else if (b->m_pitch == texW * bpp && b->m_height >= texH)
        ExtendEdges(level, b->m_pitch, bpp, tileW, tileH, texW, texH);
      glBindTexture(GL_TEXTURE_2D, names[i]);
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), texW, texH, 0, glFormat, glType,
                   pixels);
      // Only level 0 is uploaded. GL's default minification filter expects mipmaps and would leave
      // the texture incomplete.
      glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // Clamping keeps linear filtering at the borders from blending in texels of the opposite
      // side.
      glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  np_free(staging);
  return 1;
}

// Targetable surfaces.

void CRenderSurface_OGLES_Targetable::Destroy() {
  CRenderSurface_OGLES_Texture::Destroy();
  // A count left over would make the final Unlock after a later Lock return early and skip the
  // upload.
  m_lockCount = 0;
}

// The first lock reads the bound target back, converts it to the buffer's format and hands the
// rows out top-down. Further locks reuse those pixels and only raise the count; the last Unlock
// turns them into textures again.
void CRenderSurface_OGLES_Targetable::Lock(uint8_t** pixels, int& pitch, LockType type,
                                           const CRectangle* area) {
  CRenderSurfaceBuffer* b = (m_flags & kReference) ? nullptr : Buffer(0);
  uint8_t* p = nullptr;
  if (b == nullptr) {
    NoPixels(pixels, pitch);
    return;
  }
  const int W = b->m_imageWidth, H = b->m_imageHeight;
  if (m_flags & kLocked) {
    // A nested lock that fails leaves the count alone, so it must not be paired with an Unlock.
    if (!FetchFromBuffer(0, &p, pitch, area) || p == nullptr) {
      NoPixels(pixels, pitch);
      return;
    }
    ++m_lockCount;
    // With the negative pitch, addressing starts at the buffer's last stored row, which can be
    // padding. For H = 100 and m_height = 128 this steps back 28 rows, from row 127 to row 99, the
    // top row of the image.
    if (pixels != nullptr) *pixels = p + static_cast<ptrdiff_t>(b->m_height - H) * pitch;
    return;
  }
  // glReadPixels reads whatever framebuffer is bound, so the surface has to be the current target.
  // The buffer must also own its memory, because the read-back overwrites it.
  if (!IsCurrentTarget(this) || (b->m_flags & CRenderSurfaceBuffer::kOwnsMemory) == 0) {
    NoPixels(pixels, pitch);
    return;
  }
  if (b->GetLevel(0) == nullptr) {
    const RSBFormat format = b->m_format;
    // An earlier lock may have left the pitch negative; the buffer is given its magnitude. Format
    // and size are copied out beforehand because Initialize works on the same buffer object.
    const int16_t rowPitch = b->m_pitch < 0 ? static_cast<int16_t>(-b->m_pitch) : b->m_pitch;
    if (!b->Initialize(format, static_cast<uint16_t>(W), static_cast<uint16_t>(H), 1, nullptr,
                       nullptr, CRenderSurfaceBuffer::PitchGiven, rowPitch, nullptr)) {
      NoPixels(pixels, pitch);
      return;
    }
  }
  // RGBA with unsigned bytes is the one combination OpenGL ES guarantees for glReadPixels, so the
  // data is read that way and then converted.
  const BufferOp copy = FindCopyOp(RSBFormat_A8B8G8R8, b->m_format);
  const int64_t readBytes = static_cast<int64_t>(W) * H * 4;
  // The descriptor's pitch is a 16-bit value, so the row size is checked before anything is
  // allocated. Four-byte pixels also keep the rows packed under GL's default pack alignment.
  uint8_t* read = copy != nullptr && W * 4 <= CRenderSurfaceBuffer::kMaxPitch
                      ? static_cast<uint8_t*>(np_malloc(static_cast<int>(readBytes)))
                      : nullptr;
  if (read == nullptr) {
    NoPixels(pixels, pitch);
    return;
  }
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, read);
  CBlit::BufferOpDesc op = {};
  op.srcPitch = static_cast<int16_t>(W * 4);
  op.src = read;
  op.dstPitch = b->m_pitch;
  op.dst = b->GetLevel(0);
  op.width = W;
  op.height = H;
  op.scaleX = 0x10000;
  op.scaleY = 0x10000;
  copy(op);
  // GL reads bottom-up: a negative pitch hands the rows out top-down.
  b->MakePitchNegative();
  np_free(read);
  // Applies the area and the locked flag. A misfitting area comes back as a null pointer, and
  // returning before the count rises means no Unlock is owed.
  CRenderSurface_SW::Lock(&p, pitch, type, area);
  if (p == nullptr) {
    NoPixels(pixels, pitch);
    return;
  }
  if (pixels != nullptr) *pixels = p + static_cast<ptrdiff_t>(b->m_height - H) * pitch;
  ++m_lockCount;
  m_flags |= kLocked;
}

void CRenderSurface_OGLES_Targetable::Unlock() {
  CRenderSurfaceBuffer* b = (m_flags & kReference) ? nullptr : Buffer(0);
  // Works only while the surface is still the target; after the target has changed, the call
  // leaves the count and the lock in place.
  if (!(m_flags & kLocked) || !IsCurrentTarget(this) || b == nullptr ||
      (b->m_flags & CRenderSurfaceBuffer::kOwnsMemory) == 0)
    return;
  // After two locks the first Unlock brings the count to 1 and returns; the second reaches 0 and
  // uploads.
  if (--m_lockCount > 0) return;
  m_lockCount = 0;
  // The upload walks the rows upwards from level 0 and compares the pitch with the texture's row
  // size, so the positive pitch must be restored first.
  b->MakePitchPositive();
  // Moves the edited pixels into the texture objects only. Drawing them into the target is the
  // work of UpdateTargetWithTexture.
  InitializeTextureObjects();
  m_flags &= ~kLocked;
}

// Draws each tile as one textured quad at its place in the image. The GL state set here is not put
// back, so later drawing has to establish its own.
void CRenderSurface_OGLES_Targetable::UpdateTargetWithTexture() {
  CRenderSurfaceBuffer* b = (m_flags & kReference) ? nullptr : Buffer(0);
  CGraphics_OGLES* device = TextureDevice();
  int tw = 0, th = 0;
  GetTileSize(tw, th);
  // Restoring comes last in the test, so textures are rebuilt only when everything else needed for
  // drawing is there.
  if (b == nullptr || device == nullptr || tw <= 0 || th <= 0 || !RestoreTextureObjects()) return;
  const int W = b->m_imageWidth, H = b->m_imageHeight;

  // Depth, culling and scissor settings left by earlier drawing could hide or clip the tiles, so
  // they are set explicitly.
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glShadeModel(GL_FLAT);
  glAlphaFuncx(GL_GREATER, 0x1998);
  glDepthRangex(0, 0x10000);
  glDisable(GL_SCISSOR_TEST);

  device->SetWidthAndHeightMappedViewportAndOrthoProjection(*this);
  glActiveTexture(GL_TEXTURE0);
  // Replace mode writes the texel colours unchanged, whatever the vertex colour.
  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glMatrixMode_Android(GL_TEXTURE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_2D);
  glLoadIdentity_Android();
  // The coordinates are passed as shorts, which cannot hold fractions; 4096 * 16 / 65536 = 1.0
  // brings them back into texture range.
  glScalex(16, 16, 0x10000);  // coordinates 4096 = 1.0
  glMatrixMode_Android(GL_MODELVIEW);
  glLoadIdentity_Android();
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);

  glDisable(GL_NORMALIZE);
  glDisable(GL_MULTISAMPLE);
  glDisable(GL_DITHER);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_FALSE);
  glDisable(GL_FOG);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  const ICGraphics::Description* d = device->GetDescription(ICGraphics::Hardware);
  // Other units left enabled would mix their textures into the result. Texturing is server state
  // and the coordinate array client state, so both active-unit selectors have to move together.
  for (int unit = 1; d != nullptr && unit < d->textureUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  // Back to unit 0, since the bind and the coordinate pointer in the loop act on the selected
  // unit.
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
  glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnable(GL_TEXTURE_2D);

  int x = 0, y = 0;
  for (int i = 0; i < m_textureCount; ++i) {
    // Cuts the last column and row to the image: with W = 600 and tw = 256 the widths are 256, 256
    // and 88.
    const int w = x + tw > W ? W - x : tw;
    const int h = y + th > H ? H - y : th;
    // A partial tile fills only part of its padded texture: 88 texels in a texture 128 wide give
    // (88 << 12) / 128 = 2816, or 0.6875 of it.
    const int s = w == tw ? kTexCoordOne
                          : (w << 12) / CRenderSurface_OGLES_Texture_AdjustToPowOfTwoDimension(w);
    const int t = h == th ? kTexCoordOne
                          : (h << 12) / CRenderSurface_OGLES_Texture_AdjustToPowOfTwoDimension(h);
    // Tiles start from the first stored rows, the bottom of the image, so y is measured back from
    // H. With H = 300 and th = 256 the first tile gets y0 = 44 and the second, 44 high, gets y0 =
    // 0. Within a tile t runs against y.
    const int y0 = H - y - h;
    const GLshort vertices[8] = {static_cast<GLshort>(x),     static_cast<GLshort>(y0),
                                 static_cast<GLshort>(x),     static_cast<GLshort>(y0 + h),
                                 static_cast<GLshort>(x + w), static_cast<GLshort>(y0),
                                 static_cast<GLshort>(x + w), static_cast<GLshort>(y0 + h)};
    const GLshort coords[8] = {0,
                               static_cast<GLshort>(t),
                               0,
                               0,
                               static_cast<GLshort>(s),
                               static_cast<GLshort>(t),
                               static_cast<GLshort>(s),
                               0};
    glBindTexture(GL_TEXTURE_2D, TextureName(i));
    // The arrays live on the stack and GL keeps only their addresses; glDrawArrays must therefore
    // run before this iteration ends.
    glVertexPointer(2, GL_SHORT, 0, vertices);
    glTexCoordPointer(2, GL_SHORT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (x + tw >= W) {
      x = 0;
      y += th;
    } else {
      x += tw;
    }
  }
}

// Framebuffer-object surfaces.

CRenderSurface_OGLES_Texture_FBO::~CRenderSurface_OGLES_Texture_FBO() {
  CRenderSurface_OGLES_Texture_FBO::Destroy();
}

int CRenderSurface_OGLES_Texture_FBO::Initialize(const Param* params) {
  // The colour attachment is one texture.
  if (!CRenderSurface_OGLES_Texture::Initialize(params) || m_textureCount != 1) {
    // An image larger than one tile has several textures and is refused, and so is a reference
    // surface, whose count is 0.
    Destroy();
    return 0;
  }
  bool depth = false;
  // The list ends at tag 0. If the depth tag is repeated the last one decides, and only Z16 asks
  // for a depth buffer.
  for (const Param* p = params; p != nullptr && p->tag != 0; ++p)
    if (p->tag == DepthBufferFormat) depth = p->value == RSBFormat_Z16;
  // Kept in the object because Bind may have to build the framebuffer again in a new context,
  // without the parameters.
  m_wantsDepth = depth ? 1 : 0;
  if (!MakeFramebuffer()) {
    Destroy();
    return 0;
  }
  return 1;
}

bool CRenderSurface_OGLES_Texture_FBO::MakeFramebuffer() {
  GLint framebuffer = 0, renderbuffer = 0;
  // Both bindings are saved and put back at the end, so building a framebuffer does not redirect
  // drawing that is under way.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
  glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
  GLuint name = 0;
  glGenFramebuffersOES_Android(1, &name);
  m_framebuffer = name;
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, m_framebuffer);
  glFramebufferTexture2DOES_Android(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                    TextureName(0), 0);
  if (m_wantsDepth) {
    name = 0;
    glGenRenderbuffersOES_Android(1, &name);
    m_depthRenderbuffer = name;
    glBindRenderbufferOES_Android(GL_RENDERBUFFER_OES, m_depthRenderbuffer);
    // The attachments must agree in size, so depth uses the buffer's stored size rather than the
    // image size, which may be smaller.
    glRenderbufferStorageOES_Android(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES,
                                     Buffer(0)->m_width, Buffer(0)->m_height);
    glFramebufferRenderbufferOES_Android(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                         GL_RENDERBUFFER_OES, m_depthRenderbuffer);
  }
  // The check applies to the bound framebuffer and so has to come before the old binding returns.
  // On failure the names stay in the members, where Destroy finds them.
  const GLenum status = glCheckFramebufferStatusOES_Android(GL_FRAMEBUFFER_OES);
  glBindRenderbufferOES_Android(GL_RENDERBUFFER_OES, static_cast<GLuint>(renderbuffer));
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, static_cast<GLuint>(framebuffer));
  return status == GL_FRAMEBUFFER_COMPLETE_OES;
}

void CRenderSurface_OGLES_Texture_FBO::Destroy() {
  // The framebuffer and renderbuffer were made with the texture, under its count.
  if (m_textureGeneration != GLContextGeneration_Android()) m_framebuffer = m_depthRenderbuffer = 0;
  // After a context change both names are 0 by now, so objects of the new context with the same
  // numbers are left alone.
  if (m_depthRenderbuffer != 0) {
    const GLuint name = m_depthRenderbuffer;
    glDeleteRenderbuffersOES_Android(1, &name);
  }
  if (m_framebuffer != 0) {
    const GLuint name = m_framebuffer;
    glDeleteFramebuffersOES_Android(1, &name);
  }
  m_depthRenderbuffer = 0;
  m_framebuffer = 0;
  CRenderSurface_OGLES_Targetable::Destroy();
}

void CRenderSurface_OGLES_Texture_FBO::Bind() {
  CGraphics_HAL* facade = TextureFacade();
  if (facade == nullptr) return;
  if (m_textureCount > 0 && m_textureGeneration != GLContextGeneration_Android()) {
    // Made again in the current context; what was drawn into it went with the old one.
    m_framebuffer = m_depthRenderbuffer = 0;
    // The texture has to be restored first, because MakeFramebuffer attaches it. If either step
    // fails, the previous target stays bound.
    if (!RestoreTextureObjects() || !MakeFramebuffer()) return;
  } else if (facade->m_activeDevice != nullptr &&
             facade->m_activeDevice->GetTargetSurface() == this) {
    // Already the target, so binding again is skipped. A surface just rebuilt does not take this
    // way out, since its framebuffer name is new.
    return;
  }
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, m_framebuffer);
  facade->SetBoundTarget(this);
}

// Turns off the read-back lock inherited from the targetable class: callers get no pixels.
void CRenderSurface_OGLES_Texture_FBO::Lock(uint8_t** pixels, int& pitch, LockType,
                                            const CRectangle*) {
  NoPixels(pixels, pitch);
}
