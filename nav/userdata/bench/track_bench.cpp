// Track recording of the benchmark's drive (2,000 fixes about 48 m apart, one file) through the
// recorder, against the peer a developer would pick for "append a record to a file with a
// running check code": an in-place appender of the same records in the same format, that keeps the
// running byte sum in memory and, every 12 fixes, opens the file for update, writes the new records
// and the check code after them, then the head, and closes it (it creates the file with fopen and
// then syncs the file and its folder, as many syncs a save as the recorder's synced replacement).
//
// Before anything is timed both sides record the drive and must leave byte-identical files. Then
// rounds interleave the two, each side recording the whole drive into a fresh folder; the ratio of
// the rounds is printed for the thread's CPU time (user and system) and for wall time, which also
// counts the waits for the disk (both sides sync the file and its folder at every save).
// Memory: the resident-set peak of a recording over what was resident before it, in a child
// process, for each side.
//
//   nav_track_bench [--quick]   (--quick: 240 fixes, two rounds)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "kq/testing.h"
#include "le_codec.h"
#include "pub_path.h"
#include "sys_param.h"
#include "track.h"
#include "userdata_fixture.h"

namespace {

constexpr const char* kBench = "nav_track_bench";
int kFixes = 2000;
int kRounds = 9;
constexpr int kSave = 12;
constexpr const char* kFileName = "100714083005.dat";

// The track module started with the folder `dir` as the user path (tracks go to its trc folder),
// recording on.
void StartOurs(const std::string& dir) {
  g_chSlash = '/';
  kqnav::CopyRoot(g_pcMapDir, (dir + "/").c_str());
  Track_Init();
  g_kqNEGlobal.ulFlags = KQFLAG_RECORDING;
  g_kqNEGlobal.cTrackDistClass = 1;
}
// Our recorder over the drive (the 2,000th fix completes the file).
void Ours(const std::vector<TRACKFIX>& fixes) {
  for (const TRACKFIX& f : fixes) Track_RecodeGPSData(f.Gps, f.lExtra1, f.lExtra2);
}

// Syncs the file and the folder it is in, as a save that must survive a power cut does.
void SyncFileAndFolder(FILE* f, const std::string& folder) {
  std::fflush(f);
  if (fsync(fileno(f)) != 0) kqbench::Fail(kBench, "the appender cannot sync its file");
  const int d = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (d < 0 || fsync(d) != 0) kqbench::Fail(kBench, "the appender cannot sync its folder");
  close(d);
}

// The peer: an in-place appender with the running sum in memory, into the trc folder of `dir`.
void StartPeer(const std::string& dir) { mkdir((dir + "/trc").c_str(), 0755); }
void Peer(const std::vector<TRACKFIX>& fixes, const std::string& dir) {
  const std::string path = dir + "/trc/" + kFileName;
  TRACKHEAD head{};
  std::strcpy(head.szName, kFileName);
  kqnav::track::TimeText(fixes[0].Gps, head.szStartTime);
  head.lStartLon = fixes[0].Gps.lLon;
  head.lStartLat = fixes[0].Gps.lLat;
  unsigned char fileHead[kTrackOffHead];
  kqnav::track::MakeFileHead(fileHead, kTrackVersion, 1);
  const uint32_t fileHeadSum = kqnav::track::ByteSum(fileHead, sizeof fileHead);
  uint32_t recordSum = 0;
  int done = 0;
  for (int i = 0; i < kFixes; ++i) {
    if ((i + 1) % kSave != 0 && i + 1 != kFixes) continue;
    const int n = i + 1 - done;
    const GPSINFO& last = fixes[i].Gps;
    head.lPointNum = done + n;
    kqnav::track::TimeText(last, head.szEndTime);
    head.lEndLon = last.lLon;
    head.lEndLat = last.lLat;
    unsigned char headBytes[kTrackHeadSize];
    kqnav::track::EncodeHead(head, headBytes);
    unsigned char tail[kSave * kTrackFixSize + 4];
    for (int k = 0; k < n; ++k) kqnav::track::EncodeFix(fixes[done + k], tail + kTrackFixSize * k);
    recordSum += kqnav::track::ByteSum(tail, kTrackFixSize * n);
    kqnav::EncodeU32(tail + kTrackFixSize * n,
                     fileHeadSum + kqnav::track::ByteSum(headBytes, sizeof headBytes) + recordSum);
    FILE* f = std::fopen(path.c_str(), done == 0 ? "wb" : "rb+");
    if (f == nullptr) kqbench::Fail(kBench, "the appender cannot open its file");
    if (done == 0) std::fwrite(fileHead, 1, sizeof fileHead, f);
    std::fseek(f, kTrackOffFix + kTrackFixSize * done, SEEK_SET);
    std::fwrite(tail, 1, kTrackFixSize * n + 4, f);
    std::fseek(f, kTrackOffHead, SEEK_SET);
    std::fwrite(headBytes, 1, sizeof headBytes, f);
    SyncFileAndFolder(f, dir + "/trc");
    std::fclose(f);
    done += n;
  }
}

std::vector<unsigned char> FileOf(const std::string& dir) {
  return kqnav::udfx::ReadBack(dir + "/trc/" + kFileName);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  if (quick) kFixes = 240, kRounds = 2;
  std::printf(
      "timed: recording %d fixes of a generated drive into one track file through the recorder, "
      "12 a save (each save a synced temporary renamed over the file, the folder synced); thread "
      "CPU time and wall time\n"
      "peer: an in-place appender of the same records in the same format with its running sum in "
      "memory, syncing the file and its folder at every save (byte-identical files first)\n"
      "machine: dependent on the storage and the file system: every save syncs the file and the "
      "folder, whose wall time is the storage's and whose CPU time is the file system's work in "
      "the kernel (here ext4 on a virtual disk); ours writes a temporary and renames it where the "
      "appender writes in place, so another disk or file system gives other ratios; glibc cut to "
      "SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) left both within their spreads (CPU 3.45, 2.98 "
      "unswitched -> 3.00)\n",
      kFixes);
  const int core = kqbench::PinToOneCore();
  const std::vector<TRACKFIX> fixes = kqnav::udfx::BenchDrive(kFixes);
  {
    kq::testing::TempDir a, b;
    StartOurs(a.path());
    Ours(fixes);
    Track_Quit();
    StartPeer(b.path());
    Peer(fixes, b.path());
    const std::vector<unsigned char> fa = FileOf(a.path());
    std::vector<unsigned char> fb = FileOf(b.path());
    if (kqbench::Skewed() && !fb.empty()) fb.back() ^= 1;
    if (fa.size() != kTrackOffFix + kTrackFixSize * kFixes + 4 || fa != fb)
      kqbench::Fail(kBench,
                    "the recorder and the appender leave different files (%zu and %zu bytes)",
                    fa.size(), fb.size());
    if (Track_CheckOut(kFileName) != 1) kqbench::Fail(kBench, "the recorded file fails its check");
  }
  std::vector<double> cpu[2], wall[2];
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      const int side = (k + round) % 2;  // the order turns with the round
      kq::testing::TempDir dir;
      side == 0 ? StartOurs(dir.path()) : StartPeer(dir.path());
      const double c0 = kqbench::CpuMicros(), w0 = kqbench::WallMicros();
      if (side == 0)
        Ours(fixes);
      else
        Peer(fixes, dir.path());
      cpu[side].push_back(kqbench::CpuMicros() - c0);
      wall[side].push_back(kqbench::WallMicros() - w0);
      if (side == 0) Track_Quit();
    }
  }
  std::printf("track recording: %d fixes into one file, %d a save; pinned to core %d\n", kFixes,
              kSave, core);
  const kqbench::Ratio r = kqbench::PrintRatio("recording, thread CPU time", cpu[0], cpu[1]);
  kqbench::PrintRatio("recording, wall time", wall[0], wall[1]);
  std::printf("  one fix: ours %.2f us CPU (%.2f us wall), peer %.2f us CPU (%.2f us wall)\n",
              kqbench::Median(cpu[0]) / kFixes, kqbench::Median(wall[0]) / kFixes,
              kqbench::Median(cpu[1]) / kFixes, kqbench::Median(wall[1]) / kFixes);
  kq::testing::TempDir memOurs, memPeer;
  const long oursKiB = kqbench::ChildKiB([&] { StartOurs(memOurs.path()); }, [&] { Ours(fixes); });
  const long peerKiB =
      kqbench::ChildKiB([&] { StartPeer(memPeer.path()); }, [&] { Peer(fixes, memPeer.path()); });
  std::printf(
      "memory: resident peak of a recording over what was resident before it (child process): "
      "ours %ld KiB, peer %ld KiB\n",
      oursKiB, peerKiB);
  if (!quick)
    std::printf("goal (CPU time at most 3x the appender): %s\n",
                r.median <= 3.0 ? "met" : "NOT met");
  return 0;
}
