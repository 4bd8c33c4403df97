// The track recorder: fix test, distance filter, the 12-fix buffer and its saves, the history
// track, GPS time, and the start-up and release of the track module.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "avoid.h"
#include "geometry.h"
#include "kq/user_file.h"
#include "le_codec.h"
#include "misce_errors.h"
#include "pub_error.h"
#include "sys_param.h"
#include "track.h"

using kqnav::SetError;
namespace uf = kq::userfile;

TIMEINFO m_stTime;
char m_pcTrackPath[KQ_MAX_PATH];

namespace {

constexpr int kSaveFrames = 12;  // fixes written per save
constexpr int kParamTrackValidDist = 62;
constexpr int32_t kStartValidDist = 30;  // metres
// Minimum distance (m) from the last accepted fix, by distance class 0..2; others 20.
constexpr int32_t kMinDist[3] = {5, 20, 50};
// Free names tried for a recording started in a second that already has a file.
constexpr int kNameTries = 100;

TRACKFIX m_pstSaveFram[kSaveFrames];
int16_t m_siSaveFram = 0;
int32_t m_lPreLon = 0, m_lPreLat = 0;
int32_t m_bSaveFlag = 0;
int32_t m_bStopRecord = 0;
char m_pcTrackName[KQ_MAX_PATH];
TRACKHEAD m_stTrackHead;
// The recording's file as this recorder last left it: which file, its length and times, its fix
// count and the byte sums of its file head and of its records. While the file is found so, a save
// appends to it in place without reading it back; otherwise the file is checked and read first.
struct Written {
  bool valid = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  int32_t count = 0;
  uint32_t fileHeadSum = 0, recordSum = 0;

