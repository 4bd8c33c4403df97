// Pictures prepared for upload as GL textures: a 36-byte description in GL
// terms and the pixel bytes, loaded from TGA files or raw texture dumps; the
// TGA image class; the growable byte pool of the vertex buffers.
#ifndef VAYLO_CTEXTURE_H
#define VAYLO_CTEXTURE_H

#include <stdint.h>
#include <wchar.h>

#include "CClass.h"

class CInputStream;

// GL codes used in texture descriptions.
enum : uint32_t {
  kGL_UNSIGNED_BYTE = 0x1401,
  kGL_RGB = 0x1907,
  kGL_RGBA = 0x1908,
  kGL_LUMINANCE = 0x1909,
  kGL_LUMINANCE_ALPHA = 0x190A,
  kGL_UNSIGNED_SHORT_4_4_4_4 = 0x8033,
  kGL_UNSIGNED_SHORT_5_5_5_1 = 0x8034,
  kGL_UNSIGNED_SHORT_5_6_5 = 0x8363,
  kTexType_A4R4G4B4 = 0x8023,  // the engine's alpha-first 4-4-4-4
  kTexType_A1R5G5B5 = 0x8024,  // the engine's alpha-first 1-5-5-5
};

class CTexture : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x622F3249;
  static constexpr uint32_t kMimeKeyTGA = 0xB71782EE;
  static constexpr uint32_t kDescriptionSize = 36;
  // Largest picture taken from a file: 64 MiB of pixels.
  static constexpr uint32_t kMaxDataSize = 64u << 20;

  // Nine little-endian words in a raw dump, in this order.
  struct Description {
    uint32_t format;
    uint32_t type;
    uint32_t bitsPerPixel;
    uint32_t internalFormat;
    uint32_t zero0;
    uint32_t zero1;
    uint32_t width;
    uint32_t height;
    uint32_t dataSize;
  };
  static_assert(sizeof(Description) == kDescriptionSize, "dump layout");

  CTexture() : CClass(kClassId) {}
  CTexture(const Description& description, const void* pixels, uint32_t sourcePitch);
  CTexture(const CTexture& other);
  ~CTexture() override;
  CTexture& operator=(const CTexture& other);

  // One block holding the description and the pixels; 1 when allocated.
  int CreateTexture(const Description& description, const void* pixels, uint32_t sourcePitch);
  int Load(const Description& description, const void* pixels, uint32_t sourcePitch);
  // A TGA file (kMimeKeyTGA) or a raw dump (any other key).
  int Load(CInputStream& stream, uint32_t mimeKey);
  // Writes a raw dump through the file manager.
  int Save(const wchar_t* path) const;
  void Destroy();

  // Copy a rectangle out of / into the picture; 0 when it does not lie
  // inside the picture or there is none.
  int GetSubImage(int x, int y, int width, int height, void* out, uint32_t outPitch) const;
  int SetSubImage(int x, int y, int width, int height, const void* in, uint32_t inPitch);

  int ToRBG();
  int ToBGR();
  int ToGRB();
  int ToGBR();
  int ToA4R4G4B4();
  int ToR4G4B4A4();
  int ToR5G5B5A1();
  int ToA1R5G5B5();
  int ToR5G6B5();

  // Checks a description read from a file: a known depth, sizes whose
  // pixels fit dataSize and the limits above.
  static bool DescriptionIsSound(const Description& description);

  uint8_t m_descriptionOwned = 0;
  uint8_t* m_block = nullptr;
  uint8_t* m_pixels = nullptr;
  Description* m_description = nullptr;

 protected:
  CTexture(uint32_t classId) : CClass(classId) {}

 private:
  int SwapChannels(int a, int b, int c, int otherDepthResult);
  int To16(uint32_t format, uint32_t type, uint16_t (*pack)(const uint8_t*, bool));
};

class CTarga : public CTexture {
 public:
  static constexpr uint32_t kClassId = 0x02626411;
  static constexpr uint32_t kHeaderSize = 18;
  static constexpr uint32_t kPixelOffset = 20;  // header and 2 alignment bytes

  struct Header {
    uint8_t idLength;
    uint8_t colorMapType;
    uint8_t imageType;
    uint8_t colorMapSpec[5];
    uint16_t xOrigin;
    uint16_t yOrigin;
    uint16_t width;
    uint16_t height;
    uint8_t pixelDepth;
    uint8_t descriptor;
  };

  CTarga() : CTexture(kClassId) {}
  ~CTarga() override;
  CTarga& operator=(const CTarga& other);

  virtual void Destroy();
  virtual int Load(const Header& header, const void* pixels, uint32_t sourcePitch);
  // Uncompressed true-colour files (type 2) of 16, 24 or 32 bits and grey
  // files (type 3) of 16 bits (grey and alpha) holding every pixel they
  // promise after their image ID; the ID is not kept (the header keeps ID
  // length 0). 1 on success, else 0 and empty.
  virtual int Load(CInputStream& stream, uint32_t mimeKey);
  virtual int Save(const wchar_t* path) const;

  // 0 for a depth the image type has no GL description for.
  int CreateTarga(const Header& header, const void* pixels, uint32_t sourcePitch);
  static void AssignDescription(Description& description, const Header& header);
  // Uncompressed image types and depths that have a description: true
  // colour of 16, 24 or 32 bits, grey of 8 or 16 (grey and alpha) bits.
  static bool DescribedDepth(const Header& header);
  // Header fields from / to the 18 file bytes (little-endian).
  static void ReadHeader(const uint8_t* bytes, Header& header);
  static void WriteHeader(const Header& header, uint8_t* bytes);

  uint32_t m_blockSize = 0;
};

class CIndexVertexPool {
 public:
  ~CIndexVertexPool();
  void ResizeInternal(int capacity);

  uint8_t* m_begin = nullptr;
  uint8_t* m_writePosition = nullptr;
  int m_capacity = 0;
  int m_elementSize = 0;
  uint8_t m_owned = 0;
};

#endif  // VAYLO_CTEXTURE_H
