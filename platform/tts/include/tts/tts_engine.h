// Stand-in for the platform's TTS engine plug-in interface: the class the speech service drives,
// its synthesis callback and the result values. The engine library defines the methods; the
// service obtains the object from the library's exported getTtsEngine().
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace android {

// Result of the engine's methods.
enum tts_result {
  TTS_SUCCESS = 0,
  TTS_FAILURE = -1,
  TTS_FEATURE_UNSUPPORTED = -2,
  TTS_VALUE_INVALID = -3,
  TTS_PROPERTY_UNSUPPORTED = -4,
  TTS_PROPERTY_SIZE_TOO_SMALL = -5,
};

// Result of isLanguageAvailable.
enum tts_support_result {
  TTS_LANG_COUNTRY_VAR_AVAILABLE = 2,
  TTS_LANG_COUNTRY_AVAILABLE = 1,
  TTS_LANG_AVAILABLE = 0,
  TTS_LANG_MISSING_DATA = -1,
  TTS_LANG_NOT_SUPPORTED = -2,
};

enum tts_audio_format {
  TTS_AUDIO_FORMAT_INVALID = -1,
  TTS_AUDIO_FORMAT_DEFAULT = 0,
  TTS_AUDIO_FORMAT_PCM_16_BIT = 1,
};

// Status passed to the callback with each block of audio.
enum tts_synth_status {
  TTS_SYNTH_DONE = 0,     // the request is complete (no more data follows)
  TTS_SYNTH_PENDING = 1,  // more data follows
};

// What the callback asks of the engine.
enum tts_callback_status {
  TTS_CALLBACK_HALT = 0,
  TTS_CALLBACK_CONTINUE = 1,
};

// Synthesis callback: user data, sample rate, audio format, channels, buffer, byte count, status.
typedef tts_callback_status(synthDoneCB_t)(void*& userdata, uint32_t rate, tts_audio_format format,
                                           int channels, int8_t*& buffer, size_t& bytes,
                                           tts_synth_status status);

// The engine object. Slot order is fixed by the service: two destructors, then the methods below.
class __attribute__((visibility("default"))) TtsEngine {
 public:
  virtual ~TtsEngine() {}
  virtual tts_result init(synthDoneCB_t* callback, const char* config);
  virtual tts_result shutdown();
  virtual tts_result stop();
  virtual tts_support_result isLanguageAvailable(const char* lang, const char* country,
                                                 const char* variant);
  virtual tts_result loadLanguage(const char* lang, const char* country, const char* variant);
  virtual tts_result setLanguage(const char* lang, const char* country, const char* variant);
  virtual tts_result getLanguage(char* language, char* country, char* variant);
  virtual tts_result setAudioFormat(tts_audio_format& format, uint32_t& rate, int& channels);
  virtual tts_result setProperty(const char* property, const char* value, const size_t size);
  virtual tts_result getProperty(const char* property, char* value, size_t* iosize);
  virtual tts_result synthesizeText(const char* text, int8_t* buffer, size_t bufferSize,
                                    void* userdata);
};

}  // namespace android

// Implemented by the engine library.
extern "C" __attribute__((visibility("default"))) android::TtsEngine* getTtsEngine();
