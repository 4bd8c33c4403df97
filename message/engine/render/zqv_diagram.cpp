// Diagram shapes: the carve family (solid shape with a key-coloured inner copy, 24 bits), the
// stroke family (square pen along the inset outline, 16 bits and blue-green-red bytes) and the
// filled polygon and ellipse family.
#include "zqv_diagram.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "qor_pf.h"

namespace {

// Paints rectangles, ellipses and triangles into images it allocates for the caller to release,
// and lines and polygons into images the caller supplies. Outline shapes pass through Begin, which
// may enlarge the caller's rectangle, then fill an image the size of the turned bounds and draw on
// it; a key colour marks what is not shape. The filled shapes leave the rectangle alone, count its
// far edge as part of the image and use a given background instead of the key. Canvas carries the
// pixel format, and the exported functions choose format, channel order and kind.
constexpr int kBoundsStart = 30000;
// Marks an edge without a usable slope; FillPolygon compares with it for equality and skips such
// edges.
constexpr float kVerticalSlope = 20000.0f;
constexpr double kPi = 3.14159265358979323846;
// The largest diagram image made: 2048 x 2048 pixels, four times the side of the largest drawing.
// Every redraw and playback step of a diagram paints its whole image, so this also bounds the
// work one shape of a received message causes.
constexpr uint64_t kMaxPixels = uint64_t{2048} * 2048;

// Saturates instead of wrapping, so 40000 becomes 32767 rather than a negative coordinate.
int16_t Clamp16(int v) {
  return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// Shared by both pixel formats and counted per Put call, including calls that find the colour
// already in place.
uint64_t g_pixelWrites = 0;

// An image of RGB888 bytes or RGB565 words.
template <bool Is565>
struct Canvas {
  using T = std::conditional_t<Is565, uint16_t, uint8_t>;
  // Holds the colour in both forms, so that drawing code can pass it on without knowing the
  // format.
  struct Colour {
    uint8_t b[3];
    uint16_t w;
  };
  T* img = nullptr;
  int w = 0, h = 0;

  static Colour Make(uint8_t r, uint8_t g, uint8_t b) {
    // Rounds to the nearest 5- or 6-bit level: 128 becomes (128 * 31 + 127) / 255 = 16 of 31.
    return Colour{{r, g, b},
                  static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                                        ((b * 31 + 127) / 255))};
  }
  // Red and blue are equal, so the key reads the same in RGB and in BGR order.
  static Colour Key() { return Make(255, 0, 255); }

  // Every write compares first and skips a pixel that already has the colour.
  void Put(int x, int y, const Colour& c) {
    ++g_pixelWrites;
    // The position is not checked here; callers have to clamp or clip first.
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    if constexpr (Is565) {
      if (img[i] != c.w) img[i] = c.w;
    } else {
      T* p = img + 3 * i;
      if (p[0] != c.b[0] || p[1] != c.b[1] || p[2] != c.b[2]) {
        p[0] = c.b[0];
        p[1] = c.b[1];
        p[2] = c.b[2];
      }
    }
  }
  // Lets FillPolygon recognise pixels that are already painted, where its vertical runs stop.
  bool Is(int x, int y, const Colour& c) const {
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    if constexpr (Is565)
      return img[i] == c.w;
    else
      return img[3 * i] == c.b[0] && img[3 * i + 1] == c.b[1] && img[3 * i + 2] == c.b[2];
  }
  void PutClamped(int x, int y, const Colour& c) {
    Put(x < 0 ? 0 : x >= w ? w - 1 : x, y < 0 ? 0 : y >= h ? h - 1 : y, c);
  }
  void Fill(const Colour& c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Put(x, y, c);
  }
  // Sizes are computed in 64 bits. A received message may declare any rectangle: an image of more
  // than kMaxPixels is refused as memory that cannot be had (12 MiB at 24 bits; a drawing is a
  // small fraction of that), rather than allocated and filled.
  bool Alloc(int width, int height) {
    // A refused size leaves img null, and the shape functions return that null to their caller.
    if (width <= 0 || height <= 0) return false;
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels) return false;
    const uint64_t bytes =
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * (Is565 ? 2 : 3);
    img = static_cast<T*>(QorPF_MemAllocRelease(static_cast<size_t>(bytes)));
    w = width;
    h = height;
    return img != nullptr;
  }
};

// Walks the longer axis one pixel at a time from the lower coordinate to the higher and stamps a t
// by t pen at each point. The point at the higher end is left out, so a line of length 0 paints
// nothing, and neither does t = 0.
template <bool Is565>
void Line(Canvas<Is565>& cv, int x0, int y0, int x1, int y1,
          const typename Canvas<Is565>::Colour& c, int t, bool filled) {
  if (cv.w <= 0 || cv.h <= 0) return;
  // At exactly 45 degrees the two lengths are equal and y is the axis walked.
  const bool alongX = std::abs(x1 - x0) > std::abs(y1 - y0);
  int sx = x0, sy = y0, ex = x1, ey = y1;
  if ((alongX && ex < sx) || (!alongX && ey < sy)) {
    sx = x1, sy = y1, ex = x0, ey = y0;
  }
  const int major = alongX ? ex - sx : ey - sy;
  const int minor = alongX ? std::abs(ey - sy) : std::abs(ex - sx);
  const int dir = alongX ? (ey > sy ? 1 : -1) : (ex > sx ? 1 : -1);
  // One past the last row a filled line paints: the lower end point's own row is not included.
  const int bottom = (y0 > y1 ? y0 : y1) < cv.h ? (y0 > y1 ? y0 : y1) : cv.h;
  // Filled: every point paints its column down to the lower end point's row (bounded by the
  // image). The spans of one column all end there, so the one from the highest point holds the
  // others: it is found for each column first and each column is painted once, at the cost of the
  // image rather than of the line's length times its height.
  std::vector<int> top;
  // Starting at bottom - 1 means no span yet; a column needs a pen pixel above that row to be
  // painted.
  if (filled) top.assign(static_cast<size_t>(cv.w), bottom - 1);
  int x = sx, y = sy, moves = 0;
  for (int k = 0; k < major; ++k) {
    for (int j = 0; j < t; ++j)
      for (int i = 0; i < t; ++i) {
        // The pen lies around the point: t = 3 covers -1..1, and t = 4 covers -2..1. Parts beyond
        // the image are pushed onto its border instead of being dropped.
        int px = x - t / 2 + i, py = y - t / 2 + j;
        px = px < 0 ? 0 : px >= cv.w ? cv.w - 1 : px;
        py = py < 0 ? 0 : py >= cv.h ? cv.h - 1 : py;
        if (!filled)
          cv.Put(px, py, c);
        else if (py < top[static_cast<size_t>(px)])
          top[static_cast<size_t>(px)] = py;
      }
    if (alongX)
      ++x;
    else
      ++y;
    // Steps sideways as soon as the walk falls behind the exact slope, at most once per pixel
    // because minor never exceeds major. With major 4 and minor 2 it steps after the first and the
    // third point. The products are 64 bits wide so that long lines cannot overflow them.
    if (static_cast<int64_t>(moves) * major < static_cast<int64_t>(k + 1) * minor) {
      if (alongX)
        y += dir;
      else
        x += dir;
      ++moves;
    }
  }
  if (filled)
    for (int px = 0; px < cv.w; ++px) {
      const int from = top[static_cast<size_t>(px)];
      // Columns the pen did not reach above the last row still hold their starting value and are
      // left alone.
      if (from < bottom - 1)
        for (int row = from; row <= bottom - 1; ++row) cv.Put(px, row, c);
    }
}

