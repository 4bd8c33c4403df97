// Traffic root, city list, city selection and the tables a selection loads.
#include <cstdlib>
#include <cstring>

#include "guide_facade.h"
#include "kq/user_file.h"
#include "le_codec.h"
#include "map_errors.h"
#include "map_files.h"
#include "pub_error.h"
#include "sys_param.h"
#include "traffic_tables.h"

// Builds the traffic folder path, reads the list of cities in it and, for a selected city, loads
// the tables and opens the files that the traffic layer and event code work on. The listing and
// selecting MAP_ functions rebuild the path, then pass on to their Maptraffic_ counterparts, which
// keep the results in the globals below. A selection drops the previous one, rereads the list,
// loads road states before the location index that refers to them, and opens the mesh files last.
// With cTrafficSource 1 a byte table of states replaces those two tables.
char g_pTrafficDir[KQ_MAX_PATH];
TmcCityList g_stCityInfo;
RECT g_stCityRect;
// Searched as pairs of records, one pair per location code, in ascending lCode; the file has to
// supply that order, as nothing here sorts.
TmcLocIdxRecord* g_pstTmcLocIdx;
int32_t g_lTmcLocIdxNum;
// Has to be in ascending ulRoadId for the binary search by road id. The lists in g_pstTmcLocIdx
// hold positions in this array, so both are loaded and freed together.
EventSDT* g_stEventSDT;
int32_t g_lEventSDTCnt;
uint8_t* g_stWTmcEvent;
int32_t g_lWTmcEventCnt;
FILE* g_ptmcIdx0;
FILE* g_ptmcmap0;
FILE* g_ptmcmap1;
FILE* g_ptmcmap2;
// Borrowed: the mesh code points it at g_ptmcmap1 or g_ptmcmap2, so it is reset but not closed.
FILE* g_ptmcmap;

namespace {

using kqnav::DecodeI16;
using kqnav::DecodeI32;
using kqnav::DecodeU16;
using kqnav::DecodeU32;
using kqnav::SetError;

// Bytes skipped ahead of the count in CityIdx.dat, Chinaid.dat, tmclocidx.dat and tmcidx0.dat;
// Event.dat starts directly with its count.
constexpr long kTmcHead = 112;
constexpr int kCityRecord = 80;
// Fixed part of a location record. Its list follows with 4 bytes per entry, so a record with 3
// entries takes 32 bytes.
constexpr int kLocHead = 20;
constexpr int kRoadRecord = 12;

// Frees the buffer on whichever path the reader returns. Pass it by pointer or reference, as a
// copy would free the same buffer twice.
struct FileImage {
  unsigned char* data = nullptr;
  long size = 0;
  ~FileImage() { std::free(data); }
};

// 1 read, -1 not opened, -2 no memory.
int ReadWhole(const char* path, FileImage* img) {
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (fp == nullptr) return -1;
  long size = -1;
  if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
  if (size < 0 || std::fseek(fp, 0, SEEK_SET) != 0) {
    std::fclose(fp);
    return -1;
  }
  // The extra byte keeps the request above zero for an empty file, so a null result can only mean
  // no memory.
  img->data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (img->data == nullptr) {
    std::fclose(fp);
    return -2;
  }
  img->size = static_cast<long>(std::fread(img->data, 1, static_cast<size_t>(size), fp));
  std::fclose(fp);
  return 1;
}

// A city folder name: terminated within its 16 bytes, no separator and no "..".
bool CityPathSafe(const char (&path)[16]) {
  // This check comes first because strchr and strstr below read on until they meet the terminator.
  const void* end = std::memchr(path, '\0', sizeof path);
  if (end == nullptr || path[0] == '\0') return false;
  if (std::strchr(path, '/') != nullptr || std::strchr(path, '\\') != nullptr) return false;
  return std::strstr(path, "..") == nullptr;
}

bool CanOpen(const char* path) {
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (fp == nullptr) return false;
  std::fclose(fp);
  return true;
}

void CloseFile(FILE** fp) {
  if (*fp != nullptr) std::fclose(*fp);
  *fp = nullptr;
}

void FreeCityList() {
  std::free(g_stCityInfo.pCity);
  g_stCityInfo = {};
}

// Location index from tmclocidx.dat: every list entry names a road-state record.
bool BuildLocIdx(const FileImage& img, int32_t roads) {
  if (img.size < kTmcHead + 4) return false;
  const uint32_t r = DecodeU32(img.data + kTmcHead);
  // Limits r by the fixed parts before allocating: a 216-byte file holds at most (216 - 116) / 20
  // = 5 records. The lists are checked one by one in the loop.
  if (r > static_cast<uint32_t>((img.size - kTmcHead - 4) / kLocHead)) return false;
  auto* idx = static_cast<TmcLocIdxRecord*>(std::calloc(r == 0 ? 1 : r, sizeof(TmcLocIdxRecord)));
  if (idx == nullptr) {
    SetError(kqnav::kErrMapNoMemory);
    return false;
  }
  // Published before it is filled, so that after a failure halfway the caller's Maptraffic_Final
  // frees the lists read so far. The calloc above leaves the lists of unread records null, which
  // free accepts.
  g_pstTmcLocIdx = idx;
  g_lTmcLocIdxNum = static_cast<int32_t>(r);
  long at = kTmcHead + 4;
  for (uint32_t i = 0; i < r; ++i) {
    if (img.size - at < kLocHead) return false;
    const unsigned char* p = img.data + at;
    TmcLocIdxRecord& rec = idx[i];
    rec.lCode = DecodeI32(p);
    rec.nDirection = DecodeI16(p + 4);
    rec.lNext0 = DecodeI32(p + 8);
    rec.lNext1 = DecodeI32(p + 12);
    const int16_t k = DecodeI16(p + 16);
    at += kLocHead;
    if (k < 0 || (img.size - at) / 4 < k) return false;
    if (k > 0) {
      rec.pList = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(k)));
      if (rec.pList == nullptr) {
        SetError(kqnav::kErrMapNoMemory);
        return false;
      }
      for (int16_t j = 0; j < k; ++j) {
        const int32_t e = DecodeI32(img.data + at + 4 * j);
        // The event code uses these entries to index g_stEventSDT without a further check, so a
        // bad one rejects the whole index.
        if (e < 0 || e >= roads) return false;
        rec.pList[j] = e;
      }
    }
    rec.nCount = k;
    at += 4L * k;
  }
  return true;
}

