// The ten-slot mesh cache: which meshes cover a rectangle, which slot holds each, and loading the
// missing ones (whole meshes in the normal memory mode, touched quarters in the small mode).
#include <cmath>
#include <cstring>

#include "kq/export.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_object.h"
#include "mesh_cache.h"
#include "mesh_io.h"
#include "pub_error.h"
#include "sys_param.h"

namespace mf = kqnav::mesh;

// A slot's cInUse is a claim made by the current parse, not a sign that it holds data: an
// unclaimed slot may still hold a mesh, which stays usable until the slot is needed.
MapLaySlot g_stMapLay[kMapLaySlots];

namespace {

// The level-0 range lies inside the coarse range. Searching from opposite ends makes the two kinds
// of mesh meet as late as possible.
constexpr int kLevel0First = 5, kLevel0Last = 8;  // level-0 slots, sought from 8 down
constexpr int kCoarseFirst = 0, kCoarseLast = 8;  // level-1/2 slots, sought from 0 up

struct MeshRange {
  int c1, c2, r1, r2;
};

MeshRange RangeOf(int level, int32_t west, int32_t north, int32_t east, int32_t south) {
  // Rows count southward, so the first row comes from the north edge and the last from the south
  // edge. Widening on every side also takes in meshes that the rectangle only nearly touches.
  MeshRange r{mf::ColumnOf(level, static_cast<double>(west) - kMeshWiden),
              mf::ColumnOf(level, static_cast<double>(east) + kMeshWiden),
              mf::RowOf(level, static_cast<double>(north) + kMeshWiden),
              mf::RowOf(level, static_cast<double>(south) - kMeshWiden)};
  if (r.c2 < r.c1) r.c2 = r.c1;  // a rectangle given inside out lists its first mesh
  if (r.r2 < r.r1) r.r2 = r.r1;
  if (level == 0) {
    // Level 0 is held to two columns by two rows, four meshes, which is just what slots 5 to 8 can
    // hold at once.
    if (r.c2 > r.c1 + 1) r.c2 = r.c1 + 1;
    if (r.r2 > r.r1 + 1) r.r2 = r.r1 + 1;
  } else if ((r.c2 - r.c1 + 1) * (r.r2 - r.r1 + 1) > kMaxMeshRefs) {
    // The coarse levels are cut only when the product is too large, then to three by three,
    // matching the nine slots from 0 to 8.
    if (r.c2 > r.c1 + 2) r.c2 = r.c1 + 2;
    if (r.r2 > r.r1 + 2) r.r2 = r.r1 + 2;
  }
  return r;
}

// Slot of the level's range holding the mesh; -1 when none. Slots match by level and number:
// the three grids number their meshes independently.
int FindCached(int level, int32_t meshNo) {
  const int lo = level == 0 ? kLevel0First : kCoarseFirst,
            hi = level == 0 ? kLevel0Last : kCoarseLast;
  for (int i = lo; i <= hi; ++i) {
    const MapLaySlot& s = g_stMapLay[i];
    if (s.lMeshNo == meshNo && s.cLevel == level) return i;
  }
  return -1;
}

// Finds a slot that the current parse has not claimed. It may still hold an older mesh, so callers
// free it before loading.
int FindFree(int level) {
  if (level == 0) {
    for (int i = kLevel0Last; i >= kLevel0First; --i) {
      if (g_stMapLay[i].cInUse != 1) return i;
    }
  } else {
    for (int i = kCoarseFirst; i <= kCoarseLast; ++i) {
      if (g_stMapLay[i].cInUse != 1) return i;
    }
  }
  return -1;
}

int Trunc(double v) {
  // Converting a double beyond the range of int is undefined, so extreme distances are capped
  // first; 1000 quarters is far outside a mesh that has two each way.
  if (v > 1000.0) return 1000;
  if (v < -1000.0) return -1000;
  return static_cast<int>(v);  // toward zero
}

// Quarters of a level-0 mesh met by the rectangle widened by kMeshWiden; 0 when none.
uint32_t QuarterSet(const MeshIndexRecord& rec, int32_t west, int32_t north, int32_t east,
                    int32_t south) {
  // A quarter is half a mesh wide and high. With g_dLonWid0 at 6, w is 50000.
  const double w = g_dLonWid0 * 1000000.0 / 120.0, h = g_dLatWid0 * 1000000.0 / 120.0;
  if (w <= 0 || h <= 0) return 0;
  const double L = rec.lWestLon, T = rec.lNorthLat;
  // Columns count from 1 and rows from 0. With w at 50000 and leaving kMeshWiden aside, a west
  // edge 60000 into the mesh gives 1 + 1 = 2, the right-hand column.
  int q1 = Trunc((west - L - kMeshWiden) / w) + 1;
  int q2 = Trunc((east - L + kMeshWiden) / w) + 1;
  int p1 = Trunc((T - north - kMeshWiden) / h);
  int p2 = Trunc((T - south + kMeshWiden) / h);
  if (!(q1 < 3 && q2 > 0 && p1 < 2 && p2 >= 0)) return 0;
  if (q2 > q1 + 1) q2 = q1 + 1;
  if (p2 > p1 + 1) p2 = p1 + 1;
  uint32_t set = 0;
  for (int p = p1; p <= p2; ++p) {
    for (int q = q1; q <= q2; ++q) {
      // The range may begin or end outside the mesh, so positions beyond the two by two quarters
      // are dropped here. Quarter numbers start at 1, the bit table at 0.
      if (q >= 1 && q <= 2 && p >= 0 && p <= 1) set |= g_ulBit[mf::QuarterOf(p, q) - 1];
    }
  }
  return set;
}

// Marks a parse as running and clears the mark on every way out, including the early returns. The
// parse functions test the flag before creating the guard, otherwise they would refuse themselves.
struct ReadGuard {
  ReadGuard() { m_MutexRead = 1; }
  ~ReadGuard() { m_MutexRead = 0; }
};

void CloseMeshFile() {
  if (g_pMaplayfp != nullptr) std::fclose(g_pMaplayfp);
  g_pMaplayfp = nullptr;
}

void SetGrid(int level) {
  g_siMapRowLon = static_cast<int16_t>(mf::kColumns[level]);
  g_siMapColLat = static_cast<int16_t>(mf::kRows[level]);
}

// Loads the mesh of `ref` into slot `slot` (index record re-read). The reference ends at the slot,
// or -1 when the mesh is missing or unreadable.
void LoadInto(int level, int slot, MeshRef* ref, uint32_t partSet, int16_t readRoads,
              bool locateOnly) {
  MapLaySlot* s = &g_stMapLay[slot];
  ref->nSlot = static_cast<int16_t>(slot);
  MeshIndexRecord rec;
  if (!mf::ReadIndexRecord(level, ref->lMeshNo, &rec)) {
    // Claiming the slot keeps FindFree from giving it to the next mesh of the same request.
    s->cInUse = 1;  // no index: the reference names an empty slot
    return;
  }
  s->stIndex = rec;
  if (rec.lWestLon == 0) {
    // readRoads 0 means that MapParseSmall is reloading a cached mesh and has released it only
    // through Mapload_MapFreeBack, so the rest is freed here. With 1 the caller has already called
    // Mapload_MapFree.
    if (readRoads == 0) Mapload_MapFree(static_cast<int16_t>(slot));
    s->lMeshNo = -1;
    ref->nSlot = -1;
    kqnav::SetError(kqnav::kErrMapNoData);
    return;
  }
  g_pMaplayfp = mf::OpenMeshFile(level, rec);
  if (g_pMaplayfp == nullptr) {
    if (readRoads == 0) Mapload_MapFree(static_cast<int16_t>(slot));
    ref->nSlot = -1;
    kqnav::SetError(kqnav::kErrMapNoData);
    return;
  }
  if (!locateOnly && rec.llPosition > 0) {
    // Number and quarter set go into the slot before the read, because Mapload_layRead is passed
    // neither of them.
    s->lMeshNo = ref->lMeshNo;
    s->ulPartSet = partSet;
    if (Mapload_layRead(static_cast<int16_t>(slot), readRoads, static_cast<int16_t>(level)) == 1) {
      // The level is entered only after a successful read. Together with the mesh number it is the
      // key that FindCached looks for.
      s->cInUse = 1;
      s->cLevel = static_cast<uint8_t>(level);
    } else {
      Mapload_MapFree(static_cast<int16_t>(slot));
      g_stMapLay[slot].lMeshNo = -1;
      ref->nSlot = -1;
    }
  } else {
    // No record: the reference names a slot that holds nothing, kept from other meshes.
    s->cInUse = 1;
  }
  CloseMeshFile();
}

}  // namespace

