// Segregated-fit memory pool over one caller-given buffer: 120 size bins, boundary tags, immediate
// coalescing. Nothing in the engine calls it; an embedding program initialises it and uses it
// through MEM_pelorin_* or the PUB_ wrappers.
//
// Chunk layout (offsets in bytes from the chunk start, chunks on 4 mod 8 within the pool):
//   0: size, bit 0 set while in use;  4..: the caller's block (8-byte aligned);
//   free chunks: 4: next, 8: previous (32-bit links);  size-4: the size again (boundary tag).
// On 64-bit hosts the links stay 32 bits wide: a link is the offset of a chunk from
// g_pmalloc_pool_buffer, or kMemBinLinkBase + bin index for a bin head. Pools are therefore
// capped just below that base (about 4 GiB).
#pragma once
#include <cstddef>
#include <cstdint>

#include "kq/export.h"

constexpr int kMemBinCount = 120;
constexpr uint32_t kMemBinLinkBase = 0xFFFFFF00u;
constexpr uint32_t kMemMinPool = 1024;

// One bin head: size (0), next, previous, spare (0).
struct KQMEMBIN {
  uint32_t size;
  uint32_t next;
  uint32_t prev;
  uint32_t spare;
};

extern "C" {
KQ_EXPORT extern void* g_pmalloc_pool_buffer_bak;
KQ_EXPORT extern uint8_t* g_pmalloc_pool_buffer;
KQ_EXPORT extern uint32_t g_uimalloc_pool_size;
KQ_EXPORT extern KQMEMBIN g_AMMav[kMemBinCount];
KQ_EXPORT extern KQMEMBIN* g_pmalloc_maxbin;
KQ_EXPORT extern int32_t g_malloced_mem;
KQ_EXPORT extern int32_t g_freed_mem;
KQ_EXPORT extern int32_t g_n_mallocs;
KQ_EXPORT extern int32_t g_n_frees;

// Does nothing when size < 1024. A second call forgets every block of the first.
KQ_EXPORT void MEM_pelorin_init_memory(void* buffer, uint32_t size);
// Null for 0 bytes, when nothing fits, or before initialisation.
KQ_EXPORT void* MEM_pelorin_malloc(uint32_t n);
// Null or a block of this pool; ignored before initialisation.
KQ_EXPORT void MEM_pelorin_free(void* p);
// Null when count x size overflows or does not fit.
KQ_EXPORT void* MEM_pelorin_calloc(uint32_t count, uint32_t size);
// Never shrinks; when growing fails p stays valid and null is returned. n = 0 releases p.
KQ_EXPORT void* MEM_pelorin_realloc(void* p, uint32_t n);
KQ_EXPORT int32_t MEM_pelorin_GetFreeMemSize(void);
KQ_EXPORT uint32_t request2size(uint32_t n);
KQ_EXPORT KQMEMBIN* size2bin(uint32_t chunkSize);
KQ_EXPORT void set_size(void* chunk, uint32_t size);
KQ_EXPORT void split(void* chunk, uint32_t size);
KQ_EXPORT void consollink(void* chunk);

KQ_EXPORT void* PUB_Malloc(uint32_t n);
KQ_EXPORT void PUB_Free(void* p);
KQ_EXPORT int32_t PUB_GetFreeMemSize(void);
}
