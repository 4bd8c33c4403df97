// Growable array of signed 32-bit integers.
#ifndef VAYLO_CVECTOR_H
#define VAYLO_CVECTOR_H

#include "CClass.h"

class CVector : public CClass {
 public:
  static const uint32_t kClassId = 0x36034282;

  // Result codes.
  enum {
    kOk = 0,
    kOutOfMemory = 2,
    kNegativeCapacity = 3,
    kIndexOutOfRange = 5,
    kValueNotFound = 6,
  };

  CVector();
  ~CVector() override;

  int Size() const { return m_size; }
  int Capacity() const { return m_capacity; }
  int* GetArrayPtr() const { return m_pArray; }
  int IsEmpty() const { return m_size == 0 ? 1 : 0; }
  void Clear() { m_size = 0; }

  int Set(int index, int value);
  int Get(int index, int& out) const;

  int Add(int index, int value);
  int Add(int value) { return Add(m_size, value); }
  int Remove(int index, int& out);
  int Remove(int value);

  // -1 when absent, when start >= size, or when start is negative.
  int IndexOf(int start, int value) const;
  int IndexOf(int value) const { return IndexOf(0, value); }
  // -1 when absent or start < 0; a start at or past the end searches from the last element.
  int LastIndexOf(int start, int value) const;
  int LastIndexOf(int value) const { return LastIndexOf(m_size - 1, value); }

  int EnsureCapacity(int count);
  int SetSize(int count);
  int TrimToSize() { return AdjustVectorCapacity(m_size, 1); }

  // exact = 0: make room for count elements, growing geometrically;
  // exact != 0: the array holds exactly count elements (0 frees it).
  int AdjustVectorCapacity(int count, unsigned char exact);

 private:
  CVector(const CVector&) = delete;
  CVector& operator=(const CVector&) = delete;

  int* m_pArray;
  int m_size;
  int m_capacity;
};

#endif  // VAYLO_CVECTOR_H
