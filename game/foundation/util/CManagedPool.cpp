/*
 * Hands out pool slots and records each one in a hash, so that DeleteAll can find and delete
 * whatever is still out. New and Delete keep the two in step.
 */
#include "CManagedPool.h"

CManagedPool::CManagedPool(unsigned int hashCount, unsigned int count, unsigned int size,
                           unsigned char growth)
    : CPool(count, size, growth) {
  CHash::Init(hashCount, count, growth);
}

CManagedPool::~CManagedPool() {
  // Items go first, while the table can still be walked and their memory still exists: the CPool
  // base frees its block after this body.
  DeleteAll();
  CHash::Destroy();
}

CClass* CManagedPool::New(unsigned int size) {
  CClass* item = CPool::New(size);
  if (item == nullptr) return nullptr;
  if (CHash::Insert(KeyOf(item), item) == nullptr) {
    // An unrecorded item could never be deleted by DeleteAll.
    CPool::Delete(item);
    return nullptr;
  }
  return item;
}

void CManagedPool::Delete(CClass* item) {
  if (item == nullptr) return;
  CHash::Remove(KeyOf(item), item);
  CPool::Delete(item);
}

void CManagedPool::DeleteAll() {
  const int buckets = static_cast<int>(GetTableSize());
  for (int i = 0; i < buckets; ++i) {
    CHashNode* node = GetTableEntry(i);
    while (node != nullptr) {
      // Read before the delete, so the walk does not depend on the node outliving its item.
      CHashNode* next = node->m_pNext;
      delete static_cast<CClass*>(node->m_pValue);
      node = next;
    }
  }
}
