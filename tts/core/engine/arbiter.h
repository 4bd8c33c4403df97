// Engine state of the speech engine: the engine record, the voice file record, the control
// parameters and the language parameters, reached through the ARBITER accessors.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Engine language codes (`Arbiter.eLanguage`, first word of a ".cfg" file).
enum {
  ZNT_LANG_KOREAN = 0,
  ZNT_LANG_US_ENGLISH = 256,
  ZNT_LANG_CHINESE = 512,
  ZNT_LANG_GERMAN = 768,
  ZNT_LANG_SPANISH = 1024,
  ZNT_LANG_US_ENGLISH_DICT = 0x10000100,
};

// ".cfg" control file: language word, control record, three window blocks (streams 1, 2, 3).
enum {
  ZNT_CFG_LANGUAGE_SIZE = 4,
  ZNT_CTRL_PARAM_SIZE = 168,
  ZNT_CFG_WINDOW_OFFSET = ZNT_CFG_LANGUAGE_SIZE + ZNT_CTRL_PARAM_SIZE,  // 172
  ZNT_CFG_WINDOW_BLOCK_SIZE = 88,
  ZNT_CFG_FILE_SIZE = ZNT_CFG_WINDOW_OFFSET + 3 * ZNT_CFG_WINDOW_BLOCK_SIZE,  // 436
};

// The vocoder's excitation buffers are sized for pitch periods up to this many samples.
enum { ZNT_MAX_PITCH_PERIOD_LIMIT = 320 };

// Results of `ARBITER_LoadCtrlParam` for a ".cfg" file that is refused (nothing is taken from it).
enum {
  ARBITER_ERR_CFG_SHORT = 190,         // shorter than ZNT_CFG_FILE_SIZE
  ARBITER_ERR_CFG_FRAME_PERIOD = 191,  // a frame period other than ZNT_FRAME_PERIOD (80)
  ARBITER_ERR_CFG_WINDOW = 192,        // a window's bounds outside its block's maximum width
};

// Most frames one state may last (50 s); the ".cfg" durations are kept within 0 and this.
enum { ZNT_MAX_STATE_FRAMES = 10000 };

// Control parameters: the 168-byte body of a ".cfg" file. Offsets are those of the file;
// the file is read and written field by field (little-endian), never as a block.
typedef struct CtrlParam {
  int32_t nStage;                   // 0: mel-generalised cepstrum stage (0 = gamma 0)
  int32_t nReserved4;               // 4
  int32_t nSamplingRate;            // 8: samples per second
  int32_t nFramePeriod;             // 12: samples per frame
  float fAlpha;                     // 16: all-pass constant
  float fBeta;                      // 20: postfilter coefficient (zeroed after each load)
  int32_t nReserved24;              // 24: kept within 0..48000
  float fReserved28;                // 28
  float fSpeed;                     // 32: duration speed factor
  float fBaseSpeed;                 // 36: speed factor at rate 100
  float fSlowStep;                  // 40: per rate point below 100
  float fFastStep;                  // 44: per rate point above 100
  float fFirstPhoneMidDur;          // 48: frames
  float fLastPhoneMidDur;           // 52: frames; set by the "[spN]" marker
  float fVoicingThreshold;          // 56
  int32_t anReserved60[3];          // 60
  int32_t nReserved72;              // 72
  float fF0Offset;                  // 76: Hz added to F0
  float fPeriodOffset;              // 80: samples added to the pitch period
  float fBasePeriodOffset;          // 84: period offset at pitch 100
  float fPeriodStepUp;              // 88: per 50 pitch points above 100
  float fPeriodStepDown;            // 92: per 20 pitch points below 100
  int32_t nMinPitchPeriod;          // 96: samples
  int32_t nMaxPitchPeriod;          // 100: samples; sizes the excitation buffers
  float fJitterThreshold;           // 104: band-0 strength below which jitter applies
  float afBandVoicingThreshold[5];  // 108
  float fReserved128;               // 128
  float fReserved132;               // 132
  int32_t nNoiseAmplitude;          // 136: int16 value in an int32
  float fPulseEnergy;               // 140
  float fReserved144;               // 144
  uint16_t nJitter;                 // 148: Q15
  uint16_t nReserved150;            // 150
  float fBoundSlope;                // 152: sigmoid slope of the band bounds
  float fStrengthSlope;             // 156: sigmoid slope of the band strengths
  int32_t nOutputGain;              // 160: compressor output-gain setting
  float fFramesPerTimeUnit;         // 164: frames per 100 ns, derived by the range check
} CtrlParam;

