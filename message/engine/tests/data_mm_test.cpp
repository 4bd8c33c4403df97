// Object list with undo and redo at data level. ASan checks that every node and object is
// freed once.
#include <gtest/gtest.h>

#include <string>

#include "zqv_data_mm.h"

namespace {

// The caller owns the result until it passes it to a list or manager, which frees it from then on.
// The id is a letter so that Ids can spell the list out.
ZQV_OBJECT* Make(uint8_t id) {
  ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
  o->m_cAdditionalID = id;
  return o;
}

// The list's objects as a string of their ids, head first.
std::string Ids(ZQV_DATA_MM* mm) {
  std::string s;
  for (ZQV_DATA_NODE* n = QorZQV_DataMM_DataList_GetHeadNode(mm->m_pList); n != nullptr;
       n = n->m_pNext)
    s += static_cast<char>(n->m_pData->m_cAdditionalID);
  return s;
}

// Closing in the destructor makes each test also a check of the cleanup, with whatever its list
// and its undo and redo sides hold at that moment. It uses EXPECT because an ASSERT returns from
// the function and cannot be used in a destructor.
struct Manager {
  ZQV_DATA_MM* mm = QorZQV_DataMM_Init();
  ~Manager() { EXPECT_EQ(QorZQV_DataMM_Close(mm), 1); }
};

TEST(DataMM, UndoAddThenRedo) {
  Manager m;
  ASSERT_EQ(QorZQV_DataMM_Add(m.mm, Make('A')), 1);
  ASSERT_EQ(QorZQV_DataMM_Add(m.mm, Make('B')), 1);
  ZQV_OBJECT *oldObj, *newObj;
  ZQV_ACTION act;
  // The old object is the one the step takes out of the list and the new one is what it puts in,
  // so undoing an add gives B and null. B stays allocated for the redo, which is why it can still
  // be read.
  ASSERT_EQ(QorZQV_DataMM_Undo(m.mm, &oldObj, &newObj, &act), 1);
  EXPECT_EQ(act.m_eType, ZQV_ACTION_ADD);
  ASSERT_NE(oldObj, nullptr);
  EXPECT_EQ(oldObj->m_cAdditionalID, 'B');
  EXPECT_EQ(newObj, nullptr);
  EXPECT_EQ(Ids(m.mm), "A");
  EXPECT_EQ(QorZQV_DataMM_GetTotalNodeNum(m.mm), 1);
  EXPECT_EQ(QorZQV_DataMM_IsEnableRedo(m.mm), 1);
  ASSERT_EQ(QorZQV_DataMM_Redo(m.mm, &oldObj, &newObj, &act), 1);
  EXPECT_EQ(newObj->m_cAdditionalID, 'B');
  EXPECT_EQ(Ids(m.mm), "AB");
  EXPECT_EQ(QorZQV_DataMM_IsEnableRedo(m.mm), 0);
}

TEST(DataMM, NewChangeEmptiesTheRedoSide) {
  Manager m;
  QorZQV_DataMM_Add(m.mm, Make('A'));
  QorZQV_DataMM_Add(m.mm, Make('B'));
  // The three result pointers are optional.
  ASSERT_EQ(QorZQV_DataMM_Undo(m.mm, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(QorZQV_DataMM_Add(m.mm, Make('C')), 1);  // frees B
  EXPECT_EQ(QorZQV_DataMM_IsEnableRedo(m.mm), 0);
  EXPECT_EQ(QorZQV_DataMM_Redo(m.mm, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Ids(m.mm), "AC");
}

TEST(DataMM, UndoDeletePutsTheNodeBackInPlace) {
  Manager m;
  for (char c : std::string("ABC")) QorZQV_DataMM_Add(m.mm, Make(static_cast<uint8_t>(c)));
  ZQV_DATA_NODE* b = QorZQV_DataMM_DataList_GetAtFromHead(m.mm->m_pList, 1);
  ASSERT_EQ(QorZQV_DataMM_Delete(m.mm, b), 1);
  EXPECT_EQ(Ids(m.mm), "AC");
  // b was unlinked but not freed, as the undo side keeps it, so the pointer may still be passed
  // in; the call refuses it and records nothing that the undo below would meet first.
  EXPECT_EQ(QorZQV_DataMM_Delete(m.mm, b), 0);  // no longer in the list
  ZQV_OBJECT *oldObj, *newObj;
  ASSERT_EQ(QorZQV_DataMM_Undo(m.mm, &oldObj, &newObj, nullptr), 1);
  // Undoing a delete puts an object in, so B comes back as the new object, and the redo below
  // reports it as the old one.
  EXPECT_EQ(newObj->m_cAdditionalID, 'B');
  EXPECT_EQ(Ids(m.mm), "ABC");
  EXPECT_EQ(QorZQV_DataMM_GetTotalNodeNum(m.mm), 3);
  // Redo deletes it again; undo once more brings it back.
  ASSERT_EQ(QorZQV_DataMM_Redo(m.mm, &oldObj, &newObj, nullptr), 1);
  EXPECT_EQ(oldObj->m_cAdditionalID, 'B');
  EXPECT_EQ(Ids(m.mm), "AC");
  ASSERT_EQ(QorZQV_DataMM_Undo(m.mm, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Ids(m.mm), "ABC");
}

TEST(DataMM, ClosingWithReferringRedoEntriesFreesEachNodeOnce) {
  // The redo data stack refers (flag 1) to B, which is back in the list.
  Manager m;
  for (char c : std::string("ABC")) QorZQV_DataMM_Add(m.mm, Make(static_cast<uint8_t>(c)));
  QorZQV_DataMM_Delete(m.mm, QorZQV_DataMM_DataList_GetAtFromHead(m.mm->m_pList, 1));
  ASSERT_EQ(QorZQV_DataMM_Undo(m.mm, nullptr, nullptr, nullptr), 1);
  // B is now reachable from both the list and the redo data. The manager's destructor closes in
  // this state, and freeing B through both would be a double free.
  ASSERT_EQ(QorZQV_DataMM_DataStack_IsEmpty(m.mm->m_pRedoData), 0);
}

TEST(DataMM, ChangeUndoRedoSwapsObjectsAtTheSamePlace) {
  Manager m;
  for (char c : std::string("ABC")) QorZQV_DataMM_Add(m.mm, Make(static_cast<uint8_t>(c)));
  ZQV_DATA_NODE* b = QorZQV_DataMM_DataList_GetAtFromHead(m.mm->m_pList, 1);
  // The replacement takes B's place in the order, so the ids read AbC rather than ACb.
  ASSERT_EQ(QorZQV_DataMM_Change1(m.mm, b, Make('b')), 1);
  EXPECT_EQ(Ids(m.mm), "AbC");
  ZQV_OBJECT *oldObj, *newObj;
  ASSERT_EQ(QorZQV_DataMM_Undo(m.mm, &oldObj, &newObj, nullptr), 1);
  EXPECT_EQ(oldObj->m_cAdditionalID, 'b');
  EXPECT_EQ(newObj->m_cAdditionalID, 'B');
  EXPECT_EQ(Ids(m.mm), "ABC");
  ASSERT_EQ(QorZQV_DataMM_Redo(m.mm, &oldObj, &newObj, nullptr), 1);
  EXPECT_EQ(Ids(m.mm), "AbC");
  // Undo again, then a new change drops the saved b with the redo side.
  ASSERT_EQ(QorZQV_DataMM_Undo(m.mm, nullptr, nullptr, nullptr), 1);
  // A group mark counts as a change although it carries no object, so it empties the redo side
  // too.
  ASSERT_EQ(QorZQV_DataMM_Group(m.mm), 1);
  EXPECT_EQ(QorZQV_DataMM_IsEnableRedo(m.mm), 0);
}

TEST(DataMM, PageAndGroupActionsCarryNoNode) {
  Manager m;
  QorZQV_DataMM_Group(m.mm);
  QorZQV_DataMM_DeleteFrame(m.mm, 2);
  QorZQV_DataMM_Group(m.mm);
  ZQV_ACTION act;
  // Undo returns the latest action first. The page number 2 given to DeleteFrame comes back as the
  // parameter, and group marks carry 0.
  const int32_t expected[][2] = {
      {ZQV_ACTION_GROUP, 0}, {ZQV_ACTION_DELETE_PAGE, 2}, {ZQV_ACTION_GROUP, 0}};
  for (const auto& e : expected) {
    ASSERT_EQ(QorZQV_DataMM_Undo(m.mm, nullptr, nullptr, &act), 1);
    EXPECT_EQ(act.m_eType, e[0]);
    EXPECT_EQ(act.m_nParam, e[1]);
  }
  // With nothing left to undo the call returns 0, so act must not be read as a new result.
  EXPECT_EQ(QorZQV_DataMM_Undo(m.mm, nullptr, nullptr, &act), 0);
  EXPECT_EQ(QorZQV_DataMM_IsEnableUndo(m.mm), 0);
  QorZQV_DataMM_InsertFrame(m.mm, 1);
  EXPECT_EQ(QorZQV_DataMM_IsEnableUndo(m.mm), 1);
}

TEST(DataList, PositionsAndSamePositionLookup) {
  // This list has no manager around it, so the test builds the nodes itself and closes the list at
  // the end.
  ZQV_DATA_LIST* list = QorZQV_DataMM_DataList_Init();
  ZQV_DATA_NODE* n[3];
  for (int i = 0; i < 3; ++i) {
    n[i] = QorZQV_DataMM_DataList_CreateNode();
    n[i]->m_pData = Make(static_cast<uint8_t>('a' + i));
    QorZQV_DataMM_DataList_AddTailNode(list, n[i]);
  }
  EXPECT_EQ(QorZQV_DataMM_DataList_GetAtFromTail(list, 0), n[2]);
  EXPECT_EQ(QorZQV_DataMM_DataList_GetAtFromTail(list, 2), n[0]);
  // Positions count from 0, so 3 is one past the end of three nodes; it and a negative position
  // give null.
  EXPECT_EQ(QorZQV_DataMM_DataList_GetAtFromHead(list, 3), nullptr);
  EXPECT_EQ(QorZQV_DataMM_DataList_GetAtFromHead(list, -1), nullptr);
  // A copy of the node, links included, taken while it is in the list. The lookup has to match it
  // by its position, since the copy's own address is not in the list.
  ZQV_DATA_NODE saved = *n[1];
  EXPECT_EQ(QorZQV_DataMM_DataList_FindSamePositionNode(list, &saved), n[1]);
  ASSERT_EQ(QorZQV_DataMM_DataList_UnlinkNode(list, n[1]), 1);
  EXPECT_EQ(QorZQV_DataMM_DataList_IsNodeInList(list, n[1]), 0);
  EXPECT_EQ(QorZQV_DataMM_DataList_FindSamePositionNode(list, &saved), nullptr);
  // No position is passed, so the place has to come from the links the unlinked node still holds.
  // Changing those links in between would break this.
  ASSERT_EQ(QorZQV_DataMM_DataList_RelinkNode(list, n[1]), 1);
  EXPECT_EQ(QorZQV_DataMM_DataList_IsNodeValidInList(list, n[1]), 1);
  // The three objects differ in their id alone, so the point suits each of them equally, and the
  // node nearest the tail is the one returned.
  EXPECT_EQ(QorZQV_DataMM_DataList_FindNodeByXY(list, 1, 1), n[2]);
  EXPECT_EQ(QorZQV_DataMM_DataList_FindNodeByXY(list, -1, 1), nullptr);
  // n[0] must not be used after this; the other two nodes are left for Close.
  EXPECT_EQ(QorZQV_DataMM_DataList_RemoveHeadNode(list), 1);
  EXPECT_EQ(QorZQV_DataMM_DataList_GetHeadNode(list), n[1]);
  EXPECT_EQ(QorZQV_DataMM_DataList_Close(list), 1);
}

}  // namespace
