// TrueType fonts over FreeType: each character is rendered once into an RGBA
// cell, uploaded as a small GL texture and kept in a 256-entry glyph cache
// (first in, first out through the ring ListInt); a text is drawn as one
// textured quad per character. FTFont wraps one face; the UTF-8 functions
// let it take UTF-8 characters too.
#ifndef VAYLO_CFTFONT_H
#define VAYLO_CFTFONT_H

#include <stdint.h>
#include <wchar.h>

#include "CFont.h"

// ---- UTF-8 ----

enum ConversionResult : int {
  conversionOK = 0,
  sourceExhausted = 1,
  targetExhausted = 2,
  sourceIllegal = 3
};
enum ConversionFlags : int { strictConversion = 0, lenientConversion = 1 };

// The bytes form one legal UTF-8 character of length 1 to 4; bytes are
// looked at in order, so a terminator ends the check.
bool isLegalUTF8(const unsigned char* bytes, int length);
// Converts until the source or the target ends; the pointers are advanced
// past what was converted. Values above U+10FFFF become U+FFFD (result 3, the
// conversion goes on); surrogates stop with result 3 when strict.
int ConvertUTF8toUTF32(const unsigned char** source, const unsigned char* sourceEnd,
                       uint32_t** target, uint32_t* targetEnd, ConversionFlags flags);
// 1..4 for a legal character at bytes, else 0.
int GetUTF8CharLength(const unsigned char* bytes);
// The character at the cursor (which moves past it), or 0 when not legal.
uint32_t GetUTF8Char(const unsigned char** cursor);

// ---- ListInt: a ring of ints ----

class ListInt {
 public:
  explicit ListInt(int capacity);
  ~ListInt();
  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }

  int Push_Back(int v);
  int Push_Front(int v);
  void Pop_Front();
  void Pop_Back();
  int GetFront() const;
  int GetBack() const;
  int GetCount() const { return m_count; }

  int* m_pData = nullptr;
  int m_capacity = 0;
  int m_head = 0;
  int m_count = 0;

 private:
  bool Usable() const {
    return m_pData != nullptr && m_capacity > 0 && m_head >= 0 && m_head < m_capacity;
  }
  ListInt(const ListInt&) = delete;
  ListInt& operator=(const ListInt&) = delete;
};

// ---- FTFont: one FreeType face ----

struct FT_FaceRec_;
struct FT_LibraryRec_;

class FTFont {
 public:
  static constexpr int kDefaultTexSize = 64;

  // A failed FreeType start leaves the library missing: loads then fail.
  FTFont();
  ~FTFont();
  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }

  // The data must stay alive as long as the face.
  int LoadFont(const unsigned char* data, int length, int faceIndex, int pixelSize);
  int LoadFont(const char* path, int faceIndex, int pixelSize);
  void SetColor(int r, int g, int b);
  void SetTexBuffer(unsigned char* buffer, int width, int height);
  void SetCharHeightUnit(int unit) { m_charHeightUnit = unit; }
  // Lowers the face's pixel size until its ascent and descent fit a line of
  // lineHeight pixels, and puts the baseline (the height unit) at that ascent,
  // so that no glyph of the face reaches outside the line. 1, or 0 without a
  // face or when no size fits.
  int FitToLine(int lineHeight);

  // Renders code; with draw set, copies its coverage into the texture
  // buffer with the top-left at (x, y), clipped, as (r, g, b, coverage).
  int RenderFontByLetter(uint32_t code, int x, int y, int* xOffset, int* yOffset, int* advance,
                         int* vAdvance, int draw);
  int RenderWChar(const wchar_t* c, int x, int y, int* xOffset, int* yOffset, int* advance,
                  int* vAdvance, int draw);
  int RenderAChar(const char* c, int x, int y, int* xOffset, int* yOffset, int* advance,
                  int* vAdvance, int draw);
  int RenderChar(const char* c, int x, int y, int* xOffset, int* yOffset, int* advance,
                 int* vAdvance, int draw);

  FT_FaceRec_* m_face = nullptr;
  int m_red = 255;
  int m_green = 255;
  int m_blue = 255;
  unsigned char* m_pTexBuffer = nullptr;
  int m_texWidth = 0;
  int m_texHeight = 0;
  int m_charHeightUnit = 0;

  static FT_LibraryRec_* m_pLibrary;
  static int m_iInstanceCount;

 private:
  FTFont(const FTFont&) = delete;
  FTFont& operator=(const FTFont&) = delete;
};

