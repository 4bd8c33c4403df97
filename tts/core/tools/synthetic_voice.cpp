// Synthetic voice: every pdf is computed from a small phone table, so what the engine produces
// can be measured against it.
#include "synthetic_voice.h"

#include <cmath>
#include <complex>
#include <cstring>

#include "arbiter.h"
#include "label_queue.h"

namespace znt::synthetic {

namespace {

namespace vw = znt::voicewriter;

// Mean log amplitude of the voiced phones; the vocoder's gain is e^c0 in its own units.
constexpr double kVoicedLevel = 6.0;
// Floor (natural log amplitude, relative to 0 Hz) under the all-pole envelopes: it keeps their
// range within what the MLSA filter's Pade approximation follows without running away.
constexpr double kEnvelopeFloor = -3.0;
constexpr double kPauseLevel = kVoicedLevel - 5.0;

const std::vector<PhoneSpec>& Table() {
  static const std::vector<PhoneSpec> phones = {
      {"pau", {5, 5, 5, 5, 5}, false, {}, kPauseLevel},
      {"aa",
       {3, 4, 6, 4, 3},
       true,
       {{730, 60}, {1090, 70}, {2440, 110}, {3400, 200}},
       kVoicedLevel},
      {"iy",
       {3, 4, 6, 4, 3},
       true,
       {{270, 50}, {2290, 90}, {3010, 120}, {3700, 200}},
       kVoicedLevel},
      {"uw", {3, 4, 6, 4, 3}, true, {{300, 50}, {870, 70}, {2240, 110}, {3400, 200}}, kVoicedLevel},
      {"eh",
       {3, 4, 6, 4, 3},
       true,
       {{530, 60}, {1840, 90}, {2480, 120}, {3500, 200}},
       kVoicedLevel},
      {"ow",
       {3, 4, 6, 4, 3},
       true,
       {{500, 60}, {1000, 70}, {2410, 110}, {3400, 200}},
       kVoicedLevel},
      {"m", {2, 2, 3, 2, 2}, true, {{250, 80}, {1200, 300}, {2500, 300}}, kVoicedLevel - 1.0},
      {"n", {2, 2, 3, 2, 2}, true, {{250, 80}, {1700, 300}, {2600, 300}}, kVoicedLevel - 1.0},
      {"l", {2, 2, 3, 2, 2}, true, {{360, 70}, {1100, 150}, {2700, 200}}, kVoicedLevel - 0.5},
      {"s", {2, 3, 4, 3, 2}, false, {{5000, 1500}}, kVoicedLevel - 1.5},
      {"f", {2, 3, 4, 3, 2}, false, {}, kVoicedLevel - 2.5},
  };
  return phones;
}

// Frequency (radians) on the warped axis: the phase of the first-order all-pass.
double Warp(double omega, double alpha) {
  return omega + 2.0 * std::atan(alpha * std::sin(omega) / (1.0 - alpha * std::cos(omega)));
}
double Unwarp(double beta, double alpha) { return Warp(beta, -alpha); }

double AllPoleLogAmplitude(const std::vector<Formant>& formants, double omega) {
  const std::complex<double> z1 = std::polar(1.0, -omega);
  double sum = 0.0;
  for (const Formant& f : formants) {
    const double r = std::exp(-M_PI * f.bandwidthHz / kSampleRate);
    const double theta = 2.0 * M_PI * f.hz / kSampleRate;
    const std::complex<double> a = 1.0 - 2.0 * r * std::cos(theta) * z1 + r * r * z1 * z1;
    // Unit gain at 0 Hz keeps every resonance on the same footing.
    const double dc = 1.0 - 2.0 * r * std::cos(theta) + r * r;
    sum += std::log(dc) - std::log(std::abs(a));
  }
  // A soft floor: a monotone map, so the peaks stay where they are, that lifts the deep valleys
  // and the high-frequency roll-off of the stacked resonances.
  return kEnvelopeFloor + std::log1p(std::exp(sum - kEnvelopeFloor));
}

float Frames(int n) { return static_cast<float>(n / 0.9); }  // 0.9 x mean = n at speed 1

std::vector<float> DurationPdf(const PhoneSpec& p) {
  std::vector<float> pdf;
  for (int n : p.frames) pdf.push_back(Frames(n));
  for (int i = 0; i < 5; ++i) pdf.push_back(1.0f);
  return pdf;
}

std::vector<float> SpectrumPdf(const PhoneSpec& p) {
  std::vector<float> pdf = MelCepstrum(p);
  pdf.resize(75, 0.0f);                                // delta and delta-delta means 0
  for (int j = 0; j < 25; ++j) pdf.push_back(100.0f);  // static precisions
  for (int j = 0; j < 50; ++j) pdf.push_back(20.0f);   // dynamic precisions
  return pdf;
}

std::vector<float> LogF0Pdf(const PhoneSpec& p, int state) {
  // Mean and precision of static, delta, delta-delta, interleaved; then the voiced weight.
  return {StateLogF0(state), 100.0f, 0.0f, 200.0f, 0.0f, 200.0f, p.voiced ? 1.0f : 0.0f};
}

std::vector<float> AperiodicityPdf(const PhoneSpec& p, const Options& o) {
  static const float kVoiced[5] = {-40, -35, -30, -25, -20};
  std::vector<float> pdf;
  for (int b = 0; b < 5; ++b) pdf.push_back(p.voiced && !o.whisper ? kVoiced[b] : 0.0f);
  pdf.resize(15, 0.0f);
  for (int j = 0; j < 15; ++j) pdf.push_back(10.0f);
  return pdf;
}

// One tree over the phone questions: node i asks "phone i?", yes -> pdf i + 1, no -> node i + 1;
// the last node's "no" is the last phone's pdf.
std::vector<vw::NodeSpec> ChainTree(int phones) {
  std::vector<vw::NodeSpec> nodes;
  for (int i = 0; i + 1 < phones; ++i) {
    const bool last = i + 2 == phones;
    nodes.push_back({i, last ? phones : -(i + 1), i + 1, last, true});
  }
  return nodes;
}

std::string Field(const std::vector<std::string>& phones, long i) {
  return i >= 0 && i < static_cast<long>(phones.size()) ? phones[static_cast<size_t>(i)] : "x";
}

// ---- Phone module ----

int PhoneInitialize() { return 0; }

int PhoneProcess(char* text, int length) {
  std::vector<std::string> phones;
  std::string word;
  for (int i = 0; i <= length; ++i) {
    const char c = i < length ? text[i] : ' ';
    if (c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!word.empty()) phones.push_back(word);
      word.clear();
      if (c == '\0') break;
    } else {
      word.push_back(c);
    }
  }
  if (phones.empty()) return LANGUAGE_ERR_ANALYSIS;
  int r = LABEL_Initialize();
  if (r != 0) return r;
  for (const std::string& label : Labels(phones)) {
    r = LABEL_Add(label.c_str());
    if (r != 0) return r;
  }
  return 0;
}

void PhoneClean() {}
void PhoneFinalize() {}

}  // namespace

