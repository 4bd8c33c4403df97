// Record builders: scored candidates of the loaded area, mesh or crossing table become POI records
// in the system library's result list, with position, class, address, telephone and town.
// Candidates naming no place, places in no mesh record and offsets outside the file are skipped.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry.h"
#include "le_codec.h"
#include "poi_collect.h"
#include "poi_decode.h"
#include "poi_file_format.h"
#include "poi_index_words.h"
#include "poi_io.h"
#include "poi_kept.h"
#include "sys_param.h"

namespace fmt = kqnav::poifmt;
using kqnav::poi::ReadAt;

namespace kqnav::poi {
namespace {
uint64_t m_indexWordsChanges = 1;
IndexWordPrefix m_areaPrefix;
}  // namespace

IndexWordPrefix& AreaIndexWordPrefix() { return m_areaPrefix; }

void IndexWordsChanged() {
  ++m_indexWordsChanges;
  m_areaPrefix.Drop();
}

bool IndexWordPrefix::For(const uint16_t* w, int64_t count) {
  if (w == nullptr || count <= 0) return false;
  if (built_ == m_indexWordsChanges && w == w_ && count == count_) return true;
  table_.assign(static_cast<std::size_t>(count / kStep + 1), Entry{0, 0, 0});
  base_.clear();
  recent_.assign(kRecent, Recent{-1, {}});
  IndexWordSums run;
  for (int64_t j = 1; j <= count / kStep; ++j) {
    const IndexWordSums more = SumIndexWords(w, (j - 1) * kStep, j * kStep);
    run.name += more.name;
    run.addr += more.addr;
    run.tels += more.tels;
    table_[static_cast<std::size_t>(j)] =
        Entry{static_cast<uint32_t>(run.name), static_cast<uint32_t>(run.addr),
              static_cast<uint32_t>(run.tels)};
  }
  w_ = w;
  count_ = count;
  built_ = m_indexWordsChanges;
  return true;
}

void IndexWordPrefix::Drop() {
  std::vector<Entry>().swap(table_);
  std::vector<MeshBase>().swap(base_);
  std::vector<Recent>().swap(recent_);
  w_ = nullptr;
  count_ = 0;
  built_ = 0;
}

}  // namespace kqnav::poi

