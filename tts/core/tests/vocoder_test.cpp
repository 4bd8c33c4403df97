// Frame generation: the filter tables, the excitation, the MLSA vocoder against a floating-point
// model of itself, breath-group stepping over a constructed parameter stream, and bad parameters.
#include "vocoder.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "arbiter.h"
#include "synthesis_back_end.h"

namespace {

constexpr int kOrder = 24;
constexpr int kDim = kOrder + 1;

// A breath group built in the test: rows of mel-cepstrum, log F0 (voiced frames only) and
// aperiodicity, read through the frame source.
struct Group {
  std::vector<std::vector<float>> mcep, bap;
  std::vector<float> lf0;  // per voiced frame
  std::vector<int> voiced;
  int logF0Length = 1;
  int spectrumLength = kDim;
};
Group* g_group = nullptr;

int GroupFrames() { return int(g_group->mcep.size()); }
int GroupLength(int s) {
  return s == 0 ? g_group->spectrumLength : s == 1 ? g_group->logF0Length : 5;
}
const float* GroupRow(int s, int row) {
  if (s == 0) return row < int(g_group->mcep.size()) ? g_group->mcep[row].data() : nullptr;
  if (s == 1) return row < int(g_group->lf0.size()) ? &g_group->lf0[row] : nullptr;
  return row < int(g_group->bap.size()) ? g_group->bap[row].data() : nullptr;
}
int GroupVoiced(int f) { return g_group->voiced[f]; }
const znt::FrameSource kGroupSource = {GroupFrames, GroupLength, GroupRow, GroupVoiced};

// Constant voiced frames: flat spectrum at gain e^c0, strongly periodic bands.
Group ConstantGroup(int frames, float f0, float c0 = 6.0f, float bapDb = -30.0f) {
  Group g;
  for (int f = 0; f < frames; ++f) {
    std::vector<float> m(kDim, 0.0f);
    m[0] = c0;
    g.mcep.push_back(m);
    g.bap.push_back(std::vector<float>(5, bapDb));
    g.voiced.push_back(1);
    g.lf0.push_back(logf(f0));
  }
  return g;
}

class Vocoder : public ::testing::Test {
 protected:
  void SetUp() override {
    ARBITER_DefaultCtrlParam(ARBITER_GetCtrlParam());
    ARBITER_Get()->bVoiced = 1;
    ARBITER_Get()->bFixedAlpha = 0;
    znt::SetFrameSource(&kGroupSource);
    srand48(1234);
  }
  void TearDown() override {
    GSTREAM_Finalize();
    znt::SetFrameSource(nullptr);
    ARBITER_DefaultCtrlParam(ARBITER_GetCtrlParam());
    g_group = nullptr;
  }

  // Every frame of the group, through GSTREAM.
  std::vector<short> Render(Group& g) {
    g_group = &g;
    std::vector<short> out;
    EXPECT_EQ(GSTREAM_Initialize(), 0);
    short frame[ZNT_VOCODER_FRAME];
    int r;
    while ((r = GSTREAM_Step(frame)) == 0) out.insert(out.end(), frame, frame + ZNT_VOCODER_FRAME);
    EXPECT_EQ(r, GSTREAM_ERR_GROUP_DONE);
    GSTREAM_Finalize();
    return out;
  }
};

// Lag of the largest normalised autocorrelation between minLag and maxLag.
int PeakLag(const std::vector<short>& x, size_t from, int minLag, int maxLag) {
  int best = 0;
  double bestValue = -1e300;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double s = 0;
    for (size_t i = from; i + lag < x.size(); ++i) s += double(x[i]) * x[i + lag];
    s /= double(x.size() - from - lag);
    if (s > bestValue) {
      bestValue = s;
      best = lag;
    }
  }
  return best;
}

double Rms(const std::vector<short>& x) {
  double s = 0;
  for (short v : x) s += double(v) * v;
  return sqrt(s / double(x.size()));
}

