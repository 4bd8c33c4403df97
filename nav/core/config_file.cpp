// Configuration file "config" / "config_bak": the main view, the live car and the settings record.
#include "config_file.h"

#include <cstdio>
#include <cstring>

#include "car_info.h"
#include "file_head.h"
#include "geometry.h"
#include "le_codec.h"
#include "map_object.h"
#include "pub_path.h"
#include "scale_tables.h"
#include "sys_param.h"
#include "kq/user_file.h"

namespace {

// Stored layout (little-endian), 217 bytes.
constexpr char kVersion[] = "V 1.06";
constexpr int kVersionLen = 6;
constexpr int kOffVersion = 4;
constexpr int kOffViewLon = 10;
constexpr int kOffViewLat = 14;
constexpr int kOffCarLon = 18;
constexpr int kOffCarLat = 22;
constexpr int kOffUnitX = 26;
constexpr int kOffUnitY = 30;
constexpr int kOffAngle = 34;
constexpr int kOffViewMode = 38;
constexpr int kOffViewAngleLevel = 39;
constexpr int kOff3DCarDir = 40;
constexpr int kOffSettings = 41;
constexpr int kFileSize = kOffSettings + KQ_SETTINGS_SIZE;
static_assert(kFileSize == 217);

constexpr int32_t kDefaultLon = 116319100;
constexpr int32_t kDefaultLat = 39952600;
constexpr int16_t kDefaultLevel = 7;

constexpr char kTmpSuffix[] = ".tmp";

char m_szConfigPath[KQ_MAX_PATH];
char m_szConfigBakPath[KQ_MAX_PATH];
char m_szConfigTmp[KQ_MAX_PATH];
char m_szConfigBakTmp[KQ_MAX_PATH];
// Set by a load with usable paths, cleared at the release: saves happen only in between.
bool m_bConfigOpen = false;

void SetSettingsDefaults(KQNEGLOBAL& g) {
  g.rcZoomView = {0, 0, 180, 120};
  g.cRouteStyle = 0;
  g.cMapDetail = 1;
  g.cDemoOption = 1;
  g.cTrackDistClass = 1;
  g.nSpeedLimit1 = 120;
  g.nSpeedLimit2 = 80;
  g.cAppByte56 = 1;
  g.cLanguage = 0;
  g.nPOIPriority = 0;
  g.cAppByte60 = 1;
  g.cMemMode = 0;
  g.nScaleLevel = kDefaultLevel;
  g.lCheckValue = 500;
  g.lScrCenterX = g.rcScreen.right / 2;
  g.lScrCenterY = g.rcScreen.bottom / 2;
  g.lLabelW = 18;
  g.lLabelH = 18;
  g.lLabelW2 = 7;
  g.lLabelH2 = 7;
  g.ulFlags = 0x8190;
  g.lGuideDistance = 500;
  g.c3DData = 0;
  g.cDataKind = 0;
  g.cCarIconNum = 32;
  g.cTrafficSource = 0;
  g.cGuideSignOption = 7;
  g.cRoutePlanOption = 0;
  g.cNaviInfoOption = 1;
  g.nFavoriteCap1 = 50;
  g.nFavoriteCap2 = 200;
  g.cGuideMode = 0;
  g.cAppByte117 = 0;
  const int16_t app[7] = {10, 25, 50, 70, 25, 60, 80};
  std::memcpy(g.nAppValue, app, sizeof app);
  g.lReplanDistance = 10000;
  g.lTurnValue = 10;
  g.lReplanValue = 2000;
  g.lSteplessZoom = 0;
  g.lTrackValidDist = 50;
  g.l3DBuilding = 0;
  g.l3DStyle = 0;
  g.l3DBlockJudge = 0;
  g.lTrafficRoadShow = 0;
  g.lTrafficEvent = 0;
}

int32_t CarIconOf3DDir(int dir, int count) {
  switch (dir) {
    case 0:
      return count / 4;
    case 1:
      return count / 2;
    case 2:
      return 0;
    default:
      return count * 3 / 4;
  }
}

// Screen rectangle and centre of the main view from the settings.
void ApplyScreenToMainView() {
  g_MainMap.rcScreen = g_kqNEGlobal.rcScreen;
  g_MainMap.lScreenCX = g_kqNEGlobal.lScrCenterX;
  g_MainMap.lScreenCY = g_kqNEGlobal.lScrCenterY;
}

// Screen coordinates the settings may hold: the application sets 16-bit sizes and centres, so a
// stored value beyond them is damage (and would overflow the view's pixel arithmetic).
constexpr int32_t kScreenLimit = 32767;

// Reads a whole configuration file into `out`: true when it is exactly kFileSize bytes long and its
// check code matches the bytes after it.
bool ReadChecked(const char* path, unsigned char out[kFileSize]) {
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (fp == nullptr) return false;
  unsigned char buf[kFileSize + 1];
  const size_t n = std::fread(buf, 1, sizeof buf, fp);
  std::fclose(fp);
  if (n != kFileSize) return false;
  if (!Global_CheckOutBuf(buf + KQ_CHECKCODE_SIZE, kFileSize - KQ_CHECKCODE_SIZE,
                          kqnav::DecodeU32(buf))) {
    return false;
  }
  std::memcpy(out, buf, kFileSize);
  return true;
}

// Replaces `path` whole through its temporary (kq/user_file.h): on any failure the old file stays
// as it was and the temporary is removed.
bool ReplaceFile(const char* path, const char* tmp, const unsigned char bytes[kFileSize]) {
  return kq::userfile::Replace(path, bytes, kFileSize, tmp);
}

void LoadFromBytes(const unsigned char* b) {
  using kqnav::DecodeI32;
  g_MainMap.lCenterLon = DecodeI32(b + kOffViewLon);
  g_MainMap.lCenterLat = DecodeI32(b + kOffViewLat);
  g_CarInfo.lLon = DecodeI32(b + kOffCarLon);
  g_CarInfo.lLat = DecodeI32(b + kOffCarLat);
  g_MainMap.lUnitX = DecodeI32(b + kOffUnitX);
  g_MainMap.lUnitY = DecodeI32(b + kOffUnitY);
  g_MainMap.lMapAngle = DecodeI32(b + kOffAngle);
  g_MainMap.cViewMode = b[kOffViewMode];
  g_MainMap.cViewAngleLevel = b[kOffViewAngleLevel];
  g_MainMap.c3DCarDir = b[kOff3DCarDir];
  kqnav::DecodeSettings(b + kOffSettings, &g_kqNEGlobal);

  KQNEGLOBAL& g = g_kqNEGlobal;
  g_MainMap.nScaleLevel = g.nScaleLevel;
  // No drive, replay, recording or guidance survives a restart.
  g.ulFlags &= ~(KQFLAG_ZOOM | KQFLAG_RECORDING | KQFLAG_GUIDING | KQFLAG_DEMO | KQFLAG_REPLAY |
                 KQFLAG_GUIDEPOST);
  g.ulFlags |= KQFLAG_APP_8000;
  ApplyScreenToMainView();
  g_MainMap.lCenterLon = g_CarInfo.lLon;
  g_MainMap.lCenterLat = g_CarInfo.lLat;
}

// The car heading and icon from a loaded file that passed Config_Check (map angle at least 0).
void DeriveCarFromLoaded() {
  const KQNEGLOBAL& g = g_kqNEGlobal;
  int32_t heading = 90 - g_MainMap.lMapAngle;
  if (heading < 0) heading += 360;
  g_CarInfo.lAngle = heading;
  if (g.cGuideMode == 2) {
    g_MainMap.lMapAngle = 0;
    g_CarInfo.lAngle = 90;
  }
  const int count = g.cCarIconNum;
  switch (g_MainMap.cViewMode) {
    case 0:
      g_CarInfo.lCarID = Global_GetCarId(g_CarInfo.lAngle, count);
      break;
    case 1:
      g_CarInfo.lCarID = count / 4;
      break;
    case 2:
      g_CarInfo.lCarID = CarIconOf3DDir(g_MainMap.c3DCarDir, count);
      break;
    default:
      break;
  }
}

}  // namespace

