// Selection by point and by position, the images handed to the application, and the undoable
// change and deletion of the selected object.
#include <gtest/gtest.h>

#include <vector>

#include "zqv_context.h"
#include "zqv_drawing.h"
#include "zqv_message.h"
#include "zqv_select.h"
#include "message_fakes.h"

namespace {

using namespace zqvtest;

// Holds the selection record for one test. It is value-initialised so the first select call starts
// from null pointers, and the destructor releases it even when an ASSERT ends the test early. The
// tests declare it after Message, so it is destroyed first, while the context still exists.
struct Selected {
  ZQV_SELECT_OBJECT s{};
  ~Selected() { QorZQV_FreeSelectObject(&s); }
};

// The current type must be set before the encode call. An ASSERT in here returns from this helper
// only: the failure is recorded, but the calling test goes on.
void AddStamp(Message& m, ZQV_RECT r, int style, int size) {
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_STAMP), 1);
  ASSERT_EQ(QorZQV_EncodeNewStamp(m.ctx, App(), &r, style, size, 0, 0, 0), 1)
      << m.ctx->m_nErrorCode;
}

TEST(Selection, PickByPointAndByPosition) {
  Message m;
  // ZQV_RECT is filled as left, right, top, bottom. The two stamps share the square from 50 to 80,
  // so (60,60) lies in both and (30,30) only in the first.
  AddStamp(m, ZQV_RECT{20, 80, 20, 80}, 0, 1);
  AddStamp(m, ZQV_RECT{50, 110, 50, 110}, 0, 1);
  // The newest object, hence position 0. The point (170,170) used below is not one of its points
  // but lies inside its extent.
  m.Stroke({{150, 150}, {170, 160}, {190, 200}});
  const std::vector<ZQV_OBJECT*> all = m.Objects();
  Selected sel;

  // Position counts back from the newest object, while Objects() lists the oldest first. Type 0
  // accepts a hit on more than one kind.
  struct Case {
    int x, y, type, found, position;
  } const cases[] = {
      {60, 60, 0, 1, 1},  // overlap: the later stamp
      {60, 60, ZQV_OBJECT_STAMP, 1, 1},
      {30, 30, 0, 1, 2},
      {60, 60, ZQV_OBJECT_TEXT, 0, 0},
      {170, 170, 0, 1, 0},               // the stroke, any kind
      {170, 170, ZQV_OBJECT_PEN, 0, 0},  // never by its own kind
      {230, 10, 0, 0, 0},
  };
  // The record is reused without a reset, so a miss that follows a hit also proves that the old
  // node is cleared.
  for (const Case& c : cases) {
    const int got = QorZQV_SelectObject(m.ctx, App(), c.x, c.y, &sel.s, c.type);
    EXPECT_EQ(got, c.found) << c.x << "," << c.y << " type " << c.type;
    if (c.found) {
      EXPECT_EQ(sel.s.m_nSelectObjectID, c.position);
      // With three objects, position 1 is all[3 - 1 - 1], the second stamp.
      EXPECT_EQ(sel.s.m_pSelectObjectData, all[all.size() - 1 - c.position]);
      // The drawing without the object is handed over at the drawing's size.
      ASSERT_NE(sel.s.m_pExcludedDrawing, nullptr);
      EXPECT_EQ(sel.s.m_nExcludedDrawingWidth, 240);
      EXPECT_EQ(sel.s.m_nExcludedDrawingBPP, 24);
    } else {
      EXPECT_EQ(sel.s.m_pSelectObjectNode, nullptr);
    }
  }

  // The stamp drawn last does not show in the drawing without it.
  const ZQV_RECT b = all[1]->m_TRect;
  // One pixel inside the right and bottom edges. For a rectangle stored as 50 to 110 this is
  // (109,109), beyond the first stamp's edge at 80, so the two drawings must differ there.
  const int cx = b.nRight - 1, cy = b.nBottom - 1;
  ASSERT_EQ(QorZQV_SelectObject(m.ctx, App(), cx, cy, &sel.s, 0), 1);
  EXPECT_EQ(sel.s.m_nSelectObjectID, 1);
  // Rows are 240 pixels of three bytes without padding: (109,109) starts at (109 * 240 + 109) * 3
  // = 78807.
  const uint8_t* at = sel.s.m_pExcludedDrawing + (cy * 240 + cx) * 3;
  const std::vector<uint8_t> without(at, at + 3);  // the renderer may hand out its screen buffer
  int owned = 0;
  uint8_t* whole =
      qorZQV_Draw_PrepareScreenBufferImage(&m.ctx->m_TPageData.m_TDrawing, nullptr, &owned, 0);
  ASSERT_NE(whole, nullptr);
  const uint8_t* screen = whole + (cy * 240 + cx) * 3;
  EXPECT_NE(without, std::vector<uint8_t>(screen, screen + 3));
  // The buffer is ours to free only when the call set owned. The screen pointer leads into it, so
  // the comparison has to come first.
  if (owned) QorPF_MemFreeRelease(whole);

  // An object on another page is found by position only.
  ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
  // The same point that hit a stamp before the frame was added now misses. Positions still run
  // over the three old objects: 2 is the oldest and 3 is one past the end.
  EXPECT_EQ(QorZQV_SelectObject(m.ctx, App(), 60, 60, &sel.s, 0), 0);
  ASSERT_EQ(QorZQV_SelectObjectID(m.ctx, App(), 2, &sel.s), 1);
  EXPECT_EQ(sel.s.m_pSelectObjectData, all[0]);
  EXPECT_EQ(QorZQV_SelectObjectID(m.ctx, App(), 3, &sel.s), 0);
  EXPECT_EQ(sel.s.m_pSelectObjectNode, nullptr);
  EXPECT_EQ(QorZQV_UnSelectObject(m.ctx, &sel.s), 0);
}

