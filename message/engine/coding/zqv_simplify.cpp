// Stroke point simplification: points are dropped where the chord between two kept points
// passes within the tolerance and the stroke does not turn sharply, measured in the coder's
// normalised space.
#include "zqv_simplify.h"

#include "qor_pf.h"
#include "zqv_context.h"

namespace {

// Products of the distance test can exceed 32 bits for far-apart points; 64-bit arithmetic
// gives the same results wherever 32 bits did not overflow.
int64_t Diff16(uint16_t a, uint16_t b) {
  // The difference wraps at 16 bits and is then read as signed: 5 - 10 gives -5, but 40000 - 0
  // gives -25536. Steps longer than 32767 on one axis therefore change sign.
  return static_cast<int16_t>(static_cast<uint16_t>(a - b));
}

// Overwrites both pointers without releasing them, so callers release first. Each entry takes two
// bytes, and the state ends up with both windows or with neither.
bool AllocWindows(ZQV_SIMPLIFICATION_INFO* state, uint8_t capacity) {
  const size_t bytes = static_cast<size_t>(capacity) * 2;
  state->m_pWindowX = static_cast<uint16_t*>(QorPF_MemAllocRelease(bytes));
  state->m_pWindowY = static_cast<uint16_t*>(QorPF_MemAllocRelease(bytes));
  if (state->m_pWindowX == nullptr || state->m_pWindowY == nullptr) {
    qorZQV_ReleaseSimplficationInfo(state);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

// Sets the window pointers to null without releasing them, so it is meant for a state that owns no
// windows. On a live state, release first, as qorZQV_AllocSimplificationInfo does.
int qorZQV_InitSimplificationInfo(ZQV_SIMPLIFICATION_INFO* state) {
  if (state == nullptr) return 0;
  state->m_nKeptNum = 0;
  state->m_nWindowFill = 0;
  state->m_nSegmentStart = 0;
  state->m_nNextInput = 0;
  state->m_nKeptIndex = 0;
  state->m_cCapacity = 5;
  state->m_fTolerance = 1.0f;
  state->m_pWindowX = nullptr;
  state->m_pWindowY = nullptr;
  QorPF_MemSet(state->m_pKeepFlag, 0, sizeof state->m_pKeepFlag);
  return 1;
}

int qorZQV_ReleaseSimplficationInfo(ZQV_SIMPLIFICATION_INFO* state) {
  if (state == nullptr) return 0;
  QorPF_MemFreeRelease(state->m_pWindowX);
  QorPF_MemFreeRelease(state->m_pWindowY);
  // The null pointers are what later calls test to see that no windows are allocated.
  state->m_pWindowX = nullptr;
  state->m_pWindowY = nullptr;
  return 1;
}

// The release reads the old pointers, so the state must have been initialised once before this
// call. It also has to come before the init, which would otherwise drop those pointers.
int qorZQV_AllocSimplificationInfo(ZQV_SIMPLIFICATION_INFO* state, uint8_t capacity,
                                   float tolerance) {
  if (state == nullptr) return 0;
  qorZQV_ReleaseSimplficationInfo(state);
  qorZQV_InitSimplificationInfo(state);
  state->m_cCapacity = capacity;
  state->m_fTolerance = tolerance;
  return AllocWindows(state, capacity) ? 1 : 0;
}

// Replaces the windows only. It does not record the capacity, so m_cCapacity must be set to match,
// as qorZQV_Change_SimplificationParam does; the stroke pass fills the windows up to that field.
int qorZQV_ReAllocSimplificationBuffer(ZQV_SIMPLIFICATION_INFO* state, uint8_t capacity) {
  if (state == nullptr || capacity == 0) return 0;
  qorZQV_ReleaseSimplficationInfo(state);
  return AllocWindows(state, capacity) ? 1 : 0;
}

int qorZQV_Change_SimplificationParam(ZQV_SIMPLIFICATION_INFO* state, float tolerance,
                                      uint8_t capacity) {
  if (state == nullptr || capacity == 0 || tolerance == 0.0f) return 0;
  state->m_fTolerance = tolerance;
  state->m_cCapacity = capacity;
  return qorZQV_ReAllocSimplificationBuffer(state, capacity);
}

// Prepares for a new stroke: counters and keep flags restart, while the windows, capacity and
// tolerance stay. The kept coordinates are not cleared, so m_nKeptNum alone tells how many are
// valid.
int qorZQV_ResetSimplificationParam(ZQV_SIMPLIFICATION_INFO* state) {
  if (state == nullptr || state->m_pWindowX == nullptr || state->m_pWindowY == nullptr) return 0;
  state->m_nKeptNum = 0;
  state->m_nWindowFill = 0;
  state->m_nSegmentStart = 0;
  state->m_nNextInput = 0;
  state->m_nKeptIndex = 0;
  QorPF_MemSet(state->m_pKeepFlag, 0, sizeof state->m_pKeepFlag);
  return 1;
}

int QorZQV_DataCoding_NormaizePoint(int x, int y, const ZQV_PAGE_CFG* cfg, uint16_t* nx,
                                    uint16_t* ny) {
  if (cfg == nullptr || cfg->m_pXTable == nullptr || cfg->m_pYTable == nullptr || nx == nullptr ||
      ny == nullptr || x < 0 || y < 0 || cfg->m_nWidth <= 0 || cfg->m_nHeight <= 0)
    return 0;
  // Each table has twice the page size in entries, and coordinate 0 sits at index w. With w = 240,
  // x = 10 reads entry 250, while x = 300 would be 540 and is clamped to the last entry, 479.
  const int w = cfg->m_nWidth, h = cfg->m_nHeight;
  *nx = static_cast<uint16_t>(cfg->m_pXTable[x + w < 2 * w ? x + w : 2 * w - 1]);
  *ny = static_cast<uint16_t>(cfg->m_pYTable[y + h < 2 * h ? y + h : 2 * h - 1]);
  return 1;
}

int qorZQV_CheckPointAngle(const uint16_t* xs, const uint16_t* ys, int* flag) {
  if (xs == nullptr || ys == nullptr || flag == nullptr) return 0;
  // The dot product of two successive steps is positive only for a turn of less than 90 degrees.
  // (0,0), (10,0), (15,5) gives 5 * 10 + 5 * 0 = 50 and passes. A right angle gives 0 and fails,
  // and so does a repeated point, whose step is zero.
  const int64_t dot =
      Diff16(xs[2], xs[1]) * Diff16(xs[1], xs[0]) + Diff16(ys[2], ys[1]) * Diff16(ys[1], ys[0]);
  *flag = dot > 0 ? 1 : 0;
  return 1;
}

// Tests whether the chord from the first to the last point can stand for all points between them.
// The return value only says that the arguments were usable; the answer is in *flag.
int _qorZQV_CheckSegmentPointsTolerence(const uint16_t* xs, const uint16_t* ys, int count,
                                        float tolerance, int* flag) {
  if (xs == nullptr || ys == nullptr || flag == nullptr || count < 2) return 0;
  // Squared distances are compared, so no root is needed, and the factor 1024 keeps fractions of
  // the tolerance: 1.5 gives 2304. Very large values are capped, since converting them to int64_t
  // would overflow.
  const double squared = static_cast<double>(tolerance * tolerance) * 1024.0;
  const int64_t limit = squared >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(squared);
  if (count == 2) {
    *flag = 1;
    return 1;
  }
  const int64_t dx = Diff16(xs[count - 1], xs[0]), dy = Diff16(ys[count - 1], ys[0]);
  const int64_t length = dx * dx + dy * dy;
  for (int i = 1; i <= count - 2; ++i) {
    const int64_t px = static_cast<int64_t>(xs[i]) - xs[0],
                  py = static_cast<int64_t>(ys[i]) - ys[0];
    int64_t d;
    // When the ends coincide there is no chord to project on, so the distance to that shared point
    // is used and the angle is not tested.
    if (length == 0) {
      d = px * px + py * py;
    } else {
      int angle = 0;
      qorZQV_CheckPointAngle(xs + i - 1, ys + i - 1, &angle);
      if (angle == 0) {
        *flag = 0;
        return 1;
      }
      // t is the foot of the perpendicular along the chord, in units of 1/32768. For the chord
      // (0,0) to (8,0) and the point (4,3), t = 32 * 32768 / 64 = 16384, so ex = 0, ey = -3 and d
      // = 9. With tolerance 1 the limit is 1024, less than 9 * 1024, and the chord is rejected.
      const int64_t t = ((py * dy + px * dx) * 32768) / length;
      const int64_t ex =
          (static_cast<int64_t>(xs[0]) * 32768 - static_cast<int64_t>(xs[i]) * 32768 + dx * t) >>
          15;
      const int64_t ey =
          (static_cast<int64_t>(ys[0]) * 32768 - static_cast<int64_t>(ys[i]) * 32768 + dy * t) >>
          15;
      d = ex * ex + ey * ey;
    }
    // A point exactly at the tolerance still passes.
    if (limit < d * 1024) {
      *flag = 0;
      return 1;
    }
  }
  *flag = 1;
  return 1;
}

int _qorZQV_SimplifySegment(const uint16_t* xs, const uint16_t* ys, int count, float tolerance,
                            uint16_t* outX, uint16_t* outY, uint16_t* outIndex) {
  if (outX == nullptr || outY == nullptr || outIndex == nullptr) return 0;
  *outX = *outY = 0xFFFF;
  if (xs == nullptr || ys == nullptr || count < 2) return 0;
  int m = count;
  // Starts with the longest chord and shortens it by one point until one is accepted. Two points
  // always pass, so with valid input the index is at least 1. If five points fail and four pass,
  // the index is 3.
  for (; m >= 2; --m) {
    int flag = 0;
    if (!_qorZQV_CheckSegmentPointsTolerence(xs, ys, m, tolerance, &flag)) return 0;
    if (flag == 1) break;
  }
  const int k = m - 1;
  *outX = xs[k];
  *outY = ys[k];
  *outIndex = static_cast<uint16_t>(k);
  return 1;
}

// Passes over a stroke in windows, keeping the farthest point each accepted chord reaches. With
// start equal to 1 it resets the state and keeps point 0; otherwise it goes on from the saved
// counters. The returned arrays belong to the state and are overwritten by the next stroke.
int qorZQV_PointSimplificationOnEndStroke(ZQV_SIMPLIFICATION_INFO* state, const ZQV_PAGE_CFG* cfg,
                                          const int16_t* xs, const int16_t* ys, int count,
                                          int start, uint16_t** keptX, uint16_t** keptY,
                                          uint8_t** flags, int* keptCount) {
  constexpr int kLast = kZqvMaxStrokePoints - 1;
  if (state == nullptr || xs == nullptr || ys == nullptr || count < 1 ||
      count > kZqvMaxStrokePoints)
    return 0;
  if (state->m_nSegmentStart > kLast || state->m_nNextInput > kLast || state->m_nKeptNum < 0 ||
      state->m_nKeptNum > kLast)
    return 0;
  const int capacity = state->m_cCapacity;
  if (start == 1) {
    if (!qorZQV_ResetSimplificationParam(state)) return 0;
    uint16_t nx, ny;
    if (!QorZQV_DataCoding_NormaizePoint(xs[0], ys[0], cfg, &nx, &ny)) return 0;
    state->m_pKeptX[0] = nx;
    state->m_pKeptY[0] = ny;
    state->m_nKeptNum = 1;
    state->m_pKeepFlag[0] = 1;
    state->m_pWindowX[0] = nx;
    state->m_pWindowY[0] = ny;
    state->m_nWindowFill = 1;
    state->m_nNextInput = 1;
  } else if (state->m_pWindowX == nullptr || state->m_pWindowY == nullptr) {
    return 0;
  }
  // Ends once the last input point has been kept. With 8 points and capacity 5, the first window
  // holds points 0 to 4; if index 3 is chosen, the next holds 3 to 7.
  while (state->m_nSegmentStart < count - 1) {
    while (state->m_nWindowFill < capacity && state->m_nNextInput < count) {
      uint16_t nx, ny;
      if (!QorZQV_DataCoding_NormaizePoint(xs[state->m_nNextInput], ys[state->m_nNextInput], cfg,
                                           &nx, &ny))
        return 0;
      state->m_pWindowX[state->m_nWindowFill] = nx;
      state->m_pWindowY[state->m_nWindowFill] = ny;
      ++state->m_nWindowFill;
      ++state->m_nNextInput;
    }
    uint16_t kx, ky, index;
    if (!_qorZQV_SimplifySegment(state->m_pWindowX, state->m_pWindowY, state->m_nWindowFill,
                                 state->m_fTolerance, &kx, &ky, &index))
      return 0;
    // A window that cannot advance (capacity 1) would never end the pass.
    if (index == 0 || state->m_nKeptNum >= kZqvMaxStrokePoints) return 0;
    state->m_pKeptX[state->m_nKeptNum] = kx;
    state->m_pKeptY[state->m_nKeptNum] = ky;
    ++state->m_nKeptNum;
    state->m_nKeptIndex = index;
    state->m_nWindowFill = 0;
    QorPF_MemSet(state->m_pWindowX, 0, static_cast<size_t>(capacity) * 2);
    QorPF_MemSet(state->m_pWindowY, 0, static_cast<size_t>(capacity) * 2);
    // index counts from the window's start, so adding it gives the position in the stroke. The
    // kept point opens the next window, and the points after it are read again.
    state->m_nSegmentStart = static_cast<uint16_t>(state->m_nSegmentStart + index);
    state->m_nNextInput = state->m_nSegmentStart;
    // Flags are indexed by input position, whereas the kept coordinates are packed without gaps.
    state->m_pKeepFlag[state->m_nSegmentStart] = 1;
  }
  if (keptX != nullptr) *keptX = state->m_pKeptX;
  if (keptY != nullptr) *keptY = state->m_pKeptY;
  if (flags != nullptr) *flags = state->m_pKeepFlag;
  if (keptCount != nullptr) *keptCount = state->m_nKeptNum;
  return 1;
}

int qorZQV_PointSimplificationBatch(ZQV_SIMPLIFICATION_INFO* state, const ZQV_PAGE_CFG* cfg, int,
                                    int, const int16_t* xs, const int16_t* ys, int count,
                                    uint16_t** keptX, uint16_t** keptY, uint8_t** flags,
                                    int* keptCount) {
  return qorZQV_PointSimplificationOnEndStroke(state, cfg, xs, ys, count, 1, keptX, keptY, flags,
                                               keptCount);
}

// Simplifies a stored object in place with a borrowed tolerance and capacity, then puts the
// state's own values back. If the pass fails, the object's points stay as they were.
int qorZQV_ResizedPointSimplification(ZQV_SIMPLIFICATION_INFO* state, const ZQV_PAGE_CFG* cfg,
                                      float tolerance, uint8_t capacity, ZQV_OBJECT* obj) {
  if (state == nullptr || cfg == nullptr || obj == nullptr || capacity == 0 || tolerance == 0.0f)
    return 0;
  const float oldTolerance = state->m_fTolerance;
  const uint8_t oldCapacity = state->m_cCapacity;
  const int n = obj->m_TPoint.m_nPointNum;
  // The window never needs more entries than there are points. An object with no points gives 0,
  // which the parameter change refuses before it alters anything.
  const uint8_t use = n < capacity ? static_cast<uint8_t>(n) : capacity;
  if (!qorZQV_Change_SimplificationParam(state, tolerance, use)) return 0;
  QorPF_MemSet(state->m_pKeptX, 0, sizeof state->m_pKeptX);
  QorPF_MemSet(state->m_pKeptY, 0, sizeof state->m_pKeptY);
  int kept = 0;
  uint8_t* flags = nullptr;
  const int ok =
      obj->m_TPoint.m_pX != nullptr && obj->m_TPoint.m_pY != nullptr &&
      obj->m_TPoint.m_pSimpleFlag != nullptr &&
      qorZQV_PointSimplificationOnEndStroke(state, cfg, obj->m_TPoint.m_pX, obj->m_TPoint.m_pY, n,
                                            1, nullptr, nullptr, &flags, &kept);
  if (!ok || kept == 0) {
    qorZQV_Change_SimplificationParam(state, oldTolerance, oldCapacity);
    return 0;
  }
  // The flags are saved for all n original points, so they still show which positions were dropped
  // after the arrays have been packed.
  QorPF_MemCopy(obj->m_TPoint.m_pSimpleFlag, flags, static_cast<size_t>(n));
  obj->m_TPoint.m_nSimpleNum = static_cast<uint16_t>(kept);
  obj->m_nIsThisSimplified = 1;
  int out = 0;
  // out never runs ahead of i, so packing in place overwrites no point still to be read. The
  // object's own coordinates are kept, not the normalised ones: flags 1, 0, 0, 1 leave points 0
  // and 3.
  for (int i = 0; i < n; ++i) {
    if (flags[i] != 1) continue;
    obj->m_TPoint.m_pX[out] = obj->m_TPoint.m_pX[i];
    obj->m_TPoint.m_pY[out] = obj->m_TPoint.m_pY[i];
    ++out;
  }
  obj->m_TPoint.m_nPointNum = static_cast<uint16_t>(out);
  // The result is that of restoring the old parameters; the object has already been rewritten by
  // then.
  return qorZQV_Change_SimplificationParam(state, oldTolerance, oldCapacity);
}

}  // extern "C"
