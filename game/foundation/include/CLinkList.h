// Intrusive doubly linked list. Nodes live inside the objects they link; the
// list owns nothing, and a node is unlinked by its owner before it is destroyed.
#ifndef VAYLO_CLINKLIST_H
#define VAYLO_CLINKLIST_H

class CLinkList;

class CLinkListNode {
 public:
  CLinkListNode() : m_pList(nullptr), m_pNext(nullptr), m_pPrev(nullptr), m_pData(nullptr) {}
  virtual ~CLinkListNode() {}

  CLinkList* GetList() const { return m_pList; }
  CLinkListNode* GetNext() const { return m_pNext; }
  CLinkListNode* GetPrev() const { return m_pPrev; }
  void* GetData() const { return m_pData; }

  void RemoveFromList();

 private:
  friend class CLinkList;
  CLinkListNode(const CLinkListNode&) = delete;
  CLinkListNode& operator=(const CLinkListNode&) = delete;

  CLinkList* m_pList;
  CLinkListNode* m_pNext;
  CLinkListNode* m_pPrev;
  void* m_pData;  // what the node stands for; the node itself when none was given
};

class CLinkList {
 public:
  typedef int (*CompareFn)(CLinkListNode* node, void* data);
  typedef unsigned char (*MatchFn)(CLinkListNode* node, void* value);

  CLinkList() : m_pHead(nullptr), m_pTail(nullptr), m_count(0) {}
  virtual ~CLinkList() {}

  CLinkListNode* GetHead() const { return m_pHead; }
  CLinkListNode* GetTail() const { return m_pTail; }
  int Count() const { return m_count; }

  // Forgets the nodes without touching them.
  void Clear() {
    m_pHead = m_pTail = nullptr;
    m_count = 0;
  }

  // A null anchor means before the head / after the tail. An anchor that is
  // not in this list links nothing. A node already in a list is moved.
  void InsertBefore(CLinkListNode* anchor, CLinkListNode* node, void* data);
  void InsertAfter(CLinkListNode* anchor, CLinkListNode* node, void* data);
  void Insert(CLinkListNode* node, void* data) { InsertBefore(nullptr, node, data); }
  void InsertAtEnd(CLinkListNode* node, void* data) { InsertAfter(nullptr, node, data); }
  // Before the first node n with compare(n, data or node) <= 0, else at the tail.
  void InsertSorted(CompareFn compare, CLinkListNode* node, void* data);

  // Unlinks node from whichever list holds it; null or unlinked does nothing.
  void Remove(CLinkListNode* node);
  void RemoveAll();

  // First node from start (head when null) that matches value: by match(),
  // or by data pointer when match is null. Null for a null value.
  CLinkListNode* Find(CLinkListNode* start, MatchFn match, void* value) const;

 private:
  CLinkList(const CLinkList&) = delete;
  CLinkList& operator=(const CLinkList&) = delete;

  bool PrepareLink(CLinkListNode* anchor, CLinkListNode* node, void* data);

  CLinkListNode* m_pHead;
  CLinkListNode* m_pTail;
  int m_count;
};

#endif  // VAYLO_CLINKLIST_H