  static bool Equal(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  bool Same(int fd) const {
    struct stat st {};
    return valid && fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino &&
           st.st_size == size && Equal(st.st_mtim, mtime) && Equal(st.st_ctim, ctime) &&
           size == static_cast<off_t>(kTrackMinFileSize) + off_t{kTrackFixSize} * count;
  }
  void Note(int fd, int32_t n, uint32_t headSum, uint32_t records) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return;
    *this = Written{true,       st.st_dev, st.st_ino, st.st_size, st.st_mtim,
                    st.st_ctim, n,         headSum,   records};
  }
};
Written m_written;
kqnav::track::Recorder g_rec;

bool InsideRange(const GPSINFO& g) {
  return g.lLon >= 70000000 && g.lLon <= 140000000 && g.lLat >= 15000000 && g.lLat <= 60000000;
}

// Saves the buffered fixes; they stay buffered when the save fails.
bool FlushBuffer() {
  if (m_siSaveFram == 0) return true;
  if (Track_Save(m_pstSaveFram, m_siSaveFram) != 1) return false;
  m_siSaveFram = 0;
  return true;
}

// Removes what saves cut short left in the tracks' folder: the regular files whose names end in
// "..tmp", the temporaries of track files (no track name holds ".."). A link or anything else
// under such a name is left alone.
void RemoveTrackTemporaries() {
  constexpr char kSuffix[] = "..tmp";
  constexpr std::size_t kSuffixSize = sizeof kSuffix - 1;
  const int dirfd = open(m_pcTrackPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
  DIR* dir = fdopendir(dirfd);
  if (dir == nullptr) {
    close(dirfd);
    return;
  }
  while (const dirent* e = readdir(dir)) {
    const std::size_t n = std::strlen(e->d_name);
    if (n <= kSuffixSize || std::strcmp(e->d_name + n - kSuffixSize, kSuffix) != 0) continue;
    struct stat st {};
    if (fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dirfd, e->d_name, 0);
  }
  closedir(dir);
}

// A name "yymmddhhmmss.dat" from the first fix, or "yymmddhhmmss_<k>.dat" when taken.
bool FreeName(const GPSINFO& first, char name[KQ_MAX_PATH], char path[KQ_MAX_PATH]) {
  char stamp[kHeadTimeSize];
  kqnav::track::TimeText(first, stamp);
  for (int k = 0; k < kNameTries; ++k) {
    if (k == 0) {
      std::snprintf(name, KQ_MAX_PATH, "%s.dat", stamp);
    } else {
      std::snprintf(name, KQ_MAX_PATH, "%s_%d.dat", stamp, k);
    }
    if (!kqnav::track::TrackPath(name, path)) return false;
    if (uf::Probe(path) == uf::Status::kMissing) return true;
  }
  return false;
}

}  // namespace

namespace kqnav::track {
Recorder& Rec() { return g_rec; }
}  // namespace kqnav::track

int Track_GpsIsValid(GPSINFO fix) {
  if (!InsideRange(fix)) {
    SetError(kqnav::kErrMisBadPosition);
    return 0;
  }
  return 1;
}

int Track_SetRecodeState(int32_t) { return 1; }

int Track_SetGpsTime(TIMEINFO t) {
  if (t.year == 0 && t.month == 0 && t.day == 0 && t.hour == 0 && t.minute == 0 && t.second == 0) {
    m_stTime = TIMEINFO{};
    return 1;
  }
  if (t.month > 12 || t.day > 31 || t.hour > 23 || t.minute > 59) {
    SetError(kqnav::kErrMisBadTime);
    return 0;
  }
  m_stTime = t;
  return 1;
}

int Track_Save(const TRACKFIX* fixes, int16_t count) {
  using namespace kqnav::track;
  if (fixes == nullptr || count < 1 || count > kSaveFrames) {
    SetError(kqnav::kErrMisMissing);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (Track_GpsIsValid(fixes[i].Gps) != 1) return 0;
  }
  char name[KQ_MAX_PATH], path[KQ_MAX_PATH];
  const bool first = m_bSaveFlag == 0;
  TRACKHEAD head = m_stTrackHead;
  int fd = -1;
  int32_t old = 0;
  uint32_t fileHeadSum = 0, recordSum = 0;
  if (first) {
    // A recording's first save also takes away the temporaries of saves cut short before.
    RemoveTrackTemporaries();
    if (!FreeName(fixes[0].Gps, name, path)) {
      SetError(kqnav::kErrMisFileFailed);
      return 0;
    }
    std::memset(head.szName, 0, sizeof head.szName);
    std::memcpy(head.szName, name, std::strlen(name));
    head.siShow = 0;
  } else {
    std::memcpy(name, m_pcTrackName, sizeof name);
    if (!TrackPath(name, path)) return 0;
    fd = uf::OpenUpdate(path);
    if (fd >= 0 && m_written.Same(fd)) {
      old = m_written.count;
      fileHeadSum = m_written.fileHeadSum;
      recordSum = m_written.recordSum;
    } else {
      // Not as this recorder left it: check it and take its records as they are.
      if (fd >= 0) close(fd);
      m_written = Written{};
      std::vector<unsigned char> b;
      if (!ReadChecked(name, path, &b)) return 0;
      if (!HasVersion(b, kTrackVersion)) return Track_UpdateFile(name);
      old = kqnav::DecodeI32(b.data() + kTrackOffHead + kHeadOffPointNum);
      fileHeadSum = ByteSum(b.data(), kTrackOffHead);
      recordSum = ByteSum(b.data() + kTrackOffFix, b.size() - 4 - kTrackOffFix);
      fd = uf::OpenUpdate(path);
      if (fd < 0) {
        SetError(kqnav::kErrMisFileFailed);
        return 0;
      }
    }
  }
  const int stored = old + count > kTrackMaxFix ? kTrackMaxFix - old : count;
  if (stored <= 0) {  // the file is complete
    if (fd >= 0) close(fd);
    return 1;
  }
  const GPSINFO& last = fixes[stored - 1].Gps;
  head.lPointNum = old + stored;
  TimeText(last, head.szEndTime);
  head.lEndLon = last.lLon;
  head.lEndLat = last.lLat;
  head.siColorIndex = g_rec.colorIndex;
  // File head and track head, then the new records and the check code after them.
  unsigned char heads[kTrackOffFix];
  unsigned char tail[kTrackFixSize * kSaveFrames + 4];
  if (first) {
    MakeFileHead(heads, kTrackVersion, 1);
    fileHeadSum = ByteSum(heads, kTrackOffHead);
  }
  EncodeHead(head, heads + kTrackOffHead);
  for (int i = 0; i < stored; ++i) EncodeFix(fixes[i], tail + kTrackFixSize * i);
  const std::size_t fresh = kTrackFixSize * static_cast<std::size_t>(stored);
  recordSum += ByteSum(tail, fresh);
  kqnav::EncodeU32(tail + fresh,
                   fileHeadSum + ByteSum(heads + kTrackOffHead, kTrackHeadSize) + recordSum);
  bool ok;
  if (first) {
    // A new file comes whole, through a temporary.
    std::vector<unsigned char> b(heads, heads + kTrackOffFix);
    b.insert(b.end(), tail, tail + fresh + 4);
    ok = ReplaceTrackFile(path, b.data(), b.size());
    if (ok) fd = uf::OpenRead(path);
  } else {
    // The file anew through a temporary as well: its heads and the records stored so far (read
    // back through the open file), the new head, the new records and the check code. A save cut
    // short leaves the earlier file whole, never a head that does not count its records.
    std::vector<unsigned char> b(kTrackOffFix + kTrackFixSize * static_cast<std::size_t>(old));
    ok = pread(fd, b.data(), b.size(), 0) == static_cast<ssize_t>(b.size());
    close(fd);
    fd = -1;
    if (ok) {
      std::memcpy(b.data() + kTrackOffHead, heads + kTrackOffHead, kTrackHeadSize);
      b.insert(b.end(), tail, tail + fresh + 4);
      ok = ReplaceTrackFile(path, b.data(), b.size());
      if (ok) fd = uf::OpenRead(path);
    }
  }
  m_written = Written{};
  if (ok && fd >= 0) m_written.Note(fd, old + stored, fileHeadSum, recordSum);
  if (fd >= 0) close(fd);
  if (!ok) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  m_stTrackHead = head;
  if (first) {
    m_bSaveFlag = 1;
    std::memcpy(m_pcTrackName, name, sizeof m_pcTrackName);
  }
  return 1;
}

int Track_RecodeGPSData(GPSINFO fix, int32_t lExtra1, int32_t lExtra2) {
  using namespace kqnav::track;
  const KQNEGLOBAL& g = g_kqNEGlobal;
  if ((g.ulFlags & KQFLAG_DEMO) != 0) return 0;
  if (Track_GpsIsValid(fix) != 1) return 0;
  const int32_t minDist = g.cTrackDistClass < 3 ? kMinDist[g.cTrackDistClass] : 20;
  if ((g.ulFlags & KQFLAG_RECORDING) == 0) {
    m_siSaveFram = 0;
    m_bSaveFlag = 0;
    return 1;
  }
  if (g_rec.curTrack == nullptr) return 0;  // not started
  if (m_bStopRecord == 1) {
    delete[] g_rec.histTrack;
    g_rec.histTrack = nullptr;
    m_bStopRecord = 0;
    g_rec.curCount = 0;
  }
  if (PUB_CalcDistance(m_lPreLon, m_lPreLat, fix.lLon, fix.lLat) <= minDist) return 1;

  // A buffer left full by a failed save is tried once more before it takes the fix.
  if (m_siSaveFram >= kSaveFrames) FlushBuffer();
  if (m_siSaveFram < kSaveFrames) m_pstSaveFram[m_siSaveFram++] = TRACKFIX{fix, lExtra1, lExtra2};
  g_rec.curTrack[g_rec.curCount++] = MAPPOINT{fix.lLon, fix.lLat};
  m_lPreLon = fix.lLon;
  m_lPreLat = fix.lLat;

  if (g_rec.curCount >= kTrackMaxFix) {
    // The file is complete; its points become the history track and the next fix starts anew.
    FlushBuffer();
    delete[] g_rec.histTrack;
    g_rec.histTrack = new (std::nothrow) MAPPOINT[kTrackMaxFix];
    if (g_rec.histTrack != nullptr)
      std::memcpy(g_rec.histTrack, g_rec.curTrack, sizeof(MAPPOINT) * kTrackMaxFix);
    m_bSaveFlag = 0;
    g_rec.curCount = 0;
    if (g_rec.histTrack == nullptr) {
      SetError(kqnav::kErrMisNoMemory);
      return 0;
    }
  }
  if (m_siSaveFram == kSaveFrames) FlushBuffer();
  if (g_rec.curCount == 1) {
    TimeText(fix, m_stTrackHead.szStartTime);
    m_stTrackHead.lStartLon = fix.lLon;
    m_stTrackHead.lStartLat = fix.lLat;
  }
  return 1;
}

int Track_Stop(void) {
  FlushBuffer();
  m_bStopRecord = 1;
  m_bSaveFlag = 0;
  return 1;
}

int Track_Init(void) {
  using namespace kqnav::track;
  m_lPreLon = m_lPreLat = 0;
  m_siSaveFram = 0;
  m_bSaveFlag = 0;
  m_bStopRecord = 0;
  delete[] g_rec.histTrack;
  delete[] g_rec.curTrack;
  g_rec = Recorder{};
  ResetDisplay();
  PUB_SetParam(kParamTrackValidDist, kStartValidDist);
  ResetNavigation(PUB_GetParam(kParamTrackValidDist));
  kqnav::avoid::Reset();
  m_stTrackHead = TRACKHEAD{};
  m_written = Written{};
  std::memset(m_pcTrackName, 0, sizeof m_pcTrackName);
  std::memset(m_pstSaveFram, 0, sizeof m_pstSaveFram);
  m_stTime = TIMEINFO{};
  g_rec.curTrack = new (std::nothrow) MAPPOINT[kTrackMaxFix]();
  if (g_rec.curTrack == nullptr) return 0;
  char dir[KQ_MAX_PATH];
  if (kqnav::FormatPath(dir, sizeof dir, "%strc", g_pcMapDir)) PUB_CreateDirectory(dir);
  if (!kqnav::FormatPath(m_pcTrackPath, sizeof m_pcTrackPath, "%strc%c", g_pcMapDir, g_chSlash))
    return 0;
  return Avoid_InitAvoidInfo();
}

int Track_Quit(void) {
  using namespace kqnav::track;
  delete[] g_rec.histTrack;
  g_rec.histTrack = nullptr;
  QuitNavigation();
  QuitDisplay();
  delete[] g_rec.curTrack;
  g_rec.curTrack = nullptr;
  g_rec.curCount = 0;
  Track_Stop();
  m_written = Written{};
  return 1;
}
