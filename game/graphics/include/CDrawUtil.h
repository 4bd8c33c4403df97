// Plain shapes drawn through the 2D interface singleton: a filled rectangle
// or line in one colour, a frame of a given thickness and an image repeated
// over a rectangle.
#ifndef VAYLO_CDRAWUTIL_H
#define VAYLO_CDRAWUTIL_H

#include <stdint.h>

#include "ICGraphics2d.h"

class CDrawUtil {
 public:
  // A set bit leaves that edge out.
  enum eDrawFrameFlags : int32_t { kNoTop = 1, kNoBottom = 2, kNoLeft = 4, kNoRight = 8 };

  // The rectangle with opposite corners (x0, y0), (x1, y1) (Rectangles) or
  // the segment between them (Lines); argb stays the current colour.
  static void Fill(int x0, int y0, int x1, int y1, unsigned int argb,
                   ICGraphics2d::Primitive primitive);
  // The outline of r, thickness pixels wide, inside r.
  static void DrawFrame(const CRectangle& r, unsigned int argb, int thickness,
                        eDrawFrameFlags flags);
  // The image repeated from (x0, y0) right and down up to (x1, y1); the last
  // column and row show the top-left part that fits.
  static void RenderImageTiled(ICRenderSurface* surface, int x0, int y0, int x1, int y1);
};

#endif  // VAYLO_CDRAWUTIL_H
