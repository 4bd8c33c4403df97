// Doubly linked object list. A node taken out keeps its links so that it can be put back
// exactly where it was (undo and redo are strictly last-in first-out).
#include "qor_pf.h"
#include "zqv_data_mm.h"

namespace {
// Keeps objects in a chain of nodes whose outer links are null, with the list holding both ends.
// Adding, unlinking and relinking change links only, while the delete and remove functions also
// free the node and its object. An unlinked node therefore belongs to the caller until it is
// relinked or deleted. One counter, shared by all lists, rises when a node is unlinked or deleted
// and when its object is swapped, reset or replaced.
uint64_t g_listLeaves = 0;
}  // namespace

// The count covers the whole process, so a change does not tell which list was touched. One
// removal can add two: QorZQV_DataMM_DataList_RemoveNode counts once for the unlink and once for
// the delete.
uint64_t qorZQV_DataListLeaves() { return g_listLeaves; }
void qorZQV_NoteDataListLeave() { ++g_listLeaves; }

extern "C" {

ZQV_DATA_LIST* QorZQV_DataMM_DataList_Init(void) {
  auto* list = static_cast<ZQV_DATA_LIST*>(QorPF_MemAllocRelease(sizeof(ZQV_DATA_LIST)));
  if (list != nullptr) *list = ZQV_DATA_LIST{nullptr, nullptr};
  return list;
}

// Frees only the nodes still linked. Nodes taken out earlier are not reached and must be deleted
// separately.
int QorZQV_DataMM_DataList_Close(ZQV_DATA_LIST* list) {
  if (list == nullptr) return 0;
  QorZQV_DataMM_DataList_RemoveAllNode(list);
  QorPF_MemFreeRelease(list);
  return 1;
}

ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetHeadNode(ZQV_DATA_LIST* list) {
  return list ? list->m_pHead : nullptr;
}
ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetTailNode(ZQV_DATA_LIST* list) {
  return list ? list->m_pTail : nullptr;
}

ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetNextNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  return list != nullptr && node != nullptr ? node->m_pNext : nullptr;
}

ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetPrevNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  return list != nullptr && node != nullptr ? node->m_pPrev : nullptr;
}

ZQV_OBJECT* QorZQV_DataMM_DataList_GetNodeData(ZQV_DATA_NODE* node) {
  return node ? node->m_pData : nullptr;
}

// The index starts at 0. In a list of three, 2 gives the tail and 3 gives null, as the walk runs
// off the end.
ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetAtFromHead(ZQV_DATA_LIST* list, int index) {
  if (list == nullptr || index < 0) return nullptr;
  ZQV_DATA_NODE* node = list->m_pHead;
  for (int i = 0; node != nullptr && i < index; ++i) node = node->m_pNext;
  return node;
}

ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetAtFromTail(ZQV_DATA_LIST* list, int index) {
  if (list == nullptr || index < 0) return nullptr;
  ZQV_DATA_NODE* node = list->m_pTail;
  for (int i = 0; node != nullptr && i < index; ++i) node = node->m_pPrev;
  return node;
}

int QorZQV_DataMM_DataList_IsEmpty(ZQV_DATA_LIST* list) {
  return list == nullptr || list->m_pHead == nullptr;
}

// Overwrites both links of the node, so it must not be in a list at that moment. In an empty list
// the node becomes the tail as well.
int QorZQV_DataMM_DataList_AddHeadNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  if (list == nullptr || node == nullptr) return 0;
  node->m_pPrev = nullptr;
  node->m_pNext = list->m_pHead;
  if (list->m_pHead != nullptr)
    list->m_pHead->m_pPrev = node;
  else
    list->m_pTail = node;
  list->m_pHead = node;
  return 1;
}

int QorZQV_DataMM_DataList_AddTailNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  if (list == nullptr || node == nullptr) return 0;
  node->m_pNext = nullptr;
  node->m_pPrev = list->m_pTail;
  if (list->m_pTail != nullptr)
    list->m_pTail->m_pNext = node;
  else
    list->m_pHead = node;
  list->m_pTail = node;
  return 1;
}

// pos is taken to be in this list and is not checked. Putting X before B in A, B sets X between
// them, then A's next link and last B's previous link, which had to be read before it is
// overwritten.
int QorZQV_DataMM_DataList_AddNodeBefore(ZQV_DATA_LIST* list, ZQV_DATA_NODE* pos,
                                         ZQV_DATA_NODE* node) {
  if (list == nullptr || pos == nullptr || node == nullptr) return 0;
  node->m_pPrev = pos->m_pPrev;
  node->m_pNext = pos;
  if (pos->m_pPrev != nullptr)
    pos->m_pPrev->m_pNext = node;
  else
    list->m_pHead = node;
  pos->m_pPrev = node;
  return 1;
}

