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
// after a frame start, a count that went down, or records that moved.
constexpr int kCell = 32;    // pixels
constexpr int kCells = 128;  // each way, from kOrigin
constexpr int32_t kOrigin = -(kCells * kCell) / 4;
constexpr int kMostCells = 24;  // a box over more cells goes to the wide list

struct LabelIndex {
  std::vector<int16_t> cells[kCells * kCells];
  std::vector<int> used;      // cells holding records
  std::vector<int16_t> wide;  // records with boxes off the grid or over many cells
  int16_t indexed = 0;
  uint32_t frame = 0, madeFor = ~0u;
  bool moved = false;
  std::vector<int16_t> near;
  uint32_t stamp[kPointTextSlots] = {};
  uint32_t clock = 0;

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
    for (int c : used) cells[c].clear();
    used.clear();
    wide.clear();
    indexed = 0;
  }
  void Add(int16_t i) {
    int x0, y0, x1, y1;
    if (!Range(g_stPointText[i].rcBox, &x0, &y0, &x1, &y1)) {
      wide.push_back(i);
      return;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        std::vector<int16_t>& c = cells[y * kCells + x];
        if (c.empty()) used.push_back(y * kCells + x);
        c.push_back(i);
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
  const std::vector<int16_t>& Near(const RECT& box, int32_t margin) {
    Sync();
    near.clear();
    const RECT b{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
    int x0, y0, x1, y1;
    if (margin < 0 || !Range(b, &x0, &y0, &x1, &y1)) {
      for (int16_t i = 0; i < indexed; ++i) near.push_back(i);
      return near;
    }
    ++clock;
    auto take = [&](int16_t i) {
      if (stamp[i] != clock) {
        stamp[i] = clock;
        near.push_back(i);
      }
    };
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (int16_t i : cells[y * kCells + x]) take(i);
    for (int16_t i : wide) take(i);
    std::sort(near.begin(), near.end());
    return near;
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
  for (int16_t i : LabelsNear(box, 0))
    if (BoxesMeet(box, g_stPointText[i].rcBox)) return false;
  return true;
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
