// Drawing buffers: clearing the foreground, composing background and foreground into the
// screen buffer, the 24-bit save image and the hand-over of a refreshed rectangle.
#include "zqv_errors.h"
#include "zqv_drawing.h"

#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_context.h"

namespace {

// One 24-bit screen pixel from three bytes (a call a pixel costs more than the copy).
inline void Put3(uint8_t* out, const uint8_t* src) {
  out[0] = src[0];
  out[1] = src[1];
  out[2] = src[2];
}

using namespace zqv_error;

// Grey value of the key colour (255, 0, 255) for 8-bit drawings.
constexpr uint8_t kGreyKey = static_cast<uint8_t>((306 * 255 + 601 * 0 + 117 * 255) >> 10);

// The key reads the same from either end (255, 0, 255), so the test holds for red-first and
// blue-first pixels alike. A foreground pixel drawn in exactly this colour counts as transparent.
bool IsKey24(const uint8_t* p) { return p[0] == kZqvKeyR && p[1] == kZqvKeyG && p[2] == kZqvKeyB; }

// Reads the low byte first, one byte at a time, so p needs no 16-bit alignment; PutWord writes the
// same order.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutWord(uint8_t* p, uint16_t w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
}

// Scales each channel to 5, 6 and 5 bits, rounding to the nearest step instead of cutting low
// bits: red 128 gives (128 * 31 + 127) / 255 = 16. The colour (255, 0, 255) gives 0xF81F, the
// 16-bit key.
uint16_t Rounded565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                               ((b * 31 + 127) / 255));
}

