// Software render surfaces and the vertex attribute fetcher.
#include <math.h>
#include <string.h>

#include "CInterpolantFetcher.h"
#include "CMatrix4dh.h"
#include "CRectangle.h"
#include "CRenderSurface.h"
#include "JNILink.h"
#include "smult.h"

namespace {

// value x factor in 16.16, truncated to whole units; the product is clamped
// so that a wild factor cannot overflow the conversion.
uint32_t ScaleToUnits(uint32_t value, float factor) {
  // 100 with a factor of 1.5 becomes 9830400 in fixed point and 150 after the shift.
  double fixed = floor(static_cast<double>(value) * static_cast<double>(factor) * 65536.0);
  // Only a NaN differs from itself. It becomes 0, because converting it to an integer is
  // undefined.
  if (!(fixed == fixed)) fixed = 0;
  // The clamp limits the result to 32767: a value of 40000 with factor 1.0 also returns 32767.
  if (fixed > 2147483647.0) fixed = 2147483647.0;
  if (fixed < -2147483648.0) fixed = -2147483648.0;
  return static_cast<uint32_t>(static_cast<int32_t>(fixed) >> 16);
}

}  // namespace

bool CRenderSurface_SW::AreaFits(const CRectangle* a, const CRenderSurfaceBuffer* b) {
  // Rejects areas that start or end at negative coordinates before sizes are compared as signed
  // values.
  if (a->x < 0 || a->y < 0 || a->x + a->width < 0 || a->y + a->height < 0) return false;
  uint32_t w = 0, h = 0;
  if (!GetWidthAndHeight(w, h)) return false;
  // Summed in 64 bits so that a large position plus size cannot wrap. With a scale factor of 2, an
  // image 100 pixels wide measures 200 units; a right edge at 150 passes that limit but fails the
  // one on real pixels.
  const int64_t right = static_cast<int64_t>(a->x) + a->width,
                bottom = static_cast<int64_t>(a->y) + a->height;
  // The size in drawing units grows with the 2D scale factors; the corner
  // must also lie in the buffer's own pixels.
  return right <= static_cast<int64_t>(w) && bottom <= static_cast<int64_t>(h) &&
         right <= b->m_imageWidth && bottom <= b->m_imageHeight;
}

// The caller may pass no pixel pointer and still get the pitch and the lock. On failure the pitch
// is 0, the pointer null and the surface left unlocked.
void CRenderSurface_SW::Lock(uint8_t** pixels, int& pitch, LockType type, const CRectangle* area) {
  // A reference surface passes the whole request on, so the locked flag is kept by the referenced
  // surface and not here.
  if (m_flags & kReference) {
    if (ICRenderSurface* ref = Reference()) {
      ref->Lock(pixels, pitch, type, area);
    } else {
      if (pixels != nullptr) *pixels = nullptr;
      pitch = 0;
    }
    return;
  }
  CRenderSurfaceBuffer* colour = Buffer(0);
  if (colour == nullptr) {
    if (pixels != nullptr) *pixels = nullptr;
    pitch = 0;
    return;
  }
  pitch = colour->m_pitch;
  m_flags |= kLocked;
  if (pixels != nullptr) *pixels = colour->GetLevel(0);
  if (area != nullptr) {
    if (!AreaFits(area, colour)) {
      m_flags &= ~kLocked;
      if (pixels != nullptr) *pixels = nullptr;
      pitch = 0;
      return;
    }
    // The offset is signed because the pitch can be negative. For x = 10, y = 2, 2 bytes per pixel
    // and a pitch of 256 it is 20 + 512 = 532 bytes.
    if (pixels != nullptr && *pixels != nullptr)
      *pixels += static_cast<ptrdiff_t>(area->x) * RSBFormat_BytesPerPixel(colour->m_format) +
                 static_cast<ptrdiff_t>(area->y) * pitch;
  }
}

void CRenderSurface_SW::Unlock() {
  if ((m_flags & kReference) && Reference() != nullptr) {
    Reference()->Unlock();
    return;
  }
  // A flag, not a count: one Unlock ends the lock however many times Lock was called. The
  // targetable GL surface adds its own count for nesting.
  m_flags &= ~kLocked;
}

