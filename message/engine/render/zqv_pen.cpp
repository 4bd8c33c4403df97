// Pen styles: the point primitives and the line walkers of the normal, crayon, highlighter and
// dot pens at 24 and 16 bits, for drawing, erasing and redrawing inside a clip rectangle. Every
// pixel passes a depth test of the draw map first.
#include "zqv_pen.h"

#include <cstdlib>
#include <initializer_list>

#include "zqv_context.h"
#include "zqv_drawmap.h"

namespace {

// Cut per thickness, indexed by thickness - 1: InDot drops the cells of the t x t square that lie
// fewer than this many Manhattan steps from a corner. Thickness 3 has cut 0 and stays a full
// square of 9, thickness 4 loses its 4 corner cells and keeps 12, thickness 6 has cut 2, loses 3
// cells per corner and keeps 24.
constexpr int kDotCornerCut[10] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
// Upper bound for dot and crayon primitives, because the corner cuts and the crayon tables have
// one entry for each thickness from 1 to 10. Highlighter squares need no table and are not held to
// it.
constexpr int kMaxPenThickness = 10;
constexpr int kCrayonSequenceLength = 32;

// Selects shape and colour rule in Put: Dot is a square with cut corners, Crayon a square with
// holes taken from a pattern table, Fluor a full square mixed half and half with the reference
// drawing.
enum class Kind { Dot, Crayon, Fluor };

// Everything Put needs besides position and thickness. Make fills the defaults; the callers then
// set the crayon table, the sequence index, a different colour or color565 before drawing. A
// non-null clip changes three things at once: pixels outside it are skipped, mode is ignored in
// favour of drawing, and the update form of the depth test is used.
struct Primitive {
  Kind kind;
  int mode;  // ZQV_DEPTH_DRAW or ZQV_DEPTH_ERASE
  int bgr;
  const ZQV_RECT* clip;     // region forms: always draw, partial-redraw depth test
  const uint8_t* table;     // crayon patterns of the thickness
  const uint8_t* sequence;  // crayon variant order
  int sequenceIndex;
  uint8_t r, g, b;
  bool color565;  // 16-bit dot and crayon of the region forms use m_nColor565
};

// Packs 5 bits of red, 6 of green and 5 of blue, dropping the low bits: (255, 128, 0) gives 31 <<
// 11 | 32 << 5 | 0 = 0xFC00.
uint16_t Pack565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// One test per corner, each measuring the cell's Manhattan distance from that corner. With t = 6
// and cut = 2, cell (1, 0) has distance 1 from the top left and is out, while (1, 1) has distance
// 2 and is in.
bool InDot(int c, int r, int t, int cut) {
  return c + r >= cut && (t - 1 - r) + c >= cut && (t - 1 - c) + r >= cut &&
         (t - 1 - c) + (t - 1 - r) >= cut;
}

// Paints one t x t primitive around (x, y); all pens end here. The result tells whether the
// arguments were usable, not whether a pixel changed: a primitive wholly off the page, outside the
// clip or rejected by the depth test still returns 1. That matters to StraightWalk, which stops at
// the first 0.
int Put(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const Primitive& p, int x, int y, int t) {
  if (obj == nullptr || d == nullptr || d->m_pForeground == nullptr) return 0;
  const uint32_t bpp = d->m_nBitsPerPixel;
  if (bpp != 16 && bpp != 24) return 0;
  int variant = 0;
  switch (p.kind) {
    case Kind::Dot:
      if (t < 1 || t > kMaxPenThickness) return 0;
      break;
    case Kind::Crayon:
      // Thickness 0 counts as success with nothing to draw, and is tested before the tables so
      // that it needs none. A dot of thickness 0 is refused instead.
      if (t == 0) return 1;
      if (p.table == nullptr || p.sequence == nullptr || t < 1 || t > kMaxPenThickness) return 0;
      // The cast to unsigned keeps a negative index inside the sequence: -1 becomes 4294967295,
      // and modulo 32 that is 31.
      variant = p.sequence[static_cast<unsigned>(p.sequenceIndex) % kCrayonSequenceLength];
      break;
    case Kind::Fluor:
      if (t <= 0) return 1;
      break;
  }
  // Chooses the depth test once for the whole primitive. The clip takes precedence over the kind,
  // so a highlighter redrawn in a region uses the update test too; its own test applies only
  // outside a region and while m_nAniState is negative.
  auto depth = p.clip != nullptr ? qorZQV_DrawMap_DrawDepthBuffer_Update
               : p.kind == Kind::Fluor && obj->m_nAniState < 0
                   ? qorZQV_DrawMap_DrawDepthBuffer_Fluor
                   : qorZQV_DrawMap_DrawDepthBuffer;
  const int mode = p.clip != nullptr ? ZQV_DEPTH_DRAW : p.mode;
  const bool erase = mode != ZQV_DEPTH_DRAW;
  // Bytes in the order they are stored: bgr swaps red and blue here, so the loops below can copy
  // them without looking at it again. 16-bit words do not depend on bgr.
  const uint8_t c24[3] = {p.bgr ? p.b : p.r, p.g, p.bgr ? p.r : p.b};
  const uint16_t c565 = p.color565 ? obj->m_nColor565 : Pack565(p.r, p.g, p.b);
  const int w = static_cast<int>(d->m_nWidth), h = static_cast<int>(d->m_nHeight);
  const int cut = p.kind == Kind::Dot ? kDotCornerCut[t - 1] : 0;
  const uint16_t id = obj->m_nDrawingMapID;
  for (int row = 0; row < t; ++row) {
    // An odd thickness is centred on the point, an even one reaches one pixel further up and left:
    // at y = 10, t = 5 covers rows 8 to 12 and t = 4 covers rows 8 to 11.
    const int py = y - t / 2 + row;
    if (py < 0 || py >= h) continue;
    if (p.clip != nullptr && (py < p.clip->nTop || py >= p.clip->nBottom)) continue;
    for (int col = 0; col < t; ++col) {
      const int px = x - t / 2 + col;
      // The page bounds must be checked before the index is formed. A column of -1 would otherwise
      // address the last pixel of the row above, in the draw map as well as in the foreground.
      if (px < 0 || px >= w) continue;
      // Left and top belong to the clip, right and bottom do not.
      if (p.clip != nullptr && (px < p.clip->nLeft || px >= p.clip->nRight)) continue;
      const uint32_t index =
          static_cast<uint32_t>(py) * static_cast<uint32_t>(w) + static_cast<uint32_t>(px);
      bool paint = true;
      if (p.kind == Kind::Dot && !InDot(col, row, t, cut)) continue;
      if (p.kind == Kind::Crayon) {
        // The table holds the variants of this thickness one after another, t * t bytes each, row
        // by row. For t = 3, variant 2, row 1, column 2 the offset is 18 + 3 + 2 = 23. Only the
        // value 1 paints.
        paint = p.table[t * t * variant + row * t + col] == 1;
        // 24 bits test only the painted pixels; 16 bits claim the holes in the map too.
        if (bpp == 24 && !paint) continue;
      }
      // The order of the two conditions matters: the depth test must run before paint is looked
      // at, or the crayon holes of a 16-bit drawing would never reach the map.
      if (!depth(id, d->m_pDrawMap, index, mode) || !paint) continue;
      if (bpp == 24) {
        uint8_t* out = d->m_pForeground + 3 * static_cast<size_t>(index);
        if (erase) {
          // Erasing writes the key pixel, which counts as empty, rather than what lay beneath;
          // bringing other objects back is a separate step.
          out[0] = kZqvKeyR;
          out[1] = kZqvKeyG;
          out[2] = kZqvKeyB;
        } else if (p.kind == Kind::Fluor) {
          const uint8_t* ref = d->m_pReference != nullptr
                                   ? d->m_pReference + 3 * static_cast<size_t>(index)
                                   : nullptr;
          // A missing reference or a key pixel in it counts as white paper, whose half is 127.
          // Colour 200 over a reference of 60 gives 100 + 30 = 130, over empty paper 100 + 127 =
          // 227. The sum is at most 254, so the byte cannot overflow. Mixing with the reference
          // instead of the foreground keeps overlapping squares of one stroke from adding up, as
          // long as the two are separate buffers.
          const bool blend =
              ref != nullptr && !(ref[0] == kZqvKeyR && ref[1] == kZqvKeyG && ref[2] == kZqvKeyB);
          for (int k = 0; k < 3; ++k)
            out[k] = static_cast<uint8_t>((c24[k] >> 1) + (blend ? ref[k] >> 1 : 127));
        } else {
          out[0] = c24[0];
          out[1] = c24[1];
          out[2] = c24[2];
        }
      } else {
        uint8_t* out = d->m_pForeground + 2 * static_cast<size_t>(index);
        uint16_t word = c565;
        if (erase) {
          word = kZqvKey565;
        } else if (p.kind == Kind::Fluor) {
          // The mask 0xF7DE clears the lowest bit of each channel, so that halving the whole word
          // shifts no bit into the neighbouring channel.
          const uint16_t half = static_cast<uint16_t>((Pack565(p.r, p.g, p.b) & 0xF7DE) >> 1);
          const uint8_t* refp = d->m_pReference != nullptr
                                    ? d->m_pReference + 2 * static_cast<size_t>(index)
                                    : nullptr;
          const uint16_t ref =
              refp != nullptr ? static_cast<uint16_t>(refp[0] | refp[1] << 8) : kZqvKey565;
          // 0x7BEF is half of white in RGB565. Pure red 0xF800 over empty paper gives 0x7800 +
          // 0x7BEF = 0xF3EF. Both halves are at most 15, 31 and 15 per channel, so the addition
          // carries nothing across channels.
          word = static_cast<uint16_t>(
              half + (refp != nullptr && ref != kZqvKey565 ? (ref & 0xF7DE) >> 1 : 0x7BEF));
        }
        // Words are stored low byte first, the same order in which the reference is read above,
        // whatever the byte order of the machine.
        out[0] = static_cast<uint8_t>(word);
        out[1] = static_cast<uint8_t>(word >> 8);
      }
    }
  }
  return 1;
}

// Starts from the object's own colour, or black without an object; Put then refuses the null
// object. The crayon sequence is preset, but the pattern table is not, and a crayon primitive
// fails until the caller sets one.
Primitive Make(Kind kind, const ZQV_OBJECT* obj, int mode, int bgr, const ZQV_RECT* clip) {
  Primitive p{kind, mode, bgr, clip, nullptr, g_cCrayonSequence, 0, 0, 0, 0, false};
  if (obj != nullptr) {
    p.r = obj->m_nColorR;
    p.g = obj->m_nColorG;
    p.b = obj->m_nColorB;
  }
  return p;
}

// Bresenham from (x, y) toward (ex, ey), one call of step per unit of the major axis; step may
// stop the walk by returning false.
template <typename F>
bool Walk(int x, int y, int ex, int ey, F step) {
  const int dx = std::abs(ex - x), dy = std::abs(ey - y);
  const int sx = ex > x ? 1 : -1, sy = ey > y ? 1 : -1;
  const bool alongX = dx > dy;
  const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
  int e = 2 * minor - major;
  for (int i = 0; i < major; ++i) {
    if (alongX)
      x += sx;
    else
      y += sy;
    if (e > 0) {
      if (alongX)
        y += sy;
      else
        x += sx;
      e += 2 * (minor - major);
    } else {
      e += 2 * minor;
    }
    if (!step(x, y)) return false;
  }
  return true;
}

// Fills only a rectangle whose nLeft is -1, the mark for "not yet set"; one already filled is
// kept. Callers therefore set nLeft to -1 before the first walk. The box reaches half the
// thickness plus one pixel beyond the end points: t = 5 from x = 10 to 20 gives 7 to 23, before it
// is cut to the page.
void FillRect(ZQV_RECT* rect, const ZQV_DRAWING_DATA* d, int x0, int y0, int x1, int y1, int t) {
  if (rect == nullptr || rect->nLeft != -1) return;
  const int half = t / 2, w = static_cast<int>(d->m_nWidth), h = static_cast<int>(d->m_nHeight);
  const int left = (x0 < x1 ? x0 : x1) - half - 1, right = (x0 > x1 ? x0 : x1) + half + 1;
  const int top = (y0 < y1 ? y0 : y1) - half - 1, bottom = (y0 > y1 ? y0 : y1) + half + 1;
  rect->nLeft = static_cast<int16_t>(left < 0 ? 0 : left);
  rect->nRight = static_cast<int16_t>(right > w - 1 ? w - 1 : right);
  rect->nTop = static_cast<int16_t>(top < 0 ? 0 : top);
  rect->nBottom = static_cast<int16_t>(bottom > h - 1 ? h - 1 : bottom);
}

// Normal and highlighter walker: the primitive at every step, end points in increasing order.
int StraightWalk(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const Primitive& p, int x0, int y0, int x1,
                 int y1, int t, ZQV_RECT* rect) {
  if (d == nullptr || d->m_pForeground == nullptr) return 0;
  qorZQV_GetValidatePosition(&x0, &y0, &x1, &y1, static_cast<int>(d->m_nWidth),
                             static_cast<int>(d->m_nHeight), t);
  const bool alongX = std::abs(x1 - x0) > std::abs(y1 - y0);
  int ax = x0, ay = y0, bx = x1, by = y1;
  // Ordering the ends along the longer axis makes a segment cover the same pixels whichever way it
  // is passed, so erasing or redrawing it meets the pixels that drawing it set. The choice of axis
  // must match the one in Walk, where a tie also goes to y.
  if ((alongX && bx < ax) || (!alongX && by < ay)) {
    ax = x1, ay = y1, bx = x0, by = y0;
  }
  // Paints the start, which Walk leaves out. A refused primitive, such as a dot thicker than 10,
  // ends the segment with 0 and leaves the rectangle unset.
  if (!Put(obj, d, p, ax, ay, t)) return 0;
  if (!Walk(ax, ay, bx, by, [&](int x, int y) { return Put(obj, d, p, x, y, t) != 0; })) return 0;
  if (!Put(obj, d, p, bx, by, t)) return 0;
  FillRect(rect, d, x0, y0, x1, y1, t);
  return 1;
}

// Dot and crayon walker: a primitive at the start, then whenever the Manhattan distance from the
// last one reaches spacing, and once more at the end point when its step reached it. Failing
// single primitives do not stop the walk.
template <typename PutAt>
void SpacedWalk(int sx, int sy, int ex, int ey, int spacing, int* lastX, int* lastY, PutAt put) {
  put(sx, sy);
  *lastX = sx;
  *lastY = sy;
  // Keeps the distance found at the last step, even if that step has just placed a primitive. The
  // check after the walk relies on this, so it must not be reset to 0 along with the last
  // position.
  int lastD = 0;
  Walk(sx, sy, ex, ey, [&](int x, int y) {
    lastD = std::abs(x - *lastX) + std::abs(y - *lastY);
    if (lastD >= spacing) {
      put(x, y);
      *lastX = x;
      *lastY = y;
    }
    return true;
  });
  if (lastD >= spacing) {
    put(ex, ey);
    *lastX = ex;
    *lastY = ey;
  }
}

// Carries the spacing of a dotted stroke from one segment to the next through lastX and lastY,
// which must be -1 before a new stroke. With t = 4 the spacing is 8: a segment from x = 10 to 30
// sets dots at 10, 18 and 26 and leaves 26 behind; the next one to x = 40 starts at 26 and sets
// 34, so the rhythm does not break at the joint.
int DotWalk(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const Primitive& p, int x0, int y0, int x1,
            int y1, int t, int32_t* lastX, int32_t* lastY, ZQV_RECT* rect) {
  if (d == nullptr || d->m_pForeground == nullptr || lastX == nullptr || lastY == nullptr) return 0;
  qorZQV_GetValidatePosition(&x0, &y0, &x1, &y1, static_cast<int>(d->m_nWidth),
                             static_cast<int>(d->m_nHeight), t);
  // A remembered dot replaces the segment's own start: the walk runs straight from it to the new
  // end point, and that dot is painted again first. If either coordinate is negative, the segment
  // starts at its own first point.
  const int sx = *lastX >= 0 && *lastY >= 0 ? *lastX : x0;
  const int sy = *lastX >= 0 && *lastY >= 0 ? *lastY : y0;
  int lx = sx, ly = sy;
  SpacedWalk(sx, sy, x1, y1, 2 * t, &lx, &ly, [&](int x, int y) { Put(obj, d, p, x, y, t); });
  *lastX = lx;
  *lastY = ly;
  FillRect(rect, d, sx, sy, x1, y1, t);
  return 1;
}

// Takes the primitive by value because it changes the table and the sequence index while walking.
// Spacing equals the thickness, so on a horizontal or vertical line the squares lie edge to edge.
int CrayonWalk(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, Primitive p, int x0, int y0, int x1, int y1,
               int t, ZQV_RECT* rect) {
  if (d == nullptr || d->m_pForeground == nullptr) return 0;
  if (!qorZQV_GetCrayonThick(t, &p.table)) return 0;
  qorZQV_GetValidatePosition(&x0, &y0, &x1, &y1, static_cast<int>(d->m_nWidth),
                             static_cast<int>(d->m_nHeight), t);
  // The variant order restarts with every segment. A segment thus gets the same grain no matter
  // which others are drawn, which lets a region redraw skip segments and an erase meet the same
  // pattern. Only index matters here; lx and ly just satisfy SpacedWalk.
  int lx, ly, index = 0;
  SpacedWalk(x0, y0, x1, y1, t, &lx, &ly, [&](int x, int y) {
    p.sequenceIndex = index;
    Put(obj, d, p, x, y, t);
    index = (index + 1) % kCrayonSequenceLength;
  });
  FillRect(rect, d, x0, y0, x1, y1, t);
  return 1;
}

bool HasPoints(const ZQV_OBJECT* obj) {
  return obj != nullptr && obj->m_TPoint.m_pX != nullptr && obj->m_TPoint.m_pY != nullptr;
}

// Narrows the caller's rectangle in place; the region functions pass the same rectangle on to
// their primitives afterwards.
void ClampClip(ZQV_RECT* clip, const ZQV_DRAWING_DATA* d) {
  const int w = static_cast<int>(d->m_nWidth), h = static_cast<int>(d->m_nHeight);
  if (clip->nLeft < 0) clip->nLeft = 0;
  if (clip->nRight > w - 1) clip->nRight = static_cast<int16_t>(w - 1);
  if (clip->nTop < 0) clip->nTop = 0;
  if (clip->nBottom > h - 1) clip->nBottom = static_cast<int16_t>(h - 1);
}

// Redraws every segment that can touch the clip, culled by the largest segment extent.
template <typename Segment>
int UpdateStroke(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int t, ZQV_RECT* clip, Segment segment) {
  if (!HasPoints(obj) || d == nullptr || clip == nullptr) return 0;
  const int n = obj->m_TPoint.m_nPointNum;
  const int16_t* xs = obj->m_TPoint.m_pX;
  const int16_t* ys = obj->m_TPoint.m_pY;
  // A segment that crosses the clip ends no further from it than its own extent, so the largest
  // extent on each axis serves as the margin for testing single points. With a largest x extent of
  // 12 and a clip from 100 to 150, points from 88 to 162 are kept.
  int mx = 0, my = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const int ex = std::abs(xs[k + 1] - xs[k]), ey = std::abs(ys[k + 1] - ys[k]);
    if (ex > mx) mx = ex;
    if (ey > my) my = ey;
  }
  // For strokes of very short segments the thickness outweighs the extent: with t = 6 and extents
  // of at most 2 the margin becomes 7, so the width of the pen is still taken into account.
  if (t > mx) mx = t + 1;
  if (t > my) my = t + 1;
  const int w = static_cast<int>(d->m_nWidth), h = static_cast<int>(d->m_nHeight);
  const int xl = clip->nLeft - mx < 0 ? 0 : clip->nLeft - mx;
  const int xr = clip->nRight + mx > w - 1 ? w - 1 : clip->nRight + mx;
  const int yt = clip->nTop - my < 0 ? 0 : clip->nTop - my;
  const int yb = clip->nBottom + my > h - 1 ? h - 1 : clip->nBottom + my;
  // Comes after the margins, which are taken from the rectangle as passed in, and before the first
  // segment, whose callback reads the same clip.
  ClampClip(clip, d);
  // A single point forms no segment; that is success with nothing painted.
  if (n < 2) return 1;
  for (int k = 0; k < n; ++k) {
    if (xs[k] < xl || xs[k] > xr || ys[k] < yt || ys[k] > yb) continue;
    // Each point stands for the segment that ends in it, and point 0 for the first segment, which
    // may therefore be drawn twice. Testing both of its ends keeps it when only point 0 is near
    // the clip.
    const int a = k == 0 ? 0 : k - 1, b = k == 0 ? 1 : k;
    if (!segment(xs[a], ys[a], xs[b], ys[b])) return 0;
  }
  return 1;
}

}  // namespace

