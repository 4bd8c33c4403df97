// Portability layer: POSIX threads and semaphores, the monotonic clock, stdio, the Android log.
#include "posfusion/krtl.h"

#include <android/log.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "kq/user_file.h"

namespace {

// Continuation of KRTL_StrTok (the layer's only state).
wchar_t* m_strTokNext = nullptr;

// Narrows a wide string into buf (capacity cap, terminator included). False when it does not fit.
bool NarrowInto(char* buf, size_t cap, const wchar_t* src) {
  // A null source is refused before buf is touched.
  if (src == nullptr) return false;
  for (size_t i = 0; i < cap; ++i) {
    // Only the low byte is kept, so a wide 0xE9 becomes byte 0xE9. The terminator is copied too,
    // before the test that ends the loop.
    buf[i] = static_cast<char>(src[i] & 0xFF);
    if (src[i] == 0) return true;
  }
  // The cut text still ends in a terminator. With cap 8, seven characters fit and return true;
  // eight keep the first seven and return false.
  buf[cap - 1] = '\0';
  return false;
}

// Steps 1 and 2 of every formatting call: narrow the format, format narrowly into text.
// Returns the full formatted length, or -1 when the format is refused or formatting fails.
int FormatNarrow(char (&text)[KRTL_FORMAT_BUFFER], const wchar_t* format, va_list ap) {
  char narrow[KRTL_FORMAT_BUFFER];
  // Cleared first, so a refused format leaves an empty string and not stack garbage.
  text[0] = '\0';
  if (!NarrowInto(narrow, sizeof narrow, format)) return -1;
  // The format is narrow by now, so %s takes a char*. The result can exceed what text holds: a
  // 1500-character result returns 1500 while text keeps the first 1023.
  return vsnprintf(text, sizeof text, narrow, ap);
}

void WriteDebugLine(const char* text) {
  // The text goes in as an argument, so percent signs already in it are not read as conversions.
  __android_log_print(ANDROID_LOG_DEBUG, nullptr, "%s\n", text);
}

// Returns 1 when a line was written, 0 when formatting failed. It consumes ap, and the caller
// still has to call va_end.
int DebugPrintV(const wchar_t* format, va_list ap) {
  char text[KRTL_FORMAT_BUFFER];
  if (FormatNarrow(text, format, ap) < 0) return 0;
  WriteDebugLine(text);
  return 1;
}

// Opens with already narrowed path and mode, writing the two trace lines.
FILE* OpenNarrow(const char* path, const char* mode) {
  KRTL_DebugPrintf(L"*FileOpen: <%s>\n", path);
  __android_log_print(ANDROID_LOG_DEBUG, nullptr, "*****************%s  %s************\n", path,
                      mode);
  // Reads take regular files only, never through a link and never waiting on a FIFO.
  if (std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rb") == 0)
    return kq::userfile::OpenReadStream(path);
  // Every mode other than the exact strings "r" and "rb" comes here, "r+" included.
  return fopen(path, mode);
}

}  // namespace

extern "C" {

int KRTL_InitializeThread(void) { return 1; }
int KRTL_FinaiizeThread(void) { return 1; }
// The variadic stubs ignore their arguments and return 0. No thread table is kept, so
// KRTL_WaitThread returns at once and does not join a thread made by KRTL_CreateThread.
int KRTL_RegisterThreadInfo(...) { return 0; }
int KRTL_StartThread(...) { return 0; }
int KRTL_SuspendThread(...) { return 0; }
int KRTL_ResumeThread(...) { return 0; }
int KRTL_SignalThread(...) { return 0; }
int KRTL_WaitThread(...) { return 0; }
int KRTL_DeleteThread(...) { return 0; }
int KRTL_GetCurrentThread(...) { return 0; }
int KRTL_GetCurrentThreadId(...) { return 0; }
int KRTL_SetThreadPriority(...) { return 0; }
int KRTL_GetThreadPriority(...) { return 0; }
int KRTL_GetThreadId(...) { return 0; }

// The first three arguments are ignored. The thread has default attributes and is therefore
// joinable; arg must stay valid until start has finished with it. A null start or a failed
// creation gives 0.
pthread_t KRTL_CreateThread(void*, void*, void*, void* (*start)(void*), void* arg) {
  pthread_t id{};
  if (start == nullptr || pthread_create(&id, nullptr, start, arg) != 0) return 0;
  return id;
}

void KRTL_Sleep(uint32_t ms) { usleep(static_cast<useconds_t>(ms) * 1000u); }

int32_t KRTL_GetTickCount(void) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The sum is formed in 64 bits and then cut to 32: 1 s and 250000000 ns give 1250. The value
  // turns negative after about 24.8 days and repeats after about 49.7, so intervals need unsigned
  // subtraction.
  uint32_t ms = static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                      static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
  return static_cast<int32_t>(ms);  // wraps in 32 bits
}

int KRTL_CreateTimer(...) { return 0; }
int KRTL_DeleteTimer(...) { return 0; }
int KRTL_StartTimer(...) { return 0; }
int KRTL_StopTimer(...) { return 0; }
int KRTL_GetLastError(void) { return 0; }
int KRTL_ShowKeypad(...) { return 1; }
int KRTL_HideKeypad(...) { return 1; }
int KRTL_GetKeypadText(...) { return 1; }

KRTL_HANDLE KRTL_CreateMutex(void*, int, const wchar_t*) {
  // The handle is a heap block owned by the caller until KRTL_DeleteMutex. Default attributes are
  // used, so a thread must not lock it again while holding it.
  auto* m = static_cast<pthread_mutex_t*>(malloc(sizeof(pthread_mutex_t)));
  if (m == nullptr) return nullptr;
  if (pthread_mutex_init(m, nullptr) != 0) {
    // Initialisation failed, so there is nothing to destroy and only the memory is released.
    free(m);
    return nullptr;
  }
  return m;
}
int KRTL_LockMutex(KRTL_HANDLE mutex) {
  // A null handle is skipped, and the result is 0 either way, so it does not tell the caller
  // whether a lock was taken.
  if (mutex != nullptr) pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex));
  return 0;
}
int KRTL_UnlockMutex(KRTL_HANDLE mutex) {
  if (mutex != nullptr) pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
  return 0;
}
int KRTL_DeleteMutex(KRTL_HANDLE mutex) {
  if (mutex != nullptr) {
    // Destroy must come before free, and no thread may hold or wait for the mutex at this point.
    pthread_mutex_destroy(static_cast<pthread_mutex_t*>(mutex));
    free(mutex);
  }
  return 0;
}
int KRTL_WaitMutex(...) { return 0; }

