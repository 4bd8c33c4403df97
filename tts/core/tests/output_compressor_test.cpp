// Output compressor: configuration, curve selection, the gain curves and frame processing.
#include "output_compressor_detail.h"

#include <math.h>
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

const int16_t* Curve(int n) { return gEnvBasedDRCCurve_PeakComp + n * VANTREL_CURVE_POINTS; }

TEST(OutputCompressor, NullStateIsReported) {
  int16_t s[2] = {0, 0};
  EXPECT_EQ(VantrelCompInit(nullptr), -1);
  EXPECT_EQ(VantrelCompConfigALL(nullptr, s, 2, 5, 8), -1);
  EXPECT_EQ(VantrelCompExe(nullptr), -1);
  EXPECT_EQ(VantrelCompInoutConfig(nullptr, s), -1);
  EXPECT_EQ(VantrelCompFrameLengConfig(nullptr, 2), -1);
  EXPECT_EQ(VantrelCompSamplingRateConfig(nullptr, 5), -1);
  EXPECT_EQ(VantrelCompOutGainConfig(nullptr, 5), -1);
  // A state that was never configured processes nothing.
  VantrelCompState st;
  memset(&st, 0, sizeof(st));
  VantrelCompInit(&st);
  EXPECT_EQ(VantrelCompExe(&st), -1);
}

TEST(OutputCompressor, InitAndConfiguration) {
  VantrelCompState st;
  memset(&st, 0x55, sizeof(st));
  const int16_t* curve = st.pCurve;
  ASSERT_EQ(VantrelCompInit(&st), 0);
  EXPECT_EQ(st.pSamples, nullptr);
  EXPECT_EQ(st.nGain, 0);
  EXPECT_EQ(st.nEnvelope, 0);
  EXPECT_EQ(st.nFrameLength, -1);
  EXPECT_EQ(st.nRateType, -1);
  EXPECT_EQ(st.nOutGain, -1);
  EXPECT_EQ(st.pCurve, curve);  // left as it was

  struct Rate {
    int type;
    int16_t attack, release, rise, fall;
  };
  const Rate rates[] = {{0, 1311, 2, 271, 68},    {1, 1422, 2, 295, 74},  {2, 1928, 3, 405, 102},
                        {3, 2521, 5, 537, 136},   {4, 2725, 5, 584, 148}, {5, 3641, 7, 799, 204},
                        {6, 6554, 14, 1560, 405}, {7, 1422, 2, 295, 74},  {-1, 1422, 2, 295, 74}};
  for (const Rate& r : rates) {
    ASSERT_EQ(VantrelCompSamplingRateConfig(&st, r.type), 0);
    EXPECT_EQ(st.nRateType, r.type);
    EXPECT_EQ(st.nEnvAttack, r.attack) << r.type;
    EXPECT_EQ(st.nEnvRelease, r.release) << r.type;
    EXPECT_EQ(st.nGainRise, r.rise) << r.type;
    EXPECT_EQ(st.nGainFall, r.fall) << r.type;
  }

  const int settings[][2] = {{0, 9},  {1, 9},  {-9, 0},  {-1, 8},    {9, 17},
                             {8, 16}, {12, 9}, {-12, 9}, {-32768, 9}};
  for (const auto& s : settings) {
    ASSERT_EQ(VantrelCompOutGainConfig(&st, s[0]), 0);
    EXPECT_EQ(st.pCurve, Curve(s[1])) << s[0];
    EXPECT_EQ(st.nOutGain, int16_t(s[0]));
    EXPECT_EQ(st.nOutGainCopy, int16_t(s[0]));
  }

  int16_t buf[80];
  ASSERT_EQ(VantrelCompConfigALL(&st, buf, 80, 5, 9), 0);
  EXPECT_EQ(st.pSamples, buf);
  EXPECT_EQ(st.nFrameLength, 80);
  EXPECT_EQ(st.nRateType, 5);
  EXPECT_EQ(st.nEnvAttack, 3641);
  EXPECT_EQ(st.pCurve, Curve(17));
}

