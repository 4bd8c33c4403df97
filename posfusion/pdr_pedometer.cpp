// Step detector: the summed magnitude S of the last four samples and its four-sample change D
// drive a rise/fall phase machine; a step is judged when D next rises through +4 after a full
// cycle, and the samples since the previous boundary give its frequency, variances and length.
#include "posfusion/pdr_pedometer.h"

#include <cmath>
#include <cstring>

namespace {

// Turns accelerometer samples into steps with length, speed and distance. PDR_Pedometer_DetectStep
// updates the sliding sums and phase for one sample, calls EvaluateStep when a cycle closes, and
// finishes with Bookkeeping, which times out the walking bout and advances the ring. EvaluateStep
// holds doubtful steps back and credits them once walking is confirmed. Both the pedometer and
// speedometer functions work on the single m_det, so PDR_Pedometer_Init must run before the first
// sample and resets both.
constexpr int kRing = 1200;      // samples kept for the variance pass
constexpr int kBoutEnd = 60;     // samples after the last step that end a bout
constexpr int kGaitForget = 40;  // samples after the last step that clear the gait history
constexpr uint32_t kNoMoveLimit = 4233599999u;  // 49 days in ms
constexpr double kRiseLevel = 4.0;
constexpr double kFallLevel = -3.5;

// Single-precision constants used in double arithmetic.
constexpr double F(float v) { return static_cast<double>(v); }
// Widening keeps the float rounding, so k0_2 is slightly above 0.2 and comparisons at the limits
// can differ from plain double constants.
constexpr double k0_2 = F(0.2f), k0_65 = F(0.65f), k1_2 = F(1.2f), k1_6 = F(1.6f), k2_35 = F(2.35f);

// Cleared with memset, so its members must stay trivially copyable.
struct Detector {
  double ringS[kRing];
  double ringD[kRing];
  int writeIdx;
  int startMark;  // -1: just before index 0
  int acceptMark;

  double raw[4][3];
  double mag[4];
  double magSum;
  // Holds S from four samples back in the slot about to be overwritten, which yields the
  // four-sample change.
  double sSlot[4];
  int j4;

  double prev[3];
  double act[3];
  double actSum;
  int i3;
  double axis[8][3];
  double axisSum[3];
  int i8;

  float smoothed;
  int minPhase;

  int phase;
  uint16_t inPhase;
  uint16_t riseLen;
  uint16_t fallLen;
  uint16_t crossings;
  uint64_t sampleCount;

  uint64_t intervalSum;
  double sumS;
  double sumD;
  uint64_t jitterSum;
  bool invalid;

  double freq;
  double prevFreq;
  double refMinFreq;
  double avgFreq;
  double lastVarS, lastVarD, prevVarS, prevVarD, avgVarS, avgVarD;
  int lastAcceptN;

  // Steps held back before a bout is confirmed; they enter total only when credited.
  uint32_t pending;
  uint32_t bout;
  uint32_t total;
  // Counts the quick steps held back at the start of a bout.
  uint32_t fastStart;
  bool doubled;

  uint16_t gait[8];
  double speedRing[4];
  double distSum;
  uint16_t tolerance;
  int boarding;

