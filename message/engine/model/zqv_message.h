// Message operations: strokes and new objects within the coding budget, background, audio and
// template properties, starting, loading, saving and ending a message, the message file writer
// and reader, and the page redraws.
#pragma once

#include <cstdint>

#include "qor_pf.h"
#include "zqv_container.h"
#include "zqv_context.h"

extern "C" {

constexpr int kZqvMaxPens = 1000;
constexpr int kZqvMaxTexts = 20;
constexpr int kZqvMaxStamps = 20;
constexpr int kZqvMaxDiagrams = 20;
constexpr int kZqvMaxTextLength = 128;
constexpr int kZqvMaxFontLength = 32;

// Strokes, new objects and the coding budget
int QorZQV_EncodeStrokeStart(ZQV_CONTEXT* ctx, void* app);
int QorZQV_EncodePointData(ZQV_CONTEXT* ctx, void* app, int x, int y);
int QorZQV_EncodeStrokeEnd(ZQV_CONTEXT* ctx, void* app);
int QorZQV_CloseStrokeEnd(ZQV_CONTEXT* ctx, void* app);
int qorZQV_IsEncodeStrokeStarted(ZQV_CONTEXT* ctx);
ZQV_OBJECT* qorZQV_AllocTempStrokeObject(ZQV_CONTEXT* ctx);
int QorZQV_EncodeNewStamp(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect, int style, int size,
                          int additionalId, int effect, int refresh);
int QorZQV_EncodeNewText(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect, int size,
                         const uint16_t* text, int textLength, const uint16_t* font, int fontLength,
                         int effect, int refresh);
int QorZQV_EncodeNewDiagram(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect, int shape,
                            int effect, int refresh);
int qorZQV_EncodeNewObject(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int refresh);
int qorZQV_ObjectStartSetting(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj);
int qorZQV_DataFullRollBack(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase);
int qorZQV_UpdateAvailableCodingSize(ZQV_CONTEXT* ctx);
int qorZQV_CheckUpdateCodingBitSize(ZQV_CONTEXT* ctx, const ZQV_OBJECT* added,
                                    const ZQV_OBJECT* replaced);
int qorZQV_CheckTempCodingBitSize(ZQV_CONTEXT* ctx, const ZQV_OBJECT* tmpl);
int QorZQV_GetFreeSpace(ZQV_CONTEXT* ctx);
int QorZQV_DrawLastStrokePoint(ZQV_CONTEXT* ctx, void* app);
int QorZQV_DrawLastObjectOnScreen(ZQV_CONTEXT* ctx, void* app);
int QorZQV_UpdateDrawing(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect);
int QorZQV_Redrawing(ZQV_CONTEXT* ctx, void* app, int refresh);

// Background, audio and the current object template
int QorZQV_SetBackgroundColor(ZQV_CONTEXT* ctx, void* app, int red, int green, int blue,
                              int refresh);
int QorZQV_SetBackgroundIndex(ZQV_CONTEXT* ctx, void* app, int index, int refresh);
int QorZQV_GetBackgroundIndexImage(ZQV_CONTEXT* ctx, void* app, int index);
int QorZQV_SetBackgroundJPEGFile(ZQV_CONTEXT* ctx, void* app, const char* name, int refresh);
int QorZQV_SetBackgroundRawImage(ZQV_CONTEXT* ctx, void* app, const uint8_t* pixels, int width,
                                 int height, int bpp, int refresh);
// Background style 5: copies one drawing buffer of bytes from image, which the caller may then
// reuse; the copy is freed when the background changes or the context closes.
int QorZQV_SetBackScreenBuf(ZQV_CONTEXT* ctx, void* app, uint8_t* image, int refresh);
int QorZQV_ModifyBackgroundImage(ZQV_CONTEXT* ctx, void* app, int delta, int refresh);
int qorZQV_ModifyBackgroundImage(ZQV_CONTEXT* ctx, int delta);
int qorZQV_SetBackgroundImage(ZQV_CONTEXT* ctx, const uint8_t* pixels, int width, int height,
                              int bpp);
uint8_t* qorZQV_DrawingSizeAlloc(ZQV_CONTEXT* ctx, const uint8_t* pixels, int width, int height,
                                 int bpp);
int qorZQV_SetBackgroundImageForSaving(const uint8_t* src, int width, int height, int bpp,
                                       uint8_t* dst, int dstWidth, int dstHeight);
int QorZQV_DecodeUpdateDrawBackground(ZQV_CONTEXT* ctx, void* app, int refresh);
int QorZQV_GetBackgroundStyle(ZQV_CONTEXT* ctx);
int QorZQV_GetBackgroundColor(ZQV_CONTEXT* ctx, int* red, int* green, int* blue);
int QorZQV_GetBackgroundColorR(ZQV_CONTEXT* ctx);
int QorZQV_GetBackgroundColorG(ZQV_CONTEXT* ctx);
int QorZQV_GetBackgroundColorB(ZQV_CONTEXT* ctx);
uint8_t* QorZQV_GetCurrentScreenBuf(ZQV_CONTEXT* ctx, int* width, int* height, int* bpp);
uint8_t* QorZQV_GetCurrentBackgroundBuf(ZQV_CONTEXT* ctx, int* width, int* height, int* bpp);
uint8_t* QorZQV_GetCurrentForegroundBuf(ZQV_CONTEXT* ctx, int* width, int* height, int* bpp);
int QorZQV_SetBGMIndex(ZQV_CONTEXT* ctx, int index);
int QorZQV_GetBGMIndex(ZQV_CONTEXT* ctx);
int QorZQV_SetBGAudioStyle(ZQV_CONTEXT* ctx, int style);
int QorZQV_GetBGAudioStyle(ZQV_CONTEXT* ctx);
int QorZQV_SetCurObjectType(ZQV_CONTEXT* ctx, void* app, int type);
int QorZQV_SetCurObjectStyle(ZQV_CONTEXT* ctx, void* app, int style);
int QorZQV_SetCurObjectSize(ZQV_CONTEXT* ctx, void* app, int size);
int QorZQV_SetCurObjectColor(ZQV_CONTEXT* ctx, void* app, int red, int green, int blue);
ZQV_OBJECT* QorZQV_GetCurObjectData(ZQV_CONTEXT* ctx);
int QorZQV_GetCurObjectType(ZQV_CONTEXT* ctx);
int QorZQV_GetCurObjectSize(ZQV_CONTEXT* ctx);
int QorZQV_GetCurObjectStyle(ZQV_CONTEXT* ctx);
int QorZQV_GetCurObjectColor(ZQV_CONTEXT* ctx, int* red, int* green, int* blue);
int QorZQV_GetCurObjectColorR(ZQV_CONTEXT* ctx);
int QorZQV_GetCurObjectColorG(ZQV_CONTEXT* ctx);
int QorZQV_GetCurObjectColorB(ZQV_CONTEXT* ctx);
int QorZQV_MakeDrawableImageBuffer(void* app, uint8_t* pixels, int width, int height, int style,
                                   int size, uint8_t keyR, uint8_t keyG, uint8_t keyB);
// A new diagram preview: RGB888 (RGB565 at 16 bits; red and blue exchanged when bgr is set at
// 24 bits), or null for another depth.
void* QorZQV_GetDiagramImageBuffer(void* corners, ZQV_RECT* bounds, ZQV_RECT* rect, int shape,
                                   int angle, int bgr, int red, int green, int blue, int bpp,
                                   int thickness);

// Pages used by saving
int QorZQV_UpdateValidFrameCheckTable(ZQV_CONTEXT* ctx);
int QorZQV_GetLastFrame(ZQV_CONTEXT* ctx);

// Pages (results 1/0 unless said otherwise)
int QorZQV_GetCurrentFrame(ZQV_CONTEXT* ctx);
int QorZQV_SetCurrentFrame(ZQV_CONTEXT* ctx, int page);
int QorZQV_GetValidPrevFrame(ZQV_CONTEXT* ctx);
int QorZQV_GetValidNextFrame(ZQV_CONTEXT* ctx);
int QorZQV_IsPrevFrame(ZQV_CONTEXT* ctx);
int QorZQV_IsNextFrame(ZQV_CONTEXT* ctx, void* app);
int QorZQV_SetPrevFrame(ZQV_CONTEXT* ctx, void* app, int refresh);
int QorZQV_SetNextFrame(ZQV_CONTEXT* ctx, void* app, int refresh);
int QorZQV_SelectNextFrame(ZQV_CONTEXT* ctx, void* app, int refresh);
int QorZQV_AddFrame(ZQV_CONTEXT* ctx, void* app, int refresh);
int QorZQV_InsertFrame(ZQV_CONTEXT* ctx, void* app, int page, int refresh);
int QorZQV_DeleteFrame(ZQV_CONTEXT* ctx, void* app, int page, int refresh);
// Deletes a page with all its objects as one undoable group.
int QorZQV_RemoveFrame(ZQV_CONTEXT* ctx, void* app, int page);

// Undo and redo of one user action (a group counts as one); the message is marked modified on
// every successful path.
int QorZQV_Undo(ZQV_CONTEXT* ctx, void* app);
int QorZQV_Redo(ZQV_CONTEXT* ctx, void* app);

// Starting, loading, saving and checking
int qorZQV_StartCoding(ZQV_CONTEXT* ctx, const ZQV_OBJECT* tmpl);
int qorZQV_IsCodingStarted(ZQV_CONTEXT* ctx);
int qorZQV_SetDrawingRegion(ZQV_DRAWING_DATA* d, const ZQV_RECT* rect);
int QorZQV_StartEncoding(ZQV_CONTEXT* ctx, const ZQV_RECT* rect, const ZQV_OBJECT* tmpl);
int QorZQV_TotalNewEncoding(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect,
                            const ZQV_OBJECT* tmpl);
int QorZQV_ClearEncoding(ZQV_CONTEXT* ctx, void* app);
int QorZQV_DecodingJPEGFile(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info,
                            const ZQV_RECT* rect);
int QorZQV_LoadEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info,
                        const ZQV_RECT* rect);
