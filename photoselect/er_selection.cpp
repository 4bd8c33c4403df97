// Smart brush: the checkpointed priority queue and the region growing between the centre and
// rim seed families of the brush disc.
#include "photoselect/er_selection.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "photoselect/qm_memory.h"

// ---- D_Queue --------------------------------------------------------------------------------

D_Queue::D_Queue() { skip = static_cast<node**>(qm_calloc(kCheckpoints, sizeof(node*))); }

// Frees only the checkpoint array. The nodes belong to whoever pushed them; in the region growing
// they live in the pool of ER_selection.
D_Queue::~D_Queue() { qm_free(skip); }

// Forgets the entries without visiting them, so they keep stale links. That does no harm because
// push overwrites both links of the node it receives.
void D_Queue::clear() {
  head = tail = nullptr;
  size = 0;
  truncate_skip(0);
}

// Nulls every checkpoint from the given index on. Walks stop at the first null, so a checkpoint
// left behind one would no longer be shifted and could end up pointing at an entry that has left
// the list.
void D_Queue::truncate_skip(int from) {
  if (skip == nullptr) return;
  for (int i = from; i < kCheckpoints; ++i) skip[i] = nullptr;
}

// Inserts by cost, keeping the list ascending so that pop can take the head. The node must not be
// queued already, since both of its links are overwritten. Returns 1 once the node is linked and
// counted.
int D_Queue::push(node* n) {
  const int k = n->cost;
  if (head == nullptr) {
    n->prev = n->next = nullptr;
    head = tail = n;
  } else {
    node* at = head;  // n goes in front of `at`; null appends after the tail
    // A short list is searched from the head. Walking past equal costs gives the first in, first
    // out order; the other branch stops at the first equal cost and so puts the new node in front
    // of it.
    if (size <= step || skip == nullptr) {
      // First in, first out among equal costs.
      while (at != nullptr && at->cost <= k) at = at->next;
    } else {
      // Last in, first out among equal costs: skip along the checkpoints below k.
      int i = 0;
      // Last checkpoint whose cost is still below k. The insertion point must lie behind it, so
      // the walk can begin there instead of at the head.
      node* start = nullptr;
      while (i < kCheckpoints && skip[i] != nullptr && skip[i]->cost < k) start = skip[i++];
      // Checkpoints at or past the insertion point step back by one entry.
      for (int j = i; j < kCheckpoints && skip[j] != nullptr; ++j) {
        // The new entry pushes these checkpoints one place further from the head, and moving to
        // the predecessor makes up for it. With a step of 100, an entry that was 100th becomes
        // 101st, so its predecessor takes over the role.
        skip[j] = skip[j]->prev;
        if (skip[j] == nullptr) {
          truncate_skip(j);
          break;
        }
      }
      at = start != nullptr ? start : head;
      while (at != nullptr && at->cost < k) at = at->next;
    }
    if (at == nullptr) {
      n->prev = tail;
      n->next = nullptr;
      tail->next = n;
      tail = n;
    } else if (at == head) {
      n->prev = nullptr;
      n->next = head;
      head->prev = n;
      head = n;
    } else {
      if (at->prev == nullptr) return 0;  // a well-formed list never gets here
      n->prev = at->prev;
      n->next = at;
      at->prev->next = n;
      at->prev = n;
    }
  }
  ++size;
  // Runs after the size has grown. With a step of 100, the 200th entry gives m = 2 and the current
  // tail becomes skip[1], provided skip[0] is in use.
  if (skip != nullptr && step > 0 && size % step == 0) {
    const int m = size / step;
    // Only extend the usable part: a checkpoint after a null would never be maintained.
    if (m >= 1 && m <= kCheckpoints && (m == 1 || skip[m - 2] != nullptr)) skip[m - 1] = tail;
  }
  return 1;
}