ColorFormat CRenderSurface_SW::GetColorFormat() {
  if (m_flags & kReference)
    return Reference() != nullptr ? Reference()->GetColorFormat() : ColorFormat_Unknown;
  // The cast needs ColorFormat and RSBFormat to share numeric values, as does the opposite cast in
  // Initialize.
  return Buffer(0) != nullptr ? static_cast<ColorFormat>(Buffer(0)->m_format) : ColorFormat_Unknown;
}

int CRenderSurface_SW::GetWidthAndHeight(uint32_t& width, uint32_t& height) {
  int result = 0;
  if (m_flags & kReference) {
    if (Reference() != nullptr) result = Reference()->GetWidthAndHeight(width, height);
  } else {
    // The first buffer present supplies the size, so a surface with only depth or stencil still
    // has one.
    for (int i = 0; i < 3; ++i) {
      if (Buffer(i) == nullptr) continue;
      width = Buffer(i)->m_imageWidth;
      height = Buffer(i)->m_imageHeight;
      result = 1;
      break;
    }
  }
  // The scaling also runs on failure, when the caller's own values come back scaled. Callers
  // should therefore set them beforehand, as AreaFits and GetDescription do.
  width = ImageUnits(width);
  height = ImageUnits(height);
  return result;
}

uint32_t CRenderSurface::ImageUnits(uint32_t pixels) {
  // The smaller factor serves both axes and so keeps the proportions: with factors 1.5 and 2, 480
  // x 320 becomes 720 x 480.
  const float sx = __zemrajni_scale2D_factor_x, sy = __zemrajni_scale2D_factor_y;
  return ScaleToUnits(pixels, sx < sy ? sx : sy);
}

int CRenderSurface_SW::GetDescription(Description& d) {
  // The description is filled in as far as possible even when something is missing; the result
  // drops to 0 to report that.
  int result = 1;
  bool identified = true;
  if (m_flags & kSoftware)
    d.abstraction = ICGraphics::Software;
  else if (m_flags & kHardware)
    d.abstraction = ICGraphics::Hardware;
  else
    identified = false;
  if (m_flags & kOffScreen)
    d.type = OffScreen;
  else if (m_flags & kWindow)
    d.type = Window;
  else
    identified = false;
  if (!identified) result = 0;
  // Copying gives 1 with discard and 2 with retain, true swapping 3 and 4. If both are flagged,
  // copying wins; if neither discard nor retain is set, the caller's value stays.
  const bool copy = (m_flags & kCopySwap) != 0, swap = (m_flags & kTrueSwap) != 0;
  const bool discard = (m_flags & kSwapDiscard) != 0, retain = (m_flags & kSwapRetain) != 0;
  if (!copy && !swap)
    d.swapEffect = 0;
  else if (discard)
    d.swapEffect = copy ? 1 : 3;
  else if (retain)
    d.swapEffect = copy ? 2 : 4;
  if (!identified) {
    // 0xFFFF stands for an unknown size when the surface's kind or type flags are missing.
    d.width = 0xFFFF;
    d.height = 0xFFFF;
  } else {
    uint32_t w = d.width, h = d.height;
    if (!GetWidthAndHeight(w, h)) result = 0;
    d.width = static_cast<uint16_t>(w);
    d.height = static_cast<uint16_t>(h);
  }
  d.fullScreen = (m_flags & kFullScreen) ? 1 : 0;
  const bool ts = (m_flags & kTargetSoftware) != 0, th = (m_flags & kTargetHardware) != 0;
  d.targetability = ts && th ? 3 : ts ? 1 : th ? 2 : 0;
  d.lockable = (m_flags & kLockable) ? 1 : 0;
  d.locked = IsLocked() ? 1 : 0;
  d.mipMappable = (m_flags & kMipMappable) ? 1 : 0;
  d.colorBufferSupport = (m_flags & kColorBuffer) ? 1 : 0;
  d.colorFormat = GetColorFormat();
  d.depthFormat = RSBFormat_Unknown;
  d.stencilFormat = RSBFormat_Unknown;
  d.depthBufferSupport = (m_flags & kDepthBuffer) ? 1 : 0;
  if (d.depthBufferSupport) {
    // A depth flag without a buffer makes the call fail. The GL texture class hides such flags
    // around this call, since its depth may exist in GL alone.
    if (Buffer(1) != nullptr)
      d.depthFormat = Buffer(1)->m_format;
    else
      result = 0;
  }
  d.stencilBufferSupport = (m_flags & kStencilBuffer) ? 1 : 0;
  if (d.stencilBufferSupport) {
    if (Buffer(2) != nullptr)
      d.stencilFormat = Buffer(2)->m_format;
    else
      result = 0;
  }
  d.palette = m_palette;
  d.refImage = Reference();
  d.paletteOwned = (m_flags & kPaletteOwned) ? 1 : 0;
  return result;
}