int QorZQV_TotalLoadEncodingFile(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info,
                                 const ZQV_RECT* rect);
int QorZQV_TotalDecodingJPEGFile(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info,
                                 const ZQV_RECT* rect);
int QorZQV_EndEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info, int save);
int QorZQV_SaveEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info);
int QorZQV_TotalSaveEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info);
int QorZQV_TotalEndEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info);
int qorZQV_UserImage_Counting(ZQV_CONTEXT* ctx);
int qorZQV_UserImage_Indexing(ZQV_CONTEXT* ctx);
int qorZQV_UserImage_DeIndexing(ZQV_CONTEXT* ctx);
int qorZQV_GetUserImageSize(ZQV_CONTEXT* ctx);
int QorZQV_IsZQVJPEGFile(void* app, const CodingFileInfo* info);
int QorZQV_IsZQVClipFile(void* app, const CodingFileInfo* info);
int qorZQV_IsOnlyPenObject(ZQV_CONTEXT* ctx);
// Options and statistics (0 for a null context unless said otherwise)
int QorZQV_GetImageBPP(ZQV_CONTEXT* ctx);
int QorZQV_GetColorBGROrder(ZQV_CONTEXT* ctx);
int QorZQV_GetPointSmoothing(ZQV_CONTEXT* ctx);
int QorZQV_SetPointSmoothing(ZQV_CONTEXT* ctx, int value);
int QorZQV_GetPointSampling(ZQV_CONTEXT* ctx);
int QorZQV_SetPointSampling(ZQV_CONTEXT* ctx, int value);
int QorZQV_GetSimplificationBufSize(ZQV_CONTEXT* ctx);
int QorZQV_SetSimplificationBufSize(ZQV_CONTEXT* ctx, int value);
float QorZQV_GetSimplificationTolerance(ZQV_CONTEXT* ctx);
int QorZQV_SetSimplificationTolerance(ZQV_CONTEXT* ctx, float value);
int QorZQV_GetGenerationExceptMinLength(ZQV_CONTEXT* ctx);
int QorZQV_SetGenerationExceptMinLength(ZQV_CONTEXT* ctx, int value);
int QorZQV_GetGenerationExceptMaxLength(ZQV_CONTEXT* ctx);
int QorZQV_SetGenerationExceptMaxLength(ZQV_CONTEXT* ctx, int value);
int QorZQV_GetGenerationAddPointGap(ZQV_CONTEXT* ctx);
int QorZQV_SetGenerationAddPointGap(ZQV_CONTEXT* ctx, int value);
float QorZQV_GetGenerationCurvature(ZQV_CONTEXT* ctx);
int QorZQV_SetGenerationCurvature(ZQV_CONTEXT* ctx, float value);
float QorZQV_GetNormalizeResizeRatio(ZQV_CONTEXT* ctx);
int QorZQV_SetAppVersion(ZQV_CONTEXT* ctx, int version);
int QorZQV_GetAppVersion(ZQV_CONTEXT* ctx);
int QorZQV_GetCompressMethod(ZQV_CONTEXT* ctx);
int QorZQV_GetCompressdCodeByteSize(ZQV_CONTEXT* ctx);
int QorZQV_GetTotalNodeCodeBitSize(ZQV_CONTEXT* ctx);
int QorZQV_GetTotalCodeByteSize(ZQV_CONTEXT* ctx);
int QorZQV_GetTotalSimplePointNum(ZQV_CONTEXT* ctx);
int QorZQV_GetTotalOriginDataByteSize(ZQV_CONTEXT* ctx);
int QorZQV_GetTotalObjectNum(ZQV_CONTEXT* ctx);
int QorZQV_IsEmpty(ZQV_CONTEXT* ctx);
int QorZQV_GetFinalCodeByteSize(ZQV_CONTEXT* ctx);
int QorZQV_GetCompressionRatio(ZQV_CONTEXT* ctx);
int QorZQV_GetTotalPointNum(ZQV_CONTEXT* ctx);

