/*
 * A chained hash table maps unsigned keys to untyped pointers. Init fixes the number of buckets
 * and creates the pool that supplies the chain nodes; until it succeeds, lookups and inserts
 * simply fail. New entries go to the head of their chain and searches stop at the first match, so
 * the newest of several equal keys hides the older ones. The values are never freed here.
 */
#include "CHash.h"

#include "CPool.h"
#include "CStringToKey.h"

namespace {
// Bucket arrays beyond this are refused rather than searched for a prime.
const unsigned int kMaxBuckets = 0x01000000;
}  // namespace

CHash::CHash() : CClass(kClassId), m_pNodePool(nullptr), m_bucketCount(0), m_ppBuckets(nullptr) {}

CHash::~CHash() { Destroy(); }

// Returns count itself or the next suitable odd number: 1, 3, 5 or 7 for small counts, a prime
// above that. For 24 it tries 25 (divisible by 5), 27 (by 3) and returns 29. A count of 0 gives 1,
// so the modulo by the bucket count is always defined.
unsigned int CHash::BucketCountFor(unsigned int count) {
  unsigned int n = count | 1u;  // even counts go up by one
  if (n <= 8) return n;
  for (;; n += 2) {
    if (n % 3 == 0) continue;
    bool prime = true;
    for (unsigned int d = 5; d * d <= n; d += 2) {
      if (n % d == 0) {
        prime = false;
        break;
      }
    }
    if (prime) return n;
  }
}

int CHash::Init(unsigned int count, unsigned int nodesPerBlock, unsigned char growth) {
  Destroy();
  // Tested after Destroy, so a refused count still leaves the old contents gone.
  if (count > kMaxBuckets) return 0;
  const unsigned int buckets = BucketCountFor(count);
  m_ppBuckets = static_cast<CHashNode**>(
      np_calloc(static_cast<int>(buckets), static_cast<int>(sizeof(CHashNode*))));
  if (m_ppBuckets == nullptr) return 0;
  m_bucketCount = buckets;
  m_pNodePool = new CPool(nodesPerBlock, sizeof(CHashNode), growth);
  if (m_pNodePool == nullptr) {
    Destroy();
    return 0;
  }
  return 1;
}

void CHash::Destroy() {
  np_free(m_ppBuckets);
  m_ppBuckets = nullptr;
  m_bucketCount = 0;
  delete m_pNodePool;
  m_pNodePool = nullptr;
}

// Duplicates are not checked. With 11 buckets, keys 5 and 16 share bucket 5, and the later one
// comes first.
CHashNode* CHash::Insert(unsigned int key, void* value) {
  if (m_ppBuckets == nullptr || m_pNodePool == nullptr) return nullptr;
  CHashNode* node = reinterpret_cast<CHashNode*>(m_pNodePool->New(sizeof(CHashNode)));
  if (node == nullptr) return nullptr;
  CHashNode** bucket = &m_ppBuckets[key % m_bucketCount];
  node->m_key = key;
  node->m_pValue = value;
  node->m_pNext = *bucket;
  *bucket = node;
  return node;
}

// Only the key is stored, so names that yield the same key cannot be told apart.
CHashNode* CHash::Insert(char const* name, void* value, unsigned int* keyOut) {
  const unsigned int key = CStringToKey(name, 0);
  if (keyOut != nullptr) *keyOut = key;
  return Insert(key, value);
}

int CHash::Find(unsigned int key, void** out) const {
  if (m_ppBuckets == nullptr) return 0;
  for (CHashNode* n = m_ppBuckets[key % m_bucketCount]; n != nullptr; n = n->m_pNext) {
    if (n->m_key == key) {
      if (out != nullptr) *out = n->m_pValue;
      return 1;
    }
  }
  return 0;
}

// Takes the address of the pointer that leads to the node, so a bucket head and a mid-chain node
// need no separate cases.
void CHash::Unlink(CHashNode** link) {
  CHashNode* node = *link;
  *link = node->m_pNext;
  m_pNodePool->Delete(reinterpret_cast<CClass*>(node));
}

// Drops only the newest entry with this key; an older duplicate becomes visible again.
void CHash::Remove(unsigned int key) {
  if (m_ppBuckets == nullptr) return;
  for (CHashNode** link = &m_ppBuckets[key % m_bucketCount]; *link != nullptr;
       link = &(*link)->m_pNext) {
    if ((*link)->m_key == key) {
      Unlink(link);
      return;
    }
  }
}

void CHash::Remove(unsigned int key, void* value) {
  if (m_ppBuckets == nullptr) return;
  for (CHashNode** link = &m_ppBuckets[key % m_bucketCount]; *link != nullptr;
       link = &(*link)->m_pNext) {
    if ((*link)->m_key == key && (*link)->m_pValue == value) {
      Unlink(link);
      return;
    }
  }
}

// Keeps the buckets and the pool, so the table can be refilled without Init.
void CHash::RemoveAll() {
  if (m_ppBuckets == nullptr) return;
  for (unsigned int i = 0; i < m_bucketCount; ++i)
    while (m_ppBuckets[i] != nullptr) Unlink(&m_ppBuckets[i]);
}

// The index is a bucket number, not a key; the result heads a whole chain.
CHashNode* CHash::GetTableEntry(int index) const {
  if (m_ppBuckets == nullptr || index < 0 || static_cast<unsigned int>(index) >= m_bucketCount)
    return nullptr;
  return m_ppBuckets[index];
}
