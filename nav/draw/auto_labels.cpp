// Automatic placement of the near scale levels: margins, a side chosen by the icon's place on the
// screen, precedence of shown and image POIs; and the fine overlap test.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "anchor_map.h"
#include "map_files.h"
#include "point_labels.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

constexpr uint8_t kViewMode3D = 2;
constexpr int32_t kClassWideIcon = 53, kWideIconExtra = 16;
constexpr int32_t kRoadClassLast = 28;   // road-name characters and other fixed labels
constexpr int32_t kFixedClassLast = 29;  // labels not displaced by a shown POI
constexpr int32_t kMarkSize = 32;        // pixels of a mark bitmap
constexpr int32_t kEdgeGap = 20;
constexpr int32_t kIconBoxW = 30, kIconBoxH = 20;
constexpr int32_t kFineInset = 7;

struct Margins {
  int32_t detail1, detail2, base;
  int32_t midLevel, nearLevel;  // 5 up to midLevel, 2 up to nearLevel
  bool rightPixel;              // one more pixel right of a first-choice right label
};
constexpr Margins kAuto{10, 15, 5, 5, 4, true};
constexpr Margins kAutoWJ{10, 15, 5, 22, 16, false};

bool HasImage(int32_t image) { return image != 0 && image != -1; }

int32_t MarginOf(const Margins& mg, const MAPOBJ& view) {
  const uint8_t detail = g_kqNEGlobal.cMapDetail;
  const int32_t S = view.nScaleLevel;
  int32_t M = detail == 1 ? mg.detail1 : detail == 2 ? mg.detail2 : mg.base;
  if (S <= mg.midLevel) M = 5;
  if (S <= mg.nearLevel) M = 2;
  return M;
}

int32_t WideIconExtra(int32_t cls, const MAPOBJ& view) {
  return cls == kClassWideIcon && view.cViewMode == kViewMode3D ? kWideIconExtra : 0;
}

// Left edge of the screen for labels: the junction view's right edge while it is open.
int32_t ScreenLeft() {
  const KQNEGLOBAL& g = g_kqNEGlobal;
  return (g.ulFlags & KQFLAG_ZOOM) != 0 ? g.rcZoomView.right : g.rcScreen.left;
}

// A box of a label not shown before that comes too near the screen edge.
bool TooNearEdge(const RECT& b) {
  const RECT& sc = g_kqNEGlobal.rcScreen;
  return b.right > sc.right - kEdgeGap || b.top < sc.top + kEdgeGap ||
         b.left < ScreenLeft() + kEdgeGap || b.bottom > sc.bottom - kEdgeGap;
}

// The fine overlap test of one candidate box against placed records (what Maptext_PosEnCode
// reads of its records, without copying them): the candidate's inset box taken once.
class FineTest {
 public:
  FineTest(const RECT& candidate, int32_t side, int32_t margin)
      : m_margin(margin), m_flat(g_MainMap.cViewMode != kViewMode3D), m_c(candidate) {
    m_c.top += margin;
    m_c.bottom -= margin;
    if (side == 0) {
      m_c.left += margin + kFineInset;
      m_c.right -= margin;
    } else {
      m_c.left += margin;
      m_c.right -= margin + kFineInset;
    }
  }

  bool operator()(const RECT& placed, int32_t placedClass) const {
    if (!m_flat) return true;
    if (placedClass <= kFixedClassLast) return BoxesMeet(m_c, placed);
    return BoxesMeet(m_c, RECT{placed.left + m_margin, placed.top + m_margin,
                               placed.right - m_margin, placed.bottom - m_margin});
  }

 private:
  int32_t m_margin;
  bool m_flat;
  RECT m_c;
};

int FineOverlap(const RECT& candidate, const RECT& placed, int32_t placedClass, int32_t side,
                int32_t margin) {
  return FineTest(candidate, side, margin)(placed, placedClass) ? 1 : 0;
}

// The right and the left box of a label w x h pixels large whose icon point, after a mark's rise
// d, is (x, y): margin M, and gap gL between a left text and the icon.
struct SideBoxes {
  RECT right, left;
};
SideBoxes SideBoxesOf(int32_t x, int32_t y, int32_t w, int32_t h, int32_t M, int32_t d,
                      int32_t gL) {
  const int32_t iw = g_kqNEGlobal.lLabelW2, ih = g_kqNEGlobal.lLabelH2;
  return SideBoxes{RECT{x - M, y - h / 2 - M, x + iw + w + M + d, y + ih + M + d},
                   RECT{x - w - gL - M, y - h / 2 - M, x + iw + d + M, y + ih + M + d}};
}

