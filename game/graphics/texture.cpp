// Texture images, TGA images and the index/vertex byte pool.
#include "CTexture.h"

#include <string.h>

#include "CInputStream.h"
#include "ICFile.h"
#include "np_mem.h"

namespace {

// Stores v lowest byte first, whatever the byte order of the machine: 0x1907 becomes 07 19 00 00.
// GetLE32 is the inverse.
void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The order of words[] is the saved layout: word i sits at byte 4 * i, so width is at 24 and
// dataSize at 32. DescriptionFromBytes lists the fields in the same order, and the two must change
// together.
void DescriptionToBytes(const CTexture::Description& d, uint8_t* out) {
  const uint32_t words[9] = {d.format, d.type,  d.bitsPerPixel, d.internalFormat, d.zero0,
                             d.zero1,  d.width, d.height,       d.dataSize};
  for (int i = 0; i < 9; ++i) PutLE32(out + 4 * i, words[i]);
}

CTexture::Description DescriptionFromBytes(const uint8_t* in) {
  CTexture::Description d;
  uint32_t* words[9] = {&d.format, &d.type,  &d.bitsPerPixel, &d.internalFormat, &d.zero0,
                        &d.zero1,  &d.width, &d.height,       &d.dataSize};
  for (int i = 0; i < 9; ++i) *words[i] = GetLE32(in + 4 * i);
  return d;
}

// Writes all bytes through the file manager; 1 on success.
int WriteFile(const wchar_t* path, const uint8_t* a, uint32_t aSize, const uint8_t* b,
              uint32_t bSize) {
  // Save passes a small header as a and the pixels as b, which keeps the two parts contiguous in
  // the file without joining them in memory first.
  ICFileMgr* files = ICFileMgr::GetInstance();
  if (files == nullptr || path == nullptr) return 0;
  ICFile* file = files->Open(path, ICFileMgr::FILE_WRITE);
  if (file == nullptr) return 0;
  // A short write of either part counts as failure. The result is kept in ok so that the file is
  // closed on both outcomes.
  const bool ok = file->Write(a, aSize) == aSize && (bSize == 0 || file->Write(b, bSize) == bSize);
  files->Close(file);
  return ok ? 1 : 0;
}

}  // namespace

// Takes whole-byte depths, since pixel sizes are computed as bitsPerPixel / 8, and wants dataSize
// to cover the image: 4 x 4 at 16 bits needs 32 bytes. A dataSize above the need also passes, up
// to kMaxDataSize.
bool CTexture::DescriptionIsSound(const Description& d) {
  const uint32_t bpp = d.bitsPerPixel;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  const uint64_t need = static_cast<uint64_t>(d.width) * d.height * (bpp / 8);
  return need <= d.dataSize && d.dataSize <= kMaxDataSize;
}

// A constructor cannot return CreateTexture's result. After a failure m_description is not set,
// which is what the other methods test before they touch pixels.
CTexture::CTexture(const Description& description, const void* pixels, uint32_t sourcePitch)
    : CClass(kClassId) {
  CreateTexture(description, pixels, sourcePitch);
}

// Assignment begins with Destroy, so the pointers and the owned flag must already hold their empty
// defaults when it runs.
CTexture::CTexture(const CTexture& other) : CClass(kClassId) { *this = other; }

CTexture::~CTexture() { CTexture::Destroy(); }

// Two memory layouts meet here. Normally the description is the head of m_block and goes with it;
// for TGA images it is an allocation of its own, marked by m_descriptionOwned. Freeing it without
// that mark would free an address inside or at the start of the block a second time. Clearing the
// fields makes a repeated call harmless to the owned flag and pointers.
void CTexture::Destroy() {
  if (m_descriptionOwned) np_free(m_description);
  np_free(m_block);
  m_descriptionOwned = 0;
  m_block = nullptr;
  m_pixels = nullptr;
  m_description = nullptr;
}