extern "C" {

// Moves both points in place so that the primitive and one pixel around it fit on the page. For t
// = 5 the margin is 3, and on a width of 100 x is held to 3 to 96. On a page too narrow for both
// margins the upper limit wins, as it is applied last, and the result may even be negative; Put
// then skips the pixels outside.
void qorZQV_GetValidatePosition(int* x0, int* y0, int* x1, int* y1, int width, int height,
                                int thickness) {
  const int m = thickness / 2 + 1;
  for (int* x : {x0, x1}) {
    if (*x < m) *x = m;
    if (*x + m >= width) *x = width - 1 - m;
  }
  for (int* y : {y0, y1}) {
    if (*y < m) *y = m;
    if (*y + m >= height) *y = height - 1 - m;
  }
}

// A thickness outside 1 to 10 returns 0 and also sets the table to null, so no earlier pointer
// survives in the caller. table may be null if only the check is wanted.
int qorZQV_GetCrayonThick(int thickness, const uint8_t** table) {
  static const uint8_t* const kTables[10] = {g_cCrayonPatternThick1, g_cCrayonPatternThick2,
                                             g_cCrayonPatternThick3, g_cCrayonPatternThick4,
                                             g_cCrayonPatternThick5, g_cCrayonPatternThick6,
                                             g_cCrayonPatternThick7, g_cCrayonPatternThick8,
                                             g_cCrayonPatternThick9, g_cCrayonPatternThick10};
  const bool ok = thickness >= 1 && thickness <= kMaxPenThickness;
  if (table != nullptr) *table = ok ? kTables[thickness - 1] : nullptr;
  return ok ? 1 : 0;
}

// Returns -1 for an unsupported thickness because 0 is a real cut, the one of thicknesses 1 to 3.
int qorZQV_GetDotCornerCut(int thickness) {
  return thickness >= 1 && thickness <= kMaxPenThickness ? kDotCornerCut[thickness - 1] : -1;
}

// Primitives

int qorZQV_PutDotPattern24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int bgr, int x, int y,
                              int t) {
  if (d == nullptr || d->m_nBitsPerPixel != 24) return 0;
  return Put(obj, d, Make(Kind::Dot, obj, mode, bgr, nullptr), x, y, t);
}

