// Pool that also records every item it hands out, so that all of them can be
// deleted at once. Items must hold constructed engine objects whose deleting
// destructor gives the storage back through Delete.
#ifndef VAYLO_CMANAGEDPOOL_H
#define VAYLO_CMANAGEDPOOL_H

#include "CHash.h"
#include "CPool.h"

class CManagedPool : public CPool, public CHash {
 public:
  CManagedPool(unsigned int hashCount, unsigned int count, unsigned int size, unsigned char growth);
  ~CManagedPool() override;

  CClass* New(unsigned int size) override;
  void Delete(CClass* item) override;
  // Runs the deleting destructor of every recorded item, bucket by bucket,
  // newest first within a bucket.
  virtual void DeleteAll();

  // Both bases are engine objects; the pool part is the allocation root.
  using CPool::operator new;
  using CPool::operator delete;
  uint32_t GetClassId() const { return CPool::GetClassId(); }

 private:
  // Items are filed under the low 32 bits of their address; the record's
  // value (the item itself) tells apart two items sharing those bits.
  static unsigned int KeyOf(const void* item) {
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(item));
  }
};

#endif  // VAYLO_CMANAGEDPOOL_H
