// Pages and the engine's undo and redo, through a message edited with the C++ fakes of the
// Java-side services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zqv_context.h"
#include "zqv_data_mm.h"
#include "zqv_message.h"
#include "message_fakes.h"

namespace {

using namespace zqvtest;

// The pages follow the order of the object list, so comparing the result checks both where objects
// lie and how they are ordered.
std::vector<int> PagesOf(const Message& m) {
  std::vector<int> v;
  for (const ZQV_OBJECT* o : m.Objects()) v.push_back(o->m_cPage);
  return v;
}

// One short stroke on the current page.
void Dab(Message& m, int at) { m.Stroke({{at, at}, {at + 20, at + 5}, {at + 30, at + 25}}); }

TEST(Pages, AddMoveAndLimits) {
  Message m;
  // A new message has the single page 0. Having no neighbour is reported as 0 by the yes-or-no
  // calls and as -1 by those that return a page, because 0 is itself a page.
  EXPECT_EQ(QorZQV_GetLastFrame(m.ctx), 0);
  EXPECT_EQ(QorZQV_IsNextFrame(m.ctx, App()), 0);
  EXPECT_EQ(QorZQV_IsPrevFrame(m.ctx), 0);
  EXPECT_EQ(QorZQV_GetValidPrevFrame(m.ctx), -1);
  EXPECT_EQ(QorZQV_SetPrevFrame(m.ctx, App(), 0), 0);

  ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
  ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
  // Pages 0, 1 and 2 are the limit, so the third addition is refused and the counters below still
  // say 2.
  EXPECT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 0);
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_cLastPage, 2);
  // Adding a page also makes it the current one, which is why no call to move there comes first.
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 2);
  EXPECT_EQ(QorZQV_GetLastFrame(m.ctx), 2);
  EXPECT_EQ(QorZQV_IsMsgModified(m.ctx), 1);

  // The last page cannot be left forwards; the page stays.
  EXPECT_EQ(QorZQV_SetNextFrame(m.ctx, App(), 0), 0);
  EXPECT_EQ(QorZQV_SelectNextFrame(m.ctx, App(), 0), 0);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 2);
  EXPECT_EQ(QorZQV_GetValidNextFrame(m.ctx), -1);
  // Page 0 holds nothing yet, so it is skipped as a valid previous page.
  EXPECT_EQ(QorZQV_GetValidPrevFrame(m.ctx), 1);
  // Stepping back goes one page at a time and does not skip page 0, unlike the search for a valid
  // previous page above.
  ASSERT_EQ(QorZQV_SetPrevFrame(m.ctx, App(), 0), 1);
  ASSERT_EQ(QorZQV_SetPrevFrame(m.ctx, App(), 0), 1);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 0);
  EXPECT_EQ(QorZQV_GetValidPrevFrame(m.ctx), -1);
  EXPECT_EQ(QorZQV_GetValidNextFrame(m.ctx), 1);
  EXPECT_EQ(QorZQV_IsNextFrame(m.ctx, App()), 1);
  ASSERT_EQ(QorZQV_SetNextFrame(m.ctx, App(), 0), 1);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);

  // The accepted pages run from 0 to the last one, here 2, so the first number past either end is
  // refused.
  EXPECT_EQ(QorZQV_SetCurrentFrame(m.ctx, 3), 0);
  EXPECT_EQ(QorZQV_SetCurrentFrame(m.ctx, -1), 0);
  EXPECT_EQ(QorZQV_SetCurrentFrame(m.ctx, 0), 1);
  // Without a context the answer is -1, which cannot be mistaken for page 0.
  EXPECT_EQ(QorZQV_GetCurrentFrame(nullptr), -1);
  EXPECT_EQ(QorZQV_AddFrame(nullptr, App(), 0), 0);
  EXPECT_EQ(QorZQV_DeleteFrame(m.ctx, App(), 3, 0), 0);
  EXPECT_EQ(QorZQV_RemoveFrame(m.ctx, App(), 3), 0);
}

