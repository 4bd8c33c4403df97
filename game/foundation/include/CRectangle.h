// The integer rectangle of the user interface and the 2D renderer: x, y,
// width, height as signed 16-bit values; right = x + width, bottom = y + height.
#ifndef VAYLO_CRECTANGLE_H
#define VAYLO_CRECTANGLE_H

#include <stdint.h>

class CRectangle {
 public:
  // The intersection with r; an axis without overlap keeps its start and gets extent 0.
  void Clip(const CRectangle& r);
  // 1 unless one lies wholly right of or below the other with a gap (touching counts).
  int Intersects(const CRectangle& r) const;
  int Contains(const CRectangle& r) const;
  // The bounding box of both; an empty r changes nothing, an empty this becomes r.
  void Combine(const CRectangle& r);
  // Moves (never resizes) into r shrunk by margin; left and top win.
  void FitToRect(const CRectangle& r, short margin);
  void Subtract(const CRectangle& r);

  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
};

#endif  // VAYLO_CRECTANGLE_H
