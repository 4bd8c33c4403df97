// Message saves cut short: every write, sync, rename and unlink of a save under the message's
// folder failed or killed in turn (the fault-injection shim, in a child running the save). The
// earlier file stays whole or the new one is whole, the save's result says which, and the next
// good save leaves none of the engine's temporaries behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kq/fault.h"
#include "kq/testing.h"
#include "message_fakes.h"

namespace save_faults {

using kq::testing::FaultAction;
using zqvtest::Bytes;

constexpr const char kTargetVariable[] = "ZQV_SAVE_TARGET";
constexpr const char kChildTest[] = "MessageSaveChild.SavesTheSecondMessage";

// The first message has one stroke, the second (the save that is cut short) two.
int SaveMessage(const std::string& path, bool second) {
  zqvtest::Message m;
  m.Stroke({{10, 10}, {40, 30}, {60, 90}});
  if (second) m.Stroke({{100, 100}, {140, 130}, {200, 40}});
  const CodingFileInfo info = zqvtest::Info(path);
  return QorZQV_TotalSaveEncoding(m.ctx, zqvtest::App(), &info);
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

// The engine's temporaries of `file` in `folder`: "<file>.<pid>.<n>.tmp".
std::vector<std::string> Temporaries(const std::string& folder, const std::string& file) {
  std::vector<std::string> out;
  for (const std::string& n : Names(folder)) {
    if (n.size() > file.size() + 5 && n.compare(0, file.size() + 1, file + ".") == 0 &&
        n.compare(n.size() - 4, 4, ".tmp") == 0)
      out.push_back(n);
  }
  return out;
}

kq::testing::Outcome RunSave(const kq::testing::Fault& fault, const std::string& path) {
  return kq::testing::RunTestWithFault(kChildTest, fault,
                                       {std::string(kTargetVariable) + "=" + path});
}

TEST(MessageSaveChild, SavesTheSecondMessage) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  const char* target = std::getenv(kTargetVariable);
  ASSERT_NE(target, nullptr);
  kq::testing::ReportSaveResult(SaveMessage(target, true));
}

TEST(MessageSaveFaults, EveryStepFailedOrKilledLeavesOneWholeFile) {
#if defined(__arm__)
  // The walks run in the native builds: under the emulator the fault shim counts nothing in the
  // child, and nothing here depends on the word size.
  GTEST_SKIP() << "the fault walks run in the native builds";
#endif
  kq::testing::TempDir out;
  const std::string path = out.file("msg.jpg");
  // The new file the walked save writes when nothing goes wrong (saves are byte-for-byte
  // repeatable).
  ASSERT_EQ(SaveMessage(path, true), 1);
  const Bytes fresh = kq::testing::ReadFile(path);
  ASSERT_EQ(SaveMessage(path, false), 1);
  const Bytes earlier = kq::testing::ReadFile(path);
  ASSERT_NE(earlier, fresh);

  // Every counted call failed with EIO (and killed), then the writes alone failed with ENOSPC.
  const struct {
    const char* calls;
    int error;
  } kinds[] = {{"write,fsync,rename,unlink", EIO}, {"write", ENOSPC}};
  const kq::testing::SaveFiles files{{path}, {earlier}, {fresh}};
  for (const auto& kind : kinds) {
    std::string survived;
    const long steps = kq::testing::WalkFaults(
        [&](kq::testing::Fault f) {
          f.calls = kind.calls;
          return RunSave(f, path);
        },
        out.path(),
        [&](long step, FaultAction action, const kq::testing::Outcome& o) {
          const std::string what = kq::testing::Describe(step, action, kind.error);
          // The child reports what the save returned: success only with the new file in place.
          const auto checked = kq::testing::CheckSaveStep(files, step, action, o, what);
          for (const std::string& failure : checked.failures) ADD_FAILURE() << failure;
          survived += checked.summary;
          // The next good save replaces the file and leaves no temporary of any earlier save.
          ASSERT_EQ(SaveMessage(path, true), 1) << what;
          EXPECT_EQ(Names(out.path()), std::set<std::string>{"msg.jpg"}) << what;
        },
        [&] { ASSERT_TRUE(kq::testing::WriteFile(path, earlier)); }, kind.error);
    EXPECT_GE(steps, 1);
    std::printf("message save (%s, %s): %ld steps;%s\n", kind.calls, std::strerror(kind.error),
                steps, survived.c_str());
  }
}

// Saves killed once their temporary is complete (at its sync) leave it behind; the next save of
// that message removes exactly those: names of the engine's pattern for that message, regular
// files of processes that are gone. A link, a running save's temporary, other messages'
// temporaries and names of other patterns stay.
TEST(MessageSaveFaults, TemporariesOfKilledSavesGoWithTheNextSave) {
#if defined(__arm__)
  // The walks run in the native builds: under the emulator the fault shim counts nothing in the
  // child, and nothing here depends on the word size.
  GTEST_SKIP() << "the fault walks run in the native builds";
#endif
  kq::testing::TempDir out, elsewhere;
  const std::string path = out.file("msg.jpg");
  ASSERT_EQ(SaveMessage(path, false), 1);
  const Bytes earlier = kq::testing::ReadFile(path);
  kq::testing::Fault fault;
  fault.dir = out.path();
  fault.action = FaultAction::kKill;
  fault.calls = "fsync";
  fault.at = 1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RunSave(fault, path).signal, SIGKILL);
  EXPECT_EQ(kq::testing::ReadFile(path), earlier);
  const std::vector<std::string> left = Temporaries(out.path(), "msg.jpg");
  ASSERT_FALSE(left.empty());
  const Bytes whole = kq::testing::ReadFile(out.file(left.back()));
  ASSERT_FALSE(whole.empty());
  // The killed children are gone: their process ids name no running save.
  const std::string deadPid = left.back().substr(8, left.back().find('.', 8) - 8);
  ASSERT_EQ(kill(std::atoi(deadPid.c_str()), 0), -1);
  std::vector<std::string> leftovers = left;
  for (const char* n : {".800.tmp", ".0.tmp", ".4294967295.tmp"}) {
    leftovers.push_back("msg.jpg." + deadPid + n);
    ASSERT_TRUE(kq::testing::WriteFile(out.file(leftovers.back()), whole));
  }

