// Background, audio and the current object template; the image preparation of user-image
// stamps and diagram previews.
#include <cstdio>

#include "zqv_errors.h"
#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_diagram.h"
#include "zqv_imageutil.h"
#include "zqv_message.h"

namespace {

using namespace zqv_error;

// Changes a message's background, background audio and current object template, and prepares stamp
// and diagram images. Background images from an index, a file or raw pixels all pass through
// qorZQV_SetBackgroundImage, which keeps a copy scaled to the drawing, after which the caller
// records the style in the header and redraws. Style and pixels are stored apart, in the header
// and the drawing data, and have to be changed together. The template setters work only once
// coding has started, and they end an open stroke first.
constexpr int kSavingSide = 480;
constexpr int kSavingQuality = 60;
constexpr int kSavingLimit = 71680;

ZQV_BACKGROUND& Bg(ZQV_CONTEXT* ctx) { return ctx->m_THeader.m_TBackground; }
ZQV_DRAWING_DATA& Drawing(ZQV_CONTEXT* ctx) { return ctx->m_TPageData.m_TDrawing; }

// Releases both possible background sources. The setters call it before installing their own, so a
// back screen and a background image do not remain side by side.
void FreeBackgroundImage(ZQV_CONTEXT* ctx) {
  QorPF_MemFreeRelease(Drawing(ctx).m_pBackgroundBuf);
  Drawing(ctx).m_pBackgroundBuf = nullptr;
  QorPF_MemFreeRelease(Drawing(ctx).m_pBackScreen);
  Drawing(ctx).m_pBackScreen = nullptr;
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Template setters: coding started, a stroke in progress ended first.
bool TemplateReady(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr || !qorZQV_IsCodingStarted(ctx)) return false;
  QorZQV_CloseStrokeEnd(ctx, app);
  return true;
}

// Outside images must fit the 16-bit rectangle and their byte count 32 bits.
bool SaneImage(const uint8_t* pixels, int width, int height, int bpp) {
  if (pixels == nullptr || width < 1 || height < 1 || width > 0x7FFF || height > 0x7FFF)
    return false;
  if (bpp != 16 && bpp != 24) return false;
  // Computed in 64 bits because the largest accepted image, 32767 x 32767 at 3 bytes, takes
  // 3221028867 bytes, more than a signed 32-bit int can hold.
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
             static_cast<uint64_t>(bpp / 8) <=
         UINT32_MAX;
}

// The dimensions are those of the drawing and are reported even when buf is null, so a caller must
// test the returned pointer and not the sizes.
uint8_t* BufferOf(ZQV_CONTEXT* ctx, uint8_t* buf, int* width, int* height, int* bpp) {
  if (ctx == nullptr) return nullptr;
  if (width != nullptr) *width = static_cast<int>(Drawing(ctx).m_nWidth);
  if (height != nullptr) *height = static_cast<int>(Drawing(ctx).m_nHeight);
  if (bpp != nullptr) *bpp = static_cast<int>(Drawing(ctx).m_nBitsPerPixel);
  return buf;
}

}  // namespace