// Takes no bgr: the colour is packed into an RGB565 word, for which Put ignores the byte order.
int qorZQV_PutDotPattern16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int x, int y, int t) {
  if (d == nullptr || d->m_nBitsPerPixel != 16) return 0;
  return Put(obj, d, Make(Kind::Dot, obj, mode, 0, nullptr), x, y, t);
}

// Hands mode through as a depth mode, unlike the crayon and highlighter dispatchers below, which
// take an erase flag and translate it.
int qorZQV_PutDotPattern(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int bgr, int x, int y,
                         int t) {
  if (d == nullptr) return 0;
  if (d->m_nBitsPerPixel == 24) return qorZQV_PutDotPattern24bit(obj, d, mode, bgr, x, y, t);
  if (d->m_nBitsPerPixel == 16) return qorZQV_PutDotPattern16bit(obj, d, mode, x, y, t);
  return 0;
}

int qorZQV_PutCrayonPattern24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode,
                                 const uint8_t* table, const uint8_t* sequence, int bgr, int t,
                                 int x, int y, int sequenceIndex) {
  if (d == nullptr || d->m_nBitsPerPixel != 24) return 0;
  Primitive p = Make(Kind::Crayon, obj, mode, bgr, nullptr);
  p.table = table;
  p.sequence = sequence;
  p.sequenceIndex = sequenceIndex;
  return Put(obj, d, p, x, y, t);
}