// Drawing buffers: the page redraw and the start of decoding
int QorZQV_BufferRedrawing(ZQV_CONTEXT* ctx, void* app, int ignored);
int QorZQV_GetFrameIdxBuffer(ZQV_CONTEXT* ctx, void* app, int page);
int qorZQV_StartDecoding(ZQV_CONTEXT* ctx, const ZQV_RECT* region);
int qorZQV_DataDecoding(ZQV_CONTEXT* ctx, void* app);

// Message file
int qorZQV_WriteZQVDataInFile(const uint8_t* data, uint32_t length, uint8_t* sequence,
                              QORPF_FILE* file);
// Rewrites the picture file at path as a message file (through a temporary beside it).
int qorZQV_AppendZQVDataInJPEG(ZQV_CONTEXT* ctx, void* app, const char* path, int unused);
// Saves the message as the file at path: the picture is rendered and the message file written
// in a temporary beside path, which replaces path only when complete; on failure path is left
// as it was. The user images are compacted for the write and renumbered back.
int qorZQV_SaveZQVFile(ZQV_CONTEXT* ctx, void* app, const char* path, int flag);
int qorZQV_ImageBlockCoding_IsValidHeader(ZQV_CONTEXT* ctx);
int qorZQV_ImageBlockCoding_IsValidObjectNum(ZQV_CONTEXT* ctx);
int QorZQV_ExtractZQVDataFromJpegBuffer(const uint8_t* bytes, uint32_t size, uint8_t** payload,
                                        uint32_t* payloadSize);
