// Layout of "safedata.pat" and "uspoi.pat". Shared by the readers and the
// fixture writer.
#pragma once

#include <cstdint>

namespace camalert {

// safedata.pat: index of 32-bit file offsets, one per sheet number plus the
// word closing the last sheet; then the 12-byte records of every sheet in
// sheet-number order; then a 16-byte version text at the end of the file.
inline constexpr int kSafeRecordSize = 12;
inline constexpr int kVersionSize = 16;
inline constexpr int kBands = 14;      // 'A'..'N', 4 degrees of latitude each
inline constexpr int kZones = 12;      // 43..54, 6 degrees of longitude each
inline constexpr int kSheetRows = 48;  // 5 arc-minutes each, from the north edge
inline constexpr int kSheetCols = 48;  // 7.5 arc-minutes each, from the west edge
inline constexpr int kSheetsPerBlock = kSheetRows * kSheetCols;        // 2,304
inline constexpr int kSheetCount = kBands * kZones * kSheetsPerBlock;  // 387,072
inline constexpr int kIndexWords = kSheetCount + 1;
inline constexpr int kFirstZone = 43;
inline constexpr char kLastBand = 'N';  // bands are numbered from 'N' southward

// uspoi.pat: signed 32-bit count, then that many scrambled 140-byte records.
inline constexpr int kUspRecordSize = 140;
inline constexpr int kUspMaxCount = 200;

}  // namespace camalert