int Config_SetPara(void) {
  SetSettingsDefaults(g_kqNEGlobal);
  g_MainMap.lCenterLon = kDefaultLon;
  g_MainMap.lCenterLat = kDefaultLat;
  g_MainMap.lUnitX = g_fBlcX[kDefaultLevel];
  g_MainMap.lUnitY = g_fBlcY[kDefaultLevel];
  g_MainMap.lMapAngle = 0;
  g_MainMap.cViewMode = 0;
  g_MainMap.cViewAngleLevel = 5;
  g_MainMap.c3DCarDir = 0;
  g_MainMap.nScaleLevel = kDefaultLevel;
  ApplyScreenToMainView();
  g_CarInfo.lLon = kDefaultLon;
  g_CarInfo.lLat = kDefaultLat;
  g_CarInfo.nScrX = static_cast<int16_t>(g_kqNEGlobal.lScrCenterX);
  g_CarInfo.nScrY = static_cast<int16_t>(g_kqNEGlobal.lScrCenterY);
  g_CarInfo.lAngle = 0;
  g_CarInfo.lCarID = Global_GetCarId(0, g_kqNEGlobal.cCarIconNum);
  return 1;
}

int Config_Check(void) {
  const MAPOBJ& v = g_MainMap;
  const KQNEGLOBAL& g = g_kqNEGlobal;
  const int maxLevel = g.lSteplessZoom ? kScaleLevelsWJ - 1 : kScaleLevels - 1;
  auto in = [](long x, long lo, long hi) { return x >= lo && x <= hi; };
  const RECT& s = g.rcScreen;
  const bool screenOk = in(s.left, -kScreenLimit, kScreenLimit) &&
                        in(s.top, -kScreenLimit, kScreenLimit) && in(s.right, 1, kScreenLimit) &&
                        in(s.bottom, 1, kScreenLimit) &&
                        in(g.lScrCenterX, -kScreenLimit, kScreenLimit) &&
                        in(g.lScrCenterY, -kScreenLimit, kScreenLimit);
  // The view-angle level indexes the 10-entry view-angle tables.
  const bool ok =
      in(v.lCenterLon, 72000000, 144000000) && in(v.lCenterLat, 8000000, 56000000) && screenOk &&
      v.cViewMode < 4 && v.cViewAngleLevel < kViewAngleLevels && v.c3DCarDir < 4 &&
      v.lMapAngle >= 0 && in(v.nScaleLevel, 0, maxLevel) && g.cRouteStyle <= 6 &&
      g.cMapDetail <= 2 && g.cDemoOption <= 3 && g.cTrackDistClass <= 2 && g.nSpeedLimit1 >= 0 &&
      g.nSpeedLimit2 >= 0 && g.lCheckValue >= 0 && g.lLabelW >= 0 && g.lLabelH >= 0 &&
      g.lLabelW2 >= 0 && g.lLabelH2 >= 0 && in(g.cCarIconNum, 16, 90) && g.lGuideDistance >= 100 &&
      g.cTrafficSource <= 2 && g.cGuideSignOption <= 7 && in(g.nFavoriteCap1, 0, 50) &&
      in(g.nFavoriteCap2, 0, 200) && g.cNaviInfoOption <= 1 && g.cGuideMode <= 4 &&
      in(g.nAppValue[0], 2, 50) && in(g.nAppValue[1], 0, 100) && in(g.nAppValue[2], 5, 100) &&
      in(g.nAppValue[3], 10, 120) && in(g.nAppValue[4], 10, 100) && in(g.nAppValue[5], 40, 100) &&
      in(g.nAppValue[6], 80, 180) && in(g.l3DBuilding, 0, 1) && g.lReplanDistance >= 0 &&
      g.lTurnValue >= 0 && g.lReplanValue >= 0 && g.lSteplessZoom >= 0 && g.lTrackValidDist > 9;
  return ok ? 1 : 0;
}