// Stores the text of an accepted candidate and appends it.
int PlaceText(POINTTEXT* cand, const char* text, int32_t* count) {
  if (cand->lNameLen > kRoadTextLen) cand->lNameLen = 0;
  PutLabelText(cand, text);
  return AppendLabel(*cand, count);
}

// True when a record carries no text, as the scan below leaves one whose text it takes away.
bool TextCleared(const POINTTEXT& r) {
  static_assert(sizeof r.szText % sizeof(uint64_t) == 0);
  uint64_t words[sizeof r.szText / sizeof(uint64_t)];
  std::memcpy(words, r.szText, sizeof words);
  uint64_t any = static_cast<uint32_t>(r.lNameLen);
  for (const uint64_t w : words) any |= w;
  return any == 0;
}

// What ShownRefusal keeps for its pass, by kind of POI (an image, a must-show mark): the anchors
// at which a placed record refuses such a POI, and those near a record that its scan would
// change. They follow the label array as records are appended, and as automatic placement
// removes them (a removed record refuses nothing; what it changed near stays set, which only
// leaves more to the placer); a record's text taken away leaves its anchors set too. A frame
// start or a count that went down otherwise has them made again.
struct ShownMaps {
  AnchorMap refusing[2], changing[2];
  int16_t held = 0;  // records set in the maps
  uint32_t frame = 0;
};
ShownMaps m_stShownMaps;

void ShownMapsRemoved(int i) {
  if (i < m_stShownMaps.held) --m_stShownMaps.held;
}

