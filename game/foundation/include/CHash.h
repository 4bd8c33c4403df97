// Table from 32-bit keys to untyped pointers. Nodes come from a pool; each
// bucket chains its nodes newest first. Values are never owned.
#ifndef VAYLO_CHASH_H
#define VAYLO_CHASH_H

#include "CClass.h"

class CPool;

struct CHashNode {
  unsigned int m_key;
  void* m_pValue;
  CHashNode* m_pNext;  // older node of the same bucket
};

class CHash : public CClass {
 public:
  static const uint32_t kClassId = 0x0017E658;

  CHash();
  ~CHash() override;

  // Buckets: BucketCountFor(count). 1 when the node pool and buckets
  // exist, else 0 (also for counts above 2^24).
  int Init(unsigned int count, unsigned int nodesPerBlock, unsigned char growth);
  // Frees the buckets and the node pool; values are left alone.
  void Destroy();

  // Adds a node at the head of the key's bucket (a second insert of a key
  // hides the first). Null when no node can be had or before Init.
  CHashNode* Insert(unsigned int key, void* value);
  // Key = CStringToKey(name, 0), stored in keyOut when given.
  CHashNode* Insert(char const* name, void* value, unsigned int* keyOut);
  // 1 and the newest value of key in out (when out is not null), else 0.
  int Find(unsigned int key, void** out) const;
  // Unlinks the newest node of key; nothing when absent.
  void Remove(unsigned int key);
  // Unlinks the newest node of key whose value is value; nothing when absent.
  void Remove(unsigned int key, void* value);
  void RemoveAll();

  unsigned int GetTableSize() const { return m_bucketCount; }
  // Newest node of bucket index; null for an empty bucket or a bad index.
  CHashNode* GetTableEntry(int index) const;

  // count made odd; above 8, the first prime from there (25 gives 29).
  static unsigned int BucketCountFor(unsigned int count);

 private:
  CHash(const CHash&) = delete;
  CHash& operator=(const CHash&) = delete;

  void Unlink(CHashNode** link);

  CPool* m_pNodePool;
  unsigned int m_bucketCount;
  CHashNode** m_ppBuckets;
};

#endif  // VAYLO_CHASH_H