namespace {

constexpr int kNameCap = 60;  // characters of szName / szAddr, terminator included
constexpr int kTownCap = 32;
constexpr uint16_t kDash = 0xADA3;  // GBK A3 AD

bool English() { return g_kqNEGlobal.cLanguage == 1; }

// Units in GBK (as u16) or English form into a text field of `bytes`; the decoded count.
int DecodeInto(const kqnav::poi::Dict& d, const uint16_t* units, int count, char* field, int bytes,
               int englishCap) {
  if (English()) {
    return kqnav::poi::DecodeEnglish(d, units, count, reinterpret_cast<unsigned char*>(field),
                                     englishCap < bytes ? englishCap : bytes);
  }
  uint16_t chars[64];
  const int room = bytes / 2 < 64 ? bytes / 2 : 64;
  const int n = kqnav::poi::DecodeChars(d, units, count, chars, room);
  std::memcpy(field, chars, 2u * static_cast<size_t>(n));
  return n;
}

// Name of area record `i` of the library into the town field.
template <class P>
void Town(const P& p, int i, POI& r) {
  if (p.pstAreaList == nullptr || i < 0 || i >= p.siAreaNum) return;
  const POIAREAINFO& a = p.pstAreaList[i];
  uint16_t u[32];
  const int len = (a.ucNameLen > 64 ? 64 : a.ucNameLen) / 2;
  std::memcpy(u, a.aucName, 2u * static_cast<size_t>(len));
  DecodeInto(kqnav::poi::DictOf(p), u, len, r.szTown, sizeof r.szTown, kTownCap);
}

// City code, town area and district code for district number d of the current city.
template <class P>
void SetArea(const P& p, int d, POI& r) {
  r.lAdminCode = p.lCurAdmin / 100 * 100;
  if (p.pstAreaList == nullptr || p.siCurProv < 0 || p.siCurProv >= p.siAreaNum) return;
  int town = p.pstAreaList[p.siCurProv].iFirstChild + p.siCurCity;
  if (town < 0 || town >= p.siAreaNum) return;
  if (d != 0 && d <= p.pstAreaList[town].ucChildNum) {
    const int child = p.pstAreaList[town].iFirstChild + d - 1;
    if (child >= 0 && child < p.siAreaNum) {
      r.lAdminCode += p.pstAreaList[child].ucCode;
      town = child;
    }
  }
  Town(p, town, r);
}

struct Options {
  bool mesh;  // candidates of the loaded mesh
  bool user;  // user library: class bit 15, no duplicate removal
};

// Whether a record repeats the record kept before it: same score, same name, positions within 30.
// Positions come from the library and may lie anywhere in 32 bits: their distance is taken in 64.
bool Repeats(const POI& r, const POI& kept) {
  return r.lDistance == kept.lDistance && std::llabs(int64_t{r.lLon} - kept.lLon) <= 30 &&
         std::llabs(int64_t{r.lLat} - kept.lLat) <= 30 &&
         std::memcmp(r.szName, kept.szName, 120) == 0;
}

// Whether candidates 0..n-1 name strictly ascending places, so that sorting them changes nothing.
bool AscendingPlaces(const POICANDIDATE* cand, int n) {
  for (int l = 1; l < n; ++l)
    if (cand[l - 1].lKey >= cand[l].lKey) return false;
  return true;
}

// Index of the mesh holding place k, from cursor j forward; -1 when none.
int MeshOfPlace(const POIMESHINFO* list, int count, int* j, int64_t k) {
  while (*j < count) {
    const int32_t* w = list[*j].alWord;
    if (w[fmt::kMwCount] > 0 && w[fmt::kMwFirst] >= 0 && w[fmt::kMwFirst] <= k &&
        k < int64_t{w[fmt::kMwFirst]} + w[fmt::kMwCount]) {
      return *j;
    }
    ++*j;
  }
  return -1;
}

template <class P>
int Build(P& p, int n, Options o) {
  POIPARAMS& s = g_stPoiParams;
  if (p.iLibState <= 0 || p.fpPdtFile == nullptr || n <= 0 || s.pstCandList == nullptr ||
      s.pstPoiList == nullptr || p.pusIndex == nullptr || p.pstMeshList == nullptr) {
    return 0;
  }
  const int c = s.iPoiNum < 0 ? 0 : s.iPoiNum;
  if (c >= KQPF_MAX_POI) return 1;
  if (n + c > KQPF_MAX_POI) n = KQPF_MAX_POI - c;
  if (n > KQPF_MAX_CAND) n = KQPF_MAX_CAND;
  const POIAREAHEAD& a = p.stAreaHead;
  const kqnav::poi::Dict d = kqnav::poi::DictOf(p);
  // Places addressable in the loaded index words.
  const int64_t places = o.mesh ? p.pstMeshList[0].alWord[fmt::kMwCount] : a.iPoiCount;
  const int64_t indexed = places < p.iIndexCap ? places : p.iIndexCap;
  POICANDIDATE* cand = s.pstCandList;
  // The town and code of each district met, worked out once per batch.
  struct Area {
    bool done = false;
    int32_t code = 0;
    char town[sizeof(POI{}.szTown)] = {};
  };
  Area areas[32];
  // The candidates' index words, names and location records lie scattered over the mapped file:
  // asking for them all before the first is used lets their misses overlap.
  std::size_t mappedSize = 0;
  const unsigned char* mapped = kqnav::poi::MappedBytes(p.fpPdtFile, &mappedSize);
  // Reads of the place file: copies from the mapping when there is one.
  const auto readAt = [&](uint64_t off, void* out, std::size_t bytes) {
    if (mapped == nullptr) return ReadAt(p.fpPdtFile, off, out, bytes);
    if (off > mappedSize || bytes > mappedSize - off) return false;
    std::memcpy(out, mapped + off, bytes);
    return true;
  };
  if (const unsigned char* map = mapped) {
    const bool namesInFile = !o.mesh && !o.user && p.pDataBuf == nullptr;
    const uint64_t locs = uint64_t{a.ulIndexOff} + 2ull * static_cast<uint32_t>(a.iPoiCount);
    for (int l = 0; l < n; ++l) {
      const POICANDIDATE& e = cand[l];
      if (e.lPoiNo < 0 || e.lPoiNo >= indexed || e.lThird < 0) continue;
      __builtin_prefetch(p.pusIndex + e.lPoiNo);
      const uint64_t name = uint64_t{a.ulNameOff} + static_cast<uint32_t>(e.lThird);
      if (namesInFile && name < mappedSize) __builtin_prefetch(map + name);
      const uint64_t loc = locs + 8ull * static_cast<uint64_t>(e.lPoiNo);
      if (!o.mesh && loc < mappedSize) __builtin_prefetch(map + loc);
    }
  }
  int m = c, kept = 0;
  for (int l = 0; l < n; ++l) {
    const POICANDIDATE e = cand[l];
    if (e.lPoiNo < 0 || e.lPoiNo >= indexed || e.lThird < 0) continue;
    const uint16_t w = p.pusIndex[e.lPoiNo];
    const int len = w & fmt::kIwNameMask;
    POI& r = s.pstPoiList[m];
    std::memset(&r, 0, sizeof r);
    Area& area = areas[(w >> fmt::kIwDistrictShift) & 0x1F];
    if (!area.done) {
      POI t{};
      SetArea(p, (w >> fmt::kIwDistrictShift) & 0x1F, t);
      area.done = true;
      area.code = t.lAdminCode;
      std::memcpy(area.town, t.szTown, sizeof area.town);
    }
    r.lAdminCode = area.code;
    std::memcpy(r.szTown, area.town, sizeof r.szTown);
    uint16_t units[32];
    bool have = false;
    if (p.pDataBuf != nullptr && int64_t{e.lThird} + 2 * len <= p.iDataBufSize) {
      std::memcpy(units, p.pDataBuf + e.lThird, 2u * static_cast<size_t>(len));
      have = true;
    } else if (!o.mesh && !o.user && p.pDataBuf == nullptr) {
      have = readAt(uint64_t{a.ulNameOff} + static_cast<uint32_t>(e.lThird), units, 2u * len);
    }
    if (!have) continue;
    const int got = DecodeInto(d, units, len, r.szName, sizeof r.szName, kNameCap);
    const bool once = English() && p.pDataBuf != nullptr && !o.mesh && !o.user;
    r.lDistance = e.lKey - (once ? got : 2 * got);
    cand[kept++] = POICANDIDATE{e.lPoiNo, m, e.lThird};
    ++m;
  }
  n = kept;
  if (!AscendingPlaces(cand, n)) QSORT_PINDEX_UP(cand, 0, n - 1);
  bool drop[KQPF_MAX_POI] = {};
  const int meshCount = o.mesh ? 1 : (a.siMeshNum < p.iMeshCap ? a.siMeshNum : p.iMeshCap);
  int j = 0;
  // Address and telephone counts of the mesh's places before k: from the area's table where the
  // system library's whole area is loaded, else carried on from candidate to candidate (they
  // ascend).
  kqnav::poi::MeshIndexWordSums sums;
  kqnav::poi::IndexWordPrefix& prefix = kqnav::poi::AreaIndexWordPrefix();
  const bool table = !o.mesh && !o.user && prefix.For(p.pusIndex, indexed);
  // Where each record's address and telephone lie (-1: none), worked out for the whole batch
  // first so that, in a mapped file, they are asked for before any is read.
  int64_t addrAt[KQPF_MAX_POI], telAt[KQPF_MAX_POI];
  for (int l = 0; l < n; ++l) {
    const int32_t k = cand[l].lKey;
    POI& r = s.pstPoiList[cand[l].lPoiNo];
    addrAt[l] = telAt[l] = -1;
    const int mi = o.mesh ? 0 : MeshOfPlace(p.pstMeshList, meshCount, &j, k);
    if (mi < 0) {
      drop[cand[l].lPoiNo] = true;
      continue;
    }
    cand[l].lThird = mi;
    const int32_t* mw = p.pstMeshList[mi].alWord;
    const int64_t first = o.mesh ? 0 : mw[fmt::kMwFirst];
    const int64_t global = o.mesh ? int64_t{mw[fmt::kMwFirst]} + k : k;
    unsigned char loc[fmt::kLocSize];
    if (readAt(uint64_t{a.ulIndexOff} + 2ull * a.iPoiCount + 8ull * global, loc, sizeof loc)) {
      r.nRoadNo = static_cast<int16_t>(kqnav::DecodeU16(loc));
      r.nPOIType = static_cast<int16_t>(kqnav::DecodeU16(loc + 2) | (o.user ? 0x8000 : 0));
      PUB_XYToWor(mw[fmt::kMwLon], mw[fmt::kMwLat], &r.lLon, &r.lLat, kqnav::DecodeI16(loc + 4),
                  kqnav::DecodeI16(loc + 6), 0);
    }
    const uint16_t w = p.pusIndex[k];
    if ((w & (0x1F << fmt::kIwAddrShift | fmt::kIwTelBit)) == 0) continue;
    const kqnav::poi::IndexWordSums before = table && first <= k && k <= indexed
                                                 ? prefix.InMesh(mi, first, k)
                                                 : sums.Before(p.pusIndex, mi, first, k);
    if (((w >> fmt::kIwAddrShift) & 0x1F) != 0 && mw[fmt::kMwAddrOff] >= 0)
      addrAt[l] = int64_t{mw[fmt::kMwAddrOff]} + 2 * before.addr;
    if ((w & fmt::kIwTelBit) != 0 && mw[fmt::kMwTelOff] >= 0)
      telAt[l] = int64_t{mw[fmt::kMwTelOff]} + 4 * before.tels;
    if (mappedSize != 0) {
      if (addrAt[l] >= 0 && static_cast<uint64_t>(addrAt[l]) < mappedSize)
        __builtin_prefetch(mapped + addrAt[l]);
      if (telAt[l] >= 0 && static_cast<uint64_t>(telAt[l]) < mappedSize)
        __builtin_prefetch(mapped + telAt[l]);
    }
  }
  for (int l = 0; l < n; ++l) {
    if (addrAt[l] < 0 && telAt[l] < 0) continue;
    POI& r = s.pstPoiList[cand[l].lPoiNo];
    const uint16_t w = p.pusIndex[cand[l].lKey];
    const int alen = (w >> fmt::kIwAddrShift) & 0x1F;
    uint16_t units[32];
    if (addrAt[l] >= 0 && readAt(static_cast<uint64_t>(addrAt[l]), units, 2u * alen)) {
      DecodeInto(d, units, alen, r.szAddr, sizeof r.szAddr, kNameCap);
    }
    unsigned char tel[4];
    if (telAt[l] >= 0 && readAt(static_cast<uint64_t>(telAt[l]), tel, sizeof tel))
      std::snprintf(r.szTel, sizeof r.szTel, "%u", static_cast<unsigned>(kqnav::DecodeU32(tel)));
  }
  // Dropped slots go, and so does a record that repeats the record last kept (same score, name
  // and position within 30). Comparing with the last kept record, not with a dropped neighbour,
  // keeps a run of close same-named places from swallowing places far from every record kept.
  int out = c;
  for (int l = c; l < m; ++l) {
    const POI& cur = s.pstPoiList[l];
    if (drop[l] || (!o.user && out > c && Repeats(cur, s.pstPoiList[out - 1]))) continue;
    if (out != l) s.pstPoiList[out] = cur;
    ++out;
  }
  s.iPoiNum = out;
  return 1;
}

}  // namespace

