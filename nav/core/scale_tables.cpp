/*
 * Holds the tables for map scale, view angle and tangent. Scale_InitTables copies the constants
 * into the writable globals, and SetScreen then adapts the block tables to the screen: big-screen
 * values first, first-level entries next, rescaling last. Each of those steps overwrites the
 * tables in place, so their order matters. The remaining tables are const and do not follow the
 * screen.
 */
#include "scale_tables.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kBlcX[kScaleSlots] = {257107, 51422, 5200, 2000, 1000, 360, 258, 110, 47,
                                        26,     12,    6,    4,    2,    1,   0,   0};
// Values must not rise from one level to the next: FirstLevelAtOrBelow stops at the first entry
// that is not above its input.
constexpr int32_t kBlcY[kScaleSlots] = {248124, 50825, 4500, 1800, 900, 340, 240, 100, 45,
                                        22,     10,    6,    4,    2,   1,   0,   0};
// Read through parameter 9, indexed by the normal zoom level and not the stepless one.
constexpr int32_t kScaleValue[kScaleLevels] = {1000000, 200000, 50000, 10000, 5000, 2000, 1000,
                                               500,     200,    100,   50,    25,   15};

constexpr int32_t kBigBlcX[kScaleSlots] = {257107, 43000, 5000, 1540, 800, 260, 160, 90, 30,
                                           16,     10,    5,    3,    2,   1,   0,   0};
constexpr int32_t kBigBlcY[kScaleSlots] = {248124, 41422, 5000, 1420, 700, 240, 140, 72, 26,
                                           14,     9,     5,    3,    2,   1,   0,   0};

constexpr int32_t kBlcWJX[kScaleLevelsWJ] = {
    257107, 80000, 61000, 51422, 6200, 5700, 5500, 5200, 3200, 2700, 2300, 2000, 1600, 1400, 1220,
    1100,   1000,  520,   440,   420,  400,  380,  360,  340,  313,  293,  281,  275,  258,  200,
    180,    160,   140,   120,   100,  65,   61,   57,   53,   49,   45,   40,   35,   32,   28,
    25,     22,    18,    16,    14,   12,   10,   9,    8,    7,    6,    5,    4};
// The first 13 entries of kBlcY all recur here, for example 1800 at level 3 there and level 11
// here, so switching to stepless zoom can land on the same units.
constexpr int32_t kBlcWJY[kScaleLevelsWJ] = {
    248124, 79000, 60000, 50825, 5500, 5000, 4800, 4500, 3000, 2500, 2100, 1800, 1400, 1200, 1100,
    1000,   900,   440,   420,   400,  380,  360,  340,  290,  280,  270,  260,  250,  240,  200,
    180,    160,   140,   120,   100,  65,   61,   57,   53,   49,   45,   40,   35,   32,   28,
    25,     22,    18,    16,    14,   12,   10,   9,    8,    7,    6,    5,    4};
constexpr int32_t kBigBlcWJX[kScaleLevelsWJ] = {
    257107, 72000, 53000, 43000, 5600, 5400, 5200, 5000, 2700, 2220, 1920, 1540, 1200, 1100, 1020,
    900,    800,   360,   340,   320,  300,  280,  260,  210,  200,  190,  180,  170,  160,  140,
    130,    120,   109,   99,    90,   56,   48,   41,   35,   30,   26,   24,   22,   20,   18,
    16,     14,    13,    12,    11,   10,   9,    8,    7,    6,    5,    4,    3};
constexpr int32_t kBigBlcWJY[kScaleLevelsWJ] = {
    248124, 70000, 51000, 41422, 5600, 5400, 5200, 5000, 2500, 2020, 1720, 1420, 1100, 1000, 920,
    800,    700,   340,   320,   300,  280,  260,  240,  190,  180,  170,  160,  150,  140,  120,
    109,    99,    90,    80,    72,   56,   48,   41,   35,   30,   26,   24,   22,   20,   18,
    16,     14,    13,    12,    11,   10,   9,    8,    7,    6,    5,    4,    3};

constexpr int32_t kViewAngleStart[kViewAngleLevels] = {42, 37, 30, 26, 22, 18, 14, 10, 8, 6};

// Special first level of guidance mode 4.
constexpr int32_t kFirstLevelX = 128553;
// Half of the normal first entries: 248124 / 2 = 124062, and 257107 / 2 = 128553.5 cut to 128553.
constexpr int32_t kFirstLevelY = 124062;
constexpr int32_t kFirstLevelWJY = 122062;

// Tangent table: tan(k degrees) * 1e6 rounded for k = 0..83, then fixed values.
constexpr int kAtanComputed = 84;
// Stored rather than computed. The seventh value sits at index 90, where the tangent times 1e6
// would not fit in int32_t.
constexpr int32_t kAtanTail[kAtanEntries - kAtanComputed] = {
    9514362, 11430049, 14300661, 19081127, 28636232, 57289875, 1568799414};

}  // namespace

int32_t g_fBlcX[kScaleSlots];
int32_t g_fBlcY[kScaleSlots];
int32_t g_ScaleTable[kScaleLevels];
int32_t g_fBlcWJX[kScaleLevelsWJ];
int32_t g_fBlcWJY[kScaleLevelsWJ];
int32_t g_lViewAngle[kViewAngleLevels];
double g_dskyht[kViewAngleLevels];
int32_t g_atan_tbl[kAtanEntries];

