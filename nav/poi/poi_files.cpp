// POI library files: the state records, the index file with its dictionary, class and area
// lists, the data directories and place files, and opening and closing both libraries.
// Everything read from a file is checked against the record it fills and the file's size.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "le_codec.h"
#include "poi_errors.h"
#include "poi_file_format.h"
#include "poi_io.h"
#include "poi_kept.h"
#include "poi_params.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "version_check.h"

// Opening a library stores its path, reads the index file's head and count block, sizes the tables
// from those counts, and fills them in the order their data lies in the file. Depending on the
// data mode, it then either probes which areas have data or opens one place file for the whole
// library. Templates over the record type serve both libraries, and the two global records hold
// all their state. The user library opens only while the system library is open, and each start
// first releases what its own record still holds.
POIPARAMS g_stPoiParams;
USERPARAMS g_stUserParams;

namespace kqnav::poi {
namespace {

namespace fmt = kqnav::poifmt;

// The size is in bytes, not elements. A request for zero bytes still allocates one, so an empty
// table gets a non-null pointer and null can only mean that memory ran out, which is how the table
// allocation reads it.
template <class T>
T* Alloc(std::size_t bytes) {
  return static_cast<T*>(std::calloc(1, bytes > 0 ? bytes : 1));
}
// Nulling the caller's pointer makes a second release harmless, because free accepts null.
template <class T>
void Release(T*& p) {
  std::free(p);
  p = nullptr;
}

void CloseFile(FILE*& fp) { CloseLibFile(fp); }

// Reads the head, offsets and count block shared by both libraries; false when short.
template <class P>
bool ReadHead(P& p, unsigned char count[fmt::kCountSize]) {
  unsigned char fixed[fmt::kIdxFixedSize];
  if (!ReadAt(p.fpIdxFile, 0, fixed, sizeof fixed)) return false;
  std::memcpy(p.stIdxHead, fixed, fmt::kHeadSize);
  p.ulClassOff = DecodeU32(fixed + fmt::kOffClassOff);
  p.ulAreaOff = DecodeU32(fixed + fmt::kOffAreaOff);
  p.ulMeshIdxOff = DecodeU32(fixed + fmt::kOffMeshIdxOff);
  p.ulCountOff = DecodeU32(fixed + fmt::kOffCountOff);
  // The count block has no fixed place: its offset comes from the part just read, so the two reads
  // cannot change order.
  if (!ReadAt(p.fpIdxFile, p.ulCountOff, count, fmt::kCountSize)) return false;
  p.iMaxDataSize = DecodeI32(count + fmt::kCntMaxDataSize);
  p.siAreaNum = DecodeI16(count + fmt::kCntAreaNum);
  p.siCharNum = DecodeI16(count + fmt::kCntCharNum);
  p.siWordNum = DecodeI16(count + fmt::kCntWordNum);
  p.siSpellNum = DecodeI16(count + fmt::kCntSpellNum);
  return true;
}

// The dictionary tables need at least this many bytes after the count block: C, W, S and Q are
// bounded by the file before anything is allocated for them. Negative counts are left to the
// table allocation, which refuses them.
bool DictionaryFits(FILE* fp, uint32_t countOff, int64_t c, int64_t w, int64_t s, int64_t q) {
  if (c < 0 || w < 0 || s < 0 || q < 0) return true;  // refused by the table allocation
  // Each character takes 10 bytes: two for each of the three tables kept and four that are
  // skipped. A word or syllable takes at least its length byte, and a pair of equal characters
  // takes 4 bytes. With c=100, w=20, s=10 and q=5 that makes 1000+20+10+20 = 1050 bytes after the
  // count block. The sum is 64-bit, so it cannot wrap.
  const int64_t need = static_cast<int64_t>(countOff) + fmt::kCountSize + 10 * c + w + s + 4 * q;
  return need <= FileSize(fp);
}

// Steps shared by both index readers: the character tables, words and syllables.
template <class P>
bool ReadDictionary(P& p, uint64_t* pos) {
  const int c = p.siCharNum;
  std::vector<unsigned char> buf(static_cast<std::size_t>(c) * 2);
  uint64_t at = p.ulCountOff + fmt::kCountSize;
  uint16_t* tables[2] = {p.pusSimpChars, p.pusTradChars};
  for (uint16_t* t : tables) {
    if (!ReadAt(p.fpIdxFile, at, buf.data(), buf.size())) return false;
    for (int i = 0; i < c; ++i) t[i] = DecodeU16(&buf[2 * i]);
    at += buf.size();
  }
  // The skipped block still lies between the character tables and the syllable numbers, so the
  // position has to move past its four bytes per character.
  at += 4ull * c;  // not used
  if (!ReadAt(p.fpIdxFile, at, buf.data(), buf.size())) return false;
  for (int i = 0; i < c; ++i) p.pusCharSpell[i] = DecodeU16(&buf[2 * i]);
  at += buf.size();

  // A word is stored as a length byte, that many bytes of characters, then as many bytes of
  // syllable numbers. A length of 4 means two characters and a record of 1 + 2*4 = 9 bytes.
  for (int i = 0; i < p.siWordNum; ++i) {
    unsigned char len = 0, body[2 * fmt::kWordMaxBytes];
    if (!ReadAt(p.fpIdxFile, at, &len, 1)) return false;
    // The bound keeps both halves inside body, and an odd length would cut a two-byte character in
    // half.
    if (len > fmt::kWordMaxBytes || (len & 1) != 0) return false;
    if (!ReadAt(p.fpIdxFile, at + 1, body, 2u * len)) return false;
    POIWORDINFO& w = p.pstWordList[i];
    w.ucLen = len;
    for (int k = 0; k < len / 2; ++k) {
      w.ausChars[k] = DecodeU16(&body[2 * k]);
      w.ausSpells[k] = DecodeU16(&body[len + 2 * k]);
    }
    at += 1u + 2u * len;
  }
  // Syllables are numbered from 1. Entry 0 stays zeroed, which is why the table is allocated with
  // one entry more than the count.
  for (int n = 1; n <= p.siSpellNum; ++n) {
    unsigned char len = 0;
    if (!ReadAt(p.fpIdxFile, at, &len, 1) || len > fmt::kSpellMaxLetters) return false;
    POISPELLINFO& s = p.pstSpellList[n];
    if (!ReadAt(p.fpIdxFile, at + 1, s.szLetters, len)) return false;
    s.ucLen = len;
    // The file stores letters as numbers from 0, so 0 becomes 'A' and 25 becomes 'Z'.
    for (int k = 0; k < len; ++k) s.szLetters[k] = static_cast<char>(s.szLetters[k] + 65);
    at += 1u + len;
  }
  *pos = at;
  return true;
}

// Area list: breadth-first records, first-child indices computed; false when a name does not fit
// its record or a child count reaches past the list.
template <class P>
bool ReadAreaList(P& p, bool setFlags) {
  uint8_t provNum = 0;
  if (!ReadAt(p.fpIdxFile, p.ulAreaOff, &provNum, 1)) return false;
  const int a = p.siAreaNum;
  if (provNum > a) return false;
  p.iProvNum = provNum;
  uint64_t at = p.ulAreaOff + 1ull;
  for (int i = 0; i < a; ++i) {
    POIAREAINFO& r = p.pstAreaList[i];
    std::memset(&r, 0, sizeof r);
    unsigned char fixed[fmt::kAreaEntryFixed];
    if (!ReadAt(p.fpIdxFile, at, fixed, sizeof fixed)) return false;
    r.ucCode = fixed[0];
    r.ucChildNum = fixed[1];
    r.ucNameLen = fixed[2];
    r.ucDataFlag = fixed[3];
    // For provinces and cities the loops below replace this value with a computed one. Deeper
    // areas keep what the file says, so it must be range-checked before use, as FindChild does.
    r.iFirstChild = DecodeI32(fixed + 4);
    r.lLon = DecodeI32(fixed + 8);
    r.lLat = DecodeI32(fixed + 12);
    at += sizeof fixed;
    const int len = r.ucNameLen;
    if (len > fmt::kAreaSpellBytes) return false;
    if (len > 0) {
      if (!ReadAt(p.fpIdxFile, at, r.aucName, len) ||
          !ReadAt(p.fpIdxFile, at + len, r.szSpell, len))
        return false;
      at += 2u * len;
    }
    if (setFlags) r.ucDataFlag = 1;
  }
  // Children follow their parents' level in parent order, so a running sum gives each first child.
  // With two provinces of 3 and 2 children, the first children are at 2 and 5 and s ends at 7,
  // where the third level starts.
  int s = provNum;
  for (int i = 0; i < provNum; ++i) {
    p.pstAreaList[i].iFirstChild = s;
    s += p.pstAreaList[i].ucChildNum;
  }
  // This has to come before the next loop, which reads entries up to s and would otherwise run
  // past the list.
  if (s > a) return false;
  int t = s;
  for (int i = provNum; i < s; ++i) {
    p.pstAreaList[i].iFirstChild = t;
    t += p.pstAreaList[i].ucChildNum;
  }
  return t <= a;
}

// Index of the child of `parent` with `code`, -1 when absent. The list may be one whose reading
// failed: children are looked for inside it only.
template <class P>
int FindChild(const P& p, int parent, uint8_t code) {
  if (p.pstAreaList == nullptr || parent < 0 || parent >= p.siAreaNum) return -1;
  const POIAREAINFO& r = p.pstAreaList[parent];
  for (int i = 0; i < r.ucChildNum; ++i) {
    // The sum is taken in 64 bits because a first-child index straight from the file may be close
    // to the 32-bit limit.
    const int64_t at = int64_t{r.iFirstChild} + i;
    if (at < 0 || at >= p.siAreaNum) return -1;
    if (p.pstAreaList[at].ucCode == code) return static_cast<int>(at);
  }
  return -1;
}

}  // namespace

// Returns a position in the area list, not a code. Provinces fill the first iProvNum entries, a
// number ReadAreaList has checked against the list's size.
template <class P>
int FindProvince(const P& p, uint8_t code) {
  if (p.pstAreaList == nullptr) return -1;
  for (int i = 0; i < p.iProvNum; ++i) {
    if (p.pstAreaList[i].ucCode == code) return i;
  }
  return -1;
}
// prov is the list position FindProvince returned, not the province code; -1 passes through as -1.
template <class P>
int FindCity(const P& p, int prov, uint8_t code) {
  return FindChild(p, prov, code);
}
// The templates are defined in this source file, so other files can link only to the versions
// instantiated here.
template int FindProvince(const POIPARAMS&, uint8_t);
template int FindProvince(const USERPARAMS&, uint8_t);
template int FindCity(const POIPARAMS&, int, uint8_t);
template int FindCity(const USERPARAMS&, int, uint8_t);

// Data directory name of an area ("<up to 4 spell letters><number>" and the separator); false
// when the letters are not plain letters or digits (they become a path component).
bool DirName(const POIAREAINFO& r, int number, char* out, std::size_t cap) {
  char letters[fmt::kDirLetters + 1] = {};
  const int len = std::min<int>(r.ucNameLen, fmt::kDirLetters);
  // Only the first letters of the spelling are used: with a limit of 4, BEIJING and number 1101
  // give BEIJ1101 plus the separator. The array starts zeroed, so the text is terminated wherever
  // the loop stops.
  for (int i = 0; i < len && r.szSpell[i] != '\0'; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(r.szSpell[i]))) return false;
    letters[i] = r.szSpell[i];
  }
  return FormatPath(out, cap, "%s%d%c", letters, number, g_chSlash);
}

