// Rectangle clipping, tests and moves.
#include "CRectangle.h"

#include "CFileUtil.h"

void CRectangle::Clip(const CRectangle& r) {
  CGenUtil::ClipRegionToRegion(r.x, r.width, x, width);
  CGenUtil::ClipRegionToRegion(r.y, r.height, y, height);
}

// Touching counts: x 0 with width 10 meets a rectangle that starts at x 10.
int CRectangle::Intersects(const CRectangle& r) const {
  if (r.x > x + width || x > r.x + r.width) return 0;
  if (r.y > y + height || y > r.y + r.height) return 0;
  return 1;
}

// Shared edges count as inside, so a rectangle contains itself.
int CRectangle::Contains(const CRectangle& r) const {
  return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height ? 1 : 0;
}

// Grows to the smallest rectangle around both, gap included: x 0 width 10 with x 20 width 5 gives
// width 25. An empty rectangle adds nothing.
void CRectangle::Combine(const CRectangle& r) {
  if (r.width == 0 || r.height == 0) return;
  if (width == 0 || height == 0) {
    *this = r;
    return;
  }
  // Edges in 16-bit arithmetic, as stored.
  const int16_t right = static_cast<int16_t>(x + width);
  const int16_t bottom = static_cast<int16_t>(y + height);
  const int16_t rRight = static_cast<int16_t>(r.x + r.width);
  const int16_t rBottom = static_cast<int16_t>(r.y + r.height);
  // The far edges are worked out above because x and y change here.
  if (r.x < x) x = r.x;
  if (r.y < y) y = r.y;
  width = static_cast<int16_t>((right > rRight ? right : rRight) - x);
  height = static_cast<int16_t>((bottom > rBottom ? bottom : rBottom) - y);
}

// Moves only; width and height stay as they are.
void CRectangle::FitToRect(const CRectangle& r, short margin) {
  if (x + width + margin > r.x + r.width) x = static_cast<int16_t>(r.x + r.width - width - margin);
  if (y + height + margin > r.y + r.height)
    y = static_cast<int16_t>(r.y + r.height - height - margin);
  // The near edges come last and win when there is no fit: width 12 in a region from 0 to 10 with
  // margin 1 first gets x = -3, then 1.
  if (x < r.x + margin) x = static_cast<int16_t>(r.x + margin);
  if (y < r.y + margin) y = static_cast<int16_t>(r.y + margin);
}

void CRectangle::Subtract(const CRectangle& r) {
  if (r.x < x) {
    const int d = x - r.x;
    x = static_cast<int16_t>(x + d);
    width = static_cast<int16_t>(width - d);
  } else if (r.x > x) {
    width = static_cast<int16_t>(width - r.width);
  } else if (r.y < y) {
    const int d = y - r.y;
    y = static_cast<int16_t>(y + d);
    height = static_cast<int16_t>(height - d);
  } else if (r.y > y) {
    height = static_cast<int16_t>(height - r.height);
  }
}