TEST(Selection, UserStampMovedKeepsItsPixelsResizedGetsAFreshCopy) {
  Message m;
  // The fake's picture shows its id in the first byte: 49 for id 9, 43 for id 3. The id is static
  // and outlives this Message, so it is set back to 0 at the end.
  Services::pictureId = 9;
  AddStamp(m, ZQV_RECT{10, 130, 10, 130}, 1, 2);
  Selected sel;
  ASSERT_EQ(QorZQV_SelectObjectID(m.ctx, App(), 0, &sel.s), 1);
  ASSERT_EQ(QorZQV_PreparepSelectObjectDrawingMemory(m.ctx, App(), &sel.s), 1);
  ASSERT_NE(sel.s.m_pUserStamp, nullptr);
  EXPECT_EQ(sel.s.m_pUserStamp[0], 49);
  EXPECT_EQ(sel.s.m_nSelectObjectBPP, 24);

  // Switching the served picture before the move makes a reload visible: the first byte would turn
  // from 49 to 43.
  Services::pictureId = 3;
  const ZQV_RECT moved{30, 150, 30, 150};
  ASSERT_EQ(QorZQV_ChangeSelectStamp(m.ctx, App(), &sel.s, &moved, 1, 2, 0, 0), 1)
      << m.ctx->m_nErrorCode;
  // A change puts a new object in the list, so the pointer is read again after each one.
  ZQV_OBJECT* now = m.Objects()[0];
  EXPECT_EQ(sel.s.m_pSelectObjectData, now);
  EXPECT_EQ(now->m_TRect.nLeft, 30);
  ASSERT_NE(now->m_TImage.m_pImage, nullptr);
  EXPECT_EQ(now->m_TImage.m_pImage[0], 49);  // not reloaded
  EXPECT_EQ(sel.s.m_pUserStamp[0], 49);

  // Only the size argument differs from the previous call, 3 instead of 2, and that is enough to
  // load the picture anew.
  ASSERT_EQ(QorZQV_ChangeSelectStamp(m.ctx, App(), &sel.s, &moved, 1, 3, 0, 0), 1)
      << m.ctx->m_nErrorCode;
  now = m.Objects()[0];
  ASSERT_NE(now->m_TImage.m_pImage, nullptr);
  EXPECT_EQ(now->m_TImage.m_pImage[0], 43);
  EXPECT_EQ(sel.s.m_pUserStamp[0], 43);
  Services::pictureId = 0;
}

TEST(Selection, ChangeAndDeleteUndoInPlace) {
  Message m;
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_DIAGRAM), 1);
  const ZQV_RECT r1{10, 60, 10, 60}, r2{100, 150, 100, 150}, r3{160, 200, 20, 70};
  ASSERT_EQ(QorZQV_EncodeNewDiagram(m.ctx, App(), &r1, 1, 0, 0), 1);
  ASSERT_EQ(QorZQV_EncodeNewDiagram(m.ctx, App(), &r2, 2, 0, 0), 1);
  ASSERT_EQ(QorZQV_EncodeNewDiagram(m.ctx, App(), &r3, 3, 0, 0), 1);
  const std::vector<ZQV_OBJECT*> before = m.Objects();
  Selected sel;
  ASSERT_EQ(QorZQV_SelectObject(m.ctx, App(), 120, 120, &sel.s, ZQV_OBJECT_DIAGRAM), 1);
  EXPECT_EQ(sel.s.m_nSelectObjectID, 1);

  const ZQV_RECT moved{110, 170, 120, 180};
  // The three additions come before this reset, so the flag checked below can only stem from the
  // change.
  QorZQV_SetMsgModified(m.ctx, 0);
  ASSERT_EQ(QorZQV_ChangeSelectDiagram(m.ctx, App(), &sel.s, &moved, 4, 0, 1), 1)
      << m.ctx->m_nErrorCode;
  EXPECT_EQ(QorZQV_IsMsgModified(m.ctx), 1);
  std::vector<ZQV_OBJECT*> now = m.Objects();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[1]->m_cStyle, 4);
  EXPECT_EQ(now[1]->m_TRect.nBottom, 180);
  EXPECT_EQ(sel.s.m_pSelectObjectData, now[1]);
  // The update spans the old and the new place: left 100 comes from r2, bottom 180 from the moved
  // rectangle.
  EXPECT_EQ(Services::lastUpdate.nLeft, 100);
  EXPECT_EQ(Services::lastUpdate.nBottom, 180);

  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  // This compares addresses: undo brings back the original object itself, not an equal copy.
  EXPECT_EQ(m.Objects(), before);
  EXPECT_EQ(m.Objects()[1]->m_cStyle, 2);
  // The old selection no longer names a live object.
  EXPECT_EQ(QorZQV_IsValidSelectObject(m.ctx, &sel.s), 0);
  // Cleared so that the 31 below must come from the refused call.
  m.ctx->m_nErrorCode = 0;
  EXPECT_EQ(QorZQV_ChangeSelectDiagram(m.ctx, App(), &sel.s, &moved, 4, 0, 0), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 31u);
  EXPECT_EQ(m.Objects(), before);

  ASSERT_EQ(QorZQV_SelectObjectID(m.ctx, App(), 1, &sel.s), 1);
  ASSERT_EQ(QorZQV_DeleteSelectObject(m.ctx, App(), &sel.s, 0), 1) << m.ctx->m_nErrorCode;
  // Position 1 of three is the middle object, so the undo below must restore it between its
  // neighbours and not at the end.
  EXPECT_EQ(m.Objects(), (std::vector<ZQV_OBJECT*>{before[0], before[2]}));
  EXPECT_EQ(sel.s.m_pSelectObjectData, nullptr);
  m.ctx->m_nErrorCode = 0;
  EXPECT_EQ(QorZQV_DeleteSelectObject(m.ctx, App(), &sel.s, 0), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 31u);
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(m.Objects(), before);
}

