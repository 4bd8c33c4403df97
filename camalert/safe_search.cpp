/*
 * Turns each position fix into the list of camera and sign records to announce, using lists and a
 * previous position that live in globals between fixes. QEV_SearchInDataWithString checks the fix,
 * converts the course, then skips the search, ages the remembered point or calls GetSafeInfo.
 * GetSafeInfo has SearchFix collect and sort candidates and filters them against what earlier
 * fixes found. QWMakeSentences runs last because it reads the speed mark and passed-camera flag
 * the search leaves behind. Calls must not overlap, and returned pointers lead into these globals,
 * so they last only until a later call changes the lists.
 */
#include "camalert/safe_search.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "camalert/safe_data.h"

std::vector<SafeData> m_gpSafeData;
std::vector<MarkSafeData> m_gpAroundSafeData;
// Nearest point of the last search that found one. It can refill an empty nearby list until
// OldPointHolds or GetSafeInfo drops it.
MarkSafeData m_stOldAroundSafeData = {};
// Camera that headed the nearby list before the current search, kept so that the search can tell
// whether it has been passed.
MarkSafeData m_gMSD = {};
int m_curKind = 0;
// Places found by earlier fixes with their last distance; GetSafeInfo compares new results with it
// so that they are not reported again.
std::vector<MarkSafeData> m_gpOldSafeData;
SpeedMark m_gstmarkspeed = {};
// The speed mark already announced as speeding; while it equals m_gstmarkspeed the warning is not
// repeated.
SpeedMark m_gstpremarkspeed = {};
int prevLon = 0;
int prevLat = 0;
// Length of the current run of fixes with a similar course. A moving fix is searched only once the
// run exceeds 4.
int globalCount = 0;
int globalAngle = 0;
// Slot 0 carries flags in its coordinate fields (speeding in CamXLon, class of the passed camera
// in CamYLat); the slots after it hold copies of the result records.
SafeData m_gSoundMark[kSoundMarkCount] = {};
int g_iQWLangType = 129;
int g_iQWSpeedingFlag = 65;
int g_iQWClientType = 0;

namespace {

using camalert::IsCameraKind;
using camalert::IsLimitSignKind;
using camalert::IsSamePlace;
using camalert::IsSamePoint;
using camalert::IsSetPoint;
using camalert::SearchBand;

int Dist(int lon, int lat, const SafeData& p) {
  return Safe_Global_Dist(lon, lat, p.CamXLon, p.CamYLat);
}

void Forget(MarkSafeData& m) { m = MarkSafeData{}; }

// Lists of the fix being searched (swapped with the engine's lists, so both
// keep their storage from fix to fix) and the records of one sheet's box.
camalert::FixLists m_fix;
std::vector<SafeData> m_sheetHits;

// The remembered nearest point survives an unsteady fix unless it is
// receding or too far away.
bool OldPointHolds(int lon, int lat, int g) {
  // A point ahead may stay at equal distance, but one not ahead must be getting closer. With dp =
  // dc = 300 the point holds if it is ahead and is dropped otherwise; beyond 699 it is always
  // dropped.
  const SafeData& p = m_stOldAroundSafeData.sd;
  const int a = IsInQianFang(lon, lat, g, p.CamXLon, p.CamYLat);
  const int dp = Dist(prevLon, prevLat, p);
  const int dc = Dist(lon, lat, p);
  return !((a != 1 && dc >= dp) || (a == 1 && dp < dc) || dc > 699);
}

// Removes the head and promotes the next entry to remembered point. If that one does not hold
// either, the whole list goes, not just its head.
void DropNearbyHead(int lon, int lat, int g) {
  auto& list = m_gpAroundSafeData;
  if (list.size() == 1) {
    list.clear();
  } else if (list.size() >= 2) {
    list.erase(list.begin());
    m_stOldAroundSafeData = list.front();
    if (!OldPointHolds(lon, lat, g)) {
      Forget(m_stOldAroundSafeData);
      list.clear();
    }
  }
}

void UnsteadyStep(int lon, int lat, int g) {
  if (IsSetPoint(m_stOldAroundSafeData.sd)) {
    if (!OldPointHolds(lon, lat, g)) {
      Forget(m_stOldAroundSafeData);
      DropNearbyHead(lon, lat, g);
    }
  } else {
    DropNearbyHead(lon, lat, g);
  }
}

// Exchange sort of the search: for each i, swap in every later smaller entry.
template <typename Swap>
void ExchangeSort(size_t n, const int* dist, Swap swap) {
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (dist[j] < dist[i]) swap(i, j);
    }
  }
}