const std::vector<PhoneSpec>& Phones() { return Table(); }

const PhoneSpec* FindPhone(const std::string& name) {
  for (const PhoneSpec& p : Table())
    if (name == p.name) return &p;
  return nullptr;
}

float StateLogF0(int state) { return static_cast<float>(std::log(120.0) + 0.06 * (2 - state)); }

double EnvelopeLogAmplitude(const PhoneSpec& phone, double hz) {
  return AllPoleLogAmplitude(phone.formants, 2.0 * M_PI * hz / kSampleRate);
}

std::vector<float> MelCepstrum(const PhoneSpec& phone) {
  // Cosine series of the log amplitude on the warped axis, sampled at K points.
  constexpr int K = 1024;
  std::vector<double> logAmp(K + 1);
  for (int k = 0; k <= K; ++k)
    logAmp[k] = AllPoleLogAmplitude(phone.formants, Unwarp(M_PI * k / K, kAlpha));
  std::vector<float> c(kOrder + 1);
  for (int m = 0; m <= kOrder; ++m) {
    double sum = 0.0;
    for (int k = 0; k <= K; ++k) {
      const double w = k == 0 || k == K ? 0.5 : 1.0;  // trapezoid
      sum += w * logAmp[k] * std::cos(m * M_PI * k / K);
    }
    c[m] = static_cast<float>((m == 0 ? 1.0 : 2.0) * sum / K);
  }
  c[0] = static_cast<float>(phone.level);
  return c;
}