// Directory of a code below the library path: "china/", the province's or the city's directory.
template <class P>
bool AreaDir(const P& p, int32_t code, char* out, std::size_t cap) {
  // Codes up to 10000, including 0, stand for the whole country and need no area list.
  if (code < 10001) return FormatPath(out, cap, "china%c", g_chSlash);
  if (p.pstAreaList == nullptr) return false;
  const uint8_t prov = static_cast<uint8_t>(code / 10000);
  const int pi = FindProvince(p, prov);
  if (pi < 0) return false;
  const uint8_t mode = DataMode(p.stIdxHead);
  // In mode 2 data is kept per province, so the city digits of the code are ignored.
  if (mode == 2) return DirName(p.pstAreaList[pi], prov, out, cap);
  // The middle two digits are the city: for 110105 this is 1101 - 1100 = 1, and the directory
  // number below becomes 11 * 100 + 1 = 1101. The last two digits do not affect the directory.
  const uint8_t city = static_cast<uint8_t>(code / 100 - 100 * (code / 10000));
  if (city == 0 || mode != 3) return false;
  const int ci = FindChild(p, pi, city);
  if (ci < 0) return false;
  return DirName(p.pstAreaList[ci], prov * 100 + city, out, cap);
}

// Returns 1 on success and 0 on failure. The path is built in a local buffer and copied once
// complete, so a failure leaves the caller's buffer untouched.
template <class P>
int GetAreaDataPath(const P& p, int32_t code, char* path) {
  if (path == nullptr) return 0;
  char dir[64];
  if (!AreaDir(p, code, dir, sizeof dir)) return 0;
  char full[KQ_MAX_PATH];  // the caller's buffer holds KQ_MAX_PATH bytes
  if (!FormatPath(full, sizeof full, "%s%s", p.szPoiPath, dir)) return 0;
  std::memcpy(path, full, std::strlen(full) + 1);
  return 1;
}

