// A recording of the recording benchmark's drive and beyond (2,400 fixes: a file of 2,000 fixes and
// the next one, fixes too close to be taken, stops, distance class changes, a fix outside the map,
// and a file cut short behind the recorder's back): after every fix the result, the error
// word, the track files present and their lengths, and every 12th fix the bytes of every file,
// must stay what the table below recorded. The table was written by the recorder as it was before
// it appended in place; after every fix each track file must also pass its check.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "answers_table.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

namespace answers = kqnav::answers;

using Answer = answers::GroupAnswer;  // rows by hundred fixes
using answers::Fnv, answers::kFnvStart, answers::Line;
uint64_t Fnv(uint64_t h, int64_t v) { return Fnv(h, &v, sizeof v); }

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != ".." && n != "AvoidInfo.ai") out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

extern const std::vector<Answer> kRecording;

using TrackAnswers = UserEnv;

TEST_F(TrackAnswers, RecordingAsRecorded) {
  g_kqNEGlobal.ulFlags |= KQFLAG_RECORDING;
  std::vector<TRACKFIX> drive = kqnav::udfx::BenchDrive(2400);
  std::vector<Answer> got;
  Answer a{0, 0, kFnvStart};
  std::string damaged;
  for (int i = 0; i < static_cast<int>(drive.size()); ++i) {
    TRACKFIX f = drive[static_cast<size_t>(i)];
    if (i % 97 == 50) f.Gps.lLat = drive[static_cast<size_t>(i - 1)].Gps.lLat + 10;  // too close
    if (i == 1777) f.Gps.lLon = 69999999;                                            // off the map
    if (i == 2100) g_kqNEGlobal.cTrackDistClass = 2;
    if (i == 2250) g_kqNEGlobal.cTrackDistClass = 0;
    g_ul32ErrorCode = 0;
    a.results += Track_RecodeGPSData(f.Gps, f.lExtra1, f.lExtra2);
    if (i == 2150 || i == 2330) a.results += 10 * Track_Stop();
    if (i == 2205) {
      // The recording's file cut short behind the recorder's back: its next save must notice.
      for (const std::string& n : Files(trc_))
        if (n > damaged) damaged = n;  // the newest file: the time numbers grow until 08:59:59
      const kqnav::udfx::Bytes b = kqnav::udfx::ReadBack(Trc(damaged));
      ASSERT_GT(b.size(), 1000u);
      ASSERT_EQ(truncate(Trc(damaged).c_str(), static_cast<off_t>(b.size() - 64)), 0);
    }
    a.hash = Fnv(a.hash, static_cast<int64_t>(g_ul32ErrorCode));
    for (const std::string& n : Files(trc_)) {
      const kqnav::udfx::Bytes b = kqnav::udfx::ReadBack(Trc(n));
      a.hash = Fnv(Fnv(a.hash, n.data(), n.size()), static_cast<int64_t>(b.size()));
      if (i % 12 == 11) a.hash = Fnv(a.hash, b.data(), b.size());
      if (n != damaged) {
        EXPECT_EQ(Track_CheckOut(n.c_str()), 1) << n << " after fix " << i;
      }
    }
    if (i % 100 == 99) {
      got.push_back(a);
      a = Answer{(i + 1) / 100, 0, kFnvStart};
    }
  }
  EXPECT_EQ(Files(trc_).size(), 4u);
  answers::ExpectAsRecorded("", got, kRecording, Line);
}

// clang-format off
const std::vector<Answer> kRecording = {
  {0, 100, 0xb485ed7c5b0f20aa},
  {1, 100, 0x8e74da4611054caf},
  {2, 100, 0x110ceb4b71b98597},
  {3, 100, 0xabe1451ac47041eb},
  {4, 100, 0xfd0d5af0e6753b74},
  {5, 100, 0x401314610c2c792c},
  {6, 100, 0xf7e64765600059b4},
  {7, 100, 0x43a129955273ee11},
  {8, 100, 0xe8f6211a49d0f048},
  {9, 100, 0x932582a1d2032844},
  {10, 100, 0xcbf14b9167e0bbf4},
  {11, 100, 0xb279275bf013f42d},
  {12, 100, 0xc861623b449bb0d9},
  {13, 100, 0xeef79d55427f5880},
  {14, 100, 0x435cb69c3fba9715},
  {15, 100, 0xf0595d16a01047f2},
  {16, 100, 0x4d44aa8af257a88a},
  {17, 99, 0x9522409992148a4e},
  {18, 100, 0x984754d86ae67824},
  {19, 100, 0x3cfca231f39ffd18},
  {20, 100, 0x3c09b673a4a43d5a},
  {21, 110, 0x1b3a9eaab2aa32d4},
  {22, 100, 0x9bd308b066379f65},
  {23, 110, 0x24a8e67e09854684},
};
// clang-format on

}  // namespace
}  // namespace kqnav::testing
