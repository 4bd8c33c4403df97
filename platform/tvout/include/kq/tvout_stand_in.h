// Test control of the TV-out stand-in: whether the service runs, what it answers and what was
// asked of it.
#pragma once

#include <string>
#include <vector>

namespace kq::tvout {

struct Answers {
  int enabled = 0;
  int hdmiEnabled = 0;
  int suspended = 0;
  int hdmiSuspended = 0;
  int hdmiCable = 0;
  int tvoutCable = 0;
};

// From now on android::TvOut::connect gives a service with these answers.
void StartService(const Answers& answers);
// From now on connect gives null (a service already handed out keeps answering).
void StopService();
// Every call made on any stand-in service since the last take, in order, e.g.
// "isHdmiCableConnected", "suspendOutput()", "setOutputStandard(2)"; and how many connects.
std::vector<std::string> TakeCalls();
int ConnectCount();

}  // namespace kq::tvout
