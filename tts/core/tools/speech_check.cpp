/*
 * Measures 16-bit audio at kSampleRate and words the limits it breaks. Measure makes one pass over
 * the samples for level, clipping and repeated values, then hands the whole signal to a
 * filter-based band share, an FFT-based measure of spectral change and an autocorrelation pitch
 * search. VoicedFraction and MedianF0Hz both reduce the same per-frame pitch list, so they agree
 * on which frames are loud and which are voiced. SpeechFaults looks only at the finished Measures,
 * never at the samples. No state is kept between calls.
 */
#include "speech_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace znt::speech {

namespace {

// One second-order section (the audio cookbook's low- and high-pass forms), run in place.
struct Biquad {
  double b0, b1, b2, a1, a2;
  // Divides every coefficient by a0, so Run needs no a0 term. `edge` makes the gain 1 in the
  // passband: at 0 Hz for the low-pass, at half the sample rate for the high-pass.
  static Biquad Pass(bool high, double hz, double q) {
    const double w = 2.0 * M_PI * hz / kSampleRate;
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    const double edge = high ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    return {edge / a0, (high ? -2.0 : 2.0) * edge / a0, edge / a0, -2.0 * c / a0,
            (1.0 - alpha) / a0};
  }
  // Each call starts from zero history. The input is saved in x1 before v is overwritten, since
  // the recursion needs past inputs as well as past outputs.
  void Run(std::vector<double>& x) const {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x) {
      const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = y;
      v = y;
    }
  }
};

// Share of the energy between 300 and 3,400 Hz: fourth-order Butterworth high- and low-pass
// filters, each two sections.
double SpeechBandFraction(const std::vector<short>& pcm) {
  std::vector<double> x(pcm.begin(), pcm.end());
  double total = 0;
  for (double v : x) total += v * v;
  // Empty or all-zero audio would otherwise divide zero by zero below.
  if (total <= 0) return 0.0;
  // These two Q values turn a pair of second-order sections into one fourth-order Butterworth
  // filter; sections with equal Q would give a different, softer corner.
  for (double q : {0.5412, 1.3066}) {
    Biquad::Pass(true, 300.0, q).Run(x);
    Biquad::Pass(false, 3400.0, q).Run(x);
  }
  double band = 0;
  for (double v : x) band += v * v;
  return band / total;
}

// In-place radix-2 FFT of n (a power of two) complex values.
void Fft(std::vector<double>& re, std::vector<double>& im) {
  const size_t n = re.size();
  // Reorders the input by bit-reversed index, which the butterflies below expect. j counts in
  // reversed bits: for n = 8, i = 1 pairs with j = 4. Testing i < j swaps each pair once; without
  // it the second visit would undo the swap.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  // Merges transforms of half the length into ones of length len, in place, until len reaches n.
  for (size_t len = 2; len <= n; len <<= 1) {
    const double a = -2.0 * M_PI / double(len);
    for (size_t i = 0; i < n; i += len) {
      for (size_t k = 0; k < len / 2; ++k) {
        const double c = std::cos(a * double(k)), s = std::sin(a * double(k));
        const size_t u = i + k, v = i + k + len / 2;
        const double tr = re[v] * c - im[v] * s, ti = re[v] * s + im[v] * c;
        re[v] = re[u] - tr;
        im[v] = im[u] - ti;
        re[u] += tr;
        im[u] += ti;
      }
    }
  }
}

