// Pieces shared by the searches that walk the places of an area or of one loaded mesh.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "le_codec.h"
#include "poi_collect.h"
#include "poi_file_format.h"
#include "poi_io.h"
#include "poi_search.h"

namespace kqnav::poi {

namespace pfmt = kqnav::poifmt;

// The library a search runs on: its state record and its decoders, builders and area check.
struct SysLib {
  static POIPARAMS& P() { return g_stPoiParams; }
  static int Check(int32_t code, int32_t kind) { return KQPF_CheckAdminCode(code, kind); }
  static int Txt(const uint16_t* u, int n, uint16_t* o, int cap) {
    return KQPF_GetTxtByBuf(u, n, o, cap);
  }
  static int TxtIdx(const uint16_t* u, int n, uint16_t* o, int cap) {
    return KQPF_GetTxtIdxByBuf(u, n, o, cap);
  }
  static int Spell(const uint16_t* u, int n, char* o, int cap) {
    return KQPF_GetSpellByBuf(u, n, o, cap);
  }
  static int AddrSpell(const uint16_t* u, int n, char* o, int cap) {
    return KQPF_ADDR_GetSpellByBuf(u, n, o, cap);
  }
  static int IndexByTxt(const uint16_t* c, int n, uint16_t* o) {
    return KQPF_GetIndexByTxt(c, n, o);
  }
  static int Build(int n) { return KQPF_GetPoiByOffset(n); }
  static int English(const uint16_t* u, int n, unsigned char* o, int cap) {
    return KQPF_GetEnglishByBuf(u, n, o, cap);
  }
};
struct UserLib {
  static USERPARAMS& P() { return g_stUserParams; }
  static int Check(int32_t code, int32_t kind) { return PUSER_CheckAdminCode(code, kind); }
  static int Txt(const uint16_t* u, int n, uint16_t* o, int cap) {
    return PUSER_GetTxtByBuf(u, n, o, cap);
  }
  static int TxtIdx(const uint16_t* u, int n, uint16_t* o, int cap) {
    return PUSER_GetTxtIdxByBuf(u, n, o, cap);
  }
  static int Spell(const uint16_t* u, int n, char* o, int cap) {
    return PUSER_GetSpellByBuf(u, n, o, cap);
  }
  static int AddrSpell(const uint16_t* u, int n, char* o, int cap) {
    return PUSER_ADDR_GetSpellByBuf(u, n, o, cap);
  }
  static int IndexByTxt(const uint16_t* c, int n, uint16_t* o) {
    return PUSER_GetIndexByTxt(c, n, o);
  }
  static int Build(int n) { return PUSER_GetPoiByOffset(n); }
  static int English(const uint16_t* u, int n, unsigned char* o, int cap) {
    return PUSER_GetEnglishByBuf(u, n, o, cap);
  }
};

// One mesh of the walk: its record words, the record number and area place number of its first
// place, and the offset of its first name in the name block.
struct MeshScope {
  const int32_t* w;
  int64_t rec0;
  int64_t loc0;
  int64_t name0;
  int64_t limit;  // record numbers below this have index words
};

template <class P>
bool PassesDistrict(const P& p, uint16_t w) {
  return p.iCurDistrict == 0 || p.iCurDistrict == ((w >> pfmt::kIwDistrictShift) & 0x1F);
}

// Name units of a place from the name block, false when they lie outside it.
template <class P>
bool NameUnits(const P& p, int64_t off, int len, uint16_t* u) {
  if (p.pDataBuf == nullptr || off < 0 || off + 2 * len > p.iDataBufSize) return false;
  std::memcpy(u, p.pDataBuf + off, 2u * static_cast<size_t>(len));
  return true;
}

// Mesh scopes of a whole loaded area.
template <class P>
std::vector<MeshScope> AreaMeshes(const P& p) {
  std::vector<MeshScope> out;
  if (p.pusIndex == nullptr || p.pstMeshList == nullptr) return out;
  const POIAREAHEAD& a = p.stAreaHead;
  const int meshes = a.siMeshNum < p.iMeshCap ? a.siMeshNum : p.iMeshCap;
  const int64_t limit = a.iPoiCount < p.iIndexCap ? a.iPoiCount : p.iIndexCap;
  for (int j = 0; j < meshes; ++j) {
    const int32_t* w = p.pstMeshList[j].alWord;
    if (w[pfmt::kMwFirst] < 0) continue;  // names no place of the area
    out.push_back(MeshScope{w, w[pfmt::kMwFirst], w[pfmt::kMwFirst],
                            int64_t{w[pfmt::kMwNameOff]} - a.ulNameOff, limit});
  }
  return out;
}

// The scope of the mesh loaded by KQPF_LoadMeshPoiBuf.
inline MeshScope LoadedMesh(const POIPARAMS& p) {
  const int32_t* w = p.pstMeshList[0].alWord;
  const int64_t count = w[pfmt::kMwCount];
  return MeshScope{w, 0, w[pfmt::kMwFirst], 0, count < p.iIndexCap ? count : p.iIndexCap};
}

// Mesh record l of the current area and the one after it (zero when l is the last).
inline bool ReadMeshPair(const POIPARAMS& p, int l, int meshNum, POIMESHINFO* rec) {
  std::memset(rec, 0, 2 * sizeof(POIMESHINFO));
  const int n = l + 1 < meshNum ? 2 : 1;
  unsigned char b[2 * pfmt::kMeshRecSize];
  if (!ReadAt(p.fpPdtFile,
              uint64_t{p.ulPoiBlockOff} + pfmt::kAreaHeadSize + uint64_t{pfmt::kMeshRecSize} * l, b,
              static_cast<size_t>(n) * pfmt::kMeshRecSize)) {
    return false;
  }
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < pfmt::kMeshWords; ++i)
      rec[k].alWord[i] = kqnav::DecodeI32(b + k * pfmt::kMeshRecSize + 4 * i);
  }
  return true;
}

