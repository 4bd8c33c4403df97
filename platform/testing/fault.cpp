// Running programs and this test program under the fault-injection shim (kq/fault.h).
#include "kq/fault.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "kq/testing.h"

extern char** environ;

namespace kq::testing {
namespace {

std::string SelfPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

// The shim compares only with "kill", so a counting run stays harmless because its KQ_FAULT_AT is
// 0, not because of this word.
const char* ActionName(FaultAction action) {
  switch (action) {
    case FaultAction::kFail:
      return "fail";
    case FaultAction::kKill:
      return "kill";
    case FaultAction::kCount:
      break;
  }
  return "count";
}

// This process's environment with `extra` entries replacing or adding names.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::map<std::string, std::string> vars;
  std::vector<std::string> order;
  // A later entry replaces the value but keeps the name's first position, so `extra` wins over the
  // inherited environment and no name appears twice. Entries without '=' are dropped.
  auto put = [&](const std::string& entry) {
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) return;
    const std::string name = entry.substr(0, eq);
    if (vars.find(name) == vars.end()) order.push_back(name);
    vars[name] = entry.substr(eq + 1);
  };
  for (char** e = environ; *e != nullptr; ++e) put(*e);
  for (const std::string& entry : extra) put(entry);
  std::vector<std::string> out;
  out.reserve(order.size());
  for (const std::string& name : order) out.push_back(name + "=" + vars[name]);
  return out;
}

// The first match wins. A missing name and one set to nothing both give an empty string.
std::string Lookup(const std::vector<std::string>& env, const std::string& name) {
  const std::string prefix = name + "=";
  for (const std::string& entry : env) {
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  }
  return {};
}

// LD_PRELOAD with the shim after what is there; a sanitized build's runtime must come first.
std::string PreloadList(const std::string& current) {
  std::string list = current;
#ifdef KQ_SANITIZER_RUNTIME
  const std::string runtime = KQ_SANITIZER_RUNTIME;
  // Compares the file name alone, so a runtime already listed under another folder is not added
  // again. Without a slash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole name.
  if (list.find(runtime.substr(runtime.rfind('/') + 1)) == std::string::npos) {
    list = list.empty() ? std::string(KQ_SANITIZER_RUNTIME)
                        : std::string(KQ_SANITIZER_RUNTIME) + ":" + list;
  }
#endif
  const std::string shim = FaultShimPath();
  return list.empty() ? shim : list + ":" + shim;
}

}  // namespace

std::string FaultShimPath() {
  const char* over = std::getenv("KQ_FAULT_SHIM");
  if (over != nullptr && *over != '\0') return over;
  return KQ_FAULT_SHIM_PATH;
}

