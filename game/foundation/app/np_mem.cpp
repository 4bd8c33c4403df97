#include "np_mem.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace {
// Relaxed: the engine is single-threaded; the atomic only keeps a stray
// caller on another thread from tearing the count.
std::atomic<uint64_t> g_allocCalls{0};

// Test seam: the allocating calls left before each one fails; -1 never fails.
std::atomic<int64_t> g_allocsBeforeFailure{-1};

// Counts the call; false when the seam makes it fail.
inline bool CountAlloc() {
  g_allocCalls.fetch_add(1, std::memory_order_relaxed);
  int64_t left = g_allocsBeforeFailure.load(std::memory_order_relaxed);
  if (left < 0) return true;
  if (left == 0) return false;
  g_allocsBeforeFailure.store(left - 1, std::memory_order_relaxed);
  return true;
}
}  // namespace

extern "C" {

void* np_malloc(int size) {
  if (!CountAlloc() || size <= 0) return nullptr;
  return malloc(static_cast<size_t>(size));
}

void* np_calloc(int count, int size) {
  if (!CountAlloc() || count <= 0 || size <= 0) return nullptr;
  // calloc checks the product for overflow itself.
  return calloc(static_cast<size_t>(count), static_cast<size_t>(size));
}

void* np_realloc(void* block, int size) {
  if (!CountAlloc() || size < 0) return nullptr;
  return realloc(block, static_cast<size_t>(size));
}

void np_free(void* block) {
  if (block != nullptr) free(block);
}

void* np_malloc_dbg(int size, const char*, int) { return np_malloc(size); }
void* np_calloc_dbg(int count, int size, const char*, int) { return np_calloc(count, size); }
void* np_realloc_dbg(void* block, int size, const char*, int) { return np_realloc(block, size); }
void np_free_dbg(void* block, const char*, int) { np_free(block); }

void* np_memset(void* dst, int value, size_t count) { return memset(dst, value, count); }
void* np_memcpy(void* dst, const void* src, size_t count) { return memcpy(dst, src, count); }
void* np_memmove(void* dst, const void* src, size_t count) { return memmove(dst, src, count); }
int np_memcmp(const void* a, const void* b, size_t count) { return memcmp(a, b, count); }
void* np_memchr(const void* block, int value, size_t count) {
  return const_cast<void*>(memchr(block, value, count));
}

void np_mem_stats(void) {}

uint64_t np_get_alloc_count(void) { return g_allocCalls.load(std::memory_order_relaxed); }

void np_set_alloc_failure(int64_t allocationsBeforeFailure) {
  g_allocsBeforeFailure.store(allocationsBeforeFailure, std::memory_order_relaxed);
}

}  // extern "C"
