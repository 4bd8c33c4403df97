// XVQ_Process over the TV-out stand-in.
#include <gtest/gtest.h>

#include "kq/tvout_stand_in.h"
#include "ovlact.h"

namespace {

using Calls = std::vector<std::string>;

// The library keeps its service for the life of the process, so the order matters: the
// no-service case runs first, in the same test.
TEST(Ovlact, Requests) {
  kq::tvout::StopService();
  for (int request = 0; request <= 13; ++request) EXPECT_EQ(XVQ_Process(request), -1) << request;
  EXPECT_EQ(kq::tvout::ConnectCount(), 14);  // retried on every call

  kq::tvout::Answers answers;
  answers.enabled = 1;
  answers.hdmiSuspended = 1;
  answers.hdmiCable = 1;
  answers.tvoutCable = 0;
  kq::tvout::StartService(answers);
  kq::tvout::TakeCalls();

  const struct {
    int request;
    int result;
    Calls calls;
  } cases[] = {
      {0, 0, {}},
      {13, 0, {}},
      {-1, 0, {}},
      {1, 1, {"isEnabled"}},
      {2, 0, {"isHdmiEnabled"}},
      {3, 0, {"isSuspended"}},
      {4, 1, {"isHdmiSuspended"}},
      {5, 0, {"resumeOutput()"}},
      {6, 0, {"suspendOutput()"}},
      {7, 1, {"isHdmiCableConnected"}},
      {8, 0, {"setOutputStandard(0)"}},
      {9, 0, {"setOutputStandard(1)"}},
      {10, 0, {"setOutputStandard(2)"}},
      {11, 0, {"setOutputStandard(3)"}},
      {12, 0, {"setOutputStandard(4)"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XVQ_Process(c.request), c.result) << c.request;
    EXPECT_EQ(kq::tvout::TakeCalls(), c.calls) << c.request;
  }
  // One connect for all of them; the service is kept even after it stops offering itself.
  EXPECT_EQ(kq::tvout::ConnectCount(), 15);
  kq::tvout::StopService();
  EXPECT_EQ(XVQ_Process(1), 1);
}

}  // namespace
