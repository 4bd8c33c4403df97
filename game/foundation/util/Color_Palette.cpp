// Palettes from PNG palette chunks and from raw entries.
#include "Color_Palette.h"

#include "CInputStream.h"
#include "CPNG.h"

void Color_Palette::Destroy() {
  np_free(m_pEntries);
  m_pEntries = nullptr;
  m_format = ColorFormat_Unknown;
  m_count = 0;
}

bool Color_Palette::Allocate(uint32_t count) {
  if (count == 0 || count > 0x1FFFFFFFu) return false;
  m_pEntries = static_cast<uint32_t*>(np_malloc(static_cast<int>(count * 4)));
  if (m_pEntries == nullptr) return false;
  m_count = count;
  return true;
}

int Color_Palette::Load(CInputStream& stream, unsigned int mimeKey) {
  Destroy();
  int ok = 0;
  if (mimeKey == kMimePNGChunk)
    ok = LoadPNGChunks(stream);
  else if (mimeKey == kMimeRaw)
    ok = LoadRaw(stream);
  if (!ok) {
    Destroy();
    return 0;
  }
  m_format = ColorFormat_A8R8G8B8;
  return 1;
}

int Color_Palette::LoadPNGChunks(CInputStream& stream) {
  stream.m_bBigEndian = 1;
  CPNG::PNGV12ChunkHeader header;
  CPNG::PNGV12ChunkFooter footer;
  if (!CPNG::ParsePNGV12ChunkHeader(stream, header)) return 0;
  if (header.type != CPNG::kChunkPLTE || header.length % 3 != 0) return 0;
  // At most 256 entries, and only as many as the stream holds.
  if (header.length / 3 > kMaxPNGEntries || header.length > stream.Available()) return 0;
  if (!Allocate(header.length / 3)) return 0;
  for (uint32_t i = 0; i < m_count; ++i) {
    uint8_t rgb[3];
    stream.Read(rgb, 3);
    m_pEntries[i] =
        static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
  }
  if (!CPNG::ParsePNGV12ChunkFooter(stream, footer)) return 0;

  uint32_t alphas = 0;  // entries below this got their alpha from tRNS
  if (stream.Available() != 0) {
    if (!CPNG::ParsePNGV12ChunkHeader(stream, header) || header.type != CPNG::kChunktRNS) return 0;
    alphas = header.length < m_count ? header.length : m_count;
    for (uint32_t i = 0; i < alphas; ++i)
      m_pEntries[i] |= static_cast<uint32_t>(stream.ReadUInt8()) << 24;
    // Alpha bytes beyond the palette are skipped so the footer is read
    // where it lies.
    stream.Skip(header.length - alphas);
    CPNG::ParsePNGV12ChunkFooter(stream, footer);
  }
  for (uint32_t i = alphas; i < m_count; ++i) m_pEntries[i] |= 0xFF000000u;
  return stream.m_bError ? 0 : 1;
}

int Color_Palette::LoadRaw(CInputStream& stream) {
  const uint32_t available = stream.Available();
  if (!Allocate(available / 4)) return 0;
  // Whole entries only; a trailing part entry is passed over.
  for (uint32_t i = 0; i < m_count; ++i) {
    uint8_t bytes[4];
    stream.Read(bytes, 4);
    const uint32_t rgb =
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[0];
    m_pEntries[i] = 0xFF000000u | rgb;
  }
  stream.Skip(available % 4);
  return stream.m_bError ? 0 : 1;
}
