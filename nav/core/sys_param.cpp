// System parameters: reads and writes of the settings record and the main view by id.
#include "sys_param.h"

#include "car_info.h"
#include "config_file.h"
#include "geometry.h"
#include "map_object.h"
#include "nav_modules.h"
#include "scale_tables.h"

namespace {

// Answers parameter 65; set by the map module once its 3D block cache has started.
BuildDataProbe m_pfnBuildDataProbe = nullptr;

// Not distinct from real data: a byte field such as parameter 15 can also hold 255.
constexpr int kUnknownParam = 255;
constexpr int kRotationLevel = 3;  // above it a heading-up view turns with the car
// Stepless counterpart of level 3: kBlcY[3] and kBlcWJY[11] are both 1800.
constexpr int kRotationLevelStepless = 11;
constexpr uint32_t kBigScreen = 480;      // pixels above which the big-screen tables apply
constexpr uint32_t kRescaleScreen = 800;  // pixels above which the tables are rescaled

// Ids that are one bit of the flag word.
struct FlagParam {
  int id;
  uint32_t bit;
  // A write to such an id is ignored, yet Global_SetSysPara still returns 1.
  bool readOnly;
};
constexpr FlagParam kFlagParams[] = {
    {16, KQFLAG_APP_8000, false},
    {17, KQFLAG_DEMO, true},
    {18, KQFLAG_WHOLEVIEW_BUILD, false},
    {19, KQFLAG_FREEZE_CAR, false},
    {20, 0x8, false},
    {21, KQFLAG_GUIDING, false},
    {26, KQFLAG_OVERSPEED, false},
    {27, 0x20, false},
    {28, KQFLAG_RECORDING, false},
    {31, 0x200, false},
    {32, KQFLAG_PROMPT, false},
    {33, 0x100, false},
    {37, KQFLAG_GUIDEPOST, true},
    {38, KQFLAG_ZOOM, true},
};

// Null means the id is no flag, and callers then try FindField.
const FlagParam* FindFlag(int id) {
  for (const FlagParam& f : kFlagParams) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

// Ids that are one plain field with an accepted range.
struct FieldParam {
  int id;
  void* field;
  int width;  // bytes: 1 unsigned, 2 or 4 signed
  // Both ends are inclusive. The setter checks them; reads return whatever is stored.
  int64_t lo, hi;
};

int64_t ReadField(const FieldParam& p) {
  switch (p.width) {
    case 1:
      return *static_cast<uint8_t*>(p.field);
    case 2:
      return *static_cast<int16_t*>(p.field);
    default:
      return *static_cast<int32_t*>(p.field);
  }
}

// Expects the range check to be done. For one- and two-byte fields that accept any value, the cast
// keeps the low bits: 300 written to parameter 15 is stored as 44.
void WriteField(const FieldParam& p, int value) {
  switch (p.width) {
    case 1:
      *static_cast<uint8_t*>(p.field) = static_cast<uint8_t>(value);
      break;
    case 2:
      *static_cast<int16_t*>(p.field) = static_cast<int16_t>(value);
      break;
    default:
      *static_cast<int32_t*>(p.field) = value;
      break;
  }
}

// Together with INT32_MIN as the lower end, lets every int through.
constexpr int64_t kAny = INT32_MAX;

// Copies the matching entry out because the table is local and dies on return; the field pointer
// inside it refers to a global and stays valid. Leaves *out unset when it returns false, so check
// the result first.
bool FindField(int id, FieldParam* out) {
  KQNEGLOBAL& g = g_kqNEGlobal;
  const FieldParam table[] = {
      {5, &g_MainMap.cViewAngleLevel, 1, 0, 9},
      {7, &g.l3DBuilding, 4, 0, 1},
      {13, &g.cMapDetail, 1, 0, 2},
      {14, &g.nPOIPriority, 2, INT32_MIN, kAny},
      {15, &g.cAppByte60, 1, INT32_MIN, kAny},
      {22, &g.cRouteStyle, 1, 0, 6},
      {23, &g.nSpeedLimit1, 2, 60, 250},
      {24, &g.nSpeedLimit2, 2, 40, 150},
      {25, &g.cDemoOption, 1, 0, 3},
      {29, &g.cTrackDistClass, 1, 0, 2},
      {34, &g.lGuideDistance, 4, 300, kAny},
      {39, &g.lAvoidPlanValue, 4, INT32_MIN, kAny},
      {40, &g.cWholeViewOption, 1, 0, 1},
      {41, &g.cCarIconNum, 1, 16, 90},
      {42, &g.cMemMode, 1, 0, 1},
      {43, &g.cAppByte117, 1, 0, 1},
      {44, &g.cTrafficSource, 1, 0, 2},
      {47, &g.cGuideSignOption, 1, 0, 7},
      {48, &g.cRoutePlanOption, 1, 0, 1},
      {49, &g.cNaviInfoOption, 1, 0, 1},
      {50, &g.cGuideMode, 1, 0, 4},
      {51, &g.nAppValue[0], 2, 2, 50},
      {52, &g.nAppValue[1], 2, 0, 100},
      {53, &g.nAppValue[2], 2, 5, 100},
      {54, &g.nAppValue[3], 2, 10, 120},
      {55, &g.nAppValue[4], 2, 10, 100},
      {56, &g.nAppValue[5], 2, 40, 100},
      {57, &g.nAppValue[6], 2, 80, 180},
      {58, &g.lReplanDistance, 4, 0, kAny},
      {59, &g.lTurnValue, 4, 0, kAny},
      {60, &g.lReplanValue, 4, 0, kAny},
      {62, &g.lTrackValidDist, 4, 10, 300},
      {64, &g.l3DStyle, 4, 0, 1},
      {66, &g.lTrafficRoadShow, 4, 0, 1},
      {67, &g.lTrafficEvent, 4, 0, 1},
  };
  for (const FieldParam& p : table) {
    if (p.id == id) {
      *out = p;
      return true;
    }
  }
  return false;
}

// Width goes in the low half and height in the high half: 800 by 480 becomes 480 * 65536 + 800 =
// 31458080. The unsigned shift avoids signed overflow.
int PackPair(int32_t low, int32_t high) {
  return static_cast<int>(static_cast<uint32_t>(high) << 16 |
                          (static_cast<uint32_t>(low) & 0xFFFF));
}
int32_t Low16(int value) { return static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFF); }
// Shifts as unsigned, so no sign bits are drawn in.
int32_t High16(int value) { return static_cast<int32_t>(static_cast<uint32_t>(value) >> 16); }

bool Stepless() { return g_kqNEGlobal.lSteplessZoom != 0; }
// Depends on the current zoom kind, so a caller that changes lSteplessZoom must do so before
// asking.
int MaxLevel() { return Stepless() ? kScaleLevelsWJ - 1 : kScaleLevels - 1; }
int RotationLevel() { return Stepless() ? kRotationLevelStepless : kRotationLevel; }
int IconCount() { return g_kqNEGlobal.cCarIconNum; }

// Picks an icon a quarter turn apart for each direction. With 36 icons, directions 0, 1, 2 and 3
// give 9, 18, 0 and 27.
int32_t IconOf3DDir(int dir) {
  const int n = IconCount();
  switch (dir) {
    case 0:
      return n / 4;
    case 1:
      return n / 2;
    case 2:
      return 0;
    default:
      return n * 3 / 4;
  }
}

CARINFO* ActiveCar() { return Map_ActiveCar(g_kqNEGlobal.ulFlags); }

// Used when the map lies at angle 0, so the icon has to show the heading instead of the map.
void IconFollowsHeading() {
  CARINFO* car = ActiveCar();
  car->lCarID = Global_GetCarId(car->lAngle, IconCount());
}

// The order of the table steps matters: the big-screen copy would wipe the first-level entries,
// and rescaling must come last to cover both. A 1280 by 720 screen loads the big tables and then
// scales them by 800 / 1280 = 0.625.
void SetScreen(int value) {
  const uint32_t w = static_cast<uint32_t>(Low16(value));
  const uint32_t h = static_cast<uint32_t>(High16(value));
  g_kqNEGlobal.rcScreen = {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  g_MainMap.rcScreen = g_kqNEGlobal.rcScreen;
  if (w > kBigScreen || h > kBigScreen) Scale_InstallBigScreen();
  if (g_kqNEGlobal.cGuideMode == 4) Scale_InstallFirstLevel();
  if (w > kRescaleScreen || h > kRescaleScreen) {
    // Width decides the factor when both sides exceed the limit, even if the height is larger.
    Scale_Rescale(static_cast<double>(kRescaleScreen) / (w > kRescaleScreen ? w : h));
  }
}

// Either the map turns and the icon stays at a fixed position, or the map angle is 0 and the icon
// turns. Mode 1 turns only above the rotation level, so the same mode can give both results
// depending on zoom.
void SetViewMode(int mode) {
  g_MainMap.cViewMode = static_cast<uint8_t>(mode);
  const bool turns = mode == 2 || (mode == 1 && g_MainMap.nScaleLevel > RotationLevel());
  if (turns) {
    // Mode 2 takes the icon from the stored 3D direction; mode 1 uses the quarter position, icon 9
    // of 36.
    ActiveCar()->lCarID = mode == 2 ? IconOf3DDir(g_MainMap.c3DCarDir) : IconCount() / 4;
  } else {
    g_MainMap.lMapAngle = 0;
    IconFollowsHeading();
  }
}

// Keeps the car angle in step with the map: map 30 gives car 60, map 120 gives 330, and map 90
// gives 360 rather than 0. One turn is taken off, so inputs up to 720 end within 0 to 360.
void SetMapAngle(int value) {
  if (value > 360) value -= 360;
  g_MainMap.lMapAngle = value;
  g_CarInfo.lAngle = 90 - value > 0 ? 90 - value : 450 - value;
}

// Silently ignores levels outside the current zoom kind, and any level while mode 2 runs with 3D
// style 1. The settings record and the main view each hold a copy of the level, and both are
// written together.
void SetScaleLevel(int level) {
  if (g_MainMap.cViewMode == 2 && g_kqNEGlobal.l3DStyle == 1) return;
  if (level < 0 || level > MaxLevel()) return;
  g_kqNEGlobal.nScaleLevel = static_cast<int16_t>(level);
  g_MainMap.nScaleLevel = static_cast<int16_t>(level);
  // Applies the same threshold as SetViewMode: a mode 1 view at or below the rotation level
  // returns to angle 0.
  if (g_MainMap.cViewMode == 1 && level <= RotationLevel()) {
    g_MainMap.lMapAngle = 0;
    IconFollowsHeading();
  } else if (g_MainMap.cViewMode != 0 && !(g_kqNEGlobal.ulFlags & KQFLAG_MAP_MOVED)) {
    ActiveCar()->lCarID = IconCount() / 4;
  }
}

// First level whose y units the given units reach or exceed; n when none.
int FirstLevelAtOrBelow(const int32_t* table, int n, int32_t units) {
  // Needs a table that does not rise. For 1800 in the stepless Y table it returns 11; for units
  // below the last entry it returns n, which is no valid level.
  for (int k = 0; k < n; ++k) {
    if (units >= table[k]) return k;
  }
  return n;
}

// Switching the stepless zoom keeps the visible scale.
void SetStepless(int value) {
  const int32_t on = value;
  if (on == g_kqNEGlobal.lSteplessZoom) return;
  int level;
  if (g_MainMap.cViewMode == 2) {
    if (g_kqNEGlobal.l3DStyle == 1) return;
    // In this view the level comes from the stored fractional levels, cut to a whole number, not
    // from a table search.
    level = static_cast<int>(on ? g_MainMap.dScaleLevelWJ : g_MainMap.dScaleLevel);
  } else {
    const int cur = g_MainMap.nScaleLevel;
    // Reads the units from the table of the zoom kind being left; a level outside that table falls
    // back to its last valid entry.
    const int32_t unitsY =
        on ? (cur >= 0 && cur < kScaleSlots ? g_fBlcY[cur] : g_fBlcY[kScaleLevels - 1])
           : (cur >= 0 && cur < kScaleLevelsWJ ? g_fBlcWJY[cur] : g_fBlcWJY[kScaleLevelsWJ - 1]);
    // With the start-up tables, level 3 has 1800 units and becomes stepless level 11. Going back,
    // stepless level 12 has 1400 units, which lies between 1800 and 900, so the result is level 4.
    level = on ? FirstLevelAtOrBelow(g_fBlcWJY, kScaleLevelsWJ, unitsY)
               : FirstLevelAtOrBelow(g_fBlcY, kScaleSlots, unitsY);
  }
  // Must be set before MaxLevel is called, which reads it to choose the limit of the new zoom
  // kind.
  g_kqNEGlobal.lSteplessZoom = on;
  const int maxLevel = MaxLevel();
  // The search can return n, or a slot beyond the last usable level.
  if (level > maxLevel) level = maxLevel;
  if (level < 0) level = 0;
  g_kqNEGlobal.nScaleLevel = static_cast<int16_t>(level);
  g_MainMap.nScaleLevel = static_cast<int16_t>(level);
}

}  // namespace

// Looks the id up as a flag, then as a plain field, then in the switch for values that are packed,
// computed or kept elsewhere.
int Global_GetSysPara(int id) {
  if (id < 0 || id >= KQ_PARAM_COUNT) return kUnknownParam;
  const KQNEGLOBAL& g = g_kqNEGlobal;
  // Gives the masked bit, not 0 or 1: parameter 20 reads as 8 when set. Test for non-zero.
  if (const FlagParam* f = FindFlag(id)) return static_cast<int>(g.ulFlags & f->bit);
  FieldParam p;
  if (FindField(id, &p)) return static_cast<int>(ReadField(p));
  switch (id) {
    case 0:
      return PackPair(g.rcScreen.right, g.rcScreen.bottom);
    case 1:
      return PackPair(g.rcZoomView.right, g.rcZoomView.bottom);
    case 2:
      return PackPair(g.rcWholeView.right, g.rcWholeView.bottom);
    case 3:
      return g_MainMap.cViewMode;
    case 4:
      return g_MainMap.lMapAngle;
    case 6:
      return g_MainMap.c3DCarDir;
    case 8:
      return g.nScaleLevel;
    case 9: {
      const int level = g_MainMap.nScaleLevel;
      // Stepless levels beyond the normal table give 0.
      return level >= 0 && level < kScaleLevels ? g_ScaleTable[level] : 0;
    }
    case 10:
      return PackPair(g.lScrCenterX, g.lScrCenterY);
    case 11:
      return PackPair(g.lLabelW, g.lLabelH);
    case 12:
      return PackPair(g.lLabelW2, g.lLabelH2);
    case 30:
      return g.cAppByte56;
    case 35:
      return static_cast<int>(g.ulFlags);
    case 36:
      return g.cLanguage;
    case 45:
      return g.nFavoriteCap1;
    case 46:
      return g.nFavoriteCap2;
    case 61:
      return g.lSteplessZoom;
    case 63:
      return g.lPerspective;
    case 65:
      // Reads as 0 until a probe is set.
      return m_pfnBuildDataProbe != nullptr ? m_pfnBuildDataProbe(g_MainMap) : 0;
    default:
      return kUnknownParam;
  }
}

void Global_SetBuildDataProbe(BuildDataProbe probe) { m_pfnBuildDataProbe = probe; }

// Returns 0 just for an id out of range, 35 or 65. A refused value or a read-only id still returns
// 1, so read the parameter back to learn whether the write took effect.
int Global_SetSysPara(int id, int value) {
  if (id < 0 || id >= KQ_PARAM_COUNT || id == 35 || id == 65) return 0;
  KQNEGLOBAL& g = g_kqNEGlobal;
  FieldParam p;
  if (const FlagParam* f = FindFlag(id)) {
    if (!f->readOnly) {
      if (value != 0)
        g.ulFlags |= f->bit;
      else
        g.ulFlags &= ~f->bit;
      // The guiding bit is already cleared when the guide module is released.
      if (id == 21 && value == 0) GUIDE_Release();
      if (id == 28) {
        // Stops the recording before the recorder's state is set to 0.
        if (value == 0) MIS_StopRecode();
        MIS_SetRecodeState(value != 0 ? 1 : 0);
      }
    }
  } else if (FindField(id, &p)) {
    if (value >= p.lo && value <= p.hi) WriteField(p, value);
  } else {
    switch (id) {
      case 0:
        // Zero and negative values are refused, which also limits the packed height to 32767.
        if (value >= 1) SetScreen(value);
        break;
      case 1:
        if (value >= 1) g.rcZoomView = {0, 0, Low16(value), High16(value)};
        break;
      case 2:
        if (value >= 1) g.rcWholeView = {0, 0, Low16(value), High16(value)};
        break;
      case 3:
        if (value >= 0 && value <= 2) SetViewMode(value);
        break;
      case 4:
        if (value >= 0) SetMapAngle(value);
        break;
      case 6:
        if (value >= 0 && value <= 3) {
          // The direction is kept in every view mode, but the icon changes at once only in mode 2;
          // SetViewMode picks it up later.
          g_MainMap.c3DCarDir = static_cast<uint8_t>(value);
          if (g_MainMap.cViewMode == 2) ActiveCar()->lCarID = IconOf3DDir(value);
        }
        break;
      case 8:
        SetScaleLevel(value);
        break;
      case 10:
        if (value >= 1) {
          g.lScrCenterX = Low16(value);
          g.lScrCenterY = High16(value);
          // The main view holds its own copy of the centre, so both must change together.
          g_MainMap.lScreenCX = g.lScrCenterX;
          g_MainMap.lScreenCY = g.lScrCenterY;
        }
        break;
      case 11:
        if (value >= 1) g.lLabelW = Low16(value), g.lLabelH = High16(value);
        break;
      case 12:
        if (value >= 1) g.lLabelW2 = Low16(value), g.lLabelH2 = High16(value);
        break;
      case 36:
        if (value >= 0) {
          g.cLanguage = static_cast<uint8_t>(value);
          // Called after the store, so the new language is already in the record.
          GUIDE_ParamChanged(36);
        }
        break;
      case 45:
      case 46: {
        int16_t& cap = id == 45 ? g.nFavoriteCap1 : g.nFavoriteCap2;
        // The upper limit is 50 for parameter 45 and 200 for parameter 46; the cap is stored
        // before MIS_SetFavoriteNum runs.
        if (value >= 1 && value <= (id == 45 ? 50 : 200)) {
          cap = static_cast<int16_t>(value);
          MIS_SetFavoriteNum();
        }
        break;
      }
      case 61:
        if (value == 0 || value == 1) SetStepless(value);
        break;
      default:
        break;  // read-only ids: 9, 30, 63
    }
  }
  // Runs after refused values too, not just after a change.
  Public_SetMainMapOBJ();
  return 1;
}

int PUB_GetParam(int id) { return Global_GetSysPara(id); }
int PUB_SetParam(int id, int value) { return Global_SetSysPara(id, value); }
int PUB_ResetParam(void) { return Config_SetPara(); }
int PUB_SaveParam(void) { return Config_Save(); }
