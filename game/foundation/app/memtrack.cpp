/*
 * Hands out malloc blocks and keeps a linked list of separate records for them, newest first, with
 * a running byte total and a block counter. An allocation pushes a record and adds its size; a
 * free looks the record up by address, subtracts the size and unlinks it, so its cost grows with
 * the list. The state is in plain globals without a lock, so calls must not overlap between
 * threads.
 */
#include "memtrack.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {
MemTrackRecord* gspChunkList = nullptr;
int32_t gsTotalMemUsage = 0;
int32_t gsChunkID = 0;

const unsigned char kGuard[4] = {0xAA, 0xCC, 0xAA, 0xCC};

// Unlinks and frees the record of block, if any.
void ForgetBlock(void* block) {
  MemTrackRecord* prev = nullptr;
  for (MemTrackRecord* r = gspChunkList; r != nullptr; prev = r, r = r->next) {
    if (r->block != block) continue;
    gsTotalMemUsage -= r->size;
    // The first record has no predecessor, so the list head itself moves.
    if (prev == nullptr)
      gspChunkList = r->next;
    else
      prev->next = r->next;
    free(r);
    return;
  }
}
}  // namespace

extern "C" {

void* memtrack_allocMem(int size, const char*) {
  if (size == 0) return nullptr;
  gsChunkID += 1;  // counted also when the allocation fails
  // The upper limit keeps size plus the four guard bytes within an int.
  if (size < 0 || size > INT_MAX - static_cast<int>(sizeof kGuard)) return nullptr;
  unsigned char* block =
      static_cast<unsigned char*>(malloc(static_cast<size_t>(size) + sizeof kGuard));
  if (block == nullptr) return nullptr;
  MemTrackRecord* rec = static_cast<MemTrackRecord*>(malloc(sizeof(MemTrackRecord)));
  if (rec == nullptr) return block;  // handed out untracked, without guard
  memcpy(block + size, kGuard, sizeof kGuard);
  gsTotalMemUsage += size;
  rec->next = gspChunkList;
  rec->id = gsChunkID;
  rec->size = size;
  rec->block = block;
  gspChunkList = rec;
  return block;
}

void memtrack_freeMem(void* block, const char*) {
  if (block == nullptr) return;
  ForgetBlock(block);
  free(block);
}

// Drops only the record; the block stays allocated and is still the caller's to free.
void memtrack_freeTrackingEntry(void* block, const char*) {
  if (block == nullptr) return;
  ForgetBlock(block);
}

void memtrack_clearTrackingList(void) {
  while (gspChunkList != nullptr) {
    MemTrackRecord* next = gspChunkList->next;
    free(gspChunkList);
    gspChunkList = next;
  }
}

void memtrack_reportMem(void) {}

const MemTrackRecord* memtrack_getChunkList(void) { return gspChunkList; }
int32_t memtrack_getTotalMemUsage(void) { return gsTotalMemUsage; }
int32_t memtrack_getChunkID(void) { return gsChunkID; }

}  // extern "C"
