// Text, label, ticker and button widgets over the box font, and the page and
// navigator widgets driven by scripted keys, drags and time.
#include <gtest/gtest.h>

#include "BitmapFontAtlas.h"
#include "CBarWidgets.h"
#include "CPageWidget.h"
#include "CTextWidgets.h"
#include "UiTestScene.h"

namespace text_page_test {

using namespace uitest;

// No widget here is given this colour except through its font, so the box around its pixels is the
// box around the text.
constexpr uint32_t kInk = 0xFF00FF00u;

using TextWidgets = UiScene;

TEST_F(TextWidgets, CutTextEndsItsLastLineWithAnEllipsisCentredAsAWhole) {
  BoxFont font(kInk);  // 6 a character, 4 a dot, 16 high
  CTextWidget text;
  text.SetFont(&font);
  text.SetText(L"abcdefghi jklmnopqr stuvwxyz");
  text.SetMaxLines(2);
  text.SetAlignment(0x2);
  // At 6 a character a word of nine is 54 wide; two words do not fit in 64, so each of the three
  // gets its own line.
  text.SetRect(100, 50, 64, 100);
  EXPECT_EQ(text.GetContentHeight(), 32);
  // The parser still knows all three lines: the maximum limits the height and what is painted, not
  // the parsing.
  EXPECT_EQ(text.m_parser.GetNumLines(), 3);
  text.HandleRender();
  // Line 1: 54 wide, centred at 5. Line 2: 64 - 12 leaves 8 characters (48),
  // and 48 + 12 centred starts at 2; the dots follow at 2 + 48.
  ASSERT_EQ(font.calls.size(), 3u);
  EXPECT_EQ(font.calls[0].text, L"abcdefghi");
  EXPECT_EQ(font.calls[0].x, 5);
  EXPECT_EQ(font.calls[0].y, 0);
  EXPECT_EQ(font.calls[1].text, L"jklmnopq");
  EXPECT_EQ(font.calls[1].x, 2);
  EXPECT_EQ(font.calls[1].y, 16);
  EXPECT_EQ(font.calls[2].text, L"...");
  EXPECT_EQ(font.calls[2].x, 50);
  EXPECT_EQ(font.calls[2].y, 16);
  // The second line with its dots reaches from 2 to 62 and encloses the first, which reaches from
  // 5 to 59.
  EXPECT_EQ(Where(Screen(), kInk), (Box{100 + 2, 50, 60, 32}));
}

TEST_F(TextWidgets, MinimumLinesReserveHeightAndNewTextIsParsedAgain) {
  BoxFont font(kInk);
  CTextWidget text;
  text.SetFont(&font);
  text.SetText(L"abc");
  text.SetMinLines(3);
  text.SetRect(0, 0, 64, 100);
  // Three lines of 16 are reserved although the text has one; the single font call below shows
  // that the spare lines are not drawn.
  EXPECT_EQ(text.GetContentHeight(), 48);
  text.HandleRender();
  EXPECT_EQ(font.calls.size(), 1u);
  // Same width, new text: parsed again (four lines of one word each).
  text.SetText(L"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd");
  EXPECT_EQ(text.GetContentHeight(), 64);
  text.SetMaxLines(2);
  // The minimum of 3 is still set, so the maximum wins where the two contradict each other.
  EXPECT_EQ(text.GetContentHeight(), 32);
}

TEST_F(TextWidgets, TickerMovesOnePixelPerDelayAndStopsAfterItsCycles) {
  BoxFont font(kInk);
  CTickerWidget ticker;
  ticker.SetFont(&font);
  ticker.SetText(L"abcde");  // 30 wide
  ticker.SetRect(0, 0, 100, 16);
  EXPECT_EQ(ticker.GetContentHeight(), 16);
  ASSERT_TRUE(ticker.IsTickerActive());
  // Zero and negative delays are refused with 0 and leave the delay at 20.
  EXPECT_EQ(ticker.SetScrollDelay(0), 0);
  EXPECT_EQ(ticker.SetScrollDelay(-5), 0);
  EXPECT_EQ(ticker.m_scrollDelay, 20);
  // 45 ms are two whole steps of 20; the remaining 5 are kept and count towards the next update.
  ticker.HandleUpdate(45);
  EXPECT_EQ(ticker.m_offset, -2);
  EXPECT_EQ(ticker.m_elapsed, 5);
  ticker.HandleRender();
  // The text starts just outside the right edge, at 100 plus the offset, so two steps bring its
  // first two columns into view.
  EXPECT_EQ(Where(Screen(), kInk), (Box{98, 0, 2, 16}));  // clipped at the right edge
  // One cycle: the text leaves once (offset -131), then the ticker stops at 0.
  ticker.SetNumCycles(1);
  ticker.HandleUpdate(15);  // 20 ms: one more pixel
  EXPECT_EQ(ticker.m_offset, -3);
  // A long update makes up all its steps at once: 127 more lead from -3 to -130. The 30 wide text
  // then starts at 100 - 130 = -30 and is just out of view, but the cycle ends only with the next
  // step.
  ticker.HandleUpdate(127 * 20);
  EXPECT_EQ(ticker.m_offset, -130);
  EXPECT_TRUE(ticker.IsTickerActive());
  ticker.HandleUpdate(20);
  EXPECT_EQ(ticker.m_offset, 0);
  EXPECT_FALSE(ticker.IsTickerActive());
  // A stopped ticker ignores time until it is restarted.
  ticker.HandleUpdate(1000);
  EXPECT_EQ(ticker.m_offset, 0);
  ticker.RestartTicker();
  EXPECT_TRUE(ticker.IsTickerActive());
}

TEST_F(TextWidgets, ButtonFramesItsTextAndNeverGrowsPastTheWidget) {
  BoxFont font(kInk);
  CButtonWidget button;
  button.SetColor(kBlack, 0xFFFF0000u, 0xFF0000FFu);
  button.SetFont(&font);
  button.SetText(L"OK");  // 12 + 2 x 4
  button.SetRect(10, 10, 50, 40);
  EXPECT_EQ(button.GetContentHeight(), 16 + 8);
  EXPECT_EQ(button.m_buttonWidth, 20);
  // The button of 20 is centred in 50, so it starts at 15 and its text 4 further in, at 19. The
  // text's rectangle gets the full 40 less both margins as its height, while the button itself is
  // only 24 high.
  EXPECT_EQ(BoxOf(button.m_textWidget.GetRect()), (Box{4 + 25 - 10, 4, 12, 32}));
  button.HandleRender();
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(Where(s, 0xFFFF0000u), (Box{10 + 15, 10, 20, 24}));
  EXPECT_EQ(Where(s, kInk), (Box{10 + 19, 14, 12, 16}));
  button.SetText(L"a text far wider than the button");
  button.GetRect();
  // 32 characters would need 192 + 8 pixels, so the button stops at the 50 of the widget and
  // leaves 50 - 2 x 4 = 42 for the text.
  EXPECT_EQ(button.m_buttonWidth, 50);
  EXPECT_EQ(button.m_textWidget.GetRect().x, 4);
  EXPECT_EQ(button.m_textWidget.GetRect().width, 42);
}

TEST_F(TextWidgets, LabelIsPlacedByBothAlignments) {
  BoxFont font(kInk);
  CLabelWidget label;
  label.SetFont(&font);
  label.SetText(L"abcd");
  label.SetAlignment(0x44);
  label.SetRect(0, 0, 100, 40);
  EXPECT_EQ(label.GetContentWidth(), 24);
  label.HandleRender();
  // The low digit of the alignment puts the text at the right edge, 100 - 24 = 76, and the high
  // digit at the bottom, 40 - 16 = 24.
  EXPECT_EQ(Where(Screen(), kInk), (Box{76, 24, 24, 16}));
}

class Pages : public UiScene {
 protected:
  // A page of n focusable rows of the given height, focused as a screen's is.
  void Fill(CPageWidget& page, CSpacerWidget* rows, int n, int height, bool focusable) {
    // Tests call this before they set the page's rectangle, so the layout that follows sees all
    // rows.
    for (int i = 0; i < n; ++i) {
      rows[i].SetHeight(height);
      rows[i].SetFocusable(focusable);
      rows[i].SetSelectable(focusable);
      page.Add(&rows[i]);
    }
    page.SetFocusable(1);
    page.SetFocus(1);
  }
};

TEST_F(Pages, StepIsSevententhsOfThePageHeight) {
  CPageWidget page;
  page.SetRect(0, 0, 300, 200);
  page.GetRect();
  EXPECT_EQ(page.GetScrollPixels(), 140);
  // A step set by hand is kept when the page is resized; the default would have become 70.
  page.SetScrollPixels(30);
  page.SetRect(0, 0, 300, 100);
  page.GetRect();
  EXPECT_EQ(page.GetScrollPixels(), 30);
}

TEST_F(Pages, DownAtTheEndWithoutWrapIsNotConsumed) {
  CPageWidget page;
  CSpacerWidget rows[3];
  Fill(page, rows, 3, 20, true);
  page.SetRect(0, 0, 300, 100);
  page.GetRect();
  ASSERT_EQ(page.GetFocusWidget(), &rows[0]);
  EXPECT_EQ(page.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(page.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(page.GetFocusWidget(), &rows[2]);
  EXPECT_EQ(page.HandleEvent(kUiDown, 0, 0), 0);
  EXPECT_EQ(page.GetFocusWidget(), &rows[2]);
  // Three rows of 20 fit into 100, so moving the focus never had to scroll.
  EXPECT_EQ(page.m_scrollY, 0);
  // With wrap the same key goes back to the first row.
  page.m_wrap = 1;
  EXPECT_EQ(page.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(page.GetFocusWidget(), &rows[0]);
}

TEST_F(Pages, KeysScrollByTheStepWhenNoFurtherItemIsOnScreen) {
  CPageWidget page;
  CSpacerWidget rows[10];
  // Rows that cannot take the focus leave the keys nothing to move to, so each key scrolls
  // instead: ten rows of 30 make 300 pixels, and the step is 7/10 of 100.
  Fill(page, rows, 10, 30, false);
  page.SetRect(0, 0, 300, 100);
  page.GetRect();
  EXPECT_EQ(page.GetFocusWidget(), nullptr);
  EXPECT_EQ(page.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(page.m_scrollY, 70);
  // From 70 the offset goes to 140, then 210 is cut to 200, and the third key is already at the
  // end.
  page.HandleEvent(kUiDown, 0, 0);
  page.HandleEvent(kUiDown, 0, 0);
  page.HandleEvent(kUiDown, 0, 0);
  EXPECT_EQ(page.m_scrollY, 200);  // 300 - 100 at most
  EXPECT_EQ(page.HandleEvent(kUiDown, 0, 0), 0);
  EXPECT_EQ(page.HandleEvent(kUiUp, 0, 0), 1);
  EXPECT_EQ(page.m_scrollY, 130);
}

TEST_F(Pages, DragMovesTheOffsetOppositeToTheFinger) {
  struct Row {
    int start, end;
  } rows[] = {{50, 44}, {3, 4}};
  for (const Row& r : rows) {
    CPageWidget page;
    CSpacerWidget items[10];
    Fill(page, items, 10, 30, false);
    page.SetRect(0, 0, 300, 100);
    page.GetRect();
    // The offset is set after the layout and before the pointer goes down, so that the drag starts
    // from it.
    page.m_scrollY = r.start;
    EXPECT_EQ(page.HandleEvent(kEventPointerDown, 0, Pt(10, 50)), 1);
    ASSERT_TRUE(page.m_dragging);
    // Each drag event adds its own change in y and is limited at once: 50 - 10 + 4 = 44, but 3 -
    // 10 stops at 0 and then + 4 gives 4. Limiting only the total of -6 would have ended at 0. The
    // change in x has no effect.
    page.HandleEvent(kEventPointerDrag, 0, Pt(10, 40));
    page.HandleEvent(kEventPointerDrag, 0, Pt(12, 44));
    EXPECT_EQ(page.m_scrollY, r.end) << r.start;
    EXPECT_EQ(page.HandleEvent(kEventPointerUp, 0, Pt(12, 44)), 1);
    EXPECT_FALSE(page.m_dragging);
    // Outside the page: not taken.
    EXPECT_EQ(page.HandleEvent(kEventPointerDown, 0, Pt(310, 50)), 0);
  }
}

TEST_F(Pages, RemovingTheOnlyFocusedItemLeavesNoFocusBehind) {
  CPageWidget page;
  CSpacerWidget rows[2];
  Fill(page, rows, 2, 20, true);
  page.SetRect(0, 0, 300, 100);
  page.GetRect();
  // The focused row goes, so the focus passes to the remaining one, which also moves up from
  // position 1 to 0.
  page.Remove(&rows[0]);
  EXPECT_EQ(page.GetFocusWidget(), &rows[1]);
  EXPECT_EQ(rows[1].GetChildPosition(), 0);
  page.Remove(&rows[1]);
  EXPECT_EQ(page.GetFocusWidget(), nullptr);
  EXPECT_EQ(page.GetChildCount(), 0);
}

TEST_F(Pages, NavigatorStepsThroughItsPagesAndReportsChanges) {
  BoxFont font(kInk);
  const wchar_t* titles[] = {L"one", L"two", L"three"};
  CContainerWidget root;
  CNavigatorWidget nav;
  root.AddChild(&nav, 0);
  nav.SetFont(&font);
  // Titles before pages: nothing is shown (no title -1).
  nav.SetAllText(titles);
  EXPECT_EQ(nav.m_textWidget.m_text, nullptr);
  nav.SetPageCount(3);
  // These comparisons are of pointers: the widget shows the caller's string itself, so the titles
  // have to live as long as it does.
  EXPECT_EQ(nav.m_textWidget.m_text, titles[0]);
  // An index outside the pages is moved to the nearest end, here 2 and further down 0.
  nav.SetSelectionIndex(7);
  EXPECT_EQ(nav.GetSelectionIndex(), 2);
  EXPECT_EQ(nav.m_textWidget.m_text, titles[2]);
  EXPECT_EQ(nav.HandleEvent(kUiRight, 0, 0), 0);
  // Setting the index from code posts nothing, and neither does a key that finds no further page;
  // only the successful left key below does.
  EXPECT_TRUE(Posts().empty());
  EXPECT_EQ(nav.HandleEvent(kUiLeft, 0, 0), 1);
  EXPECT_EQ(nav.GetSelectionIndex(), 1);
  EXPECT_EQ(nav.m_textWidget.m_text, titles[1]);
  const std::vector<Posted> want = {{0x3ED25C89u, 0, nav.AsArg()}};
  EXPECT_EQ(Posts(), want);
  nav.SetSelectionIndex(-4);
  EXPECT_EQ(nav.GetSelectionIndex(), 0);
  // Laid out: the title centred in the row.
  root.SetRect(0, 0, kScreenW, kScreenH);
  nav.SetRect(0, 0, 120, 30);
  EXPECT_EQ(nav.GetContentHeight(), 16);
  root.HandleRender();
  // The index is back at 0, so the title is "one", 3 x 6 = 18 wide.
  EXPECT_EQ(Where(Screen(), kInk), (Box{(120 - 18) / 2, 0, 18, 16}));
}

TEST_F(TextWidgets, WrappedTextInABitmapFontLandsGlyphByGlyph) {
  fontmetrics::Font f;
  f.glyphHeight = 12;
  f.spacing = 0;
  // Both glyphs are drawn 6 x 10 at an offset of 1, 1 and move the pen by 8, so a pair is 16 wide
  // and the space brings it to 20.
  f.glyphs = {{'a', 0, 0, 6, 10, 1, 1, 8}, {'b', 0, 0, 6, 10, 1, 1, 8}};
  f.controls = {{' ', 4}};
  const fontatlas::Atlas atlas = fontatlas::Layout(f, 2);
  // Image and metrics come from the same atlas, so the glyph rectangles match the pixels, and each
  // letter can be found by its own colour.
  TestImage image(atlas.width, atlas.height, [&atlas](int x, int y) { return atlas.Pixel(x, y); });
  ASSERT_TRUE(image.ok);
  CGraphicFont font;
  const fontmetrics::Bytes metrics = atlas.Metrics();
  ASSERT_EQ(font.ParseFontMetrics(metrics.data(), static_cast<uint32_t>(metrics.size())), 1);
  font.SetFontImage(image.get());
  const int lineH = font.GetFontHeight();
  // With a line height of 0 the two lines would coincide and the height check below would prove
  // nothing.
  ASSERT_GT(lineH, 0);
  CTextWidget text;
  text.SetFont(&font);
  text.SetText(L"ab ba");  // "ab " is 20 wide: the space breaks the line at 20
  text.SetAlignment(0x4);
  text.SetRect(50, 40, 20, 100);
  EXPECT_EQ(text.GetContentHeight(), 2 * lineH);
  text.HandleRender();
  const std::vector<uint32_t> s = Screen();
  // Right-aligned lines of 16 from x = 4: "ab" on line 1, "ba" on line 2, so each
  // glyph shows once at pen 4 and once at pen 12 (plus its 1-pixel offsets).
  const Box both = {50 + 4 + 1, 40 + 1, 8 + 6, lineH + 10};
  EXPECT_EQ(Where(s, atlas.ColourOf('a')), both);
  EXPECT_EQ(Where(s, atlas.ColourOf('b')), both);
  EXPECT_EQ(At(s, 50 + 4 + 1, 40 + 1), atlas.ColourOf('a'));
  EXPECT_EQ(At(s, 50 + 4 + 1, 40 + lineH + 1), atlas.ColourOf('b'));
}

}  // namespace text_page_test
