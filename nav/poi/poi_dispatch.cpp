// Search dispatch of both libraries: an admin code becomes a series of city searches, each picked
// by search type, class and memory mode; the search around a point walks the nearest map meshes
// through the mesh index and delivers the places inside the box nearest first, one batch per mesh
// and area. Mesh-index offsets and counts are checked against the index file before reading.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "geometry.h"
#include "poi_errors.h"
#include "poi_kept.h"
#include "poi_search_walk.h"
#include "pub_error.h"
#include "sys_param.h"

namespace kqnav::poi {
namespace {

// Size of the mesh array in Around. KQPF_GetAroundOffset gets no array length and cuts its result
// to this constant, so both must keep using the same one.
constexpr int kMaxMeshes = 121;     // meshes around a point
constexpr int kMeshKeyBytes = 128;  // keyword buffer of a mesh search
constexpr int kDispatchUnits = 64;
constexpr int32_t kMeshNumbers = pfmt::kGridSide * pfmt::kGridSide;  // 0..331775

using SearchFnPtr = int (*)(SEARCHCONDITION, PoiSearchCallbackFn);

// Both ends belong to the range: 800 and 899 are crossings, 799 and 900 are not.
bool DispatchCross(int16_t cls) { return cls >= 800 && cls <= 899; }

// Radius in metres to the mesh ring level 1..5.
int AroundLevel(int32_t r) {
  // Each limit is the last metre of its level, so 4999 gives 1 and 5000 gives 2. A zero or
  // negative radius also falls to level 1.
  if (r <= 4999) return 1;
  if (r <= 9999) return 2;
  if (r <= 19999) return 3;
  if (r <= 49999) return 4;
  return 5;
}

// siPrevClass is left alone on purpose: the city searches still compare it after this call, to see
// whether the previous search was one for crossings.
template <class P>
void ClearCache(P& p) {
  p.iPrevKeyLen = 0;
  p.iPrevKeyHits = 0;
  p.siPrevSearchType = 0;
  std::memset(p.szPrevKey, 0, sizeof p.szPrevKey);
}

// Every city of the province records [first, last) or of all provinces; stops once the total
// exceeds 511 or the stop flag is set.
template <class P>
int EachCity(P& p, int firstProv, int lastProv, SEARCHCONDITION c, PoiSearchCallbackFn cb,
             SearchFnPtr city) {
  // The sum grows by whole cities and is tested after each one, so the result can pass 511: 500
  // hits followed by a city with 40 return 540.
  int total = 0;
  for (int i = firstProv; i < lastProv && i < p.siAreaNum; ++i) {
    const POIAREAINFO& prov = p.pstAreaList[i];
    for (int j = 0; j < prov.ucChildNum; ++j) {
      // The children of a province lie side by side in the same area list. The sum is made in 64
      // bits so that a large iFirstChild cannot wrap before the range test.
      const int64_t at = int64_t{prov.iFirstChild} + j;
      if (at < 0 || at >= p.siAreaNum) break;
      // Province 44 and city 3 give 440000 + 300 = 440300; the last two digits stay 0, which means
      // the whole city.
      c.lAdminCode = prov.ucCode * 10000 + p.pstAreaList[at].ucCode * 100;
      const int n = city(c, cb);
      if (n > 0) total += n;
      if (total > 511 || Stopped(p.iStopFlag)) return total;
    }
  }
  return total;
}

template <class P>
int SearchAreas(P& p, SEARCHCONDITION c, PoiSearchCallbackFn cb, SearchFnPtr city,
                int (*check)(int32_t, int32_t)) {
  // For 440305 the province is 44 and the city part is 4403 % 100 = 3.
  const int32_t prov = c.lAdminCode / 10000, cityPart = (c.lAdminCode / 100) % 100;
  // An around search (type 4) goes through once whatever its code is, because Around takes its
  // area from the point and would give the same places again for each city.
  if (c.nSearchType == 4 || (prov != 0 && cityPart != 0)) {
    const int n = city(c, cb);
    return n > 0 ? n : 0;
  }
  if (p.pstAreaList == nullptr) return 0;
  // The smaller of the two counts, so that a province number below it is also a valid index of the
  // area list.
  const int provinces = p.iProvNum < p.siAreaNum ? p.iProvNum : p.siAreaNum;
  if (prov == 0) return EachCity(p, 0, provinces, c, cb, city);
  // The check has to report the province level, 10000, before siCurProv is read; the index is then
  // range-tested, as it selects a single record for EachCity.
  if (check(c.lAdminCode, 1) != 10000) return 0;
  const int cur = p.siCurProv;
  if (cur < 0 || cur >= provinces) return 0;
  return EachCity(p, cur, cur + 1, c, cb, city);
}

// Keyword of a mesh search: initials or GBK characters; false when longer than the buffer.
struct MeshKey {
  // One of the two buffers is filled, as `initials` tells, and `len` counts letters or characters,
  // not bytes. Length 0 means no keyword, and the mesh searches then skip the name test.
  bool initials = false;
  int len = 0;
  char letters[kMeshKeyBytes] = {};
  uint16_t chars[kMeshKeyBytes / 2] = {};
};
bool ReadMeshKey(const char* sz, bool initials, MeshKey* k) {
  k->initials = initials;
  if (sz == nullptr) return true;
  // Looking one byte past the buffer size tells a keyword of exactly 128 bytes, which is accepted,
  // from a longer one, which is refused.
  const size_t n = strnlen(sz, kMeshKeyBytes + 1);
  if (n > kMeshKeyBytes) return false;
  if (initials) {
    k->len = KQPF_ConvToAscii(k->letters, sz, static_cast<int>(n));
  } else {
    // Two bytes make a character and a last odd byte is dropped: 7 bytes give 3 characters, and 6
    // bytes are copied.
    k->len = static_cast<int>(n / 2);
    std::memcpy(k->chars, sz, 2u * static_cast<size_t>(k->len));
  }
  return true;
}

// Whether a place of class `code` is asked for (class cls of major class `major`).
bool ClassAsked(int major, int minor, int16_t cls, uint16_t code) {
  // Class 205 takes code 205 alone, while class 101 also takes 102 and 103. With a minor part of
  // 0, such as 200, each code passes here, because the caller has already narrowed the walk to the
  // places of that major class.
  return !(major > 0 && minor != 0 && code != static_cast<uint16_t>(cls) &&
           !(cls == 101 && (code == 102 || code == 103)));
}

// Whether the name of `len` units holds the keyword.
template <class L>
bool NameMatches(const uint16_t* units, int len, const MeshKey& k) {
  // The matchers need somewhere to write the position and the matched count, but the answer here
  // depends on the score alone.
  int32_t pos = 0, matched = 0;
  int score;
  if (k.initials) {
    char s[kDispatchUnits];
    const int m = L::Spell(units, len, s, kDispatchUnits);
    score = KQPF_KeySpellMatch(s, m, k.letters, k.len, &pos, &matched);
  } else {
    uint16_t s[kDispatchUnits];
    const int m = L::Txt(units, len, s, kDispatchUnits);
    score = KQPF_KeyWordMatch(s, m, k.chars, k.len, &pos, &matched);
  }
  return score > 0;
}

// A place that passed the tests becomes a candidate; at 1024 the nearest 512 are kept.
struct Cands {
  // `n` is the fill of the shared candidate list and drops back at a cut, while `hits` goes on
  // counting each place added. The list belongs to the system library's state and serves the user
  // library as well.
  int n = 0, hits = 0;
  bool full = false;
  void Add(int d, int64_t l, int64_t here) {
    POIPARAMS& sys = g_stPoiParams;
    // The distance comes first as the sort key, then the place's number in the mesh and the
    // position of its name, which the build step needs to find the place again.
    sys.pstCandList[n++] = POICANDIDATE{d, static_cast<int32_t>(l), static_cast<int32_t>(here)};
    ++hits;
    // Cutting the farther half loses none of the nearest 512, since a dropped place already has
    // 512 others at least as near. The next place is written to slot 512.
    if (n == KQPF_MAX_CAND) {
      QSORT_PINDEX_UP(sys.pstCandList, 0, n - 1);
      n = KQPF_MAX_POI;
      full = true;
    }
  }
};

// The batch of a mesh's candidates: sorted nearest first, cut to 512, built, given their
// distances and handed to the callback. The number of candidates, or the hits when nothing goes.
template <class L, class Build>
int Deliver(Cands& c, int32_t lon0, int32_t lat0, PoiSearchCallbackFn cb, const Build& build) {
  auto& p = L::P();
  POIPARAMS& sys = g_stPoiParams;
  if (c.n == 0 || Stopped(p.iStopFlag)) return c.hits;
  int n = c.n;
  // A full list holding exactly 512 has just been cut and is still in order, so it needs no second
  // sort.
  if (!(c.full && n == KQPF_MAX_POI) && n > 1) QSORT_PINDEX_UP(sys.pstCandList, 0, n - 1);
  if (n > KQPF_MAX_POI) n = KQPF_MAX_POI;
  // Cleared before the build, so that a build adding nothing leaves an empty batch and not the
  // places of the previous mesh.
  sys.iPoiNum = 0;
  build(n);
  for (int i = 0; i < sys.iPoiNum; ++i) {
    POI& r = sys.pstPoiList[i];
    r.lDistance = PUB_CalcDistance(lon0, lat0, r.lLon, r.lLat);
  }
  // The stop flag is read again because it may have been set during the build. The callback gets
  // the shared result list itself, which the next batch reuses, so it must copy what it wants to
  // keep.
  if (cb != nullptr && !Stopped(p.iStopFlag)) cb(sys.pstPoiList, sys.iPoiNum);
  return n;
}

// One mesh of the search around a point, on either library, once the mesh is loaded (`loaded`,
// the loader's result).
template <class L>
int AroundLoaded(int loaded, const MeshKey& k, int32_t typeWord, int32_t admin, int32_t radius,
                 int32_t lon0, int32_t lat0, PoiSearchCallbackFn cb, int (*build)(int)) {
  auto& p = L::P();
  POIPARAMS& sys = g_stPoiParams;
  // Class 203 arrives as 0x00CB in the upper half of the word and splits into major 2 and minor 3.
  const int16_t cls = static_cast<int16_t>(typeWord >> 16);
  const int major = cls / 100, minor = cls % 100;
  // Major classes stop at 17 because `ends` below has 17 entries, one for each; major 0 means no
  // class filter.
  if (loaded <= 0 || major < 0 || major > 17 || Stopped(p.iStopFlag)) return 0;
  if (sys.pstCandList == nullptr) return 0;
  p.lCurAdmin = admin;
  const int32_t* w = p.pstMeshList[0].alWord;
  // The count in the mesh record is cut to the capacity of the index buffer, since pusIndex is
  // read up to this count.
  const int64_t count = w[pfmt::kMwCount] < p.iIndexCap ? w[pfmt::kMwCount] : p.iIndexCap;
  const POIAREAHEAD& a = p.stAreaHead;
  // Location records of the mesh's places, one read.
  std::vector<unsigned char> loc(static_cast<size_t>(8 * (count > 0 ? count : 0)));
  // The area's 2-byte index words come first, then its 8-byte location records. With 1000 places
  // in the area and a mesh starting at place 20, the read starts 2000 + 160 = 2160 bytes after
  // ulIndexOff.
  if (count <= 0 || !ReadAt(p.fpPdtFile,
                            uint64_t{a.ulIndexOff} + 2ull * static_cast<uint32_t>(a.iPoiCount) +
                                8ull * static_cast<uint32_t>(w[pfmt::kMwFirst]),
                            loc.data(), loc.size()))
    return 0;
  int64_t ends[17];
  GroupEnds(w, ends);
  int64_t from = 0, to = count;
  if (major > 0) {
    // Places are grouped by major class, and ends[i] is where class i + 1 stops. Major 3 therefore
    // runs from ends[1] to ends[2], and an empty class ends the search here.
    if (w[pfmt::kMwClass1 + major - 1] <= 0) return 0;
    from = major > 1 ? ends[major - 2] : 0;
    to = ends[major - 1] < count ? ends[major - 1] : count;
  }
  Cands c;
  int64_t t = 0;
  // Names lie back to back with no offsets of their own, so the lengths of the skipped places must
  // be summed. After names of 3 and 5 units the next one starts at byte 16.
  for (int64_t l = 0; l < from && l < count; ++l) t += 2 * (p.pusIndex[l] & pfmt::kIwNameMask);
  for (int64_t l = from; l < to; ++l) {
    const int len = p.pusIndex[l] & pfmt::kIwNameMask;
    // The name's start is kept and `t` moved on before any test can reject the place; otherwise
    // the names of the places after it would be read from the wrong position.
    const int64_t here = t;
    t += 2 * len;
    const unsigned char* r = &loc[static_cast<size_t>(8 * l)];
    // In a location record the class code is at byte 2 and the signed x and y offsets from the
    // mesh origin are at bytes 4 and 6.
    if (!ClassAsked(major, minor, cls, kqnav::DecodeU16(r + 2))) continue;
    int32_t lon = 0, lat = 0;
    PUB_XYToWor(w[pfmt::kMwLon], w[pfmt::kMwLat], &lon, &lat, kqnav::DecodeI16(r + 4),
                kqnav::DecodeI16(r + 6), 0);
    const int d = KQPF_IsInDistance(lon0, lat0, lon, lat, radius);
    if (d <= 0) continue;
    if (k.len > 0) {
      // Sized for the largest length the mask can give, so no index word can overrun it.
      uint16_t units[pfmt::kIwNameMask + 1];
      if (!NameUnits(p, here, len, units) || !NameMatches<L>(units, len, k)) continue;
    }
    c.Add(d, l, here);
  }
  return Deliver<L>(c, lon0, lat0, cb, build);
}

// One mesh of the search around a point, on either library.
template <class L>
int AroundMesh(const POIMESHINFO* rec, int32_t typeWord, int32_t admin, int32_t radius,
               int32_t roadId, int32_t lon0, int32_t lat0, const char* key, PoiSearchCallbackFn cb,
               int (*load)(const POIMESHINFO*), int (*build)(int)) {
  MeshKey k;
  // The keyword is read before `load` is called, so one that is too long costs no file access.
  if (rec == nullptr || !ReadMeshKey(key, roadId == 2, &k)) return 0;
  return AroundLoaded<L>(load(rec), k, typeWord, admin, radius, lon0, lat0, cb, build);
}

// The same on a kept mesh of the system library (the loader's work done from memory): the places
// of the cells the box reaches are tested, in place order, as the walk over all of them would.
int AroundKept(const KeptMesh& km, const MeshKey& k, int32_t typeWord, int32_t admin,
               int32_t radius, int32_t lon0, int32_t lat0, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  const int16_t cls = static_cast<int16_t>(typeWord >> 16);
  const int major = cls / 100, minor = cls % 100;
  if (LoadKeptMesh(km) <= 0 || major < 0 || major > 17 || Stopped(p.iStopFlag)) return 0;
  if (p.pstCandList == nullptr) return 0;
  p.lCurAdmin = admin;
  const int32_t* w = km.rec[0].alWord;
  const int64_t count = km.count;
  int64_t ends[17];
  GroupEnds(w, ends);
  int64_t from = 0, to = count;
  if (major > 0) {
    if (w[pfmt::kMwClass1 + major - 1] <= 0) return 0;
    from = major > 1 ? ends[major - 2] : 0;
    to = ends[major - 1] < count ? ends[major - 1] : count;
  }
  // The box in the mesh's units (a place lies at origin + (4x, -3y)), widened by a unit.
  const int64_t bx = static_cast<int64_t>(radius * 16.835742) + 1;
  // A radius of 1000 gives bx = 16836 and by = 8984.
  const int64_t by = static_cast<int64_t>(radius * 8.983148) + 1;
  const int64_t ox = w[pfmt::kMwLon], oy = w[pfmt::kMwLat];
  // Division cuts toward zero, so a step is added on each side to keep edge places. With lon0 - ox
  // = 1000 and bx = 169 the exact range 207.75 to 292.25 becomes 206 to 293.
  const int64_t x0 = (lon0 - bx - ox) / 4 - 1, x1 = (lon0 + bx - ox) / 4 + 1;
  // y grows southward, so the northern edge of the box, lat0 + by, gives the smaller value y0.
  const int64_t y0 = (oy - lat0 - by) / 3 - 1, y1 = (oy - lat0 + by) / 3 + 1;
  Cands c;
  // The box misses the mesh's places altogether; the empty candidate list makes Deliver return 0
  // without a callback.
  if (x1 < km.minX || x0 > km.maxX || y1 < km.minY || y0 > km.maxY)
    return Deliver<SysLib>(c, lon0, lat0, cb, [&](int n) { return BuildKeptMesh(km, n); });
  const int64_t spanX = int64_t{km.maxX} - km.minX + 1, spanY = int64_t{km.maxY} - km.minY + 1;
  auto cellX = [&](int64_t x) {
    // Clamping to the mesh's own extent keeps the cell number within 0 to kKeptCells - 1, as the
    // largest difference is one less than the span.
    x = x < km.minX ? km.minX : x > km.maxX ? km.maxX : x;
    return static_cast<int>((x - km.minX) * kKeptCells / spanX);
  };
  auto cellY = [&](int64_t y) {
    y = y < km.minY ? km.minY : y > km.maxY ? km.maxY : y;
    return static_cast<int>((y - km.minY) * kKeptCells / spanY);
  };
  // Static so that its memory is reused from mesh to mesh; this makes the function unfit for two
  // threads at once.
  static std::vector<uint16_t> found;
  found.clear();
  for (int cy = cellY(y0), cyEnd = cellY(y1); cy <= cyEnd; ++cy) {
    for (int cx = cellX(x0), cxEnd = cellX(x1); cx <= cxEnd; ++cx) {
      const int cell = cy * kKeptCells + cx;
      // byCell holds the place numbers cell after cell, and a cell's run ends where the next one
      // starts, so cellStart needs one entry beyond the last cell.
      for (int i = km.cellStart[cell]; i < km.cellStart[cell + 1]; ++i) {
        const uint16_t l = km.byCell[static_cast<size_t>(i)];
        const KeptPlace& pl = km.places[l];
        const int64_t dx = ox + 4 * int64_t{pl.x} - lon0, dy = oy - 3 * int64_t{pl.y} - lat0;
        // A cell may reach beyond the box, so each place is tested by itself, together with the
        // range of the wanted major class.
        if (dx < bx && -dx < bx && dy < by && -dy < by && l >= from && l < to) found.push_back(l);
      }
    }
  }
  // The cells yield places in cell order. Sorting by place number feeds the candidates in the same
  // order as AroundLoaded does, so both paths give the sort the same input.
  std::sort(found.begin(), found.end());
  for (const uint16_t l : found) {
    const KeptPlace& pl = km.places[l];
    if (!ClassAsked(major, minor, cls, pl.code)) continue;
    int32_t lon = 0, lat = 0;
    PUB_XYToWor(w[pfmt::kMwLon], w[pfmt::kMwLat], &lon, &lat, pl.x, pl.y, 0);
    // The box test above is a coarse one; this call, the same as in AroundLoaded, decides and
    // supplies the sort key.
    const int d = KQPF_IsInDistance(lon0, lat0, lon, lat, radius);
    if (d <= 0) continue;
    const int len = pl.word & pfmt::kIwNameMask;
    if (k.len > 0) {
      uint16_t units[pfmt::kIwNameMask + 1];
      std::memcpy(units, km.names.data() + pl.nameAt, 2u * static_cast<size_t>(len));
      if (!NameMatches<SysLib>(units, len, k)) continue;
    }
    c.Add(d, l, pl.nameAt);
  }
  return Deliver<SysLib>(c, lon0, lat0, cb, [&](int n) { return BuildKeptMesh(km, n); });
}

// Mesh-index entries of mesh m from an index file, at most 16.
template <class P>
int MeshIdx(const P& p, int32_t m, POIMESHIDX* out) {
  if (p.fpIdxFile == nullptr || out == nullptr || m < 0 || m >= kMeshNumbers) return 0;
  unsigned char b[8];
  // Two neighbouring 4-byte offsets are read at once: the start of mesh m's entries and the start
  // of the next mesh's, which is where m's end. For mesh 10 this is 40 bytes into the table.
  if (!ReadAt(p.fpIdxFile, uint64_t{p.ulMeshIdxOff} + 4ull * static_cast<uint32_t>(m), b, 8))
    return 0;
  const int32_t first = kqnav::DecodeI32(b), second = kqnav::DecodeI32(b + 4);
  if (first <= 0 || second <= 0 || second < first) return 0;
  // Entries take 8 bytes each, so offsets 4000 and 4024 mean 3 entries. Equal offsets mean none.
  int64_t count = (int64_t{second} - first) / 8;
  if (count > KQPF_MESHIDX_MAX) count = KQPF_MESHIDX_MAX;
  if (count <= 0) return 0;
  unsigned char e[8 * KQPF_MESHIDX_MAX];
  if (!ReadAt(p.fpIdxFile, static_cast<uint32_t>(first), e, static_cast<size_t>(8 * count)))
    return 0;
  // Counted apart from `i`, so that dropped entries leave no gaps in the output.
  int n = 0;
  for (int64_t i = 0; i < count; ++i) {
    // The searches make the city's admin code of the key (key * 100): a key no admin code can
    // come of names no city, and its entry is dropped.
    const int32_t key = kqnav::DecodeI32(e + 8 * i);
    // The limits are -21474836 and 21474836, the range in which key * 100 still fits in 32 bits.
    if (key < INT32_MIN / 100 || key > INT32_MAX / 100) continue;
    out[n].lAreaCode = key;
    out[n].ulRecOff = kqnav::DecodeU32(e + 8 * i + 4);
    ++n;
  }
  return n;
}

// Search around a point on either library.
template <class L>
int Around(SEARCHCONDITION c, PoiSearchCallbackFn cb, int (*meshIdx)(int32_t, POIMESHIDX*),
           int (*check)(int32_t, int32_t),
           int (*mesh)(const POIMESHINFO*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       const char*, PoiSearchCallbackFn)) {
  auto& p = L::P();
  const int level = AroundLevel(c.lAroundRange);
  if (p.iLibState <= 0) return 0;
  int32_t meshes[kMaxMeshes];
  // This uses the shared candidate list as work space, so the mesh numbers must be copied out
  // before the first mesh search fills that list again.
  const int nm = KQPF_GetAroundOffset(c.lLon, c.lLat, level, meshes);
  const int32_t typeWord =
      static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(c.nClassType)) << 16 |
                           static_cast<uint16_t>(c.nSearchType));
  constexpr bool kSystem = std::is_same_v<L, SysLib>;
  int total = 0;
  for (int i = 0; i < nm; ++i) {
    POIMESHIDX entries[KQPF_MESHIDX_MAX];
    const int ne = kSystem ? KeptMeshIdx(meshes[i], entries) : meshIdx(meshes[i], entries);
    for (int e = 0; e < ne; ++e) {
      const int32_t admin = entries[e].lAreaCode * 100;
      // The result is not used; the call is made for its effect on the library's state, and the
      // data file is tested after it for that reason.
      check(admin, 0);
      if (p.fpPdtFile == nullptr) continue;
      int n;
      if constexpr (kSystem) {
        // The system library keeps the meshes it searched: the first search of a mesh reads it
        // from the files, the next ones from memory.
        const int32_t area = entries[e].lAreaCode;
        const uint32_t off = entries[e].ulRecOff;
        MeshKey k;
        const bool keyOk = ReadMeshKey(c.szKeyWord, c.lRoadId == 2, &k);
        // A kept mesh is known by its area and record offset together. A keyword that is too long
        // skips the lookup and, further down, the mesh.
        if (KeptMesh* km = keyOk ? FindKept(area, off) : nullptr) {
          n = AroundKept(*km, k, typeWord, admin, c.lAroundRange, c.lLon, c.lLat, cb);
        } else {
          POIMESHINFO rec[2];
          if (!ReadMeshRecords(p.fpPdtFile, off, rec)) continue;
          if (!keyOk) continue;
          const int loaded = KQPF_LoadMeshPoiBuf(rec);
          // Keeping a mesh can fail even after a good load; the search then runs on the loader's
          // buffers through AroundLoaded.
          km = loaded > 0 ? KeepLoaded(area, off, rec) : nullptr;
          n = km != nullptr
                  ? AroundKept(*km, k, typeWord, admin, c.lAroundRange, c.lLon, c.lLat, cb)
                  : AroundLoaded<SysLib>(loaded, k, typeWord, admin, c.lAroundRange, c.lLon, c.lLat,
                                         cb, KQPF_GetMeshPoiByOff);
        }
      } else {
        POIMESHINFO rec[2];
        if (!ReadMeshRecords(p.fpPdtFile, entries[e].ulRecOff, rec)) continue;
        n = mesh(rec, typeWord, admin, c.lAroundRange, c.lRoadId, c.lLon, c.lLat, c.szKeyWord, cb);
      }
      if (n > 0) total += n;
    }
    // Tested after all areas of a mesh, so the total may pass the limit. Meshes come nearest
    // first, so stopping leaves out the farther ones.
    if (total > KQPF_MAX_POI || Stopped(p.iStopFlag)) break;
  }
  // The mesh searches set lCurAdmin although they loaded one mesh and not the whole area. Zero
  // keeps a later search from taking that area as loaded.
  p.lCurAdmin = 0;
  return total;
}

}  // namespace
}  // namespace kqnav::poi