// Refreshes distance and direction of the speed mark while its point is still in m_gpOldSafeData.
// Once the point is forgotten both marks are cleared, which lets the same point be announced again
// later. Call it after that list has been updated.
void SpeedMarkCheck(int lon, int lat, int g) {
  if (!m_gstmarkspeed.active) return;
  for (const MarkSafeData& e : m_gpOldSafeData) {
    if (IsSamePoint(e.sd, m_gstmarkspeed.point)) {
      m_gstmarkspeed.distance = Dist(lon, lat, m_gstmarkspeed.point);
      m_gstmarkspeed.ahead =
          IsInQianFang(lon, lat, g, m_gstmarkspeed.point.CamXLon, m_gstmarkspeed.point.CamYLat);
      return;
    }
  }
  m_gstmarkspeed = SpeedMark{};
  m_gstpremarkspeed = SpeedMark{};
}

int FailSearch(int* nearbyCount, SafeData** result, MarkSafeData** nearby) {
  // Swapping with a temporary frees the storage, which clear() would keep. Pointers handed out
  // earlier into these lists die here.
  std::vector<SafeData>().swap(m_gpSafeData);
  std::vector<MarkSafeData>().swap(m_gpAroundSafeData);
  if (result != nullptr) *result = nullptr;
  if (nearby != nullptr) *nearby = nullptr;
  if (nearbyCount != nullptr) *nearbyCount = 0;
  return 0;
}

}  // namespace

void ReleaseSearchLists() {
  m_fix = camalert::FixLists{};
  std::vector<SafeData>().swap(m_sheetHits);
  std::vector<SafeData>().swap(m_gpSafeData);
  std::vector<MarkSafeData>().swap(m_gpAroundSafeData);
  std::vector<MarkSafeData>().swap(m_gpOldSafeData);
}

int InitQWGlobalVar() {
  camalert::CloseDatabase();
  ReleaseSearchLists();
  m_stOldAroundSafeData = {};
  m_gMSD = {};
  m_curKind = 0;
  m_gstmarkspeed = {};
  m_gstpremarkspeed = {};
  prevLon = 0;
  prevLat = 0;
  std::memset(m_gSoundMark, 0, sizeof m_gSoundMark);
  g_iQWLangType = 129;
  g_iQWSpeedingFlag = 65;
  g_iQWClientType = 0;
  return 1;
}

// Converts a clockwise course from north into a counter-clockwise angle from east, in 0..359.
// Course 0 gives 90, 90 gives 0, 270 gives 180, and -90 first becomes 270. The remainder of a
// negative course is negative in C++, hence the correction.
int CourseToBearing(int course) {
  course %= 360;
  if (course < 0) course += 360;
  return (course <= 90) ? 90 - course : 450 - course;
}

