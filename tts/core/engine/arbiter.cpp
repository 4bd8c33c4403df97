// Engine state records and their accessors, the control-parameter range check, the ".cfg"
// control file and the sentence hook.
#include "arbiter.h"

#include <android/log.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "model_set.h"
#include "znt_engine.h"
#include "kq/user_file.h"

namespace {

// Holds the engine's control, voice file and language records as single process-wide objects and
// hands out pointers to them, so a change made through one accessor is seen by every other user.
// Loading decodes a ".cfg" into a local record, checks it, and only then replaces the live values
// and clamps them; saving encodes the live record in the same byte layout. The sentence hook
// writes to that control record too, so an end marker in the text changes a duration parameter.
CtrlParam DefaultCtrlParam() {
  CtrlParam c;
  // Fields not assigned below, such as the F0 and period offsets, start at zero.
  memset(&c, 0, sizeof(c));
  c.nStage = 0;
  c.nSamplingRate = 16000;
  c.nFramePeriod = 80;
  c.fAlpha = 0.42f;
  c.fBeta = 0.8f;
  c.fReserved28 = 1.0f;
  c.fSpeed = 1.0f;
  c.fBaseSpeed = 1.0f;
  c.fSlowStep = 0.016f;
  c.fFastStep = 0.004f;
  c.fFirstPhoneMidDur = 10.0f;
  c.fLastPhoneMidDur = 200.0f;
  c.fVoicingThreshold = 0.5f;
  c.nReserved72 = 2;
  c.nMinPitchPeriod = 40;
  c.nMaxPitchPeriod = 320;
  c.fJitterThreshold = 0.95f;
  for (float& t : c.afBandVoicingThreshold) t = 0.93f;
  c.fReserved128 = 0.8f;
  c.fReserved132 = 1.5588f;
  c.nNoiseAmplitude = 3192;
  c.fPulseEnergy = 1.0f;
  c.fReserved144 = 0.25f;
  c.nJitter = 8192;
  c.fBoundSlope = 5.0f;
  c.fStrengthSlope = 5.0f;
  c.nOutputGain = 8;
  // The value the range check derives from the rate and period above: 16000 / (80 x 1e7).
  c.fFramesPerTimeUnit = 0.00002f;
  return c;
}

CtrlParam g_ctrlParam = DefaultCtrlParam();

ModelFiles InitialModelFiles() {
  ModelFiles m;
  memset(&m, 0, sizeof(m));
  m.bLoadToMemory = 1;
  return m;
}

ModelFiles g_modelFiles = InitialModelFiles();

// The model set stays null here and is filled in by the first ARBITER_Get call.
Arbiter g_arbiter = {
    /*eLanguage=*/0,     &gLanguageParam, /*bVoiced=*/1, /*bFixedAlpha=*/0,
    /*nReserved=*/3,
    /*nParamStreams=*/3, &g_modelFiles,   &g_ctrlParam,  /*pModelSet=*/nullptr,
};

// ---- little-endian fields ----
uint32_t GetU32(const uint8_t* p) {
  // Assembling single bytes makes the result independent of host byte order and alignment. The
  // casts come before the shifts because a byte would otherwise promote to a signed int, which a
  // shift by 24 can overflow.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }
float GetF32(const uint8_t* p) {
  uint32_t bits = GetU32(p);
  float f;
  // Copying the bits avoids reading an integer object through a float pointer, which the aliasing
  // rules forbid.
  memcpy(&f, &bits, sizeof(f));
  return f;
}
void PutI32(uint8_t* p, int32_t v) { PutU32(p, uint32_t(v)); }
void PutF32(uint8_t* p, float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof(bits));
  PutU32(p, bits);
}

// NaN goes to the low bound, like any value below it.
float ClampF(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Needs a character that IsHexDigit accepted; anything else falls through to the last line and
// gives a meaningless number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

const char kHexaPrefix[] = "[HexaString] ";
// Leaves out the terminating zero, so the comparison covers the 13 visible characters, the
// trailing space included.
const int kHexaPrefixLength = sizeof(kHexaPrefix) - 1;
const int kEndMarkerLength = 5;  // "[spN]"

}  // namespace

extern "C" {

KQ_EXPORT LanguageParam gLanguageParam;

Arbiter* ARBITER_Get(void) {
  if (g_arbiter.pModelSet == nullptr) g_arbiter.pModelSet = ARBITER_GetModelSet();
  return &g_arbiter;
}
LanguageParam* ARBITER_GetLanguageParam(void) { return &gLanguageParam; }
ModelFiles* ARBITER_GetModelFiles(void) { return &g_modelFiles; }
CtrlParam* ARBITER_GetCtrlParam(void) { return &g_ctrlParam; }

void ARBITER_DefaultCtrlParam(CtrlParam* out) {
  if (out != nullptr) *out = DefaultCtrlParam();
}

// Reads 168 bytes with no length check, so the caller must supply them all. Every field is
// assigned, which lets the loader pass an uninitialised record. No range is applied here.
void ARBITER_DecodeCtrlParam(const uint8_t* b, CtrlParam* c) {
  c->nStage = GetI32(b + 0);
  c->nReserved4 = GetI32(b + 4);
  c->nSamplingRate = GetI32(b + 8);
  c->nFramePeriod = GetI32(b + 12);
  c->fAlpha = GetF32(b + 16);
  c->fBeta = GetF32(b + 20);
  c->nReserved24 = GetI32(b + 24);
  c->fReserved28 = GetF32(b + 28);
  c->fSpeed = GetF32(b + 32);
  c->fBaseSpeed = GetF32(b + 36);
  c->fSlowStep = GetF32(b + 40);
  c->fFastStep = GetF32(b + 44);
  c->fFirstPhoneMidDur = GetF32(b + 48);
  c->fLastPhoneMidDur = GetF32(b + 52);
  c->fVoicingThreshold = GetF32(b + 56);
  for (int i = 0; i < 3; ++i) c->anReserved60[i] = GetI32(b + 60 + 4 * i);
  c->nReserved72 = GetI32(b + 72);
  c->fF0Offset = GetF32(b + 76);
  c->fPeriodOffset = GetF32(b + 80);
  c->fBasePeriodOffset = GetF32(b + 84);
  c->fPeriodStepUp = GetF32(b + 88);
  c->fPeriodStepDown = GetF32(b + 92);
  c->nMinPitchPeriod = GetI32(b + 96);
  c->nMaxPitchPeriod = GetI32(b + 100);
  c->fJitterThreshold = GetF32(b + 104);
  for (int i = 0; i < 5; ++i) c->afBandVoicingThreshold[i] = GetF32(b + 108 + 4 * i);
  c->fReserved128 = GetF32(b + 128);
  c->fReserved132 = GetF32(b + 132);
  c->nNoiseAmplitude = GetI32(b + 136);
  c->fPulseEnergy = GetF32(b + 140);
  c->fReserved144 = GetF32(b + 144);
  c->nJitter = uint16_t(b[148] | b[149] << 8);
  c->nReserved150 = uint16_t(b[150] | b[151] << 8);
  c->fBoundSlope = GetF32(b + 152);
  c->fStrengthSlope = GetF32(b + 156);
  c->nOutputGain = GetI32(b + 160);
  c->fFramesPerTimeUnit = GetF32(b + 164);
}

// Mirror of the decoder: an offset or width changed in one must change in the other. All 168 bytes
// are written, so the buffer needs no clearing first.
void ARBITER_EncodeCtrlParam(const CtrlParam* c, uint8_t* b) {
  PutI32(b + 0, c->nStage);
  PutI32(b + 4, c->nReserved4);
  PutI32(b + 8, c->nSamplingRate);
  PutI32(b + 12, c->nFramePeriod);
  PutF32(b + 16, c->fAlpha);
  PutF32(b + 20, c->fBeta);
  PutI32(b + 24, c->nReserved24);
  PutF32(b + 28, c->fReserved28);
  PutF32(b + 32, c->fSpeed);
  PutF32(b + 36, c->fBaseSpeed);
  PutF32(b + 40, c->fSlowStep);
  PutF32(b + 44, c->fFastStep);
  PutF32(b + 48, c->fFirstPhoneMidDur);
  PutF32(b + 52, c->fLastPhoneMidDur);
  PutF32(b + 56, c->fVoicingThreshold);
  for (int i = 0; i < 3; ++i) PutI32(b + 60 + 4 * i, c->anReserved60[i]);
  PutI32(b + 72, c->nReserved72);
  PutF32(b + 76, c->fF0Offset);
  PutF32(b + 80, c->fPeriodOffset);
  PutF32(b + 84, c->fBasePeriodOffset);
  PutF32(b + 88, c->fPeriodStepUp);
  PutF32(b + 92, c->fPeriodStepDown);
  PutI32(b + 96, c->nMinPitchPeriod);
  PutI32(b + 100, c->nMaxPitchPeriod);
  PutF32(b + 104, c->fJitterThreshold);
  for (int i = 0; i < 5; ++i) PutF32(b + 108 + 4 * i, c->afBandVoicingThreshold[i]);
  PutF32(b + 128, c->fReserved128);
  PutF32(b + 132, c->fReserved132);
  PutI32(b + 136, c->nNoiseAmplitude);
  PutF32(b + 140, c->fPulseEnergy);
  PutF32(b + 144, c->fReserved144);
  b[148] = uint8_t(c->nJitter);
  b[149] = uint8_t(c->nJitter >> 8);
  b[150] = uint8_t(c->nReserved150);
  b[151] = uint8_t(c->nReserved150 >> 8);
  PutF32(b + 152, c->fBoundSlope);
  PutF32(b + 156, c->fStrengthSlope);
  PutI32(b + 160, c->nOutputGain);
  PutF32(b + 164, c->fFramesPerTimeUnit);
}

// Works in place on the live record. Order matters where one limit depends on another, and the
// derived value comes last.
void ARBITER_CheckCtrlParamRange(void) {
  CtrlParam& c = g_ctrlParam;
  c.fVoicingThreshold = ClampF(c.fVoicingThreshold, 0.0f, 1.0f);
  if (c.nStage < 0) c.nStage = 0;
  if (c.nSamplingRate <= 0) c.nSamplingRate = 1;
  if (c.nSamplingRate > 48000) c.nSamplingRate = 48000;
  if (c.nFramePeriod <= 0) c.nFramePeriod = 1;
  if (c.nFramePeriod > 2000) c.nFramePeriod = 2000;
  c.fAlpha = ClampF(c.fAlpha, 0.0f, 1.0f);
  c.fBeta = ClampF(c.fBeta, -0.8f, 0.8f);
  if (c.nReserved24 < 0) c.nReserved24 = 0;
  if (c.nReserved24 > 48000) c.nReserved24 = 48000;
  // The negated test also catches NaN, which fails every comparison.
  if (!(c.fSpeed > 0.0f)) c.fSpeed = 0.1f;
  if (c.fSpeed > 10.0f) c.fSpeed = 10.0f;
  // The vocoder's excitation buffers hold at most ZNT_MAX_PITCH_PERIOD_LIMIT samples, and its
  // periods are drawn between the minimum and the maximum.
  if (c.nMaxPitchPeriod > ZNT_MAX_PITCH_PERIOD_LIMIT)
    c.nMaxPitchPeriod = ZNT_MAX_PITCH_PERIOD_LIMIT;
  if (c.nMaxPitchPeriod < 1) c.nMaxPitchPeriod = 1;
  if (c.nMinPitchPeriod < 1) c.nMinPitchPeriod = 1;
  // Runs after the maximum is final, so the range is never inverted. A record with minimum 400 and
  // maximum 500 ends up with 320 for both.
  if (c.nMinPitchPeriod > c.nMaxPitchPeriod) c.nMinPitchPeriod = c.nMaxPitchPeriod;
  // Sentence-initial and -final middle states are durations in frames.
  c.fFirstPhoneMidDur = ClampF(c.fFirstPhoneMidDur, 0.0f, float(ZNT_MAX_STATE_FRAMES));
  c.fLastPhoneMidDur = ClampF(c.fLastPhoneMidDur, 0.0f, float(ZNT_MAX_STATE_FRAMES));
  // The other floats have no range of their own; a value that is not finite takes its default.
  static const CtrlParam kDefaults = DefaultCtrlParam();
  // Pointers to members let one loop index the live and the default record alike. A new float
  // without a range of its own belongs in this list.
  static constexpr float CtrlParam::*kUnranged[] = {
      &CtrlParam::fReserved28,       &CtrlParam::fBaseSpeed,    &CtrlParam::fSlowStep,
      &CtrlParam::fFastStep,         &CtrlParam::fF0Offset,     &CtrlParam::fPeriodOffset,
      &CtrlParam::fBasePeriodOffset, &CtrlParam::fPeriodStepUp, &CtrlParam::fPeriodStepDown,
      &CtrlParam::fJitterThreshold,  &CtrlParam::fReserved128,  &CtrlParam::fReserved132,
      &CtrlParam::fPulseEnergy,      &CtrlParam::fReserved144};
  for (float CtrlParam::*f : kUnranged) {
    if (!std::isfinite(c.*f)) c.*f = kDefaults.*f;
  }
  for (int band = 0; band < 5; ++band) {
    float& t = c.afBandVoicingThreshold[band];
    if (!std::isfinite(t)) t = kDefaults.afBandVoicingThreshold[band];
  }
  // The band sigmoids divide by their spread, which vanishes for a slope of 0.
  if (!(c.fBoundSlope > 0.0f) || std::isinf(c.fBoundSlope)) c.fBoundSlope = 5.0f;
  // The first test catches NaN, zero and negatives; infinity passes it and needs the second.
  if (!(c.fStrengthSlope > 0.0f) || std::isinf(c.fStrengthSlope)) c.fStrengthSlope = 5.0f;
  // Overwrites whatever the file held. The rate and period are already at least 1 here, so the
  // division cannot be by zero; 1e7 is the number of 100 ns units in a second.
  c.fFramesPerTimeUnit = float(c.nSamplingRate) / (float(c.nFramePeriod) * 1e7f);
}

int ARBITER_LoadCtrlParam(void) {
  FILE* fp = g_modelFiles.fpCfg;
  if (fp == nullptr) return 0;
  uint8_t bytes[ZNT_CFG_WINDOW_OFFSET];
  uint8_t windows[3 * ZNT_CFG_WINDOW_BLOCK_SIZE];
  // The whole file is checked before anything is taken from it.
  if (fseek(fp, 0, SEEK_SET) != 0 || fread(bytes, 1, sizeof(bytes), fp) != sizeof(bytes) ||
      fread(windows, 1, sizeof(windows), fp) != sizeof(windows) ||
      fseek(fp, ZNT_CFG_WINDOW_OFFSET, SEEK_SET) != 0) {
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "control file is shorter than %d bytes",
                        int(ZNT_CFG_FILE_SIZE));
    return ARBITER_ERR_CFG_SHORT;
  }
  CtrlParam loaded;
  // The values are still raw, so the period test below sees what the file says rather than a
  // clamped number.
  ARBITER_DecodeCtrlParam(bytes + ZNT_CFG_LANGUAGE_SIZE, &loaded);
  // Frames are always ZNT_FRAME_PERIOD samples; any other period would miscount them.
  if (loaded.nFramePeriod != ZNT_FRAME_PERIOD) {
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "control file: frame period %d refused",
                        int(loaded.nFramePeriod));
    return ARBITER_ERR_CFG_FRAME_PERIOD;
  }
  // Counts from 0 to reach the blocks at bytes 0, 88 and 176 of the buffer; the log message and
  // the load loop number the same streams from 1.
  for (int stream = 0; stream < 3; ++stream) {
    if (!MODEL_CheckStaticWindow(windows + stream * ZNT_CFG_WINDOW_BLOCK_SIZE)) {
      __android_log_print(ANDROID_LOG_ERROR, kLogTag,
                          "control file: window block of stream %d has bounds outside its width",
                          stream + 1);
      return ARBITER_ERR_CFG_WINDOW;
    }
  }
  // Past the last refusal: from here on the live state is changed.
  g_arbiter.eLanguage = GetU32(bytes);
  g_ctrlParam = loaded;
  // The last seek in the check above put the file back at byte 172, where the first window block
  // starts.
  for (int stream = 1; stream <= 3; ++stream) MODEL_LoadStaticWindow(fp, stream);
  // The coefficient just read is dropped, so saving after a load writes 0 unless it was set again
  // in between.
  g_ctrlParam.fBeta = 0.0f;
  ARBITER_CheckCtrlParamRange();
  return 0;
}