// Critical sections live in the caller's storage and return the pthread error code, unlike the
// mutex calls above.
int KRTL_InitializeCriticalSection(pthread_mutex_t* cs) { return pthread_mutex_init(cs, nullptr); }
int KRTL_EnterCriticalSection(pthread_mutex_t* cs) { return pthread_mutex_lock(cs); }
int KRTL_LeaveCriticalSection(pthread_mutex_t* cs) { return pthread_mutex_unlock(cs); }
int KRTL_DeleteCriticalSection(pthread_mutex_t* cs) { return pthread_mutex_destroy(cs); }

// An event is a semaphore starting at 0. A set that comes before the wait is remembered, each set
// lets one wait through, and two sets let two through.
KRTL_HANDLE KRTL_CreateEvent(...) { return KRTL_CreateSemaphore(0, 0); }
int KRTL_SetEvent(KRTL_HANDLE event) { return KRTL_ReleaseSemaphore(event); }
int KRTL_WaitEvent(KRTL_HANDLE event) { return KRTL_WaitSemaphore(event); }
// Leaves the count alone, so a set that is already pending still releases the next wait.
int KRTL_ResetEvent(...) { return 1; }
int KRTL_DeleteEvent(KRTL_HANDLE event) { return KRTL_DeleteSemaphore(event); }