// Removes and returns the cheapest entry. The head is dereferenced without a check, so callers
// test empty() first.
node* D_Queue::pop() {
  node* n = head;
  head = n->next;
  if (head != nullptr) {
    head->prev = nullptr;
  } else {
    tail = nullptr;
  }
  if (skip != nullptr) {
    for (int i = 0; i < kCheckpoints && skip[i] != nullptr; ++i) {
      // Losing the head moves every entry one place forward, so each checkpoint moves on to its
      // successor. One that stood on the tail becomes null and ends the usable part.
      skip[i] = skip[i]->next;
      if (skip[i] == nullptr) {
        truncate_skip(i);
        break;
      }
    }
  }
  n->prev = n->next = nullptr;
  if (size > 0) --size;
  return n;
}

// Takes out an entry at any position using only its links, never its cost. The region growing
// relies on this: it lowers the cost first and unlinks afterwards.
void D_Queue::unlink(node* n) {
  if (skip != nullptr) {
    for (int i = 0; i < kCheckpoints && skip[i] != nullptr; ++i) {
      if (skip[i] != n) continue;
      // A checkpoint may not stay on an entry that leaves the list, so it falls back to the
      // predecessor. The loop goes on after a hit because, with a small step, two checkpoints can
      // stand on the same entry.
      skip[i] = n->prev;
      if (skip[i] == nullptr) {
        truncate_skip(i);
        break;
      }
    }
  }
  if (n == tail) tail = n->prev;
  if (n == head) head = n->next;
  if (n->prev != nullptr) n->prev->next = n->next;
  if (n->next != nullptr) n->next->prev = n->prev;
  if (head != nullptr) head->prev = nullptr;
  n->prev = n->next = nullptr;
  if (size > 0) --size;
}

// ---- ER_selection ---------------------------------------------------------------------------

namespace {

// Distance of a window cell from the centre, rounded to the nearest integer.
int CellDistance(int dx, int dy) {
  // Adding 0.5 before the truncation rounds to nearest: offset (2, 2) is 2.83 away and gives 3,
  // offset (1, 2) is 2.24 away and gives 2.
  return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5);
}

// Path costs saturate rather than wrap: a path of more than about 11000 maximal steps would
// otherwise leave the 32-bit range.
int32_t AddCost(int32_t a, int32_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  return s > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s);
}

}  // namespace

// Every pointer is reset after it is freed, so repeated calls are harmless. A null templ also
// serves as the sign that no brush exists: set_brush then rebuilds and the stroke methods return
// at once.
void ER_selection::destroyResource() {
  delete queue;
  queue = nullptr;
  qm_free(pool);
  qm_free(nodeMap);
  qm_free(templ);
  qm_free(hCost);
  qm_free(vCost);
  pool = nullptr;
  nodeMap = nullptr;
  templ = nullptr;
  hCost = nullptr;
  vCost = nullptr;
}

