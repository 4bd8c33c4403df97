/*
 * Formats diagnostic lines and sends them to standard error. The variadic functions save errno on
 * entry and restore it before returning, so tracing between a failed call and the check of its
 * error does not disturb the value. They hand their arguments to emit, which assembles the line;
 * hex2dis prints its rows through trace_line.
 */
#include "trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace tolvu {
namespace {

// One fputs per line keeps lines of different threads from interleaving.
void emit(const char* head, const char* func, const char* tail_fmt, va_list ap, const char* suffix,
          bool ensure_newline) {
  // Message text beyond 2047 characters is cut; the prefix, function name and suffix are added
  // afterwards and stay whole.
  char body[2048];
  vsnprintf(body, sizeof body, tail_fmt, ap);
  std::string line = head;
  line += func;
  line += ": ";
  line += body;
  if (suffix) line += suffix;
  if (ensure_newline && (line.empty() || line.back() != '\n')) line += '\n';
  fputs(line.c_str(), stderr);
}

}  // namespace

void trace_line(const char* prefix, const char* func, const char* fmt, ...) {
  int saved = errno;
  va_list ap;
  va_start(ap, fmt);
  emit(prefix, func, fmt, ap, nullptr, true);
  va_end(ap);
  errno = saved;
}

void error_line(const char* func, const char* fmt, ...) {
  int saved = errno;
  char suffix[160];
  // The suffix brings its own line feed, so emit is told not to add one.
  snprintf(suffix, sizeof suffix, " (errno %d : %s)\n", saved, strerror(saved));
  va_list ap;
  va_start(ap, fmt);
  emit("error: ", func, fmt, ap, suffix, false);
  va_end(ap);
  errno = saved;
}

void warning_line(const char* func, const char* fmt, ...) {
  int saved = errno;
  va_list ap;
  va_start(ap, fmt);
  emit("warning: ", func, fmt, ap, nullptr, true);
  va_end(ap);
  errno = saved;
}

void hex2dis(const char* title, const uint8_t* data, size_t length) {
  trace_line(kMountTracePrefix, __func__, "----[%s]\n", title);
  // A tail shorter than 16 bytes is not printed: 20 bytes give one row.
  for (size_t at = 0; at + 16 <= length; at += 16) {
    char text[16 * 3 + 2 + 16 + 1];
    size_t n = 0;
    for (size_t i = 0; i < 16; ++i) n += snprintf(text + n, sizeof text - n, "%02x ", data[at + i]);
    text[n++] = ' ';
    text[n++] = ' ';
    for (size_t i = 0; i < 16; ++i) {
      uint8_t c = data[at + i];
      text[n++] = (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '.';
    }
    text[n] = '\0';
    trace_line(kMountTracePrefix, __func__, "%s\n", text);
  }
}

}  // namespace tolvu