// Opens a file of the code's data directory; null when there is no directory or no file.
template <class P>
FILE* OpenAreaFile(const P& p, int32_t code, const char* name) {
  char dir[64], rel[96];
  if (!AreaDir(p, code, dir, sizeof dir) || !FormatPath(rel, sizeof rel, "%s%s", dir, name))
    return nullptr;
  char full[KQ_MAX_PATH];  // the whole path must fit the engine's path buffers as well
  if (!FormatPath(full, sizeof full, "%s%s", p.szPoiPath, rel)) return nullptr;
  return OpenBeneath(p.szPoiPath, rel);
}
template FILE* OpenAreaFile(const POIPARAMS&, int32_t, const char*);
template FILE* OpenAreaFile(const USERPARAMS&, int32_t, const char*);

// Both libraries use the same relative name, because the user library's stored path already ends
// in its own subdirectory.
template <class P>
FILE* OpenIndexFile(const P& p) {
  char rel[32];
  if (!FormatPath(rel, sizeof rel, "idx%callidx.pdt", g_chSlash)) return nullptr;
  return OpenBeneath(p.szPoiPath, rel);
}

// The given path must already end with a separator, since directory names are appended to it
// directly: /data/ becomes /data/userpoi/ for the user library. Taking the array by reference
// makes sizeof the full buffer size.
bool SetLibPath(char (&dst)[KQ_MAX_PATH], const char* path, bool user) {
  if (path == nullptr) return false;
  if (user) return FormatPath(dst, sizeof dst, "%suserpoi%c", path, g_chSlash);
  return FormatPath(dst, sizeof dst, "%s", path);
}

}  // namespace kqnav::poi

