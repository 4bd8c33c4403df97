// Data manager: the object list in drawing order with its undo and redo stacks.
#pragma once

#include <cstdint>

#include "zqv_object.h"

extern "C" {

// Holds the types and functions that keep a message's objects in a doubly linked list together
// with the history of its changes. The manager owns the list and two pairs of stacks: one pair for
// undo, one for redo. An action entry tells what kind of step was made, and a data entry keeps the
// node that the step needs to be reversed. Undo and redo move both kinds of entry from one side to
// the other, while a new change empties the redo side. Nodes pass between list and stacks by
// pointer, so the ownership flag decides who frees them.
struct ZQV_DATA_NODE {
  ZQV_DATA_NODE* m_pPrev;
  ZQV_DATA_NODE* m_pNext;
  ZQV_OBJECT* m_pData;  // owned while the node is in the list
};

// Holds only the two ends; the order lives in the links of the nodes. Drawing walks from the head,
// so objects nearer the tail are drawn later.
struct ZQV_DATA_LIST {
  ZQV_DATA_NODE* m_pHead;
  ZQV_DATA_NODE* m_pTail;
};

// Ownership flag of a data stack entry.
enum : int32_t {
  ZQV_STACK_OWNS = 0,    // the entry owns the node and its object
  ZQV_STACK_REFERS = 1,  // the node is in the list and only referred to
};

// Wraps a node rather than using the node's own links, so a node can be referred to from a stack
// while it is still linked in the list.
struct ZQV_DATA_STACK_ENTRY {
  ZQV_DATA_STACK_ENTRY* m_pNext;
  ZQV_DATA_NODE* m_pNode;
  // ZQV_STACK_OWNS or ZQV_STACK_REFERS; it decides whether clearing the stack frees the node.
  int32_t m_nFlag;
};
struct ZQV_DATA_STACK {
  ZQV_DATA_STACK_ENTRY* m_pTop;
};

// Type 0 is not used for a step: it is what the outputs hold when no step was taken.
enum : int32_t {
  ZQV_ACTION_ADD = 1,
  ZQV_ACTION_DELETE = 3,
  ZQV_ACTION_CHANGE = 4,
  ZQV_ACTION_INSERT_PAGE = 6,
  ZQV_ACTION_DELETE_PAGE = 7,
  // Stands both before and after the steps that are undone or redone as one.
  ZQV_ACTION_GROUP = 8,
};

// One recorded step, without its objects.
struct ZQV_ACTION {
  int32_t m_eType;
  // The page number for the two page steps, 0 for the other types.
  int32_t m_nParam;
};
struct ZQV_ACTION_STACK_ENTRY {
  ZQV_ACTION_STACK_ENTRY* m_pNext;
  ZQV_ACTION m_TAction;
};
struct ZQV_ACTION_STACK {
  ZQV_ACTION_STACK_ENTRY* m_pTop;
};

// Owns the five containers. List, stacks and count have to change together, so changes meant to be
// undoable go through the manager functions and not straight to the list.
struct ZQV_DATA_MM {
  ZQV_DATA_LIST* m_pList;
  // One entry for each delete or change that can be undone. Adds, groups and page steps have none,
  // so this stack may be shorter than the action stack.
  ZQV_DATA_STACK* m_pUndoData;
  // Holds owned nodes from undone adds and changes, and references to listed nodes from undone
  // deletes.
  ZQV_DATA_STACK* m_pRedoData;
  ZQV_ACTION_STACK* m_pUndoAction;
  ZQV_ACTION_STACK* m_pRedoAction;
  // Number of nodes in the list, kept by add, delete, undo and redo so that it need not be
  // counted.
  int32_t m_nCount;
  int32_t m_nTotalBitSize;
};

// List
ZQV_DATA_LIST* QorZQV_DataMM_DataList_Init(void);
int QorZQV_DataMM_DataList_Close(ZQV_DATA_LIST* list);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetHeadNode(ZQV_DATA_LIST* list);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetTailNode(ZQV_DATA_LIST* list);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetNextNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetPrevNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
ZQV_OBJECT* QorZQV_DataMM_DataList_GetNodeData(ZQV_DATA_NODE* node);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetAtFromHead(ZQV_DATA_LIST* list, int index);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_GetAtFromTail(ZQV_DATA_LIST* list, int index);
int QorZQV_DataMM_DataList_IsEmpty(ZQV_DATA_LIST* list);
int QorZQV_DataMM_DataList_AddHeadNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
int QorZQV_DataMM_DataList_AddTailNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
int QorZQV_DataMM_DataList_AddNodeBefore(ZQV_DATA_LIST* list, ZQV_DATA_NODE* pos,
                                         ZQV_DATA_NODE* node);
int QorZQV_DataMM_DataList_AddNodeAfter(ZQV_DATA_LIST* list, ZQV_DATA_NODE* pos,
                                        ZQV_DATA_NODE* node);
// Takes the node out without freeing it; the manager then hands it to a stack.
int QorZQV_DataMM_DataList_UnlinkNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_UnlinkHeadNode(ZQV_DATA_LIST* list);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_UnlinkTailNode(ZQV_DATA_LIST* list);
// Used for an undone delete and a redone add. Steps are replayed strictly in reverse or forward
// order, so the list around the node is then as it was when the node left.
int QorZQV_DataMM_DataList_RelinkNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
// Guards delete and change against a node pointer that is not in this list.
int QorZQV_DataMM_DataList_IsNodeValidInList(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
int QorZQV_DataMM_DataList_IsNodeInList(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_FindSamePositionNode(ZQV_DATA_LIST* list,
                                                           ZQV_DATA_NODE* saved);
// Trades the objects of two nodes and leaves their places alone; undo and redo of a change rest on
// it.
int QorZQV_DataMM_DataList_ChangeNodeData(ZQV_DATA_NODE* a, ZQV_DATA_NODE* b);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_CreateNode(void);
int QorZQV_DataMM_DataList_CopyNode(ZQV_DATA_NODE* dst, const ZQV_DATA_NODE* src);
int QorZQV_DataMM_DataList_DeleteNodeData(ZQV_OBJECT* obj);
int QorZQV_DataMM_DataList_ResetNodeData(ZQV_DATA_NODE* node);
int QorZQV_DataMM_DataList_SetNodeData(ZQV_DATA_NODE* node, ZQV_OBJECT* obj);
int QorZQV_DataMM_DataList_DeleteNode(ZQV_DATA_NODE* node);
int QorZQV_DataMM_DataList_RemoveNode(ZQV_DATA_LIST* list, ZQV_DATA_NODE* node);
int QorZQV_DataMM_DataList_RemoveHeadNode(ZQV_DATA_LIST* list);
int QorZQV_DataMM_DataList_RemoveTailNode(ZQV_DATA_LIST* list);
int QorZQV_DataMM_DataList_RemoveAllNode(ZQV_DATA_LIST* list);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_FindNodeByData(ZQV_DATA_LIST* list, ZQV_OBJECT* obj);
ZQV_DATA_NODE* QorZQV_DataMM_DataList_FindNodeByXY(ZQV_DATA_LIST* list, int x, int y);
int QorZQV_DataMM_DataList_CompareNodeDataByValue(ZQV_DATA_LIST* list, ZQV_OBJECT* a,
                                                  ZQV_OBJECT* b);
int QorZQV_DataMM_DataList_CompareNodeDataByXY(ZQV_DATA_LIST* list, ZQV_OBJECT* obj, int x, int y);

// Stacks
ZQV_DATA_STACK* QorZQV_DataMM_DataStack_Init(void);
int QorZQV_DataMM_DataStack_Close(ZQV_DATA_STACK* stack);
int QorZQV_DataMM_DataStack_IsEmpty(ZQV_DATA_STACK* stack);
// On 0 nothing was stored and the node stays with the caller, whatever the flag says.
int QorZQV_DataMM_DataStack_Push(ZQV_DATA_STACK* stack, ZQV_DATA_NODE* node, int32_t flag);
// Hands the node to the caller. The flag tells whether ownership comes with it; flag may be null.
ZQV_DATA_NODE* QorZQV_DataMM_DataStack_Pop(ZQV_DATA_STACK* stack, int32_t* flag);
ZQV_DATA_NODE* QorZQV_DataMM_DataStack_Top(ZQV_DATA_STACK* stack);
int QorZQV_DataMM_DataStack_RemoveAll(ZQV_DATA_STACK* stack);

ZQV_ACTION_STACK* QorZQV_DataMM_ActionStack_Init(void);
int QorZQV_DataMM_ActionStack_Close(ZQV_ACTION_STACK* stack);
int QorZQV_DataMM_ActionStack_IsEmpty(ZQV_ACTION_STACK* stack);
int QorZQV_DataMM_ActionStack_Push(ZQV_ACTION_STACK* stack, int32_t type, int32_t param);
// Takes the action first and the stack second, the other way round from push.
int QorZQV_DataMM_ActionStack_Pop(ZQV_ACTION* action, ZQV_ACTION_STACK* stack);
int QorZQV_DataMM_ActionStack_Top(ZQV_ACTION* action, ZQV_ACTION_STACK* stack);
int QorZQV_DataMM_ActionStack_RemoveAll(ZQV_ACTION_STACK* stack);

// Data manager
ZQV_DATA_MM* QorZQV_DataMM_Init(void);
int QorZQV_DataMM_Close(ZQV_DATA_MM* mm);
int QorZQV_DataMM_GetTotalNodeNum(ZQV_DATA_MM* mm);
int QorZQV_DataMM_GetTotalBitSizeOfAllNodeObject(ZQV_DATA_MM* mm);
// The list takes over the object only when this returns 1.
int QorZQV_DataMM_Add(ZQV_DATA_MM* mm, ZQV_OBJECT* obj);
int QorZQV_DataMM_Delete(ZQV_DATA_MM* mm, ZQV_DATA_NODE* node);
int QorZQV_DataMM_Change1(ZQV_DATA_MM* mm, ZQV_DATA_NODE* node, ZQV_OBJECT* obj);
int QorZQV_DataMM_Group(ZQV_DATA_MM* mm);
int QorZQV_DataMM_InsertFrame(ZQV_DATA_MM* mm, int page);
int QorZQV_DataMM_DeleteFrame(ZQV_DATA_MM* mm, int page);
// oldObj, newObj and action may each be null; those given are reset even when the call fails.
int QorZQV_DataMM_Undo(ZQV_DATA_MM* mm, ZQV_OBJECT** oldObj, ZQV_OBJECT** newObj,
                       ZQV_ACTION* action);
int QorZQV_DataMM_Redo(ZQV_DATA_MM* mm, ZQV_OBJECT** oldObj, ZQV_OBJECT** newObj,
                       ZQV_ACTION* action);
int QorZQV_DataMM_IsEnableUndo(ZQV_DATA_MM* mm);
int QorZQV_DataMM_IsEnableRedo(ZQV_DATA_MM* mm);
int QorZQV_DataMM_IsEmpty(ZQV_DATA_MM* mm);

}  // extern "C"

// Count of the times a node or an object may have left an object list: a node unlinked, deleted
// or given another object, an object freed. Whoever keeps addresses of list members (the Java
// side's selection references) checks them again only after it moved.
uint64_t qorZQV_DataListLeaves();
// To be called wherever a node or an object leaves a list as described above. A missed call would
// let holders of kept addresses go on without checking them again.
void qorZQV_NoteDataListLeave();
