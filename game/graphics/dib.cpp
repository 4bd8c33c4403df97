// BMP images and their iterator.
#include "CDIB.h"

#include <string.h>

#include "CInputStream.h"
#include "np_mem.h"

// Each stored row is padded to a whole number of 32-bit words, so 31 is added before the shift to
// round the bit count up. A 24-bit row of 5 pixels is 120 bits: (120 + 31) >> 5 gives 4 words, or
// 16 bytes.
int CDIB::StoredRowBytes(const BMPV3Info& info) {
  return static_cast<int>(((static_cast<int64_t>(info.bitsPerPixel) * info.width + 31) >> 5) * 4);
}

// Returns 1 only for files the rest of the class can address; a 0 may leave info partly filled. On
// success the stream stands 54 bytes past its start, right after the fixed header fields, and Load
// counts its skips from there.
int CDIB::ParseBMPV3Info(CInputStream& stream, BMPV3Info& info) {
  memset(&info, 0, sizeof info);
  if (stream.Available() == 0) return 0;
  info.signature[0] = stream.ReadUInt8();
  info.signature[1] = stream.ReadUInt8();
  if (info.signature[0] != 'B' || info.signature[1] != 'M') return 0;
  info.fileSize = stream.ReadUInt32();
  stream.Skip(4);
  info.pixelOffset = stream.ReadUInt32();
  info.headerSize = stream.ReadUInt32();
  info.width = stream.ReadInt32();
  info.height = stream.ReadInt32();
  info.planes = stream.ReadUInt16();
  info.bitsPerPixel = stream.ReadUInt16();
  info.compression = stream.ReadUInt32();
  info.imageSize = stream.ReadUInt32();
  info.xPixelsPerMetre = stream.ReadInt32();
  info.yPixelsPerMetre = stream.ReadInt32();
  info.colorsUsed = stream.ReadUInt32();
  info.colorsImportant = stream.ReadUInt32();
  if (stream.m_bError || info.fileSize == 0) return 0;
  // Larger headers put the palette further on; it is still found.
  if (info.headerSize < kInfoHeaderSize || info.headerSize > 0x10000) return 0;
  // Counted from the start of the file. The cap on headerSize above keeps this sum from wrapping.
  info.paletteOffset = info.headerSize + kFileHeaderSize;
  // Top-down (negative height) files and sizes beyond the pixel buffers'
  // 16-bit fields are not read.
  if (info.width <= 0 || info.height <= 0 || info.width > kMaxDimension ||
      info.height > kMaxDimension)
    return 0;
  const uint32_t bits = info.bitsPerPixel;
  // 16- and 32-bit files (bit masks or not) would be misread as palette or
  // 24-bit images; compressed rows would be taken for raw ones.
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24) return 0;
  if (info.compression != 0) return 0;
  if (bits <= 8) {
    // A zero colour count means a full palette: a 4-bit file then gets 16 entries, 64 bytes, while
    // one that lists 10 colours gets 40 bytes. For 24-bit files paletteSize stays at the zero set
    // by the memset.
    const uint32_t entries = 1u << bits;
    if (info.colorsUsed > entries) return 0;
    info.paletteSize = (info.colorsUsed != 0 ? info.colorsUsed : entries) * 4;
  }
  // The pixels follow the palette.
  if (info.pixelOffset < info.paletteOffset + info.paletteSize) return 0;
  return 1;
}

// Wraps the caller's memory without copying: palette and pixel pointers lead into data, which must
// outlive this object. With Owned, Destroy passes data to np_free. A rejected file returns before
// management and data are recorded.
CDIB::CDIB(uint8_t* data, uint32_t length, MemoryManagement management) : CClass(kClassId) {
  if (data == nullptr) return;
  CArrayInputStream in;
  if (!in.Open(data, length) || !ParseBMPV3Info(in, m_info)) {
    memset(&m_info, 0, sizeof m_info);
    return;
  }
  const int rowBytes = StoredRowBytes(m_info);
  const uint64_t need =
      static_cast<uint64_t>(m_info.pixelOffset) + static_cast<uint64_t>(rowBytes) * m_info.height;
  if (need > length) {
    memset(&m_info, 0, sizeof m_info);
    return;
  }
  m_management = management;
  m_supplied = data;
  m_pitch = -rowBytes;
  m_paletteSize = m_info.paletteSize;
  m_palette =
      m_paletteSize != 0 ? reinterpret_cast<uint32_t*>(data + m_info.paletteOffset) : nullptr;
  // Rows are stored bottom-up, so the origin is the last stored row and the pitch is negative.
  // With height 3 and 16-byte rows, the origin lies 32 bytes into the pixels and y = 2 steps back
  // to byte 0.
  m_origin = data + m_info.pixelOffset + static_cast<size_t>(m_info.height - 1) * rowBytes;
}

CDIB::~CDIB() { Destroy(); }

void CDIB::Destroy() {
  if (m_management == Owned) {
    // A supplied block contains the palette and the pixels, so it is freed once as a whole; Load
    // allocates the two separately.
    if (m_supplied != nullptr) {
      np_free(m_supplied);
    } else {
      np_free(m_palette);
      np_free(m_pixelBlock);
    }
  }
  m_supplied = nullptr;
  m_pixelBlock = nullptr;
  m_management = NotOwned;
  m_pitch = 0;
  m_palette = nullptr;
  m_paletteSize = 0;
  m_origin = nullptr;
}

