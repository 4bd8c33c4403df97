// Display layers of the main view, start and end of the map-object modules, view movement, the
// POI shown-marks and the level-0 visibility rule.
#include "map_view_move.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "car_info.h"
#include "country_overview.h"
#include "geometry.h"
#include "kq/user_file.h"
#include "layer_builder.h"
#include "map_bind.h"
#include "map_block3d.h"
#include "map_files.h"
#include "map_traffic.h"
#include "mesh_cache.h"
#include "pub_path.h"
#include "sys_param.h"

// These layers own their arrays. A count must match its array until the free function has run,
// because the records are walked by that count.
AREALAYER g_stPolyLayer;
LINELAYER g_stLineLayer;
POINTLAYER g_stPointLayer;
WORLDLINELAYER g_stBlockLineLayerEx;
BLOCKAREALAYER g_stBlockAreaLayer;
ARROWLAYER g_stLineArrow;
AREALAYER g_stBlkScrArea;
LINELAYER g_stBlkScrLine;
KQ_EXPORT MAPPOINT g_stLastPt;

namespace {

constexpr int32_t kMinLon = 72000000, kMaxLon = 144000000;
constexpr int32_t kMinLat = 8000000, kMaxLat = 56000000;
constexpr int32_t kGpsLineRadius = 500;  // metres

// Scale level up to which the car icon follows the heading (13-level / stepless tables).
int32_t HeadingThreshold(bool carToView) {
  const bool wj = g_kqNEGlobal.lSteplessZoom != 0;
  // The car-to-view case (mode 3) gives up the heading icon at an earlier scale level than the
  // view-to-car case (mode 2).
  if (carToView) return wj ? 7 : 2;
  return wj ? 11 : 3;
}

// Car icon and map angle for a car shown at the view centre (MoveMap modes 2 and 3).
void CarIconAtCentre(CARINFO* car, int32_t threshold) {
  // The icon set is indexed by fractions of its size. With 36 icons, count / 4 is 9, and the
  // directions 1, 2 and 3 below give 18, 0 and 27; another direction keeps 9.
  const int32_t count = g_kqNEGlobal.cCarIconNum;
  const int mode = g_MainMap.cViewMode;
  if (mode == 0) {
    g_MainMap.lMapAngle = 0;
    car->lCarID = PUB_GetCarId(car->lAngle, count);
    return;
  }
  // View mode 2 takes the fixed icon at every scale, other non-zero modes only beyond the
  // threshold. The map angle is left as it is here, unlike in the two branches that pick the icon
  // by heading.
  if (g_MainMap.nScaleLevel > threshold || mode == 2) {
    car->lCarID = count / 4;
    if (mode == 2) {
      switch (g_MainMap.c3DCarDir) {
        case 1:
          car->lCarID = count * 2 / 4;
          break;
        case 2:
          car->lCarID = 0;
          break;
        case 3:
          car->lCarID = count * 3 / 4;
          break;
        default:
          break;
      }
    }
    return;
  }
  g_MainMap.lMapAngle = 0;  // view mode 1 at a near scale: north up, icon by heading
  car->lCarID = PUB_GetCarId(car->lAngle, count);
}

void FreeAreaArray(AREALAYER* layer) { Mapall_FreePoly(layer); }

}  // namespace

void Mapall_FreePoly(AREALAYER* layer) {
  if (layer == nullptr) return;
  // The count goes along with the array, so it must still describe pObj at this point. Pointer and
  // count are cleared together afterwards, which makes a second call harmless and leaves the layer
  // ready for a refill.
  kqnav::FreeRecordArray(layer->pObj, layer->lCount);
  layer->pObj = nullptr;
  layer->lCount = 0;
}

void Mapall_FreeLine(LINELAYER* layer) {
  if (layer == nullptr) return;
  kqnav::FreeRecordArray(layer->pObj, layer->lCount);
  layer->pObj = nullptr;
  layer->lCount = 0;
}