double MelCepstrumLogAmplitude(const std::vector<float>& mcep, double hz, double alpha) {
  const double beta = Warp(2.0 * M_PI * hz / kSampleRate, alpha);
  double sum = 0.0;
  for (size_t m = 0; m < mcep.size(); ++m) sum += mcep[m] * std::cos(static_cast<double>(m) * beta);
  return sum;
}

vw::VoiceSpec BuildVoiceSpec(const Options& options) {
  vw::VoiceSpec spec;
  spec.encoding = vw::Encoding::kHalfFloat;
  const std::vector<PhoneSpec>& phones = Table();
  const int n = static_cast<int>(phones.size());
  for (const PhoneSpec& p : phones)
    spec.questions.push_back({std::string("C-") + p.name, {std::string("*-") + p.name + "+*"}});
  const std::vector<vw::NodeSpec> nodes = ChainTree(n);

  vw::TreeSpec duration;
  duration.state = 2;
  duration.nodes = nodes;
  for (const PhoneSpec& p : phones) duration.pdfs.push_back(DurationPdf(p));
  spec.trees[0].push_back(duration);
  for (int stream = 1; stream <= 3; ++stream) {
    for (int state = 2; state <= 6; ++state) {
      vw::TreeSpec t;
      t.state = state;
      t.nodes = nodes;
      for (const PhoneSpec& p : phones) {
        if (stream == 1)
          t.pdfs.push_back(SpectrumPdf(p));
        else if (stream == 2)
          t.pdfs.push_back(LogF0Pdf(p, state - 2));
        else
          t.pdfs.push_back(AperiodicityPdf(p, options));
      }
      spec.trees[stream].push_back(t);
    }
  }
  const int gvLength[3] = {25, 1, 5};
  for (int g = 0; g < 3; ++g) {
    spec.gv[g].assign(gvLength[g], 0.01f);
    spec.gv[g].resize(2 * gvLength[g], 100.0f);
  }
  return spec;
}

vw::VoiceSpec WithSpeakingLeaves(vw::VoiceSpec spec) {
  const vw::VoiceSpec sounds = BuildVoiceSpec();
  const std::vector<PhoneSpec>& phones = Table();
  int leaf[3] = {};
  for (int k = 0; k < static_cast<int>(phones.size()); ++k) {
    const std::string name = phones[static_cast<size_t>(k)].name;
    if (name == "aa") leaf[0] = k;
    if (name == "pau") leaf[1] = k;
    if (name == "n") leaf[2] = k;
  }
  for (int stream = 0; stream < 4; ++stream)
    for (size_t t = 0; t < spec.trees[stream].size() && t < sounds.trees[stream].size(); ++t)
      for (size_t j = 0; j < 3 && j < spec.trees[stream][t].pdfs.size(); ++j)
        spec.trees[stream][t].pdfs[j] = sounds.trees[stream][t].pdfs[static_cast<size_t>(leaf[j])];
  for (int g = 0; g < 3; ++g) spec.gv[g] = sounds.gv[g];
  return spec;
}

std::string CardFolder(const std::string& root) { return root + "/mnt/sdcard/ZNT/"; }

bool WriteVoice(const std::string& folder, const Options& options) {
  return vw::WriteVoiceSet(folder, kVoiceBase, vw::BuildVoice(BuildVoiceSpec(options)),
                           ZNT_LANG_US_ENGLISH);
}

std::vector<std::string> Labels(const std::vector<std::string>& phones) {
  std::vector<std::string> labels;
  for (long i = 0; i < static_cast<long>(phones.size()); ++i) {
    labels.push_back(Field(phones, i - 2) + "^" + Field(phones, i - 1) + "-" + Field(phones, i) +
                     "+" + Field(phones, i + 1) + "=" + Field(phones, i + 2) +
                     "/A:" + std::to_string(i));
  }
  return labels;
}

int InnerPhoneFrames(const PhoneSpec& phone) {
  int n = 0;
  for (int f : phone.frames) n += f;
  return n;
}

LinguisticAnalysisAPIs* PhoneModule_SetAPIs(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, PhoneInitialize, PhoneProcess, PhoneClean, PhoneFinalize);
}

}  // namespace znt::synthetic