using namespace kqnav::poi;
namespace fmt = kqnav::poifmt;

// ---- system library ----

int KQPF_EStaidMalloc(void) {
  // The counts must already be read from the index file, and the table pointers must be null or
  // released, because they are overwritten here without being freed.
  POIPARAMS& p = g_stPoiParams;
  const int a = p.siAreaNum, c = p.siCharNum, w = p.siWordNum, k = p.siClassNum;
  if (a < 0 || a > fmt::kMaxAreaNum || c < 0 || w < 0 || k < 0 || k > fmt::kMaxClassNum) return 0;
  if (p.siSpellNum < 0 || p.siEqCharNum < 0) return 0;
  if (p.iMeshDataSize > p.iMaxDataSize) p.iMeshDataSize = p.iMaxDataSize;
  p.pusSimpChars = Alloc<uint16_t>(2u * c);
  p.pusTradChars = Alloc<uint16_t>(2u * c);
  p.pusCharSpell = Alloc<uint16_t>(2u * c);
  p.pstWordList = Alloc<POIWORDINFO>(sizeof(POIWORDINFO) * w);
  p.pstSpellList = Alloc<POISPELLINFO>(sizeof(POISPELLINFO) * (p.siSpellNum + 1u));
  p.pstPoiList = Alloc<POI>(KQPF_POILIST_BYTES);
  p.pstCandList = Alloc<POICANDIDATE>(KQPF_CANDLIST_BYTES);
  // One entry per character, and never fewer than the initials lists and the merge write.
  p.pstLWordList =
      Alloc<LWORD>(static_cast<std::size_t>(KQPF_LWORD_BYTES) * std::max(c, KQPF_LWORD_MIN));
  p.pstSubAdminList = Alloc<void>(KQPF_SUBADMIN_BYTES);
  p.pstClassList = Alloc<void>(KQPF_CLASSLIST_BYTES);
  p.pstAreaList = Alloc<POIAREAINFO>(sizeof(POIAREAINFO) * a);
  p.pstClsList = Alloc<POICLASSINFO>(sizeof(POICLASSINFO) * k);
  p.pstKeyIdxList = Alloc<POIKEYIDXINFO>(KQPF_KEYIDX_BYTES);
  // This table is optional: it stays null when there are no pairs and is not part of the check
  // below. KQPF_OpenIdxFile skips loading the pairs when it is null.
  if (p.siEqCharNum > 0) p.pusEqChars = Alloc<uint16_t>(4u * p.siEqCharNum);
  if (!p.pusSimpChars || !p.pusTradChars || !p.pusCharSpell || !p.pstWordList || !p.pstSpellList ||
      !p.pstPoiList || !p.pstCandList || !p.pstLWordList || !p.pstSubAdminList || !p.pstClassList ||
      !p.pstAreaList || !p.pstClsList || !p.pstKeyIdxList) {
    // Tables obtained before the failure stay in the record until KQPF_EStaidFree releases them.
    kqnav::SetError(kqnav::kErrPoiNoMemory);
    p.iLibState = 0;
    return 0;
  }
  // This is an alias of one of the two character tables, so it must not be freed on its own. It is
  // chosen here once, and a later language change does not move it.
  p.pusCurChars = g_kqNEGlobal.cLanguage == 2 ? p.pusTradChars : p.pusSimpChars;
  p.iLibState = 1;
  return 1;
}

int KQPF_EStaidFree(void) {
  POIPARAMS& p = g_stPoiParams;
  Release(p.pusSimpChars);
  Release(p.pusTradChars);
  Release(p.pusCharSpell);
  Release(p.pstWordList);
  Release(p.pstSpellList);
  Release(p.pstPoiList);
  Release(p.pstCandList);
  Release(p.pstLWordList);
  Release(p.pstSubAdminList);
  Release(p.pstClassList);
  Release(p.pstAreaList);
  Release(p.pstClsList);
  Release(p.pstKeyIdxList);
  Release(p.pusEqChars);
  // The table behind this alias has just been freed, so it is only cleared.
  p.pusCurChars = nullptr;
  return 1;
}

