/*
 * Formats command lines for the recovery process and turns byte counts into progress fractions.
 * Every line goes through send, which drops it while no stream is set. The progress state is
 * unlocked: the pipeline's output thread updates it through report_progress and is joined before
 * the run returns.
 */
#include "recovery_pipe.h"

#include <cstdarg>
#include <string>

#include "trace.h"

namespace tolvu {
namespace {

FILE* g_pipe = nullptr;
progress_state g_progress;

void send(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void send(const char* fmt, ...) {
  if (!g_pipe) return;
  // Text from recovery_ui_print is cut to 1023 characters; with prefix and newline that makes
  // 1033, so the newline always fits.
  char line[1200];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  fputs(line, g_pipe);  // one write per line (line buffered)
}

}  // namespace

bool open_recovery_pipe(int fd) {
  g_pipe = fdopen(fd, "wb");
  if (!g_pipe) return false;
  setvbuf(g_pipe, nullptr, _IOLBF, 0);
  return true;
}

void close_recovery_pipe() {
  if (g_pipe) fclose(g_pipe);
  g_pipe = nullptr;
}

void set_recovery_stream_for_testing(FILE* stream) { g_pipe = stream; }

void recovery_ui_print(const char* fmt, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  send("ui_print %s\n", text);
}

void recovery_rewrite_command(int retry) { send("rewrite_tolvu_command %d\n", retry); }

void recovery_progress(double fraction, int seconds) {
  send("progress %f %d\n", fraction, seconds);
}

progress_state& progress() { return g_progress; }

void report_progress(uint64_t bytes) {
  g_progress.pending += static_cast<uint32_t>(bytes);
  // With a total of 16 MiB and 1 MiB writes, exactly 4 MiB is not enough; the fifth write sends
  // 0.3125.
  if (g_progress.pending <= kProgressStep) return;
  double fraction =
      g_progress.total ? static_cast<double>(g_progress.pending) / g_progress.total : 0;
  g_progress.portion_sum += fraction;
  recovery_progress(fraction, 0);
  g_progress.reported += g_progress.pending;
  g_progress.pending = 0;
}

void progress_finish() {
  // Sends what the reports left out, including bytes still pending.
  double rest = 1.0 - g_progress.portion_sum;
  if (rest < 0) rest = 0;
  recovery_progress(rest, 0);
}

void progress_reset() {
  g_progress = progress_state();
  send("reset_progress \n");
  send("set_progress %f\n", 0.0);
}

}  // namespace tolvu
