// Pool of fixed-size items. Items are raw storage: New constructs nothing and
// Delete destroys nothing. When a pool with growth runs dry it chains an
// overflow pool, which deletes itself once the last of the chain is all back.
#ifndef VAYLO_CPOOL_H
#define VAYLO_CPOOL_H

#include "CClass.h"

class CPool : public CClass {
 public:
  static const uint32_t kClassId = 0x0016699C;

  CPool();
  CPool(unsigned int count, unsigned int size, unsigned char growth);
  explicit CPool(CPool* parent);  // overflow pool of parent
  ~CPool() override;

  // Drops any chain and earlier storage, then sets up a block of count items.
  void Init(unsigned int count, unsigned int size, unsigned char growth);

  // An item of the pool's item size (the argument is not looked at), or null
  // when exhausted without growth or when storage cannot be had.
  virtual CClass* New(unsigned int size);
  // Gives an item back. Null, an item not handed out (already given back,
  // or never taken), and a pointer outside the chain's blocks or off an
  // item boundary are refused and change nothing.
  virtual void Delete(CClass* item);

  unsigned int GetItemSize() const { return m_itemSize; }
  unsigned int GetItemsPerBlock() const { return m_itemsPerBlock; }
  CPool* GetOverflow() const { return m_pOverflow; }
  CPool* GetParent() const { return m_pParent; }
  int GetFreeCount() const { return m_freeCount; }

 private:
  CPool(const CPool&) = delete;
  CPool& operator=(const CPool&) = delete;

  void Release();
  bool Owns(const unsigned char* item) const;
  unsigned char* Take(unsigned char* item);

  CPool* m_pParent;
  CPool* m_pOverflow;
  unsigned char* m_pBlock;
  unsigned char** m_ppFreeStack;
  unsigned char* m_pInUse;  // one mark per item of the block: 1 while handed out
  int m_freeCount;
  unsigned int m_itemsPerBlock;
  unsigned int m_itemSize;
  unsigned char* m_pNextFresh;
  unsigned char* m_pBlockEnd;
  unsigned char m_growth;
};

#endif  // VAYLO_CPOOL_H