// Builds one block holding the description followed by the pixels. It overwrites m_block without
// freeing it, so callers run Destroy first. Null pixels give a zeroed image, sourcePitch 0 means
// dataSize bytes in one run, and another pitch is the distance between source rows.
int CTexture::CreateTexture(const Description& d, const void* pixels, uint32_t sourcePitch) {
  const uint64_t total = static_cast<uint64_t>(d.dataSize) + kDescriptionSize;
  // np_malloc is given an int, so a larger total could not be passed on intact.
  if (total > 0x7FFFFFFF) return 0;
  const uint64_t rowBytes = static_cast<uint64_t>(d.bitsPerPixel / 8) * d.width;
  // Row-by-row copies must fit the block.
  if (pixels != nullptr && sourcePitch != 0 && rowBytes * d.height > d.dataSize) return 0;
  uint8_t* block = static_cast<uint8_t*>(np_malloc(static_cast<int>(total)));
  if (block == nullptr) return 0;
  memcpy(block, &d, kDescriptionSize);
  m_block = block;
  m_description = reinterpret_cast<Description*>(block);
  m_pixels = block + kDescriptionSize;
  m_descriptionOwned = 0;
  if (pixels == nullptr) {
    memset(m_pixels, 0, d.dataSize);
  } else if (sourcePitch != 0) {
    const uint8_t* src = static_cast<const uint8_t*>(pixels);
    // Rows are packed as they are copied. With 3 pixels of 24 bits and a pitch of 12, rowBytes is
    // 9: row 2 is read at byte 24 and stored at byte 18.
    for (uint32_t y = 0; y < d.height; ++y)
      memcpy(m_pixels + y * rowBytes, src + static_cast<size_t>(y) * sourcePitch, rowBytes);
  } else {
    memcpy(m_pixels, pixels, d.dataSize);
  }
  return 1;
}

int CTexture::Load(const Description& description, const void* pixels, uint32_t sourcePitch) {
  Destroy();
  return CreateTexture(description, pixels, sourcePitch);
}

// With the TGA key the pixels go into a block without a header and the description is allocated
// separately; with another key the stream must hold the layout written by Save. The old image is
// dropped before anything is read, so a failed load leaves the texture empty.
int CTexture::Load(CInputStream& stream, uint32_t mimeKey) {
  Destroy();
  if (stream.Available() == 0) return 0;
  if (mimeKey == kMimeKeyTGA) {
    uint8_t bytes[CTarga::kHeaderSize];
    stream.Read(bytes, sizeof bytes);
    CTarga::Header h;
    CTarga::ReadHeader(bytes, h);
    // The depth test also turns away 8-bit grey images, which DescribedDepth by itself would
    // accept.
    if (stream.m_bError || h.pixelDepth < 16 || h.colorMapType != 0) return 0;
    // Run-length files (10, 11) are not decoded: refused.
    if (h.imageType != 2 && h.imageType != 3) return 0;
    if (!CTarga::DescribedDepth(h)) return 0;
    // The pixels follow the image ID.
    stream.Skip(h.idLength);
    if (stream.m_bError) return 0;
    const uint64_t size = static_cast<uint64_t>(h.pixelDepth / 8) * h.width * h.height;
    // The size is compared with what is left after the image ID, before memory is reserved for it.
    if (size == 0 || size > kMaxDataSize || size > stream.Available()) return 0;
    m_block = static_cast<uint8_t*>(np_malloc(static_cast<int>(size)));
    m_description = static_cast<Description*>(np_malloc(kDescriptionSize));
    // Set before the null test, so that Destroy also frees the description when just the pixel
    // allocation failed.
    m_descriptionOwned = 1;
    if (m_block == nullptr || m_description == nullptr) {
      Destroy();
      return 0;
    }
    m_pixels = m_block;
    stream.Read(m_block, static_cast<uint32_t>(size));
    if (stream.m_bError) {
      Destroy();
      return 0;
    }
    // AssignDescription leaves zero0 and zero1 alone, hence the clearing first.
    memset(m_description, 0, kDescriptionSize);
    CTarga::AssignDescription(*m_description, h);
    return 1;
  }
  const uint32_t length = stream.Available();
  // The first comparison guards the second: with fewer than kDescriptionSize bytes the unsigned
  // subtraction would wrap to a huge number.
  if (length < kDescriptionSize || length - kDescriptionSize > kMaxDataSize) return 0;
  m_block = static_cast<uint8_t*>(np_malloc(static_cast<int>(length)));
  if (m_block == nullptr) return 0;
  stream.Read(m_block, kDescriptionSize);
  // The stored words are little-endian. They are decoded into d and put back in native order,
  // because m_description reads this part of the block directly as a struct.
  const Description d = DescriptionFromBytes(m_block);
  memcpy(m_block, &d, kDescriptionSize);
  m_description = reinterpret_cast<Description*>(m_block);
  m_pixels = m_block + kDescriptionSize;
  // dataSize is held against the bytes really present before it is used as a read length. Bytes in
  // the stream beyond dataSize are not read.
  if (stream.m_bError || d.dataSize > length - kDescriptionSize || !DescriptionIsSound(d)) {
    Destroy();
    return 0;
  }
  stream.Read(m_pixels, d.dataSize);
  if (stream.m_bError) {
    Destroy();
    return 0;
  }
  return 1;
}

