#include "camalert/usp_poi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "camalert/file_format.h"
#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "geo.h"
#include "kq/user_file.h"

USPPOI* g_pUspPoi = nullptr;
int g_iUspCount = 0;
char g_szUspPath[PATH_MAX] = {};
FILE* g_fpUspPOI = nullptr;
int g_iUspLangType = 129;
int g_iUspSpeedingFlag = 65;

namespace {

using namespace camalert;

constexpr uint16_t kTypeLimit = 3;

constexpr int kMinLon = 70000000, kMaxLon = 140000000;
constexpr int kMinLat = 15000000, kMaxLat = 60000000;

constexpr const char kFileName[] = "uspoi.pat";
constexpr const char kTempSuffix[] = ".tmp";

int m_allocFailIn = -1;

// The file read last when it could not be taken whole (its count word disagrees with the records
// it holds, or it holds more than the store takes); empty otherwise. The next save to that file
// keeps it aside before replacing it, so that what the user had can still be recovered by hand.
std::string m_damagedFile;

USPPOI* AllocStore() {
  if (m_allocFailIn >= 0 && m_allocFailIn-- == 0) return nullptr;
  return new (std::nothrow) USPPOI[kUspMaxCount]();
}

// A new temporary beside uspoi.pat, created here and now: whatever sits at
// its name (a file left by an interrupted save, a planted link) is unlinked,
// never followed, and the create refuses anything that reappears there.
FILE* CreateTemporary(const std::string& temp) {
  const int fd = kq::userfile::CreateTemporary(temp.c_str());
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    close(fd);
    unlink(temp.c_str());
  }
  return f;
}

// Keeps the damaged file under one of its damaged names (kq::userfile::KeepAsideWith: never
// replacing a kept copy, the oldest giving way when all are taken). A second link keeps the old
// bytes under the file's own name until the new file is renamed over it, so that a save cut short
// never leaves the name empty, and a save after such a one finds the file kept already; where the
// file system has no links the file is moved aside. False when it could not be kept.
bool KeepDamagedAside(const std::string& file) {
  struct stat damaged {};
  if (lstat(file.c_str(), &damaged) != 0) return errno == ENOENT;  // nothing left to replace
  const auto place = [&](const std::string& aside) {
    struct stat st {};
    if (lstat(aside.c_str(), &st) == 0) {
      if (st.st_dev == damaged.st_dev && st.st_ino == damaged.st_ino) return true;
      errno = EEXIST;
      return false;
    }
    if (linkat(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), 0) == 0) return true;
    if (errno == EEXIST || errno == ENOENT) return false;
    return kq::userfile::MoveNoReplace(file.c_str(), aside.c_str());
  };
  // ENOENT: the file went meanwhile, so there is nothing left to replace.
  return kq::userfile::KeepAsideWith(file.c_str(), place) || errno == ENOENT;
}

std::string FilePath(bool temp) {
  std::string p = std::string(g_szUspPath) + kFileName;
  if (temp) p += kTempSuffix;
  return p;
}

int RadiusOf(uint16_t type, uint16_t v) {
  const int band = v <= 60 ? 0 : (v <= 90 ? 1 : 2);
  static constexpr int kLimit[] = {100, 200, 300};
  static constexpr int kCamera[] = {200, 400, 600};
  return type == kTypeLimit ? kLimit[band] : kCamera[band];
}

bool SamePosition(const USPPOI& a, const USPPOI& b) {
  return a.stPH.lLon == b.stPH.lLon && a.stPH.lLat == b.stPH.lLat;
}

int SaveIfAsked(int save) { return save >= 1 ? USP_WriteAllData() : 1; }

void Append(char* text, size_t size, const char* fmt, auto... args) {
  const size_t used = strnlen(text, size);
  if (used + 1 >= size) return;
  std::snprintf(text + used, size - used, fmt, args...);
}

// GBK words of the Chinese sentences.
constexpr const char kZhLimitAhead[] = "[n2]\xc7\xb0\xb7\xbd\xcf\xde\xcb\xd9";  // [n2]前方限速
constexpr const char kZhKmEnd[] = "\xb9\xab\xc0\xef[n0]";                       // 公里[n0]
constexpr const char kZhCommaSpeeding[] = "\xa3\xac\xc4\xfa\xd2\xd1\xb3\xac\xcb\xd9";  // ，您已超速
constexpr const char kZhAboutAhead[] = "[n2]\xc7\xb0\xb7\xbd\xb4\xf3\xd4\xbc";  // [n2]前方大约
constexpr const char kZhUnitMetre[] = "\xc3\xd7";                               // 米
constexpr const char kZhTagAhead[] = "[n2]\xc7\xb0\xb7\xbd";                    // [n2]前方
constexpr const char kZhHasLimitCamera[] =
    "\xd3\xd0\xcf\xde\xcb\xd9\xc9\xe3\xcf\xf3\xcd\xb7";             // 有限速摄象头
