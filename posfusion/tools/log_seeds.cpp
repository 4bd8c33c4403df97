// Writes the seed logs of the log reader fuzz target into the folder given last: one file per
// log kind, its kind byte followed by a few records encoded as the engine writes them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "delivery_gen.h"
#include "log_reader.h"
#include "posfusion/log_format.h"

using namespace posfusion;

namespace {

// The result of fclose counts because buffered bytes may reach the disk only then. It stands first
// in the return expression so that the file is closed even after a short write.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// All kinds share one buffer sized for a sensor record, so neither size nor what encode writes may
// exceed kRawSensorSize. The buffer starts uninitialised, hence encode has to fill all size bytes.
template <typename Record, typename Encode>
void Append(std::vector<uint8_t>* out, const Record& r, size_t size, Encode encode) {
  uint8_t buf[logfmt::kRawSensorSize];
  encode(r, buf);
  out->insert(out->end(), buf, buf + size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[argc - 1];
  gen::TrackGen track(1, 37.5, 127.0, 45, 1.3);
  gen::DeliveryGen sensors(2);
  std::vector<uint8_t> seeds[logs::kLogKinds];
  // The enumerator's value serves as both the array index and the leading byte, so reordering
  // LogKind changes the seeds' contents.
  for (int k = 0; k < logs::kLogKinds; ++k) seeds[k].push_back(static_cast<uint8_t>(k));
  for (int i = 0; i < 3; ++i) {
    const gen::GpsFix g = track.NextGps();
    PositionDataInfo p{};
    p.nYear = g.fixTime[0];
    // Packs the time as decimal hhmmss: the first fix, at 12:00:01, gives 120001.
    p.nUtcTime = g.fixTime[3] * 10000 + g.fixTime[4] * 100 + g.fixTime[5];
    p.dLatitude = g.position[0];
    p.dLongitude = g.position[1];
    p.dHeading = g.motion[0];
    p.dSpeed = g.motion[1];
    p.dAccuracy = g.motion[2];
    p.nUsedCount = 7;
    p.nValid = 1;
    p.nSystemTime = g.systemTime;
    // These three kinds share one record layout, so the same position goes into each.
    for (auto kind :
         {logs::LogKind::kRawGps, logs::LogKind::kCompensatedGps, logs::LogKind::kCompensatedWps})
      Append(&seeds[static_cast<int>(kind)], p, logfmt::kPositionSize, logfmt::EncodePosition);

    // Moves the shared track on another second, so this system time is 1000 ms after the GPS
    // fix's, while year and UTC time are taken from p. The error estimate runs 40, 70, 100 over
    // the rounds.
    const gen::WpsFix w = track.NextWps(40.0 + 30 * i);
    const WpsDataInfo wr{p.nYear, p.nUtcTime, w.fix[0], w.fix[1], 5, {}, w.fix[2], 1, w.systemTime};
    Append(&seeds[static_cast<int>(logs::LogKind::kWps)], wr, logfmt::kWpsSize, logfmt::EncodeWps);

    const gen::SensorPacket s = sensors.Packet(gen::Motion{});
    RawSensorInfo rs{};
    for (int j = 0; j < 8; ++j) {
      rs.tAcc[j] = {s.acc[3 * j], s.acc[3 * j + 1], s.acc[3 * j + 2]};
      rs.nSampleTime[j] = s.times[j];
      rs.nSampleInterval[j] = s.intervals[j];
    }
    for (int j = 0; j < 4; ++j) {
      rs.tOri[j].dAzimuth = s.ori[4 * j];
      rs.nOrientationAccuracy[j] = static_cast<int32_t>(s.ori[4 * j + 3]);
    }
    Append(&seeds[static_cast<int>(logs::LogKind::kSensor)], rs, logfmt::kRawSensorSize,
           logfmt::EncodeRawSensor);

    SvStatus sv{};
    // The rounds hold 4, 5 and 6 satellites; the count also bounds the loop that fills the list.
    sv.nNumSvs = 4 + i;
    for (int j = 0; j < sv.nNumSvs; ++j)
      sv.tSvList[j] = {j + 1, 20.0f + 5 * j, 10.0f * j, 40.0f * j};
    sv.nUsedInFixMask = 0xF;
    Append(&seeds[static_cast<int>(logs::LogKind::kSvStatus)], sv, logfmt::kSvStatusSize,
           logfmt::EncodeSvStatus);

    // Each round adds five entries, one per number from 1 to 5, all carrying the round's number,
    // so this seed ends up with 15 records.
    for (uint16_t kind = 1; kind <= 5; ++kind) {
      const logfmt::DeliverListEntry e{kind, 0, static_cast<uint32_t>(i + 1)};
      Append(&seeds[static_cast<int>(logs::LogKind::kDeliverList)], e, logfmt::kDeliverEntrySize,
             logfmt::EncodeDeliverEntry);
    }
  }
  for (int k = 0; k < logs::kLogKinds; ++k) {
    const std::string path = dir + "/" + logs::LogBaseName(static_cast<logs::LogKind>(k)) + ".seed";
    // The first failed write ends the run with status 1; seeds written before it stay in the
    // folder.
    if (!Write(path, seeds[k])) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