int AutoPlace(const Margins& mg, const MAPOBJ& view, int32_t x, int32_t y, const char* text,
              int32_t cls, int32_t image, int32_t n, int32_t flag, int32_t shown, int32_t* count) {
  const KQNEGLOBAL& g = g_kqNEGlobal;
  const int32_t M = MarginOf(mg, view);
  const int32_t e = WideIconExtra(cls, view);
  const int32_t iw = g.lLabelW2, ih = g.lLabelH2;
  const int32_t SL = ScreenLeft(), SR = g.rcScreen.right;
  const TextBox tb = LabelBox(n, true);
  const int32_t w = tb.w, h = tb.h;

  POINTTEXT cand{};
  cand.nClass = static_cast<int16_t>(cls);
  cand.nImage = static_cast<int16_t>(image);
  cand.lNameLen = n;
  cand.lFlag = flag;
  cand.lShown = shown;
  int32_t side = 0;
  int32_t gL = 6;
  bool roadCharsRefuse = false;  // the first side's scan of a POI without an image, left to below
  const std::vector<int16_t>* firstMeets = nullptr;  // the records near both boxes, if listed

  if (n < 1) {
    cand.rcBox = RECT{x - iw - e, y - ih - e, x + iw + e, y + ih + e};
  } else {
    int32_t d = 0, dx = 0, ty = 0;
    if (HasImage(image) && g_pbmpfp != nullptr) {
      d = kMarkSize - iw;
      x -= d / 2;
      y -= d;
      gL = d;
      dx = d;
      ty = iw / 4 + d;
      if (y < 0) return 0;
    }
    if (HasImage(image)) gL = 0;
    const SideBoxes boxes = SideBoxesOf(x, y, w, h, M, d, gL);
    const RECT& rightBox = boxes.right;
    const RECT& leftBox = boxes.left;
    const MAPPOINT rightText{x + iw + dx, y - h / 2 + ty};
    const MAPPOINT leftText{x - w - gL + iw / 2, y - h / 2 + ty};

    const bool rightFirst =
        (SL + SR) / 2 < x || (g.ulFlags & KQFLAG_MAP_MOVED) != 0 || view.cViewMode == 0;
    side = rightFirst ? 0 : 1;
    cand.rcBox = rightFirst ? rightBox : leftBox;
    bool blocked = rightFirst ? cand.rcBox.right > SR : cand.rcBox.left < SL;
    // A label that may not displace others (shown 0) is refused by any placed box it meets, so
    // only the screen edge turns it to its other side, and the one scan below of its final box
    // decides it. Else a road-name character in the first box refuses a POI without an image, and
    // a fine overlap with an image or road-name record turns a POI with one to its other side:
    // neither depends on the order of the records.
    // The records near either side are listed once, for both scans: those of the box that
    // holds both boxes, each scan passing over the records its own box does not meet.
    if (shown != 0 && !blocked) {
      if (image == 0) {
        roadCharsRefuse = true;
      } else {
        const RECT both{std::min(rightBox.left, leftBox.left), std::min(rightBox.top, leftBox.top),
                        std::max(rightBox.right, leftBox.right),
                        std::max(rightBox.bottom, leftBox.bottom)};
        firstMeets = &LabelsNear(both, 0);
        // Image and road-name records that the first box meets and the fine test finds.
        const FineTest fine(cand.rcBox, side, M);
        for (const int16_t i : *firstMeets) {
          const POINTTEXT& r = g_stPointText[i];
          if (BoxesMeet(cand.rcBox, r.rcBox) && (r.nImage != 0 || r.nClass <= kRoadClassLast) &&
              fine(r.rcBox, r.nClass)) {
            blocked = true;
            break;
          }
        }
      }
    }
    if (blocked) side = 1 - side;
    cand.rcBox = side == 0 ? rightBox : leftBox;
    const MAPPOINT t = side == 0 ? rightText : leftText;
    cand.lTextX = t.x + (side == 0 && rightFirst && mg.rightPixel ? 1 : 0);
    cand.lTextY = t.y;
  }
  cand.lIconX = x;
  cand.lIconY = y;

  // Too near the screen edge. Such a label changes nothing in the scan (any box it meets refuses
  // it at once), so it is refused before the scan.
  if (shown == 0 && (g.ulFlags & KQFLAG_ZOOM) == 0 && TooNearEdge(cand.rcBox)) return 0;
  // A label that may not displace others is refused by the first placed box it meets.
  if (shown == 0) return BoxFree(cand.rcBox) ? PlaceText(&cand, text, count) : 0;
  // The records the box meets (and maybe more, passed over), in array order; a record removed
  // moves the later ones down one. Nothing below looks labels up again, so the look-up's list
  // stays valid through the scan.
  const std::vector<int16_t>& meets =
      firstMeets != nullptr ? *firstMeets : LabelsNear(cand.rcBox, 0);
  if (roadCharsRefuse) {
    for (const int16_t i : meets)
      if (g_stPointText[i].nClass <= kRoadClassLast &&
          BoxesMeet(cand.rcBox, g_stPointText[i].rcBox))
        return 0;
  }
  int removed = 0;
  const FineTest fine(cand.rcBox, side, M);
  for (const int16_t k : meets) {
    const int i = k - removed;
    POINTTEXT& r = g_stPointText[i];
    if (!BoxesMeet(cand.rcBox, r.rcBox)) continue;
    if (r.lShown != 0 && image == 0) return 0;
    if (r.lShown != 0 && r.nImage != 0) {
      const RECT mine{x, y, x + gL + kIconBoxW, y + gL + kIconBoxH};
      const RECT theirs{r.lIconX, r.lIconY, r.lIconX + gL + kIconBoxW, r.lIconY + gL + kIconBoxH};
      if (BoxesMeet(mine, theirs)) return 0;
      cand.lNameLen = 0;
      r.lNameLen = 0;
      std::memset(r.szText, 0, sizeof r.szText);
    } else if (r.nClass <= kFixedClassLast) {
      if (image == 0) return 0;
      if (fine(r.rcBox, r.nClass)) cand.lNameLen = 0;
    } else {
      std::memmove(&g_stPointText[i], &g_stPointText[i + 1],
                   sizeof(POINTTEXT) * static_cast<size_t>(g_siPointTextCnt - i - 1));
      --g_siPointTextCnt;
      ++removed;
      LabelRemoved(static_cast<int16_t>(i));
      ShownMapsRemoved(i);
    }
  }

  return PlaceText(&cand, text, count);
}

}  // namespace