void Mapall_FreePoint(void) {
  if (g_stPointLayer.pObj != nullptr) {
    for (int32_t i = 0; i < g_stPointLayer.lCount; ++i) g_stPointLayer.pObj[i].szName[0] = '\0';
    std::free(g_stPointLayer.pObj);
  }
  g_stPointLayer.pObj = nullptr;
  g_stPointLayer.lCount = 0;
}

void Mapall_FreeWorldLine(void) {
  WORLDLINELAYER& l = g_stBlockLineLayerEx;
  if (l.pObj != nullptr) {
    // Each record owns its own point array, so those go before the array of records that holds
    // their addresses.
    for (int32_t i = 0; i < l.lCount; ++i) std::free(l.pObj[i].pPoints);
    std::free(l.pObj);
  }
  l.pObj = nullptr;
  l.lCount = 0;
}

void Mapall_FreeLineArrow(void) {
  std::free(g_stLineArrow.pObj);
  g_stLineArrow.pObj = nullptr;
  g_stLineArrow.lCount = 0;
}

// Empties the display layers without ending the modules behind them. The world-line layer is not
// among them: it is freed by Mapall_FinalObjects and before each refill in MAP_GetWorldLineObject.
int MAP_FreeAllMapObjects(void) {
  FreeAreaArray(&g_stPolyLayer);
  Mapall_FreeLine(&g_stLineLayer);
  Mapall_FreeLine(&g_stBlkScrLine);
  Mapall_FreePoly(&g_stBlkScrArea);
  Mapall_FreePoint();
  Mapall_FreeBlockArea();
  Mapall_FreeBlockLine();
  Mapall_FreeLineArrow();
  Mapall_FreeTraficInfo();
  return 1;
}

namespace {
void FreeNamedPoints(POINTOBJECT** points, int32_t* count) {
  if (*points != nullptr) {
    for (int32_t i = 0; i < *count; ++i) (*points)[i].szName[0] = '\0';
    std::free(*points);
  }
  *points = nullptr;
  *count = 0;
}
}  // namespace

// Does for a caller's own view object what the layer functions do for the global layers. The
// structure itself is not freed, only its arrays, and it can be filled again afterwards.
void Mapall_FreeAllMapLayer(MAPVIEWOBJECT* view) {
  if (view == nullptr) return;
  kqnav::FreeRecordArray(view->pArea, view->lAreaNum);
  view->pArea = nullptr;
  view->lAreaNum = 0;
  kqnav::FreeRecordArray(view->pLine, view->lLineNum);
  view->pLine = nullptr;
  view->lLineNum = 0;
  FreeNamedPoints(&view->pPoint, &view->lPointNum);
  std::free(view->pArrow);
  view->pArrow = nullptr;
  view->lArrowNum = 0;
}

void MAP_FreeAllMapLayer(MAPVIEWOBJECT* view) { Mapall_FreeAllMapLayer(view); }

void Mapall_FreeZoomObject(ZOOMOBJECT* zoom) {
  if (zoom == nullptr) return;
  kqnav::FreeRecordArray(zoom->pLine, zoom->lLineNum);
  zoom->pLine = nullptr;
  zoom->lLineNum = 0;
  std::free(zoom->pPoint);
  zoom->pPoint = nullptr;
  zoom->lPointNum = 0;
}

void MAP_FreeZoomObject(ZOOMOBJECT* zoom) { Mapall_FreeZoomObject(zoom); }

