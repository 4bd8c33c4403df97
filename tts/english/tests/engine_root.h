// The one temporary root (TTSZNT_ROOT) of the English engine tests, set before the engine first
// reads it and shared by every test file of the program.
#pragma once

#include <stdlib.h>

#include <string>

#include "kq/testing.h"

namespace znt::testing {

inline const std::string& EngineRoot() {
  static kq::testing::TempDir dir;
  static const bool set = (setenv("TTSZNT_ROOT", dir.path().c_str(), 1), true);
  (void)set;
  return dir.path();
}

inline std::string EngineCardDir() { return EngineRoot() + "/mnt/sdcard/ZNT"; }

}  // namespace znt::testing
