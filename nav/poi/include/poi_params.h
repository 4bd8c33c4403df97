// State records of the system POI library (g_stPoiParams) and the user POI library
// (g_stUserParams), their table records, and the library file and area-buffer operations.
// Pointers are native width (the device kept them in 32-bit slots).
#pragma once
#include <cstdint>
#include <cstdio>

#include "kq/export.h"
#include "pub_path.h"
#include "version_check.h"

struct POI;    // 388-byte place record of results
struct LWORD;  // predictive-word entry: u16 wCode, u32 lCount

// Class record (132 bytes): code, sub-class count or stored byte, name lengths, names.
struct POICLASSINFO {
  uint8_t ucCode;
  uint8_t ucCount;
  uint8_t ucNameLen;
  uint8_t ucEnNameLen;
  uint8_t aucName[64];  // text units
  char szEnName[64];
};
static_assert(sizeof(POICLASSINFO) == 132);

// Area record (112 bytes).
struct POIAREAINFO {
  uint8_t ucCode;
  uint8_t ucChildNum;
  uint8_t ucNameLen;
  uint8_t ucDataFlag;
  int32_t iFirstChild;
  int32_t lLon;
  int32_t lLat;
  uint8_t aucName[64];  // text units
  char szSpell[32];
};
static_assert(sizeof(POIAREAINFO) == 112);

// Word record (26 bytes): length in bytes, character numbers, syllable numbers.
struct POIWORDINFO {
  uint8_t ucLen;
  uint16_t ausChars[6];
  uint16_t ausSpells[6];
};
static_assert(sizeof(POIWORDINFO) == 26);

// Syllable record (12 bytes): letter count and the upper-case letters.
struct POISPELLINFO {
  uint8_t ucLen;
  char szLetters[11];
};
static_assert(sizeof(POISPELLINFO) == 12);

// Mesh record of a place file, words decoded.
struct POIMESHINFO {
  int32_t alWord[25];
};
static_assert(sizeof(POIMESHINFO) == 100);

// Candidate entry: score, place number, third word.
struct POICANDIDATE {
  int32_t lKey;
  int32_t lPoiNo;
  int32_t lThird;
};

// Keyword index city record (16 bytes).
struct POIKEYIDXINFO {
  int16_t nUnused;
  int16_t nCityKey;
  int32_t lKeyDirOff;
  int32_t lUnused;
  int32_t lSpellOff;
};

// Area head of the current city, as stored.
struct POIAREAHEAD {
  int16_t siMeshNum;
  int16_t siUnused;
  int32_t iPoiCount;
  uint32_t ulIndexOff;
  uint32_t ulUnused;
  uint32_t ulNameOff;
  uint32_t ulNameEnd;
  uint32_t ulTelOff;
  uint32_t ulUnused2;
};

struct POIPARAMS {
  int32_t iLibState;
  int32_t iSpareFlag;
  void* pstSubAdminList;
  void* pstClassList;
  int32_t iAreaListFlag;
  int32_t iStopFlag;
  int16_t siPrevSearchType;
  int16_t siPrevClass;
  int32_t iPrevKeyLen;
  char szPrevKey[128];
  int32_t iPrevKeyHits;
  int32_t iPoiNum;
  POI* pstPoiList;
  POICANDIDATE* pstCandList;
  int32_t iLWordNum;
  LWORD* pstLWordList;
  unsigned char stIdxHead[112];
  // count block
  int32_t iMaxDataSize;
  int32_t iCountUnused1;
  int32_t iMeshDataSize;
  int32_t iMeshPoiNum;
  int32_t iCountUnused2;
  int16_t siAreaNum;
  int16_t siClassNum;
  int16_t siCharNum;
  int16_t siWordNum;
  int16_t siSpellNum;
  int16_t siEqCharNum;
  uint32_t ulClassOff;
  uint32_t ulAreaOff;
  uint32_t ulMeshIdxOff;
  uint32_t ulCountOff;
  int32_t lCurAdmin;
  int16_t siCurProv;
  int16_t siCurCity;
  int32_t iCurDistrict;
  uint32_t ulPoiBlockOff;
  uint32_t ulRoadBlockOff;
  int32_t iRoadNum;
  int32_t iCrossOff;
  int32_t iCrossNum;
  POIAREAHEAD stAreaHead;
  int32_t iDataBufSize;
  unsigned char* pDataBuf;
  int32_t iIndexCap;
  unsigned char* pucMark;
  uint16_t* pusIndex;
  int32_t iMeshCap;
  POIMESHINFO* pstMeshList;
  int32_t iProvNum;
  POIAREAINFO* pstAreaList;
  int32_t iTopClassNum;
  POICLASSINFO* pstClsList;
  uint16_t* pusCurChars;
  uint16_t* pusSimpChars;
  uint16_t* pusTradChars;
  uint16_t* pusCharSpell;
  POIWORDINFO* pstWordList;
  POISPELLINFO* pstSpellList;
  uint16_t* pusEqChars;
  int32_t iKeyIdxNum;
  uint32_t ulKeySpellOff;
  POIKEYIDXINFO* pstKeyIdxList;
  char szPoiPath[KQ_MAX_PATH];
  FILE* fpIdxFile;
  FILE* fpPdtFile;
  FILE* fpKeyIdxFile;
};