int Mapall_InitObjects(void) {
  // Layers start empty (nothing of an earlier start is freed here; the end frees them).
  g_stPolyLayer = {};
  g_stLineLayer = {};
  g_stPointLayer = {};
  g_stBlockLineLayerEx = {};
  g_stBlockAreaLayer = {};
  g_stLineArrow = {};
  g_stBlkScrArea = {};
  g_stBlkScrLine = {};
  // Takes the present settings as the baseline of Mapall_PoiProContrl, so its first call resets
  // the shown-marks only if something changed since, or if the whole-view flag is set.
  g_lLastSclLevel = g_MainMap.nScaleLevel;
  g_siLastMapDetail = g_kqNEGlobal.cMapDetail;
  g_siPOIPriority = g_kqNEGlobal.nPOIPriority;
  g_lLastMode = g_MainMap.cViewMode;
  Mapcha_Init();
  Mapload_Init();
  Maptext_Init();
  Maptraffic_Inite();
  Map3dBlock_Init();
  // The road lines for positioning start around the main view's centre.
  g_stLastPt = {g_MainMap.lCenterLon, g_MainMap.lCenterLat};
  Mapbind_GetMapLine(kGpsLineRadius, g_stLastPt.x, g_stLastPt.y, nullptr);
  return 1;
}

// Counterpart of Mapall_InitObjects. It must run before a second start, since the start overwrites
// the layer pointers and would lose the arrays they own.
int Mapall_FinalObjects(void) {
  Mapcha_Final();
  Mapload_Final();
  Maptraffic_Final();
  Mapall_FreePoly(&g_stPolyLayer);
  Mapall_FreePoly(&g_stBlkScrArea);
  Mapall_FreeLine(&g_stLineLayer);
  Mapall_FreeLine(&g_stBlkScrLine);
  Mapall_FreePoint();
  Mapall_FreeBlockArea();
  Mapall_FreeBlockLine();
  Mapall_FreeLineArrow();
  Mapall_FreeTraficInfo();
  Mapall_FreeWorldLine();
  Map3dBlock_Final();
  Mapbind_MapLineFree();
  Mapbind_AvoidLineFree();
  Mapbind_AvoidBlockFree();
  return 1;
}

void MAP_SetMainMapObj(void) {
  PUB_SetMainMapOBJ();
  g_lLay12Part = 4;
}

void Mapall_MoveMap(int32_t mode, int32_t a, int32_t b) {
  // The flag is set for every mode first; modes 2 and 3, which bring view and car together, take
  // it back below. An unknown mode leaves it set and still passes through the clamp and the view
  // update.
  g_kqNEGlobal.ulFlags |= KQFLAG_MAP_MOVED;
  switch (mode) {
    case 0: {
      int32_t lon = 0, lat = 0;
      // Both conversions read g_MainMap, so the centre may change only after the second one has
      // run.
      PUB_SenToWor(a, b, &lon, &lat, &g_MainMap);
      MAPPOINT w{};
      PUB_WorToWor(lon, lat, &w, &g_MainMap);
      g_MainMap.lCenterLon = w.x;
      g_MainMap.lCenterLat = w.y;
      break;
    }
    case 1:
      g_MainMap.lCenterLon = a;
      g_MainMap.lCenterLat = b;
      break;
    case 2: {
      // Mode 2 brings the map to the active car and ignores a and b. The car's screen position
      // becomes the screen centre, to agree with the new map centre.
      CARINFO* car = Map_ActiveCar(g_kqNEGlobal.ulFlags);
      g_kqNEGlobal.ulFlags &= ~KQFLAG_MAP_MOVED;
      g_MainMap.lCenterLon = car->lLon;
      g_MainMap.lCenterLat = car->lLat;
      car->nScrX = static_cast<int16_t>(g_MainMap.lScreenCX);
      car->nScrY = static_cast<int16_t>(g_MainMap.lScreenCY);
      CarIconAtCentre(car, HeadingThreshold(false));
      break;
    }
    case 3:
      // Mode 3 is the reverse of mode 2: the map stays and g_CarInfo is put at its centre,
      // whichever car is active.
      g_kqNEGlobal.ulFlags &= ~KQFLAG_MAP_MOVED;
      g_CarInfo.nScrX = static_cast<int16_t>(g_MainMap.lScreenCX);
      g_CarInfo.nScrY = static_cast<int16_t>(g_MainMap.lScreenCY);
      g_CarInfo.lLon = g_MainMap.lCenterLon;
      g_CarInfo.lLat = g_MainMap.lCenterLat;
      CarIconAtCentre(&g_CarInfo, HeadingThreshold(true));
      break;
    default:
      break;
  }
  // Holds the centre inside the covered region for every mode: a longitude of 150000000 becomes
  // 144000000, one of 70000000 becomes 72000000.
  if (g_MainMap.lCenterLon < kMinLon) g_MainMap.lCenterLon = kMinLon;
  if (g_MainMap.lCenterLon > kMaxLon) g_MainMap.lCenterLon = kMaxLon;
  if (g_MainMap.lCenterLat < kMinLat) g_MainMap.lCenterLat = kMinLat;
  if (g_MainMap.lCenterLat > kMaxLat) g_MainMap.lCenterLat = kMaxLat;
  // Comes last, after the final writes to the centre and the map angle, so that the view is not
  // set up from values that still change.
  MAP_SetMainMapObj();
}

