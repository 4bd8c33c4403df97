// Point placers of the far scale levels, the dispatchers and the copy-out of the label array.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "line_names.h"
#include "point_labels.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

// Places whose label goes to a fixed side, searched in this order (GBK).
struct ForcedPlace {
  const char* name;
  // Selects a case of the switch in FarPlace: 0 leads to the normal candidate search, 1 to 6 give
  // a fixed place, and another value, such as 7, takes the default case, which gives way to labels
  // already placed.
  int kind;
};
// The first row found ends the search, so a row of kind 0 also keeps later rows from matching the
// same name.
constexpr ForcedPlace kForced[] = {
    {"\xC5\xED\xBC\xD1\xD3\xEC", 3},
    {"\xB5\xF6\xD3\xE3\xB5\xBA", 2},
    {"\xBB\xC6\xCE\xB2\xD3\xEC", 1},
    {"\xB3\xE0\xCE\xB2\xD3\xEC", 4},
    {"\xB6\xAB\xC9\xB3\xC8\xBA\xB5\xBA", 0},
    {"\xCE\xF7\xC9\xB3\xC8\xBA\xB5\xBA", 1},
    {"\xD6\xD0\xC9\xB3\xC8\xBA\xB5\xBA", 0},
    {"\xBB\xC6\xD1\xD2\xB5\xBA", 7},
    {"\xC4\xCF\xC9\xB3\xC8\xBA\xB5\xBA", 1},
    {"\xD4\xF8\xC4\xB8\xB0\xB5\xC9\xB3", 1},
    {"\xB1\xB1\xBE\xA9", 4},
    {"\xCC\xEC\xBD\xF2", 4},
    {"\xC9\xCF\xBA\xA3", 4},
};
constexpr const char* kHongKong = "\xCF\xE3\xB8\xDB\xCC\xD8\xB1\xF0\xD0\xD0\xD5\xFE\xC7\xF8";
constexpr const char* kMacao = "\xB0\xC4\xC3\xC5\xCC\xD8\xB1\xF0\xD0\xD0\xD5\xFE\xC7\xF8";
constexpr const char* kZhangzhou = "\xD5\xC4\xD6\xDD\xCA\xD0";

