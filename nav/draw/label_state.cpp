// The frame's label state: the label array, the labelled road names and what the placers share.
#include <algorithm>
#include <cstring>
#include <vector>

#include "anchor_map.h"
#include "line_names.h"
#include "point_labels.h"
#include "sys_param.h"

POINTTEXT g_stPointText[kPointTextSlots];
char g_szRoadText[kRoadTextSlots][kRoadTextLen];
int16_t g_siPointTextCnt = 0;
int16_t g_siRoadTextCnt = 0;

namespace {

// The index of placed boxes: for each band of screen columns and each band of screen rows, the
// set of counted records whose boxes reach into it. The records a box may meet are those in the
// union of its column bands and in the union of its row bands, one AND of a few words each; the
// sets are read in array order, so no list is ever sorted. It follows the array as records are
// appended (indexing the new ones at the next look-up) and as records go (LabelRemoved), and is
// made again after a frame start, a count that went down otherwise, or a removal it could not
// follow. Boxes past the grid are held by its edge bands, which keeps the sets a superset of the
// records that meet; the exact test decides.
constexpr int kBandShift = 5;  // 32 pixels a band
constexpr int kBands = 128;    // each way, from kOrigin
constexpr int32_t kOrigin = -((kBands << kBandShift) / 4);
constexpr int kWords = (kPointTextSlots + 63) / 64;

// The reach of the placed boxes for one shape of box (offsets from an anchor point): for each
// anchor pixel of the region, whether the shape set there meets a counted record. A box meets the
// shape at (x, y) exactly when x and y lie in the box's bounds widened by the shape's offsets the
// other way, so each record sets one rectangle of bits, and a test is one bit. Setting a record
// costs some look-ups of the index, so the map is made only once the frame (or the time since a
// removal, which it cannot follow) has asked many more tests than there are records; until then,
// and for anchors outside the region, the index answers. It follows the index as records are
// appended.
struct LabelReach {
  kqnav::draw::AnchorMap map;
  RECT shape{};
  int16_t held = 0;   // records of the index set in the map
  bool made = false;  // made for `shape` and the index as it stands
  int asked = 0;      // tests answered by the index since it was cleared

  void Clear() {
    map.Clear();
    held = 0;
    made = false;
    asked = 0;
  }
  void Set(const RECT& b) { map.SetMeeting(shape, b); }
  bool At(int32_t x, int32_t y) const { return map.At(x, y); }
};

struct LabelIndex {
  // By word, then band: while the array holds few records, the sets in use lie in a few lines.
  alignas(64) uint64_t cols[kWords][kBands];
  alignas(64) uint64_t rows[kWords][kBands];
  RECT box[kPointTextSlots];                                   // the boxes of the indexed records
  int colLo = kBands, colHi = -1, rowLo = kBands, rowHi = -1;  // bands holding records
  int16_t indexed = 0;
  uint32_t frame = 0, madeFor = ~0u;
  bool moved = false;
  std::vector<int16_t> near;
  LabelReach reach;