namespace kqnav::poi {

int BuildKeptMesh(const KeptMesh& km, int n) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState <= 0 || p.fpPdtFile == nullptr || n <= 0 || p.pstCandList == nullptr ||
      p.pstPoiList == nullptr || p.pusIndex == nullptr || p.pstMeshList == nullptr) {
    return 0;
  }
  const int c = p.iPoiNum < 0 ? 0 : p.iPoiNum;
  if (c >= KQPF_MAX_POI) return 1;
  if (n + c > KQPF_MAX_POI) n = KQPF_MAX_POI - c;
  if (n > KQPF_MAX_CAND) n = KQPF_MAX_CAND;
  const kqnav::poi::Dict d = kqnav::poi::DictOf(p);
  const int64_t indexed = km.count < p.iIndexCap ? km.count : p.iIndexCap;
  // The town and code of each district met, worked out once.
  struct Area {
    bool done = false;
    int32_t code = 0;
    char town[sizeof(POI{}.szTown)] = {};
  };
  Area areas[32];
  POICANDIDATE* cand = p.pstCandList;
  int m = c, kept = 0;
  for (int l = 0; l < n; ++l) {
    const POICANDIDATE e = cand[l];
    if (e.lPoiNo < 0 || e.lPoiNo >= indexed || e.lThird < 0) continue;
    const KeptPlace& pl = km.places[static_cast<std::size_t>(e.lPoiNo)];
    const int len = pl.word & fmt::kIwNameMask;
    POI& r = p.pstPoiList[m];
    std::memset(&r, 0, sizeof r);
    Area& a = areas[(pl.word >> fmt::kIwDistrictShift) & 0x1F];
    if (!a.done) {
      POI t{};
      SetArea(p, (pl.word >> fmt::kIwDistrictShift) & 0x1F, t);
      a.done = true;
      a.code = t.lAdminCode;
      std::memcpy(a.town, t.szTown, sizeof a.town);
    }
    r.lAdminCode = a.code;
    std::memcpy(r.szTown, a.town, sizeof r.szTown);
    if (int64_t{e.lThird} + 2 * len > static_cast<int64_t>(km.names.size())) continue;
    uint16_t units[32];
    std::memcpy(units, km.names.data() + e.lThird, 2u * static_cast<size_t>(len));
    const int got = DecodeInto(d, units, len, r.szName, sizeof r.szName, kNameCap);
    r.lDistance = e.lKey - 2 * got;
    cand[kept++] = POICANDIDATE{e.lPoiNo, m, e.lThird};
    ++m;
  }
  n = kept;
  if (n > 1) QSORT_PINDEX_UP(cand, 0, n - 1);
  const int32_t* mw = km.rec[0].alWord;
  for (int l = 0; l < n; ++l) {
    const KeptPlace& pl = km.places[static_cast<std::size_t>(cand[l].lKey)];
    POI& r = p.pstPoiList[cand[l].lPoiNo];
    cand[l].lThird = 0;
    r.nRoadNo = static_cast<int16_t>(pl.roadNo);
    r.nPOIType = static_cast<int16_t>(pl.code);
    PUB_XYToWor(mw[fmt::kMwLon], mw[fmt::kMwLat], &r.lLon, &r.lLat, pl.x, pl.y, 0);
    const int alen = (pl.word >> fmt::kIwAddrShift) & 0x1F;
    if (alen != 0 && pl.addrAt >= 0)
      DecodeInto(d, km.addr.data() + pl.addrAt, alen, r.szAddr, sizeof r.szAddr, kNameCap);
    if ((pl.word & fmt::kIwTelBit) != 0)
      std::snprintf(r.szTel, sizeof r.szTel, "%u", static_cast<unsigned>(pl.tel));
  }
  // A record that repeats the record last kept goes (same score, name and position within 30).
  int out = c;
  for (int l = c; l < m; ++l) {
    const POI& cur = p.pstPoiList[l];
    if (out > c && Repeats(cur, p.pstPoiList[out - 1])) continue;
    if (out != l) p.pstPoiList[out] = cur;
    ++out;
  }
  p.iPoiNum = out;
  return 1;
}

}  // namespace kqnav::poi

