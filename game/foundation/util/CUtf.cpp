/*
 * Converts between UTF-8 bytes and wide characters and measures either form ahead of a conversion.
 * One character takes one to three bytes; four-byte sequences are refused. DecodeOne and
 * EncodedLength hold the rules for the two directions, so measuring and converting agree. Byte
 * input runs for its given count, while wide text also ends at a zero.
 */
#include "CUtf.h"

namespace {

inline bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Decodes one character at bytes[offset]; false for invalid input.
bool DecodeOne(const uint8_t* bytes, int count, int& offset, uint32_t& c) {
  uint8_t lead = bytes[offset];
  // The top four bits of the lead byte give the sequence length. On failure offset stays where it
  // was.
  switch (lead >> 4) {
    case 0x0:
    case 0x1:
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7:
      c = lead;
      offset += 1;
      return true;
    case 0xC:
    case 0xD:
      if (offset + 2 > count || !IsContinuation(bytes[offset + 1])) return false;
      // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
      c = (static_cast<uint32_t>(lead & 0x1F) << 6) | (bytes[offset + 1] & 0x3Fu);
      offset += 2;
      return true;
    case 0xE:
      if (offset + 3 > count || !IsContinuation(bytes[offset + 1]) ||
          !IsContinuation(bytes[offset + 2]))
        return false;
      c = (static_cast<uint32_t>(lead & 0x0F) << 12) | ((bytes[offset + 1] & 0x3Fu) << 6) |
          (bytes[offset + 2] & 0x3Fu);
      offset += 3;
      return true;
    default:  // a continuation byte where a lead belongs, or a four-byte sequence
      return false;
  }
}

// Bytes of one character; values of 0x80000000 and above compare as negative.
inline int EncodedLength(wchar_t ch) {
  int32_t c = static_cast<int32_t>(ch);
  // Zero fails this test and would count as two bytes, but both callers stop at a zero before
  // asking.
  if (c > 0 && c < 0x80) return 1;
  if (c <= 0x7FF) return 2;
  return 3;
}

}  // namespace

int CUtf::Utf8ToWcs(const uint8_t* bytes, int count, wchar_t* out, int capacity) {
  if (bytes == nullptr || out == nullptr || capacity <= 0) return 0;
  int written = 0;
  int offset = 0;
  while (offset < count && written < capacity - 1) {
    uint32_t c;
    if (!DecodeOne(bytes, count, offset, c)) {
      // One bad sequence discards everything decoded so far, whereas running out of room keeps
      // what fits.
      out[0] = 0;
      return 0;
    }
    out[written++] = static_cast<wchar_t>(c);
  }
  out[written] = 0;
  return written;
}

int CUtf::WcsToUtf8(const wchar_t* text, int count, uint8_t* out, int size) {
  if (text == nullptr || out == nullptr || size <= 0) return 0;
  const int last = size - 1;
  int n = 0;
  for (int i = 0; i < count && n < last && text[i] != 0; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    int len = EncodedLength(text[i]);
    // Never splits a character: with size 4, two 2-byte characters store only the first, since 2 +
    // 2 exceeds the 3 bytes left beside the terminator.
    if (n + len > last) break;
    if (len == 1) {
      out[n++] = static_cast<uint8_t>(c);
    } else if (len == 2) {
      out[n++] = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
      out[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      out[n++] = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
      out[n++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  out[n] = 0;
  return n;
}

int CUtf::GetUtfLen(const wchar_t* text, int count) {
  if (text == nullptr) return 0;
  int total = 0;
  for (int i = 0; i < count && text[i] != 0; ++i) total += EncodedLength(text[i]);
  return total;
}

int CUtf::GetWcsLen(const uint8_t* bytes, int count) {
  if (bytes == nullptr) return 0;
  int chars = 0;
  int offset = 0;
  while (offset < count) {
    uint32_t c;
    // 0 stands for invalid input as well as for no input.
    if (!DecodeOne(bytes, count, offset, c)) return 0;
    ++chars;
  }
  return chars;
}