// ---- CFTFontCache: 256 rendered glyphs as GL textures ----

class CFTFontCache {
 public:
  static constexpr int kEntries = 256;
  struct Entry {
    uint32_t code;  // 0: free
    uint32_t texture;
    uint8_t* cell;
    int16_t xOffset;
    int16_t yOffset;
    int16_t advance;
    int16_t vAdvance;
  };

  CFTFontCache(int width, int height);
  ~CFTFontCache() { Release(); }
  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }

  // Allocates the cells and the 256 texture names (GL context current).
  int Init();
  int FindLetterIndex(uint32_t code) const;
  Entry* GetInfo(uint32_t code);
  // A free entry, else the one filled longest ago (taken off the history).
  int FindEmptyIndex();
  void InsertIndexToHistory(int index);
  Entry* SetInfo(uint32_t code, const unsigned char* cell, int xOffset, int yOffset, int advance,
                 int vAdvance);
  void Release();
  // Names made under an earlier GL context went with it: new names are made
  // and every filled cell is uploaded again from its kept pixels.
  void RestoreTextures();

  int m_width = 0;
  int m_height = 0;
  uint8_t* m_pPixels = nullptr;
  uint32_t m_textures[kEntries];
  unsigned m_textureGeneration = 0;  // the GL context count the names were made under
  Entry m_entries[kEntries];
  ListInt* m_pHistory = nullptr;

 private:
  CFTFontCache(const CFTFontCache&) = delete;
  CFTFontCache& operator=(const CFTFontCache&) = delete;
};

// ---- CFTFont ----

class CFTFont : public CFont {
 public:
  static constexpr uint32_t kClassId = 0xC8D1E15F;
  static constexpr int kMaxCell = 1024;

  CFTFont() : CFont(kClassId) {}
  ~CFTFont() override;

  // The face from the pack resource resourceId, fitted into a line of
  // pixelSize + lineSpacing pixels (FTFont::FitToLine); cells are the
  // smallest power of two holding that line.
  int LoadFont(int resourceId, int faceIndex, int pixelSize, int lineSpacing);
  // Applies to characters rendered from now on.
  void SetColor(int r, int g, int b);
  void Destroy();

  int GetFontHeight() const override { return m_pixelSize + m_lineSpacing; }
  int GetMinLineSpacing() const override { return m_lineSpacing; }
  int MeasureTextWidth(const wchar_t* text, int count, int maxWidth, int* fitCount) const override;
  int GetWidth(wchar_t c) const override;
  // One textured quad per character under the current GL transform, moved
  // to the character's place; maxHeight is not used.
  void PaintText(const wchar_t* text, int count, int x, int y, int maxWidth,
                 int maxHeight) const override;

  // The cache entry of c, rendering it into the cache when missing.
  const CFTFontCache::Entry* CachedGlyph(wchar_t c) const;
  static int CellSizeFor(int pixels);

  FTFont* m_pFace = nullptr;
  CFTFontCache* m_pCache = nullptr;
  int m_resourceId = 0;
  int m_pixelSize = 0;
  int m_lineSpacing = 0;
  uint8_t* m_pScratch = nullptr;  // one cell, the glyph being rendered

 private:
  CFTFont(const CFTFont&) = delete;
  CFTFont& operator=(const CFTFont&) = delete;
};

#endif  // VAYLO_CFTFONT_H