bool BuildRoadStates(const FileImage& img) {
  if (img.size < kTmcHead + 4) return false;
  const uint32_t m = DecodeU32(img.data + kTmcHead);
  if (m > static_cast<uint32_t>((img.size - kTmcHead - 4) / kRoadRecord)) return false;
  auto* t = static_cast<EventSDT*>(std::calloc(m == 0 ? 1 : m, sizeof(EventSDT)));
  if (t == nullptr) {
    SetError(kqnav::kErrMapNoMemory);
    return false;
  }
  for (uint32_t i = 0; i < m; ++i) {
    const unsigned char* p = img.data + kTmcHead + 4 + kRoadRecord * static_cast<long>(i);
    // A road starts in state 1, the value ResetStates returns to. Record 2, for example, is
    // decoded at 112 + 4 + 2 * 12 = 140.
    t[i] = EventSDT{DecodeU32(p), 1, DecodeI32(p + 4), DecodeI32(p + 8)};
  }
  g_stEventSDT = t;
  g_lEventSDTCnt = static_cast<int32_t>(m);
  return true;
}

void FreeLocIdx() {
  for (int32_t i = 0; g_pstTmcLocIdx != nullptr && i < g_lTmcLocIdxNum; ++i)
    std::free(g_pstTmcLocIdx[i].pList);
  std::free(g_pstTmcLocIdx);
  g_pstTmcLocIdx = nullptr;
  g_lTmcLocIdxNum = 0;
}

}  // namespace

// No separator is put between g_pMapDir and the folder name, so g_pMapDir has to end with its own.
// The choice follows cTrafficSource, which is why the path must be built again after that setting
// changes.
void Maptraffic_BuildRoot(void) {
  const char* map = g_pMapDir != nullptr ? g_pMapDir : "";
  const char* fmt = g_kqNEGlobal.cTrafficSource == 1 ? "%swtmc%c" : "%stmc%c";
  kqnav::FormatPath(g_pTrafficDir, sizeof g_pTrafficDir, fmt, map, g_chSlash);
}

