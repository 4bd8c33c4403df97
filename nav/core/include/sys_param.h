// The settings record g_kqNEGlobal (saved byte for byte in the configuration file) and the
// numbered system parameters through which the application reads and sets it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kq/export.h"
#include "nav_types.h"

// 176 bytes; the offsets are a stored format (see the static_asserts below).
struct KQNEGLOBAL {
  RECT rcScreen;             // 0: (0, 0, width, height) of the screen
  RECT rcZoomView;           // 16: junction zoom view (0, 0, width, height)
  RECT rcWholeView;          // 32: whole-route view (0, 0, width, height)
  uint8_t cRouteStyle;       // 48: route style / current route of the guidance
  uint8_t cMapDetail;        // 49
  uint8_t cDemoOption;       // 50: simulated-drive option
  uint8_t cTrackDistClass;   // 51: track recording distance class
  int16_t nSpeedLimit1;      // 52: first over-speed limit
  int16_t nSpeedLimit2;      // 54: second over-speed limit
  uint8_t cAppByte56;        // 56: application byte (read only)
  uint8_t cLanguage;         // 57: 0 simplified Chinese, 1 English, 2 traditional Chinese
  int16_t nPOIPriority;      // 58: POI display priority
  uint8_t cAppByte60;        // 60: application byte
  uint8_t cMemMode;          // 61: memory mode of the mesh cache
  int16_t nScaleLevel;       // 62: scale level (mirrors the main view)
  int32_t lCheckValue;       // 64: tested only by the configuration check
  int32_t lScrCenterX;       // 68: screen centre of the main view
  int32_t lScrCenterY;       // 72
  int32_t lLabelW;           // 76: label text box
  int32_t lLabelH;           // 80
  int32_t lLabelW2;          // 84: second label size pair
  int32_t lLabelH2;          // 88
  uint32_t ulFlags;          // 92: flag word (KQFLAG_*)
  int32_t lGuideDistance;    // 96
  int32_t lAvoidPlanValue;   // 100
  uint8_t c3DData;           // 104: 1 when the map data has 3D blocks
  uint8_t cDataKind;         // 105: data kind byte of the map data
  uint8_t cWholeViewOption;  // 106
  uint8_t cCarIconNum;       // 107: number of car icons (directions)
  uint8_t cTrafficSource;    // 108
  uint8_t cGuideSignOption;  // 109
  uint8_t cRoutePlanOption;  // 110
  uint8_t cNaviInfoOption;   // 111
  int16_t nFavoriteCap1;     // 112
  int16_t nFavoriteCap2;     // 114
  uint8_t cGuideMode;        // 116
  uint8_t cAppByte117;       // 117
  int16_t nAppValue[7];      // 118..130: application values (ids 51..57)
  int32_t lReplanDistance;   // 132
  int32_t lTurnValue;        // 136
  int32_t lReplanValue;      // 140
  int32_t lSteplessZoom;     // 144: 58 scale levels instead of 13
  int32_t lTrackValidDist;   // 148
  int32_t l3DBuilding;       // 152
  int32_t lPerspective;      // 156: written by the perspective projection
  int32_t l3DStyle;          // 160
  int32_t l3DBlockJudge;     // 164
  int32_t lTrafficRoadShow;  // 168
  int32_t lTrafficEvent;     // 172
};
static_assert(sizeof(KQNEGLOBAL) == 176, "settings record is a stored format");
static_assert(offsetof(KQNEGLOBAL, cRouteStyle) == 48);
static_assert(offsetof(KQNEGLOBAL, ulFlags) == 92);
static_assert(offsetof(KQNEGLOBAL, c3DData) == 104);
static_assert(offsetof(KQNEGLOBAL, nAppValue) == 118);
static_assert(offsetof(KQNEGLOBAL, lTrafficEvent) == 172);

// Bits of the flag word.
enum : uint32_t {
  KQFLAG_ZOOM = 0x1,
  KQFLAG_WHOLEVIEW_BUILD = 0x2,
  KQFLAG_FREEZE_CAR = 0x4,
  KQFLAG_OVERSPEED = 0x10,
  KQFLAG_RECORDING = 0x40,
  KQFLAG_PROMPT = 0x80,
  KQFLAG_MAP_MOVED = 0x400,
  KQFLAG_GUIDING = 0x800,
  KQFLAG_DEMO = 0x2000,
  KQFLAG_REPLAY = 0x4000,
  KQFLAG_APP_8000 = 0x8000,
  KQFLAG_GUIDEPOST = 0x10000,
  KQFLAG_TRACK_NAVI = 0x40000,
};

extern "C" {
KQ_EXPORT extern KQNEGLOBAL g_kqNEGlobal;
}

constexpr int KQ_SETTINGS_SIZE = 176;

namespace kqnav {
// The record as stored in the configuration file, field by field (little-endian).
void EncodeSettings(const KQNEGLOBAL& g, unsigned char out[KQ_SETTINGS_SIZE]);
void DecodeSettings(const unsigned char in[KQ_SETTINGS_SIZE], KQNEGLOBAL* g);
}  // namespace kqnav

// Parameter ids 0..67 (KQPARAMTYPE): the value of a field of the settings record or the main view.
constexpr int KQ_PARAM_COUNT = 68;

int Global_GetSysPara(int id);
// Parameter 65 (3D building data at the main view) is answered by the map module's probe, 0 while
// none is set: the map module sets it when its block cache starts.
struct MAPOBJ;
using BuildDataProbe = int (*)(MAPOBJ view);
void Global_SetBuildDataProbe(BuildDataProbe probe);
int Global_SetSysPara(int id, int value);

extern "C" {
// The value of a parameter; 255 for an unknown id.
KQ_EXPORT int PUB_GetParam(int id);
// 1 for every id 0..67 but 35 and 65, whether or not the value was accepted; 0 otherwise.
// Every write that returns 1 ends by recomputing the main view.
KQ_EXPORT int PUB_SetParam(int id, int value);
// Restores the defaults of the settings and the main view; 1.
KQ_EXPORT int PUB_ResetParam(void);
// Saves the configuration: 1 saved, 0 without a configuration stream.
KQ_EXPORT int PUB_SaveParam(void);
}