kqnav::draw::AnyTextRefusal::AnyTextRefusal(const MAPOBJ& view, PlacerKind kind) {
  if (kind != PlacerKind::kAutoWJ && FarPlacerServes(view, kind == PlacerKind::kPointWJ)) return;
  const KQNEGLOBAL& g = g_kqNEGlobal;
  const int32_t fw = g.lLabelW, fh = g.lLabelH, iw = g.lLabelW2, ih = g.lLabelH2;
  // The bounds below hold for label cells and icon sizes that are not negative.
  if (fw < 0 || fh < 0 || iw < 0 || ih < 0) return;
  m_serves = true;
  const int32_t M = MarginOf(kind == PlacerKind::kPoint ? kAuto : kAutoWJ, view);
  m_marks = g_pbmpfp != nullptr;
  m_markRise = kMarkSize - iw;
  m_edges = (g.ulFlags & KQFLAG_ZOOM) == 0;
  // Without text the box is the icon's; with any text it is the right or the left box, both of
  // which hold the icon beside the text of one line. A box held by every one of them meets what
  // any of them meets. Its offsets from the icon point, for each shape.
  for (int wide = 0; wide < 2; ++wide) {
    const int32_t e = wide != 0 ? WideIconExtra(kClassWideIcon, view) : 0;
    const RECT icon{-iw - e, -ih - e, iw + e, ih + e};
    for (int mark = 0; mark < 3; ++mark) {
      RECT core = icon;
      if (mark != kTextRefused) {  // else only the text-less box counts
        // The text's point, and the mark's rise, from the icon point.
        const int32_t d = mark == kMarked ? m_markRise : 0, tx = -(d / 2), ty = -d;
        core.left = std::max(core.left, tx - M);
        core.top = std::max(core.top, ty - fh / 2 - M);
        core.right = std::min(core.right, tx + iw + d + M);
        core.bottom = std::min(core.bottom, ty + ih + M + d);
      }
      m_shapes[wide][mark] = core;
    }
  }
}

bool kqnav::draw::AnyTextRefusal::Refuses(MAPPOINT pt, int32_t cls, int32_t image) const {
  int mark = kPlain;
  if (HasImage(image) && m_marks) mark = pt.y - m_markRise < 0 ? kTextRefused : kMarked;
  const RECT& shape = m_shapes[cls == kClassWideIcon ? 1 : 0][mark];
  if (shape.left > shape.right || shape.top > shape.bottom) return false;
  if (m_edges && TooNearEdge(RECT{pt.x + shape.left, pt.y + shape.top, pt.x + shape.right,
                                  pt.y + shape.bottom}))
    return true;
  return PlacedBoxMeets(pt, shape);
}

