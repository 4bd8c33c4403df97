// Area buffers of the POI libraries: loading one city (whole area, road block, area head only)
// or one mesh, the admin-code check that decides when to load, and the memory estimates.
// Sizes and offsets read from a place file are checked before any buffer is sized or filled;
// an area that fails the checks is refused alone and the library stays ready.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "le_codec.h"
#include "mesh_cache.h"
#include "poi_errors.h"
#include "poi_file_format.h"
#include "poi_index_words.h"
#include "poi_io.h"
#include "poi_params.h"
#include "pub_error.h"
#include "sys_param.h"

namespace fmt = kqnav::poifmt;
using kqnav::poi::DataMode;
using kqnav::poi::ReadAt;

namespace {

// The pointer must become null, because the allocators take a null buffer as the sign that they
// have to allocate.
template <class T>
void FreeBuf(T*& p) {
  std::free(p);
  p = nullptr;
}

// Reports a bad size, offset or read. Callers that return int pass the false on as 0.
bool Refuse() {
  kqnav::SetError(kqnav::kErrPoiBadSeek);
  return false;
}

// The current city's directory entry (ulPoiBlockOff, ulRoadBlockOff), found by data mode.
template <class P>
bool FindDirEntry(P& p) {
  // Cleared first, so a failed lookup leaves no offsets of the previous city.
  p.ulPoiBlockOff = p.ulRoadBlockOff = 0;
  if (p.siCurProv < 0 || p.siCurCity < 0) return false;
  const uint8_t mode = DataMode(p.stIdxHead);
  uint64_t at = fmt::kDirStart;
  // Mode 3 has its single entry right at kDirStart. Mode 2 has a city count there, followed by the
  // entries. Other modes have a table of 4-byte offsets, one per province from kDirStart + 1, each
  // leading to such a count: province index 2 is read at kDirStart + 9.
  if (mode != 3) {
    uint64_t countAt = fmt::kDirStart;
    if (mode != 2) {
      unsigned char r[4];
      if (!ReadAt(p.fpPdtFile, fmt::kDirStart + 1 + 4ull * p.siCurProv, r, 4)) return false;
      countAt = kqnav::DecodeU32(r);
      // An offset of 0 means the province has no city directory.
      if (countAt == 0) return false;
    }
    uint8_t cities = 0;
    // siCurCity counts from 0, so it must be below the count before an entry address is made from
    // it.
    if (!ReadAt(p.fpPdtFile, countAt, &cities, 1) || p.siCurCity >= cities) return false;
    at = countAt + 1 + static_cast<uint64_t>(fmt::kDirEntry) * p.siCurCity;
  }
  unsigned char e[fmt::kDirEntry];
  if (!ReadAt(p.fpPdtFile, at, e, sizeof e)) return false;
  p.ulPoiBlockOff = kqnav::DecodeU32(e);
  p.ulRoadBlockOff = kqnav::DecodeU32(e + 4);
  return true;
}

// The head is cleared before the read, so a failure leaves zero counts and not those of another
// area. Decoding field by field keeps the struct layout independent of the file layout.
template <class P>
bool ReadAreaHead(P& p, uint64_t off) {
  unsigned char h[fmt::kAreaHeadSize];
  std::memset(&p.stAreaHead, 0, sizeof p.stAreaHead);
  if (!ReadAt(p.fpPdtFile, off, h, sizeof h)) return false;
  POIAREAHEAD& a = p.stAreaHead;
  a.siMeshNum = kqnav::DecodeI16(h + fmt::kAhMeshNum);
  a.iPoiCount = kqnav::DecodeI32(h + fmt::kAhPoiCount);
  a.ulIndexOff = kqnav::DecodeU32(h + fmt::kAhIndexOff);
  a.ulNameOff = kqnav::DecodeU32(h + fmt::kAhNameOff);
  a.ulNameEnd = kqnav::DecodeU32(h + fmt::kAhNameEnd);
  a.ulTelOff = kqnav::DecodeU32(h + fmt::kAhTelOff);
  return true;
}

// Reads into a temporary buffer and then decodes, so `out` is untouched when the read fails. The
// caller must have room for n words.
bool ReadWords16(FILE* fp, uint64_t off, uint16_t* out, std::size_t n) {
  std::vector<unsigned char> b(2 * n);
  if (!ReadAt(fp, off, b.data(), b.size())) return false;
  for (std::size_t i = 0; i < n; ++i) out[i] = kqnav::DecodeU16(&b[2 * i]);
  return true;
}

// Works like ReadWords16, but for records of kMeshWords 4-byte words each. `out` must hold n
// records.
bool ReadMeshes(FILE* fp, uint64_t off, POIMESHINFO* out, std::size_t n) {
  std::vector<unsigned char> b(fmt::kMeshRecSize * n);
  if (!ReadAt(fp, off, b.data(), b.size())) return false;
  for (std::size_t i = 0; i < n; ++i) {
    for (int w = 0; w < fmt::kMeshWords; ++w)
      out[i].alWord[w] = kqnav::DecodeI32(&b[i * fmt::kMeshRecSize + 4 * w]);
  }
  return true;
}

// The mesh records and index words of an area follow its head; true when they and the name
// block lie inside the file.
template <class P>
bool AreaFits(const P& p) {
  const POIAREAHEAD& a = p.stAreaHead;
  const int64_t size = kqnav::poi::FileSize(p.fpPdtFile);
  // The sum is made in 64 bits, so large counts from the file can't wrap it. Each place takes one
  // 2-byte index word: 3 meshes and 100 places end 3 * kMeshRecSize + 200 bytes after the head.
  const int64_t tables = int64_t{p.ulPoiBlockOff} + fmt::kAreaHeadSize +
                         int64_t{fmt::kMeshRecSize} * a.siMeshNum + 2 * int64_t{a.iPoiCount};
  return a.siMeshNum >= 0 && a.iPoiCount >= 0 && tables <= size && a.ulNameOff <= a.ulNameEnd &&
         a.ulNameEnd <= size;
}

// Steps of the mesh load shared by both libraries, after the buffers are ready.
template <class P>
int LoadMesh(P& p, const POIMESHINFO* rec) {
  const int32_t* w = rec[0].alWord;
  const int32_t count = w[fmt::kMwCount], first = w[fmt::kMwFirst];
  // The count comes from the file and must fit pusIndex before anything is read into it. Both
  // callers have already turned away counts of 0 or less.
  if (p.iMeshCap < 1 || count > p.iIndexCap || first < 0) return Refuse();
  p.pstMeshList[0] = rec[0];
  // The mesh record carries the offset of its area head, so this load needs no directory lookup
  // and no current city.
  if (w[fmt::kMwHeadOff] < 0 || !ReadAreaHead(p, static_cast<uint32_t>(w[fmt::kMwHeadOff])))
    return Refuse();
  const POIAREAHEAD& a = p.stAreaHead;
  if (int64_t{first} + count > a.iPoiCount) return Refuse();
  kqnav::poi::IndexWordsChanged();
  if (!ReadWords16(p.fpPdtFile, a.ulIndexOff + 2ull * first, p.pusIndex,
                   static_cast<std::size_t>(count))) {
    return Refuse();
  }
  // The second record bounds the names only if it follows directly: with first 40 and count 10 its
  // own first must be 50. The name bytes are then the distance between the two name offsets.
  // Otherwise they run to the end of the area's name block.
  const int32_t next = rec[1].alWord[fmt::kMwFirst];
  int64_t m;
  if (int64_t{next} == int64_t{first} + count && next < a.iPoiCount && p.iMeshCap >= 2) {
    p.pstMeshList[1] = rec[1];
    m = int64_t{rec[1].alWord[fmt::kMwNameOff]} - w[fmt::kMwNameOff];
  } else {
    m = int64_t{a.ulNameEnd} - w[fmt::kMwNameOff];
  }
  const int64_t from = w[fmt::kMwNameOff];
  // Names that don't fit the buffer or fall outside these limits are not read, and the load still
  // succeeds. A name buffer of size 0 always ends up here without a read.
  if (m > 0 && m <= p.iDataBufSize && from >= a.ulNameOff &&
      from - a.ulNameOff + m <= p.iMaxDataSize) {
    if (!ReadAt(p.fpPdtFile, static_cast<uint64_t>(from), p.pDataBuf, static_cast<std::size_t>(m)))
      return Refuse();
  }
  return 1;
}

// Area lookup of an admin code: level 10000 (province) or 100 (city or district), 0 invalid.
template <class P>
int LookUp(const P& p, int32_t code, int* prov, int* city, int* district) {
  // For 440305 this gives 44, then 4403 - 4400 = 3, then 440305 - 440300 = 5.
  const uint8_t pc = static_cast<uint8_t>(code / 10000);
  const uint8_t cc = static_cast<uint8_t>(code / 100 - 100 * (code / 10000));
  const uint8_t dc = static_cast<uint8_t>(code - 100 * (code / 100));
  *prov = kqnav::poi::FindProvince(p, pc);
  *city = *district = 0;
  if (*prov < 0) return 0;
  if (cc == 0) return 10000;
  const int ci = kqnav::poi::FindCity(p, *prov, cc);
  if (ci < 0) return 0;
  *city = ci - p.pstAreaList[*prov].iFirstChild;
  if (dc == 0) return 100;
  // The district is stored from 1, so that 0 can mean the whole city. The city index is stored
  // from 0, relative to the first child of its province.
  const int di = kqnav::poi::FindCity(p, ci, dc);
  if (di < 0) return 0;
  *district = di - p.pstAreaList[ci].iFirstChild + 1;
  // A district reports the city level, because data is loaded by city.
  return 100;
}

// The remembered key and its hit count hold only for the area they were searched in, so CheckAdmin
// drops them whenever the code changes.
template <class P>
void ClearKeyCache(P& p) {
  p.iPrevKeyLen = 0;
  p.iPrevKeyHits = 0;
  std::memset(p.szPrevKey, 0, sizeof p.szPrevKey);
}

// Index 0 is also a valid province and city, so these zeros alone don't say that nothing is
// current; lCurAdmin being 0 does.
template <class P>
void ClearCurrent(P& p) {
  p.iCurDistrict = 0;
  p.siCurCity = 0;
  p.siCurProv = 0;
}

// CheckAdmin calls this even when the code is unchanged, so a change of language takes effect at
// the next check.
template <class P>
void PointCurChars(P& p) {
  p.pusCurChars = g_kqNEGlobal.cLanguage == 2 ? p.pusTradChars : p.pusSimpChars;
}

// Makes an admin code current: looks it up, and for a new city reopens the data files of a
// per-province or per-city library (`reopen`), loads the city (`load`, given the reopen result)
// and, for a new province, lets `province` free the area buffers. 0 for an unknown code, else
// 10000 (province), 100 (city loaded) or the level of the code.
template <class P, class Reopen, class Load, class Province>
int CheckAdmin(P& p, int32_t code, Reopen reopen, Load load, Province province) {
  if (static_cast<uint8_t>(code / 10000) == 0 || p.iLibState < 1 || p.pstAreaList == nullptr)
    return 0;
  // This stays the result when the code is already current, whatever its level.
  int result = 10000;
  if (code != p.lCurAdmin) {
    ClearKeyCache(p);
    int prov, city, district;
    const int level = LookUp(p, code, &prov, &city, &district);
    if (level == 0) {
      ClearCurrent(p);
      p.lCurAdmin = 0;
      result = 0;
    } else {
      // The indices have to be set before the load, since FindDirEntry uses them to find the
      // city's blocks.
      p.iCurDistrict = district;
      p.siCurCity = static_cast<int16_t>(city);
      p.siCurProv = static_cast<int16_t>(prov);
      result = level;
      // Dropping the last two digits compares cities: going from 440305 to 440306 stays in 4403
      // and loads nothing. lCurAdmin still holds the old code during the load, because the loaders
      // compare against it and return 0 for a city that is already current.
      if (level == 100 && code / 100 != p.lCurAdmin / 100) {
        p.siPrevClass = 0;
        const uint8_t mode = DataMode(p.stIdxHead);
        // In these modes the data file depends on the area, so it is reopened before the load
        // reads from it.
        if (mode == 2 || mode == 3) result = reopen(code);
        result = load(code, result);
        if (result <= 0) {
          ClearCurrent(p);
          // Storing 0 as the current code makes the next check of this city try the load again.
          code = 0;
        } else {
          // Loaders return 1 or 2 depending on whether the names are in memory; callers of the
          // check see 100 for both.
          result = 100;
        }
      }
      // Must run before lCurAdmin is set, because freeing the system buffers resets it to 0.
      if (level == 10000 && code / 100 != p.lCurAdmin / 100) province();
      p.lCurAdmin = code;
    }
  }
  PointCurChars(p);
  return result;
}

}  // namespace