int KQPF_CloseIdxFile(void) {
  CloseFile(g_stPoiParams.fpIdxFile);
  return 1;
}

int KQPF_ClosePdtFile(void) {
  CloseFile(g_stPoiParams.fpPdtFile);
  return 1;
}

// Fills one array with two levels: the top classes take the first records and their subclasses are
// packed behind them in file order. It needs library state 1, which KQPF_EStaidMalloc sets, and
// returns 0 as soon as a read or a limit fails.
int KQPF_LoadClsInfo(void) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState != 1 || p.fpIdxFile == nullptr || p.pstClsList == nullptr) return 0;
  unsigned char word[4];
  if (!ReadAt(p.fpIdxFile, p.ulClassOff, word, 4)) return 0;
  const uint32_t top = kqnav::DecodeU32(word);
  const int k = p.siClassNum;
  // Comparing as unsigned refuses huge values before they are narrowed to a signed count.
  if (top > static_cast<uint32_t>(k)) return 0;
  p.iTopClassNum = static_cast<int32_t>(top);
  uint64_t at = p.ulClassOff + 4ull;
  // Reads u16 L and L name bytes into a 64-byte field.
  auto readName = [&](uint8_t* len, void* field) {
    unsigned char l[2];
    if (!ReadAt(p.fpIdxFile, at, l, 2)) return false;
    const uint16_t n = kqnav::DecodeU16(l);
    if (n > fmt::kClassNameBytes || !ReadAt(p.fpIdxFile, at + 2, field, n)) return false;
    *len = static_cast<uint8_t>(n);
    at += 2u + n;
    return true;
  };
  auto readU16 = [&](uint16_t* v) {
    unsigned char b[2];
    if (!ReadAt(p.fpIdxFile, at, b, 2)) return false;
    *v = kqnav::DecodeU16(b);
    at += 2;
    return true;
  };
  // Next free subclass record. With two top classes whose e values are 4 and 3, the subclasses
  // fill records 2 to 4 and 5 to 6, so the class count must be at least 7.
  int sub = static_cast<int>(top);
  for (int j = 0; j < static_cast<int>(top); ++j) {
    POICLASSINFO& r = p.pstClsList[j];
    uint16_t number = 0, e = 0, skip = 0;
    if (!readU16(&number) || !readU16(&e)) return 0;
    // The file numbers top classes from 0 while codes start at 1. The value e is one more than the
    // number of subclasses, so 4 means three, and both 0 and 1 mean none.
    r.ucCode = static_cast<uint8_t>(number + 1);
    r.ucCount = static_cast<uint8_t>(e > 0 ? e - 1 : 0);
    if (!readName(&r.ucNameLen, r.aucName) || !readName(&r.ucEnNameLen, r.szEnName)) return 0;
    // These two values are not kept, but they must be read so that the position reaches the
    // subclass records.
    if (!readU16(&skip) || !readU16(&skip)) return 0;
    const int subs = e > 0 ? e - 1 : 0;
    if (subs > k - sub) return 0;  // more records than the class count
    for (int i = 0; i < subs; ++i, ++sub) {
      POICLASSINFO& s = p.pstClsList[sub];
      uint16_t minor = 0, second = 0;
      if (!readName(&s.ucNameLen, s.aucName) || !readName(&s.ucEnNameLen, s.szEnName)) return 0;
      if (!readU16(&minor) || !readU16(&second)) return 0;
      s.ucCode = static_cast<uint8_t>(minor);
      s.ucCount = static_cast<uint8_t>(second);
    }
  }
  return 1;
}

// Marks each area as having data at first. In modes 2 and 3 KQPF_InitAreaDataFlag replaces these
// marks with what is on disk; in other modes they stay.
int KQPF_LoadAreaInfo(void) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState != 1 || p.fpIdxFile == nullptr || p.pstAreaList == nullptr) return 0;
  return ReadAreaList(p, true) ? 1 : 0;
}