constexpr const char kZhCommaLimit[] = "\xa3\xac\xcf\xde\xcb\xd9";  // ，限速
constexpr const char kZhHasCameraEnd[] = "\xd3\xd0\xc9\xe3\xcf\xf3\xcd\xb7[n0]";  // 有摄象头[n0]

void WriteSentence(const USPPOI& p, long d, uint16_t v, char* text, size_t size) {
  const bool zh = g_iUspLangType == kLangChinese;
  // A limit of 0 means none: nobody is speeding against it.
  const bool speeding =
      p.stPH.usSpeed != 0 && p.stPH.usSpeed < v && g_iUspSpeedingFlag == kSpeedingOn;
  const int limit = p.stPH.usSpeed;
  text[0] = '\0';
  if (p.stPH.usType == kTypeLimit) {
    if (zh) {
      Append(text, size, "%s%d%s", kZhLimitAhead, limit, kZhKmEnd);
      if (speeding) Append(text, size, "%s", kZhCommaSpeeding);
    } else {
      Append(text, size, "%s%d%s", "[n2]speed limit ahead,", limit, "kilometers per hour[n0]");
      if (speeding) Append(text, size, "%s", ",speeding");
    }
    return;
  }
  const long rem = d % 50;
  d = rem < 26 ? d - rem : d - rem + 50;
  const bool sayDistance = d >= 50;
  if (zh) {
    if (sayDistance) {
      Append(text, size, "%s%ld%s", kZhAboutAhead, d, kZhUnitMetre);
    } else {
      Append(text, size, "%s", kZhTagAhead);
    }
    if (limit != 0) {
      Append(text, size, "%s", kZhHasLimitCamera);
      Append(text, size, "%s%d%s", kZhCommaLimit, limit, kZhKmEnd);
      if (speeding) Append(text, size, "%s", kZhCommaSpeeding);
    } else {
      Append(text, size, "%s", kZhHasCameraEnd);
    }
  } else if (limit != 0) {
    if (sayDistance) {
      Append(text, size, "[n2]%s%ld%s", "in about ", d, "meter restriction camera is located");
    } else {
      Append(text, size, "[n2]%s", "restriction camera ahread ");
    }
    Append(text, size, "%s%d%s", ",the speed limit ", limit, " kilometers per hour[n0]");
    if (speeding) Append(text, size, "%s", ",speeding");
  } else if (sayDistance) {
    Append(text, size, "[n2]%s%ld%s[n0]", "in about ", d, "meter a camera is located");
  } else {
    Append(text, size, "[n2]%s[n0]", "a camera ahread");
  }
}

}  // namespace

namespace camalert {
void SetUspAllocFailure(int n) { m_allocFailIn = n; }
}  // namespace camalert

int USP_Global_Dist(int lon1, int lat1, int lon2, int lat2) {
  return RhumbDistance(lon1, lat1, lon2, lat2);
}

int USP_IsPointOutAround(int plon, int plat, int lon, int lat, int r) {
  return SafePartlyPtNoInDistance(plon, plat, lon, lat, r);
}

int USP_Init(const char* path) {
  if (path == nullptr) return 0;
  const size_t len = std::strlen(path);
  // The directory and a separator must fit the path buffer.
  if (len > sizeof g_szUspPath - 2) return 0;
  std::memcpy(g_szUspPath, path, len + 1);
  if (len >= 1 && path[len - 1] != '/' && path[len - 1] != '\\') {
    g_szUspPath[len] = '/';
    g_szUspPath[len + 1] = '\0';
  }
  g_iUspLangType = kLangChinese;
  g_iUspSpeedingFlag = kSpeedingOn;
  if (g_pUspPoi == nullptr) {
    g_pUspPoi = AllocStore();
    if (g_pUspPoi == nullptr) return 0;
    g_iUspCount = 0;
    USP_ReadAllData();
  }
  return 1;
}

int USP_Release() {
  delete[] g_pUspPoi;
  g_pUspPoi = nullptr;
  g_iUspCount = 0;
  m_damagedFile.clear();
  USP_CloseFile();
  return 1;
}

