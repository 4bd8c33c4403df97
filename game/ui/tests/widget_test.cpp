// The widget base: posted events, alignment, touch mapping, routing of an
// inactive widget, dirty propagation while painting, clipping, lazy layout and
// the layer raising of the display-program information.
#include <gtest/gtest.h>

#include "CBarWidgets.h"
#include "CContainerWidget.h"
#include "UiTestScene.h"
#include "event_test_app.h"

namespace widget_test {

using namespace uitest;

// Records what reaches each handler; optionally marks itself dirty while painting.
class Probe : public CUIWidget {
 public:
  struct Seen {
    char kind;  // I input, K key, M mouse, X misc, N notification
    uint32_t id, p1, p2;
    bool operator==(const Seen& o) const {
      return kind == o.kind && id == o.id && p1 == o.p1 && p2 == o.p2;
    }
  };
  int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) override { return Note('I', id, p1, p2); }
  int OnKeyEvent(uint32_t id, uint32_t p1, uint32_t p2) override { return Note('K', id, p1, p2); }
  int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) override { return Note('M', id, p1, p2); }
  int OnMiscEvent(uint32_t id, uint32_t p1, uint32_t p2) override { return Note('X', id, p1, p2); }
  int OnNotification(int n, uintptr_t a, uintptr_t b) override {
    return Note('N', static_cast<uint32_t>(n), static_cast<uint32_t>(a), 0);
  }
  void Paint() override {
    ++paints;
    if (dirtyWhilePainting) SetDirty();
    CDrawUtil::Fill(0, 0, m_rect.width, m_rect.height, 0xFFFF0000u, ICGraphics2d::Rectangles);
  }
  void Layout() override {
    ++layouts;
    m_contentWidth = 10;
    m_contentHeight = 20;
  }
  int Note(char kind, uint32_t id, uint32_t p1, uint32_t p2) {
    seen.push_back({kind, id, p1, p2});
    return 1;
  }
  std::vector<Seen> seen;
  int paints = 0, layouts = 0;
  bool dirtyWhilePainting = false;
};

// A display program that only keeps its layer.
class LayerProgram : public ICGraphics2d::IDisplayProgram {
 public:
  int Initialize(const CreationInfo&) override { return 1; }
  void SetLayer(int l) override { layer = l; }
  int GetLayer() override { return layer; }
  ICGraphics::Abstraction GetAbstraction() override { return ICGraphics::Hardware; }
  int layer = 0;
};

using WidgetBase = UiScene;

TEST_F(WidgetBase, RootPostsActivateBackAndChangedWithTheWidgetAtFullWidth) {
  CUIWidget root;
  CUIWidget child;
  child.SetParent(&root);
  const uintptr_t w = child.AsArg();
  child.HandleNotification(CWidget::Activate, 7, w);
  child.HandleNotification(CWidget::Back, 12, w);
  child.HandleNotification(CWidget::Changed, 0, w);
  const std::vector<Posted> want = {{0x07B18A47u, 7, w}, {0x21204844u, 12, w}, {0x3ED25C89u, 0, w}};
  EXPECT_EQ(Posts(), want);
  // The pointer survives the trip in full: on a 64-bit build its stack address has bits above 32.
  if (sizeof(uintptr_t) > 4) {
    EXPECT_NE(static_cast<uint64_t>(w) >> 32, 0u);
  }
}

TEST_F(WidgetBase, AlignedPositions) {
  struct Row {
    int alignment, start, end, size, horizontal, vertical;
  } rows[] = {
      {0x11, 0, 100, 20, 0, 0},   {0x2, 0, 100, 20, 40, 0},  {0x4, 0, 100, 20, 80, 0},
      {0x6, 0, 100, 20, 40, 0},   {0x20, 0, 100, 20, 0, 40}, {0x40, 10, 110, 20, 10, 90},
      {0x22, 0, 101, 20, 40, 40},  // halves truncate through the 16.16 product
      {0x2, 0, 10, 20, -5, 0},     // an item wider than the span
  };
  CUIWidget w;
  for (const Row& r : rows) {
    w.SetAlignment(r.alignment);
    EXPECT_EQ(w.GetHorizontalAlignedPosition(r.start, r.end, r.size), r.horizontal)
        << std::hex << r.alignment;
    EXPECT_EQ(w.GetVerticalAlignedPosition(r.start, r.end, r.size), r.vertical)
        << std::hex << r.alignment;
  }
}

TEST_F(WidgetBase, TouchBecomesPointerWithRepackedPosition) {
  Probe p;
  // Probe's own OnMouseEvent sees what CUIWidget::OnTouchEvent hands on.
  EXPECT_EQ(p.HandleEvent(kEventTouchDown, 9, 0x0000C005u), 1);
  EXPECT_EQ(p.HandleEvent(kEventTouchMove, 0, 0x3FFFu | 0x3FFFu << 14), 1);
  EXPECT_EQ(p.HandleEvent(kEventTouchUp, 0, 0), 1);
  EXPECT_EQ(p.HandleEvent(kEventTouch4, 0, 0), 0);
  const std::vector<Probe::Seen> want = {{'M', kEventPointerDown, 0, 0x00030005u},
                                         {'M', kEventPointerDrag, 0, 0x3FFF3FFFu},
                                         {'M', kEventPointerUp, 0, 0}};
  EXPECT_EQ(p.seen, want);
}