TEST(VocoderTables, FiltersHaveTheirStructure) {
  const int16_t band0Head[17] = {0,   -49, -114, -185, -244, -274, -252, -164, 0,
                                 241, 548, 897,  1256, 1589, 1859, 2035, 2097};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(gBandFilters[0][i], band0Head[i]);
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 33; ++i)
      EXPECT_EQ(gBandFilters[k][i], gBandFilters[k][32 - i]) << "linear phase " << k;
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(gBandFilters[3][i], i % 2 ? -gBandFilters[2][i] : gBandFilters[2][i]);
    int sum = 0;
    for (int k = 0; k < 5; ++k) sum += gBandFilters[k][i];
    EXPECT_EQ(sum, i == 16 ? 16384 : 0) << i;
  }
  // Each band passes its own range: gain at the band centre near 1, far outside small.
  const double centres[5] = {0, 1500, 3000, 5000, 8000};
  for (int k = 0; k < 5; ++k) {
    for (int b = 0; b < 5; ++b) {
      double re = 0, im = 0;
      for (int i = 0; i < 33; ++i) {
        const double w = 2 * M_PI * centres[b] / 16000 * (i - 16);
        re += gBandFilters[k][i] * cos(w);
        im += gBandFilters[k][i] * sin(w);
      }
      const double gain = sqrt(re * re + im * im) / 16384;
      if (b == k) {
        EXPECT_NEAR(gain, 1.0, 0.1) << k;
      }
      if (abs(b - k) >= 2) {
        EXPECT_LT(gain, 0.1) << k << " at band " << b;
      }
    }
  }
  const int16_t dispersionHead[8] = {-2835, -230, 200, 1861, 32, 0, 742, -15};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(gDispersionFilter[i], dispersionHead[i]);
  int peak = 0;
  double energy = 0;
  for (int i = 0; i < 65; ++i) {
    if (abs(gDispersionFilter[i]) > abs(gDispersionFilter[peak])) peak = i;
    energy += double(gDispersionFilter[i]) * gDispersionFilter[i];
  }
  EXPECT_EQ(peak, 23);
  EXPECT_EQ(gDispersionFilter[23], 13574);
  EXPECT_NEAR(energy / (16384.0 * 16384.0), 1.0, 0.01);  // unit energy at the routine's gain
  const double pade5[6] = {1.0, 0.4999391, 0.1107098, 0.01369984, 0.0009564853, 0.00003041721};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(gPadeCoefficients[15 + i] / 1073741824.0, pade5[i], 1e-9);
  EXPECT_NEAR(gPadeCoefficients[5] / 1073741824.0, 1.0 / 12, 1e-9);  // order 2
}

TEST(VocoderTables, RandomNoiseSpansTwiceItsAmplitude) {
  // Sixteen random bits: uniform within twice the amplitude, saturated to 16 bits.
  srand48(7);
  std::vector<int16_t> noise(4000);
  rand_num(noise.data(), 3192, int(noise.size()));
  double sum = 0, sq = 0;
  int lo = 0, hi = 0;
  for (int16_t v : noise) {
    sum += v;
    sq += double(v) * v;
    lo = std::min<int>(lo, v);
    hi = std::max<int>(hi, v);
  }
  EXPECT_GE(lo, -2 * 3192);
  EXPECT_LT(hi, 2 * 3192);
  EXPECT_GT(hi, 6000);
  EXPECT_LT(lo, -6000);
  EXPECT_NEAR(sum / noise.size(), 0, 200);
  EXPECT_NEAR(sqrt(sq / noise.size()), 2 * 3192 / sqrt(3.0), 200);  // uniform
  // Full amplitude saturates instead of wrapping: no sign flips at the ends.
  srand48(7);
  std::vector<int16_t> small(noise.size());
  rand_num(small.data(), 100, int(small.size()));
  srand48(7);
  rand_num(noise.data(), 32767, int(noise.size()));
  for (size_t i = 0; i < noise.size(); ++i) {
    if (small[i] != 0) {
      ASSERT_EQ(small[i] > 0, noise[i] > 0) << i;
    }
  }
}

TEST(VocoderTables, ZerfltFiltersInPlaceFromItsHistory) {
  int16_t h[3] = {16384, 8192, 0};  // 1, 0.5 at the routine's doubling
  int16_t buf[6] = {100, 200, 1000, 0, 0, 2000};
  zerflt(buf + 2, h, buf + 2, 2, 4);
  EXPECT_EQ(buf[2], 1000 + 100);
  EXPECT_EQ(buf[3], 500);
  EXPECT_EQ(buf[4], 0);
  EXPECT_EQ(buf[5], 2000);
  int16_t a[2] = {0, 1000}, b[2] = {1000, -1000}, out[2];
  vec_interpolate_16(a, b, out, 16384, 2);
  EXPECT_EQ(out[0], 500);
  EXPECT_EQ(out[1], -1);  // the weights sum to 32767/32768
}

