// Root of every game-engine object: carries the 32-bit class identifier.
// Objects live on the engine heap (np_malloc/np_free); a failed allocation
// makes `new` answer null instead of throwing.
#ifndef VAYLO_CCLASS_H
#define VAYLO_CCLASS_H

#include <stddef.h>
#include <stdint.h>

#include "np_mem.h"

class CClass {
 public:
  CClass() : m_classId(0) {}
  explicit CClass(uint32_t classId) : m_classId(classId) {}
  virtual ~CClass() {}

  uint32_t GetClassId() const { return m_classId; }
  void SetClassId(uint32_t classId) { m_classId = classId; }

  static void* operator new(size_t size) noexcept {
    return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
  }
  static void operator delete(void* block) { np_free(block); }
  // Construction in storage the caller owns (pool items).
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) {}

 protected:
  uint32_t m_classId;
};

#endif  // VAYLO_CCLASS_H
