// Writes the seed streams of the delivery fuzz target into the folder given last.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "delivery_gen.h"
#include "delivery_stream.h"

using namespace posfusion;

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// GPS walk: a packet every 400 ms, a fix and an output every second, satellites now and then.
std::string GpsWalk() {
  std::string s;
  gen::DeliveryGen sensors(1);
  gen::TrackGen track(2, 37.5665, 126.978, 60, 1.3);
  for (int second = 0; second < 12; ++second) {
    for (int k = 0; k < 2; ++k) fuzz::Append(&s, fuzz::kSensor, sensors.Packet(gen::Motion{}));
    fuzz::Append(&s, fuzz::kGps, fuzz::ToRecord(track.NextGps(), 1));
    s.push_back(static_cast<char>(fuzz::kOutput));
    if (second % 4 == 0) {
      fuzz::SvRecord sv{};
      sv.count = 6;
      for (int i = 0; i < 6; ++i) {
        sv.prn[i] = i + 3;
        sv.snr[i] = static_cast<float>(20 + 4 * i);
        sv.elevation[i] = static_cast<float>(10 * i);
        sv.azimuth[i] = static_cast<float>(50 * i);
      }
      sv.masks[2] = 0x3F;
      fuzz::Append(&s, fuzz::kSvStatus, sv);
    }
  }
  return s;
}

// Wi-Fi only: fixes every two seconds, a pass every third packet.
std::string WifiWalk() {
  std::string s;
  gen::DeliveryGen sensors(3);
  gen::TrackGen track(4, 35.6895, 139.6917, 200, 1.2);
  for (int i = 0; i < 10; ++i) {
    fuzz::Append(&s, fuzz::kWps,
                 fuzz::ToRecord(track.NextWps(i % 3 == 0 ? 0.0 : 60.0 + 20 * i), 1));
    for (int k = 0; k < 5; ++k) fuzz::Append(&s, fuzz::kSensor, sensors.Packet(gen::Motion{}));
    s.push_back(static_cast<char>(fuzz::kOutput));
  }
  return s;
}

// The GPS walk in mode 3 with Wi-Fi fixes, where deliveries now and then hold values no device
// reports: NaN, the infinities, 1e300 and values beyond the devices' ranges in every path.
std::string ImpossibleValues() {
  std::string s;
  gen::DeliveryGen sensors(6);
  gen::TrackGen track(7, 37.5665, 126.978, 60, 1.3);
  const float nan = std::nanf(""), inf = HUGE_VALF;
  for (int second = 0; second < 16; ++second) {
    for (int k = 0; k < 2; ++k) {
      gen::SensorPacket p = sensors.Packet(gen::Motion{});
      if (second % 3 == 1) p.ori[4 * k] = k == 0 ? nan : 400.0f;
      if (second % 5 == 2) p.acc[3 * k + 1] = k == 0 ? inf : 500.0f;
      if (second % 7 == 3) p.intervals[k] = -50;
      fuzz::Append(&s, fuzz::kSensor, p);
    }
    fuzz::GpsRecord gps = fuzz::ToRecord(track.NextGps(), 1);
    if (second % 4 == 1) gps.position[0] = second % 8 == 1 ? std::nan("") : 95.0;
    if (second % 4 == 2) gps.motion[1] = second % 8 == 2 ? 1e30f : -inf;
    if (second % 4 == 3) gps.position[2] = 1e300;
    fuzz::Append(&s, fuzz::kGps, gps);
    s.push_back(static_cast<char>(fuzz::kOutput));
    if (second % 3 == 0) {
      fuzz::WpsRecord wps = fuzz::ToRecord(track.NextWps(50.0), 1);
      if (second % 6 == 3) wps.fix[second % 12 == 3 ? 0 : 2] = second % 12 == 3 ? 95.0 : -3.0;
      fuzz::Append(&s, fuzz::kWps, wps);
      s.push_back(static_cast<char>(fuzz::kOutput));
    }
    fuzz::SvRecord sv{};
    sv.count = 5;
    for (int i = 0; i < 5; ++i) {
      sv.prn[i] = i + 3;
      sv.snr[i] = i == 2 && second % 2 == 0 ? nan : static_cast<float>(25 + 3 * i);
      sv.elevation[i] = static_cast<float>(15 * i);
      sv.azimuth[i] = static_cast<float>(60 * i);
    }
    sv.masks[2] = 0x1F;
    fuzz::Append(&s, fuzz::kSvStatus, sv);
  }
  return s;
}

