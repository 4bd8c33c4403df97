// Data manager: list changes recorded for undo and redo, one step at a time.
#include "qor_pf.h"
#include "zqv_data_mm.h"

namespace {

// After a new change nothing can be redone.
void ClearRedo(ZQV_DATA_MM* mm) {
  // The data entries go together with the actions, because a redone add, delete or change takes
  // its node from the top of the data stack. Nodes the stack owns are freed here, while nodes it
  // only refers to stay in the list.
  QorZQV_DataMM_DataStack_RemoveAll(mm->m_pRedoData);
  QorZQV_DataMM_ActionStack_RemoveAll(mm->m_pRedoAction);
}

// Runs before anything can fail, so after a failed step the caller finds null objects and a {0, 0}
// action, not values from an earlier call. Each of the three pointers may be null when the caller
// has no use for it.
void ClearOutputs(ZQV_OBJECT** oldObj, ZQV_OBJECT** newObj, ZQV_ACTION* action) {
  if (oldObj != nullptr) *oldObj = nullptr;
  if (newObj != nullptr) *newObj = nullptr;
  if (action != nullptr) *action = ZQV_ACTION{0, 0};
}

// Lets the steps below report an object without testing whether the caller asked for it.
void Set(ZQV_OBJECT** out, ZQV_OBJECT* obj) {
  if (out != nullptr) *out = obj;
}

// Undo or redo of a change: the saved copy trades objects with the node now at its place.
int SwapChange(ZQV_DATA_MM* mm, ZQV_DATA_STACK* from, ZQV_DATA_STACK* to, ZQV_OBJECT** oldObj,
               ZQV_OBJECT** newObj) {
  int32_t flag = 0;
  ZQV_DATA_NODE* copy = QorZQV_DataMM_DataStack_Pop(from, &flag);
  if (copy == nullptr) return 0;
  // The copy was never linked itself, so the node that stands for it has to be looked up in the
  // list.
  ZQV_DATA_NODE* node = QorZQV_DataMM_DataList_FindSamePositionNode(mm->m_pList, copy);
  if (node == nullptr) {
    QorZQV_DataMM_DataStack_Push(from, copy, flag);  // stays owned; freed with the manager
    return 0;
  }
  // Example: the node shows B and the undo copy holds A. After the trade the node shows A and the
  // copy carries B to the redo stack, with B reported as old and A as new. A redo runs the same
  // trade the other way.
  QorZQV_DataMM_DataList_ChangeNodeData(copy, node);
  if (!QorZQV_DataMM_DataStack_Push(to, copy, ZQV_STACK_OWNS)) {
    // The copy now holds the object that has just left the list, and nothing else refers to it, so
    // node and object are freed together.
    QorZQV_DataMM_DataList_DeleteNode(copy);
    return 0;
  }
  Set(oldObj, copy->m_pData);
  Set(newObj, node->m_pData);
  return 1;
}

}  // namespace

