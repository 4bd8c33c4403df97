// Where a point or a solid lies relative to a directed 2D line or a plane.
#ifndef VAYLO_CSPACE_H
#define VAYLO_CSPACE_H

class CSpace {
 public:
  enum Relativity {
    InFront = 1,     // positive side (n . p - d > 0); inside for solids
    Coincident = 2,  // on it, or touching / straddling it
    Behind = 3,      // negative side; outside
  };
};

#endif  // VAYLO_CSPACE_H
