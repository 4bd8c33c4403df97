// Candidate collection and batch delivery shared by the keyword, initials, class, telephone and
// address searches of both libraries; the stop flags.
#pragma once
#include <atomic>
#include <cstdint>

#include "poi_search.h"

namespace kqnav::poi {

// The stop flags are set from other caller contexts while a search reads them.
inline int32_t LoadFlag(int32_t& word) { return std::atomic_ref<int32_t>(word).load(); }
inline int32_t SwapFlag(int32_t& word, int32_t v) {
  return std::atomic_ref<int32_t>(word).exchange(v);
}
inline bool Stopped(int32_t& word) { return LoadFlag(word) == 1; }

// Collection rule over the system library's candidate list: every match until 1024 entries, then
// the best 512 and afterwards only strong matches with short names; a second fill ends the scan.
struct Collector {
  int n = 0;                // entries in the list
  bool overflowed = false;  // the list overflowed once (not reset between meshes)
  bool full = false;        // filled again after the overflow: the scan ends
  int32_t matches = 0;      // every match met
  int keyLen = 0;

  // False once the scan must end.
  bool Add(int32_t score, int32_t record, int32_t textOff, int nameLen);
  // A new batch in the same search: the overflow mark stays.
  void NewBatch() {
    n = 0;
    full = false;
  }
};

// Stores one entry of a search that keeps at most 512 (class and street-point searches); false
// when the list is full.
bool StoreEntry(int* n, int32_t score, int32_t record, int32_t textOff);

// One batch: unless stopped, sorts (when asked and useful), cuts to 512, builds the records with
// `build` and hands them to `cb` unless the stop flag became set. Returns the entries delivered.
int Deliver(int n, bool sort, int (*build)(int), PoiSearchCallbackFn cb, int32_t& stop);
inline int Deliver(const Collector& c, int (*build)(int), PoiSearchCallbackFn cb, int32_t& stop) {
  return Deliver(c.n, !(c.overflowed && c.n == KQPF_MAX_POI), build, cb, stop);
}

}  // namespace kqnav::poi