// Repeats the top bits of each channel in its low bits so that the full range is reached: 31
// becomes 248 | 7 = 255, where a bare shift would stop at 248.
void Expand565(uint16_t w, uint8_t* out) {
  const uint32_t r = w >> 11, g = (w >> 5) & 0x3F, b = w & 0x1F;
  out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
  out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
  out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

// Clipped traversal of a rectangle (right and bottom exclusive) over the drawing.
template <typename F>
void ForEachPixel(const ZQV_DRAWING_DATA* d, const ZQV_RECT* rect, F f) {
  // Calls f with the pixel index y * w + x, not a byte offset; the callers multiply it by their
  // bytes per pixel.
  const int w = static_cast<int>(d->m_nWidth), h = static_cast<int>(d->m_nHeight);
  const ZQV_RECT r =
      rect != nullptr ? *rect : ZQV_RECT{0, static_cast<int16_t>(w), 0, static_cast<int16_t>(h)};
  // Clipping happens in the loop bounds. In a drawing 100 wide, left -5 and right 20 visit x = 0
  // to 19, and an empty or inverted rectangle visits nothing.
  for (int y = r.nTop < 0 ? 0 : r.nTop; y < r.nBottom && y < h; ++y)
    for (int x = r.nLeft < 0 ? 0 : r.nLeft; x < r.nRight && x < w; ++x)
      f(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
}

}  // namespace

extern "C" {

uint32_t qorZQV_Draw_BufferSize(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  const uint64_t bytesPerPixel = bitsPerPixel == 8    ? 1
                                 : bitsPerPixel == 16 ? 2
                                 : bitsPerPixel == 24 ? 3
                                                      : 0;
  // Computed in 64 bits so that a result too large for the return type can be seen: 40000 x 40000
  // at 24 bits is 4,800,000,000 bytes and gives 0.
  const uint64_t size = static_cast<uint64_t>(width) * height * bytesPerPixel;
  return size > UINT32_MAX ? 0 : static_cast<uint32_t>(size);
}

// Resets the draw map before the pixels, since both describe the same drawing: a cleared pixel
// must not keep the id of an object that is gone.
int qorZQV_Draw_ClearDrawingBufferData(ZQV_DRAWING_DATA* d, int full) {
  if (d == nullptr) return 0;
  const uint32_t bpp = d->m_nBitsPerPixel;
  if (bpp != 8 && bpp != 16 && bpp != 24) {
    // An unknown depth drops the map as well. The pointer is set to null because the freed map
    // must not be reached through the drawing again.
    qorZQV_DrawMap_FreeDepthInfo(d->m_pDrawMap);
    d->m_pDrawMap = nullptr;
    return 0;
  }
  if (full == 1) {
    // A new map starts with empty lists and an id counter of 0. The pointer is cleared first
    // because qorZQV_DrawMap_InitDepthInfo writes it on success alone; after a failure the drawing
    // has no map and the foreground keeps its pixels.
    qorZQV_DrawMap_FreeDepthInfo(d->m_pDrawMap);
    d->m_pDrawMap = nullptr;
    if (!qorZQV_DrawMap_InitDepthInfo(&d->m_pDrawMap, static_cast<int>(d->m_nWidth),
                                      static_cast<int>(d->m_nHeight)))
      return 0;
  } else if (d->m_pDrawMap != nullptr) {
    // Zeroes the ids but keeps the overlap lists and the id counter. With m_bNoOverlap set, the
    // depth tests stop recording a pair when a higher id covers a lower one.
    qorZQV_DrawMap_InitDepthBuffer(d->m_pDrawMap);
    d->m_pDrawMap->m_bNoOverlap = 1;
  }
  uint8_t* px = d->m_pForeground;
  // A drawing without a foreground buffer is no error; the map has been reset by now.
  if (px == nullptr) return 1;
  const size_t pixels = static_cast<size_t>(d->m_nWidth) * d->m_nHeight;
  if (bpp == 24) {
    for (size_t i = 0; i < pixels; ++i) {
      px[3 * i] = kZqvKeyR;
      px[3 * i + 1] = kZqvKeyG;
      px[3 * i + 2] = kZqvKeyB;
    }
  } else if (bpp == 16) {
    for (size_t i = 0; i < pixels; ++i) PutWord(px + 2 * i, kZqvKey565);
  } else {
    // One byte a pixel, so the pixel count is also the byte count. The key works out as 107865 >>
    // 10 = 105.
    QorPF_MemSet(px, kGreyKey, pixels);
  }
  return 1;
}

// Keeps a copy of the foreground for qorZQV_Draw_RestoreDrawingBuffer. Both buffers must hold
// m_nBufferSize bytes. The ids of the draw map are not part of the copy, and a missing buffer
// still returns 1.
int qorZQV_Draw_MakeReferDrawingBuffer(ZQV_DRAWING_DATA* d) {
  if (d == nullptr) return 0;
  if (d->m_pReference != nullptr && d->m_pForeground != nullptr)
    QorPF_MemCopy(d->m_pReference, d->m_pForeground, d->m_nBufferSize);
  return 1;
}

// Brings back the pixels of the last copy and leaves the draw map as it is, so ids changed since
// then stay changed.
int qorZQV_Draw_RestoreDrawingBuffer(ZQV_DRAWING_DATA* d) {
  if (d == nullptr) return 0;
  if (d->m_pReference != nullptr && d->m_pForeground != nullptr)
    QorPF_MemCopy(d->m_pForeground, d->m_pReference, d->m_nBufferSize);
  return 1;
}

// Picks a source for each pixel by background style and writes it to m_pScreen; pixels outside
// rect keep what an earlier composition left there. The result belongs to the drawing, which is
// why mustFree stays 0.
uint8_t* qorZQV_Draw_PrepareBufferImage2424(ZQV_DRAWING_DATA* d, const ZQV_RECT* rect,
                                            int backgroundOnly, int* mustFree, int bgr) {
  if (mustFree != nullptr) *mustFree = 0;
  if (d == nullptr || d->m_pForeground == nullptr || d->m_pScreen == nullptr ||
      d->m_nBitsPerPixel != 24)
    return nullptr;
  // 0xFF stands for no background and matches none of the styles below, so the foreground is
  // copied as it is.
  const uint8_t style = d->m_pBackground != nullptr ? d->m_pBackground->m_cBackgroundStyle : 0xFF;
  const uint8_t* fg = d->m_pForeground;
  uint8_t* out = d->m_pScreen;
  if (style == 0) {
    const ZQV_BACKGROUND& b = *d->m_pBackground;
    uint8_t c[3] = {b.m_cBackgroundColorR, b.m_cBackgroundColorG, b.m_cBackgroundColorB};
    // The exchange of red and blue touches the plain colour alone. The buffers are copied byte for
    // byte and have to be in the wanted order already.
    if (bgr) {
      c[0] = b.m_cBackgroundColorB;
      c[2] = b.m_cBackgroundColorR;
    }
    ForEachPixel(d, rect, [&](size_t i) {
      const uint8_t* src = backgroundOnly == 1 || IsKey24(fg + 3 * i) ? c : fg + 3 * i;
      Put3(out + 3 * i, src);
    });
  } else if (style == 2 || style == 4) {
    const uint8_t* bg = d->m_pBackgroundBuf;
    // Checked before the traversal, so a missing background image leaves the screen buffer
    // untouched.
    if (bg == nullptr) return nullptr;
    ForEachPixel(d, rect, [&](size_t i) {
      const uint8_t* src = backgroundOnly == 1 || IsKey24(fg + 3 * i) ? bg + 3 * i : fg + 3 * i;
      Put3(out + 3 * i, src);
    });
  } else if (style == 5) {
    const uint8_t* back = d->m_pBackScreen;
    if (back == nullptr) return nullptr;
    ForEachPixel(d, rect, [&](size_t i) {
      if (backgroundOnly == 1 || IsKey24(fg + 3 * i)) {
        // The back screen shows through at half brightness: a byte of 201 becomes 100. Foreground
        // pixels keep their full value.
        for (int k = 0; k < 3; ++k) out[3 * i + k] = static_cast<uint8_t>(back[3 * i + k] >> 1);
      } else {
        Put3(out + 3 * i, fg + 3 * i);
      }
    });
  } else {
    // Key pixels are copied like others here, and backgroundOnly has no effect.
    ForEachPixel(d, rect, [&](size_t i) { Put3(out + 3 * i, fg + 3 * i); });
  }
  return out;
}

// The 16-bit form of the composition above. It too writes into m_pScreen and leaves mustFree at 0.
uint8_t* qorZQV_Draw_PrepareBufferImage1616(ZQV_DRAWING_DATA* d, const ZQV_RECT* rect,
                                            int backgroundOnly, int* mustFree) {
  if (mustFree != nullptr) *mustFree = 0;
  if (d == nullptr || d->m_pForeground == nullptr || d->m_pScreen == nullptr ||
      d->m_nBitsPerPixel != 16)
    return nullptr;
  const uint8_t style = d->m_pBackground != nullptr ? d->m_pBackground->m_cBackgroundStyle : 0xFF;
  const uint8_t* fg = d->m_pForeground;
  uint8_t* out = d->m_pScreen;
  if (style == 0 || style == 2 || style == 4) {
    const uint8_t* bg = d->m_pBackgroundBuf;
    // The plain colour needs no background buffer. With style 0, bg may be null and the traversal
    // does not read it.
    if (style != 0 && bg == nullptr) return nullptr;
    const ZQV_BACKGROUND& b = *d->m_pBackground;
    // Converted once, before the traversal. m_pBackground is not null here, since a drawing
    // without one has style 0xFF.
    const uint16_t colour =
        Rounded565(b.m_cBackgroundColorR, b.m_cBackgroundColorG, b.m_cBackgroundColorB);
    ForEachPixel(d, rect, [&](size_t i) {
      const uint16_t f = Word(fg + 2 * i);
      if (backgroundOnly == 1 || f == kZqvKey565)
        PutWord(out + 2 * i, style == 0 ? colour : Word(bg + 2 * i));
      else
        PutWord(out + 2 * i, f);
    });
  } else {
    ForEachPixel(d, rect, [&](size_t i) { PutWord(out + 2 * i, Word(fg + 2 * i)); });
  }
  return out;
}

uint8_t* qorZQV_Draw_PrepareBufferImage0808(ZQV_DRAWING_DATA*, const ZQV_RECT*, int,
                                            int* mustFree) {
  if (mustFree != nullptr) *mustFree = 0;
  return nullptr;
}

uint8_t* qorZQV_Draw_PrepareBufferImage0824(ZQV_DRAWING_DATA*, const ZQV_RECT*, int,
                                            int* mustFree) {
  if (mustFree != nullptr) *mustFree = 0;
  return nullptr;
}

uint8_t* qorZQV_Draw_PrepareScreenBufferImage(ZQV_DRAWING_DATA* d, const ZQV_RECT* rect,
                                              int* mustFree, int bgr) {
  if (mustFree != nullptr) *mustFree = 0;
  if (d == nullptr) return nullptr;
  switch (d->m_nBitsPerPixel) {
    case 24:
      return qorZQV_Draw_PrepareBufferImage2424(d, rect, 0, mustFree, bgr);
    case 16:
      return qorZQV_Draw_PrepareBufferImage1616(d, rect, 0, mustFree);
    case 8:
      return qorZQV_Draw_PrepareBufferImage0808(d, rect, 0, mustFree);
    default:
      return nullptr;
  }
}

uint8_t* qorZQV_Draw_AllocBufferImage1624(ZQV_DRAWING_DATA* d, int backgroundOnly) {
  if (d == nullptr || d->m_pForeground == nullptr || d->m_nBitsPerPixel != 16) return nullptr;
  // A size of 0 covers both an empty drawing and one too large for 32 bits, so neither reaches the
  // allocation.
  const uint32_t size = qorZQV_Draw_BufferSize(d->m_nWidth, d->m_nHeight, 24);
  if (size == 0) return nullptr;
  auto* img = static_cast<uint8_t*>(QorPF_MemAllocRelease(size));
  if (img == nullptr) return nullptr;
  const uint8_t style = d->m_pBackground != nullptr ? d->m_pBackground->m_cBackgroundStyle : 0xFF;
  // Tested before the traversal, which reads the background buffer without a check of its own. The
  // new image has to be released on this way out.
  if ((style == 2 || style == 4) && d->m_pBackgroundBuf == nullptr) {
    QorPF_MemFreeRelease(img);
    return nullptr;
  }
  const uint8_t* fg = d->m_pForeground;
  ForEachPixel(d, nullptr, [&](size_t i) {
    const uint16_t f = Word(fg + 2 * i);
    const bool back = backgroundOnly == 1 || f == kZqvKey565;
    if (style == 0 && back) {
      // The colour is taken at its full 8 bits and not through the 16-bit form, so red 200 is
      // saved as 200, where the screen's 565 value would expand to 198.
      img[3 * i] = d->m_pBackground->m_cBackgroundColorR;
      img[3 * i + 1] = d->m_pBackground->m_cBackgroundColorG;
      img[3 * i + 2] = d->m_pBackground->m_cBackgroundColorB;
    } else if ((style == 2 || style == 4) && back) {
      Expand565(Word(d->m_pBackgroundBuf + 2 * i), img + 3 * i);
    } else {
      // Takes the drawn pixels, and also key pixels under a style without a branch above; those
      // come out as (255, 0, 255).
      Expand565(f, img + 3 * i);
    }
  });
  return img;
}

// Who owns the result depends on the depth: at 24 bits it is the screen buffer, which this call
// recomposes in full, at 16 bits a new image. The caller has to look at mustFree before releasing
// it.
uint8_t* qorZQV_Draw_Make24bitSaveBufferImage(ZQV_DRAWING_DATA* d, int backgroundOnly,
                                              int* mustFree, int bgr) {
  if (mustFree != nullptr) *mustFree = 0;
  if (d == nullptr) return nullptr;
  switch (d->m_nBitsPerPixel) {
    case 24:
      return qorZQV_Draw_PrepareBufferImage2424(d, nullptr, backgroundOnly, mustFree, bgr);
    case 16: {
      uint8_t* img = qorZQV_Draw_AllocBufferImage1624(d, backgroundOnly);
      if (mustFree != nullptr) *mustFree = img != nullptr ? 1 : 0;
      return img;
    }
    case 8:
      return qorZQV_Draw_PrepareBufferImage0824(d, nullptr, backgroundOnly, mustFree);
    default:
      return nullptr;
  }
}

// Writes blue first, then green, then red: 0xF800 becomes the bytes 0, 0, 255. The target must
// hold 3 * width * height bytes.
void ConvertImage_RGB565_To_RGB888(const uint16_t* source, uint8_t* target, int width, int height) {
  if (source == nullptr || target == nullptr || width <= 0 || height <= 0) return;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < n; ++i) {
    uint8_t rgb[3];
    Expand565(source[i], rgb);
    target[3 * i] = rgb[2];
    target[3 * i + 1] = rgb[1];
    target[3 * i + 2] = rgb[0];
  }
}

// Composes first and notifies second, so the service gets finished pixels. Without notify the
// screen buffer is still brought up to date.
int QorZQV_UpdateUIDrawing(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect, int notify) {
  if (ctx == nullptr) return 0;
  ZQV_DRAWING_DATA* d = &ctx->m_TPageData.m_TDrawing;
  int mustFree = 0;
  uint8_t* img =
      qorZQV_Draw_PrepareScreenBufferImage(d, rect, &mustFree, ctx->m_TOption.m_bBGROrder);
  if (img == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorComposition);
    return 0;
  }
  int result = 1;
  if (notify != 0) {
    // The service is always told which rectangle changed.
    const ZQV_RECT whole{0, static_cast<int16_t>(d->m_nWidth), 0,
                         static_cast<int16_t>(d->m_nHeight)};
    // The service gets the start of the whole image, not of the rectangle, and rect as the caller
    // gave it, without the clipping the composition applied. A service that is not set counts as
    // success.
    const int rc = QorZQV_AppCB_UpdateImageRegion != nullptr
                       ? QorZQV_AppCB_UpdateImageRegion(app, img, static_cast<int>(d->m_nWidth),
                                                        static_cast<int>(d->m_nHeight),
                                                        static_cast<int>(d->m_nBitsPerPixel),
                                                        rect != nullptr ? rect : &whole)
                       : 0;
    if (rc != 0) {
      // Any answer but 0 from the service is stored as the error code and makes the call fail; the
      // composed screen buffer stays as it is.
      qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
      result = 0;
    }
  }
  // Must follow the call to the service, which still reads the image.
  if (mustFree) QorPF_MemFreeRelease(img);
  return result;
}

// Goes through the full clear, so all ids and overlap pairs are lost along with the pixels.
// m_bModified is set before the update and stays set when the update fails.
int qorZQV_ClearForeground(ZQV_CONTEXT* ctx, void* app, int notify) {
  if (ctx == nullptr) return 0;
  if (!qorZQV_Draw_ClearDrawingBufferData(&ctx->m_TPageData.m_TDrawing, 1)) return 0;
  ctx->m_bModified = 1;
  return QorZQV_UpdateUIDrawing(ctx, app, nullptr, notify);
}

}  // extern "C"