// ---- system library ----

int KQPF_AreaMemMalloc(void) {
  POIPARAMS& p = g_stPoiParams;
  kqnav::poi::IndexWordsChanged();
  int result = 1;
  if (p.iDataBufSize < 0 || p.iDataBufSize > fmt::kMaxDataBuf || p.iIndexCap < 1 ||
      p.iIndexCap > fmt::kMaxIndexCap || p.iMeshCap < 1 || p.iMeshCap > fmt::kMaxMeshCap) {
    result = 0;
  } else if (p.pusIndex == nullptr) {
    // Reached only when there are no buffers. Existing ones are reused at their old size, so a
    // loader that needs other sizes must free them first and then set the new sizes.
    MAP_FreeLayersInMap();
    // A size of 0 is allowed and leaves pDataBuf null, for areas whose names stay in the file.
    if (p.iDataBufSize > 0)
      p.pDataBuf = static_cast<unsigned char*>(std::calloc(p.iDataBufSize, 1));
    p.pusIndex = static_cast<uint16_t*>(std::malloc(2u * p.iIndexCap));
    p.pucMark = static_cast<unsigned char*>(std::malloc(p.iIndexCap));
    p.pstMeshList = static_cast<POIMESHINFO*>(std::malloc(sizeof(POIMESHINFO) * p.iMeshCap));
    if ((p.iDataBufSize > 0 && p.pDataBuf == nullptr) || !p.pusIndex || !p.pucMark ||
        !p.pstMeshList) {
      kqnav::SetError(kqnav::kErrPoiNoMemory);
      result = 0;
    }
  }
  // Reused buffers still hold the previous area's marks, words and mesh records, so they are
  // cleared on each successful call.
  if (result == 1) {
    std::memset(p.pucMark, 0, p.iIndexCap);
    std::memset(p.pusIndex, 0, 2u * p.iIndexCap);
    std::memset(p.pstMeshList, 0, sizeof(POIMESHINFO) * p.iMeshCap);
  }
  // A failure here also makes the library not ready, and CheckAdmin then returns 0 for every code.
  // The loaders check their sizes beforehand, so an unfit area is refused without getting this
  // far.
  p.iLibState = result;
  return result;
}

