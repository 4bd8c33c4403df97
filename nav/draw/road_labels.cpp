// Road names along screen polylines: characters spaced evenly along the line, each in a small
// box; a name is written whole or not at all.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "car_follow.h"
#include "zoom_lines.h"
#include "geometry.h"
#include "pub_buffers.h"
#include "point_labels.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

// kZoom: the junction zoom view's twin of kChinese, writing into the zoom view's own arrays.
enum class Placer { kChinese, kEnglish, kMid, kZoom };

// Where a placer looks for placed labels and writes its characters and names.
struct LabelStore {
  POINTTEXT* recs;
  int16_t* count;
  char (*names)[kRoadTextLen];
  int16_t* nameCount;
};
const LabelStore kFrameStore{g_stPointText, &g_siPointTextCnt, g_szRoadText, &g_siRoadTextCnt};
const LabelStore kZoomStore{g_stZoomLineText, &g_siZoomLineText, g_stZoomRoadText,
                            &g_siZoomRoadText};
constexpr double kZoomPi = 3.1415926;

constexpr int kMaxChineseLinePoints = 20;
constexpr int64_t kFixedSqrtLimit = 32768;
constexpr int32_t kMaxBend = 35, kBendWrap = 315;
constexpr int32_t kPoiMargin = 5;
constexpr int kMaxChars = kRoadTextLen;

// Segment lengths of the polyline being labelled.
int32_t m_segLen[KQ_PT_BUF_SIZE];

bool AlreadyLabelled(const LabelStore& st, const char* text) {
  for (int i = 0; i < *st.nameCount && i < kRoadTextSlots; ++i) {
    if (std::strncmp(st.names[i], text, kRoadTextLen) == 0) return true;
  }
  return false;
}

// Direction of the line from its first to its last point in degrees, counter-clockwise from east
// with y downward: 360 - angle when dy > 0; 90 when the ends coincide.
double ZoomLineAngle(const MAPPOINT& first, const MAPPOINT& last) {
  const double dx = static_cast<double>(last.x) - first.x;
  const double dy = static_cast<double>(last.y) - first.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) return 90;
  const double a = std::acos(std::clamp(dx / len, -1.0, 1.0)) * 180 / kZoomPi;
  return dy > 0 ? 360 - a : a;
}

struct Char {
  MAPPOINT anchor;
  int32_t angle;
  int bytes;
};

RECT Square(int32_t x, int32_t y, int32_t lo, int32_t hi) {
  return RECT{x - lo, y - lo, x + hi, y + hi};
}

// What a placer's rules fix for one name: the label size, rotation, which rules apply.
struct NameRules {
  Placer pl;
  bool zoom, english, chinese, zoomEnglish, rot;
  int32_t w, h;
  int unit;  // bytes a character
};

NameRules RulesOf(Placer pl) {
  const KQNEGLOBAL& g = g_kqNEGlobal;
  NameRules r{};
  r.pl = pl;
  r.zoom = pl == Placer::kZoom;
  r.english = pl == Placer::kEnglish;
  // The Chinese rules apply to the zoom placer except where it is named.
  r.chinese = pl == Placer::kChinese || r.zoom;
  r.zoomEnglish = r.zoom && g.cLanguage == 1;
  r.rot = g.cAppByte117 != 0;
  r.w = g.lLabelW;
  r.h = g.lLabelH;
  r.unit = r.english ? 1 : 2;
  return r;
}

// Turns the polyline so that the name reads left to right; true when the characters are to be
// mirrored (rotated labels on a line going up to the right).
bool OrientLine(MAPPOINT* pts, int count, const NameRules& nr) {
  const double a0 =
      nr.zoom ? ZoomLineAngle(pts[0], pts[count - 1])
              : 360 - PUB_atan2_fixed(pts[count - 1].x - pts[0].x, pts[count - 1].y - pts[0].y);
  const bool reverse = nr.rot ? (a0 > 90 && a0 < 270) : (a0 > 40 && a0 < 220);
  if (reverse) std::reverse(pts, pts + count);
  if (!nr.rot) return false;
  const double a =
      reverse ? 360 - PUB_LineDir(pts[0].x, pts[0].y, pts[count - 1].x, pts[count - 1].y) : a0;
  return a > 270 && a < 360;
}

// The box around the car that no character may meet (in the 3D and heading-up views).
RECT CarKeepOut(const MAPOBJ& view, const NameRules& nr) {
  CARINFO car{};
  MAP_GetCarInfo(&car, view);
  const int32_t cx = car.nScrX, cy = car.nScrY, w = nr.w;
  if (nr.chinese) return RECT{cx - w, cy - w, cx + w, cy + w};
  if (nr.english) return RECT{cx - w / 2, cy - 2 * (w / 2), cx + w / 2, cy + 2 * (w / 2)};
  return RECT{cx - w / 2, cy - w / 2, cx + w / 2, cy + w / 2};
}

