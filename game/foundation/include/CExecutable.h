// Base of everything the frame executor runs (events, messages, input maps,
// registries), and a small countdown timer.
#ifndef VAYLO_CEXECUTABLE_H
#define VAYLO_CEXECUTABLE_H

#include <stdint.h>

#include "CClass.h"

// Runs its OnExecute once, n times or forever; every executor update, or once
// a period (16.16 seconds) of frame time has accumulated.
class CExecutable : public CClass {
 public:
  static int OneShot;            // 1
  static int InfinitelyRunning;  // -1

  static constexpr int kDefaultPriority = 0x3FFFFFFF;

  CExecutable() : CClass() {}
  explicit CExecutable(uint32_t classId) : CClass(classId) {}
  ~CExecutable() override {}

  virtual void OnExecute() = 0;

  // One run: 1 when no runs are left, 0 when runs remain, 2 when the
  // executable deleted itself (the caller must not touch it then).
  int Run();

  int32_t m_priority = kDefaultPriority;
  int32_t m_runsLeft = 1;
  int32_t m_period = 0;   // 16.16 seconds; 0 = every executor update
  int32_t m_elapsed = 0;  // 16.16 seconds accumulated toward the period
  uint8_t m_running = 0;
  uint8_t m_deleteWhenFinished = 0;
};

// Countdown in whatever unit the caller passes to Set and HandleUpdate.
class CTimer {
 public:
  CTimer() {}
  virtual ~CTimer() {}

  void Set(int time, unsigned char repeat);
  void Stop() { m_active = 0; }
  unsigned char IsActive() const { return m_active; }
  int GetTimeRemaining() const { return m_timeRemaining; }
  // Number of expiries within this step (repeating timers keep their phase).
  int HandleUpdate(int elapsed);

 private:
  int32_t m_period = 0;
  int32_t m_timeRemaining = 0;
  uint8_t m_active = 0;
};

#endif  // VAYLO_CEXECUTABLE_H