// Replaces the brush: the old buffers go first, then the template is classified and the pool is
// sized from the number of cells in use. If an allocation fails, everything is released again, so
// a brush is either complete or absent.
int ER_selection::build(int radius, int centre) {
  destroyResource();
  r = radius;
  c = centre;
  cellCount = 0;
  if (radius < 0) return 0;
  const size_t cells = static_cast<size_t>(side()) * static_cast<size_t>(side());
  queue = new D_Queue();
  templ = static_cast<unsigned char*>(qm_calloc(cells, 1));
  nodeMap = static_cast<node**>(qm_calloc(cells, sizeof(node*)));
  hCost = static_cast<int32_t*>(qm_calloc(cells, sizeof(int32_t)));
  vCost = static_cast<int32_t*>(qm_calloc(cells, sizeof(int32_t)));
  if (queue->skip == nullptr || templ == nullptr || nodeMap == nullptr || hCost == nullptr ||
      vCost == nullptr) {
    destroyResource();
    return 0;
  }
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const int d = CellDistance(dx, dy);
      unsigned char v = kOutside;
      // The rim is tested first and therefore wins where the centre radius reaches it. For r = 3
      // and c = 1 the 7 x 7 window holds 9 centre, 12 ring, 16 rim and 12 outside cells, which
      // makes cellCount 37.
      if (d == r) {
        v = kRim;
      } else if (d <= c) {
        v = kCentre;
      } else if (d < r) {
        v = kRing;
      }
      templ[(dy + r) * side() + (dx + r)] = v;
      if (v != kOutside) ++cellCount;
    }
  }
  // Spreads the checkpoints over the largest queue the disc can produce: 350 cells give a step of
  // 3. Discs below 200 cells use 1, which also keeps the modulo in push away from zero.
  queue->step = cellCount / 100 > 1 ? cellCount / 100 : 1;
  // One record per disc cell is enough, because a cell gets a record either as a seed or on its
  // first visit, and later visits reuse it through nodeMap.
  pool = static_cast<node*>(qm_calloc(static_cast<size_t>(cellCount) + 1, sizeof(node)));
  if (pool == nullptr) {
    destroyResource();
    return 0;
  }
  return 1;
}

// Rebuilds unconditionally, unlike set_brush, which keeps the present buffers when both sizes are
// unchanged.
int ER_selection::initial(int radius, int centre) {
  nodesUsed = 0;
  return build(radius, centre);
}

int ER_selection::set_brush(int radius, int centre) {
  if (radius == r && centre == c && templ != nullptr) return 1;
  return build(radius, centre);
}