// The filters in their plain form, step by step as the MLSA filter and the FIR routine are
// defined, every sum saturated where it is taken: the vocoder's filters must give exactly these
// samples and memories, saturating inputs included.
int32_t Sat(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t PlainFir(int32_t x, const int16_t* b, int m, int32_t a, int32_t aa, int32_t* d) {
  d[0] = x;
  d[1] = Sat((int64_t(aa) * d[0] + int64_t(a) * d[1]) >> 15);
  for (int i = 2; i <= m; ++i)
    d[i] = Sat(int64_t(d[i]) + ((int64_t(d[i + 1]) - d[i - 1]) * a >> 15));
  int32_t y = 0;
  for (int i = 2; i <= m; ++i) y = Sat(int64_t(y) + ((int64_t(d[i]) * b[i]) >> 12));
  for (int i = m + 1; i >= 2; --i) d[i] = d[i - 1];
  return y;
}

int32_t PlainMlsa(int32_t x, const int16_t* b, int m, int16_t alpha, int pd, int32_t* d) {
  const int32_t a = alpha, aa = 32767 - ((a * a) >> 15);
  const int32_t* p = gPadeCoefficients + pd * (pd + 1) / 2;
  int32_t* pt = d + pd + 1;
  x >>= 1;
  int32_t out = 0;
  for (int i = pd; i >= 1; --i) {
    d[i] = Sat((int64_t(aa) * pt[i - 1] + int64_t(a) * d[i]) >> 15);
    pt[i] = Sat((int64_t(d[i]) * b[1]) >> 12);
    const int32_t v = Sat((int64_t(pt[i]) * p[i]) >> 20);
    x = Sat(int64_t(x) + ((i & 1) ? v : -int64_t(v)));
    out = Sat(int64_t(out) + (v >> 1));
  }
  pt[0] = x >> 10;
  x = Sat(int64_t(out) + (x >> 1));
  int32_t* d2 = d + 2 * (pd + 1);
  pt = d2 + pd * (m + 2);
  out = 0;
  for (int i = pd; i >= 1; --i) {
    pt[i] = PlainFir(pt[i - 1], b, m, a, aa, d2 + (i - 1) * (m + 2));
    const int32_t v = Sat((int64_t(pt[i]) * p[i]) >> 21);
    x = Sat(int64_t(x) + ((i & 1) ? v : -int64_t(v)));
    out = Sat(int64_t(out) + v);
  }
  pt[0] = x >> 9;
  return Sat(int64_t(out) + x);
}

void PlainZerflt(const int16_t* in, const int16_t* h, int16_t* out, int order, int count) {
  for (int i = count - 1; i >= 0; --i) {
    int32_t acc = 0;
    for (int j = 0; j <= order; ++j) acc = Sat(int64_t(acc) + ((int32_t(in[i - j]) * h[j]) >> 6));
    out[i] = int16_t(std::clamp(acc >> 8, -32768, 32767));
  }
}

TEST(VocoderFilters, MlsaFilterGivesThePlainFormsSamplesAndMemory) {
  srand48(7);
  auto word = [](int bits) { return int32_t(lrand48() % (2L << bits)) - (1 << bits); };
  // Pade orders 5 (the engine's) and 3, orders 24 and 1; inputs from speech-like to the rails,
  // coefficients from mild to ones that run away.
  for (const auto [pd, m, inputBits, coefBits] : std::vector<std::array<int, 4>>{
           {5, 24, 20, 10}, {5, 24, 30, 15}, {5, 1, 30, 15}, {3, 24, 24, 12}, {5, 24, 31, 15}}) {
    SCOPED_TRACE(testing::Message() << "pade " << pd << ", order " << m << ", input bits "
                                    << inputBits << ", coefficient bits " << coefBits);
    const size_t words = size_t(5 * m + 28);
    std::vector<int32_t> ours(words, 0), plain(words, 0);
    std::vector<int16_t> b(size_t(m + 1));
    int saturated = 0;
    for (int n = 0; n < 4000; ++n) {
      if (n % 80 == 0)
        for (int16_t& c : b) c = int16_t(word(coefBits));
      const int32_t x = inputBits >= 31 ? int32_t(lrand48() | (lrand48() << 31)) : word(inputBits);
      const int32_t y = ZNT_mlsadf(x, b.data(), m, 13763, pd, ours.data(), gPadeCoefficients);
      ASSERT_EQ(y, PlainMlsa(x, b.data(), m, 13763, pd, plain.data())) << "sample " << n;
      ASSERT_EQ(ours, plain) << "sample " << n;
      saturated += y == INT32_MAX || y == INT32_MIN;
    }
    if (inputBits >= 30) {
      EXPECT_GT(saturated, 0);  // the rails were reached
    }
  }
}

TEST(VocoderFilters, ZerfltGivesThePlainFormsSamples) {
  srand48(11);
  // Block sizes around the routine's blocks; orders 32 and 64 (the band and dispersion filters),
  // 0 and one past the plain sum's range; full-scale taps and inputs, in place and apart.
  for (const int order : {0, 32, 64, 127}) {
    for (const int count : {0, 1, 31, 32, 33, 64, 65, 100, 320}) {
      for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << "order " << order << ", count " << count << (inPlace ? ", in place" : ""));
        std::vector<int16_t> taps(size_t(order + 1)), buf(size_t(order + count));
        // Order 127 with every tap and input at -32768: 128 terms of 2^24 reach 2^31.
        const bool rails = order == 127;
        for (int16_t& t : taps) t = rails ? INT16_MIN : int16_t(lrand48());
        for (int16_t& v : buf) v = rails || lrand48() % 4 == 0 ? INT16_MIN : int16_t(lrand48());
        std::vector<int16_t> plainBuf = buf, out(static_cast<size_t>(count)),
                             plainOut(static_cast<size_t>(count));
        if (inPlace) {
          zerflt(buf.data() + order, taps.data(), buf.data() + order, order, count);
          PlainZerflt(plainBuf.data() + order, taps.data(), plainBuf.data() + order, order, count);
          EXPECT_EQ(buf, plainBuf);
        } else {
          zerflt(buf.data() + order, taps.data(), out.data(), order, count);
          PlainZerflt(buf.data() + order, taps.data(), plainOut.data(), order, count);
          EXPECT_EQ(out, plainOut);
        }
      }
    }
  }
}

