// The TTS plug-in: the engine object the platform's speech service drives. It turns the
// service's calls into engine-interface calls, finds the voice files, reads the companion
// application's settings, applies voice effects and runs the synthesis loop frame by frame.
#include "tts_plugin.h"

#include <android/log.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "arbiter.h"
#include "linguistic_analysis.h"
#include "voice_root.h"
#include "znt_engine.h"
#include "kq/user_file.h"

namespace android {

namespace {

// Carries a platform text-to-speech request from language choice to finished audio frames. A
// language choice becomes a voice file set, a check of its files records the folder they were
// found in, and the engine is then pointed at that folder and initialised. Rate, pitch and effect
// values are only stored when they arrive; synthesis applies them when the next text starts. The
// engine object and the free functions share two global structures, one for the selection and one
// for settings, callback and stop flag. init must store the callback before a text can be spoken,
// and stop may interrupt the loop between frames.
#define LOGE(...) __android_log_print(ANDROID_LOG_ERROR, kLogTag, __VA_ARGS__)

// The language tables and the Language enum are parallel: index 1 is "eng", "USA", "en-US" and
// kUSEnglish alike. A new language must take the same position in each of them and in
// kEngineLanguage and kFirstSet.
const char* const g_szSupportedLanguagesIso3[kLanguageCount] = {"kor", "eng", "zho", "spa", "deu"};
const char* const g_szSupportedCountriesIso3[kLanguageCount] = {"KOR", "USA", "CHN", "ESP", "DEU"};
const char* const g_szSupportedLanguages[kLanguageCount] = {"ko-KR", "en-US", "zh-CN", "es-ES",
                                                            "de-DE"};
// The order must match the Variant enum, because the index found here is compared with its values
// and is also what currentVariant stores.
const char* const g_szSupportedVariants[kVariantCount] = {"f01", "f02", "m01", "m02", "d01"};
const char* const g_szSupportedProperties[] = {"language", "rate", "pitch"};

enum Language { kKorean = 0, kUSEnglish = 1, kChinese = 2, kSpanish = 3, kGerman = 4 };
enum Variant { kF01 = 0, kF02 = 1, kM01 = 2, kM02 = 3, kD01 = 4 };

const uint32_t kEngineLanguage[kLanguageCount] = {
    ZNT_LANG_KOREAN, ZNT_LANG_US_ENGLISH, ZNT_LANG_CHINESE, ZNT_LANG_SPANISH, ZNT_LANG_GERMAN};
// The set used when no other variant applies.
const int kFirstSet[kLanguageCount] = {0, 4, 6, 7, 8};

// Voice file sets: one prefix with four suffixes, then the language files.
struct VoiceFileSet {
  // Start of the file name; folder, prefix and suffix are joined directly, as in "znt_ko_KR_f01"
  // followed by ".am".
  const char* voice;
  const char* voiceSuffixes[4];
  // Null when the set has no separate language files, as for the US English, Spanish and German
  // sets.
  const char* language;
  // Unfilled slots are null and are skipped: the Chinese set names two suffixes, the Korean sets
  // four.
  const char* languageSuffixes[4];
};

// The position in this table is the set number used by kFirstSet, by the folder flags and by
// setLanguage: 0 to 3 Korean, 4 and 5 US English, 6 Chinese, 7 Spanish, 8 German. The ".am" suffix
// must stay first in each row, since CheckLanguageFiles probes entry 0 to choose the folder.
const VoiceFileSet kVoiceFileTable[kVoiceFileSets] = {
    {"znt_ko_KR_f01",
     {".am", ".cfg", ".dt", ".qs"},
     "znt_ko_KR",
     {".pb", ".pbi", ".cart", ".symbol"}},
    {"znt_ko_KR_f02",
     {".am", ".cfg", ".dt", ".qs"},
     "znt_ko_KR",
     {".pb", ".pbi", ".cart", ".symbol"}},
    {"znt_ko_KR_m01",
     {".am", ".cfg", ".dt", ".qs"},
     "znt_ko_KR",
     {".pb", ".pbi", ".cart", ".symbol"}},
    {"znt_ko_KR_m02",
     {".am", ".cfg", ".dt", ".qs"},
     "znt_ko_KR",
     {".pb", ".pbi", ".cart", ".symbol"}},
    {"znt_en_US_f01", {".am", ".cfg", ".dt", ".qs"}, nullptr, {}},
    {"znt_en_US_dict_f01", {".am", ".cfg", ".dt", ".qs"}, nullptr, {}},
    {"znt_zh_CN_f01", {".am", ".cfg", ".dt", ".qs"}, "znt_zh_CN", {".pb", ".cart"}},
    {"znt_es_ES_f01", {".am", ".dt", ".qs", ".cfg"}, nullptr, {}},
    {"znt_de_DE_f01", {".am", ".dt", ".qs", ".cfg"}, nullptr, {}},
};

// Settings file keys, in the order they are tried.
struct SettingKey {
  const char* key;
  // A pointer to member lets one loop store the value of whichever key matched.
  int EngineSettings::*field;
  // Used as the format of a log call with one int argument, so it must hold exactly one %d.
  const char* logFormat;
};
// Spanish and German write the same field, so when a file holds both keys the later line decides.
const SettingKey kSettingKeys[] = {
    {"ZNT Voice Effects", &EngineSettings::voiceEffect,
     "Voice Effects Index in EngineSettings.xml : %d"},
    {"ZNT Korean Variant", &EngineSettings::koreanVariant,
     "Korean Variant Index in EngineSettings.xml : %d"},
    {"ZNT USEnglish Variant", &EngineSettings::usEnglishVariant,
     "USEnglish Variant Index in EngineSettings.xml : %d"},
    {"ZNT CNChinese Variant", &EngineSettings::chineseVariant,
     "CNChinese Variant Index in EngineSettings.xml : %d"},
    {"ZNT ESSpanish Variant", &EngineSettings::spanishGermanVariant,
     "ESSpanish Variant Index in EngineSettings.xml : %d"},
    {"ZNT German Variant", &EngineSettings::spanishGermanVariant,
     "German Variant Index in EngineSettings.xml : %d"},
};
// A setting line: `<int name="KEY" value="D" ...`: the key starts at column 11 and the digit
// follows the key after 9 more characters.
const size_t kSettingKeyColumn = 11;
// Spans the closing quote of the name, a space, and value=" up to the digit. For "ZNT Voice
// Effects", 17 characters long, the digit is at 11 + 17 + 9 = 37.
const size_t kSettingValueGap = 9;
const int kSettingLineMax = 256;  // 255 characters and the terminator

const char kVoiceEffectsCommand[] = "<ZNT:VoiceEffects>";
const char kSpectrumCommand[] = "<ZNT:Spectrum>";

// Passing a null pointer to a %s conversion is undefined, so log arguments that may be null go
// through here.
const char* Str(const char* s) { return s != nullptr ? s : "(null)"; }

// The match is exact and case-sensitive; null and unknown text both give -1, which lets callers
// treat a missing variant like an unknown one.
int FindIndex(const char* const* table, int count, const char* s) {
  if (s == nullptr) return -1;
  for (int i = 0; i < count; ++i) {
    if (strcmp(table[i], s) == 0) return i;
  }
  return -1;
}

// Actually opening the file tests that it can be read, not merely that it exists; the stream is
// closed at once.
bool OpensForReading(const std::string& path) {
  FILE* f = kq::userfile::OpenReadStream(path.c_str());
  if (f == nullptr) return false;
  fclose(f);
  return true;
}

// Every file of the set in one folder, in table order; the ".am" first.
bool SetOpensIn(const VoiceFileSet& set, const char* root, bool skipFirst) {
  // skipFirst spares a second opening of the ".am" file when the caller has just opened it.
  for (int i = skipFirst ? 1 : 0; i < 4; ++i) {
    if (!OpensForReading(std::string(root) + set.voice + set.voiceSuffixes[i])) return false;
  }
  if (set.language != nullptr) {
    for (const char* suffix : set.languageSuffixes) {
      if (suffix != nullptr && !OpensForReading(std::string(root) + set.language + suffix))
        return false;
    }
  }
  return true;
}

// The folder argument of ZNTSet_Language for a set, as its flag last recorded it.
int FolderOf(int set) {
  return g_languageSelection.folder[set] == 0 ? ZNT_FOLDER_CARD : ZNT_FOLDER_SYSTEM;
}

// The digit comes back unchecked and can be 0 to 9, so callers must cope with values beyond the
// variant table.
int VariantFromSettings(int language) {
  switch (language) {
    case kKorean:
      return g_engineSettings.koreanVariant;
    case kUSEnglish:
      return g_engineSettings.usEnglishVariant;
    case kChinese:
      return g_engineSettings.chineseVariant;
    default:
      return g_engineSettings.spanishGermanVariant;
  }
}

// Clamps a decimal property value; out-of-range text gives the nearest bound.
int ClampProperty(const char* value, int lo, int hi) {
  // Text without a leading number parses as 0 and so ends at the lower bound: "abc" given as a
  // rate becomes 20.
  long v = strtol(value, nullptr, 10);
  if (v < lo) return lo;
  if (v > hi) return hi;
  return int(v);
}

// The stored pitch counts only in the default branch; effects 1 to 6 pass their own fixed values
// instead, while the rate is passed in every case. An effect number outside 1 to 6, including 0,
// means plain speech.
void ApplyVoiceEffect() {
  const int rate = g_languageSelection.rate;
  switch (g_engineSettings.voiceEffect) {
    case 1:
      ZNTVoiceSelect(0);
      ZNTVoiceControl(50, 0, rate);
      break;
    case 2:
      ZNTVoiceSelect(0);
      ZNTVoiceControl(150, 0, rate);
      break;
    case 3:
      ZNTVoiceSelect(0);
      ZNTVoiceControl(100, -100, rate);
      break;
    case 4:
      ZNTVoiceSelect(0);
      ZNTVoiceControl(100, 100, rate);
      break;
    case 5:
      ZNTVoiceSelect(200);
      ZNTVoiceControl(100, 0, rate);
      break;  // monotone
    case 6:
      ZNTVoiceSelect(100);
      ZNTVoiceControl(100, 0, rate);
      break;  // fixed all-pass
    default:
      ZNTVoiceSelect(0);
      ZNTVoiceControl(g_languageSelection.pitch, 0, rate);
      break;
  }
}

// Initialises the engine with the selected voice files. A voice that does not load leaves the
// engine without one: no pair counts as loaded, so the next selection loads again.
bool InitializeVoice(const char* caller) {
  const int r = ZNTInitialize();
  if (r == 0) return true;
  LOGE("%s : the voice did not load (%d)", caller, r);
  g_languageSelection.loadedLanguage = -1;
  g_languageSelection.loadedVariant = -1;
  return false;
}

// Both language pairs start at -1, so the first selection can't be mistaken for one already
// loaded, and every folder flag starts at 1, the system folder.
const LanguageSelection kInitialSelection = {
    100, 100, -1, -1, {1, 1, 1, 1, 1, 1, 1, 1, 1}, -1, -1,
};

}  // namespace

LanguageSelection g_languageSelection = kInitialSelection;
EngineSettings g_engineSettings;

void ResetPluginState() {
  g_languageSelection = kInitialSelection;
  // The settings are reset field by field because the atomic stop flag makes the structure
  // non-assignable.
  g_engineSettings.stop = 0;
  g_engineSettings.voiceEffect = 0;
  g_engineSettings.koreanVariant = 0;
  g_engineSettings.usEnglishVariant = 0;
  g_engineSettings.chineseVariant = 0;
  g_engineSettings.spanishGermanVariant = 0;
  g_engineSettings.callback = nullptr;
  memset(&g_engineSettings.compressor, 0, sizeof(g_engineSettings.compressor));
  g_engineSettings.spectrum = 0.0f;
}

// Besides answering, this records the folder in which the set was found, and FolderOf reads that
// flag. It therefore has to run before ZNTSet_Language is given the folder. On failure the flag
// keeps its earlier value.
int CheckLanguageFiles(int set) {
  if (set < 0 || set >= kVoiceFileSets) return 0;
  const VoiceFileSet& files = kVoiceFileTable[set];
  const char* card = znt::CardVoiceRoot();
  // The ".am" file alone decides for the card: if it opens there but the ".cfg" does not, the set
  // counts as missing even when the system folder holds a complete copy.
  if (OpensForReading(std::string(card) + files.voice + files.voiceSuffixes[0])) {
    // The ".am" is on the card: the whole set must be there; the system folder is not tried.
    if (!SetOpensIn(files, card, true)) return 0;
    g_languageSelection.folder[set] = 0;
    return 1;
  }
  if (!SetOpensIn(files, znt::SystemVoiceRoot(), false)) return 0;
  g_languageSelection.folder[set] = 1;
  return 1;
}

// Fields whose key does not appear in the file keep their present values, and so does everything
// when the file can't be opened.
int GetEngineSettings() {
  FILE* f = kq::userfile::OpenReadStream(znt::EngineSettingsPath());
  if (f == nullptr) {
    LOGE("can't open EngineSettings.xml file");
    return -1;
  }
  char line[kSettingLineMax];
  while (fgets(line, sizeof(line), f) != nullptr) {
    const size_t length = strlen(line);
    // The comparison starts at column 11, so a line must reach past it before line + 11 points at
    // text of this line.
    if (length <= kSettingKeyColumn) continue;
    for (const SettingKey& k : kSettingKeys) {
      const size_t keyLength = strlen(k.key);
      if (strncmp(line + kSettingKeyColumn, k.key, keyLength) != 0) continue;
      const size_t at = kSettingKeyColumn + keyLength + kSettingValueGap;
      const char c = at < length ? line[at] : '\0';
      // Only one character is read: "3" gives 3, "12" gives 1, and a minus sign or a line that
      // ends too early gives 0.
      const int value = c >= '0' && c <= '9' ? c - '0' : 0;
      g_engineSettings.*k.field = value;
      LOGE(k.logFormat, value);
      break;
    }
  }
  fclose(f);
  return 0;
}

// The prefix must stand at the very start of the text. A return of 1 tells synthesizeText that the
// whole text was a command and that nothing is to be spoken.
int SetZNTControlParameters(const char* text) {
  if (text == nullptr) return 0;
  if (strncmp(text, kVoiceEffectsCommand, sizeof(kVoiceEffectsCommand) - 1) == 0) {
    const char* rest = text + sizeof(kVoiceEffectsCommand) - 1;
    // Parsing stops at the first character that is not part of a number, so "<ZNT:VoiceEffects>3"
    // stores 3 and a command without a number stores 0, which is plain speech.
    const int value = int(strtol(rest, nullptr, 10));
    LOGE("ZNT Voice Effects : %s, %d", rest, value);
    g_engineSettings.voiceEffect = value;
    return 1;
  }
  if (strncmp(text, kSpectrumCommand, sizeof(kSpectrumCommand) - 1) == 0) {
    const char* rest = text + sizeof(kSpectrumCommand) - 1;
    const double raw = strtod(rest, nullptr);
    // Two decimals, truncated toward zero; out-of-range values saturate in the int conversion.
    const double hundredths = raw * 100.0;
    const long whole = hundredths >= 2e9    ? 2000000000L
                       : hundredths <= -2e9 ? -2000000000L
                                            : long(hundredths);
    // For "1.239" the product 123.9 is cut to 123 and stored as 1.23.
    const float value = float(whole) / 100.0f;
    LOGE("ZNT Spectrum : %s, %.2f", rest, double(value));
    g_engineSettings.spectrum = value;
    return 1;
  }
  return 0;
}

// The gain is a 15-bit fraction that falls by 410 per sample. Over a frame of 80 samples it runs
// from 32767, almost 1, down to 32767 - 79 * 410 = 377, about 0.01.
int ProcessFadeOut(short* samples, int count) {
  if (samples == nullptr) return 0;
  int32_t gain = 32767;
  for (int i = 0; i < count; ++i) {
    samples[i] = short((int32_t(samples[i]) * gain) >> 15);
    gain -= 410;
    // Reached only when count exceeds 80: the next step would make the gain -33, which would flip
    // the sign of the samples.
    if (gain < 0) gain = 0;
  }
  return 0;
}

// An exact locale is tried first, then the first two letters, so "en" selects "en-US". The switch
// goes to the language's first variant and initialises the engine even if that pair is already
// loaded.
int checkForLocale(const char* locale) {
  if (locale == nullptr) {
    LOGE("checkForLocale called with NULL language");
    LOGE("Tried to swith to non-supported locale %s", Str(locale));
    return -1;
  }
  int index = FindIndex(g_szSupportedLanguages, kLanguageCount, locale);
  const int current = g_languageSelection.currentLanguage;
  if (index < 0 && current >= 0 && current < kLanguageCount &&
      strncmp(g_szSupportedLanguages[current], locale, 2) == 0) {
    index = current;
  }
  for (int i = 0; index < 0 && i < kLanguageCount; ++i) {
    if (strncmp(g_szSupportedLanguages[i], locale, 2) == 0) index = i;
  }
  if (index < 0) {
    LOGE("TtsEngine::set language called with unsupported locale %s", locale);
    LOGE("Tried to swith to non-supported locale %s", locale);
    return -1;
  }
  // Recorded before the load, so after a failed load the current language is the new one while the
  // loaded pair is -1.
  g_languageSelection.currentLanguage = index;
  g_languageSelection.currentVariant = 0;
  ZNTSet_Language(kEngineLanguage[index], 0, FolderOf(kFirstSet[index]));
  if (!InitializeVoice("checkForLocale")) return -1;
  g_languageSelection.loadedLanguage = index;
  g_languageSelection.loadedVariant = 0;
  return 0;
}

// ---- the engine object ----

tts_result TtsEngine::init(synthDoneCB_t* callback, const char* config) {
  LOGE("ZNT : init()");
  g_engineSettings.callback = callback;
  // Before any selection there is no voice to load; a voice selected earlier must load.
  bool loaded = true;
  if (ARBITER_GetModelFiles()->pszAmPath != nullptr) {
    loaded = InitializeVoice("init");
  } else {
    ZNTInitialize();
  }
  VantrelCompInit(&g_engineSettings.compressor);
  // A missing settings file is only logged; init still succeeds with the values already held.
  if (GetEngineSettings() == -1) LOGE("Can't load Vantrel TTS settings");
  return loaded ? TTS_SUCCESS : TTS_FAILURE;
}

// The current language and variant stay recorded, so getLanguage still reports them afterwards.
tts_result TtsEngine::shutdown() {
  LOGE("ZNT : shutdown()");
  ZNTFinalize();
  // No voice is loaded any more: the next setLanguage must load one, whatever it names.
  g_languageSelection.loadedLanguage = -1;
  g_languageSelection.loadedVariant = -1;
  return TTS_SUCCESS;
}

tts_result TtsEngine::stop() {
  LOGE("ZNT : stop()");
  // Only the flag is set here. synthesizeText looks at it before making each frame and clears it
  // when it starts, so a stop acts on a synthesis that is already running.
  g_engineSettings.stop = 1;
  return TTS_SUCCESS;
}

// The answer grows more specific with each argument that matches: language, then country, then
// variant. Each file check also refreshes the folder flag of the set it looks at.
tts_support_result TtsEngine::isLanguageAvailable(const char* lang, const char* country,
                                                  const char* variant) {
  LOGE("ZNT : isLanguageAvailable() - lang : %s, country : %s, variant : %s", Str(lang),
       Str(country), Str(variant));
  if (lang == nullptr) {
    LOGE("TtsEngine::isLanguageAvailable called with no language");
    return TTS_LANG_NOT_SUPPORTED;
  }
  const int language = FindIndex(g_szSupportedLanguagesIso3, kLanguageCount, lang);
  if (language < 0) {
    LOGE("TtsEngine::isLanguageAvailable called with unsupported language");
    return TTS_LANG_NOT_SUPPORTED;
  }
  if (country == nullptr) return TTS_LANG_MISSING_DATA;
  // An unmatched country still leaves the language usable: "eng" with "GBR" gives
  // TTS_LANG_AVAILABLE if set 4 is present.
  if (strcmp(country, g_szSupportedCountriesIso3[language]) != 0) {
    return CheckLanguageFiles(kFirstSet[language]) ? TTS_LANG_AVAILABLE : TTS_LANG_MISSING_DATA;
  }
  if (variant == nullptr || variant[0] == '\0') {
    return CheckLanguageFiles(kFirstSet[language]) ? TTS_LANG_COUNTRY_AVAILABLE
                                                   : TTS_LANG_MISSING_DATA;
  }
  // Stays -1 for an unknown variant and for one the language does not have, such as "f02" with
  // Spanish; both are reported as missing data.
  int set = -1;
  switch (FindIndex(g_szSupportedVariants, kVariantCount, variant)) {
    case kF01:
      set = kFirstSet[language];
      break;
    case kF02:
      set = language == kKorean ? 1 : -1;
      break;
    case kM01:
      set = language == kKorean ? 2 : -1;
      break;
    case kM02:
      set = language == kKorean ? 3 : -1;
      break;
    case kD01:
      set = language == kUSEnglish ? 5 : -1;
      break;
    default:
      break;
  }
  if (set < 0) return TTS_LANG_MISSING_DATA;
  return CheckLanguageFiles(set) ? TTS_LANG_COUNTRY_VAR_AVAILABLE : TTS_LANG_MISSING_DATA;
}

// Loads nothing and changes no state; voices are loaded through setLanguage.
tts_result TtsEngine::loadLanguage(const char* lang, const char* country, const char* variant) {
  LOGE("TtsEngine::loadLanguage : lang = %s, country = %s, variant = %s", Str(lang), Str(country),
       Str(variant));
  return TTS_FAILURE;
}

// The work runs in a fixed order: resolve language and variant, return early if that pair is
// loaded, check the files, select the set, then initialise. The loaded pair is written last, so it
// names a pair only after a successful initialisation.
tts_result TtsEngine::setLanguage(const char* lang, const char* country, const char* variant) {
  LOGE("ZNT : setLanguage() - lang : %s, country : %s, variant : %s", Str(lang), Str(country),
       Str(variant));
  if (lang == nullptr) {
    LOGE("TtsEngine::setLanguage called with NULL language");
    return TTS_FAILURE;
  }
  const int language = FindIndex(g_szSupportedLanguagesIso3, kLanguageCount, lang);
  if (language < 0) {
    LOGE("TtsEngine::setLanguage called with unsupported language");
    return TTS_FAILURE;
  }
  if (country != nullptr && strcmp(country, g_szSupportedCountriesIso3[language]) != 0) {
    const int set = kFirstSet[language];
    if (!CheckLanguageFiles(set)) return TTS_FAILURE;
    ZNTSet_Language(kEngineLanguage[language], 0, FolderOf(set));
  }

  int variantIndex = FindIndex(g_szSupportedVariants, kVariantCount, variant);
  if (variantIndex < 0) {
    if (variant != nullptr && language == kGerman) {
      // An unknown German variant becomes "f01" without reading the settings; a null variant still
      // takes the settings route.
      variantIndex = 0;
    } else {
      // The file is read again here, so a choice changed since init takes effect. If it can't be
      // opened, the values read earlier are used.
      if (GetEngineSettings() == -1) LOGE("setLanguage() : Can't load Vantrel TTS settings");
      variantIndex = VariantFromSettings(language);
    }
  }

  g_languageSelection.currentLanguage = language;
  g_languageSelection.currentVariant = variantIndex;
  // Avoids loading the same voice twice. shutdown and a failed load set the loaded pair to -1,
  // which makes this test fail and forces a new load.
  if (language == g_languageSelection.loadedLanguage &&
      variantIndex == g_languageSelection.loadedVariant) {
    return TTS_SUCCESS;
  }

  int set = -1;
  uint32_t code = kEngineLanguage[language];
  int voice = 0;
  switch (language) {
    case kKorean:
      switch (variantIndex) {
        case 1:
          set = 1;
          voice = 1;
          break;
        case 2:
          set = 2;
          voice = 100;
          break;
        case 3:
          set = 3;
          voice = 101;
          break;
        // Takes variant 0 and every number without a Korean voice of its own, such as 4 for "d01"
        // or a settings digit of 7; all get set 0 with voice 0.
        default:
          set = 0;
          break;
      }
      break;
    case kUSEnglish:
      if (variantIndex == kF01) {
        set = 4;
      } else if (variantIndex == kD01) {
        set = 5;
        code = ZNT_LANG_US_ENGLISH_DICT;
      }
      // Any other variant has no US English voice: the voice selected before stays.
      break;
    default:
      set = kFirstSet[language];
      break;
  }
  if (set >= 0) {
    // Must come before FolderOf on the next line, because this check refreshes the folder flag
    // that FolderOf turns into the argument.
    if (!CheckLanguageFiles(set)) return TTS_FAILURE;
    ZNTSet_Language(code, voice, FolderOf(set));
  }
  if (!InitializeVoice("setLanguage()")) return TTS_FAILURE;
  g_languageSelection.loadedLanguage = language;
  g_languageSelection.loadedVariant = variantIndex;
  return TTS_SUCCESS;
}

// Each non-null buffer needs room for at least four bytes, three letters and the terminator. With
// no current language the texts are empty and the call still succeeds.
tts_result TtsEngine::getLanguage(char* language, char* country, char* variant) {
  const int current = g_languageSelection.currentLanguage;
  const char* l = "";
  const char* c = "";
  const char* v = "";
  if (current >= 0 && current < kLanguageCount) {
    l = g_szSupportedLanguagesIso3[current];
    c = g_szSupportedCountriesIso3[current];
    const int variantIndex = g_languageSelection.currentVariant;
    // A settings digit beyond the table names no variant.
    if (variantIndex >= 0 && variantIndex < kVariantCount) v = g_szSupportedVariants[variantIndex];
  }
  if (language != nullptr) strcpy(language, l);
  if (country != nullptr) strcpy(country, c);
  if (variant != nullptr) strcpy(variant, v);
  LOGE("ZNT : getLanguage() - %s, %s, %s", l, c, v);
  return TTS_SUCCESS;
}

// The three arguments are outputs only: whatever the caller asks for is replaced by 16-bit mono at
// 16000 samples per second.
tts_result TtsEngine::setAudioFormat(tts_audio_format& format, uint32_t& rate, int& channels) {
  LOGE("ZNT : setAudioFormat()");
  format = TTS_AUDIO_FORMAT_PCM_16_BIT;
  rate = kSampleRate;
  channels = 1;
  return TTS_SUCCESS;
}

tts_result TtsEngine::setProperty(const char* property, const char* value, const size_t size) {
  LOGE("TtsEngine::setProperty : property = %s, value = %s, size = %lu", Str(property), Str(value),
       static_cast<unsigned long>(size));
  if (property == nullptr) {
    LOGE("setProperty called with property NULL");
    return TTS_PROPERTY_UNSUPPORTED;
  }
  if (value == nullptr) {
    LOGE("setProperty called with value NULL");
    return TTS_VALUE_INVALID;
  }
  // Names are compared over the length of the supported name only, so the test is on the prefix.
  if (strncmp(property, g_szSupportedProperties[0], 8) == 0) {
    const size_t length = strlen(value);
    if (length != 2 && length != 6) {
      LOGE("change language called with incorrect format");
      return TTS_VALUE_INVALID;
    }
    if (checkForLocale(value) == -1) {
      LOGE("failed to load language");
      return TTS_FAILURE;
    }
    return TTS_SUCCESS;
  }
  if (strncmp(property, g_szSupportedProperties[1], 4) == 0) {
    // Only stored here; ApplyVoiceEffect hands it to the engine when the next text is spoken. A
    // value of "10" is kept as 20.
    g_languageSelection.rate = ClampProperty(value, 20, 500);
    return TTS_SUCCESS;
  }
  if (strncmp(property, g_szSupportedProperties[2], 5) == 0) {
    g_languageSelection.pitch = ClampProperty(value, 50, 200);
    return TTS_SUCCESS;
  }
  return TTS_PROPERTY_UNSUPPORTED;
}

tts_result TtsEngine::getProperty(const char* property, char* value, size_t* iosize) {
  // The caller's buffer need not hold a terminated text: log no more than its size.
  const size_t size = iosize != nullptr ? *iosize : 0;
  // Counts the characters to log, stopping at the buffer's size or at a terminator, whichever
  // comes first.
  int shown = 0;
  while (value != nullptr && size_t(shown) < size && value[shown] != '\0') ++shown;
  LOGE("TtsEngine::getProperty : property = %s, value = %.*s, iosize = %lu", Str(property), shown,
       value != nullptr ? value : "", static_cast<unsigned long>(size));
  if (property == nullptr) {
    LOGE("getProperty called with property NULL");
    return TTS_PROPERTY_UNSUPPORTED;
  }
  if (value == nullptr || iosize == nullptr) {
    LOGE("getProperty called with value NULL");
    return TTS_VALUE_INVALID;
  }
  // Only rate and pitch can be read back; "language" ends in the unsupported branch, as
  // getLanguage reports it.
  int stored;
  if (strncmp(property, g_szSupportedProperties[1], 4) == 0) {
    stored = g_languageSelection.rate;
  } else if (strncmp(property, g_szSupportedProperties[2], 5) == 0) {
    stored = g_languageSelection.pitch;
  } else {
    LOGE("Unsupported property");
    return TTS_PROPERTY_UNSUPPORTED;
  }
  char text[16];
  const int length = snprintf(text, sizeof(text), "%d", stored);
  // The size must include the terminator: 100 needs 4 bytes. When the buffer is smaller, the
  // needed size is stored in iosize so the caller can try again.
  if (*iosize < size_t(length) + 1) {
    *iosize = size_t(length) + 1;
    return TTS_PROPERTY_SIZE_TOO_SMALL;
  }
  memcpy(value, text, size_t(length) + 1);
  return TTS_SUCCESS;
}

tts_result TtsEngine::synthesizeText(const char* text, int8_t* buffer, size_t bufferSize,
                                     void* userdata) {
  // The text itself stays out of the log.
  LOGE("TtsEngine::synthesizeText : text length = %lu, bufferSize = %lu",
       static_cast<unsigned long>(text != nullptr ? strlen(text) : 0),
       static_cast<unsigned long>(bufferSize));
  g_engineSettings.stop = 0;
  // The language module's analysis of a long sentence gives way to stop() as well.
  LinguisticAnalysis_SetStopQuery([] { return g_engineSettings.stop.load() != 0 ? 1 : 0; });
  // A command takes effect for later texts and returns before the callback is looked at, so it
  // produces no audio and no callback.
  if (SetZNTControlParameters(text) == 1) return TTS_SUCCESS;

  synthDoneCB_t* callback = g_engineSettings.callback;
  if (callback == nullptr || buffer == nullptr || bufferSize < size_t(kFrameBytes)) {
    LOGE("synthesizeText : no callback or a buffer smaller than one frame");
    return TTS_FAILURE;
  }

  ApplyVoiceEffect();
  VantrelCompState* comp = &g_engineSettings.compressor;
  VantrelCompInit(comp);
  const int input = ZNTInputText(text);
  if (input == ZNT_ERR_NOT_READY) {
    // No voice is loaded: nothing can be spoken, and the caller must hear so.
    LOGE("synthesizeText : no voice loaded");
    return TTS_FAILURE;
  }
  if (input != 0) return TTS_SUCCESS;

  // Frames are made in an aligned buffer and copied into the caller's byte buffer.
  short frame[kFrameSamples];
  // These two flags make a stop end softly. Once a stop is seen, the next frame is faded and
  // delivered and then the loop ends, so the sound falls to near silence over 80 samples, 5 ms,
  // rather than being cut off.
  bool fadePending = false;
  bool fadeApplied = false;
  for (;;) {
    if (g_engineSettings.stop != 0 && !fadeApplied) fadePending = true;
    const int r = ZNTSynthesize(frame);
    // Neither code comes with samples to deliver, so the loop goes on to the next call and checks
    // the stop flag again on the way.
    if (r == ZNT_SENTENCE_DONE || r == ZNT_BREATH_GROUP_DONE) continue;
    if (r != 0) break;  // text done, or an error

    VantrelCompConfigALL(comp, frame, kFrameSamples, VANTREL_RATE_TYPE_16K, ZNTGetVolume());
    VantrelCompExe(comp);
    const bool faded = fadePending;
    if (faded) {
      ProcessFadeOut(frame, kFrameSamples);
      fadeApplied = true;
      fadePending = false;
    }
    memcpy(buffer, frame, kFrameBytes);
    // The callback is given a copied pointer and size, set anew for each frame, so the loop's own
    // buffer pointer stays as it was.
    int8_t* out = buffer;
    size_t bytes = kFrameBytes;
    if (callback(userdata, kSampleRate, TTS_AUDIO_FORMAT_PCM_16_BIT, 1, out, bytes,
                 TTS_SYNTH_PENDING) == TTS_CALLBACK_HALT) {
      // A halt takes the same path as stop(): the flag is seen at the top of the loop, and one
      // more frame, faded, still goes to the callback.
      g_engineSettings.stop = 1;
    }
    if (faded) break;
  }

  // A stopped synthesis ends without the TTS_SYNTH_DONE call; one that runs to its end sends it
  // with zero bytes.
  if (g_engineSettings.stop != 0) {
    g_engineSettings.stop = 0;
    return TTS_SUCCESS;
  }
  int8_t* out = buffer;
  size_t bytes = 0;
  callback(userdata, kSampleRate, TTS_AUDIO_FORMAT_PCM_16_BIT, 1, out, bytes, TTS_SYNTH_DONE);
  return TTS_SUCCESS;
}

}  // namespace android

// The caller owns the returned object. Further objects would share the same global selection and
// settings, and C linkage keeps the exported name unmangled for lookup.
extern "C" KQ_EXPORT android::TtsEngine* getTtsEngine() { return new android::TtsEngine(); }
