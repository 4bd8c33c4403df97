// Small containers of the classifiers and the Korean and Chinese front ends: `MyVector`, a
// growable array of fixed-size elements copied by value; `MyVectorAddr`, a growable array of
// owned `MyVector` records; `MyMap`, a map from short strings to ints with a bucket count fixed
// when it is allocated. Plain records handled by free functions returning 0, or -1 when memory
// runs out (the record is then unchanged).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MyVector {
  int32_t count;        // elements in use
  void* data;           // capacity * elementSize bytes, owned
  int32_t elementSize;  // fixed by VECTOR_Initialize
  int32_t capacity;     // elements the storage holds
} MyVector;

typedef struct MyVectorAddr {
  int32_t count;
  MyVector** items;  // owned array; every held vector is an owned heap record
  int32_t capacity;
} MyVectorAddr;

// Longest key a map tells apart: the names of the model files are 1 to 31 bytes.
#define MYMAP_KEY_MAX 31
#define MYMAP_SLOTS 3     // slots per bucket
#define MYMAP_PROBES 257  // buckets probed per insert or search

typedef struct MyMapSlot {
  int32_t value;                // -1 in a fresh slot
  char key[MYMAP_KEY_MAX + 1];  // empty: the slot is free
} MyMapSlot;

typedef struct MyMap {
  int32_t bucketCount;
  MyMapSlot* slots;  // owned: bucketCount buckets of MYMAP_SLOTS slots, back to back
  // In the same block as the slots, one per slot: the key's hash with the top bit set, 0 for a
  // free slot. A search reads these packed words and compares a key only where they match.
  uint32_t* tags;
} MyMap;

MyVector* VECTOR_Initialize(MyVector* v, int32_t elementSize);
void* GetValueMyVector(const MyVector* v, int32_t index);
int32_t GetSizeMyVector(const MyVector* v);
int SetSizeMyVector(MyVector* v, int32_t n);
int SetValueMyVector(MyVector* v, const void* element, int32_t index);
int PushBackMyVector(MyVector* v, const void* element);
int VECTOR_Finalize(MyVector* v);

int InitMyVectorAddr(MyVectorAddr* a);
MyVector* GetValueMyVectorAddr(const MyVectorAddr* a, int32_t index);
int32_t GetSizeMyVectorAddr(const MyVectorAddr* a);
int SetSizeMyVectorAddr(MyVectorAddr* a, int32_t n);
int SetValueMyVectorAddr(MyVectorAddr* a, MyVector* item, int32_t index);
int PushBackMyVectorAddr(MyVectorAddr* a, MyVector* item);
int ClearMyVectorAddr(MyVectorAddr* a);

int InitMyMap(MyMap* m);
// Sizes the map for `n` entries: n / 2 buckets, at least one.
int AllocateMyMap(MyMap* m, int32_t n);
// 0, or -1 when no free slot is found within the probes, the key is empty or longer than
// MYMAP_KEY_MAX, or the map has no buckets. A key inserted twice is stored twice.
int InsertMyMap(MyMap* m, const char* key, int32_t value);
// The value of the first entry of `key` in probe order, or -1. Entries are never removed and each
// takes the first free slot of its probe order, so the search ends at the first free slot it meets.
int32_t SearchMyMap(const MyMap* m, const char* key);
int ClearMyMap(MyMap* m);

#ifdef __cplusplus
}
#endif