// The mesh record at `off` and the one after it (zeroed when the file ends first); false when
// not even the first lies in the file.
inline bool ReadMeshRecords(FILE* fp, uint64_t off, POIMESHINFO* rec) {
  std::memset(rec, 0, 2 * sizeof(POIMESHINFO));
  const int64_t size = FileSize(fp);
  if (size < 0 || off > static_cast<uint64_t>(size)) return false;
  const uint64_t left = static_cast<uint64_t>(size) - off;
  const int have = left >= 2u * pfmt::kMeshRecSize ? 2 : (left >= pfmt::kMeshRecSize ? 1 : 0);
  unsigned char b[2 * pfmt::kMeshRecSize];
  if (have == 0 || !ReadAt(fp, off, b, static_cast<size_t>(have) * pfmt::kMeshRecSize))
    return false;
  for (int r = 0; r < have; ++r) {
    for (int j = 0; j < pfmt::kMeshWords; ++j)
      rec[r].alWord[j] = kqnav::DecodeI32(b + r * pfmt::kMeshRecSize + 4 * j);
  }
  return true;
}

// Place-count bounds of the major-class groups 1..17 of a mesh: ends[g - 1] is the end of group g.
inline void GroupEnds(const int32_t* w, int64_t* ends) {
  int64_t s = 0;
  for (int g = 0; g < 17; ++g) {
    const int32_t c = w[pfmt::kMwClass1 + g];
    s += c > 0 ? c : 0;
    ends[g] = s;
  }
}

// ---- small-memory walks: one loaded mesh at a time ----

// Loads each mesh of the current area in turn (skipping those `want` refuses) and calls `walk`
// on it; `walk` returns false to end the search.
template <class Want, class Walk>
void EachMesh(int32_t code, Want want, Walk walk) {
  POIPARAMS& p = g_stPoiParams;
  const int meshNum = p.stAreaHead.siMeshNum;
  for (int l = 0; l < meshNum; ++l) {
    POIMESHINFO rec[2];
    if (!ReadMeshPair(p, l, meshNum, rec)) break;
    if (!want(rec[0].alWord)) continue;
    const int loaded = KQPF_LoadMeshPoiBuf(rec);
    p.lCurAdmin = code;
    if (loaded > 0 && !Stopped(p.iStopFlag)) {
      if (!walk(LoadedMesh(p))) break;
    } else if (Stopped(p.iStopFlag)) {
      break;
    }
  }
}

}  // namespace kqnav::poi