TEST_F(Vocoder, ConstantHundredHertzRepeatsEvery160Samples) {
  Group g = ConstantGroup(30, 100.0f);
  std::vector<short> out = Render(g);
  ASSERT_EQ(out.size(), 30u * 80);
  EXPECT_GT(Rms(out), 50.0);
  EXPECT_EQ(PeakLag(out, 800, 60, 300), 160);
  // The same with the voiced flag clear: every frame is voiced at 100 Hz whatever the stream says.
  ARBITER_Get()->bVoiced = 0;
  Group h = ConstantGroup(30, 180.0f);
  for (int& v : h.voiced) v = 0;
  h.lf0.clear();
  out = Render(h);
  EXPECT_EQ(PeakLag(out, 800, 60, 300), 160);
}

TEST_F(Vocoder, OtherPitchesAndUnvoicedFrames) {
  Group g = ConstantGroup(30, 200.0f);
  EXPECT_EQ(PeakLag(Render(g), 800, 50, 300), 80);
  // Unvoiced: noise without a period.
  Group u = ConstantGroup(30, 100.0f, 6.0f, 0.0f);
  for (int& v : u.voiced) v = 0;
  u.lf0.clear();
  std::vector<short> noise = Render(u);
  EXPECT_GT(Rms(noise), 20.0);
  double zero = 0, at160 = 0;
  for (size_t i = 800; i + 160 < noise.size(); ++i) {
    zero += double(noise[i]) * noise[i];
    at160 += double(noise[i]) * noise[i + 160];
  }
  EXPECT_LT(fabs(at160 / zero), 0.3);
}

TEST_F(Vocoder, GainFollowsCoefficientZero) {
  // Flat spectrum: one more unit of c0 multiplies the level by e.
  Group a = ConstantGroup(20, 100.0f, 4.0f);
  Group b = ConstantGroup(20, 100.0f, 5.0f);
  std::vector<short> x = Render(a);
  srand48(1234);
  std::vector<short> y = Render(b);
  x.erase(x.begin(), x.begin() + 400);
  y.erase(y.begin(), y.begin() + 400);
  EXPECT_NEAR(Rms(y) / Rms(x), M_E, 0.1);
}

TEST_F(Vocoder, StepErrorsAndGroupEnd) {
  Group g = ConstantGroup(2, 100.0f);
  g_group = &g;
  short frame[ZNT_VOCODER_FRAME];
  EXPECT_EQ(GSTREAM_Step(frame), GSTREAM_ERR_GROUP_DONE);  // not initialised
  ASSERT_EQ(GSTREAM_Initialize(), 0);
  EXPECT_EQ(GSTREAM_Initialize(), GSTREAM_ERR_NOT_EMPTY);
  EXPECT_EQ(GSTREAM_Step(nullptr), GSTREAM_ERR_NULL_BUFFER);
  EXPECT_EQ(ARBITER_GetGStreamSet()->nFrame, 0);  // did not advance
  EXPECT_EQ(GSTREAM_Step(frame), 0);
  EXPECT_EQ(GSTREAM_Step(frame), 0);
  EXPECT_EQ(ARBITER_GetGStreamSet()->nVoicedFrame, 2);
  EXPECT_EQ(GSTREAM_Step(frame), GSTREAM_ERR_GROUP_DONE);
  GSTREAM_Finalize();
  EXPECT_EQ(ARBITER_GetGStreamSet()->pVocoder, nullptr);
  g.logF0Length = 2;
  EXPECT_EQ(GSTREAM_Initialize(), GSTREAM_ERR_LOGF0_LENGTH);
  g.logF0Length = 1;
  g.spectrumLength = 1;
  EXPECT_EQ(GSTREAM_Initialize(), GSTREAM_ERR_STREAM_LENGTH);
  g.spectrumLength = ZNT_VOCODER_MAX_ORDER + 2;
  EXPECT_EQ(GSTREAM_Initialize(), GSTREAM_ERR_STREAM_LENGTH);
  EXPECT_EQ(ZNT_Vocoder_initialize(0), nullptr);
}

