// Writes the seed streams of the delivery fuzz target into the folder given last.
#include <cstdio>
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
                  Write(dir + "/still_modes", StillWithModes());
  return ok ? 0 : 1;
}