TEST_F(WidgetBase, InactiveWidgetKeepsInputButDropsMiscEventsAndNotifications) {
  Probe p;
  p.SetActive(0);
  EXPECT_EQ(p.HandleEvent(kUiSelect, 1, 2), 1);
  EXPECT_EQ(p.HandleEvent(kEventKeyDown, 11, 0), 1);
  EXPECT_EQ(p.HandleEvent(kEventPointerDown, 0, Pt(1, 1)), 1);
  EXPECT_EQ(p.HandleEvent(kEventTouchDown, 0, 0), 1);
  EXPECT_EQ(p.HandleEvent(0x12345678u, 0, 0), 0);  // misc
  for (int n = 3; n <= 6; ++n) EXPECT_EQ(p.HandleNotification(n, 1, 2), 0);
  ASSERT_EQ(p.seen.size(), 4u);
  EXPECT_EQ(p.seen[0].kind, 'I');
  EXPECT_EQ(p.seen[1].kind, 'K');
  EXPECT_EQ(p.seen[2].kind, 'M');
  EXPECT_EQ(p.seen[3].kind, 'M');
  // Paint and size events are consumed whatever the flags.
  EXPECT_EQ(p.HandleEvent(kEventPaint, 0, 0), 1);
  EXPECT_EQ(p.HandleEvent(kEventScreenSizeChanged, 0, 0), 1);
  p.SetActive(1);
  EXPECT_EQ(p.HandleEvent(0x12345678u, 3, 4), 1);
  EXPECT_EQ(p.HandleNotification(5, 1, 2), 1);
}

TEST_F(WidgetBase, SetDirtyWhilePaintingStaysInsideTheWidget) {
  CContainerWidget root;
  Probe child;
  root.SetRect(0, 0, 100, 100);
  root.AddChild(&child, 0);
  child.SetRect(10, 10, 20, 20);
  child.dirtyWhilePainting = true;
  EXPECT_EQ(root.HandleRender(), 1);
  EXPECT_EQ(child.paints, 1);
  EXPECT_FALSE(root.GetDirty());
  EXPECT_FALSE(child.GetDirty());
  // Outside painting the request climbs the chain.
  child.SetDirty();
  EXPECT_TRUE(root.GetDirty());
  EXPECT_EQ(At(Screen(), 15, 15), 0xFFFF0000u);
}

TEST_F(WidgetBase, ChildOutsideItsParentGetsAnEmptyClipAndDrawsNothing) {
  CContainerWidget root;
  Probe right, below;
  root.SetRect(20, 20, 100, 50);
  root.AddChild(&right, 0);
  root.AddChild(&below, 1);
  right.SetRect(150, 0, 30, 30);
  below.SetRect(0, 60, 30, 30);
  root.SetTransparent(1);
  CRectangle r;
  right.GetClipRect(r);
  EXPECT_EQ(r.width, 0);
  below.GetClipRect(r);
  EXPECT_EQ(r.height, 0);
  root.HandleRender();
  EXPECT_EQ(Count(Screen(), 0xFFFF0000u), 0);
  // The same child moved half inside is cut at the parent's edge.
  right.SetRect(80, 0, 30, 30);
  right.GetClipRect(r);
  EXPECT_EQ(BoxOf(r), (Box{100, 20, 20, 30}));
  right.GetLocalDrawRect(r);
  EXPECT_EQ(BoxOf(r), (Box{0, 0, 20, 30}));
  Frame();
  root.HandleRender();
  EXPECT_EQ(Where(Screen(), 0xFFFF0000u), (Box{100, 20, 20, 30}));
}

TEST_F(WidgetBase, LayoutRunsOnceWhenPendingAndFocusNeedsFocusable) {
  Probe p;
  EXPECT_EQ(p.GetContentHeight(), 20);
  EXPECT_EQ(p.GetContentWidth(), 10);
  EXPECT_EQ(p.layouts, 1);
  p.SetRect(0, 0, 5, 5);
  p.GetRect();
  p.GetRect();
  EXPECT_EQ(p.layouts, 2);
  p.SetFocusable(1);
  p.SetFocus(1);
  EXPECT_TRUE(p.GetFocus());
  p.m_attributeBits = 0;  // no longer focusable: the bit stays, the answer is 0
  EXPECT_FALSE(p.GetFocus());
}

TEST_F(WidgetBase, EachDrawRaisesTheProgramLayerWhenEnabled) {
  LayerProgram program;
  CWidgetG2dDisplayProgramInfo* info = CWidgetG2dDisplayProgramInfo::GetInstance();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info, CWidgetG2dDisplayProgramInfo::GetInstance());
  info->m_program = &program;
  CProgressWidget bar;
  bar.SetRect(0, 0, 100, 10);
  bar.HandleRender();
  EXPECT_EQ(program.layer, 0);  // not enabled
  info->m_enabled = 1;
  bar.SetDirty();
  bar.HandleRender();
  EXPECT_EQ(program.layer, 4);  // background, frame, shade, fill
  bar.SetTransparent(1);
  bar.HandleRender();
  EXPECT_EQ(program.layer, 7);
  info->m_program = nullptr;
}

// Widgets listen for the screen-size event themselves: a container forgets its
// scroll and asks for layout, and a destroyed widget hears nothing more.
TEST(WidgetListener, ScreenSizeChangeReachesLiveWidgetsOnly) {
  ScopedEventTestApp scope;
  auto deliver = [] {
    CMessage* m = CMessage::Create(nullptr, kEventScreenSizeChanged, 0, 0, 0);
    ASSERT_NE(m, nullptr);
    m->Run();
  };
  CContainerWidget* column = new CContainerWidget();
  ASSERT_NE(column->m_listener.m_handle, 0u);
  column->SetRect(0, 0, 100, 100);
  column->GetRect();
  column->m_scrollY = 30;
  deliver();
  EXPECT_EQ(column->m_scrollY, 0);
  EXPECT_TRUE(column->m_stateFlags & CWidget::kStateLayoutPending);
  delete column;
  deliver();
}

}  // namespace widget_test