bool Has(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

// The box is what the free-space test looks at, the text point is where the name starts. They are
// set separately, so the text need not sit inside the box.
struct Placed {
  RECT box;
  MAPPOINT text;
};

// The record of a far-level placer once its place is known.
int Store(int32_t x, int32_t y, const char* text, int32_t cls, int32_t image, int32_t n,
          int32_t flag, const Placed& p, int32_t* count) {
  POINTTEXT rec{};
  rec.nClass = static_cast<int16_t>(cls);
  rec.nImage = static_cast<int16_t>(image);
  rec.lIconX = x;
  rec.lIconY = y;
  rec.lTextX = p.text.x;
  rec.lTextY = p.text.y;
  rec.rcBox = p.box;
  // An overlong name is stored with length 0, and Maptext_GetPoint then hands out the record
  // without a name.
  rec.lNameLen = n > kRoadTextLen ? 0 : n;
  rec.lFlag = flag;
  PutLabelText(&rec, text);
  return AppendLabel(rec, count);
}

// Kind 0 of the Chinese placer and the English-style placer: right, left, above, below.
// `english` selects the English-style origins and the strict last candidate.
bool Candidates(int32_t x, int32_t y, int32_t w, int32_t h, int32_t g, int32_t r, bool skipRight,
                bool english, bool forceBelow, Placed* out) {
  const int32_t ih = g_kqNEGlobal.lLabelH2;
  // With x=100, y=50, w=20, h=18, g=6 and r=0 the box spans 100 to 126 by 41 to 59 and the text
  // starts at (106, 41). A non-zero r raises the text alone; the tested box stays put.
  const Placed right{{x, y - h / 2, x + w + g, y + h / 2}, {x + g, y - h / 2 - r}};
  const Placed left{{x - w, y - h / 2, x + g, y + h / 2},
                    {english ? x - w - g / 2 - 4 : x - w - g / 2 - 2, y - h / 2}};
  const Placed above{{x - w / 2, y - h - ih, x + w / 2, y + ih}, {x - w / 2 + 2, y - h - ih}};
  const Placed below{{x - w / 2, y - ih, x + w / 2, y + h + ih}, {x - w / 2, y + ih}};
  // The four boxes share a core beside the icon: a placed box meeting it meets every candidate,
  // so one test refuses them all (the label of a crowded place mostly).
  if (!forceBelow) {
    // The intersection of the four boxes. With the numbers above and ih=8 it runs from (100, 42)
    // to (106, 58).
    const RECT core{
        std::max({right.box.left, left.box.left, above.box.left, below.box.left}),
        std::max({right.box.top, left.box.top, above.box.top, below.box.top}),
        std::min({right.box.right, left.box.right, above.box.right, below.box.right}),
        std::min({right.box.bottom, left.box.bottom, above.box.bottom, below.box.bottom})};
    if (core.left <= core.right && core.top <= core.bottom && !BoxFree(core)) return false;
  }
  if (!skipRight && BoxFree(right.box)) {
    *out = right;
    return true;
  }
  for (const Placed* c : {&left, &above, &below}) {
    if (BoxFree(c->box)) {
      *out = *c;
      return true;
    }
  }
  // Reached when every tested candidate is taken: the name goes below the icon even over another
  // label, which is why the core test is skipped in this mode.
  if (forceBelow) {
    *out = below;
    return true;
  }
  return false;
}

int FarPlace(int32_t x, int32_t y, const char* text, int32_t cls, int32_t image, int32_t n,
             int32_t flag, int32_t* count, int32_t level, bool english) {
  const int32_t F = FarLimit();
  const int32_t g = FarIconGap(cls, english);
  TextBox b = LabelBox(n, false);
  int32_t w = b.w, h = b.h;

  if (!english && level < F) {
    int kind = 0;
    for (const ForcedPlace& f : kForced) {
      if (Has(text, f.name)) {
        kind = f.kind;
        break;
      }
    }
    if (kind != 0) {
      Placed p{};
      const RECT west{x - w, y - h / 2, x + g, y + h / 2};
      // Kinds 1 to 6 are stored without asking BoxFree, so these names may overlap earlier labels;
      // the default case does ask.
      switch (kind) {
        case 1:
          p = {west, {x - w / 2 - 2, y - h - 4}};
          break;
        case 2:
          p = {west, {x - w / 2, y + 8}};
          break;
        case 3:
          p = {west, {x - w / 2 - g / 2 - 2, y - h / 2}};
          break;
        case 4:
          p = {{x, y - h / 2, x + w, y + h / 2}, {x, y - h / 2}};
          break;
        case 5:
          p = {{x, y - h / 2, x + w - g / 2, y + h / 2}, {x - g / 2, y - h / 2}};
          break;
        case 6:
          p = {{x, y - h / 2, x + g + w, y + h / 2}, {x + w / 2 - 2, y + 6}};
          break;
        default:
          p = {west, {x - w / 2, y + 8}};
          if (!BoxFree(p.box)) return 0;
          break;
      }
      return Store(x, y, text, cls, image, n, flag, p, count);
    }
  }

  int32_t yy = y, r = 0;
  if (level < F) {
    // Below the far limit the box no longer grows with the name: it is a fixed 20 by 18, or 10 by
    // 14 for the two places below, so long names can stand closer together.
    w = 20;
    h = 18;
    if (Has(text, english ? "Hong Kong" : kHongKong)) {
      w = 10;
      h = 14;
      if (!english) r = 8;
    } else if (Has(text, english ? "Macao" : kMacao)) {
      w = 10;
      h = 14;
      // Moves the icon as well as the label, because Store receives yy: y=50 is recorded as 54.
      if (!english) yy = y + 4;
    }
  }
  Placed p{};
  // A nameless point skips the search and is stored with a zeroed box and text point, so lack of
  // room cannot refuse it.
  if (n > 0) {
    const bool skipRight = level == F && Has(text, english ? "Zhangzhou" : kZhangzhou);
    // At level 1 the Chinese placer forces the below candidate as a last resort, so Candidates
    // never refuses there.
    if (!Candidates(x, yy, w, h, g, r, skipRight, english, !english && level == 1, &p)) return 0;
  }
  return Store(x, yy, text, cls, image, n, flag, p, count);
}

int Dispatch(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t cls, int32_t image,
             int32_t len, int32_t flag, int32_t shown, int32_t* count, bool wj) {
  // Language 0 takes the Chinese far placer and every other value the English-style one. The far
  // placers do not receive `shown`; only the automatic ones below do.
  if (FarPlacerServes(view, wj)) {
    return g_kqNEGlobal.cLanguage == 0
               ? Maptext_AllPoint(pt.x, pt.y, text, cls, image, len, flag, count, view.nScaleLevel)
               : MapEntext_AllPoint(pt.x, pt.y, text, cls, image, len, flag, count,
                                    view.nScaleLevel);
  }
  return wj ? Maptext_AutoPointWJ(view, pt.x, pt.y, text, cls, image, len, flag, shown, count)
            : Maptext_AutoPoint(view, pt.x, pt.y, text, cls, image, len, flag, shown, count);
}

}  // namespace