struct USERPARAMS {
  int32_t iUserMode;
  int32_t iLibState;
  unsigned char stIdxHead[112];
  // count block
  int32_t iMaxDataSize;
  int32_t iMaxPoiNum;
  int32_t iCountUnused1;
  int32_t iCountUnused2;
  int16_t siMaxMeshNum;
  int16_t siCountUnused3;
  int16_t siAreaNum;
  int16_t siCountUnused4;
  int16_t siCharNum;
  int16_t siWordNum;
  int16_t siSpellNum;
  int16_t siCountUnused5;
  uint32_t ulClassOff;
  uint32_t ulAreaOff;
  uint32_t ulMeshIdxOff;
  uint32_t ulCountOff;
  int32_t iStopFlag;
  int16_t siPrevSearchType;
  int16_t siPrevClass;
  int32_t iPrevKeyLen;
  char szPrevKey[128];
  int32_t iPrevKeyHits;
  int32_t iLWordNum;
  LWORD* pstLWordList;
  int32_t lCurAdmin;
  int16_t siCurProv;
  int16_t siCurCity;
  int32_t iCurDistrict;
  uint32_t ulPoiBlockOff;
  uint32_t ulRoadBlockOff;
  POIAREAHEAD stAreaHead;
  int32_t iDataBufSize;
  unsigned char* pDataBuf;
  int32_t iIndexCap;
  unsigned char* pucMark;
  uint16_t* pusIndex;
  int32_t iMeshCap;
  POIMESHINFO* pstMeshList;
  int32_t iProvNum;
  POIAREAINFO* pstAreaList;
  uint16_t* pusCurChars;
  uint16_t* pusSimpChars;
  uint16_t* pusTradChars;
  uint16_t* pusCharSpell;
  POIWORDINFO* pstWordList;
  POISPELLINFO* pstSpellList;
  void* pstSubAdminList;
  char szPoiPath[KQ_MAX_PATH];
  FILE* fpIdxFile;
  FILE* fpPdtFile;
};

// Sizes of the fixed tables.
constexpr int32_t KQPF_POILIST_BYTES = 198656;  // 512 POI records
constexpr int32_t KQPF_CANDLIST_BYTES = 12288;  // 1024 candidates
constexpr int32_t KQPF_SUBADMIN_BYTES = 4800;
constexpr int32_t KQPF_CLASSLIST_BYTES = 2640;
constexpr int32_t KQPF_KEYIDX_BYTES = 8192;  // 512 keyword index city records
constexpr int32_t KQPF_LWORD_MIN = 512;      // predictive-word entries the facade merges into
constexpr int32_t KQPF_LWORD_BYTES = 8;

