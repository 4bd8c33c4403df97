// Smart brush of the object selection: the brush template, the priority queue of the region
// growing and the grow, shrink and plain-brush operations on a selection mask.
#pragma once

#include <cstdint>

// Inclusive pixel rectangle; empty forms have left > right or top > bottom.
struct qm_rect {
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t bottom;
};

// Extends r by (x, y).
inline void qm_rect_extend(qm_rect* r, int x, int y) {
  if (x < r->left) r->left = x;
  if (x > r->right) r->right = x;
  if (y < r->top) r->top = y;
  if (y > r->bottom) r->bottom = y;
}

// One candidate pixel of the region growing.
struct node {
  int32_t x;
  int32_t y;
  int32_t cost;   // accumulated path cost from the owning seed family
  int32_t label;  // 1 centre family, 0 rim family
  node* prev;
  node* next;
};

// Cost-ordered doubly linked list. Up to kCheckpoints checkpoints, one every step entries, let an
// insertion skip ahead. Equal costs queue first in, first out while the list holds at most step
// entries, and last in, first out beyond.
class D_Queue {
 public:
  static constexpr int kCheckpoints = 100;

  D_Queue();
  ~D_Queue();
  D_Queue(const D_Queue&) = delete;
  D_Queue& operator=(const D_Queue&) = delete;

  int push(node* n);
  node* pop();  // only when !empty()
  int empty() const { return head == nullptr || size == 0; }
  // Empties the list and clears every checkpoint.
  void clear();
  // Takes n out of the list (n must be queued).
  void unlink(node* n);

  node* head = nullptr;
  node* tail = nullptr;
  int32_t size = 0;
  node** skip = nullptr;  // kCheckpoints entries; a null ends the usable part
  int32_t step = 100;

 private:
  // Invariant: every checkpoint before the first null is a queued entry and every one after it
  // is null, so a walk never starts outside the list.
  void truncate_skip(int from);
};

class ER_selection {
 public:
  ER_selection() = default;
  ~ER_selection() { destroyResource(); }
  ER_selection(const ER_selection&) = delete;
  ER_selection& operator=(const ER_selection&) = delete;

  // 1 when the brush is ready, 0 when memory ran out (the brush then holds nothing).
  int initial(int r, int c);
  int set_brush(int r, int c);
  void destroyResource();

  static int cal_cost(const int* pixels, int width, int x1, int y1, int x2, int y2);

  void DoSelection(const int* pixels, unsigned char* mask, int width, int height, int cx, int cy,
                   qm_rect* changed);
  void DeSelection(const int* pixels, unsigned char* mask, int width, int height, int cx, int cy,
                   qm_rect* changed);
  void Brush_Add(unsigned char* mask, int width, int height, int cx, int cy, qm_rect* changed);
  void Brush_Del(unsigned char* mask, int width, int height, int cx, int cy, qm_rect* changed);

  // Template cell values.
  static constexpr unsigned char kOutside = 0;
  static constexpr unsigned char kRim = 1;
  static constexpr unsigned char kRing = 2;
  static constexpr unsigned char kCentre = 3;

  unsigned char* templ = nullptr;  // (2r+1)^2 cells, row-major
  node* pool = nullptr;            // cellCount + 1 records
  node** nodeMap = nullptr;        // (2r+1)^2, all null between operations
  int32_t* hCost = nullptr;        // step cost to the left neighbour, per window cell
  int32_t* vCost = nullptr;        // step cost to the upper neighbour, per window cell
  int32_t r = 0;
  int32_t c = 0;
  int32_t cellCount = 0;
  int32_t nodesUsed = 0;
  D_Queue* queue = nullptr;

 private:
  int build(int r, int c);
  int side() const { return 2 * r + 1; }
  // The part of the window centred at (cx, cy) that lies in the image; false when none does.
  struct Span {
    int x0, x1, y0, y1;
  };
  bool window_meets(int width, int height, int cx, int cy, Span* span) const;
  void grow(const int* pixels, unsigned char* mask, int width, int height, int cx, int cy,
            bool shrink, qm_rect* changed);
  void stamp(unsigned char* mask, int width, int height, int cx, int cy, unsigned char from,
             unsigned char to, qm_rect* changed);
};
