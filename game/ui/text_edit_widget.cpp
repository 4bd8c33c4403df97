// Text edit widget.
#include "CTextEditWidget.h"

#include <stdlib.h>

#include "CDrawUtil.h"
#include "CFont.h"
#include "WideString.h"

namespace {

// English key maps: each key's characters in order, the digit last.
const wchar_t kKey0[] = L"0";
const wchar_t kKey1[] = L".,-'@:!?/1";
const wchar_t kKey2[] = L"abc2";
const wchar_t kKey3[] = L"def3";
const wchar_t kKey4[] = L"ghi4";
const wchar_t kKey5[] = L"jkl5";
const wchar_t kKey6[] = L"mno6";
const wchar_t kKey7[] = L"pqrs7";
const wchar_t kKey8[] = L"tuv8";
const wchar_t kKey9[] = L"wxyz9";
const wchar_t* const kEnglishMaps[10] = {kKey0, kKey1, kKey2, kKey3, kKey4,
                                         kKey5, kKey6, kKey7, kKey8, kKey9};
// Each count is the length of the map with the same index, without the terminator, so count - 1 is
// the index of the digit. Key 7 holds five characters and its digit sits at index 4.
const int8_t kEnglishCounts[10] = {1, 10, 4, 4, 4, 4, 4, 5, 4, 5};

// Raw key codes the field acts on.
constexpr uint32_t kKeyHash = 35, kKeyStar = 42, kKeyDigit9 = 57;
// Space between the frame and the text.
constexpr int kTextMargin = 5;
constexpr int kTextTop = 4;

}  // namespace

CTextEditWidget::CTextEditWidget() : CUIWidget(kClassId) { SetEnglishKeymaps(); }

void CTextEditWidget::SetEnglishKeymaps() {
  m_keyCounts = kEnglishCounts;
  for (int i = 0; i < 10; ++i) m_keyMaps[i] = kEnglishMaps[i];
}

void CTextEditWidget::SetLanguage(eTextEditWidgetLanguage language) {
  if (language == kTextEditEnglish) SetEnglishKeymaps();
}

// Copies at most m_maxChars characters and puts the cursor at the end. A null text leaves the
// field empty, and any pending tap ends, so the next key inserts.
void CTextEditWidget::SetText(const wchar_t* text) {
  m_text[0] = 0;
  m_length = m_cursor = 0;
  if (text != nullptr) {
    int n = 0;
    while (n < m_maxChars && text[n] != 0) {
      m_text[n] = text[n];
      ++n;
    }
    m_text[n] = 0;
    m_length = m_cursor = n;
  }
  ClearEditCursor();
}

// The size counts the terminator: five characters read into a buffer of size 4 give three
// characters and the return value 3.
int CTextEditWidget::GetText(wchar_t* buffer, int size) const {
  if (buffer == nullptr || size < 1) return 0;
  int n = m_length < size - 1 ? m_length : size - 1;
  for (int i = 0; i < n; ++i) buffer[i] = m_text[i];
  buffer[n] = 0;
  return n;
}

// Returns 1 for an empty field and 0 once the text was converted; text that does not start with a
// number reads as 0.
int CTextEditWidget::GetIntValue(int* out) const {
  *out = 0;
  if (m_length == 0) return 1;
  char narrow[kTextCapacity * 3 + 1];
  _wcstombs(narrow, m_text, sizeof(narrow));
  narrow[sizeof(narrow) - 1] = 0;
  *out = atoi(narrow);
  return 0;
}

void CTextEditWidget::SetFont(const CFont* font) {
  m_font = font;
  m_fontHeight = font != nullptr ? font->GetFontHeight() : 0;
  OnSetNewLayout();
}

void CTextEditWidget::SetShadeColor(uint32_t argb) {
  m_shadeColor = argb;
  OnSetDirty();
}

void CTextEditWidget::SetMaxChars(int count) {
  if (count < 0) count = 0;
  m_maxChars = count > kMaxChars - 1 ? kMaxChars : count;
}

void CTextEditWidget::SetCursorPos(int position) {
  if (position >= 0 && position <= m_length) m_cursor = position;
  ClearEditCursor();
}

// Ends multi-tap editing without touching the text. The -1 matches none of the keys 0 to 9, so the
// next press counts as a new character.
void CTextEditWidget::ClearEditCursor() {
  m_pendingTime = 0;
  m_pending = 0;
  m_lastKey = -1;
  OnSetDirty();
}

// Opens or restarts the time in which another tap may replace the character. Digit mode has no
// such time, so it takes the clearing branch.
void CTextEditWidget::SetEditCursor() {
  if (m_inputMode == kTextEditMultiTap || m_inputMode == kTextEditLetters) {
    m_pendingTime = 0;
    m_pending = 1;
  } else {
    ClearEditCursor();
  }
  OnSetDirty();
}

int CTextEditWidget::InsertChar(wchar_t c) {
  if (m_length >= m_maxChars) {
    ClearEditCursor();
    return 0;
  }
  // Runs from the end so that nothing is overwritten before it has moved: inserting x into abc at
  // cursor 1 moves c, then b, and gives axbc.
  for (int i = m_length; i > m_cursor; --i) m_text[i] = m_text[i - 1];
  m_text[m_cursor] = c;
  ++m_length;
  ++m_cursor;
  SetEditCursor();
  m_text[m_length] = 0;
  return 1;
}

int CTextEditWidget::EditChar(wchar_t c) {
  if (m_cursor - 1 < 0 || m_cursor - 1 > m_length - 1) return 0;
  m_text[m_cursor - 1] = c;
  SetEditCursor();
  return 1;
}