// table must belong to thickness t, since Put derives the size of a variant from t alone; a null
// table or sequence is refused unless t is 0.
int qorZQV_PutCrayonPattern16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode,
                                 const uint8_t* table, const uint8_t* sequence, int t, int x, int y,
                                 int sequenceIndex) {
  if (d == nullptr || d->m_nBitsPerPixel != 16) return 0;
  Primitive p = Make(Kind::Crayon, obj, mode, 0, nullptr);
  p.table = table;
  p.sequence = sequence;
  p.sequenceIndex = sequenceIndex;
  return Put(obj, d, p, x, y, t);
}

int qorZQV_PutCrayonPattern(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, const uint8_t* table,
                            int bgr, int t, int x, int y, int sequenceIndex) {
  if (d == nullptr) return 0;
  const int mode = erase ? ZQV_DEPTH_ERASE : ZQV_DEPTH_DRAW;
  if (d->m_nBitsPerPixel == 24)
    return qorZQV_PutCrayonPattern24bit(obj, d, mode, table, g_cCrayonSequence, bgr, t, x, y,
                                        sequenceIndex);
  if (d->m_nBitsPerPixel == 16)
    return qorZQV_PutCrayonPattern16bit(obj, d, mode, table, g_cCrayonSequence, t, x, y,
                                        sequenceIndex);
  return 0;
}

