/*
 * Splits a text into lines to suit m_width and tells where each begins and how long it is. Parse
 * asks the font how many characters fit, lets ParseLine move back to a break, and stores start and
 * count packed in one integer, which the getters unpack. Parse must run again after the text, font
 * or width changes.
 */
#include "CTextParser.h"

#include "CFont.h"

// Start sits in the high 16 bits and count in the low 16: start 12 with 5 characters is
// 0x000C0005. A line out of range reads as 0.
uint32_t CTextParser::Record(int line) const {
  int value = 0;
  if (line < 0 || line >= m_lineCount || m_lines.Get(line, value) != CVector::kOk) return 0;
  return static_cast<uint32_t>(value);
}

int CTextParser::GetNumCharsForLine(int line) const {
  return static_cast<int>(Record(line) & 0xFFFF);
}

int CTextParser::GetIndexForLine(int line) const { return static_cast<int>(Record(line) >> 16); }

const wchar_t* CTextParser::GetTextPtrForLine(int line) const {
  return m_pText != nullptr ? m_pText + GetIndexForLine(line) : nullptr;
}

void CTextParser::ReleaseMemory() {
  m_lineCount = 0;
  m_lines.Clear();
}

// Walks back from the character just past the fit. The first space or break-after character met
// sets the length, but a newline nearer the start overrides it; with no break at all the word is
// cut at count. "ab cd ef" with count 4 gives 2.
int CTextParser::ParseLine(int start, int count) const {
  int result = count;
  bool first = true;
  for (int p = start + count; p > start; --p) {
    switch (CFont::GetTokenType(m_pText[p])) {
      case CFont::kTokenEnd:
      case CFont::kTokenNewline:
        result = p - start;
        first = false;
        break;
      case CFont::kTokenSpace:
        if (first) result = p - start;
        first = false;
        break;
      case CFont::kTokenBreakAfter:
        if (first) result = p - start + 1;
        first = false;
        break;
      default:
        break;
    }
  }
  return result;
}

int CTextParser::Parse() {
  ReleaseMemory();
  if (m_pFont == nullptr || m_pText == nullptr || m_width <= 0) return 0;
  int n = static_cast<int>(wcslen(m_pText));
  int pending = 0;
  int i = 0;
  while (i < n && i <= kMaxIndex) {
    if (m_pText[i] == L'\n') {
      // Blank lines are stored only once more text follows, so newlines at the end add none.
      ++pending;
      ++i;
      continue;
    }
    for (; pending > 0; --pending) {
      int error = m_lines.Add(static_cast<int>(static_cast<uint32_t>(i) << 16));
      if (error != CVector::kOk) return error;
      ++m_lineCount;
    }
    int fit = 0;
    m_pFont->MeasureTextWidth(m_pText + i, n - i, m_width, &fit);
    if (fit > kMaxIndex) fit = kMaxIndex;
    int c = ParseLine(i, fit);
    // Not even one character fits; going on would loop forever.
    if (c <= 0) break;
    int error =
        m_lines.Add(static_cast<int>(static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(c)));
    if (error != CVector::kOk) return error;
    ++m_lineCount;
    i += c;
    // Skips the one separator that ended the line, so a single newline adds no blank line.
    if (i < n && (m_pText[i] == L' ' || m_pText[i] == L'\n')) ++i;
  }
  return 0;
}