// Fills m_segLen with the segment lengths; the line's length, or -1 when it is too long.
int32_t SegmentLengths(const MAPPOINT* pts, int count, bool zoom) {
  int64_t total = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const int64_t dx = int64_t{pts[i + 1].x} - pts[i].x, dy = int64_t{pts[i + 1].y} - pts[i].y;
    const int64_t q = dx * dx + dy * dy;
    const double root = q < kFixedSqrtLimit && !zoom ? PUB_sqrt(static_cast<int32_t>(q))
                                                     : std::sqrt(static_cast<double>(q));
    m_segLen[i] = static_cast<int32_t>(std::min(root, 1e9));
    total += m_segLen[i];
  }
  return total > INT32_MAX ? -1 : static_cast<int32_t>(total);
}

// Where the characters go along a line of length T: the step between them and the start offset.
struct Spacing {
  int32_t step, start;
  int chars;
};

// False when the line is too short for the name.
bool SpacingOf(int32_t T, int textLen, const MAPOBJ& view, const NameRules& nr, Spacing* out) {
  const int32_t w = nr.w;
  const int32_t n = nr.zoomEnglish ? textLen : textLen / nr.unit;
  const auto a = static_cast<int32_t>(static_cast<double>(T) / (n + 1));
  const int32_t narrow = w > 15 ? w - 4 : w - 2;
  const int32_t minimum = nr.pl == Placer::kChinese ? w + 8 : nr.english ? narrow : w;
  if (a < minimum) return false;
  int32_t s;
  if (nr.zoomEnglish) {
    s = a;
  } else if (nr.chinese) {
    s = a >= 102 ? 50 : a >= 61 ? 40 : a >= 41 ? 25 : a;
  } else {
    s = nr.english ? narrow : (a > 25 ? 25 : w);
  }
  int32_t t;
  if (nr.pl == Placer::kMid) {
    t = n <= 5 ? w : 0;
  } else if (view.cViewMode == 0) {
    t = (T - s * (n + 1)) / 2;
  } else {
    const int32_t e = T - s * (n + 4);
    t = e < -1 ? 0 : e / 2;
  }
  *out = Spacing{s, t, (textLen + nr.unit - 1) / nr.unit};
  return true;
}

// The box a character at anchor `an` keeps free of other labels.
RECT CharBox(const MAPPOINT& an, const NameRules& nr) {
  const int32_t w = nr.w;
  if (nr.english) return Square(an.x, an.y, w / 2, w / 2);
  if (nr.zoom) return nr.rot ? Square(an.x, an.y, 2 * w, 2 * w) : Square(an.x, an.y, 2, w);
  if (nr.pl == Placer::kChinese)
    return nr.rot ? Square(an.x, an.y, w, w) : Square(an.x, an.y, 2, w);
  return nr.rot ? Square(an.x, an.y, w, w) : Square(an.x, an.y, w / 2, w / 2);
}

// Whether a character's box meets a placed label (with margin m) or an earlier character of the
// same name.
bool CharBoxTaken(const RECT& box, int32_t m, const LabelStore& st, const Char* chars, int p) {
  const POINTTEXT* placed = st.recs;
  if (placed == g_stPointText) {
    // The frame's labels, through the index of placed boxes: a record meets the box with its
    // margin when it meets the box widened by the margin.
    if (!BoxFree(RECT{box.left - m, box.top - m, box.right + m, box.bottom + m})) return true;
  } else {
    for (int i = 0; i < *st.count && i < kPointTextSlots; ++i) {
      const RECT& rb = placed[i].rcBox;
      if (box.left <= rb.right + m && rb.left - m <= box.right && box.top <= rb.bottom + m &&
          rb.top - m <= box.bottom)
        return true;
    }
  }
  for (int q = 0; q < p; ++q) {
    const MAPPOINT& o = chars[q].anchor;
    if (o.x >= box.left && o.x <= box.right && o.y >= box.top && o.y <= box.bottom) return true;
  }
  return false;
}

MAPPOINT Along(MAPPOINT from, MAPPOINT to, double f) {
  return MAPPOINT{from.x + static_cast<int32_t>((to.x - from.x) * f),
                  from.y + static_cast<int32_t>((to.y - from.y) * f)};
}

