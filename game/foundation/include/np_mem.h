// Engine heap entry points. Every block of the engine and the game is taken and
// given back through these; here they are thin wrappers of the C library heap.
#ifndef VAYLO_NP_MEM_H
#define VAYLO_NP_MEM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Null for size <= 0, else malloc(size).
void* np_malloc(int size);
// Null when count or size is <= 0 (or the product overflows), else zeroed calloc.
void* np_calloc(int count, int size);
// realloc(block, size); a negative size answers null and leaves the block alone.
void* np_realloc(void* block, int size);
// Nothing for null, else free(block).
void np_free(void* block);

// Debug forms: identical to the plain ones; the caller's file and line are ignored.
void* np_malloc_dbg(int size, const char* file, int line);
void* np_calloc_dbg(int count, int size, const char* file, int line);
void* np_realloc_dbg(void* block, int size, const char* file, int line);
void np_free_dbg(void* block, const char* file, int line);

void* np_memset(void* dst, int value, size_t count);
void* np_memcpy(void* dst, const void* src, size_t count);
void* np_memmove(void* dst, const void* src, size_t count);
int np_memcmp(const void* a, const void* b, size_t count);
void* np_memchr(const void* block, int value, size_t count);

// Statistics hook of a swapped heap; does nothing here.
void np_mem_stats(void);

// Test hook: number of allocating calls (np_malloc, np_calloc, np_realloc and
// their debug forms, whether they succeeded or not) since the library loaded.
// Tests take the difference across the code under watch. Not exported.
uint64_t np_get_alloc_count(void);
// Test hook: after this many more allocating calls succeed, every further one
// fails (answers null) until the hook is called again; -1 turns it off.
void np_set_alloc_failure(int64_t allocationsBeforeFailure);

#ifdef __cplusplus
}
#endif

#endif  // VAYLO_NP_MEM_H