int Config_Load(const char* userRoot) {
  Config_Close();
  const bool pathsOk =
      userRoot != nullptr &&
      kqnav::FormatPath(m_szConfigPath, sizeof m_szConfigPath, "%sconfig", userRoot) &&
      kqnav::FormatPath(m_szConfigBakPath, sizeof m_szConfigBakPath, "%sconfig_bak", userRoot) &&
      kqnav::FormatPath(m_szConfigTmp, sizeof m_szConfigTmp, "%s%s", m_szConfigPath, kTmpSuffix) &&
      kqnav::FormatPath(m_szConfigBakTmp, sizeof m_szConfigBakTmp, "%s%s", m_szConfigBakPath,
                        kTmpSuffix);
  if (!pathsOk) {
    m_szConfigPath[0] = m_szConfigBakPath[0] = m_szConfigTmp[0] = m_szConfigBakTmp[0] = '\0';
    Config_SetPara();
    return 1;
  }
  // A temporary left by a save that stopped before its rename is incomplete; the files it was
  // to replace are still whole.
  std::remove(m_szConfigTmp);
  std::remove(m_szConfigBakTmp);

  unsigned char bytes[kFileSize];
  const bool found = ReadChecked(m_szConfigPath, bytes) || ReadChecked(m_szConfigBakPath, bytes);
  if (found && std::memcmp(bytes + kOffVersion, kVersion, kVersionLen) == 0) {
    LoadFromBytes(bytes);
    if (Config_Check())
      DeriveCarFromLoaded();
    else
      Config_SetPara();
  } else {
    Config_SetPara();
  }
  m_bConfigOpen = true;
  return 1;
}

