// Mask drawing and the upscaling of a reduced selection with colour refinement at its edges.
#include "photoselect/mask_draw.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Widened before the multiplication, so large images do not overflow the int range.
int64_t Index(int x, int y, int width) { return static_cast<int64_t>(y) * width + x; }

// trunc(v) for v >= 0, capped at limit (also for values beyond the int range); 0 for NaN.
int ToIndex(float v, int limit) {
  // Written as a negated comparison so that NaN also ends here. The limit is tested before the
  // cast because converting a float beyond the int range is undefined.
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(limit)) return limit;
  const int i = static_cast<int>(v);
  return i > limit ? limit : i;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Running sum of colours with a weight per sample; n counts the weights, so dividing by it gives
// the mean.
struct Average {
  int64_t r = 0, g = 0, b = 0, n = 0;
  void add(uint32_t p, int64_t times = 1) {
    r += ((p >> 16) & 0xFF) * times;
    g += ((p >> 8) & 0xFF) * times;
    b += (p & 0xFF) * times;
    n += times;
  }
};

}  // namespace

// 0xFF102030 has the channels 16, 32 and 48, whose mean is 32, and becomes 0xFF202020. The
// division truncates.
int qm_gray_pixel(int argb) {
  const auto p = static_cast<uint32_t>(argb);
  const uint32_t g = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
  return static_cast<int>((p & 0xFF000000u) | g << 16 | g << 8 | g);
}

void qm_argb2gray(const int* source, int width, int height, int* destination) {
  if (width <= 0 || height <= 0) return;
  const int64_t n = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < n; ++i) destination[i] = qm_gray_pixel(source[i]);
}

// The width is the row length of all three buffers. The rectangle is not clipped, so it has to lie
// inside the image. Only a mask byte of exactly 1 keeps its colour.
void qm_draw_withmask(const int* source, int* destination, const unsigned char* mask, int width,
                      int left, int right, int top, int bottom) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int64_t i = Index(x, y, width);
      destination[i] = mask[i] == 1 ? source[i] : qm_gray_pixel(source[i]);
    }
  }
}

// Inverts the mask in place and draws the result in the same pass, so colour shows where the
// selection is after the call. Bytes other than 1 count as unselected and become 1.
void qm_draw_reverse_mask(const int* source, int* destination, unsigned char* mask, int width,
                          int height) {
  if (width <= 0 || height <= 0) return;
  const int64_t n = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < n; ++i) {
    if (mask[i] == 1) {
      mask[i] = 0;
      destination[i] = qm_gray_pixel(source[i]);
    } else {
      mask[i] = 1;
      destination[i] = source[i];
    }
  }
}

