// Undo and redo stacks: data stacks of nodes with an ownership flag, action stacks of steps.
#include "qor_pf.h"
#include "zqv_data_mm.h"

extern "C" {

// Implements two singly linked stacks, one for nodes and one for action records, with the newest
// entry on top. Each push allocates an entry and each pop frees it, while the node inside is
// passed on untouched. Clearing is built on popping: the data stack frees the nodes it owns and
// skips those that belong to the list, and the action stack simply drops its records. A null stack
// is treated as empty and refuses pushes.
ZQV_DATA_STACK* QorZQV_DataMM_DataStack_Init(void) {
  auto* s = static_cast<ZQV_DATA_STACK*>(QorPF_MemAllocRelease(sizeof(ZQV_DATA_STACK)));
  if (s != nullptr) s->m_pTop = nullptr;
  return s;
}

// Entries are cleared before the stack itself is freed, as they can be reached only through it.
int QorZQV_DataMM_DataStack_Close(ZQV_DATA_STACK* stack) {
  if (stack == nullptr) return 0;
  QorZQV_DataMM_DataStack_RemoveAll(stack);
  QorPF_MemFreeRelease(stack);
  return 1;
}

int QorZQV_DataMM_DataStack_IsEmpty(ZQV_DATA_STACK* stack) {
  return stack == nullptr || stack->m_pTop == nullptr;
}

// The node is not copied. With ZQV_STACK_OWNS the stack becomes responsible for it, but only when
// 1 is returned.
int QorZQV_DataMM_DataStack_Push(ZQV_DATA_STACK* stack, ZQV_DATA_NODE* node, int32_t flag) {
  if (stack == nullptr || node == nullptr) return 0;
  auto* e = static_cast<ZQV_DATA_STACK_ENTRY*>(QorPF_MemAllocRelease(sizeof(ZQV_DATA_STACK_ENTRY)));
  if (e == nullptr) return 0;
  *e = ZQV_DATA_STACK_ENTRY{stack->m_pTop, node, flag};
  stack->m_pTop = e;
  return 1;
}

// After this the stack no longer knows the node, so a caller that popped an owning entry must
// store or free it. An empty stack gives flag 0, the same value as ZQV_STACK_OWNS, so test the
// node for null first.
ZQV_DATA_NODE* QorZQV_DataMM_DataStack_Pop(ZQV_DATA_STACK* stack, int32_t* flag) {
  if (flag != nullptr) *flag = 0;
  if (stack == nullptr || stack->m_pTop == nullptr) return nullptr;
  ZQV_DATA_STACK_ENTRY* e = stack->m_pTop;
  stack->m_pTop = e->m_pNext;
  ZQV_DATA_NODE* node = e->m_pNode;
  // Flag, node and next pointer are all read before the entry is freed.
  if (flag != nullptr) *flag = e->m_nFlag;
  QorPF_MemFreeRelease(e);
  return node;
}

ZQV_DATA_NODE* QorZQV_DataMM_DataStack_Top(ZQV_DATA_STACK* stack) {
  return stack != nullptr && stack->m_pTop != nullptr ? stack->m_pTop->m_pNode : nullptr;
}

int QorZQV_DataMM_DataStack_RemoveAll(ZQV_DATA_STACK* stack) {
  if (stack == nullptr) return 0;
  while (stack->m_pTop != nullptr) {
    int32_t flag = 0;
    ZQV_DATA_NODE* node = QorZQV_DataMM_DataStack_Pop(stack, &flag);
    // A referring entry's node belongs to the list.
    if (flag == ZQV_STACK_OWNS) QorZQV_DataMM_DataList_DeleteNode(node);
  }
  return 1;
}

ZQV_ACTION_STACK* QorZQV_DataMM_ActionStack_Init(void) {
  auto* s = static_cast<ZQV_ACTION_STACK*>(QorPF_MemAllocRelease(sizeof(ZQV_ACTION_STACK)));
  if (s != nullptr) s->m_pTop = nullptr;
  return s;
}

int QorZQV_DataMM_ActionStack_Close(ZQV_ACTION_STACK* stack) {
  if (stack == nullptr) return 0;
  QorZQV_DataMM_ActionStack_RemoveAll(stack);
  QorPF_MemFreeRelease(stack);
  return 1;
}

int QorZQV_DataMM_ActionStack_IsEmpty(ZQV_ACTION_STACK* stack) {
  return stack == nullptr || stack->m_pTop == nullptr;
}

int QorZQV_DataMM_ActionStack_Push(ZQV_ACTION_STACK* stack, int32_t type, int32_t param) {
  if (stack == nullptr) return 0;
  auto* e =
      static_cast<ZQV_ACTION_STACK_ENTRY*>(QorPF_MemAllocRelease(sizeof(ZQV_ACTION_STACK_ENTRY)));
  if (e == nullptr) return 0;
  *e = ZQV_ACTION_STACK_ENTRY{stack->m_pTop, ZQV_ACTION{type, param}};
  stack->m_pTop = e;
  return 1;
}

// Writes {0, 0} when there is nothing to read, so the action is defined even on failure.
int QorZQV_DataMM_ActionStack_Top(ZQV_ACTION* action, ZQV_ACTION_STACK* stack) {
  if (action != nullptr) *action = ZQV_ACTION{0, 0};
  if (stack == nullptr || stack->m_pTop == nullptr) return 0;
  if (action != nullptr) *action = stack->m_pTop->m_TAction;
  return 1;
}

// Leaves the copying and the empty test to Top. A null action is allowed and just drops the entry,
// which is how a failed push is rolled back and how the stack is cleared.
int QorZQV_DataMM_ActionStack_Pop(ZQV_ACTION* action, ZQV_ACTION_STACK* stack) {
  if (!QorZQV_DataMM_ActionStack_Top(action, stack)) return 0;
  ZQV_ACTION_STACK_ENTRY* e = stack->m_pTop;
  stack->m_pTop = e->m_pNext;
  QorPF_MemFreeRelease(e);
  return 1;
}

int QorZQV_DataMM_ActionStack_RemoveAll(ZQV_ACTION_STACK* stack) {
  if (stack == nullptr) return 0;
  // Pop does all the work and returns 0 once the stack is empty, which ends the loop.
  while (QorZQV_DataMM_ActionStack_Pop(nullptr, stack)) {
  }
  return 1;
}

}  // extern "C"
