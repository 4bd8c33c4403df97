// Track recording of the benchmark's drive (2,000 fixes about 48 m apart, one file) through the
// recorder, against the peer a developer would pick for "append a record to a file with a
// running check code": an in-place appender of the same records in the same format, that keeps the
// running byte sum in memory and, every 12 fixes, opens the file for update, writes the new records
// and the check code after them, then the head, and closes it (it creates the file with fopen and
// then syncs the file and its folder, as many syncs a save as the recorder's synced replacement).
//
// Before anything is timed both sides record the drive and must leave byte-identical files. Then
// each round records the whole drive on both sides into fresh folders, the two sides taking turns
// save by save; the ratio of the rounds is printed for the thread's CPU time (user and system) and
// for wall time, which also counts the waits for the disk (both sides sync the file and its folder
// at every save).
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
class Appender {
 public:
  Appender(const std::vector<TRACKFIX>& fixes, const std::string& dir)
      : fixes_(fixes), folder_(dir + "/trc"), path_(folder_ + "/" + kFileName) {
    mkdir(folder_.c_str(), 0755);
    std::strcpy(head_.szName, kFileName);
    kqnav::track::TimeText(fixes[0].Gps, head_.szStartTime);
    head_.lStartLon = fixes[0].Gps.lLon;
    head_.lStartLat = fixes[0].Gps.lLat;
    kqnav::track::MakeFileHead(fileHead_, kTrackVersion, 1);
    fileHeadSum_ = kqnav::track::ByteSum(fileHead_, sizeof fileHead_);
  }

  // Appends the fixes after the last save up to `end` (at most kSave of them) and saves.
  void SaveUpTo(int end) {
    const int n = end - done_;
    const GPSINFO& last = fixes_[end - 1].Gps;
    head_.lPointNum = end;
    kqnav::track::TimeText(last, head_.szEndTime);
    head_.lEndLon = last.lLon;
    head_.lEndLat = last.lLat;
    unsigned char headBytes[kTrackHeadSize];
    kqnav::track::EncodeHead(head_, headBytes);
    unsigned char tail[kSave * kTrackFixSize + 4];
    for (int k = 0; k < n; ++k)
      kqnav::track::EncodeFix(fixes_[done_ + k], tail + kTrackFixSize * k);
    recordSum_ += kqnav::track::ByteSum(tail, kTrackFixSize * n);
    kqnav::EncodeU32(
        tail + kTrackFixSize * n,
        fileHeadSum_ + kqnav::track::ByteSum(headBytes, sizeof headBytes) + recordSum_);
    FILE* f = std::fopen(path_.c_str(), done_ == 0 ? "wb" : "rb+");
    if (f == nullptr) kqbench::Fail(kBench, "the appender cannot open its file");
    if (done_ == 0) std::fwrite(fileHead_, 1, sizeof fileHead_, f);
    std::fseek(f, kTrackOffFix + kTrackFixSize * done_, SEEK_SET);
    std::fwrite(tail, 1, kTrackFixSize * n + 4, f);
    std::fseek(f, kTrackOffHead, SEEK_SET);
    std::fwrite(headBytes, 1, sizeof headBytes, f);
    SyncFileAndFolder(f, folder_);
    std::fclose(f);
    done_ = end;
  }

 private:
  const std::vector<TRACKFIX>& fixes_;
  const std::string folder_, path_;
  TRACKHEAD head_{};
  unsigned char fileHead_[kTrackOffHead];
  uint32_t fileHeadSum_ = 0, recordSum_ = 0;
  int done_ = 0;
};

// The end of the save that follows `done` fixes: kSave fixes a save, the last one shorter.
int NextSave(int done) { return done + kSave < kFixes ? done + kSave : kFixes; }

void Peer(const std::vector<TRACKFIX>& fixes, const std::string& dir) {
  Appender a(fixes, dir);
  for (int done = 0; done < kFixes; done = NextSave(done)) a.SaveUpTo(NextSave(done));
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
      "machine: dependent on the file system and on how busy it and the machine are, not on the "
      "processor: both sides' CPU time is nearly all the kernel's work in the saves (ours writes "
      "the whole file into a temporary and renames it over the old one, the appender writes in "
      "place), here ext4 on a virtual disk; with rounds of a whole recording a side, runs on this "
      "disk gave medians 2.60..3.85 (6.27 once with another process syncing on it) and rounds "
      "1.56..8.48, a burst of other processes' writes landing on one side; with the sides taking "
      "turns save by save, medians 2.80..3.19 with rounds within 2.74..3.38 on a quieter machine, "
      "also with another process syncing 64 KiB writes on the same disk, and 2.54..3.40 (rounds "
      "2.50..4.31) while other builds held the load near 50, which made both sides two to three "
      "times slower; on tmpfs, where a sync costs nothing, 6.5..7.3; glibc cut to SSE2 "
      "(GLIBC_TUNABLES glibc.cpu.hwcaps) left it within the spread (2.94, 2.95 against 3.11, "
      "3.14 unswitched)\n",
      kFixes);
  const int core = kqbench::PinToOneCore();
  const std::vector<TRACKFIX> fixes = kqnav::udfx::BenchDrive(kFixes);
  {
    kq::testing::TempDir a, b;
    StartOurs(a.path());
    Ours(fixes);
    Track_Quit();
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
  // Each round records the drive on both sides at once, save by save: the recorder takes a save's
  // fixes (its save comes with the last of them), then the appender saves the same fixes, the
  // side that goes first turning with every save and every round. Both sides so meet the same
  // load of the file system (other processes' writes, the journal's commits) within milliseconds,
  // and a burst of it lands on both instead of on one side's whole recording.
  std::vector<double> cpu[2], wall[2];
  for (int round = 0; round < kRounds; ++round) {
    kq::testing::TempDir dirOurs, dirPeer;
    StartOurs(dirOurs.path());
    Appender peer(fixes, dirPeer.path());
    double c[2] = {0, 0}, w[2] = {0, 0};
    int save = 0;
    for (int done = 0; done < kFixes; done = NextSave(done), ++save) {
      const int end = NextSave(done);
      for (int k = 0; k < 2; ++k) {
        const int side = (k + save + round) % 2;
        const double c0 = kqbench::CpuMicros(), w0 = kqbench::WallMicros();
        if (side == 0)
          for (int i = done; i < end; ++i)
            Track_RecodeGPSData(fixes[i].Gps, fixes[i].lExtra1, fixes[i].lExtra2);
        else
          peer.SaveUpTo(end);
        c[side] += kqbench::CpuMicros() - c0;
        w[side] += kqbench::WallMicros() - w0;
      }
    }
    Track_Quit();
    for (int side = 0; side < 2; ++side) {
      cpu[side].push_back(c[side]);
      wall[side].push_back(w[side]);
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
  const long peerKiB = kqbench::ChildKiB([] {}, [&] { Peer(fixes, memPeer.path()); });
  std::printf(
      "memory: resident peak of a recording over what was resident before it (child process): "
      "ours %ld KiB, peer %ld KiB\n",
      oursKiB, peerKiB);
  if (!quick)
    std::printf("goal (CPU time at most 3x the appender): %s\n",
                r.median <= 3.0 ? "met" : "NOT met");
  return 0;
}
