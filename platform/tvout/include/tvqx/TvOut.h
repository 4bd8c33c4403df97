// Stand-in for the TV-out service interface of the device maker's library (libtvqx): what
// libovlact calls on it.
#pragma once

#include "utils/StrongPointer.h"

namespace android {

class TvOut : public RefBase {
 public:
  // The service, or null when it is not available.
  static sp<TvOut> connect();

  // Integer truth values.
  virtual int isEnabled() = 0;
  virtual int isHdmiEnabled() = 0;
  virtual int isSuspended() = 0;
  virtual int isHdmiSuspended() = 0;
  virtual int isHdmiCableConnected() = 0;
  virtual int isTvoutCableConnected() = 0;
  // Further operations, in this order: resume and suspend the output with a reason text, and
  // select the output standard (0 to 4).
  virtual void resumeOutput(const char* reason) = 0;
  virtual void suspendOutput(const char* reason) = 0;
  virtual void setOutputStandard(int standard) = 0;
};

}  // namespace android