// Overwrites the pointers without freeing them, so it belongs before the first load; once
// something is loaded, use Maptraffic_Final instead.
int Maptraffic_Inite(void) {
  g_stCityInfo = {};
  g_stCityRect = {};
  g_pstTmcLocIdx = nullptr;
  g_lTmcLocIdxNum = 0;
  g_stEventSDT = nullptr;
  g_lEventSDTCnt = 0;
  g_stWTmcEvent = nullptr;
  g_lWTmcEventCnt = 0;
  g_ptmcIdx0 = g_ptmcmap0 = g_ptmcmap1 = g_ptmcmap2 = g_ptmcmap = nullptr;
  for (TmcLaySlot& s : g_stTmcMapLay) s = {};
  g_stTraficLayer = {};
  return 1;
}

// Can be called repeatedly, since what it frees or closes is also set to null. It also drops the
// city list and the cached meshes, but not the built layer in g_stTraficLayer, which
// Mapall_FreeTraficInfo releases.
int Maptraffic_Final(void) {
  FreeLocIdx();
  std::free(g_stEventSDT);
  g_stEventSDT = nullptr;
  g_lEventSDTCnt = 0;
  std::free(g_stWTmcEvent);
  g_stWTmcEvent = nullptr;
  g_lWTmcEventCnt = 0;
  FreeCityList();
  for (int i = 0; i < kTmcSlots; ++i) Maptraffic_tmcFree(i);
  CloseFile(&g_ptmcIdx0);
  CloseFile(&g_ptmcmap0);
  CloseFile(&g_ptmcmap1);
  CloseFile(&g_ptmcmap2);
  g_ptmcmap = nullptr;
  g_stCityRect = {};
  return 1;
}

