// Pixel operations on raw images (24-bit three bytes, 16-bit RGB565 words, 8-bit grey; rows top
// to bottom without padding): scaling, stamp styling, colour models and depth conversion.
#pragma once

#include <cstdint>

extern "C" {

// Scaling (10-bit fixed-point steps). 0 for a null buffer or a size of 0 or below.
int _qorZQV_24BitColorImageResizeOffsetMapping(const uint8_t* src, int srcWidth, int srcHeight,
                                               uint8_t* dst, int dstWidth, int dstHeight,
                                               int margin, int mode);
int _qorZQV_24BitColorImageResizeOffsetMappingForMultiFrame(const uint8_t* src, int srcWidth,
                                                            int srcHeight, uint8_t* dst,
                                                            int dstWidth, int dstHeight, int bands,
                                                            int band);
int _qorZQV_ImageResizeNN24(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                            int srcWidth, int srcHeight);
int _qorZQV_ImageResizeBL24(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                            int srcWidth, int srcHeight);
int _qorZQV_ImageResizeBL16(uint16_t* dst, int dstWidth, int dstHeight, const uint16_t* src,
                            int srcWidth, int srcHeight);

// Intensity and stamps
int _qorZQV_ChangeImageIntensityValue(uint8_t* image, int width, int x, int y, int delta, int, int,
                                      int, int);
int32_t _qorZQV_GetBoundaryStrength(int32_t a, int32_t b, int32_t n, int32_t c);
int qorZQV_ReplaceBackgroundPixels(uint8_t* image, int width, int height, int step, uint8_t keyR,
                                   uint8_t keyG, uint8_t keyB);
// Shapes a 24-bit stamp image with the template file of its style and size, read through the
// application's file service; the template's zero bytes become the key colour.
int qorZQV_ImageStyling(void* app, uint8_t* image, int width, int height, int style, int size,
                        int unused, uint8_t keyR, uint8_t keyG, uint8_t keyB);
int qorZQV_ImageEmbossing(uint8_t* image, int width, int height, int enable, int border,
                          int exponent, int strength, int unused, uint8_t keyR, uint8_t keyG,
                          uint8_t keyB);

// Colour models; the integer forms return the hue.
int qorZQV_ImageUtil_Rgb2Hsv_Int(int red, int green, int blue, int* hue, int* saturation,
                                 int* value);
int qorZQV_ImageUtil_Hsv2Rgb_Int(int hue, int saturation, int value, int* red, int* green,
                                 int* blue);
void Rgb2Hsv(float red, float green, float blue, float* hue, float* saturation, float* value);
void Hsv2Rgb(float hue, float saturation, float value, float* red, float* green, float* blue);
int qorZQV_ImageUtil_Rgb2Hsv(int red, int green, int blue, int* hue, int* saturation, int* value);
int qorZQV_ImageUtil_Hsv2Rgb(int hue, int saturation, int value, int* red, int* green, int* blue);

// Grey and depth conversion
uint8_t QOR_RGB888_TO_GRAY(int red, int green, int blue);
uint8_t QOR_RGB565_TO_GRAY(uint16_t word);
int QorImage_ConvertBmp24_to_Raw(const uint8_t* src, uint8_t* dst, int width, int height,
                                 int srcStride);
int QorImage_ConvertImageData(uint8_t* dst, int dstDepth, int dstBgr, const uint8_t* src,
                              int srcDepth, int srcBgr, int width, int height);

}  // extern "C"
