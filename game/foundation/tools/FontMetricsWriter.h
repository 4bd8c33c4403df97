// Our own writer of bitmap-font metrics blocks: the 12-byte header, then the
// glyph and control tables, with codes either inside each record or as one
// Java-modified UTF-8 string per table (code form 2).
#ifndef VAYLO_TOOLS_FONTMETRICSWRITER_H
#define VAYLO_TOOLS_FONTMETRICSWRITER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace fontmetrics {

using Bytes = std::vector<uint8_t>;

struct Glyph {
  uint16_t code;
  uint16_t atlasX, atlasY;
  int8_t width, height, xOffset, yOffset, advance;
};

struct Control {
  uint16_t code;
  int8_t advance;
};

struct Font {
  uint8_t codeForm = 0;  // 2: code strings
  int8_t vertical = 0, glyphHeight = 12, spacing = 1, lineSpacing = 2;
  std::vector<Glyph> glyphs;
  std::vector<Control> controls;
  // Zero or more replaces the count in the header alone, while Build still writes every record; a
  // negative value writes the true count.
  int glyphCountOverride = -1;  // damaged headers
  int controlCountOverride = -1;
};

// Low byte first, the order in which ParseFontMetrics joins its two counts.
inline void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Java-modified UTF-8 of characters below U+0800 (big-endian byte count).
inline void PutCodes(Bytes& out, const std::vector<uint16_t>& codes) {
  Bytes text;
  for (uint16_t c : codes) {
    // Code 0 falls through to the two-byte form C0 80, so the string holds no zero byte; 0xE9
    // becomes C3 A9.
    if (c >= 1 && c < 0x80) {
      text.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
      text.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
      text.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
      // Codes from 0x800 up take three bytes: 0x20AC becomes E2 82 AC.
      text.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
      text.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
  }
  // The length goes high byte first, unlike the fields written by Put16, and counts bytes rather
  // than characters.
  out.push_back(static_cast<uint8_t>(text.size() >> 8));
  out.push_back(static_cast<uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// For the 64 glyphs and one control of SampleFont the block takes 12 + 768 + 4 = 784 bytes with
// codes in the records, and 723 with code strings.
inline Bytes Build(const Font& f) {
  Bytes out = {f.codeForm,
               0,
               0,
               0,
               static_cast<uint8_t>(f.vertical),
               static_cast<uint8_t>(f.glyphHeight),
               static_cast<uint8_t>(f.spacing),
               static_cast<uint8_t>(f.lineSpacing)};
  Put16(out, static_cast<uint32_t>(f.glyphCountOverride >= 0 ? f.glyphCountOverride
                                                             : static_cast<int>(f.glyphs.size())));
  Put16(out,
        static_cast<uint32_t>(f.controlCountOverride >= 0 ? f.controlCountOverride
                                                          : static_cast<int>(f.controls.size())));
  const bool strings = f.codeForm == 2;
  if (!f.glyphs.empty()) {
    if (strings) {
      // The whole string precedes the table's first record, since the parser reads all codes
      // before the records. An empty table writes no string, not even a length.
      std::vector<uint16_t> codes;
      for (const Glyph& g : f.glyphs) codes.push_back(g.code);
      PutCodes(out, codes);
    }
    for (const Glyph& g : f.glyphs) {
      if (!strings) Put16(out, g.code);
      Put16(out, g.atlasX);
      Put16(out, g.atlasY);
      // The extra zero is the spare byte that brings the record to 12 bytes, or 10 without its
      // code.
      for (int8_t v : {g.width, g.height, g.xOffset, g.yOffset, g.advance, int8_t{0}})
        out.push_back(static_cast<uint8_t>(v));
    }
  }
  if (!f.controls.empty()) {
    if (strings) {
      std::vector<uint16_t> codes;
      for (const Control& c : f.controls) codes.push_back(c.code);
      PutCodes(out, codes);
    }
    for (const Control& c : f.controls) {
      if (!strings) Put16(out, c.code);
      // The spare byte comes before the advance here, but after it in a glyph; swapped, the parser
      // would read an advance of 0.
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(c.advance));
    }
  }
  return out;
}

// A font of the printable ASCII letters, digits, '-' and '@' in a 16-column
// atlas of 8 x 12 cells, each advancing `advance` pixels; space as a control.
inline Font SampleFont(uint8_t codeForm = 0, int8_t advance = 8, int8_t spacing = 1) {
  Font f;
  f.codeForm = codeForm;
  f.spacing = spacing;
  // Already in ascending code order, so the parser's sort leaves the glyph order unchanged.
  std::string letters = "-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Sixteen cells make a row: index 15, the letter D, sits at (120, 0) and index 16, the letter E,
  // at (0, 12).
  for (size_t i = 0; i < letters.size(); ++i)
    f.glyphs.push_back({static_cast<uint16_t>(letters[i]), static_cast<uint16_t>(8 * (i % 16)),
                        static_cast<uint16_t>(12 * (i / 16)), 8, 12, 0, 0, advance});
  // Having no glyph, a space moves the pen without drawing.
  f.controls.push_back({' ', advance});
  return f;
}

}  // namespace fontmetrics

#endif  // VAYLO_TOOLS_FONTMETRICSWRITER_H
