// Animation player: the step table of a playback, one step per call, skipping to a page's end,
// and the drawing of one step of an object (stroke points and appearance effects).
#include <algorithm>
#include <cstring>
#include <vector>

#include "qor_pf.h"
#include "zqv_animation.h"
#include "zqv_data_mm.h"
#include "zqv_errors.h"
#include "zqv_message.h"
#include "zqv_object_draw.h"
#include "zqv_pen.h"

namespace {

using namespace zqv_error;

constexpr int kAniGapWithTurn = 16;

ZQV_ANI_STEP* AniTable(ZQV_CONTEXT* ctx) {
  return static_cast<ZQV_ANI_STEP*>(ctx->m_pAniStepTable);
}
ZQV_OBJECT** AniOrdered(ZQV_CONTEXT* ctx) {
  return static_cast<ZQV_OBJECT**>(ctx->m_pAniOrderedObjects);
}
int32_t* AniPageLast(ZQV_CONTEXT* ctx) { return static_cast<int32_t*>(ctx->m_pAniPageLastStep); }

// Objects in the ordered array, which ends with a null entry.
int AniOrderedCount(ZQV_CONTEXT* ctx) {
  ZQV_OBJECT** ordered = AniOrdered(ctx);
  int n = 0;
  while (ordered != nullptr && ordered[n] != nullptr) ++n;
  return n;
}

void AniStop(ZQV_CONTEXT* ctx, uint32_t code) {
  qorZQV_FreeAnimationTables(ctx);
  ctx->m_nAniStepNum = 0;
  qorZQV_SetErrorCode(ctx, code);
}

int AniSize(const ZQV_OBJECT* o) { return o->m_cSize < 0 ? 0 : o->m_cSize > 5 ? 5 : o->m_cSize; }

// Frame geometry of an object: its rectangle (a diagram's drawn place) and the bytes of a pixel
// (a diagram of a 16-bit drawing keeps RGB565 words).
struct AniGeometry {
  int w, h, px;
};
AniGeometry AniGeometryOf(ZQV_CONTEXT* ctx, const ZQV_OBJECT* o) {
  const bool diagram = o->m_eType == ZQV_OBJECT_DIAGRAM;
  const ZQV_RECT& r = diagram ? o->m_TAniRect : o->m_TRect;
  const int w = r.nRight - r.nLeft, h = r.nBottom - r.nTop;
  const int px = diagram && ctx->m_TPageData.m_TDrawing.m_nBitsPerPixel == 16 ? 2 : 3;
  return {w > 0 ? w : 0, h > 0 ? h : 0, px};
}

void AniPutKey(uint8_t* p, int px) {
  if (px == 3) {
    p[0] = kZqvKeyR, p[1] = kZqvKeyG, p[2] = kZqvKeyB;
  } else {
    p[0] = static_cast<uint8_t>(kZqvKey565), p[1] = static_cast<uint8_t>(kZqvKey565 >> 8);
  }
}

// Grows the recorded change of a frame by the pixels [x0, x1) of row y.
void AniChanged(ZQV_ANI_CHANGE* c, int y, int x0, int x1) {
  if (c->m_nRight <= c->m_nLeft) {
    *c = ZQV_ANI_CHANGE{c->m_pObject, x0, y, x1, y + 1, nullptr, 0, 0, 0, {}};
    return;
  }
  c->m_nLeft = std::min(c->m_nLeft, x0);
  c->m_nRight = std::max(c->m_nRight, x1);
  c->m_nTop = std::min(c->m_nTop, y);
  c->m_nBottom = std::max(c->m_nBottom, y + 1);
}

struct AniFrame {
  uint8_t* frame;
  const uint8_t* src;
  int w, h, px;
  ZQV_ANI_CHANGE* change;  // what the source copies change, or null
  void Key(int x, int y) const { AniPutKey(frame + (static_cast<size_t>(y) * w + x) * px, px); }
  void FillKey() const {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Key(x, y);
  }
  // Source pixels of row y, columns [x0, x1) clipped to the frame.
  void Copy(int y, int x0, int x1) const {
    if (y < 0 || y >= h) return;
    x0 = x0 < 0 ? 0 : x0;
    x1 = x1 > w ? w : x1;
    if (x1 <= x0 || src == nullptr) return;
    const size_t at = (static_cast<size_t>(y) * w + x0) * px;
    if (change != nullptr) {
      // Only the pixels that differ change the frame (a sweep copies what it uncovered before).
      const size_t n = static_cast<size_t>(x1 - x0) * px;
      size_t a = 0, b = n;
      while (a < n && frame[at + a] == src[at + a]) ++a;
      while (b > a && frame[at + b - 1] == src[at + b - 1]) --b;
      if (a < b)
        AniChanged(change, y, x0 + static_cast<int>(a / px),
                   x0 + static_cast<int>((b - 1) / px) + 1);
    }
    std::memcpy(frame + at, src + at, static_cast<size_t>(x1 - x0) * px);
  }
  void CopyPixel(size_t i) const {
    if (src != nullptr) std::memcpy(frame + i * px, src + i * px, px);
  }
};

void AniClock(const AniFrame& f, int step, int s) {
  const int a = step * 360 / s;
  const int32_t t = QorTan[a % 360];
  const int cx = f.w / 2, cy = f.h / 2;
  auto bound = [&](int y) {
    return static_cast<int>((static_cast<int64_t>(cx) * 128 + int64_t{t} * (y - f.h / 2)) >> 7);
  };
  if (step == 1) {
    f.FillKey();
    for (int y = 0; y < cy; ++y) {
      const int b = bound(y);
      f.Copy(y, b < 0 ? 0 : b, cx);
    }
    return;
  }
  for (int y = 0; y < f.h; ++y) {
    const int b = bound(y);
    const bool upper = y < cy;
    if (a < 90) {
      if (upper) f.Copy(y, b < 0 ? 0 : b, cx);
    } else if (a < 270) {
      if (upper)
        f.Copy(y, 0, cx);
      else
        f.Copy(y, 0, b < f.w ? b : f.w);
    } else if (a < 360) {
      if (upper) {
        if (b <= f.w) f.Copy(y, b, f.w);
      } else {
        f.Copy(y, cx, f.w);
      }
    } else if (upper) {
      f.Copy(y, cx, f.w);
    }
  }
}

int64_t AniCount(int64_t n, int step, int s) { return n * step / s; }

void AniDissolve(ZQV_OBJECT* o, const AniFrame& f, int step, int prev, int s) {
  auto* order = static_cast<uint32_t*>(o->m_pAniOrderTable);
  const int64_t n = static_cast<int64_t>(f.w) * f.h;
  int64_t remaining, reveal;
  if (step == 1) {
    f.FillKey();
    for (int64_t k = 0; k < n; ++k) order[k] = static_cast<uint32_t>(k);
    QorPF_SRand();
    remaining = n;
    reveal = AniCount(n, 1, s);
  } else {
    const int64_t before = AniCount(n, prev, s);
    remaining = n - before;
    reveal = AniCount(n, step, s) - before;
    if (reveal > remaining) reveal = remaining;
  }
  const int64_t before = remaining;
  for (; reveal >= 1 && remaining > 0; --reveal) {
    const uint64_t r = static_cast<uint64_t>(static_cast<unsigned long>(QorPF_Rand())) %
                       static_cast<uint64_t>(remaining);
    f.CopyPixel(order[r]);
    // The revealed pixel moves behind the ones still hidden, where this step's reveals gather.
    std::swap(order[r], order[remaining - 1]);
    --remaining;
  }
  if (f.change != nullptr && f.src != nullptr && remaining < before) {
    f.change->m_pPixels = order + remaining;
    f.change->m_nPixels = static_cast<uint32_t>(before - remaining);
    f.change->m_nLeft = 0, f.change->m_nRight = 1;  // not empty
  }
}

// The objects before the current one in playing order, visited after each object step. Most
// of them have nothing left to do after their first visit: their state stays 2 and nothing else
// changes it during playback. Only two kinds are visited again: objects with a lifetime, once
// it runs out (a heap ordered by the step at which it does), and looping objects of the current
// page. Every step therefore visits what has work at that step, in playing order, as a walk over
// every earlier object would, at a cost that does not grow with the objects already played.
struct AniDue {
  int64_t step;  // first step index at which the lifetime has run out
  int32_t index;
};
struct AniWalk {
  int32_t count;   // objects in the ordered array
  int32_t passed;  // objects before the current one visited so far
  int32_t loops;   // looping objects kept, in playing order
  int32_t dues;    // objects with a lifetime still running, a heap by step
  // then int32_t loop[count], AniDue due[count], int32_t visit[count]
};
constexpr size_t kAniWalkLoops = sizeof(AniWalk);
constexpr size_t AniWalkDues(int32_t n) {
  return (kAniWalkLoops + sizeof(int32_t) * n + alignof(AniDue) - 1) / alignof(AniDue) *
         alignof(AniDue);
}
constexpr size_t AniWalkVisits(int32_t n) { return AniWalkDues(n) + sizeof(AniDue) * n; }
constexpr size_t AniWalkSize(int32_t n) { return AniWalkVisits(n) + sizeof(int32_t) * n; }

uint64_t g_aniVisits = 0;

AniWalk* AniWalkOf(ZQV_CONTEXT* ctx) { return static_cast<AniWalk*>(ctx->m_pAniWalk); }
int32_t* AniLoops(AniWalk* w) { return reinterpret_cast<int32_t*>(w + 1); }
AniDue* AniDues(AniWalk* w) {
  return reinterpret_cast<AniDue*>(reinterpret_cast<uint8_t*>(w) + AniWalkDues(w->count));
}
int32_t* AniVisits(AniWalk* w) {
  return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(w) + AniWalkVisits(w->count));
}
bool AniDueLater(const AniDue& a, const AniDue& b) {
  return a.step != b.step ? a.step > b.step : a.index > b.index;
}