// Midpoint ellipse: emit(x, y) for the points of one quadrant, both regions.
template <typename Emit>
void MidpointEllipse(int64_t a, int64_t b, Emit emit) {
  // The squares, and products such as b * a2, grow with the cube of the half-axes, hence 64 bits.
  const int64_t a2 = a * a, b2 = b * b;
  {
    // From the top, x advances each time and the sign of d decides whether y drops. p and q are b2
    // * x and a2 * y; their crossing marks where the curve becomes steeper than 45 degrees.
    int64_t x = 0, y = b, d = (4 * b2 + 2 + a2 * (1 - 4 * b)) >> 2, e = 3 * b2, p = 0, q = b * a2;
    // With a = b = 0 both p and q stay 0, so the bound x <= a is what ends the loop, after one
    // point.
    while (p <= q && x <= a) {
      emit(static_cast<int>(x), static_cast<int>(y));
      ++x;
      if (d >= 0) {
        --y;
        q = y * a2;
        d += e - 2 * y * a2;
      } else {
        d += e;
      }
      p += b2;
      e += 2 * b2;
    }
  }
  {
    // The same walk from the side, with the axes exchanged, up to the same crossing. For a = b = 2
    // the first part emits (0,2) and (1,2), the second (2,0) and (2,1); near the crossing a point
    // may come from both.
    int64_t y = 0, x = a, d = (4 * a2 + 2 + b2 * (1 - 4 * a)) >> 2, e = 3 * a2, p = 0, q = a * b2;
    while (p <= q && y <= b) {
      emit(static_cast<int>(x), static_cast<int>(y));
      ++y;
      if (d >= 0) {
        --x;
        q = x * b2;
        d += e - 2 * x * b2;
      } else {
        d += e;
      }
      p += a2;
      e += 2 * a2;
    }
  }
}

// c holds the turned corners and bounds the upright box around them. w and h are plain
// differences, so the column at nRight and the row at nBottom lie outside the image, unlike in the
// filled family.
struct Shape {
  ZQV_CORNER c[4];
  ZQV_RECT bounds;
  int w, h;
};

// nRight and nBottom receive the largest coordinates themselves, not one past them.
void BoundsOf(const ZQV_CORNER* c, ZQV_RECT* out) {
  int l = kBoundsStart, t = kBoundsStart, r = -kBoundsStart, b = -kBoundsStart;
  for (int i = 0; i < 4; ++i) {
    l = c[i].x < l ? c[i].x : l;
    r = c[i].x > r ? c[i].x : r;
    t = c[i].y < t ? c[i].y : t;
    b = c[i].y > b ? c[i].y : b;
  }
  *out = ZQV_RECT{Clamp16(l), Clamp16(r), Clamp16(t), Clamp16(b)};
}

// Common start of the outline families: widen the caller's rectangle, turn it, bound it.
bool Begin(ZQV_RECT* rect, int angle, int t, ZQV_RECT* boundsOut, Shape* s) {
  if (rect == nullptr) return false;
  // Makes room for two borders of t and two pixels between them: with t = 3 a width of 6 becomes
  // 8. The change is made in the caller's rectangle, and later steps read the enlarged values from
  // there.
  if (rect->nRight <= rect->nLeft + 1 + 2 * t) rect->nRight = Clamp16(rect->nLeft + 2 + 2 * t);
  if (rect->nBottom <= rect->nTop + 1 + 2 * t) rect->nBottom = Clamp16(rect->nTop + 2 + 2 * t);
  QorZQV_GetRotatedRectangle(s->c, rect, angle);
  BoundsOf(s->c, &s->bounds);
  // Written before the size is judged, so the caller gets the bounds even when no image results.
  if (boundsOut != nullptr) *boundsOut = s->bounds;
  s->w = s->bounds.nRight - s->bounds.nLeft;
  s->h = s->bounds.nBottom - s->bounds.nTop;
  return s->w > 0 && s->h > 0;
}

// A filled shape has no border, so its thickness counts as 1 for the minimum size. The upper limit
// of 8191 keeps 2 + 2 * t well within 16 bits.
int Thickness(int t, bool filled) {
  if (filled) return 1;
  return t < 0 ? 0 : t > INT16_MAX / 4 ? INT16_MAX / 4 : t;
}