  static int BandOf(int32_t v) {
    const int64_t b = (static_cast<int64_t>(v) - kOrigin) >> kBandShift;
    return static_cast<int>(std::clamp<int64_t>(b, 0, kBands - 1));
  }
  // The bands from the lesser to the greater bound of a box each way. Two boxes meet only where
  // these spans overlap, inverted boxes too: an inverted box meets only a box that covers the
  // gap between its bounds.
  static void Bands(const RECT& b, int* x0, int* x1, int* y0, int* y1) {
    *x0 = BandOf(std::min(b.left, b.right));
    *x1 = BandOf(std::max(b.left, b.right));
    *y0 = BandOf(std::min(b.top, b.bottom));
    *y1 = BandOf(std::max(b.top, b.bottom));
  }
  void Clear() {
    for (int w = 0; w < (indexed + 63) / 64; ++w) {
      for (int b = colLo; b <= colHi; ++b) cols[w][b] = 0;
      for (int b = rowLo; b <= rowHi; ++b) rows[w][b] = 0;
    }
    colLo = rowLo = kBands;
    colHi = rowHi = -1;
    indexed = 0;
    reach.Clear();
  }
  void Add(int16_t i) {
    const RECT& b = box[i] = g_stPointText[i].rcBox;
    const uint64_t bit = uint64_t{1} << (i % 64);
    int x0, x1, y0, y1;
    Bands(b, &x0, &x1, &y0, &y1);
    for (int x = x0; x <= x1; ++x) cols[i / 64][x] |= bit;
    for (int y = y0; y <= y1; ++y) rows[i / 64][y] |= bit;
    colLo = std::min(colLo, x0);
    colHi = std::max(colHi, x1);
    rowLo = std::min(rowLo, y0);
    rowHi = std::max(rowHi, y1);
  }
  // Record i went and the later ones moved down one: the same shift in every band's set.
  void Remove(int16_t i) {
    if (madeFor != frame || moved || i < 0 || i >= indexed) {
      moved = true;
      return;
    }
    const int words = (indexed + 63) / 64, first = i / 64;
    const uint64_t below = (uint64_t{1} << (i % 64)) - 1;
    auto shift = [&](uint64_t* set, int stride, int lo, int hi) {
      for (int b = lo; b <= hi; ++b) {
        uint64_t* w0 = set + static_cast<ptrdiff_t>(first) * stride + b;
        uint64_t carry = first + 1 < words ? w0[stride] << 63 : 0;
        *w0 = (*w0 & below) | ((*w0 >> 1) & ~below) | carry;
        for (int w = first + 1; w < words; ++w) {
          uint64_t* p = set + static_cast<ptrdiff_t>(w) * stride + b;
          carry = w + 1 < words ? p[stride] << 63 : 0;
          *p = (*p >> 1) | carry;
        }
      }
    };
    shift(&cols[0][0], kBands, colLo, colHi);
    shift(&rows[0][0], kBands, rowLo, rowHi);
    std::memmove(&box[i], &box[i + 1], sizeof(RECT) * static_cast<size_t>(indexed - i - 1));
    --indexed;
    reach.made = false;
    reach.asked = 0;
  }
  // Inline while the array is as indexed, which is the most of the look-ups of a frame.
  void Sync() {
    const int16_t n = std::clamp<int16_t>(g_siPointTextCnt, 0, kPointTextMax);
    if (madeFor != frame || moved || n != indexed) Follow(n);
  }
  [[gnu::noinline]] void Follow(int16_t n) {
    if (madeFor != frame || moved || n < indexed) {
      Clear();
      madeFor = frame;
      moved = false;
    }
    for (; indexed < n; ++indexed) Add(indexed);
  }
  // Calls visit(i) for each counted record i whose box meets `b`, in array order, until it
  // returns true; true when it did. The records whose boxes may meet it are, word by word, those
  // in one of its column bands and in one of its row bands; the exact test decides.
  template <class Visit>
  bool Meets(const RECT& b, const Visit& visit) {
    Sync();
    int x0, x1, y0, y1;
    Bands(b, &x0, &x1, &y0, &y1);
    const int words = (indexed + 63) / 64;
    for (int w = 0; w < words; ++w) {
      uint64_t r = 0;
      for (int y = y0; y <= y1; ++y) r |= rows[w][y];
      if (r == 0) continue;
      uint64_t c = 0;
      for (int x = x0; x <= x1; ++x) c |= cols[w][x];
      for (uint64_t bits = c & r; bits != 0; bits &= bits - 1) {
        const auto i = static_cast<int16_t>(w * 64 + __builtin_ctzll(bits));
        if (kqnav::draw::BoxesMeet(b, box[i]) && visit(i)) return true;
      }
    }
    return false;
  }
  // True when `shape` set at `anchor` meets a counted record.
  bool ShapeMeets(MAPPOINT anchor, const RECT& shape) {
    Sync();
    const RECT at{anchor.x + shape.left, anchor.y + shape.top, anchor.x + shape.right,
                  anchor.y + shape.bottom};
    auto byIndex = [&] { return Meets(at, [](int16_t) { return true; }); };
    if (!kqnav::draw::AnchorMap::Holds(anchor.x, anchor.y)) return byIndex();
    if (!reach.made) {
      constexpr int kAskedPerRecord = 4, kAskedFirst = 32;
      if (++reach.asked < kAskedPerRecord * indexed + kAskedFirst) return byIndex();
      reach.Clear();
      reach.shape = shape;
      reach.made = true;
    } else if (shape.left != reach.shape.left || shape.top != reach.shape.top ||
               shape.right != reach.shape.right || shape.bottom != reach.shape.bottom) {
      return byIndex();  // made for another shape
    }
    for (; reach.held < indexed; ++reach.held) reach.Set(box[reach.held]);
    return reach.At(anchor.x, anchor.y);
  }
  const std::vector<int16_t>& Near(const RECT& at, int32_t margin) {
    near.clear();
    const RECT b{at.left - margin, at.top - margin, at.right + margin, at.bottom + margin};
    Meets(b, [&](int16_t i) {
      near.push_back(i);
      return false;
    });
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

bool FarPlacerServes(const MAPOBJ& view, bool wj) {
  constexpr int32_t kDispatchFar = 4, kDispatchFarWJ = 21;
  constexpr uint8_t kLanguageEnglish = 1;
  return view.nScaleLevel <= (wj ? kDispatchFarWJ : kDispatchFar) &&
         g_kqNEGlobal.cLanguage != kLanguageEnglish;
}

int32_t FarLimit() {
  constexpr int32_t kFarLimit = 2, kFarLimitWJ = 7;
  return StepLess() ? kFarLimitWJ : kFarLimit;
}

int32_t FarIconGap(int32_t cls, bool english) {
  constexpr int32_t kClassNarrowIcon = 30, kNarrowIconMax = 15;
  const int32_t g = g_kqNEGlobal.lLabelW2;
  return !english && cls == kClassNarrowIcon && g > kNarrowIconMax ? kNarrowIconMax : g;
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
  return !m_stLabelIndex.Meets(box, [](int16_t) { return true; });
}

bool PlacedBoxMeets(MAPPOINT anchor, const RECT& shape) {
  return m_stLabelIndex.ShapeMeets(anchor, shape);
}

bool AnyLabelMeets(const RECT& box, bool (*test)(int16_t, const void*), const void* context) {
  return m_stLabelIndex.Meets(box, [&](int16_t i) { return test(i, context); });
}

const std::vector<int16_t>& LabelsNear(const RECT& box, int32_t margin) {
  return m_stLabelIndex.Near(box, margin);
}

void LabelRemoved(int16_t i) { m_stLabelIndex.Remove(i); }

uint32_t LabelFrame() { return m_stLabelIndex.frame; }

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
