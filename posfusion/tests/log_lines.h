// Captures the lines written to the Android log stand-in while in scope.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "kq/log_capture.h"

namespace posfusion::test {

struct LogLine {
  int prio;
  std::string tag;
  std::string text;
};

// Construction registers Sink with this object as context. Destruction registers null, not an
// earlier sink, so nested instances don't hand the capture back.
class LogLines {
 public:
  LogLines() { kq_log_set_capture(&LogLines::Sink, this); }
  ~LogLines() { kq_log_set_capture(nullptr, nullptr); }
  // The log holds this object's address; a copy would receive nothing, yet its destructor would
  // end the capture.
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  const std::vector<LogLine>& lines() const { return m_lines; }
  void clear() { m_lines.clear(); }
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) {
      // Searching backwards from position 0 matches only at the start.
      return l.text.rfind(prefix, 0) == 0;
    }));
  }

 private:
  static void Sink(int prio, const char* tag, const char* msg, void* ctx) {
    static_cast<LogLines*>(ctx)->m_lines.push_back({prio, tag, msg});
  }
  std::vector<LogLine> m_lines;
};

}  // namespace posfusion::test