int KQPF_GetPoiByOffset(int n) { return Build(g_stPoiParams, n, Options{false, false}); }
int KQPF_GetMeshPoiByOff(int n) { return Build(g_stPoiParams, n, Options{true, false}); }
int PUSER_GetPoiByOffset(int n) { return Build(g_stUserParams, n, Options{false, true}); }
int PUSER_GetMeshPoiByOff(int n) { return Build(g_stUserParams, n, Options{true, true}); }

int KQPF_GetCrossPoiByOff(int n) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState <= 0 || n <= 0 || p.fpPdtFile == nullptr || p.pstCandList == nullptr ||
      p.pstPoiList == nullptr) {
    return 0;
  }
  p.iPoiNum = 0;
  if (n > KQPF_MAX_POI) n = KQPF_MAX_POI;
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t x = p.pstCandList[i].lPoiNo;
    if (x < 0 || x >= p.iCrossNum || p.pDataBuf == nullptr ||
        int64_t{p.iCrossOff} + fmt::kCrossSize * (int64_t{x} + 1) > p.iDataBufSize) {
      continue;
    }
    const unsigned char* rec = p.pDataBuf + p.iCrossOff + fmt::kCrossSize * x;
    const int16_t crossing = kqnav::DecodeI16(rec), filed = kqnav::DecodeI16(rec + 2);
    POI& r = p.pstPoiList[m++];
    std::memset(&r, 0, sizeof r);
    r.lLon = kqnav::DecodeI32(rec + 4);
    r.lLat = kqnav::DecodeI32(rec + 8);
    r.nRoadNo = crossing;
    r.nPOIType = 800;
    const int d = crossing > 0 && crossing <= p.iRoadNum
                      ? (p.pusIndex[crossing - 1] >> fmt::kIwDistrictShift) & 0x1F
                      : 0;
    SetArea(p, d, r);
    if (English()) {
      unsigned char* t = reinterpret_cast<unsigned char*>(r.szName);
      const int e = KQPF_GetRoadEnglishByIdx(filed, r.szName, kNameCap);
      int added = 0;
      if (e + 2 <= 63) {
        std::memcpy(t + e, &kDash, 2);
        added = KQPF_GetRoadEnglishByIdx(crossing, r.szName + e + 2, 62 - (e + 2) + 1);
      }
      r.lDistance = 64 - (e + 2 + added);
    } else {
      // Whole characters within szName, its terminator included.
      constexpr int kRoom = sizeof r.szName / 2 - 1;
      uint16_t chars[kRoom + 1] = {};
      const int e = KQPF_GetRoadTxtByIdx(filed, chars, kRoom + 1);
      int added = 0;
      if (e + 1 <= kRoom) {
        chars[e] = kDash;
        added = KQPF_GetRoadTxtByIdx(crossing, chars + e + 1, kRoom - e);
      }
      std::memcpy(r.szName, chars, 2u * static_cast<size_t>(e + (e + 1 <= kRoom ? 1 + added : 0)));
      r.lDistance = 64 - (e + 1 + added);
    }
  }
  p.iPoiNum = m;
  return 1;
}
