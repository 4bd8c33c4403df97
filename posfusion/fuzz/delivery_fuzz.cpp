// Drives the engine through its Quorin_API_ entry points with a stream of arbitrary deliveries.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "delivery_stream.h"
#include "posfusion/file_logging.h"
#include "posfusion/quorin_api.h"

using namespace posfusion::fuzz;

namespace {

// Logs go to a private folder, emptied after every input and removed at exit.
char m_logRoot[4096];

// Makes the folder on the first call; an empty m_logRoot marks that this is still to be done.
// Later calls return the same path.
const char* LogRoot() {
  if (m_logRoot[0] == '\0') {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/quorinhw-fuzz-XXXXXX";
    // The size test leaves room for the terminator copied below. mkdtemp replaces the X characters
    // in place, so pattern holds the real name afterwards.
    if (pattern.size() >= sizeof m_logRoot || mkdtemp(pattern.data()) == nullptr) std::abort();
    std::memcpy(m_logRoot, pattern.c_str(), pattern.size() + 1);
    // The engine creates only the last folder, SensorAiding, so its parents have to exist.
    std::filesystem::create_directories(pattern + "/data/gps");
    posfusion::SetLogRootForTesting(m_logRoot);
    // The handler can use m_logRoot at exit because it is a static array. The error_code form
    // reports failure without throwing.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(m_logRoot, ignored);
    });
  }
  return m_logRoot;
}

// A valid output holds numbers, on the globe: the engine refuses every value no device reports.
bool PossibleOutput(const double* position, const float* motion) {
  return std::isfinite(position[0]) && std::isfinite(position[1]) && std::isfinite(position[2]) &&
         std::fabs(position[0]) <= 90 && std::fabs(position[1]) <= 180 &&
         std::isfinite(motion[0]) && std::isfinite(motion[1]) && std::isfinite(motion[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = LogRoot();
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  Quorin_API_Initialize(QUORIN_API_MODE_MULTICLIENT);
  size_t pos = 0;
  while (pos < size) {
    // Any byte maps to a kind: with 8 kinds, a byte of 10 gives 2, kSensor.
    const uint8_t kind = data[pos++] % kKinds;
    // The payload is copied out so the engine sees aligned, fully sized arrays.
    union {
      GpsRecord gps;
      SvRecord sv;
      posfusion::gen::SensorPacket sensor;
      WpsRecord wps;
      ModeRecord mode;
    } p;
    // Clears the whole union, so a payload cut off by the end of the input reads as zeros and
    // nothing is left from the record before.
    std::memset(&p, 0, sizeof p);
    // The smaller of the payload size and the bytes left, so the copy stays inside the input.
    const size_t want = PayloadSize(kind), have = size - pos < want ? size - pos : want;
    std::memcpy(&p, data + pos, have);
    pos += have;
    switch (kind) {
      case kGps:
        Quorin_API_DeliverGpsData(p.gps.position, p.gps.motion, p.gps.fixTime, p.gps.systemTime,
                                  p.gps.flag, p.gps.used);
        break;
      case kSvStatus:
        // The count is passed as it came, even negative or above the 32 entries the arrays hold,
        // so the engine's own check is exercised.
        Quorin_API_DeliverSvStatus(p.sv.count, p.sv.prn, p.sv.snr, p.sv.elevation, p.sv.azimuth,
                                   p.sv.masks);
        break;
      case kSensor:
        Quorin_API_DeliverSensorData(p.sensor.acc, p.sensor.aux, p.sensor.ori, p.sensor.times,
                                     p.sensor.intervals);
        break;
      case kWps:
        Quorin_API_DeliverWpsData(p.wps.fix, p.wps.fixTime, p.wps.systemTime, p.wps.flag,
                                  p.wps.used);
        break;
      case kOutput: {
        double position[3];
        float motion[3];
        int valid, fourth;
        Quorin_API_EncodeOutputData(position, motion, &valid, &fourth);
        // The abort is what makes the fuzzer report the input. The values are examined only when
        // the engine marks them valid.
        if (valid == 1 && !PossibleOutput(position, motion)) std::abort();
        break;
      }
      case kInitialize:
        // The mode is an arbitrary number, and starts and stops can fall anywhere between
        // deliveries.
        Quorin_API_Initialize(p.mode.value);
        break;
      case kFinalize:
        Quorin_API_Finalize(p.mode.value);
        break;
      default:
        // Only kLogging is left for this branch.
        Quorin_API_SetFileLoggingStatus(p.mode.value);
        break;
    }
  }
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  std::error_code ignored;
  // Comes after the finalize. Only SensorAiding goes, as LogRoot makes data/gps just once and the
  // next input needs it.
  std::filesystem::remove_all(root + "/data/gps/SensorAiding", ignored);
  return 0;
}
