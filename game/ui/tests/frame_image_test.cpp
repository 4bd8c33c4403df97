// Frames and overlays, image and image menu widgets, scroll arrows and navigator
// arrows with generated images on the headless context: geometry, paint order
// and scroll requests.
#include <gtest/gtest.h>

#include "CBarWidgets.h"
#include "CFrameWidget.h"
#include "CImageWidgets.h"
#include "CPageWidget.h"
#include "UiTestScene.h"

namespace frame_image_test {

using namespace uitest;

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;
constexpr uint32_t kYellow = 0xFFFFFF00u, kCyan = 0xFF00FFFFu;

using Frames = UiScene;

TEST_F(Frames, CornerImagesAloneLeaveTheMarginsToTheInsetsAndCoverTheContent) {
  TestImage tl(8, 8, kRed), tr(8, 8, kBlue), bl(8, 8, kYellow), br(8, 8, kCyan);
  ASSERT_TRUE(tl.ok && tr.ok && bl.ok && br.ok);
  CFrameWidget frame;
  CSpacerWidget content;
  content.SetStyle(kSpacerRuled);
  content.SetHeight(100);
  content.SetColor(kGreen, kGreen, kGreen);
  frame.SetContent(&content);
  frame.SetTLImage(tl.get());
  frame.SetTRImage(tr.get());
  frame.SetBLImage(bl.get());
  frame.SetBRImage(br.get());
  frame.SetRect(10, 10, 100, 60);
  frame.GetRect();
  EXPECT_EQ(BoxOf(content.GetRect()), (Box{0, 0, 100, 60}));
  frame.HandleRender();
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(Where(s, kRed), (Box{10, 10, 8, 8}));
  EXPECT_EQ(Where(s, kBlue), (Box{102, 10, 8, 8}));
  EXPECT_EQ(Where(s, kYellow), (Box{10, 62, 8, 8}));
  EXPECT_EQ(Where(s, kCyan), (Box{102, 62, 8, 8}));
  EXPECT_EQ(At(s, 50, 40), kGreen);
  // Edges make their paired corners count: top edge -> top-left height.
  TestImage top(4, 6, kRed);
  frame.SetTImage(top.get());
  frame.SetContentInset(2, 3, 1);
  frame.GetRect();
  EXPECT_EQ(BoxOf(content.GetRect()), (Box{2, 3 + 8, 96, 60 - 11 - 1}));
  Frame();
  frame.HandleRender();
  EXPECT_EQ(Where(Screen(), kRed), (Box{10, 10, 92, 8}));  // corner + edge to the top-right
}

TEST_F(Frames, ContentHeightIsSharedOnlyWhenTheContentHasOneAndShrinkingIsOn) {
  CFrameWidget frame;
  CSpacerWidget content;
  content.SetHeight(20);
  frame.SetContent(&content);
  frame.SetContentInset(5, 3, 4);
  frame.SetRect(0, 0, 100, 100);
  EXPECT_EQ(frame.GetContentHeight(), 3 + 4 + 20);
  EXPECT_EQ(frame.GetContentWidth(), CWidget::ContentFill);  // the spacer fills
  frame.SetShrinkToFit(1, 0);
  EXPECT_EQ(frame.GetContentHeight(), CWidget::ContentFill);
  frame.SetShrinkToFit(1, 1);
  CContainerWidget filler;  // reports ContentFill both ways
  frame.SetContent(&filler);
  EXPECT_EQ(frame.GetContent(), &filler);
  EXPECT_EQ(content.GetParent(), nullptr);
  EXPECT_EQ(frame.GetContentHeight(), CWidget::ContentFill);
  frame.SetContent(nullptr);  // asks for no layout: the owner sets the rectangle again
  frame.SetRect(0, 0, 100, 100);
  EXPECT_EQ(frame.GetContentHeight(), 7);
}

// Counts its destructions; paints by recording its name.
class NamedItem : public COverlayWidgetDrawItem {
 public:
  NamedItem(char name, std::string* order, int* destroyed)
      : name(name), order(order), destroyed(destroyed) {}
  ~NamedItem() override { ++*destroyed; }
  void Paint() override { order->push_back(name); }
  char name;
  std::string* order;
  int* destroyed;
};

TEST_F(Frames, OverlayPaintsTheNewestItemFirstAndDestroysEachOnce) {
  std::string order;
  int destroyed = 0;
  TestImage base(40, 20, kBlue);
  BoxFont font(kGreen);
  {
    COverlayWidget overlay;
    overlay.SetBaseImage(base.get());
    overlay.Add(new NamedItem('A', &order, &destroyed));
    overlay.Add(new NamedItem('B', &order, &destroyed));
    overlay.Add(new NamedItem('C', &order, &destroyed));
    COverlayWidgetDrawText* text = new COverlayWidgetDrawText();
    text->SetFont(&font);
    text->SetText(L"ab");
    text->m_x = 3;
    text->m_y = 2;
    overlay.Add(text);
    overlay.SetAlignment(0x2);
    overlay.SetRect(0, 0, 100, 30);
    EXPECT_EQ(overlay.GetContentWidth(), 40);
    EXPECT_EQ(overlay.GetContentHeight(), 20);
    overlay.HandleRender();
    EXPECT_EQ(order, "CBA");
    std::vector<uint32_t> s = Screen();
    EXPECT_EQ(Where(s, kBlue), (Box{30, 0, 40, 20}));
    EXPECT_EQ(Where(s, kGreen), (Box{33, 2, 12, 16}));
  }
  EXPECT_EQ(destroyed, 3);
}

using Images = UiScene;

TEST_F(Images, SourceRectangleIsAlignedAndTheFocusFrameCoversTheWholeImage) {
  // Red in the 10 x 10 source part at (20, 20), blue elsewhere.
  TestImage image(
      50, 50, [](int x, int y) { return x >= 20 && x < 30 && y >= 20 && y < 30 ? kRed : kBlue; });
  ASSERT_TRUE(image.ok);
  CImageWidget w;
  w.SetColor(kBlack, 0xFFFFFFFFu, kYellow);
  w.SetImage(image.get());
  w.SetBlitParam(20, 20, 10, 10);
  w.SetAlignment(0x22);
  w.SetRect(100, 100, 30, 30);
  EXPECT_EQ(w.GetContentWidth(), 10);
  w.HandleRender();
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(Where(s, kRed), (Box{110, 110, 10, 10}));
  EXPECT_EQ(Count(s, kBlue), 0);
  w.SetFocusable(1);
  w.SetFocus(1);
  Frame();
  w.HandleRender();
  s = Screen();
  // The 50 x 50 frame at (10, 10) is cut by the widget: its top and left lines show.
  EXPECT_EQ(Where(s, kYellow), (Box{110, 110, 20, 20}));
  EXPECT_EQ(Where(s, kRed), (Box{111, 111, 9, 9}));
  // Without an image: the background only.
  w.SetImage(nullptr);
  w.SetColor(kGreen, 0xFFFFFFFFu, kYellow);
  Frame();
  w.HandleRender();
  EXPECT_EQ(Where(Screen(), kGreen), (Box{100, 100, 30, 30}));
  EXPECT_EQ(w.GetContentWidth(), 0);
}

// Records the scroll requests its children send.
class ScrollProbe : public CContainerWidget {
 public:
  int OnScrollRequest(int direction, int pixels) override {
    requests.push_back({direction, pixels});
    return 1;
  }
  std::vector<std::pair<int, int>> requests;
};

TEST_F(Images, MenuGridNavigationAndScrollRequests) {
  std::vector<std::unique_ptr<TestImage>> images;
  CImageMenuWidget menu;
  EXPECT_EQ(menu.Add(nullptr), 1);
  for (int i = 0; i < 7; ++i) {
    images.push_back(std::make_unique<TestImage>(20, 20, 0xFF101010u * (i + 1)));
    EXPECT_EQ(menu.Add(images.back()->get()), 0);
  }
  ScrollProbe parent;
  parent.SetRect(0, 0, 200, 60);
  parent.AddChild(&menu, 0);
  // Cells are 28 square: (100 - 4) / 28 = 3 a row.
  menu.SetRect(0, 0, 100, 84);
  EXPECT_EQ(menu.GetContentHeight(), 84);
  EXPECT_EQ(menu.m_cellsPerRow, 3);
  EXPECT_EQ(menu.m_rowCount, 3);
  menu.SetSelectionIndex(6);
  EXPECT_EQ(menu.HandleEvent(kUiRight, 0, 0), 0);
  menu.SetSelectionIndex(5);
  EXPECT_EQ(menu.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(menu.GetSelectionIndex(), 6);
  // Row 2 (top 56, bottom 84) lies 24 pixels below the 60 visible.
  ASSERT_EQ(parent.requests.size(), 1u);
  EXPECT_EQ(parent.requests[0], (std::pair<int, int>{CWidget::Down, 24}));
  EXPECT_EQ(menu.HandleEvent(kUiUp, 0, 0), 1);
  EXPECT_EQ(menu.GetSelectionIndex(), 3);
  EXPECT_EQ(parent.requests.size(), 1u);  // row 1 is visible
  // At most 2 a row in room for 4.
  menu.SetRect(0, 0, 4 + 4 * 28, 200);
  menu.GetRect();
  EXPECT_EQ(menu.m_cellsPerRow, 4);
  menu.SetMaxCellsPerRow(2);
  menu.GetRect();
  EXPECT_EQ(menu.m_cellsPerRow, 2);
  EXPECT_EQ(menu.m_rowCount, 4);
  // Too narrow for one cell: one a row, no division by zero.
  menu.SetMaxCellsPerRow(0);
  menu.SetRect(0, 0, 10, 200);
  menu.GetRect();
  EXPECT_EQ(menu.m_cellsPerRow, 1);
  EXPECT_EQ(menu.m_rowCount, 7);
}

TEST_F(Images, MenuDrawsCellsCentredAndFramesTheFocusedOne) {
  TestImage small(10, 10, kRed), large(20, 20, kBlue);
  CImageMenuWidget menu;
  menu.SetColor(kBlack, 0xFFFFFFFFu, kYellow);
  menu.Add(small.get());
  menu.Add(large.get());
  menu.SetFocusable(1);
  menu.SetFocus(1);
  menu.SetAlignment(0x12);
  menu.SetRect(0, 0, 100, 40);
  menu.HandleRender();
  std::vector<uint32_t> s = Screen();
  // Two cells of 28 centred in 100: x0 = 22; the small image centred in its cell.
  EXPECT_EQ(Where(s, kRed), (Box{22 + 4 + 5, 4 + 5, 10, 10}));
  EXPECT_EQ(Where(s, kBlue), (Box{50 + 4, 4, 20, 20}));
  // Focused cell 0: a frame 2 wide of 20 + 4 at the cell's corner.
  EXPECT_EQ(Where(s, kYellow), (Box{22, 0, 24, 24}));
}

using Arrows = UiScene;

TEST_F(Arrows, ColumnWithArrowsMakesRoomAndShowsThemWhileThereIsMoreToScroll) {
  TestImage up(16, 8, kRed), down(16, 8, kBlue);
  CVerticalContainerWidget column;
  column.SetScrollArrows(up.get(), down.get());
  CSpacerWidget rows[6];
  for (CSpacerWidget& r : rows) {
    r.SetHeight(30);
    column.AddChild(&r, 0);
  }
  column.SetRect(0, 0, 100, 100);
  // Gap 320 / 50 = 6: rows start below the up arrow and its gap.
  EXPECT_EQ(column.GetContentHeight(), 6 + 8 + 180);
  EXPECT_TRUE(column.m_overflow);
  EXPECT_EQ(BoxOf(rows[0].GetRect()), (Box{0, 14, 100, 30}));
  column.HandleRender();
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(Count(s, kRed), 0);  // at the top: no up arrow
  EXPECT_EQ(Where(s, kBlue), (Box{42, 100 - 8 - 6, 16, 8}));
  column.m_scrollY = 116;  // the end: 194 + 6 + 8 + 14 - 116 - 100 = 6 still hidden
  Frame();
  column.SetDirty();
  column.HandleRender();
  s = Screen();
  EXPECT_EQ(Where(s, kRed), (Box{42, 0, 16, 8}));
  EXPECT_EQ(Where(s, kBlue).w, 16);
  column.m_scrollY = 122;
  Frame();
  column.SetDirty();
  column.HandleRender();
  EXPECT_EQ(Count(Screen(), kBlue), 0);
}

TEST_F(Arrows, NavigatorArrowTapsWorkWhenTheRowIsScrolledPartlyAway) {
  TestImage left(10, 10, kRed), right(10, 10, kBlue);
  BoxFont tall(kGreen, 6, 30);
  const wchar_t* titles[] = {L"one", L"two", L"three"};
  CContainerWidget page;
  CNavigatorWidget nav;
  page.SetRect(0, 0, 200, 100);
  page.AddChild(&nav, 0);
  nav.SetFocusable(1);
  nav.SetFont(&tall);
  nav.SetLeftImage(left.get());
  nav.SetRightImage(right.get());
  nav.SetPageCount(3);
  nav.SetAllText(titles);
  nav.SetRect(0, 0, 200, 30);
  EXPECT_EQ(nav.GetContentHeight(), 30);
  EXPECT_EQ(BoxOf(nav.m_rightRect), (Box{190, 10, 10, 10}));
  // A tap on the left arrow at index 0 is taken without a change.
  EXPECT_EQ(nav.HandleEvent(kEventPointerDown, 0, Pt(5, 15)), 1);
  EXPECT_EQ(nav.GetSelectionIndex(), 0);
  EXPECT_TRUE(nav.GetFocus());
  // The row's top 10 pixels scrolled away: screen y 5 is the arrow's row 15.
  page.m_scrollY = 10;
  EXPECT_EQ(nav.HandleEvent(kEventPointerDown, 0, Pt(195, 5)), 1);
  EXPECT_EQ(nav.GetSelectionIndex(), 1);
  const std::vector<Posted> want = {{0x3ED25C89u, 0, nav.AsArg()}};
  EXPECT_EQ(Posts(), want);
  // Both arrows drawn at index 1.
  page.m_scrollY = 0;
  page.SetDirty();
  page.HandleRender();
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(Where(s, kRed), (Box{0, 10, 10, 10}));
  EXPECT_EQ(Where(s, kBlue), (Box{190, 10, 10, 10}));
}

}  // namespace frame_image_test