// The steps depend on each other: counts size the tables, the dictionary fixes where the equal
// characters start, and those need the character table. After a failure the open file and any
// tables stay in the record until KQPF_RelLibPOI lets them go.
int KQPF_OpenIdxFile(void) {
  POIPARAMS& p = g_stPoiParams;
  CloseFile(p.fpIdxFile);
  p.fpIdxFile = OpenIndexFile(p);
  if (p.fpIdxFile == nullptr) {
    kqnav::SetError(kqnav::kErrPoiOpenFailed);
    return 0;
  }
  unsigned char count[fmt::kCountSize];
  if (!ReadHead(p, count)) {
    kqnav::SetError(kqnav::kErrPoiBadSeek);
    return 0;
  }
  p.iMeshDataSize = kqnav::DecodeI32(count + fmt::kCntMeshDataSize);
  p.iMeshPoiNum = kqnav::DecodeI32(count + fmt::kCntMeshPoiNum);
  p.siClassNum = kqnav::DecodeI16(count + fmt::kCntClassNum);
  p.siEqCharNum = kqnav::DecodeI16(count + fmt::kCntEqCharNum);
  if (!DictionaryFits(p.fpIdxFile, p.ulCountOff, p.siCharNum, p.siWordNum, p.siSpellNum,
                      p.siEqCharNum)) {
    kqnav::SetError(kqnav::kErrPoiBadSeek);
    return 0;
  }
  const int r = KQPF_EStaidMalloc();
  if (r != 1) return r;
  uint64_t at = 0;
  if (!ReadDictionary(p, &at)) {
    kqnav::SetError(kqnav::kErrPoiBadSeek);
    return 0;
  }
  if (p.pusEqChars != nullptr && p.siEqCharNum > 0) {
    const int n = 2 * p.siEqCharNum;
    std::vector<unsigned char> buf(2u * n);
    if (!ReadAt(p.fpIdxFile, at, buf.data(), buf.size())) {
      kqnav::SetError(kqnav::kErrPoiBadSeek);
      return 0;
    }
    for (int i = 0; i < n; ++i) {
      const uint16_t v = kqnav::DecodeU16(&buf[2 * i]);
      // The file gives character numbers from 1, which are turned into characters of the current
      // table: number 5 becomes pusCurChars[4]. Zero or a number past the table is stored as 0.
      p.pusEqChars[i] = (v == 0 || v > p.siCharNum) ? 0 : p.pusCurChars[v - 1];
    }
  }
  if (KQPF_LoadClsInfo() != 1 || KQPF_LoadAreaInfo() != 1) {
    kqnav::SetError(kqnav::kErrPoiBadSeek);
    return 0;
  }
  return 1;
}

int KQPF_GetAreaDataPath(int32_t code, char* path) {
  return GetAreaDataPath(g_stPoiParams, code, path);
}

// A place file that is already open is kept whatever the code, so moving to another area needs
// KQPF_ClosePdtFile first.
int KQPF_OpenPdtFile(int32_t code) {
  POIPARAMS& p = g_stPoiParams;
  if (p.fpPdtFile == nullptr) p.fpPdtFile = OpenAreaFile(p, code, "allpoi.pdt");
  if (p.fpPdtFile != nullptr) return 1;
  kqnav::SetError(kqnav::kErrPoiOpenFailed);
  return 0;
}

// Flags become 0 for no place file, 1 for a place file alone and 2 when allpoi.idx lies beside it.
// In mode 3 files are looked for per city, and a province gets 1 as soon as one of its cities has
// data.
int KQPF_InitAreaDataFlag(void) {
  POIPARAMS& p = g_stPoiParams;
  const uint8_t mode = DataMode(p.stIdxHead);
  if ((mode != 2 && mode != 3) || p.pstAreaList == nullptr) return 1;
  char dir[64], rel[96];
  auto probe = [&](const POIAREAINFO& r, int number, const char* name) {
    return DirName(r, number, dir, sizeof dir) &&
           kqnav::FormatPath(rel, sizeof rel, "%s%s", dir, name) && FileExists(p.szPoiPath, rel);
  };
  for (int i = 0; i < p.iProvNum; ++i) {
    POIAREAINFO& prov = p.pstAreaList[i];
    prov.ucDataFlag = 0;
    if (mode == 2) {
      if (probe(prov, prov.ucCode, "allpoi.pdt"))
        prov.ucDataFlag = probe(prov, prov.ucCode, "allpoi.idx") ? 2 : 1;
      continue;
    }
    for (int k = 0; k < prov.ucChildNum; ++k) {
      // This index stays inside the list because a successful ReadAreaList has checked that the
      // provinces' children fit.
      POIAREAINFO& city = p.pstAreaList[prov.iFirstChild + k];
      const int number = prov.ucCode * 100 + city.ucCode;
      city.ucDataFlag = 0;
      if (probe(city, number, "allpoi.pdt")) {
        city.ucDataFlag = probe(city, number, "allpoi.idx") ? 2 : 1;
        prov.ucDataFlag = 1;
      }
    }
  }
  return 1;
}

// Answers 0 or 1, so a stored flag of 2 also comes back as 1. Code 0 asks whether any province has
// data, 110000 asks for province 11, and 110105 asks for city 1 of that province.
int KQPF_GetAreaDataFlag(int32_t code) {
  POIPARAMS& p = g_stPoiParams;
  const uint8_t prov = static_cast<uint8_t>(code / 10000);
  if (prov > 99 || p.iLibState < 1 || p.pstAreaList == nullptr) {
    kqnav::SetError(kqnav::kErrPoiBadArgument);
    return 0;
  }
  if (prov == 0) {
    for (int i = 0; i < p.iProvNum; ++i) {
      if (p.pstAreaList[i].ucDataFlag != 0) return 1;
    }
    return 0;
  }
  const int pi = FindProvince(p, prov);
  if (pi < 0) return 0;
  const uint8_t city = static_cast<uint8_t>(code / 100 - 100 * (code / 10000));
  if (city == 0) return p.pstAreaList[pi].ucDataFlag != 0 ? 1 : 0;
  const int ci = FindCity(p, pi, city);
  return ci >= 0 && p.pstAreaList[ci].ucDataFlag != 0 ? 1 : 0;
}

