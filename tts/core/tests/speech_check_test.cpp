// The speech measures tell speech-like audio from what a listener would hear as a fault, and find
// the pitch of voiced sound.
#include "speech_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using znt::speech::kSampleRate;

// One second of a harmonic complex on `f0` (harmonics up to 4 kHz falling 3 dB an octave, a
// voiced sound's slope once its formants lift the middle) at `dbfs`.
std::vector<short> Voiced(double f0, double dbfs, double seconds = 1.0) {
  std::vector<double> x(size_t(seconds * kSampleRate));
  double energy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    for (int k = 1; k * f0 < 4000; ++k)
      x[i] += std::sin(2 * M_PI * k * f0 * double(i) / kSampleRate) / std::sqrt(double(k));
    energy += x[i] * x[i];
  }
  const double scale = 32768.0 * std::pow(10.0, dbfs / 20.0) / std::sqrt(energy / double(x.size()));
  std::vector<short> pcm;
  for (double v : x) pcm.push_back(short(std::lround(v * scale)));
  return pcm;
}

// One second of a voice whose sounds change as speech does: the harmonic complex on `f0` shaped
// by one resonance that glides between 500 and 2,500 Hz five times a second, with a noise burst
// (a fricative) every 200 ms.
std::vector<short> Speechlike(double f0, double dbfs) {
  std::vector<double> x(kSampleRate);
  uint32_t r = 4711;
  double energy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / kSampleRate;
    const double formant = 1500.0 + 1000.0 * std::sin(2 * M_PI * 5.0 * t);
    if (std::fmod(t, 0.2) < 0.04) {
      r = r * 1664525u + 1013904223u;
      x[i] = double(int32_t(r >> 16) - 32768) / 32768.0;
    } else {
      for (int k = 1; k * f0 < 4000; ++k) {
        const double d = (k * f0 - formant) / 300.0;
        x[i] += std::sin(2 * M_PI * k * f0 * t) / (1.0 + d * d);
      }
    }
    energy += x[i] * x[i];
  }
  const double scale = 32768.0 * std::pow(10.0, dbfs / 20.0) / std::sqrt(energy / double(x.size()));
  std::vector<short> pcm;
  for (double v : x) pcm.push_back(short(std::lround(v * scale)));
  return pcm;
}

// One second of white noise at an eighth of full scale (about -27 dBFS): a whisper, no pitch.
std::vector<short> Noise() {
  std::vector<short> noise;
  uint32_t r = 12345;
  for (int i = 0; i < kSampleRate; ++i) {
    r = r * 1664525u + 1013904223u;
    noise.push_back(short(int32_t(r >> 16) - 32768) / 8);
  }
  return noise;
}

std::vector<short> Square(double hz, short amplitude) {
  std::vector<short> pcm;
  for (int i = 0; i < kSampleRate; ++i)
    pcm.push_back(std::fmod(hz * i / kSampleRate, 1.0) < 0.5 ? amplitude : short(-amplitude - 1));
  return pcm;
}

TEST(SpeechCheck, TellsSpeechFromWhatAListenerHearsAsAFault) {
  std::vector<short> held = Speechlike(150, -20);
  std::fill(held.begin() + 8000, held.begin() + 8000 + 480, short(32767));  // 30 ms at the rail
  std::vector<short> hum;
  for (int i = 0; i < kSampleRate; ++i)
    hum.push_back(short(3000 * std::sin(2 * M_PI * 100.0 * i / kSampleRate)));
  const struct {
    const char* name;
    std::vector<short> pcm;
    std::vector<std::string> faults;  // parts of the report, none for speech-like audio
  } cases[] = {
      {"speech-like sound at -20 dBFS", Speechlike(150, -20), {}},
      {"a low voice at -30 dBFS", Speechlike(100, -30), {}},
      {"one vowel held", Voiced(150, -20), {"spectral shape changes"}},
      {"full-scale square wave", Square(150, 32767), {"RMS", "clipped"}},
      {"a rail held for 30 ms", held, {"clipped", "constant stretch of 30.0 ms"}},
      {"silence", std::vector<short>(kSampleRate, 0), {"RMS", "constant stretch", "energy"}},
      {"too quiet", Speechlike(150, -40), {"RMS -40.0 dBFS"}},
      {"a 100 Hz hum", hum, {"% of the energy in 300-3,400 Hz"}},
      {"noise", Noise(), {"0 % of the loud frames voiced"}},
      {"nothing", {}, {"no audio"}},
  };
  for (const auto& c : cases) {
    const std::string report = znt::speech::SpeechFaults(znt::speech::Measure(c.pcm));
    if (c.faults.empty()) {
      EXPECT_EQ(report, "") << c.name;
    }
    for (const std::string& f : c.faults)
      EXPECT_NE(report.find(f), std::string::npos) << c.name << ": " << report;
  }
}

TEST(SpeechCheck, MedianF0OfVoicedSound) {
  for (double f0 : {90.0, 120.0, 178.0, 260.0, 400.0}) {
    std::vector<short> pcm(kSampleRate / 4, 0);  // a quarter second of silence, not counted
    const std::vector<short> voiced = Voiced(f0, -20);
    pcm.insert(pcm.end(), voiced.begin(), voiced.end());
    EXPECT_NEAR(znt::speech::MedianF0Hz(pcm), f0, 0.03 * f0) << f0;
  }
  EXPECT_EQ(znt::speech::MedianF0Hz(std::vector<short>(kSampleRate, 0)), 0.0);
  EXPECT_EQ(znt::speech::MedianF0Hz(Noise()), 0.0);
}

}  // namespace
