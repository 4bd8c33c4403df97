/*
 * Hands out fixed-size slots from one block as raw memory; neither New nor Delete runs a
 * constructor or destructor. New prefers slots that were given back, then untouched ones, then a
 * chain of overflow pools linked by m_pOverflow and m_pParent. Delete sends a pointer down the
 * same chain to the pool that owns it. m_pInUse holds one flag a slot, so a slot sits on the free
 * stack at most once.
 */
#include "CPool.h"

namespace {
// Items hold engine objects: keep each one aligned for any of them.
const unsigned int kItemAlign = alignof(max_align_t);
}  // namespace

CPool::CPool()
    : CClass(kClassId),
      m_pParent(nullptr),
      m_pOverflow(nullptr),
      m_pBlock(nullptr),
      m_ppFreeStack(nullptr),
      m_pInUse(nullptr),
      m_freeCount(0),
      m_itemsPerBlock(0),
      m_itemSize(0),
      m_pNextFresh(nullptr),
      m_pBlockEnd(nullptr),
      m_growth(0) {}

// The delegated constructor nulls the pointers first, because Init begins with Release.
CPool::CPool(unsigned int count, unsigned int size, unsigned char growth) : CPool() {
  Init(count, size, growth);
}

CPool::CPool(CPool* parent) : CPool() {
  Init(parent->m_itemsPerBlock, parent->m_itemSize, 1);
  m_pParent = parent;
}

CPool::~CPool() { Release(); }

void CPool::Release() {
  // Delete the chain from here on without recursing through it.
  CPool* next = m_pOverflow;
  m_pOverflow = nullptr;
  while (next != nullptr) {
    CPool* after = next->m_pOverflow;
    next->m_pOverflow = nullptr;
    delete next;
    next = after;
  }
  np_free(m_pBlock);
  np_free(m_ppFreeStack);
  np_free(m_pInUse);
  m_pBlock = m_pNextFresh = m_pBlockEnd = nullptr;
  m_ppFreeStack = nullptr;
  m_pInUse = nullptr;
  m_freeCount = 0;
}

void CPool::Init(unsigned int count, unsigned int size, unsigned char growth) {
  Release();
  m_growth = growth;
  m_itemsPerBlock = 0;
  m_itemSize = 0;
  if (count == 0 || size == 0) return;  // an empty pool hands out nothing
  // Rounded up to the alignment: at 16, a size of 20 becomes 32. The 64-bit arithmetic lets a
  // product too big for np_malloc's int argument be caught below.
  const uint64_t itemSize =
      (static_cast<uint64_t>(size) + kItemAlign - 1) / kItemAlign * kItemAlign;
  const uint64_t blockBytes = itemSize * count;
  const uint64_t stackBytes = static_cast<uint64_t>(sizeof(unsigned char*)) * count;
  if (blockBytes > 0x7FFFFFFF || stackBytes > 0x7FFFFFFF) return;
  m_pBlock = static_cast<unsigned char*>(np_malloc(static_cast<int>(blockBytes)));
  m_ppFreeStack = static_cast<unsigned char**>(np_malloc(static_cast<int>(stackBytes)));
  m_pInUse = static_cast<unsigned char*>(np_calloc(static_cast<int>(count), 1));
  if (m_pBlock == nullptr || m_ppFreeStack == nullptr || m_pInUse == nullptr) {
    Release();
    return;
  }
  m_itemsPerBlock = count;
  m_itemSize = static_cast<unsigned int>(itemSize);
  m_pNextFresh = m_pBlock;
  m_pBlockEnd = m_pBlock + blockBytes;
}

bool CPool::Owns(const unsigned char* item) const {
  return m_pBlock != nullptr && item >= m_pBlock && item < m_pBlockEnd;
}

unsigned char* CPool::Take(unsigned char* item) {
  m_pInUse[static_cast<size_t>(item - m_pBlock) / m_itemSize] = 1;
  return item;
}

// The size argument is ignored; every item has m_itemSize bytes.
CClass* CPool::New(unsigned int) {
  // Without a block this pool (and any overflow it would make) has nothing.
  if (m_pBlock == nullptr) return nullptr;
  if (m_freeCount > 0) return reinterpret_cast<CClass*>(Take(m_ppFreeStack[--m_freeCount]));
  if (m_pNextFresh < m_pBlockEnd) {
    unsigned char* item = m_pNextFresh;
    m_pNextFresh += m_itemSize;
    return reinterpret_cast<CClass*>(Take(item));
  }
  if (m_pOverflow != nullptr) return m_pOverflow->New(m_itemSize);
  if (m_growth == 0) return nullptr;
  CPool* overflow = new CPool(this);
  if (overflow == nullptr) return nullptr;
  // An overflow pool without a block is dropped rather than linked, so a later call can try again.
  if (overflow->m_pBlock == nullptr) {
    delete overflow;
    return nullptr;
  }
  m_pOverflow = overflow;
  return overflow->New(m_itemSize);
}

void CPool::Delete(CClass* item) {
  if (item == nullptr) return;
  unsigned char* p = reinterpret_cast<unsigned char*>(item);
  if (!Owns(p)) {
    if (m_pOverflow != nullptr) m_pOverflow->Delete(item);
    return;
  }
  // Off an item boundary, or not out (given back already, never handed
  // out): taking it would hand one item to two owners.
  const size_t offset = static_cast<size_t>(p - m_pBlock);
  if (offset % m_itemSize != 0) return;
  unsigned char& inUse = m_pInUse[offset / m_itemSize];
  if (inUse == 0) return;
  inUse = 0;
  m_ppFreeStack[m_freeCount++] = p;
  // True when every slot carved so far is back: three 32-byte slots put m_pNextFresh 96 bytes in,
  // and the third return makes 3 * 32 = 96.
  const bool allBack = static_cast<uint64_t>(m_freeCount) * m_itemSize ==
                       static_cast<uint64_t>(m_pNextFresh - m_pBlock);
  // Only the end of the chain removes itself, since a pool in the middle still links to others.
  // The parent's pointer is cleared first, and no member may be touched after the delete.
  if (m_pParent != nullptr && m_pOverflow == nullptr && allBack) {
    m_pParent->m_pOverflow = nullptr;
    delete this;
  }
}