// Mirror of the insertion before a node: when pos is the tail, the new node becomes the tail.
int QorZQV_DataMM_DataList_AddNodeAfter(ZQV_DATA_LIST* list, ZQV_DATA_NODE* pos,
                                        ZQV_DATA_NODE* node) {
  if (list == nullptr || pos == nullptr || node == nullptr) return 0;
  node->m_pNext = pos->m_pNext;
  node->m_pPrev = pos;
  if (pos->m_pNext != nullptr)
    pos->m_pNext->m_pPrev = node;
  else
    list->m_pTail = node;
  pos->m_pNext = node;
  return 1;
}

// Looks only at the direct neighbours, so the cost does not grow with the list. After X is
// unlinked from A, X, B, A's next link is B, so X fails. A node with neighbours on both sides is
// never compared with the list itself, so an inner node of another list passes too;
// QorZQV_DataMM_DataList_IsNodeInList settles membership.
int QorZQV_DataMM_DataList_IsNodeValidInList(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  if (list == nullptr || node == nullptr) return 0;
  const bool prevOk =
      node->m_pPrev != nullptr ? node->m_pPrev->m_pNext == node : list->m_pHead == node;
  const bool nextOk =
      node->m_pNext != nullptr ? node->m_pNext->m_pPrev == node : list->m_pTail == node;
  return prevOk && nextOk;
}

// Walks the list and compares addresses without reading through node, so even a pointer to a freed
// node may be passed.
int QorZQV_DataMM_DataList_IsNodeInList(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  if (list == nullptr || node == nullptr) return 0;
  for (ZQV_DATA_NODE* n = list->m_pTail; n != nullptr; n = n->m_pPrev)
    if (n == node) return 1;
  return 0;
}

int QorZQV_DataMM_DataList_UnlinkNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  // Joining the neighbours of a node that is not where its links say would break the list.
  if (!QorZQV_DataMM_DataList_IsNodeValidInList(list, node)) return 0;
  // Counted after the check, so a refused unlink leaves the counter alone.
  qorZQV_NoteDataListLeave();
  if (node->m_pPrev != nullptr)
    node->m_pPrev->m_pNext = node->m_pNext;
  else
    list->m_pHead = node->m_pNext;
  if (node->m_pNext != nullptr)
    node->m_pNext->m_pPrev = node->m_pPrev;
  else
    list->m_pTail = node->m_pPrev;
  return 1;
}

// On an empty list the head is null, the unlink refuses it and the result is null.
ZQV_DATA_NODE* QorZQV_DataMM_DataList_UnlinkHeadNode(ZQV_DATA_LIST* list) {
  ZQV_DATA_NODE* node = QorZQV_DataMM_DataList_GetHeadNode(list);
  return QorZQV_DataMM_DataList_UnlinkNode(list, node) ? node : nullptr;
}

ZQV_DATA_NODE* QorZQV_DataMM_DataList_UnlinkTailNode(ZQV_DATA_LIST* list) {
  ZQV_DATA_NODE* node = QorZQV_DataMM_DataList_GetTailNode(list);
  return QorZQV_DataMM_DataList_UnlinkNode(list, node) ? node : nullptr;
}

// Trusts the saved links without a check, so nodes must return in the reverse order of their
// removal. From A, X, B take out X, then B: B goes back first and becomes the tail behind A, then
// X goes between them. With X first, the list's tail would still be A.
int QorZQV_DataMM_DataList_RelinkNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  if (list == nullptr || node == nullptr) return 0;
  if (node->m_pPrev != nullptr)
    node->m_pPrev->m_pNext = node;
  else
    list->m_pHead = node;
  if (node->m_pNext != nullptr)
    node->m_pNext->m_pPrev = node;
  else
    list->m_pTail = node;
  return 1;
}

// Finds the node that now stands where saved stood, by asking both old neighbours. If Y replaced X
// in A, X, B, then A's next and B's previous link both give Y. If X was only taken out, they give
// B and A, which differ, so the result is null. The old neighbours must still be allocated.
ZQV_DATA_NODE* QorZQV_DataMM_DataList_FindSamePositionNode(ZQV_DATA_LIST* list,
                                                           ZQV_DATA_NODE* saved) {
  if (list == nullptr || saved == nullptr) return nullptr;
  ZQV_DATA_NODE* a = saved->m_pPrev != nullptr ? saved->m_pPrev->m_pNext : list->m_pHead;
  ZQV_DATA_NODE* b = saved->m_pNext != nullptr ? saved->m_pNext->m_pPrev : list->m_pTail;
  return a == b ? a : nullptr;
}

// The nodes keep their places and only the objects trade, so a node pointer kept elsewhere now
// leads to the other object.
int QorZQV_DataMM_DataList_ChangeNodeData(ZQV_DATA_NODE* a, ZQV_DATA_NODE* b) {
  if (a == nullptr || b == nullptr) return 0;
  qorZQV_NoteDataListLeave();
  ZQV_OBJECT* t = a->m_pData;
  a->m_pData = b->m_pData;
  b->m_pData = t;
  return 1;
}

ZQV_DATA_NODE* QorZQV_DataMM_DataList_CreateNode(void) {
  auto* node = static_cast<ZQV_DATA_NODE*>(QorPF_MemAllocRelease(sizeof(ZQV_DATA_NODE)));
  if (node != nullptr) *node = ZQV_DATA_NODE{nullptr, nullptr, nullptr};
  return node;
}