// Writes the description in little-endian form and then the pixels, the layout that the stream
// Load takes without the TGA key. A texture loaded from TGA is saved in this layout too.
int CTexture::Save(const wchar_t* path) const {
  if (m_description == nullptr) return 0;
  uint8_t head[kDescriptionSize];
  DescriptionToBytes(*m_description, head);
  return WriteFile(path, head, kDescriptionSize, m_pixels, m_description->dataSize);
}

CTexture& CTexture::operator=(const CTexture& other) {
  if (this == &other) return *this;
  Destroy();
  // Pitch 0 copies dataSize bytes in one piece. The copy has its description inside the block even
  // where the source owned a separate one. If memory runs out, this texture stays empty.
  if (other.m_description != nullptr) CreateTexture(*other.m_description, other.m_pixels, 0);
  return *this;
}

namespace {
// The sums are made in 64 bits, so x = 0x7FFFFFFF with w = 1 is rejected instead of turning
// negative. A rectangle of width or height 0 is accepted, and the copies then move no bytes.
bool RectInside(const CTexture::Description* d, int x, int y, int w, int h) {
  if (d == nullptr || x < 0 || y < 0 || w < 0 || h < 0) return false;
  return static_cast<int64_t>(x) + w <= d->width && static_cast<int64_t>(y) + h <= d->height;
}
}  // namespace

// Copies a rectangle out row by row; outPitch 0 packs the rows tightly. The caller's buffer must
// hold height rows at that spacing, which cannot be checked here.
int CTexture::GetSubImage(int x, int y, int width, int height, void* out, uint32_t outPitch) const {
  if (!RectInside(m_description, x, y, width, height)) return 0;
  const size_t b = m_description->bitsPerPixel / 8;
  const size_t texPitch = b * m_description->width, row = b * static_cast<size_t>(width);
  // Pixel offset first, then bytes: x = 2, y = 3 in a 16-bit texture 8 wide is pixel 26, byte 52.
  const uint8_t* src = m_pixels + (static_cast<size_t>(y) * m_description->width + x) * b;
  uint8_t* dst = static_cast<uint8_t*>(out);
  const size_t step = outPitch != 0 ? outPitch : row;
  for (int i = 0; i < height; ++i) memcpy(dst + i * step, src + i * texPitch, row);
  return 1;
}