TEST(OutputCompressor, CurvesHaveTheirPlateauKneeAndEnd) {
  struct Shape {
    int16_t plateau;
    int knee;
    int16_t end;
  };
  const Shape shapes[18] = {{2048, 23, 727},  {2048, 26, 815},  {2048, 29, 915},  {2048, 32, 1026},
                            {2048, 36, 1152}, {2048, 40, 1292}, {2048, 45, 1450}, {2048, 51, 1627},
                            {2048, 57, 1825}, {2298, 51, 1933}, {2578, 45, 1933}, {2893, 40, 1933},
                            {3246, 36, 1933}, {3642, 32, 1933}, {4086, 29, 1933}, {4585, 26, 1933},
                            {5144, 23, 1933}, {5772, 20, 1933}};
  for (int c = 0; c < 18; ++c) {
    const int16_t* v = Curve(c);
    for (int i = 0; i < shapes[c].knee; ++i) ASSERT_EQ(v[i], shapes[c].plateau) << c << " " << i;
    EXPECT_LT(v[shapes[c].knee], shapes[c].plateau) << c;
    EXPECT_EQ(v[63], shapes[c].end) << c;
    for (int i = 1; i < 64; ++i) ASSERT_LE(v[i], v[i - 1]) << c << " " << i;
    // Past the knee the loudness stays about constant: gain x level within 2 % of the end's.
    for (int i = shapes[c].knee + 6; i < 64; ++i)
      EXPECT_NEAR(double(v[i]) * i, double(v[63]) * 63, v[63] * 63 * 0.02) << c << " " << i;
  }
  const int ks[6] = {45779, 51365, 57631, 64665, 72555, 81406};
  for (int c = 0; c < 6; ++c)
    for (int i = 1; i < 64; ++i)
      EXPECT_EQ(Curve(c)[i], std::min(2048, int(lround(double(ks[c]) / i)))) << c;
  const int16_t curve16Tail[] = {5071, 4965, 4864, 4685, 4511, 4350, 4200, 4060, 3929, 3806, 3691,
                                 3583, 3480, 3384, 3292, 3205, 3123, 3045, 2971, 2900, 2833, 2768,
                                 2707, 2648, 2592, 2538, 2486, 2436, 2388, 2342, 2298, 2256, 2215,
                                 2175, 2137, 2100, 2065, 2030, 1997, 1965, 1933};
  for (int i = 0; i < 41; ++i) EXPECT_EQ(Curve(16)[23 + i], curve16Tail[i]);
  const int16_t curve9Tail[] = {2276, 2254, 2233, 2212, 2192, 2172, 2137,
                                2100, 2065, 2030, 1997, 1965, 1933};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(Curve(9)[51 + i], curve9Tail[i]);
}

TEST(OutputCompressor, SilenceStaysSilentAndEnvelopeDecays) {
  VantrelCompState st;
  memset(&st, 0, sizeof(st));
  VantrelCompInit(&st);
  int16_t frame[80] = {0};
  VantrelCompConfigALL(&st, frame, 80, 5, 8);
  st.nEnvelope = 10000;
  ASSERT_EQ(VantrelCompExe(&st), 0);
  for (int16_t s : frame) EXPECT_EQ(s, 0);
  // 40 pairs, each losing about 7/32768 of the envelope.
  EXPECT_NEAR(st.nEnvelope, 10000 * pow(1 - 7.0 / 32768, 40), 25);
  EXPECT_LT(st.nEnvelope, 10000);
}