// Also forgets the current area and zeroes the sizes, so callers set new sizes after this call,
// not before. iLibState is left alone: the library stays ready without area buffers.
int KQPF_AreaMemFree(void) {
  POIPARAMS& p = g_stPoiParams;
  kqnav::poi::IndexWordsChanged();
  FreeBuf(p.pDataBuf);
  FreeBuf(p.pusIndex);
  FreeBuf(p.pucMark);
  FreeBuf(p.pstMeshList);
  p.lCurAdmin = 0;
  p.iDataBufSize = p.iIndexCap = p.iMeshCap = 0;
  return 1;
}

// Loads the city that siCurProv and siCurCity point to. Returns 2 with the names in memory, 1 with
// only the mesh records and index words, and 0 when nothing was loaded, which includes a city that
// is already current.
int KQPF_LoadCurAreaBuf(int32_t code) {
  POIPARAMS& p = g_stPoiParams;
  if (code / 100 == p.lCurAdmin / 100 || p.fpPdtFile == nullptr) return 0;
  // Cleared early, so that leaving halfway doesn't keep the old city marked as loaded.
  p.lCurAdmin = 0;
  std::memset(&p.stAreaHead, 0, sizeof p.stAreaHead);
  if (!FindDirEntry(p) || !ReadAreaHead(p, p.ulPoiBlockOff)) return 0;
  const POIAREAHEAD& a = p.stAreaHead;
  const int64_t n = int64_t{a.ulNameEnd} - a.ulNameOff;
  // An area without places or names gives 0 but sets no error, unlike one whose sizes fail the
  // checks below.
  if (n <= 0 || a.iPoiCount <= 0) return 0;
  if (n > fmt::kMaxDataBuf || a.iPoiCount > fmt::kMaxIndexCap || a.siMeshNum < 1 ||
      a.siMeshNum > fmt::kMaxMeshCap || !AreaFits(p)) {
    return Refuse();
  }
  // Any difference in size leads to a new allocation, even if the old buffers would be large
  // enough.
  if (p.iDataBufSize != n || p.iMeshCap != a.siMeshNum || p.iIndexCap != a.iPoiCount) {
    KQPF_AreaMemFree();
    // When this check is positive no name buffer is made; the load then ends with result 1 further
    // down.
    p.iDataBufSize = KQPF_IDX_CheckAdminArea(code) > 0 ? 0 : static_cast<int32_t>(n);
    p.iMeshCap = a.siMeshNum;
    p.iIndexCap = a.iPoiCount;
  }
  const int r = KQPF_AreaMemMalloc();
  if (r != 1) return r;
  // The block holds the head, then the mesh records, then one index word per place. AreaFits has
  // checked that both tables end inside the file.
  const uint64_t meshAt = uint64_t{p.ulPoiBlockOff} + fmt::kAreaHeadSize;
  const uint64_t indexAt = meshAt + uint64_t{fmt::kMeshRecSize} * a.siMeshNum;
  kqnav::poi::IndexWordsChanged();
  if (!ReadMeshes(p.fpPdtFile, meshAt, p.pstMeshList, a.siMeshNum) ||
      !ReadWords16(p.fpPdtFile, indexAt, p.pusIndex, a.iPoiCount)) {
    return Refuse();
  }
  p.lCurAdmin = code;
  if (p.iDataBufSize >= n) {
    if (!ReadAt(p.fpPdtFile, a.ulNameOff, p.pDataBuf, static_cast<std::size_t>(n))) {
      p.lCurAdmin = 0;
      return Refuse();
    }
    return 2;
  }
  return 1;
}

