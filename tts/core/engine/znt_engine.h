// Engine interface of the speech engine: voice selection, initialisation, text input and the
// frame-by-frame synthesis loop, voice controls and RIFF WAVE writers.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "kq/export.h"

#ifdef __cplusplus
// Tag of the engine's log lines.
inline constexpr char kLogTag[] = "ZNT Engine";

extern "C" {
#endif

// Results of ZNTSynthesize besides 0 (a frame was written).
enum {
  ZNT_TEXT_DONE = 1,
  ZNT_SENTENCE_DONE = 2,
  ZNT_BREATH_GROUP_DONE = 3,
};

// Engine error codes.
enum {
  ZNT_ERR_NO_SENTENCE = 51,  // the splitter found no further sentence
  ZNT_ERR_NO_MODULE = 52,    // no language module for the voice's language
  ZNT_ERR_FINALIZED = 53,    // ZNTInitialize is needed first
  ZNT_ERR_NO_TEXT = 54,      // ZNTSynthesize without a text in progress
  ZNT_ERR_NOT_READY = 55,    // no module bound or no voice loaded
  ZNT_ERR_EMPTY_TEXT = 56,   // null or empty text
  ZNT_ERR_NO_MEMORY = 57,    // no memory for the sentence copy
};

// Synthesis states (`EngineContext.eState`).
enum {
  ZNT_STATE_IDLE = 0,
  ZNT_STATE_SENTENCE_PENDING = 1,
  ZNT_STATE_LABELS_QUEUED = 2,
  ZNT_STATE_FRAMES = 3,
  ZNT_STATE_ERROR = 4,
  ZNT_STATE_FINALIZED = 5,
};

// Voice folders of ZNTSet_Language.
enum { ZNT_FOLDER_SYSTEM = 0, ZNT_FOLDER_CARD = 1 };

// The only frame period the vocoder is built for, in samples.
enum { ZNT_FRAME_PERIOD = 80 };

// Size of a RIFF WAVE header for 16-bit mono PCM.
enum { ZNT_WAVE_HEADER_SIZE = 44 };

KQ_EXPORT void ZNTSet_Language(uint32_t language, int voice, int folder);
KQ_EXPORT int ZNTInitialize(void);
KQ_EXPORT void ZNTFinalize(void);
KQ_EXPORT int ZNTInputText(const char* text);
KQ_EXPORT int ZNTSynthesize(short* buffer);
KQ_EXPORT const char* ZNTClearText(void);
KQ_EXPORT int ZNTGetNumberOfGeneratedPcms(void);
KQ_EXPORT void ZNTResetNumberOfGeneratedPcms(void);

KQ_EXPORT void ZNTVoiceSelect(int mode);
KQ_EXPORT int ZNTVoiceControl(int pitch, int allPass, int rate);
KQ_EXPORT void ZNTSetSpeechSpeed(int level);
KQ_EXPORT int ZNTGetVolume(void);
KQ_EXPORT int ZNTGetSamplingRate(void);
KQ_EXPORT int ZNTGetFramePeriod(void);
// 0 when the period is accepted (only ZNT_FRAME_PERIOD is), -1 otherwise (nothing changes).
KQ_EXPORT int ZNTSetFramePeriod(int samples);

// 0 when the whole file was written, -1 when it could not be opened or written.
KQ_EXPORT int ZNTSaveWave(const char* path, const short* samples, int bytes);
KQ_EXPORT int ZNTSaveWave_Header(FILE* file, int bytes);
KQ_EXPORT int ZNTSaveWave_Pcm(FILE* file, const short* samples, int count);
KQ_EXPORT void ZNTSetWaveHeader(unsigned char* destination, int bytes);

#ifdef __cplusplus
}
#endif
