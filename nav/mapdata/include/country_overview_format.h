// Layout of china/china.dat, the country overview (little-endian, no alignment). Shared by the
// reader and the fixture writer.
#pragma once
#include <cstdint>

namespace kqnav::overview {

constexpr const char* kFolder = "china";
constexpr const char* kPathFormat = "%s%s%cchina.dat";  // map directory, folder, separator

constexpr int kHeadSize = 112;       // common file head, not read
constexpr int kOffAreaCount = 112;   // uint16
constexpr int kOffLineCount = 114;   // uint16
constexpr int kOffPointCount = 116;  // uint16
constexpr int kRecordsOff = 118;
// A count above this (as signed 16-bit: negative) counts as an empty list.
constexpr int kMaxCount = 32767;

// Area record: uint32 attribute (low byte = kind), uint16 n, n x (int32 x, int32 y),
// then 16 bytes only when n != 0.
constexpr int kAreaHeadSize = 6;
constexpr int kAreaOffAttr = 0;
constexpr int kAreaOffCount = 4;
constexpr int kAreaTailSize = 16;
// Line record: uint16 n, uint8 name length L, L name bytes, n points.
constexpr int kLineHeadSize = 3;
constexpr int kLineOffCount = 0;
constexpr int kLineOffNameLen = 2;
// Point record: uint8 kind, uint8 name length L, L bytes (L / 2 text indices), int32 x, int32 y.
constexpr int kPointHeadSize = 2;
constexpr int kPointOffKind = 0;
constexpr int kPointOffNameLen = 1;
constexpr int kPointPosSize = 8;

constexpr int kPointSize = 8;    // one stored point: int32 x, int32 y
constexpr int kLineKind = 23;    // kind of every overview line
constexpr int kMaxNameLen = 39;  // longer place names are never labelled

// Place kinds.
constexpr int kPlaceCapital = 29;  // labelled as kind 30
constexpr int kPlaceProvince = 30;

}  // namespace kqnav::overview
