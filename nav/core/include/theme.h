// Palettes and road line widths for the Java map painter: the whole theme file "Theme.dat" held as
// one image of kThemeImageSize bytes, little-endian int32 fields at the offsets below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kq/export.h"

constexpr size_t kThemeImageSize = 56596;
constexpr size_t kThemeOffMode = 4;  // 0 day, non-zero night
constexpr size_t kThemeOffPaletteCount = 16;
constexpr size_t kThemeOffDayCount = 20;
constexpr size_t kThemeOffNightCount = 24;
constexpr size_t kThemeOffNight = 28;  // selected night palette
constexpr size_t kThemeOffDay = 32;    // selected day palette
// Width grid: 13 scale levels of 20 cells {width A, side A, width B, side B}.
constexpr size_t kThemeOffWidths = 36;
constexpr int kThemeLevels = 13;
constexpr int kThemeGridRows = 20;
constexpr size_t kThemeCellSize = 16;
constexpr size_t kThemeLevelSize = kThemeGridRows * kThemeCellSize;
// Palettes: a 20-byte GBK name, then 4-byte slots red, green, blue, unused.
constexpr size_t kThemeOffPalettes = 4200;
constexpr size_t kThemePaletteSize = 1048;
constexpr size_t kThemeNameSize = 20;
constexpr int kThemeColours = 120;
// The last palette whose name and 120 colours lie inside the image.
constexpr int kThemeLastPalette = 49;
// Rows of the table handed to Java; rows 14.. come from the second width pair.
constexpr int kThemeTableRows = 30;
constexpr int kThemeFirstPairRows = 17;
constexpr int kThemeSecondPairRow = 14;
constexpr int kThemeSecondPairRows = 14;
constexpr const char* kThemeFileName = "Theme.dat";

// Cell of the line-width table: side flag, side width, width.
struct ROADWIDTH {
  int32_t bSide;
  int32_t nWidSide;
  int32_t nWidth;
};

extern "C" {
// 1 when the file was opened and read (a short file leaves the rest of the image as it was).
KQ_EXPORT int KQ_LoadPalette(const char* dir, const char* name);
// Writes the image to "<dir>Theme.dat" of the last load; the old file stays whole on failure.
KQ_EXPORT void KQ_SavePalette(void);
KQ_EXPORT int KQ_GetPaletteNum(int kind);
KQ_EXPORT int KQ_GetPalette(int kind, int index, int32_t* colours);
KQ_EXPORT int KQ_GetPaletteDay(void);
KQ_EXPORT int KQ_GetPaletteNight(void);
KQ_EXPORT int KQ_SetPaletteDay(int index);
KQ_EXPORT int KQ_SetPaletteNight(int index);
KQ_EXPORT int KQ_GetLastPalette(int32_t* colours);
KQ_EXPORT int KQ_GetLastPaletteIndex(int kind, int32_t* index);
KQ_EXPORT int KQ_GetPelorinPaletteName(int kind, int index, char* name);
KQ_EXPORT int GetPaletteMode(void);
KQ_EXPORT int KQ_SetLineWidth(ROADWIDTH table[kThemeTableRows][kThemeLevels]);
}