int qorZQV_PutFluorescence24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int bgr, int x,
                                int y, int t, uint8_t r, uint8_t g, uint8_t b) {
  if (d == nullptr || d->m_nBitsPerPixel != 24) return 0;
  Primitive p = Make(Kind::Fluor, obj, mode, bgr, nullptr);
  // The colour passed in replaces the one Make took from the object; the object still supplies the
  // map id and the animation state.
  p.r = r, p.g = g, p.b = b;
  return Put(obj, d, p, x, y, t);
}

int qorZQV_PutFluorescence16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int x, int y, int t,
                                uint8_t r, uint8_t g, uint8_t b) {
  if (d == nullptr || d->m_nBitsPerPixel != 16) return 0;
  Primitive p = Make(Kind::Fluor, obj, mode, 0, nullptr);
  p.r = r, p.g = g, p.b = b;
  return Put(obj, d, p, x, y, t);
}

int qorZQV_PutFluorescence(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x, int y,
                           int t, uint8_t r, uint8_t g, uint8_t b) {
  if (d == nullptr) return 0;
  const int mode = erase ? ZQV_DEPTH_ERASE : ZQV_DEPTH_DRAW;
  if (d->m_nBitsPerPixel == 24)
    return qorZQV_PutFluorescence24bit(obj, d, mode, bgr, x, y, t, r, g, b);
  if (d->m_nBitsPerPixel == 16) return qorZQV_PutFluorescence16bit(obj, d, mode, x, y, t, r, g, b);
  return 0;
}