// Replaces the place tables in the shared buffers with the city's road block: road words in
// pusIndex, names and crossings in pDataBuf.
int KQPF_LoadAreaRoadBuf(int32_t code) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState < 1 || p.fpPdtFile == nullptr) return 0;
  p.iRoadNum = p.iCrossOff = p.iCrossNum = 0;
  if (!FindDirEntry(p)) return 0;
  unsigned char h[fmt::kRoadHeadSize];
  if (!ReadAt(p.fpPdtFile, p.ulRoadBlockOff, h, sizeof h)) return Refuse();
  const uint32_t r = kqnav::DecodeU32(h), t = kqnav::DecodeU32(h + 4), x = kqnav::DecodeU32(h + 8);
  int result = 1;
  // A city without roads or road names counts as loaded: the road and crossing counts stay 0 and
  // the result is 1.
  if (r > 0 && t > 0) {
    const uint64_t base = p.ulRoadBlockOff;
    // After the head come 6 bytes per road, t bytes of names and 12 bytes per crossing. With r =
    // 10, t = 50 and x = 4, the names start 60 bytes after the head, the crossings 110 bytes after
    // it, and need is 48 + 50 = 98.
    const uint64_t names = base + fmt::kRoadHeadSize + 6ull * r;
    const uint64_t cross = names + t;
    const uint64_t need = 12ull * x + t;
    // Three index words are kept per road, hence 3 * r against the index limit. The 3 added to
    // need leaves room for rounding up to a multiple of 4.
    if (3ull * r > fmt::kMaxIndexCap || x > fmt::kMaxIndexCap || need + 3 > fmt::kMaxDataBuf ||
        cross + 12ull * x > static_cast<uint64_t>(kqnav::poi::FileSize(p.fpPdtFile))) {
      return Refuse();
    }
    const int32_t d = static_cast<int32_t>(need);
    if (p.iDataBufSize != d || p.iIndexCap < static_cast<int32_t>(x) ||
        p.iIndexCap < static_cast<int32_t>(3 * r)) {
      KQPF_AreaMemFree();
      // The crossings start at a multiple of 4 in memory, so the size is rounded up too: 50 name
      // bytes put them at 52, and 52 + 48 = 100, which is 98 rounded up.
      p.iDataBufSize = (d + 3) & ~3;
      p.iIndexCap = static_cast<int32_t>(3 * r > x ? 3 * r : x);
      p.iMeshCap = 16;
    }
    result = KQPF_AreaMemMalloc();
    if (result == 1) {
      p.iRoadNum = static_cast<int32_t>(r);
      p.iCrossOff = static_cast<int32_t>((t + 3) & ~3u);
      p.iCrossNum = static_cast<int32_t>(x);
      kqnav::poi::IndexWordsChanged();
      // The file has 2 * r words first and r words after them; memory has them the other way
      // round. With r = 10, words 0 to 9 come from bytes 40 to 59 after the head and words 10 to
      // 29 from bytes 0 to 39.
      if (!ReadWords16(p.fpPdtFile, base + fmt::kRoadHeadSize, p.pusIndex + r, 2u * r) ||
          !ReadWords16(p.fpPdtFile, base + fmt::kRoadHeadSize + 4ull * r, p.pusIndex, r) ||
          !ReadAt(p.fpPdtFile, names, p.pDataBuf, t) ||
          !ReadAt(p.fpPdtFile, cross, p.pDataBuf + p.iCrossOff, 12ull * x)) {
        // Buffers may be partly filled here, so the counts go back to 0 and no road is taken from
        // them.
        p.iRoadNum = p.iCrossOff = p.iCrossNum = 0;
        return Refuse();
      }
    }
  }
  p.lCurAdmin = result == 1 ? code : 0;
  return result == 1 ? 1 : 0;
}

