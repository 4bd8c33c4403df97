// POI icon passes of the 2D view: level-0 data, and level-1/2 data on the 13-level and stepless
// scales. Each kept POI goes to the label placement; a POI whose label is refused is not shown.
#include "geometry.h"
#include "map_view_move.h"
#include "map_files.h"
#include "mesh_index.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "neighbours.h"
#include "point_labels.h"
#include "poi_objects.h"
#include "scale_tables.h"
#include "sys_param.h"
#include "view_screen.h"

using namespace kqnav::draw;

namespace {

constexpr int kBlcSearch = 17;
constexpr int kClassRelabelled = 29, kClassAs = 35, kClassAsWJ = 30;
// Highest class FinalPass leaves alone. Class 29 relabelled as 35 or 30 gets past this limit, so
// its POI receives the shown mark.
constexpr int kFixedClassLast = 29;
constexpr int kNameMaskMax = 40;
constexpr int kTextBuf = 40;
constexpr int16_t kMustShow = -1;
constexpr uint32_t kImageTopMust = 0xFF000000u;

// Mask classes and their bits.
struct MaskClass {
  int cls;
  int bit;
};
constexpr MaskClass kMaskClasses[] = {{42, 1},  {53, 2},  {43, 4}, {44, 8},
                                      {47, 16}, {41, 32}, {45, 64}};

// A class outside the table is refused under a mask. With mask 5, classes 42 and 43 pass and 53,
// whose bit is 2, does not.
bool MaskAdmits(int cls, int32_t mask) {
  for (const MaskClass& m : kMaskClasses) {
    if (m.cls == cls) return (mask & m.bit) != 0;
  }
  return false;
}

int16_t ImageId(uint32_t word) {
  if (word == 0) return 0;
  // A word with its top byte full, such as 0xFF000012, becomes -1; 0x00010012 keeps only its low
  // half, 18.
  if ((word & kImageTopMust) == kImageTopMust) return kMustShow;
  return static_cast<int16_t>(word & 0xFFFF);
}

// The POIs of `slot` from `first` to `end` whose points may lie in `win`, in table order, through
// the slot's index of its POIs (every one of the range without it); the caller still tests each.
template <class Visit>
void InWindow(const MapLaySlot& slot, const PoiWindow& win, uint32_t first, uint32_t end,
              const Visit& visit) {
  kqnav::mesh::ForEachPointIn(slot.pPointIndex, slot.nPointCount, first, end, win.xMin, win.xMax,
                              win.yMin, win.yMax, visit);
}

// Hands one POI to a placer and records where it came from; the caller has asked `refuses`
// (AnyTextRefusal) first. A POI that the placer would refuse whatever its name says is refused
// before its name is decoded.
void Offer(const MAPOBJ& view, MAPPOINT scr, const PoiHead& p, int cls, int16_t image, int shown,
           int slot, uint32_t index, PlacerKind kind, FirstUnitText& names) {
  // Only a named POI is dropped here: one without a name needs no label box in the far placer and
  // can still be stored.
  if (FarPlacerRefusesText(view, scr, cls, kind) && names.Has(p)) return;
  char text[kTextBuf];
  const int len = static_cast<uint8_t>(PoiName(p, text, kTextBuf));
  int32_t count = 0;
  int placed = 0;
  switch (kind) {
    case PlacerKind::kPoint:
      placed = Maptext_Point(view, scr, text, cls, image, len, 0, shown, &count);
      break;
    case PlacerKind::kPointWJ:
      placed = Maptext_PointWJ(view, scr, text, cls, image, len, 0, shown, &count);
      break;
    case PlacerKind::kAutoWJ:
      placed = Maptext_AutoPointWJ(view, scr.x, scr.y, text, cls, image, len, 0, shown, &count);
      break;
  }
  if (placed != 1) return;
  if (count < 1 || count > kPointTextMax) return;
  // `count` is the number of labels after the append, so the new record sits one below it: 7 means
  // entry 6. The mark in lPoi is what lets FinalPass trace the label back to its source POI.
  POINTTEXT& rec = g_stPointText[count - 1];
  rec.lSlot = slot;
  rec.lObject = static_cast<int32_t>(index);
  rec.lPoi = 1;
}

// Shown marks of the POIs the frame labelled; must-show image ids become plain.
void FinalPass() {
  for (int i = 0; i < g_siPointTextCnt; ++i) {
    POINTTEXT& r = g_stPointText[i];
    if (r.lPoi == 0 || r.nClass <= kFixedClassLast) continue;
    if (r.lSlot >= 0 && r.lSlot < kMapLaySlots) {
      MapLaySlot& s = g_stMapLay[r.lSlot];
      // The mark stays in the mesh table, where the passes read it and hand it to the placers as
      // `shown`.
      if (s.pPointTable != nullptr && r.lObject >= 0 && r.lObject < s.nPointCount)
        s.pPointTable[r.lObject].ulShown = 1;
    }
    if (r.nImage == kMustShow) r.nImage = 0;
  }
}

// Row of the level-1/2 class rules.
enum class Row { kFar, kFour, kFive, kMiddle };
Row RowOf(int S, bool wj) {
  // The stepless scale has its own thresholds: level 17 is kFive here but already kMiddle on the
  // 13-level scale.
  if (wj) return S >= 23 ? Row::kMiddle : S >= 17 ? Row::kFive : S >= 12 ? Row::kFour : Row::kFar;
  return S >= 6 ? Row::kMiddle : S == 5 ? Row::kFive : S == 4 ? Row::kFour : Row::kFar;
}
// False when the class is dropped; *must when it is shown as must-show.
bool ClassRule(Row row, int c, bool* must) {
  *must = false;
  switch (row) {
    case Row::kMiddle:
      if (c <= 34 || c >= 42) return false;
      *must = c == 35;
      return true;
    case Row::kFive:
      return !(c == 36 || c >= 42);
    case Row::kFour:
      if (c == 36 || c >= 42) return false;
      *must = c <= 33;
      return true;
    case Row::kFar:
      // Keeps classes up to 34; those up to 33 are must-show, so 34 has to win its place as an
      // ordinary POI.
      if (c >= 35) return false;
      *must = c <= 33;
      return true;
  }
  return false;
}

int CoarsePass(const MAPOBJ& view, bool wj) {
  const int S = view.nScaleLevel;
  const int level = S > g_lLay12Part ? 1 : 2;
  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(static_cast<int16_t>(level), false, refs, view.rcWorld);
  Mapall_PoiProContrl();
  const Row row = RowOf(S, wj);
  FirstUnitText names(kTextBuf);
  const ViewPointClip toScreen(view);
  // The stepless pass calls the automatic placer directly and so bypasses the far placers that
  // Dispatch may choose.
  const PlacerKind kind = wj ? PlacerKind::kAutoWJ : PlacerKind::kPoint;
  const AnyTextRefusal refuses(view, kind);
  const ShownRefusal shownRefuses(view, kind, kTextBuf);
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* cs = SlotOf(refs[m]);
    if (cs == nullptr || cs->nPointCount == 0 || cs->pPointTable == nullptr) continue;
    MapLaySlot& s = g_stMapLay[refs[m].nSlot];
    const PoiWindow win = WindowOf(s, level, view.rcWorld);
    InWindow(s, win, 0, s.nPointCount, [&](uint32_t i) {
      PoiHead p{};
      if (!ReadPoi(s, i, &p) || !win.Holds(p)) return;
      // An image of its own exempts a POI from both this level limit and the class rule below.
      if (p.minLevel > S && p.image == 0) return;
      const MAPPOINT w = PoiWorld(s, level, p);
      MAPPOINT scr{};
      if (toScreen(w.x, w.y, &scr) == 0) return;
      bool must = false;
      if (p.image == 0 && !ClassRule(row, p.cls, &must)) return;
      const int16_t image = p.image != 0 ? ImageId(p.image) : must ? kMustShow : 0;
      // Set before `shown` is read below, so a must-show or image POI counts as shown already in
      // this frame, even if its label is then refused.
      if (p.image != 0 || must) s.pPointTable[i].ulShown = 1;
      // The class changes only after ClassRule has judged it: at kFar class 29 is must-show, while
      // 35 would be dropped.
      const int cls = p.cls == kClassRelabelled ? (wj ? kClassAsWJ : kClassAs) : p.cls;
      const int shown = static_cast<int>(s.pPointTable[i].ulShown);
      if (refuses(scr, cls, image, shown)) return;
      if (shownRefuses(scr, image, shown) && names.Has(p)) return;
      Offer(view, scr, p, cls, image, shown, refs[m].nSlot, i, kind, names);
    });
  }
  // Has to follow the last mesh, since the placers still need the must-show ids that it turns into
  // 0.
  FinalPass();
  return 1;
}

}  // namespace