// Needs a clip, because a null one would turn Put back to the ordinary depth test. The depth of
// the drawing is not checked here but in Put.
int qorZQV_PutUpdateDotPattern(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip, int bgr,
                               int x, int y, int t) {
  if (clip == nullptr) return 0;
  Primitive p = Make(Kind::Dot, obj, ZQV_DEPTH_DRAW, bgr, clip);
  // In a 16-bit drawing the object's stored word is written as it is instead of being packed from
  // its three colour bytes; 24-bit drawings ignore the flag.
  p.color565 = true;
  return Put(obj, d, p, x, y, t);
}

int qorZQV_PutUpdateCrayonPattern(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                  const uint8_t* table, int bgr, int t, int x, int y,
                                  int sequenceIndex) {
  if (clip == nullptr) return 0;
  Primitive p = Make(Kind::Crayon, obj, ZQV_DEPTH_DRAW, bgr, clip);
  p.table = table;
  p.sequenceIndex = sequenceIndex;
  p.color565 = true;
  return Put(obj, d, p, x, y, t);
}

// Leaves color565 unset: the highlighter has to halve the separate colour bytes for its mix and
// never writes the stored word directly.
int qorZQV_PutUpdateFluorescence(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                 int bgr, int x, int y, int t, uint8_t r, uint8_t g, uint8_t b) {
  if (clip == nullptr) return 0;
  Primitive p = Make(Kind::Fluor, obj, ZQV_DEPTH_DRAW, bgr, clip);
  p.r = r, p.g = g, p.b = b;
  return Put(obj, d, p, x, y, t);
}

// Walkers

int qorZQV_DrawNormalLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0,
                                  int y0, int x1, int y1, int t, ZQV_RECT* rect) {
  const int mode = erase ? ZQV_DEPTH_ERASE : ZQV_DEPTH_DRAW;
  return StraightWalk(obj, d, Make(Kind::Dot, obj, mode, bgr, nullptr), x0, y0, x1, y1, t, rect);
}

int qorZQV_DrawShinyLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0,
                                 int y0, int x1, int y1, int t, ZQV_RECT* rect) {
  const int mode = erase ? ZQV_DEPTH_ERASE : ZQV_DEPTH_DRAW;
  return StraightWalk(obj, d, Make(Kind::Fluor, obj, mode, bgr, nullptr), x0, y0, x1, y1, t, rect);
}

int qorZQV_DrawCrayonLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0,
                                  int y0, int x1, int y1, int t, ZQV_RECT* rect) {
  const int mode = erase ? ZQV_DEPTH_ERASE : ZQV_DEPTH_DRAW;
  return CrayonWalk(obj, d, Make(Kind::Crayon, obj, mode, bgr, nullptr), x0, y0, x1, y1, t, rect);
}

