// The frame's label state: the label array, the labelled road names and what the placers share.
#include <algorithm>
#include <cstring>
#include <vector>

#include "line_names.h"
#include "point_labels.h"
#include "sys_param.h"

POINTTEXT g_stPointText[kPointTextSlots];
char g_szRoadText[kRoadTextSlots][kRoadTextLen];
int16_t g_siPointTextCnt = 0;
int16_t g_siRoadTextCnt = 0;

namespace {

// The index of placed boxes: the counted records of the label array by the screen cells their
// boxes cover, so that a candidate is tested only against the records near it. It follows the
// array as records are appended (indexing the new ones at the next look-up) and is made again
// after a frame start, a count that went down, or records that moved. Cells hold their records
// in place and the boxes sit in one array beside them, so a look-up touches a few cache lines.
constexpr int kCell = 32;    // pixels
constexpr int kCells = 128;  // each way, from kOrigin
constexpr int32_t kOrigin = -(kCells * kCell) / 4;
constexpr int kMostCells = 24;  // a box over more cells goes to the wide list
constexpr int kCellRoom = 15;   // records a cell holds; one meeting a full cell goes there too

struct LabelCell {
  uint8_t n;
  int16_t i[kCellRoom];
};
static_assert(sizeof(LabelCell) == 32, "a cell fills half a cache line");

struct LabelIndex {
  LabelCell cells[kCells * kCells];
  RECT box[kPointTextSlots];  // the boxes of the indexed records
  std::vector<int> used;      // cells holding records
  std::vector<int16_t> wide;  // records with boxes off the grid, over many cells or full cells
  int16_t indexed = 0;
  uint32_t frame = 0, madeFor = ~0u;
  bool moved = false;
  std::vector<int16_t> near;

  // The cell range of a box; false when it is off the grid or covers too many cells.
  static bool Range(const RECT& b, int* x0, int* y0, int* x1, int* y1) {
    const int64_t l = (static_cast<int64_t>(b.left) - kOrigin) / kCell;
    const int64_t t = (static_cast<int64_t>(b.top) - kOrigin) / kCell;
    const int64_t r = (static_cast<int64_t>(b.right) - kOrigin) / kCell;
    const int64_t d = (static_cast<int64_t>(b.bottom) - kOrigin) / kCell;
    if (b.left < kOrigin || b.top < kOrigin || r >= kCells || d >= kCells || r < l || d < t ||
        (r - l + 1) * (d - t + 1) > kMostCells)
      return false;
    *x0 = static_cast<int>(l);
    *y0 = static_cast<int>(t);
    *x1 = static_cast<int>(r);
    *y1 = static_cast<int>(d);
    return true;
  }
  void Clear() {
    for (int c : used) cells[c].n = 0;
    used.clear();
    wide.clear();
    indexed = 0;
  }
  void Add(int16_t i) {
    box[i] = g_stPointText[i].rcBox;
    int x0, y0, x1, y1;
    bool room = Range(box[i], &x0, &y0, &x1, &y1);
    for (int y = y0; room && y <= y1; ++y)
      for (int x = x0; room && x <= x1; ++x) room = cells[y * kCells + x].n < kCellRoom;
    if (!room) {
      wide.push_back(i);
      return;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        LabelCell& c = cells[y * kCells + x];
        if (c.n == 0) used.push_back(y * kCells + x);
        c.i[c.n++] = i;
      }
  }
  void Sync() {
    const int16_t n = std::clamp<int16_t>(g_siPointTextCnt, 0, kPointTextMax);
    if (madeFor != frame || moved || n < indexed) {
      Clear();
      madeFor = frame;
      moved = false;
    }
    for (; indexed < n; ++indexed) Add(indexed);
  }
  const std::vector<int16_t>& Near(const RECT& at, int32_t margin) {
    Sync();
    near.clear();
    const RECT b{at.left - margin, at.top - margin, at.right + margin, at.bottom + margin};
    int x0, y0, x1, y1;
    if (margin < 0 || !Range(b, &x0, &y0, &x1, &y1)) {
      for (int16_t i = 0; i < indexed; ++i)
        if (kqnav::draw::BoxesMeet(b, box[i])) near.push_back(i);
      return near;
    }
    // Only the records whose boxes meet the widened box are taken, each once and in array order:
    // marked in a bit set, which is then read in order.
    // The test is made without a branch: whether a record near the box meets it is a toss-up.
    uint64_t marks[(kPointTextSlots + 63) / 64] = {};
    auto mark = [&](int16_t i) {
      const RECT& r = box[i];
      const uint64_t meets = static_cast<uint64_t>((r.right >= b.left) & (r.left <= b.right) &
                                                   (r.bottom >= b.top) & (r.top <= b.bottom));
      marks[i / 64] |= meets << (i % 64);
    };
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const LabelCell& c = cells[y * kCells + x];
        for (int k = 0; k < c.n; ++k) mark(c.i[k]);
      }
    for (const int16_t i : wide) mark(i);
    for (int w = 0; w < (kPointTextSlots + 63) / 64; ++w)
      for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
        near.push_back(static_cast<int16_t>(w * 64 + __builtin_ctzll(bits)));
    return near;
  }
  // True when `test` holds for a counted record whose box meets `at`: the records of its cells
  // tested where they stand, without gathering or ordering them, until one passes.
  template <class Test>
  bool Any(const RECT& at, const Test& test) {
    Sync();
    int x0, y0, x1, y1;
    if (!Range(at, &x0, &y0, &x1, &y1)) {
      for (int16_t i = 0; i < indexed; ++i)
        if (kqnav::draw::BoxesMeet(at, box[i]) && test(i)) return true;
      return false;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const LabelCell& c = cells[y * kCells + x];
        for (int k = 0; k < c.n; ++k)
          if (kqnav::draw::BoxesMeet(at, box[c.i[k]]) && test(c.i[k])) return true;
      }
    for (const int16_t i : wide)
      if (kqnav::draw::BoxesMeet(at, box[i]) && test(i)) return true;
    return false;
  }
};
LabelIndex m_stLabelIndex;

}  // namespace

