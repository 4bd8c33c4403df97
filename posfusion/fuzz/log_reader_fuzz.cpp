// Arbitrary bytes as a log of any kind (the first byte picks it) through the log reader; whatever
// decodes must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "log_reader.h"

using namespace posfusion;

namespace {

// Re-encodes each decoded record and compares it with the input at its index times recordSize. A
// mismatch traps, which the fuzzer records as a crash, and an empty list passes without a
// comparison.
template <typename Record, typename Encode>
void CheckRoundTrip(const std::vector<Record>& records, const uint8_t* bytes, size_t size,
                    size_t recordSize, Encode encode) {
  // Sized for the largest record, 656 bytes, so the smaller layouts fit too.
  uint8_t buf[logfmt::kRawSensorSize];
  for (size_t i = 0; i < records.size(); ++i) {
    // Must precede the memcmp, which would otherwise read past the input: with 8-byte records and
    // 20 bytes, a third record needs 24 and traps.
    if ((i + 1) * recordSize > size) __builtin_trap();
    encode(records[i], buf);
    if (std::memcmp(buf, bytes + i * recordSize, recordSize) != 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<logs::LogKind>(data[0] % logs::kLogKinds);
  const uint8_t* bytes = data + 1;
  const size_t n = size - 1;
  logs::LogSet set;
  // Rejected input is a normal outcome, so it ends the run without a trap.
  if (!logs::DecodeLog(kind, bytes, n, &set)) return 0;
  const size_t r = logs::LogRecordSize(kind);
  CheckRoundTrip(set.deliverList, bytes, n, r, logfmt::EncodeDeliverEntry);
  CheckRoundTrip(set.sensor, bytes, n, r, logfmt::EncodeRawSensor);
  CheckRoundTrip(set.rawGps, bytes, n, r, logfmt::EncodePosition);
  CheckRoundTrip(set.compensatedGps, bytes, n, r, logfmt::EncodePosition);
  CheckRoundTrip(set.compensatedWps, bytes, n, r, logfmt::EncodePosition);
  CheckRoundTrip(set.wps, bytes, n, r, logfmt::EncodeWps);
  CheckRoundTrip(set.svStatus, bytes, n, r, logfmt::EncodeSvStatus);
  return 0;
}
