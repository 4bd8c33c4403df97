// Growable arrays and the string map of the classifiers.
#include "my_containers.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr int32_t kFirstCapacity = 10;  // capacity of the first append; later appends double it

// Replaces the storage of `*data` (count elements of `size` bytes) by zeroed storage of `n`
// elements holding the first min(count, n) elements. False when memory runs out.
bool Reallocate(void** data, int32_t count, int32_t n, size_t size) {
  void* fresh = calloc(n > 0 ? size_t(n) : 1, size > 0 ? size : 1);
  if (fresh == nullptr) return false;
  const int32_t keep = count < n ? count : n;
  if (keep > 0 && *data != nullptr) memcpy(fresh, *data, size_t(keep) * size);
  free(*data);
  *data = fresh;
  return true;
}

// Capacity an indexed write at `index` needs: 2 * index + 1. -1 when that does not fit.
int64_t IndexedCapacity(int32_t index) {
  const int64_t c = 2 * int64_t(index) + 1;
  return c > INT32_MAX ? -1 : c;
}

int32_t NextAppendCapacity(int32_t capacity) {
  if (capacity == 0) return kFirstCapacity;
  return capacity > INT32_MAX / 2 ? -1 : capacity * 2;
}

// The key's hash (h = h * 257 + byte) and length; false when the key is null or longer than
// MYMAP_KEY_MAX (the hash is then not finished).
bool HashKey(const char* key, uint32_t* hash, size_t* length) {
  if (key == nullptr) return false;
  const size_t n = strnlen(key, MYMAP_KEY_MAX + 1);
  if (n > MYMAP_KEY_MAX) return false;
  // Four bytes per step: h * 257^4 plus the four bytes' own terms is the same sum modulo 2^32 as
  // four single steps, with one dependent multiplication instead of four.
  constexpr uint32_t k1 = 257u, k2 = k1 * k1, k3 = k2 * k1, k4 = k3 * k1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(key);
  uint32_t h = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) h = h * k4 + p[i] * k3 + p[i + 1] * k2 + p[i + 2] * k1 + p[i + 3];
  for (; i < n; ++i) h = h * k1 + p[i];
  *hash = h;
  *length = n;
  return true;
}

// A slot's tag: the key's hash with the top bit set, so that no taken slot reads as free (0).
uint32_t Tag(uint32_t hash) { return hash | 0x80000000u; }

}  // namespace

// ---- MyVector -------------------------------------------------------------------------------

MyVector* VECTOR_Initialize(MyVector* v, int32_t elementSize) {
  v->count = 0;
  v->data = nullptr;
  v->elementSize = elementSize > 0 ? elementSize : 0;
  v->capacity = 0;
  return v;
}

void* GetValueMyVector(const MyVector* v, int32_t index) {
  if (index < 0 || index >= v->count) return nullptr;
  return static_cast<char*>(v->data) + size_t(index) * size_t(v->elementSize);
}

int32_t GetSizeMyVector(const MyVector* v) { return v->count; }

int SetSizeMyVector(MyVector* v, int32_t n) {
  if (n < 0) return -1;
  if (n != v->count) {
    if (!Reallocate(&v->data, v->count, n, size_t(v->elementSize))) return -1;
    if (n < v->count) v->count = n;
  }
  v->capacity = n;
  return 0;
}

int SetValueMyVector(MyVector* v, const void* element, int32_t index) {
  if (index < 0) return -1;
  if (index >= v->capacity) {
    const int64_t n = IndexedCapacity(index);
    if (n < 0 || !Reallocate(&v->data, v->count, int32_t(n), size_t(v->elementSize))) return -1;
    v->capacity = int32_t(n);
  }
  memcpy(static_cast<char*>(v->data) + size_t(index) * size_t(v->elementSize), element,
         size_t(v->elementSize));
  if (v->count <= index) v->count = index + 1;
  return 0;
}

int PushBackMyVector(MyVector* v, const void* element) {
  if (v->count >= v->capacity) {
    const int32_t n = NextAppendCapacity(v->capacity);
    if (n < 0 || !Reallocate(&v->data, v->count, n, size_t(v->elementSize))) return -1;
    v->capacity = n;
  }
  memcpy(static_cast<char*>(v->data) + size_t(v->count) * size_t(v->elementSize), element,
         size_t(v->elementSize));
  ++v->count;
  return 0;
}

int VECTOR_Finalize(MyVector* v) {
  // Storage is freed whatever the capacity says: resizing to the count keeps it at capacity 0.
  free(v->data);
  v->data = nullptr;
  v->count = 0;
  v->capacity = 0;
  return 0;
}

// ---- MyVectorAddr ---------------------------------------------------------------------------

int InitMyVectorAddr(MyVectorAddr* a) {
  a->count = 0;
  a->items = nullptr;
  a->capacity = 0;
  return 0;
}

MyVector* GetValueMyVectorAddr(const MyVectorAddr* a, int32_t index) {
  if (index < 0 || index >= a->count) return nullptr;
  return a->items[index];
}

