// The flight game's overlay helper.
#include "UI.h"

#include <string.h>

#include "CApp.h"
#include "CDrawUtil.h"
#include "CFTFont.h"
#include "CRectangle.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CStrChar.h"
#include "CUtility.h"
#include "ICGraphics2d.h"
#include "ICRenderSurface.h"
#include "JNILink.h"
#include "WideString.h"
#include "np_mem.h"

namespace {

// Turns an opacity into an alpha byte, cutting off the fraction: 0.5 gives 127.5 and so 127. The
// negated test also sends NaN to 0, which a plain a <= 0 would let through to the cast.
int Alpha(float value) {
  const float a = value * 255.0f;
  if (!(a > 0)) return 0;
  return a >= 255.0f ? 255 : static_cast<int>(a);
}

// Converts to 16.16 fixed point, so 1.5 becomes 98304. NaN and values beyond the int32_t range are
// dealt with before the cast, because casting them would be undefined.
int32_t Fixed(float v) {
  const float f = v * 65536.0f;
  if (!(f == f)) return 0;
  if (f > 2.0e9f) return 2000000000;
  if (f < -2.0e9f) return -2000000000;
  return static_cast<int32_t>(f);
}

template <class C>
size_t Length(const C* s) {
  // Counts units up to the terminator. The pointer must not be null; callers check it or take it
  // from Text, which hands out an empty string instead.
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Placeholder substitution: a counting pass sizes the output exactly; a
// placeholder without its argument is copied as it stands.
template <class C>
C* Substitute(const C* text, C* const* args, int n) {
  // The result is a new np_malloc block that the caller releases with np_free; null means no text,
  // too large a result or a failed allocation.
  if (text == nullptr) return nullptr;
  const size_t length = Length(text);
  // Gives the argument when a usable placeholder, '%' and one digit, starts at i, and null
  // otherwise. With n = 2, "%1" yields args[1], while "%5" yields null, so its '%' and '5' are
  // then copied as two ordinary characters.
  auto argument = [&](size_t i) -> const C* {
    if (text[i] != '%' || i + 1 >= length || text[i + 1] < '0' || text[i + 1] > '9') return nullptr;
    const int d = text[i + 1] - '0';
    return d < n && args != nullptr && args[d] != nullptr ? args[d] : nullptr;
  };
  // Starts at 1 for the terminator. "a%0b" with "xyz" for %0 counts 1 + 1 + 3 + 1 = 6 units.
  uint64_t size = 1;
  for (size_t i = 0; i < length; ++i) {
    if (const C* arg = argument(i)) {
      size += Length(arg);
      ++i;
    } else {
      ++size;
    }
  }
  // np_malloc is given an int, so a larger byte count must be refused before the cast.
  if (size * sizeof(C) > 0x7FFFFFFF) return nullptr;
  C* out = static_cast<C*>(np_malloc(static_cast<int>(size * sizeof(C))));
  if (out == nullptr) return nullptr;
  size_t at = 0;
  // This pass must make the same choices as the counting one, or the writes would leave the block.
  // Inserted text is not scanned again, so a "%1" inside an argument stays as it is.
  for (size_t i = 0; i < length; ++i) {
    if (const C* arg = argument(i)) {
      const size_t n2 = Length(arg);
      memcpy(out + at, arg, n2 * sizeof(C));
      at += n2;
      ++i;
    } else {
      out[at++] = text[i];
    }
  }
  out[at] = 0;
  return out;
}

// Passes null through, so the result of a failed substitution can be handed in unchecked. The
// caller owns the returned block.
wchar_t* Widen(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = strlen(text);
  if ((n + 1) * sizeof(wchar_t) > 0x7FFFFFFF) return nullptr;
  auto* wide = static_cast<wchar_t*>(np_malloc(static_cast<int>((n + 1) * sizeof(wchar_t))));
  if (wide != nullptr) _mbstowcs(wide, text, static_cast<uint32_t>(n + 1));
  return wide;
}

}  // namespace

// Being noexcept, a null from here makes the new expression yield null without running the
// constructor, so code creating a UI has to check for it.
void* UI::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}
void UI::operator delete(void* block) { np_free(block); }