// Here 0 means failure, unlike the loader, where 0 means success.
int ARBITER_SaveCtrlParam(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  // The temporary file sits beside the target so that the rename stays on one file system.
  const std::string temp = kq::userfile::TemporaryOf(path);
  const int fd = kq::userfile::CreateTemporary(temp.c_str());
  if (fd < 0) return 0;
  FILE* fp = fdopen(fd, "wb");
  if (fp == nullptr) {
    // Without a stream the descriptor still belongs to this function; once fdopen succeeds, fclose
    // closes it.
    close(fd);
    unlink(temp.c_str());
    return 0;
  }
  uint8_t bytes[ZNT_CFG_WINDOW_OFFSET];
  PutU32(bytes, g_arbiter.eLanguage);
  ARBITER_EncodeCtrlParam(&g_ctrlParam, bytes + ZNT_CFG_LANGUAGE_SIZE);
  bool ok = fwrite(bytes, 1, sizeof(bytes), fp) == sizeof(bytes);
  for (int stream = 1; stream <= 3; ++stream) MODEL_SaveStaticWindow(fp, stream);
  // The result of the window writes is not looked at, so ferror picks up an error they left on the
  // stream.
  ok = fflush(fp) == 0 && ferror(fp) == 0 && ok;
  // fflush only hands the data to the kernel; fsync puts it on disk before the rename replaces the
  // older file.
  ok = ok && fsync(fileno(fp)) == 0;
  // fclose stands first so that it runs even after an earlier failure.
  ok = fclose(fp) == 0 && ok;
  if (!ok) {
    unlink(temp.c_str());
    return 0;
  }
  return kq::userfile::Commit(temp.c_str(), path) ? 1 : 0;
}