extern "C" {

void qm_draw_withmask_v2(const int* source, int* destination, const unsigned char* mask, int width,
                         int left, int right, int top, int bottom) {
  qm_draw_withmask(source, destination, mask, width, left, right, top, bottom);
}

void qm_draw_reverse_mask_v2(const int* source, int* destination, unsigned char* mask, int,
                             int outWidth, int outHeight, int maskWidth, int maskHeight, float s) {
  if (maskWidth <= 0 || maskHeight <= 0 || outWidth <= 0 || outHeight <= 0) return;
  const int64_t n = static_cast<int64_t>(maskWidth) * maskHeight;
  // The inversion is finished before drawing starts. Several output pixels can read the same mask
  // cell, and inverting during the drawing would flip such a cell more than once.
  for (int64_t i = 0; i < n; ++i) mask[i] = mask[i] == 1 ? 0 : 1;
  for (int y = 0; y < outHeight; ++y) {
    const int my = Clamp(ToIndex(static_cast<float>(y) * s, maskHeight - 1), 0, maskHeight - 1);
    for (int x = 0; x < outWidth; ++x) {
      // Maps an output column back to the smaller mask: with s = 0.5, column 7 reads mask column
      // 3. The cap keeps rounding at the far edge inside the mask.
      const int mx = Clamp(ToIndex(static_cast<float>(x) * s, maskWidth - 1), 0, maskWidth - 1);
      const int64_t i = Index(x, y, outWidth);
      destination[i] = mask[Index(mx, my, maskWidth)] == 1 ? source[i] : qm_gray_pixel(source[i]);
    }
  }
}

// Turns each small mask cell into a block of the full mask. Cells that agree with their right,
// lower and diagonal neighbours are copied as they are; at an edge the photo decides pixel by
// pixel through its likeness to a reference colour. Mode 0 only adds selection in such edge
// blocks, any other mode only removes it.
void qm_modify_mask(const unsigned char* small, unsigned char* full, const int* photo,
                    int smallWidth, int smallHeight, int fullWidth, int fullHeight, float s, int x0,
                    int x1, int y0, int y1, int mode) {
  if (!(s > 0.0f) || !std::isfinite(s)) return;
  if (smallWidth <= 0 || smallHeight <= 0 || fullWidth <= 0 || fullHeight <= 0) return;
  x0 = x0 < 0 ? 0 : x0;
  y0 = y0 < 0 ? 0 : y0;
  x1 = x1 > smallWidth - 1 ? smallWidth - 1 : x1;
  y1 = y1 > smallHeight - 1 ? smallHeight - 1 : y1;
  // Photo samples just past a block stay on the last column and row.
  auto P = [&](int X, int Y) {
    return static_cast<uint32_t>(
        photo[Index(Clamp(X, 0, fullWidth - 1), Clamp(Y, 0, fullHeight - 1), fullWidth)]);
  };
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // X1 and Y1 are exclusive and equal the start of the next block, so blocks neither overlap
      // nor leave gaps. With s = 0.25, cell 3 covers columns 12 to 15.
      const int X0 = ToIndex(static_cast<float>(x) / s, fullWidth);
      const int X1 = ToIndex(static_cast<float>(x + 1) / s, fullWidth);
      const int Y0 = ToIndex(static_cast<float>(y) / s, fullHeight);
      const int Y1 = ToIndex(static_cast<float>(y + 1) / s, fullHeight);
      const int A = small[Index(x, y, smallWidth)];
      auto fill = [&](unsigned char v) {
        for (int Y = Y0; Y < Y1; ++Y) {
          for (int X = X0; X < X1; ++X) full[Index(X, Y, fullWidth)] = v;
        }
      };
      // The last column and row lack the neighbours needed for an edge test. Their blocks are
      // filled only with the value the mode stands for, 1 in mode 0 and 0 in mode 1; otherwise the
      // full mask keeps what it had.
      if (y + 1 >= smallHeight || x + 1 >= smallWidth) {
        if (static_cast<int64_t>(A) == 1 - static_cast<int64_t>(mode))
          fill(static_cast<unsigned char>(A));
        continue;
      }
      const int R = small[Index(x + 1, y, smallWidth)];
      const int D = small[Index(x, y + 1, smallWidth)];
      const int DR = small[Index(x + 1, y + 1, smallWidth)];
      if (A == R && A == D && A == DR) {
        fill(static_cast<unsigned char>(A));
        continue;
      }
      // A scale above 1 can leave a cell without any pixel: with s = 2, cell 0 runs from 0 to 0.
      if (X1 <= X0 || Y1 <= Y0) continue;
      // Reference colour of the selected side of the edge.
      Average avg;
      // Weight of the diagonal sample, so that this one pixel counts about as much as a run along
      // an edge. In a 4 x 4 block each run adds 4 samples and the corner also counts 4 times.
      const int64_t corner = X1 - X0 < Y1 - Y0 ? X1 - X0 : Y1 - Y0;
      // Mode 0 samples the corners whose cells are selected and the block edges between two such
      // corners. The other mode samples the side that shares the value of the cell itself, whether
      // selected or not.
      if (mode == 0) {
        if (A != 0) {
          avg.add(P(X0, Y0));
          if (R != 0) {
            for (int X = X0 + 1; X <= X1; ++X) avg.add(P(X, Y0));
          }
          if (D != 0) {
            for (int Y = Y0 + 1; Y <= Y1; ++Y) avg.add(P(X0, Y));
          }
          if (DR != 0) avg.add(P(X1, Y1), corner);
        }
        if (R != 0) {
          avg.add(P(X1, Y0));
          if (DR != 0) {
            for (int Y = Y0 + 1; Y <= Y1; ++Y) avg.add(P(X1, Y));
          }
        }
        if (D != 0) {
          avg.add(P(X0, Y1));
          if (DR != 0) {
            for (int X = X0 + 1; X <= X1; ++X) avg.add(P(X, Y1));
            avg.add(P(X1, Y1));
          }
        } else if (DR != 0) {
          avg.add(P(X1, Y1));
        }
      } else {
        avg.add(P(X0, Y0));
        if (A == R) {
          for (int X = X0 + 1; X <= X1; ++X) avg.add(P(X, Y0));
        }
        if (A == D) {
          for (int Y = Y0 + 1; Y <= Y1; ++Y) avg.add(P(X0, Y));
        }
        if (A == DR) avg.add(P(X1, Y1), corner);
      }
      if (avg.n == 0) continue;
      const int rr = static_cast<int>(avg.r / avg.n);
      const int gg = static_cast<int>(avg.g / avg.n);
      const int bb = static_cast<int>(avg.b / avg.n);
      for (int Y = Y0; Y < Y1; ++Y) {
        for (int X = X0; X < X1; ++X) {
          const uint32_t p = P(X, Y);
          const int pr = static_cast<int>((p >> 16) & 0xFF);
          const int pg = static_cast<int>((p >> 8) & 0xFF);
          const int pb = static_cast<int>(p & 0xFF);
          // Comparing green minus blue and green minus red cancels an even change of brightness,
          // which the green test then limits. Against a reference of (100, 120, 80) the pixel
          // (130, 150, 110) matches, while one brighter by 70 in every channel fails on green.
          const bool match =
              std::abs((pg - pb) - (gg - bb)) + std::abs((pg - pr) - (gg - rr)) < 40 &&
              std::abs(gg - pg) <= 59;
          unsigned char& b = full[Index(X, Y, fullWidth)];
          if (mode == 0) {
            // Pixels that do not match keep their earlier value, so an existing selection in the
            // full mask survives here.
            if (match) b = 1;
          } else if (A == 0) {
            // In an unselected cell the reference is the unselected colour, so a likeness clears
            // the pixel. In a selected cell it is the selected colour, and the pixel is cleared
            // when it differs.
            if (match) b = 0;
          } else if (A == 1) {
            if (!match) b = 0;
          }
        }
      }
    }
  }
}

}  // extern "C"