int qorZQV_ExtractZQVDataInJPEGMemory(ZQV_CONTEXT* ctx, void* app, const uint8_t* bytes,
                                      uint32_t size);
int qorZQV_ExtractZQVDataInJPEGFile(ZQV_CONTEXT* ctx, void* app, const char* path);
int QorZQV_RawImageToTwoBackGroundJpegTempFile(void* app, const uint8_t* jpeg, int jpegSize,
                                               const uint8_t* raw, int width, int height, int bpp,
                                               int32_t key);
int qorZQV_EncodeMultiFrameImage(ZQV_CONTEXT* ctx, void* app, const char* path, int flag);
int qorZQV_EncodeImage(ZQV_CONTEXT* ctx, void* app, const char* path, int flag);
// Re-encodes the picture file as a 120 x 120 JPEG within limit bytes and hands back its bytes.
int QorZQV_ReEncodingForCDMAChina(ZQV_CONTEXT* ctx, void* app, const char* path, uint8_t** bytes,
                                  uint32_t* size, int limit);
// Span of the picture to copy after the message segments: its first DQT through its first EOI,
// found by walking the marker segments. 1 and [*begin, *end) on success.
int qorZQV_FindPictureTables(const uint8_t* bytes, uint32_t size, uint32_t* begin, uint32_t* end);

}  // extern "C"