kqnav::draw::ShownRefusal::ShownRefusal(const MAPOBJ& view, PlacerKind kind, int32_t textCap) {
  Reset();
  if (kind != PlacerKind::kAutoWJ && FarPlacerServes(view, kind == PlacerKind::kPointWJ)) return;
  const KQNEGLOBAL& g = g_kqNEGlobal;
  const int32_t fw = g.lLabelW, fh = g.lLabelH, iw = g.lLabelW2, ih = g.lLabelH2;
  // The bounds below hold for these sizes, whose boxes keep well within 32 bits.
  constexpr int32_t kMostCell = 200, kMostIcon = 10000;
  if (fw < 0 || fh < 0 || iw < 0 || ih < 0 || fw > kMostCell || fh > kMostCell || iw > kMostIcon ||
      ih > kMostIcon || textCap < 1 || textCap > kMostCell)
    return;
  m_serves = true;
  const int32_t M = MarginOf(kind == PlacerKind::kPoint ? kAuto : kAutoWJ, view);
  m_marks = g_pbmpfp != nullptr;
  m_markRise = kMarkSize - iw;
  for (int k = 0; k < 2; ++k) {
    Kind& kd = m_kinds[k];
    // An image moves the point up by its mark's rise and sets the left text beside the icon; a
    // must-show POI keeps its point and a gap of 6.
    const int32_t d = k == kImage && m_marks ? m_markRise : 0;
    kd.gap = k == kImage ? 0 : 6;
    kd.icon = RECT{0, 0, kd.gap + kIconBoxW, kd.gap + kIconBoxH};
    kd.held = RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    kd.reach = RECT{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    // Every text of 1 .. textCap bytes, either side.
    for (int32_t n = 1; n <= textCap; ++n) {
      const TextBox tb = LabelBox(n, true);
      const SideBoxes b = SideBoxesOf(0, 0, tb.w, tb.h, M, d, kd.gap);
      for (const RECT& r : {b.right, b.left}) {
        kd.held = RECT{std::max(kd.held.left, r.left), std::max(kd.held.top, r.top),
                       std::min(kd.held.right, r.right), std::min(kd.held.bottom, r.bottom)};
        kd.reach = RECT{std::min(kd.reach.left, r.left), std::min(kd.reach.top, r.top),
                        std::max(kd.reach.right, r.right), std::max(kd.reach.bottom, r.bottom)};
      }
    }
  }
}

void kqnav::draw::ShownRefusal::Reset() {
  ShownMaps& maps = m_stShownMaps;
  for (int k = 0; k < 2; ++k) {
    maps.refusing[k].Clear();
    maps.changing[k].Clear();
  }
  maps.held = 0;
  maps.frame = LabelFrame();
}

void kqnav::draw::ShownRefusal::Sync() const {
  ShownMaps& maps = m_stShownMaps;
  const int16_t n = std::clamp<int16_t>(g_siPointTextCnt, 0, kPointTextMax);
  if (maps.frame != LabelFrame() || n < maps.held) Reset();
  for (; maps.held < n; ++maps.held) {
    const POINTTEXT& r = g_stPointText[maps.held];
    const bool shownImage = r.lShown != 0 && r.nImage != 0;
    // The scan passes over a shown image record without text and a fixed-class record, changing
    // nothing; it takes the text of any other shown image record and removes any other record.
    const bool changed = shownImage ? !TextCleared(r) : r.nClass > kFixedClassLast;
    for (int k = 0; k < 2; ++k) {
      const Kind& kd = m_kinds[k];
      if (shownImage) {
        // Its icon box meets the POI's, and its box meets the part every label box holds.
        const int64_t ix = r.lIconX, iy = r.lIconY;
        const RECT& b = r.rcBox;
        maps.refusing[k].Set(std::max(ix - kd.icon.right, int64_t{b.left} - kd.held.right),
                             std::min(ix + kd.icon.right, int64_t{b.right} - kd.held.left),
                             std::max(iy - kd.icon.bottom, int64_t{b.top} - kd.held.bottom),
                             std::min(iy + kd.icon.bottom, int64_t{b.bottom} - kd.held.top));
      }
      if (changed) maps.changing[k].SetMeeting(kd.reach, r.rcBox);
    }
  }
}

bool kqnav::draw::ShownRefusal::Refuses(MAPPOINT pt, int32_t image) const {
  const int k = HasImage(image) ? kImage : kMustShow;
  int32_t x = pt.x, y = pt.y;
  if (k == kImage && m_marks) {
    x -= m_markRise / 2;
    y -= m_markRise;
    if (y < 0) return true;  // no room for the mark
  }
  if (!AnchorMap::Holds(x, y)) return false;
  Sync();
  return m_stShownMaps.refusing[k].At(x, y) && !m_stShownMaps.changing[k].At(x, y);
}

bool kqnav::draw::FarPlacerRefusesText(const MAPOBJ& view, MAPPOINT pt, int32_t cls,
                                       PlacerKind kind) {
  if (kind == PlacerKind::kAutoWJ || !FarPlacerServes(view, kind == PlacerKind::kPointWJ))
    return false;
  // Nearer than the far limit, forced places, other boxes and the placement below at level 1.
  const int32_t S = view.nScaleLevel;
  if (S <= FarLimit()) return false;
  const KQNEGLOBAL& gl = g_kqNEGlobal;
  const bool english = gl.cLanguage != 0;
  const int32_t fw = gl.lLabelW, fh = gl.lLabelH, iw = gl.lLabelW2, ih = gl.lLabelH2;
  // The bounds below hold for these sizes, whose text boxes keep within their 16 bits.
  constexpr int32_t kMostCell = 200, kMostIcon = 10000;
  if (fw < 0 || fh < 0 || iw < 0 || ih < 0 || fw > kMostCell || fh > kMostCell || iw > kMostIcon ||
      ih > kMostIcon)
    return false;
  const int32_t g = FarIconGap(cls, english);
  // Every candidate holds the strip right of the icon point, as wide as the narrower of the icon
  // gap and half the narrowest text, as high as the lower of the icon and half a line; the
  // narrowest text is one byte, the lowest one line.
  const int32_t halfW = (fw + 1) / 2 / 2;  // LabelBox(1, false).w / 2, for fw of 0 and more
  const int32_t k = std::min(fh / 2, ih);
  return PlacedBoxMeets(pt, RECT{0, -k, std::min(g, halfW), k});
}

int Maptext_AutoPoint(const MAPOBJ& view, int32_t x, int32_t y, const char* text, int32_t cls,
                      int32_t image, int32_t len, int32_t flag, int32_t shown, int32_t* count) {
  return AutoPlace(kAuto, view, x, y, text, cls, image, len, flag, shown, count);
}

int Maptext_AutoPointWJ(const MAPOBJ& view, int32_t x, int32_t y, const char* text, int32_t cls,
                        int32_t image, int32_t len, int32_t flag, int32_t shown, int32_t* count) {
  return AutoPlace(kAutoWJ, view, x, y, text, cls, image, len, flag, shown, count);
}

int Maptext_PosEnCode(POINTTEXT candidate, POINTTEXT placed, int32_t side, int32_t margin) {
  return FineOverlap(candidate.rcBox, placed.rcBox, placed.nClass, side, margin);
}