namespace camalert {

// The upper bounds are inclusive: 60 takes the first band, 61 the second, 91 the third.
SearchBand BandOf(int s) {
  if (s <= 60) return {200, 100, 200, 45, 301};
  if (s <= 90) return {400, 250, 350, 45, 420};
  return {600, 400, 500, 60, 620};
}

void ClearFixLists(FixLists* lists) {
  lists->nearby.clear();
  lists->results.clear();
  lists->dists.clear();
}

void FileCandidate(const SafeData& rec, const FixQuery& q, FixLists* lists) {
  // The cheap direction check first; the distance and the two bearing
  // tests share one distance pair.
  const int turn = std::abs((rec.Angle + 180) % 360 - q.g);
  if (turn >= q.band.t) return;
  int m = 0, d = 0;
  // If PointBearing returns false these defaults stand, so the record counts as on the road and
  // ahead.
  int w = 1, a = 1;
  if (PointBearing(q.lon, q.lat, rec.CamXLon, rec.CamYLat, &m, &d)) {
    w = WithinRoadWidth(q.g, m, d);
    if (w != 1) return;
    a = AheadOfBearing(q.g, m);
  }
  const bool camera = IsCameraKind(rec.Kind);
  const int b = (a == 1) ? q.band.bAhead : q.band.bBehind;
  const bool nonCameraNear = !camera && d < b;
  if (d < q.band.a &&
      (nonCameraNear || (camera && a == 1 && Dist(q.prevLon, q.prevLat, rec) >= d))) {
    lists->nearby.push_back({rec, d});
  }
  if (nonCameraNear || (camera && a == 1 && d < q.band.a)) {
    lists->results.push_back(rec);
    lists->dists.push_back(d);
  }
}

// Sorts both lists by distance, nearest first, which callers rely on when they take front() or the
// first match. Only results loses its duplicates.
void FinishFixLists(FixLists* lists) {
  auto& near = lists->nearby;
  for (size_t i = 0; i < near.size(); ++i) {
    for (size_t j = i + 1; j < near.size(); ++j) {
      if (near[j].distance < near[i].distance) std::swap(near[i], near[j]);
    }
  }
  // Duplicates (the same place found in two sheets) keep their first entry.
  auto& results = lists->results;
  auto& dists = lists->dists;
  size_t out = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    bool dup = false;
    for (size_t k = 0; k < out && !dup; ++k) dup = IsSamePlace(results[k], results[i]);
    if (dup) continue;
    // Compacts in place; out never passes i, so no unread entry is overwritten. dists must move in
    // step because it is the sort key.
    results[out] = results[i];
    dists[out] = dists[i];
    ++out;
  }
  results.resize(out);
  dists.resize(out);
  ExchangeSort(results.size(), dists.data(), [&](size_t i, size_t j) {
    std::swap(results[i], results[j]);
    std::swap(dists[i], dists[j]);
  });
}

// Returns false only without a data file or when memory runs out, with the lists left empty. True
// with empty lists means that nothing was near.
bool SearchFix(const FixQuery& q, int f, FixLists* lists) {
  ClearFixLists(lists);
  if (m_gDataFile == nullptr) return false;
  int sheets[4];
  const int sheetCount = GetSafeDataOffset(q.lon, q.lat, f, sheets);
  try {
    for (int i = 0; i < sheetCount; ++i) {
      // A sheet without records adds nothing; the other sheets still count.
      m_sheetHits.clear();
      if (!SheetBoxRecords(sheets[i], q.lon, q.lat, q.band.a, &m_sheetHits)) continue;
      for (const SafeData& rec : m_sheetHits) FileCandidate(rec, q, lists);
    }
    FinishFixLists(lists);
  } catch (const std::bad_alloc&) {
    ClearFixLists(lists);
    return false;
  }
  return true;
}

}  // namespace camalert

