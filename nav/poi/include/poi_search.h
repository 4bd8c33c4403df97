// Place records, search requests and hit batches of the POI libraries; text matching and
// sorting; the decoders of stored names; the record builders and the class, telephone, address
// and street-point searches.
#pragma once
#include <cstdint>

#include "kq/export.h"
#include "nav_modules.h"
#include "poi_params.h"

// Place record of search results and favourites (388 bytes).
struct POI {
  int32_t lLon;
  int32_t lLat;
  int16_t nPOIType;  // class code; 800 a crossing; bit 15 set for the user library
  int16_t nRoadNo;
  int32_t lDistance;  // sort key: score less the name length term, or metres around a point
  int32_t lAdminCode;
  char szName[120];
  char szAddr[120];
  char szTel[64];
  char szTown[64];
};
static_assert(sizeof(POI) == 388);

// Search request, passed by value.
struct SEARCHCONDITION {
  int16_t nSearchType;  // 0 keyword, 1 class, 2 initials, 3 telephone, 4 around, 5 street point, 6
                        // address
  int16_t nClassType;
  int32_t lAdminCode;
  int32_t lAroundRange;
  int32_t lRoadId;  // street point: road number; class and address: 2 = initials
  int32_t lLon;
  int32_t lLat;
  const char* szKeyWord;
};

// Predictive-word request, passed by value.
struct TARVISHCONDITION {
  int16_t nSearchType;  // 0 GBK text, 2 initials
  int16_t nTarvishType;
  int32_t lAdminCode;
  const char* szKeyWord;
};

// One predictive word: the character offered next and how many names continue with it.
struct LWORD {
  uint16_t wCode;
  uint32_t lCount;
};
static_assert(sizeof(LWORD) == 8);

// Sub-area list entry (100 bytes).
struct ADMININFO {
  int32_t lAdminCode;
  char szAdminName[64];
  char szAdminSpell[32];
};
static_assert(sizeof(ADMININFO) == 100);

// Class list entry (132 bytes).
struct CLASSINFO {
  int16_t nType;
  int16_t nUpperLimit;
  char szName[128];
};
static_assert(sizeof(CLASSINFO) == 132);

// Hit callback: the batch (the system library's result list, valid during the call) and its count.
typedef int (*PoiSearchCallbackFn)(POI* list, int count);

// Mesh-index entry of a map mesh: area code (province * 100 + city) and the offset of the mesh's
// first mesh record in that area's place file.
struct POIMESHIDX {
  int32_t lAreaCode;
  uint32_t ulRecOff;
};
constexpr int KQPF_MESHIDX_MAX = 16;  // entries read for one mesh

constexpr int KQPF_MAX_POI = 512;    // records of one batch
constexpr int KQPF_MAX_CAND = 1024;  // candidate list entries

