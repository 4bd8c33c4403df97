// A one-line text field typed on a phone keypad: digits enter letters by
// multi-tap (a choice is committed after a second without a press), the star
// key toggles upper case, the hash key enters a space, left and right move
// the cursor, back deletes and select confirms. Works on raw key events.
#ifndef VAYLO_CTEXTEDITWIDGET_H
#define VAYLO_CTEXTEDITWIDGET_H

#include <wchar.h>

#include "CWidget.h"

class CFont;

// 0 read-only; 1 multi-tap over a key's characters and its digit; 2 digits
// only; 3 multi-tap without the digit.
enum eTextEditWidgetInputMode : int32_t {
  kTextEditReadOnly = 0,
  kTextEditMultiTap = 1,
  kTextEditDigits = 2,
  kTextEditLetters = 3,
};
enum eTextEditWidgetLanguage : int32_t { kTextEditEnglish = 0 };

class CTextEditWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x573DD116;
  static constexpr int kTextCapacity = 50;  // characters with the terminator
  static constexpr int kMaxChars = kTextCapacity - 1;
  static constexpr int kCommitMs = 1000;

  CTextEditWidget();
  ~CTextEditWidget() override {}

  void Layout() override;
  void Paint() override;
  int OnUpdate(int ms) override;
  int OnKeyEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  void SetText(const wchar_t* text);
  // Copies at most size - 1 characters and the terminator; the copied length.
  int GetText(wchar_t* buffer, int size) const;
  const wchar_t* GetTextPtr() const { return m_text; }
  int GetCursorPos() const { return m_cursor; }
  // 1 for an empty field (out = 0), else 0 with the decimal value in out.
  int GetIntValue(int* out) const;
  void SetFont(const CFont* font);
  void SetShadeColor(uint32_t argb);
  void SetInputMode(eTextEditWidgetInputMode mode) { m_inputMode = mode; }
  void SetCaseMode(uint8_t upper, uint8_t locked) {
    m_upperCase = upper;
    m_caseLocked = locked;
  }
  // 49 at most; a negative count is taken as 0.
  void SetMaxChars(int count);
  void SetLanguage(eTextEditWidgetLanguage language);
  void SetEnglishKeymaps();
  void SetCursorPos(int position);

  int InsertChar(wchar_t c);
  int EditChar(wchar_t c);
  int DeleteChar();
  void SetEditCursor();
  void ClearEditCursor();

  uint32_t m_shadeColor = 0xFF000000u;
  const int8_t* m_keyCounts = nullptr;
  const wchar_t* m_keyMaps[10] = {};
  const CFont* m_font = nullptr;
  int32_t m_fontHeight = 0;
  wchar_t m_text[kTextCapacity] = {};
  int32_t m_length = 0;
  eTextEditWidgetInputMode m_inputMode = kTextEditReadOnly;
  int32_t m_maxChars = kMaxChars;
  uint8_t m_caseLocked = 0;
  int32_t m_cursor = 0;
  uint8_t m_upperCase = 0;
  uint8_t m_pending = 0;
  int32_t m_lastKey = -1;
  int32_t m_tapIndex = -1;
  int32_t m_pendingTime = 0;
};

#endif  // VAYLO_CTEXTEDITWIDGET_H