// Reads just the directory entry and the area head, and neither allocates nor fills the area
// buffers. The city becomes current all the same, so code that follows must not expect index words
// or names in memory.
int KQPF_MIN_LoadCurAreaBuf(int32_t code) {
  POIPARAMS& p = g_stPoiParams;
  if (code / 100 == p.lCurAdmin / 100 || p.fpPdtFile == nullptr) return 0;
  std::memset(&p.stAreaHead, 0, sizeof p.stAreaHead);
  if (!FindDirEntry(p) || !ReadAreaHead(p, p.ulPoiBlockOff)) return 0;
  p.lCurAdmin = code;
  return 1;
}

// Uses the same buffers as a city load, so the tables of a loaded city are lost.
int KQPF_LoadMeshPoiBuf(const POIMESHINFO* records) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState < 1 || records == nullptr || records[0].alWord[fmt::kMwCount] <= 0 ||
      p.fpPdtFile == nullptr)
    return 0;
  std::memset(&p.stAreaHead, 0, sizeof p.stAreaHead);
  if (p.iMeshDataSize < 0 || p.iMeshDataSize > fmt::kMaxDataBuf || p.iMeshPoiNum < 1 ||
      p.iMeshPoiNum > fmt::kMaxIndexCap) {
    return Refuse();
  }
  // The sizes come from the library and not from the single mesh, so one mesh load after another
  // can reuse the buffers.
  if (p.iDataBufSize != p.iMeshDataSize || p.iIndexCap != p.iMeshPoiNum) {
    KQPF_AreaMemFree();
    p.iDataBufSize = p.iMeshDataSize;
    p.iIndexCap = p.iMeshPoiNum;
    p.iMeshCap = 16;
  }
  const int r = KQPF_AreaMemMalloc();
  if (r != 1) return r;
  return LoadMesh(p, records);
}

