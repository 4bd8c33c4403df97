// Pixel buffers and single-pixel conversions.
#include "CRenderSurfaceBuffer.h"

#include <string.h>

#include "CBlit.h"
#include "CBlitUtil.h"
#include "CColor.h"
#include "np_mem.h"

// Manages the memory of one pixel buffer and converts single pixels between formats. Initialize
// sets format, sizes and pitch, then decodes an image, adopts the caller's memory or allocates a
// zeroed block; m_flags records who owns the result. m_data addresses the first picture row, so
// with a negative pitch it stands at the last row in memory, and both the pitch changes and the
// release step between the two ends by height and pitch. The mip-mappable variant keeps its level
// 0 equal to m_data. The conversions treat 32-bit depth themselves and leave the rest to CColor.
int CRenderSurfaceBuffer_AdjustToPowOfTwoDimension(int n) {
  if (n <= 1) return n < 0 ? 0 : n;
  if (n > 65536) return 0;
  // Doubles until p reaches n, so 100 gives 128 and 128 stays 128. The limit above keeps the shift
  // well inside an int.
  int p = 2;
  while (p < n) p <<= 1;
  return p;
}

CRenderSurfaceBuffer::~CRenderSurfaceBuffer() { Destroy(); }

int CRenderSurfaceBuffer::Initialize(RSBFormat format, uint16_t width, uint16_t height,
                                     uint8_t powerOfTwo, void** palette,
                                     const SourceStreamDesc* source, PitchCondition condition,
                                     int16_t pitch, void* memory) {
  // Old memory goes first, while the old pitch and height needed to find its start are still in
  // place.
  Destroy();
  m_format = format;

  int w = width, h = height;
  if (powerOfTwo != 0) {
    w = CRenderSurfaceBuffer_AdjustToPowOfTwoDimension(width);
    h = CRenderSurfaceBuffer_AdjustToPowOfTwoDimension(height);
    // 65536 does not fit the 16-bit size fields.
    if (w > 0xFFFF || h > 0xFFFF) {
      // A width of 40000, for example, rounds up to 65536.
      Destroy();
      return 0;
    }
    m_flags = static_cast<uint16_t>(m_flags | kPowerOfTwo);
  } else {
    m_flags = static_cast<uint16_t>(m_flags & ~kPowerOfTwo);
  }
  m_width = static_cast<uint16_t>(w);
  m_height = static_cast<uint16_t>(h);
  // The requested size is kept beside the rounded one; Fill and ClearBuffers draw only this part.
  m_imageWidth = width;
  m_imageHeight = height;

  // Uses the rounded width: 100 pixels of 4 bytes rounded to 128 make rows of 512 bytes.
  const int rowBytes = w * RSBFormat_BytesPerPixel(format);
  if (format != 0 && w != 0 && h != 0) {
    if (condition == PitchGiven) {
      // A given pitch is taken with its sign; whether it covers a row is tested only before an
      // allocation.
      m_pitch = pitch;
    } else {
      // A longer row would wrap the 16-bit pitch and address the
      // buffer backwards.
      if (rowBytes > kMaxPitch) {
        Destroy();
        return 0;
      }
      m_pitch = static_cast<int16_t>(rowBytes);
    }
  }

  if (source != nullptr) {
    // Room for every index of a palette image stored in a true-colour format.
    uint32_t scratch[256];
    // Stays 0 for a mime key that is neither of the two below, so an unknown image type fails like
    // a broken one.
    int decoded = 0;
    if (source->mimeKey == kMimeKeyPNG)
      decoded = InitializeFromPNG(reinterpret_cast<uint8_t*>(scratch), palette, source, condition,
                                  pitch, memory);
    else if (source->mimeKey == kMimeKeyDIB)
      decoded = InitializeFromDIB(reinterpret_cast<uint8_t*>(scratch), palette, source, condition,
                                  pitch, memory);
    if (decoded == 0) Destroy();
    return decoded;
  }

  bool tookMemory = false;
  if (memory != nullptr && w != 0 && h != 0 && m_pitch != 0) {
    m_data = static_cast<uint8_t*>(memory);
    // Only the sign changes and m_data is not moved, so with a negative pitch the caller must pass
    // the address of the last row in memory.
    if (condition == PitchNegative) m_pitch = static_cast<int16_t>(-m_pitch);
    m_flags = static_cast<uint16_t>((m_flags | kCallerMemory) & ~kOwnsMemory);
    tookMemory = true;
  }

  int result;
  {
    result = tookMemory ? 1 : 0;
    const int absPitch = m_pitch < 0 ? -m_pitch : m_pitch;
    // A given pitch must hold a whole row: 100 pixels of 4 bytes need 400, so a pitch of 256 is
    // refused.
    if (memory == nullptr && format != 0 && w != 0 && h != 0 && m_pitch != 0 &&
        absPitch >= rowBytes) {
      const bool negative = condition == PitchNegative || m_pitch < 0;
      if (MallocBuffer(absPitch, h, 1)) {
        if (negative) {
          // With 4 rows of 512 bytes, m_data moves 1536 bytes into the block. Stepping by -512
          // then reaches the block's start at row 3.
          m_data += static_cast<ptrdiff_t>(h - 1) * absPitch;
          m_pitch = static_cast<int16_t>(-absPitch);
        } else {
          m_pitch = static_cast<int16_t>(absPitch);
        }
        m_flags = static_cast<uint16_t>((m_flags | kOwnsMemory) & ~kCallerMemory);
        result = 1;
      }
    }
  }
  // A failed call leaves an empty buffer, with no stale format or size.
  if (result == 0) Destroy();
  return result;
}

