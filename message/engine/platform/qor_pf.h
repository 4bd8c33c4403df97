// Platform layer of the message engine: every file, memory and random-number access of the
// engine goes through these operations, so the rest of the engine calls no libc directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {

// File record, usually on the caller's stack.
struct QORPF_FILE {
  FILE* m_pFile;        // open stream, null when closed
  int32_t m_nReserved;  // cleared by open and close
};

// Opens a stream with fopen's mode text on a regular file only: a link at the name is not
// followed and a FIFO or device does not block; any of them gives null.
QORPF_FILE* QorPF_FileOpen(const char* path, const char* mode, QORPF_FILE* file);
int QorPF_FileClose(QORPF_FILE* file);
// Whole block or nothing: size when all size bytes moved, else 0 (also for size 0).
size_t QorPF_FileRead(void* buffer, size_t size, QORPF_FILE* file);
size_t QorPF_FileWrite(const void* buffer, size_t size, QORPF_FILE* file);
long QorPF_FileTell(QORPF_FILE* file);
int QorPF_FileSeek(QORPF_FILE* file, long offset, int origin);
// Length in bytes; the position is kept (0 and left at the end when it cannot be told).
long QorPF_FileGetSize(QORPF_FILE* file);

// Replacing a file whole (kq/user_file.h): a new temporary beside path (O_CREAT|O_EXCL|O_NOFOLLOW,
// mode 0600), opened for reading and writing; its name goes to tmpName (tmpSize bytes). Commit
// flushes and syncs it, renames it over path and syncs the folder; Abandon closes and removes it.
// Each returns 1 or 0; after a 0 the file under path is as it was.
int QorPF_FileCreateBeside(const char* path, QORPF_FILE* file, char* tmpName, size_t tmpSize);
int QorPF_FileCommitBeside(QORPF_FILE* file, const char* tmpName, const char* path);
void QorPF_FileAbandonBeside(QORPF_FILE* file, const char* tmpName);
// Empties an open file and goes back to its start: 1, or 0 when it cannot.
int QorPF_FileTruncate(QORPF_FILE* file);

// Null for size 0 or when memory is exhausted; the block is not cleared.
void* QorPF_MemAllocRelease(size_t size);
void QorPF_MemFreeRelease(void* block);
void QorPF_MemSet(void* block, int value, size_t length);
void QorPF_MemCopy(void* target, const void* source, size_t length);

// Allocation log for debugging leaks: blocks taken and given back through these are numbered,
// kept in a table of 100,000 records and written one line each ("<number>\tAlloc|Free\t<file>
// \t<function>\t<size>") to /sdcard/MemoryCheck.txt, below ZQVOMAWVGALIBS_ROOT when that is set.
// The log is opened for appending for every line; a log that cannot be opened (or is a link or
// not a regular file) is skipped. Nothing in the engine calls these.
struct QORPF_MEMINFO {
  int32_t m_nID;         // allocation number, -1 when unused
  uintptr_t m_pAddress;  // 0 when unused (a 32-bit field where addresses are 32 bits)
  uint32_t m_nSize;
};
constexpr int kQorPFMemInfoEntries = 100000;
extern QORPF_MEMINFO g_MI[kQorPFMemInfoEntries];
extern int32_t g_nMemID;  // the next allocation number

// Straight from the heap (a size of 0 is passed on), then logged; null when memory is short.
void* QorPF_CheckMemAlloc(size_t size, const char* file, const char* function);
int QorPF_CheckLogAlloc(void* block, size_t size, const char* file, const char* function);
// 1, or 0 for size 0 (nothing recorded). The table is cleared when the counter is 0.
int QorPF_RecordMemInfo(void* block, size_t size, const char* file, const char* function);
void QorPF_CheckMemFree(void* block, const char* file, const char* function);
// Logs the release with the block's latest record (-1 and 0 when it has none).
void QorPF_CheckLogFree(void* block, const char* file, const char* function);
void qorPF_InitMemInfo(void);
// Fills the first unused record: 1, or 0 when every record holds an address.
int qorPF_PutMemInfo(void* block, int32_t number, uint32_t size);
// The latest record of a block (searched from the last one): 1, or 0 when there is none.
int qorPF_GetMemInfo(void* block, int32_t* number, uint32_t* size);

// lrand48 / srand48 (seeded with the current time in seconds).
long QorPF_Rand(void);
void QorPF_SRand(void);

}  // extern "C"
