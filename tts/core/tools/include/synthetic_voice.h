// A synthetic, measurable US English voice: one question per phone, known per-state durations,
// log F0 around ln 120 falling within each phone, band aperiodicity low for voiced and high for
// unvoiced phones, and mel-cepstra computed from formant envelopes (all-pole, on a soft floor
// that bounds their range, all-pass constant 0.42). Also a language module that reads a line of
// phone names as the label sequence, so that the whole engine can be driven with phones instead of
// text. Used by tests, the demo and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linguistic_analysis.h"
#include "voice_writer.h"

namespace znt::synthetic {

constexpr double kAlpha = 0.42;
constexpr int kOrder = 24;  // mel-cepstral order (25 coefficients)
constexpr int kSampleRate = 16000;

struct Formant {
  double hz;
  double bandwidthHz;
};

struct PhoneSpec {
  const char* name;
  int frames[5];  // frames per state of an inner phone at speed 1
  bool voiced;
  std::vector<Formant> formants;  // all-pole envelope; empty: flat
  double level;                   // log amplitude (natural) of the envelope's mean
};

// The phone inventory, in question (and pdf) order.
const std::vector<PhoneSpec>& Phones();
const PhoneSpec* FindPhone(const std::string& name);

// Log F0 mean of state s (0..4) of a voiced phone: ln 120 with a fall across the phone.
float StateLogF0(int state);

struct Options {
  // Every band fully aperiodic (noise excitation only): a smooth spectrum to measure formants on.
  bool whisper = false;
};

voicewriter::VoiceSpec BuildVoiceSpec(const Options& options = {});

// A voice on the sample voice's trees (question 0 a vowel: pdf 1; else question 1 a pause: pdf 2;
// else pdf 3), as the test voices of several languages are, with the sounds of this voice's "aa",
// "pau" and "n" in those leaves and its global variances: the same voice, speaking.
voicewriter::VoiceSpec WithSpeakingLeaves(voicewriter::VoiceSpec spec);

// Mel-cepstrum (kOrder + 1 coefficients) of a phone's envelope.
std::vector<float> MelCepstrum(const PhoneSpec& phone);
// Log amplitude (natural) at `hz` of the envelope a mel-cepstrum describes.
double MelCepstrumLogAmplitude(const std::vector<float>& mcep, double hz, double alpha = kAlpha);
// Log amplitude at `hz` of a phone's formant envelope, before the cepstral truncation.
double EnvelopeLogAmplitude(const PhoneSpec& phone, double hz);

// Voice files of the US English voice: `folder` + "znt_en_US_f01" + ".qs", ".dt", ".am", ".cfg".
// The ".cfg" carries the engine's default control parameters. False when a file cannot be written.
bool WriteVoice(const std::string& folder, const Options& options = {});
inline constexpr char kVoiceBase[] = "znt_en_US_f01";
// The card folder under a TTSZNT_ROOT-style root.
std::string CardFolder(const std::string& root);

// Full-context labels of a phone sequence ("pp^p-c+n=nn/A:i").
std::vector<std::string> Labels(const std::vector<std::string>& phones);

// Frames the engine gives an inner phone at speed 1 (before pause shortening).
int InnerPhoneFrames(const PhoneSpec& phone);

// Language module whose sentences are lines of space-separated phone names; it queues one label
// per phone. Unknown phone names are queued all the same (the trees send them to the last phone).
LinguisticAnalysisAPIs* PhoneModule_SetAPIs(LinguisticAnalysisAPIs* apis);

}  // namespace znt::synthetic
