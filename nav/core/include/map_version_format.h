// Layout of the map data version file "china/map.dat" (little-endian). Shared by the
// version checks and by the fixture writer.
#pragma once
#include <cstdint>

#include "file_head.h"

namespace kqnav::mapver {

constexpr const char* kDir = "china";
constexpr const char* kFileName = "map.dat";

// The block after the 112-byte head; offsets below are file offsets.
constexpr int kBlockSize = 260;
constexpr int kTextSize = 32;
constexpr int kOffISBN = 112;
constexpr int kOffApproval = 144;
constexpr int kOffClientId = 176;
constexpr int kOffProductDate = 208;
constexpr int kOffVersion = 272;  // four numbers separated by dots
constexpr int kOffDataFormat = 304;
constexpr int kOffDataKind = 368;
constexpr int kOffLanguage = 369;
constexpr int kOffDriverSide = 370;
constexpr int kOffLimitsL = 372;  // six uint32 L0..L5
constexpr int kLimitsLCount = 6;
constexpr int kOffLimitsM = 420;  // eight uint32 M0..M7
constexpr int kLimitsMCount = 8;
constexpr int kMinFileSize = kOffLimitsM + 4 * kLimitsMCount;  // 452
static_assert(KQ_FILEHEAD_SIZE + kBlockSize == 372);

// Bounds of the limits check (compared unsigned).
constexpr uint32_t kMaxL2 = 9107;
constexpr uint32_t kMaxL3 = 9107;
constexpr uint32_t kMaxL4 = 2772;
constexpr uint32_t kMaxL5 = 1208;
constexpr uint32_t kMaxM2 = 20000;
constexpr uint32_t kMaxM3 = 20000;

// The third number of the data version must share the engine's hundreds.
constexpr int kEngineVersion[4] = {4, 6, 812, 211};

}  // namespace kqnav::mapver