extern "C" {

// Returns a new block of m_nBufferSize bytes that the caller owns, or null. Depth is never
// converted: pixels whose bpp differs from the drawing's are refused.
uint8_t* qorZQV_DrawingSizeAlloc(ZQV_CONTEXT* ctx, const uint8_t* pixels, int width, int height,
                                 int bpp) {
  if (ctx == nullptr || !SaneImage(pixels, width, height, bpp)) return nullptr;
  ZQV_DRAWING_DATA& d = Drawing(ctx);
  if (d.m_nBufferSize == 0 || static_cast<uint32_t>(bpp) != d.m_nBitsPerPixel) return nullptr;
  auto* out = static_cast<uint8_t*>(QorPF_MemAllocRelease(d.m_nBufferSize));
  if (out == nullptr) return nullptr;
  const int dw = static_cast<int>(d.m_nWidth), dh = static_cast<int>(d.m_nHeight);
  int ok = 0;
  if (width == dw && height == dh) {
    // Copies the drawing's buffer size, so a source with matching dimensions must hold at least
    // that many bytes.
    QorPF_MemCopy(out, pixels, d.m_nBufferSize);
    ok = 1;
  } else if (bpp == 24) {
    ok = _qorZQV_ImageResizeNN24(out, dw, dh, pixels, width, height);
  } else {
    ok = _qorZQV_ImageResizeBL16(reinterpret_cast<uint16_t*>(out), dw, dh,
                                 reinterpret_cast<const uint16_t*>(pixels), width, height);
  }
  if (!ok) {
    QorPF_MemFreeRelease(out);
    return nullptr;
  }
  return out;
}

// Installs the pixels only; recording the background style is up to the caller.
int qorZQV_SetBackgroundImage(ZQV_CONTEXT* ctx, const uint8_t* pixels, int width, int height,
                              int bpp) {
  if (ctx == nullptr) return 0;
  // The old background goes first, so a failure below leaves none. It also means that pixels must
  // not point into the current background or back screen buffer.
  FreeBackgroundImage(ctx);
  uint8_t* copy = qorZQV_DrawingSizeAlloc(ctx, pixels, width, height, bpp);
  if (copy == nullptr) {
    // This code is set for every null result, including a depth that does not match the drawing.
    qorZQV_SetErrorCode(ctx, kErrorMemory);
    return 0;
  }
  Drawing(ctx).m_pBackgroundBuf = copy;
  ctx->m_bModified = 1;
  return 1;
}

// Works on caller memory alone and touches no context. dst must have room for dstWidth * dstHeight
// * bpp / 8 bytes, and the depth stays as it is.
int qorZQV_SetBackgroundImageForSaving(const uint8_t* src, int width, int height, int bpp,
                                       uint8_t* dst, int dstWidth, int dstHeight) {
  if (!SaneImage(src, width, height, bpp) || dst == nullptr || dstWidth < 1 || dstHeight < 1)
    return 0;
  if (width == dstWidth && height == dstHeight) {
    QorPF_MemCopy(dst, src, static_cast<size_t>(width) * height * (bpp / 8));
    return 1;
  }
  if (bpp == 24) return _qorZQV_ImageResizeNN24(dst, dstWidth, dstHeight, src, width, height);
  return _qorZQV_ImageResizeBL16(reinterpret_cast<uint16_t*>(dst), dstWidth, dstHeight,
                                 reinterpret_cast<const uint16_t*>(src), width, height);
}

// The components should already lie in 0 to 255, because the casts keep only the low byte: 256
// would become 0. If the redraw fails, the new colour stays in the header, but the modified flag
// is not set here.
int QorZQV_SetBackgroundColor(ZQV_CONTEXT* ctx, void* app, int red, int green, int blue,
                              int refresh) {
  if (ctx == nullptr) return 0;
  FreeBackgroundImage(ctx);
  Bg(ctx).m_cBackgroundStyle = 0;
  Bg(ctx).m_cBackgroundColorR = static_cast<uint8_t>(red);
  Bg(ctx).m_cBackgroundColorG = static_cast<uint8_t>(green);
  Bg(ctx).m_cBackgroundColorB = static_cast<uint8_t>(blue);
  if (!QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh)) {
    qorZQV_SetErrorCode(ctx, kErrorRefresh);
    return 0;
  }
  ctx->m_bModified = 1;
  return 1;
}

// Does more than fetch: on success the context's background image is replaced. The old one
// survives if the callback is missing or delivers nothing.
int QorZQV_GetBackgroundIndexImage(ZQV_CONTEXT* ctx, void* app, int index) {
  if (ctx == nullptr) return 0;
  int w = 0, h = 0, bpp = 0;
  uint8_t* img = QorZQV_AppCB_GetBackgroundIndexImageBuffer != nullptr
                     ? QorZQV_AppCB_GetBackgroundIndexImageBuffer(app, index, &w, &h, &bpp)
                     : nullptr;
  if (img == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorNoIndexImage);
    return 0;
  }
  const int ok = qorZQV_SetBackgroundImage(ctx, img, w, h, bpp);
  // The callback's buffer passes to this function, so the application has to allocate it in a way
  // that QorPF_MemFreeRelease can release. SetBackgroundImage made its own copy.
  QorPF_MemFreeRelease(img);
  return ok;
}