// Edits the text in place. The end marker is tried first and returns at once, so a text that has
// one is not hex-decoded.
int ARBITER_PreprocessText(char* text, int length) {
  if (text == nullptr || length <= 0) return length < 0 ? 0 : length;
  // The scan stops at the given length, so the text need not be terminated within it; an earlier
  // zero byte shortens it.
  int actual = int(strnlen(text, size_t(length)));
  if (actual < length) length = actual;

  // Strictly longer, so a text that is nothing but a marker is left alone.
  if (length > kEndMarkerLength) {
    char* m = text + length - kEndMarkerLength;
    if (m[0] == '[' && m[1] == 's' && m[2] == 'p' && m[4] == ']') {
      // Any character may stand in this place: the marker is cut off regardless, but only 0, 1 and
      // 2 set the duration. "Hi[sp1]" becomes "Hi", returns 2 and sets 100 frames, half a second
      // at 80 samples per frame and 16000 Hz. The setting stays for later sentences until
      // something changes it.
      switch (m[3]) {
        case '0':
          g_ctrlParam.fLastPhoneMidDur = 0.0f;
          break;
        case '1':
          g_ctrlParam.fLastPhoneMidDur = 100.0f;
          break;
        case '2':
          g_ctrlParam.fLastPhoneMidDur = 200.0f;
          break;
        default:
          break;
      }
      m[0] = '\0';
      return length - kEndMarkerLength;
    }
  }

  if (length >= kHexaPrefixLength && memcmp(text, kHexaPrefix, kHexaPrefixLength) == 0) {
    // Decoding writes behind the read position, so it runs in place.
    int out = 0;
    int i = kHexaPrefixLength;
    // Only adjacent digits form a byte and other characters are skipped: "41 4a 5" gives the two
    // bytes "AJ", and the last 5 is dropped.
    while (i < length) {
      if (!IsHexDigit(text[i])) {
        ++i;
      } else if (i + 1 < length && IsHexDigit(text[i + 1])) {
        text[out++] = char(HexValue(text[i]) << 4 | HexValue(text[i + 1]));
        i += 2;
      } else {
        ++i;  // a lone digit is dropped
      }
    }
    // Two digits make one byte and the prefix is gone, so this index always lies inside the
    // original text. A bare prefix yields an empty string and 0.
    text[out] = '\0';
    return out;
  }
  return length;
}

}  // extern "C"