using namespace kqnav::poi;

int KQPF_GetAroundOffset(int32_t lon, int32_t lat, int32_t level, int32_t* out) {
  // The candidate list is borrowed for sorting the meshes, so any candidates still in it are lost.
  POICANDIDATE* work = g_stPoiParams.pstCandList;
  if (out == nullptr || work == nullptr) return 0;
  const int64_t l = level < 1 ? 1 : (level > 5 ? 5 : level);
  auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  // Measured from the north-west corner of the grid, x to the east and y to the south.
  const int64_t x = int64_t{lon} - pfmt::kGridWest, y = pfmt::kGridNorth - int64_t{lat};
  // Columns count from 1 and rows from 0. The clamps cut the block at the grid's edge, so a point
  // near or beyond it gets the meshes along that edge.
  const int64_t c0 = clamp((x - 62501) / pfmt::kMeshWidth - l + 2, 1, pfmt::kGridSide);
  const int64_t c1 = clamp((x + 62501) / pfmt::kMeshWidth + l, 1, pfmt::kGridSide);
  const int64_t r0 = clamp((y - 41667) / pfmt::kMeshHeight - l + 1, 0, pfmt::kGridSide - 1);
  const int64_t r1 = clamp((y + 41667) / pfmt::kMeshHeight + l - 1, 0, pfmt::kGridSide - 1);
  int n = 0;
  for (int64_t r = r0; r <= r1; ++r) {
    for (int64_t col = c0; col <= c1 && n < KQPF_MAX_CAND; ++col) {
      const int64_t cx = pfmt::kGridWest + (col - 1) * pfmt::kMeshWidth + 62501;
      const int64_t cy = pfmt::kGridNorth - r * pfmt::kMeshHeight - 41667;
      // Nearness is the sum of the east-west and north-south distances to the mesh centre, which
      // is enough for an order and needs no root.
      const int64_t key = (cx > lon ? cx - lon : lon - cx) + (cy > lat ? cy - lat : lat - cy);
      // The third field carries the mesh number through the sort: row 2, column 5 gives 2 * 576 +
      // 5 = 1157.
      work[n] = POICANDIDATE{static_cast<int32_t>(key), n,
                             static_cast<int32_t>(r * pfmt::kGridSide + col)};
      ++n;
    }
  }
  if (n > 1) QSORT_PINDEX_UP(work, 0, n - 1);
  if (n > kMaxMeshes) n = kMaxMeshes;
  for (int i = 0; i < n; ++i) out[i] = work[i].lThird;
  return n;
}
// Both libraries share one grid, and this too borrows the system library's candidate list, so it
// returns 0 when that list is not allocated.
int PUSER_GetAroundOffset(int32_t lon, int32_t lat, int32_t level, int32_t* out) {
  return KQPF_GetAroundOffset(lon, lat, level, out);
}

