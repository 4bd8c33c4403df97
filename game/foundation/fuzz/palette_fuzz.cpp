// libFuzzer entry over the palette loader: the first byte picks the PNG
// chunk form or the raw form, the rest is the stream.
#include <stddef.h>
#include <stdint.h>

#include "CInputStream.h"
#include "Color_Palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0xFFFFFFu) return 0;
  CArrayInputStream stream;
  stream.Open(data + 1, static_cast<uint32_t>(size - 1));
  Color_Palette palette;
  const unsigned int mime = (data[0] & 1) ? Color_Palette::kMimeRaw : Color_Palette::kMimePNGChunk;
  if (palette.Load(stream, mime)) {
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; i < palette.m_count; ++i) sum = sum + palette.m_pEntries[i];
  }
  return 0;
}