// Every integer, flag, count and clock field set wrong now and then, in mode 3 and then Wi-Fi
// only: fix clocks stepped back and ahead, at 0 and at the wrap, fix flags neither 0 nor 1 (also on
// fixes without a position), used counts beyond a receiver's, sample clocks and intervals of no
// sensor, satellite counts and numbers beyond the table.
std::string WrongIntegers() {
  std::string s;
  gen::DeliveryGen sensors(8);
  gen::TrackGen track(9, 37.5665, 126.978, 60, 1.3);
  const uint32_t clocks[] = {0xFFFFFFFFu, 0, 600000u, 3600000u};
  const int32_t flags[] = {2, 7, -1};
  for (int second = 0; second < 24; ++second) {
    if (second == 16) {  // Wi-Fi only from here
      fuzz::Append(&s, fuzz::kFinalize, fuzz::ModeRecord{3});
      fuzz::Append(&s, fuzz::kInitialize, fuzz::ModeRecord{2});
    }
    for (int k = 0; k < 3; ++k) {
      gen::SensorPacket p = sensors.Packet(gen::Motion{});
      if (second % 5 == 3) p.intervals[k] = k == 0 ? 2147483647 : 65536;
      if (second % 6 == 4)
        for (int32_t& t : p.times) t -= 600000;
      fuzz::Append(&s, fuzz::kSensor, p);
    }
    fuzz::GpsRecord gps = fuzz::ToRecord(track.NextGps(), 1);
    if (second % 4 == 1)
      gps.systemTime = second % 8 == 1 ? clocks[second / 8 % 4] : gps.systemTime - clocks[2];
    if (second % 4 == 2) gps.systemTime += clocks[3];
    if (second % 3 == 2) gps.flag = flags[second / 3 % 3];
    if (second % 7 == 5) {  // no position
      std::memset(gps.position, 0, sizeof gps.position);
      gps.used = 0;
    }
    if (second % 5 == 4) gps.used = second % 10 == 4 ? 33 : 65535;
    if (second < 16) {
      fuzz::Append(&s, fuzz::kGps, gps);
      s.push_back(static_cast<char>(fuzz::kOutput));
    }
    if (second % 2 == 0) {
      fuzz::WpsRecord wps = fuzz::ToRecord(track.NextWps(40.0), 1);
      if (second % 6 == 2) wps.systemTime -= clocks[2];
      if (second % 6 == 4) wps.flag = flags[second / 6 % 3];
      if (second % 10 == 6) wps.systemTime = clocks[0];
      fuzz::Append(&s, fuzz::kWps, wps);
      s.push_back(static_cast<char>(fuzz::kOutput));
    }
    fuzz::SvRecord sv{};
    sv.count = second % 9 == 5 ? 33 : second % 9 == 7 ? -1 : 5;
    for (int i = 0; i < 5; ++i) {
      sv.prn[i] = i == 1 && second % 4 == 3 ? 256 : i + 3;
      sv.snr[i] = static_cast<float>(25 + 3 * i);
      sv.elevation[i] = static_cast<float>(15 * i);
      sv.azimuth[i] = static_cast<float>(60 * i);
    }
    sv.masks[2] = second % 2 == 0 ? 0xFFFFFFFFu : 0;
    fuzz::Append(&s, fuzz::kSvStatus, sv);
  }
  return s;
}

std::string StillWithModes() {
  std::string s;
  gen::DeliveryGen sensors(5);
  fuzz::Append(&s, fuzz::kFinalize, fuzz::ModeRecord{3});
  fuzz::Append(&s, fuzz::kInitialize, fuzz::ModeRecord{1});
  fuzz::Append(&s, fuzz::kLogging, fuzz::ModeRecord{1});
  for (int i = 0; i < 8; ++i) fuzz::Append(&s, fuzz::kSensor, sensors.StillPacket());
  fuzz::Append(&s, fuzz::kInitialize, fuzz::ModeRecord{2});
  fuzz::Append(&s, fuzz::kLogging, fuzz::ModeRecord{0});
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[argc - 1];
  const bool ok = Write(dir + "/gps_walk", GpsWalk()) && Write(dir + "/wifi_walk", WifiWalk()) &&
                  Write(dir + "/still_modes", StillWithModes()) &&
                  Write(dir + "/impossible_values", ImpossibleValues()) &&
                  Write(dir + "/wrong_integers", WrongIntegers());
  return ok ? 0 : 1;
}
