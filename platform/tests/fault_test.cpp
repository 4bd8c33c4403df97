// The fault-injection shim and its runner: a replacement of a user file walked through every
// write, sync and rename, each failed and then killed, keeps the old file or the new one whole and
// reports what happened; calls outside the watched folder are not counted.
#include "kq/fault.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "kq/testing.h"
#include "kq/user_file.h"

namespace {

using kq::testing::FaultAction;
using kq::testing::Outcome;

const std::string kOld(3000, 'o');
const std::string kNew(5000, 'n');

// In the child: replaces the file named by KQ_FAULT_TEST_FILE with kNew; the exit code says
// whether the replacement reported success.
TEST(FaultChild, ReplaceFile) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  const char* path = std::getenv("KQ_FAULT_TEST_FILE");
  ASSERT_NE(path, nullptr);
  std::_Exit(kq::userfile::Replace(path, kNew.data(), kNew.size()) ? 0 : 1);
}

TEST(Fault, EveryStepOfAReplacementFailedAndKilledKeepsOneWholeFile) {
  kq::testing::TempDir dir;
  const std::string target = dir.file("settings.dat");
  auto run = [&](const kq::testing::Fault& fault) {
    return kq::testing::RunTestWithFault("FaultChild.ReplaceFile", fault,
                                         {"KQ_FAULT_TEST_FILE=" + target});
  };
  auto reset = [&] { ASSERT_TRUE(kq::testing::WriteFile(target, kOld)); };
  int failures = 0;
  const long steps = kq::testing::WalkFaults(
      run, dir.path(),
      [&](long step, FaultAction action, const Outcome& out) {
        const std::string what = kq::testing::Describe(step, action);
        const std::vector<uint8_t> bytes = kq::testing::ReadFile(target);
        const std::string now(bytes.begin(), bytes.end());
        EXPECT_TRUE(now == kOld || now == kNew) << what << ": " << now.size() << " bytes";
        if (action == FaultAction::kKill) {
          EXPECT_FALSE(out.exited) << what;
          EXPECT_EQ(out.signal, SIGKILL) << what;
        } else {
          ASSERT_TRUE(out.exited) << what << "\n" << out.output;
          // A replacement that says it succeeded left the new file.
          if (out.code == 0) {
            EXPECT_EQ(now, kNew) << what;
          } else {
            ++failures;
          }
        }
      },
      reset);
  // At least the temporary's write and sync and the rename are steps, and failing any of the
  // ones before the rename is reported.
  EXPECT_GE(steps, 3);
  EXPECT_GE(failures, 3);
  // The counting run itself replaced the file.
  reset();
  const Outcome plain = run({dir.path()});
  EXPECT_TRUE(plain.exited && plain.code == 0) << plain.output;
  EXPECT_EQ(plain.steps, steps);
}

TEST(Fault, CallsOutsideTheFolderDoNotCount) {
  kq::testing::TempDir watched;
  kq::testing::TempDir other;
  const std::string target = other.file("a.dat");
  kq::testing::Fault fault;
  fault.dir = watched.path();
  fault.action = FaultAction::kFail;
  fault.at = 1;
  const Outcome out = kq::testing::RunTestWithFault("FaultChild.ReplaceFile", fault,
                                                    {"KQ_FAULT_TEST_FILE=" + target});
  EXPECT_TRUE(out.exited && out.code == 0) << out.output;
  EXPECT_EQ(out.steps, 0);
  const std::vector<uint8_t> bytes = kq::testing::ReadFile(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kNew);
}

}  // namespace
