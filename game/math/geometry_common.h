// Tolerances and small helpers shared by the geometry queries.
#ifndef VAYLO_GEOMETRY_COMMON_H
#define VAYLO_GEOMETRY_COMMON_H

#include <stdint.h>

#include <initializer_list>

#include "CMathFixed.h"

namespace geom {

// A squared length or denominator at or below this (about 0.001) counts as 0.
constexpr int kZeroTolerance = 65;
// Distance from a plane at or below which a point counts as lying in it.
constexpr int kInPlaneTolerance = 64;

inline int Abs(int v) { return v < 0 ? CMathFixed::Neg(v) : v; }
// |v| compared without overflow for v = INT_MIN.
inline uint32_t Mag(int v) { return static_cast<uint32_t>(Abs(v)); }
inline int Clamp01(int v) { return v < 0 ? 0 : v > CMathFixed::One ? CMathFixed::One : v; }
// Cross product of two 2D vectors given by components.
inline int Cross2(int ux, int uy, int wx, int wy) {
  return CMathFixed::Sub(CMathFixed::Mul(ux, wy), CMathFixed::Mul(uy, wx));
}

}  // namespace geom

#endif  // VAYLO_GEOMETRY_COMMON_H
