// Menu and text screens, and the checked formatting of pack strings.
#include <string.h>

#include "CFTFont.h"
#include "CGameRecords.h"
#include "CScreens.h"
#include "CStdUtil_Android.h"
#include "CUtility.h"

namespace {

const CFont* ScreenFont0() {
  CFontMgr* fonts = CFontMgr::GetInstance();
  return fonts != nullptr ? static_cast<const CFont*>(fonts->GetFont(0)) : nullptr;
}

// The old text is released first because Concatenate appends. A null pointer therefore leaves the
// string empty instead of keeping the previous text.
void SetWide(CStrWChar& s, const wchar_t* text) {
  s.ReleaseMemory();
  if (text != nullptr) s.Concatenate(text);
}

void PageColours(CUIWidget& widget, uint8_t transparent) {
  widget.SetID(0);
  widget.SetColor(kScreenColorA, kScreenColorB, kScreenColorHighlight);
  widget.SetTransparent(transparent);
}

}  // namespace

// ---- CMenuScreen ----

void CMenuScreen::SetItems(int count) {
  // The clamp keeps later loops over m_itemTexts and m_items inside their arrays, and a negative
  // count means an empty menu.
  m_itemCount = count < 0 ? 0 : (count > kMaxItems ? kMaxItems : count);
}

void CMenuScreen::SetMenu(const wchar_t* const* texts, int count) {
  SetItems(count);
  if (texts == nullptr) return;
  // Runs to the clamped m_itemCount, not to count, so surplus entries of the caller's list are
  // ignored.
  for (int i = 0; i < m_itemCount; ++i) SetWide(m_itemTexts[i], texts[i]);
}

void CMenuScreen::SetMenu(const int* ids, int count) {
  SetItems(count);
  if (ids == nullptr) return;
  for (int i = 0; i < m_itemCount; ++i) CUtility::GetString(m_itemTexts[i], ids[i]);
}

void CMenuScreen::SetMenuItem(int index, const wchar_t* text) {
  if (index >= 0 && index < m_itemCount) SetWide(m_itemTexts[index], text);
}

void CMenuScreen::SetMenuItem(int index, int id) {
  if (index >= 0 && index < m_itemCount) CUtility::GetString(m_itemTexts[index], id);
}

void CMenuScreen::SetText(const wchar_t* text) { SetWide(m_text, text); }
void CMenuScreen::SetText(int id) { CUtility::GetString(m_text, id); }

void CMenuScreen::Build() {
  CWidgetScreen::Build();
  const uint8_t clear = Transparent();
  const CFont* font = ScreenFont0();
  // The heading and its spacer are optional. Without text the group of items is the first thing on
  // the page.
  if (m_text.m_nLength > 0) {
    PageColours(m_textWidget, clear);
    m_textWidget.SetAlignment(CUIWidget::kAlignHCenter);
    m_textWidget.SetFont(font);
    m_textWidget.SetText(m_text.m_pData);
    m_page.Add(&m_textWidget);
    PageColours(m_spacer, clear);
    // The spacer is one text line high, or zero without a font.
    m_spacer.SetHeight(font != nullptr ? font->GetFontHeight() : 0);
    m_page.Add(&m_spacer);
  }
  PageColours(m_group, clear);
  m_group.SetFocusable(1);
  m_group.SetSelectable(1);
  m_group.SetMode(kSIGFocusIsChoice);
  m_group.m_wrap = 1;
  m_page.Add(&m_group);
  for (int i = 0; i < m_itemCount; ++i) {
    CSelectItemWidget& item = m_items[i];
    PageColours(item, clear);
    // Replaces the id 0 set by PageColours with the item's index, which HandleEvent later reads
    // back as m_selectedItem.
    item.SetID(i);
    item.SetFocusable(1);
    item.SetSelectable(1);
    item.SetFont(font);
    item.SetChecked(0);
    item.SetAlignment(CUIWidget::kAlignHCenter);
    m_group.Add(&item);
    item.SetText(m_itemTexts[i].m_pData);
  }
}

int CMenuScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (id == kWidgetEventActivate) {
    // p2 carries the low half of the chosen widget; find it among the items.
    m_selectedItem = 0;
    for (int i = 0; i < m_itemCount; ++i)
      if (static_cast<uint32_t>(m_items[i].AsArg()) == p2) m_selectedItem = m_items[i].GetID();
    // Interrupt 1 reports a choice and 2 reports back, where m_selectedItem is reset to 0.
    SetInterrupt(1);
    return 1;
  }
  if (id == kWidgetEventBack) {
    m_selectedItem = 0;
    SetInterrupt(2);
    return 1;
  }
  return CSoftkeyScreen::HandleEvent(id, p1, p2);
}

// ---- CTextScreen ----

void CTextScreen::SetText(const wchar_t* text) { SetWide(m_text, text); }
void CTextScreen::SetText(int id) { CUtility::GetString(m_text, id); }

void CTextScreen::SetAboutText() {
  CUtility::GetString(m_text, 0x21FF015A);
  CStrWChar part;
  CUtility::GetVersionString(part);
  if (part.m_pData != nullptr) m_text.Concatenate(part.m_pData);
  CUtility::AppendString(m_text, 0x21FF038B);
  CUtility::AppendString(m_text, 0x21FF0399);
  CUtility::GetTimestampString(part);
  if (part.m_pData != nullptr) m_text.Concatenate(part.m_pData);
}

void CTextScreen::SetGameResultText() {
  CStrWChar format;
  CUtility::GetString(format, 0x21FF01FB);
  CGameData* data = CGameData::GetInstance();
  wchar_t out[kResultChars];
  // The format is pack data, so it goes through FormatPackInt and not straight to the printf call.
  // A missing string gives an empty text, and missing game data gives the score 0.
  FormatPackInt(out, kResultChars, format.m_pData != nullptr ? format.m_pData : L"",
                data != nullptr ? data->m_lastScore : 0);
  SetWide(m_text, out);
}

void CTextScreen::Build() {
  CWidgetScreen::Build();
  PageColours(m_textWidget, Transparent());
  m_textWidget.SetAlignment(TextAlignment());
  m_textWidget.SetFont(ScreenFont0());
  m_textWidget.SetText(m_text.m_pData);
  m_page.Add(&m_textWidget);
}

// ---- pack formats ----

bool IsSafeIntFormat(const wchar_t* format) {
  // Accepts at most one conversion, because FormatPackInt passes a single int. "Score %05d" passes
  // and so does plain text; "%s", "%ld", "%*d" and "%d %d" are refused.
  if (format == nullptr) return false;
  int conversions = 0;
  for (const wchar_t* p = format; *p != 0; ++p) {
    if (*p != L'%') continue;
    ++p;
    // A doubled percent sign prints itself and takes no argument, so it does not count as a
    // conversion.
    if (*p == L'%') continue;
    while (*p == L'-' || *p == L'+' || *p == L' ' || *p == L'0' || *p == L'#') ++p;
    // Width and precision of at most two digits each keep the work small.
    for (int digits = 0; *p >= L'0' && *p <= L'9'; ++p)
      if (++digits > 2) return false;
    if (*p == L'.') {
      ++p;
      for (int digits = 0; *p >= L'0' && *p <= L'9'; ++p)
        if (++digits > 2) return false;
    }
    // wcschr also finds the terminator, hence the separate test for 0. Without it a format ending
    // in a lone "%" would be accepted here and the loop would step past the end of the string.
    if (wcschr(L"diuxXo", *p) == nullptr || *p == 0) return false;
    // A second conversion would read an argument that was not passed.
    if (++conversions > 1) return false;
  }
  return true;
}

// A format that fails IsSafeIntFormat is copied as plain text, so its percent signs appear on
// screen as written and value is left out.
void FormatPackInt(wchar_t* out, size_t size, const wchar_t* format, int value) {
  if (out == nullptr || size == 0) return;
  if (format == nullptr) {
    out[0] = 0;
    return;
  }
  // The bounded form cuts a long result at size - 1 characters.
  if (IsSafeIntFormat(format))
    ICStdUtil::SWNPrintF(out, size, format, value);
  else
    ICStdUtil::WcsLCpy(out, format, size);
}
