// Scale tables (world units of 1e-6 degree per screen pixel by level), the 3D
// scale and view-angle tables and the tangent table.
#pragma once

#include <cstdint>

inline constexpr int kScaleLevels = 13;    // 13-level scale, levels 0..12
inline constexpr int kScaleSlots = 17;     // entries after 12 stop the level search
inline constexpr int kScaleLevelsWJ = 58;  // stepless scale, levels 0..57
inline constexpr int kViewAngleLevels = 10;
inline constexpr int k3DLevels = 5;     // normal levels 8..12
inline constexpr int k3DLevelsWJ = 23;  // stepless levels 35..57
inline constexpr int kAtanEntries = 91;

// Writable tables, filled by Scale_InitTables.
extern int32_t g_fBlcX[kScaleSlots];
extern int32_t g_fBlcY[kScaleSlots];
extern int32_t g_ScaleTable[kScaleLevels];
extern int32_t g_fBlcWJX[kScaleLevelsWJ];
extern int32_t g_fBlcWJY[kScaleLevelsWJ];
extern int32_t g_lViewAngle[kViewAngleLevels];
extern double g_dskyht[kViewAngleLevels];
extern int32_t g_atan_tbl[kAtanEntries];

// Fixed tables.
extern const int32_t g_lViewAngle3D[kViewAngleLevels];        // normal 3D
extern const int32_t g_lViewAngle3DStyle1[kViewAngleLevels];  // 3D style 1
extern const int32_t g_lViewAngleNear[kViewAngleLevels];      // block view, level 12
extern const int32_t g_lViewAngleMiddle[kViewAngleLevels];    // block view, level 11
extern const int32_t g_lViewAngleFar[kViewAngleLevels];       // block view, level <= 10
extern const int32_t g_lScreenSmallLand[kViewAngleLevels];    // projection tables by screen
extern const int32_t g_lScreenSmallPort[kViewAngleLevels];
extern const int32_t g_lScreenBigLand[kViewAngleLevels];
extern const int32_t g_lScreenBigPort[kViewAngleLevels];
extern const int32_t g_l3DScale[k3DLevels];           // main view, levels 8..12
extern const int32_t g_l3DScaleWJ[k3DLevelsWJ];       // main view, levels 35..57
extern const int32_t g_lBlockScaleWJ[k3DLevelsWJ];    // block fine table
extern const int32_t g_lBlock3DScaleWJ[k3DLevelsWJ];  // block 3D fine table
extern const int32_t g_lBlock3DScale[k3DLevels];      // block 3D table

// Start values of every writable table (start-up step 1).
void Scale_InitTables();
// Screen above 480 pixels: big-screen 13-level and stepless tables.
void Scale_InstallBigScreen();
// Guidance mode 4: the special first level of every scale table.
void Scale_InstallFirstLevel();
// Multiply levels 0..12 of the 13-level tables and every stepless entry by
// `factor` (800 / screen size), truncating.
void Scale_Rescale(double factor);
