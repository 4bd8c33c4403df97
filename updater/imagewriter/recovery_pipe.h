// Lines to the recovery environment's pipe and the progress state behind them.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tolvu {

// Opens the descriptor for writing, line buffered; false when it cannot be opened.
bool open_recovery_pipe(int fd);
void close_recovery_pipe();
// For in-process tests: lines go to `stream` (null: nowhere).
void set_recovery_stream_for_testing(FILE* stream);

// Nothing is written while the pipe is not open.
void recovery_ui_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void recovery_rewrite_command(int retry);
void recovery_progress(double fraction, int seconds);

// Progress across the images of one run.
struct progress_state {
  uint64_t total = 0;      // sum of the sizes being installed
  double portion_sum = 0;  // fractions already sent
  uint32_t pending = 0;    // bytes written since the last report
  uint64_t reported = 0;   // bytes counted in reports
};
constexpr uint32_t kProgressStep = 0x400000;  // a line at most once per 4 MiB

progress_state& progress();
void report_progress(uint64_t bytes);
void progress_finish();
// Zeroes the state and sends "reset_progress" and "set_progress 0.0".
void progress_reset();

}  // namespace tolvu
