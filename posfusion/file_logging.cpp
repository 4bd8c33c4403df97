// Binary logs. The log directory is reached from the root one component at a time without
// following symlinks, created 0700 when missing; each log is created new (never emptied) at the
// first index where none of the seven files exists, and holds records encoded field by field.
#include "posfusion/file_logging.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "posfusion/krtl.h"
#include "posfusion/log_format.h"
#include "posfusion/quorin_state.h"

namespace {

namespace fmt = posfusion::logfmt;

// Must name the same folder as kLogDirComponents. This text serves the messages and the length
// check, while the components are what is opened.
constexpr char kLogDir[] = "/data/gps/SensorAiding/";
const char* const kLogDirComponents[] = {"data", "gps", "SensorAiding"};
constexpr int kLogDirDepth = 3;
// The number of values a uint16_t index can take, 0 to 65535.
constexpr unsigned kIndexCount = 65536;
// The sizeof counts the terminator, hence the 1 taken off: 26 characters. A longer base name in
// kLogs needs this and the buffer in LogName changed too.
constexpr size_t kLongestName = sizeof "CompensatedGpsPdr65535.txt" - 1;

// The values index kLogs, so both must keep the same order.
enum LogId {
  kDeliverList,
  kSensor,
  kRawGps,
  kCompensatedGps,
  kCompensatedWps,
  kWps,
  kSvStatus,
  kLogCount
};

// Ties a log's base name to the engine's global stream pointer and its messages, so that OpenLog
// and CloseLog serve all seven logs. failLine must hold one %s for the path.
struct LogDesc {
  const char* base;
  FILE** stream;
  const wchar_t* failLine;
  const wchar_t* closeLine;
};

// In the order the logs are opened and closed.
const LogDesc kLogs[kLogCount] = {
    {"DeliverList", &g_fpDeliverList,
     L"[QUORIN] Quorin_StartDeliverListLogging(): Fail to create [%s]",
     L"[QUORIN] Quorin_StopDeliverListLogging(): File is successfully closed"},
    {"Sensor", &g_fpSensorDataLog, L"[QUORIN] Quorin_StartSensorLogging(): Fail to create [%s]",
     L"[QUORIN] Quorin_StopSensorLogging(): File is successfully closed"},
    {"RawGps", &g_fpRawGpsDataLog, L"[QUORIN] Quorin_StartSRawGpsLogging(): Fail to create [%s]",
     L"[QUORIN] Quorin_StopRawGpsLogging(): File is successfully closed"},
    {"CompensatedGpsPdr", &g_fpCompensatedGpsPdrDataLog,
     L"[QUORIN] Quorin_StartCompensatedGpsPdrLogging(): Fail to create [%s]",
     L"[QUORIN] Quorin_StopCompensatedGpsPdrLogging(): File is successfully closed"},
    {"CompensatedWpsPdr", &g_fpCompensatedWpsPdrDataLog,
     L"[QUORIN] Quorin_StartCompensatedWpsPdrLogging(): Fail to create [%s]",
     L"[QUORIN] Quorin_StopCompensatedWpsPdrLogging(): File is successfully closed"},
    {"Wps", &g_fpWpsDataLog, L"[QUORIN] Quorin_StartWpsLogging(): Fail to create [%s] \n",
     L"[QUORIN] Quorin_StopWpsLogging(): File is successfully closed"},
    {"SvStatus", &g_fpSvStatusLog, L"[QUORIN] Quorin_StartSvStatusLogging(): Fail to create [%s]",
     L"[QUORIN] Quorin_StopSvStatusLogging(): File is successfully closed\n"},
};

// The environment is read once, on the first call; later changes to it have no effect. The
// reference lets SetLogRootForTesting replace the value. An empty root makes the log path start at
// the file system's root.
std::string& Root() {
  static std::string root = [] {
    const char* env = getenv("QUORINHW_ROOT");
    return std::string(env != nullptr ? env : "");
  }();
  return root;
}

std::string LogDirPath() { return Root() + kLogDir; }

// The name of a log at an index ("RawGps12.txt").
std::string LogName(LogId id, uint16_t index) {
  char name[sizeof "CompensatedGpsPdr65535.txt"];
  std::snprintf(name, sizeof name, "%s%u.txt", kLogs[id].base, static_cast<unsigned>(index));
  return name;
}

// Every log path of every index fits the engine's path buffer.
bool PathsFit() { return LogDirPath().size() + kLongestName <= QUORIN_LOG_PATH_MAX; }

// Sole owner of a descriptor, closed on destruction; -1 means it holds none. It can be moved but
// not copied, since two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  // Closes the descriptor it held before taking the new one. OpenLogParent relies on this: in each
  // step the child is opened through the old descriptor first, and only then is the old one
  // closed.
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (m_fd >= 0) close(m_fd);
      m_fd = other.m_fd;
      other.m_fd = -1;
    }
    return *this;
  }
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// O_PATH gives a handle that serves only as the base of the *at calls. O_NOFOLLOW together with
// O_DIRECTORY makes a component that is a symlink fail to open.
constexpr int kDirFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The directory holding the log directory (root/data/gps), or -1.
Fd OpenLogParent() {
  const std::string& root = Root();
  // The root itself may be a symlink; the ban on following starts with the components below it.
  Fd fd(open(root.empty() ? "/" : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  // Stops one component short of the log directory. A failed openat leaves -1 in fd, which ends
  // the loop and is returned.
  for (int i = 0; i + 1 < kLogDirDepth && fd.get() >= 0; ++i)
    fd = Fd(openat(fd.get(), kLogDirComponents[i], kDirFlags));
  return fd;
}

// The log directory, or -1 (errno ENOENT when it is missing).
Fd OpenLogDir() {
  Fd parent = OpenLogParent();
  if (parent.get() < 0) return Fd();
  return Fd(openat(parent.get(), kLogDirComponents[kLogDirDepth - 1], kDirFlags));
}

// An error other than ENOENT counts as existing, so an entry that cannot be examined makes its
// index taken. A symlink counts as an entry even when its target is missing.
bool EntryExists(int dir, const std::string& name) {
  struct stat st;
  return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The seven logs of a set share one index, so a single leftover such as Wps3.txt rules out 3 for
// all of them.
bool IndexFree(int dir, uint16_t index) {
  for (int id = 0; id < kLogCount; ++id)
    if (EntryExists(dir, LogName(static_cast<LogId>(id), index))) return false;
  return true;
}

// Chooses the index of the next set of logs; false when every index is taken.
bool ChooseIndex(uint16_t* index) {
  Fd dir = OpenLogDir();
  if (dir.get() >= 0) {
    // From the current index when it is 0, else from the next one; one full round at most.
    uint16_t candidate = *index == 0 ? 0 : static_cast<uint16_t>(*index + 1);
    // The candidate wraps from 65535 to 0, so a separate counter ends the search. From a current
    // index of 65534 the order is 65535, 0, 1 and so on.
    for (unsigned tried = 0; tried < kIndexCount; ++tried, ++candidate) {
      if (IndexFree(dir.get(), candidate)) {
        *index = candidate;
        return true;
      }
    }
    KRTL_DebugPrintfA(g_bEnableDebugMsg,
                      L"[QUORIN] Quorin_FindValidFileIndex(): No free file index in [%s]",
                      LogDirPath().c_str());
    return false;
  }
  // Only the last component is created; root/data/gps must already be there. A directory just made
  // is empty, so the set starts at 0.
  Fd parent = OpenLogParent();
  if (parent.get() >= 0 && mkdirat(parent.get(), kLogDirComponents[kLogDirDepth - 1], 0700) == 0) {
    *index = 0;
  } else {
    KRTL_DebugPrintfA(g_bEnableDebugMsg,
                      L"[QUORIN] Quorin_FindValidFileIndex(): Fail to create Dirctory");
  }
  // True even when the directory could not be made: the index stays as it was, and OpenLog then
  // succeeds or fails for each log by itself.
  return true;
}

// Creates one log at an index: a new file, 0600, never through a symlink.
int OpenLog(LogId id, uint16_t index) {
  // Overwrites the global stream pointer on success, so an earlier stream of this log must be
  // closed first, as Quorin_StartFileLogging does.
  const LogDesc& log = kLogs[id];
  const std::string name = LogName(id, index);
  FILE* stream = nullptr;
  if (PathsFit()) {
    Fd dir = OpenLogDir();
    if (dir.get() >= 0) {
      // O_EXCL makes the call fail if the name has appeared since IndexFree looked, so an existing
      // log keeps its content.
      const int fd =
          openat(dir.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        stream = fdopen(fd, "w+b");
        // A failed fdopen does not take over the descriptor. After success it belongs to the
        // stream, and fclose releases it.
        if (stream == nullptr) close(fd);
      }
    }
  }
  if (stream == nullptr) {
    KRTL_DebugPrintfA(g_bEnableDebugMsg, log.failLine, (LogDirPath() + name).c_str());
    return 0;
  }
  *log.stream = stream;
  return 1;
}

// Gives 0 both for a log that was not open and for a failed close. The global pointer is cleared
// before closing, so the writers cannot reach a stream that is gone, whatever the close returns.
int CloseLog(LogId id) {
  const LogDesc& log = kLogs[id];
  FILE* stream = *log.stream;
  *log.stream = nullptr;
  if (stream == nullptr || KRTL_FileClose(stream) != 0) return 0;
  KRTL_DebugPrintfA(g_bEnableDebugMsg, log.closeLine);
  return 1;
}

bool Writable(FILE* stream) { return g_bFileLoggingStatus == 1 && stream != nullptr; }

void WriteBlock(FILE* stream, const uint8_t* bytes, size_t size) {
  // A failed write is neither reported nor retried.
  (void)KRTL_FileWrite(bytes, size, 1, stream);
}

}  // namespace

namespace posfusion {
// A null root becomes the empty one. Paths are built from Root() on each use, so the change takes
// effect with the next log opened.
void SetLogRootForTesting(const char* root) { Root() = root != nullptr ? root : ""; }
}  // namespace posfusion

extern "C" {

// Returns the index without storing it. When no index is free it switches logging off, which the
// caller has to check before using the result.
uint16_t Quorin_FindValidFileIndex(void) {
  uint16_t index = g_nLogFileIndex;
  if (!ChooseIndex(&index)) g_bFileLoggingStatus = 0;
  return index;
}

int Quorin_StartDeliverListLogging(uint16_t index) { return OpenLog(kDeliverList, index); }
int Quorin_StartSensorLogging(uint16_t index) { return OpenLog(kSensor, index); }
int Quorin_StartRawGpsLogging(uint16_t index) { return OpenLog(kRawGps, index); }
int Quorin_StartWpsLogging(uint16_t index) { return OpenLog(kWps, index); }
int Quorin_StartSvStatusLogging(uint16_t index) { return OpenLog(kSvStatus, index); }
int Quorin_StartCompensatedPosLogging(uint16_t index) {
  // The Wi-Fi log is not tried when the GPS one fails.
  return OpenLog(kCompensatedGps, index) != 0 && OpenLog(kCompensatedWps, index) != 0 ? 1 : 0;
}

int Quorin_StopDeliverListLogging(void) {
  // The counters are reset even if the list was not open, so the deliveries of the next set are
  // numbered afresh.
  g_nGpsDeliverCount = 0;
  g_nSensorDeliverCount = 0;
  g_nWpsDeliverCount = 0;
  g_nSvStatusDeliverCount = 0;
  return CloseLog(kDeliverList);
}
int Quorin_StopSensorLogging(void) { return CloseLog(kSensor); }
int Quorin_StopRawGpsLogging(void) { return CloseLog(kRawGps); }
int Quorin_StopWpsLogging(void) { return CloseLog(kWps); }
int Quorin_StopSvStatusLogging(void) { return CloseLog(kSvStatus); }
int Quorin_StopCompensatedPosLogging(void) {
  // Both are closed before the results are combined; a short-circuit would leave the second one
  // open. One successful close is enough for 1.
  const int gps = CloseLog(kCompensatedGps);
  const int wps = CloseLog(kCompensatedWps);
  return gps != 0 || wps != 0 ? 1 : 0;
}

// Does not look at the logging status and may be called with some or all logs closed, as CloseLog
// passes over null streams.
void Quorin_CloseOpenLogs(void) {
  Quorin_StopDeliverListLogging();
  Quorin_StopSensorLogging();
  Quorin_StopRawGpsLogging();
  Quorin_StopCompensatedPosLogging();
  Quorin_StopWpsLogging();
  Quorin_StopSvStatusLogging();
}

void Quorin_StartFileLogging(void) {
  if (g_bFileLoggingStatus != 1) return;
  // A second start closes the earlier set before opening a new one.
  Quorin_CloseOpenLogs();
  if (!PathsFit()) {
    KRTL_DebugPrintfA(
        g_bEnableDebugMsg,
        L"[QUORIN] Quorin_StartFileLogging(): log path longer than %d characters [%s]",
        QUORIN_LOG_PATH_MAX, LogDirPath().c_str());
    g_bFileLoggingStatus = 0;
    return;
  }
  const uint16_t index = Quorin_FindValidFileIndex();
  // The status is read again because the search may just have cleared it. g_nLogFileIndex then
  // keeps its old value.
  if (g_bFileLoggingStatus != 1) return;
  g_nLogFileIndex = index;
  // The results are not used: a log that fails to open keeps a null stream, its writer skips it,
  // and the others go on.
  Quorin_StartDeliverListLogging(index);
  Quorin_StartSensorLogging(index);
  Quorin_StartRawGpsLogging(index);
  Quorin_StartCompensatedPosLogging(index);
  Quorin_StartWpsLogging(index);
  Quorin_StartSvStatusLogging(index);
  KRTL_DebugPrintfA(g_bEnableDebugMsg,
                    L"[QUORIN] File Logging is Started!! Current File Index is %d",
                    static_cast<int>(index));
}

// Leaves the logging status at 1. The writers fall silent because their streams are now null.
void Quorin_StopFileLogging(void) {
  if (g_bFileLoggingStatus != 1) return;
  Quorin_CloseOpenLogs();
  KRTL_DebugPrintfA(g_bEnableDebugMsg,
                    L"[QUORIN] File Logging is Stoped!! Current File Index is %d",
                    static_cast<int>(g_nLogFileIndex));
}

void Quorin_WriteRawGpsLogging(void) {
  if (!Writable(g_fpRawGpsDataLog)) return;
  // The buffer has the fixed size of the encoded record, so the file does not depend on struct
  // padding. The other writers follow the same pattern.
  uint8_t b[fmt::kPositionSize];
  fmt::EncodePosition(g_tRawPositionDataInfo, b);
  WriteBlock(g_fpRawGpsDataLog, b, sizeof b);
}

void Quorin_WriteSvStatusLogging(void) {
  if (!Writable(g_fpSvStatusLog)) return;
  uint8_t b[fmt::kSvStatusSize];
  fmt::EncodeSvStatus(g_tSvStatus, b);
  WriteBlock(g_fpSvStatusLog, b, sizeof b);
}

void Quorin_WriteSensorLogging(void) {
  if (!Writable(g_fpSensorDataLog)) return;
  uint8_t b[fmt::kRawSensorSize];
  fmt::EncodeRawSensor(g_tRawSensorInfo, b);
  WriteBlock(g_fpSensorDataLog, b, sizeof b);
}

void Quorin_WriteWpsLogging(void) {
  if (!Writable(g_fpWpsDataLog)) return;
  uint8_t b[fmt::kWpsSize];
  fmt::EncodeWps(g_WpsDataInfo, b);
  WriteBlock(g_fpWpsDataLog, b, sizeof b);
}

// Records which kind of delivery came and that kind's counter, which gives the order across the
// separate logs. An unlisted kind is written with the value 0.
void Quorin_WriteDeliverListLogging(int kind) {
  if (!Writable(g_fpDeliverList)) return;
  fmt::DeliverListEntry e{};
  e.nDeliverKind = static_cast<uint16_t>(kind);
  switch (kind) {
    case QUORIN_DELIVER_GPS:
      e.nDeliverValue = g_nGpsDeliverCount;
      break;
    case QUORIN_DELIVER_SENSOR:
      e.nDeliverValue = g_nSensorDeliverCount;
      break;
    case QUORIN_DELIVER_WPS:
      e.nDeliverValue = g_nWpsDeliverCount;
      break;
    case QUORIN_DELIVER_ROTATION:
      // Rotation has no counter, so the mode itself is stored. Going through int32_t keeps a
      // negative mode's bits: -1 becomes 4294967295.
      e.nDeliverValue = static_cast<uint32_t>(static_cast<int32_t>(g_iCurRotationMode));
      break;
    case QUORIN_DELIVER_SVSTATUS:
      e.nDeliverValue = g_nSvStatusDeliverCount;
      break;
    default:
      break;
  }
  uint8_t b[fmt::kDeliverEntrySize];
  fmt::EncodeDeliverEntry(e, b);
  WriteBlock(g_fpDeliverList, b, sizeof b);
}

void Quorin_WriteCompensatedPosLogging(void) {
  if (g_bFileLoggingStatus != 1) return;
  uint8_t b[fmt::kPositionSize];
  // The two blocks need different values of g_iCompensationModeSelection, so a call writes at most
  // one record and both can share the buffer.
  if (g_bCheckRunningGpsPdrMode != 0 && g_iCompensationModeSelection == 1 &&
      g_fpCompensatedGpsPdrDataLog != nullptr) {
    fmt::EncodePosition(g_tCompensatedGpsDataInfo, b);
    WriteBlock(g_fpCompensatedGpsPdrDataLog, b, sizeof b);
  }
  if (g_bCheckRunningWpsPdrMode != 0 && g_iCompensationModeSelection == 2 &&
      g_fpCompensatedWpsPdrDataLog != nullptr) {
    fmt::EncodePosition(g_tCompensatedWpsDataInfo, b);
    WriteBlock(g_fpCompensatedWpsPdrDataLog, b, sizeof b);
  }
}

}  // extern "C"
