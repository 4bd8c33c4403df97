/*
 * Turns a font resource into text drawn with OpenGL ES 1.x. LoadFont on CFTFont fits a FreeType
 * face into the line height, then sets up a fixed number of square glyph cells. While painting, a
 * character is looked up in the cache; on a miss the face rasterises it into a scratch cell, which
 * the cache copies to its own memory and uploads as a texture. Each glyph is then one textured
 * quad moved along by its advance. The faces share one FreeType library, and the cached pixels let
 * textures be rebuilt when the GL context changes.
 */
#include "CFTFont.h"

#include <GLES/gl.h>
#include <algorithm>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <string.h>

#include "CApp.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "GL_Android.h"
#include "np_mem.h"

// ---- UTF-8 ----

namespace {

// Trailing bytes after a lead byte, and what the six-bit accumulation of a
// sequence of that length overshoots the character by.
int TrailingBytes(unsigned char lead) {
  // Continuation bytes (0x80 to 0xBF) also land here and count as one-byte sequences; isLegalUTF8
  // then refuses them, because a single byte must be below 0x80.
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// Subtracting one constant removes all the marker bits at once. For C3 A9 the sum is (0xC3 << 6) +
// 0xA9 = 0x3169, and 0x3169 - 0x3080 = 0xE9.
constexpr uint32_t kUtf8Offsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                      0x03C82080u, 0xFA082080u, 0x82082080u};
constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kMaxLegal = 0x10FFFF;

}  // namespace

// Reads bytes from left to right and stops at the first bad one. A sequence cut short by a
// terminating zero is therefore refused without reading past that zero, which GetUTF8CharLength
// relies on.
bool isLegalUTF8(const unsigned char* bytes, int length) {
  if (bytes == nullptr || length < 1 || length > 4) return false;
  const unsigned char lead = bytes[0];
  if (length == 1) return lead < 0x80;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, and leads above 0xF4 would pass
  // 0x10FFFF.
  if (lead < 0xC2 || lead > 0xF4) return false;
  const unsigned char second = bytes[1];
  if (second < 0x80 || second > 0xBF) return false;
  // These four leads narrow the second byte: after 0xE0 and 0xF0 lower values would be overlong,
  // after 0xED higher ones would be surrogates (D800 to DFFF), and after 0xF4 higher ones would
  // exceed 0x10FFFF.
  switch (lead) {
    case 0xE0:
      if (second < 0xA0) return false;
      break;
    case 0xED:
      if (second > 0x9F) return false;
      break;
    case 0xF0:
      if (second < 0x90) return false;
      break;
    case 0xF4:
      if (second > 0x8F) return false;
      break;
    default:
      break;
  }
  for (int i = 2; i < length; ++i)
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
  // The length passed in must be the one the lead byte announces: 0xC3 with length 3 fails even if
  // both following bytes are continuations.
  return TrailingBytes(lead) + 1 == length;
}

// Converts until the source ends or a character cannot be taken. Both start pointers are written
// back in either case, so after an early stop the source points at the first byte of the character
// that stopped it and the target just past the last value written.
int ConvertUTF8toUTF32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                       uint32_t** targetStart, uint32_t* targetEnd, ConversionFlags flags) {
  int result = conversionOK;
  const unsigned char* source = *sourceStart;
  uint32_t* target = *targetStart;
  while (source < sourceEnd) {
    const int extra = TrailingBytes(*source);
    // Must come before the legality check, which reads the whole sequence: with two bytes left and
    // a lead that needs two more, 2 >= 2 ends the loop before anything beyond sourceEnd is
    // touched.
    if (extra >= sourceEnd - source) {
      result = sourceExhausted;
      break;
    }
    if (!isLegalUTF8(source, extra + 1)) {
      result = sourceIllegal;
      break;
    }
    if (target >= targetEnd) {
      result = targetExhausted;
      break;
    }
    uint32_t ch = 0;
    for (int i = 0; i <= extra; ++i) {
      ch += source[i];
      if (i < extra) ch <<= 6;
    }
    ch -= kUtf8Offsets[extra];
    if (ch > kMaxLegal) {
      result = sourceIllegal;
      *target++ = kReplacement;
    } else if (ch >= 0xD800 && ch <= 0xDFFF) {
      if (flags == strictConversion) {
        result = sourceIllegal;
        break;
      }
      *target++ = kReplacement;
    } else {
      *target++ = ch;
    }
    source += extra + 1;
  }
  *sourceStart = source;
  *targetStart = target;
  return result;
}