// lastX and lastY are both input and output, so the segments of a stroke must be passed in order
// with the same two variables.
int qorZQV_DrawDotSegment(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0, int y0,
                          int x1, int y1, int t, int32_t* lastX, int32_t* lastY, ZQV_RECT* rect) {
  const int mode = erase ? ZQV_DEPTH_ERASE : ZQV_DEPTH_DRAW;
  return DotWalk(obj, d, Make(Kind::Dot, obj, mode, bgr, nullptr), x0, y0, x1, y1, t, lastX, lastY,
                 rect);
}

int qorZQV_DrawDotLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0,
                               int y0, int x1, int y1, int t, int32_t* lastX, int32_t* lastY,
                               ZQV_RECT* rect) {
  if (d == nullptr || d->m_pForeground == nullptr) return 0;
  return qorZQV_DrawDotSegment(obj, d, erase, bgr, x0, y0, x1, y1, t, lastX, lastY, rect);
}

int qorZQV_UpdateNormalLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                    int bgr, int x0, int y0, int x1, int y1, int t) {
  if (clip == nullptr) return 0;
  Primitive p = Make(Kind::Dot, obj, ZQV_DEPTH_DRAW, bgr, clip);
  p.color565 = true;
  return StraightWalk(obj, d, p, x0, y0, x1, y1, t, nullptr);
}

int qorZQV_UpdateShinyLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                   int bgr, int x0, int y0, int x1, int y1, int t) {
  if (clip == nullptr) return 0;
  return StraightWalk(obj, d, Make(Kind::Fluor, obj, ZQV_DEPTH_DRAW, bgr, clip), x0, y0, x1, y1, t,
                      nullptr);
}

// The pattern table is left null here; CrayonWalk looks it up from the thickness and returns 0 if
// there is none.
int qorZQV_UpdateCrayonLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                    int bgr, int x0, int y0, int x1, int y1, int t) {
  if (clip == nullptr) return 0;
  Primitive p = Make(Kind::Crayon, obj, ZQV_DEPTH_DRAW, bgr, clip);
  p.color565 = true;
  return CrayonWalk(obj, d, p, x0, y0, x1, y1, t, nullptr);
}

int qorZQV_UpdateDotSegment(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip, int bgr,
                            int x0, int y0, int x1, int y1, int t, int32_t* lastX, int32_t* lastY) {
  if (clip == nullptr) return 0;
  Primitive p = Make(Kind::Dot, obj, ZQV_DEPTH_DRAW, bgr, clip);
  p.color565 = true;
  return DotWalk(obj, d, p, x0, y0, x1, y1, t, lastX, lastY, nullptr);
}

int qorZQV_UpdateDotLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                 int bgr, int x0, int y0, int x1, int y1, int t, int32_t* lastX,
                                 int32_t* lastY) {
  if (d == nullptr || d->m_pForeground == nullptr) return 0;
  return qorZQV_UpdateDotSegment(obj, d, clip, bgr, x0, y0, x1, y1, t, lastX, lastY);
}

// Strokes

int qorZQV_UpdateNormalLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int t,
                                    ZQV_RECT* clip) {
  return UpdateStroke(obj, d, t, clip, [&](int x0, int y0, int x1, int y1) {
    return qorZQV_UpdateNormalLineOnMemory(obj, d, clip, bgr, x0, y0, x1, y1, t) != 0;
  });
}

int qorZQV_UpdateShinyLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int t,
                                   ZQV_RECT* clip) {
  return UpdateStroke(obj, d, t, clip, [&](int x0, int y0, int x1, int y1) {
    return qorZQV_UpdateShinyLineOnMemory(obj, d, clip, bgr, x0, y0, x1, y1, t) != 0;
  });
}

int qorZQV_UpdateCrayonLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int t,
                                    ZQV_RECT* clip) {
  return UpdateStroke(obj, d, t, clip, [&](int x0, int y0, int x1, int y1) {
    return qorZQV_UpdateCrayonLineOnMemory(obj, d, clip, bgr, x0, y0, x1, y1, t) != 0;
  });
}

// Walks every segment without culling, because the position of each dot depends on the dots before
// it. Leaving out a segment far from the clip would shift all later dots against those already on
// the page; the clip is applied pixel by pixel in Put instead.
int qorZQV_UpdateDotLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int t,
                                 ZQV_RECT* clip) {
  if (!HasPoints(obj) || d == nullptr || clip == nullptr) return 0;
  ClampClip(clip, d);
  const int n = obj->m_TPoint.m_nPointNum;
  if (n < 2) return 1;
  const int16_t* xs = obj->m_TPoint.m_pX;
  const int16_t* ys = obj->m_TPoint.m_pY;
  int32_t lastX = -1, lastY = -1;
  for (int k = 0; k < n; ++k) {
    // Segment 0 is walked for k = 0 and again for k = 1. The second walk starts at the last dot,
    // repeats that dot and finds less than one spacing left, so it adds no new dot and the later
    // ones keep their places.
    const int a = k == 0 ? 0 : k - 1, b = k == 0 ? 1 : k;
    if (!qorZQV_UpdateDotLineOnMemory(obj, d, clip, bgr, xs[a], ys[a], xs[b], ys[b], t, &lastX,
                                      &lastY))
      return 0;
  }
  return 1;
}