TEST(Pages, InsertAndDeleteMoveTheObjectsAbove) {
  Message m;
  Dab(m, 10);
  ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
  Dab(m, 20);
  ASSERT_EQ(PagesOf(m), (std::vector<int>{0, 1}));
  // The new page takes index 1 and becomes the current one. The stroke that lay on page 1 moves up
  // to page 2, and the one on page 0 stays.
  ASSERT_EQ(QorZQV_InsertFrame(m.ctx, App(), 1, 0), 1);
  EXPECT_EQ(PagesOf(m), (std::vector<int>{0, 2}));
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_cLastPage, 2);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
  EXPECT_EQ(QorZQV_InsertFrame(m.ctx, App(), 0, 0), 0);  // already three pages
  // Deleting the empty page 1 is the exact reverse: the object on page 2 comes down to 1, and the
  // last page drops from 2 to 1.
  ASSERT_EQ(QorZQV_DeleteFrame(m.ctx, App(), 1, 0), 1);
  EXPECT_EQ(PagesOf(m), (std::vector<int>{0, 1}));
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_cLastPage, 1);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
}

TEST(Pages, RemovalIsOneUndoableGroup) {
  Message m;
  Dab(m, 10);
  ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
  Dab(m, 20);
  Dab(m, 60);
  ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
  Dab(m, 30);
  // The pointers are kept, not just the count, so that later checks can tell the same objects from
  // equal new ones.
  const std::vector<ZQV_OBJECT*> before = m.Objects();
  ASSERT_EQ(PagesOf(m), (std::vector<int>{0, 1, 1, 2}));

  ASSERT_EQ(QorZQV_RemoveFrame(m.ctx, App(), 1), 1);
  // The two strokes of page 1 leave the list and the stroke of page 2 moves down to page 1. It is
  // still the same object, as the next check shows.
  EXPECT_EQ(PagesOf(m), (std::vector<int>{0, 1}));
  EXPECT_EQ(m.Objects().back(), before.back());
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_cLastPage, 1);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
  EXPECT_EQ(QorZQV_DataMM_GetTotalNodeNum(m.ctx->m_TPageData.m_pDataMM), 2);

  // One undo restores every page with its objects, in their old order, and shows the page once,
  // whole, at the end.
  QorZQV_SetMsgModified(m.ctx, 0);
  // The fakes count updates in a static member, which still holds those of the steps before, so it
  // is reset ahead of each measured call.
  Services::updates = 0;
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(Services::updates, 1);
  EXPECT_EQ(Services::lastUpdate.nLeft, 0);
  EXPECT_EQ(Services::lastUpdate.nRight, 240);
  EXPECT_EQ(Services::lastUpdate.nBottom, 240);
  // Removing the page took two objects out and renumbered a third. A single undo reverses all of
  // it and brings back the very same pointers, so the history must keep removed objects alive.
  EXPECT_EQ(m.Objects(), before);
  EXPECT_EQ(PagesOf(m), (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_cLastPage, 2);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
  EXPECT_EQ(QorZQV_IsMsgModified(m.ctx), 1);

  // One redo removes it again, shown once too.
  Services::updates = 0;
  ASSERT_EQ(QorZQV_Redo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(Services::updates, 1);
  EXPECT_EQ(PagesOf(m), (std::vector<int>{0, 1}));
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_cLastPage, 1);
  // Nothing is left to redo after one call, which shows that the whole removal was a single group.
  EXPECT_EQ(QorZQV_IsEnableRedo(m.ctx), 0);
}

