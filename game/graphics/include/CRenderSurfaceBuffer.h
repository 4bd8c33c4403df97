// Pixel buffers: one block of rows in one pixel format, with a signed pitch
// so that bottom-up images need no copying, and single-pixel conversions.
#ifndef VAYLO_CRENDERSURFACEBUFFER_H
#define VAYLO_CRENDERSURFACEBUFFER_H

#include <stdint.h>
#include <wchar.h>

#include "RSBFormat.h"

class CInputStream;

class CRenderSurfaceBuffer {
 public:
  enum Flags : uint16_t {
    kOwnsMemory = 0x1,    // freed by the buffer
    kCallerMemory = 0x2,  // supplied by the caller, never freed
    kPowerOfTwo = 0x4,    // width and height rounded up
    kMipMappable = 0x8,   // a CRenderSurfaceBufferMipMappable
  };

  enum PitchCondition : int32_t {
    PitchPositive = 0,  // width * bytes per pixel
    PitchNegative = 1,  // the same, rows stored last to first
    PitchGiven = 2,     // the caller's pitch
  };

  // An encoded image to decode into the buffer.
  struct SourceStreamDesc {
    uint8_t colorKeyOn;
    uint8_t transpose;
    uint8_t mirrorX;
    uint8_t mirrorY;
    CInputStream* stream;
    uint32_t mimeKey;
    uint32_t colorKey;                // X8R8G8B8; the low 24 bits are compared
    RSBFormat formatMap[10][2];       // {decoded, stored}, key off
    RSBFormat keyedFormatMap[10][2];  // {decoded, stored}, key on
  };

  static constexpr uint32_t kMimeKeyPNG = 0xB7178678;
  static constexpr uint32_t kMimeKeyDIB = 0xB717945F;
  // The pitch field is 16-bit: longer rows would wrap it.
  static constexpr int kMaxPitch = 0x7FFF;
  // Largest pixel block a buffer allocates (a 4096 x 4096 32-bit image): a stored description
  // names any size its 16-bit fields hold, and no surface of the game comes near this.
  static constexpr int64_t kMaxBufferBytes = 64 << 20;

  CRenderSurfaceBuffer() = default;
  virtual ~CRenderSurfaceBuffer();

  // 1 and the buffer filled, or 0 and the buffer empty. Without a source
  // the buffer takes the caller's memory or allocates zero-filled rows.
  // Rows longer than kMaxPitch bytes and rounded sizes beyond 65535 are
  // refused. A source stream (PNG or BMP by its mime key) is decoded into
  // the buffer; the palette slot receives a new palette when the stored
  // format is a palette format.
  virtual int Initialize(RSBFormat format, uint16_t width, uint16_t height, uint8_t powerOfTwo,
                         void** palette, const SourceStreamDesc* source, PitchCondition condition,
                         int16_t pitch, void* memory);
  virtual void MakePitchPositive();
  virtual void MakePitchNegative();
  // Level 0 is data; a plain buffer has no other level.
  virtual uint8_t* GetLevel(uint32_t level) const;

  // Allocates pitch * rows bytes as data (zeroed when asked); 1 on success,
  // 0 when the product is not a positive 32-bit size or memory is short.
  int MallocBuffer(int pitch, int rows, uint8_t zero);
  // Paints the picture area (not the padding) with one value through the
  // registry's plain Rectangle operation; 0 without memory, for a palette
  // format or without such an operation.
  int Fill(RSBFormat valueFormat, const void* value);
  // Frees owned memory (answers 1) or forgets caller memory (answers 0).
  int DestroyBufferData();
  void Destroy();

  // Decoders of encoded images (see Initialize); 1 on success.
  int InitializeFromPNG(uint8_t* scratchPalette, void** paletteSlot, const SourceStreamDesc* source,
                        PitchCondition condition, int16_t pitch, void* memory);
  int InitializeFromDIB(uint8_t* scratchPalette, void** paletteSlot, const SourceStreamDesc* source,
                        PitchCondition condition, int16_t pitch, void* memory);
  int InitializeFromJPEG(uint8_t* scratchPalette, void** paletteSlot,
                         const SourceStreamDesc* source, PitchCondition condition, int16_t pitch,
                         void* memory);
  int InitializeFromM3G(uint8_t* scratchPalette, void** paletteSlot, const SourceStreamDesc* source,
                        PitchCondition condition, int16_t pitch, void* memory);

  RSBFormat m_format = RSBFormat_Unknown;
  uint16_t m_flags = 0;
  int16_t m_pitch = 0;
  uint16_t m_width = 0;
  uint16_t m_height = 0;
  uint16_t m_imageWidth = 0;
  uint16_t m_imageHeight = 0;
  uint8_t* m_data = nullptr;

 private:
  CRenderSurfaceBuffer(const CRenderSurfaceBuffer&) = delete;
  CRenderSurfaceBuffer& operator=(const CRenderSurfaceBuffer&) = delete;
};

class CRenderSurfaceBufferMipMappable : public CRenderSurfaceBuffer {
 public:
  static constexpr uint32_t kMaxLevels = 10;

  CRenderSurfaceBufferMipMappable() { m_flags = kMipMappable; }
  ~CRenderSurfaceBufferMipMappable() override;

  // The plain Initialize, then level 0 = data and one level.
  int Initialize(RSBFormat format, uint16_t width, uint16_t height, uint8_t powerOfTwo,
                 void** palette, const SourceStreamDesc* source, PitchCondition condition,
                 int16_t pitch, void* memory) override;
  void MakePitchPositive() override;
  void MakePitchNegative() override;
  uint8_t* GetLevel(uint32_t level) const override;

  uint32_t m_levelCount = 0;
  uint8_t* m_levels[kMaxLevels] = {};
};

// 0 and 1 stay; otherwise the smallest power of two >= n up to 65536; larger
// values give 0.
int CRenderSurfaceBuffer_AdjustToPowOfTwoDimension(int n);

// Single-pixel conversions.
class CRSBFrag {
 public:
  // "z16", "z32", else the colour format's name; null without a name.
  static const wchar_t* GetFormatStr(RSBFormat format);
  // Writes src converted to r5g6b5, x8r8g8b8, a8r8g8b8 or argb_fixed and
  // answers 1; any other destination writes nothing and answers 0.
  static int Convert(RSBFormat srcFormat, const void* src, RSBFormat dstFormat, void* dst);
  // A z32 source passes through (r5g6b5 keeps its upper 16 bits).
  static uint32_t ConvertTo_A8R8G8B8(RSBFormat format, const void* src);
  static uint32_t ConvertTo_X8R8G8B8(RSBFormat format, const void* src);
  static uint32_t ConvertTo_R5G6B5(RSBFormat format, const void* src);
};

// Depth value of z32.
struct RSBFrag_Z32_t {
  uint32_t value;
  // The 32-bit value for z32, 0 for every other format.
  static uint32_t Make(RSBFormat format, const void* src);
};

#endif  // VAYLO_CRENDERSURFACEBUFFER_H