// The mapping from style to walker must stay the same here, in qorZQV_RemoveLineOnMemory and in
// qorZQV_DrawStrokePoint, or a stroke would be erased or redrawn with a shape other than the one
// it was drawn with. Unlisted styles fall to the normal pen in all three.
int qorZQV_UpdateLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int t,
                              ZQV_RECT* clip) {
  if (obj == nullptr) return 0;
  switch (obj->m_cStyle) {
    case ZQV_PEN_CRAYON:
      return qorZQV_UpdateCrayonLineOnRegion(obj, d, bgr, t, clip);
    case ZQV_PEN_SHINY:
      return qorZQV_UpdateShinyLineOnRegion(obj, d, bgr, t, clip);
    case ZQV_PEN_DOT:
      return qorZQV_UpdateDotLineOnRegion(obj, d, bgr, t, clip);
    default:
      return qorZQV_UpdateNormalLineOnRegion(obj, d, bgr, t, clip);
  }
}

// Erases by replaying the stroke segment by segment through the walkers that draw it, with the
// erase flag set, so t must be the thickness used for drawing. A failing segment ends the work
// with 0, and segments erased before it stay erased.
int qorZQV_RemoveLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int t,
                              ZQV_RECT* rect) {
  if (rect != nullptr) rect->nLeft = -1;
  if (!HasPoints(obj) || d == nullptr) return 0;
  const int16_t* xs = obj->m_TPoint.m_pX;
  const int16_t* ys = obj->m_TPoint.m_pY;
  // Starting from -1 puts the first dot at the first point, and the pair then carries the spacing
  // across the segments just as in drawing.
  int32_t lastX = -1, lastY = -1;
  for (int k = 0; k + 1 < obj->m_TPoint.m_nPointNum; ++k) {
    int ok;
    switch (obj->m_cStyle) {
      case ZQV_PEN_CRAYON:
        ok = qorZQV_DrawCrayonLineOnMemory(obj, d, 1, bgr, xs[k], ys[k], xs[k + 1], ys[k + 1], t,
                                           rect);
        break;
      case ZQV_PEN_SHINY:
        ok = qorZQV_DrawShinyLineOnMemory(obj, d, 1, bgr, xs[k], ys[k], xs[k + 1], ys[k + 1], t,
                                          rect);
        break;
      case ZQV_PEN_DOT:
        ok = qorZQV_DrawDotLineOnMemory(obj, d, 1, bgr, xs[k], ys[k], xs[k + 1], ys[k + 1], t,
                                        &lastX, &lastY, rect);
        break;
      default:
        ok = qorZQV_DrawNormalLineOnMemory(obj, d, 1, bgr, xs[k], ys[k], xs[k + 1], ys[k + 1], t,
                                           rect);
        break;
    }
    if (!ok) return 0;
  }
  return 1;
}

// Draws or erases the one segment that ends in point index, for strokes that grow point by point.
// The rectangle is marked unset first, so nLeft still being -1 afterwards means that no area was
// reported.
int qorZQV_DrawStrokePoint(ZQV_CONTEXT* ctx, void*, const int16_t* xs, const int16_t* ys, int count,
                           int index, ZQV_OBJECT* obj, int t, int erase, int bgr, ZQV_RECT* rect) {
  if (rect != nullptr) rect->nLeft = -1;
  if (ctx == nullptr) return 0;
  // The first point has no segment yet and succeeds without painting; this is decided before the
  // arrays and the object are checked, so they may be null in this case.
  if (count < 2 || index == 0) return 1;
  if (index >= count || index < 0 || xs == nullptr || ys == nullptr || obj == nullptr) return 0;
  ZQV_DRAWING_DATA* d = &ctx->m_TPageData.m_TDrawing;
  const int x0 = xs[index - 1], y0 = ys[index - 1], x1 = xs[index], y1 = ys[index];
  switch (obj->m_cStyle) {
    case ZQV_PEN_CRAYON:
      return qorZQV_DrawCrayonLineOnMemory(obj, d, erase, bgr, x0, y0, x1, y1, t, rect);
    case ZQV_PEN_SHINY:
      return qorZQV_DrawShinyLineOnMemory(obj, d, erase, bgr, x0, y0, x1, y1, t, rect);
    case ZQV_PEN_DOT:
      // Between calls the last dot is kept in the context, so the points of a dotted stroke must
      // come in order and without another dotted stroke in between. Both values must be negative
      // before a new stroke begins; they are not reset here, not even for index 0.
      return qorZQV_DrawDotLineOnMemory(obj, d, erase, bgr, x0, y0, x1, y1, t, &ctx->m_nDotLastX,
                                        &ctx->m_nDotLastY, rect);
    default:
      return qorZQV_DrawNormalLineOnMemory(obj, d, erase, bgr, x0, y0, x1, y1, t, rect);
  }
}

}  // extern "C"