// Walks the line and places each character `sp.step` after the last; false when a character
// falls off the line, bends too sharply from the last or meets a label or the car's box.
bool LayOutChars(const MAPPOINT* pts, int count, int textLen, const MAPOBJ& view,
                 const NameRules& nr, const LabelStore& st, const Spacing& sp, bool mirror,
                 Char* chars) {
  const int segs = count - 1;
  const int32_t* const len = m_segLen;
  const int32_t w = nr.w, h = nr.h;
  // Start point.
  int k = 0;
  int64_t before = 0;
  while (k < segs && (before + len[k] <= sp.start || len[k] == 0)) {
    before += len[k];
    ++k;
  }
  if (k >= segs) return false;
  const int32_t u = static_cast<int32_t>(sp.start - before);
  MAPPOINT S = Along(pts[k], pts[k + 1], static_cast<double>(u) / len[k]);
  MAPPOINT E = pts[k + 1];
  int32_t r = len[k] - u;

  const int32_t m = nr.pl == Placer::kChinese && g_kqNEGlobal.nPOIPriority == 0 ? kPoiMargin : 0;
  const RECT carBox = CarKeepOut(view, nr);
  for (int p = 0; p < sp.chars; ++p) {
    int32_t d = sp.step;
    if (r < d) {
      d -= r;
      ++k;
      while (k < segs && len[k] < d) {
        d -= len[k];
        ++k;
      }
      if (k >= segs) return false;
      S = pts[k];
      E = pts[k + 1];
      r = len[k];
    }
    const MAPPOINT C = r > 0 ? Along(S, E, static_cast<double>(d) / r) : S;
    MAPPOINT an{C.x - (w / 2 - 2), C.y - (h / 2 - 2)};
    int32_t angle = 0;
    if (nr.rot) {
      angle = 360 - PUB_LineDir(S.x, S.y, E.x, E.y);
      if (p > 0) {
        const int32_t diff = std::abs(angle - chars[p - 1].angle);
        if (diff > kMaxBend && diff < kBendWrap) return false;
      }
      if (mirror) {
        an.x = C.x + (w / 2 - 2);
        if (nr.english) an.y = C.y + (h / 2 - 2);
      }
    }
    const RECT box = CharBox(an, nr);
    if (CharBoxTaken(box, m, st, chars, p)) return false;
    if (view.cViewMode != 0 && BoxesMeet(box, carBox)) return false;
    chars[p] = Char{an, angle, std::min(nr.unit, textLen - p * nr.unit)};
    S = C;
    r -= d;
  }
  return true;
}

// Writes the name's characters as labels and records the name as labelled.
void CommitName(const Char* chars, int c, const char* text, int textLen, int16_t kind,
                const NameRules& nr, const LabelStore& st) {
  if (*st.count < 0 || *st.count + c > kPointTextMax) return;
  const int32_t w = nr.w;
  for (int p = 0; p < c; ++p) {
    POINTTEXT rec{};
    const MAPPOINT& an = chars[p].anchor;
    rec.nClass = kind;
    rec.lIconX = rec.lTextX = an.x;
    rec.lIconY = rec.lTextY = an.y;
    rec.rcBox = nr.english ? Square(an.x, an.y, w / 2, w / 2) : Square(an.x, an.y, 2, w);
    rec.lNameLen = chars[p].bytes;
    rec.lAngle = nr.zoom ? 0 : chars[p].angle;
    std::memcpy(rec.szText, text + p * nr.unit, static_cast<size_t>(chars[p].bytes));
    if (nr.zoom) {
      g_stZoomLineText[g_siZoomLineText++] = rec;
    } else {
      AppendLabel(rec, nullptr);
    }
  }
  const int slot = *st.nameCount < 0 ? 0 : std::min<int>(*st.nameCount, kRoadTextMax);
  std::memset(st.names[slot], 0, kRoadTextLen);
  std::memcpy(st.names[slot], text, static_cast<size_t>(textLen));
  *st.nameCount = static_cast<int16_t>(std::min(slot + 1, kRoadTextMax));
}

void PlaceName(MAPPOINT* pts, int count, const char* text, int16_t kind, const MAPOBJ& view,
               Placer pl) {
  if (pts == nullptr || text == nullptr || count < 2 || count > KQ_PT_BUF_SIZE) return;
  const int textLen = static_cast<int>(strnlen(text, kRoadTextLen - 1));
  if (textLen == 0) return;
  const LabelStore& st = pl == Placer::kZoom ? kZoomStore : kFrameStore;
  if (pl == Placer::kChinese && count > kMaxChineseLinePoints) return;
  if (pl != Placer::kMid && AlreadyLabelled(st, text)) return;
  const NameRules nr = RulesOf(pl);
  const bool mirror = OrientLine(pts, count, nr);
  const int32_t T = SegmentLengths(pts, count, nr.zoom);
  Spacing sp;
  if (T < 0 || !SpacingOf(T, textLen, view, nr, &sp)) return;
  // Commit only when every character fits.
  Char chars[kMaxChars];
  if (!LayOutChars(pts, count, textLen, view, nr, st, sp, mirror, chars)) return;
  CommitName(chars, sp.chars, text, textLen, kind, nr, st);
}

}  // namespace

void Maptext_Line(MAPPOINT* pts, int count, const char* text, int16_t kind, const MAPOBJ& view) {
  PlaceName(pts, count, text, kind, view, Placer::kChinese);
}

void MapEntext_Line(MAPPOINT* pts, int count, const char* text, int16_t kind, const MAPOBJ& view) {
  PlaceName(pts, count, text, kind, view, Placer::kEnglish);
}

void Maptext_MidLine(MAPPOINT* pts, int count, const char* text, int16_t kind, const MAPOBJ& view) {
  PlaceName(pts, count, text, kind, view, Placer::kMid);
}

void Maplay0_ZoomTextLine(MAPPOINT* pts, int count, const char* text, int16_t kind,
                          const MAPOBJ& view) {
  PlaceName(pts, count, text, kind, view, Placer::kZoom);
}
