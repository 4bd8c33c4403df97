// Candidates, hit batches and flag commands of the POI libraries.
#include "poi_collect.h"

namespace kqnav::poi {

// Collects scored candidates into one shared list, turns a batch into records for a callback, and
// swaps the search flags. Add and StoreEntry fill the list in g_stPoiParams that Deliver sorts,
// cuts and builds from, so a batch must be delivered before the next is collected. Add stores
// every match until the 1024th entry, then sorts and keeps 512; from then on weak matches are
// counted, not stored.
bool Collector::Add(int32_t score, int32_t record, int32_t textOff, int nameLen) {
  POICANDIDATE* list = g_stPoiParams.pstCandList;
  if (list == nullptr || full) return false;
  if (overflowed && (score <= 1000 || nameLen > 2 * keyLen)) {
    ++matches;
    return true;
  }
  list[n++] = POICANDIDATE{score, record, textOff};
  if (n < KQPF_MAX_CAND) {
    ++matches;
    return true;
  }
  if (overflowed) {
    full = true;  // the entry stays, uncounted
    return false;
  }
  ++matches;
  QSORT_PINDEX_DOWN(list, 0, n - 1);
  n = KQPF_MAX_POI;
  overflowed = true;
  return true;
}

bool StoreEntry(int* n, int32_t score, int32_t record, int32_t textOff) {
  POICANDIDATE* list = g_stPoiParams.pstCandList;
  if (list == nullptr || *n >= KQPF_MAX_POI) return false;
  list[(*n)++] = POICANDIDATE{score, record, textOff};
  // False means the list is now full, not that the entry was lost: the 512th is stored and still
  // returns false.
  return *n < KQPF_MAX_POI;
}

int Deliver(int n, bool sort, int (*build)(int), PoiSearchCallbackFn cb, int32_t& stop) {
  POIPARAMS& p = g_stPoiParams;
  if (Stopped(stop) || n <= 0 || p.pstCandList == nullptr) return 0;
  if (sort && n > 1) QSORT_PINDEX_DOWN(p.pstCandList, 0, n - 1);
  // The cut must follow the sort, or the first 512 found would stay instead of the best.
  if (n > KQPF_MAX_POI) n = KQPF_MAX_POI;
  p.iPoiNum = 0;
  build(n);
  if (!Stopped(stop) && cb != nullptr && p.iPoiNum > 0) cb(p.pstPoiList, p.iPoiNum);
  return n;
}

}  // namespace kqnav::poi

using kqnav::poi::LoadFlag;
using kqnav::poi::SwapFlag;

// The flag value itself picks the word it is stored in, and the old content comes back; 7 goes to
// iAreaListFlag and leaves a stop request alone.
int KQPF_SetSearchFlag(int flag) {
  POIPARAMS& p = g_stPoiParams;
  switch (flag) {
    case 0:
    case 1:
      return SwapFlag(p.iStopFlag, flag);
    case 6:
    case 7:
      return SwapFlag(p.iAreaListFlag, flag);
    case 10:
    case 11:
      return SwapFlag(p.iSpareFlag, flag);
    default:
      return 0;
  }
}

int KQPF_GetSearchFlag(void) { return LoadFlag(g_stPoiParams.iStopFlag); }

int PUSER_SetSearchFlag(int flag) {
  USERPARAMS& p = g_stUserParams;
  switch (flag) {
    case 0:
    case 1:
      return SwapFlag(p.iStopFlag, flag);
    case 4:
    case 5:
    case 12:
      return SwapFlag(p.iUserMode, flag);
    default:
      return 0;
  }
}

int PUSER_GetSearchFlag(void) { return LoadFlag(g_stUserParams.iStopFlag); }
