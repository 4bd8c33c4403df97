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

uint32_t Hash(const char* key) {
  uint32_t h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p != 0; ++p)
    h = h * 257u + *p;
  return h;
}

bool KeyFits(const char* key) {
  return key != nullptr && strnlen(key, MYMAP_KEY_MAX + 1) <= MYMAP_KEY_MAX;
}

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
  m->buckets = nullptr;
  return 0;
}

int AllocateMyMap(MyMap* m, int32_t n) {
  ClearMyMap(m);
  const int32_t count = n / 2 > 0 ? n / 2 : 1;
  MyMapSlot** buckets = static_cast<MyMapSlot**>(calloc(size_t(count), sizeof(MyMapSlot*)));
  if (buckets == nullptr) return -1;
  for (int32_t b = 0; b < count; ++b) {
    buckets[b] = static_cast<MyMapSlot*>(calloc(MYMAP_SLOTS, sizeof(MyMapSlot)));
    if (buckets[b] == nullptr) {
      for (int32_t k = 0; k < b; ++k) free(buckets[k]);
      free(buckets);
      return -1;
    }
    for (int s = 0; s < MYMAP_SLOTS; ++s) buckets[b][s].value = -1;
  }
  m->bucketCount = count;
  m->buckets = buckets;
  return 0;
}

int InsertMyMap(MyMap* m, const char* key, int32_t value) {
  if (m->bucketCount <= 0 || !KeyFits(key) || key[0] == '\0') return -1;
  const uint32_t start = Hash(key) % uint32_t(m->bucketCount);
  for (uint32_t probe = 0; probe < MYMAP_PROBES; ++probe) {
    MyMapSlot* bucket = m->buckets[(start + probe) % uint32_t(m->bucketCount)];
    for (int s = 0; s < MYMAP_SLOTS; ++s) {
      if (bucket[s].key[0] != '\0') continue;
      strcpy(bucket[s].key, key);
      bucket[s].value = value;
      return 0;
    }
  }
  return -1;
}

int32_t SearchMyMap(const MyMap* m, const char* key) {
  if (m->bucketCount <= 0 || !KeyFits(key)) return -1;
  const uint32_t start = Hash(key) % uint32_t(m->bucketCount);
  // Every probe is looked at: a free slot does not end the search.
  for (uint32_t probe = 0; probe < MYMAP_PROBES; ++probe) {
    const MyMapSlot* bucket = m->buckets[(start + probe) % uint32_t(m->bucketCount)];
    for (int s = 0; s < MYMAP_SLOTS; ++s) {
      if (strcmp(bucket[s].key, key) == 0) return bucket[s].value;
    }
  }
  return -1;
}

int ClearMyMap(MyMap* m) {
  for (int32_t b = 0; b < m->bucketCount; ++b) free(m->buckets[b]);
  free(m->buckets);
  return InitMyMap(m);
}