  const std::string victim = elsewhere.file("victim");
  ASSERT_TRUE(kq::testing::WriteFile(victim, "keep"));
  const std::string link = "msg.jpg." + deadPid + ".900.tmp";
  ASSERT_EQ(symlink(victim.c_str(), out.file(link).c_str()), 0);
  const std::string folder = "msg.jpg." + deadPid + ".901.tmp";
  ASSERT_TRUE(std::filesystem::create_directory(out.file(folder)));
  const std::vector<std::string> stay = {"msg.jpg.1.7.tmp",                  // process 1 is running
                                         "other.jpg." + deadPid + ".1.tmp",  // another message's
                                         "msg.jpg." + deadPid + ".1.tmp.keep",  // not the pattern
                                         "msg.jpg.x.1.tmp",
                                         "msg.jpg." + deadPid + ".01.tmp",
                                         "msg.jpg..1.tmp",
                                         "msg.jpg." + deadPid + ".4294967296.tmp",
                                         "msg.jpg." + deadPid + ".1.tmpx"};
  for (const std::string& n : stay) ASSERT_TRUE(kq::testing::WriteFile(out.file(n), "x")) << n;

  ASSERT_EQ(SaveMessage(path, true), 1);
  std::set<std::string> expected(stay.begin(), stay.end());
  expected.insert({"msg.jpg", link, folder});
  EXPECT_EQ(Names(out.path()), expected);
  struct stat st {};
  ASSERT_EQ(lstat(out.file(link).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(kq::testing::ReadFile(victim), Bytes({'k', 'e', 'e', 'p'}));
  std::printf("killed saves left %zu temporaries of %zu bytes\n", left.size(), whole.size());
}

}  // namespace save_faults