// Takes no end pointer, so the text has to be zero-terminated or hold a complete character. The
// terminator itself is a legal one-byte character and gives 1, not 0.
int GetUTF8CharLength(const unsigned char* bytes) {
  if (bytes == nullptr) return 0;
  const int length = TrailingBytes(*bytes) + 1;
  return isLegalUTF8(bytes, length) ? length : 0;
}

// Decodes one character and moves the cursor past it. A result of 0 has two meanings: on bad input
// the cursor stays put, while on a zero byte it moves on by one, so a loop has to test for the
// terminator itself.
uint32_t GetUTF8Char(const unsigned char** cursor) {
  if (cursor == nullptr || *cursor == nullptr) return 0;
  const int length = GetUTF8CharLength(*cursor);
  if (length == 0) return 0;
  const unsigned char* source = *cursor;
  uint32_t out = 0;
  uint32_t* target = &out;
  if (ConvertUTF8toUTF32(&source, *cursor + length, &target, &out + 1, strictConversion) !=
      conversionOK)
    return 0;
  *cursor = source;
  return out;
}

// ---- ListInt ----

ListInt::ListInt(int capacity) : m_capacity(capacity) {
  if (capacity > 0)
    m_pData = static_cast<int*>(np_malloc(static_cast<int>(sizeof(int)) * capacity));
}

ListInt::~ListInt() { np_free(m_pData); }

// The list is a ring: m_head is the slot of the front element and the rest follow, wrapping at
// m_capacity. With capacity 4, head 3 and count 2, slots 3 and 0 are in use and the new value goes
// to (3 + 2) % 4 = 1. A full list refuses the value and returns 0 rather than overwriting.
int ListInt::Push_Back(int v) {
  if (!Usable() || m_count >= m_capacity) return 0;
  m_pData[(m_head + m_count) % m_capacity] = v;
  ++m_count;
  return 1;
}

int ListInt::Push_Front(int v) {
  if (!Usable() || m_count >= m_capacity) return 0;
  m_head = m_head == 0 ? m_capacity - 1 : m_head - 1;
  m_pData[m_head] = v;
  ++m_count;
  return 1;
}

void ListInt::Pop_Front() {
  if (!Usable() || m_count <= 0) return;
  m_head = m_head + 1 == m_capacity ? 0 : m_head + 1;
  --m_count;
}

// The back position is computed from head and count, so lowering the count is enough to drop the
// last element.
void ListInt::Pop_Back() {
  if (m_count > 0) --m_count;
}

// -1 stands for empty, which works for the cache because the slot indices it stores start at 0.
int ListInt::GetFront() const { return Usable() && m_count > 0 ? m_pData[m_head] : -1; }

int ListInt::GetBack() const {
  return Usable() && m_count > 0 ? m_pData[(m_head + m_count - 1) % m_capacity] : -1;
}

// ---- FTFont ----

FT_LibraryRec_* FTFont::m_pLibrary = nullptr;
// Counts living FTFont objects; the first one opens the shared library and the last one closes it.
int FTFont::m_iInstanceCount = 0;

namespace {

// The default texture buffer of faces: 64 x 64 RGBA pixels.
unsigned char g_bFontTexBufer[FTFont::kDefaultTexSize * FTFont::kDefaultTexSize * 4];

}  // namespace

