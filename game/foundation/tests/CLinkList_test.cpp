/*
 * Exercises a doubly linked list whose nodes hold their own links and know which list they are in.
 * Items derive from the node type and live on the stack, so pointers from the list are cast
 * straight back to Item. Keys and KeysBackward read the chain from either end to show that both
 * sets of links agree. Each test leaves its lists empty, because items declared after a list are
 * destroyed before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CLinkList.h"

namespace {
struct Item : CLinkListNode {
  explicit Item(int k) : key(k) {}
  int key;
};

std::vector<int> Keys(const CLinkList& list) {
  std::vector<int> out;
  for (CLinkListNode* n = list.GetHead(); n != nullptr; n = n->GetNext())
    out.push_back(static_cast<Item*>(n)->key);
  return out;
}

// Walks from the tail and inserts at the front, so the result equals Keys only when the previous
// links mirror the next links.
std::vector<int> KeysBackward(const CLinkList& list) {
  std::vector<int> out;
  for (CLinkListNode* n = list.GetTail(); n != nullptr; n = n->GetPrev())
    out.insert(out.begin(), static_cast<Item*>(n)->key);
  return out;
}

// Descending order by key: a new node goes before the first node not above it.
int CompareKeys(CLinkListNode* n, void* data) {
  // The first argument is the node already in the list, and a positive result moves on past it.
  // Placing 7 into 9, 5 gives 2 at the 9 and -2 at the 5, so 7 lands between them.
  return static_cast<Item*>(n)->key - static_cast<Item*>(data)->key;
}
// Ranks every present node ahead of the newcomer, so a sorted insert runs off the end and appends.
int AlwaysAfter(CLinkListNode*, void*) { return 1; }
unsigned char KeyIs(CLinkListNode* n, void* value) {
  return static_cast<Item*>(n)->key == *static_cast<int*>(value) ? 1 : 0;
}
}  // namespace

TEST(CLinkList, InsertAtBothEndsAndAroundAnchors) {
  CLinkList list;
  Item a(1), b(2), c(3), d(4), e(5);
  // Insert puts a node at the head, so b goes in before a to end up second.
  list.Insert(&b, nullptr);
  list.Insert(&a, nullptr);
  list.InsertAtEnd(&d, nullptr);
  list.InsertBefore(&d, &c, nullptr);
  list.InsertAfter(&d, &e, nullptr);
  list.Insert(nullptr, nullptr);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(KeysBackward(list), Keys(list));
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(a.GetData(), &a);  // no data given: the node itself
  EXPECT_EQ(a.GetList(), &list);

  // Head, tail and middle nodes are taken out in turn, since each case repairs different links.
  list.Remove(&a);
  list.Remove(&e);
  c.RemoveFromList();
  EXPECT_EQ(Keys(list), (std::vector<int>{2, 4}));
  EXPECT_EQ(KeysBackward(list), Keys(list));
  EXPECT_EQ(c.GetList(), nullptr);
  EXPECT_EQ(c.GetNext(), nullptr);
  list.Remove(&c);  // unlinked: nothing
  EXPECT_EQ(list.Count(), 2);

  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(b.GetList(), nullptr);
  EXPECT_EQ(d.GetPrev(), nullptr);
}

TEST(CLinkList, RemoveThroughOtherListAndMoves) {
  CLinkList listA, listB;
  Item a(1), b(2), x(9);
  listA.InsertAtEnd(&a, nullptr);
  listA.InsertAtEnd(&b, nullptr);
  listB.Remove(&a);  // removed from the list that holds it
  EXPECT_EQ(listA.Count(), 1);
  EXPECT_EQ(Keys(listA), (std::vector<int>{2}));

  // An anchor from another list links nothing.
  listB.InsertBefore(&b, &x, nullptr);
  EXPECT_EQ(listB.Count(), 0);
  EXPECT_EQ(x.GetList(), nullptr);

  // Inserting a linked node moves it instead of corrupting its old list.
  listB.InsertAtEnd(&b, nullptr);
  // b was the last node of listA, so the move must also clear that list's head.
  EXPECT_EQ(listA.Count(), 0);
  EXPECT_EQ(listA.GetHead(), nullptr);
  EXPECT_EQ(Keys(listB), (std::vector<int>{2}));
  listB.RemoveAll();
}

TEST(CLinkList, SortedInsertAndFind) {
  CLinkList list;
  Item n1(5), n2(9), n3(5), n4(1), n5(7);
  list.InsertSorted(CompareKeys, &n1, nullptr);
  EXPECT_EQ(list.GetHead(), &n1);
  EXPECT_EQ(list.GetTail(), &n1);
  // n3 equals n1 and goes in front of it, 1 runs to the tail, and 7 stops before n3.
  for (Item* it : {&n2, &n3, &n4, &n5}) list.InsertSorted(CompareKeys, it, nullptr);
  EXPECT_EQ(Keys(list), (std::vector<int>{9, 7, 5, 5, 1}));
  // Equal keys: the newcomer goes before the equal ones.
  EXPECT_EQ(list.GetHead()->GetNext()->GetNext(), &n3);
  list.RemoveAll();

  for (Item* it : {&n1, &n2, &n3}) list.InsertSorted(AlwaysAfter, it, nullptr);
  EXPECT_EQ(Keys(list), (std::vector<int>{5, 9, 5}));

  int nine = 9, five = 5, missing = 4;
  EXPECT_EQ(list.Find(nullptr, KeyIs, &nine), &n2);
  EXPECT_EQ(list.Find(nullptr, KeyIs, &five), &n1);
  // Starting at the node after a hit continues the search, so the second 5 is found; a null start
  // means the head.
  EXPECT_EQ(list.Find(n1.GetNext(), KeyIs, &five), &n3);
  EXPECT_EQ(list.Find(nullptr, KeyIs, &missing), nullptr);
  EXPECT_EQ(list.Find(nullptr, nullptr, &n2), &n2);  // by data pointer
  EXPECT_EQ(list.Find(nullptr, nullptr, nullptr), nullptr);
  list.RemoveAll();

  int tag = 0;
  list.InsertAtEnd(&n4, &tag);
  EXPECT_EQ(n4.GetData(), &tag);
  EXPECT_EQ(list.Find(nullptr, nullptr, &tag), &n4);
  list.RemoveAll();
}
