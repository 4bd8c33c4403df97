// Windows BMP images with the 40-byte (version 3) info header, held bottom-up
// as stored, with a pixel iterator over the top-down picture.
#ifndef VAYLO_CDIB_H
#define VAYLO_CDIB_H

#include <stdint.h>

#include "CClass.h"

class CInputStream;

class CDIB : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x0275A643;
  static constexpr uint32_t kFileHeaderSize = 14;
  static constexpr uint32_t kInfoHeaderSize = 40;
  // Largest width and height taken; pixel buffers keep 16-bit sizes.
  static constexpr int32_t kMaxDimension = 0xFFFF;

  // 1: the image frees its palette and pixels; other values: the memory
  // belongs to whoever supplied it.
  enum MemoryManagement : uint32_t { NotOwned = 0, Owned = 1 };

  struct BMPV3Info {
    uint8_t signature[2];
    uint32_t fileSize;
    uint32_t pixelOffset;
    uint32_t headerSize;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitsPerPixel;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMetre;
    int32_t yPixelsPerMetre;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
    uint32_t paletteOffset;  // headerSize + 14
    uint32_t paletteSize;    // bytes
  };

  struct Iterator {
    const CDIB* image;
    const uint8_t* row;
    int x;
    int y;

    // -1 without a palette or for depths other than 4 and 8 bits.
    int PaletteIndex() const;
    // The palette entry (blue in the low byte), the 3 bytes of a 24-bit
    // pixel, else 0.
    uint32_t Color() const;
    // count indexes from x on; 255s without a palette.
    void PaletteIndexesInto(uint8_t* out, int count) const;
    // count indexes at x from this row downwards.
    void PaletteIndexesIntoTranspose(uint8_t* out, int count) const;
    bool operator==(const Iterator& other) const {
      return image == other.image && row == other.row && x == other.x && y == other.y;
    }
  };

  CDIB() : CClass(kClassId) {}
  // An image over a BMP file already in memory (length bytes).
  CDIB(uint8_t* data, uint32_t length, MemoryManagement management);
  ~CDIB() override;

  // Reads a whole BMP file; 1 on success, else 0 and the image empty.
  int Load(CInputStream& stream, uint32_t mimeKey);
  void Destroy();

  // Reads the file and info headers and works out the palette block. 1
  // when they are readable and describe an image this engine reads:
  // "BM", a non-zero file size, a 40-byte or larger info header, width and
  // height from 1 to kMaxDimension (bottom-up files only), 1, 2, 4, 8 or 24
  // bits, no compression, at most 2^bits colours used.
  static int ParseBMPV3Info(CInputStream& stream, BMPV3Info& info);
  // Bytes of one stored row, padded to 4.
  static int StoredRowBytes(const BMPV3Info& info);

  Iterator NewIterator(int x, int y) const;

  uint32_t m_management = NotOwned;
  BMPV3Info m_info = {};
  int32_t m_pitch = 0;  // negative: rows go upward in memory
  uint32_t* m_palette = nullptr;
  uint32_t m_paletteSize = 0;   // bytes
  uint8_t* m_origin = nullptr;  // first byte of the top image row

 private:
  uint8_t* m_pixelBlock = nullptr;  // owned pixel block (loads)
  uint8_t* m_supplied = nullptr;    // memory given to the constructor
  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;
};

#endif  // VAYLO_CDIB_H
