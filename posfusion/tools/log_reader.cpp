/*
 * Loads binary log files whole and turns them into vectors of records. ReadLogSet builds one path
 * per kind, ReadLogFile checks and reads that file, and DecodeLog matches the length to the record
 * size before DecodeAll decodes record by record. Records are appended to what the set already
 * holds, so a set used twice accumulates both logs.
 */
#include "log_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace posfusion::logs {

namespace {

// Needs a nonzero recordSize, which DecodeLog ensures. The decoder receives only a pointer, so the
// loop bound is what guarantees a full record behind it.
template <typename Record, typename Decode>
void DecodeAll(const uint8_t* bytes, size_t size, size_t recordSize, Decode decode,
               std::vector<Record>* out) {
  out->reserve(out->size() + size / recordSize);
  for (size_t off = 0; off + recordSize <= size; off += recordSize)
    out->push_back(decode(bytes + off));
}

}  // namespace

const char* LogBaseName(LogKind kind) {
  switch (kind) {
    case LogKind::kDeliverList:
      return "DeliverList";
    case LogKind::kSensor:
      return "Sensor";
    case LogKind::kRawGps:
      return "RawGps";
    case LogKind::kCompensatedGps:
      return "CompensatedGpsPdr";
    case LogKind::kCompensatedWps:
      return "CompensatedWpsPdr";
    case LogKind::kWps:
      return "Wps";
    case LogKind::kSvStatus:
      return "SvStatus";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "";
}

size_t LogRecordSize(LogKind kind) {
  switch (kind) {
    case LogKind::kDeliverList:
      return logfmt::kDeliverEntrySize;
    case LogKind::kSensor:
      return logfmt::kRawSensorSize;
    case LogKind::kRawGps:
    case LogKind::kCompensatedGps:
    case LogKind::kCompensatedWps:
      return logfmt::kPositionSize;
    case LogKind::kWps:
      return logfmt::kWpsSize;
    case LogKind::kSvStatus:
      return logfmt::kSvStatusSize;
  }
  return 0;
}

bool DecodeLog(LogKind kind, const uint8_t* bytes, size_t size, LogSet* set) {
  const size_t record = LogRecordSize(kind);
  // The zero test must come before the modulo, which would otherwise divide by zero. An empty log
  // is valid even with a null pointer, as an empty vector's data() may return one; it adds no
  // records.
  if (record == 0 || size > kMaxLogBytes || size % record != 0 || (size != 0 && bytes == nullptr))
    return false;
  switch (kind) {
    case LogKind::kDeliverList:
      DecodeAll(bytes, size, record, logfmt::DecodeDeliverEntry, &set->deliverList);
      break;
    case LogKind::kSensor:
      DecodeAll(bytes, size, record, logfmt::DecodeRawSensor, &set->sensor);
      break;
    case LogKind::kRawGps:
      DecodeAll(bytes, size, record, logfmt::DecodePosition, &set->rawGps);
      break;
    case LogKind::kCompensatedGps:
      DecodeAll(bytes, size, record, logfmt::DecodePosition, &set->compensatedGps);
      break;
    case LogKind::kCompensatedWps:
      DecodeAll(bytes, size, record, logfmt::DecodePosition, &set->compensatedWps);
      break;
    case LogKind::kWps:
      DecodeAll(bytes, size, record, logfmt::DecodeWps, &set->wps);
      break;
    case LogKind::kSvStatus:
      DecodeAll(bytes, size, record, logfmt::DecodeSvStatus, &set->svStatus);
      break;
  }
  return true;
}

bool ReadLogFile(const std::string& path, LogKind kind, LogSet* set) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Checking the open descriptor rather than the path means the checks apply to the very file that
  // is read. The size cap comes before the resize and so bounds the allocation.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<uint64_t>(st.st_size) <= kMaxLogBytes;
  std::vector<uint8_t> bytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t used = 0;
    while (used < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + used, bytes.size() - used);
      // An interrupted read is retried and a short one continues at used. End of file before the
      // expected size, as when the file shrinks meanwhile, leaves the loop and fails the
      // comparison below.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      used += static_cast<size_t>(n);
    }
    ok = used == bytes.size();
  }
  close(fd);
  return ok && DecodeLog(kind, bytes.data(), bytes.size(), set);
}

bool ReadLogSet(const std::string& dir, uint16_t index, LogSet* set) {
  for (int k = 0; k < kLogKinds; ++k) {
    const auto kind = static_cast<LogKind>(k);
    const std::string path = dir + "/" + LogBaseName(kind) + std::to_string(index) + ".txt";
    // Stops at the first failure, leaving the records of earlier kinds in set. For index 2 the raw
    // GPS path ends in RawGps2.txt.
    if (!ReadLogFile(path, kind, set)) return false;
  }
  return true;
}

}  // namespace posfusion::logs