int KQPF_GetMeshIdxOff(int32_t mesh, POIMESHIDX* out) { return MeshIdx(g_stPoiParams, mesh, out); }
int PUSER_GetMeshIdxOff(int32_t mesh, POIMESHIDX* out) {
  return MeshIdx(g_stUserParams, mesh, out);
}

int KQPF_SearchMeshPOI(const POIMESHINFO* rec, int32_t typeWord, int32_t admin, int32_t radius,
                       int32_t roadId, int32_t lon, int32_t lat, const char* key,
                       PoiSearchCallbackFn cb) {
  return AroundMesh<SysLib>(rec, typeWord, admin, radius, roadId, lon, lat, key, cb,
                            KQPF_LoadMeshPoiBuf, KQPF_GetMeshPoiByOff);
}
int PUSER_SearchMeshPOI(const POIMESHINFO* rec, int32_t typeWord, int32_t admin, int32_t radius,
                        int32_t roadId, int32_t lon, int32_t lat, const char* key,
                        PoiSearchCallbackFn cb) {
  return AroundMesh<UserLib>(rec, typeWord, admin, radius, roadId, lon, lat, key, cb,
                             PUSER_LoadMeshPoiBuf, PUSER_GetMeshPoiByOff);
}

int KQPF_SearchAround(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return Around<SysLib>(c, cb, KQPF_GetMeshIdxOff, KQPF_CheckAdminCode, KQPF_SearchMeshPOI);
}
int PUSER_SearchAround(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return Around<UserLib>(c, cb, PUSER_GetMeshIdxOff, PUSER_CheckAdminCode, PUSER_SearchMeshPOI);
}