int CRenderSurfaceBuffer::MallocBuffer(int pitch, int rows, uint8_t zero) {
  // Multiplied in 64 bits so that the limit is tested against the true size before it is narrowed
  // to int.
  const int64_t size = static_cast<int64_t>(pitch) * rows;
  if (pitch <= 0 || rows <= 0 || size > kMaxBufferBytes) return 0;
  uint8_t* block = static_cast<uint8_t*>(np_malloc(static_cast<int>(size)));
  if (block == nullptr) return 0;
  if (zero) np_memset(block, 0, static_cast<size_t>(size));
  // Ownership is not recorded here; the caller must set kOwnsMemory, or the block is not freed.
  m_data = block;
  return 1;
}

void CRenderSurfaceBuffer::MakePitchNegative() {
  if (m_data == nullptr || m_pitch <= 0) return;
  // The pixels stay where they are and only the view turns over: the row that was last becomes row
  // 0. The move must come before the sign changes.
  m_data += static_cast<ptrdiff_t>(m_height - 1) * m_pitch;
  m_pitch = static_cast<int16_t>(-m_pitch);
}

void CRenderSurfaceBuffer::MakePitchPositive() {
  if (m_data == nullptr || m_pitch >= 0) return;
  // The pitch is negative here, so adding the product steps back to the lowest address.
  m_data += static_cast<ptrdiff_t>(m_height - 1) * m_pitch;
  m_pitch = static_cast<int16_t>(-m_pitch);
}

uint8_t* CRenderSurfaceBuffer::GetLevel(uint32_t level) const {
  return level == 0 ? m_data : nullptr;
}

int CRenderSurfaceBuffer::DestroyBufferData() {
  int freed = 0;
  if ((m_flags & kOwnsMemory) != 0 && m_data != nullptr) {
    uint8_t* start = m_data;
    // np_free needs the address np_malloc returned, which lies below m_data when the pitch is
    // negative.
    if (m_pitch < 0) start += static_cast<ptrdiff_t>(m_height - 1) * m_pitch;
    np_free(start);
    freed = 1;
  }
  m_data = nullptr;
  return freed;
}

void CRenderSurfaceBuffer::Destroy() {
  // Must come before the fields are cleared, since it reads the flags, pitch and height.
  DestroyBufferData();
  m_format = RSBFormat_Unknown;
  m_flags = 0;
  m_pitch = 0;
  m_width = m_height = m_imageWidth = m_imageHeight = 0;
}

int CRenderSurfaceBuffer::Fill(RSBFormat valueFormat, const void* value) {
  // Palette buffers are refused, as are buffers without memory or format.
  if (m_data == nullptr || m_format == 0 || RSBFormat_IsPalette(m_format)) return 0;
  CBlitUtil::BlitOpDesc desc = {valueFormat,
                                m_format,
                                CBlitUtil::NoColorKey,
                                CBlitUtil::NoAlphaTest,
                                CBlitUtil::NoBlending,
                                CBlitUtil::Rectangle,
                                nullptr};
  if (!CBlitUtil::GetBlitOp(desc)) return 0;
  CBlit::RectangleOpDesc op = {m_pitch, m_data, valueFormat, value, m_imageWidth, m_imageHeight};
  reinterpret_cast<void (*)(const CBlit::RectangleOpDesc&)>(desc.blitOp)(op);
  return 1;
}

int CRenderSurfaceBuffer::InitializeFromJPEG(uint8_t*, void**, const SourceStreamDesc*,
                                             PitchCondition, int16_t, void*) {
  return 0;
}

int CRenderSurfaceBuffer::InitializeFromM3G(uint8_t*, void**, const SourceStreamDesc*,
                                            PitchCondition, int16_t, void*) {
  return 0;
}