extern "C" {
KQ_EXPORT extern POIPARAMS g_stPoiParams;
KQ_EXPORT extern USERPARAMS g_stUserParams;

// Library files (1 done, 0 failed unless noted).
KQ_EXPORT int KQPF_InitLibPOI(const char* path);
KQ_EXPORT int KQPF_RelLibPOI(void);
KQ_EXPORT int KQPF_EStaidMalloc(void);
KQ_EXPORT int KQPF_EStaidFree(void);
KQ_EXPORT int KQPF_OpenIdxFile(void);
KQ_EXPORT int KQPF_CloseIdxFile(void);
KQ_EXPORT int KQPF_OpenPdtFile(int32_t code);
KQ_EXPORT int KQPF_ClosePdtFile(void);
KQ_EXPORT int KQPF_LoadClsInfo(void);
KQ_EXPORT int KQPF_LoadAreaInfo(void);
KQ_EXPORT int KQPF_InitAreaDataFlag(void);
KQ_EXPORT int KQPF_GetAreaDataFlag(int32_t code);
KQ_EXPORT int KQPF_GetAreaStatPoi(void);
// Writes the area's data folder (ending in the separator) into path, KQ_MAX_PATH bytes.
KQ_EXPORT int KQPF_GetAreaDataPath(int32_t code, char* path);
KQ_EXPORT int KQPF_GetAreaPoiDir(int32_t number, const char* letters, int32_t count, char* out);

KQ_EXPORT int PUSER_InitLibPOI(const char* path);
KQ_EXPORT int PUSER_RelLibPOI(void);
KQ_EXPORT int PUSER_ResetPoiPath(const char* path);
KQ_EXPORT int PUSER_EStaidMalloc(void);
KQ_EXPORT int PUSER_EStaidFree(void);
KQ_EXPORT int PUSER_OpenIdxFile(void);
KQ_EXPORT int PUSER_CloseIdxFile(void);
KQ_EXPORT int PUSER_OpenPdtFile(int32_t code);
KQ_EXPORT int PUSER_ClosePdtFile(void);
KQ_EXPORT int PUSER_LoadAreaInfo(void);
// Writes the area's data folder (ending in the separator) into path, KQ_MAX_PATH bytes.
KQ_EXPORT int PUSER_GetAreaDataPath(int32_t code, char* path);
KQ_EXPORT int PUSER_GetDataVersion(VERSIONDATA* out);

// Area buffers and loads.
KQ_EXPORT int KQPF_AreaMemMalloc(void);
KQ_EXPORT int KQPF_AreaMemFree(void);
KQ_EXPORT int KQPF_CheckAdminCode(int32_t code, int32_t kind);
KQ_EXPORT int KQPF_LoadCurAreaBuf(int32_t code);
KQ_EXPORT int KQPF_LoadAreaRoadBuf(int32_t code);
KQ_EXPORT int KQPF_MIN_LoadCurAreaBuf(int32_t code);
KQ_EXPORT int KQPF_LoadMeshPoiBuf(const POIMESHINFO* records);
KQ_EXPORT int KQPF_GetMemBufSize(void);
KQ_EXPORT int PUSER_AreaMemMalloc(void);
KQ_EXPORT int PUSER_AreaMemFree(void);
KQ_EXPORT int PUSER_CheckAdminCode(int32_t code, int32_t kind);
KQ_EXPORT int PUSER_LoadCurAreaBuf(int32_t code);
KQ_EXPORT int PUSER_LoadMeshPoiBuf(const POIMESHINFO* records);
KQ_EXPORT int PUSER_GetMemBufSize(void);

// Text decoders over the system library's dictionary; no terminating zero is written.
// GBK characters (one u16 each, up to six per unit), at most cap - 1; the number written.
KQ_EXPORT int KQPF_GetTxtByBuf(const uint16_t* units, int count, uint16_t* out, int cap);
// English form from the syllables; at most cap - 1 bytes, the number written.
KQ_EXPORT int KQPF_GetEnglishByBuf(const uint16_t* units, int count, unsigned char* out, int cap);

// Keyword index files of a data directory.
KQ_EXPORT int KQPF_IDX_OpenPdtFile(int32_t code);
KQ_EXPORT int KQPF_IDX_ClosePdtFile(void);
KQ_EXPORT int KQPF_IDX_CheckAdminArea(int32_t code);
}