int KQPF_SearchCityPOI(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  // The remembered keyword and its hits hold for one search type and class, so a change of either
  // drops them before a city search can build on them.
  if (c.nSearchType != p.siPrevSearchType || c.nClassType != p.siPrevClass) ClearCache(p);
  if (DispatchCross(c.nClassType)) {
    // Crossings are read from the road block.
    if (!DispatchCross(p.siPrevClass) || p.pDataBuf == nullptr) p.lCurAdmin = 0;
    switch (c.nSearchType) {
      case 0:
        return KQPF_CRSearchKeyWord(c, cb);
      case 2:
        return KQPF_CRSearchSpell(c, cb);
      case 4:
        return KQPF_CRSearchAround(c, cb);
      default:
        return KQPF_SearchCrossRoad(c, cb);
    }
  }
  // After a crossing search the loaded data is the road block, so the current area is forgotten to
  // force a reload of its places.
  if (DispatchCross(p.siPrevClass)) p.lCurAdmin = 0;
  const bool small = g_kqNEGlobal.cMemMode == 1;
  static const SearchFnPtr whole[] = {KQPF_SearchKeyWord, KQPF_SearchSubClass, KQPF_SearchSpell,
                                      KQPF_SearchTelno,   KQPF_SearchAround,   KQPF_SearchStreetPt,
                                      KQPF_SearchAddress};
  // Both tables are indexed by search type and must keep the same order. Type 4 has the same
  // function in each, since the around search works mesh by mesh in either mode.
  static const SearchFnPtr mesh[] = {
      KQPF_MIN_SearchKeyWord, KQPF_MIN_SearchSubClass, KQPF_MIN_SearchSpell,  KQPF_MIN_SearchTelno,
      KQPF_SearchAround,      KQPF_MIN_SearchStreetPt, KQPF_MIN_SearchAddress};
  if (c.nSearchType < 0 || c.nSearchType > 6) return 0;
  return (small ? mesh : whole)[c.nSearchType](c, cb);
}