  PdrStepInfo info;
};

Detector m_det;

// Samples from mark to writeIdx, 0 to 1199. The extra kRing handles wrap-around: index 5 with mark
// 1190 gives -1185, then 15.
int Since(int mark) { return ((m_det.writeIdx - mark) % kRing + kRing) % kRing; }

// Ends every evaluation: the next step is measured from here.
void BoundaryTail() {
  Detector& d = m_det;
  // The current sample belongs to the finished interval; the next one starts with the following
  // sample. Bout, pending and frequency survive.
  d.startMark = d.writeIdx;
  d.intervalSum = 0;
  d.sumS = 0;
  d.sumD = 0;
  d.jitterSum = 0;
  d.invalid = false;
}

int EvaluateStep() {
  Detector& d = m_det;
  int n = Since(d.startMark);
  if (n == 0) n = kRing;  // the ring wrapped exactly: a full ring since the boundary

  d.prevFreq = d.freq;
  if (d.intervalSum == 0) {  // no time passed: no frequency, no step
    BoundaryTail();
    return 0;
  }
  // Interval times are in milliseconds, so 500 ms between boundaries gives 2 steps per second.
  double f = 1000.0 / static_cast<double>(d.intervalSum);
  d.freq = f;

  if (n > 30 || d.invalid) {
    // Estimates how many steps of the previous pace fit a doubtful interval. With 2.0 before and
    // 1000 ms now, r is 2: two steps become pending and f is restored to 2.0. The range check
    // keeps the narrowing cast defined.
    double ratio = d.prevFreq / f;
    uint32_t r = (ratio >= 0.0 && ratio < 65536.0) ? static_cast<uint16_t>(ratio) : 65535u;
    // Too long a gap, or no walking under way, drops the interval; the old frequency is put back
    // as the reference.
    if (r > 3 || (d.pending <= 1 && d.bout == 0)) {
      d.freq = d.prevFreq;
      d.pending = 0;
      BoundaryTail();
      return 0;
    }
    if (r > 0) {
      d.pending += r;
      f *= r;
      d.freq = f;
    }
  }

  // Five pending steps are enough to count as a bout, and all are credited.
  if (d.bout == 0 && d.pending > 4) {
    d.bout = d.pending;
    d.total += d.pending;
    d.pending = 0;
  }

  const double meanS = d.sumS / n, meanD = d.sumD / n;
  double varS = 0, varD = 0;
  // Runs from the sample after startMark up to the current one, the same samples that sumS and
  // sumD cover. A mark of -1 therefore starts at index 0.
  for (int k = 1; k <= n; ++k) {
    int idx = ((d.startMark + k) % kRing + kRing) % kRing;
    varS += (d.ringS[idx] - meanS) * (d.ringS[idx] - meanS);
    varD += (d.ringD[idx] - meanD) * (d.ringD[idx] - meanD);
  }
  varS /= n;
  varD /= n;
  d.prevVarS = d.lastVarS;
  d.prevVarD = d.lastVarD;
  d.lastVarS = varS;
  d.lastVarD = varD;

  // Axis test: mostly vertical motion. Z / (X + Y) compared without dividing.
  const double X = d.axisSum[0], Y = d.axisSum[1], Z = d.axisSum[2];
  if (X < 10 && Y < 10 && Z > 1.5 * (X + Y)) {
    if ((f <= 2.0 && Z > 4.0 * (X + Y)) || (f > 2.0 && varS < 150)) {
      d.freq = d.prevFreq;
      BoundaryTail();
      return 0;
    }
  }

  // Inside a bout, or with strong enough motion, two or more pending steps are credited and a
  // single one is forgotten. Weak motion outside a bout only adds a pending step.
  if (d.bout != 0 || (varD >= 50 && varS >= 35)) {
    if (d.pending > 1) {
      d.total += d.pending;
      d.bout += d.pending;
    }
  } else if (d.fastStart <= 1) {
    d.fastStart = 0;
    d.pending += 1;
    BoundaryTail();
    return 0;
  }
  d.pending = 0;

  if (d.bout == 0) {
    if (f < k1_2) {
      BoundaryTail();
      return 0;
    }
    // A fast start has to prove itself: two steps are held back, and the third credits them as a
    // bout of 2.
    if (f >= k2_35) {
      if (d.fastStart <= 1) {
        d.fastStart += 1;
        BoundaryTail();
        return 0;
      }
      d.bout = d.fastStart;
      d.total += d.fastStart;
    }
    d.fastStart = 0;
  }
  if (d.bout == 1 || d.bout == 2) {
    // Early steps must keep a steady pace: after 2.0 the next frequency must lie between about 1.3
    // and 3.2.
    if (f < k0_65 * d.prevFreq || f > k1_6 * d.prevFreq) {
      d.total = d.total >= d.bout ? d.total - d.bout : 0;  // the bout's steps are withdrawn
      d.bout = 0;
      BoundaryTail();
      return 0;
    }
  }

  // Accepted.
  d.doubled = false;
  if (d.bout == 0) {
    d.avgFreq = f;
    d.avgVarS = varS;
    d.avgVarD = varD;
  } else {
    // With a reference of 2.0 and f = 1.0, a second crossing in the interval shows two steps
    // merged, so f returns to 2.0 and the extra step is counted.
    if (f < k0_65 * d.refMinFreq && d.crossings > 1) {  // a step was missed
      f *= 2;
      d.bout += 1;
      d.total += 1;
      d.doubled = true;
      d.prevFreq = f;
      d.prevVarS = varS;
      d.prevVarD = varD;
    }
    uint64_t meanJitter = d.jitterSum / static_cast<uint64_t>(n);
    if (f > k1_6 * d.avgFreq && meanJitter > 25) {
      // When sample timing is irregular, the pace is derived from sample counts instead of time:
      // 2.0 before with 10 samples, now 8, gives 2.5.
      f = d.prevFreq * (static_cast<double>(d.lastAcceptN) / n);
    }
    d.avgFreq = (f + d.prevFreq) / 2;
    d.avgVarS = (varS + d.prevVarS) / 2;
    d.avgVarD = (varD + d.prevVarD) / 2;
    if (f < d.avgFreq || d.doubled) d.refMinFreq = f;
  }
  d.freq = f;
  const double Fav = d.avgFreq;

  const uint16_t cls = Fav >= k2_35 ? 3 : 2;
  d.info.nGaitClass = cls;
  d.gait[d.total % 8] = cls;
  // Adding 7 is the same as stepping back one slot modulo 8, without going below zero when total
  // is 0.
  if (d.doubled) d.gait[(d.total + 7) % 8] = cls;
  int threes = 0, twos = 0;
  for (uint16_t g : d.gait) {
    threes += (g == 3);
    twos += (g == 2);
  }
  // Five of the last eight steps decide; with no such majority the earlier class stays.
  if (threes >= 5) {
    d.info.nPrevailingGaitClass = 3;
  } else if (twos >= 5) {
    d.info.nPrevailingGaitClass = 2;
  }

  const uint16_t stride = d.info.nPrevailingGaitClass != 0 ? d.info.nPrevailingGaitClass : cls;
  double L;
  if (stride == 2) {
    // A class 2 step at 1.8 per second gives about 0.823 in length, and about 5.12 km/h further
    // down.
    L = (F(0.586759f) + F(0.099504f) * Fav) * 1.075;
  } else {
    L = F(0.006687f) + F(0.426608f) * Fav - F(0.00007411f) * d.avgVarD;
  }
  // The variance term above can shrink a class 3 length too far, so short results use a formula
  // based on frequency alone.
  if (L < 0.5) L = F(0.430506f) + F(0.182115f) * Fav;
  d.distSum += d.doubled ? 2 * L : L;

  const double s = L * F(0.959792f) * Fav * 3600 / 1000;
  // An implausibly fast result is not reported or counted as a step.
  if (s > 40) {
    BoundaryTail();
    return 0;
  }
  d.speedRing[d.bout % 4] = s;
  if (d.doubled) d.speedRing[(d.bout + 3) % 4] = s;
  double mean = 0;
  // Before four slots belong to the bout, only slots 0 to bout are averaged; bout is still the
  // count before this step.
  if (d.bout < 4) {
    for (uint32_t k = 0; k <= d.bout; ++k) mean += d.speedRing[k];
    mean /= (d.bout + 1);
  } else {
    mean = (d.speedRing[0] + d.speedRing[1] + d.speedRing[2] + d.speedRing[3]) / 4;
  }

  d.total += 1;
  d.bout += 1;
  d.lastAcceptN = n;
  d.acceptMark = d.writeIdx;
  d.info.nStepCount = d.total;
  d.info.dStepLength = L;
  d.info.dDistance = d.distSum;
  d.info.dSpeed = mean;
  d.info.dExertion += mean * F(0.341477f) / F(1.61f) / 60 / Fav;
  // Each 5 ms of mean sample interval above 50 ms adds one, and the 0.5 rounds: 60 ms gives 2.5,
  // stored as 2. Intervals of 50 ms or less give 0.
  double rate = 0.5 + ((static_cast<double>(d.intervalSum) / n) / 50 - 1) * 10;
  d.info.nRateIndex = rate <= 0 ? 0 : rate >= 65535 ? 65535 : static_cast<uint16_t>(rate);
  BoundaryTail();
  return 1;
}

// Step 12: bout bookkeeping, stillness and ring advance; runs for every sample.
void Bookkeeping(uint32_t t, double activity) {
  Detector& d = m_det;
  int k = Since(d.acceptMark);
  // This runs once per sample, so an equality test is enough. The gait history is cleared earlier,
  // at 40 samples, and only at 60 does the bout end, after which new steps must pass the start
  // checks again.
  if (k == kBoutEnd) {
    d.avgFreq = 0;
    d.bout = 0;
    d.info.dSpeed = 0;
    d.info.nGaitClass = 0;
  } else if (k == kGaitForget) {
    std::memset(d.gait, 0, sizeof d.gait);
    d.info.nPrevailingGaitClass = 0;
  }
  if (activity > -k0_2 && activity < k0_2) {
    if (d.info.nNoMoveTime <= kNoMoveLimit) {
      // Summed in 64 bits so that a large interval saturates instead of wrapping to a small time.
      uint64_t sum = static_cast<uint64_t>(d.info.nNoMoveTime) + t;
      d.info.nNoMoveTime = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
    }
    d.tolerance = 0;
  } else if (d.info.nNoMoveTime > 5000) {
    // After more than 5 s of stillness a short jolt is tolerated: only the sixth active sample
    // without a still one between clears the time. Below 5 s any active sample clears it at once.
    d.tolerance += 1;
    if (d.tolerance >= 6) {
      d.tolerance = 5;
      d.info.nNoMoveTime = 0;
    }
  } else {
    d.info.nNoMoveTime = 0;
  }
  d.i3 = (d.i3 + 1) % 3;
  d.i8 = (d.i8 + 1) % 8;
  // The indices move only here, since everything earlier in the pass treats writeIdx as the
  // current sample.
  d.writeIdx = (d.writeIdx + 1) % kRing;
  d.j4 = (d.j4 + 1) % 4;
  d.sampleCount += 1;
}

}  // namespace