// Mirror of GetSubImage: the texture is now the destination, and inPitch 0 means tightly packed
// input rows.
int CTexture::SetSubImage(int x, int y, int width, int height, const void* in, uint32_t inPitch) {
  if (!RectInside(m_description, x, y, width, height)) return 0;
  const size_t b = m_description->bitsPerPixel / 8;
  const size_t texPitch = b * m_description->width, row = b * static_cast<size_t>(width);
  uint8_t* dst = m_pixels + (static_cast<size_t>(y) * m_description->width + x) * b;
  const uint8_t* src = static_cast<const uint8_t*>(in);
  const size_t step = inPitch != 0 ? inPitch : row;
  for (int i = 0; i < height; ++i) memcpy(dst + i * texPitch, src + i * step, row);
  return 1;
}

// Byte i of the new pixel = old byte order[i].
int CTexture::SwapChannels(int a, int b, int c, int otherDepthResult) {
  // Depths other than 24 and 32 bits are left as they are, and the caller chooses what to report
  // for them. The fourth byte of a 32-bit pixel keeps its place, and the description is not
  // changed.
  if (m_description == nullptr) return 0;
  const uint32_t bpp = m_description->bitsPerPixel;
  if (bpp != 24 && bpp != 32) return otherDepthResult;
  const size_t step = bpp / 8;
  const size_t count = static_cast<size_t>(m_description->width) * m_description->height;
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = m_pixels + i * step;
    // The three bytes are saved first, since writing p[0] would otherwise destroy a value still
    // needed for p[1] or p[2].
    const uint8_t old[3] = {p[0], p[1], p[2]};
    p[0] = old[a];
    p[1] = old[b];
    p[2] = old[c];
  }
  return 1;
}

// The names list the channels from byte 2 down to byte 0, for pixels that start with blue in byte
// 0. So { 10, 20, 30 } becomes { 20, 10, 30 } here. This and ToBGR return 0 for other depths.
int CTexture::ToRBG() { return SwapChannels(1, 0, 2, 0); }
int CTexture::ToBGR() { return SwapChannels(2, 1, 0, 0); }
// Here and in ToGBR a depth other than 24 or 32 returns 1 with the pixels untouched.
int CTexture::ToGRB() { return SwapChannels(0, 2, 1, 1); }
int CTexture::ToGBR() { return SwapChannels(2, 0, 1, 1); }

