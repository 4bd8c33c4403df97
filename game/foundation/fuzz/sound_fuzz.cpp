// libFuzzer entry over the sound loaders: the first byte picks WAV, IMA ADPCM
// or Ogg Vorbis, the rest is the pack entry CMedia::Load decodes.
#include <stddef.h>
#include <stdint.h>

#include "CMedia.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7FFFFFFF) return 0;
  static const uint32_t kKinds[3] = {kMimeWav, kMimeAdpcm, kMimeOggVorbis};
  CMedia media;
  CArrayInputStream in;
  in.Open(data + 1, static_cast<uint32_t>(size - 1));
  if (media.Load(in, kKinds[data[0] % 3])) {
    // Touch every decoded byte so a short buffer shows up under ASan.
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < media.m_nSize; ++i) sum = static_cast<uint8_t>(sum + media.m_pData[i]);
  }
  return 0;
}