// Runs argv to its end and collects its output, exit state and step count. An empty argv, or a
// failed pipe or fork, returns the untouched Outcome.
Outcome RunWithFault(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const Fault& fault) {
  Outcome outcome;
  if (argv.empty()) return outcome;
  // The child's temporary files go to a folder of the run's own, removed after it: a killed
  // child leaves nothing behind.
  TempDir scratch;
  const std::string countFile = scratch.file("count");
  const std::string childTmp = scratch.file("tmp");
  std::vector<std::string> extra;
  // Order matters here, since later entries win in MergedEnvironment: the caller's `env` may
  // override TMPDIR, but not the KQ_FAULT_ settings or the LD_PRELOAD list added after it.
  if (mkdir(childTmp.c_str(), 0700) == 0) extra.push_back("TMPDIR=" + childTmp);
  extra.insert(extra.end(), env.begin(), env.end());
  extra.push_back("KQ_FAULT_DIR=" + fault.dir);
  extra.push_back("KQ_FAULT_AT=" +
                  std::to_string(fault.action == FaultAction::kCount ? 0 : fault.at));
  extra.push_back(std::string("KQ_FAULT_ACTION=") + ActionName(fault.action));
  extra.push_back("KQ_FAULT_ERRNO=" + std::to_string(fault.error));
  extra.push_back("KQ_FAULT_CALLS=" + fault.calls);
  extra.push_back("KQ_FAULT_COUNT_FILE=" + countFile);
  // The caller's preload list takes precedence over this process's own; the shim is then appended
  // to whichever was found.
  std::string current = Lookup(env, "LD_PRELOAD");
  if (current.empty() && std::getenv("LD_PRELOAD") != nullptr) current = std::getenv("LD_PRELOAD");
  extra.push_back("LD_PRELOAD=" + PreloadList(current));
  const std::vector<std::string> merged = MergedEnvironment(extra);

  // These arrays borrow the strings of `argv` and `merged`, which must stay unchanged until
  // execve. Building them before the fork keeps the child from allocating memory between fork and
  // execve.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : merged) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int pipefd[2];
  // Close-on-exec drops both original descriptors in the new program; the copies dup2 makes on 1
  // and 2 don't inherit the flag and stay open.
  if (pipe2(pipefd, O_CLOEXEC) != 0) return outcome;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    return outcome;
  }
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    // There is no PATH search, so argv[0] must be a usable path. execve returns only on failure,
    // and _exit then skips the exit handlers and stdio buffers copied from the parent.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // While the parent held its own write end, the loop below would never see end of file.
  close(pipefd[1]);
  char buf[4096];
  // Output is drained before waitpid, because a child blocked on a full pipe could never exit.
  for (;;) {
    const ssize_t n = read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.output.append(buf, static_cast<std::size_t>(n));
  }
  close(pipefd[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    outcome.exited = true;
    outcome.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  // The shim writes the number before it acts, so a child killed at step 3 still leaves 3 here.
  // Empty text parses as 0.
  const std::vector<uint8_t> count = ReadFile(countFile);
  outcome.steps = std::strtol(std::string(count.begin(), count.end()).c_str(), nullptr, 10);
  return outcome;
}

// Starts this same executable again, filtered to one test. That test must branch on InFaultChild,
// or the child would launch children of its own.
Outcome RunTestWithFault(const std::string& name, const Fault& fault,
                         const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  all.push_back("KQ_FAULT_CHILD=1");
  return RunWithFault({SelfPath(), "--gtest_filter=" + name, "--gtest_brief=1"}, all, fault);
}

bool InFaultChild() {
  const char* child = std::getenv("KQ_FAULT_CHILD");
  return child != nullptr && std::strcmp(child, "1") == 0;
}

// The first run, with Fault's default action, supplies the step count; each step is then run once
// failing and once killed. Three steps make 1 + 3 * 2 = 7 runs, and zero steps never call `check`.
// `run` should repeat the same calls in the same order, or the step numbers lose their meaning.
long WalkFaults(const std::function<Outcome(const Fault&)>& run, const std::string& dir,
                const std::function<void(long, FaultAction, const Outcome&)>& check,
                const std::function<void()>& reset, int error) {
  Fault fault;
  fault.dir = dir;
  fault.error = error;
  if (reset) reset();
  const long steps = run(fault).steps;
  for (long step = 1; step <= steps; ++step) {
    for (FaultAction action : {FaultAction::kFail, FaultAction::kKill}) {
      // The previous run may have changed the files, so the starting state is restored before each
      // one.
      if (reset) reset();
      fault.action = action;
      fault.at = step;
      check(step, action, run(fault));
    }
  }
  return steps;
}

void ReportSaveResult(int result) {
  std::printf("save result %d\n", result);
  // Stdout is a pipe in a fault child and so fully buffered; flushing gets the line out even if
  // the process is killed later.
  std::fflush(stdout);
}

// Returns -1 when neither line was printed. The newline in the pattern keeps a longer number such
// as 10 from matching.
int ReportedSaveResult(const Outcome& outcome) {
  if (outcome.output.find("save result 1\n") != std::string::npos) return 1;
  if (outcome.output.find("save result 0\n") != std::string::npos) return 0;
  return -1;
}

std::string Describe(long step, FaultAction action, int error) {
  if (action == FaultAction::kFail)
    return "fail at step " + std::to_string(step) + " (" + std::strerror(error) + ")";
  if (action == FaultAction::kKill) return "kill at step " + std::to_string(step);
  return "counting run";
}

// No regular file gives nullopt, which stays distinct from the empty contents of an empty file.
FileImage ImageOf(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return ReadFile(path);
}

// Judges the files left by one faulted run against the permitted images, collecting every broken
// rule in `failures` and a short word for the state in `summary`.
SaveStep CheckSaveStep(const SaveFiles& files, long step, FaultAction action,
                       const Outcome& outcome, const std::string& what) {
  SaveStep out;
  std::vector<FileImage> now;
  for (const std::string& path : files.paths) now.push_back(ImageOf(path));
  const std::size_t n = now.size();
  auto fail = [&](const std::string& why) { out.failures.push_back(what + ": " + why); };
  // An image list shorter than `paths` means "no file" for the remaining paths.
  auto at = [](const std::vector<FileImage>& images, std::size_t i) {
    return i < images.size() ? images[i] : FileImage();
  };
  bool whole = true;
  for (std::size_t i = 0; i < n; ++i) {
    const FileImage& image = now[i];
    // Each file is judged alone here, so a mixture of old and new files passes; only contents
    // matching no permitted image count as a failure.
    bool known = image == at(files.before, i) || image == at(files.after, i);
    for (const SaveFiles::Other& other : files.others)
      known = known || image == at(other.images, i);
    whole = whole && known;
    if (!known)
      fail(files.paths[i] + " holds " +
           (image ? std::to_string(image->size()) + " bytes" : std::string("no file")));
  }
  const FileImage first = n > 0 ? now[0] : FileImage();
  // Once the first file differs from its earlier state, the aside copy must match that state. If
  // there was no earlier file, an aside file must not exist either.
  if (!files.aside.empty() && first != at(files.before, 0) &&
      ImageOf(files.aside) != at(files.before, 0))
    fail(files.aside + " does not hold the earlier file whole");

  if (action == FaultAction::kKill) {
    // A killed run is not asked for its save result, since the kill may have come before the
    // report.
    if (outcome.signal != SIGKILL)
      fail("not killed (exit " + std::to_string(outcome.code) + ", signal " +
           std::to_string(outcome.signal) + ")\n" + outcome.output);
  } else if (files.reports) {
    const int saved = ReportedSaveResult(outcome);
    if (saved == -1) fail("no save result reported\n" + outcome.output);
    if (saved == 1) {
      if (first != at(files.after, 0)) fail("reported saved");
    } else {
      // A save reported as failed must leave the first file as it was, or matching an alternative
      // marked `refused`.
      bool asBefore = first == at(files.before, 0);
      for (const SaveFiles::Other& other : files.others)
        asBefore = asBefore || (other.refused && first == at(other.images, 0));
      if (!asBefore) fail("reported failed");
    }
  } else if (!outcome.exited || outcome.code != 0) {
    fail("did not exit with 0 (exit " + std::to_string(outcome.code) + ", signal " +
         std::to_string(outcome.signal) + ")\n" + outcome.output);
  }

  // With before {A, B} and after {C, D}, finding {C, B} stays "part", as each file is known but
  // the set matches no image, while {C, X} is "mix". "new" is tested before "old", so a save that
  // changes nothing reads as "new".
  std::string word = "part";
  if (!whole) {
    word = "mix";
  } else if (now == files.after) {
    word = "new";
  } else if (now == files.before) {
    word = "old";
  } else {
    for (const SaveFiles::Other& other : files.others) {
      if (now == other.images) {
        word = other.word;
        break;
      }
    }
  }
  // Step 3 killed with the old files intact gives " 3k:old"; the leading space lets summaries be
  // joined directly.
  out.summary = " " + std::to_string(step) + (action == FaultAction::kKill ? "k:" : "f:") + word;
  return out;
}

}  // namespace kq::testing