// Shared body of the 16-bit conversions; pack turns one source pixel into a word. Source pixels
// must be RGB or RGBA bytes, and a texture already converted is refused because its type has
// changed.
int CTexture::To16(uint32_t format, uint32_t type, uint16_t (*pack)(const uint8_t*, bool)) {
  if (m_description == nullptr) return 0;
  // Taken by value: the Destroy below frees the memory m_description points to.
  const Description d = *m_description;
  if ((d.format != kGL_RGB && d.format != kGL_RGBA) || d.type != kGL_UNSIGNED_BYTE ||
      (d.bitsPerPixel != 24 && d.bitsPerPixel != 32))
    return 0;
  const size_t count = static_cast<size_t>(d.width) * d.height;
  const size_t step = d.bitsPerPixel / 8;
  if (count * step > d.dataSize) return 0;
  // The new image has its own block, so the source pixels must survive in a copy. The same copy
  // restores the texture if the smaller block cannot be allocated.
  CTexture copy(*this);
  if (copy.m_description == nullptr) return 0;
  Description n = d;
  n.format = format;
  n.type = type;
  n.bitsPerPixel = 16;
  n.internalFormat = format;
  n.dataSize = static_cast<uint32_t>(2 * count);
  Destroy();
  if (!CreateTexture(n, nullptr, 0)) {
    *this = copy;
    return 0;
  }
  // A 24-bit pixel has no fourth byte; p[3] would be the next pixel's first byte. The flag tells
  // pack to use full alpha instead.
  const bool opaque = d.bitsPerPixel == 24;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t v = pack(copy.m_pixels + i * step, opaque);
    // Words are stored low byte first: 0x4321 becomes 21 43.
    m_pixels[2 * i] = static_cast<uint8_t>(v);
    m_pixels[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  return 1;
}

// Keeps the top four bits of each byte: { 0x10, 0x20, 0x30, 0x40 } packs to 0x4321.
int CTexture::ToA4R4G4B4() {
  return To16(kGL_RGBA, kTexType_A4R4G4B4, [](const uint8_t* p, bool opaque) {
    const unsigned a = opaque ? 0xF : p[3] >> 4;
    return static_cast<uint16_t>(a << 12 | (p[2] >> 4) << 8 | (p[1] >> 4) << 4 | (p[0] >> 4));
  });
}

// Same bits with alpha at the bottom: { 0x10, 0x20, 0x30, 0x40 } packs to 0x3214.
int CTexture::ToR4G4B4A4() {
  return To16(kGL_RGBA, kGL_UNSIGNED_SHORT_4_4_4_4, [](const uint8_t* p, bool opaque) {
    const unsigned a = opaque ? 0xF : p[3] >> 4;
    return static_cast<uint16_t>((p[2] >> 4) << 12 | (p[1] >> 4) << 8 | (p[0] >> 4) << 4 | a);
  });
}

// One alpha bit remains, set for a nonzero alpha byte, however small. { 0x08, 0x10, 0x18, 0 }
// packs to 0x1882.
int CTexture::ToR5G5B5A1() {
  return To16(kGL_RGBA, kGL_UNSIGNED_SHORT_5_5_5_1, [](const uint8_t* p, bool opaque) {
    const unsigned a = opaque || p[3] != 0 ? 1 : 0;
    return static_cast<uint16_t>((p[2] >> 3) << 11 | (p[1] >> 3) << 6 | (p[0] >> 3) << 1 | a);
  });
}

// With alpha 1, { 0x08, 0x10, 0x18, 1 } packs to 0x8C41.
int CTexture::ToA1R5G5B5() {
  return To16(kGL_RGBA, kTexType_A1R5G5B5, [](const uint8_t* p, bool opaque) {
    const unsigned a = opaque || p[3] != 0 ? 1 : 0;
    return static_cast<uint16_t>(a << 15 | (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3));
  });
}

// Alpha is dropped and green keeps six bits: { 0x08, 0x10, 0x18 } packs to 0x1881.
int CTexture::ToR5G6B5() {
  return To16(kGL_RGB, kGL_UNSIGNED_SHORT_5_6_5, [](const uint8_t* p, bool) {
    return static_cast<uint16_t>((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3));
  });
}

// TGA images.

void CTarga::ReadHeader(const uint8_t* b, Header& h) {
  h.idLength = b[0];
  h.colorMapType = b[1];
  h.imageType = b[2];
  memcpy(h.colorMapSpec, b + 3, 5);
  // The 16-bit fields are assembled from bytes, low byte first, so neither struct padding nor
  // machine byte order matters: 40 01 reads as 320.
  h.xOrigin = static_cast<uint16_t>(b[8] | b[9] << 8);
  h.yOrigin = static_cast<uint16_t>(b[10] | b[11] << 8);
  h.width = static_cast<uint16_t>(b[12] | b[13] << 8);
  h.height = static_cast<uint16_t>(b[14] | b[15] << 8);
  h.pixelDepth = b[16];
  h.descriptor = b[17];
}

void CTarga::WriteHeader(const Header& h, uint8_t* b) {
  b[0] = h.idLength;
  b[1] = h.colorMapType;
  b[2] = h.imageType;
  memcpy(b + 3, h.colorMapSpec, 5);
  const uint16_t words[4] = {h.xOrigin, h.yOrigin, h.width, h.height};
  for (int i = 0; i < 4; ++i) {
    b[8 + 2 * i] = static_cast<uint8_t>(words[i]);
    b[9 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
  }
  b[16] = h.pixelDepth;
  b[17] = h.descriptor;
}

// Relies on its callers for two things: DescribedDepth has accepted the header, as other depths
// would fall into the wrong branch, and the image size has been bounded, as dataSize is computed
// in 32 bits.
void CTarga::AssignDescription(Description& d, const Header& h) {
  const uint32_t bytes = h.pixelDepth / 8u;
  if (h.imageType == 2 || h.imageType == 10) {
    if (bytes == 2) {
      d.format = kGL_RGB;
      d.type = kGL_UNSIGNED_SHORT_5_6_5;
      d.bitsPerPixel = 16;
    } else if (bytes == 3) {
      d.format = kGL_RGB;
      d.type = kGL_UNSIGNED_BYTE;
      d.bitsPerPixel = 24;
    } else {
      d.format = kGL_RGBA;
      d.type = kGL_UNSIGNED_BYTE;
      d.bitsPerPixel = 32;
    }
  } else if (h.imageType == 3 || h.imageType == 11) {
    // 16-bit grey pixels are a grey byte and an alpha byte.
    d.format = bytes == 2 ? kGL_LUMINANCE_ALPHA : kGL_LUMINANCE;
    d.type = kGL_UNSIGNED_BYTE;
    d.bitsPerPixel = 8 * bytes;
  }
  d.internalFormat = d.format;
  d.width = h.width;
  d.height = h.height;
  d.dataSize = static_cast<uint32_t>(h.width) * h.height * bytes;
}

CTarga::~CTarga() { CTarga::Destroy(); }

// The description is freed and its flag cleared before the base version runs; otherwise that would
// free it again.
void CTarga::Destroy() {
  if (m_descriptionOwned) np_free(m_description);
  m_description = nullptr;
  m_descriptionOwned = 0;
  CTexture::Destroy();
  m_blockSize = 0;
}

// Only exact depths pass. A 15-bit pixel, for instance, would count as 15 / 8 = 1 byte in the size
// computations.
bool CTarga::DescribedDepth(const Header& h) {
  if (h.imageType == 2 || h.imageType == 10)
    return h.pixelDepth == 16 || h.pixelDepth == 24 || h.pixelDepth == 32;
  if (h.imageType == 3 || h.imageType == 11) return h.pixelDepth == 8 || h.pixelDepth == 16;
  return false;
}

// Lays out the block as header, zero fill up to kPixelOffset, then pixels, with the description
// allocated apart. Like CreateTexture it does not free an earlier image. Null pixels give a zeroed
// image, pitch 0 a single run.
int CTarga::CreateTarga(const Header& h, const void* pixels, uint32_t sourcePitch) {
  if (!DescribedDepth(h)) return 0;
  const uint32_t bytes = h.pixelDepth / 8u;
  const uint64_t area = static_cast<uint64_t>(h.width) * h.height * bytes;
  if (area > kMaxDataSize) return 0;
  m_blockSize = static_cast<uint32_t>(area) + kPixelOffset;
  m_block = static_cast<uint8_t*>(np_malloc(static_cast<int>(m_blockSize)));
  m_description = static_cast<Description*>(np_malloc(kDescriptionSize));
  m_descriptionOwned = 1;
  if (m_block == nullptr || m_description == nullptr) {
    Destroy();
    return 0;
  }
  memset(m_block, 0, kPixelOffset);
  WriteHeader(h, m_block);
  m_pixels = m_block + kPixelOffset;
  const size_t row = static_cast<size_t>(h.width) * bytes;
  if (pixels == nullptr) {
    memset(m_pixels, 0, area);
  } else if (sourcePitch != 0) {
    for (uint32_t y = 0; y < h.height; ++y)
      memcpy(m_pixels + y * row,
             static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * sourcePitch, row);
  } else {
    memcpy(m_pixels, pixels, area);
  }
  memset(m_description, 0, kDescriptionSize);
  AssignDescription(*m_description, h);
  return 1;
}

int CTarga::Load(const Header& header, const void* pixels, uint32_t sourcePitch) {
  Destroy();
  return CreateTarga(header, pixels, sourcePitch);
}

int CTarga::Load(CInputStream& stream, uint32_t) {
  Destroy();
  if (stream.Available() == 0) return 0;
  uint8_t bytes[kHeaderSize];
  stream.Read(bytes, kHeaderSize);
  Header h;
  ReadHeader(bytes, h);
  if (stream.m_bError || h.pixelDepth < 16 || h.colorMapType != 0) return 0;
  // Run-length files (10, 11) would be left without pixels: refused.
  if (h.imageType != 2 && h.imageType != 3) return 0;
  if (!DescribedDepth(h)) return 0;
  // The pixels follow the image ID, which is not kept: a saved copy has none.
  stream.Skip(h.idLength);
  if (stream.m_bError) return 0;
  // Cleared before CreateTarga, which writes this header into the block that Save later copies to
  // the file.
  h.idLength = 0;
  const uint64_t area = static_cast<uint64_t>(h.width) * h.height * (h.pixelDepth / 8u);
  // The file must hold every pixel it promises.
  if (area == 0 || area > kMaxDataSize || area > stream.Available()) return 0;
  if (!CreateTarga(h, nullptr, 0)) return 0;
  stream.Read(m_pixels, static_cast<uint32_t>(area));
  if (stream.m_bError) {
    Destroy();
    return 0;
  }
  return 1;
}

int CTarga::Save(const wchar_t* path) const {
  if (m_block == nullptr) return 0;
  // The fill between the header and kPixelOffset stays out of the file, so the pixels follow the
  // header directly.
  return WriteFile(path, m_block, kHeaderSize, m_pixels, m_blockSize - kPixelOffset);
}

CTarga& CTarga::operator=(const CTarga& other) {
  if (this == &other) return *this;
  Destroy();
  if (other.m_block == nullptr || other.m_description == nullptr) return *this;
  m_block = static_cast<uint8_t*>(np_malloc(static_cast<int>(other.m_blockSize)));
  m_description = static_cast<Description*>(np_malloc(kDescriptionSize));
  m_descriptionOwned = 1;
  if (m_block == nullptr || m_description == nullptr) {
    Destroy();
    return *this;
  }
  // One copy moves header, fill and pixels together, and m_pixels is then set into the new block
  // rather than taken from the other image.
  memcpy(m_block, other.m_block, other.m_blockSize);
  memcpy(m_description, other.m_description, kDescriptionSize);
  m_blockSize = other.m_blockSize;
  m_pixels = m_block + kPixelOffset;
  return *this;
}

// Index and vertex pool.

CIndexVertexPool::~CIndexVertexPool() {
  if (m_owned) np_free(m_begin);
}

// The new block is obtained before the old one is released. A capacity of 0 or less, or a failed
// allocation, therefore leaves the pool as it was.
void CIndexVertexPool::ResizeInternal(int capacity) {
  uint8_t* block = capacity > 0 ? static_cast<uint8_t*>(np_malloc(capacity)) : nullptr;
  if (block == nullptr) return;
  const int used = m_begin != nullptr ? static_cast<int>(m_writePosition - m_begin) : 0;
  // Shrinking cuts off the used bytes beyond the new capacity.
  const int kept = used < capacity ? used : capacity;
  if (kept > 0) memcpy(block, m_begin, static_cast<size_t>(kept));
  if (m_owned) np_free(m_begin);
  m_begin = block;
  // When the kept bytes fill the block, the write position goes to the start of the last element
  // instead of the end: capacity 64 with 4-byte elements gives offset 60.
  m_writePosition = kept == capacity ? block + capacity - m_elementSize : block + kept;
  m_capacity = capacity;
  m_owned = 1;
}
