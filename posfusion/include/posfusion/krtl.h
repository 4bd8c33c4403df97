// Portability layer of the positioning engine: Windows-style names over POSIX threads and
// semaphores, the monotonic clock, stdio and the Android log. Every function is exported.
// Strings are wide (32-bit wchar_t) and are narrowed to their low 8 bits for the C library.
#pragma once

#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <wchar.h>

#include "kq/export.h"

static_assert(sizeof(wchar_t) == 4, "the engine's wide strings are 32-bit");

#ifdef __cplusplus
extern "C" {
#endif

// Buffer sizes of the formatting and file functions (terminator included).
#define KRTL_FORMAT_BUFFER 1024
#define KRTL_PATH_BUFFER PATH_MAX  // any path the system accepts
#define KRTL_MODE_BUFFER 64

typedef void* KRTL_HANDLE;  // mutex, event or semaphore (heap object of the layer)

// 28-byte message record: code, argument, six parameters.
typedef struct KRTL_MSG {
  uint16_t wCode;
  uint16_t wArg;
  uint32_t nParam[6];
} KRTL_MSG;

// Threads, timers, keypad, errors. Functions taking "..." ignore whatever they are given.
KQ_EXPORT int KRTL_InitializeThread(void);
KQ_EXPORT int KRTL_FinaiizeThread(void);
KQ_EXPORT int KRTL_RegisterThreadInfo(...);
KQ_EXPORT int KRTL_StartThread(...);
KQ_EXPORT int KRTL_SuspendThread(...);
KQ_EXPORT int KRTL_ResumeThread(...);
KQ_EXPORT int KRTL_SignalThread(...);
KQ_EXPORT int KRTL_WaitThread(...);
KQ_EXPORT int KRTL_DeleteThread(...);
KQ_EXPORT int KRTL_GetCurrentThread(...);
KQ_EXPORT int KRTL_GetCurrentThreadId(...);
KQ_EXPORT int KRTL_SetThreadPriority(...);
KQ_EXPORT int KRTL_GetThreadPriority(...);
KQ_EXPORT int KRTL_GetThreadId(...);
// Starts a thread running start(arg); 0 when it cannot be started.
KQ_EXPORT pthread_t KRTL_CreateThread(void* unused1, void* unused2, void* unused3,
                                      void* (*start)(void*), void* arg);
KQ_EXPORT void KRTL_Sleep(uint32_t ms);
KQ_EXPORT int32_t KRTL_GetTickCount(void);
KQ_EXPORT int KRTL_CreateTimer(...);
KQ_EXPORT int KRTL_DeleteTimer(...);
KQ_EXPORT int KRTL_StartTimer(...);
KQ_EXPORT int KRTL_StopTimer(...);
KQ_EXPORT int KRTL_GetLastError(void);
KQ_EXPORT int KRTL_ShowKeypad(...);
KQ_EXPORT int KRTL_HideKeypad(...);
KQ_EXPORT int KRTL_GetKeypadText(...);

// Synchronisation.
KQ_EXPORT KRTL_HANDLE KRTL_CreateMutex(void* attributes, int owned, const wchar_t* name);
KQ_EXPORT int KRTL_LockMutex(KRTL_HANDLE mutex);
KQ_EXPORT int KRTL_UnlockMutex(KRTL_HANDLE mutex);
KQ_EXPORT int KRTL_DeleteMutex(KRTL_HANDLE mutex);
KQ_EXPORT int KRTL_WaitMutex(...);
KQ_EXPORT int KRTL_InitializeCriticalSection(pthread_mutex_t* cs);
KQ_EXPORT int KRTL_EnterCriticalSection(pthread_mutex_t* cs);
KQ_EXPORT int KRTL_LeaveCriticalSection(pthread_mutex_t* cs);
KQ_EXPORT int KRTL_DeleteCriticalSection(pthread_mutex_t* cs);
KQ_EXPORT KRTL_HANDLE KRTL_CreateEvent(...);
KQ_EXPORT int KRTL_SetEvent(KRTL_HANDLE event);
KQ_EXPORT int KRTL_WaitEvent(KRTL_HANDLE event);
KQ_EXPORT int KRTL_ResetEvent(...);
KQ_EXPORT int KRTL_DeleteEvent(KRTL_HANDLE event);
KQ_EXPORT KRTL_HANDLE KRTL_CreateSemaphore(int unused, unsigned int initialCount);
KQ_EXPORT int KRTL_WaitSemaphore(KRTL_HANDLE sem);
KQ_EXPORT int KRTL_ReleaseSemaphore(KRTL_HANDLE sem);
KQ_EXPORT int KRTL_DeleteSemaphore(KRTL_HANDLE sem);

// Messages (accepted and dropped).
KQ_EXPORT void KRTL_InitMessage(KRTL_MSG* msg);
KQ_EXPORT int KRTL_PostMessage(KRTL_MSG* msg);
KQ_EXPORT int KRTL_GetMessage(...);
KQ_EXPORT int KRTL_PostMessageA(uint16_t code, uint16_t arg, uint32_t p1, uint32_t p2, uint32_t p3,
                                uint32_t p4, uint32_t p5, uint32_t p6);
KQ_EXPORT int KRTL_PostMessageB(uint16_t code, uint16_t arg, uint32_t p1, uint32_t p2,
                                const KRTL_MSG* source, uint32_t p5);

// Memory.
KQ_EXPORT void* KRTL_MemAlloc(size_t size);
KQ_EXPORT void* KRTL_MemRealloc(void* block, size_t size);
KQ_EXPORT void KRTL_MemFree(void* block);
KQ_EXPORT void* KRTL_MemSet(void* dst, int value, size_t size);
KQ_EXPORT void* KRTL_MemCpy(void* dst, const void* src, size_t size);
KQ_EXPORT int KRTL_MemCmp(const void* a, const void* b, size_t size);
KQ_EXPORT void* KRTL_VirtualMemAlloc(...);
KQ_EXPORT void KRTL_VirtualMemFree(...);
KQ_EXPORT void KRTL_ShowMemory(...);
KQ_EXPORT void KRTL_Assert(int condition);

// Wide strings and conversions.
KQ_EXPORT size_t KRTL_StrLen(const wchar_t* s);
KQ_EXPORT wchar_t* KRTL_StrCpy(wchar_t* dst, const wchar_t* src);
KQ_EXPORT wchar_t* KRTL_StrNCpy(wchar_t* dst, const wchar_t* src, size_t n);
KQ_EXPORT int KRTL_StrCmp(const wchar_t* a, const wchar_t* b);
KQ_EXPORT int KRTL_StrNCmp(const wchar_t* a, const wchar_t* b, size_t n);
KQ_EXPORT wchar_t* KRTL_StrStr(const wchar_t* haystack, const wchar_t* needle);
KQ_EXPORT wchar_t* KRTL_StrCat(wchar_t* dst, const wchar_t* src);
KQ_EXPORT wchar_t* KRTL_StrTok(wchar_t* s, const wchar_t* delimiters);
KQ_EXPORT int KRTL_AtoI(const wchar_t* s);
KQ_EXPORT double KRTL_AtoF(const wchar_t* s);
KQ_EXPORT int KRTL_SScanf(...);
// Keeps the low 8 bits of each unit; stops after a zero unit or n units (then unterminated).
KQ_EXPORT int KRTL_WCSToMBS(char* dst, const wchar_t* src, int n);
KQ_EXPORT int wcstombs_KRTL(char* dst, const wchar_t* src, int n);
KQ_EXPORT int KRTL_MBSToWCS(wchar_t* dst, const char* src, int n);
KQ_EXPORT int mbstowcs_KRTL(wchar_t* dst, const char* src, int n);
KQ_EXPORT int KRTL_GetUTF8Length(const unsigned char* src, int n);
// Decodes one-, two- and three-byte forms; a character cut off by n is not decoded. No terminator.
KQ_EXPORT int KRTL_UTF8ToWCS(wchar_t* dst, const unsigned char* src, int n);
// Formats narrowly (so "%s" takes an 8-bit string). dst must hold KRTL_FORMAT_BUFFER units: at most
// 1023 characters and the terminator are written. Returns the full formatted length; a format of
// KRTL_FORMAT_BUFFER units or more is refused (empty result, -1).
KQ_EXPORT int KRTL_SPrintf(wchar_t* dst, const wchar_t* format, ...);
KQ_EXPORT int KRTL_VsnPrintf(wchar_t* dst, size_t count, const wchar_t* format, va_list ap);
KQ_EXPORT int KRTL_VsPrintf(wchar_t* dst, const wchar_t* format, va_list ap);

// Files. Paths of 256 or more and modes of 64 or more characters are refused.
KQ_EXPORT FILE* KRTL_FileOpen(const wchar_t* path, const wchar_t* mode);
KQ_EXPORT int KRTL_FileClose(FILE* stream);
KQ_EXPORT size_t KRTL_FileRead(void* buffer, size_t size, size_t count, FILE* stream);
KQ_EXPORT size_t KRTL_FileWrite(const void* buffer, size_t size, size_t count, FILE* stream);
KQ_EXPORT int KRTL_FileSeek(FILE* stream, long offset, int origin);
KQ_EXPORT long KRTL_FileTell(FILE* stream);
KQ_EXPORT int KRTL_FileEOF(FILE* stream);
KQ_EXPORT int KRTL_IsValidFile(FILE* stream);
KQ_EXPORT int KRTL_IsFileExist(const wchar_t* path);
KQ_EXPORT long KRTL_FileSize(const wchar_t* path);
KQ_EXPORT int KRTL_CreateDirectory(const wchar_t* path);
KQ_EXPORT int KRTL_IsDirectoryExist(const wchar_t* path);

// Debug output: one line to the Android log, priority debug, no tag.
KQ_EXPORT int KRTL_DebugPrintf(const wchar_t* format, ...);
KQ_EXPORT int KRTL_DebugPrintfA(int enable, const wchar_t* format, ...);
KQ_EXPORT int KRTL_Initialize(void);
KQ_EXPORT int KRTL_Finalize(void);

#ifdef __cplusplus
}
#endif