// Gives the address of a pixel without setting the locked flag, which lets the targetable Lock use
// it for nested locks.
int CRenderSurface_SW::FetchFromBuffer(uint32_t buffer, uint8_t** pixels, int& pitch,
                                       const CRectangle* area) {
  // Colour of a reference surface is refused, as it belongs to the other surface; depth and
  // stencil buffers are still looked up here.
  CRenderSurfaceBuffer* b =
      buffer < 3 && !(buffer == 0 && (m_flags & kReference)) ? Buffer(buffer) : nullptr;
  if (b == nullptr || (area != nullptr && !AreaFits(area, b))) {
    if (pixels != nullptr) *pixels = nullptr;
    pitch = 0;
    return 0;
  }
  pitch = b->m_pitch;
  const int x = area != nullptr ? area->x : 0, y = area != nullptr ? area->y : 0;
  if (pixels != nullptr)
    *pixels = b->GetLevel(0) + static_cast<ptrdiff_t>(y) * pitch +
              static_cast<ptrdiff_t>(x) * RSBFormat_BytesPerPixel(b->m_format);
  return 1;
}

bool CRenderSurface_SW_OffScreen::FillFormatMaps(CRenderSurfaceBuffer::SourceStreamDesc& s,
                                                 ColorFormat device, bool keepHighColor,
                                                 bool keepPalette) {
  // Colours without alpha follow the device format. An unsupported device format returns false
  // before the maps are changed.
  RSBFormat opaque;
  if (device == ColorFormat_R5G6B5)
    opaque = RSBFormat_R5G6B5;
  else if (device == ColorFormat_X14R6G6B6)
    opaque = RSBFormat_X14R6G6B6;
  else if (device == ColorFormat_X8R8G8B8 || device == ColorFormat_A8R8G8B8)
    opaque = RSBFormat_X8R8G8B8;
  else
    return false;
  // Affects only the A8R8G8B8 row: on an R5G6B5 device it is reduced to A4R4G4B4 unless high
  // colour is to be kept.
  const bool wide =
      keepHighColor || device == ColorFormat_X8R8G8B8 || device == ColorFormat_A8R8G8B8;
  const RSBFormat pairs[7][2] = {
      {RSBFormat_R5G6B5, opaque},
      {RSBFormat_R8G8B8, opaque},
      {RSBFormat_A8R8G8B8, wide ? RSBFormat_A8R8G8B8 : RSBFormat_A4R4G4B4},
      {RSBFormat_P16X8R8G8B8, keepPalette ? RSBFormat_P16X8R8G8B8 : opaque},
      {RSBFormat_P16A8R8G8B8, keepPalette ? RSBFormat_P16A8R8G8B8 : opaque},
      {RSBFormat_P256X8R8G8B8, keepPalette ? RSBFormat_P256X8R8G8B8 : opaque},
      {RSBFormat_P256A8R8G8B8, keepPalette ? RSBFormat_P256A8R8G8B8 : opaque},
  };
  memset(s.formatMap, 0, sizeof s.formatMap);
  memset(s.keyedFormatMap, 0, sizeof s.keyedFormatMap);
  for (int i = 0; i < 7; ++i) {
    // Both maps get the same pairs: colour keying does not change the stored format here, whereas
    // the GL textures use separate keyed tables.
    s.formatMap[i][0] = s.keyedFormatMap[i][0] = pairs[i][0];
    s.formatMap[i][1] = s.keyedFormatMap[i][1] = pairs[i][1];
  }
  return true;
}

