// The track recorder: fix test, distance filter, the 12-fix buffer and its saves, the history
// track, GPS time, and the start-up and release of the track module.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "avoid.h"
#include "geometry.h"
#include "le_codec.h"
#include "pub_error.h"
#include "sys_param.h"
#include "track.h"
#include "kq/user_file.h"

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
// The recording's file as last written, without its check code, and the byte sum of its
// records: a save appends to these and writes them out without reading the file back.
std::vector<unsigned char> m_recImage;
uint32_t m_ulRecordSum = 0;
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
    SetError(kqnav::track::kErrBadFix);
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
    SetError(kqnav::track::kErrBadTime);
    return 0;
  }
  m_stTime = t;
  return 1;
}

int Track_Save(const TRACKFIX* fixes, int16_t count) {
  using namespace kqnav::track;
  if (fixes == nullptr || count < 1 || count > kSaveFrames) {
    SetError(kErrNoFixes);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (Track_GpsIsValid(fixes[i].Gps) != 1) return 0;
  }
  char name[KQ_MAX_PATH], path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  const bool first = m_bSaveFlag == 0;
  if (first) {
    if (!FreeName(fixes[0].Gps, name, path)) {
      SetError(kErrFile);
      return 0;
    }
    b.assign(kTrackOffFix, 0);
    MakeFileHead(b.data(), kTrackVersion, 1);
  } else {
    std::memcpy(name, m_pcTrackName, sizeof name);
    if (!TrackPath(name, path)) return 0;
    if (!m_recImage.empty() && SizeOf(path) == static_cast<long long>(m_recImage.size() + 4)) {
      b = m_recImage;
    } else {
      // Not the file this recording wrote last: check and read it.
      if (!ReadChecked(name, path, &b)) return 0;
      if (!HasVersion(b, kTrackVersion)) return Track_UpdateFile(name);
      b.resize(b.size() - 4);  // the check code
      m_ulRecordSum = ByteSum(b.data() + kTrackOffFix, b.size() - kTrackOffFix);
    }
  }
  const int32_t old = first ? 0 : kqnav::DecodeI32(b.data() + kTrackOffHead + kHeadOffPointNum);
  const int stored = old + count > kTrackMaxFix ? kTrackMaxFix - old : count;
  if (stored <= 0) return 1;  // the file is complete

  TRACKHEAD head = m_stTrackHead;
  if (first) {
    std::memset(head.szName, 0, sizeof head.szName);
    std::memcpy(head.szName, name, std::strlen(name));
    head.siShow = 0;
  }
  const GPSINFO& last = fixes[stored - 1].Gps;
  head.lPointNum = old + stored;
  TimeText(last, head.szEndTime);
  head.lEndLon = last.lLon;
  head.lEndLat = last.lLat;
  head.siColorIndex = g_rec.colorIndex;
  EncodeHead(head, b.data() + kTrackOffHead);
  b.resize(b.size() + kTrackFixSize * stored + 4);
  unsigned char* p = b.data() + kTrackOffFix + kTrackFixSize * old;
  for (int i = 0; i < stored; ++i) EncodeFix(fixes[i], p + kTrackFixSize * i);
  const uint32_t recordSum = (first ? 0 : m_ulRecordSum) + ByteSum(p, kTrackFixSize * stored);
  kqnav::EncodeU32(b.data() + b.size() - 4, ByteSum(b.data(), kTrackOffFix) + recordSum);
  if (!ReplaceTrackFile(path, b.data(), b.size())) {
    SetError(kErrFile);
    return 0;
  }
  b.resize(b.size() - 4);
  m_recImage = std::move(b);
  m_ulRecordSum = recordSum;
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
      SetError(kErrMemory);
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
  std::vector<unsigned char>().swap(m_recImage);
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
  std::vector<unsigned char>().swap(m_recImage);
  return 1;
}
