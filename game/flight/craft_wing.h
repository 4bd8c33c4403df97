// The per-wing flight constants by stat level 0..4 and the clamps the flight model and the
// glider's state steps share (craft.cpp, craft_steps.cpp).
#pragma once

namespace craftwing {

inline constexpr float kCruise[5] = {0.003f, 0.003f, 0.004f, 0.005f, 0.006f};
inline constexpr float kLift[5] = {0.003f, 0.003f, 0.004f, 0.007f, 0.008f};
inline constexpr float kCarry[5] = {1.75f, 1.25f, 1, 0.25f, 0.1f};
inline constexpr float kTurn[5] = {0.04f, 0.06f, 0.08f, 0.12f, 0.15f};
inline constexpr float kStall[5] = {0.00055f, 0.00065f, 0.00075f, 0.00085f, 0.00095f};

// The table's value at a stat level, or fallback for a level outside 0..4.
inline float Stat(const float table[5], int level, float fallback) {
  return level >= 0 && level <= 4 ? table[level] : fallback;
}

inline float ClampF(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace craftwing
