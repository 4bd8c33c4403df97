// The audio that the plug-in hands its synthesis callback, kept as 16-bit samples: the one
// callback of the programs that speak through the plug-in (tests, voice tools, the demo). The
// samples go to the `Collected` whose address was synthesizeText's user data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tts/tts_engine.h"

namespace znt::pcm {

struct Collected {
  std::vector<short> samples;
  int doneCalls = 0;     // calls with the status done
  size_t haltAfter = 0;  // once more samples than this are kept, the callback halts (0: never)
};

// The synthesis callback for `init`; a call whose user data is null keeps nothing.
inline android::tts_callback_status Collect(void*& userdata, uint32_t, android::tts_audio_format,
                                            int, int8_t*& buffer, size_t& bytes,
                                            android::tts_synth_status status) {
  auto* collected = static_cast<Collected*>(userdata);
  if (collected == nullptr) return android::TTS_CALLBACK_CONTINUE;
  if (status == android::TTS_SYNTH_DONE) ++collected->doneCalls;
  if (buffer != nullptr && bytes >= 2) {
    const short* s = reinterpret_cast<const short*>(buffer);
    collected->samples.insert(collected->samples.end(), s, s + bytes / 2);
  }
  return collected->haltAfter != 0 && collected->samples.size() > collected->haltAfter
             ? android::TTS_CALLBACK_HALT
             : android::TTS_CALLBACK_CONTINUE;
}

}  // namespace znt::pcm