int CTextEditWidget::DeleteChar() {
  if (m_length == 0 || m_cursor == 0) return 0;
  for (int i = m_cursor - 1; i < m_length - 1; ++i) m_text[i] = m_text[i + 1];
  --m_length;
  --m_cursor;
  ClearEditCursor();
  m_text[m_length] = 0;
  return 1;
}

// The character is already in the text, so reaching kCommitMs only stops later taps from replacing
// it.
int CTextEditWidget::OnUpdate(int ms) {
  if (!m_pending) return 0;
  m_pendingTime += ms;
  if (m_pendingTime >= kCommitMs) ClearEditCursor();
  return 1;
}

int CTextEditWidget::OnKeyEvent(uint32_t id, uint32_t key, uint32_t p2) {
  if (id != kEventKeyDown || m_inputMode == kTextEditReadOnly) return 0;
  switch (key) {
    case kKeyLeft:
      SetCursorPos(m_cursor - 1);
      return 1;
    case kKeyRight:
      SetCursorPos(m_cursor + 1);
      return 1;
    case kKeySelect:
      HandleNotification(Activate, kKeySelect, AsArg());
      return 1;
    case kKeyBack:
      // With nothing left of the cursor to delete, the key goes up as a Back notification instead.
      if (!DeleteChar()) HandleNotification(Back, kKeyBack, AsArg());
      return 1;
    case kKeyHash:
      if (m_inputMode == kTextEditMultiTap || m_inputMode == kTextEditLetters) InsertChar(L' ');
      ClearEditCursor();
      return 1;
    case kKeyStar:
      if (!m_caseLocked) m_upperCase = m_upperCase ? 0 : 1;
      ClearEditCursor();
      return 1;
    default:
      break;
  }
  if (key < kKeyDigit0 || key > kKeyDigit9) {
    ClearEditCursor();
    return 0;
  }
  const int k = static_cast<int>(key) - kKeyDigit0;
  const int count = m_keyCounts[k];
  // True inserts a character; false replaces the one that the previous tap on the same key put
  // before the cursor.
  bool fresh = true;
  if (m_inputMode == kTextEditDigits) {
    m_lastKey = k;
    m_tapIndex = count - 1;
  } else {
    if (k != m_lastKey)
      m_tapIndex = -1;
    else
      fresh = false;
    m_lastKey = k;
    if (m_inputMode == kTextEditLetters) {
      // Letter mode cycles without the digit: for abc2 the index runs 0, 1, 2, 0. Key 0 has one
      // character, so the modulus would be zero; its index stays -1 and the range check below ends
      // the press without typing.
      if (count != 1) m_tapIndex = (m_tapIndex + 1) % (count - 1);
    } else {
      m_tapIndex += 1;
      if (m_tapIndex >= count) m_tapIndex = 0;
    }
  }
  if (m_tapIndex < 0 || m_tapIndex >= count) {
    ClearEditCursor();
    return 1;
  }
  const wchar_t raw = m_keyMaps[k][m_tapIndex];
  const wchar_t c = m_upperCase ? _towupper(raw) : _towlower(raw);
  // A full field ends the pending state (InsertChar clears the last key).
  if (fresh)
    InsertChar(c);
  else
    EditChar(c);
  return 1;
}

int CTextEditWidget::OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  CUIWidget::OnMouseEvent(id, p1, p2);
  return 0;
}

void CTextEditWidget::Layout() {
  m_contentWidth = ContentFill;
  m_contentHeight = m_fontHeight + 8;
}

void CTextEditWidget::Paint() {
  PaintBackground(false);
  CRectangle frame;
  frame.width = m_rect.width;
  frame.height = static_cast<int16_t>(m_contentHeight);
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  CDrawUtil::DrawFrame(frame, GetFocus() ? m_highlightColor : m_shadeColor, 2,
                       static_cast<CDrawUtil::eDrawFrameFlags>(0));
  if (m_font == nullptr) return;
  const int whole = m_font->MeasureTextWidth(m_text, m_length, -1, nullptr);
  const int toCursor = m_font->MeasureTextWidth(m_text, m_cursor, -1, nullptr);
  const int visible = m_rect.width - 2 * kTextMargin;
  int m = 0;
  // m shifts the text left. With whole 200 and visible 100, toCursor 50 gives m = -50 and puts the
  // cursor at the left margin, while toCursor 150 gives m = -100 and shows the end of the text.
  // Text that fits gives 0.
  if (whole - toCursor > visible)
    m = -toCursor;
  else
    m = -(whole - visible > 0 ? whole - visible : 0);
  const bool focused = GetFocus() != 0;
  int u = 0, a = 0;
  if (focused && m_pending && m_cursor > 0) {
    a = m_font->GetWidth(m_text[m_cursor - 1]);
    u = toCursor + m + kTextMargin - a;
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    CDrawUtil::Fill(u, kTextTop, u + a, m_fontHeight + kTextTop, m_shadeColor,
                    ICGraphics2d::Rectangles);
  }
  m_font->PaintText(m_text, m_length, kTextMargin + m, kTextTop, visible, m_fontHeight);
  if (!focused) return;
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  // u and a were set under this same test. Repainting the character puts it above its filled box;
  // otherwise a cursor one unit wide is drawn.
  if (m_pending && m_cursor > 0)
    m_font->PaintText(m_text + m_cursor - 1, 1, u, kTextTop, a, m_fontHeight);
  else
    CDrawUtil::Fill(toCursor + m + kTextMargin - 1, kTextTop, toCursor + m + kTextMargin,
                    m_fontHeight + kTextTop, m_shadeColor, ICGraphics2d::Rectangles);
}
