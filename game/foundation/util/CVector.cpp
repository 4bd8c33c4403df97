/*
 * Keeps a growable array of int whose methods report failure through return codes.
 * AdjustVectorCapacity is the one place that allocates; methods that change the element count call
 * it before they set m_size and give up if it fails. Its inexact mode only grows, so removing
 * elements keeps the memory. Indexes are checked against m_size, not against the capacity.
 */
#include "CVector.h"

namespace {
// Largest element count whose byte size still fits np_malloc's int argument.
const int64_t kMaxElements = 0x7FFFFFFF / static_cast<int64_t>(sizeof(int));
const int kMinGrowCapacity = 10;
}  // namespace

CVector::CVector() : CClass(kClassId), m_pArray(nullptr), m_size(0), m_capacity(0) {}

CVector::~CVector() {
  np_free(m_pArray);
  m_pArray = nullptr;
}

int CVector::Set(int index, int value) {
  if (index < 0 || index >= m_size) return kIndexOutOfRange;
  m_pArray[index] = value;
  return kOk;
}

int CVector::Get(int index, int& out) const {
  if (index < 0 || index >= m_size) return kIndexOutOfRange;
  out = m_pArray[index];
  return kOk;
}

int CVector::Add(int index, int value) {
  // An index equal to m_size is allowed and appends.
  if (index < 0 || index > m_size) return kIndexOutOfRange;
  if (m_size == 0x7FFFFFFF) return kOutOfMemory;
  // May move the array, so it runs before the shift; on failure nothing has changed.
  int rc = AdjustVectorCapacity(m_size + 1, 0);
  if (rc != kOk) return rc;
  if (index < m_size)
    np_memmove(m_pArray + index + 1, m_pArray + index,
               sizeof(int) * static_cast<size_t>(m_size - index));
  m_pArray[index] = value;
  m_size += 1;
  return kOk;
}

int CVector::Remove(int index, int& out) {
  if (index < 0 || index >= m_size) return kIndexOutOfRange;
  out = m_pArray[index];
  if (index + 1 < m_size)
    np_memmove(m_pArray + index, m_pArray + index + 1,
               sizeof(int) * static_cast<size_t>(m_size - index - 1));
  // One element fewer already fits, so this call does not reallocate.
  int rc = AdjustVectorCapacity(m_size - 1, 0);
  if (rc != kOk) return rc;
  m_size -= 1;
  return kOk;
}

// Takes a value, unlike the two-argument Remove, which takes an index; only the first match goes.
int CVector::Remove(int value) {
  int index = IndexOf(0, value);
  if (index < 0) return kValueNotFound;
  int out;
  return Remove(index, out);
}

int CVector::IndexOf(int start, int value) const {
  if (start < 0) return -1;
  for (int i = start; i < m_size; ++i)
    if (m_pArray[i] == value) return i;
  return -1;
}

int CVector::LastIndexOf(int start, int value) const {
  if (start >= m_size) start = m_size - 1;
  for (int i = start; i >= 0; --i)
    if (m_pArray[i] == value) return i;
  return -1;
}

int CVector::EnsureCapacity(int count) {
  if (count < 0) return kNegativeCapacity;
  return AdjustVectorCapacity(count, 0);
}

int CVector::SetSize(int count) {
  if (count < 0) return kNegativeCapacity;
  int rc = AdjustVectorCapacity(count, 0);
  if (rc != kOk) return rc;
  m_size = count;
  return kOk;
}

int CVector::AdjustVectorCapacity(int count, unsigned char exact) {
  if (count < 0) return kNegativeCapacity;
  int64_t target;
  if (exact == 0) {
    // Room already there: nothing to do. Growing doubles, so n single
    // additions cost O(n) copies in total.
    if (m_capacity >= count) return kOk;
    // Count 11 gives 22, and count 3 is raised to the minimum of 10. The sum is 64-bit because
    // doubling a large count would overflow an int.
    target = 2 * static_cast<int64_t>(count);
    if (target < kMinGrowCapacity) target = kMinGrowCapacity;
    if (target > kMaxElements) target = count;  // no room to double: take what is asked
  } else {
    target = count;
    if (target == m_capacity) return kOk;
    if (target == 0) {
      np_free(m_pArray);
      m_pArray = nullptr;
      m_capacity = 0;
      m_size = 0;
      return kOk;
    }
  }
  if (target > kMaxElements) return kOutOfMemory;

  int* fresh =
      static_cast<int*>(np_malloc(static_cast<int>(target * static_cast<int64_t>(sizeof(int)))));
  if (fresh == nullptr) return kOutOfMemory;
  const int keep = m_size < target ? m_size : static_cast<int>(target);
  if (keep > 0) np_memcpy(fresh, m_pArray, sizeof(int) * static_cast<size_t>(keep));
  // New room reads as 0, and so do the elements SetSize adds when it gets a new array.
  if (target > keep) np_memset(fresh + keep, 0, sizeof(int) * static_cast<size_t>(target - keep));
  // Freed only now, so a failed allocation above leaves the vector intact.
  np_free(m_pArray);
  m_pArray = fresh;
  m_capacity = static_cast<int>(target);
  // An exact shrink below the size drops the elements that no longer fit.
  m_size = keep;
  return kOk;
}
