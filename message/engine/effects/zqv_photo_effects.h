// Photo effects of the message library on Java pixel arrays (0xAARRGGBB words, row-major, width
// words a row), in place and without a message context, and the pencil sketch with its
// recursive Gaussian.
//
// Every operation checks its sizes against the array lengths it is given: width x height pixels
// must lie in the array (computed in 64 bits) and a region (left, top, right, bottom; right and
// bottom exclusive) must lie inside width x height. Results: 1 done (an empty region changes
// nothing and is done), 0 refused or out of memory, with the pixels unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kq/export.h"

extern "C" {
// a | b << 8 | c << 16 | d << 24, and c | b << 8 | a << 16 | d << 24.
KQ_EXPORT uint32_t pack8888(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
KQ_EXPORT uint32_t pack8888ForScreen(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
}

struct ZQV_EFFECT_REGION {
  int left;
  int top;
  int right;   // exclusive
  int bottom;  // exclusive
};

// Colour filters of a region; every written pixel gets alpha 255.
enum ZQV_COLOUR_FILTER {
  kZqvBright,
  kZqvDark,
  kZqvGray,
  kZqvNegative,
  kZqvSepia,
  kZqvPolaroid,
  kZqvLomo
};
int qorZQVEffect_Filter(ZQV_COLOUR_FILTER filter, uint32_t* px, size_t length, int width,
                        int height, ZQV_EFFECT_REGION region);
// Box blur of size x size over summed-area tables of the whole image (size at least 1; the sum is
// divided by size x size, clipped to 255).
int qorZQVEffect_Blur(uint32_t* px, size_t length, int width, int height, ZQV_EFFECT_REGION region,
                      int size);
int qorZQVEffect_CombineImages(uint32_t* dst, size_t dstLength, const uint32_t* src,
                               size_t srcLength, int width, int height, ZQV_EFFECT_REGION region);
int qorZQVEffect_CombinePolaroid(uint32_t* dst, size_t dstLength, const uint32_t* src,
                                 size_t srcLength, int width, int height, ZQV_EFFECT_REGION region);
int qorZQVEffect_CombineVignetting(uint32_t* dst, size_t dstLength, int width, int height,
                                   const uint32_t* overlay, size_t overlayLength, int overlayWidth,
                                   int overlayHeight, ZQV_EFFECT_REGION region);
// Whole-image conversions.
enum ZQV_IMAGE_CONVERSION { kZqvRgbToBgr, kZqvAlphaOnBlack, kZqvAlphaOnWhite };
int qorZQVEffect_Convert(ZQV_IMAGE_CONVERSION conversion, uint32_t* px, size_t length, int width,
                         int height);
// The first count pixels equal to colour become 0x00FFFFFF; count must lie in 0 ... length.
int qorZQVEffect_ChangePixelToTransparent(uint32_t* px, size_t length, int count, uint32_t colour);
int qorZQVEffect_PencilSketch(uint32_t* px, size_t length, int width, int height,
                              ZQV_EFFECT_REGION region);

// Summed-area tables of a three-byte (R, G, B) image; sums wrap modulo 2^32, so a window sum
// below 2^32 comes out exact.
void QorZQVApp_Android_GetIntergralImg(const uint8_t* rgb, uint32_t* red, uint32_t* green,
                                       uint32_t* blue, int width, int height);

// Pencil sketch stages on grey images of w x h bytes. 1, or 0 when work memory ran out.
int QorZQVApp_Android_Dodge(const uint8_t* in, uint8_t* out, int w, int h, int noisePercent);
int GaussianSmoothing(const uint8_t* in, uint8_t* out, float horizontalRadius, float verticalRadius,
                      int w, int h);
// Standard deviation of the Gaussian for a radius: R = |radius| + 1, sigma = sqrt(R^2 / (2 ln
// 255)).
float qorZQV_GaussianSigma(float radius);
void find_constants(float* n_p, float* n_m, float* d_p, float* d_m, float* bd_p, float* bd_m,
                    float sigma);
void transfer_pixels(const float* a, const float* b, uint8_t* out, int bytesPerPixel, int count);
int QorZQVApp_Android_AddNoise(uint8_t* in, uint8_t* out, double probability, double amplitude,
                               int w, int h);
void QorZQVApp_Android_Diagonal(const uint8_t* in, uint8_t* out, int w, int h);
