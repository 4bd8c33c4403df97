// Drawing the photo against the selection mask (colour where selected, grey elsewhere, or the
// reverse) and carrying a selection made on a reduced photo over to the full-size mask.
#pragma once

#include "kq/export.h"

// Grey of an ARGB pixel: alpha kept, red, green and blue set to (r + g + b) / 3.
int qm_gray_pixel(int argb);

void qm_argb2gray(const int* source, int width, int height, int* destination);
// Inclusive rectangle; nothing when top > bottom or left > right.
void qm_draw_withmask(const int* source, int* destination, const unsigned char* mask, int width,
                      int left, int right, int top, int bottom);
void qm_draw_reverse_mask(const int* source, int* destination, unsigned char* mask, int width,
                          int height);

extern "C" {
KQ_EXPORT void qm_draw_withmask_v2(const int* source, int* destination, const unsigned char* mask,
                                   int width, int left, int right, int top, int bottom);
// The fourth argument is not read.
KQ_EXPORT void qm_draw_reverse_mask_v2(const int* source, int* destination, unsigned char* mask,
                                       int unused, int outWidth, int outHeight, int maskWidth,
                                       int maskHeight, float s);
// s = small size / full size. Blocks and photo samples are kept inside the full image
// (fullWidth x fullHeight); nothing happens unless s is a positive finite number.
KQ_EXPORT void qm_modify_mask(const unsigned char* small, unsigned char* full, const int* photo,
                              int smallWidth, int smallHeight, int fullWidth, int fullHeight,
                              float s, int x0, int x1, int y0, int y1, int mode);
}