TEST_F(Vocoder, IdenticalFramesKeepCoefficientsConstant) {
  ZNT_ME_Vocoder_initialize();
  ::Vocoder* v = ZNT_Vocoder_initialize(kOrder);
  ASSERT_NE(v, nullptr);
  float mcep[kDim] = {5.0f, 0.8f, -0.3f, 0.2f, 0.1f};
  float bap[5] = {-30, -30, -20, -10, 0};
  short out[80];
  ASSERT_EQ(ZNT_Vocoder_synthesize(v, kOrder, logf(120.0f), mcep, bap, 0.42f, 0.0f, out), 80);
  ASSERT_EQ(ZNT_Vocoder_synthesize(v, kOrder, logf(120.0f), mcep, bap, 0.42f, 0.0f, out), 80);
  EXPECT_EQ(v->nPitch, int16_t(16000.0 / 120.0 * 64));
  for (int i = 1; i <= kOrder; ++i) EXPECT_EQ(v->pCoefStep[i], 0) << i;
  for (int i = 0; i <= kOrder; ++i) EXPECT_EQ(v->pCoefCur[i], v->pCoefNew[i]) << i;
  EXPECT_EQ(ZNT_Vocoder_synthesize(v, kOrder + 1, logf(120.0f), mcep, bap, 0.42f, 0.0f, out), 0);
  ZNT_Vocoder_clear(v);
}

// ---- Bad parameters ---------------------------------------------------------------------------

class VocoderFaults : public Vocoder {
 protected:
  // Renders one vocoder call per parameter set from the same noise seed.
  std::vector<short> Frames(const std::vector<std::vector<float>>& mceps,
                            const std::vector<float>& lf0, const std::vector<float>& bapDb) {
    srand48(99);
    ZNT_ME_Vocoder_initialize();
    ::Vocoder* v = ZNT_Vocoder_initialize(kOrder);
    std::vector<short> out;
    short frame[80];
    for (size_t f = 0; f < lf0.size(); ++f) {
      float bap[5];
      for (float& b : bap) b = bapDb[f];
      ZNT_Vocoder_synthesize(v, kOrder, lf0[f], mceps[f].data(), bap, 0.42f, 0.0f, frame);
      out.insert(out.end(), frame, frame + 80);
      pitches.push_back(v->nPitch);
    }
    ZNT_Vocoder_clear(v);
    return out;
  }
  std::vector<int16_t> pitches;
};

std::vector<std::vector<float>> Flat(int frames, float c0) {
  std::vector<std::vector<float>> m(frames, std::vector<float>(kDim, 0.0f));
  for (auto& r : m) r[0] = c0;
  return m;
}

TEST_F(VocoderFaults, LowPitchDoesNotWrapSixteenBits) {
  // 20 Hz is a period of 800 samples: x 64 it would not fit 16 bits. It is held at the maximum.
  // (The first frame's pitch field is reset by the excitation's start, so frames 1.. are read.)
  Frames(Flat(4, 5.0f), {logf(100.0f), logf(20.0f), logf(30.0f), logf(400.0f)},
         {-30, -30, -30, -30});
  EXPECT_EQ(pitches[1], 320 * 64);
  EXPECT_EQ(pitches[2], 320 * 64);
  EXPECT_EQ(pitches[3], 40 * 64);  // 40 samples, the minimum
}

