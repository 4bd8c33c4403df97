// Line breaking: splits a wide text into lines that fit a pixel width in a
// font, breaking before a space, after '-' or '@', or at a newline. Lines are
// packed records: start index << 16 | character count.
#ifndef VAYLO_CTEXTPARSER_H
#define VAYLO_CTEXTPARSER_H

#include <stdint.h>
#include <wchar.h>

#include "CClass.h"
#include "CVector.h"

class CFont;

class CTextParser : public CClass {
 public:
  static constexpr uint32_t kClassId = 0xF166A300;
  // Starts and counts are 16-bit: text past this index is not broken into lines.
  static constexpr int kMaxIndex = 0xFFFF;

  CTextParser() : CClass(kClassId) {}
  ~CTextParser() override {}

  // 0, or the vector's error code when a record could not be added.
  int Parse();
  int GetNumLines() const { return m_lineCount; }
  int GetNumCharsForLine(int line) const;
  int GetIndexForLine(int line) const;
  const wchar_t* GetTextPtrForLine(int line) const;
  void ReleaseMemory();
  // Where to break a line starting at start of which count characters fit.
  int ParseLine(int start, int count) const;

  const CFont* m_pFont = nullptr;    // not owned
  const wchar_t* m_pText = nullptr;  // not owned
  int m_width = 0;
  int m_lineCount = 0;
  CVector m_lines;

 private:
  uint32_t Record(int line) const;
};

#endif  // VAYLO_CTEXTPARSER_H
