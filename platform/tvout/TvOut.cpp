// The TV-out stand-in: android::TvOut::connect and a service with settable answers that records
// what it is asked.
#include "tvqx/TvOut.h"

#include <mutex>

#include "kq/tvout_stand_in.h"

namespace {

// Hands out service objects that answer from stored integers and log the calls made on them as
// text. StartService stores the answers and marks the service running; connect copies them into a
// new object, whose calls append to one shared list that TakeCalls empties. One mutex guards this
// state, so a test can read it while other threads use a service.
std::mutex m_lock;
bool m_running = false;
kq::tvout::Answers m_answers;
std::vector<std::string> m_calls;
int m_connects = 0;

void Record(std::string call) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_calls.push_back(std::move(call));
}

class StandInTvOut : public android::TvOut {
 public:
  // The object keeps its own copy of the answers, so a later StartService changes what the next
  // connect gives, not this object.
  explicit StandInTvOut(const kq::tvout::Answers& answers) : m_a(answers) {}
  int isEnabled() override { return Answer("isEnabled", m_a.enabled); }
  int isHdmiEnabled() override { return Answer("isHdmiEnabled", m_a.hdmiEnabled); }
  int isSuspended() override { return Answer("isSuspended", m_a.suspended); }
  int isHdmiSuspended() override { return Answer("isHdmiSuspended", m_a.hdmiSuspended); }
  int isHdmiCableConnected() override { return Answer("isHdmiCableConnected", m_a.hdmiCable); }
  int isTvoutCableConnected() override { return Answer("isTvoutCableConnected", m_a.tvoutCable); }
  void resumeOutput(const char* reason) override {
    Record(std::string("resumeOutput(") + (reason ? reason : "null") + ")");
  }
  void suspendOutput(const char* reason) override {
    Record(std::string("suspendOutput(") + (reason ? reason : "null") + ")");
  }
  void setOutputStandard(int standard) override {
    Record("setOutputStandard(" + std::to_string(standard) + ")");
  }

 private:
  int Answer(const char* name, int value) {
    Record(name);
    return value;
  }
  kq::tvout::Answers m_a;
};

}  // namespace

namespace android {

sp<TvOut> TvOut::connect() {
  kq::tvout::Answers answers;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Counted before the running check, so a connect that returns null counts too.
    ++m_connects;
    if (!m_running) return sp<TvOut>();
    answers = m_answers;
  }
  return sp<TvOut>(new StandInTvOut(answers));
}

}  // namespace android

namespace kq::tvout {

void StartService(const Answers& answers) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_running = true;
  m_answers = answers;
}

void StopService() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_running = false;
}

std::vector<std::string> TakeCalls() {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<std::string> calls;
  // The swap leaves the shared list empty under the same lock, so no call is lost or reported
  // twice between two takes.
  calls.swap(m_calls);
  return calls;
}

int ConnectCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_connects;
}

}  // namespace kq::tvout