TEST_F(VocoderFaults, NonPositiveOrNonFiniteF0IsUnvoiced) {
  const float lf0 = logf(100.0f);
  std::vector<short> unvoiced =
      Frames(Flat(3, 5.0f), {ZNT_LZERO, ZNT_LZERO, ZNT_LZERO}, {-30, -30, -30});
  ARBITER_GetCtrlParam()->fF0Offset = -100.5f;  // F0 + offset < 0
  EXPECT_EQ(Frames(Flat(3, 5.0f), {lf0, lf0, lf0}, {-30, -30, -30}), unvoiced);
  ARBITER_GetCtrlParam()->fF0Offset = -250.0f;
  EXPECT_EQ(Frames(Flat(3, 5.0f), {lf0, lf0, lf0}, {-30, -30, -30}), unvoiced);
  ARBITER_GetCtrlParam()->fF0Offset = 0.0f;
  EXPECT_EQ(Frames(Flat(3, 5.0f), {NAN, NAN, NAN}, {-30, -30, -30}), unvoiced);
  EXPECT_EQ(Frames(Flat(3, 5.0f), {-INFINITY, -INFINITY, -INFINITY}, {-30, -30, -30}), unvoiced);
  ARBITER_GetCtrlParam()->fPeriodOffset = NAN;
  EXPECT_EQ(Frames(Flat(3, 5.0f), {lf0, lf0, lf0}, {-30, -30, -30}), unvoiced);
  for (int16_t p : pitches) EXPECT_GE(p, 0);
  // +inf: the period shrinks to nothing and is held at the minimum.
  ARBITER_GetCtrlParam()->fPeriodOffset = 0.0f;
  pitches.clear();
  Frames(Flat(2, 5.0f), {lf0, INFINITY}, {-30, -30});
  EXPECT_EQ(pitches[1], 40 * 64);
}

TEST_F(VocoderFaults, CoefficientsBeyondQ7RangeAreClamped) {
  const float lf0 = logf(100.0f);
  // 255.99 is the largest Q7 value; 300 and 1e30 must give the same, not a wrapped negative.
  auto at = [](float v) {
    auto m = Flat(3, 5.0f);
    for (auto& r : m) r[3] = v;
    return m;
  };
  const std::vector<short> top = Frames(at(32767.0f / 128), {lf0, lf0, lf0}, {-30, -30, -30});
  EXPECT_EQ(Frames(at(300.0f), {lf0, lf0, lf0}, {-30, -30, -30}), top);
  EXPECT_EQ(Frames(at(1e30f), {lf0, lf0, lf0}, {-30, -30, -30}), top);
  EXPECT_EQ(Frames(at(INFINITY), {lf0, lf0, lf0}, {-30, -30, -30}), top);
  // A huge gain coefficient holds at e^7 rather than leaving the exponential's tables.
  const std::vector<short> loud = Frames(Flat(3, 7.0f), {lf0, lf0, lf0}, {-30, -30, -30});
  EXPECT_EQ(Frames(Flat(3, 200.0f), {lf0, lf0, lf0}, {-30, -30, -30}), loud);
  EXPECT_EQ(Frames(Flat(3, -300.0f), {lf0, lf0, lf0}, {-30, -30, -30}),
            Frames(Flat(3, -9.0f), {lf0, lf0, lf0}, {-30, -30, -30}));
}

TEST_F(VocoderFaults, NaNParametersActAsZero) {
  const float lf0 = logf(100.0f);
  auto nanAt = Flat(3, 5.0f);
  nanAt[1][0] = NAN;
  nanAt[1][5] = NAN;
  auto zeroAt = Flat(3, 5.0f);
  zeroAt[1][0] = 0.0f;
  zeroAt[1][5] = 0.0f;
  EXPECT_EQ(Frames(nanAt, {lf0, lf0, lf0}, {-30, -30, -30}),
            Frames(zeroAt, {lf0, lf0, lf0}, {-30, -30, -30}));
  // A NaN aperiodicity counts as fully aperiodic (0 dB).
  EXPECT_EQ(Frames(Flat(3, 5.0f), {lf0, lf0, lf0}, {-30, NAN, -30}),
            Frames(Flat(3, 5.0f), {lf0, lf0, lf0}, {-30, 0, -30}));
  // NaN in a whole group through GSTREAM: frames still come, bounded.
  Group g = ConstantGroup(5, 100.0f);
  for (auto& r : g.mcep) std::fill(r.begin(), r.end(), NAN);
  for (auto& r : g.bap) std::fill(r.begin(), r.end(), NAN);
  for (float& f : g.lf0) f = NAN;
  EXPECT_EQ(Render(g).size(), 5u * 80);
}