int KQPF_GetAreaStatPoi(void) { return 0; }

// Writes the directory name without a separator and, unlike DirName, without checking the letters.
// The output buffer must hold 16 bytes; a null one is accepted and nothing is written.
int KQPF_GetAreaPoiDir(int32_t number, const char* letters, int32_t count, char* out) {
  if (out == nullptr) return 1;
  char buf[fmt::kDirLetters + 1] = {};
  for (int i = 0; letters != nullptr && i < count && i < fmt::kDirLetters && letters[i] != '\0';
       ++i)
    buf[i] = letters[i];
  std::snprintf(out, 16, "%s%d", buf, number);
  return 1;
}

// The path must not point into the record itself, which is cleared before the path is read. A null
// path therefore just closes the library and returns 0.
int KQPF_InitLibPOI(const char* path) {
  POIPARAMS& p = g_stPoiParams;
  KQPF_RelLibPOI();  // an open library's files and tables are let go before the record is cleared
  std::memset(&p, 0, sizeof p);
  if (path == nullptr) return 0;
  p.iSpareFlag = 11;
  p.iAreaListFlag = 7;
  p.iLibState = 1;
  if (!SetLibPath(p.szPoiPath, path, false)) {
    p.iLibState = 0;
    kqnav::SetError(kqnav::kErrPoiOpenFailed);
    return 0;
  }
  if (KQPF_OpenIdxFile() <= 0) {
    // A library without its index answers nothing: the start-up must see the failure.
    p.iLibState = 0;
    return 0;
  }
  const uint8_t mode = DataMode(p.stIdxHead);
  // In these modes place files belong to single areas and are opened later by code; otherwise one
  // file under the china directory serves the whole library.
  if (mode == 2 || mode == 3) return KQPF_InitAreaDataFlag();
  const int r = KQPF_OpenPdtFile(0);
  if (r <= 0) {
    p.iLibState = 0;
    return 0;
  }
  // The result is ignored on purpose of the return value: the library counts as open even when its
  // keyword index cannot be opened.
  KQPF_IDX_OpenPdtFile(0);
  return r;
}

// The first start calls this on a record that is still all zero, so each step has to cope with
// null files and tables. The path and counts are left as they were.
int KQPF_RelLibPOI(void) {
  POIPARAMS& p = g_stPoiParams;
  p.iLibState = 0;
  kqnav::poi::ForgetKeptMeshes();
  KQPF_CloseIdxFile();
  KQPF_ClosePdtFile();
  KQPF_IDX_ClosePdtFile();
  KQPF_EStaidFree();
  KQPF_AreaMemFree();
  return 1;
}

// ---- user library ----

int PUSER_EStaidMalloc(void) {
  // Works like the system library's allocation, with the same need for released pointers, but has
  // no tables for classes, candidates, result places or equal characters.
  USERPARAMS& p = g_stUserParams;
  const int a = p.siAreaNum, c = p.siCharNum, w = p.siWordNum;
  if (a < 0 || a > fmt::kMaxAreaNum || c < 0 || w < 0 || p.siSpellNum < 0) return 0;
  p.pusSimpChars = Alloc<uint16_t>(2u * c);
  p.pusTradChars = Alloc<uint16_t>(2u * c);
  p.pusCharSpell = Alloc<uint16_t>(2u * c);
  p.pstWordList = Alloc<POIWORDINFO>(sizeof(POIWORDINFO) * w);
  p.pstSpellList = Alloc<POISPELLINFO>(sizeof(POISPELLINFO) * (p.siSpellNum + 1u));
  p.pstLWordList =
      Alloc<LWORD>(static_cast<std::size_t>(KQPF_LWORD_BYTES) * std::max(c, KQPF_LWORD_MIN));
  p.pstSubAdminList = Alloc<void>(KQPF_SUBADMIN_BYTES);
  p.pstAreaList = Alloc<POIAREAINFO>(sizeof(POIAREAINFO) * a);
  if (!p.pusSimpChars || !p.pusTradChars || !p.pusCharSpell || !p.pstWordList || !p.pstSpellList ||
      !p.pstLWordList || !p.pstSubAdminList || !p.pstAreaList) {
    kqnav::SetError(kqnav::kErrPoiNoMemory);
    p.iLibState = 0;
    return 0;
  }
  p.pusCurChars = g_kqNEGlobal.cLanguage == 2 ? p.pusTradChars : p.pusSimpChars;
  p.iLibState = 1;
  return 1;
}

