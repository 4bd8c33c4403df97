// Registry of the application's services. The engine passes the application handle it was given
// unchanged as each service's first argument. A slot may be empty: callers test it and fail the
// operation with the service's failure result.
#pragma once

#include <cstdint>

#include "zqv_object.h"

extern "C" {

// Declares the contract between the engine and the application: a function type for each service
// signature, the global slots that hold the functions, and the setters that fill them. The
// application registers its functions first; engine code then reads a slot, tests it for null and
// calls through it with the application handle. Results come back either through pointer arguments
// beside an int result or as a returned image buffer with its dimensions written through pointers.
// Everything has C linkage, so names and signatures must agree on both sides.
typedef int (*ZQV_CB_LoadJPEGFileToRawImage)(void* app, const char* path, uint8_t** image,
                                             int* width, int* height, int* bpp);
// Takes its JPEG data from memory as a pointer and a count, with a name beside it; the raw image
// comes back through the same four outputs as in the file loader above.
typedef int (*ZQV_CB_LoadTempJPEGMemoryToRawImage)(void* app, const uint8_t* jpeg, int count,
                                                   const char* name, uint8_t** image, int* width,
                                                   int* height, int* bpp);
// Hands back data and a count only: unlike the raw loaders it has no outputs for width, height or
// bpp.
typedef int (*ZQV_CB_LoadJPEGFileToJPEGImage)(void* app, const char* path, uint8_t** bytes,
                                              int* count);
// The two last values are plain ints with neutral names, so their order matters and the compiler
// cannot catch a swap.
typedef int (*ZQV_CB_SaveRawImageToJPEGFile)(void* app, const char* path, const uint8_t* image,
                                             int width, int height, int arg1, int arg2);
// Takes a path and also returns data through bytes and count, so an implementation has to fill
// both outputs.
typedef int (*ZQV_CB_SaveRawImageToJPEGMemory)(void* app, const char* path, const uint8_t* image,
                                               int width, int height, int bpp, int quality,
                                               int limit, uint8_t** bytes, int* count);
// The same inputs as the memory variant above, without the two outputs. Both limit-size slots,
// Void and Char, use this type.
typedef int (*ZQV_CB_SaveJPEGToFileWithLimitSize)(void* app, const char* path, const uint8_t* image,
                                                  int width, int height, int bpp, int quality,
                                                  int limit);
// Takes data with its count and no dimensions, in contrast to the savers above, which take pixels
// with width and height.
typedef int (*ZQV_CB_SaveJPEGMemoryToFile)(void* app, const char* path, const uint8_t* bytes,
                                           int count);
// The screen and the rectangle are both const: the service reads them and must not write through
// them.
typedef int (*ZQV_CB_UpdateImageRegion)(void* app, const uint8_t* screen, int width, int height,
                                        int bpp, const ZQV_RECT* rect);
// The image is the return value, and only its width and height are written back; there is no bpp
// output. Text and font are 16-bit units with separate lengths, and each colour part ranges from 0
// to 255.
typedef uint8_t* (*ZQV_CB_GetTextObjectImageBuffer)(void* app, const uint16_t* text, int textLength,
                                                    const uint16_t* font, int fontLength,
                                                    uint8_t red, uint8_t green, uint8_t blue,
                                                    int8_t sizeCode, int* width, int* height);
typedef uint8_t* (*ZQV_CB_GetStampObjectImageBuffer)(void* app, int stampId, int* width,
                                                     int* height);
// Takes the same text, font and size code as the text image service but no colour, and reports
// dimensions without returning an image.
typedef int (*ZQV_CB_GetTextSize)(void* app, const uint16_t* text, int textLength,
                                  const uint16_t* font, int fontLength, int8_t sizeCode, int* width,
                                  int* height);
// The key is a number, not a file name; no path passes through this call.
typedef int32_t (*ZQV_CB_GetTempFileNameKey)(void* app);
// Returns nothing, so the caller cannot learn from the call whether the file was removed. The last
// parameter must stay in an implementation's signature even if it ignores it.
typedef void (*ZQV_CB_DeleteTempFIle)(void* app, const char* path, int unused);
typedef void (*ZQV_CB_DeleteAllTempFIle)(void* app);
typedef int (*ZQV_CB_SaveFlash)(void* app);
// Can deliver two things in one call: the returned image buffer with its dimensions and bpp, and
// separate data through jpeg and jpegCount.
typedef uint8_t* (*ZQV_CB_GetImageObjectImageBuffer)(void* app, const char* path, int index,
                                                     int style, uint8_t inputFlag, int* width,
                                                     int* height, int* bpp, uint8_t** jpeg,
                                                     int* jpegCount);
// Selected by index like a stamp by its id, but this one also reports bpp.
typedef uint8_t* (*ZQV_CB_GetBackgroundIndexImageBuffer)(void* app, int index, int* width,
                                                         int* height, int* bpp);

// These are declarations only; the single definition of each slot, with its null start value, is
// in zqv_callbacks.cpp.
extern ZQV_CB_UpdateImageRegion QorZQV_AppCB_UpdateImageRegion;
extern ZQV_CB_GetTextObjectImageBuffer QorZQV_AppCB_GetTextObjectImageBuffer;
extern ZQV_CB_GetStampObjectImageBuffer QorZQV_AppCB_GetStampObjectImageBuffer;
extern ZQV_CB_GetImageObjectImageBuffer QorZQV_AppCB_GetImageObjectImageBuffer;
extern ZQV_CB_GetTextSize QorZQV_AppCB_GetTextSize;
// This slot and the next have the same type, so mixing them up compiles without a warning.
extern ZQV_CB_LoadJPEGFileToRawImage QorZQV_AppCB_LoadJPEGFileToRawImageVoid;
extern ZQV_CB_LoadJPEGFileToRawImage QorZQV_AppCB_LoadJPEGFileToRawImageChar;
extern ZQV_CB_LoadTempJPEGMemoryToRawImage QorZQV_AppCB_LoadTempJPEGMemoryToRawImage;
extern ZQV_CB_LoadJPEGFileToJPEGImage QorZQV_AppCB_LoadJPEGFileToJPEGImage;
extern ZQV_CB_SaveRawImageToJPEGFile QorZQV_AppCB_SaveRawImageToJPEGFile;
extern ZQV_CB_SaveRawImageToJPEGMemory QorZQV_AppCB_SaveRawImageToJPEGMemory;
extern ZQV_CB_SaveJPEGToFileWithLimitSize QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid;
extern ZQV_CB_SaveJPEGToFileWithLimitSize QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar;
extern ZQV_CB_GetTempFileNameKey QorZQV_AppCB_GetTempFileNameKey;
extern ZQV_CB_DeleteTempFIle QorZQV_AppCB_DeleteTempFIle;
extern ZQV_CB_DeleteAllTempFIle QorZQV_AppCB_DeleteAllTempFIle;
extern ZQV_CB_SaveJPEGMemoryToFile QorZQV_AppCB_SaveJPEGMemoryToFile;
extern ZQV_CB_SaveFlash QorZQV_AppCB_SaveFlash;
extern ZQV_CB_GetBackgroundIndexImageBuffer QorZQV_AppCB_GetBackgroundIndexImageBuffer;

// Each setter accepts only its slot's function type, so a function with another signature is
// rejected at compile time unless it is cast.
void QorZQV_SetCallback_UpdateImageRegion(ZQV_CB_UpdateImageRegion cb);
void QorZQV_SetCallback_GetTextObjectImageBuffer(ZQV_CB_GetTextObjectImageBuffer cb);
void QorZQV_SetCallback_GetStampObjectImageBuffer(ZQV_CB_GetStampObjectImageBuffer cb);
void QorZQV_SetCallback_GetImageObjectImageBuffer(ZQV_CB_GetImageObjectImageBuffer cb);
void QorZQV_SetCallback_GetTextSize(ZQV_CB_GetTextSize cb);
void QorZQV_SetCallback_LoadJPEGFileToRawImageVoid(ZQV_CB_LoadJPEGFileToRawImage cb);
void QorZQV_SetCallback_LoadJPEGFileToRawImageChar(ZQV_CB_LoadJPEGFileToRawImage cb);
void QorZQV_SetCallback_LoadTempJPEGMemoryToRawImage(ZQV_CB_LoadTempJPEGMemoryToRawImage cb);
void QorZQV_SetCallback_LoadJPEGFileToJPEGImage(ZQV_CB_LoadJPEGFileToJPEGImage cb);
void QorZQV_SetCallback_SaveRawImageToJPEGFile(ZQV_CB_SaveRawImageToJPEGFile cb);
void QorZQV_SetCallback_SaveRawImageToJPEGMemory(ZQV_CB_SaveRawImageToJPEGMemory cb);
// This pair fills the SaveJPEGToFileWithLimitSize slots, despite the shorter name.
void QorZQV_SetCallback_SaveJPEGFileWithLimitSizeVoid(ZQV_CB_SaveJPEGToFileWithLimitSize cb);
void QorZQV_SetCallback_SaveJPEGFileWithLimitSizeChar(ZQV_CB_SaveJPEGToFileWithLimitSize cb);
void QorZQV_SetCallback_GetTempFileNameKey(ZQV_CB_GetTempFileNameKey cb);
void QorZQV_SetCallback_DeleteTempFIle(ZQV_CB_DeleteTempFIle cb);
void QorZQV_SetCallback_DeleteAllTempFIle(ZQV_CB_DeleteAllTempFIle cb);
void QorZQV_SetCallback_SaveJPEGMemoryToFile(ZQV_CB_SaveJPEGMemoryToFile cb);
void QorZQV_SetCallback_SaveFlash(ZQV_CB_SaveFlash cb);
void QorZQV_SetCallback_GetBackgroundIndexImageBuffer(ZQV_CB_GetBackgroundIndexImageBuffer cb);

}  // extern "C"
