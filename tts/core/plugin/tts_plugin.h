// The TTS plug-in's global state and supporting functions. All plug-in state is global: one
// engine per process; the object getTtsEngine returns holds nothing but its method table.
#pragma once

#include <stdint.h>

#include <atomic>

#include "kq/export.h"
#include "output_compressor.h"
#include "tts/tts_engine.h"

namespace android {

enum {
  kLanguageCount = 5,  // kor, eng, zho, spa, deu
  kVariantCount = 5,   // f01, f02, m01, m02, d01
  kVoiceFileSets = 9,
  kFrameSamples = 80,
  kFrameBytes = kFrameSamples * 2,
  kSampleRate = 16000,
};

struct LanguageSelection {
  int rate;                        // "rate" property, 20..500
  int pitch;                       // "pitch" property, 50..200
  int currentLanguage;             // index into the language tables, -1 = none
  int currentVariant;              // index into g_szSupportedVariants (0-4), or a settings digit
  uint8_t folder[kVoiceFileSets];  // per voice file set: 0 memory card, 1 system folder
  int loadedLanguage;              // pair the engine was last initialised for
  int loadedVariant;
};

struct EngineSettings {
  std::atomic<int> stop;  // set by stop() from any thread and by a halting callback
  int voiceEffect;
  int koreanVariant;
  int usEnglishVariant;
  int chineseVariant;
  int spanishGermanVariant;  // shared by Spanish and German
  synthDoneCB_t* callback;
  VantrelCompState compressor;
  float spectrum;
};

extern LanguageSelection g_languageSelection;
extern EngineSettings g_engineSettings;

// 1 when every file of the voice file set opens (on the card, or else in the system folder).
KQ_EXPORT int CheckLanguageFiles(int set);
// Reads the companion application's settings file; 0, or -1 when it cannot be opened.
KQ_EXPORT int GetEngineSettings();
// 1 when the text is a control command (applied), else 0.
KQ_EXPORT int SetZNTControlParameters(const char* text);
// Fades a frame out in place; returns 0.
KQ_EXPORT int ProcessFadeOut(short* samples, int count);

// The language switch of the "language" property; 0 or -1.
int checkForLocale(const char* locale);

// Back to the state at library load (tests).
void ResetPluginState();

}  // namespace android