int PUSER_SearchCityPOI(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  USERPARAMS& p = g_stUserParams;
  if (c.nSearchType != p.siPrevSearchType || c.nClassType != p.siPrevClass) ClearCache(p);
  if (DispatchCross(c.nClassType)) return 0;
  if (DispatchCross(p.siPrevClass) || p.pDataBuf == nullptr) p.lCurAdmin = 0;
  // The user library has no street-point search; the empty slot at 5 keeps type 6 in its place and
  // is tested before the call.
  static const SearchFnPtr user[] = {PUSER_SearchKeyWord, PUSER_SearchSubClass, PUSER_SearchSpell,
                                     PUSER_SearchTelno,   PUSER_SearchAround,   nullptr,
                                     PUSER_SearchAddress};
  if (c.nSearchType < 0 || c.nSearchType > 6 || user[c.nSearchType] == nullptr) return 0;
  return user[c.nSearchType](c, cb);
}

int KQPF_SearchPOI(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  // Lives until the function returns, so it spans all the city searches and the callbacks made
  // from them.
  const kqnav::poi::MappedScope mapped;
  if (c.lAdminCode < 0) {
    // A negative code sets the error if the library is open; with a closed library the result is a
    // plain 0. PUSER_SearchPOI returns 0 in both cases and sets no error.
    if (p.iLibState > 0) kqnav::SetError(kqnav::kErrPoiBadArgument);
    return 0;
  }
  if (p.iLibState <= 0) return 0;
  return SearchAreas(p, c, cb, KQPF_SearchCityPOI, KQPF_CheckAdminCode);
}

int PUSER_SearchPOI(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  USERPARAMS& p = g_stUserParams;
  if (c.lAdminCode < 0 || p.iLibState <= 0) return 0;
  return SearchAreas(p, c, cb, PUSER_SearchCityPOI, PUSER_CheckAdminCode);
}
