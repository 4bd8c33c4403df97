// Shared part of the plug-in fuzz targets: the small test voices of every language the plug-in
// speaks, written once onto the memory card of a private TTSZNT_ROOT (set before the engine first
// reads it): Korean (its language files and every label variant), US English and the US English
// dictionary voice, Mandarin and Spanish. The engine object the speech service would hold, with a
// callback that counts the audio.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "arbiter.h"
#include "chinese_voice.h"
#include "english_voice.h"
#include "korean_voice.h"
#include "spanish_voice.h"
#include "synthetic_voice.h"
#include "tts/tts_engine.h"
#include "znt_engine.h"
#include "kq/fuzz_dir.h"

namespace ttsfuzz {

struct Voice {
  const char* language;
  const char* country;
  const char* variant;
};
// The voices of the four languages, and the dictionary voice.
inline constexpr Voice kVoices[] = {{"kor", "KOR", "f01"},
                                    {"eng", "USA", "f01"},
                                    {"zho", "CHN", "f01"},
                                    {"spa", "ESP", "f01"},
                                    {"eng", "USA", "d01"}};
inline constexpr int kVoiceCount = 5;

// The private root; aborts when a voice cannot be written.
inline const std::string& Root() {
  static const std::string root = [] {
    const std::string& r = kq::fuzz::WorkDir("ttsznt_plugin_fuzz");
    setenv("TTSZNT_ROOT", r.c_str(), 1);
    const std::string card = znt::synthetic::CardFolder(r);
    bool ok =
        korean::voice::WriteAll(card) && znt::english::WriteEnglishVoice(card) &&
        znt::english::WriteEnglishVoice(card, "znt_en_US_dict_f01", ZNT_LANG_US_ENGLISH_DICT) &&
        zh::voice::WriteChineseVoice(card) && znt::spanish_voice::WriteSpanishVoice(card);
    if (!ok) abort();
    return r;
  }();
  return root;
}

// Where the plug-in reads the settings application's file.
inline std::string SettingsPath() {
  return Root() + "/data/data/com.vantrel.ZNT/shared_prefs/EngineSettings.xml";
}

}  // namespace ttsfuzz
