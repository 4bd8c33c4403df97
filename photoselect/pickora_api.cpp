// Selection API: the library state and the operations on it.
#include "photoselect/pickora_api.h"

#include <cstdint>
#include <new>

#include "photoselect/qm_memory.h"
#include "photoselect/region_clean.h"

// Keeps one selection for the whole process: a brush object, its stored size, and the bounding box
// of the pixels selected in a mask the caller owns, where 1 means selected. Strokes go through
// qm_modify_pickora, which has the brush edit the mask and then adjusts the box. They have no
// effect until qm_init_pickora or qm_set_brush_size has built a brush. The globals are shared
// without a lock, so callers must keep calls in sequence.
ER_selection* g_ERBrush = nullptr;
// Held outside the brush, so the size outlasts qm_destroy_pickora and seeds the next
// qm_init_pickora.
int g_Brush_Radius = 10;
int g_Brush_Center = 1;
qm_rect g_object_boundary = {0, 0, 0, 0};
qm_rect g_fill_boundary = {0, 0, 0, 0};

namespace {

// Empty form of init, reset and inversion.
qm_rect EmptyAfterReset(int width, int height) {
  // Field order is left, right, top, bottom: 640 x 480 gives {639, 0, 479, 0}. With left past
  // right, a min/max merge with the first change yields just that change's bounds. The 64-bit test
  // keeps width - 1 from overflowing at INT32_MIN.
  return qm_rect{
      static_cast<int32_t>(static_cast<int64_t>(width) - 1 < INT32_MIN ? INT32_MIN : width - 1), 0,
      static_cast<int32_t>(static_cast<int64_t>(height) - 1 < INT32_MIN ? INT32_MIN : height - 1),
      0};
}

// The old brush goes first, so a failure leaves no brush rather than the previous one.
bool NewBrush(int radius, int centre) {
  delete g_ERBrush;
  g_ERBrush = new (std::nothrow) ER_selection();
  if (g_ERBrush != nullptr && g_ERBrush->initial(radius, centre)) return true;
  delete g_ERBrush;
  g_ERBrush = nullptr;
  return false;
}

}  // namespace

int qm_init_pickora(int width, int height) {
  delete g_ERBrush;
  g_ERBrush = nullptr;
  g_object_boundary = EmptyAfterReset(width, height);
  return NewBrush(g_Brush_Radius, g_Brush_Center) ? 1 : 0;
}

void qm_destroy_pickora() {
  delete g_ERBrush;
  g_ERBrush = nullptr;
}

// A size out of range leaves the current brush alone. An accepted size is stored before the build,
// so the getters report it even if the build fails.
int qm_set_brush_size(int radius, int centre) {
  if (radius < 0 || radius > kMaxBrushRadius || centre < 0 || centre > kMaxBrushRadius) return 0;
  g_Brush_Radius = radius;
  g_Brush_Center = centre;
  return NewBrush(radius, centre) ? 1 : 0;
}

int qm_get_brush_radius() { return g_Brush_Radius; }
int qm_get_brush_center() { return g_Brush_Center; }

void qm_reset_pickora(unsigned char* mask, int width, int height) {
  if (mask != nullptr && width > 0 && height > 0) {
    qm_memset(mask, 0, static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  g_object_boundary = EmptyAfterReset(width, height);
}

void qm_reinit_pickora(unsigned char*, int, int, int, int, int, int) {}

void qm_inverse_mask(unsigned char* mask, int width, int height) {
  g_object_boundary = EmptyAfterReset(width, height);
  if (mask == nullptr || width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y) {
    unsigned char* row = mask + static_cast<int64_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Any value other than 1 counts as unselected: a row {1, 0, 2} becomes {0, 1, 1}.
      if (row[x] == 1) {
        row[x] = 0;
      } else {
        row[x] = 1;
        qm_rect_extend(&g_object_boundary, x, y);
      }
    }
  }
}

void qm_update_objectROI(const unsigned char* mask, int width, int height) {
  // Only the old box, cut to the image, is scanned, so the box can shrink but never grow to pixels
  // outside it.
  qm_rect old = g_object_boundary;
  if (old.left < 0) old.left = 0;
  if (old.top < 0) old.top = 0;
  if (old.right > width - 1) old.right = width - 1;
  if (old.bottom > height - 1) old.bottom = height - 1;
  g_object_boundary = qm_rect{width, 0, height, 0};
  if (mask == nullptr) return;
  for (int y = old.top; y <= old.bottom; ++y) {
    for (int x = old.left; x <= old.right; ++x) {
      if (mask[static_cast<int64_t>(y) * width + x] == 1) qm_rect_extend(&g_object_boundary, x, y);
    }
  }
}

void qm_set_objectROI(int left, int right, int top, int bottom) {
  g_object_boundary = qm_rect{left, right, top, bottom};
}

void qm_get_objectROI(qm_rect* out) {
  if (out != nullptr) *out = g_object_boundary;
}

int qm_reset_fill_boundary(int width, int height) {
  g_fill_boundary = EmptyAfterReset(width, height);
  return g_fill_boundary.left;
}

void qm_modify_pickora(const int* pixels, unsigned char* mask, int width, int height, int x, int y,
                       int mode, qm_rect* changed, int cleanup) {
  *changed = qm_rect{width, 0, height, 0};
  if (g_ERBrush == nullptr) return;
  switch (mode) {
    case kSmartAdd:
      g_ERBrush->DoSelection(pixels, mask, width, height, x, y, changed);
      break;
    case kSmartRemove:
      g_ERBrush->DeSelection(pixels, mask, width, height, x, y, changed);
      // Erase_Region searches the current box and rewrites it itself, hence the return before the
      // merge below.
      if (cleanup == 1) Erase_Region(mask, width, height, &g_object_boundary, changed);
      return;
    case kPlainAdd:
      g_ERBrush->Brush_Add(mask, width, height, x, y, changed);
      break;
    case kPlainErase:
      g_ERBrush->Brush_Del(mask, width, height, x, y, changed);
      return;
    default:
      return;
  }
  // Only the adding modes get here. The box must take in the new stroke before Fill_Region uses it
  // as its working area.
  qm_rect& o = g_object_boundary;
  if (changed->left < o.left) o.left = changed->left;
  if (changed->right > o.right) o.right = changed->right;
  if (changed->top < o.top) o.top = changed->top;
  if (changed->bottom > o.bottom) o.bottom = changed->bottom;
  if (cleanup == 1) Fill_Region(mask, width, height, o.left, o.right, o.top, o.bottom, changed);
}