int CRenderSurface_SW_OffScreen::Initialize(const Param* params) {
  Destroy();
  InitParams in;
  if (!ParseInitParams(params, in)) {
    Destroy();
    return 0;
  }
  // Unlike the GL texture class, this one keeps kLockable if the parameters ask for it.
  m_flags |= in.flags;
  RSBFormat* formats = in.formats;
  ICRenderSurface* reference = reinterpret_cast<ICRenderSurface*>(in.reference);
  // Any reference given is taken as a surface; raw pixels are not accepted, and CreateBuffers
  // below gets null in their place.
  if (reference != nullptr) {
    if (!CreateAndInitializeReferenceAndSecondaryBuffers(formats, reference, in.referenceMime,
                                                         in.palette, 0)) {
      Destroy();
      return 0;
    }
    m_flags |= kInitialized;
    return 1;
  }
  CRenderSurfaceBuffer::SourceStreamDesc source;
  memset(&source, 0, sizeof source);
  ICGraphics* device = ICGraphics::GetInstance();
  const ColorFormat deviceFormat =
      device != nullptr ? device->GetDefaultColorFormat() : ColorFormat_Unknown;
  if (in.stream != nullptr) {
    source.stream = in.stream;
    source.mimeKey = in.sourceMime;
    source.colorKeyOn = in.keyOn ? 1 : 0;
    source.colorKey = in.key;
    source.transpose = in.transpose;
    source.mirrorX = in.mirrorX;
    source.mirrorY = in.mirrorY;
    // An explicit colour format makes the maps unnecessary, so an unsupported device format fails
    // only when the choice was left open.
    if (formats[0] == RSBFormat_Unknown &&
        !FillFormatMaps(source, deviceFormat, in.keepHigh, in.keepPalette)) {
      Destroy();
      return 0;
    }
  } else if (formats[0] == RSBFormat_Unknown) {
    formats[0] = static_cast<RSBFormat>(deviceFormat);
  }
  if (!CreateBuffers(formats, in.width, in.height, in.palette,
                     in.stream != nullptr ? &source : nullptr, CRenderSurfaceBuffer::PitchPositive,
                     0, nullptr, 0)) {
    Destroy();
    return 0;
  }
  m_flags |= kInitialized;
  return 1;
}

// Vertex attributes.

namespace {

// Codes 1, 9 and 17 are read as unsigned bytes, 10 as unsigned 16-bit, 4, 12 and 20 as 32-bit, and
// the rest as signed 16-bit. memcpy is used because packed vertex data need not be aligned.
int32_t ReadComponent(const uint8_t* p, int type) {
  switch (type) {
    case 1:
    case 9:
    case 17:
      return *p;
    case 10: {
      uint16_t v;
      memcpy(&v, p, 2);
      return v;
    }
    case 4:
    case 20:
    case 12: {
      int32_t v;
      memcpy(&v, p, 4);
      return v;
    }
    default: {
      int16_t v;
      memcpy(&v, p, 2);
      return v;
    }
  }
}

// Must group the codes as ReadComponent does, or the step between components would not match the
// bytes read.
int ComponentBytes(int type) {
  switch (type) {
    case 1:
    case 9:
    case 17:
      return 1;
    case 4:
    case 20:
    case 12:
      return 4;
    default:
      return 2;
  }
}

bool IsSigned(int type) {
  return !(type == 1 || type == 9 || type == 17 || type == 10 || type == 12);
}

int32_t Shifted(int32_t v, int type, int shiftWord) {
  // The low byte is a signed shift count, positive to the left and negative to the right: 0xFC is
  // -4 and turns -256 into -16.
  const int s = static_cast<int8_t>(shiftWord & 0xFF);
  if (s >= 0) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, so the overflow result is given
    // directly.
    if (s >= 32) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(v) << s);
  }
  int m = -s;
  if (type == 12) return m >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(v) >> m);
  // Stopping at 31 still shifts out all bits of the narrow unsigned types and leaves 0 or -1 for
  // signed ones. Type 12 fills all 32 bits and is handled separately above.
  if (m > 31) m = 31;
  return IsSigned(type) ? v >> m : static_cast<int32_t>(static_cast<uint32_t>(v) >> m);
}

// Moves the value to the top of the 32-bit word: 0xFF of type 17 becomes 0xFF000000. Other types,
// such as the 32-bit type 20, pass unchanged.
int32_t TopPlaced(int32_t v, int type) {
  if (type == 17) return static_cast<int32_t>(static_cast<uint32_t>(v) << 24);
  if (type == 18) return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
  return v;
}

}  // namespace

// Resets indices, texCoordMode and applyTexMatrix, so these have to be set after this call. Count,
// destination and stride are stored in 8 bits and must not exceed 255.
void CInterpolantFetcher::setup(void* d, int type, int count, int s, int dest, int str) {
  data = d;
  componentType = static_cast<uint8_t>(type);
  componentCount = static_cast<uint8_t>(count);
  shift = s;
  texShift = s;
  destIndex = static_cast<uint8_t>(dest);
  stride = static_cast<uint8_t>(str);
  indices = nullptr;
  texCoordMode = -1;
  applyTexMatrix = 0;
}

