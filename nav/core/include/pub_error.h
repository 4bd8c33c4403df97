// Engine-wide error word: module << 24 | category << 16 | number.
#pragma once
#include <cstdint>

#include "kq/export.h"

extern "C" {
// Cleared once by the start-up; every failing operation overwrites it, successes leave it.
KQ_EXPORT extern uint32_t g_ul32ErrorCode;

KQ_EXPORT uint32_t PUB_GetLastError(void);
}

namespace kqnav {

enum ErrModule : uint32_t {
  kModNone = 0,
  kModMap = 1,
  kModLoc = 2,
  kModRoute = 3,
  kModGuide = 4,
  kModDemo = 5,
  kModPOI = 6,
  kModPublic = 7,
  kModMisce = 8,
  kModZip = 10,
  kModReserved = 11,
};

enum ErrCategory : uint32_t {
  kCatNormal = 0,
  kCatMemory = 1,
  kCatIO = 2,
  kCatModuleCall = 3,
};

// Numbers of the IO category shared by every module.
enum ErrIONumber : uint32_t {
  kIOOpenFailed = 1,
  kIOBadFileName = 2,
  kIOInvalidPath = 3,
  kIOReadOnly = 4,
  kIOAlreadyOpen = 5,
  kIOBadSeek = 6,
  kIODirNotEmpty = 7,
};

constexpr uint32_t ErrorWord(uint32_t module, uint32_t category, uint32_t number) {
  return module << 24 | category << 16 | (number & 0xFFFF);
}

inline void SetError(uint32_t word) { g_ul32ErrorCode = word; }

}  // namespace kqnav