extern "C" {

// Returns a manager with all five containers or null, so the other functions test only the manager
// pointer and not its members.
ZQV_DATA_MM* QorZQV_DataMM_Init(void) {
  auto* mm = static_cast<ZQV_DATA_MM*>(QorPF_MemAllocRelease(sizeof(ZQV_DATA_MM)));
  if (mm == nullptr) return nullptr;
  *mm = ZQV_DATA_MM{QorZQV_DataMM_DataList_Init(),
                    QorZQV_DataMM_DataStack_Init(),
                    QorZQV_DataMM_DataStack_Init(),
                    QorZQV_DataMM_ActionStack_Init(),
                    QorZQV_DataMM_ActionStack_Init(),
                    0,
                    0};
  if (mm->m_pList == nullptr || mm->m_pUndoData == nullptr || mm->m_pRedoData == nullptr ||
      mm->m_pUndoAction == nullptr || mm->m_pRedoAction == nullptr) {
    // Some members may be null at this point. The stack closers turn null down with 0, so the
    // parts that were created are still released.
    QorZQV_DataMM_Close(mm);
    return nullptr;
  }
  return mm;
}

// Frees the whole history with the list; nodes and objects obtained from this manager must not be
// used afterwards.
int QorZQV_DataMM_Close(ZQV_DATA_MM* mm) {
  if (mm == nullptr) return 0;
  // The list goes first and the data stacks last: referring entries are then dropped
  // without touching nodes that the list already freed.
  int ok = QorZQV_DataMM_DataList_Close(mm->m_pList);
  // The &= evaluates its right side even when ok is already 0, so one failed close does not keep
  // the later parts from being released.
  ok &= QorZQV_DataMM_ActionStack_Close(mm->m_pUndoAction);
  ok &= QorZQV_DataMM_ActionStack_Close(mm->m_pRedoAction);
  ok &= QorZQV_DataMM_DataStack_Close(mm->m_pUndoData);
  ok &= QorZQV_DataMM_DataStack_Close(mm->m_pRedoData);
  QorPF_MemFreeRelease(mm);
  return ok;
}

int QorZQV_DataMM_GetTotalNodeNum(ZQV_DATA_MM* mm) { return mm != nullptr ? mm->m_nCount : 0; }

int QorZQV_DataMM_GetTotalBitSizeOfAllNodeObject(ZQV_DATA_MM* mm) {
  return mm != nullptr ? mm->m_nTotalBitSize : 0;
}

// Appends the object at the tail and records the step. On success the list owns the object; on 0
// the caller still does. No data entry is pushed, because the undo can take the node back from the
// tail.
int QorZQV_DataMM_Add(ZQV_DATA_MM* mm, ZQV_OBJECT* obj) {
  if (mm == nullptr) return 0;
  ZQV_DATA_NODE* node = QorZQV_DataMM_DataList_CreateNode();
  if (node == nullptr) return 0;
  node->m_pData = obj;
  ClearRedo(mm);
  // The action is recorded before the node is linked, so a failed push leaves list and count as
  // they were.
  if (!QorZQV_DataMM_ActionStack_Push(mm->m_pUndoAction, ZQV_ACTION_ADD, 0)) {
    QorPF_MemFreeRelease(node);  // the object stays the caller's
    return 0;
  }
  QorZQV_DataMM_DataList_AddTailNode(mm->m_pList, node);
  ++mm->m_nCount;
  return 1;
}

// Moves the node from the list to the undo stack instead of freeing it, so that an undo can bring
// back the same node and object. A node that is not in this list is refused.
int QorZQV_DataMM_Delete(ZQV_DATA_MM* mm, ZQV_DATA_NODE* node) {
  if (mm == nullptr || !QorZQV_DataMM_DataList_IsNodeValidInList(mm->m_pList, node)) return 0;
  ClearRedo(mm);
  if (!QorZQV_DataMM_ActionStack_Push(mm->m_pUndoAction, ZQV_ACTION_DELETE, 0)) return 0;
  // Both pushes come before the unlink. If this one fails, dropping the action just pushed is
  // enough to keep the two stacks in step, and the node is still in the list.
  if (!QorZQV_DataMM_DataStack_Push(mm->m_pUndoData, node, ZQV_STACK_OWNS)) {
    QorZQV_DataMM_ActionStack_Pop(nullptr, mm->m_pUndoAction);
    return 0;
  }
  --mm->m_nCount;
  QorZQV_DataMM_DataList_UnlinkNode(mm->m_pList, node);
  return 1;
}

// Keeps the node in its place and gives it another object, while a copy of the node saves the old
// one for undo. On 0 the node keeps its object and the new one stays with the caller.
int QorZQV_DataMM_Change1(ZQV_DATA_MM* mm, ZQV_DATA_NODE* node, ZQV_OBJECT* obj) {
  if (mm == nullptr || !QorZQV_DataMM_DataList_IsNodeValidInList(mm->m_pList, node)) return 0;
  ClearRedo(mm);
  ZQV_DATA_NODE* copy = QorZQV_DataMM_DataList_CreateNode();
  if (copy == nullptr) return 0;
  QorZQV_DataMM_DataList_CopyNode(copy, node);
  if (!QorZQV_DataMM_ActionStack_Push(mm->m_pUndoAction, ZQV_ACTION_CHANGE, 0)) {
    // Only the copy's own memory is released. Its object pointer is shared with the listed node,
    // so DeleteNode would free an object still in use.
    QorPF_MemFreeRelease(copy);
    return 0;
  }
  if (!QorZQV_DataMM_DataStack_Push(mm->m_pUndoData, copy, ZQV_STACK_OWNS)) {
    QorZQV_DataMM_ActionStack_Pop(nullptr, mm->m_pUndoAction);
    QorPF_MemFreeRelease(copy);
    return 0;
  }
  node->m_pData = obj;  // the old object now belongs to the saved copy
  return 1;
}

// Records a marker. A group is the steps between two markers, and as both markers are alike, the
// run reads the same in undo and in redo. The caller has to push the second one.
int QorZQV_DataMM_Group(ZQV_DATA_MM* mm) {
  if (mm == nullptr) return 0;
  ClearRedo(mm);
  return QorZQV_DataMM_ActionStack_Push(mm->m_pUndoAction, ZQV_ACTION_GROUP, 0);
}

// Only records the page number; the page table and the objects' pages are the caller's work.
int QorZQV_DataMM_InsertFrame(ZQV_DATA_MM* mm, int page) {
  if (mm == nullptr) return 0;
  ClearRedo(mm);
  return QorZQV_DataMM_ActionStack_Push(mm->m_pUndoAction, ZQV_ACTION_INSERT_PAGE, page);
}

int QorZQV_DataMM_DeleteFrame(ZQV_DATA_MM* mm, int page) {
  if (mm == nullptr) return 0;
  ClearRedo(mm);
  return QorZQV_DataMM_ActionStack_Push(mm->m_pUndoAction, ZQV_ACTION_DELETE_PAGE, page);
}

// Takes back the latest step. oldObj receives the object that left the list and newObj the one
// that came in: an undone add sets only oldObj, an undone delete only newObj, a change both, and
// group and page steps neither. Returns 0 when nothing is recorded.
int QorZQV_DataMM_Undo(ZQV_DATA_MM* mm, ZQV_OBJECT** oldObj, ZQV_OBJECT** newObj,
                       ZQV_ACTION* action) {
  ClearOutputs(oldObj, newObj, action);
  if (mm == nullptr) return 0;
  ZQV_ACTION step{};
  if (!QorZQV_DataMM_ActionStack_Pop(&step, mm->m_pUndoAction)) return 0;
  if (action != nullptr) *action = step;
  // The step is pushed directly with its type and parameter unchanged. Going through Add, Delete
  // or Group would record a new change and clear the redo stack.
  if (!QorZQV_DataMM_ActionStack_Push(mm->m_pRedoAction, step.m_eType, step.m_nParam)) return 0;
  switch (step.m_eType) {
    case ZQV_ACTION_ADD: {
      // Steps are undone in reverse order, so by now everything added later is gone and the node
      // of this add is the tail again. After adding A and then B, the first undo takes B.
      ZQV_DATA_NODE* node = QorZQV_DataMM_DataList_UnlinkTailNode(mm->m_pList);
      if (node == nullptr) return 0;
      --mm->m_nCount;
      if (!QorZQV_DataMM_DataStack_Push(mm->m_pRedoData, node, ZQV_STACK_OWNS)) {
        QorZQV_DataMM_DataList_DeleteNode(node);
        return 0;
      }
      Set(oldObj, node->m_pData);
      return 1;
    }
    case ZQV_ACTION_DELETE: {
      ZQV_DATA_NODE* node = QorZQV_DataMM_DataStack_Pop(mm->m_pUndoData, nullptr);
      if (node == nullptr) return 0;
      QorZQV_DataMM_DataList_RelinkNode(mm->m_pList, node);
      ++mm->m_nCount;
      // The node is back in the list, so the redo entry only refers to it. An owning entry would
      // free a listed node when the redo stack is cleared.
      QorZQV_DataMM_DataStack_Push(mm->m_pRedoData, node, ZQV_STACK_REFERS);
      Set(newObj, node->m_pData);
      return 1;
    }
    case ZQV_ACTION_CHANGE:
      return SwapChange(mm, mm->m_pUndoData, mm->m_pRedoData, oldObj, newObj);
    // Group and page steps have no data entry; the caller acts on the action it receives.
    default:
      return 1;
  }
}

// Mirror of undo: takes the step from the redo side and puts it back on the undo side. oldObj and
// newObj keep their meaning, so a redone add sets newObj and a redone delete sets oldObj.
int QorZQV_DataMM_Redo(ZQV_DATA_MM* mm, ZQV_OBJECT** oldObj, ZQV_OBJECT** newObj,
                       ZQV_ACTION* action) {
  ClearOutputs(oldObj, newObj, action);
  if (mm == nullptr) return 0;
  ZQV_ACTION step{};
  if (!QorZQV_DataMM_ActionStack_Pop(&step, mm->m_pRedoAction)) return 0;
  if (action != nullptr) *action = step;
  if (!QorZQV_DataMM_ActionStack_Push(mm->m_pUndoAction, step.m_eType, step.m_nParam)) return 0;
  switch (step.m_eType) {
    case ZQV_ACTION_ADD: {
      ZQV_DATA_NODE* node = QorZQV_DataMM_DataStack_Pop(mm->m_pRedoData, nullptr);
      if (node == nullptr) return 0;
      // No undo entry is pushed for the node, as undoing an add takes the tail of the list.
      QorZQV_DataMM_DataList_RelinkNode(mm->m_pList, node);
      ++mm->m_nCount;
      Set(newObj, node->m_pData);
      return 1;
    }
    case ZQV_ACTION_DELETE: {
      ZQV_DATA_NODE* node = QorZQV_DataMM_DataStack_Pop(mm->m_pRedoData, nullptr);
      if (node == nullptr) return 0;
      // The entry only referred to a listed node, so the node has to leave the list before the
      // undo stack may own it.
      if (!QorZQV_DataMM_DataList_UnlinkNode(mm->m_pList, node)) {
        QorZQV_DataMM_DataStack_Push(mm->m_pRedoData, node, ZQV_STACK_REFERS);
        return 0;
      }
      --mm->m_nCount;
      if (!QorZQV_DataMM_DataStack_Push(mm->m_pUndoData, node, ZQV_STACK_OWNS)) {
        QorZQV_DataMM_DataList_DeleteNode(node);
        return 0;
      }
      Set(oldObj, node->m_pData);
      return 1;
    }
    case ZQV_ACTION_CHANGE:
      return SwapChange(mm, mm->m_pRedoData, mm->m_pUndoData, oldObj, newObj);
    default:
      return 1;
  }
}

int QorZQV_DataMM_IsEnableUndo(ZQV_DATA_MM* mm) {
  if (mm == nullptr) return 0;
  return !QorZQV_DataMM_DataList_IsEmpty(mm->m_pList) ||
         !QorZQV_DataMM_DataStack_IsEmpty(mm->m_pUndoData) ||
         !QorZQV_DataMM_ActionStack_IsEmpty(mm->m_pUndoAction);
}

int QorZQV_DataMM_IsEnableRedo(ZQV_DATA_MM* mm) {
  if (mm == nullptr) return 0;
  return !QorZQV_DataMM_DataStack_IsEmpty(mm->m_pRedoData) ||
         !QorZQV_DataMM_ActionStack_IsEmpty(mm->m_pRedoAction);
}

int QorZQV_DataMM_IsEmpty(ZQV_DATA_MM* mm) {
  if (mm == nullptr) return 0;
  return !QorZQV_DataMM_DataList_IsEmpty(mm->m_pList) ||
         !QorZQV_DataMM_DataStack_IsEmpty(mm->m_pUndoData) ||
         !QorZQV_DataMM_ActionStack_IsEmpty(mm->m_pRedoAction);
}

}  // extern "C"