// Takes f as the angle from CourseToBearing, not as a compass course. Returns the number of
// records and points result at them, or at null if there are none.
int GetSafeInfo(int lon, int lat, int f, int s, int* nearbyCount, int mode, SafeData** result,
                MarkSafeData** nearby) {
  const SearchBand band = camalert::BandOf(s);
  if (m_gDataFile == nullptr || !SafePositionValid(lon, lat))
    return FailSearch(nearbyCount, result, nearby);

  const int g = (f + 180) % 360;
  // Must run before the swap below replaces the list whose head is saved here.
  if (!m_gpAroundSafeData.empty() && IsCameraKind(m_gpAroundSafeData.front().sd.Kind)) {
    m_gMSD = m_gpAroundSafeData.front();
    m_gMSD.distance = 0;
  }
  m_curKind = 0;
  const camalert::FixQuery query{lon, lat, prevLon, prevLat, g, band};
  if (!camalert::SearchFix(query, f, &m_fix)) return FailSearch(nearbyCount, result, nearby);
  // The previous lists move into m_fix, where the next SearchFix clears them and reuses their
  // storage.
  m_gpAroundSafeData.swap(m_fix.nearby);
  m_gpSafeData.swap(m_fix.results);

  if (!m_gpAroundSafeData.empty()) {
    m_stOldAroundSafeData = m_gpAroundSafeData.front();
  } else {
    // r is a reference into the remembered point, so after Forget it reads as an empty record.
    const SafeData& r = m_stOldAroundSafeData.sd;
    const int ahead = IsInQianFang(lon, lat, g, r.CamXLon, r.CamYLat);
    const int dp = Dist(prevLon, prevLat, r);
    const int dc = Dist(lon, lat, r);
    if (!ahead && dp <= dc) {
      Forget(m_stOldAroundSafeData);
    } else if (IsSetPoint(r)) {
      if (ahead && dp < dc) {
        // Same limits as OldPointHolds: a point at 699 is put back into the nearby list, one at
        // 700 is forgotten.
        Forget(m_stOldAroundSafeData);
      } else if (dc < 700) {
        try {
          m_gpAroundSafeData.push_back(m_stOldAroundSafeData);
        } catch (const std::bad_alloc&) {
          return FailSearch(nearbyCount, result, nearby);
        }
      } else {
        Forget(m_stOldAroundSafeData);
      }
    }
  }

  if (IsSetPoint(m_gMSD.sd)) {
    // With an empty nearby list the camera counts as passed once its distance stops shrinking;
    // otherwise, once another point heads the list. PassedHeadCamera consumes the flag.
    const bool passed = m_gpAroundSafeData.empty()
                            ? Dist(lon, lat, m_gMSD.sd) >= Dist(prevLon, prevLat, m_gMSD.sd)
                            : !IsSamePoint(m_gpAroundSafeData.front().sd, m_gMSD.sd);
    if (passed) m_curKind = 1;
  }

  if (nearbyCount != nullptr) *nearbyCount = static_cast<int>(m_gpAroundSafeData.size());
  if (nearby != nullptr) *nearby = m_gpAroundSafeData.empty() ? nullptr : m_gpAroundSafeData.data();

  // Results are sorted, so this picks the nearest kind-1 camera or limit sign. It runs before the
  // filters below, so a place already reported can still be the speed mark. SpeedMarkCheck fills
  // in the real distance and direction.
  for (const SafeData& rec : m_gpSafeData) {
    if (rec.Kind == 1 || IsLimitSignKind(rec.Kind)) {
      m_gstmarkspeed = SpeedMark{rec, 0, 1, 0};
      break;
    }
  }

  auto& results = m_gpSafeData;
  auto& earlier = m_gpOldSafeData;
  if (mode == 1) {
    std::vector<bool> marked(results.size(), false);
    for (const MarkSafeData& e : earlier) {
      for (size_t i = 0; i < results.size(); ++i) {
        // Marks a known place that has come closer, and it is then left out of the report.
        // Remembered at 300 and now at 280 it is dropped; still at 300 it is reported again.
        if (IsSamePlace(results[i], e.sd) && Dist(lon, lat, results[i]) < e.distance) {
          marked[i] = true;
          break;
        }
      }
    }
    std::vector<MarkSafeData> next;
    next.reserve(results.size());
    // Remembers the full list before marked entries are removed, so a dropped place stays known
    // for the next fix.
    for (const SafeData& r : results) next.push_back({r, Dist(lon, lat, r)});
    earlier.swap(next);
    size_t out = 0;
    for (size_t i = 0; i < results.size(); ++i) {
      if (!marked[i]) results[out++] = results[i];
    }
    results.resize(out);
    prevLon = lon;
    prevLat = lat;
    SpeedMarkCheck(lon, lat, g);
  } else {
    // In this mode a place is reported once and then stays silent for as long as it is remembered.
    size_t out = 0;
    for (size_t i = 0; i < results.size(); ++i) {
      bool known = false;
      for (const MarkSafeData& e : earlier) {
        if (IsSamePlace(results[i], e.sd)) {
          known = true;
          break;
        }
      }
      if (!known) results[out++] = results[i];
    }
    results.resize(out);

    std::vector<MarkSafeData> next;
    next.reserve(results.size() + earlier.size());
    for (const SafeData& r : results) next.push_back({r, Dist(lon, lat, r)});
    for (const MarkSafeData& e : earlier) {
      const int dc = Dist(lon, lat, e.sd);
      // Both conditions are needed: a distant place that is still approaching stays remembered and
      // is not announced twice.
      if (dc >= band.f && Dist(prevLon, prevLat, e.sd) < dc) continue;  // receding, forgotten
      next.push_back({e.sd, dc});
    }
    earlier.swap(next);

    // Runs after the memory was built, so a camera being left is not reported now but still counts
    // as known.
    out = 0;
    for (size_t i = 0; i < results.size(); ++i) {
      const SafeData& r = results[i];
      const bool leaving = IsCameraKind(r.Kind) && Dist(prevLon, prevLat, r) <= Dist(lon, lat, r) &&
                           !IsInQianFang(lon, lat, g, r.CamXLon, r.CamYLat);
      if (!leaving) results[out++] = r;
    }
    results.resize(out);
    SpeedMarkCheck(lon, lat, g);
    // Set last, because the filters above compare against the previous fix.
    prevLon = lon;
    prevLat = lat;
  }

  if (result != nullptr) *result = results.empty() ? nullptr : results.data();
  return static_cast<int>(results.size());
}