int32_t GetSizeMyVectorAddr(const MyVectorAddr* a) { return a->count; }

int SetSizeMyVectorAddr(MyVectorAddr* a, int32_t n) {
  if (n < 0) return -1;
  if (n != a->count) {
    void* data = a->items;
    if (!Reallocate(&data, a->count, n, sizeof(MyVector*))) return -1;
    a->items = static_cast<MyVector**>(data);
    if (n < a->count) a->count = n;  // the pointers beyond n are the caller's
  }
  a->capacity = n;
  return 0;
}

int SetValueMyVectorAddr(MyVectorAddr* a, MyVector* item, int32_t index) {
  if (index < 0) return -1;
  if (index >= a->capacity) {
    const int64_t n = IndexedCapacity(index);
    void* data = a->items;
    if (n < 0 || !Reallocate(&data, a->count, int32_t(n), sizeof(MyVector*))) return -1;
    a->items = static_cast<MyVector**>(data);
    a->capacity = int32_t(n);
  }
  a->items[index] = item;
  if (a->count <= index) a->count = index + 1;
  return 0;
}

int PushBackMyVectorAddr(MyVectorAddr* a, MyVector* item) {
  if (a->count >= a->capacity) {
    const int32_t n = NextAppendCapacity(a->capacity);
    void* data = a->items;
    if (n < 0 || !Reallocate(&data, a->count, n, sizeof(MyVector*))) return -1;
    a->items = static_cast<MyVector**>(data);
    a->capacity = n;
  }
  a->items[a->count++] = item;
  return 0;
}

int ClearMyVectorAddr(MyVectorAddr* a) {
  for (int32_t i = 0; i < a->count; ++i) {
    if (a->items[i] == nullptr) continue;
    VECTOR_Finalize(a->items[i]);
    free(a->items[i]);
  }
  free(a->items);
  return InitMyVectorAddr(a);
}

// ---- MyMap ----------------------------------------------------------------------------------

int InitMyMap(MyMap* m) {
  m->bucketCount = 0;
  m->slots = nullptr;
  m->tags = nullptr;
  return 0;
}

int AllocateMyMap(MyMap* m, int32_t n) {
  ClearMyMap(m);
  const int32_t count = n / 2 > 0 ? n / 2 : 1;
  const size_t slotCount = size_t(count) * MYMAP_SLOTS;
  // Slots, then their tags (the slot size is a multiple of the tags' alignment).
  static_assert(sizeof(MyMapSlot) % alignof(uint32_t) == 0, "tags follow the slots aligned");
  auto* slots = static_cast<MyMapSlot*>(calloc(slotCount, sizeof(MyMapSlot) + sizeof(uint32_t)));
  if (slots == nullptr) return -1;
  for (size_t s = 0; s < slotCount; ++s) slots[s].value = -1;
  m->bucketCount = count;
  m->slots = slots;
  m->tags = reinterpret_cast<uint32_t*>(slots + slotCount);
  return 0;
}

int InsertMyMap(MyMap* m, const char* key, int32_t value) {
  uint32_t hash;
  size_t length;
  if (m->bucketCount <= 0 || !HashKey(key, &hash, &length) || length == 0) return -1;
  const uint32_t buckets = uint32_t(m->bucketCount);
  uint32_t bucket = hash % buckets;
  for (uint32_t probe = 0; probe < MYMAP_PROBES; ++probe) {
    const size_t first = size_t(bucket) * MYMAP_SLOTS;
    for (size_t s = first; s < first + MYMAP_SLOTS; ++s) {
      if (m->tags[s] != 0) continue;
      memcpy(m->slots[s].key, key, length + 1);
      m->slots[s].value = value;
      m->tags[s] = Tag(hash);
      return 0;
    }
    bucket = bucket + 1 == buckets ? 0 : bucket + 1;
  }
  return -1;
}

int32_t SearchMyMap(const MyMap* m, const char* key) {
  uint32_t hash;
  size_t length;
  if (m->bucketCount <= 0 || !HashKey(key, &hash, &length) || length == 0) return -1;
  const uint32_t tag = Tag(hash);
  const uint32_t buckets = uint32_t(m->bucketCount);
  uint32_t bucket = hash % buckets;
  for (uint32_t probe = 0; probe < MYMAP_PROBES; ++probe) {
    const size_t first = size_t(bucket) * MYMAP_SLOTS;
    for (size_t s = first; s < first + MYMAP_SLOTS; ++s) {
      // A free slot ends the search: an entry of this key would have taken it (or one before).
      if (m->tags[s] == 0) return -1;
      if (m->tags[s] == tag && memcmp(m->slots[s].key, key, length + 1) == 0)
        return m->slots[s].value;
    }
    bucket = bucket + 1 == buckets ? 0 : bucket + 1;
  }
  return -1;
}

int ClearMyMap(MyMap* m) {
  free(m->slots);
  return InitMyMap(m);
}