TEST(Undo, AddUndoRedoAndANewChangeEmptiesTheRedoSide) {
  Message m;
  Dab(m, 10);
  Dab(m, 50);
  const std::vector<ZQV_OBJECT*> ab = m.Objects();
  ASSERT_EQ(ab.size(), 2u);
  EXPECT_EQ(QorZQV_IsEnableRedo(m.ctx), 0);

  QorZQV_SetMsgModified(m.ctx, 0);
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  // Undo takes the latest stroke first, leaving A alone.
  EXPECT_EQ(m.Objects(), std::vector<ZQV_OBJECT*>{ab[0]});
  EXPECT_EQ(QorZQV_IsEnableRedo(m.ctx), 1);
  EXPECT_EQ(QorZQV_IsMsgModified(m.ctx), 1);
  // B is erased from the drawing: its end point shows the key colour again.
  EXPECT_TRUE(m.IsKey(80, 75));

  ASSERT_EQ(QorZQV_Redo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(m.Objects(), ab);
  EXPECT_FALSE(m.IsKey(80, 75));

  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1);
  // Drawing after an undo drops the undone stroke B for good: redo is disabled and then fails with
  // code 35.
  Dab(m, 100);
  EXPECT_EQ(QorZQV_IsEnableRedo(m.ctx), 0);
  // Reset so that the code read after the next call is known to come from that call.
  m.ctx->m_nErrorCode = 0;
  EXPECT_EQ(QorZQV_Redo(m.ctx, App()), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 35u);

  // Two undos take back the stroke at 100 and then A. After them the list is empty, and a further
  // undo fails with the same code as a redo without history.
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1);
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1);
  EXPECT_TRUE(m.Objects().empty());
  EXPECT_EQ(QorZQV_IsEnableUndo(m.ctx), 0);
  EXPECT_EQ(QorZQV_Undo(m.ctx, App()), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 35u);
}

TEST(Undo, AChangeShownOnAnotherPageMarksTheMessageModified) {
  Message m;
  Dab(m, 10);
  ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
  Dab(m, 50);
  const std::vector<ZQV_OBJECT*> ab = m.Objects();
  // The history now holds stroke A, the added page and stroke B, in that order, while page 0 is
  // shown.
  ASSERT_EQ(QorZQV_SetPrevFrame(m.ctx, App(), 0), 1);

  // B lives on page 1: undoing it shows page 1 instead of erasing on page 0.
  QorZQV_SetMsgModified(m.ctx, 0);
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(m.Objects(), std::vector<ZQV_OBJECT*>{ab[0]});
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
  EXPECT_EQ(QorZQV_IsMsgModified(m.ctx), 1);

  // Back to page 0 and a cleared flag, so redo has to change the page and set the flag by itself
  // just as undo did.
  ASSERT_EQ(QorZQV_SetCurrentFrame(m.ctx, 0), 1);
  QorZQV_SetMsgModified(m.ctx, 0);
  ASSERT_EQ(QorZQV_Redo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(m.Objects(), ab);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
  EXPECT_EQ(QorZQV_IsMsgModified(m.ctx), 1);

  // Undoing the page addition takes the empty page 1 away again.
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1);
  ASSERT_EQ(QorZQV_Undo(m.ctx, App()), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_cLastPage, 0);
  EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 0);
}

TEST(Undo, LoadedObjectsHaveNoHistoryAndUndoNeedsCoding) {
  std::string path;
  Message saved;
  Dab(saved, 10);
  path = saved.dir.file("m.jpg");
  const CodingFileInfo info = Info(path);
  ASSERT_EQ(QorZQV_TotalSaveEncoding(saved.ctx, App(), &info), 1) << saved.ctx->m_nErrorCode;

  Message loaded;
  const ZQV_RECT r{0, 240, 0, 240};
  ASSERT_EQ(QorZQV_TotalLoadEncodingFile(loaded.ctx, App(), &info, &r), 1)
      << loaded.ctx->m_nErrorCode;
  ASSERT_EQ(loaded.Objects().size(), 1u);
  // Undo is reported as enabled because an object is present, yet the call fails with code 35
  // since loading recorded no step. The enabled state is thus no promise that an undo will
  // succeed.
  EXPECT_EQ(QorZQV_IsEnableUndo(loaded.ctx), 1);
  loaded.ctx->m_nErrorCode = 0;
  EXPECT_EQ(QorZQV_Undo(loaded.ctx, App()), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(loaded.ctx), 35u);
  EXPECT_EQ(loaded.Objects().size(), 1u);

  // A context that was opened but has no coding started fails with code 5, which sets it apart
  // from the 35 of an empty history. A null context just returns 0.
  ZQV_CONTEXT* idle = QorZQV_Open(nullptr);
  EXPECT_EQ(QorZQV_Undo(idle, App()), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(idle), 5u);
  EXPECT_EQ(QorZQV_Redo(idle, App()), 0);
  QorZQV_Close(idle, App());
  EXPECT_EQ(QorZQV_Undo(nullptr, App()), 0);
}

}  // namespace