void Maptext_Init(void) {
  g_siPointTextCnt = 0;
  g_siRoadTextCnt = 0;
  ++m_stLabelIndex.frame;
}

namespace kqnav::draw {

namespace {
constexpr int32_t kOneLineBytes = 13;
constexpr unsigned char kGbkLeadFirst = 0x81;
}  // namespace

bool StepLess() { return g_kqNEGlobal.lSteplessZoom == 1; }

bool FarPlacerServes(const MAPOBJ& view, bool wj) {
  constexpr int32_t kDispatchFar = 4, kDispatchFarWJ = 21;
  constexpr uint8_t kLanguageEnglish = 1;
  return view.nScaleLevel <= (wj ? kDispatchFarWJ : kDispatchFar) &&
         g_kqNEGlobal.cLanguage != kLanguageEnglish;
}

TextBox LabelBox(int32_t n, bool autoPad) {
  const int32_t fw = g_kqNEGlobal.lLabelW;
  const int32_t fh = g_kqNEGlobal.lLabelH;
  if (n <= kOneLineBytes) {
    const auto w = static_cast<int32_t>(n * fw / 2.0 + 0.5);
    return autoPad ? TextBox{w + 1, fh}
                   : TextBox{static_cast<int16_t>(w), static_cast<int16_t>(fh)};
  }
  const auto half = static_cast<int32_t>(n / 2.0 + 0.5);
  const auto w = static_cast<int32_t>(half * fw / 2.0 + 0.5);
  return autoPad ? TextBox{w + 2, (fh + 1) * 2}
                 : TextBox{static_cast<int16_t>(w), static_cast<int16_t>(2 * fh)};
}

bool BoxFree(const RECT& box) {
  return !m_stLabelIndex.Any(box, [](int16_t) { return true; });
}

bool AnyLabelMeets(const RECT& box, bool (*test)(int16_t, const void*), const void* context) {
  return m_stLabelIndex.Any(box, [&](int16_t i) { return test(i, context); });
}

const std::vector<int16_t>& LabelsNear(const RECT& box, int32_t margin) {
  return m_stLabelIndex.Near(box, margin);
}

void LabelsMoved() { m_stLabelIndex.moved = true; }

int32_t WholeChars(const char* text, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    const int step = static_cast<unsigned char>(text[i]) >= kGbkLeadFirst ? 2 : 1;
    if (i + step > n) break;
    i += step;
  }
  return i;
}

void PutLabelText(POINTTEXT* rec, const char* text) {
  std::memset(rec->szText, 0, sizeof rec->szText);
  const int32_t room = static_cast<int32_t>(sizeof rec->szText) - 1;
  if (text == nullptr || rec->lNameLen < 1) return;
  if (rec->lNameLen > room + 1) return;
  int32_t n = static_cast<int32_t>(strnlen(text, static_cast<size_t>(rec->lNameLen)));
  if (n > room) {
    n = WholeChars(text, room);
    rec->lNameLen = n;
  }
  std::memcpy(rec->szText, text, static_cast<size_t>(n));
}

int AppendLabel(const POINTTEXT& rec, int32_t* count) {
  if (g_siPointTextCnt < 0 || g_siPointTextCnt >= kPointTextMax) return 0;
  g_stPointText[g_siPointTextCnt] = rec;
  ++g_siPointTextCnt;
  if (count != nullptr) *count = g_siPointTextCnt;
  return 1;
}

}  // namespace kqnav::draw