int Config_Save(void) {
  if (!m_bConfigOpen) return 0;
  unsigned char b[kFileSize] = {};
  std::memcpy(b + kOffVersion, kVersion, kVersionLen);
  kqnav::EncodeI32(b + kOffViewLon, g_MainMap.lCenterLon);
  kqnav::EncodeI32(b + kOffViewLat, g_MainMap.lCenterLat);
  kqnav::EncodeI32(b + kOffCarLon, g_CarInfo.lLon);
  kqnav::EncodeI32(b + kOffCarLat, g_CarInfo.lLat);
  kqnav::EncodeI32(b + kOffUnitX, g_MainMap.lUnitX);
  kqnav::EncodeI32(b + kOffUnitY, g_MainMap.lUnitY);
  kqnav::EncodeI32(b + kOffAngle, g_MainMap.lMapAngle);
  b[kOffViewMode] = g_MainMap.cViewMode;
  b[kOffViewAngleLevel] = g_MainMap.cViewAngleLevel;
  b[kOff3DCarDir] = g_MainMap.c3DCarDir;
  kqnav::EncodeSettings(g_kqNEGlobal, b + kOffSettings);
  uint32_t code = 0;
  Global_GetCheckCodeBuf(b + KQ_CHECKCODE_SIZE, kFileSize - KQ_CHECKCODE_SIZE, 0, &code);
  kqnav::EncodeU32(b, code);

  // The main file first, then the copy: a save cut short leaves at least one whole, checked file.
  if (!ReplaceFile(m_szConfigPath, m_szConfigTmp, b)) return 0;
  return ReplaceFile(m_szConfigBakPath, m_szConfigBakTmp, b) ? 1 : 0;
}

int Config_IsOpen(void) { return m_bConfigOpen ? 1 : 0; }

void Config_Close(void) { m_bConfigOpen = false; }