extern "C" {
// Text matching (no state of their own).
KQ_EXPORT int KQPF_CompareWord(const uint16_t* cached, int cachedLen, const uint16_t* word,
                               int len);
KQ_EXPORT int KQPF_CompareSpell(const char* cached, int cachedLen, const char* word, int len);
KQ_EXPORT int KQPF_KeyWordMatch(const uint16_t* name, int n, const uint16_t* key, int m,
                                int32_t* pos, int32_t* matched);
KQ_EXPORT int KQPF_KeySpellMatch(const char* name, int n, const char* key, int m, int32_t* pos,
                                 int32_t* matched);
KQ_EXPORT int KQPF_IsInDistance(int32_t lon0, int32_t lat0, int32_t lon, int32_t lat,
                                int32_t radius);
// `out` holds n units.
KQ_EXPORT int KQPF_ConvJFtiCode(const uint16_t* key, int n, uint16_t* out, int language);
KQ_EXPORT int KQPF_GetEqualString(const uint16_t* key, int n, uint16_t* a, uint16_t* b);
KQ_EXPORT uint16_t KQPF_SearchEqChar(uint16_t c, int direction);
KQ_EXPORT int KQPF_SearchIndex(uint16_t c);
KQ_EXPORT int KQPF_ConvToAscii(char* out, const char* in, int len);
KQ_EXPORT int KQPF_ConvToUnicode(uint16_t* out, const char* in, int len);
KQ_EXPORT int KQPF_SearchEqWord(void);
KQ_EXPORT int KQPF_GetMatchInfo(int16_t kind, const char* key, const char* name, int32_t* mask);
KQ_EXPORT int QSORT_PINDEX_UP(POICANDIDATE* a, int lo, int hi);
KQ_EXPORT int QSORT_PINDEX_DOWN(POICANDIDATE* a, int lo, int hi);
KQ_EXPORT int QSORT_LWORD_DOWN(LWORD* a, int lo, int hi);
KQ_EXPORT int SORTPART_PINDEX_UP(POICANDIDATE* a, int lo, int hi);
KQ_EXPORT int SORTPART_PINDEX_DOWN(POICANDIDATE* a, int lo, int hi);
KQ_EXPORT int SORTPART_LWORD_DOWN(LWORD* a, int lo, int hi);

// Decoders of stored text units. Each writes at most cap - 1 outputs (whole characters) and no
// terminating zero, and returns the number written; units outside the dictionary are passed over.
KQ_EXPORT int KQPF_GetTxtIdxByBuf(const uint16_t* units, int count, uint16_t* out, int cap);
KQ_EXPORT int KQPF_GetSpellByBuf(const uint16_t* units, int count, char* out, int cap);
KQ_EXPORT int KQPF_ADDR_GetSpellByBuf(const uint16_t* units, int count, char* out, int cap);
KQ_EXPORT int KQPF_GetSpIdxByBuf(const uint16_t* units, int count, uint16_t* out, int cap);
KQ_EXPORT int KQPF_GetIndexByTxt(const uint16_t* chars, int count, uint16_t* out);
KQ_EXPORT int KQPF_GetRoadTxtOff(int32_t road, int32_t* offset);
KQ_EXPORT int KQPF_GetRoadTxtByIdx(int32_t road, uint16_t* out, int cap);
KQ_EXPORT int KQPF_GetRoadSpellByIdx(int32_t road, char* out, int cap);
KQ_EXPORT int KQPF_GetRoadEnglishByIdx(int32_t road, char* out, int cap);
KQ_EXPORT int PUSER_GetTxtByBuf(const uint16_t* units, int count, uint16_t* out, int cap);
KQ_EXPORT int PUSER_GetTxtIdxByBuf(const uint16_t* units, int count, uint16_t* out, int cap);
KQ_EXPORT int PUSER_GetSpellByBuf(const uint16_t* units, int count, char* out, int cap);
KQ_EXPORT int PUSER_ADDR_GetSpellByBuf(const uint16_t* units, int count, char* out, int cap);
KQ_EXPORT int PUSER_GetEnglishByBuf(const uint16_t* units, int count, unsigned char* out, int cap);
KQ_EXPORT int PUSER_GetSpIdxByBuf(const uint16_t* units, int count, uint16_t* out, int cap);
KQ_EXPORT int PUSER_GetIndexByTxt(const uint16_t* chars, int count, uint16_t* out);
KQ_EXPORT int PUSER_SearchIndex(uint16_t c);
KQ_EXPORT int PUSER_OrderSearchIndex(uint16_t c);

// Record builders: candidates of the loaded area (or mesh, or crossing table) become POI records
// in the system library's result list.
KQ_EXPORT int KQPF_GetPoiByOffset(int n);
KQ_EXPORT int KQPF_GetMeshPoiByOff(int n);
KQ_EXPORT int KQPF_GetCrossPoiByOff(int n);
KQ_EXPORT int PUSER_GetPoiByOffset(int n);
KQ_EXPORT int PUSER_GetMeshPoiByOff(int n);

// Flag commands and the stop flag.
KQ_EXPORT int KQPF_SetSearchFlag(int flag);
KQ_EXPORT int KQPF_GetSearchFlag(void);
KQ_EXPORT int PUSER_SetSearchFlag(int flag);
KQ_EXPORT int PUSER_GetSearchFlag(void);

// Class, telephone and address searches; street points.
KQ_EXPORT int KQPF_SearchSubClass(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_MIN_SearchSubClass(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchSubClass(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_SearchTelno(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_MIN_SearchTelno(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchTelno(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_SearchAddress(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_MIN_SearchAddress(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchAddress(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_SearchStreetPt(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_MIN_SearchStreetPt(SEARCHCONDITION cond, PoiSearchCallbackFn cb);

// Keyword and initials searches of one area: whole area, small memory (one batch per mesh) and
// the user library.
KQ_EXPORT int KQPF_SearchKeyWord(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_SearchSpell(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_MIN_SearchKeyWord(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_MIN_SearchSpell(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchKeyWord(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchSpell(SEARCHCONDITION cond, PoiSearchCallbackFn cb);

// Search dispatch: an admin code (0 the country, a province, a city or district) becomes city
// searches picked by type, class and memory mode; the search around a point over the mesh grid.
KQ_EXPORT int KQPF_SearchPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_SearchCityPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchCityPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_SearchAround(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchAround(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
// Mesh numbers around a point for ring level 1..5, nearest first; `out` holds 121.
KQ_EXPORT int KQPF_GetAroundOffset(int32_t lon, int32_t lat, int32_t level, int32_t* out);
KQ_EXPORT int PUSER_GetAroundOffset(int32_t lon, int32_t lat, int32_t level, int32_t* out);
// Mesh-index entries of a mesh; `out` holds KQPF_MESHIDX_MAX.
KQ_EXPORT int KQPF_GetMeshIdxOff(int32_t mesh, POIMESHIDX* out);
KQ_EXPORT int PUSER_GetMeshIdxOff(int32_t mesh, POIMESHIDX* out);
// One mesh (its record and the next) of the search around a point: type word (class << 16 |
// type), admin code, radius, keyword kind (2 initials), centre, keyword, callback.
KQ_EXPORT int KQPF_SearchMeshPOI(const POIMESHINFO* rec, int32_t typeWord, int32_t admin,
                                 int32_t radius, int32_t roadId, int32_t lon, int32_t lat,
                                 const char* key, PoiSearchCallbackFn cb);
KQ_EXPORT int PUSER_SearchMeshPOI(const POIMESHINFO* rec, int32_t typeWord, int32_t admin,
                                  int32_t radius, int32_t roadId, int32_t lon, int32_t lat,
                                  const char* key, PoiSearchCallbackFn cb);

// Predictive words of places: the request, then the list length and the list (the library's,
// valid until its next request); the number of names holding the typed text. Class codes
// 800..899 give none.
KQ_EXPORT int KQPF_GetTarvishWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
KQ_EXPORT int PUSER_GetTarvishWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
KQ_EXPORT int KQPF_GetKeyLWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
KQ_EXPORT int KQPF_GetSpellLWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
KQ_EXPORT int PUSER_GetKeyLWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
KQ_EXPORT int PUSER_GetSpellLWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
// One name (stored units) and one typed character number or letter: the 1-based position of its
// first occurrence, 0 when absent; the unit after it is counted.
KQ_EXPORT int KQPF_GetKeyLWordByTxt(const uint16_t* units, int count, int k);
KQ_EXPORT int KQPF_GetSpLWordByTxt(const uint16_t* units, int count, int letter);
KQ_EXPORT int PUSER_GetKeyLWordByTxt(const uint16_t* units, int count, int k);
KQ_EXPORT int PUSER_GetSpLWordByTxt(const uint16_t* units, int count, int letter);

// Current area, area names, sub-area and class lists (the library's, valid until the next call
// of the kind), and the nearest place within 150 m.
KQ_EXPORT int KQPF_SetCurAdmin(int32_t code);
KQ_EXPORT int PUSER_SetCurAdmin(int32_t code);
KQ_EXPORT int KQPF_GetAdminInfo(int32_t code, ADMININFOEX* out, int32_t* lon, int32_t* lat);
KQ_EXPORT int KQPF_GetSubAdmin(int32_t code, ADMININFO** out);
KQ_EXPORT int PUSER_GetSubAdmin(int32_t code, ADMININFO** out);
KQ_EXPORT int KQPF_GetClassInfo(int32_t code, CLASSINFO** out);
KQ_EXPORT int KQPF_GetNearPOI(int32_t lon, int32_t lat, POI* out);

// Keyword index (allpoi.idx): class filter, intersection of keyword posting lists (entries of the
// second list that did not enter become 0xFFFFFFFF), candidates and records from index hits, and
// the keyword and initials searches of an indexed city.
KQ_EXPORT int KQPF_IDX_FilterClass(int place, int major);
KQ_EXPORT int KQPF_IDX_GetKeyOffAnd(uint32_t* a, int na, uint32_t* b, int nb);
KQ_EXPORT int KQPF_IDX_GetPoiOffByIndexs(const uint32_t* list, int count);
KQ_EXPORT int KQPF_IDX_GetPoiByIndexs(int n);
KQ_EXPORT int KQPF_IDX_SearchOneKeyWord(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_IDX_SearchSpell(SEARCHCONDITION cond, PoiSearchCallbackFn cb);

// Predictive words of an indexed city: the request, then the list length and the list (the
// library's, valid until its next predictive-word request); the total of counted occurrences.
KQ_EXPORT int KQPF_IDX_GetOneKeyLWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
KQ_EXPORT int KQPF_IDX_GetSpellLWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
// Counts posting entries (kNoEntry slots skipped) into the predictive list: each under the
// character with index term w, or with w 0 under the first character of its next unit.
KQ_EXPORT int KQPF_IDX_GetLWord(const uint32_t* entries, const uint16_t* next, int n, int w);

// Word-split search and predictive words over the keyword index, and their word-list helpers.
// Keywords are character numbers (1-based); splits and word lists hold index terms (characters
// 0..C-1, then the words); `dir` is the city's keyword directory as (count, offset) pairs.
KQ_EXPORT int KQPF_IDX_SplitKeyWords(const uint16_t* chars, int count, uint16_t* out);
KQ_EXPORT int KQPF_IDX_RevSplitKeyWords(const uint16_t* chars, int count, uint16_t* out);
KQ_EXPORT int KQPF_IDX_GetTextWords(const uint16_t* chars, int count, uint16_t* out, int max);
KQ_EXPORT int KQPF_IDX_GetIdxWords(uint16_t term, uint16_t* out, int max);
KQ_EXPORT int KQPF_IDX_CombinWord(const uint16_t* split, int count, uint16_t* out, int max);
KQ_EXPORT int KQPF_IDX_GetIdxOrder(const int32_t* dir, uint16_t* list, int n);
// Index term of the character that follows term a (a character or a word) inside word b; 0 when
// a does not occur in b or ends it.
KQ_EXPORT int16_t KQPF_IDX_GetIdxByWord(uint16_t a, uint16_t b);
KQ_EXPORT int KQPF_IDX_SearchKeyWord(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int KQPF_IDX_GetKeyLWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
}