int Maplay0_Point(const MAPOBJ& view) {
  const bool wj = StepLess();
  int L = view.nScaleLevel;
  if (wj) {
    L = 0;
    for (int m = 0; m < kBlcSearch; ++m) {
      // Takes the first entry not above lUnitY: if entries 0 to 4 are larger and entry 5 is not, L
      // is 5. When none fits, L stays 0.
      if (g_fBlcY[m] <= view.lUnitY) {
        L = m;
        break;
      }
    }
  }
  // Either flag skips the judgement; otherwise a result of 1 ends the pass before any POI is read.
  if ((g_kqNEGlobal.ulFlags & (KQFLAG_FREEZE_CAR | KQFLAG_WHOLEVIEW_BUILD)) == 0 &&
      Map3dblock_MashJudge(view) == 1)
    return 0;
  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);
  Mapall_PoiProContrl();
  const int32_t mask = g_kqNEGlobal.nPOIPriority;
  // The table's bits add up to 127, so 255 is a separate value meaning no mask, as are 0 and
  // negatives.
  const bool allClasses = mask <= 0 || mask == 255;
  FirstUnitText names(kTextBuf);
  const ViewPointClip toScreen(view);
  const PlacerKind kind = wj ? PlacerKind::kPointWJ : PlacerKind::kPoint;
  const AnyTextRefusal refuses(view, kind);
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* cs = SlotOf(refs[m]);
    if (cs == nullptr || cs->nPointCount == 0 || cs->pPointTable == nullptr) continue;
    MapLaySlot& s = g_stMapLay[refs[m].nSlot];
    const PoiWindow win = WindowOf(s, 0, view.rcWorld);
    Range ranges[4];
    int nRanges = 0;
    if (!PoiRanges(s, ranges, &nRanges)) continue;
    for (int r = 0; r < nRanges; ++r) {
      // The end is exclusive: first 10 and count 5 cover 10 to 14.
      InWindow(s, win, ranges[r].first, ranges[r].first + ranges[r].count, [&](uint32_t i) {
        PoiHead p{};
        if (!ReadPoi(s, i, &p)) return;
        if (allClasses) {
          if (!win.Holds(p) || !(p.minLevel <= L || p.image != 0)) return;
        } else {
          // Under a mask the minimum level is ignored; the class bit or an image decides, and
          // names over 40 are dropped.
          if (p.nameLen > kNameMaskMax || !win.Holds(p) ||
              !(MaskAdmits(p.cls, mask) || p.image != 0))
            return;
        }
        const MAPPOINT w = PoiWorld(s, 0, p);
        MAPPOINT scr{};
        if (toScreen(w.x, w.y, &scr) == 0) return;
        if (p.image != 0) s.pPointTable[i].ulShown = 1;
        // Under a mask class 29 gets here only through its image and keeps its number, so
        // FinalPass passes it by.
        const int cls = allClasses && p.cls == kClassRelabelled ? kClassAs : p.cls;
        const int16_t image = ImageId(p.image);
        const int shown = static_cast<int>(s.pPointTable[i].ulShown);
        if (refuses(scr, cls, image, shown)) return;
        Offer(view, scr, p, cls, image, shown, refs[m].nSlot, i, kind, names);
      });
    }
  }
  FinalPass();
  return 1;
}

// Differs from the stepless pass only in `wj`, which selects the thresholds, the relabelled class
// and the placer.
int Maplay1_Point(const MAPOBJ& view) { return CoarsePass(view, false); }

int Maplay1_PointWJ(const MAPOBJ& view) { return CoarsePass(view, true); }
