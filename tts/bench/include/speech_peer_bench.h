// Pieces the language benchmarks share: espeak-ng run as the peer, the engine's synthesis time for
// a text, and the report of interleaved ratios. Failures end the benchmark loudly.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "znt_engine.h"

extern char** environ;

namespace znt::bench {

[[noreturn]] inline void Fail(const char* bench, const char* what) {
  fprintf(stderr, "%s: %s\n", bench, what);
  exit(2);
}

// Runs espeak-ng with `args` and the text; returns its standard output (its errors are dropped).
// `failure` names what a non-zero exit means for this benchmark.
inline std::string Espeak(const char* bench, const std::vector<std::string>& args,
                          const std::string& text, const char* failure) {
  int pipefd[2];
  if (pipe(pipefd) != 0) Fail(bench, "pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::vector<std::string> all = {"espeak-ng"};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(text);
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int r = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  if (r != 0) Fail(bench, "espeak-ng cannot be started (install the Debian package espeak-ng)");
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(bench, failure);
  return out;
}

inline void Report(const char* what, std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  printf("%s: median ratio ours/peer %.3f (range %.3f .. %.3f over %zu interleaved runs)\n", what,
         ratios[ratios.size() / 2], ratios.front(), ratios.back(), ratios.size());
}

// Seconds the engine takes to speak the text (already bound to a voice); the audio's length in
// `audioSeconds`.
inline double EngineSeconds(const char* bench, const std::string& text, double* audioSeconds) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  short frame[ZNT_FRAME_PERIOD];
  long frames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  if (ZNTInputText(buf.data()) != 0) Fail(bench, "engine refused the text");
  for (;;) {
    const int r = ZNTSynthesize(frame);
    if (r == 0)
      ++frames;
    else if (r == ZNT_TEXT_DONE)
      break;
    else if (r != ZNT_SENTENCE_DONE && r != ZNT_BREATH_GROUP_DONE)
      Fail(bench, "engine synthesis stopped");
  }
  *audioSeconds = frames * double(ZNT_FRAME_PERIOD) / 16000.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace znt::bench