int PUSER_EStaidFree(void) {
  USERPARAMS& p = g_stUserParams;
  Release(p.pusSimpChars);
  Release(p.pusTradChars);
  Release(p.pusCharSpell);
  Release(p.pstWordList);
  Release(p.pstSpellList);
  Release(p.pstLWordList);
  Release(p.pstSubAdminList);
  Release(p.pstAreaList);
  p.pusCurChars = nullptr;
  return 1;
}

int PUSER_CloseIdxFile(void) {
  CloseFile(g_stUserParams.fpIdxFile);
  return 1;
}

int PUSER_ClosePdtFile(void) {
  CloseFile(g_stUserParams.fpPdtFile);
  return 1;
}

// Unlike the system library, this keeps the data flags as the file gives them.
int PUSER_LoadAreaInfo(void) {
  USERPARAMS& p = g_stUserParams;
  if (p.iLibState != 1 || p.fpIdxFile == nullptr || p.pstAreaList == nullptr) return 0;
  return ReadAreaList(p, false) ? 1 : 0;
}

int PUSER_OpenIdxFile(void) {
  USERPARAMS& p = g_stUserParams;
  CloseFile(p.fpIdxFile);
  p.fpIdxFile = OpenIndexFile(p);
  if (p.fpIdxFile == nullptr) return 0;
  unsigned char count[fmt::kCountSize];
  if (!ReadHead(p, count)) {
    kqnav::SetError(kqnav::kErrPoiBadSeek);
    return 0;
  }
  p.iMaxPoiNum = kqnav::DecodeI32(count + fmt::kCntMaxPoiNum);
  p.siMaxMeshNum = kqnav::DecodeI16(count + fmt::kCntMaxMeshNum);
  // The last argument is 0 because no equal-character pairs are read for this library.
  if (!DictionaryFits(p.fpIdxFile, p.ulCountOff, p.siCharNum, p.siWordNum, p.siSpellNum, 0)) {
    kqnav::SetError(kqnav::kErrPoiBadSeek);
    return 0;
  }
  const int r = PUSER_EStaidMalloc();
  if (r != 1) return r;
  uint64_t at = 0;
  if (!ReadDictionary(p, &at) || PUSER_LoadAreaInfo() != 1) {
    kqnav::SetError(kqnav::kErrPoiBadSeek);
    return 0;
  }
  return 1;
}

int PUSER_GetAreaDataPath(int32_t code, char* path) {
  return GetAreaDataPath(g_stUserParams, code, path);
}

int PUSER_OpenPdtFile(int32_t code) {
  USERPARAMS& p = g_stUserParams;
  if (p.fpPdtFile == nullptr) p.fpPdtFile = OpenAreaFile(p, code, "allpoi.pdt");
  return p.fpPdtFile != nullptr ? 1 : 0;
}

int PUSER_InitLibPOI(const char* path) {
  USERPARAMS& p = g_stUserParams;
  PUSER_RelLibPOI();  // as for the system library
  std::memset(&p, 0, sizeof p);
  // The user library needs an open system library. The check comes after the release, so a refused
  // start still leaves the previous user library closed.
  if (path == nullptr || g_stPoiParams.iLibState <= 0) return 0;
  p.iUserMode = 4;
  p.iLibState = 1;
  if (!SetLibPath(p.szPoiPath, path, true)) {
    p.iLibState = 0;
    return 0;
  }
  int r = PUSER_OpenIdxFile();
  if (r <= 0) {
    p.iLibState = 0;
    return r;
  }
  const uint8_t mode = DataMode(p.stIdxHead);
  if (mode != 2 && mode != 3) {
    r = PUSER_OpenPdtFile(0);
    if (r <= 0) p.iLibState = 0;
  }
  return r;
}

int PUSER_RelLibPOI(void) {
  USERPARAMS& p = g_stUserParams;
  p.iLibState = 0;
  PUSER_CloseIdxFile();
  PUSER_ClosePdtFile();
  PUSER_EStaidFree();
  PUSER_AreaMemFree();
  return 1;
}

// PUSER_InitLibPOI releases the library again, which does nothing more the second time. The path
// must not be the record's own szPoiPath, since the record is cleared before the path is read.
int PUSER_ResetPoiPath(const char* path) {
  PUSER_RelLibPOI();
  return PUSER_InitLibPOI(path);
}

// The version text is the head without its first four bytes. It stays available only while the
// library is open, and the extra zero byte in the buffer ends it.
int PUSER_GetDataVersion(VERSIONDATA* out) {
  const USERPARAMS& p = g_stUserParams;
  if (out == nullptr || p.iLibState < 1) return 0;
  char text[fmt::kHeadSize - 4 + 1] = {};
  std::memcpy(text, p.stIdxHead + 4, sizeof text - 1);  // terminated even when the head is not
  Version_GetVersionData(out, text);
  return 1;
}
