// POI library files as the libraries read them. The input is
// [index length, 4 bytes little-endian][idx/allidx.pdt without its mesh index][china/allpoi.pdt]:
// both are written as a one-country system library and as the user library of a private folder;
// the libraries open, every city of the area list is made current by each load kind, the
// small-memory mesh loads walk the current city's mesh records, the class, telephone, address and
// street-point searches run in each form and crossings become records, the first bytes of the
// place file are decoded as a stored name in each language, and the libraries close.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "le_codec.h"
#include "nav_modules.h"
#include "poi_params.h"
#include "poi_search.h"
#include "pub_path.h"
#include "sys_param.h"
#include "kq/fuzz_dir.h"

namespace {

const std::string& Base() {
  static const std::string base = [] {
    std::string b = kq::fuzz::WorkDir("kartova_poi_fuzz") + "/";
    for (const char* d : {"poi", "poi/idx", "poi/china", "user", "user/userpoi", "user/userpoi/idx",
                          "user/userpoi/china"}) {
      mkdir((b + d).c_str(), 0700);
    }
    return b;
  }();
  return base;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
}

// Every city code of a library's area list, at most 64.
template <class P>
std::vector<int32_t> Cities(const P& p) {
  std::vector<int32_t> codes;
  for (int i = 0; p.pstAreaList != nullptr && i < p.iProvNum; ++i) {
    const POIAREAINFO& prov = p.pstAreaList[i];
    for (int k = 0; k < prov.ucChildNum && codes.size() < 64; ++k) {
      codes.push_back(prov.ucCode * 10000 + p.pstAreaList[prov.iFirstChild + k].ucCode * 100);
    }
  }
  return codes;
}

// Every search of the city with short keywords, through the record builders (no callback).
void Searches(int32_t code) {
  static const char kText[] = "\xB0\xA1\xB0\xA2";
  using Fn = int (*)(SEARCHCONDITION, PoiSearchCallbackFn);
  struct Run {
    Fn fn;
    int16_t type, cls;
    const char* key;
    int32_t road;
  };
  const Run runs[] = {
      {KQPF_SearchSubClass, 1, 101, nullptr, 0},   {KQPF_SearchSubClass, 1, 0, nullptr, 0},
      {KQPF_SearchSubClass, 1, 500, kText, 0},     {KQPF_MIN_SearchSubClass, 1, 101, "A", 2},
      {PUSER_SearchSubClass, 1, 100, nullptr, 0},  {KQPF_SearchTelno, 3, 0, "1", 0},
      {KQPF_MIN_SearchTelno, 3, 0, "12", 0},       {PUSER_SearchTelno, 3, 0, "0", 0},
      {KQPF_SearchAddress, 6, 0, kText, 0},        {KQPF_MIN_SearchAddress, 6, 0, "A1", 2},
      {PUSER_SearchAddress, 6, 0, "B", 2},         {KQPF_SearchStreetPt, 5, 0, nullptr, 1},
      {KQPF_MIN_SearchStreetPt, 5, 0, nullptr, 2}, {KQPF_SearchKeyWord, 0, 0, kText, 0},
      {KQPF_SearchSpell, 2, 0, "AB", 0},           {KQPF_MIN_SearchKeyWord, 0, 0, kText, 0},
      {KQPF_MIN_SearchSpell, 2, 0, "A", 0},        {PUSER_SearchKeyWord, 0, 0, kText, 0},
      {PUSER_SearchSpell, 2, 0, "B", 0},           {KQPF_SearchPOI, 0, 850, kText, 0},
      {KQPF_SearchPOI, 2, 800, "A-B", 0},          {KQPF_SearchPOI, 1, 800, nullptr, 0},
      {PUSER_SearchPOI, 0, 0, kText, 0},
  };
  for (const Run& r : runs) {
    g_stPoiParams.lCurAdmin = 0;
    g_stUserParams.lCurAdmin = 0;
    SEARCHCONDITION c{};
    c.nSearchType = r.type;
    c.nClassType = r.cls;
    c.lAdminCode = code;
    c.lRoadId = r.road;
    c.szKeyWord = r.key;
    r.fn(c, nullptr);
  }
  // Around the area's own position, over the mesh index, in both libraries and for crossings.
  for (int16_t cls : {0, 101, 800}) {
    SEARCHCONDITION c{};
    c.nSearchType = 4;
    c.nClassType = cls;
    c.lAdminCode = code;
    int32_t lon = 0, lat = 0;
    ADMININFOEX info{};
    KQPF_GetAdminInfo(code, &info, &lon, &lat);
    c.lLon = lon;
    c.lLat = lat;
    c.lAroundRange = 50000;
    KQPF_SearchPOI(c, nullptr);
    PUSER_SearchPOI(c, nullptr);
  }
  POI near{};
  KQPF_GetNearPOI(116400000, 39900000, &near);
  int32_t n = 0;
  LWORD* l = nullptr;
  for (const TARVISHCONDITION& t :
       {TARVISHCONDITION{0, 0, code, kText}, TARVISHCONDITION{2, 100, code, "AB"},
        TARVISHCONDITION{0, 800, code, kText}, TARVISHCONDITION{2, 800, code, "A-B"}}) {
    KQPF_GetTarvishWord(t, &n, &l);
    PUSER_GetTarvishWord(t, &n, &l);
  }
  ADMININFO* sub = nullptr;
  KQPF_GetSubAdmin(code, &sub);
  KQPF_GetSubAdmin(code / 10000 * 10000, &sub);
  CLASSINFO* cls = nullptr;
  KQPF_GetClassInfo(0, &cls);
  KQPF_GetClassInfo(100, &cls);
  g_stPoiParams.lCurAdmin = 0;
  if (KQPF_CheckAdminCode(code, 2) > 0 && g_stPoiParams.pstCandList != nullptr) {
    for (int i = 0; i < 4; ++i) g_stPoiParams.pstCandList[i] = POICANDIDATE{0, i, 0};
    KQPF_GetCrossPoiByOff(4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t idxLen = kqnav::DecodeU32(data);
  if (idxLen > size - 4) return 0;
  const std::string& b = Base();
  g_chSlash = '/';
  for (const char* lib : {"poi/", "user/userpoi/"}) {
    Put(b + lib + "idx/allidx.pdt", data + 4, idxLen);
    Put(b + lib + "china/allpoi.pdt", data + 4 + idxLen, size - 4 - idxLen);
  }
  if (KQPF_InitLibPOI((b + "poi/").c_str()) > 0) {
    const size_t nameBytes = std::min<size_t>(size - 4 - idxLen, 128);
    for (uint8_t language : {0, 1, 2}) {
      g_kqNEGlobal.cLanguage = language;
      char text[40] = {};
      POI_GetTextByIndex(data + 4 + idxLen, static_cast<int>(nameBytes / 2), text, sizeof text);
    }
    g_kqNEGlobal.cLanguage = 0;
    PUSER_InitLibPOI((b + "user/").c_str());
    for (int32_t code : Cities(g_stPoiParams)) {
      for (int kind = 1; kind <= 3; ++kind) {
        g_stPoiParams.lCurAdmin = 0;
        if (KQPF_CheckAdminCode(code, kind) == 100 && kind == 3) {
          // Walk the city's mesh records as the mesh index would point at them.
          const POIAREAHEAD head = g_stPoiParams.stAreaHead;
          for (int m = 0; m < head.siMeshNum && m < 16; ++m) {
            unsigned char raw[200] = {};
            FILE* fp = g_stPoiParams.fpPdtFile;
            if (fp == nullptr ||
                fseek(fp, static_cast<long>(g_stPoiParams.ulPoiBlockOff) + 32 + 100 * m,
                      SEEK_SET) != 0)
              break;
            const size_t got = std::fread(raw, 1, sizeof raw, fp);
            if (got < 100) break;
            POIMESHINFO recs[2];
            for (int k = 0; k < 2; ++k) {
              for (int w = 0; w < 25; ++w)
                recs[k].alWord[w] = kqnav::DecodeI32(raw + 100 * k + 4 * w);
            }
            KQPF_LoadMeshPoiBuf(recs);
            PUSER_LoadMeshPoiBuf(recs);
          }
        }
      }
      PUSER_CheckAdminCode(code, 1);
      Searches(code);
    }
    KQPF_GetMemBufSize();
    PUSER_GetMemBufSize();
  }
  KQPF_RelLibPOI();
  PUSER_RelLibPOI();
  return 0;
}