// Copies the links and the object pointer, not the object. Both nodes then refer to one object,
// and only one of them may free it.
int QorZQV_DataMM_DataList_CopyNode(ZQV_DATA_NODE* dst, const ZQV_DATA_NODE* src) {
  if (dst == nullptr || src == nullptr) return 0;
  *dst = *src;
  return 1;
}

int QorZQV_DataMM_DataList_DeleteNodeData(ZQV_OBJECT* obj) { return QorZQV_ObjectData_Free(obj); }

// Unlike QorZQV_DataMM_DataList_DeleteNodeData, this also clears the node's pointer, so the node
// can stay in its list without an object.
int QorZQV_DataMM_DataList_ResetNodeData(ZQV_DATA_NODE* node) {
  if (node == nullptr) return 0;
  qorZQV_NoteDataListLeave();
  QorZQV_ObjectData_Free(node->m_pData);
  node->m_pData = nullptr;
  return 1;
}

// The node takes over obj and frees the object it held. Setting the same object again skips the
// free, which would otherwise leave the node with a dead pointer. Null is refused; use the reset
// to empty a node.
int QorZQV_DataMM_DataList_SetNodeData(ZQV_DATA_NODE* node, ZQV_OBJECT* obj) {
  if (node == nullptr || obj == nullptr) return 0;
  if (node->m_pData != obj) qorZQV_NoteDataListLeave();
  if (node->m_pData != obj) QorZQV_ObjectData_Free(node->m_pData);
  node->m_pData = obj;
  return 1;
}

// Does not touch the neighbours, so the node must be unlinked first, unless the whole chain goes
// as in QorZQV_DataMM_DataList_RemoveAllNode.
int QorZQV_DataMM_DataList_DeleteNode(ZQV_DATA_NODE* node) {
  if (node == nullptr) return 0;
  qorZQV_NoteDataListLeave();
  QorZQV_ObjectData_Free(node->m_pData);
  QorPF_MemFreeRelease(node);
  return 1;
}

// The node is freed even when the result is 0, which only says that it was not unlinked, so the
// caller must not use it afterwards in either case.
int QorZQV_DataMM_DataList_RemoveNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node) {
  if (node == nullptr) return 0;
  const int unlinked = QorZQV_DataMM_DataList_UnlinkNode(list, node);
  QorZQV_DataMM_DataList_DeleteNode(node);
  return unlinked;
}

int QorZQV_DataMM_DataList_RemoveHeadNode(ZQV_DATA_LIST* list) {
  return QorZQV_DataMM_DataList_RemoveNode(list, QorZQV_DataMM_DataList_GetHeadNode(list));
}

int QorZQV_DataMM_DataList_RemoveTailNode(ZQV_DATA_LIST* list) {
  return QorZQV_DataMM_DataList_RemoveNode(list, QorZQV_DataMM_DataList_GetTailNode(list));
}

int QorZQV_DataMM_DataList_RemoveAllNode(ZQV_DATA_LIST* list) {
  if (list == nullptr) return 0;
  ZQV_DATA_NODE* node = list->m_pHead;
  while (node != nullptr) {
    // Read before the delete, because the node's memory is gone after it.
    ZQV_DATA_NODE* next = node->m_pNext;
    QorZQV_DataMM_DataList_DeleteNode(node);
    node = next;
  }
  // The nodes were freed without unlinking, so both ends still hold old addresses until this line.
  list->m_pHead = list->m_pTail = nullptr;
  return 1;
}

// The comparisons accept any node that has an object, so both lookups give the last such node.
int QorZQV_DataMM_DataList_CompareNodeDataByValue(ZQV_DATA_LIST*, ZQV_OBJECT* a, ZQV_OBJECT* b) {
  return a != nullptr && b != nullptr;
}

int QorZQV_DataMM_DataList_CompareNodeDataByXY(ZQV_DATA_LIST*, ZQV_OBJECT* obj, int, int) {
  return obj != nullptr;
}

// A null obj matches no node, so the walk ends with null.
ZQV_DATA_NODE* QorZQV_DataMM_DataList_FindNodeByData(ZQV_DATA_LIST* list, ZQV_OBJECT* obj) {
  if (list == nullptr) return nullptr;
  for (ZQV_DATA_NODE* n = list->m_pTail; n != nullptr; n = n->m_pPrev)
    if (QorZQV_DataMM_DataList_CompareNodeDataByValue(list, n->m_pData, obj)) return n;
  return nullptr;
}

// A negative coordinate gives null before the list is walked.
ZQV_DATA_NODE* QorZQV_DataMM_DataList_FindNodeByXY(ZQV_DATA_LIST* list, int x, int y) {
  if (list == nullptr || x < 0 || y < 0) return nullptr;
  for (ZQV_DATA_NODE* n = list->m_pTail; n != nullptr; n = n->m_pPrev)
    if (QorZQV_DataMM_DataList_CompareNodeDataByXY(list, n->m_pData, x, y)) return n;
  return nullptr;
}

}  // extern "C"