int QorZQV_SetBackgroundIndex(ZQV_CONTEXT* ctx, void* app, int index, int refresh) {
  if (ctx == nullptr || !QorZQV_GetBackgroundIndexImage(ctx, app, index)) return 0;
  // Index and style are recorded only after the image is in place, so a failed load does not leave
  // the header naming a picture that was never installed.
  Bg(ctx).m_cBackgroundIndex = static_cast<uint8_t>(index);
  Bg(ctx).m_cBackgroundStyle = 2;
  ctx->m_bModified = 1;
  // A 0 from here means that the redraw failed; the new background is kept.
  return QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh);
}

int QorZQV_SetBackgroundJPEGFile(ZQV_CONTEXT* ctx, void* app, const char* name, int refresh) {
  if (ctx == nullptr) return 0;
  uint8_t* img = nullptr;
  int w = 0, h = 0, bpp = 0;
  const int rc = QorZQV_AppCB_LoadJPEGFileToRawImageVoid != nullptr
                     ? QorZQV_AppCB_LoadJPEGFileToRawImageVoid(app, name, &img, &w, &h, &bpp)
                     : kErrorNoIndexImage;
  // The callback reports success as 0, the reverse of the functions here, and any other value
  // becomes the context's error code. The image is released on this path too, in case the callback
  // had already filled it in.
  if (rc != 0) {
    QorPF_MemFreeRelease(img);
    qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
    return 0;
  }
  const int ok = qorZQV_SetBackgroundImage(ctx, img, w, h, bpp);
  QorPF_MemFreeRelease(img);
  if (!ok) return 0;
  Bg(ctx).m_cBackgroundStyle = 4;
  ctx->m_bModified = 1;
  return QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh);
}

// Scales the pixels to 480 x 480, has the application save that as a JPEG under the temporary
// background name, and then installs the same scaled pixels. At 24 bits the work buffer takes 480
// * 480 * 3 = 691200 bytes.
int QorZQV_SetBackgroundRawImage(ZQV_CONTEXT* ctx, void* app, const uint8_t* pixels, int width,
                                 int height, int bpp, int refresh) {
  if (ctx == nullptr || !SaneImage(pixels, width, height, bpp)) return 0;
  auto* buf = static_cast<uint8_t*>(
      QorPF_MemAllocRelease(static_cast<size_t>(kSavingSide) * kSavingSide * (bpp / 8)));
  if (buf == nullptr) return 0;
  int ok =
      qorZQV_SetBackgroundImageForSaving(pixels, width, height, bpp, buf, kSavingSide, kSavingSide);
  char name[kZqvPathArea + 64];
  if (ok) ok = qorZQV_MakeBackgroundTempFileName(ctx, name, sizeof name);
  if (ok) {
    // Saving precedes installing, so a failed save leaves the previous background untouched. A
    // missing callback counts as failure with code 1.
    const int rc =
        QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar != nullptr
            ? QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar(app, name, buf, kSavingSide, kSavingSide,
                                                           bpp, kSavingQuality, kSavingLimit)
            : 1;
    if (rc != 0) {
      qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
      ok = 0;
    }
  }
  // This scales a second time when the drawing is not 480 x 480, and it fails if bpp differs from
  // the drawing's depth.
  if (ok) ok = qorZQV_SetBackgroundImage(ctx, buf, kSavingSide, kSavingSide, bpp);
  QorPF_MemFreeRelease(buf);
  if (!ok) return 0;
  Bg(ctx).m_cBackgroundStyle = 4;
  ctx->m_bModified = 1;
  return QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh);
}

// The image must have the drawing's size and depth, because m_nBufferSize bytes are read from it
// without any scaling.
int QorZQV_SetBackScreenBuf(ZQV_CONTEXT* ctx, void* app, uint8_t* image, int refresh) {
  if (ctx == nullptr || image == nullptr || Drawing(ctx).m_nBufferSize == 0) return 0;
  // The context keeps its own copy: the caller's pixels need not outlive the call.
  auto* copy = static_cast<uint8_t*>(QorPF_MemAllocRelease(Drawing(ctx).m_nBufferSize));
  if (copy == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorMemory);
    return 0;
  }
  QorPF_MemCopy(copy, image, Drawing(ctx).m_nBufferSize);
  // Freed only after the copy is complete, so the caller may pass the current background or back
  // screen buffer, and a failed allocation keeps the old background.
  FreeBackgroundImage(ctx);
  Bg(ctx).m_cBackgroundStyle = 5;
  Drawing(ctx).m_pBackScreen = copy;
  ctx->m_bModified = 1;
  return QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh);
}

