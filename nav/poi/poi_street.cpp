// Street-point search: the places listed for one road of the area's road block, in list order,
// for the whole area in memory or mesh by mesh. List entries naming no place are skipped.
#include <vector>

#include "poi_search_walk.h"

namespace {

namespace pfmt = kqnav::poifmt;
using kqnav::poi::PassesDistrict;
using kqnav::poi::ReadAt;
using kqnav::poi::Stopped;

// One score for the whole list: places are picked by the road's list, not by how well they match.
constexpr int kStreetScore = 512;
// A longer list is cut to its first 1024 entries; the whole-area search reads all of them.
constexpr uint32_t kMinListCap = 1024;  // place numbers read in small-memory mode

// File offset and length of road `road`'s place list; false when the block is empty or the road
// has no list.
bool RoadList(const POIPARAMS& p, int32_t road, uint64_t* at, uint32_t* count) {
  unsigned char h[pfmt::kRoadHeadSize];
  if (!ReadAt(p.fpPdtFile, p.ulRoadBlockOff, h, sizeof h)) return false;
  const int32_t r = kqnav::DecodeI32(h), t = kqnav::DecodeI32(h + 4), x = kqnav::DecodeI32(h + 8);
  // Roads count from 1. Only the upper bound is tested here, so callers must refuse numbers of 0
  // or less before the call.
  if (r <= 0 || t <= 0 || x < 0 || road > r) return false;
  const uint64_t base = p.ulRoadBlockOff;
  // The tables, names and crossings lie inside the file before anything is sized from them.
  const int64_t size = kqnav::poi::FileSize(p.fpPdtFile);
  if (size < 0 ||
      base + pfmt::kRoadHeadSize + 6ull * r + uint64_t(t) + uint64_t{pfmt::kCrossSize} * x >
          static_cast<uint64_t>(size)) {
    return false;
  }
  std::vector<unsigned char> counts(2u * static_cast<uint32_t>(r));
  if (!ReadAt(p.fpPdtFile, base + pfmt::kRoadHeadSize + 2ull * r, counts.data(), counts.size()))
    return false;
  // The lists lie back to back after the crossings, 4 bytes an entry, so the counts of the earlier
  // roads give the start. With counts 3, 0, 5, road 3 starts 12 bytes in and has 5 entries.
  uint64_t off =
      base + pfmt::kRoadHeadSize + 6ull * r + uint64_t(t) + uint64_t{pfmt::kCrossSize} * x;
  for (int32_t k = 0; k + 1 < road; ++k) off += 4ull * kqnav::DecodeU16(&counts[2u * k]);
  *at = off;
  *count = kqnav::DecodeU16(&counts[2u * (road - 1)]);
  return *count > 0;
}

// Expects a count above 0, which RoadList ensures by returning false for an empty list.
bool ReadList(const POIPARAMS& p, uint64_t at, uint32_t count, std::vector<uint32_t>* out) {
  std::vector<unsigned char> b(4ull * count);
  if (!ReadAt(p.fpPdtFile, at, b.data(), b.size())) return false;
  out->resize(count);
  for (uint32_t i = 0; i < count; ++i) (*out)[i] = kqnav::DecodeU32(&b[4u * i]);
  return true;
}

}  // namespace

int KQPF_SearchStreetPt(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  // Cleared ahead of the checks, so an early return leaves no count from the previous search.
  p.iPoiNum = 0;
  if (p.iLibState <= 0 || KQPF_CheckAdminCode(c.lAdminCode, 1) <= 0 || c.lRoadId <= 0 ||
      Stopped(p.iStopFlag)) {
    return 0;
  }
  uint64_t at = 0;
  uint32_t count = 0;
  std::vector<uint32_t> list;
  int n = 0;
  if (p.pusIndex != nullptr && RoadList(p, c.lRoadId, &at, &count) &&
      ReadList(p, at, count, &list)) {
    const POIAREAHEAD& a = p.stAreaHead;
    // Place numbers below this bound have an index word to read.
    const int64_t limit = a.iPoiCount < p.iIndexCap ? a.iPoiCount : p.iIndexCap;
    // `off` is the byte offset of the name of place `cursor`. It is summed from the name lengths,
    // 2 bytes a unit: after lengths 3 and 5, place 2 starts at 16. Both only move forward, so one
    // pass serves an ascending list.
    int64_t cursor = 0, off = 0;
    for (const uint32_t k : list) {
      if (k >= limit || k < cursor) continue;  // no place, or out of ascending order
      for (; cursor < k; ++cursor) off += 2 * (p.pusIndex[cursor] & pfmt::kIwNameMask);
      if (PassesDistrict(p, p.pusIndex[k]) &&
          !kqnav::poi::StoreEntry(&n, kStreetScore, static_cast<int32_t>(k),
                                  static_cast<int32_t>(off))) {
        break;
      }
    }
  }
  int result = 0;
  if (n > 0 && !Stopped(p.iStopFlag))
    result = kqnav::poi::Deliver(n, false, KQPF_GetPoiByOffset, cb, p.iStopFlag);
  p.siPrevSearchType = c.nSearchType;
  return result;
}