int Mapload_Init(void) {
  // Wipes the slots without freeing, so it may run only while they own nothing. The number is then
  // set to -1, because 0 is a valid mesh number.
  std::memset(g_stMapLay, 0, sizeof g_stMapLay);
  for (MapLaySlot& s : g_stMapLay) {
    s.lMeshNo = -1;
    s.ulPartSet = 0xFFFFFFFFu;
  }
  return 1;
}

int Mapload_Final(void) {
  for (int i = 0; i < kMapLaySlots; ++i) Mapload_MapFree(static_cast<int16_t>(i));
  return 1;
}

int Mapload_MapParseNormal(int16_t level, int16_t locateOnly, MeshRef* refs, int32_t west,
                           int32_t north, int32_t east, int32_t south) {
  if (m_MutexRead == 1) return 0;
  if (level < 0 || level >= mf::kLevels || refs == nullptr) return 0;
  ReadGuard guard;
  SetGrid(level);
  const MeshRange r = RangeOf(level, west, north, east, south);
  // Dropping the old claims makes every slot available again. The first loop below then claims all
  // cached meshes of this request before the second loads anything, so a load cannot push out a
  // mesh that is also wanted.
  for (MapLaySlot& s : g_stMapLay) s.cInUse = 0;
  // The small mode may have left slots with only some quarters loaded, so a change of mode empties
  // the cache instead of reusing them.
  if (g_kqNEGlobal.cMemMode != g_lLastMemMode) {
    for (int i = 0; i < kMapLaySlots; ++i) Mapload_MapFree(static_cast<int16_t>(i));
  }
  g_lLastMemMode = g_kqNEGlobal.cMemMode;

  int count = 0;
  for (int row = r.r1; row <= r.r2; ++row) {
    for (int col = r.c1; col <= r.c2; ++col) {
      MeshRef& ref = refs[count++];
      // Meshes are numbered row by row: in a grid of 10 columns, row 2 and column 3 give 23. The
      // slot starts as -1, which the second loop reads as still to be loaded.
      ref = MeshRef{-1, 0, mf::kPartSetRequested, row * mf::kColumns[level] + col};
      const int slot = FindCached(level, ref.lMeshNo);
      if (slot >= 0) {
        ref.nSlot = static_cast<int16_t>(slot);
        g_stMapLay[slot].cInUse = 1;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    if (refs[i].nSlot != -1) continue;
    const int slot = FindFree(level);
    if (slot < 0) return 0;
    Mapload_MapFree(static_cast<int16_t>(slot));
    LoadInto(level, slot, &refs[i], mf::kPartSetRequested, 1, locateOnly != 0);
  }
  // Runs after loading, since the quarters are worked out from the index record in each slot.
  if (level == 0) Mapload_Detail(west, north, east, south, refs, count);
  // The count includes meshes that could not be loaded; their nSlot is -1, so callers must test it
  // before using the slot.
  return count;
}

int Mapload_MapParseSmall(int16_t level, int16_t keep, MeshRef* refs, int32_t west, int32_t north,
                          int32_t east, int32_t south) {
  if (m_MutexRead == 1) return 0;
  if (level != 0 || refs == nullptr) return 0;
  ReadGuard guard;
  SetGrid(0);
  const MeshRange r = RangeOf(0, west, north, east, south);
  for (int i = kLevel0First; i <= kLevel0Last; ++i) g_stMapLay[i].cInUse = 0;
  if (g_kqNEGlobal.cMemMode != g_lLastMemMode) {
    for (int i = kLevel0First; i <= kLevel0Last; ++i) Mapload_MapFree(static_cast<int16_t>(i));
  }
  g_lLastMemMode = g_kqNEGlobal.cMemMode;
  const int total = (r.c2 - r.c1 + 1) * (r.r2 - r.r1 + 1);

  int count = 0;
  for (int row = r.r1; row <= r.r2; ++row) {
    for (int col = r.c1; col <= r.c2; ++col) {
      MeshRef ref{-1, 0, 0, row * mf::kColumns[0] + col};
      MeshIndexRecord rec;
      const int cached = FindCached(0, ref.lMeshNo);
      if (cached >= 0) {
        ref.nCachedSlot = static_cast<int16_t>(cached);
        g_stMapLay[cached].cInUse = 1;
        // A cached mesh supplies its index record from the slot, which saves a read. Meshes
        // without a usable record, or whose quarters the rectangle misses, are left out, so the
        // count may be below total.
        rec = g_stMapLay[cached].stIndex;
      } else if (!mf::ReadIndexRecord(0, ref.lMeshNo, &rec) || rec.lWestLon == 0) {
        continue;
      }
      const uint32_t set = QuarterSet(rec, west, north, east, south);
      if (set == 0) continue;
      ref.ulPartSet = set;
      if (cached >= 0) {
        const uint32_t held = g_stMapLay[cached].ulPartSet;
        // A cached mesh is reused if it holds exactly these quarters or the whole mesh. A set
        // accepted by Mapload_CampMapDetail is enough only when keep is 1 or the range is a single
        // mesh; otherwise the mesh is loaded again.
        if (held == set || held == mf::kPartSetWhole ||
            (Mapload_CampMapDetail(set, held) && (keep == 1 || total == 1))) {
          ref.nSlot = static_cast<int16_t>(cached);
        }
      }
      refs[count++] = ref;
    }
  }
  for (int i = 0; i < count; ++i) {
    MeshRef& ref = refs[i];
    if (ref.nSlot != -1) continue;
    int slot;
    int16_t readRoads;
    // Zero can stand for "not cached" because level-0 slots begin at 5. A cached mesh is reloaded
    // in its own slot, so it never occupies two.
    if (ref.nCachedSlot != 0) {
      slot = ref.nCachedSlot;
      Mapload_MapFreeBack(static_cast<int16_t>(slot));
      readRoads = 0;
    } else {
      slot = FindFree(0);
      if (slot < 0) return 0;
      Mapload_MapFree(static_cast<int16_t>(slot));
      readRoads = 1;
    }
    LoadInto(0, slot, &ref, ref.ulPartSet, readRoads, false);
  }
  // Without keep, level-0 slots this request did not claim are emptied at once to save memory;
  // with it they stay for later requests.
  if (keep != 1) {
    for (int i = kLevel0First; i <= kLevel0Last; ++i) {
      if (g_stMapLay[i].cInUse != 1) Mapload_MapFree(static_cast<int16_t>(i));
    }
  }
  return count;
}

void Mapload_Detail(int32_t west, int32_t north, int32_t east, int32_t south, const MeshRef* refs,
                    int count) {
  if (refs == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const int slot = refs[i].nSlot;
    if (slot < 0 || slot >= kMapLaySlots) continue;
    MapLaySlot& s = g_stMapLay[slot];
    if (s.stIndex.lWestLon == 0) continue;
    const uint32_t set = QuarterSet(s.stIndex, west, north, east, south);
    for (int q = 1; q <= 4; ++q) {
      // Marks are only added here. Clearing ulInView is left to other code, so marks from several
      // calls add up.
      if (set & g_ulBit[q - 1]) s.stQuarter[q - 1].ulInView = 1;
    }
  }
}

// Looks meshes up without loading: those not cached come back with nSlot -1. It neither tests the
// read flag nor drops earlier claims, but claims the slots it finds.
int Mapload_MapParseForBind(MeshRef* refs, int32_t west, int32_t north, int32_t east,
                            int32_t south) {
  if (refs == nullptr) return 0;
  const MeshRange r = RangeOf(0, west, north, east, south);
  int count = 0;
  for (int row = r.r1; row <= r.r2; ++row) {
    for (int col = r.c1; col <= r.c2; ++col) {
      MeshRef& ref = refs[count++];
      ref = MeshRef{-1, 0, mf::kPartSetRequested, row * mf::kColumns[0] + col};
      const int slot = FindCached(0, ref.lMeshNo);
      if (slot >= 0) {
        ref.nSlot = static_cast<int16_t>(slot);
        g_stMapLay[slot].cInUse = 1;
      }
    }
  }
  return count;
}

int Mapload_MapParseForBindEx(MeshRef* refs, int cap, int c1, int c2, int r1, int r2, int ring) {
  if (refs == nullptr || cap <= 0) return 0;
  // Lists only the border of the range after growing it by ring. One mesh with ring 1 becomes
  // three by three and gives the 8 meshes around it; with ring 0 it gives just itself.
  c1 -= ring;
  c2 += ring;
  r1 -= ring;
  r2 += ring;
  if (c1 < 16) c1 = 16;
  if (r1 < 29) r1 = 29;
  if (c2 > 502) c2 = 502;
  if (r2 > 453) r2 = 453;
  // Rows past 216 end at column 422. The test looks at the first row, so a range that starts at or
  // above row 216 keeps the wider limit even if it reaches below.
  if (r1 > 216) {
    if (c1 > 422) c1 = 422;
    if (c2 > 422) c2 = 422;
  }
  if (c2 < c1 || r2 < r1) return 0;
  int count = 0;
  auto add = [&](int row, int col) {
    // Only the mesh number is written, so the other fields of a reference keep the caller's
    // values. Meshes beyond cap are dropped silently.
    if (count < cap) refs[count++].lMeshNo = row * mf::kColumns[0] + col;
  };
  for (int c = c1; c <= c2; ++c) add(r1, c);
  if (r2 != r1) {
    for (int c = c1; c <= c2; ++c) add(r2, c);
  }
  // The columns leave out the first and last row, whose corners are already listed. A range of a
  // single row or column is likewise not listed twice.
  for (int row = r1 + 1; row < r2; ++row) add(row, c1);
  if (c2 != c1) {
    for (int row = r1 + 1; row < r2; ++row) add(row, c2);
  }
  return count;
}

extern "C" KQ_EXPORT void MAP_FreeLayersInMap(void) {
  int64_t total = 0;
  for (const MapLaySlot& s : g_stMapLay) total += s.lBytesHeld;
  // Past the limit the whole cache goes, not just the oldest meshes, so slot numbers held from an
  // earlier parse no longer name loaded data.
  if (total > kCacheFlushBytes) Mapload_Final();
}

void Maplay0_Final(void) {
  for (int i = kLevel0First; i <= kLevel0Last; ++i) {
    // The level is tested because slots 5 to 8 can also hold coarse meshes, which must survive
    // this call.
    if (g_stMapLay[i].cLevel == 0) Mapload_MapFree(static_cast<int16_t>(i));
  }
}

void Maplay1_Final(void) {
  for (int i = kCoarseFirst; i <= kCoarseLast; ++i) {
    if (g_stMapLay[i].cLevel == 1) Mapload_MapFree(static_cast<int16_t>(i));
  }
}

extern "C" KQ_EXPORT void MAP_RealseFree(void) {
  const int level = g_MainMap.nScaleLevel;
  const bool wj = g_kqNEGlobal.lSteplessZoom != 0;
  // The bounds depend on the scale table. At level 20 in stepless zoom only level-0 meshes are
  // freed; at level 20 in the other table only level-1 meshes are.
  const int lowBoth = wj ? 16 : 4, lowLevel0 = wj ? 40 : 8;
  if (level < lowBoth) {
    Maplay0_Final();
    Maplay1_Final();
  } else if (level < lowLevel0) {
    Maplay0_Final();
  } else {
    Maplay1_Final();
  }
}