int CInterpolantFetcher::fetch_lookup(int vertex) const {
  // Without an index array the vertex number is used directly.
  if (indices == nullptr) return vertex;
  const uint8_t* base = static_cast<const uint8_t*>(indices);
  const int t = indexType;
  if (t > 20) {
    uint16_t v;
    memcpy(&v, base + 2 * vertex, 2);
    return v;
  }
  if (t == 4 || t == 12 || t == 20) {
    int32_t v;
    memcpy(&v, base + 4 * vertex, 4);
    return v;
  }
  if (t == 1 || t == 9 || t == 17) return base[vertex];
  // Read unsigned, unlike most 16-bit components, so index 40000 stays 40000.
  uint16_t v;
  memcpy(&v, base + 2 * vertex, 2);
  return v;
}

int CInterpolantFetcher::raw_fetch_nolookup(int* out, int vertex, int dest, int str, void* d,
                                            int type, int count, int s) {
  const uint8_t* p = static_cast<const uint8_t*>(d) + static_cast<ptrdiff_t>(vertex) * str;
  const int bytes = ComponentBytes(type);
  for (int i = 0; i < count; ++i) {
    const int32_t v = ReadComponent(p + i * bytes, type);
    // For types 17, 18 and 20 the last component skips the shift and is placed at the top of the
    // word; those before it are shifted as usual.
    const bool top = (type == 17 || type == 18 || type == 20) && i == count - 1;
    out[dest + i] = top ? TopPlaced(v, type) : Shifted(v, type, s);
  }
  // Returns the offset of the last value written, not the number of values; out needs room for
  // dest + count entries.
  return count - 1;
}

int CInterpolantFetcher::debug_fetch(int* out, int vertex) {
  return raw_fetch_nolookup(out, fetch_lookup(vertex), destIndex, stride, data, componentType,
                            componentCount, shift);
}

int CInterpolantFetcher::fetch(int* out, int vertex, const CMatrix4dh* texMatrix) {
  vertex = fetch_lookup(vertex);
  // A negative mode, as setup leaves it, means a plain attribute with no flip and no texture
  // matrix.
  if (texCoordMode < 0)
    return raw_fetch_nolookup(out, vertex, destIndex, stride, data, componentType, componentCount,
                              shift);
  const uint8_t* p = static_cast<const uint8_t*>(data) + static_cast<ptrdiff_t>(vertex) * stride;
  int32_t sv = Shifted(ReadComponent(p, componentType), componentType, shift);
  // The low three bits of the type code serve as the component size, giving 1 for type 17, 2 for
  // 10 and 4 for 12.
  int32_t tv =
      Shifted(ReadComponent(p + (componentType & 7), componentType), componentType, texShift);
  const int ts = static_cast<int8_t>(texShift & 0xFF) + 8;
  // The value of 1.0 for t, which is 256 before the shift. With texShift 8 it is 65536, and a raw
  // t of 64 becomes 65536 - 16384 = 49152, so 0.25 turns into 0.75. A shift outside the range
  // gives 0, and t is merely negated.
  const int64_t full = ts >= 0 && ts < 63 ? (int64_t{1} << ts) : 0;
  tv = static_cast<int32_t>(static_cast<uint32_t>(full) - static_cast<uint32_t>(tv));
  // The matrix is applied to the flipped t, so the order of these two steps matters.
  if (applyTexMatrix && texMatrix != nullptr) {
    const int* m = texMatrix->m;
    // Sums wrap like the 32-bit words they are.
    const int32_t s2 = static_cast<int32_t>(static_cast<uint32_t>(smult16(sv, m[0])) +
                                            static_cast<uint32_t>(smult16(tv, m[1])) +
                                            static_cast<uint32_t>(m[12]));
    // Uses the original s and t; both results are complete before either input is replaced.
    const int32_t t2 = static_cast<int32_t>(static_cast<uint32_t>(smult16(sv, m[4])) +
                                            static_cast<uint32_t>(smult16(tv, m[5])) +
                                            static_cast<uint32_t>(m[13]));
    sv = s2;
    tv = t2;
  }
  out[destIndex] = sv;
  out[destIndex + 1] = tv;
  // The same convention as the plain fetch: two values written, so the last offset is 1.
  return 1;
}