TEST(Selection, TextChangeLimits) {
  Message m;
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_TEXT), 1);
  // The arrays are one longer than the accepted lengths, 128 and 32, so the refused lengths 129
  // and 33 still stay inside them.
  const uint16_t text[129] = {'a', 'b'};
  const uint16_t font[33] = {'s'};
  const ZQV_RECT r{30, 50, 40, 50};
  ASSERT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &r, 1, text, 2, font, 1, 0, 0), 1);
  Selected sel;
  ASSERT_EQ(QorZQV_SelectObjectID(m.ctx, App(), 0, &sel.s), 1);
  ZQV_OBJECT* old = m.Objects()[0];
  // The accepted case comes last because a successful change replaces the object that the refused
  // cases compare with.
  struct Case {
    int textLength, fontLength, ok;
  } const cases[] = {{129, 1, 0}, {1, 33, 0}, {-1, 1, 0}, {128, 32, 1}};
  for (const Case& c : cases) {
    // Preset to something other than 33, so a refusal has to write its own code.
    m.ctx->m_nErrorCode = 7;
    const int got = QorZQV_ChangeSelectText(m.ctx, App(), &sel.s, &r, 1, text, c.textLength, font,
                                            c.fontLength, 0, 0);
    EXPECT_EQ(got, c.ok) << c.textLength << " " << c.fontLength;
    if (!c.ok) {
      EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 33u);
      EXPECT_EQ(m.Objects()[0], old);
    }
  }
  EXPECT_EQ(m.Objects()[0]->m_TText.m_nTextLength, 128);
}

// A text whose picture does not fit the new rectangle cannot be drawn: the change is taken back
// whole, the old object stays in its node, and nothing keeps the refused object.
TEST(Selection, ChangeThatCannotBeDrawnLeavesTheOldObject) {
  Message m;
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_TEXT), 1);
  const uint16_t text[] = {'a', 'b', 0};
  const ZQV_RECT r1{20, 40, 20, 30}, r2{100, 120, 100, 110};
  ASSERT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &r1, 1, text, 2, nullptr, 0, 0, 0), 1);
  ASSERT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &r2, 1, text, 2, nullptr, 0, 0, 0), 1);
  const std::vector<ZQV_OBJECT*> before = m.Objects();
  Selected sel;
  // Position 1 of two is the older text, before[0].
  ASSERT_EQ(QorZQV_SelectObjectID(m.ctx, App(), 1, &sel.s), 1);
  m.ctx->m_nErrorCode = 0;
  const ZQV_RECT wide{40, 140, 40, 60};
  EXPECT_EQ(QorZQV_ChangeSelectText(m.ctx, App(), &sel.s, &wide, 1, text, 2, nullptr, 0, 0, 1), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 34u);
  EXPECT_EQ(m.Objects(), before);
  EXPECT_EQ(sel.s.m_pSelectObjectData, before[0]);
  EXPECT_EQ(QorZQV_IsValidSelectObject(m.ctx, &sel.s), 1);
  EXPECT_EQ(QorZQV_IsEnableRedo(m.ctx), 0);
  // The history holds only the two additions.
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1);
  EXPECT_EQ(m.Objects(), std::vector<ZQV_OBJECT*>{before[0]});
  ASSERT_EQ(QorZQV_Redo(m.ctx, App()), 1);
  EXPECT_EQ(m.Objects(), before);
}

}  // namespace
