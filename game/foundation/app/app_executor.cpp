// The frame executor, executables and the countdown timer.
#include <limits>

#include "CApp.h"
#include "CApplet.h"
#include "CExecutable.h"
#include "CRegistry.h"
#include "CStdUtil_Android.h"

int CExecutable::OneShot = 1;
// Run compares against this value and leaves the count alone, so such an executable never runs
// out.
int CExecutable::InfinitelyRunning = -1;

namespace {

// 16.16 seconds of a millisecond interval, rounded toward zero.
int32_t MsToFixedSeconds(int32_t ms) {
  // The product needs 64 bits: from 32768 ms on it would overflow an int32_t. 33 ms gives 2162688
  // / 1000 = 2162.
  return static_cast<int32_t>(static_cast<int64_t>(ms) * 65536 / 1000);
}

}  // namespace

CAppExecutor::CAppExecutor() : CClass(kClassId) {}

CAppExecutor::~CAppExecutor() { CAppExecutor::Destroy(); }

int CAppExecutor::Init() {
  m_registry = new CExecutableRegistry();
  if (m_registry == nullptr) return 0;
  m_registry->SetClassId(kExecutableRegistryClassId);
  // InitRegistry reports success as 0, while Init reports it as 1.
  return InitRegistry() == 0 ? 1 : 0;
}

void CAppExecutor::Destroy() {
  if (m_registry == nullptr) return;
  // Runs while the registry still exists; the null pointer set below makes a second Destroy, such
  // as the destructor's, do nothing.
  ReleaseRegistry();
  delete m_registry;
  m_registry = nullptr;
}

void CAppExecutor::Run() {
  // A render-only frame leaves m_frameInterval, m_frameTime and m_lastRunTime as they were, so no
  // engine time is consumed.
  if (m_mode == kModeRenderOnly) {
    OnExecute();
    return;
  }
  uint32_t now = CStdUtil_Android::GetUpTimeMS();
  // Unsigned difference read as signed: a reset engine time gives a
  // negative interval, which is used as it is.
  int32_t interval = static_cast<int32_t>(now - m_lastRunTime);
  // Only long gaps are cut; a negative interval passes through.
  if (interval > m_frameIntervalCap) interval = m_frameIntervalCap;
  m_frameInterval = interval;
  m_frameTime = MsToFixedSeconds(interval);
  OnExecute();
  // Stores the time read before OnExecute, so the time OnExecute itself takes counts towards the
  // next interval.
  m_lastRunTime = now;
}

void CAppExecutor::OnStart() {
  SetMode(kModeUpdateAndRender);
  SetModeQualifier(kStarting);
  // Set before Run, so the starting frame measures almost nothing instead of the time since an
  // older frame.
  m_lastRunTime = CStdUtil_Android::GetUpTimeMS();
  Run();
  SetModeQualifier(kRunning);
}

void CAppExecutor::OnStop() {
  SetMode(kModeUpdateAndRender);
  SetModeQualifier(kStopping);
  Run();
}

void CAppExecutor::OnSuspend() {
  SetMode(kModeUpdateAndRender);
  SetModeQualifier(kSuspending);
  Run();
}

void CAppExecutor::OnResume() {
  SetMode(kModeRenderOnly);
  SetModeQualifier(kResuming);
  // Run does not update this in render-only mode, so without this line the next updating frame
  // would count the suspended time too.
  m_lastRunTime = CStdUtil_Android::GetUpTimeMS();
  Run();
  SetModeQualifier(kRunning);
}

// Returns 0 while runs are left, 1 when finished and 2 when the object has deleted itself; after a
// 2 the caller must not touch it again.
int CExecutable::Run() {
  if (m_runsLeft != 0) {
    m_running = 1;
    CApp* app = CApp::Running();
    CAppExecutor* executor = app != nullptr ? app->m_executor : nullptr;
    bool ran = false;
    if (executor != nullptr && executor->m_mode == CAppExecutor::kModeRenderOnly) {
      OnExecute();
      ran = true;
    } else {
      int32_t frameTime = executor != nullptr ? executor->m_frameTime : 0;
      // Added as unsigned so that an overflow wraps instead of being undefined.
      m_elapsed =
          static_cast<int32_t>(static_cast<uint32_t>(m_elapsed) + static_cast<uint32_t>(frameTime));
      if (m_elapsed >= m_period) {
        OnExecute();
        ran = true;
        // With a period of 65536 and 70000 elapsed, OnExecute runs once and the extra 4464 is
        // lost.
        m_elapsed = 0;  // the remainder is dropped
      }
    }
    // m_runsLeft is tested for 0 again because OnExecute may have cleared it, and a decrement
    // would then turn it into InfinitelyRunning.
    if (ran && m_runsLeft != InfinitelyRunning && m_runsLeft != 0) --m_runsLeft;
    m_running = 0;
  }
  if (m_deleteWhenFinished && m_runsLeft == 0) {
    delete this;
    return 2;
  }
  return m_runsLeft == 0 ? 1 : 0;
}

void CTimer::Set(int time, unsigned char repeat) {
  m_timeRemaining = time;
  // A period of 0 is what HandleUpdate takes as a one-shot timer.
  m_period = repeat ? time : 0;
  m_active = 1;
}

// Returns how many times the timer fired during elapsed, which must be in the unit given to Set.
int CTimer::HandleUpdate(int elapsed) {
  if (!m_active) return 0;
  int64_t remaining = static_cast<int64_t>(m_timeRemaining) - elapsed;
  if (remaining > 0) {
    m_timeRemaining = static_cast<int32_t>(remaining);
    return 0;
  }
  if (m_period <= 0) {
    m_timeRemaining = static_cast<int32_t>(remaining < std::numeric_limits<int32_t>::min()
                                               ? std::numeric_limits<int32_t>::min()
                                               : remaining);
    m_active = 0;
    return 1;
  }
  // Every period that passed counts once; the timer keeps its phase.
  int64_t count = -remaining / m_period + 1;
  // With period 100, 30 remaining and 250 elapsed, remaining is -220, count is 220 / 100 + 1 = 3,
  // and 80 is left until the next firing.
  remaining += count * m_period;
  m_timeRemaining = static_cast<int32_t>(remaining);
  return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(count);
}