int QEV_SearchInDataWithString(int lon, int lat, int16_t course, double speed, int* nearbyCount,
                               int mode, char* const* sentences, SafeData** soundMarks,
                               MarkSafeData** nearby) {
  std::memset(m_gSoundMark, 0, sizeof m_gSoundMark);
  // A fix off the globe is no fix: nothing is searched, spoken or remembered.
  if (!SafePositionValid(lon, lat)) {
    for (int i = 0; i < kSentenceCount; ++i)
      if (sentences != nullptr && sentences[i] != nullptr)
        std::memset(sentences[i], 0, kSentenceSize);
    if (nearbyCount != nullptr) *nearbyCount = static_cast<int>(m_gpAroundSafeData.size());
    if (nearby != nullptr)
      *nearby = m_gpAroundSafeData.empty() ? nullptr : m_gpAroundSafeData.data();
    if (soundMarks != nullptr) *soundMarks = m_gSoundMark;
    return 0;
  }
  if (!(speed >= 0)) speed = 0;  // NaN and negative speeds stand still
  if (speed > 1000) speed = 1000;
  const int s = static_cast<int>(speed);
  const int f = CourseToBearing(course);
  const int g = (f + 180) % 360;

  // A turn of up to 49 degrees continues the run; a larger one restarts it at 1.
  if (globalCount == 0 || std::abs(globalAngle - f) <= 49) {
    globalCount += 1;
  } else {
    globalCount = 1;
  }
  globalAngle = f;
  // Restarting at 5 bounds the counter yet keeps it above the threshold of 4, so a long run stays
  // steady.
  if (globalCount > 60000) globalCount = 5;

  // The engine keeps the nearby list itself; the caller's copy only mirrors it.
  int count = 0;
  const SafeData* result = nullptr;
  // An unchanged position is not searched again, but sentences are still made because the speed
  // may have changed.
  if (lon == prevLon && lat == prevLat) {
    count = 0;
  } else if (globalCount <= 4 && speed * 10 > 0) {
    UnsteadyStep(lon, lat, g);
    count = 0;
  } else {
    SafeData* r = nullptr;
    count = GetSafeInfo(lon, lat, f, s, nullptr, mode, &r, nullptr);
    result = r;
  }
  prevLon = lon;
  prevLat = lat;

  const int n = QWMakeSentences(lon, lat, speed, result, count, sentences);

  // The list may come from an earlier search, so its distances are recomputed for this fix.
  for (MarkSafeData& e : m_gpAroundSafeData) e.distance = Dist(lon, lat, e.sd);
  if (nearbyCount != nullptr) *nearbyCount = static_cast<int>(m_gpAroundSafeData.size());
  if (nearby != nullptr) *nearby = m_gpAroundSafeData.empty() ? nullptr : m_gpAroundSafeData.data();
  if (soundMarks != nullptr) *soundMarks = m_gSoundMark;
  return n;
}