// Until SetTexBuffer is called, an instance draws into the same static buffer as other instances
// do. If FreeType fails to start, m_pLibrary stays null, both LoadFont overloads return 0, and the
// next constructor tries again.
FTFont::FTFont() {
  m_pTexBuffer = g_bFontTexBufer;
  m_texWidth = kDefaultTexSize;
  m_texHeight = kDefaultTexSize;
  if (m_pLibrary == nullptr) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) m_pLibrary = library;
  }
  ++m_iInstanceCount;
}

// The face belongs to the library, so it has to be closed before FT_Done_FreeType can run.
FTFont::~FTFont() {
  if (m_face != nullptr) FT_Done_Face(m_face);
  m_face = nullptr;
  if (--m_iInstanceCount == 0 && m_pLibrary != nullptr) {
    FT_Done_FreeType(m_pLibrary);
    m_pLibrary = nullptr;
  }
}

// FreeType reads the font from data for as long as the face is open and makes no copy, so the
// caller must keep the block alive until the face is closed. Null or empty data leaves the current
// face in place; a later failure leaves the object with no face.
int FTFont::LoadFont(const unsigned char* data, int length, int faceIndex, int pixelSize) {
  if (data == nullptr || length <= 0) return 0;
  if (m_face != nullptr) FT_Done_Face(m_face);
  m_face = nullptr;
  if (m_pLibrary == nullptr || pixelSize <= 0) return 0;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(m_pLibrary, data, length, faceIndex, &face) != 0) return 0;
  // A width of 0 tells FreeType to use the same size as the height.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return 0;
  }
  m_face = face;
  m_charHeightUnit = pixelSize;
  return 1;
}

int FTFont::LoadFont(const char* path, int faceIndex, int pixelSize) {
  if (path == nullptr) return 0;
  if (m_face != nullptr) FT_Done_Face(m_face);
  m_face = nullptr;
  if (m_pLibrary == nullptr || pixelSize <= 0) return 0;
  FT_Face face = nullptr;
  if (FT_New_Face(m_pLibrary, path, faceIndex, &face) != 0) return 0;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return 0;
  }
  m_face = face;
  m_charHeightUnit = pixelSize;
  return 1;
}

// Searches downwards for the largest size whose ascent plus descent fits the line. Take a face
// with 0.92 em above and 0.24 em below the baseline and a 24-pixel line: size 21 needs 20 + 6 =
// 26, size 20 needs 19 + 5 = 24 and is taken. The face must already be loaded, and it stays set to
// the last size tried.
int FTFont::FitToLine(int lineHeight) {
  if (m_face == nullptr || lineHeight <= 0) return 0;
  // The size metrics are whole pixels in 26.6 (ascent rounded up, descent down).
  for (int size = lineHeight; size >= 1; --size) {
    if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(size)) != 0) return 0;
    const FT_Size_Metrics& metrics = m_face->size->metrics;
    const long ascent = (metrics.ascender + 63) >> 6, descent = (-metrics.descender + 63) >> 6;
    if (ascent + descent <= lineHeight) {
      // Glyphs are placed relative to this value, so storing the ascent puts the baseline that
      // many pixels below the top of the line.
      m_charHeightUnit = static_cast<int>(ascent);
      return 1;
    }
  }
  return 0;
}

void FTFont::SetColor(int r, int g, int b) {
  m_red = r;
  m_green = g;
  m_blue = b;
}

void FTFont::SetTexBuffer(unsigned char* buffer, int width, int height) {
  m_pTexBuffer = buffer;
  m_texWidth = width;
  m_texHeight = height;
}