// Adds delta to each channel of the background image in place. Plain colours and back screens are
// not covered and return 0. Clipping loses detail: a channel of 200 raised by 100 stops at 255,
// and lowering it by 100 again gives 155.
int qorZQV_ModifyBackgroundImage(ZQV_CONTEXT* ctx, int delta) {
  if (ctx == nullptr) return 0;
  ZQV_DRAWING_DATA& d = Drawing(ctx);
  uint8_t* p = d.m_pBackgroundBuf;
  if (p == nullptr) return 0;
  const size_t n = static_cast<size_t>(d.m_nWidth) * d.m_nHeight;
  if (d.m_nBitsPerPixel == 24 || d.m_nBitsPerPixel == 8) {
    const size_t bytes = n * (d.m_nBitsPerPixel / 8);
    for (size_t i = 0; i < bytes; ++i) p[i] = Clamp(p[i] + delta);
  } else if (d.m_nBitsPerPixel == 16) {
    for (size_t i = 0; i < n; ++i) {
      // Pixels are stored low byte first. Each channel is widened to 8 bits by repeating its top
      // bits, so that full scale 31 or 63 becomes 255, and delta then means the same as at 24
      // bits.
      const uint16_t w = static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8);
      const int r5 = w >> 11, g6 = (w >> 5) & 0x3F, b5 = w & 0x1F;
      const int r = Clamp(((r5 << 3) | (r5 >> 2)) + delta);
      const int g = Clamp(((g6 << 2) | (g6 >> 4)) + delta);
      const int b = Clamp(((b5 << 3) | (b5 >> 2)) + delta);
      // Scales back with rounding. For example 0x8410 widens to 132, 130, 132; a delta of 20 gives
      // 152, 150, 152, which becomes 18, 37, 18 and is stored as 0x94B2.
      const uint16_t out = static_cast<uint16_t>((r * 31 + 127) / 255 << 11 |
                                                 (g * 63 + 127) / 255 << 5 | (b * 31 + 127) / 255);
      p[2 * i] = static_cast<uint8_t>(out);
      p[2 * i + 1] = static_cast<uint8_t>(out >> 8);
    }
  } else {
    return 0;
  }
  ctx->m_bModified = 1;
  return 1;
}

int QorZQV_ModifyBackgroundImage(ZQV_CONTEXT* ctx, void* app, int delta, int refresh) {
  if (!qorZQV_ModifyBackgroundImage(ctx, delta)) return 0;
  return QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh);
}

// A background of any style but 0 is dropped and its header values zeroed before drawing. With
// style 0 the stored colour is tried first.
int QorZQV_DecodeUpdateDrawBackground(ZQV_CONTEXT* ctx, void* app, int refresh) {
  if (ctx == nullptr) return 0;
  if (Bg(ctx).m_cBackgroundStyle != 0) {
    FreeBackgroundImage(ctx);
    Bg(ctx) = ZQV_BACKGROUND{0, 0, 0, 0, Bg(ctx).m_cBackgroundIndex};
  }
  if (!QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh)) {
    // The failed redraw is retried once with zeroed background values; only the index is carried
    // over. The right side is evaluated before the assignment, so reading the index from the
    // struct being replaced works.
    Bg(ctx) = ZQV_BACKGROUND{0, 0, 0, 0, Bg(ctx).m_cBackgroundIndex};
    if (!QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh)) return 0;
  }
  return QorZQV_Redrawing(ctx, app, refresh);
}

