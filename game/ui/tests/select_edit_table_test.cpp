// Select items and groups, the multi-tap text edit widget and the table widgets.
#include <gtest/gtest.h>

#include "CSelectItemWidget.h"
#include "CTableWidgets.h"
#include "CTextEditWidget.h"
#include "UiTestScene.h"

namespace select_edit_table_test {

using namespace uitest;

// Each test gets its own group of three items. Members are destroyed in reverse order, so the font
// outlives the widgets that were given its address.
class Groups : public UiScene {
 protected:
  // Three items in a group under a plain root, laid out and focused.
  void Build(eSIGWidgetMode mode, int maxChecked = 1) {
    root.SetRect(0, 0, kScreenW, kScreenH);
    group.SetParent(&root);
    group.SetMode(mode);
    group.SetMaxMultiSelectItems(maxChecked);
    for (CSelectItemWidget& item : items) {
      item.SetFont(&font);
      item.SetText(L"item");
      group.Add(&item);
    }
    // The result of GetRect is dropped: the call is made so that the items have their places
    // before the group receives the focus.
    group.SetRect(0, 0, 200, 100);
    group.GetRect();
    group.SetFocusable(1);
    group.SetFocus(1);
  }
  // One character for each item in array order, so ".x." means that only items[1] is checked.
  std::string Checks() {
    std::string s;
    for (CSelectItemWidget& item : items) s += item.GetChecked() ? 'x' : '.';
    return s;
  }
  BoxFont font;
  CUIWidget root;
  CSelectItemGroupWidget group;
  CSelectItemWidget items[3];
};

TEST_F(Groups, ModeZeroMovesTheCheckWithTheFocusAndActivatesIt) {
  // Build ends by giving the group the focus, and in this mode that alone checks the first item;
  // no key has been sent yet.
  Build(kSIGFocusIsChoice);
  EXPECT_EQ(Checks(), "x..");
  // Rows are stacked without a gap, each as high as the 16 pixels of the box font, so the second
  // one starts at y 16.
  EXPECT_EQ(BoxOf(items[1].GetRect()), (Box{0, 16, 200, 16}));
  EXPECT_EQ(group.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(Checks(), ".x.");
  EXPECT_EQ(group.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(Checks(), "..x");
  // The last item, wrap off: nothing moves, not consumed.
  EXPECT_EQ(group.HandleEvent(kUiDown, 0, 0), 0);
  EXPECT_EQ(Checks(), "..x");
  EXPECT_EQ(group.HandleEvent(kUiSelect, 11, 0), 1);
  // The whole list is compared, so the three down keys before must have posted nothing. The
  // message passes on the 11 of the select event and names the checked item, not the group.
  const std::vector<Posted> want = {{0x07B18A47u, 11, items[2].AsArg()}};
  EXPECT_EQ(Posts(), want);
  // Wrap: down from the last goes to the first and asks the page to scroll up.
  group.m_wrap = 1;
  EXPECT_EQ(group.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(Checks(), "x..");
}

TEST_F(Groups, ModeOneSelectLeavesOnlyTheFocusedItemChecked) {
  Build(kSIGSelectOne);
  // Starting with all three checked makes the select below clear two others. The down key moves
  // the focus to items[1] first, so the result differs from the state right after Build.
  group.SetAllChecked(1);
  group.HandleEvent(kUiDown, 0, 0);
  EXPECT_EQ(group.HandleEvent(kUiSelect, 11, 0), 1);
  EXPECT_EQ(Checks(), ".x.");
  EXPECT_EQ(group.GetNumCheckedItems(), 1);
  // Null starts the walk over the checked items, and passing the last one found continues behind
  // it; a null result ends the walk.
  EXPECT_EQ(group.GetNextCheckedItem(nullptr), &items[1]);
  EXPECT_EQ(group.GetNextCheckedItem(&items[1]), nullptr);
  // Right on a checked item is consumed and keeps it; left clears it.
  EXPECT_EQ(group.HandleEvent(kUiRight, 0, 0), 1);
  EXPECT_EQ(Checks(), ".x.");
  // This mode does not insist on a choice: left takes away the only check and leaves none.
  EXPECT_EQ(group.HandleEvent(kUiLeft, 0, 0), 1);
  EXPECT_EQ(Checks(), "...");
}

TEST_F(Groups, ModeTwoTogglesUpToTheLimit) {
  struct Row {
    int max;
    const char* before;
    int focus;
    const char* after;
  } rows[] = {
      {2, "xx.", 2, "xx."},  // full: consumed, no change
      {2, "xx.", 0, ".x."},  // a checked one is unchecked
      {2, "x..", 2, "x.x"},
      {0, "xx.", 2, "xxx"},  // no limit
  };
  for (const Row& r : rows) {
    Build(kSIGSelectMany, r.max);
    // Every item is written, the unchecked ones too, so that no check left by the previous row can
    // reach this one.
    for (int i = 0; i < 3; ++i) group.SetChecked(i, r.before[i] == 'x');
    group.SetFocusToWidget(&items[r.focus]);
    // The key is consumed in every row, even in the first, where two of two are already checked
    // and the third is refused.
    EXPECT_EQ(group.HandleEvent(kUiSelect, 11, 0), 1);
    EXPECT_EQ(Checks(), r.after) << r.max << " " << r.before << " " << r.focus;
    // The next row builds into the same group with the same items. They have to leave it first, or
    // Build would add them twice, and m_itemCounter is put back to 0 by hand.
    for (CSelectItemWidget& item : items) group.RemoveChild(&item);
    group.m_itemCounter = 0;
  }
}

using TextEdit = UiScene;

// Repeated taps walk through the characters of a key and start over. In multi-tap mode key 2 gives
// a, b, c, 2, so four taps end on "2" and five on "a"; in letters mode the digit is left out and
// the fourth tap is "a" again. Key 1 has nine characters there, so the tenth tap returns to ".".
// Another key, or a wait, ends the walk and the next tap adds a character.
TEST_F(TextEdit, KeyScripts) {
  // Digits are keys, 'w' waits 1000 ms, '*' and '#' are the star and hash keys,
  // 'U' starts in upper case.
  struct Row {
    eTextEditWidgetInputMode mode;
    const char* keys;
    const wchar_t* text;
  } rows[] = {
      {kTextEditMultiTap, "2222", L"2"},     {kTextEditMultiTap, "22222", L"a"},
      {kTextEditLetters, "2222", L"a"},      {kTextEditLetters, "0", L""},
      {kTextEditLetters, "111111111", L"/"}, {kTextEditLetters, "1111111111", L"."},
      {kTextEditMultiTap, "23", L"ad"},      {kTextEditMultiTap, "2w2", L"aa"},
      {kTextEditDigits, "7", L"7"},          {kTextEditDigits, "77", L"77"},
      {kTextEditMultiTap, "U99", L"X"},      {kTextEditMultiTap, "*2*3", L"Ad"},
      {kTextEditMultiTap, "2#3", L"a d"},    {kTextEditDigits, "2#3", L"23"},
      {kTextEditReadOnly, "23", L""},
  };
  // A new widget for each row, so neither text, case nor a pending character carries over.
  for (const Row& r : rows) {
    CTextEditWidget edit;
    edit.SetInputMode(r.mode);
    for (const char* k = r.keys; *k != 0; ++k) {
      // Only 'w' lets time pass. Without it, all taps of a script fall at the same moment and
      // those on one key count as one series.
      if (*k == 'w')
        edit.HandleUpdate(1000);
      else if (*k == 'U')
        edit.SetCaseMode(1, 0);
      else
        edit.HandleEvent(kEventKeyDown, *k == '*' ? 42u : *k == '#' ? 35u : 48u + (*k - '0'), 0);
    }
    // Nothing commits the last character before this, so the text already contains a character
    // that is still pending.
    EXPECT_EQ(std::wstring(edit.GetTextPtr()), std::wstring(r.text)) << r.keys;
  }
}

TEST_F(TextEdit, BackDeletesLeftOfTheCursorOrPostsBack) {
  CUIWidget root;
  root.SetRect(0, 0, kScreenW, kScreenH);
  CTextEditWidget edit;
  edit.SetParent(&root);
  edit.SetInputMode(kTextEditMultiTap);
  // With no text there is nothing to delete, so the key is consumed and posted as a message
  // instead.
  EXPECT_EQ(edit.HandleEvent(kEventKeyDown, 12, 0), 1);
  std::vector<Posted> want = {{0x21204844u, 12, edit.AsArg()}};
  EXPECT_EQ(Posts(), want);
  edit.SetText(L"abc");
  // SetText left the cursor behind the "c". One step left puts it at 2, so back removes the "b"
  // and the cursor ends at 1.
  edit.HandleEvent(kEventKeyDown, 6, 0);  // left
  EXPECT_EQ(edit.GetCursorPos(), 2);
  edit.HandleEvent(kEventKeyDown, 12, 0);
  EXPECT_EQ(std::wstring(edit.GetTextPtr()), L"ac");
  EXPECT_EQ(edit.GetCursorPos(), 1);
  // Still the one message from the empty widget: a back key that deletes posts nothing.
  EXPECT_EQ(Posts().size(), 1u);
  edit.HandleEvent(kEventKeyDown, 11, 0);  // select
  EXPECT_EQ(Posts().back(), (Posted{0x07B18A47u, 11, edit.AsArg()}));
  EXPECT_EQ(edit.HandleEvent(kEventKeyUp, 12, 0), 0);
}

TEST_F(TextEdit, LimitsAndValues) {
  CTextEditWidget edit;
  edit.SetInputMode(kTextEditDigits);
  edit.SetMaxChars(100);
  // The widget holds 49 characters at most, whatever larger limit was set: of 60 only 49 stay, and
  // a further insert returns 0.
  edit.SetText(std::wstring(60, L'7').c_str());
  EXPECT_EQ(std::wstring(edit.GetTextPtr()).size(), 49u);
  EXPECT_EQ(edit.InsertChar(L'1'), 0);
  // A negative limit leaves no room at all, so even the empty text refuses a character.
  edit.SetMaxChars(-3);
  edit.SetText(L"");
  EXPECT_EQ(edit.InsertChar(L'1'), 0);
  edit.SetMaxChars(10);
  // Starts at -1 so that the 0 below proves a write. Empty text gives value 0 with result 1, while
  // a number that was read gives result 0.
  int value = -1;
  EXPECT_EQ(edit.GetIntValue(&value), 1);
  EXPECT_EQ(value, 0);
  edit.SetText(L"123");
  EXPECT_EQ(edit.GetIntValue(&value), 0);
  EXPECT_EQ(value, 123);
  // GetText copies what there is, within the buffer.
  wchar_t small[3] = {L'x', L'x', L'x'};
  // The size counts the terminator: 3 places hold "12" and a zero, and the result is the 2
  // characters copied.
  EXPECT_EQ(edit.GetText(small, 3), 2);
  EXPECT_EQ(std::wstring(small), L"12");
  wchar_t* big = new wchar_t[200];
  EXPECT_EQ(edit.GetText(big, 200), 3);
  EXPECT_EQ(std::wstring(big), L"123");
  delete[] big;
  // With size 0 there is no place even for the terminator, and the result is 0.
  EXPECT_EQ(edit.GetText(small, 0), 0);
}

TEST_F(TextEdit, PaintsTextPendingBoxAndCaret) {
  BoxFont font(0xFF00FF00u);
  CTextEditWidget edit;
  edit.SetColor(kBlack, 0xFFFFFFFFu, 0xFFFFFF00u);
  // The shade colour is the one the caret is found by below; the third colour of SetColor is that
  // of the focus frame.
  edit.SetShadeColor(0xFF0000FFu);
  edit.SetFont(&font);
  edit.SetInputMode(kTextEditMultiTap);
  edit.SetFocusable(1);
  edit.SetFocus(1);
  edit.SetRect(0, 0, 100, 40);
  // One line of 16 with 4 pixels above and below; the caret later starts at y 4 for the same
  // reason.
  EXPECT_EQ(edit.GetContentHeight(), 24);
  edit.HandleEvent(kEventKeyDown, 50, 0);  // "a", pending
  edit.HandleRender();
  ASSERT_EQ(font.calls.size(), 2u);  // the text, then the pending character again
  EXPECT_EQ(font.calls[0].x, 5);
  EXPECT_EQ(font.calls[1].x, 5);
  // The font keeps adding to its list, so it is emptied to count the calls of the second paint
  // alone.
  font.calls.clear();
  edit.HandleUpdate(1000);  // committed: a caret after it
  Frame();
  edit.HandleRender();
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(font.calls.size(), 1u);
  // The text starts at x 5 and "a" is 6 wide, so the caret stands on column 10, the last one of
  // the character.
  EXPECT_EQ(Where(s, 0xFF0000FFu), (Box{10, 4, 1, 16}));
  EXPECT_EQ(Where(s, 0xFFFFFF00u), (Box{0, 0, 100, 24}));  // the focus frame
}

using Tables = UiScene;

TEST_F(Tables, ColumnsAndHeightFromTheAttributes) {
  BoxFont font;
  CHighscoreTableWidget table;
  // Only the font is needed for measuring. The height comes from the rows given to SetAttributes,
  // 5 x 16 = 80, although there are no entries.
  table.SetContent(&font, nullptr, nullptr, 0);
  EXPECT_EQ(table.SetAttributes(5, 2, 0, 0), 1);
  table.SetRect(0, 0, 200, 100);
  EXPECT_EQ(table.GetContentWidth(), 200);
  EXPECT_EQ(table.GetContentHeight(), 80);
  EXPECT_EQ(table.m_columnWidths[0], 100);
  EXPECT_EQ(table.m_columnWidths[1], 100);
  // Zero rows are refused with 0, and the table then measures 0 both ways instead of keeping its
  // former size.
  EXPECT_EQ(table.SetAttributes(0, 3, 1, 7), 0);
  EXPECT_EQ(table.GetContentWidth(), 0);
  EXPECT_EQ(table.GetContentHeight(), 0);
  // Border 2, three columns: 200 - 4 x 2 = 192 shared as 96, 96, 0.
  EXPECT_EQ(table.SetAttributes(2, 3, 2, 7), 1);
  EXPECT_EQ(table.GetContentWidth(), 2 + 3 * 2 + 96 + 96);
  EXPECT_EQ(table.GetContentHeight(), 2 + 2 * (2 + 16));
}

// A set flag leaves a side out: 1 is the top, 2 the bottom, 4 the left and 8 the right. With the
// outer border only, cell (0, 0) keeps its top and left lines, which gives 2 + 8 = 10, and cell
// (2, 2) the other two, 1 + 4 = 5.
TEST_F(Tables, FrameFlagsFollowTheAttributeBits) {
  struct Row {
    uint32_t attributes;
    int row, column, flags;
  } rows[] = {
      {7, 0, 0, 0},    {7, 1, 1, 0},    {7, 2, 2, 0},      // every side everywhere
      {1, 1, 1, 15},   {1, 0, 0, 10},   {1, 2, 2, 5},      // outer border only
      {0x9, 0, 0, 13}, {0x9, 0, 1, 13}, {0x9, 0, 2, 13},   // header row: its bottom line
      {0x9, 1, 1, 14}, {0x9, 1, 0, 10}, {0x9, 2, 2, 5},    //
      {0, 1, 1, 15},   {0, 0, 0, 15},                      // nothing at all
      {0x11, 0, 0, 7}, {0x11, 1, 0, 7}, {0x19, 0, 0, 15},  // header column
  };
  CHighscoreTableWidget table;
  for (const Row& r : rows) {
    // In a 3 x 3 table (1, 1) is the one cell that touches no outer edge.
    table.SetAttributes(3, 3, 1, r.attributes);
    EXPECT_EQ(table.GetFrameFlags(r.row, r.column), r.flags)
        << std::hex << r.attributes << std::dec << " (" << r.row << ", " << r.column << ")";
  }
}

TEST_F(Tables, ScoresAreRightAlignedOnePixelFromTheCellEdge) {
  BoxFont font(0xFF00FF00u);
  const wchar_t* names[] = {L"ann", nullptr};
  const int32_t scores[] = {-42, 7};
  CHighscoreTableWidget table;
  table.SetContent(&font, names, scores, 2);
  table.SetAttributes(2, 2, 0, 0);
  table.SetRect(0, 0, 200, 100);
  table.HandleRender();
  // Three calls for two rows: the null name is skipped, but its score is still drawn.
  ASSERT_EQ(font.calls.size(), 3u);
  EXPECT_EQ(font.calls[0].text, L"ann");
  EXPECT_EQ(font.calls[1].text, L"-42");
  // Positions are counted from the cell: "-42" is 18 wide in a column of 100, so it starts at 81.
  EXPECT_EQ(font.calls[1].x, 100 - 18 - 1);
  EXPECT_EQ(font.calls[2].text, L"7");
  EXPECT_EQ(font.calls[2].y, 0);
  const Box row0 = Where(Screen(), 0xFF00FF00u);
  // The box spans all ink in both rows. Its right end is 199 of 200, which leaves the last column
  // free.
  EXPECT_EQ(row0.x + row0.w, 199);
}

}  // namespace select_edit_table_test