// Rasterises one character and reports its placement; pixels are copied only when draw is set. x
// and y are a position in the texture buffer, not on screen. Returns 0 without touching the output
// parameters if there is no face or the glyph cannot be loaded or rendered.
int FTFont::RenderFontByLetter(uint32_t code, int x, int y, int* xOffset, int* yOffset,
                               int* advance, int* vAdvance, int draw) {
  if (m_face == nullptr) return 0;
  // A character the font lacks gives index 0, the font's missing-glyph shape, so it is still drawn
  // and has a width.
  FT_UInt index = FT_Get_Char_Index(m_face, code);
  if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) != 0) return 0;
  FT_GlyphSlot slot = m_face->glyph;
  // The rendered bitmap is as large as the outline's box, which a damaged font can make
  // thousands of pixels a side: a glyph many times the size of the em is refused unrendered.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    constexpr long kMostEms = 8;
    const FT_Size_Metrics& metrics = m_face->size->metrics;
    const long em = std::max<long>(metrics.x_ppem, metrics.y_ppem);
    // For a 24-pixel em the limit is 24 * 8 + 64 = 256 pixels, or 16384 in 26.6 units. The fixed
    // 64 leaves room at very small sizes.
    const long most = (em * kMostEms + 64) * 64;  // 26.6 pixels
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    if (box.xMax - box.xMin > most || box.yMax - box.yMin > most) return 0;
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return 0;
  int left = slot->bitmap_left;
  const int top = slot->bitmap_top;
  int adv = static_cast<int>(slot->advance.x >> 6);
  const int vadv = static_cast<int>(slot->advance.y >> 6);
  // A glyph reaching left of the pen is shifted to start at it, and the advance grows by the same
  // amount so the next glyph keeps its distance: left -2 with advance 10 becomes left 0 with
  // advance 12.
  if (left < 0) {
    adv -= left;
    left = 0;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  // Blank glyphs such as a space have no bitmap buffer; they skip the copy but still report their
  // advance.
  if (draw && bitmap.buffer != nullptr && m_pTexBuffer != nullptr &&
      bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
      const int ty = y + row;
      if (ty < 0 || ty >= m_texHeight) continue;
      const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (int col = 0; col < static_cast<int>(bitmap.width); ++col) {
        const int tx = x + col;
        // Pixels outside the buffer are clipped. Uncovered ones are left as they were, so the
        // caller has to clear the buffer before drawing a new glyph.
        if (tx < 0 || tx >= m_texWidth || src[col] == 0) continue;
        unsigned char* dst = m_pTexBuffer + (static_cast<size_t>(ty) * m_texWidth + tx) * 4;
        dst[0] = static_cast<unsigned char>(m_red);
        dst[1] = static_cast<unsigned char>(m_green);
        dst[2] = static_cast<unsigned char>(m_blue);
        // Coverage goes into alpha while the colour stays at full strength, so edges are softened
        // by blending.
        dst[3] = src[col];
      }
    }
  }
  if (xOffset != nullptr) *xOffset = left;
  // Distance from the top of the line down to the bitmap's first row: with an ascent of 19 and a
  // top of 14 the bitmap starts 5 pixels down.
  if (yOffset != nullptr) *yOffset = m_charHeightUnit - top;
  if (advance != nullptr) *advance = adv;
  if (vAdvance != nullptr) *vAdvance = vadv;
  return 1;
}

int FTFont::RenderWChar(const wchar_t* c, int x, int y, int* xo, int* yo, int* adv, int* vadv,
                        int draw) {
  if (c == nullptr || m_face == nullptr) return 0;
  return RenderFontByLetter(static_cast<uint32_t>(*c), x, y, xo, yo, adv, vadv, draw);
}

int FTFont::RenderAChar(const char* c, int x, int y, int* xo, int* yo, int* adv, int* vadv,
                        int draw) {
  if (c == nullptr || m_face == nullptr) return 0;
  // Going through unsigned char keeps bytes above 0x7F as codes 0x80 to 0xFF; a signed char would
  // extend into a huge code.
  return RenderFontByLetter(static_cast<unsigned char>(*c), x, y, xo, yo, adv, vadv, draw);
}