// Here `kind` is the label class, not the forced side; `a` is the image and `b` the flag.
int Maptext_AllPoint(int32_t x, int32_t y, const char* text, int32_t kind, int32_t a, int32_t len,
                     int32_t b, int32_t* scratch, int32_t scaleLevel) {
  return FarPlace(x, y, text, kind, a, len, b, scratch, scaleLevel, false);
}

int MapEntext_AllPoint(int32_t x, int32_t y, const char* text, int32_t kind, int32_t a, int32_t len,
                       int32_t b, int32_t* scratch, int32_t scaleLevel) {
  return FarPlace(x, y, text, kind, a, len, b, scratch, scaleLevel, true);
}

int Maptext_Point(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t kind, int32_t a,
                  int32_t len, int32_t b, int32_t c, int32_t* scratch) {
  return Dispatch(view, pt, text, kind, a, len, b, c, scratch, false);
}

int Maptext_PointWJ(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t kind, int32_t a,
                    int32_t len, int32_t b, int32_t c, int32_t* scratch) {
  return Dispatch(view, pt, text, kind, a, len, b, c, scratch, true);
}

int Maptext_GetPoint(POINTLAYER* layer) {
  const int32_t n = g_siPointTextCnt;
  if (layer == nullptr || n <= 0) return 0;
  layer->lCount = n;
  // The array passes to the caller through the layer. Its zero fill matters: the name bytes are
  // copied below without a terminator.
  layer->pObj = static_cast<POINTOBJECT*>(std::calloc(static_cast<size_t>(n), sizeof(POINTOBJECT)));
  if (layer->pObj == nullptr) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const POINTTEXT& t = g_stPointText[i];
    POINTOBJECT& o = layer->pObj[i];
    // Keeps the low 8 bits, so class 300 would come out as 44; angle and flag keep their low 16
    // bits.
    o.cType = static_cast<int8_t>(t.nClass & 0xFF);
    o.nImageID = t.nImage;
    o.wAngle = static_cast<int16_t>(t.lAngle & 0xFFFF);
    o.wFlag = static_cast<int16_t>(t.lFlag & 0xFFFF);
    o.ptPnt = MAPPOINT{t.lIconX, t.lIconY};
    o.ptName = MAPPOINT{t.lTextX, t.lTextY};
    if (t.lNameLen > 0) std::memcpy(o.szName, t.szText, strnlen(t.szText, sizeof t.szText - 1));
  }
  return 1;
}
