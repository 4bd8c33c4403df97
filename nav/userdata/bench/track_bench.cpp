// A 2000-fix recording through the track recorder (every save replaces the file through a synced
// temporary) against an in-place appender of the same format (open for update, read the stored
// records back for the check code, write head, new records and code where they belong): time
// and bytes read and written per recording. Both must leave byte-identical files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "pub_path.h"
#include "sys_param.h"
#include "track.h"
#include "userdata_fixture.h"

namespace {

constexpr int kFixes = 2000;
constexpr int kRuns = 5;

struct Io {
  long long read = 0, written = 0;
};

Io ProcIo() {
  Io io;
  std::ifstream f("/proc/self/io");
  std::string key;
  long long v;
  while (f >> key >> v) {
    if (key == "rchar:") io.read = v;
    if (key == "wchar:") io.written = v;
  }
  return io;
}

struct Result {
  double ms;
  Io io;
  std::vector<unsigned char> file;
};

// A drive north-east with a little jitter, one fix a second, every fix about 48 m from the last.
std::vector<TRACKFIX> Drive() {
  std::vector<TRACKFIX> fixes = kqnav::udfx::Line(kFixes, 116300000, 39900000, 400, 300);
  for (int i = 0; i < kFixes; ++i) {
    fixes[i].Gps.lLon += (i * 37) % 23 - 11;
    fixes[i].Gps.dSpeed = 50.0 + (i % 40);
    fixes[i].Gps.dAzimuth = 53.0 + (i % 7);
  }
  return fixes;
}

Result Recorder(const std::vector<TRACKFIX>& fixes) {
  kq::testing::TempDir dir;
  g_chSlash = '/';
  kqnav::CopyRoot(g_pcMapDir, (dir.path() + "/").c_str());
  Track_Init();
  g_kqNEGlobal.ulFlags = KQFLAG_RECORDING;
  g_kqNEGlobal.cTrackDistClass = 1;
  const Io before = ProcIo();
  const auto t0 = std::chrono::steady_clock::now();
  for (const TRACKFIX& f : fixes) Track_RecodeGPSData(f.Gps, f.lExtra1, f.lExtra2);
  const auto t1 = std::chrono::steady_clock::now();
  const Io after = ProcIo();
  Result r{std::chrono::duration<double, std::milli>(t1 - t0).count(),
           {after.read - before.read, after.written - before.written},
           kqnav::udfx::ReadBack(dir.path() + "/trc/100714083005.dat")};
  Track_Quit();
  return r;
}

// The in-place appender: 12 fixes a save, the stored records read back for the check code.
Result InPlace(const std::vector<TRACKFIX>& fixes) {
  kq::testing::TempDir dir;
  const std::string path = dir.path() + "/100714083005.dat";
  TRACKHEAD head{};
  std::strcpy(head.szName, "100714083005.dat");
  kqnav::track::TimeText(fixes[0].Gps, head.szStartTime);
  head.lStartLon = fixes[0].Gps.lLon;
  head.lStartLat = fixes[0].Gps.lLat;
  const Io before = ProcIo();
  const auto t0 = std::chrono::steady_clock::now();
  {
    unsigned char start[kTrackOffFix + 4] = {};
    kqnav::track::MakeFileHead(start, kTrackVersion, 1);
    const uint32_t code = kqnav::track::ByteSum(start, kTrackOffFix);
    std::memcpy(start + kTrackOffFix, &code, 4);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(start, 1, sizeof start, f);
    std::fclose(f);
  }
  std::vector<unsigned char> stored(kTrackFixSize * kFixes);
  for (int done = 0; done < kFixes;) {
    const int n = std::min(12, kFixes - done);
    FILE* f = std::fopen(path.c_str(), "rb+");
    unsigned char fileHead[kTrackOffHead], headBytes[kTrackHeadSize];
    if (f == nullptr || std::fread(fileHead, 1, sizeof fileHead, f) != sizeof fileHead ||
        std::fread(headBytes, 1, sizeof headBytes, f) != sizeof headBytes ||
        std::fread(stored.data(), 1, kTrackFixSize * done, f) !=
            kTrackFixSize * static_cast<std::size_t>(done)) {
      std::fprintf(stderr, "in-place appender: cannot read its file\n");
      std::exit(1);
    }
    const GPSINFO& last = fixes[done + n - 1].Gps;
    head.lPointNum = done + n;
    kqnav::track::TimeText(last, head.szEndTime);
    head.lEndLon = last.lLon;
    head.lEndLat = last.lLat;
    kqnav::track::EncodeHead(head, headBytes);
    unsigned char fresh[12 * kTrackFixSize];
    for (int i = 0; i < n; ++i) kqnav::track::EncodeFix(fixes[done + i], fresh + kTrackFixSize * i);
    const uint32_t code = kqnav::track::ByteSum(fileHead, sizeof fileHead) +
                          kqnav::track::ByteSum(headBytes, sizeof headBytes) +
                          kqnav::track::ByteSum(stored.data(), kTrackFixSize * done) +
                          kqnav::track::ByteSum(fresh, kTrackFixSize * n);
    std::fseek(f, kTrackOffHead, SEEK_SET);
    std::fwrite(headBytes, 1, sizeof headBytes, f);
    std::fseek(f, kTrackOffFix + kTrackFixSize * done, SEEK_SET);
    std::fwrite(fresh, 1, kTrackFixSize * n, f);
    unsigned char c[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                          static_cast<unsigned char>(code >> 16),
                          static_cast<unsigned char>(code >> 24)};
    std::fwrite(c, 1, 4, f);
    std::fclose(f);
    done += n;
  }
  const auto t1 = std::chrono::steady_clock::now();
  const Io after = ProcIo();
  return Result{std::chrono::duration<double, std::milli>(t1 - t0).count(),
                {after.read - before.read, after.written - before.written},
                kqnav::udfx::ReadBack(path)};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const std::vector<TRACKFIX> fixes = Drive();
  const Result a = Recorder(fixes), b = InPlace(fixes);
  if (a.file.empty() || a.file != b.file ||
      a.file.size() != kTrackOffFix + kTrackFixSize * kFixes + 4) {
    std::fprintf(stderr, "the recorder and the in-place appender disagree (%zu and %zu bytes)\n",
                 a.file.size(), b.file.size());
    return 1;
  }
  std::vector<double> ours, peer, ratio;
  Io ioOurs, ioPeer;
  for (int run = 0; run < kRuns; ++run) {
    const Result r = Recorder(fixes);
    const Result p = InPlace(fixes);
    ours.push_back(r.ms);
    peer.push_back(p.ms);
    ratio.push_back(r.ms / p.ms);
    ioOurs = r.io;
    ioPeer = p.io;
  }
  std::printf("2000-fix recording, %d interleaved runs\n", kRuns);
  std::printf("  recorder (synced replace): median %.1f ms, read %lld bytes, written %lld bytes\n",
              Median(ours), ioOurs.read, ioOurs.written);
  std::printf("  in-place appender:         median %.1f ms, read %lld bytes, written %lld bytes\n",
              Median(peer), ioPeer.read, ioPeer.written);
  std::printf("  time ratio recorder / in-place: median %.2f (min %.2f, max %.2f)\n", Median(ratio),
              *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()));
  return 0;
}