void MAP_MoveMap(int32_t mode, int32_t a, int32_t b) { Mapall_MoveMap(mode, a, b); }

void Mapall_PoiProContrl(void) {
  // Shown-marks stay valid while scale, detail, POI priority and view mode are unchanged. A
  // whole-view build forces the reset even when all four are equal.
  const bool changed =
      g_MainMap.nScaleLevel != g_lLastSclLevel || g_kqNEGlobal.cMapDetail != g_siLastMapDetail ||
      g_kqNEGlobal.nPOIPriority != g_siPOIPriority || g_MainMap.cViewMode != g_lLastMode ||
      (g_kqNEGlobal.ulFlags & KQFLAG_WHOLEVIEW_BUILD) != 0;
  if (!changed) return;
  g_lLastSclLevel = g_MainMap.nScaleLevel;
  g_siLastMapDetail = g_kqNEGlobal.cMapDetail;
  g_siPOIPriority = g_kqNEGlobal.nPOIPriority;
  g_lLastMode = g_MainMap.cViewMode;
  for (MapLaySlot& s : g_stMapLay) {
    if (s.pPointTable == nullptr) continue;
    // Clears the marks in every slot that has a point table, whether or not the slot is in the
    // current view, so that a mesh coming back from the cache carries no marks of the old
    // settings.
    for (uint32_t i = 0; i < s.nPointCount; ++i) s.pPointTable[i].ulShown = 0;
  }
}

