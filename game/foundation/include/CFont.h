// Fonts: the engine's font interface, and the bitmap font made of a glyph
// atlas image and a metrics block. Texts are wide strings.
#ifndef VAYLO_CFONT_H
#define VAYLO_CFONT_H

#include <stdint.h>
#include <wchar.h>

#include "CClass.h"

class ICRenderSurface;

class CFont : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x00170994;
  enum TokenType : int {
    kTokenOther = 0,
    kTokenEnd = 1,
    kTokenSpace = 2,
    kTokenTab = 3,
    kTokenNewline = 4,
    kTokenBreakAfter = 5
  };

  explicit CFont(uint32_t classId = kClassId) : CClass(classId) {}
  ~CFont() override {}

  virtual int GetFontHeight() const = 0;
  virtual int GetMinLineSpacing() const = 0;
  // Width of count characters (count < 0: to the terminator); with
  // maxWidth >= 0 stops before the first character that would pass it and
  // reports the characters taken in fitCount.
  virtual int MeasureTextWidth(const wchar_t* text, int count, int maxWidth,
                               int* fitCount) const = 0;
  virtual int GetWidth(wchar_t c) const = 0;
  // Draws with the top-left at (x, y); negative limits mean unlimited.
  virtual void PaintText(const wchar_t* text, int count, int x, int y, int maxWidth,
                         int maxHeight) const = 0;

  // 1 the terminator, 2 space, 3 tab, 4 newline, 5 '-' or '@', else 0.
  static int GetTokenType(wchar_t c);
};

class CGraphicFont : public CFont {
 public:
  static constexpr uint32_t kClassId = 0x6EFF79D2;
  static constexpr uint32_t kHeaderSize = 12;

  struct Glyph {
    uint16_t code;
    uint16_t atlasX;
    uint16_t atlasY;
    int8_t width;
    int8_t height;
    int8_t xOffset;
    int8_t yOffset;
    int8_t advance;
    int8_t spare;
  };
  struct Control {
    uint16_t code;
    int8_t spare;
    int8_t advance;
  };

  CGraphicFont() : CFont(kClassId) {}
  ~CGraphicFont() override { Destroy(); }

  void SetFontImage(ICRenderSurface* image) { m_pFontImage = image; }
  // Reads the 12-byte header and the glyph and control tables. A block whose
  // counts are negative or need more bytes than it holds is refused (0, the
  // font empty); glyphs are kept sorted by code; scaled metrics are clamped
  // to their signed byte.
  int ParseFontMetrics(const unsigned char* data, uint32_t length);
  void Destroy();

  const Glyph* GetChar(wchar_t c) const;
  const Control* GetControlChar(wchar_t c) const;
  int GetGlyphCount() const { return m_glyphCount; }
  int GetControlCount() const { return m_controlCount; }
  int GetSpacing() const { return m_pHeader != nullptr ? static_cast<int8_t>(m_pHeader[6]) : 0; }

  int GetFontHeight() const override;
  int GetMinLineSpacing() const override;
  int MeasureTextWidth(const wchar_t* text, int count, int maxWidth, int* fitCount) const override;
  int GetWidth(wchar_t c) const override;
  // Draws each glyph from the atlas image through the 2D renderer singleton.
  void PaintText(const wchar_t* text, int count, int x, int y, int maxWidth,
                 int maxHeight) const override;

  // (int)(value x factor x 65536.0) >> 16, clamped to -128 ... 127.
  static int8_t ScaleMetric(int8_t value, float factor);

  ICRenderSurface* m_pFontImage = nullptr;  // not owned
  uint8_t* m_pHeader = nullptr;
  Glyph* m_pGlyphs = nullptr;
  Control* m_pControls = nullptr;
  int m_glyphCount = 0;
  int m_controlCount = 0;

 private:
  CGraphicFont(const CGraphicFont&) = delete;
  CGraphicFont& operator=(const CGraphicFont&) = delete;
};

#endif  // VAYLO_CFONT_H
