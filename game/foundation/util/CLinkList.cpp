/*
 * An intrusive doubly linked list: the links, the data pointer and the owning list live in the
 * node itself, so nothing is allocated or freed here. A node is in one list at a time, and
 * inserting a linked node moves it. The inserts all pass through PrepareLink, and Remove keeps the
 * ends and the count right.
 */
#include "CLinkList.h"

void CLinkListNode::RemoveFromList() {
  if (m_pList != nullptr) m_pList->Remove(this);
}

// The checks come before any change, so a refusal leaves the node where it was. Null data makes
// the node its own payload.
bool CLinkList::PrepareLink(CLinkListNode* anchor, CLinkListNode* node, void* data) {
  if (node == nullptr || node == anchor) return false;
  if (anchor != nullptr && anchor->m_pList != this) return false;
  // Linking a node twice would corrupt both lists: move it instead.
  if (node->m_pList != nullptr) node->m_pList->Remove(node);
  node->m_pList = this;
  node->m_pData = data != nullptr ? data : node;
  return true;
}

void CLinkList::InsertBefore(CLinkListNode* anchor, CLinkListNode* node, void* data) {
  if (!PrepareLink(anchor, node, data)) return;
  // A null anchor means the front. The head is read only after PrepareLink, which may just have
  // unlinked the old head.
  if (anchor == nullptr) anchor = m_pHead;
  if (anchor == nullptr) {  // empty list
    node->m_pPrev = node->m_pNext = nullptr;
    m_pHead = m_pTail = node;
  } else {
    node->m_pNext = anchor;
    node->m_pPrev = anchor->m_pPrev;
    if (anchor->m_pPrev != nullptr)
      anchor->m_pPrev->m_pNext = node;
    else
      m_pHead = node;
    anchor->m_pPrev = node;
  }
  m_count += 1;
}

// Mirror of InsertBefore: a null anchor appends at the tail.
void CLinkList::InsertAfter(CLinkListNode* anchor, CLinkListNode* node, void* data) {
  if (!PrepareLink(anchor, node, data)) return;
  if (anchor == nullptr) anchor = m_pTail;
  if (anchor == nullptr) {
    node->m_pPrev = node->m_pNext = nullptr;
    m_pHead = m_pTail = node;
  } else {
    node->m_pPrev = anchor;
    node->m_pNext = anchor->m_pNext;
    if (anchor->m_pNext != nullptr)
      anchor->m_pNext->m_pPrev = node;
    else
      m_pTail = node;
    anchor->m_pNext = node;
  }
  m_count += 1;
}

// Stops at the first element for which compare is not positive, so a node goes ahead of its
// equals. If compare returns key minus element, adding 20 to 10, 20, 30 places it before the
// existing 20. Compare receives the list node itself, not its m_pData.
void CLinkList::InsertSorted(CompareFn compare, CLinkListNode* node, void* data) {
  if (node == nullptr) return;
  if (node->m_pList != nullptr) node->m_pList->Remove(node);  // not compared against itself
  void* key = data != nullptr ? data : node;
  CLinkListNode* n = m_pHead;
  while (n != nullptr && compare(n, key) > 0) n = n->m_pNext;
  if (n != nullptr)
    InsertBefore(n, node, data);
  else
    InsertAfter(nullptr, node, data);
}

void CLinkList::Remove(CLinkListNode* node) {
  if (node == nullptr || node->m_pList == nullptr) return;
  // Forward to the owning list, whose head, tail and count are the ones to change.
  if (node->m_pList != this) {
    node->m_pList->Remove(node);
    return;
  }
  if (node->m_pPrev != nullptr)
    node->m_pPrev->m_pNext = node->m_pNext;
  else
    m_pHead = node->m_pNext;
  if (node->m_pNext != nullptr)
    node->m_pNext->m_pPrev = node->m_pPrev;
  else
    m_pTail = node->m_pPrev;
  // A null m_pList marks the node as free, so removing it again does nothing.
  node->m_pList = nullptr;
  node->m_pNext = node->m_pPrev = nullptr;
  m_count -= 1;
}

void CLinkList::RemoveAll() {
  while (m_pHead != nullptr) Remove(m_pHead);
}

// The start node is itself tested. Null restarts from the head, so a caller continuing from a
// match's m_pNext must stop at null.
CLinkListNode* CLinkList::Find(CLinkListNode* start, MatchFn match, void* value) const {
  if (value == nullptr) return nullptr;
  for (CLinkListNode* n = start != nullptr ? start : m_pHead; n != nullptr; n = n->m_pNext) {
    if (match != nullptr ? match(n, value) != 0 : n->m_pData == value) return n;
  }
  return nullptr;
}
