#include "ovlact.h"

#include "tvqx/TvOut.h"

namespace {

// Connected on first use, dropped when the library is unloaded; a failed connect is retried on
// the next call.
android::sp<android::TvOut> m_tvout;

enum Request {
  kIsEnabled = 1,
  kIsHdmiEnabled = 2,
  kIsSuspended = 3,
  kIsHdmiSuspended = 4,
  kResume = 5,
  kSuspend = 6,
  kCableConnected = 7,
  kStandard0 = 8,  // requests 8-12 select standards 0-4
  kStandard4 = 12,
};

}  // namespace

extern "C" int XVQ_Process(int request) {
  if (m_tvout == nullptr) {
    m_tvout = android::TvOut::connect();
    if (m_tvout == nullptr) return -1;
  }
  android::TvOut* tv = m_tvout.get();
  switch (request) {
    case kIsEnabled:
      return tv->isEnabled();
    case kIsHdmiEnabled:
      return tv->isHdmiEnabled();
    case kIsSuspended:
      return tv->isSuspended();
    case kIsHdmiSuspended:
      return tv->isHdmiSuspended();
    case kResume:
      tv->resumeOutput("");
      return 0;
    case kSuspend:
      tv->suspendOutput("");
      return 0;
    case kCableConnected:
      return tv->isHdmiCableConnected() != 0 ? 1 : tv->isTvoutCableConnected();
    default:
      if (request >= kStandard0 && request <= kStandard4)
        tv->setOutputStandard(request - kStandard0);
      return 0;
  }
}