// Copies the image out of the stream into blocks of its own. The previous image is dropped first,
// so a failed load leaves no pixels behind.
int CDIB::Load(CInputStream& stream, uint32_t) {
  Destroy();
  if (stream.Available() == 0) return 0;
  // Set before anything is allocated, so that Destroy on a later failure path frees a palette
  // already obtained.
  m_management = Owned;
  if (!ParseBMPV3Info(stream, m_info)) {
    Destroy();
    return 0;
  }
  const int rowBytes = StoredRowBytes(m_info);
  const uint64_t pixelBytes = static_cast<uint64_t>(rowBytes) * m_info.height;
  // Header bytes beyond those already parsed; a 108-byte header leaves 68 to skip before the
  // palette.
  const uint32_t afterHeader = m_info.paletteOffset - kFileHeaderSize - kInfoHeaderSize;
  // Cannot go below zero, because the parser rejects pixels that start before the palette's end.
  const uint64_t gap = m_info.pixelOffset - m_info.paletteOffset - m_info.paletteSize;
  // Everything promised must be in the stream before anything is allocated.
  if (static_cast<uint64_t>(afterHeader) + m_info.paletteSize + gap + pixelBytes >
      stream.Available()) {
    Destroy();
    return 0;
  }
  m_pitch = -rowBytes;
  stream.Skip(afterHeader);
  if (m_info.paletteSize != 0) {
    // Room for every index the depth can name.
    const uint32_t entries = m_info.bitsPerPixel <= 8 ? (1u << m_info.bitsPerPixel) : 0;
    const uint32_t bytes = entries * 4 > m_info.paletteSize ? entries * 4 : m_info.paletteSize;
    m_palette = static_cast<uint32_t*>(np_malloc(static_cast<int>(bytes)));
    if (m_palette == nullptr) {
      Destroy();
      return 0;
    }
    // An 8-bit file listing 10 colours gets 1024 zeroed bytes, of which 40 are read. m_paletteSize
    // stays 40, so Color still knows which entries the file supplied.
    memset(m_palette, 0, bytes);
    m_paletteSize = m_info.paletteSize;
    stream.Read(m_palette, m_paletteSize);
  }
  stream.Skip(static_cast<uint32_t>(gap));
  m_pixelBlock = static_cast<uint8_t*>(np_malloc(static_cast<int>(pixelBytes)));
  if (m_pixelBlock == nullptr) {
    Destroy();
    return 0;
  }
  stream.Read(m_pixelBlock, static_cast<uint32_t>(pixelBytes));
  if (stream.m_bError) {
    Destroy();
    return 0;
  }
  m_origin = m_pixelBlock + static_cast<size_t>(m_info.height - 1) * rowBytes;
  return 1;
}

// Nothing is range-checked: y counts from the top row, and the caller keeps both coordinates
// inside the image. The iterator points into the pixels and is invalid once they are released.
CDIB::Iterator CDIB::NewIterator(int x, int y) const {
  return Iterator{this, m_origin + static_cast<ptrdiff_t>(y) * m_pitch, x, y};
}

int CDIB::Iterator::PaletteIndex() const {
  if (image->m_palette == nullptr) return -1;
  if (image->m_info.bitsPerPixel == 8) return row[x];
  // The high nibble is the left pixel: byte 0x3A gives 3 for even x and 10 for odd x.
  if (image->m_info.bitsPerPixel == 4) return (x & 1) == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
  return -1;
}

uint32_t CDIB::Iterator::Color() const {
  if (image->m_palette != nullptr) {
    const int index = PaletteIndex();
    // Files that list fewer colours than their indexes reach.
    if (index < 0 || static_cast<uint32_t>(index) * 4 >= image->m_paletteSize) return 0;
    uint32_t entry;
    // Copied bytewise because a palette inside a supplied file may not be 4-byte aligned; after a
    // 40-byte header it starts at offset 54.
    memcpy(&entry, reinterpret_cast<const uint8_t*>(image->m_palette) + index * 4, 4);
    return entry;
  }
  if (image->m_info.bitsPerPixel == 24) {
    const uint8_t* p = row + 3 * x;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16;
  }
  return 0;
}

void CDIB::Iterator::PaletteIndexesInto(uint8_t* out, int count) const {
  if (image->m_palette == nullptr) {
    memset(out, 255, static_cast<size_t>(count));
    return;
  }
  if (image->m_info.bitsPerPixel == 8) {
    memcpy(out, row + x, static_cast<size_t>(count));
  } else if (image->m_info.bitsPerPixel == 4) {
    for (int i = 0; i < count; ++i) {
      // Parity is taken from the absolute column, so a run may begin on the right half of a byte.
      const int px = x + i;
      out[i] = static_cast<uint8_t>((px & 1) == 0 ? row[px / 2] >> 4 : row[px / 2] & 15);
    }
  }
}

void CDIB::Iterator::PaletteIndexesIntoTranspose(uint8_t* out, int count) const {
  if (image->m_palette == nullptr) {
    memset(out, 255, static_cast<size_t>(count));
    return;
  }
  // Works on a copy that steps one row per output byte, so a column lands in consecutive bytes and
  // this iterator does not move.
  Iterator it = *this;
  for (int i = 0; i < count; ++i) {
    const int index = it.PaletteIndex();
    // An index of -1 becomes 255, the same value that fills the output when there is no palette.
    out[i] = static_cast<uint8_t>(index);
    it.row += image->m_pitch;
  }
}