KRTL_HANDLE KRTL_CreateSemaphore(int, unsigned int initialCount) {
  auto* s = static_cast<sem_t*>(malloc(sizeof(sem_t)));
  if (s == nullptr) return nullptr;
  // The zero second argument keeps the semaphore private to this process.
  if (sem_init(s, 0, initialCount) != 0) {
    free(s);
    return nullptr;
  }
  return s;
}
int KRTL_WaitSemaphore(KRTL_HANDLE sem) {
  if (sem != nullptr) {
    // A signal handler can interrupt sem_wait before the count was taken. Without the retry the
    // caller would go on as if it had been released.
    while (sem_wait(static_cast<sem_t*>(sem)) != 0 && errno == EINTR) {
    }
  }
  return 0;
}
int KRTL_ReleaseSemaphore(KRTL_HANDLE sem) {
  if (sem != nullptr) sem_post(static_cast<sem_t*>(sem));
  return 0;
}
int KRTL_DeleteSemaphore(KRTL_HANDLE sem) {
  if (sem != nullptr) {
    sem_destroy(static_cast<sem_t*>(sem));
    free(sem);
  }
  return 0;
}

void KRTL_InitMessage(KRTL_MSG* msg) {
  if (msg != nullptr) memset(msg, 0, sizeof *msg);
}
int KRTL_PostMessage(KRTL_MSG*) { return 1; }
int KRTL_GetMessage(...) { return 0; }
int KRTL_PostMessageA(uint16_t code, uint16_t arg, uint32_t p1, uint32_t p2, uint32_t p3,
                      uint32_t p4, uint32_t p5, uint32_t p6) {
  // The message lives in this stack frame, so it is valid only during the KRTL_PostMessage call.
  KRTL_MSG msg;
  KRTL_InitMessage(&msg);
  msg.wCode = code;
  msg.wArg = arg;
  const uint32_t params[6] = {p1, p2, p3, p4, p5, p6};
  memcpy(msg.nParam, params, sizeof params);
  return KRTL_PostMessage(&msg);
}
int KRTL_PostMessageB(uint16_t code, uint16_t arg, uint32_t p1, uint32_t p2, const KRTL_MSG* source,
                      uint32_t p5) {
  // Forwards the fifth and sixth parameters of source as the third and fourth of the new message;
  // a null source gives zeros.
  uint32_t p3 = source != nullptr ? source->nParam[4] : 0;
  uint32_t p4 = source != nullptr ? source->nParam[5] : 0;
  return KRTL_PostMessageA(code, arg, p1, p2, p3, p4, p5, 0);
}

void* KRTL_MemAlloc(size_t size) {
  void* block = malloc(size);
  // KRTL_Assert has an empty body, so neither check stops the call. A failed allocation returns
  // null and the caller has to test for it.
  KRTL_Assert(size != 0);
  KRTL_Assert(block != nullptr);
  return block;
}
// When this returns null for a nonzero size the old block is still allocated, so the caller must
// keep the old pointer until it has checked.
void* KRTL_MemRealloc(void* block, size_t size) { return realloc(block, size); }
void KRTL_MemFree(void* block) { free(block); }
void* KRTL_MemSet(void* dst, int value, size_t size) { return memset(dst, value, size); }
void* KRTL_MemCpy(void* dst, const void* src, size_t size) { return memcpy(dst, src, size); }
int KRTL_MemCmp(const void* a, const void* b, size_t size) { return memcmp(a, b, size); }
void* KRTL_VirtualMemAlloc(...) { return nullptr; }
void KRTL_VirtualMemFree(...) {}
void KRTL_ShowMemory(...) {}
void KRTL_Assert(int) {}

size_t KRTL_StrLen(const wchar_t* s) { return wcslen(s); }
wchar_t* KRTL_StrCpy(wchar_t* dst, const wchar_t* src) { return wcscpy(dst, src); }
// Writes no terminator when src has n or more characters.
wchar_t* KRTL_StrNCpy(wchar_t* dst, const wchar_t* src, size_t n) { return wcsncpy(dst, src, n); }
int KRTL_StrCmp(const wchar_t* a, const wchar_t* b) { return wcscmp(a, b); }
int KRTL_StrNCmp(const wchar_t* a, const wchar_t* b, size_t n) { return wcsncmp(a, b, n); }
wchar_t* KRTL_StrStr(const wchar_t* haystack, const wchar_t* needle) {
  return const_cast<wchar_t*>(wcsstr(haystack, needle));
}
wchar_t* KRTL_StrCat(wchar_t* dst, const wchar_t* src) { return wcscat(dst, src); }
wchar_t* KRTL_StrTok(wchar_t* s, const wchar_t* delimiters) {
  // The first call passes the string, later ones null to continue. The string is modified, and
  // starting a second scan drops the position of the first.
  return wcstok(s, delimiters, &m_strTokNext);
}