int Mapall_MapShowContrl(const int16_t box[4], int32_t west, int32_t north, const MAPOBJ* view,
                         int32_t* out) {
  // The result is 0 for a box outside the view and 1 otherwise; *out then carries the finer
  // verdict. It is zeroed before the checks so that each early return leaves a defined value.
  if (out != nullptr) *out = 0;
  if (box == nullptr || view == nullptr || out == nullptr) return 0;
  // Box fields: smallest x, largest y, largest x, smallest y (level-0 units, y southward).
  int64_t W = west + 4LL * box[0], N = north - 3LL * box[3];
  int64_t E = west + 4LL * box[2], S = north - 3LL * box[1];
  // The unturned edges are kept because the rotation below overwrites W, N, E and S, while
  // PUB_InRectJudge is given the original box.
  const int64_t uW = W, uN = N, uE = E, uS = S;
  const RECT& vw = view->rcWorld;
  // Cheap rejection before any rotation. The comparisons are strict, so a box that merely touches
  // the edge of the view goes on.
  if (vw.right < W || E < vw.left || N < vw.bottom || vw.top < S) return 0;
  const CLIPINFO& c = view->stClip;
  if (c.dAngle >= 0.000001 || c.dAngle <= -0.000001) {
    const int64_t cx = c.lCenterLon, cy = c.lCenterLat;
    const int64_t fa = c.lCos64, fb = c.lSin64, fc = c.lCosX64, fd = c.lSinX64;
    // The corners are copied before the loop starts replacing the edges. Each is turned about the
    // clip centre with factors scaled by 64, hence the shift by 6, and the edges become the
    // upright box around the four results.
    const int64_t xs[4] = {W, W, E, E}, ys[4] = {N, S, S, N};
    for (int i = 0; i < 4; ++i) {
      const int64_t x = (((xs[i] - cx) * fc - fb * (ys[i] - cy)) >> 6) + cx;
      const int64_t y = (((ys[i] - cy) * fa + fd * (xs[i] - cx)) >> 6) + cy;
      if (i == 0 || x < W) W = x;
      if (i == 0 || x > E) E = x;
      if (i == 0 || y > N) N = y;
      if (i == 0 || y < S) S = y;
    }
  }
  auto judge = [&]() {
    return PUB_InRectJudge(static_cast<int32_t>(uW), static_cast<int32_t>(uN),
                           static_cast<int32_t>(uE), static_cast<int32_t>(uS), view);
  };
  if (view->cViewMode == 2) {
    const RECT& r1 = c.stTrap.rcOuter;
    if (r1.right < W || E < r1.left || N < r1.bottom || r1.top < S) return 0;
    // Takes the middle height of the outer rectangle: a top of 1000 and a bottom of 600 give 800.
    // A box lying wholly at or above it gets 2 at once; one reaching below it is judged in detail.
    const int64_t mid = r1.top - (static_cast<int64_t>(r1.top) - r1.bottom) / 2;
    *out = S < mid ? judge() : 2;
    return 1;
  }
  const RECT& cr = c.rcClip;
  if (cr.right < W || E < cr.left || N < cr.bottom || cr.top < S) return 0;
  *out = judge();
  return 1;
}

int Mapload_expo(void) {
  MeshRef refs[kMapLaySlots] = {};
  const int32_t lon = g_MainMap.lCenterLon, lat = g_MainMap.lCenterLat;
  // The references are dropped on return; what remains is the effect on the cache, which now holds
  // the level-0 meshes of a 60000 by 40000 rectangle around the centre where they could be loaded.
  return Mapload_MapParseNormal(0, 0, refs, lon - 30000, lat + 20000, lon + 30000, lat - 20000);
}

void KQCharToChar(const char* src, char* dst) {
  // The terminator is copied too, so dst needs room for the whole source text and one byte more.
  if (src == nullptr || dst == nullptr) return;
  while ((*dst++ = *src++) != '\0') {
  }
}

// Debug lines are cut to 259 bytes of text.
constexpr std::size_t kDebugLineSize = 260;

void WriteDebugInfo(const char* text) {
  if (g_pMapDir == nullptr || text == nullptr) return;
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%sdebug4.1.dat", g_pMapDir)) return;
  FILE* fp = kq::userfile::OpenAppendStream(path);
  if (fp == nullptr) return;
  char line[kDebugLineSize];
  // Longer texts are cut to the buffer, keeping the line end.
  const int n = std::snprintf(line, sizeof line - 2, "%s", text);
  // snprintf reports the length the full text would have had, so it is capped at what was stored.
  // A text of 300 bytes gives len 257; line end and terminator then fill bytes 257 to 259, the
  // last of the buffer.
  const std::size_t len =
      n < 0 ? 0 : (static_cast<std::size_t>(n) < sizeof line - 3 ? n : sizeof line - 3);
  std::memcpy(line + len, "\r\n", 3);
  std::fwrite(line, 1, len + 2, fp);
  std::fclose(fp);
}

void LogoDebug(const char* fmt, ...) {
  if (fmt == nullptr) return;
  FILE* fp = kq::userfile::OpenAppendStream("/sdcard/log3d.log");
  if (fp == nullptr) return;
  char line[kDebugLineSize];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  // Writes the formatted text as it stands: no line end is added, so the format has to bring its
  // own.
  std::fwrite(line, 1, std::strlen(line), fp);
  std::fclose(fp);
}