UI::UI(int width, int height) : m_width(width), m_height(height) {
  CApp* app = CApp::Running();
  m_resources = app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
  m_g2d = ICGraphics2d::GetInstance();
  m_fontMgr = CFontMgr::GetInstance();
  fetchFonts();
  for (int i = 0; i < kCacheSize; ++i) {
    m_textIds[i] = -1;
    m_imageIds[i] = -1;
    m_imageWidths[i] = m_imageHeights[i] = -1;
  }
}

UI::~UI() {
  clearImageCache();
  clearTextCache();
  // Fonts go back only if the manager they came from is still the current instance; otherwise the
  // stored pointer is not followed.
  if (m_fontMgr != nullptr && CFontMgr::GetInstance() == m_fontMgr)
    for (int i = 0; i < kFonts; ++i) m_fontMgr->FreeFont(i);
}

void UI::fetchFonts() {
  for (int i = 0; i < kFonts; ++i)
    m_fonts[i] = m_fontMgr != nullptr ? m_fontMgr->GetFont(i) : nullptr;
}

// Clears the alpha byte along with the colour, so nothing shows until a fade computes a new alpha.
void UI::setFadeColor(int r, int g, int b) {
  m_fadeColor = static_cast<uint32_t>((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
  m_fadeAlpha = 0;
}

// For a fade-out, opacity is the cover reached at the end; for a fade-in it is the cover at the
// start, and endOpacity is what remains when it finishes.
void UI::fade(FadeDirection direction, float opacity, int ms, float endOpacity) {
  m_fadeDirection = direction;
  m_fadeDuration = ms;
  m_fadeEnd = endOpacity;
  const float old = m_fadeTarget;
  m_fadeTarget = opacity;
  // Going from a cover of 0.5 to 1.0 in 1000 ms leaves 500 ms. The next update then starts from a
  // progress of 0.5, which is the old cover, so there is no jump back to clear.
  if (old != 0 && direction == kFadeOut && opacity > old) {
    // A stronger cover over a weaker one: only the rest of the way.
    m_fadeRemaining = static_cast<int32_t>(static_cast<float>(ms) * (1 - old / opacity));
  } else {
    m_fadeRemaining = ms;
    m_fadeAlpha = direction == kFadeOut ? 0 : Alpha(opacity);
  }
  // The colour is kept as ARGB, with the alpha replaced in the top byte and the RGB left alone.
  m_fadeColor = (m_fadeColor & 0xFFFFFF) | static_cast<uint32_t>(m_fadeAlpha) << 24;
  // A fade of no time is over at once.
  if (ms <= 0) {
    // One remaining millisecond and a step of one take update straight to its end state. The
    // first-update flag is set aside because it would turn that step into 0, and is put back for
    // the next real update.
    m_fadeRemaining = 1;
    m_fadeDuration = 1;
    const uint8_t first = m_firstUpdate;
    m_firstUpdate = 0;
    update(1);
    m_firstUpdate = first;
  }
}

void UI::update(int ms) {
  // The first call counts as no time passed, so a fade begins at its starting value however large
  // ms is.
  if (m_firstUpdate) {
    ms = 0;
    m_firstUpdate = 0;
  }
  if (m_fadeRemaining <= 0) return;
  m_fadeRemaining -= ms;
  // Progress from 0 to 1: with 250 of 1000 ms left it is 0.75. It is pinned to 1 once the time is
  // used up, so a long step cannot overshoot, and a zero duration never divides.
  const float f =
      m_fadeRemaining <= 0 || m_fadeDuration <= 0
          ? 1.0f
          : 1.0f - static_cast<float>(m_fadeRemaining) / static_cast<float>(m_fadeDuration);
  if (m_fadeDirection == kFadeOut) {
    m_fadeAlpha = Alpha(f * m_fadeTarget);
  } else if (m_fadeEnd > 0) {
    if (m_fadeRemaining > 0) {
      // Moves from the starting cover to the end one: from 1.0 to 0.5, halfway gives 0.75 and an
      // alpha of 191.
      m_fadeAlpha = Alpha(m_fadeEnd + (1 - f) * (m_fadeTarget - m_fadeEnd));
    } else {
      // Stays covered at the end opacity.
      m_fadeDirection = kFadeOut;
      // As a finished fade-out, the rest of the cover is still drawn by paintFade and reported as
      // covered, and a later, stronger fade-out continues from this opacity.
      m_fadeTarget = m_fadeEnd;
      m_fadeAlpha = Alpha(m_fadeEnd);
    }
  } else {
    m_fadeAlpha = Alpha((1 - f) * m_fadeTarget);
  }
  m_fadeColor = (m_fadeColor & 0xFFFFFF) | static_cast<uint32_t>(m_fadeAlpha) << 24;
}

// Once the time is up, the direction alone tells the state. A fade-in that ended at an opacity
// above 0 reports kCovered, since update turned it into a fade-out.
UI::FadeStatus UI::getFadeStatus() const {
  if (m_fadeRemaining > 0) return m_fadeDirection == kFadeOut ? kFadingOut : kFadingIn;
  return m_fadeDirection == kFadeOut ? kCovered : kClear;
}

// Copies the fade only; size, caches, fonts and the first-update flag stay this object's own.
void UI::takeFade(const UI& other) {
  m_fadeColor = other.m_fadeColor;
  m_fadeAlpha = other.m_fadeAlpha;
  m_fadeDirection = other.m_fadeDirection;
  m_fadeDuration = other.m_fadeDuration;
  m_fadeRemaining = other.m_fadeRemaining;
  m_fadeTarget = other.m_fadeTarget;
  m_fadeEnd = other.m_fadeEnd;
}

void UI::paintFade() {
  // A finished fade-out is still painted, as it is what keeps the screen covered. Alphas below 24,
  // an opacity of about 0.09, are not drawn at all.
  if ((m_fadeRemaining <= 0 && m_fadeDirection != kFadeOut) || m_fadeAlpha < 24) return;
  paintFillRect(0, 0, m_width, m_height, m_fadeColor, true, kLeft | kTop);
}

void UI::dimensionsChanged(int width, int height) {
  // The cached sizes were read under the old dimensions, so images are looked up again at their
  // next use. Texts do not depend on the size and stay.
  clearImageCache();
  m_width = width;
  m_height = height;
}

// Moves the anchor point to the box's top left corner. With x = 100 and w = 40, kRight gives 60
// and kHCenter 80. Left and top win over other bits, and an axis without a bit stays as it is.
void UI::align(int* x, int* y, int anchor, int w, int h) {
  if (!(anchor & kLeft)) {
    if (anchor & kRight)
      *x -= w;
    else if (anchor & kHCenter)
      *x -= w / 2;
  }
  if (!(anchor & kTop)) {
    if (anchor & kBottom)
      *y -= h;
    else if (anchor & kVCenter)
      *y -= h / 2;
  }
}

// Returns the cache slot of an image, loading it if needed, or -1. Failures are not remembered, so
// a bad id is tried again at each call.
int UI::ImageEntry(int imageId) {
  for (int i = 0; i < m_imageCount; ++i)
    if (m_imageIds[i] == imageId) return i;
  if (m_resources == nullptr) return -1;
  CResource* resource = nullptr;
  const uint32_t handle = static_cast<uint32_t>(imageId);
  if (!m_resources->CreateResource(handle, &resource) || resource == nullptr) return -1;
  if (resource->GetClassId() != CResourceRenderSurface::kClassId ||
      resource->GetData() == nullptr) {
    // The resource was created but is no usable surface, so the reference just taken is given
    // back.
    m_resources->ReleaseResource(handle);
    return -1;
  }
  // A full cache is emptied as a whole, which makes slots and surfaces from earlier calls invalid.
  // Use a returned index before looking up another image.
  if (m_imageCount >= kCacheUsable) clearImageCache();
  const int i = m_imageCount++;
  auto* surface = static_cast<ICRenderSurface*>(resource->GetData());
  uint32_t w = 0, h = 0;
  surface->GetWidthAndHeight(w, h);
  m_imageIds[i] = imageId;
  m_imageSurfaces[i] = surface;
  m_imageWidths[i] = static_cast<int32_t>(w);
  m_imageHeights[i] = static_cast<int32_t>(h);
  return i;
}

void UI::clearImageCache() {
  // One release for each entry, matching the one CreateResource that filled it.
  for (int i = 0; i < m_imageCount; ++i)
    if (m_resources != nullptr && m_imageIds[i] != -1)
      m_resources->ReleaseResource(static_cast<uint32_t>(m_imageIds[i]));
  for (int i = 0; i < kCacheSize; ++i) {
    m_imageIds[i] = -1;
    m_imageSurfaces[i] = nullptr;
    m_imageWidths[i] = m_imageHeights[i] = -1;
  }
  m_imageCount = 0;
}

void UI::getImageSize(int imageId, int* w, int* h) {
  // Id 0 leaves *w and *h untouched, while an image that fails to load sets them to 0, so callers
  // passing 0 need values of their own.
  if (imageId == 0) return;
  const int i = ImageEntry(imageId);
  if (w != nullptr) *w = i >= 0 ? m_imageWidths[i] : 0;
  if (h != nullptr) *h = i >= 0 ? m_imageHeights[i] : 0;
}

void UI::paintImage(int imageId, int x, int y, int anchor) {
  if (imageId == 0) return;
  const int i = ImageEntry(imageId);
  if (i < 0) return;
  paintImage(m_imageSurfaces[i], x, y, anchor, m_imageWidths[i], m_imageHeights[i]);
}

void UI::paintImage(ICRenderSurface* surface, int x, int y, int anchor, int w, int h) {
  DrawAligned(surface, x, y, anchor, w, h, nullptr);
}

void UI::paintImagePart(int imageId, int x, int y, int anchor, int w, int h) {
  if (imageId == 0) return;
  const int i = ImageEntry(imageId);
  if (i < 0) return;
  CRectangle part;
  part.x = 0;
  part.y = 0;
  // The part starts at the image's top left corner and is held within its size: for an image 100
  // wide, 30 stays 30, 150 becomes 100 and a negative width 0, which draws nothing. The anchor
  // then applies to the part, not the whole image.
  part.width = w < m_imageWidths[i] ? (w > 0 ? w : 0) : m_imageWidths[i];
  part.height = h < m_imageHeights[i] ? (h > 0 ? h : 0) : m_imageHeights[i];
  if (part.width == 0 || part.height == 0) return;
  DrawAligned(m_imageSurfaces[i], x, y, anchor, part.width, part.height, &part);
}

void UI::DrawAligned(ICRenderSurface* surface, int x, int y, int anchor, int w, int h,
                     const CRectangle* part) {
  if (surface == nullptr || m_g2d == nullptr) return;
  // (w, h) is the drawn size in drawing units, the layout's scaled to the
  // screen: the renderer draws it at that size, so the anchor places what is
  // drawn and no scale goes on top.
  align(&x, &y, anchor, w, h);
  m_g2d->PushTransform();
  // The identity drops the current transform, so x and y count from the screen's origin; the pop
  // brings the caller's transform back. Positions are shifted into 16.16 fixed point.
  m_g2d->LoadIdentity();
  m_g2d->Translate(x << 16, y << 16);
  m_g2d->Draw(*surface, ICGraphics2d::FlipNone, part);
  m_g2d->PopTransform();
}

void UI::paintScaledImage(ICRenderSurface* surface, int x, int y, int w, int h) {
  if (surface == nullptr || m_g2d == nullptr) return;
  uint32_t sw = 0, sh = 0;
  surface->GetWidthAndHeight(sw, sh);
  m_g2d->PushTransform();
  m_g2d->LoadIdentity();
  m_g2d->Translate(x << 16, y << 16);
  // A size of -1 keeps the surface's own size on that axis, and an empty surface avoids the
  // division. Drawing a surface 100 wide at 50 gives 0.5, which is 32768 in fixed point.
  const float fx = w == -1 || sw == 0 ? 1.0f : static_cast<float>(w) / static_cast<float>(sw);
  const float fy = h == -1 || sh == 0 ? 1.0f : static_cast<float>(h) / static_cast<float>(sh);
  m_g2d->Scale(Fixed(fx), Fixed(fy));
  m_g2d->Draw(*surface, ICGraphics2d::FlipNone, nullptr);
  m_g2d->PopTransform();
}

void UI::paintFillRect(int x, int y, int w, int h, unsigned int argb, bool blend, int anchor) {
  align(&x, &y, anchor, w, h);
  if (blend && m_g2d != nullptr) m_g2d->Enable(ICGraphics2d::Blend);
  CDrawUtil::Fill(x, y, x + w, y + h, argb, ICGraphics2d::Rectangles);
  // Blending is off afterwards, even if the caller had it on before.
  if (blend && m_g2d != nullptr) m_g2d->Disable(ICGraphics2d::Blend);
}

// The setting lasts beyond this call, so drawing with an alpha below 1 should be followed by a
// call with 1 to switch blending off again.
void UI::setAlphaBlend(float alpha) {
  if (m_g2d == nullptr) return;
  if (alpha < 1) {
    m_g2d->Enable(ICGraphics2d::Blend);
    m_g2d->SetBlendArg(ICGraphics2d::ConstAlphaInvConstAlphaAdd);
    m_g2d->SetColor(Fixed(alpha), 0, 0, 0);
  } else {
    m_g2d->Disable(ICGraphics2d::Blend);
    m_g2d->SetColor(0x10000, 1, 1, 1);
  }
}

// An index out of range gives null just like a missing font, so callers need a single check.
CFTFont* UI::Font(int font) const { return font >= 0 && font < kFonts ? m_fonts[font] : nullptr; }

int UI::getFontHeight(int font) const {
  CFTFont* f = Font(font);
  return f != nullptr ? f->GetFontHeight() : 0;
}

// The pointer belongs to the cache and lasts until clearTextCache, which a later call for a new id
// may trigger when the cache is full. Use getText for a copy that must live longer. The result is
// never null.
const wchar_t* UI::Text(int textId) {
  for (int i = 0; i < m_textCount; ++i)
    if (m_textIds[i] == textId) return m_texts[i]->m_pData != nullptr ? m_texts[i]->m_pData : L"";
  if (m_textCount >= kCacheUsable) clearTextCache();
  CStrWChar* text = new CStrWChar();
  if (text == nullptr) return L"";
  CUtility::GetString(*text, textId);
  const int i = m_textCount++;
  m_texts[i] = text;
  m_textIds[i] = textId;
  return text->m_pData != nullptr ? text->m_pData : L"";
}

void UI::clearTextCache() {
  for (int i = 0; i < kCacheSize; ++i) {
    delete m_texts[i];
    m_texts[i] = nullptr;
    m_textIds[i] = -1;
  }
  m_textCount = 0;
}

// The copy, terminator included, is the caller's to release with np_free and is unaffected by the
// text cache.
wchar_t* UI::getText(int textId) {
  const wchar_t* text = Text(textId);
  const size_t n = Length(text);
  auto* copy = static_cast<wchar_t*>(np_malloc(static_cast<int>((n + 1) * sizeof(wchar_t))));
  if (copy != nullptr) memcpy(copy, text, (n + 1) * sizeof(wchar_t));
  return copy;
}

int UI::getTextDimension(int textId, int font, int* w, int* h, int wrapWidth, bool singleLine) {
  return getTextDimension(Text(textId), font, w, h, wrapWidth, singleLine);
}

// Returns 1 when the text was broken up, with the pieces left in the m_line arrays, and 0 when it
// is one run or cannot be measured. The arrays are shared, so the next measurement overwrites
// them.
int UI::getTextDimension(const wchar_t* text, int font, int* w, int* h, int wrapWidth,
                         bool singleLine) {
  CFTFont* f = Font(font);
  m_lineCount = 0;
  if (f == nullptr || text == nullptr) {
    if (w != nullptr) *w = 0;
    if (h != nullptr) *h = 0;
    return 0;
  }
  const int length = static_cast<int>(Length(text));
  const int width = f->MeasureTextWidth(text, length, -1, nullptr);
  const int lineHeight = f->GetFontHeight();
  m_lineHeight = lineHeight;
  if (wrapWidth == -1 || wrapWidth >= width) {
    m_measuredW = width;
    m_measuredH = lineHeight;
    if (w != nullptr) *w = width;
    if (h != nullptr) *h = lineHeight;
    return 0;
  }
  int widest = 0;
  int start = 0;
  // At most kMaxLines lines; every line takes at least one character.
  while (start < length && m_lineCount < kMaxLines) {
    int n = length - start;
    int lineW = f->MeasureTextWidth(text + start, n, -1, nullptr);
    if (lineW > wrapWidth) {
      int fit = 0;
      f->MeasureTextWidth(text + start, n, wrapWidth, &fit);
      n = fit;
      // A cut right before a space already ends a word. In single-line mode the text may be cut
      // inside a word.
      if (start + n < length && text[start + n] != L' ' && !singleLine) {
        int space = -1;
        // Goes back to the last space that fits. In "hello big world" with 11 characters fitting,
        // the cut falls after "w", the space at 9 is found, and the line becomes "hello big"; the
        // next one starts at 10.
        for (int k = n - 1; k > 0; --k)
          if (text[start + k] == L' ') {
            space = k;
            break;
          }
        if (space > 0) {
          n = space;
        } else {
          // A word is never cut: one wider than the wrap width takes its
          // line whole and runs past it.
          while (start + n < length && text[start + n] != L' ') ++n;
        }
      }
      // Where not even one character fits, one is taken anyway, or start would never advance.
      if (n < 1) n = 1;
      lineW = f->MeasureTextWidth(text + start, n, -1, nullptr);
    }
    m_lineStarts[m_lineCount] = start;
    m_lineLengths[m_lineCount] = n;
    m_lineWidths[m_lineCount] = lineW;
    ++m_lineCount;
    if (lineW > widest) widest = lineW;
    start += n;
    while (start < length && text[start] == L' ') ++start;
    // The rest of the text is dropped, but the result is still 1, so paintText draws just this
    // piece.
    if (singleLine) break;
  }
  m_measuredW = widest;
  m_measuredH = m_lineCount * lineHeight;
  if (w != nullptr) *w = widest;
  if (h != nullptr) *h = m_measuredH;
  return 1;
}

void UI::paintText(int textId, int font, int x, int y, int wrapWidth, int anchor, bool singleLine) {
  paintText(Text(textId), font, x, y, wrapWidth, anchor, singleLine);
}

void UI::paintText(const wchar_t* text, int font, int x, int y, int wrapWidth, int anchor,
                   bool singleLine) {
  CFTFont* f = Font(font);
  if (f == nullptr || text == nullptr) return;
  int w = 0, h = 0;
  // Besides the size, this fills the line arrays used below, so nothing may measure another text
  // before the loop ends.
  if (!getTextDimension(text, font, &w, &h, wrapWidth, singleLine)) {
    if (anchor != (kLeft | kTop)) align(&x, &y, anchor, w, h);
    f->PaintText(text, -1, x, y, -1, -1);
    return;
  }
  // The block as a whole is placed by the vertical bits, each line by the
  // horizontal ones, as align places one box.
  int blockX = x;
  // Only y matters here. Three lines of 20 anchored by kBottom at y = 100 start at 40, then 60 and
  // 80.
  align(&blockX, &y, anchor, 0, h);
  for (int i = 0; i < m_lineCount; ++i) {
    int lineX = x, lineY = y;
    align(&lineX, &lineY, anchor & (kLeft | kRight | kHCenter), m_lineWidths[i], 0);
    f->PaintText(text + m_lineStarts[i], m_lineLengths[i], lineX, y, -1, -1);
    y += m_lineHeight;
  }
}

wchar_t* UI::substitute(const wchar_t* text, wchar_t** args, int n) {
  return Substitute<wchar_t>(text, args, n);
}

char* UI::substitute(const char* text, char** args, int n) {
  return Substitute<char>(text, args, n);
}

wchar_t* UI::substitute(int textId, char** args, int n) {
  const wchar_t* text = Text(textId);
  const size_t length = Length(text);
  // To narrow text (three bytes at most a character), substituted, widened.
  char* narrow = static_cast<char*>(np_malloc(static_cast<int>(3 * length + 1)));
  if (narrow == nullptr) return nullptr;
  _wcstombs(narrow, text, static_cast<uint32_t>(3 * length + 1));
  // A conversion that fills the buffer may leave no terminator, so the last byte is set by hand.
  narrow[3 * length] = 0;
  char* replaced = Substitute<char>(narrow, args, n);
  np_free(narrow);
  wchar_t* wide = Widen(replaced);
  np_free(replaced);
  return wide;
}

wchar_t* UI::substitute(int textId, wchar_t** args, int n) {
  return Substitute<wchar_t>(Text(textId), args, n);
}

wchar_t* UI::substitute(int textId, int* argTextIds, int n) {
  if (n < 0) n = 0;
  // A placeholder has one digit, %0 to %9, and args below holds ten entries.
  if (n > 10) n = 10;  // only ten can be referenced
  wchar_t* args[10] = {};
  // The arguments are copies because each Text call may empty a full cache, which would leave
  // pointers to earlier texts dangling.
  for (int i = 0; i < n; ++i) args[i] = argTextIds != nullptr ? getText(argTextIds[i]) : nullptr;
  wchar_t* result = Substitute<wchar_t>(Text(textId), args, n);
  // The result holds its own copy of the arguments, so they can go now.
  for (int i = 0; i < n; ++i) np_free(args[i]);
  return result;
}