int USP_SetLangType(int value) {
  if (value == kLangChinese || value == kLangEnglish) {
    g_iUspLangType = value;
    return 1;
  }
  if (value == kSpeedingOn || value == kSpeedingOff) {
    g_iUspSpeedingFlag = value;
    return 1;
  }
  return 0;
}

int USP_OpenFile(const char* mode) {
  USP_CloseFile();
  if (mode == nullptr) return 0;
  const bool write = std::strcmp(mode, "wb") == 0;
  if (!write && std::strcmp(mode, "rb") != 0) return 0;
  g_fpUspPOI = write ? CreateTemporary(FilePath(true))
                     : kq::userfile::OpenReadStream(FilePath(false).c_str());
  return g_fpUspPOI != nullptr ? 1 : 0;
}

void USP_CloseFile() {
  if (g_fpUspPOI != nullptr) std::fclose(g_fpUspPOI);
  g_fpUspPOI = nullptr;
}

int USP_ReadAllData() {
  if (g_pUspPoi == nullptr) return 0;
  if (!USP_OpenFile("rb")) return 0;
  struct stat st {};
  const long long size = fstat(fileno(g_fpUspPOI), &st) == 0 ? st.st_size : -1;
  uint8_t word[4];
  long long declared = -1;
  if (std::fread(word, 1, 4, g_fpUspPOI) == 4) declared = static_cast<int32_t>(GetLE32(word));
  // A count word that agrees with the file is taken; otherwise (a damaged word, a file cut short
  // or grown) the whole records the file holds. Never more than the store holds either way.
  const bool agrees = declared >= 0 && declared <= kUspMaxCount &&
                      size == 4 + declared * static_cast<long long>(kUspRecordSize);
  const long long held = size < 0 ? kUspMaxCount : std::max(0LL, size - 4) / kUspRecordSize;
  const long long wanted = std::min<long long>(agrees ? declared : held, kUspMaxCount);
  std::vector<USPPOI> read;
  uint8_t raw[kUspRecordSize];
  while (static_cast<long long>(read.size()) < wanted) {
    if (std::fread(raw, 1, kUspRecordSize, g_fpUspPOI) != kUspRecordSize) break;
    USP_Encrypt_Code(raw, kUspRecordSize, 1);
    read.push_back(DecodeUspPoi(raw));
  }
  USP_CloseFile();
  const bool damaged = size != 0 && (!agrees || static_cast<long long>(read.size()) != wanted);
  m_damagedFile = damaged ? FilePath(false) : std::string();
  std::memset(g_pUspPoi, 0, sizeof(USPPOI) * kUspMaxCount);
  std::copy(read.begin(), read.end(), g_pUspPoi);
  g_iUspCount = static_cast<int>(read.size());
  return 1;
}

