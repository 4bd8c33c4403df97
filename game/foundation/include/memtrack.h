// Debug allocation tracker: records every block it hands out, newest first,
// and appends the guard bytes AA CC AA CC after the caller's bytes. Nothing in
// the library allocates through it.
#ifndef VAYLO_MEMTRACK_H
#define VAYLO_MEMTRACK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MemTrackRecord {
  struct MemTrackRecord* next;  // older record
  int32_t id;                   // allocation number
  int32_t size;                 // bytes asked for
  void* block;
} MemTrackRecord;

void* memtrack_allocMem(int size, const char* file);
void memtrack_freeMem(void* block, const char* file);
void memtrack_freeTrackingEntry(void* block, const char* file);
void memtrack_clearTrackingList(void);
void memtrack_reportMem(void);

// Read access to the tracker's statics, for tests.
const MemTrackRecord* memtrack_getChunkList(void);
int32_t memtrack_getTotalMemUsage(void);
int32_t memtrack_getChunkID(void);

#ifdef __cplusplus
}
#endif

#endif  // VAYLO_MEMTRACK_H
