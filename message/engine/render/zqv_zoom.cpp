// Zoom writing: handwriting from a large pad placed, scaled down, box by box along lines of the
// page, with blanks, line wrapping and a full page.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qor_pf.h"
#include "zqv_animation.h"
#include "zqv_data_mm.h"
#include "zqv_errors.h"
#include "zqv_message.h"
#include "zqv_object_draw.h"
#include "zqv_simplify.h"

namespace {

using namespace zqv_error;

// Places copies of pen strokes, scaled down, into a box on the page and works out where the next
// box goes. The strokes' joint rectangle is fitted into the box, each point is mapped through one
// common scale, and every copy is simplified, checked against the coding budget, added to the page
// list and drawn. With flow on, boxes run along a line and wrap to the next one until the page is
// full. When a copy cannot be placed, the copies added before it are drawn away and deleted,
// newest first. Box arithmetic is done in int or float and clamped to 16 bits when stored.
constexpr int kZoomGap = 5;
constexpr float kZoomTolerance = 0.5f;
constexpr uint8_t kZoomSimplifyBuffer = 5;

// Converting a double outside the int range is undefined, so such values give 0. The test is
// written as a negated range because NaN fails both comparisons and then also ends up as 0.
// Truncation goes towards zero: 68.6 gives 68 and -0.7 gives 0.
int ZoomTrunc(double v) {
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<int>(v);
}
// Rectangles and points store 16-bit values. Clamping keeps an overlarge coordinate at the edge,
// where a plain cast of 40000 would wrap to -25536.
int16_t Zoom16(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Height left between an upper and a lower margin, each a fraction m of the box. The margin is
// truncated before it is doubled: a height of 50 with m = 0.25 loses 2 * 12 and leaves 26.
int ZoomInner(const ZQV_RECT& r, float m) {
  const int h = r.nBottom - r.nTop;
  return h - 2 * ZoomTrunc(static_cast<float>(h) * m);
}

// Scale of a w x h picture into a box of bw x bh; a side of zero size is ignored.
float ZoomScale(float bw, float bh, int w, int h) {
  if (w <= 0 && h <= 0) return 1.0f;
  if (w <= 0) return bh / static_cast<float>(h);
  if (h <= 0) return bw / static_cast<float>(w);
  // The smaller ratio keeps the proportions and lets both sides fit: 200 x 50 into 100 x 100 gives
  // 0.5 and 2, so 0.5 is used.
  const float sx = bw / static_cast<float>(w), sy = bh / static_cast<float>(h);
  return sx < sy ? sx : sy;
}

// The flag marks whether u holds a rectangle yet. Joining into a zeroed u without it would stretch
// every result to the page origin.
void ZoomJoin(ZQV_RECT* u, const ZQV_RECT& r, bool* any) {
  if (!*any) {
    *u = r;
    *any = true;
    return;
  }
  if (r.nLeft < u->nLeft) u->nLeft = r.nLeft;
  if (r.nRight > u->nRight) u->nRight = r.nRight;
  if (r.nTop < u->nTop) u->nTop = r.nTop;
  if (r.nBottom > u->nBottom) u->nBottom = r.nBottom;
}

// Takes the copies this call added off the list again, newest first; 0 when one cannot be.
bool ZoomTakeBack(ZQV_CONTEXT* ctx, void* app, int added, int refresh) {
  ZQV_DATA_MM* mm = ctx->m_TPageData.m_pDataMM;
  for (int i = 0; i < added; ++i) {
    // Copies are appended, so the tail is the newest one. This holds only while nothing else is
    // added to the list between placing and taking back.
    ZQV_DATA_NODE* node = mm != nullptr ? QorZQV_DataMM_DataList_GetTailNode(mm->m_pList) : nullptr;
    ZQV_OBJECT* obj = node != nullptr ? QorZQV_DataMM_DataList_GetNodeData(node) : nullptr;
    if (obj == nullptr) return false;
    // The object is drawn away while its node is still on the list; after the delete below it must
    // not be used again.
    if (!qorZQV_DrawObject(ctx, app, obj, 1, ctx->m_TOption.m_bBGROrder, 1, refresh)) return false;
    if (!QorZQV_DataMM_Delete(mm, node)) {
      qorZQV_SetErrorCode(ctx, kErrorMissingObject);
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

// A level outside 0..4 gets the value of level 2. The line space ratio below falls back to level 2
// as well, so the two stay a matching pair.
int QorZQV_Zoom_GetRealBlockNum(int level) {
  static const int kLines[] = {7, 6, 5, 4, 3};
  return level >= 0 && level <= 4 ? kLines[level] : 5;
}

float QorZQV_Zoom_GetRealLineSpaceRatio(int level) {
  static const float kRatios[] = {0.9f, 1.2f, 1.5f, 1.8f, 2.1f};
  return level >= 0 && level <= 4 ? kRatios[level] : 1.5f;
}

int QorZQV_Zoom_GetDestBlockSize(int total, int n, float m, float s) {
  // Solves total = margins + inner * (s * (n - 1) + 1) for the box height, where inner is the
  // height without margins and s * inner is the step from line to line. For total 480, n = 5, m =
  // 0.25 and s = 1.5 the divisor is 0.5 * 7 + 0.5 = 4 and the box is 120 high: four steps of 90
  // plus 120 make 480.
  const float denom = (1.0f - 2.0f * m) * (s * static_cast<float>(n - 1) + 1.0f) + 2.0f * m;
  if (denom == 0.0f || !std::isfinite(denom)) return 0;
  return ZoomTrunc(static_cast<float>(total) / denom);
}

int qorZQV_GetNextZoomInRect(const ZQV_RECT* cur, int gap, int size, int x0, float m, float a,
                             float f, int right, ZQV_RECT* next) {
  if (cur == nullptr || next == nullptr) return 0;
  // Working from a copy lets cur and next be the same rectangle.
  const ZQV_RECT c = *cur;
  const int inner = ZoomInner(c, m);
  const int o = ZoomTrunc(static_cast<float>(inner) * a);
  // The gap counts only in this test and not in the position, and x0 serves as right margin too.
  // With right = 480, gap = 5, o = 10 and x0 = 20, a box ending at 400 is followed at 410, while
  // one ending at 460 reaches 485 and wraps. Only the start of the next box is tested, not its
  // full width.
  if (c.nRight + gap + o <= right && c.nRight + gap + x0 <= right) {
    next->nLeft = Zoom16(c.nRight + o);
    next->nRight = Zoom16(next->nLeft + size);
    next->nTop = c.nTop;
    next->nBottom = c.nBottom;
  } else {
    // The page height is not looked at here, so callers must check the new bottom themselves.
    const int d = ZoomTrunc(static_cast<float>(inner) * f);
    next->nTop = Zoom16(c.nTop + d);
    next->nBottom = Zoom16(c.nBottom + d);
    next->nLeft = Zoom16(x0);
    next->nRight = Zoom16(x0 + size);
  }
  return 1;
}

// Moves the box down a line when the strokes, scaled to its height, would not fit from its left
// edge. With a height of 100, strokes of 50 x 50 become 100 wide; from left 400 on a page 480 wide
// they wrap to x0. If they fit, the box is left alone, and the result is 1 in both cases.
int qorZQV_AdjustCurZoomInRect(const ZQV_RECT* strokes, ZQV_RECT* box, int x0, float m, float a,
                               float f, int right) {
  if (strokes == nullptr || box == nullptr) return 0;
  const int h = box->nBottom - box->nTop;
  const int inner = ZoomInner(*box, m);
  const int o = ZoomTrunc(static_cast<float>(inner) * a);
  const int rw = strokes->nRight - strokes->nLeft, rh = strokes->nBottom - strokes->nTop;
  const float s = ZoomScale(static_cast<float>(h), static_cast<float>(h), rw, rh);
  const int w = ZoomTrunc(s * static_cast<float>(rw));
  if (box->nLeft + w + o > right || box->nLeft + w + x0 > right) {
    const int d = ZoomTrunc(static_cast<float>(inner) * f);
    box->nTop = Zoom16(box->nTop + d);
    box->nBottom = Zoom16(box->nBottom + d);
    box->nLeft = Zoom16(x0);
    box->nRight = Zoom16(x0 + h);
  }
  return 1;
}

int QorZQV_Zoom_MoveBlank(ZQV_CONTEXT* ctx, int, ZQV_RECT* box, ZQV_RECT* next, int x0, float m,
                          float a, float f, float b) {
  if (ctx == nullptr || box == nullptr || next == nullptr) return 0;
  const ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  const int h = box->nBottom - box->nTop;
  // The blank takes a fraction b of the inner height as its width, while the box after it gets the
  // full height h as width again.
  box->nRight = Zoom16(box->nLeft + ZoomTrunc(static_cast<float>(ZoomInner(*box, m)) * b));
  qorZQV_GetNextZoomInRect(box, kZoomGap, h, x0, m, a, f, static_cast<int>(d.m_nWidth), next);
  // A next box that reaches the page bottom is replaced by the blank itself, so the caller keeps a
  // box on the page.
  if (next->nBottom >= static_cast<int>(d.m_nHeight)) *next = *box;
  return 1;
}

int qorZQV_RectFittingOfObjectArray(ZQV_OBJECT** objects, int count, const ZQV_RECT* given,
                                    int fitWidth, int fitHeight, int type, ZQV_RECT* out) {
  if (given == nullptr || out == nullptr) return 0;
  // With no side to fit, the given rectangle is the answer and the objects are not looked at.
  if (fitWidth == 0 && fitHeight == 0) {
    *out = *given;
    return 1;
  }
  ZQV_RECT u{};
  bool any = false;
  for (int i = 0; i < count; ++i) {
    ZQV_OBJECT* o = objects != nullptr ? objects[i] : nullptr;
    if (o == nullptr) return 0;
    if (type != 0 && o->m_eType != type) continue;
    // The stored rectangle may lag behind the points, so it is rebuilt before it is joined. This
    // writes to the caller's objects.
    if (o->m_eType == ZQV_OBJECT_PEN) qorZQV_UpdateStrokeObjectRect(o);
    ZoomJoin(&u, o->m_TRect, &any);
  }
  if (!any) return 0;
  // A side that is not fitted comes from the given rectangle, so blank space around the strokes on
  // that axis is scaled along with them.
  if (fitWidth == 0) u.nLeft = given->nLeft, u.nRight = given->nRight;
  if (fitHeight == 0) u.nTop = given->nTop, u.nBottom = given->nBottom;
  *out = u;
  return 1;
}

int QorZQV_Zoom_AddObjectArray(ZQV_CONTEXT* ctx, void* app, ZQV_RECT* box, ZQV_RECT* next,
                               ZQV_OBJECT** objects, int count, const ZQV_RECT* given, int fitWidth,
                               int fitHeight, int flow, int x0, float m, float a, float f,
                               int hAlign, int vAlign, int refresh) {
  if (ctx == nullptr || box == nullptr || next == nullptr || given == nullptr) return 0;
  const ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  const int W = static_cast<int>(d.m_nWidth), H = static_cast<int>(d.m_nHeight);
  if (count <= 0) {
    // Nothing to place: the box stays as it is; with flow the next box follows it.
    if (flow) {
      qorZQV_GetNextZoomInRect(box, kZoomGap, box->nBottom - box->nTop, x0, m, a, f, W, next);
      if (box->nBottom >= H) *next = *box;
    }
    return qorZQV_UpdateAvailableCodingSize(ctx);
  }
  ZQV_RECT r{};
  if (!qorZQV_RectFittingOfObjectArray(objects, count, given, fitWidth, fitHeight, ZQV_OBJECT_PEN,
                                       &r)) {
    qorZQV_SetErrorCode(ctx, kErrorZoom);
    return 0;
  }
  // A working copy, so that every failure below leaves *box as the caller passed it.
  ZQV_RECT z = *box;
  if (flow) {
    qorZQV_AdjustCurZoomInRect(&r, &z, x0, m, a, f, W);
    if (z.nBottom >= H) {
      qorZQV_SetErrorCode(ctx, kErrorPageFull);
      *next = *box;
      return 0;
    }
  }
  // Clipping comes before scaling, so the strokes are fitted to the part of the box that lies on
  // the page.
  if (z.nLeft < 0) z.nLeft = 0;
  if (z.nTop < 0) z.nTop = 0;
  if (z.nRight > W) z.nRight = Zoom16(W);
  if (z.nBottom > H) z.nBottom = Zoom16(H);
  const int zw = z.nRight - z.nLeft, zh = z.nBottom - z.nTop;
  const int rw = r.nRight - r.nLeft, rh = r.nBottom - r.nTop;
  const float s = ZoomScale(static_cast<float>(zw), static_cast<float>(zh), rw, rh);
  // The scaled size is taken in whole pixels, so a scale that is not exact in binary (0.6)
  // leaves the free space that the pixel sizes leave.
  const int ex = std::abs(zw - ZoomTrunc(s * static_cast<float>(rw)));
  const int ey = std::abs(zh - ZoomTrunc(s * static_cast<float>(rh)));
  // Alignment 0 puts the strokes at the start, 1 in the middle and any other value at the end. A
  // 50 x 100 picture in a 100 x 100 box has scale 1 and 50 spare pixels, so centring shifts it by
  // 25.
  const int ox = z.nLeft + (hAlign == 1 ? ex / 2 : hAlign != 0 ? ex : 0);
  const int oy = z.nTop + (vAlign == 1 ? ey / 2 : vAlign != 0 ? ey : 0);

  const int bgr = ctx->m_TOption.m_bBGROrder;
  ZQV_RECT u{};
  bool any = false;
  int added = 0;
  for (int i = 0; i < count; ++i) {
    const ZQV_OBJECT* src = objects[i];
    if (src->m_eType != ZQV_OBJECT_PEN) continue;
    ZQV_OBJECT* copy = qorZQV_AllocCopyObject(src);
    if (copy == nullptr) {
      qorZQV_SetErrorCode(ctx, kErrorZoom);
      return 0;
    }
    for (int k = 0; k < copy->m_TPoint.m_nPointNum; ++k) {
      // Moves the point to the origin of the fitted rectangle, scales it and adds the offset: with
      // left 10, scale 0.5 and offset 100, x = 30 becomes 110. The clamp below keeps it at the
      // last pixel, as W and H are already outside.
      int px = ZoomTrunc(s * static_cast<float>(copy->m_TPoint.m_pX[k] - r.nLeft) +
                         static_cast<float>(ox));
      int py = ZoomTrunc(s * static_cast<float>(copy->m_TPoint.m_pY[k] - r.nTop) +
                         static_cast<float>(oy));
      if (px >= W) px = W - 1;
      if (py >= H) py = H - 1;
      copy->m_TPoint.m_pX[k] = Zoom16(px);
      copy->m_TPoint.m_pY[k] = Zoom16(py);
    }
    if (!qorZQV_ResizedPointSimplification(&ctx->m_TPageData.m_TCoding.m_TSimplification,
                                           &ctx->m_TPageCfg, kZoomTolerance, kZoomSimplifyBuffer,
                                           copy)) {
      // The copy is not on the list yet, so it has to be freed here.
      QorZQV_ObjectData_Free(copy);
      qorZQV_SetErrorCode(ctx, kErrorZoom);
      return 0;
    }
    // The points have moved and may have been thinned out, so the rectangle taken over from the
    // source no longer applies.
    qorZQV_UpdateStrokeObjectRect(copy);
    ZoomJoin(&u, copy->m_TRect, &any);
    // The map ID and page came along from the source, which may belong to another page or message,
    // and must not be kept.
    copy->m_nDrawingMapID = 0;
    copy->m_cPage = ctx->m_TPageData.m_TPages.m_cCurrentPage;
    // The budget is checked first; when it refuses, the short circuit keeps the copy off the list.
    bool placed = qorZQV_CheckUpdateCodingBitSize(ctx, copy, nullptr) &&
                  QorZQV_DataMM_Add(ctx->m_TPageData.m_pDataMM, copy);
    if (placed) {
      // Counted before drawing, so a copy whose drawing fails is taken back along with the others.
      ++added;
      placed = qorZQV_DrawObject(ctx, app, copy, 0, bgr, 0, refresh) != 0;
    } else {
      qorZQV_SetErrorCode(ctx, kErrorBudget);
      qorZQV_DataFullRollBack(ctx, app, copy, 1);
    }
    if (!placed) {
      if (ZoomTakeBack(ctx, app, added, refresh)) qorZQV_UpdateAvailableCodingSize(ctx);
      return 0;
    }
  }
  if (!flow) {
    if (any) *box = u;
  } else {
    // With flow the box shrinks sideways to the strokes but keeps the top and bottom of its line.
    // Otherwise the next box would inherit the height of the handwriting.
    box->nLeft = any ? u.nLeft : z.nLeft;
    box->nRight = Zoom16(any ? (u.nRight > W ? W : u.nRight) : z.nRight);
    box->nTop = z.nTop;
    box->nBottom = Zoom16(z.nBottom > H ? H : z.nBottom);
    qorZQV_GetNextZoomInRect(box, kZoomGap, box->nBottom - box->nTop, x0, m, a, f, W, next);
    if (z.nBottom == H) *next = *box;
  }
  ctx->m_bModified = 1;
  return qorZQV_UpdateAvailableCodingSize(ctx);
}

int QorZQV_Zoom_AddPageObject(ZQV_CONTEXT* ctx, void* app, ZQV_RECT* box, ZQV_RECT* next,
                              ZQV_CONTEXT* source, int, int, const ZQV_RECT* given, int fitWidth,
                              int fitHeight, int flow, int x0, float m, float a, float f,
                              int hAlign, int vAlign, int refresh) {
  if (ctx == nullptr || source == nullptr) return 0;
  // The pens are gathered before anything is added, so the walk cannot meet its own copies when
  // source and ctx are the same. The vector only borrows the objects.
  std::vector<ZQV_OBJECT*> pens;
  ZQV_DATA_LIST* list = qorZQV_PageList(source);
  for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr; n != nullptr;
       n = QorZQV_DataMM_DataList_GetNextNode(list, n)) {
    ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
    if (o != nullptr && o->m_eType == ZQV_OBJECT_PEN) pens.push_back(o);
  }
  if (pens.empty()) return 0;
  return QorZQV_Zoom_AddObjectArray(ctx, app, box, next, pens.data(), static_cast<int>(pens.size()),
                                    given, fitWidth, fitHeight, flow, x0, m, a, f, hAlign, vAlign,
                                    refresh);
}

// Drops points whose distance |dx| + |dy| from the point before them is within the threshold. The
// distance is taken to the original neighbour and not to the last kept point: with threshold 2, x
// = 0, 2, 4, 6 on one row leaves only 0. The first point always stays, and threshold 0 removes
// exact repeats only.
int qorZQV_RemoveRedundantPoint(int16_t* xs, int16_t* ys, int* count, int threshold) {
  if (xs == nullptr || ys == nullptr || count == nullptr) return 0;
  const int n = *count;
  if (n <= 0) return 1;
  std::vector<int16_t> kx{xs[0]}, ky{ys[0]};
  for (int i = 1; i < n; ++i)
    if (std::abs(xs[i] - xs[i - 1]) + std::abs(ys[i] - ys[i - 1]) > threshold) {
      kx.push_back(xs[i]);
      ky.push_back(ys[i]);
    }
  // Slots behind the kept points are zeroed, so no old coordinates remain past the new count.
  for (int i = 0; i < n; ++i) {
    const bool kept = static_cast<size_t>(i) < kx.size();
    xs[i] = kept ? kx[static_cast<size_t>(i)] : 0;
    ys[i] = kept ? ky[static_cast<size_t>(i)] : 0;
  }
  *count = static_cast<int>(kx.size());
  return 1;
}

}  // extern "C"
