// The flight game's 2D overlay helper: caches of images and localised texts
// by resource id, text measuring and wrapping, numbered placeholders,
// anchored drawing of images, texts and rectangles, and the full-screen fade
// between scenes. Coordinates are screen pixels.
#ifndef VAYLO_UI_H
#define VAYLO_UI_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "FlightNames.h"

class CFTFont;
class CRectangle;
class CFontMgr;
class CResourceManager;
class CStrWChar;
class ICGraphics2d;
class ICRenderSurface;

class UI {
 public:
  static constexpr int kCacheSize = 150;
  static constexpr int kCacheUsable = 149;
  static constexpr int kMaxLines = 100;
  static constexpr int kFonts = 6;
  enum Anchor : int {
    kHCenter = 1,
    kVCenter = 2,
    kLeft = 4,
    kRight = 8,
    kTop = 16,
    kBottom = 32,
  };
  // The fade's status and direction: the shared names (UI::kClear, UI::kFadeOut, ...).
  using FadeStatus = flight::FadeStatus;
  using enum flight::FadeStatus;
  using FadeDirection = flight::FadeDirection;
  using enum flight::FadeDirection;

  UI(int width, int height);
  ~UI();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  void update(int ms);
  void resetTimer() { m_firstUpdate = 1; }
  void setFadeColor(int r, int g, int b);
  void fade(FadeDirection direction, float opacity, int ms, float endOpacity);
  FadeStatus getFadeStatus() const;
  float getFadeOpacity() const { return m_fadeTarget; }
  int getFadeAlpha() const { return m_fadeAlpha; }
  void paintFade();
  // Takes over the fade of another overlay (colour, alpha, direction, times, opacities).
  void takeFade(const UI& other);
  // Takes the font manager's fonts again (after another helper freed them).
  void fetchFonts();
  void dimensionsChanged(int width, int height);

  static void align(int* x, int* y, int anchor, int w, int h);
  void getImageSize(int imageId, int* w, int* h);
  void paintImage(int imageId, int x, int y, int anchor);
  void paintImage(ICRenderSurface* surface, int x, int y, int anchor, int w, int h);
  // Only the image's top-left w x h (in its drawn size, at most the whole),
  // anchored by that size: a tab cut from its panel.
  void paintImagePart(int imageId, int x, int y, int anchor, int w, int h);
  void paintScaledImage(ICRenderSurface* surface, int x, int y, int w, int h);
  void paintFillRect(int x, int y, int w, int h, unsigned int argb, bool blend, int anchor);
  void setAlphaBlend(float alpha);
  int getFontHeight(int font) const;
  // A new copy of the text (np_free); an empty text when it is missing.
  wchar_t* getText(int textId);
  int getTextDimension(int textId, int font, int* w, int* h, int wrapWidth, bool singleLine);
  int getTextDimension(const wchar_t* text, int font, int* w, int* h, int wrapWidth,
                       bool singleLine);
  void paintText(int textId, int font, int x, int y, int wrapWidth, int anchor, bool singleLine);
  void paintText(const wchar_t* text, int font, int x, int y, int wrapWidth, int anchor,
                 bool singleLine);
  // "%d" placeholders (d = 0-9) replaced by argument d; each a new buffer (np_free).
  static wchar_t* substitute(const wchar_t* text, wchar_t** args, int n);
  static char* substitute(const char* text, char** args, int n);
  wchar_t* substitute(int textId, char** args, int n);
  wchar_t* substitute(int textId, wchar_t** args, int n);
  wchar_t* substitute(int textId, int* argTextIds, int n);
  void clearTextCache();
  void clearImageCache();

  // The last wrapped layout.
  int lineCount() const { return m_lineCount; }
  int lineStart(int i) const { return m_lineStarts[i]; }
  int lineLength(int i) const { return m_lineLengths[i]; }
  int lineWidth(int i) const { return m_lineWidths[i]; }
  // Image cache entries (ids -1 when free).
  int imageCacheUsed() const { return m_imageCount; }
  int imageCacheId(int i) const { return m_imageIds[i]; }

 private:
  UI(const UI&) = delete;
  UI& operator=(const UI&) = delete;

  // The cached entry of an image, loading it on a miss; -1 when it cannot be had.
  int ImageEntry(int imageId);
  // Draws the surface (or its part) with the top-left corner of its w x h
  // drawn box where the anchor puts (x, y).
  void DrawAligned(ICRenderSurface* surface, int x, int y, int anchor, int w, int h,
                   const CRectangle* part);
  // The cached text of a text id.
  const wchar_t* Text(int textId);
  CFTFont* Font(int font) const;

  CResourceManager* m_resources = nullptr;
  ICGraphics2d* m_g2d = nullptr;
  CFontMgr* m_fontMgr = nullptr;
  CFTFont* m_fonts[kFonts] = {};
  CStrWChar* m_texts[kCacheSize] = {};
  int32_t m_textIds[kCacheSize];
  int32_t m_textCount = 0;
  int32_t m_measuredW = 0, m_measuredH = 0;
  int32_t m_imageIds[kCacheSize];
  ICRenderSurface* m_imageSurfaces[kCacheSize] = {};
  int32_t m_imageWidths[kCacheSize];
  int32_t m_imageHeights[kCacheSize];
  int32_t m_imageCount = 0;
  int32_t m_width, m_height;
  uint8_t m_firstUpdate = 1;
  uint32_t m_fadeColor = 0;
  int32_t m_fadeAlpha = 0;
  FadeDirection m_fadeDirection = kFadeIn;
  int32_t m_fadeDuration = 0;
  int32_t m_fadeRemaining = 0;
  float m_fadeTarget = 0;
  float m_fadeEnd = 0;
  int32_t m_lineCount = 0;
  int32_t m_lineStarts[kMaxLines] = {};
  int32_t m_lineLengths[kMaxLines] = {};
  int32_t m_lineWidths[kMaxLines] = {};
  int32_t m_lineHeight = 0;
};

#endif  // VAYLO_UI_H