// Median over pairs of adjacent loud frames, so a few abrupt jumps hardly move it. Returns 0 when
// the audio is shorter than one frame or no two loud frames adjoin.
double SpectralChangeDb(const std::vector<short>& pcm) {
  constexpr size_t kWindow = 320, kHop = 160, kFft = 512, kBands = 16;
  if (pcm.size() < kWindow) return 0.0;
  // Band edges in FFT bins, spaced evenly on a log scale from 100 to 7,000 Hz.
  size_t edges[kBands + 1];
  for (size_t b = 0; b <= kBands; ++b) {
    const double hz = 100.0 * std::pow(70.0, double(b) / kBands);
    // Bins are 31.25 Hz wide and the edge is rounded down: 100 Hz falls at 3.2 and gives bin 3,
    // 7,000 Hz gives bin 224.
    edges[b] = size_t(hz / kSampleRate * kFft);
  }
  std::vector<std::vector<double>> shapes;
  std::vector<double> energies;
  std::vector<double> re(kFft), im(kFft);
  for (size_t at = 0; at + kWindow <= pcm.size(); at += kHop) {
    std::fill(re.begin(), re.end(), 0.0);
    std::fill(im.begin(), im.end(), 0.0);
    // The Hann window tapers the 320 samples; the other 192 inputs stay zero as padding to the FFT
    // length.
    for (size_t i = 0; i < kWindow; ++i)
      re[i] = pcm[at + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / (kWindow - 1)));
    Fft(re, im);
    std::vector<double> shape(kBands);
    double total = 0, mean = 0;
    for (size_t b = 0; b < kBands; ++b) {
      double e = 0;
      // The max gives a band at least one bin even if both its edges round to the same one.
      for (size_t k = edges[b]; k < std::max(edges[b + 1], edges[b] + 1); ++k)
        e += re[k] * re[k] + im[k] * im[k];
      total += e;
      // The small addend keeps the logarithm finite for a band without energy.
      shape[b] = 10.0 * std::log10(e + 1e-3);
      mean += shape[b] / kBands;
    }
    // Removing the mean cancels loudness: doubling the amplitude adds about 6 dB to every band and
    // leaves the shape as it was.
    for (double& v : shape) v -= mean;
    shapes.push_back(shape);
    energies.push_back(10.0 * std::log10(total + 1.0));
  }
  const double loudest = *std::max_element(energies.begin(), energies.end());
  std::vector<double> changes;
  const std::vector<double>* previous = nullptr;
  for (size_t f = 0; f < shapes.size(); ++f) {
    if (energies[f] < loudest - 30.0) {
      previous = nullptr;  // quiet frames between loud ones are left out
      continue;
    }
    if (previous != nullptr) {
      double d = 0;
      for (size_t b = 0; b < kBands; ++b)
        d += (shapes[f][b] - (*previous)[b]) * (shapes[f][b] - (*previous)[b]);
      changes.push_back(std::sqrt(d / kBands));
    }
    // The pointer stays valid because shapes no longer grows in this loop.
    previous = &shapes[f];
  }
  if (changes.empty()) return 0.0;
  std::nth_element(changes.begin(), changes.begin() + long(changes.size() / 2), changes.end());
  return changes[changes.size() / 2];
}

// F0 (Hz) of each loud 30 ms frame (10 ms apart, within 30 dB of the loudest), 0 for a frame
// without a normalised autocorrelation peak of at least 0.6 between 60 and 500 Hz.
std::vector<double> LoudFrameF0s(const std::vector<short>& pcm) {
  constexpr size_t kWindow = 480, kHop = 160;
  // Lags of 32 to 266 samples; the higher pitch has the shorter lag.
  constexpr size_t kMinLag = kSampleRate / 500, kMaxLag = kSampleRate / 60;
  std::vector<double> f0s;
  if (pcm.size() < kWindow) return f0s;
  std::vector<double> energies;
  for (size_t at = 0; at + kWindow <= pcm.size(); at += kHop) {
    double e = 0;
    for (size_t i = at; i < at + kWindow; ++i) e += double(pcm[i]) * pcm[i];
    energies.push_back(e);
  }
  const double loudest = *std::max_element(energies.begin(), energies.end());
  // One entry beyond kMaxLag, since the peak test reads r[lag + 1]; r[kMinLag - 1] is filled for
  // the same reason.
  std::vector<double> r(kMaxLag + 2, 0.0);
  for (size_t f = 0; f < energies.size(); ++f) {
    // A ratio of 1e-3 in energy is 30 dB. Skipped frames add no entry, unlike loud unvoiced ones,
    // which add 0; VoicedFraction depends on that difference.
    if (energies[f] <= 0 || energies[f] < loudest * 1e-3) continue;
    const short* x = pcm.data() + f * kHop;
    for (size_t lag = kMinLag - 1; lag <= kMaxLag + 1; ++lag) {
      double xy = 0, xx = 0, yy = 0;
      for (size_t i = 0; i + lag < kWindow; ++i) {
        xy += double(x[i]) * x[i + lag];
        xx += double(x[i]) * x[i];
        yy += double(x[i + lag]) * x[i + lag];
      }
      // Scaling by the energy of both overlapping parts makes the value independent of level and
      // of the overlap, which shrinks as the lag grows.
      r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
    }
    // The shortest period whose peak comes near the best one: multiples of the period peak too.
    double best = 0;
    for (size_t lag = kMinLag; lag <= kMaxLag; ++lag) best = std::max(best, r[lag]);
    double f0 = 0.0;
    // At 200 Hz the peaks lie at lags 80, 160 and 240. The first local peak within 90 % of the
    // best wins, giving 200 Hz even if lag 160 scores slightly higher.
    for (size_t lag = kMinLag; best >= 0.6 && lag <= kMaxLag; ++lag) {
      if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
        f0 = double(kSampleRate) / double(lag);
        break;
      }
    }
    f0s.push_back(f0);
  }
  return f0s;
}

}  // namespace

