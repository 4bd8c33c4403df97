// A position or direction in world units (z up), passed by value.
#ifndef VAYLO_SWVVECTOR3D_H
#define VAYLO_SWVVECTOR3D_H

struct swvVector3D {
  float x, y, z;
};

#endif  // VAYLO_SWVVECTOR3D_H
