/*
 * Sends every log call to one place: the print call forwards to the va_list call, which formats
 * into a fixed buffer and passes the text to the write call. That one picks, under a single lock,
 * the installed capture sink or stderr, never both.
 */
#include <android/log.h>

#include <cstdio>
#include <mutex>

#include "kq/log_capture.h"

namespace {

std::mutex m_logLock;
kq_log_sink m_sink = nullptr;
void* m_sinkCtx = nullptr;

char PriorityLetter(int prio) {
  static const char kLetters[] = "??VDIWEFS";
  return (prio >= 0 && prio <= ANDROID_LOG_SILENT) ? kLetters[prio] : '?';
}

}  // namespace

extern "C" void kq_log_set_capture(kq_log_sink sink, void* ctx) {
  std::lock_guard<std::mutex> lock(m_logLock);
  m_sink = sink;
  m_sinkCtx = ctx;
}

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
  if (tag == nullptr) tag = "";
  if (text == nullptr) text = "";
  std::lock_guard<std::mutex> lock(m_logLock);
  if (m_sink != nullptr) {
    // The sink runs with m_logLock held, so it must not log or change the capture itself.
    m_sink(prio, tag, text, m_sinkCtx);
  } else {
    std::fprintf(stderr, "%c/%s: %s\n", PriorityLetter(prio), tag, text);
  }
  return 1;
}

extern "C" int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
  // Text beyond 1023 characters is cut.
  char buf[1024] = "";
  if (fmt != nullptr) std::vsnprintf(buf, sizeof buf, fmt, ap);
  return __android_log_write(prio, tag, buf);
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = __android_log_vprint(prio, tag, fmt, ap);
  va_end(ap);
  return r;
}