// `kind` picks what a new city loads: 1 the whole area, 2 the road block, 3 the area head. Other
// values, such as 0, make the area current without filling buffers.
int KQPF_CheckAdminCode(int32_t code, int32_t kind) {
  POIPARAMS& p = g_stPoiParams;
  return CheckAdmin(
      p, code,
      [](int32_t c) {
        // Both the place file and the index file follow the area, but only the result of opening
        // the place file is passed on.
        KQPF_ClosePdtFile();
        const int r = KQPF_OpenPdtFile(c);
        KQPF_IDX_ClosePdtFile();
        KQPF_IDX_OpenPdtFile(c);
        return r;
      },
      [kind](int32_t c, int r) {
        // A loader's result replaces that of the reopen; with no loader chosen, the reopen result
        // decides.
        if (kind == 1) r = KQPF_LoadCurAreaBuf(c);
        if (kind == 2) r = KQPF_LoadAreaRoadBuf(c);
        if (kind == 3) r = KQPF_MIN_LoadCurAreaBuf(c);
        return r;
      },
      [] { KQPF_AreaMemFree(); });
}

int KQPF_GetMemBufSize(void) {
  const POIPARAMS& p = g_stPoiParams;
  if (p.iLibState < 1) return 0;
  // The 3 bytes per index entry are its 2-byte word and its 1-byte mark. The sum is kept in 64
  // bits until the final cast.
  const int64_t total = 768 + 14ll * p.siCharNum + 26ll * p.siWordNum + 12ll * (p.siSpellNum + 1) +
                        p.iDataBufSize + 3ll * p.iIndexCap + 100ll * p.iMeshCap +
                        KQPF_POILIST_BYTES + KQPF_CANDLIST_BYTES + KQPF_SUBADMIN_BYTES +
                        KQPF_CLASSLIST_BYTES + 112ll * p.siAreaNum + 132ll * p.siClassNum +
                        KQPF_KEYIDX_BYTES;
  return static_cast<int>(total);
}