TEST(OutputCompressor, FullScaleFrameStartsNearSilentThenRisesToCurveEnd) {
  VantrelCompState st;
  memset(&st, 0, sizeof(st));
  VantrelCompInit(&st);
  std::vector<int16_t> first;
  int16_t frame[80];
  for (int f = 0; f < 400; ++f) {
    for (int16_t& s : frame) s = 32767;
    VantrelCompConfigALL(&st, frame, 80, 5, 8);
    ASSERT_EQ(VantrelCompExe(&st), 0);
    if (f == 0) first.assign(frame, frame + 80);
  }
  EXPECT_LT(first[0], 32767 / 16);  // the gain starts at 0
  EXPECT_GT(first[79], first[0]);
  // Settled: full scale x curve end (1933/2048) x final scale (31783/32768).
  const double want = 32767.0 * 1933 / 2048 * 31783 / 32768;
  EXPECT_NEAR(frame[79], want, want * 0.01);
}

TEST(OutputCompressor, FullScaleNegativePeakStaysInsideTheCurve) {
  // -32768 gives a peak of 32768: the envelope must neither wrap negative nor index outside the
  // curve. A curve with sentinels around it shows any read beyond its 64 entries.
  int16_t guarded[66];
  guarded[0] = guarded[65] = 30000;
  for (int i = 0; i < 64; ++i) guarded[i + 1] = int16_t(4000 - 30 * i);
  int16_t frame[80];
  for (int16_t& s : frame) s = -32768;
  int16_t envelope = 32767;
  const int32_t target = searchPeakCompGain(frame, 80, &envelope, guarded + 1, 6554, 14);
  EXPECT_GE(envelope, 32700);
  // The last two entries (guarded[63], guarded[64]) bound the result; a sentinel would not.
  EXPECT_LE(target >> 16, guarded[63]);
  EXPECT_GE(target >> 16, guarded[64] - 1);
  // Rising from an empty envelope: the distance of 32768 must not wrap to -32768.
  envelope = 0;
  searchPeakCompGain(frame, 2, &envelope, guarded + 1, 3641, 7);
  EXPECT_GT(envelope, 3000);
  // A state whose envelope was left at 32768 by a caller is clamped too.
  VantrelCompState st;
  memset(&st, 0, sizeof(st));
  VantrelCompInit(&st);
  VantrelCompConfigALL(&st, frame, 80, 5, 9);
  st.nEnvelope = int16_t(-32768);
  EXPECT_EQ(VantrelCompExe(&st), 0);
  EXPECT_GE(st.nEnvelope, 0);
}

TEST(OutputCompressor, OddLengthsProcessOnlyTheFrame) {
  // One extra sample past the frame carries a marker that must not change.
  int16_t buf[4] = {1000, 1000, 1000, 12345};
  int32_t gain = 2048 << 16;
  SimplifiedDRC_LinEnvBasedFrameByFrame2(buf, 3, 2048 << 16, 799, 204, &gain, 32767);
  EXPECT_EQ(buf[3], 12345);
  EXPECT_NEAR(buf[2], 1000, 1);
  int16_t envelope = 0;
  int16_t peaks[2] = {100, 32000};
  searchPeakCompGain(peaks, 1, &envelope, Curve(9), 3641, 7);
  EXPECT_LT(envelope, 100);  // the 32000 beyond a one-sample frame is not seen
  envelope = 0;
  EXPECT_EQ(searchPeakCompGain(peaks, 0, &envelope, Curve(9), 3641, 7) >> 16, Curve(9)[0] - 1);
}

TEST(OutputCompressor, UnityCurveAndScalePassSamples) {
  // With the gain settled at 2048 (unity) and the scale 32768 - 1 samples pass nearly unchanged.
  const int16_t in[6] = {0, 1, -1, 12345, -32768, 32767};
  int16_t buf[6];
  memcpy(buf, in, sizeof(buf));
  int32_t gain = 2048 << 16;
  SimplifiedDRC_LinEnvBasedFrameByFrame2(buf, 6, 2048 << 16, 799, 204, &gain, 32767);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(buf[i], in[i], 1) << i;
}

}  // namespace
