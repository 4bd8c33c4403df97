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

void PlaceName(MAPPOINT* pts, int count, const char* text, int16_t kind, const MAPOBJ& view,
               Placer pl) {
  if (pts == nullptr || text == nullptr || count < 2 || count > KQ_PT_BUF_SIZE) return;
  const int textLen = static_cast<int>(strnlen(text, kRoadTextLen - 1));
  if (textLen == 0) return;
  const bool zoom = pl == Placer::kZoom;
  const LabelStore& st = zoom ? kZoomStore : kFrameStore;
  if (pl == Placer::kChinese && count > kMaxChineseLinePoints) return;
  if (pl != Placer::kMid && AlreadyLabelled(st, text)) return;

  const KQNEGLOBAL& g = g_kqNEGlobal;
  const int32_t w = g.lLabelW, h = g.lLabelH;
  const bool rot = g.cAppByte117 != 0;
  const bool english = pl == Placer::kEnglish;
  // The Chinese rules apply to the zoom placer except where it is named.
  const bool chinese = pl == Placer::kChinese || zoom;
  const bool zoomEnglish = zoom && g.cLanguage == 1;

  // Orientation: names read left to right.
  const double a0 =
      zoom ? ZoomLineAngle(pts[0], pts[count - 1])
           : 360 - PUB_atan2_fixed(pts[count - 1].x - pts[0].x, pts[count - 1].y - pts[0].y);
  const bool reverse = rot ? (a0 > 90 && a0 < 270) : (a0 > 40 && a0 < 220);
  if (reverse) std::reverse(pts, pts + count);
  bool mirror = false;
  if (rot) {
    const double a =
        reverse ? 360 - PUB_LineDir(pts[0].x, pts[0].y, pts[count - 1].x, pts[count - 1].y) : a0;
    mirror = a > 270 && a < 360;
  }

  CARINFO car{};
  MAP_GetCarInfo(&car, view);
  const int32_t cx = car.nScrX, cy = car.nScrY;
  const RECT carBox = chinese   ? RECT{cx - w, cy - w, cx + w, cy + w}
                      : english ? RECT{cx - w / 2, cy - 2 * (w / 2), cx + w / 2, cy + 2 * (w / 2)}
                                : RECT{cx - w / 2, cy - w / 2, cx + w / 2, cy + w / 2};

  const int segs = count - 1;
  int32_t* const len = m_segLen;
  int64_t total = 0;
  for (int i = 0; i < segs; ++i) {
    const int64_t dx = int64_t{pts[i + 1].x} - pts[i].x, dy = int64_t{pts[i + 1].y} - pts[i].y;
    const int64_t q = dx * dx + dy * dy;
    const double root = q < kFixedSqrtLimit && !zoom ? PUB_sqrt(static_cast<int32_t>(q))
                                                     : std::sqrt(static_cast<double>(q));
    len[i] = static_cast<int32_t>(std::min(root, 1e9));
    total += len[i];
  }
  if (total > INT32_MAX) return;
  const auto T = static_cast<int32_t>(total);

  const int unit = english ? 1 : 2;
  const int32_t n = zoomEnglish ? textLen : textLen / unit;
  const auto a = static_cast<int32_t>(static_cast<double>(T) / (n + 1));
  const int32_t narrow = w > 15 ? w - 4 : w - 2;
  const int32_t minimum = pl == Placer::kChinese ? w + 8 : english ? narrow : w;
  if (a < minimum) return;
  int32_t s;
  if (zoomEnglish) {
    s = a;
  } else if (chinese) {
    s = a >= 102 ? 50 : a >= 61 ? 40 : a >= 41 ? 25 : a;
  } else {
    s = english ? narrow : (a > 25 ? 25 : w);
  }
  int32_t t;
  if (pl == Placer::kMid) {
    t = n <= 5 ? w : 0;
  } else if (view.cViewMode == 0) {
    t = (T - s * (n + 1)) / 2;
  } else {
    const int32_t e = T - s * (n + 4);
    t = e < -1 ? 0 : e / 2;
  }
  const int c = (textLen + unit - 1) / unit;

  // Start point.
  int k = 0;
  int64_t before = 0;
  while (k < segs && (before + len[k] <= t || len[k] == 0)) {
    before += len[k];
    ++k;
  }
  if (k >= segs) return;
  auto along = [](MAPPOINT from, MAPPOINT to, double f) {
    return MAPPOINT{from.x + static_cast<int32_t>((to.x - from.x) * f),
                    from.y + static_cast<int32_t>((to.y - from.y) * f)};
  };
  const int32_t u = static_cast<int32_t>(t - before);
  MAPPOINT S = along(pts[k], pts[k + 1], static_cast<double>(u) / len[k]);
  MAPPOINT E = pts[k + 1];
  int32_t r = len[k] - u;

  const int32_t m = pl == Placer::kChinese && g.nPOIPriority == 0 ? kPoiMargin : 0;
  const POINTTEXT* placed = st.recs;
  const int nPlaced = *st.count;
  Char chars[kMaxChars];
  for (int p = 0; p < c; ++p) {
    int32_t d = s;
    if (r < d) {
      d -= r;
      ++k;
      while (k < segs && len[k] < d) {
        d -= len[k];
        ++k;
      }
      if (k >= segs) return;
      S = pts[k];
      E = pts[k + 1];
      r = len[k];
    }
    const MAPPOINT C = r > 0 ? along(S, E, static_cast<double>(d) / r) : S;
    MAPPOINT an{C.x - (w / 2 - 2), C.y - (h / 2 - 2)};
    int32_t angle = 0;
    if (rot) {
      angle = 360 - PUB_LineDir(S.x, S.y, E.x, E.y);
      if (p > 0) {
        const int32_t diff = std::abs(angle - chars[p - 1].angle);
        if (diff > kMaxBend && diff < kBendWrap) return;
      }
      if (mirror) {
        an.x = C.x + (w / 2 - 2);
        if (english) an.y = C.y + (h / 2 - 2);
      }
    }
    RECT box;
    if (english) {
      box = Square(an.x, an.y, w / 2, w / 2);
    } else if (zoom) {
      box = rot ? Square(an.x, an.y, 2 * w, 2 * w) : Square(an.x, an.y, 2, w);
    } else if (pl == Placer::kChinese) {
      box = rot ? Square(an.x, an.y, w, w) : Square(an.x, an.y, 2, w);
    } else {
      box = rot ? Square(an.x, an.y, w, w) : Square(an.x, an.y, w / 2, w / 2);
    }
    auto meets = [&](int i) {
      const RECT& rb = placed[i].rcBox;
      return box.left <= rb.right + m && rb.left - m <= box.right && box.top <= rb.bottom + m &&
             rb.top - m <= box.bottom;
    };
    if (placed == g_stPointText) {
      // The frame's labels, through the index of placed boxes: a record meets the box with its
      // margin when it meets the box widened by the margin.
      if (!BoxFree(RECT{box.left - m, box.top - m, box.right + m, box.bottom + m})) return;
    } else {
      for (int i = 0; i < nPlaced && i < kPointTextSlots; ++i)
        if (meets(i)) return;
    }
    for (int q = 0; q < p; ++q) {
      const MAPPOINT& o = chars[q].anchor;
      if (o.x >= box.left && o.x <= box.right && o.y >= box.top && o.y <= box.bottom) return;
    }
    if (view.cViewMode != 0 && BoxesMeet(box, carBox)) return;
    chars[p] = Char{an, angle, std::min(unit, textLen - p * unit)};
    S = C;
    r -= d;
  }

  // Commit only when every character fits.
  if (*st.count < 0 || *st.count + c > kPointTextMax) return;
  for (int p = 0; p < c; ++p) {
    POINTTEXT rec{};
    const MAPPOINT& an = chars[p].anchor;
    rec.nClass = kind;
    rec.lIconX = rec.lTextX = an.x;
    rec.lIconY = rec.lTextY = an.y;
    rec.rcBox = english ? Square(an.x, an.y, w / 2, w / 2) : Square(an.x, an.y, 2, w);
    rec.lNameLen = chars[p].bytes;
    rec.lAngle = zoom ? 0 : chars[p].angle;
    std::memcpy(rec.szText, text + p * unit, static_cast<size_t>(chars[p].bytes));
    if (zoom) {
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
