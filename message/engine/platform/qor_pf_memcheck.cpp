// Allocation log of the platform layer: numbered allocations and releases in a table and a
// text log, for finding leaks by hand on a device.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kq/user_file.h"
#include "qor_pf.h"

extern "C" {
// Numbers allocations, keeps them in a fixed table and appends a text line for each allocation and
// release. An allocation is logged first and then stored in g_MI under the number in g_nMemID; a
// release searches the table by address so that its line repeats that number and size. A release
// leaves its record in place, so an address that malloc hands out again can have several records.
QORPF_MEMINFO g_MI[kQorPFMemInfoEntries];
// Zero also means "start afresh": the next recorded allocation clears the table before it takes
// number 0.
int32_t g_nMemID = 0;
}

namespace {

const std::string& LogPath() {
  // Built once, on the first call, so later changes of the variable have no effect. With the root
  // "/tmp/x" the log is /tmp/x/sdcard/MemoryCheck.txt.
  static const std::string path = [] {
    const char* root = std::getenv("ZQVOMAWVGALIBS_ROOT");
    return std::string(root != nullptr ? root : "") + "/sdcard/MemoryCheck.txt";
  }();
  return path;
}

const char* Text(const char* s) { return s != nullptr ? s : ""; }

// Appends one line; a log that cannot be opened, or is not a regular file, is skipped.
void LogLine(const char* verb, int32_t number, const char* file, const char* function,
             size_t size) {
  char small[512];
  // snprintf returns the full length even when it cuts the text: 511 still fits with its
  // terminator, while 512 or more is formatted again below.
  const int n = std::snprintf(small, sizeof small, "%d\t%s\t%s\t%s\t%zu\n", number, verb,
                              Text(file), Text(function), size);
  if (n < 0) return;
  std::string line;
  if (static_cast<size_t>(n) < sizeof small) {
    line.assign(small, static_cast<size_t>(n));
  } else {
    // One byte more for the terminator, which the second resize drops again.
    line.resize(static_cast<size_t>(n) + 1);
    std::snprintf(line.data(), line.size(), "%d\t%s\t%s\t%s\t%zu\n", number, verb, Text(file),
                  Text(function), size);
    line.resize(static_cast<size_t>(n));
  }
  std::FILE* log = kq::userfile::OpenAppendStream(LogPath().c_str());
  if (log == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), log);
  std::fclose(log);
}

}  // namespace

extern "C" {

void qorPF_InitMemInfo(void) {
  for (QORPF_MEMINFO& e : g_MI) e = QORPF_MEMINFO{-1, 0, 0};
}

int qorPF_PutMemInfo(void* block, int32_t number, uint32_t size) {
  for (QORPF_MEMINFO& e : g_MI)
    if (e.m_pAddress == 0) {
      // A null block would store address 0, leaving the record unused.
      e = QORPF_MEMINFO{number, reinterpret_cast<uintptr_t>(block), size};
      return 1;
    }
  return 0;
}

int qorPF_GetMemInfo(void* block, int32_t* number, uint32_t* size) {
  const auto address = reinterpret_cast<uintptr_t>(block);
  // Address 0 marks unused records, so a null block must not reach the search.
  if (address == 0) return 0;
  // Records fill upwards, so searching downwards meets the newest record of a reused address
  // first.
  for (int i = kQorPFMemInfoEntries - 1; i >= 0; --i)
    if (g_MI[i].m_pAddress == address) {
      if (number != nullptr) *number = g_MI[i].m_nID;
      if (size != nullptr) *size = g_MI[i].m_nSize;
      return 1;
    }
  return 0;
}

int QorPF_RecordMemInfo(void* block, size_t size, const char* file, const char* function) {
  if (size == 0) return 0;
  if (g_nMemID == 0) qorPF_InitMemInfo();
  const int32_t number = g_nMemID;
  LogLine("Alloc", number, file, function, size);
  // The table holds 32 bits of size and caps larger values, while the log line has the full size.
  // With a full table the allocation is still logged and numbered.
  qorPF_PutMemInfo(block, number, size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size));
  // The numbering starts over (with a cleared table) rather than running past the largest int.
  g_nMemID = number == INT32_MAX ? 0 : number + 1;
  return 1;
}

int QorPF_CheckLogAlloc(void* block, size_t size, const char* file, const char* function) {
  return QorPF_RecordMemInfo(block, size, file, function);
}

void* QorPF_CheckMemAlloc(size_t size, const char* file, const char* function) {
  void* block = std::malloc(size);
  // A block obtained for size 0 is returned but not logged.
  if (block != nullptr) QorPF_CheckLogAlloc(block, size, file, function);
  return block;
}

void QorPF_CheckLogFree(void* block, const char* file, const char* function) {
  int32_t number = -1;
  uint32_t size = 0;
  if (!qorPF_GetMemInfo(block, &number, &size)) number = -1, size = 0;
  LogLine("Free", number, file, function, size);
}

void QorPF_CheckMemFree(void* block, const char* file, const char* function) {
  // Logged before the release: until free runs, the address cannot be handed out again and logged
  // as a new allocation.
  QorPF_CheckLogFree(block, file, function);
  std::free(block);
}

}  // extern "C"