// Renders just the first UTF-8 character of the string. Malformed input decodes to 0 and is
// rendered as code 0.
int FTFont::RenderChar(const char* c, int x, int y, int* xo, int* yo, int* adv, int* vadv,
                       int draw) {
  if (c == nullptr || m_face == nullptr) return 0;
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(c);
  return RenderFontByLetter(GetUTF8Char(&cursor), x, y, xo, yo, adv, vadv, draw);
}

// ---- CFTFontCache ----

CFTFontCache::CFTFontCache(int width, int height) : m_width(width), m_height(height) {
  memset(m_textures, 0, sizeof m_textures);
  memset(m_entries, 0, sizeof m_entries);
}

// Needs a current GL context, as it creates the texture names. One pixel block serves all cells,
// so Release frees it once and no entry owns its cell. A second call returns 1 without doing
// anything.
int CFTFontCache::Init() {
  if (m_pPixels != nullptr) return 1;
  if (m_width <= 0 || m_height <= 0) return 0;
  const uint64_t cell = static_cast<uint64_t>(m_width) * static_cast<uint64_t>(m_height) * 4;
  const uint64_t store = cell * kEntries;
  // np_malloc takes an int, so the size is worked out in 64 bits and checked before it is
  // narrowed. A 64 x 64 cell takes 16384 bytes, multiplied by kEntries.
  if (store > 0x7FFFFFFFu) return 0;
  m_pPixels = static_cast<uint8_t*>(np_malloc(static_cast<int>(store)));
  if (m_pPixels == nullptr) return 0;
  m_pHistory = new ListInt(kEntries);
  if (m_pHistory == nullptr || m_pHistory->m_pData == nullptr) {
    delete m_pHistory;
    m_pHistory = nullptr;
    np_free(m_pPixels);
    m_pPixels = nullptr;
    return 0;
  }
  GLuint names[kEntries] = {};
  glGenTextures(kEntries, names);
  // Remembers which context the names belong to; RestoreTextures and Release compare against it.
  m_textureGeneration = GLContextGeneration_Android();
  for (int i = 0; i < kEntries; ++i) {
    m_textures[i] = names[i];
    m_entries[i].texture = names[i];
    m_entries[i].cell = m_pPixels + cell * static_cast<uint64_t>(i);
  }
  return 1;
}

namespace {

void UploadCell(GLuint texture, int width, int height, const uint8_t* cell) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, cell);
  // The default minifying filter expects mipmaps, and with only level 0 uploaded the texture would
  // be incomplete and not be sampled.
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// When the context has been replaced the old names mean nothing, so new ones are made and each
// occupied cell is uploaded again from memory. Both lookup and insertion call this first, so an
// entry they hand out carries a texture name of the current context.
void CFTFontCache::RestoreTextures() {
  if (m_pPixels == nullptr || m_textureGeneration == GLContextGeneration_Android()) return;
  GLuint names[kEntries] = {};
  glGenTextures(kEntries, names);
  m_textureGeneration = GLContextGeneration_Android();
  for (int i = 0; i < kEntries; ++i) {
    m_textures[i] = names[i];
    m_entries[i].texture = names[i];
    if (m_entries[i].code != 0) UploadCell(names[i], m_width, m_height, m_entries[i].cell);
  }
}

int CFTFontCache::FindLetterIndex(uint32_t code) const {
  // Code 0 marks an empty slot; searching for it would return an unused entry as if it were a hit.
  if (code == 0) return -1;
  for (int i = 0; i < kEntries; ++i)
    if (m_entries[i].code == code) return i;
  return -1;
}

CFTFontCache::Entry* CFTFontCache::GetInfo(uint32_t code) {
  RestoreTextures();
  int index = FindLetterIndex(code);
  return index >= 0 ? &m_entries[index] : nullptr;
}