// ---- user library ----

int PUSER_AreaMemMalloc(void) {
  // Buffers have the library's maximum sizes, whatever the area, so they are allocated once and
  // then reused without resizing.
  USERPARAMS& p = g_stUserParams;
  p.iDataBufSize = p.iMaxDataSize;
  p.iIndexCap = p.iMaxPoiNum;
  p.iMeshCap = p.siMaxMeshNum;
  int result = 1;
  if (p.iIndexCap < 0 || p.iIndexCap > fmt::kMaxIndexCap || p.iDataBufSize < 1 ||
      p.iDataBufSize > fmt::kMaxDataBuf || p.iMeshCap < 0 || p.iMeshCap > fmt::kMaxMeshCap) {
    result = 0;
  } else if (p.pDataBuf == nullptr) {
    p.pDataBuf = static_cast<unsigned char*>(std::malloc(p.iDataBufSize));
    // The index and mesh capacities may be 0. The extra bytes keep malloc from being asked for 0
    // bytes, where a null result would look like a lack of memory.
    p.pusIndex = static_cast<uint16_t*>(std::malloc(2u * p.iIndexCap + 2));
    p.pucMark = static_cast<unsigned char*>(std::malloc(p.iIndexCap + 1u));
    p.pstMeshList = static_cast<POIMESHINFO*>(std::malloc(sizeof(POIMESHINFO) * (p.iMeshCap + 1u)));
    if (!p.pDataBuf || !p.pusIndex || !p.pucMark || !p.pstMeshList) {
      kqnav::SetError(kqnav::kErrPoiNoMemory);
      result = 0;
    }
  }
  if (result == 1) {
    std::memset(p.pDataBuf, 0, p.iDataBufSize);
    std::memset(p.pusIndex, 0, 2u * p.iIndexCap);
    std::memset(p.pucMark, 0, p.iIndexCap);
    std::memset(p.pstMeshList, 0, sizeof(POIMESHINFO) * p.iMeshCap);
  }
  p.iLibState = result;
  return result;
}

