/*
 * Classifies characters for line breaking and turns a binary metrics block into two lookup tables,
 * glyphs and controls, by which text is measured and drawn. ParseFontMetrics must succeed first:
 * it scales advances and header metrics by the global 2D factors and sorts the glyphs, an order
 * that the binary search in GetChar relies on. Measuring and painting both ask the control table
 * before the glyph table, so they agree on which entry a character uses. Destroy empties the
 * tables and also runs at the start of each parse.
 */
#include "CFont.h"

#include <stdlib.h>
#include <string.h>

#include "CInputStream.h"
#include "CRectangle.h"
#include "ICGraphics2d.h"
#include "JNILink.h"
#include "np_mem.h"

int CFont::GetTokenType(wchar_t c) {
  switch (c) {
    case 0:
      return kTokenEnd;
    case L' ':
      return kTokenSpace;
    case L'\t':
      return kTokenTab;
    case L'\n':
      return kTokenNewline;
    case L'-':
    case L'@':
      return kTokenBreakAfter;
    default:
      return kTokenOther;
  }
}

namespace {

constexpr uint8_t kCodeFormStrings = 2;

int CompareGlyphCodes(const void* a, const void* b) {
  uint16_t x = static_cast<const CGraphicFont::Glyph*>(a)->code;
  uint16_t y = static_cast<const CGraphicFont::Glyph*>(b)->code;
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

// Multiplies in 16.16 fixed point and shifts back, so fractions go down rather than toward zero: 3
// at factor 0.5 gives 1, but -3 gives -2. The result is held to the int8_t range, so 100 at factor
// 2 gives 127.
int8_t CGraphicFont::ScaleMetric(int8_t value, float factor) {
  double scaled = static_cast<double>(value) * static_cast<double>(factor) * 65536.0;
  // Beyond +-128 << 16 the result clamps anyway; keep the conversion defined.
  if (!(scaled < 16777216.0)) scaled = 16777216.0;
  if (!(scaled > -16777216.0)) scaled = -16777216.0;
  int v = static_cast<int>(scaled) >> 16;
  return static_cast<int8_t>(v < -128 ? -128 : v > 127 ? 127 : v);
}

void CGraphicFont::Destroy() {
  np_free(m_pHeader);
  np_free(m_pGlyphs);
  np_free(m_pControls);
  m_pHeader = nullptr;
  m_pGlyphs = nullptr;
  m_pControls = nullptr;
  m_glyphCount = 0;
  m_controlCount = 0;
}

int CGraphicFont::ParseFontMetrics(const unsigned char* data, uint32_t length) {
  Destroy();
  if (data == nullptr || length < kHeaderSize) return 0;
  const bool strings = data[0] == kCodeFormStrings;
  // Counts are little-endian signed 16-bit values, so 0x8000 and above turn negative and are
  // refused below.
  const int glyphs = static_cast<int16_t>(data[8] | data[9] << 8);
  const int controls = static_cast<int16_t>(data[10] | data[11] << 8);
  if (glyphs < 0 || controls < 0) return 0;
  // Every record (and with code strings, each string's count) must be there.
  uint64_t need = static_cast<uint64_t>(glyphs) * (strings ? 10 : 12) +
                  static_cast<uint64_t>(controls) * (strings ? 2 : 4);
  // A code string takes the 2-byte code out of each record but adds a 2-byte length per non-empty
  // table: 3 glyphs and 1 control need 40 bytes without strings and at least 36 with them.
  if (strings) need += (glyphs > 0 ? 2 : 0) + (controls > 0 ? 2 : 0);
  if (need > length - kHeaderSize) return 0;

  m_pHeader = static_cast<uint8_t*>(np_malloc(kHeaderSize));
  if (m_pHeader == nullptr) return 0;
  memcpy(m_pHeader, data, kHeaderSize);
  m_pHeader[4] =
      static_cast<uint8_t>(ScaleMetric(static_cast<int8_t>(data[4]), __zemrajni_scale2D_factor_y));
  m_pHeader[5] =
      static_cast<uint8_t>(ScaleMetric(static_cast<int8_t>(data[5]), __zemrajni_scale2D_factor_y));
  m_pHeader[6] =
      static_cast<uint8_t>(ScaleMetric(static_cast<int8_t>(data[6]), __zemrajni_scale2D_factor_x));
  m_pHeader[7] =
      static_cast<uint8_t>(ScaleMetric(static_cast<int8_t>(data[7]), __zemrajni_scale2D_factor_y));

  const int most = glyphs > controls ? glyphs : controls;
  wchar_t* codes = static_cast<wchar_t*>(np_malloc(static_cast<int>(sizeof(wchar_t)) * (most + 1)));
  if (codes == nullptr) return 0;
  CArrayInputStream in;
  in.Open(data + kHeaderSize, length - kHeaderSize);
  int ok = 1;
  if (glyphs > 0) {
    m_pGlyphs = static_cast<Glyph*>(np_malloc(static_cast<int>(sizeof(Glyph)) * glyphs));
    if (m_pGlyphs == nullptr) ok = 0;
    if (ok) {
      memset(codes, 0, sizeof(wchar_t) * (most + 1));
      if (strings) in.ReadJMUtf(codes, most + 1);
      for (int i = 0; i < glyphs; ++i) {
        Glyph& g = m_pGlyphs[i];
        g.code = strings ? static_cast<uint16_t>(codes[i]) : in.ReadUInt16();
        g.atlasX = in.ReadUInt16();
        g.atlasY = in.ReadUInt16();
        // Width and height stay in atlas pixels, since PaintText uses them for the source
        // rectangle and scales through the transform. The advance is scaled here because the pen
        // adds it as it is.
        g.width = in.ReadInt8();
        g.height = in.ReadInt8();
        g.xOffset = in.ReadInt8();
        g.yOffset = in.ReadInt8();
        g.advance = ScaleMetric(in.ReadInt8(), __zemrajni_scale2D_factor_x);
        g.spare = in.ReadInt8();
      }
      // GetChar searches by halves: keep the table in code order.
      qsort(m_pGlyphs, static_cast<size_t>(glyphs), sizeof(Glyph), CompareGlyphCodes);
      m_glyphCount = glyphs;
    }
  }
  if (ok && controls > 0) {
    m_pControls = static_cast<Control*>(np_malloc(static_cast<int>(sizeof(Control)) * controls));
    if (m_pControls == nullptr) ok = 0;
    if (ok) {
      // Cleared again so that controls beyond the end of a short string get code 0 instead of a
      // leftover glyph code.
      memset(codes, 0, sizeof(wchar_t) * (most + 1));
      if (strings) in.ReadJMUtf(codes, most + 1);
      for (int i = 0; i < controls; ++i) {
        Control& c = m_pControls[i];
        c.code = strings ? static_cast<uint16_t>(codes[i]) : in.ReadUInt16();
        c.spare = in.ReadInt8();
        c.advance = ScaleMetric(in.ReadInt8(), __zemrajni_scale2D_factor_x);
      }
      m_controlCount = controls;
    }
  }
  np_free(codes);
  if (ok && glyphs + controls > 0 && in.m_bError) {
    // Code strings longer than announced left too few bytes for the records.
    Destroy();
    return 0;
  }
  return ok;
}

// Binary search over the sorted table; null when the code is absent or the table is empty. The
// comparison is done in 32 bits, so a character above 0xFFFF never matches a 16-bit code by
// truncation. The pointer leads into the table and is good only until Destroy or the next parse.
const CGraphicFont::Glyph* CGraphicFont::GetChar(wchar_t c) const {
  uint32_t code = static_cast<uint32_t>(c);
  int low = 0;
  int high = m_glyphCount - 1;
  while (low <= high) {
    int mid = low + (high - low) / 2;
    uint32_t at = m_pGlyphs[mid].code;
    if (at == code) return &m_pGlyphs[mid];
    if (code < at) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return nullptr;
}

// Linear scan in block order, so the first of two controls with the same code wins.
const CGraphicFont::Control* CGraphicFont::GetControlChar(wchar_t c) const {
  for (int i = 0; i < m_controlCount; ++i)
    if (m_pControls[i].code == static_cast<uint32_t>(c)) return &m_pControls[i];
  return nullptr;
}

int CGraphicFont::GetFontHeight() const {
  return m_pHeader != nullptr
             ? static_cast<int8_t>(m_pHeader[7]) + static_cast<int8_t>(m_pHeader[5])
             : 0;
}

int CGraphicFont::GetMinLineSpacing() const {
  return m_pHeader != nullptr ? static_cast<int8_t>(m_pHeader[7]) : 0;
}

int CGraphicFont::GetWidth(wchar_t c) const {
  if (const Control* control = GetControlChar(c)) return control->advance;
  if (const Glyph* glyph = GetChar(c)) return glyph->advance;
  return 0;
}

// Adds advance plus spacing per character and takes the last spacing off at the end. A negative
// count means up to the terminator, a negative maxWidth means no limit, and a null text measures
// 0. fitCount, when given, receives the number of characters taken.
int CGraphicFont::MeasureTextWidth(const wchar_t* text, int count, int maxWidth,
                                   int* fitCount) const {
  if (text == nullptr) count = 0;
  if (count < 0) count = static_cast<int>(wcslen(text));
  const int spacing = GetSpacing();
  int width = 0;
  int taken = 0;
  for (; taken < count; ++taken) {
    int w = GetWidth(text[taken]);
    // The spacing must fit as well, but a negative one does not lower the need. With advance 8 and
    // spacing 1, a limit of 27 takes three characters and returns 26, while a limit of 26 takes
    // two and returns 17.
    int step = w + spacing > w ? w + spacing : w;
    if (maxWidth >= 0 && step > maxWidth - width) break;
    width += w + spacing;
  }
  if (taken > 0) width -= spacing;
  if (fitCount != nullptr) *fitCount = taken;
  return width;
}

void CGraphicFont::PaintText(const wchar_t* text, int count, int x, int y, int maxWidth,
                             int maxHeight) const {
  if (text == nullptr || m_pFontImage == nullptr) return;
  if (count < 0) count = static_cast<int>(wcslen(text));
  if (count < 1) return;
  ICGraphics2d* renderer = ICGraphics2d::GetInstance();
  if (renderer == nullptr) return;
  const int spacing = GetSpacing();
  const int scaleX = static_cast<int>(__zemrajni_scale2D_factor_x * 65536.0);
  const int scaleY = static_cast<int>(__zemrajni_scale2D_factor_y * 65536.0);
  int pen = 0;
  for (int i = 0; i < count; ++i) {
    if (const Control* control = GetControlChar(text[i])) {
      pen += spacing + control->advance;
      continue;
    }
    const Glyph* g = GetChar(text[i]);
    if (g == nullptr) continue;
    int w = g->width;
    if (maxWidth >= 0) {
      // What is left of the box to the right of the pen: with maxWidth 20, pen 18 and no offset, a
      // glyph 8 wide is cut to 2.
      const int room = maxWidth - pen - g->xOffset;
      w = w < room ? w : room;
      w = w > 0 ? w : 0;
    }
    int h = g->height;
    if (maxHeight >= 0) {
      const int room = maxHeight - g->yOffset;
      h = h < room ? h : room;
      h = h > 0 ? h : 0;
    }
    CRectangle source;
    source.x = static_cast<int16_t>(g->atlasX);
    source.y = static_cast<int16_t>(g->atlasY);
    source.width = static_cast<int16_t>(w);
    source.height = static_cast<int16_t>(h);
    // Each glyph gets its own saved transform; without the matching pop, offsets and scales would
    // pile up from glyph to glyph.
    renderer->PushTransform();
    renderer->Translate(static_cast<int>(static_cast<unsigned>(x + g->xOffset + pen) << 16),
                        static_cast<int>(static_cast<unsigned>(y + g->yOffset) << 16));
    renderer->Scale(scaleX, scaleY);
    renderer->Draw(*m_pFontImage, ICGraphics2d::FlipNone, &source);
    renderer->PopTransform();
    pen += spacing + g->advance;
  }
}