int QorZQV_GetBackgroundStyle(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? Bg(ctx).m_cBackgroundStyle : 0;
}
// Always returns 1; without a context the outputs are set to 0. Each output pointer may be null.
int QorZQV_GetBackgroundColor(ZQV_CONTEXT* ctx, int* red, int* green, int* blue) {
  const bool has = ctx != nullptr;
  if (red != nullptr) *red = has ? Bg(ctx).m_cBackgroundColorR : 0;
  if (green != nullptr) *green = has ? Bg(ctx).m_cBackgroundColorG : 0;
  if (blue != nullptr) *blue = has ? Bg(ctx).m_cBackgroundColorB : 0;
  return 1;
}
int QorZQV_GetBackgroundColorR(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? Bg(ctx).m_cBackgroundColorR : 0;
}
int QorZQV_GetBackgroundColorG(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? Bg(ctx).m_cBackgroundColorG : 0;
}
int QorZQV_GetBackgroundColorB(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? Bg(ctx).m_cBackgroundColorB : 0;
}

// The buffer still belongs to the context and must not be freed by the caller. The null test is
// needed here because the argument reads through ctx before BufferOf can check it; in that case
// the size outputs are not written.
uint8_t* QorZQV_GetCurrentScreenBuf(ZQV_CONTEXT* ctx, int* width, int* height, int* bpp) {
  return ctx != nullptr ? BufferOf(ctx, Drawing(ctx).m_pScreen, width, height, bpp) : nullptr;
}
uint8_t* QorZQV_GetCurrentBackgroundBuf(ZQV_CONTEXT* ctx, int* width, int* height, int* bpp) {
  return ctx != nullptr ? BufferOf(ctx, Drawing(ctx).m_pBackgroundBuf, width, height, bpp)
                        : nullptr;
}
uint8_t* QorZQV_GetCurrentForegroundBuf(ZQV_CONTEXT* ctx, int* width, int* height, int* bpp) {
  return ctx != nullptr ? BufferOf(ctx, Drawing(ctx).m_pForeground, width, height, bpp) : nullptr;
}

// The index decides the audio style: 1 to 12 give style 1, 13 gives style 2, and anything else
// clears both fields.
int QorZQV_SetBGMIndex(ZQV_CONTEXT* ctx, int index) {
  if (ctx == nullptr) return 0;
  if (index >= 1 && index <= 12) {
    ctx->m_THeader.m_cBGAudioStyle = 1;
    ctx->m_THeader.m_cBGMIndex = static_cast<uint8_t>(index);
  } else if (index == 13) {
    ctx->m_THeader.m_cBGAudioStyle = 2;
    ctx->m_THeader.m_cBGMIndex = 13;
  } else {
    ctx->m_THeader.m_cBGAudioStyle = 0;
    ctx->m_THeader.m_cBGMIndex = 0;
  }
  ctx->m_bModified = 1;
  return 1;
}
// The index counts only under styles 1 and 2. After SetBGMIndex(5) and SetBGAudioStyle(0) this
// returns 0, although the header still holds 5; setting style 1 again brings the 5 back.
int QorZQV_GetBGMIndex(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  const uint8_t s = ctx->m_THeader.m_cBGAudioStyle;
  return s == 1 || s == 2 ? ctx->m_THeader.m_cBGMIndex : 0;
}
// Leaves the stored index alone and does not check the style, unlike QorZQV_SetBGMIndex, which
// sets the two as a pair.
int QorZQV_SetBGAudioStyle(ZQV_CONTEXT* ctx, int style) {
  if (ctx == nullptr) return 0;
  ctx->m_THeader.m_cBGAudioStyle = static_cast<uint8_t>(style);
  ctx->m_bModified = 1;
  return 1;
}
int QorZQV_GetBGAudioStyle(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_THeader.m_cBGAudioStyle : 0;
}