// Gives the first unused slot, or else takes the oldest from the history. A hit in GetInfo does
// not reorder the history, so glyphs are replaced in order of insertion, not of last use: once all
// slots are full, slot 0 goes first.
int CFTFontCache::FindEmptyIndex() {
  for (int i = 0; i < kEntries; ++i)
    if (m_entries[i].code == 0) return i;
  if (m_pHistory == nullptr) return -1;
  int oldest = m_pHistory->GetFront();
  if (oldest >= 0) m_pHistory->Pop_Front();
  return oldest;
}

void CFTFontCache::InsertIndexToHistory(int index) {
  if (m_pHistory != nullptr) m_pHistory->Push_Back(index);
}

// Stores a glyph that GetInfo has just failed to find; it does not look for an existing entry with
// the same code. The cell must hold m_width x m_height RGBA pixels and is copied, so the caller
// may reuse it at once. The returned pointer is into the entry table, and a later insertion can
// refill that slot with another character.
CFTFontCache::Entry* CFTFontCache::SetInfo(uint32_t code, const unsigned char* cell, int xOffset,
                                           int yOffset, int advance, int vAdvance) {
  if (m_pPixels == nullptr || cell == nullptr) return nullptr;
  RestoreTextures();
  int index = FindEmptyIndex();
  if (index < 0 || index >= kEntries) return nullptr;
  Entry& e = m_entries[index];
  e.code = code;
  memcpy(e.cell, cell, static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
  e.xOffset = static_cast<int16_t>(xOffset);
  e.yOffset = static_cast<int16_t>(yOffset);
  e.advance = static_cast<int16_t>(advance);
  e.vAdvance = static_cast<int16_t>(vAdvance);
  UploadCell(e.texture, m_width, m_height, e.cell);
  // Taking a slot from a full cache has already popped it from the history, so there is room to
  // append it again as the newest.
  InsertIndexToHistory(index);
  return &e;
}

// Puts the cache back to its state before Init, which can then be called again. Pointers from
// GetInfo or SetInfo must not be used afterwards.
void CFTFontCache::Release() {
  delete m_pHistory;
  m_pHistory = nullptr;
  // Names of an earlier context went with it and are not deleted again.
  if (m_pPixels != nullptr && m_textureGeneration == GLContextGeneration_Android()) {
    GLuint names[kEntries];
    for (int i = 0; i < kEntries; ++i) names[i] = m_textures[i];
    glDeleteTextures(kEntries, names);
  }
  np_free(m_pPixels);
  m_pPixels = nullptr;
  memset(m_textures, 0, sizeof m_textures);
  memset(m_entries, 0, sizeof m_entries);
}

// ---- CFTFont ----

namespace {

CResourceManager* FontManager() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

}  // namespace

CFTFont::~CFTFont() {
  delete m_pCache;
  m_pCache = nullptr;
  Destroy();
}

// Rounds up to a power of two, as OpenGL ES 1.x textures expect: 24 pixels give a 32-pixel cell.
// Doubling stops once kMaxCell is reached, and glyph parts beyond the cell are clipped when
// rendered.
int CFTFont::CellSizeFor(int pixels) {
  int e = 1;
  while (e < pixels && e < kMaxCell) e <<= 1;
  return e;
}

// The face goes before the resource is released, because FreeType still reads the font from the
// resource's memory.
void CFTFont::Destroy() {
  delete m_pFace;
  m_pFace = nullptr;
  delete m_pCache;
  m_pCache = nullptr;
  np_free(m_pScratch);
  m_pScratch = nullptr;
  if (m_resourceId >= 1) {
    if (CResourceManager* manager = FontManager())
      manager->ReleaseResource(static_cast<uint32_t>(m_resourceId));
  }
  m_resourceId = 0;
}

// The new face is built completely before Destroy drops the old one, so a failed load returns 0
// and leaves the previous font usable. Each failure after CreateResource gives the resource back;
// on success it is held until Destroy.
int CFTFont::LoadFont(int resourceId, int faceIndex, int pixelSize, int lineSpacing) {
  CResourceManager* manager = FontManager();
  if (manager == nullptr) return 0;
  const uint32_t id = static_cast<uint32_t>(resourceId);
  CResource* resource = nullptr;
  if (!manager->CreateResource(id, &resource) || resource == nullptr) return 0;
  // The class id is checked before the cast, since the id could name a resource of another kind.
  auto* block = resource->GetClassId() == CResourceBinary::kClassId
                    ? static_cast<CBinary*>(resource->GetData())
                    : nullptr;
  if (block == nullptr || block->m_pData == nullptr || block->m_nSize > 0x7FFFFFFFu) {
    manager->ReleaseResource(id);
    return 0;
  }
  FTFont* face = new FTFont();
  if (face == nullptr) {
    manager->ReleaseResource(id);
    return 0;
  }
  // The line is pixelSize + lineSpacing high; the face is fitted into it with its
  // baseline at its ascent, so descenders stay inside the line the layout gives the text.
  const int pixels = pixelSize + lineSpacing;
  if (!face->LoadFont(block->m_pData, static_cast<int>(block->m_nSize), faceIndex, pixels) ||
      !face->FitToLine(pixels)) {
    delete face;
    manager->ReleaseResource(id);
    return 0;
  }
  Destroy();
  const int e = CellSizeFor(pixels);
  CFTFontCache* cache = new CFTFontCache(e, e);
  if (cache != nullptr && !cache->Init()) {
    delete cache;
    cache = nullptr;
  }
  // The scratch cell is as large as the cache's cells, whatever the size.
  if (cache != nullptr) {
    m_pScratch = static_cast<uint8_t*>(np_malloc(e * e * 4));
    if (m_pScratch == nullptr) {
      delete cache;
      cache = nullptr;
    }
  }
  m_pFace = face;
  m_pCache = cache;
  m_resourceId = resourceId;
  m_pixelSize = pixelSize;
  m_lineSpacing = lineSpacing;
  return 1;
}

void CFTFont::SetColor(int r, int g, int b) {
  if (m_pFace != nullptr) m_pFace->SetColor(r, g, b);
}

// On a cache miss the glyph is measured without being stored, so measuring long texts does not
// push out glyphs in use for drawing.
int CFTFont::GetWidth(wchar_t c) const {
  if (m_pFace == nullptr) return 0;
  if (m_pCache != nullptr) {
    if (const CFTFontCache::Entry* e = m_pCache->GetInfo(static_cast<uint32_t>(c)))
      return e->advance;
  }
  int advance = 0;
  if (!m_pFace->RenderWChar(&c, 0, 0, nullptr, nullptr, &advance, nullptr, 0)) return 0;
  return advance;
}

// A count below 1 means the whole string, and a negative maxWidth means no limit. With advances of
// 10 each and maxWidth 25, two characters fit and the result is 20.
int CFTFont::MeasureTextWidth(const wchar_t* text, int count, int maxWidth, int* fitCount) const {
  if (m_pFace == nullptr || text == nullptr) {
    if (fitCount != nullptr) *fitCount = 0;
    return 0;
  }
  if (count < 1) count = static_cast<int>(wcslen(text));
  int width = 0;
  int i = 0;
  for (; i < count && text[i] != 0; ++i) {
    int a = GetWidth(text[i]);
    if (maxWidth >= 0 && a + width > maxWidth) break;
    width += a;
  }
  if (fitCount != nullptr) *fitCount = i;
  return width;
}

const CFTFontCache::Entry* CFTFont::CachedGlyph(wchar_t c) const {
  if (m_pFace == nullptr || m_pCache == nullptr || m_pScratch == nullptr) return nullptr;
  const uint32_t code = static_cast<uint32_t>(c);
  if (CFTFontCache::Entry* e = m_pCache->GetInfo(code)) return e;
  const int w = m_pCache->m_width;
  const int h = m_pCache->m_height;
  // The face starts out pointing at the shared default buffer, so it is directed to the scratch
  // cell, which has the cache's cell size, before each rasterisation.
  m_pFace->SetTexBuffer(m_pScratch, w, h);
  memset(m_pScratch, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  int xo = 0, yo = 0, adv = 0, vadv = 0;
  // If rendering fails, the offsets and advance stay 0 and the cell stays clear, so a blank glyph
  // without width is cached.
  m_pFace->RenderWChar(&c, 0, 0, &xo, &yo, &adv, &vadv, 1);
  return m_pCache->SetInfo(code, m_pScratch, xo, yo, adv, vadv);
}

void CFTFont::PaintText(const wchar_t* text, int count, int x, int y, int maxWidth, int) const {
  if (m_pFace == nullptr || m_pCache == nullptr || m_pScratch == nullptr || text == nullptr) return;
  if (count < 1) count = static_cast<int>(wcslen(text));
  if (count == 0 || text[0] == 0) return;
  const GLshort w = static_cast<GLshort>(m_pCache->m_width);
  const GLshort h = static_cast<GLshort>(m_pCache->m_height);
  // Texture coordinates in 1/4096 units, as the 2D renderer's texture matrix takes them.
  const GLshort tw =
      static_cast<GLshort>((m_pCache->m_width * (0x1000000 / m_pCache->m_width)) * 16 >> 16);
  const GLshort th =
      static_cast<GLshort>((m_pCache->m_height * (0x1000000 / m_pCache->m_height)) * 16 >> 16);
  // Corners in triangle-strip order, matched one to one with the texture coordinates. GL keeps
  // only the addresses of these arrays, so they must outlive the last glDrawArrays.
  const GLshort vertices[8] = {0, 0, 0, h, w, 0, w, h};
  const GLshort coords[8] = {0, 0, 0, th, tw, 0, tw, th};
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glScalef(1.0f / 4096.0f, 1.0f / 4096.0f, 1.0f);
  // The matrix calls in the loop act on the current mode; without this switch they would move the
  // texture coordinates instead of the quad.
  glMatrixMode(GL_MODELVIEW);
  glEnableClientState(GL_VERTEX_ARRAY);
  // The state every glyph shares is set once, before the first; each glyph
  // is then its texture and one quad moved by the matrix stack. The draws
  // are handed on (glFlush) at the end of the text, so that a frame of many
  // texts never holds thousands of pending texture switches (Mesa's software
  // rasteriser copies its sampler state at every switch it keeps pending).
  bool drawing = false;
  int penX = x;
  int drawn = 0;
  for (int i = 0; i < count && text[i] != 0; ++i) {
    const CFTFontCache::Entry* e = CachedGlyph(text[i]);
    if (e == nullptr) continue;
    if (!drawing) {
      glEnable(GL_BLEND);
      glEnable(GL_TEXTURE_2D);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(2, GL_SHORT, 0, vertices);
      glTexCoordPointer(2, GL_SHORT, 0, coords);
      drawing = true;
    }
    // A cached texture may be refilled later in the same text; GL carries out commands in order,
    // so quads already issued keep the earlier glyph.
    glBindTexture(GL_TEXTURE_2D, e->texture);
    glPushMatrix();
    // glTranslatex takes 16.16 fixed point, hence the shift: pen 100 with offset 2 is passed as
    // 102 << 16.
    glTranslatex((penX + e->xOffset) << 16, (y + e->yOffset) << 16, 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPopMatrix();
    // Tested after the quad is issued, so the glyph that crosses maxWidth is the last one drawn.
    if (maxWidth >= 0 && drawn + e->advance > maxWidth) break;
    drawn += e->advance;
    penX += e->advance;
  }
  if (drawing) glBindTexture(GL_TEXTURE_2D, 0);
  // Restores the caller's texture matrix and leaves modelview as the current mode.
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  if (drawing) glFlush();
}