// The apex is the middle of the turned top edge and the base runs between the two bottom corners.
// With filled set, each side fills its own columns down to its lower end, so an upright triangle
// is filled by its two slanting sides.
template <bool Is565>
void TriangleLines(Canvas<Is565>& cv, const ZQV_CORNER* c, const ZQV_RECT& bounds,
                   const typename Canvas<Is565>::Colour& col, int t, bool filled) {
  const int ax = (c[0].x + c[1].x) / 2 - bounds.nLeft, ay = (c[0].y + c[1].y) / 2 - bounds.nTop;
  const int bx = c[2].x - bounds.nLeft, by = c[2].y - bounds.nTop;
  const int cx = c[3].x - bounds.nLeft, cy = c[3].y - bounds.nTop;
  Line(cv, ax, ay, bx, by, col, t, filled);
  Line(cv, bx, by, cx, cy, col, t, filled);
  Line(cv, cx, cy, ax, ay, col, t, filled);
}

// Carve family

uint8_t* CarveRectangle(ZQV_RECT* bounds, ZQV_RECT* rect, int angle, uint8_t r, uint8_t g,
                        uint8_t b, int t, bool filled) {
  t = Thickness(t, filled);
  Shape s;
  Canvas<false> cv;
  // img is still null if either call fails, so returning it reports the failure.
  if (!Begin(rect, angle, t, bounds, &s) || !cv.Alloc(s.w, s.h)) return cv.img;
  cv.Fill(Canvas<false>::Make(r, g, b));
  // Everything but a frame of t pixels goes back to the key: with width 10 and t = 2, columns 2..7
  // are cleared.
  if (!filled && t < s.h - t)
    for (int y = t; y < s.h - t; ++y)
      for (int x = t; x < s.w - t; ++x) cv.Put(x, y, Canvas<false>::Key());
  return cv.img;
}

uint8_t* CarveTriangle(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect, int angle, uint8_t r,
                       uint8_t g, uint8_t b, int t, bool filled) {
  t = Thickness(t, filled);
  Shape s;
  Canvas<false> cv;
  if (!Begin(rect, angle, t, bounds, &s) || !cv.Alloc(s.w, s.h)) return cv.img;
  // These are the corners of the turned rectangle; the apex is not among them.
  if (corners != nullptr)
    for (int i = 0; i < 4; ++i) corners[i] = s.c[i];
  cv.Fill(Canvas<false>::Key());
  TriangleLines(cv, s.c, s.bounds, Canvas<false>::Make(r, g, b), 1, true);
  if (!filled) {
    // The inner triangle's rectangle must shrink unevenly for the border to measure t at right
    // angles to every side. For W = 60, H = 40 and t = 3, diag is 100, u = 3 * 160 / 80 = 6 at
    // each side and v = 3 * 100 / 60 = 5 at the apex, while the base moves up by 3.
    const double W = rect->nRight - rect->nLeft, H = rect->nBottom - rect->nTop;
    const double diag = std::sqrt(4.0 * H * H + W * W);
    const int u = static_cast<int>(t * (W + diag) / (2.0 * H));
    const int v = static_cast<int>(t * diag / W);
    const ZQV_RECT inner{Clamp16(rect->nLeft + u), Clamp16(rect->nRight - u),
                         Clamp16(rect->nTop + v), Clamp16(rect->nBottom - t)};
    // If the border is so thick that nothing is left inside, the triangle stays solid.
    if (inner.nRight > inner.nLeft && inner.nBottom > inner.nTop) {
      ZQV_CORNER ic[4];
      QorZQV_GetRotatedRectangle(ic, &inner, angle);
      // Drawn relative to the outer bounds, since both triangles share one image.
      TriangleLines(cv, ic, s.bounds, Canvas<false>::Key(), 1, true);
    }
  }
  return cv.img;
}

// Every point of the ellipse paints its two columns from cy - y to cy + y (clamped into the image).
// Those spans of one column all share the centre row, so the widest one holds the others: it is
// found for each column first and each column is painted once. Painting span by span would paint
// a tall, narrow ellipse's columns once per row of it, b squared pixels for b rows.
template <bool Is565>
void CarveEllipseFill(Canvas<Is565>& cv, int a, int b, int cx, int cy,
                      const typename Canvas<Is565>::Colour& c) {
  // -1 marks a column the ellipse does not touch; 0 is a real reach, the centre row alone.
  std::vector<int> reach(static_cast<size_t>(cv.w), -1);
  MidpointEllipse(a, b, [&](int x, int y) {
    // Mirrors the quadrant left and right; the span up and down from the centre row covers the
    // other two quarters.
    for (int col : {cx + x, cx - x}) {
      int& r = reach[static_cast<size_t>(col < 0 ? 0 : col >= cv.w ? cv.w - 1 : col)];
      if (y > r) r = y;
    }
  });
  for (int col = 0; col < cv.w; ++col) {
    const int y = reach[static_cast<size_t>(col)];
    if (y < 0) continue;
    const int top = cy - y < 0 ? 0 : cy - y >= cv.h ? cv.h - 1 : cy - y;
    const int bottom = cy + y < 0 ? 0 : cy + y >= cv.h ? cv.h - 1 : cy + y;
    for (int row = top; row <= bottom; ++row) cv.Put(col, row, c);
  }
}

uint8_t* CarveEllipse(ZQV_RECT* bounds, ZQV_RECT* rect, uint8_t r, uint8_t g, uint8_t b, int t,
                      bool filled) {
  t = Thickness(t, filled);
  Shape s;
  Canvas<false> cv;
  // The angle is fixed at 0, so ellipses are drawn upright.
  if (!Begin(rect, 0, t, bounds, &s) || !cv.Alloc(s.w, s.h)) return cv.img;
  cv.Fill(Canvas<false>::Key());
  // Half-axes are chosen so that 2 * a + 1 columns fit: width 20 gives a = 9 and columns 0..18.
  const int a = (rect->nRight - rect->nLeft - 1) >> 1, bb = (rect->nBottom - rect->nTop - 1) >> 1;
  CarveEllipseFill(cv, a, bb, a, bb, Canvas<false>::Make(r, g, b));
  if (!filled) {
    // Taking 2 * t off the width takes exactly t off the half-axis, so ia + t is again a and both
    // ellipses share a centre: width 20 and t = 3 give 6 + 3 = 9.
    const int ia = (rect->nRight - rect->nLeft - 2 * t - 1) >> 1,
              ib = (rect->nBottom - rect->nTop - 2 * t - 1) >> 1;
    if (ia >= 0 && ib >= 0) CarveEllipseFill(cv, ia, ib, ia + t, ib + t, Canvas<false>::Key());
  }
  return cv.img;
}

