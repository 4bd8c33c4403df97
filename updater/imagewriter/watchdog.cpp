/*
 * Runs a background thread that sends SIGINT to its own process when a timeout passes without a
 * kick. The thread and the public calls share g_watchdog, with the mutex and condition carrying
 * kicks and stop requests. Starting initialises both before creating the thread; stopping joins
 * the thread before destroying them.
 */
#include "watchdog.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "trace.h"

namespace tolvu {
namespace {

struct watchdog_state {
  pthread_t thread{};
  bool running = false;
  int timeout = 0;
  bool stop = false;
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
};

watchdog_state g_watchdog;

unsigned thread_tag() { return static_cast<unsigned>(gettid()); }

void* thread_watchdog(void*) {
  TW_TRACE("%u :: set watchdog timeout %ds", thread_tag(), g_watchdog.timeout);
  pthread_mutex_lock(&g_watchdog.mutex);
  while (!g_watchdog.stop) {
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    // Recomputed on each pass, so a wakeup grants a whole new timeout: with 30 seconds, a kick at
    // second 20 moves the deadline to second 50.
    deadline.tv_sec += g_watchdog.timeout;
    int rc = pthread_cond_timedwait(&g_watchdog.cond, &g_watchdog.mutex, &deadline);
    if (rc == ETIMEDOUT) {
      TW_TRACE("%u :: watchdog is working.....(%d)", thread_tag(), g_watchdog.timeout);
      // The thread ends after this but running stays true, so stop_watchdog can still join it.
      kill(getpid(), SIGINT);
      break;
    }
    TW_TRACE("%u :: kick ....(%d)", thread_tag(), g_watchdog.stop ? 1 : 0);
  }
  pthread_mutex_unlock(&g_watchdog.mutex);
  TW_TRACE("%u :: close therad", thread_tag());
  return nullptr;
}

}  // namespace

void start_watchdog(int seconds) {
  g_watchdog.stop = false;
  g_watchdog.running = false;
  if (seconds <= 0) return;
  pthread_mutex_init(&g_watchdog.mutex, nullptr);
  pthread_cond_init(&g_watchdog.cond, nullptr);
  g_watchdog.timeout = seconds;
  int rc = pthread_create(&g_watchdog.thread, nullptr, thread_watchdog, nullptr);
  if (rc != 0) {
    // pthread_create returns its error code instead of setting errno.
    errno = rc;
    TW_ERROR("pthread_create : failed watchdog");
    return;
  }
  g_watchdog.running = true;
}

void kick_watchdog() {
  if (!g_watchdog.running) return;
  pthread_mutex_lock(&g_watchdog.mutex);
  pthread_cond_signal(&g_watchdog.cond);
  pthread_mutex_unlock(&g_watchdog.mutex);
}

void stop_watchdog() {
  if (!g_watchdog.running) return;
  pthread_mutex_lock(&g_watchdog.mutex);
  // Set under the mutex so the thread cannot miss it between testing stop and waiting, which would
  // delay the join until the timeout.
  g_watchdog.stop = true;
  pthread_cond_signal(&g_watchdog.cond);
  pthread_mutex_unlock(&g_watchdog.mutex);
  pthread_join(g_watchdog.thread, nullptr);
  int rc = pthread_cond_destroy(&g_watchdog.cond);
  if (rc == EBUSY) {
    errno = rc;
    TW_ERROR("failed to destory cond");
  }
  pthread_mutex_destroy(&g_watchdog.mutex);
  g_watchdog.running = false;
  g_watchdog.stop = false;
}

void restart_watchdog(int seconds) {
  if (!g_watchdog.running) return;
  stop_watchdog();
  start_watchdog(seconds);
}

}  // namespace tolvu