// Narrows into a heap copy for the C library's numeric conversions.
static char* NarrowCopy(const wchar_t* s) {
  size_t len = wcslen(s);
  auto* copy = static_cast<char*>(malloc(len + 1));
  if (copy == nullptr) return nullptr;
  for (size_t i = 0; i < len; ++i) copy[i] = static_cast<char>(s[i] & 0xFF);
  copy[len] = '\0';
  return copy;
}
int KRTL_AtoI(const wchar_t* s) {
  char* copy = NarrowCopy(s);
  if (copy == nullptr) return 0;
  // Parsing stops at the first character that is not a digit: "12abc" gives 12, and text without a
  // leading number gives 0.
  long v = strtol(copy, nullptr, 10);
  free(copy);
  // Where long has 64 bits, 3000000000 parses in full and is clamped here to 2147483647. A 32-bit
  // long is already saturated by strtol.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
double KRTL_AtoF(const wchar_t* s) {
  char* copy = NarrowCopy(s);
  if (copy == nullptr) return 0;
  double v = strtod(copy, nullptr);
  free(copy);
  return v;
}
int KRTL_SScanf(...) { return 0; }

int KRTL_WCSToMBS(char* dst, const wchar_t* src, int n) {
  for (int i = 0; i < n; ++i) {
    dst[i] = static_cast<char>(src[i] & 0xFF);
    // The count excludes the terminator: "abc" with n 8 returns 3. With n 3 it also returns 3, but
    // no terminator is written.
    if (src[i] == 0) return i;
  }
  return n < 0 ? 0 : n;
}
int wcstombs_KRTL(char* dst, const wchar_t* src, int n) { return KRTL_WCSToMBS(dst, src, n); }
int KRTL_MBSToWCS(wchar_t* dst, const char* src, int n) {
  for (int i = 0; i < n; ++i) {
    // The unsigned cast keeps byte 0xE9 as 0xE9; a signed char would be extended to a negative
    // value.
    dst[i] = static_cast<unsigned char>(src[i]);
    if (src[i] == 0) return i;
  }
  return n < 0 ? 0 : n;
}
int mbstowcs_KRTL(wchar_t* dst, const char* src, int n) { return KRTL_MBSToWCS(dst, src, n); }

// Byte length of the character a lead byte starts (no four-byte form).
static int Utf8Width(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  return 3;
}
int KRTL_GetUTF8Length(const unsigned char* src, int n) {
  int count = 0;
  // A character cut off at the end is counted here but dropped by KRTL_UTF8ToWCS, so this count is
  // an upper bound for that function's output.
  for (int pos = 0; pos < n; pos += Utf8Width(src[pos])) ++count;
  return count;
}
int KRTL_UTF8ToWCS(wchar_t* dst, const unsigned char* src, int n) {
  int out = 0;
  int pos = 0;
  while (pos < n) {
    int width = Utf8Width(src[pos]);
    if (width > n - pos) break;  // its continuation bytes lie past the input
    const unsigned char* b = src + pos;
    if (width == 1) {
      dst[out] = b[0];
    } else if (width == 2) {
      // Five bits of the lead and six of the next byte: C3 A9 gives 3 * 64 + 41 = 233, or 0xE9.
      dst[out] = static_cast<wchar_t>(((b[0] & 0x1F) << 6) | (b[1] & 0x3F));
    } else {
      // Four, six and six bits: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
      dst[out] = static_cast<wchar_t>(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
    }
    ++out;
    pos += width;
  }
  // No terminator is written; the caller adds one at this index if it needs it. Output never
  // exceeds n entries.
  return out;
}

int KRTL_SPrintf(wchar_t* dst, const wchar_t* format, ...) {
  char text[KRTL_FORMAT_BUFFER];
  va_list ap;
  va_start(ap, format);
  int result = FormatNarrow(text, format, ap);
  va_end(ap);
  // After a failure dst receives an empty string, and the negative result is still returned.
  if (result < 0) text[0] = '\0';
  // Widen up to the terminator; text never holds more than 1023 characters.
  size_t i = 0;
  for (; i < sizeof text - 1 && text[i] != '\0'; ++i) dst[i] = static_cast<unsigned char>(text[i]);
  dst[i] = 0;
  // This is the full formatted length, which can be larger than the number of characters stored in
  // dst.
  return result;
}
int KRTL_VsnPrintf(wchar_t* dst, size_t count, const wchar_t* format, va_list ap) {
  // Formats wide directly. A result that does not fit gives a negative value, not the full length
  // KRTL_SPrintf reports.
  return vswprintf(dst, count, format, ap);
}
int KRTL_VsPrintf(wchar_t* dst, const wchar_t* format, va_list ap) {
  // No capacity is passed in, so dst must have room for KRTL_FORMAT_BUFFER wide characters.
  return KRTL_VsnPrintf(dst, KRTL_FORMAT_BUFFER, format, ap);
}

FILE* KRTL_FileOpen(const wchar_t* path, const wchar_t* mode) {
  char narrowPath[KRTL_PATH_BUFFER] = {};
  char narrowMode[KRTL_MODE_BUFFER] = {};
  // A cut path would name another file: refuse what does not fit.
  if (!NarrowInto(narrowPath, sizeof narrowPath, path) ||
      !NarrowInto(narrowMode, sizeof narrowMode, mode)) {
    return nullptr;
  }
  return OpenNarrow(narrowPath, narrowMode);
}
int KRTL_FileClose(FILE* stream) { return fclose(stream); }
size_t KRTL_FileRead(void* buffer, size_t size, size_t count, FILE* stream) {
  return fread(buffer, size, count, stream);
}
size_t KRTL_FileWrite(const void* buffer, size_t size, size_t count, FILE* stream) {
  return fwrite(buffer, size, count, stream);
}
int KRTL_FileSeek(FILE* stream, long offset, int origin) {
  static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // The range check guards the table lookup; origins 0, 1 and 2 mean start, current position and
  // end.
  if (origin < 0 || origin > 2) return -1;
  return fseek(stream, offset, kWhence[origin]) == 0 ? 0 : -1;
}
long KRTL_FileTell(FILE* stream) { return ftell(stream); }
int KRTL_FileEOF(FILE* stream) { return feof(stream) ? 1 : 0; }
int KRTL_IsValidFile(FILE* stream) { return stream != nullptr ? 1 : 0; }
int KRTL_IsFileExist(const wchar_t* path) {
  // Existence is tested by opening for reading, so a file this process may not read counts as
  // absent.
  FILE* f = KRTL_FileOpen(path, L"rb");
  if (f == nullptr) return 0;
  fclose(f);
  return 1;
}
long KRTL_FileSize(const wchar_t* path) {
  FILE* f = KRTL_FileOpen(path, L"rb");
  if (f == nullptr) return -1;
  // Stays -1 when the seek fails, so an error differs from an empty file, which gives 0.
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  fclose(f);
  return size;
}
int KRTL_CreateDirectory(const wchar_t* path) {
  char narrow[KRTL_PATH_BUFFER] = {};
  if (!NarrowInto(narrow, sizeof narrow, path)) return 0;
  // The engine's directories hold the user's location history: owner only.
  return mkdir(narrow, 0700) == 0 ? 1 : 0;
}
int KRTL_IsDirectoryExist(const wchar_t* path) {
  char narrow[KRTL_PATH_BUFFER] = {};
  if (!NarrowInto(narrow, sizeof narrow, path)) return 0;
  struct stat st {};
  // stat follows links, so a link to a directory counts as one.
  return (stat(narrow, &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
}

int KRTL_DebugPrintf(const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The outcome is dropped: this variant returns 1 even when nothing was written, while
  // KRTL_DebugPrintfA reports it.
  DebugPrintV(format, ap);
  va_end(ap);
  return 1;
}
int KRTL_DebugPrintfA(int enable, const wchar_t* format, ...) {
  // Tested before any formatting, so a disabled message costs only the call.
  if (enable == 0) return 0;
  va_list ap;
  va_start(ap, format);
  int written = DebugPrintV(format, ap);
  va_end(ap);
  return written;
}
int KRTL_Initialize(void) { return KRTL_InitializeThread(); }
int KRTL_Finalize(void) { return KRTL_FinaiizeThread(); }

}  // extern "C"