// Stroke family

template <bool Is565>
typename Canvas<Is565>::T* StrokeShape(int kind, ZQV_CORNER* corners, ZQV_RECT* bounds,
                                       ZQV_RECT* rect, int angle, uint8_t r, uint8_t g, uint8_t b,
                                       int t, bool filled) {
  t = Thickness(t, filled);
  Shape s;
  Canvas<Is565> cv;
  // Cleared before Begin, so that the bounds are those of the upright rectangle.
  if (kind == ZQV_DIAGRAM_ELLIPSE) angle = 0;
  if (!Begin(rect, angle, t, bounds, &s) || !cv.Alloc(s.w, s.h)) return cv.img;
  const auto colour = Canvas<Is565>::Make(r, g, b);
  // A filled rectangle is finished by this fill, as its image is the whole box; the other kinds
  // start from the key.
  cv.Fill(kind == ZQV_DIAGRAM_RECT && filled ? colour : Canvas<Is565>::Key());
  if (corners != nullptr && kind != ZQV_DIAGRAM_ELLIPSE)
    for (int i = 0; i < 4; ++i) corners[i] = s.c[i];
  // Moves the pen's path inwards by half its width so that the stroke ends at the rectangle's
  // edge. With t = 3 the path runs from nLeft + 1 to nRight - 2, and the pen covers nLeft up to
  // nRight - 1, the image's last column.
  const ZQV_RECT inset{Clamp16(rect->nLeft + t / 2), Clamp16(rect->nRight - (t + 1) / 2),
                       Clamp16(rect->nTop + t / 2), Clamp16(rect->nBottom - (t + 1) / 2)};
  ZQV_CORNER c[4];
  QorZQV_GetRotatedRectangle(c, &inset, angle);
  const int ox = s.bounds.nLeft, oy = s.bounds.nTop;
  if (kind == ZQV_DIAGRAM_RECT) {
    // The modulus joins the fourth corner to the first and closes the outline.
    for (int i = 0; i < 4; ++i)
      Line(cv, c[i].x - ox, c[i].y - oy, c[(i + 1) % 4].x - ox, c[(i + 1) % 4].y - oy, colour, t,
           false);
  } else if (kind == ZQV_DIAGRAM_TRIANGLE) {
    TriangleLines(cv, c, s.bounds, colour, t, filled);
  } else {
    // Half-axes of the inset path. The centre is (ea, eb) in image coordinates, so the path itself
    // starts at column 0 and row 0.
    const int ea = (inset.nRight - inset.nLeft - 1) >> 1,
              eb = (inset.nBottom - inset.nTop - 1) >> 1;
    // No room for a path: the image is returned holding just the key colour.
    if (ea < 0 || eb < 0) return cv.img;
    // Filled, a pen pixel paints its column from row eb down to it or from it down to row eb:
    // the spans of one column on either side share row eb, so only the farthest pixel on each side
    // counts; each column is painted once, after the outline is walked.
    std::vector<int> below, above;
    if (filled) {
      // Both starting values make the painting loops below empty for columns the pen never
      // reaches.
      below.assign(static_cast<size_t>(cv.w), -1);
      above.assign(static_cast<size_t>(cv.w), cv.h);
    }
    MidpointEllipse(ea, eb, [&](int x, int y) {
      // Mirrors each point into the four quarters. Points on an axis come out twice, which changes
      // nothing in the result.
      for (int sxn : {1, -1})
        for (int syn : {1, -1}) {
          const int px = ea + sxn * x, py = eb + syn * y;
          // Unlike in Line, the pen extends right and down from the point; the t pixels taken off
          // the size by the inset leave room for it.
          for (int j = 0; j < t; ++j)
            for (int i = 0; i < t; ++i) {
              const int cx = px + i < 0 ? 0 : px + i >= cv.w ? cv.w - 1 : px + i;
              const int cy = py + j < 0 ? 0 : py + j >= cv.h ? cv.h - 1 : py + j;
              if (!filled) {
                cv.Put(cx, cy, colour);
              } else if (syn > 0 && cy >= eb) {
                int& r = below[static_cast<size_t>(cx)];
                if (cy > r) r = cy;
              } else if (syn < 0 && cy <= eb) {
                int& r = above[static_cast<size_t>(cx)];
                if (cy < r) r = cy;
              }
            }
        }
    });
    if (filled)
      for (int col = 0; col < cv.w; ++col) {
        for (int row = eb; row <= below[static_cast<size_t>(col)]; ++row) cv.Put(col, row, colour);
        for (int row = above[static_cast<size_t>(col)]; row <= eb; ++row) cv.Put(col, row, colour);
      }
  }
  return cv.img;
}

// Filled family

