// A palette of 32-bit colours (0xAARRGGBB), loaded from a PNG palette chunk
// (PLTE, optionally followed by tRNS) or from raw little-endian entries.
#ifndef VAYLO_COLOR_PALETTE_H
#define VAYLO_COLOR_PALETTE_H

#include <stdint.h>

#include "CClass.h"
#include "ColorFormat.h"

class CInputStream;

class Color_Palette : public CClass {
 public:
  static constexpr uint32_t kClassId = 0xA6EFB9A2;
  static constexpr uint32_t kMimePNGChunk = 0x40546F85;
  static constexpr uint32_t kMimeRaw = 0x40547DA2;
  static constexpr uint32_t kMaxPNGEntries = 256;

  Color_Palette() : CClass(kClassId) {}
  ~Color_Palette() override { Destroy(); }

  // Replaces the palette by the one in stream: 1, or 0 with the palette
  // empty (stream error, wrong chunk, bad length, no memory, unknown key).
  // The PNG form switches the stream to big-endian reads.
  int Load(CInputStream& stream, unsigned int mimeKey);
  void Destroy();

  ColorFormat m_format = ColorFormat_Unknown;  // a8r8g8b8 once loaded
  uint32_t m_count = 0;
  uint32_t* m_pEntries = nullptr;  // owned, m_count entries

 private:
  Color_Palette(const Color_Palette&) = delete;
  Color_Palette& operator=(const Color_Palette&) = delete;

  int LoadPNGChunks(CInputStream& stream);
  int LoadRaw(CInputStream& stream);
  bool Allocate(uint32_t count);
};

#endif  // VAYLO_COLOR_PALETTE_H