Measures Measure(const std::vector<short>& pcm) {
  Measures m;
  m.samples = pcm.size();
  if (pcm.empty()) return m;
  double energy = 0;
  size_t run = 0, longest = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    const short x = pcm[i];
    energy += double(x) * x;
    m.clippedSamples += x == 32767 || x == -32768;
    // A run counts its first sample, so 5, 5, 5 has length 3, and audio with no repeats still
    // reports one sample, 0.0625 ms.
    run = i > 0 && x == pcm[i - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  const double rms = std::sqrt(energy / double(pcm.size()));
  // An RMS of 3276.8 gives -20 dBFS; digital silence takes the fixed -1000 instead of the
  // logarithm of zero.
  m.rmsDbfs = rms > 0 ? 20.0 * std::log10(rms / 32768.0) : -1000.0;
  m.clippedFraction = double(m.clippedSamples) / double(pcm.size());
  m.longestRunMs = 1000.0 * double(longest) / kSampleRate;
  m.speechBandFraction = SpeechBandFraction(pcm);
  m.spectralChangeDb = SpectralChangeDb(pcm);
  m.voicedFraction = VoicedFraction(pcm);
  return m;
}

// A value exactly on a limit passes. Without samples the other measures hold only their defaults,
// so that case returns before any comparison.
std::string SpeechFaults(const Measures& m, const SpeechLimits& limits) {
  if (m.samples == 0) return "no audio";
  std::string faults;
  char text[160];
  // Appends whatever `text` holds, so each snprintf must be followed by its own add() before the
  // buffer is reused.
  const auto add = [&faults, &text]() {
    faults += (faults.empty() ? "" : "; ") + std::string(text);
  };
  if (m.rmsDbfs < limits.minRmsDbfs || m.rmsDbfs > limits.maxRmsDbfs) {
    snprintf(text, sizeof text, "RMS %.1f dBFS outside %.0f..%.0f dBFS", m.rmsDbfs,
             limits.minRmsDbfs, limits.maxRmsDbfs);
    add();
  }
  if (m.clippedFraction > limits.maxClippedFraction) {
    snprintf(text, sizeof text, "%zu samples clipped, %.3f %% (at most %.3f %%)", m.clippedSamples,
             100.0 * m.clippedFraction, 100.0 * limits.maxClippedFraction);
    add();
  }
  if (m.longestRunMs > limits.maxRunMs) {
    snprintf(text, sizeof text, "a constant stretch of %.1f ms (at most %.0f ms)", m.longestRunMs,
             limits.maxRunMs);
    add();
  }
  if (m.speechBandFraction < limits.minSpeechBandFraction) {
    snprintf(text, sizeof text, "%.0f %% of the energy in 300-3,400 Hz (at least %.0f %%)",
             100.0 * m.speechBandFraction, 100.0 * limits.minSpeechBandFraction);
    add();
  }
  if (m.voicedFraction < limits.minVoicedFraction) {
    snprintf(text, sizeof text, "%.0f %% of the loud frames voiced (at least %.0f %%)",
             100.0 * m.voicedFraction, 100.0 * limits.minVoicedFraction);
    add();
  }
  if (m.spectralChangeDb < limits.minSpectralChangeDb) {
    snprintf(text, sizeof text, "spectral shape changes %.2f dB a frame (at least %.1f dB)",
             m.spectralChangeDb, limits.minSpectralChangeDb);
    add();
  }
  return faults;
}

double VoicedFraction(const std::vector<short>& pcm) {
  const std::vector<double> f0s = LoudFrameF0s(pcm);
  if (f0s.empty()) return 0.0;
  const auto voiced = std::count_if(f0s.begin(), f0s.end(), [](double f) { return f > 0; });
  return double(voiced) / double(f0s.size());
}

double MedianF0Hz(const std::vector<short>& pcm) {
  std::vector<double> f0s = LoudFrameF0s(pcm);
  // Unvoiced frames are stored as 0 and would drag the median down.
  f0s.erase(std::remove(f0s.begin(), f0s.end(), 0.0), f0s.end());
  if (f0s.empty()) return 0.0;
  // With an even count this picks the upper middle value: 110, 120, 130 and 140 Hz give 130.
  std::nth_element(f0s.begin(), f0s.begin() + long(f0s.size() / 2), f0s.end());
  return f0s[f0s.size() / 2];
}

}  // namespace znt::speech