template <bool Is565>
int FillPolygon(typename Canvas<Is565>::T* image, const ZQV_RECT* bounds, const ZQV_CORNER* pts,
                int count, const uint8_t* shape, const uint8_t*) {
  // The last parameter, the background, is not read: the image must already hold it when this is
  // called.
  if (image == nullptr || bounds == nullptr || pts == nullptr || shape == nullptr || count < 1)
    return 0;
  Canvas<Is565> cv;
  cv.img = image;
  // Both edges of bounds belong to the image, so it must have been allocated with these + 1 sizes.
  cv.w = bounds->nRight - bounds->nLeft + 1;
  cv.h = bounds->nBottom - bounds->nTop + 1;
  if (cv.w <= 0 || cv.h <= 0) return 0;
  const auto colour = Canvas<Is565>::Make(shape[0], shape[1], shape[2]);
  auto* slopes =
      static_cast<float*>(QorPF_MemAllocRelease(sizeof(float) * static_cast<size_t>(count) * 2));
  if (slopes == nullptr) return 0;
  auto slope = [](int x0, int y0, int x1, int y1) {
    return x1 == x0 ? kVerticalSlope : static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
  };
  // Takes the coordinates the corners are given in, shifts them into the image and drops what
  // falls outside.
  auto paint = [&](int x, int y) {
    const int px = x - bounds->nLeft, py = y - bounds->nTop;
    if (px >= 0 && py >= 0 && px < cv.w && py < cv.h) cv.Put(px, py, colour);
  };
  int32_t* packed =
      static_cast<int32_t*>(QorPF_MemAllocRelease(sizeof(int32_t) * static_cast<size_t>(count)));
  if (packed == nullptr) {
    QorPF_MemFreeRelease(slopes);
    return 0;
  }
  int64_t sumX = 0, sumY = 0;
  for (int i = 0; i < count; ++i) {
    // x goes into the low and y into the high 16 bits, the form QorZQV_IsInside reads. Going
    // through uint16_t keeps a negative x from spilling into y: (-1, 2) becomes 0x0002FFFF.
    packed[i] = static_cast<int32_t>(static_cast<uint16_t>(pts[i].x) |
                                     static_cast<uint32_t>(static_cast<uint16_t>(pts[i].y)) << 16);
    sumX += pts[i].x;
    sumY += pts[i].y;
  }
  // Edges, each over its own columns.
  for (int i = 0; i < count; ++i) {
    // The edges have to be painted before the spokes, because the vertical runs below stop at
    // painted pixels.
    const ZQV_CORNER& p = pts[i];
    const ZQV_CORNER& q = pts[(i + 1) % count];
    slopes[i] = slope(p.x, p.y, q.x, q.y);
    // A vertical edge has no single row per column and is left to the vertical runs.
    if (slopes[i] == kVerticalSlope) continue;
    for (int x = p.x < q.x ? p.x : q.x; x <= (p.x > q.x ? p.x : q.x); ++x) {
      const int y =
          static_cast<int>(slopes[i] * static_cast<float>(x - p.x) + static_cast<float>(p.y));
      if (y >= bounds->nTop && y <= bounds->nBottom) paint(x, y);
    }
  }
  // Spokes from the centroid, each filling up and down to the painted edges.
  const int cx = static_cast<int>(sumX / count), cy = static_cast<int>(sumY / count);
  auto inside = [&](int x, int y) {
    return QorZQV_IsInside(
        packed, count,
        static_cast<int32_t>(static_cast<uint16_t>(x) |
                             static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
  };
  for (int i = 0; i < count; ++i) {
    const ZQV_CORNER& p = pts[i];
    const float s = slope(cx, cy, p.x, p.y);
    if (s == kVerticalSlope) continue;
    for (int x = p.x < cx ? p.x : cx; x <= (p.x > cx ? p.x : cx); ++x) {
      const int y = static_cast<int>(s * static_cast<float>(x - cx) + static_cast<float>(cy));
      paint(x, y);
      const int px = x - bounds->nLeft;
      if (px < 0 || px >= cv.w) continue;
      // Only the pixel next to the spoke is tested. Without the test, a spoke ending on the
      // outline would start a run outside the shape and carry it to the image border.
      if (inside(x, y - 1))
        for (int row = y - 1 - bounds->nTop; row >= 0 && row < cv.h && !cv.Is(px, row, colour);
             --row)
          cv.Put(px, row, colour);
      // The same downwards. Neighbouring spokes may cover the same columns; a run ends at once
      // where the colour is already there.
      if (inside(x, y + 1))
        for (int row = y + 1 - bounds->nTop; row >= 0 && row < cv.h && !cv.Is(px, row, colour);
             ++row)
          cv.Put(px, row, colour);
    }
  }
  QorPF_MemFreeRelease(packed);
  QorPF_MemFreeRelease(slopes);
  return 1;
}

// Shared by rectangle and triangle. The rectangle is neither widened nor changed, so one with
// equal left and right still gives an image one pixel wide.
template <bool Is565>
typename Canvas<Is565>::T* FilledPolygonShape(bool triangle, ZQV_CORNER* corners,
                                              ZQV_RECT* boundsOut, const ZQV_RECT* rect, int angle,
                                              const uint8_t* shape, const uint8_t* background) {
  if (rect == nullptr || shape == nullptr || background == nullptr) return nullptr;
  ZQV_CORNER c[4];
  QorZQV_GetRotatedRectangle(c, rect, angle);
  ZQV_RECT bounds;
  BoundsOf(c, &bounds);
  if (boundsOut != nullptr) *boundsOut = bounds;
  Canvas<Is565> cv;
  // The + 1 matches the size FillPolygon derives from the same bounds; the two must agree or rows
  // would shift.
  if (!cv.Alloc(bounds.nRight - bounds.nLeft + 1, bounds.nBottom - bounds.nTop + 1)) return cv.img;
  cv.Fill(Canvas<Is565>::Make(background[0], background[1], background[2]));
  ZQV_CORNER poly[4];
  int n = 4;
  if (triangle) {
    // The points keep the clockwise order of the rectangle's corners, which the inside test
    // depends on.
    poly[0] = ZQV_CORNER{static_cast<int16_t>((c[0].x + c[1].x) / 2),
                         static_cast<int16_t>((c[0].y + c[1].y) / 2)};
    poly[1] = c[2];
    poly[2] = c[3];
    n = 3;
  } else {
    for (int i = 0; i < 4; ++i) poly[i] = c[i];
  }
  // A triangle fills three entries of corners and leaves the fourth as it was.
  if (corners != nullptr)
    for (int i = 0; i < n; ++i) corners[i] = poly[i];
  // The image belongs to this function until it is returned, so a failed fill has to release it.
  if (!FillPolygon<Is565>(cv.img, &bounds, poly, n, shape, background)) {
    QorPF_MemFreeRelease(cv.img);
    return nullptr;
  }
  return cv.img;
}

// Paints column by column from the ellipse equation, without turning. Both edges of the rectangle
// count, so the image is W + 1 by H + 1.
template <bool Is565>
typename Canvas<Is565>::T* FilledEllipseShape(const ZQV_RECT* rect, const uint8_t* shape,
                                              const uint8_t* background) {
  if (rect == nullptr || shape == nullptr || background == nullptr) return nullptr;
  const int W = rect->nRight - rect->nLeft, H = rect->nBottom - rect->nTop;
  Canvas<Is565> cv;
  if (!cv.Alloc(W + 1, H + 1)) return cv.img;
  cv.Fill(Canvas<Is565>::Make(background[0], background[1], background[2]));
  const auto colour = Canvas<Is565>::Make(shape[0], shape[1], shape[2]);
  const int a = W >> 1, b = H >> 1;
  for (int x = 0; x <= a; ++x) {
    // A zero-width ellipse is a vertical line of its full height.
    const int h =
        a == 0 ? b
               : static_cast<int>(
                     b * std::sqrt(static_cast<double>(a) * a - static_cast<double>(x) * x) / a);
    for (int col : {a + x, a - x})
      for (int row = b - h; row <= b + h; ++row)
        if (col >= 0 && col < cv.w && row >= 0 && row < cv.h) cv.Put(col, row, colour);
  }
  return cv.img;
}

// in and out must be different arrays, because out[0] is written before in[0] is read.
void Swap(const uint8_t* in, uint8_t* out) {
  out[0] = in[2];
  out[1] = in[1];
  out[2] = in[0];
}

}  // namespace

// Nothing here resets the count, so the work of one drawing is the difference between two
// readings.
uint64_t qorZQV_DiagramPixelWrites() { return g_pixelWrites; }

extern "C" {

// One quarter of the wave, both ends included, is enough: ZQVSIN gets the rest by mirroring and
// changing sign, and uses index 90 for 90 degrees itself.
const float ZQV_SINE_TABLE[91] = {
#define ZQV_S(d) static_cast<float>(__builtin_sin((d)*kPi / 180.0))
    ZQV_S(0),  ZQV_S(1),  ZQV_S(2),  ZQV_S(3),  ZQV_S(4),  ZQV_S(5),  ZQV_S(6),  ZQV_S(7),
    ZQV_S(8),  ZQV_S(9),  ZQV_S(10), ZQV_S(11), ZQV_S(12), ZQV_S(13), ZQV_S(14), ZQV_S(15),
    ZQV_S(16), ZQV_S(17), ZQV_S(18), ZQV_S(19), ZQV_S(20), ZQV_S(21), ZQV_S(22), ZQV_S(23),
    ZQV_S(24), ZQV_S(25), ZQV_S(26), ZQV_S(27), ZQV_S(28), ZQV_S(29), ZQV_S(30), ZQV_S(31),
    ZQV_S(32), ZQV_S(33), ZQV_S(34), ZQV_S(35), ZQV_S(36), ZQV_S(37), ZQV_S(38), ZQV_S(39),
    ZQV_S(40), ZQV_S(41), ZQV_S(42), ZQV_S(43), ZQV_S(44), ZQV_S(45), ZQV_S(46), ZQV_S(47),
    ZQV_S(48), ZQV_S(49), ZQV_S(50), ZQV_S(51), ZQV_S(52), ZQV_S(53), ZQV_S(54), ZQV_S(55),
    ZQV_S(56), ZQV_S(57), ZQV_S(58), ZQV_S(59), ZQV_S(60), ZQV_S(61), ZQV_S(62), ZQV_S(63),
    ZQV_S(64), ZQV_S(65), ZQV_S(66), ZQV_S(67), ZQV_S(68), ZQV_S(69), ZQV_S(70), ZQV_S(71),
    ZQV_S(72), ZQV_S(73), ZQV_S(74), ZQV_S(75), ZQV_S(76), ZQV_S(77), ZQV_S(78), ZQV_S(79),
    ZQV_S(80), ZQV_S(81), ZQV_S(82), ZQV_S(83), ZQV_S(84), ZQV_S(85), ZQV_S(86), ZQV_S(87),
    ZQV_S(88), ZQV_S(89), ZQV_S(90),
#undef ZQV_S
};

float ZQVSIN(int degrees) {
  // The second modulus brings negative angles into 0..359: -30 becomes 330, whose sine is minus
  // the entry for 30, -0.5.
  const int r = ((degrees % 360) + 360) % 360;
  if (r < 90) return ZQV_SINE_TABLE[r];
  if (r < 180) return ZQV_SINE_TABLE[180 - r];
  if (r < 270) return -ZQV_SINE_TABLE[r - 180];
  return -ZQV_SINE_TABLE[360 - r];
}

// Reduced before adding 90, so that a very large angle cannot overflow.
float ZQVCOS(int degrees) { return ZQVSIN(degrees % 360 + 90); }

// The corners come out as top left, top right, bottom right, bottom left of the unturned
// rectangle. Callers rely on that order for the apex, the base and the clockwise walk.
int QorZQV_GetRotatedRectangle(ZQV_CORNER* c, const ZQV_RECT* rect, int angle) {
  if (c == nullptr || rect == nullptr) return 0;
  const int l = rect->nLeft, r = rect->nRight, t = rect->nTop, b = rect->nBottom;
  const int xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
  // Whole turns skip the arithmetic, so the corners are exactly the rectangle's own.
  if (angle % 360 == 0) {
    for (int i = 0; i < 4; ++i)
      c[i] = ZQV_CORNER{static_cast<int16_t>(xs[i]), static_cast<int16_t>(ys[i])};
    return 1;
  }
  // Turned about the centre, clockwise on screen (y grows downward), rounded to the nearest pixel.
  const int cx = (l + r) / 2, cy = (t + b) / 2;
  const float s = ZQVSIN(angle), co = ZQVCOS(angle);
  for (int i = 0; i < 4; ++i) {
    const float dx = static_cast<float>(xs[i] - cx), dy = static_cast<float>(ys[i] - cy);
    c[i].x = Clamp16(static_cast<int>(std::lround(cx + dx * co - dy * s)));
    c[i].y = Clamp16(static_cast<int>(std::lround(cy + dx * s + dy * co)));
  }
  return 1;
}

// Tests the point against each edge of a convex polygon whose corners run clockwise on screen.
// Points on an edge count as inside, and so does any point when the polygon is empty.
int QorZQV_IsInside(const int32_t* points, int count, int32_t point) {
  if (count < 1) return 1;
  if (points == nullptr) return 0;
  // The casts to int16_t bring back the sign of the packed halves; 64 bits are needed because
  // coordinate differences can reach 65535 and are multiplied.
  const int64_t px = static_cast<int16_t>(point & 0xFFFF),
                py = static_cast<int16_t>((point >> 16) & 0xFFFF);
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    const int64_t xi = static_cast<int16_t>(points[i] & 0xFFFF),
                  yi = static_cast<int16_t>((points[i] >> 16) & 0xFFFF);
    const int64_t xj = static_cast<int16_t>(points[j] & 0xFFFF),
                  yj = static_cast<int16_t>((points[j] >> 16) & 0xFFFF);
    // Negative means the point is on the outer side of this edge. For the edge (0, 0) to (10, 0),
    // a point at y = 5 gives 50 and one at y = -1 gives -10.
    if ((px - xi) * (yi - yj) + (py - yi) * (xj - xi) < 0) return 0;
  }
  return 1;
}

// The corner array is not written for this shape and format; callers needing corners must get them
// elsewhere.
uint8_t* QorZQV_DrawRectangle_RGB888(ZQV_CORNER*, ZQV_RECT* bounds, ZQV_RECT* rect, int angle,
                                     uint8_t r, uint8_t g, uint8_t b, int t, int filled) {
  return CarveRectangle(bounds, rect, angle, r, g, b, t, filled != 0);
}

uint8_t* QorZQV_DrawEllipse_RGB888(ZQV_RECT* bounds, ZQV_RECT* rect, uint8_t r, uint8_t g,
                                   uint8_t b, int t, int filled) {
  return CarveEllipse(bounds, rect, r, g, b, t, filled != 0);
}

uint8_t* QorZQV_DrawTriangle_RGB888(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                    int angle, uint8_t r, uint8_t g, uint8_t b, int t, int filled) {
  return CarveTriangle(corners, bounds, rect, angle, r, g, b, t, filled != 0);
}

uint16_t* QorZQV_DrawRectangle_RGB565(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                      int angle, uint8_t r, uint8_t g, uint8_t b, int t,
                                      int filled) {
  return StrokeShape<true>(ZQV_DIAGRAM_RECT, corners, bounds, rect, angle, r, g, b, t, filled != 0);
}

uint16_t* QorZQV_DrawEllipse_RGB565(ZQV_RECT* bounds, ZQV_RECT* rect, uint8_t r, uint8_t g,
                                    uint8_t b, int t, int filled) {
  // Passes no corner array and angle 0, as an ellipse is drawn upright.
  return StrokeShape<true>(ZQV_DIAGRAM_ELLIPSE, nullptr, bounds, rect, 0, r, g, b, t, filled != 0);
}

uint16_t* QorZQV_DrawTriangle_RGB565(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                     int angle, uint8_t r, uint8_t g, uint8_t b, int t,
                                     int filled) {
  return StrokeShape<true>(ZQV_DIAGRAM_TRIANGLE, corners, bounds, rect, angle, r, g, b, t,
                           filled != 0);
}

uint8_t* QorZQV_DrawRectangle_BGR888(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                     int angle, uint8_t r, uint8_t g, uint8_t b, int t,
                                     int filled) {
  // Red and blue change places in the call, so the first byte of each pixel holds blue while the
  // drawing code stays the same.
  return StrokeShape<false>(ZQV_DIAGRAM_RECT, corners, bounds, rect, angle, b, g, r, t,
                            filled != 0);
}

uint8_t* QorZQV_DrawEllipse_BGR888(ZQV_RECT* bounds, ZQV_RECT* rect, uint8_t r, uint8_t g,
                                   uint8_t b, int t, int filled) {
  return StrokeShape<false>(ZQV_DIAGRAM_ELLIPSE, nullptr, bounds, rect, 0, b, g, r, t, filled != 0);
}

uint8_t* QorZQV_DrawTriangle_BGR888(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                    int angle, uint8_t r, uint8_t g, uint8_t b, int t, int filled) {
  return StrokeShape<false>(ZQV_DIAGRAM_TRIANGLE, corners, bounds, rect, angle, b, g, r, t,
                            filled != 0);
}

// Chooses the carving function for a type. A type not listed is drawn as an outlined rectangle.
// Ellipses ignore angle and corners, and filled kinds ignore t, because Thickness sets it to 1.
uint8_t* QorZQV_GetDiagram_RGB24bit(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect, int type,
                                    int angle, uint8_t r, uint8_t g, uint8_t b, int t) {
  switch (type) {
    case ZQV_DIAGRAM_ELLIPSE:
      return QorZQV_DrawEllipse_RGB888(bounds, rect, r, g, b, t, 0);
    case ZQV_DIAGRAM_TRIANGLE:
      return QorZQV_DrawTriangle_RGB888(corners, bounds, rect, angle, r, g, b, t, 0);
    case ZQV_DIAGRAM_FILLED_RECT:
      return QorZQV_DrawRectangle_RGB888(corners, bounds, rect, angle, r, g, b, 1, 1);
    case ZQV_DIAGRAM_FILLED_ELLIPSE:
      return QorZQV_DrawEllipse_RGB888(bounds, rect, r, g, b, 1, 1);
    case ZQV_DIAGRAM_FILLED_TRIANGLE:
      return QorZQV_DrawTriangle_RGB888(corners, bounds, rect, angle, r, g, b, 1, 1);
    default:
      return QorZQV_DrawRectangle_RGB888(corners, bounds, rect, angle, r, g, b, t, 0);
  }
}

// The same choice for 16-bit pixels, made by the stroke functions; here rectangles write their
// corners too.
uint16_t* QorZQV_GetDiagram_RGB16bit(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                     int type, int angle, uint8_t r, uint8_t g, uint8_t b, int t) {
  switch (type) {
    case ZQV_DIAGRAM_ELLIPSE:
      return QorZQV_DrawEllipse_RGB565(bounds, rect, r, g, b, t, 0);
    case ZQV_DIAGRAM_TRIANGLE:
      return QorZQV_DrawTriangle_RGB565(corners, bounds, rect, angle, r, g, b, t, 0);
    case ZQV_DIAGRAM_FILLED_RECT:
      return QorZQV_DrawRectangle_RGB565(corners, bounds, rect, angle, r, g, b, 1, 1);
    case ZQV_DIAGRAM_FILLED_ELLIPSE:
      return QorZQV_DrawEllipse_RGB565(bounds, rect, r, g, b, 1, 1);
    case ZQV_DIAGRAM_FILLED_TRIANGLE:
      return QorZQV_DrawTriangle_RGB565(corners, bounds, rect, angle, r, g, b, 1, 1);
    default:
      return QorZQV_DrawRectangle_RGB565(corners, bounds, rect, angle, r, g, b, t, 0);
  }
}

int QorZQV_DrawLineInBuffer_RGB888(uint8_t* image, const ZQV_RECT* bounds, int x0, int y0,
                                   int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b, int t,
                                   int filled) {
  // A missing image or bounds is accepted as nothing to draw and still answers 1.
  if (image == nullptr || bounds == nullptr) return 1;
  Canvas<false> cv;
  cv.img = image;
  // bounds supplies just the size. The line's coordinates count from the image's top left corner,
  // and the far edge is not part of the image.
  cv.w = bounds->nRight - bounds->nLeft;
  cv.h = bounds->nBottom - bounds->nTop;
  // The pen keeps its thickness even for a filled line, hence false here.
  Line(cv, x0, y0, x1, y1, Canvas<false>::Make(r, g, b), Thickness(t, false), filled != 0);
  return 1;
}

int QorZQV_DrawLineInBuffer_BGR888(uint8_t* image, const ZQV_RECT* bounds, int x0, int y0,
                                   int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b, int t,
                                   int filled) {
  return QorZQV_DrawLineInBuffer_RGB888(image, bounds, x0, y0, x1, y1, b, g, r, t, filled);
}

int QorZQV_DrawLineInBuffer_RGB565(uint16_t* image, const ZQV_RECT* bounds, int x0, int y0,
                                   int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b, int t,
                                   int filled) {
  if (image == nullptr || bounds == nullptr) return 1;
  Canvas<true> cv;
  cv.img = image;
  cv.w = bounds->nRight - bounds->nLeft;
  cv.h = bounds->nBottom - bounds->nTop;
  Line(cv, x0, y0, x1, y1, Canvas<true>::Make(r, g, b), Thickness(t, false), filled != 0);
  return 1;
}

// Points and bounds share one coordinate system, with the image starting at the top left of
// bounds. The points should form a convex polygon in clockwise order, as the inside test expects.
int QorZQV_DrawFilledPolygon_RGB888(uint8_t* image, const ZQV_RECT* bounds,
                                    const ZQV_CORNER* points, int count, const uint8_t* shape,
                                    const uint8_t* background) {
  return FillPolygon<false>(image, bounds, points, count, shape, background);
}

int QorZQV_DrawFilledPolygon_RGB565(uint16_t* image, const ZQV_RECT* bounds,
                                    const ZQV_CORNER* points, int count, const uint8_t* shape,
                                    const uint8_t* background) {
  return FillPolygon<true>(image, bounds, points, count, shape, background);
}

uint8_t* QorZQV_DrawFilledTriangle_RGB888(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                          const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                          const uint8_t* background) {
  return FilledPolygonShape<false>(true, corners, bounds, rect, angle, shape, background);
}

uint8_t* QorZQV_DrawFilledTriangle_BGR888(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                          const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                          const uint8_t* background) {
  // Checked before Swap, which reads both colours.
  if (shape == nullptr || background == nullptr) return nullptr;
  uint8_t s[3], bg[3];
  Swap(shape, s);
  Swap(background, bg);
  // Painting swapped colours in RGB order gives blue-green-red bytes; the geometry is the same.
  return QorZQV_DrawFilledTriangle_RGB888(corners, bounds, rect, angle, s, bg);
}

uint16_t* QorZQV_DrawFilledTriangle_RGB565(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                           const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                           const uint8_t* background) {
  return FilledPolygonShape<true>(true, corners, bounds, rect, angle, shape, background);
}

uint8_t* QorZQV_DrawFilledRectangle_RGB888(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                           const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                           const uint8_t* background) {
  return FilledPolygonShape<false>(false, corners, bounds, rect, angle, shape, background);
}

uint8_t* QorZQV_DrawFilledRectangle_BGR888(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                           const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                           const uint8_t* background) {
  if (shape == nullptr || background == nullptr) return nullptr;
  uint8_t s[3], bg[3];
  Swap(shape, s);
  Swap(background, bg);
  return QorZQV_DrawFilledRectangle_RGB888(corners, bounds, rect, angle, s, bg);
}

uint16_t* QorZQV_DrawFilledRectangle_RGB565(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                            const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                            const uint8_t* background) {
  return FilledPolygonShape<true>(false, corners, bounds, rect, angle, shape, background);
}

// The returned image follows the inclusive size rule: a rectangle from 0 to 10 is 11 pixels wide.
uint8_t* QorZQV_DrawFilledEllipse_RGB888(const ZQV_RECT* rect, const uint8_t* shape,
                                         const uint8_t* background) {
  return FilledEllipseShape<false>(rect, shape, background);
}

uint8_t* QorZQV_DrawFilledEllipse_BGR888(const ZQV_RECT* rect, const uint8_t* shape,
                                         const uint8_t* background) {
  if (shape == nullptr || background == nullptr) return nullptr;
  uint8_t s[3], bg[3];
  Swap(shape, s);
  Swap(background, bg);
  return FilledEllipseShape<false>(rect, s, bg);
}

uint16_t* QorZQV_DrawFilledEllipse_RGB565(const ZQV_RECT* rect, const uint8_t* shape,
                                          const uint8_t* background) {
  return FilledEllipseShape<true>(rect, shape, background);
}

}  // extern "C"