// Voice file record: paths point into the engine context's buffers (ZNTSet_Language);
// the handles are owned by the voice loader while open.
typedef struct ModelFiles {
  int32_t bLoadToMemory;
  int32_t bHalfFloatPdfs;
  int32_t bCodebookPdfs;
  int32_t bReservedFlag;
  int32_t bVoicedPhones;
  int32_t bSentenceTypeField;
  int32_t bTypeSuffixField;
  int32_t bNoLengthMark;
  int32_t bMergeYeVowel;
  const char* pszDtPath;
  const char* pszQsPath;
  FILE* fpDt;
  FILE* fpQs;
  const char* pszAmPath;
  FILE* fpAm;
  const char* pszCfgPath;
  FILE* fpCfg;
  const char* pszPbPath;
  const char* pszPbiPath;
  const char* pszReservedPath;  // always null
  const char* pszSymbolPath;
  const char* pszCartPath;
} ModelFiles;

// Written by the Korean module after each sentence.
typedef struct LanguageParam {
  int32_t nRecords;  // record count + 1
  int32_t nWords;
} LanguageParam;

struct ModelSet;
struct LabelQueue;
struct StateStream;
struct ParameterStreamSet;
struct GStreamSet;

typedef struct Arbiter {
  uint32_t eLanguage;  // engine language code, from the loaded ".cfg"
  LanguageParam* pLanguageParam;
  int32_t bVoiced;        // 0: monotone, every frame voiced at 100 Hz
  int32_t bFixedAlpha;    // 1: vocoder uses the all-pass constant 0.24
  int32_t nReserved;      // holds 3
  int32_t nParamStreams;  // spectrum, log F0, aperiodicity
  ModelFiles* pModelFiles;
  CtrlParam* pCtrlParam;
  struct ModelSet* pModelSet;
} Arbiter;

KQ_EXPORT extern LanguageParam gLanguageParam;

Arbiter* ARBITER_Get(void);
LanguageParam* ARBITER_GetLanguageParam(void);
ModelFiles* ARBITER_GetModelFiles(void);
CtrlParam* ARBITER_GetCtrlParam(void);

// Records owned by other modules; each is defined by the module that owns the record.
struct ModelSet* ARBITER_GetModelSet(void);
struct LabelQueue* ARBITER_GetLabel(void);
struct StateStream* ARBITER_GetSStreamSet(void);
struct ParameterStreamSet* ARBITER_GetPStreamSet(void);
struct GStreamSet* ARBITER_GetGStreamSet(void);

// Clamps the control parameters into their ranges and derives fFramesPerTimeUnit.
void ARBITER_CheckCtrlParamRange(void);

// Reads the open ".cfg" (`fpCfg`): language code, control record, window blocks; then clamps.
// 0, or an ARBITER_ERR_CFG_ code (nothing changed) when the file is refused. No open file: 0.
int ARBITER_LoadCtrlParam(void);

// Writes a ".cfg" file through a temporary file in the same folder, flushed to disk and renamed
// over `path`; 1, or 0 when it cannot be written (an older file at `path` is then left as it was).
int ARBITER_SaveCtrlParam(const char* path);

// Sentence hook: "[spN]" end marker and "[HexaString] " decoding; returns the new length.
int ARBITER_PreprocessText(char* text, int length);

// Control record codec (little-endian, ZNT_CTRL_PARAM_SIZE bytes); library-internal.
void ARBITER_DecodeCtrlParam(const uint8_t* bytes, CtrlParam* out);
void ARBITER_EncodeCtrlParam(const CtrlParam* in, uint8_t* bytes);

// Values before any voice is loaded.
void ARBITER_DefaultCtrlParam(CtrlParam* out);

#ifdef __cplusplus
}
#endif