// Squared colour distance of two pixels with alpha ignored. Colours (10, 20, 30) and (13, 16, 30)
// cost 9 + 16 + 0 = 25; the largest result is 3 * 255 * 255 = 195075. Both positions must lie
// inside the image.
int ER_selection::cal_cost(const int* pixels, int width, int x1, int y1, int x2, int y2) {
  const auto p = static_cast<uint32_t>(pixels[static_cast<int64_t>(y1) * width + x1]);
  const auto q = static_cast<uint32_t>(pixels[static_cast<int64_t>(y2) * width + x2]);
  const int dr = static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((q >> 16) & 0xFF);
  const int dg = static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((q >> 8) & 0xFF);
  const int db = static_cast<int>(p & 0xFF) - static_cast<int>(q & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// Works in 64 bits so that a far-off centre cannot overflow when the radius is added. With width
// 100, cx = 3 and r = 5 the columns become 0 to 8. The span is written only when the result is
// true.
bool ER_selection::window_meets(int width, int height, int cx, int cy, Span* span) const {
  if (templ == nullptr || width <= 0 || height <= 0) return false;
  const int64_t x = cx;
  const int64_t y = cy;
  if (x + r < 0 || x - r >= width || y + r < 0 || y - r >= height) return false;
  span->x0 = static_cast<int>(x - r < 0 ? 0 : x - r);
  span->x1 = static_cast<int>(x + r >= width ? width - 1 : x + r);
  span->y0 = static_cast<int>(y - r < 0 ? 0 : y - r);
  span->y1 = static_cast<int>(y + r >= height ? height - 1 : y + r);
  return true;
}

// Lets two seed families compete for the ring: the centre cells, and those rim cells that do not
// yet have the value the stroke paints. Pixels are settled in order of path cost, so each goes to
// the family that reaches it more cheaply. The mask itself carries the working labels 2 to 4
// meanwhile, and the last pass turns them back into 0 and 1. The changed rectangle is extended
// without a null check.
void ER_selection::grow(const int* pixels, unsigned char* mask, int width, int height, int cx,
                        int cy, bool shrink, qm_rect* changed) {
  Span w{};
  if (!window_meets(width, height, cx, cy, &w)) return;
  queue->clear();
  nodesUsed = 0;
  const int n = side();
  const int64_t poolSize = static_cast<int64_t>(cellCount) + 1;
  auto at = [&](int x, int y) -> unsigned char& {
    return mask[static_cast<int64_t>(y) * width + x];
  };
  auto cell = [&](int x, int y) { return (y - cy + r) * n + (x - cx + r); };
  auto clearMap = [&] {
    for (int i = 0; i < n * n; ++i) nodeMap[i] = nullptr;
  };
  auto newNode = [&](int x, int y, int32_t cost, int32_t label) -> node* {
    // Records are handed out in sequence and reclaimed together by resetting nodesUsed at the next
    // stroke.
    if (nodesUsed >= poolSize) return nullptr;
    node* rec = &pool[nodesUsed++];
    *rec = node{x, y, cost, label, nullptr, nullptr};
    return rec;
  };

  // Seeds and the step costs of the disc.
  const unsigned char rimSeedByte = shrink ? 1 : 0;
  for (int y = w.y0; y <= w.y1; ++y) {
    for (int x = w.x0; x <= w.x1; ++x) {
      const int i = cell(x, y);
      const unsigned char t = templ[i];
      if (t == kOutside) continue;
      // Stored once per pair of neighbours, on the right-hand pixel here and on the lower one for
      // vCost. The first image column and row have no such neighbour, and the growing never steps
      // out there, so their old entries are not read.
      if (x >= 1) hCost[i] = cal_cost(pixels, width, x, y, x - 1, y);
      if (y >= 1) vCost[i] = cal_cost(pixels, width, x, y, x, y - 1);
      node* seed = nullptr;
      if (t == kCentre) {
        seed = newNode(x, y, 0, 1);
      } else if (t == kRim && at(x, y) == rimSeedByte) {
        seed = newNode(x, y, 0, 0);
      } else {
        continue;
      }
      // Nothing has been written to the mask yet, so giving up here leaves it as it was. nodeMap
      // still has to be emptied for the next stroke.
      if (seed == nullptr || !queue->push(seed)) {
        clearMap();
        queue->clear();
        return;
      }
      nodeMap[i] = seed;
    }
  }

  // Both families spread over the ring along the cheapest paths.
  auto claimed = [&](unsigned char b) { return shrink ? (b >= 2 && b <= 4) : b >= 2; };
  while (!queue->empty()) {
    node* cur = queue->pop();
    unsigned char& b = at(cur->x, cur->y);
    if (claimed(b)) continue;
    if (cur->label == 1) {
      b = 2;
    } else {
      // Label 3 marks a pixel that had the rim seed value and keeps it, 4 one that already had the
      // value the stroke paints. Both belong to the rim family; the distinction lets the last pass
      // restore the old value.
      b = (b == (shrink ? 1 : 0)) ? 3 : 4;
    }
    const int ci = cell(cur->x, cur->y);
    struct Step {
      int dx, dy;
    };
    static constexpr Step kSteps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    bool failed = false;
    for (int s = 0; s < 4 && !failed; ++s) {
      const int x = cur->x + kSteps[s].dx;
      const int y = cur->y + kSteps[s].dy;
      if (x < w.x0 || x > w.x1 || y < w.y0 || y > w.y1) continue;
      const int ni = cell(x, y);
      // Only ring cells are entered, so the seeds keep their family. Settled pixels are skipped
      // because their cheapest path is already known.
      if (templ[ni] != kRing || claimed(at(x, y))) continue;
      int32_t stepCost = 0;
      switch (s) {
        case 0:
          // Steps to the left or up read the cost stored at the current cell, steps to the right
          // or down the one stored at the neighbour, as each cost sits on the right or lower pixel
          // of its pair.
          stepCost = hCost[ci];
          break;
        case 1:
          stepCost = hCost[ni];
          break;
        case 2:
          stepCost = vCost[ci];
          break;
        default:
          stepCost = vCost[ni];
          break;
      }
      const int32_t cost = AddCost(cur->cost, stepCost);
      node* rec = nodeMap[ni];
      if (rec == nullptr) {
        rec = newNode(x, y, cost, cur->label);
        if (rec == nullptr || !queue->push(rec)) {
          failed = true;
          break;
        }
        nodeMap[ni] = rec;
      } else if (cost < rec->cost) {
        // A cheaper path also changes the owner. A pixel queued at 900 for the rim and now reached
        // at 25 from the centre goes over to the centre family.
        rec->cost = cost;
        rec->label = cur->label;
        // The entry must be requeued to restore the cost order, except when it is the only one. It
        // is certain to be queued, since a popped pixel is marked as claimed and was skipped
        // above.
        if (queue->size != 1) {
          queue->unlink(rec);
          if (!queue->push(rec)) failed = true;
        }
      }
    }
    // Leaves the loop instead of returning, because the mask now holds working labels that the
    // pass below must still convert.
    if (failed) break;
  }
  queue->clear();

  // Working labels back to 0 and 1.
  for (int y = w.y0; y <= w.y1; ++y) {
    for (int x = w.x0; x <= w.x1; ++x) {
      unsigned char& b = at(x, y);
      if (!shrink) {
        // Pixels already selected count as changed too, including those in the window corners
        // outside the disc, so the rectangle can be larger than the area that really changed.
        if (b == 1 || b == 2 || b == 4) {
          b = 1;
          qm_rect_extend(changed, x, y);
        } else {
          b = 0;
        }
      } else if (b == 2 || b == 4) {
        // Label 4 was 0 before the stroke and returns to 0. Bytes without a working label are left
        // alone in this mode, so selected pixels that no family reached stay selected.
        b = 0;
        qm_rect_extend(changed, x, y);
      } else if (b == 3) {
        b = 1;
      }
    }
  }
  clearMap();
}

void ER_selection::DoSelection(const int* pixels, unsigned char* mask, int width, int height,
                               int cx, int cy, qm_rect* changed) {
  // The centre must lie at least one pixel inside the border, so images narrower or lower than 3
  // pixels are never changed.
  if (templ == nullptr || cx < 1 || cx > width - 2 || cy < 1 || cy > height - 2) return;
  grow(pixels, mask, width, height, cx, cy, false, changed);
}

void ER_selection::DeSelection(const int* pixels, unsigned char* mask, int width, int height,
                               int cx, int cy, qm_rect* changed) {
  if (templ == nullptr || cx < 0 || cx >= width || cy < 0 || cy >= height) return;
  // A removing stroke acts only when its centre pixel is selected at present.
  if (mask[static_cast<int64_t>(cy) * width + cx] != 1) return;
  grow(pixels, mask, width, height, cx, cy, true, changed);
}

// Paints the whole disc, rim included, without looking at the photo. Only bytes equal to the from
// value are rewritten, so here the changed rectangle grows by truly altered pixels alone.
void ER_selection::stamp(unsigned char* mask, int width, int height, int cx, int cy,
                         unsigned char from, unsigned char to, qm_rect* changed) {
  Span w{};
  if (!window_meets(width, height, cx, cy, &w)) return;
  for (int y = w.y0; y <= w.y1; ++y) {
    for (int x = w.x0; x <= w.x1; ++x) {
      if (templ[(y - cy + r) * side() + (x - cx + r)] == kOutside) continue;
      unsigned char& b = mask[static_cast<int64_t>(y) * width + x];
      if (b != from) continue;
      b = to;
      qm_rect_extend(changed, x, y);
    }
  }
}

void ER_selection::Brush_Add(unsigned char* mask, int width, int height, int cx, int cy,
                             qm_rect* changed) {
  stamp(mask, width, height, cx, cy, 0, 1, changed);
}

void ER_selection::Brush_Del(unsigned char* mask, int width, int height, int cx, int cy,
                             qm_rect* changed) {
  stamp(mask, width, height, cx, cy, 1, 0, changed);
}
