// A benchmark's peer that runs as a program of its own (a Python binding, say): started once with
// pipes on its standard input and output, then asked one command a line, each answered on its
// standard output, so that its rounds interleave with ours and no process start is timed.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kq::bench {

class PeerProcess {
 public:
  PeerProcess() = default;
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  ~PeerProcess() {
    if (m_to != nullptr) std::fclose(m_to);  // end of its input: the peer ends
    if (m_from != nullptr) std::fclose(m_from);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
  }

  // Starts argv[0] (a path) with argv; false when the pipes or the process cannot be made.
  bool Start(const std::vector<std::string>& argv) {
    int in[2], back[2];
    if (argv.empty() || pipe(in) != 0) return false;
    if (pipe(back) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(back[1], 1);
      close(in[0]);
      close(in[1]);
      close(back[0]);
      close(back[1]);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(back[1]);
    m_to = fdopen(in[1], "w");
    m_from = fdopen(back[0], "r");
    return m_pid > 0 && m_to != nullptr && m_from != nullptr;
  }

  // Sends one command line; the answer follows in ReadLine.
  bool Send(const std::string& command) {
    return m_to != nullptr && std::fprintf(m_to, "%s\n", command.c_str()) > 0 &&
           std::fflush(m_to) == 0;
  }

  // The next line the peer wrote, without its end; false at its end.
  bool ReadLine(std::string* line) {
    line->clear();
    if (m_from == nullptr) return false;
    for (int c; (c = std::fgetc(m_from)) != EOF;) {
      if (c == '\n') return true;
      line->push_back(static_cast<char>(c));
    }
    return false;
  }

 private:
  pid_t m_pid = -1;
  FILE* m_to = nullptr;
  FILE* m_from = nullptr;
};

}  // namespace kq::bench