// The type is stored unchecked. Like the other template setters, this does not set the modified
// flag.
int QorZQV_SetCurObjectType(ZQV_CONTEXT* ctx, void* app, int type) {
  if (!TemplateReady(ctx, app)) return 0;
  ctx->m_TPageData.m_TTemplate.m_eType = type;
  return 1;
}
int QorZQV_SetCurObjectStyle(ZQV_CONTEXT* ctx, void* app, int style) {
  if (!TemplateReady(ctx, app)) return 0;
  ctx->m_TPageData.m_TTemplate.m_cStyle = static_cast<uint8_t>(style);
  return 1;
}
// The size is stored as a signed 8-bit value, so it should lie within -128 to 127.
int QorZQV_SetCurObjectSize(ZQV_CONTEXT* ctx, void* app, int size) {
  if (!TemplateReady(ctx, app)) return 0;
  ctx->m_TPageData.m_TTemplate.m_cSize = static_cast<int8_t>(size);
  return 1;
}
// Out-of-range components are clamped here, while QorZQV_SetBackgroundColor cuts them to their low
// byte.
int QorZQV_SetCurObjectColor(ZQV_CONTEXT* ctx, void* app, int red, int green, int blue) {
  if (!TemplateReady(ctx, app)) return 0;
  ZQV_OBJECT& t = ctx->m_TPageData.m_TTemplate;
  t.m_nColorR = Clamp(red);
  t.m_nColorG = Clamp(green);
  t.m_nColorB = Clamp(blue);
  // Keeps the 5-6-5 form in step with the three components: 128, 255, 128 scale to 16, 63, 16 and
  // pack to 0x87F0.
  t.m_nColor565 =
      static_cast<uint16_t>((t.m_nColorR * 31 + 127) / 255 << 11 |
                            (t.m_nColorG * 63 + 127) / 255 << 5 | (t.m_nColorB * 31 + 127) / 255);
  return 1;
}
// Points into the context, so it must not be freed. Writing through it skips the checks of the
// setters, and a changed colour would leave m_nColor565 behind.
ZQV_OBJECT* QorZQV_GetCurObjectData(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? &ctx->m_TPageData.m_TTemplate : nullptr;
}
int QorZQV_GetCurObjectType(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TPageData.m_TTemplate.m_eType : 0;
}
// The fallback of 2 without a context equals the default size in QorZQV_ObjectData_SetInfo; the
// colour getters below fall back to its default colour in the same way.
int QorZQV_GetCurObjectSize(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TPageData.m_TTemplate.m_cSize : 2;
}
int QorZQV_GetCurObjectStyle(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TPageData.m_TTemplate.m_cStyle : 2;
}
int QorZQV_GetCurObjectColor(ZQV_CONTEXT* ctx, int* red, int* green, int* blue) {
  if (red != nullptr) *red = QorZQV_GetCurObjectColorR(ctx);
  if (green != nullptr) *green = QorZQV_GetCurObjectColorG(ctx);
  if (blue != nullptr) *blue = QorZQV_GetCurObjectColorB(ctx);
  return 1;
}
int QorZQV_GetCurObjectColorR(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TPageData.m_TTemplate.m_nColorR : 128;
}
int QorZQV_GetCurObjectColorG(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TPageData.m_TTemplate.m_nColorG : 255;
}
int QorZQV_GetCurObjectColorB(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TPageData.m_TTemplate.m_nColorB : 128;
}

// Works in place on the caller's pixels. Both steps get the same key colour, and the styling runs
// only if the replacement succeeded.
int QorZQV_MakeDrawableImageBuffer(void* app, uint8_t* pixels, int width, int height, int style,
                                   int size, uint8_t keyR, uint8_t keyG, uint8_t keyB) {
  if (!qorZQV_ReplaceBackgroundPixels(pixels, width, height, 1, keyR, keyG, keyB)) return 0;
  return qorZQV_ImageStyling(app, pixels, width, height, style, size, 0, keyR, keyG, keyB);
}

// corners must point to ZQV_CORNER data, as it is cast without a check. Depths other than 16 and
// 24 return null.
void* QorZQV_GetDiagramImageBuffer(void* corners, ZQV_RECT* bounds, ZQV_RECT* rect, int shape,
                                   int angle, int bgr, int red, int green, int blue, int bpp,
                                   int thickness) {
  auto* c = static_cast<ZQV_CORNER*>(corners);
  const uint8_t r = Clamp(red), g = Clamp(green), b = Clamp(blue);
  if (bpp == 16)
    return QorZQV_GetDiagram_RGB16bit(c, bounds, rect, shape, angle, r, g, b, thickness);
  // The channel order is switched by swapping the red and blue arguments: with bgr set, 255, 0, 0
  // is passed on as 0, 0, 255. The 16-bit branch ignores bgr.
  if (bpp == 24)
    return bgr ? QorZQV_GetDiagram_RGB24bit(c, bounds, rect, shape, angle, b, g, r, thickness)
               : QorZQV_GetDiagram_RGB24bit(c, bounds, rect, shape, angle, r, g, b, thickness);
  return nullptr;
}

}  // extern "C"
