// Fault injection for tests: runs a program, a JVM or this test program again with the
// fault-injection shim preloaded, which counts the writes, syncs, renames and unlinks made on files
// under one folder and fails or kills the process at a chosen one of them.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kq::testing {

enum class FaultAction { kCount, kFail, kKill };

struct Fault {
  std::string dir;  // only calls on files in this folder or below count
  FaultAction action = FaultAction::kCount;
  long at = 0;      // the 1-based step acted on
  int error = EIO;  // errno of a failed call
  std::string calls = "write,fsync,rename,unlink";
};

struct Outcome {
  bool exited = false;  // exited normally with `code`; otherwise ended by `signal`
  int code = -1;
  int signal = 0;
  long steps = 0;      // calls counted in the run
  std::string output;  // standard output and error together
};

// Path of the preloadable shim built with the tests.
std::string FaultShimPath();

// Runs `argv` (argv[0] a path) with the shim preloaded (after the sanitizer runtime where the build
// has one) and `env` entries (NAME=VALUE) added to this process's environment; standard input is
// /dev/null, standard output and error are captured. The child's TMPDIR is a folder of the run's
// own (unless `env` names one), removed when the run is over.
Outcome RunWithFault(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const Fault& fault);

// Runs this test program again, in a child, for the one test `name` (Suite.Test), with the fault.
Outcome RunTestWithFault(const std::string& name, const Fault& fault,
                         const std::vector<std::string>& env = {});

// True inside a child started by RunTestWithFault; a test meant only for the child starts with
// `if (!kq::testing::InFaultChild()) GTEST_SKIP();`.
bool InFaultChild();

// Counts the steps of `run` with one counting run, then for each step 1..N fails it (errno
// `error`) and then kills the process at it, calling `reset` before every run and `check` after
// every failing or killed run. Returns N.
long WalkFaults(
    const std::function<Outcome(const Fault&)>& run, const std::string& dir,
    const std::function<void(long step, FaultAction action, const Outcome& outcome)>& check,
    const std::function<void()>& reset = {}, int error = EIO);

// A child that ran a save reports what it returned (flushed at once, so a kill after it keeps
// the line); the parent reads it back: 1 saved, 0 refused, -1 when the child said nothing or
// something else.
void ReportSaveResult(int result);
int ReportedSaveResult(const Outcome& outcome);

// "fail 3 (errno 5)", "kill at 3": for messages of failed checks.
std::string Describe(long step, FaultAction action, int error = EIO);

// A file as a save walk sees it: its bytes, nullopt where no file stands under the name.
using FileImage = std::optional<std::vector<uint8_t>>;
FileImage ImageOf(const std::string& path);

// The files a walked save writes and the whole images each may be left holding.
struct SaveFiles {
  std::vector<std::string> paths{};          // the save's result is about the first
  std::vector<FileImage> before{}, after{};  // one a path: before the save, and after a good one
  // Further images a step may leave (each file may hold its image of any one of these), the word
  // the walk's summary names them by, and whether a save reported refused may leave them.
  struct Other {
    std::vector<FileImage> images{};
    std::string word = "part";
    bool refused = false;
  };
  std::vector<Other> others{};
  bool reports = true;  // the child reports the save's result; otherwise it must exit with 0
  // Where set, a step that leaves the first file other than before must have kept its earlier
  // image whole under this name (a damaged file is kept aside before anything replaces it).
  std::string aside{};
};

// What one failed or killed step left; the walk reports the failures (ADD_FAILURE() each), this
// library being free of the test framework.
struct SaveStep {
  std::vector<std::string> failures;  // what the step got wrong, each starting with `what`
  std::string summary;                // " 3f:old", " 3k:new", " 4f:mix", ...
};

// The check after a step of WalkFaults over a child running a save: every file holds a whole
// image (as before the save, as after it, or one of the others); a killed child ended by SIGKILL;
// a failed one reported a result, and the first file is as after the save where it said saved and
// as before it (or a refused other) where it said refused; the earlier file stands aside whole
// where the files say so. `what` names the step in failures.
SaveStep CheckSaveStep(const SaveFiles& files, long step, FaultAction action,
                       const Outcome& outcome, const std::string& what);

}  // namespace kq::testing