// A filter driven by coefficients it cannot follow (every mel-cepstral coefficient 1.5: a
// 25-neper swing of the envelope) runs away to the rails. It is found and cleared: no output
// holds a rail for more than 4 ms, and the frames after it, with ordinary coefficients, are
// as clean as from a fresh filter.
TEST_F(VocoderFaults, RunawayFilterIsClearedAndRecovers) {
  const float lf0 = logf(150.0f);
  float bap[5] = {-30, -30, -30, -30, -30};
  std::vector<float> wild(kDim, 1.5f);
  std::vector<float> ordinary(kDim, 0.0f);
  ordinary[0] = 6.0f;
  ordinary[1] = 1.0f;
  srand48(7);
  ZNT_ME_Vocoder_initialize();
  ::Vocoder* v = ZNT_Vocoder_initialize(kOrder);
  std::vector<short> out;
  short frame[80];
  for (int f = 0; f < 60; ++f) {
    ZNT_Vocoder_synthesize(v, kOrder, lf0, (f < 40 ? wild : ordinary).data(), bap, 0.42f, 0.0f,
                           frame);
    out.insert(out.end(), frame, frame + 80);
  }
  EXPECT_GT(v->nResets, 0);
  ZNT_Vocoder_clear(v);
  int run = 0, longest = 0;
  for (short x : out) {
    run = x == INT16_MAX || x == INT16_MIN ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LE(longest, ZNT_VOCODER_STUCK_SAMPLES);
  // The last 15 frames (past the coefficients' one-frame glide) against a fresh filter.
  const std::vector<short> after(out.end() - 15 * 80, out.end());
  for (short x : after) ASSERT_LT(abs(x), 32767);
  srand48(7);
  ZNT_ME_Vocoder_initialize();
  ::Vocoder* fresh = ZNT_Vocoder_initialize(kOrder);
  std::vector<short> clean;
  for (int f = 0; f < 20; ++f) {
    ZNT_Vocoder_synthesize(fresh, kOrder, lf0, ordinary.data(), bap, 0.42f, 0.0f, frame);
    if (f >= 5) clean.insert(clean.end(), frame, frame + 80);
  }
  EXPECT_EQ(fresh->nResets, 0);
  ZNT_Vocoder_clear(fresh);
  EXPECT_NEAR(Rms(after), Rms(clean), 0.25 * Rms(clean));
}

// ---- Against a floating-point model ---------------------------------------------------------

// The same vocoder in double precision: mel-cepstrum to filter coefficients, exponential gain,
// both interpolated per sample as the integer code does, and the MLSA filter with the order-5
// Pade approximation. Output scale: y / 2^19 for an excitation of int16 << 8 (see ZNT_mlsadf).
class FloatMlsa {
 public:
  explicit FloatMlsa(int m) : m_(m), d_(size_t(5 * m + 28), 0.0) {}
  double Filter(double x, const std::vector<double>& b, double a) {
    const double aa = 1 - a * a;
    static const double p[6] = {1.0, 0.4999391, 0.1107098, 0.01369984, 0.0009564853, 0.00003041721};
    // Stage 1.
    double* d = d_.data();
    double* pt = d + 6;
    double out = 0;
    for (int i = 5; i >= 1; --i) {
      d[i] = aa * pt[i - 1] + a * d[i];
      pt[i] = d[i] * b[1];
      const double v = pt[i] * p[i];
      x += (i & 1) ? v : -v;
      out += v;
    }
    pt[0] = x;
    x = out + x;
    // Stage 2.
    double* d2 = d + 12;
    pt = d2 + 5 * (m_ + 2);
    out = 0;
    for (int i = 5; i >= 1; --i) {
      double* dd = d2 + (i - 1) * (m_ + 2);
      dd[0] = pt[i - 1];
      dd[1] = aa * dd[0] + a * dd[1];
      for (int k = 2; k <= m_; ++k) dd[k] += a * (dd[k + 1] - dd[k - 1]);
      double y = 0;
      for (int k = 2; k <= m_; ++k) y += dd[k] * b[k];
      for (int k = m_ + 1; k >= 2; --k) dd[k] = dd[k - 1];
      pt[i] = y;
      const double v = pt[i] * p[i];
      x += (i & 1) ? v : -v;
      out += v;
    }
    pt[0] = x;
    return out + x;
  }

 private:
  int m_;
  std::vector<double> d_;
};

TEST_F(Vocoder, FixedPointOutputMatchesFloatingPointModel) {
  // One second of speech-like parameters: slowly moving spectrum and pitch, an unvoiced stretch.
  const int frames = 200;
  std::vector<std::vector<float>> mceps;
  std::vector<float> lf0s;
  std::vector<std::array<float, 5>> baps;
  for (int f = 0; f < frames; ++f) {
    std::vector<float> m(kDim);
    const double t = f / 200.0;
    m[0] = float(5.5 + 0.8 * sin(2 * M_PI * 1.3 * t));
    m[1] = float(1.2 + 0.4 * sin(2 * M_PI * 2.1 * t));
    for (int i = 2; i < kDim; ++i) m[i] = float(0.6 / i * sin(2 * M_PI * (0.7 * i * t + 0.3 * i)));
    mceps.push_back(m);
    const bool voiced = f < 120 || f >= 150;
    lf0s.push_back(voiced ? logf(float(120 + 40 * sin(2 * M_PI * 1.7 * t))) : ZNT_LZERO);
    baps.push_back({-25.0f, -20.0f, -12.0f, -6.0f, -2.0f});
  }
  const float alpha = 0.42f;

  // Fixed point.
  srand48(4321);
  ZNT_ME_Vocoder_initialize();
  ::Vocoder* v = ZNT_Vocoder_initialize(kOrder);
  std::vector<short> fixed;
  short frame[80];
  for (int f = 0; f < frames; ++f) {
    ZNT_Vocoder_synthesize(v, kOrder, lf0s[f], mceps[f].data(), baps[f].data(), alpha, 0.0f, frame);
    fixed.insert(fixed.end(), frame, frame + 80);
  }
  EXPECT_EQ(v->nResets, 0);  // speech-like parameters never look like a runaway filter
  ZNT_Vocoder_clear(v);

  // The same excitation again from the same seed.
  srand48(4321);
  ZNT_ME_Vocoder_initialize();
  ME_Vocoder_initialize_excitation(nullptr, ARBITER_GetCtrlParam()->fBoundSlope);
  // Model 0 takes the float parameters (the whole fixed-point error); model 1 takes them through
  // the Q7 conversion (the error of the integer filtering alone).
  FloatMlsa mlsa[2] = {FloatMlsa(kOrder), FloatMlsa(kOrder)};
  std::vector<double> prevB[2] = {std::vector<double>(kDim, 0.0), std::vector<double>(kDim, 0.0)};
  double prevGain[2] = {0, 0};
  double signal[2] = {0, 0}, noise[2] = {0, 0};
  for (int f = 0; f < frames; ++f) {
    ExcitationFrame ex;
    memset(&ex, 0, sizeof(ex));
    if (lf0s[f] > ZNT_LZERO / 2) {
      ex.bVoiced = 1;
      ex.nPitch = int16_t(16000.0 / exp(double(lf0s[f])) * 64.0);
    }
    ex.nC0 = int16_t(mceps[f][0] * 128);
    memcpy(ex.fBap, baps[f].data(), sizeof(ex.fBap));
    mixed_excitation_get_frame(&ex);
    for (int model = 0; model < 2; ++model) {
      std::vector<double> c(kDim);
      for (int i = 0; i < kDim; ++i)
        c[i] = model == 0 ? mceps[f][i] : std::trunc(mceps[f][i] * 128.0) / 128.0;
      const double a = model == 0 ? alpha : std::trunc(alpha * 32768.0) / 32768.0;
      std::vector<double> b(kDim);
      b[kOrder] = c[kOrder];
      for (int i = kOrder - 1; i >= 0; --i) b[i] = c[i] - a * b[i + 1];
      const double gain = exp(b[0]);
      std::vector<double> cur(kDim);
      for (int n = 0; n < 80; ++n) {
        const double k = n * 204 / 16384.0;
        for (int i = 1; i <= kOrder; ++i) cur[i] = prevB[model][i] + k * (b[i] - prevB[model][i]);
        const double g = prevGain[model] + k * (gain - prevGain[model]);
        const double ref = mlsa[model].Filter(ex.pExcitation[n] * g, cur, a) / 524288.0;
        const double err = ref - fixed[size_t(f) * 80 + n];
        signal[model] += ref * ref;
        noise[model] += err * err;
      }
      prevB[model] = b;
      prevGain[model] = gain;
    }
  }
  const double snr = 10 * log10(signal[0] / noise[0]);
  const double filterSnr = 10 * log10(signal[1] / noise[1]);
  RecordProperty("snr_db", std::to_string(snr));
  RecordProperty("filter_snr_db", std::to_string(filterSnr));
  std::printf(
      "fixed-point vocoder SNR against the float model: %.1f dB (%.1f dB with Q7 parameters)\n",
      snr, filterSnr);
  // Measured 22.5 dB overall and 22.7 dB from Q7 parameters: the integer filtering itself (Q7
  // coefficients scaled to Q12, truncated per-sample steps) sets the figure. 2 dB of margin.
  EXPECT_GT(snr, 20.0);
  EXPECT_GT(filterSnr, 20.0);
}

}  // namespace