bool AniRepeats(const ZQV_OBJECT* o) {
  return o->m_eType != ZQV_OBJECT_PEN && o->m_cAniRepeat == 1;
}
int64_t AniDueStep(const ZQV_OBJECT* o) {
  return int64_t{o->m_nAniStartIndex} + o->m_nAniLifeTime - 1;
}

// One visit of an earlier object; false when it failed to draw.
bool AniVisit(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* o, const ZQV_OBJECT* cur) {
  ++g_aniVisits;
  if (o->m_nAniLifeTime != 0 && ctx->m_nAniStepIndex >= AniDueStep(o)) {
    if (o->m_nAniState == -1) return true;
    o->m_nAniState = -1;
    return qorZQV_DrawObjectOnAnimation(ctx, app, o) != 0;
  }
  o->m_nAniState = 2;
  if (AniRepeats(o) && o->m_cPage == cur->m_cPage)
    return qorZQV_DrawObjectOnAnimation(ctx, app, o) != 0;
  return true;
}

// Whether an earlier object will have work at a later step: a lifetime still running, or a loop
// on a page still to come or current (the current object's page never goes back).
bool AniKeepsLifetime(const ZQV_CONTEXT* ctx, const ZQV_OBJECT* o) {
  return o->m_nAniLifeTime != 0 && ctx->m_nAniStepIndex < AniDueStep(o);
}
bool AniKeepsLoop(const ZQV_CONTEXT* ctx, const ZQV_OBJECT* o, const ZQV_OBJECT* cur) {
  return AniRepeats(o) && o->m_cPage >= cur->m_cPage &&
         (o->m_nAniLifeTime == 0 || ctx->m_nAniStepIndex < AniDueStep(o));
}