CRenderSurfaceBufferMipMappable::~CRenderSurfaceBufferMipMappable() { Destroy(); }

int CRenderSurfaceBufferMipMappable::Initialize(RSBFormat format, uint16_t width, uint16_t height,
                                                uint8_t powerOfTwo, void** palette,
                                                const SourceStreamDesc* source,
                                                PitchCondition condition, int16_t pitch,
                                                void* memory) {
  int result = CRenderSurfaceBuffer::Initialize(format, width, height, powerOfTwo, palette, source,
                                                condition, pitch, memory);
  // The table is rebuilt after the base call because m_data has its final value only then. After a
  // failure level 0 is null.
  memset(m_levels, 0, sizeof m_levels);
  m_levels[0] = m_data;
  m_levelCount = 1;
  m_flags = static_cast<uint16_t>(m_flags | kMipMappable);
  return result;
}

void CRenderSurfaceBufferMipMappable::MakePitchPositive() {
  CRenderSurfaceBuffer::MakePitchPositive();
  m_levels[0] = m_data;
}

void CRenderSurfaceBufferMipMappable::MakePitchNegative() {
  CRenderSurfaceBuffer::MakePitchNegative();
  // The base call moved m_data, and the stored level has to follow it.
  m_levels[0] = m_data;
}

uint8_t* CRenderSurfaceBufferMipMappable::GetLevel(uint32_t level) const {
  // Level 0 follows data, also after Destroy.
  if (level == 0) return m_data;
  // Levels that were not set read as null, as do those at kMaxLevels and above.
  return level < kMaxLevels ? m_levels[level] : nullptr;
}

const wchar_t* CRSBFrag::GetFormatStr(RSBFormat format) {
  if (format == RSBFormat_Z16) return L"z16";
  if (format == RSBFormat_Z32) return L"z32";
  return CColor::GetFormatStr(format);
}

static uint32_t RSBFragLoadWord(const void* src) {
  uint32_t v;
  // Copied bytewise, so src need not be aligned to 4 bytes.
  memcpy(&v, src, 4);
  return v;
}

uint32_t CRSBFrag::ConvertTo_A8R8G8B8(RSBFormat format, const void* src) {
  // A depth word passes through bit for bit, without being split into channels.
  if (format == RSBFormat_Z32) return RSBFragLoadWord(src);
  return CColor::ConvertTo_A8R8G8B8(format, src);
}

uint32_t CRSBFrag::ConvertTo_X8R8G8B8(RSBFormat format, const void* src) {
  if (format == RSBFormat_Z32) return RSBFragLoadWord(src);
  return CColor::ConvertTo_X8R8G8B8(format, src);
}

uint32_t CRSBFrag::ConvertTo_R5G6B5(RSBFormat format, const void* src) {
  // Keeps the upper half of the depth word: 0x12345678 becomes 0x1234.
  if (format == RSBFormat_Z32) return RSBFragLoadWord(src) >> 16;
  return CColor::ConvertTo_R5G6B5(format, src);
}

// Writes 2 bytes, 4 bytes or a whole Color_ARGB_fixed, depending on dstFormat, so dst must have
// that much room. For other target formats it returns 0 and leaves dst untouched.
int CRSBFrag::Convert(RSBFormat srcFormat, const void* src, RSBFormat dstFormat, void* dst) {
  switch (dstFormat) {
    case RSBFormat_R5G6B5: {
      uint16_t v = static_cast<uint16_t>(ConvertTo_R5G6B5(srcFormat, src));
      memcpy(dst, &v, 2);
      return 1;
    }
    case RSBFormat_X8R8G8B8:
    case RSBFormat_A8R8G8B8: {
      uint32_t v = dstFormat == RSBFormat_X8R8G8B8 ? ConvertTo_X8R8G8B8(srcFormat, src)
                                                   : ConvertTo_A8R8G8B8(srcFormat, src);
      memcpy(dst, &v, 4);
      return 1;
    }
    case RSBFormat_ARGB_Fixed: {
      Color_ARGB_fixed c;
      if (srcFormat == RSBFormat_Z32) {
        const int32_t depth = static_cast<int32_t>(RSBFragLoadWord(src));
        // Depth has no channels, so the same word is stored in all four, alpha included.
        c = {depth, depth, depth, depth};
      } else {
        c.Make(srcFormat, src);
      }
      memcpy(dst, &c, sizeof c);
      return 1;
    }
    default:
      return 0;
  }
}

uint32_t RSBFrag_Z32_t::Make(RSBFormat format, const void* src) {
  // Only a 32-bit depth source is read; any other format yields 0 and src is not touched.
  return format == RSBFormat_Z32 ? RSBFragLoadWord(src) : 0;
}
