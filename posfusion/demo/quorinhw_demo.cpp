// Runs the simulated multi-client walk through libquorinhw as the location service would, and
// prints per segment the error of the outputs against the truth and the chain each came from,
// the ride and low-power decisions, and what the logs hold. The logs and the engine's Android
// log go below $QUORINHW_ROOT, or else the folder quorinhw_logs in the current folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "log_reader.h"
#include "multi_walk_run.h"
#include "posfusion/quorin_api.h"
#include "walk_sim.h"

using namespace posfusion;

namespace {

double Rms(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x * x;
  return v.empty() ? 0 : std::sqrt(s / v.size());
}

// The root of the logs: the documented override, else quorinhw_logs in the current folder.
std::string LogRoot() {
  if (const char* env = std::getenv("QUORINHW_ROOT"); env != nullptr && env[0] != '\0') return env;
  const std::string root = "quorinhw_logs";
  if (mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return "";
  setenv("QUORINHW_ROOT", root.c_str(), 1);
  return root;
}

}  // namespace

int main() {
  const std::string root = LogRoot();
  if (root.empty()) {
    std::fprintf(stderr, "quorinhw_demo: cannot make a folder for the logs\n");
    return 1;
  }
  mkdir((root + "/data").c_str(), 0700);
  mkdir((root + "/data/gps").c_str(), 0700);

  const gen::MultiClientWalkSim sim(20261217);
  std::printf("simulated walk: %.0f s, %zu deliveries; logs below %s\n", sim.duration(),
              sim.events().size(), root.c_str());

  // The engine writes a debug line per sensor packet to the Android log (stderr here).
  const std::string engineLog = root + "/engine.log";
  std::fflush(stderr);
  const int savedErr = dup(2);
  const int logFd =
      open(engineLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (logFd >= 0) dup2(logFd, 2);
  Quorin_API_Initialize(QUORIN_API_MODE_MULTICLIENT);
  const gen::MultiRun run = gen::RunMultiClientWalk(sim, gen::Logging::kWindows);
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  std::fflush(stderr);
  if (logFd >= 0) {
    dup2(savedErr, 2);
    close(logFd);
  }
  close(savedErr);

  std::printf("%-18s %11s  %-28s %-28s\n", "segment", "time", "GPS+PDR chain outputs",
              "Wi-Fi+PDR chain outputs");
  for (size_t s = 0; s < sim.segments().size(); ++s) {
    const auto& seg = sim.segments()[s];
    std::vector<double> err[2];
    for (const auto& o : run.outputs)
      if (o.event->segment == static_cast<int>(s)) err[o.chain - 1].push_back(o.error);
    char cells[2][64];
    for (int c = 0; c < 2; ++c) {
      if (err[c].empty()) {
        std::snprintf(cells[c], sizeof cells[c], "none");
      } else {
        std::snprintf(cells[c], sizeof cells[c], "%3zu, RMS error %6.1f m", err[c].size(),
                      Rms(err[c]));
      }
    }
    std::printf("%-18s %4.0f-%4.0f s  %-28s %-28s\n", seg.name, seg.start, seg.end, cells[0],
                cells[1]);
  }

  double reached = -1, declared = -1, walking = -1, lowPower = -1;
  for (const auto& o : run.outputs) {
    if (o.chain != 1 || o.event->segment < gen::MultiClientWalkSim::kRide) continue;
    if (reached < 0 && o.event->gps.motion[1] >= 36) reached = o.event->time;
    if (reached >= 0 && declared < 0 && o.walking == 0) declared = o.event->time;
    if (declared >= 0 && walking < 0 && o.walking == 1) walking = o.event->time;
  }
  for (const auto& a : run.advice)
    if (lowPower < 0 && a.advice == 1) lowPower = a.event->time;
  std::printf(
      "ride: GPS speed 36 km/h at %.0f s, in a vehicle from %.0f s, walking again from %.0f s "
      "(ride ends %.0f s)\n",
      reached, declared, walking, sim.segments()[gen::MultiClientWalkSim::kRide].end);
  std::printf("lying still from %.0f s: low-power advice at %.0f s\n",
              sim.segments()[gen::MultiClientWalkSim::kLyingStill].start, lowPower);

  int status = 0;
  for (int index = 0; index < run.loggingStarts; ++index) {
    logs::LogSet set;
    if (!logs::ReadLogSet(root + "/data/gps/SensorAiding", static_cast<uint16_t>(index), &set)) {
      std::printf("log set %d: cannot be read back\n", index);
      status = 1;
      continue;
    }
    std::printf(
        "log set %d: %zu deliveries listed; %zu raw GPS, %zu Wi-Fi, %zu sensor, %zu satellite, %zu "
        "+ %zu "
        "compensated records\n",
        index, set.deliverList.size(), set.rawGps.size(), set.wps.size(), set.sensor.size(),
        set.svStatus.size(), set.compensatedGps.size(), set.compensatedWps.size());
  }
  std::printf("engine log: %s\n", engineLog.c_str());
  if (declared < 0 || walking < 0 || lowPower < 0) status = 1;
  return status;
}