bool AniVisitEarlier(ZQV_CONTEXT* ctx, void* app, const ZQV_OBJECT* cur) {
  AniWalk* w = AniWalkOf(ctx);
  ZQV_OBJECT** ordered = AniOrdered(ctx);
  if (w == nullptr || ordered == nullptr) return true;
  int32_t* loop = AniLoops(w);
  AniDue* due = AniDues(w);
  int32_t* visit = AniVisits(w);
  int32_t kept = 0;
  // What has work at this step: lifetimes that ran out and loops of the current page, merged in
  // playing order (an object in both is visited once). The ran-out entries leave the heap and
  // wait, sorted by index, at the end of its storage, which the live entries never reach.
  int32_t ranOut = 0;
  while (w->dues > 0 && due[0].step <= ctx->m_nAniStepIndex) {
    std::pop_heap(due, due + w->dues, AniDueLater);
    --w->dues;
    ++ranOut;
    due[w->count - ranOut] = due[w->dues];
  }
  AniDue* out = due + (w->count - ranOut);
  std::sort(out, due + w->count,
            [](const AniDue& x, const AniDue& y) { return x.index < y.index; });
  int32_t visits = 0, l = 0, r = 0;
  while (l < w->loops || r < ranOut) {
    if (r == ranOut || (l < w->loops && loop[l] < out[r].index)) {
      if (ordered[loop[l]]->m_cPage == cur->m_cPage) visit[visits++] = loop[l];
      ++l;
    } else {
      if (l < w->loops && loop[l] == out[r].index) ++l;
      visit[visits++] = out[r++].index;
    }
  }
  for (int32_t k = 0; k < visits; ++k)
    if (!AniVisit(ctx, app, ordered[visit[k]], cur)) return false;
  for (int32_t k = 0; k < w->loops; ++k)
    if (AniKeepsLoop(ctx, ordered[loop[k]], cur)) loop[kept++] = loop[k];
  w->loops = kept;
  // Objects that have just come before the current one: their first visit.
  for (; w->passed < w->count && ordered[w->passed] != cur; ++w->passed) {
    ZQV_OBJECT* o = ordered[w->passed];
    if (!AniVisit(ctx, app, o, cur)) return false;
    if (AniKeepsLoop(ctx, o, cur)) loop[w->loops++] = w->passed;
    if (AniKeepsLifetime(ctx, o)) {
      due[w->dues++] = AniDue{AniDueStep(o), w->passed};
      std::push_heap(due, due + w->dues, AniDueLater);
    }
  }
  return true;
}

}  // namespace