// Returns the number of cities kept, or 0 on failure. The array handed out stays owned by
// g_stCityInfo and dies with the next call or the next Maptraffic_Final.
int Maptraffic_GetCityInfo(TMCCITYINFO** out) {
  FreeCityList();
  char path[KQ_MAX_PATH];
  FileImage img;
  const int r = kqnav::FormatPath(path, sizeof path, "%s%s", g_pTrafficDir, "CityIdx.dat")
                    ? ReadWhole(path, &img)
                    : -1;
  if (r != 1) {
    SetError(r == -2 ? kqnav::kErrMapNoMemory : kqnav::kErrMapOpenFailed);
    return 0;
  }
  if (img.size < kTmcHead + 2) {
    SetError(kqnav::kErrMapBadSeek);
    return 0;
  }
  const uint16_t n = DecodeU16(img.data + kTmcHead);
  if (static_cast<long>(n) * kCityRecord > img.size - kTmcHead - 2) {
    SetError(kqnav::kErrMapBadSeek);
    return 0;
  }
  auto* cities = static_cast<TMCCITYINFO*>(std::calloc(n == 0 ? 1 : n, sizeof(TMCCITYINFO)));
  if (cities == nullptr) {
    SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  int32_t kept = 0;
  for (uint16_t i = 0; i < n; ++i) {
    const unsigned char* p = img.data + kTmcHead + 2 + static_cast<long>(i) * kCityRecord;
    TMCCITYINFO c{};
    std::memcpy(c.CityCName, p, 24);
    std::memcpy(c.CityEName, p + 24, 24);
    for (int k = 0; k < 4; ++k) c.RCityRect[k] = DecodeI32(p + 48 + 4 * k);
    std::memcpy(c.CityPath, p + 64, 16);
    if (!CityPathSafe(c.CityPath)) continue;  // a folder name that would leave the traffic root
    char probe[KQ_MAX_PATH];
    if (!kqnav::FormatPath(probe, sizeof probe, "%s%s%c%s", g_pTrafficDir, c.CityPath, g_chSlash,
                           "tmcmap0.dat") ||
        !CanOpen(probe))
      continue;
    // Skipped records leave no gap, so a city index counts kept cities, not file records: if the
    // second of three is skipped, the third gets index 1.
    cities[kept++] = c;
  }
  g_stCityInfo = TmcCityList{kept, cities};
  if (out != nullptr) *out = cities;
  return kept;
}

// The index refers to the list as it is read again here, because Maptraffic_Final has just freed
// the old one. The previous selection is gone even when the new one fails or the index is out of
// range.
int Maptraffic_SelectCityDir(int32_t city) {
  Maptraffic_Final();
  if (g_stCityInfo.pCity == nullptr && Maptraffic_GetCityInfo(nullptr) <= 0) return 0;
  if (city < 0 || city >= g_stCityInfo.lCount) return 0;
  // This reference dies with the next Maptraffic_Final, so the rectangle and dir are taken from it
  // before a failure path below can make that call.
  const TMCCITYINFO& c = g_stCityInfo.pCity[city];
  g_stCityRect = RECT{c.RCityRect[0], c.RCityRect[1], c.RCityRect[2], c.RCityRect[3]};
  char dir[KQ_MAX_PATH];
  if (!kqnav::FormatPath(dir, sizeof dir, "%s%s%c", g_pTrafficDir, c.CityPath, g_chSlash)) {
    SetError(kqnav::kErrMapOpenFailed);
    return 0;
  }
  char path[KQ_MAX_PATH];
  const bool tmc = g_kqNEGlobal.cTrafficSource != 1;
  if (tmc) {
    FileImage roads;
    FileImage locs;
    const char* names[2] = {"Chinaid.dat", "tmclocidx.dat"};
    FileImage* imgs[2] = {&roads, &locs};
    for (int i = 0; i < 2; ++i) {
      const int r = kqnav::FormatPath(path, sizeof path, "%s%s", dir, names[i])
                        ? ReadWhole(path, imgs[i])
                        : -1;
      if (r == -1) {
        Maptraffic_Final();
        SetError(kqnav::kErrMapOpenFailed);
        return 0;
      }
      if (r == -2) {
        SetError(kqnav::kErrMapNoMemory);
        return 0;
      }
    }
    // Road states go first: their count is the upper bound for the list entries of the location
    // index.
    if (!BuildRoadStates(roads) || !BuildLocIdx(locs, g_lEventSDTCnt)) {
      if (g_ul32ErrorCode != kqnav::kErrMapNoMemory) SetError(kqnav::kErrMapBadSeek);
      Maptraffic_Final();
      return 0;
    }
  }
  if (!kqnav::FormatPath(path, sizeof path, "%s%s", dir, "tmcidx0.dat") ||
      (g_ptmcIdx0 = kq::userfile::OpenReadStream(path)) == nullptr) {
    SetError(kqnav::kErrMapOpenFailed);
    return 0;
  }
  if (!tmc) {
    unsigned char b[2];
    // The count behind the header gives the number of road keys; each gets one byte that starts in
    // state 1. The cell offset table follows directly at 114.
    if (std::fseek(g_ptmcIdx0, kTmcHead, SEEK_SET) != 0 || std::fread(b, 1, 2, g_ptmcIdx0) != 2) {
      SetError(kqnav::kErrMapBadSeek);
      return 0;
    }
    const uint16_t n = DecodeU16(b);
    g_stWTmcEvent = static_cast<uint8_t*>(std::malloc(n == 0 ? 1 : n));
    if (g_stWTmcEvent == nullptr) {
      SetError(kqnav::kErrMapNoMemory);
      return 0;
    }
    std::memset(g_stWTmcEvent, 1, n);
    g_lWTmcEventCnt = n;
  }
  FILE** maps[3] = {&g_ptmcmap0, &g_ptmcmap1, &g_ptmcmap2};
  for (int i = 0; i < 3; ++i) {
    char name[24];  // room for any int, though i is 0..2
    std::snprintf(name, sizeof name, "tmcmap%d.dat", i);
    if (!kqnav::FormatPath(path, sizeof path, "%s%s", dir, name) ||
        (*maps[i] = kq::userfile::OpenReadStream(path)) == nullptr) {
      SetError(kqnav::kErrMapOpenFailed);
      return 0;
    }
  }
  // Told only now, when the tables and the files of the new city are all in place.
  GUIDE_CityChangedTMC();
  return 1;
}

// Drops the last two digits of code and takes the first city with that number among its four
// RCityRect values, so 11012345 looks for 110123. Returns 0 when none has it.
int Maptraffic_SelectCityDirEx(int32_t code) {
  if (g_stCityInfo.pCity == nullptr && Maptraffic_GetCityInfo(nullptr) <= 0) return 0;
  const int32_t want = code / 100;
  for (int32_t i = 0; i < g_stCityInfo.lCount; ++i)
    for (int k = 0; k < 4; ++k)
      if (g_stCityInfo.pCity[i].RCityRect[k] == want) return Maptraffic_SelectCityDir(i);
  return 0;
}

// Returns the number of events and passes the array to the caller, who releases it with
// Maptraffic_FreeEventContent and this same count. A file with no events gives 0 without setting
// an error, and out is left untouched.
int Maptraffic_GetEventContent(EventContentEx** out) {
  char path[KQ_MAX_PATH];
  FileImage img;
  const int r = kqnav::FormatPath(path, sizeof path, "%s%s", g_pTrafficDir, "Event.dat")
                    ? ReadWhole(path, &img)
                    : -1;
  if (r != 1) {
    SetError(r == -2 ? kqnav::kErrMapNoMemory : kqnav::kErrMapOpenFailed);
    return 0;
  }
  if (img.size < 4) {
    SetError(kqnav::kErrMapBadSeek);
    return 0;
  }
  const uint32_t n = DecodeU32(img.data);
  if (n == 0) return 0;
  if (n > static_cast<uint32_t>((img.size - 4) / 40)) {
    SetError(kqnav::kErrMapBadSeek);
    return 0;
  }
  auto* ev = static_cast<EventContentEx*>(std::calloc(n, sizeof(EventContentEx)));
  if (ev == nullptr) {
    SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  long at = 4;
  for (uint32_t i = 0; i < n; ++i) {
    if (img.size - at < 40) {
      Maptraffic_FreeEventContent(ev, static_cast<int32_t>(i));
      SetError(kqnav::kErrMapBadSeek);
      return 0;
    }
    const unsigned char* p = img.data + at;
    int32_t f[9];
    for (int k = 0; k < 9; ++k) f[k] = DecodeI32(p + 4 * k);
    ev[i] = EventContentEx{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], nullptr};
    const uint32_t len = DecodeU32(p + 36);
    if (len == 0) {
      at += 40;
      continue;
    }
    // An event with detail is 36 + L bytes long; its detail text is the L bytes after the length
    // word.
    if (len < 4 || static_cast<unsigned long>(img.size - at - 40) < len - 4 + 0UL) {
      Maptraffic_FreeEventContent(ev, static_cast<int32_t>(i));
      SetError(kqnav::kErrMapBadSeek);
      return 0;
    }
    // The length word counts its own 4 bytes: 14 means 10 bytes of text and an event of 36 + 14 =
    // 50 bytes. The extra zero byte terminates the text.
    const uint32_t text = len - 4;
    ev[i].szEnventDetail = static_cast<char*>(std::calloc(text + 1, 1));
    if (ev[i].szEnventDetail == nullptr) {
      Maptraffic_FreeEventContent(ev, static_cast<int32_t>(i));
      SetError(kqnav::kErrMapNoMemory);
      return 0;
    }
    std::memcpy(ev[i].szEnventDetail, p + 40, text);
    at += 36 + static_cast<long>(len);
  }
  if (out != nullptr)
    *out = ev;
  else
    Maptraffic_FreeEventContent(ev, static_cast<int32_t>(n));
  return static_cast<int32_t>(n);
}

void Maptraffic_FreeEventContent(EventContentEx* events, int32_t count) {
  for (int32_t i = 0; events != nullptr && i < count; ++i) std::free(events[i].szEnventDetail);
  std::free(events);
}

// The root is rebuilt on each call, so a changed map folder or cTrafficSource takes effect here.
int MAP_SelectCityDir(int32_t city) {
  Maptraffic_BuildRoot();
  return Maptraffic_SelectCityDir(city);
}

int MAP_SelectCityDirEx(int32_t code) {
  Maptraffic_BuildRoot();
  return Maptraffic_SelectCityDirEx(code);
}

int MAP_GetCityInfo(TMCCITYINFO** out) {
  Maptraffic_BuildRoot();
  return Maptraffic_GetCityInfo(out);
}

int MAP_TrafficFinal(void) { return Maptraffic_Final(); }
