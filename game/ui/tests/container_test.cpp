// Containers: child order, tap routing and focus, the vertical container's two
// passes with a slider or arrows, soft-key gating of a root container's events
// and the layout widget's sections.
#include <gtest/gtest.h>

#include "CBarWidgets.h"
#include "CContainerWidget.h"
#include "CSoftkeyWidget.h"
#include "UiTestScene.h"

namespace container_test {

using namespace uitest;

using Containers = UiScene;

std::vector<CUIWidget*> Order(const CContainerWidget& c) {
  std::vector<CUIWidget*> out;
  for (CUIWidget* w = c.GetFirstChild(); w != nullptr; w = c.GetNextChild(w)) out.push_back(w);
  return out;
}

CUIWidget* Focusable(CUIWidget& w) {
  w.SetFocusable(1);
  w.SetSelectable(1);
  return &w;
}

TEST_F(Containers, EqualPositionsKeepInsertionOrder) {
  CContainerWidget c;
  CUIWidget a, b, d, e;
  c.AddChild(&a, 2);
  c.AddChild(&b, 2);
  c.AddChild(&d, 1);
  c.AddChild(&e, 3);
  c.AddChild(nullptr, 0);
  EXPECT_EQ(Order(c), (std::vector<CUIWidget*>{&d, &a, &b, &e}));
  EXPECT_EQ(c.GetPrevChild(&a), &d);
  EXPECT_EQ(c.GetNextChild(&e), nullptr);
  EXPECT_EQ(a.GetParent(), &c);
  b.SetID(42);
  EXPECT_EQ(c.GetChild(42), &b);
  c.RemoveChild(&a);
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(Order(c), (std::vector<CUIWidget*>{&d, &b, &e}));
}

TEST_F(Containers, TapOnAChildThatIsNotFocusableLeavesTheFocus) {
  CContainerWidget root;
  root.SetRect(0, 0, 480, 320);
  Focusable(root)->SetFocus(1);
  CUIWidget first, second;
  CSoftkeyWidget bar;
  BoxFont font;
  bar.SetLeftFont(&font);
  bar.SetLeftText(L"OK");
  root.AddChild(Focusable(first), 0);
  root.AddChild(Focusable(second), 1);
  root.AddChild(&bar, 2);
  first.SetRect(0, 0, 100, 40);
  second.SetRect(0, 50, 100, 40);
  bar.SetRect(0, 280, 480, 40);
  root.HandleRender();
  ASSERT_EQ(root.GetFocusWidget(), &first);
  EXPECT_TRUE(first.GetFocus());
  EXPECT_EQ(root.HandleEvent(kEventPointerDown, 0, Pt(10, 60)), 1);
  EXPECT_EQ(root.GetFocusWidget(), &second);
  EXPECT_TRUE(second.GetFocus() && second.GetSelection());
  EXPECT_FALSE(first.GetFocus());
  // The bar takes the tap (it needs no focus) but the focus stays.
  EXPECT_EQ(root.HandleEvent(kEventPointerDown, 0, Pt(5, 300)), 0);
  EXPECT_TRUE(bar.m_pressedA);
  EXPECT_EQ(root.GetFocusWidget(), &second);
  // Up on the focused, selected child sends Activate (select, child) to the root.
  EXPECT_EQ(root.HandleEvent(kEventPointerUp, 0, Pt(10, 60)), 1);
  const std::vector<Posted> want = {{0x07B18A47u, 11, second.AsArg()}};
  EXPECT_EQ(Posts(), want);
}

TEST_F(Containers, RootPostsActivateAndBackOnlyWithTheirSoftKeys) {
  CContainerWidget root;
  CUIWidget child;
  root.AddChild(&child, 0);
  const uintptr_t w = child.AsArg();
  for (int n : {4, 5, 6}) child.SendNotification(n, 1, w);
  std::vector<Posted> want = {{0x3ED25C89u, 1, w}};
  EXPECT_EQ(Posts(), want);
  DropPosted();
  CSoftkeyWidget bar;
  BoxFont font;
  bar.SetLeftFont(&font);
  bar.SetLeftText(L"OK");
  root.AddChild(&bar, 1);
  for (int n : {4, 5}) child.SendNotification(n, 2, w);
  want = {{0x07B18A47u, 2, w}};
  EXPECT_EQ(Posts(), want);
  DropPosted();
  bar.SetRightFont(&font);
  bar.SetRightText(L"Back");
  child.SendNotification(5, 3, w);
  want = {{0x21204844u, 3, w}};
  EXPECT_EQ(Posts(), want);
}

TEST_F(Containers, VerticalColumnOverflowsOnlyWithAScrollIndicator) {
  CVerticalContainerWidget column;
  CSliderWidget slider;
  slider.SetWidth(8);
  CSpacerWidget rows[12];
  for (CSpacerWidget& r : rows) {
    r.SetHeight(20);
    column.AddChild(&r, 0);
  }
  column.SetRect(0, 0, 200, 100);
  // Without an indicator: full width, no overflow, however tall.
  EXPECT_EQ(column.GetContentHeight(), 240);
  EXPECT_FALSE(column.m_overflow);
  EXPECT_EQ(BoxOf(rows[11].GetRect()), (Box{0, 220, 200, 20}));
  // With a slider: the sixth child passes the bottom; all twelve are narrowed.
  column.SetSlider(&slider);
  EXPECT_EQ(column.GetContentHeight(), 240);
  EXPECT_TRUE(column.m_overflow);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(BoxOf(rows[i].GetRect()), (Box{0, 20 * i, 192, 20}));
  EXPECT_EQ(BoxOf(slider.GetRect()), (Box{192, 0, 8, 100}));
  EXPECT_TRUE(slider.GetActive() && slider.GetVisible());
  EXPECT_EQ(column.m_arrowGap, 320 / 50);
  // The slider is drawn unscrolled while the rows scroll.
  slider.SetColor(kBlack, 0xFF00FF00u, 0xFFFFFFFFu);
  slider.SetShadeColor(0xFF0000FFu);
  column.m_scrollY = 140;  // the end: thumb at the bottom of the track
  column.HandleRender();
  const Box thumb = Where(Screen(), 0xFF00FF00u);
  EXPECT_EQ(thumb.x, 193);
  EXPECT_EQ(thumb.y + thumb.h, 99);
  // Three rows fit: no overflow, and the column is aligned as a whole.
  for (int i = 3; i < 12; ++i) column.RemoveChild(&rows[i]);
  column.SetAlignment(0x21);
  EXPECT_EQ(column.GetContentHeight(), 20 + 60);
  EXPECT_FALSE(column.m_overflow);
  EXPECT_FALSE(slider.GetActive());
  EXPECT_EQ(BoxOf(rows[0].GetRect()), (Box{0, 20, 200, 20}));
}

TEST_F(Containers, LayoutSectionsClipTheBottomAndDisableEmptyOnes) {
  CLayoutWidget layout;
  CSpacerWidget top, bottom, header;
  CUIWidget centre;
  top.SetHeight(30);
  header.SetHeight(10);
  bottom.SetHeight(400);
  layout.Add(&top, kLayoutTop);
  layout.Add(&header, kLayoutHeaderControl);
  layout.Add(&bottom, kLayoutBottom);
  layout.Add(&centre, kLayoutCenter);
  layout.SetRect(0, 0, 480, 320);
  layout.GetRect();
  EXPECT_EQ(BoxOf(top.GetRect()), (Box{0, 0, 480, 30}));
  EXPECT_EQ(BoxOf(header.GetRect()), (Box{0, 30, 480, 10}));
  // Taller than the 280 left: clipped and placed at the area's top.
  EXPECT_EQ(BoxOf(bottom.GetRect()), (Box{0, 40, 480, 280}));
  EXPECT_TRUE(bottom.GetActive());
  EXPECT_FALSE(centre.GetActive());
  // A shorter bottom leaves the centre what remains.
  bottom.SetHeight(40);
  layout.GetRect();
  EXPECT_EQ(BoxOf(bottom.GetRect()), (Box{0, 280, 480, 40}));
  EXPECT_EQ(BoxOf(centre.GetRect()), (Box{0, 40, 480, 240}));
  EXPECT_TRUE(centre.GetActive());
}

TEST_F(Containers, LayoutKeysMoveTheFocusAndReplacingTheFocusedWidgetDropsIt) {
  CLayoutWidget layout;
  Focusable(layout)->SetFocus(1);
  CSpacerWidget header;
  CUIWidget body, replacement;
  CSoftkeyWidget bar;
  BoxFont font;
  header.SetHeight(30);
  layout.Add(Focusable(header), kLayoutTop);
  layout.Add(Focusable(body), kLayoutCenter);
  layout.Add(&bar, kLayoutBottom);
  layout.SetRect(0, 0, 480, 320);
  layout.GetRect();
  ASSERT_EQ(layout.GetFocusWidget(), &header);
  EXPECT_EQ(layout.HandleEvent(kUiDown, 0, 0), 1);
  EXPECT_EQ(layout.GetFocusWidget(), &body);
  EXPECT_EQ(layout.HandleEvent(kUiDown, 0, 0), 0);
  // Select activates the focused, selected child; without soft keys nothing is posted.
  EXPECT_EQ(layout.HandleEvent(kUiSelect, 11, 0), 1);
  EXPECT_TRUE(Posts().empty());
  bar.SetLeftFont(&font);
  bar.SetLeftText(L"OK");
  EXPECT_EQ(layout.HandleEvent(kUiSoftkeyLeft, 15, 0), 1);
  std::vector<Posted> want = {{0x07B18A47u, 15, body.AsArg()}};
  EXPECT_EQ(Posts(), want);
  // The centre is replaced while it has the focus: the old one loses it.
  layout.Add(Focusable(replacement), kLayoutCenter);
  EXPECT_EQ(layout.GetFocusWidget(), nullptr);
  EXPECT_FALSE(body.GetFocus());
  EXPECT_EQ(body.GetParent(), nullptr);
  layout.GetRect();
  EXPECT_EQ(layout.GetFocusWidget(), &header) << &body << " " << &replacement << " " << &bar;
}

}  // namespace container_test