// The zeroed sizes need no care from callers, as PUSER_AreaMemMalloc sets them again from the
// maxima.
int PUSER_AreaMemFree(void) {
  USERPARAMS& p = g_stUserParams;
  FreeBuf(p.pDataBuf);
  FreeBuf(p.pusIndex);
  FreeBuf(p.pucMark);
  FreeBuf(p.pstMeshList);
  p.lCurAdmin = 0;
  p.iDataBufSize = p.iIndexCap = p.iMeshCap = 0;
  return 1;
}

// Reads the same block layout as the system loader, but into buffers of fixed size. The result is
// 2 with the names in memory and 1 without them.
int PUSER_LoadCurAreaBuf(int32_t code) {
  USERPARAMS& p = g_stUserParams;
  const int r = PUSER_AreaMemMalloc();
  if (r != 1) return 0;
  if (code / 100 == p.lCurAdmin / 100 || p.fpPdtFile == nullptr) return 0;
  p.lCurAdmin = 0;
  std::memset(&p.stAreaHead, 0, sizeof p.stAreaHead);
  if (!FindDirEntry(p) || !ReadAreaHead(p, p.ulPoiBlockOff)) return 0;
  const POIAREAHEAD& a = p.stAreaHead;
  // The buffers have the library's maxima: an area beyond them is refused.
  if (a.siMeshNum > p.iMeshCap || a.iPoiCount > p.iIndexCap || !AreaFits(p)) return Refuse();
  const uint64_t meshAt = uint64_t{p.ulPoiBlockOff} + fmt::kAreaHeadSize;
  const uint64_t indexAt = meshAt + uint64_t{fmt::kMeshRecSize} * a.siMeshNum;
  if (!ReadMeshes(p.fpPdtFile, meshAt, p.pstMeshList, a.siMeshNum) ||
      !ReadWords16(p.fpPdtFile, indexAt, p.pusIndex, a.iPoiCount)) {
    return Refuse();
  }
  p.lCurAdmin = code;
  const int64_t n = int64_t{a.ulNameEnd} - a.ulNameOff;
  // A name block larger than the buffer is not an error: it stays in the file and the area counts
  // as loaded.
  if (n > 0 && n <= p.iDataBufSize) {
    if (!ReadAt(p.fpPdtFile, a.ulNameOff, p.pDataBuf, static_cast<std::size_t>(n))) {
      p.lCurAdmin = 0;
      return Refuse();
    }
    return 2;
  }
  return 1;
}

int PUSER_LoadMeshPoiBuf(const POIMESHINFO* records) {
  USERPARAMS& p = g_stUserParams;
  const int r = PUSER_AreaMemMalloc();
  if (p.iLibState < 1 || records == nullptr || records[0].alWord[fmt::kMwCount] <= 0 ||
      p.fpPdtFile == nullptr)
    return r;
  return LoadMesh(p, records);
}

// Only kind 1 loads an area; other kinds pass on the reopen result or the level. Moving to a
// province frees nothing, since the buffers have the same size for every area.
int PUSER_CheckAdminCode(int32_t code, int32_t kind) {
  USERPARAMS& p = g_stUserParams;
  return CheckAdmin(
      p, code,
      [](int32_t c) {
        PUSER_ClosePdtFile();
        return PUSER_OpenPdtFile(c);
      },
      [kind](int32_t c, int r) { return kind == 1 ? PUSER_LoadCurAreaBuf(c) : r; }, [] {});
}

int PUSER_GetMemBufSize(void) {
  const USERPARAMS& p = g_stUserParams;
  if (p.iLibState < 1) return 0;
  // Like the system estimate, but without the class list, the class table and KQPF_KEYIDX_BYTES.
  const int64_t total = 700 + 14ll * p.siCharNum + 26ll * p.siWordNum + 12ll * (p.siSpellNum + 1) +
                        p.iDataBufSize + 3ll * p.iIndexCap + 100ll * p.iMeshCap +
                        KQPF_POILIST_BYTES + KQPF_CANDLIST_BYTES + KQPF_SUBADMIN_BYTES +
                        112ll * p.siAreaNum;
  return static_cast<int>(total);
}
