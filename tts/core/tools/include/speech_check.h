// What a listener would judge of synthesised audio, measured: its level, clipping, stuck stretches,
// where its energy lies and its pitch. Speech tests of every language check their audio with it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace znt::speech {

constexpr int kSampleRate = 16000;

struct Measures {
  size_t samples = 0;
  double rmsDbfs = -1000.0;         // RMS over the whole signal, dB relative to full scale
  double clippedFraction = 0.0;     // share of samples at either rail (-32768 or 32767)
  size_t clippedSamples = 0;        // samples at either rail
  double longestRunMs = 0.0;        // longest stretch of one repeated sample value
  double speechBandFraction = 0.0;  // share of the energy between 300 and 3,400 Hz
  // Median change of the spectral shape between successive loud 20 ms frames (10 ms apart), dB:
  // 16 log band energies from 100 to 7,000 Hz with their mean removed, RMS of their differences.
  // Speech moves from sound to sound (2 dB and more); one vowel held through every syllable
  // hardly moves (below 1 dB).
  double spectralChangeDb = 0.0;
  // Share of the loud 30 ms frames (within 30 dB of the loudest) that are voiced (as MedianF0Hz
  // finds a pitch in them): speech voices most of its sounds, noise and whisper hardly any.
  double voicedFraction = 0.0;
};

Measures Measure(const std::vector<short>& pcm);

// Bounds of speech-like audio: heard at a comfortable level, hardly ever clipped, never stuck,
// with its energy where speech carries it, its sounds changing. A full-scale square wave, a rail
// held for a stretch, silence, a low hum and a constant vowel each fail one of them.
struct SpeechLimits {
  double minRmsDbfs = -35.0;
  double maxRmsDbfs = -10.0;
  double maxClippedFraction = 0.001;
  double maxRunMs = 20.0;
  // Telephone speech lives in this band; a vocoded female voice keeps much of its energy in the
  // fundamental below it, but a fifth or more lies inside (the voices the build writes: 30-75 %).
  double minSpeechBandFraction = 0.2;
  // Sounds change: a constant vowel buzz, whatever its rhythm, stays under this.
  double minSpectralChangeDb = 1.5;
  // Vowels and voiced consonants carry speech (the voices the build writes voice 40-85 % of their
  // loud frames at every rate, the low Korean m01 the least); phones cut too short to hold a pitch
  // are heard as noise.
  double minVoicedFraction = 0.3;
};

// The limits `m` breaks, one clause each with the measured value; empty for speech-like audio.
std::string SpeechFaults(const Measures& m, const SpeechLimits& limits = {});

// Median F0 (Hz) of the voiced 30 ms frames (10 ms apart, normalised autocorrelation peak of at
// least 0.6 between 60 and 500 Hz, within 30 dB of the loudest frame); 0 when none is voiced.
double MedianF0Hz(const std::vector<short>& pcm);

// The share of those frames that are voiced; 0 when none is loud.
double VoicedFraction(const std::vector<short>& pcm);

}  // namespace znt::speech