extern "C" {

void PDR_Pedometer_Init(void) {
  std::memset(&m_det, 0, sizeof m_det);
  // Places the boundary just before index 0, so the first sample counts as one sample since the
  // mark.
  m_det.startMark = -1;
  m_det.acceptMark = -1;
  // The first interval has no earlier step to be measured against, so it must go through the
  // doubtful-interval check.
  m_det.invalid = true;
  m_det.smoothed = 50.0f;
  m_det.minPhase = 3;
  m_det.info.nRateIndex = PDR_RATE_INDEX_NONE;
  m_det.info.reserved2 = PDR_RATE_INDEX_NONE;
  m_det.boarding = 1;
}

void PDR_Pedometer_Fin(void) {}

// acc must hold three values and t is the time in milliseconds since the previous sample. Returns
// 1 only when this sample completes an accepted step.
int PDR_Pedometer_DetectStep(const double* acc, uint32_t t) {
  Detector& d = m_det;
  // t is unsigned, so the larger value is always the minuend; the plain difference could wrap.
  d.jitterSum += t > 50 ? t - 50 : 50 - t;
  const double x = acc[0], y = acc[1], z = acc[2];

  if (d.phase == 5) {  // pause request: this sample is skipped
    d.info.nNoMoveTime = 0;
    d.phase = 0;
    d.invalid = true;
    Bookkeeping(0, d.actSum / 3);
    return 0;
  }

  // A running average with weight 1/5 for the new interval. At a steady 60 ms it goes 50, 52,
  // 53.6, 54.88, so the third sample lowers the minimum phase length to 2.
  d.smoothed = (static_cast<float>(t) + 4.0f * d.smoothed) / 5.0f;
  d.minPhase = d.smoothed <= 54.0f ? 3 : 2;
  if (t > 200) d.invalid = true;
  d.intervalSum += t;
  // The writer has come round to the boundary, so older samples of this interval are about to be
  // overwritten.
  if (d.writeIdx == d.startMark) d.invalid = true;

  const int j = d.j4;
  d.raw[j][0] = x;
  d.raw[j][1] = y;
  d.raw[j][2] = z;

  const double dx = std::fabs(x - d.prev[0]), dy = std::fabs(y - d.prev[1]),
               dz = std::fabs(z - d.prev[2]);
  // Replaces the oldest of three entries in the sum; the slot must be read before the next line
  // overwrites it.
  d.actSum += (dx + dy + dz) - d.act[d.i3];
  d.act[d.i3] = dx + dy + dz;
  const double activity = d.actSum / 3;

  const double m = std::sqrt(x * x + y * y + z * z);
  if (d.sampleCount == 0) {
    // Filling all slots with the first magnitude starts the sum at its full level instead of
    // ramping up over four samples.
    for (double& slot : d.mag) slot = m;
    d.magSum = 4 * m;
  }
  d.magSum += m - d.mag[j];
  d.mag[j] = m;
  const double S = d.magSum;
  const double v = S - d.sSlot[j];
  d.sSlot[j] = S;
  d.ringS[d.writeIdx] = S;
  d.ringD[d.writeIdx] = v;
  d.sumS += S;
  d.sumD += v;

  const double change[3] = {dx, dy, dz};
  for (int a = 0; a < 3; ++a) {
    d.axisSum[a] += change[a] - d.axis[d.i8][a];
    d.axis[d.i8][a] = change[a];
  }
  d.prev[0] = x;
  d.prev[1] = y;
  d.prev[2] = z;

  // The previous change value; adding kRing - 1 avoids a negative index at position 0.
  const double R = d.ringD[(d.writeIdx + kRing - 1) % kRing];
  if (R >= 0 && v < 0) d.crossings += 1;
  d.inPhase += 1;

  int result = 0;
  bool transition = true;
  if (d.phase == 1 || d.phase == 3) {
    // Rises and falls must last a minimum number of samples. Before a bout, a level crossing
    // inside that time also marks the interval as doubtful.
    if (d.inPhase < d.minPhase) {
      if (d.bout == 0 &&
          ((R <= kRiseLevel && v > kRiseLevel) || (R >= kFallLevel && v < kFallLevel))) {
        d.invalid = true;
      }
      transition = false;
    } else if (d.inPhase > 15 && (d.riseLen == 0 || d.inPhase + d.riseLen > 29)) {
      d.invalid = true;
    }
  }

  if (transition) {
    switch (d.phase) {
      case 0:
        if (R <= kRiseLevel && v > kRiseLevel) {
          // After a long wait the rise is timed from here; a wait of up to 6 samples is counted
          // into it.
          if (d.inPhase > 6) d.inPhase = 0;
          d.phase = 1;
        }
        break;
      case 1:
        if (R >= k0_2 && v < k0_2) {
          d.riseLen = d.inPhase;
          d.inPhase = 0;
          // A drop already below -3.5 skips phase 2, which otherwise waits for that level. The
          // sample count is not restarted between 2 and 3, so the fall length includes the wait.
          d.phase = v < kFallLevel ? 3 : 2;
        }
        break;
      case 2:
        if (R >= kFallLevel && v < kFallLevel) d.phase = 3;
        break;
      case 3:
        if (R <= -k0_2 && v > -k0_2) {
          d.fallLen = d.inPhase;
          d.inPhase = 0;
          // A rebound straight through +4 begins the next rise at once and closes the cycle in
          // this same pass.
          d.phase = v > kRiseLevel ? 1 : 0;
        }
        break;
      default:
        break;
    }
    // Clearing fallLen afterwards makes this run once per cycle, although the phase stays at 1 for
    // several samples. crossings is cleared only after EvaluateStep has used it.
    if (d.phase == 1 && d.riseLen != 0 && d.fallLen != 0) {
      if (d.riseLen + d.fallLen > 24 || d.crossings > 3) d.invalid = true;
      result = EvaluateStep();
      d.fallLen = 0;
      d.crossings = 0;
    }
  }

  // Must come after EvaluateStep, which sets its marks from the current writeIdx.
  Bookkeeping(t, activity);
  return result;
}

void PDR_Pedometer_GetStepInfo(PdrStepInfo* info) {
  if (info != nullptr) std::memcpy(info, &m_det.info, sizeof *info);
}

void PDR_Pedometer_SetStepInfo(const PdrStepInfo* info) {
  if (info == nullptr) return;
  // Restores only the running totals; both the working values and the reported copy are set, so
  // the next accepted step continues from them.
  m_det.total = info->nStepCount;
  m_det.distSum = info->dDistance;
  m_det.info.nStepCount = info->nStepCount;
  m_det.info.dDistance = info->dDistance;
  m_det.info.dExertion = info->dExertion;
}

// Takes effect on the next sample, which is consumed without detection and returns the phase to 0.
void PDR_Pedometer_EnterPause(void) { m_det.phase = 5; }
int PDR_Pedometer_GetVersion(void) { return PDR_PEDOMETER_VERSION; }
// The mode is stored for the getter; step detection does not consult it.
void PDR_Pedometer_SetPedestrianBoardingMode(int mode) { m_det.boarding = mode; }
int PDR_Pedometer_GetPedestrianBoardingMode(void) { return m_det.boarding; }

void PDR_Speedometer_Init(void) { PDR_Pedometer_Init(); }
int PDR_Speedometer_DetectStep(const PdrSample* sample) {
  // A null sample is ignored without touching the detector, so no time passes for it.
  if (sample == nullptr) return 0;
  const double acc[3] = {sample->dAccX, sample->dAccY, sample->dAccZ};
  return PDR_Pedometer_DetectStep(acc, sample->nInterval);
}
void PDR_Speedometer_GetStepInfo(PdrStepInfo* info) { PDR_Pedometer_GetStepInfo(info); }
void PDR_Speedometer_SetPedestrianBoardingMode(int mode) {
  PDR_Pedometer_SetPedestrianBoardingMode(mode);
}
int PDR_Speedometer_GetPedestrianBoardingMode(void) {
  return PDR_Pedometer_GetPedestrianBoardingMode();
}

}  // extern "C"