const int32_t g_lViewAngle3D[kViewAngleLevels] = {45, 30, 20, 18, 16, 14, 12, 10, 8, 6};
const int32_t g_lViewAngle3DStyle1[kViewAngleLevels] = {45, 30, 22, 20, 18, 16, 14, 12, 8, -4};
const int32_t g_lViewAngleNear[kViewAngleLevels] = {12, 10, 9, 8, 7, 6, 5, 4, 3, 2};
const int32_t g_lViewAngleMiddle[kViewAngleLevels] = {28, 26, 24, 22, 20, 18, 16, 14, 12, 10};
const int32_t g_lViewAngleFar[kViewAngleLevels] = {42, 40, 38, 36, 34, 32, 30, 28, 26, 24};
const int32_t g_lScreenSmallLand[kViewAngleLevels] = {8, 4, 3, 2, 2, 2, 2, 2, 2, 1};
const int32_t g_lScreenSmallPort[kViewAngleLevels] = {5, 4, 3, 2, 2, 2, 2, 2, 2, 1};
const int32_t g_lScreenBigLand[kViewAngleLevels] = {6, 4, 3, 2, 2, 2, 2, 2, 1, 1};
const int32_t g_lScreenBigPort[kViewAngleLevels] = {3, 3, 2, 2, 2, 2, 2, 2, 1, 1};
const int32_t g_l3DScale[k3DLevels] = {6, 5, 4, 3, 2};
const int32_t g_l3DScaleWJ[k3DLevelsWJ] = {6, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5,
                                           4, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2};
// Same values as the last 23 entries of kBigBlcWJX and kBigBlcWJY. Being const, they do not shrink
// when Scale_Rescale changes the live tables.
const int32_t g_lBlockScaleWJ[k3DLevelsWJ] = {56, 48, 41, 35, 30, 26, 24, 22, 20, 18, 16, 14,
                                              13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3};
// Each entry is one less than the entry of g_l3DScaleWJ at the same index.
const int32_t g_lBlock3DScaleWJ[k3DLevelsWJ] = {5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4,
                                                3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1};
// Each entry is one less than its neighbour in g_l3DScale.
const int32_t g_lBlock3DScale[k3DLevels] = {5, 4, 3, 2, 1};

// Undoes any earlier big-screen, first-level or rescale change, because it copies the whole
// writable tables again. The screen has to be set after it for its adjustments to hold.
void Scale_InitTables() {
  std::memcpy(g_fBlcX, kBlcX, sizeof g_fBlcX);
  std::memcpy(g_fBlcY, kBlcY, sizeof g_fBlcY);
  std::memcpy(g_ScaleTable, kScaleValue, sizeof g_ScaleTable);
  std::memcpy(g_fBlcWJX, kBlcWJX, sizeof g_fBlcWJX);
  std::memcpy(g_fBlcWJY, kBlcWJY, sizeof g_fBlcWJY);
  std::memcpy(g_lViewAngle, kViewAngleStart, sizeof g_lViewAngle);
  for (double& h : g_dskyht) h = 1.0;
  // Rounding matters here: tan of 45 degrees can come out a hair below 1, and a plain cast would
  // then store 999999 instead of 1000000.
  for (int k = 0; k < kAtanComputed; ++k)
    g_atan_tbl[k] = static_cast<int32_t>(std::lround(std::tan(k * M_PI / 180.0) * 1000000.0));
  for (int k = kAtanComputed; k < kAtanEntries; ++k) g_atan_tbl[k] = kAtanTail[k - kAtanComputed];
}

// Replaces all four block tables, which also drops first-level entries and rescaling done before.
// The scale values and view angles stay as they are.
void Scale_InstallBigScreen() {
  std::memcpy(g_fBlcX, kBigBlcX, sizeof g_fBlcX);
  std::memcpy(g_fBlcY, kBigBlcY, sizeof g_fBlcY);
  std::memcpy(g_fBlcWJX, kBigBlcWJX, sizeof g_fBlcWJX);
  std::memcpy(g_fBlcWJY, kBigBlcWJY, sizeof g_fBlcWJY);
}

// Touches entry 0 alone, so it must run after Scale_InstallBigScreen, which would overwrite it.
void Scale_InstallFirstLevel() {
  g_fBlcX[0] = kFirstLevelX;
  g_fBlcY[0] = kFirstLevelY;
  g_fBlcWJX[0] = kFirstLevelX;
  g_fBlcWJY[0] = kFirstLevelWJY;
}

// Multiplies the live tables in place and cuts the fraction, so repeated calls compound. With
// factor 0.625 the big-screen Y table goes from 248124 to 155077 at level 0 and from 3 to 1 at
// level 12. SetScreen avoids compounding because a screen above 800 pixels also reloads the
// big-screen tables first.
void Scale_Rescale(double factor) {
  // Slots from kScaleLevels upward keep their unscaled values.
  for (int i = 0; i < kScaleLevels; ++i) {
    g_fBlcX[i] = static_cast<int32_t>(g_fBlcX[i] * factor);
    g_fBlcY[i] = static_cast<int32_t>(g_fBlcY[i] * factor);
  }
  for (int i = 0; i < kScaleLevelsWJ; ++i) {
    g_fBlcWJX[i] = static_cast<int32_t>(g_fBlcWJX[i] * factor);
    g_fBlcWJY[i] = static_cast<int32_t>(g_fBlcWJY[i] * factor);
  }
}