// Walks the meshes and the list side by side, with `li` kept across meshes, and loads a mesh only
// when the next entry falls inside it. Results go out in one batch per mesh, and the return value
// is the sum over the batches.
int KQPF_MIN_SearchStreetPt(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  p.iPoiNum = 0;
  if (p.iLibState <= 0 || c.lRoadId <= 0 || KQPF_CheckAdminCode(c.lAdminCode, 3) <= 0 ||
      Stopped(p.iStopFlag)) {
    return 0;
  }
  uint64_t at = 0;
  uint32_t count = 0;
  std::vector<uint32_t> list;
  int total = 0;
  if (RoadList(p, c.lRoadId, &at, &count) &&
      ReadList(p, at, count < kMinListCap ? count : kMinListCap, &list)) {
    const int meshNum = p.stAreaHead.siMeshNum;
    const int64_t places = p.stAreaHead.iPoiCount;
    std::size_t li = 0;
    for (int l = 0; l < meshNum && li < list.size(); ++l) {
      POIMESHINFO rec[2];
      if (!kqnav::poi::ReadMeshPair(p, l, meshNum, rec)) break;
      // Area-wide place numbers, the same numbering as the list entries.
      const int64_t first = rec[0].alWord[pfmt::kMwFirst],
                    end = first + rec[0].alWord[pfmt::kMwCount];
      while (li < list.size() && (list[li] < first || list[li] >= places))
        ++li;  // before this mesh: no place
      // The entry belongs to a later mesh: with places 100 to 149 here, entry 170 waits and
      // nothing is loaded.
      if (li >= list.size() || list[li] >= end) continue;
      const int loaded = KQPF_LoadMeshPoiBuf(rec);
      p.lCurAdmin = c.lAdminCode;
      int n = 0;
      if (loaded > 0 && !Stopped(p.iStopFlag)) {
        const kqnav::poi::MeshScope m = kqnav::poi::LoadedMesh(p);
        // Both restart for each mesh, because the loaded index and names begin at its own first
        // place.
        int64_t cursor = 0, off = 0;
        for (; li < list.size() && list[li] < end; ++li) {
          // From area numbering to the loaded mesh's: entry 130 in a mesh starting at 100 is place
          // 30.
          const int64_t k = list[li] - first;
          if (k < cursor || k >= m.limit) continue;
          for (; cursor < k; ++cursor) off += 2 * (p.pusIndex[cursor] & pfmt::kIwNameMask);
          if (PassesDistrict(p, p.pusIndex[k]) &&
              !kqnav::poi::StoreEntry(&n, kStreetScore, static_cast<int32_t>(k),
                                      static_cast<int32_t>(off))) {
            // The break bypasses the loop's own increment; the loop further down then drops the
            // rest of this mesh's entries.
            ++li;
            break;
          }
        }
      }
      while (li < list.size() && list[li] < end) ++li;
      // The stored entries hold mesh-local numbers and offsets, so they must be delivered before
      // the next mesh is loaded.
      if (n > 0 && !Stopped(p.iStopFlag)) {
        total += kqnav::poi::Deliver(n, false, KQPF_GetMeshPoiByOff, cb, p.iStopFlag);
      }
      if (Stopped(p.iStopFlag)) break;
    }
  }
  p.siPrevSearchType = c.nSearchType;
  return total;
}