extern "C" {

int qorZQV_GetObjectAnimationImage(ZQV_CONTEXT* ctx, void*, ZQV_OBJECT* obj, int step) {
  if (ctx == nullptr || obj == nullptr) return 0;
  const AniGeometry g = AniGeometryOf(ctx, obj);
  const size_t n = static_cast<size_t>(g.w) * static_cast<size_t>(g.h);
  const int prev = obj->m_nAniLastStep;
  obj->m_nAniLastStep = step;
  const bool dissolve = obj->m_cAniEffect == 4;
  if ((step == 1 && obj->m_nAniStartIndex == ctx->m_nAniStepIndex - 1) ||
      obj->m_pAniFrame == nullptr || (dissolve && obj->m_pAniOrderTable == nullptr)) {
    QorPF_MemFreeRelease(obj->m_pAniFrame);
    QorPF_MemFreeRelease(obj->m_pAniOrderTable);
    obj->m_pAniOrderTable = nullptr;
    obj->m_pAniFrame = QorPF_MemAllocRelease(n > 0 ? n * g.px : 1);
    if (obj->m_pAniFrame == nullptr) return 0;
    if (dissolve) {
      obj->m_pAniOrderTable =
          QorPF_MemAllocRelease(n > 0 ? n * sizeof(uint32_t) : sizeof(uint32_t));
      if (obj->m_pAniOrderTable == nullptr) return 0;
    }
    if (step != 1) step = 1;  // a frame made anew starts from nothing
  }
  // The change is recorded for the drawing that follows (qorZQV_DrawObjectOnAnimation).
  ZQV_ANI_CHANGE* change = &ctx->m_TPageData.m_TDrawing.m_TAniChange;
  *change = ZQV_ANI_CHANGE{obj, 0, 0, 0, 0, nullptr, 0, 0, 0, {}};
  const AniFrame f{
      static_cast<uint8_t*>(obj->m_pAniFrame), obj->m_TImage.m_pImage, g.w, g.h, g.px, change};
  const int s = obj->m_nAniStepCount - 1;
  if (s < 1) {
    // An effect of fewer than two steps shows the whole picture at once.
    for (int y = 0; y < g.h; ++y) f.Copy(y, 0, g.w);
    if (f.src == nullptr) f.FillKey();
    return 1;
  }
  const bool moveRect = obj->m_eType != ZQV_OBJECT_DIAGRAM;
  switch (obj->m_cAniEffect) {
    case 1:
    case 2: {
      const bool rows = obj->m_cAniEffect == 1;
      const int len = rows ? g.h : g.w;
      auto cut = [&](int k) {
        const int64_t c = static_cast<int64_t>(len) * k / s;
        return static_cast<int>(c < 0 ? 0 : c > len ? len : c);
      };
      const int to = cut(step), from = step == 1 ? 0 : cut(prev);
      if (step == 1) f.FillKey();
      if (rows) {
        for (int y = from; y < to; ++y) f.Copy(y, 0, g.w);
        if (moveRect) obj->m_TAniRect.nBottom = static_cast<int16_t>(obj->m_TAniRect.nTop + to);
      } else {
        for (int y = 0; y < g.h; ++y) f.Copy(y, from, to);
        if (moveRect) obj->m_TAniRect.nRight = static_cast<int16_t>(obj->m_TAniRect.nLeft + to);
      }
      break;
    }
    case 3:
      AniClock(f, step, s);
      break;
    case 4:
      AniDissolve(obj, f, step, prev, s);
      break;
    default:
      if (step == 1) f.FillKey();
      if (step == obj->m_nAniStepCount / 2)
        for (int y = 0; y < g.h; ++y) f.Copy(y, 0, g.w);
      break;
  }
  return 1;
}

int qorZQV_DrawStrokeOnAnimation(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj) {
  if (ctx == nullptr || obj == nullptr) return 0;
  const int i = ctx->m_nAniSubStep, n = obj->m_TPoint.m_nPointNum;
  if (i >= n) return 1;
  ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  const bool shiny = obj->m_cStyle == ZQV_PEN_SHINY;
  if (i <= 0) {
    if (!qorZQV_ObjectStartSetting(ctx, obj)) return 0;
    if (shiny) {
      if (!qorZQV_Draw_MakeReferDrawingBuffer(&d) || d.m_pSpare == nullptr) {
        qorZQV_SetErrorCode(ctx, kErrorReference);
        return 0;
      }
      std::memcpy(d.m_pSpare, d.m_pReference, d.m_nBufferSize);
    }
    return 1;
  }
  // A highlighter blends with the drawing as it was when its stroke began.
  if (shiny && d.m_pSpare != nullptr && d.m_pReference != nullptr)
    std::memcpy(d.m_pReference, d.m_pSpare, d.m_nBufferSize);
  ZQV_RECT seg{-1, -1, -1, -1};
  if (!qorZQV_DrawStrokePoint(ctx, app, obj->m_TPoint.m_pX, obj->m_TPoint.m_pY, n, i, obj,
                              ctx->m_TPageCfg.m_pThickness[AniSize(obj)], 0,
                              ctx->m_TOption.m_bBGROrder, &seg)) {
    qorZQV_SetErrorCode(ctx, kErrorDrawing);
    return 0;
  }
  if (seg.nLeft != -1) {
    const ZQV_RECT r{seg.nLeft, static_cast<int16_t>(seg.nRight + 1), seg.nTop,
                     static_cast<int16_t>(seg.nBottom + 1)};
    QorZQV_UpdateUIDrawing(ctx, app, &r, 1);
  }
  return 1;
}

int qorZQV_DrawObjectOnAnimation(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj) {
  if (ctx == nullptr || obj == nullptr) return 0;
  const int bgr = ctx->m_TOption.m_bBGROrder;
  const int count = obj->m_nAniStepCount;
  if (obj->m_nAniState == 0) {
    if (!qorZQV_ObjectStartSetting(ctx, obj)) return 0;
    if (!qorZQV_DrawObject(ctx, app, obj, 0, bgr, 0, 0)) {
      qorZQV_SetErrorCode(ctx, kErrorDrawing);
      return 0;
    }
    obj->m_nAniStartIndex = ctx->m_nAniStepIndex;
    obj->m_nAniState = 1;
    // An effect of fewer than two steps has no later step: its whole picture shows at once.
    if (count >= 2) return 1;
  }
  int step = 0;
  if (obj->m_nAniState >= 1) {
    const int elapsed = ctx->m_nAniStepIndex - obj->m_nAniStartIndex;
    step = count < 2 ? 1 : elapsed >= count ? elapsed % count : elapsed;
    if (!qorZQV_GetObjectAnimationImage(ctx, app, obj, step)) return 0;
    if (step != 0) {
      // While the drawing under the object has lost none of what its frame wrote before, only
      // what this step changed is written; otherwise (something erased there, a highlighter to
      // blend again, a new map) the whole frame is, as it wins back its pixels.
      ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
      ZQV_ANI_CHANGE& change = d.m_TAniChange;
      const ZQV_RECT& place = obj->m_eType == ZQV_OBJECT_DIAGRAM ? obj->m_TAniRect : obj->m_TRect;
      change.m_bArmed = change.m_pObject == obj &&
                        qorZQV_DrawMap_KeptSince(d.m_pDrawMap, &place, obj->m_nAniDrawnStamp);
      change.m_bUsed = 0;
      const int ok = qorZQV_DrawObject(ctx, app, obj, 0, bgr, 2, 1);
      change = ZQV_ANI_CHANGE{};
      obj->m_nAniDrawnStamp = qorZQV_DrawMap_Stamp();
      if (!ok) {
        qorZQV_SetErrorCode(ctx, kErrorDrawing);
        return 0;
      }
      return 1;
    }
  }
  if (!qorZQV_DrawObject(ctx, app, obj, 1, bgr, 1, 1)) {
    qorZQV_SetErrorCode(ctx, kErrorDrawing);
    return 0;
  }
  return 1;
}

int QorZQV_AnimationStart(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  qorZQV_ClearErrorCode(ctx);
  ctx->m_nAniStepIndex = 0;
  ctx->m_nAniSubStep = 0;
  ctx->m_nAniStepNum = 0;
  qorZQV_FreeAnimationTables(ctx);

  const int last = QorZQV_GetLastFrame(ctx) < 0 ? 0 : QorZQV_GetLastFrame(ctx);
  std::vector<ZQV_OBJECT*> objs;
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  for (ZQV_DATA_NODE* node = list ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr;
       node != nullptr; node = QorZQV_DataMM_DataList_GetNextNode(list, node)) {
    ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(node);
    if (o == nullptr) continue;
    o->m_nAniStartIndex = 0;
    o->m_nAniLastStep = 0;
    o->m_nAniStepCount = 0;
    o->m_nAniLifeTime = 0;
    o->m_nAniDrawnStamp = 0;
    QorPF_MemFreeRelease(o->m_pAniOrderTable);
    QorPF_MemFreeRelease(o->m_pAniFrame);
    o->m_pAniOrderTable = o->m_pAniFrame = nullptr;
    // An object on a page past the last one (damaged data) takes no part in the playback.
    o->m_nAniState = o->m_cPage <= last ? 0 : -1;
    objs.push_back(o);
  }
  const int n = static_cast<int>(objs.size());
  if (ctx->m_THeader.m_cAnimationMode == 1 && n > 0) {
    QorPF_SRand();
    for (int i = 0; i < n; ++i) {
      long r = QorPF_Rand();
      r = (r < 0 ? -r : r) % n;
      if (r != i) std::swap(objs[i], objs[static_cast<size_t>(r)]);
    }
  }
  std::vector<ZQV_OBJECT*> ordered;
  for (int p = 0; p <= last; ++p)
    for (ZQV_OBJECT* o : objs)
      if (o->m_cPage == p) ordered.push_back(o);
  const int m = static_cast<int>(ordered.size());
  const int gap = ctx->m_THeader.m_cTurnPageOption != 0 ? kAniGapWithTurn : 1;
  int64_t total = int64_t{last} * gap;
  for (int i = 0; i < m; ++i) {
    ZQV_OBJECT* o = ordered[static_cast<size_t>(i)];
    int c;
    if (o->m_eType == ZQV_OBJECT_PEN) {
      c = o->m_TPoint.m_nPointNum;
      const bool lastOfPage =
          i + 1 == m || ordered[static_cast<size_t>(i) + 1]->m_cPage != o->m_cPage;
      if (lastOfPage) c = c < kZqvAniObjectSteps ? kZqvAniObjectSteps : (c + 19) / 20 * 20;
    } else {
      const int d = o->m_nAniDuration;
      c = o->m_cAniDurationInSteps != 0 && d >= 1
              ? (d > kZqvAniObjectSteps ? kZqvAniObjectSteps : d)
              : kZqvAniObjectSteps;
    }
    o->m_nAniStepCount = c;
    total += c;
  }
  for (int i = 0; i < m; ++i) {
    ZQV_OBJECT* o = ordered[static_cast<size_t>(i)];
    if (o->m_eType == ZQV_OBJECT_PEN) continue;
    const int d = o->m_nAniDuration;
    if (o->m_cAniDurationInSteps == 0 && d > 0) {
      int64_t life = 0;
      if (i + d <= m)
        for (int k = i; k < i + d; ++k) life += ordered[static_cast<size_t>(k)]->m_nAniStepCount;
      o->m_nAniLifeTime = static_cast<uint16_t>(life > 0xFFFF ? 0xFFFF : life);
    } else {
      o->m_nAniLifeTime = static_cast<uint16_t>(d);
    }
  }
  ctx->m_nAniStepNum = static_cast<int32_t>(total);

  auto* orderedArray = static_cast<ZQV_OBJECT**>(
      QorPF_MemAllocRelease(sizeof(ZQV_OBJECT*) * (static_cast<size_t>(m) + 1)));
  auto* pageLast = static_cast<int32_t*>(QorPF_MemAllocRelease(sizeof(int32_t) * kZqvPageCapacity));
  auto* walk = static_cast<AniWalk*>(QorPF_MemAllocRelease(AniWalkSize(m)));
  ctx->m_pAniOrderedObjects = orderedArray;
  ctx->m_pAniPageLastStep = pageLast;
  ctx->m_pAniWalk = walk;
  if (orderedArray == nullptr || pageLast == nullptr || walk == nullptr) {
    AniStop(ctx, kErrorMemory);
    return 0;
  }
  if (m > 0) std::memcpy(orderedArray, ordered.data(), sizeof(ZQV_OBJECT*) * m);
  orderedArray[m] = nullptr;
  *walk = AniWalk{m, 0, 0, 0};
  for (int p = 0; p < kZqvPageCapacity; ++p) pageLast[p] = 0;
  if (ctx->m_bAniStepTable != 0) {
    auto* table = static_cast<ZQV_ANI_STEP*>(
        QorPF_MemAllocRelease(sizeof(ZQV_ANI_STEP) * static_cast<size_t>(total > 0 ? total : 1)));
    ctx->m_pAniStepTable = table;
    if (table == nullptr) {
      AniStop(ctx, kErrorMemory);
      return 0;
    }
    int64_t at = 0;
    size_t k = 0;
    for (int p = 0; p <= last; ++p) {
      for (; k < ordered.size() && ordered[k]->m_cPage == p; ++k)
        for (int s = 0; s < ordered[k]->m_nAniStepCount; ++s)
          table[at++] = ZQV_ANI_STEP{1, ordered[k], static_cast<uint16_t>(s)};
      if (p < kZqvPageCapacity) pageLast[p] = static_cast<int32_t>(at - 1);
      if (p != last)
        for (int s = 0; s < gap; ++s)
          table[at++] = ZQV_ANI_STEP{0, nullptr, static_cast<uint16_t>(s)};
    }
    ctx->m_pAniCurrentStep = total > 0 ? table : nullptr;
  }
  QorZQV_SetCurrentFrame(ctx, 0);
  if (!qorZQV_ClearForeground(ctx, app, 1)) {
    AniStop(ctx, 0);
    return 0;
  }
  return 1;
}

int QorZQV_AnimationNext(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  if (ctx->m_THeader.m_cAppVersion != 0) {
    qorZQV_ForceErrorCode(ctx, kErrorAppVersion);
    return 0;
  }
  auto* step = static_cast<ZQV_ANI_STEP*>(ctx->m_pAniCurrentStep);
  if (step == nullptr || AniTable(ctx) == nullptr) {
    qorZQV_ForceErrorCode(ctx, kErrorAnimationEnd);
    return 0;
  }
  ctx->m_nAniSubStep = step->m_nSubStep;
  if (step->m_nKind == 1 && step->m_pObject != nullptr) {
    ZQV_OBJECT* cur = step->m_pObject;
    int ok;
    if (cur->m_eType == ZQV_OBJECT_PEN) {
      cur->m_nAniState = 1;
      ok = qorZQV_DrawStrokeOnAnimation(ctx, app, cur);
    } else {
      ok = qorZQV_DrawObjectOnAnimation(ctx, app, cur);
    }
    ok = ok && AniVisitEarlier(ctx, app, cur);
    if (!ok) {
      AniStop(ctx, kErrorDrawing);
      return 0;
    }
  } else if (step->m_nKind == 0 && QorZQV_IsNextFrame(ctx, app)) {
    if (!QorZQV_DrawNextPageOnPreviewAnimation(ctx, app)) {
      AniStop(ctx, kErrorTurnPreview);
      return 0;
    }
    if (ctx->m_THeader.m_cTurnPageOption == 0 || ctx->m_nAniSubStep >= kZqvTurnFrames) {
      if (!QorZQV_SelectNextFrame(ctx, app, 0) || !qorZQV_ClearForeground(ctx, app, 1)) {
        AniStop(ctx, kErrorDrawing);
        return 0;
      }
    }
  }
  ++ctx->m_nAniStepIndex;
  if (ctx->m_nAniStepIndex >= ctx->m_nAniStepNum) {
    ctx->m_pAniCurrentStep = nullptr;
    qorZQV_ForceErrorCode(ctx, kErrorAnimationEnd);
    return 0;
  }
  ctx->m_pAniCurrentStep = AniTable(ctx) + ctx->m_nAniStepIndex;
  return 1;
}

int QorZQV_AnimationCurPageEnd(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  auto* step = static_cast<ZQV_ANI_STEP*>(ctx->m_pAniCurrentStep);
  if (step == nullptr || AniTable(ctx) == nullptr) {
    qorZQV_ForceErrorCode(ctx, kErrorAnimationEnd);
    return 0;
  }
  if (step->m_nKind == 0) return -1;
  while (step->m_nKind == 1) {
    ctx->m_nAniSubStep = step->m_nSubStep;
    if (step->m_pObject != nullptr) step->m_pObject->m_nAniState = -1;
    if (++ctx->m_nAniStepIndex >= ctx->m_nAniStepNum) {
      ctx->m_pAniCurrentStep = nullptr;
      qorZQV_ForceErrorCode(ctx, kErrorAnimationEnd);
      return 0;
    }
    step = AniTable(ctx) + ctx->m_nAniStepIndex;
    ctx->m_pAniCurrentStep = step;
  }
  ctx->m_nAniSubStep = step->m_nSubStep;
  return 1;
}

int QorZQV_AnimationEnd(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  ZQV_OBJECT** ordered = AniOrdered(ctx);
  const int m = ordered != nullptr ? AniOrderedCount(ctx) : 0;
  for (int i = 0; i < m; ++i) {
    ZQV_OBJECT* o = ordered[i];
    o->m_nAniState = -1;
    QorPF_MemFreeRelease(o->m_TImage.m_pImage);
    o->m_TImage.m_pImage = nullptr;
    QorPF_MemFreeRelease(o->m_pAniOrderTable);
    QorPF_MemFreeRelease(o->m_pAniFrame);
    o->m_pAniOrderTable = o->m_pAniFrame = nullptr;
  }
  qorZQV_FreeAnimationTables(ctx);
  return 1;
}

uint64_t qorZQV_AnimationVisits() { return g_aniVisits; }

int QorZQV_GetTotalAnimationIndex(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_nAniStepNum : 0;
}
int QorZQV_GetCurrentAnimationIndex(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_nAniStepIndex : 0;
}

int QorZQV_GetMaxPageAnimationIndex(ZQV_CONTEXT* ctx, int page) {
  if (ctx == nullptr || AniPageLast(ctx) == nullptr || page < 0 || page >= kZqvPageCapacity ||
      page > QorZQV_GetLastFrame(ctx))
    return 0;
  return AniPageLast(ctx)[page];
}

int QorZQV_SetAnimationMode(ZQV_CONTEXT* ctx, void*, int mode) {
  if (ctx == nullptr) return 0;
  ctx->m_THeader.m_cAnimationMode = static_cast<uint8_t>(mode);
  ctx->m_bModified = 1;
  return 1;
}

}  // extern "C"
