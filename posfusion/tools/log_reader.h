// Reads the engine's binary logs back into records (test support, fuzz target, demo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "posfusion/log_format.h"
#include "posfusion/quorin_records.h"

namespace posfusion::logs {

enum class LogKind {
  kDeliverList,
  kSensor,
  kRawGps,
  kCompensatedGps,
  kCompensatedWps,
  kWps,
  kSvStatus
};
constexpr int kLogKinds = 7;

// Largest log read back (a day of deliveries is a few tens of megabytes).
constexpr size_t kMaxLogBytes = size_t{256} << 20;

struct LogSet {
  std::vector<logfmt::DeliverListEntry> deliverList;
  std::vector<RawSensorInfo> sensor;
  std::vector<PositionDataInfo> rawGps;
  std::vector<PositionDataInfo> compensatedGps;
  std::vector<PositionDataInfo> compensatedWps;
  std::vector<WpsDataInfo> wps;
  std::vector<SvStatus> svStatus;
};

// File name base ("RawGps") and record size of a kind.
const char* LogBaseName(LogKind kind);
size_t LogRecordSize(LogKind kind);

// Decodes a whole log into its vector of set. False (set unchanged) when size is over the cap or
// not a whole number of records.
bool DecodeLog(LogKind kind, const uint8_t* bytes, size_t size, LogSet* set);
// Reads one log file (not through a symlink) and decodes it; false when missing or malformed.
bool ReadLogFile(const std::string& path, LogKind kind, LogSet* set);
// Reads all seven logs of an index from a log directory; false when any is missing or malformed.
bool ReadLogSet(const std::string& dir, uint16_t index, LogSet* set);

}  // namespace posfusion::logs