int USP_WriteAllData() {
  if (g_pUspPoi == nullptr) return 0;
  // Written to a new temporary beside the old file, synced, renamed over
  // it, then the folder synced so the rename survives a power loss.
  if (!USP_OpenFile("wb")) return 0;
  // The whole image in one buffer, written through the descriptor so that every error of the
  // write itself (a full disk) reaches this save.
  std::vector<uint8_t> image(4 + static_cast<size_t>(kUspRecordSize) * g_iUspCount);
  PutLE32(image.data(), static_cast<uint32_t>(g_iUspCount));
  for (int i = 0; i < g_iUspCount; ++i) {
    uint8_t* raw = image.data() + 4 + static_cast<size_t>(kUspRecordSize) * i;
    EncodeUspPoi(g_pUspPoi[i], raw);
    USP_Encrypt_Code(raw, kUspRecordSize, 0);
  }
  const int fd = fileno(g_fpUspPOI);
  bool ok = true;
  for (size_t done = 0; ok && done < image.size();) {
    const ssize_t n = write(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = (std::fclose(g_fpUspPOI) == 0) && ok;
  g_fpUspPOI = nullptr;
  const std::string temp = FilePath(true);
  const std::string file = FilePath(false);
  // A damaged file read at the start is never replaced before it is kept aside.
  if (ok && file == m_damagedFile) {
    ok = KeepDamagedAside(file);
    if (ok) m_damagedFile.clear();
  }
  if (!ok) {
    unlink(temp.c_str());
    return 0;
  }
  return kq::userfile::Commit(temp.c_str(), file.c_str()) ? 1 : 0;
}

int USP_StorePOI(const USPPOI* poi, int save) {
  if (poi == nullptr || g_pUspPoi == nullptr) return 0;
  const int lon = poi->stPH.lLon, lat = poi->stPH.lLat;
  if (lon < kMinLon || lon > kMaxLon || lat < kMinLat || lat > kMaxLat) return 0;
  for (int i = 0; i < g_iUspCount; ++i) {
    if (SamePosition(g_pUspPoi[i], *poi)) {
      g_pUspPoi[i] = *poi;
      return SaveIfAsked(save);
    }
  }
  if (g_iUspCount < kUspMaxCount) ++g_iUspCount;
  // Newest first; when the store is full the oldest record falls out.
  for (int i = g_iUspCount - 1; i > 0; --i) g_pUspPoi[i] = g_pUspPoi[i - 1];
  g_pUspPoi[0] = *poi;
  return SaveIfAsked(save);
}

int USP_DeletePOI(const USPPOI* poi, int save) {
  if (poi == nullptr || g_pUspPoi == nullptr) return 0;
  for (int i = 0; i < g_iUspCount; ++i) {
    if (!SamePosition(g_pUspPoi[i], *poi)) continue;
    for (int k = i; k + 1 < g_iUspCount; ++k) g_pUspPoi[k] = g_pUspPoi[k + 1];
    --g_iUspCount;
    g_pUspPoi[g_iUspCount] = USPPOI{};
    return SaveIfAsked(save);
  }
  return 0;
}

int USP_GetData(int* count, USPPOI** records, int reload) {
  int result = 1;
  if (reload == 1) result = USP_ReadAllData();
  if (count != nullptr) *count = g_iUspCount;
  if (records != nullptr) *records = g_pUspPoi;
  return result;
}

int USP_IsOutCondition(int lon, int lat, int16_t course, int plon, int plat, uint16_t angle) {
  const int u = (CourseToBearing(course) + 180) % 360;
  const int m = USP_Global_Dist(lon, lat, plon, plat);
  const int o = USP_Global_Dist(lon, lat, lon, plat);
  // Also covers a point at the position itself: no direction, counts as ahead.
  if (o <= 0 || m <= 0) return 0;
  constexpr double kPiSingle = static_cast<double>(3.1415925f);
  const double ratio = std::min(1.0, static_cast<double>(o) / m);
  const int x = static_cast<int>(std::asin(ratio) * 180 / kPiSingle);
  const int v = camalert::BackBearing(x, plon >= lon, plat >= lat);
  bool ahead = false;
  if (u >= 90 && u <= 270) {
    ahead = v >= u - 90 && v <= u + 90;
  } else if (u >= 0 && u <= 89) {
    ahead = (v >= 0 && v < u + 90) || (v > u + 270 && v <= 359);
  } else if (u >= 271 && u <= 360) {
    ahead = (v > 0 && v < u - 270) || (v > u - 90 && v <= 359);
  }
  if (!ahead) return 1;
  const int16_t pointAngle = static_cast<int16_t>(angle);
  if (pointAngle > 0 && std::abs(u - (pointAngle + 180) % 360) > 45) return 3;
  return 0;
}

int USP_GetSoundPOI(int16_t course, uint16_t speed, int lon, int lat, int* count, USPPOI** records,
                    char* text, size_t textSize) {
  if (g_pUspPoi == nullptr) return -1;
  int best = -1;
  int bestDist = 0;
  for (int i = 0; i < g_iUspCount; ++i) {
    USPoiHead& h = g_pUspPoi[i].stPH;
    const int r = RadiusOf(h.usType, speed);
    if (USP_IsPointOutAround(h.lLon, h.lLat, lon, lat, r)) {
      h.ucFlag = 0;
      continue;
    }
    if (h.ucFlag != 2) h.ucFlag = 1;
    if (USP_IsOutCondition(lon, lat, course, h.lLon, h.lLat, h.usAngle) != 0) {
      if (h.usType != kTypeLimit) h.ucFlag = 1;
      continue;
    }
    if (h.ucFlag != 2) {
      const int d = USP_Global_Dist(h.lLon, h.lLat, lon, lat);
      if (d < r && (best < 0 || d < bestDist)) {
        best = i;
        bestDist = d;
      }
    }
  }
  if (best >= 0) {
    g_pUspPoi[best].stPH.ucFlag = 2;
    if (text != nullptr && textSize > 0)
      WriteSentence(g_pUspPoi[best], bestDist, speed, text, textSize);
  }
  if (count != nullptr) *count = g_iUspCount;
  if (records != nullptr) *records = g_pUspPoi;
  return best;
}
