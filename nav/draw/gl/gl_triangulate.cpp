// Ear-clipping triangulators: the integer one of block-area rings and the float one of the x-z
// plane, with their vector and corner tests.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "gl_state.h"

namespace {
// Two's complement 128-bit integer: exact products and sums of 64-bit values on every target
// (32-bit ARM has no __int128).
struct Wide {
  uint64_t lo = 0, hi = 0;
};
Wide W(int64_t v) { return {static_cast<uint64_t>(v), v < 0 ? ~uint64_t{0} : 0}; }
bool Negative(Wide v) { return (v.hi >> 63) != 0; }
bool Positive(Wide v) { return !Negative(v) && (v.hi | v.lo) != 0; }
Wide Add(Wide a, Wide b) {
  Wide r{a.lo + b.lo, a.hi + b.hi};
  if (r.lo < a.lo) ++r.hi;
  return r;
}
Wide Negate(Wide a) { return Add(Wide{~a.lo, ~a.hi}, Wide{1, 0}); }
Wide Mul(int64_t a, int64_t b) {
  const bool neg = (a < 0) != (b < 0);
  const uint64_t x = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  const uint64_t y = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
  const uint64_t x0 = x & 0xFFFFFFFFu, x1 = x >> 32, y0 = y & 0xFFFFFFFFu, y1 = y >> 32;
  const uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
  const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  const Wide m{(mid << 32) | (p00 & 0xFFFFFFFFu), p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32)};
  return neg ? Negate(m) : m;
}
// a + b, false when the sum leaves the 128-bit range.
bool AddChecked(Wide a, Wide b, Wide* out) {
  *out = Add(a, b);
  return !(Negative(a) == Negative(b) && Negative(*out) != Negative(a));
}
int64_t SatInt64(Wide v) {
  if (!Negative(v))
    return v.hi == 0 && v.lo <= static_cast<uint64_t>(INT64_MAX) ? static_cast<int64_t>(v.lo)
                                                                 : INT64_MAX;
  return v.hi == ~uint64_t{0} && v.lo >= (uint64_t{1} << 63) ? static_cast<int64_t>(v.lo)
                                                             : INT64_MIN;
}
int64_t SatSub(int64_t a, int64_t b) { return SatInt64(Add(W(a), Negate(W(b)))); }
// a*b - c*d, saturated.
int64_t SatCross(int64_t a, int64_t b, int64_t c, int64_t d) {
  const Wide p = Mul(a, b);
  const Wide q = Mul(c, d);
  // Each product fits 127 bits; their difference may not: compare instead of subtracting.
  if (!Negative(p) != !Negative(q)) return !Negative(p) ? INT64_MAX : INT64_MIN;
  return SatInt64(Add(p, Negate(q)));
}
ZVEC Sub(const GROUNDPOINT& a, const GROUNDPOINT& b) {
  ZVEC v;
  GetVector(&v, a.x, a.y, a.z, b.x, b.y, b.z);
  return v;
}
ZVEC Cross(const ZVEC& a, const ZVEC& b) {
  ZVEC v;
  CrossProduct(&v, a.x, a.y, a.z, b.x, b.y, b.z);
  return v;
}
int64_t Dot(const ZVEC& a, int64_t nx, int64_t ny, int64_t nz) {
  return DotProduct(a.x, a.y, a.z, nx, ny, nz);
}

// The corner and containment tests of a ring whose normal is (0, 1, 0) (every ring at one height)
// and whose x and z stay within 2^30 in size: the dot product with the normal is then the y
// component of the cross product, exact in 64 bits, with the same sign as the general tests.
// Consecutive points are grouped into blocks and blocks of blocks with their bounding boxes, so
// that the search for a point inside a candidate ear only looks at blocks near the triangle; the
// answer (is there any such point) is the general search's, whatever order the points are tried.
class FlatRing {
 public:
  static bool Fits(const GROUNDPOINT* p, int n, const ZVEC& nv) {
    if (nv.x != 0 || nv.y != 1 || nv.z != 0) return false;
    constexpr int32_t kLimit = 1 << 30;
    for (int i = 0; i < n; ++i) {
      if (p[i].x <= -kLimit || p[i].x >= kLimit || p[i].z <= -kLimit || p[i].z >= kLimit)
        return false;
    }
    return true;
  }

  // Points 0 to n - 2 take part in the containment search, as in IsAnyPointInside2. Without
  // memory for the boxes, ok() is false and the caller keeps to the general tests.
  FlatRing(const GROUNDPOINT* p, int n) : p_(p), last_(n - 2) {
    const int count = last_ + 1 > 0 ? last_ + 1 : 0;
    const size_t blocks = static_cast<size_t>((count + kBlock - 1) / kBlock);
    const size_t groups = (blocks + kGroup - 1) / kGroup;
    boxes_ = static_cast<Box*>(std::malloc((blocks + groups + 1) * sizeof(Box)));
    if (boxes_ == nullptr) return;
    blocks_ = boxes_;
    groups_ = boxes_ + blocks;
    for (size_t i = 0; i < blocks + groups; ++i) boxes_[i] = Box{};
    for (int i = 0; i < count; ++i) blocks_[i / kBlock].Add(p[i]);
    for (size_t b = 0; b < blocks; ++b) groups_[b / kGroup].Add(blocks_[b]);
  }
  ~FlatRing() { std::free(boxes_); }
  FlatRing(const FlatRing&) = delete;
  FlatRing& operator=(const FlatRing&) = delete;
  bool ok() const { return boxes_ != nullptr; }

  // y of (u - v) x (w - v).
  int64_t Turn(int u, int v, int w) const {
    const int64_t ux = int64_t{p_[u].x} - p_[v].x, uz = int64_t{p_[u].z} - p_[v].z;
    const int64_t wx = int64_t{p_[w].x} - p_[v].x, wz = int64_t{p_[w].z} - p_[v].z;
    return uz * wx - ux * wz;
  }
  int Convex(int a, int b, int c) const {
    const int64_t s = Turn(a, b, c);
    return s > 0 ? 1 : (s < 0 ? -1 : 0);
  }
  // IsPointInside2 for this ring: ((A - B) x (T - B)), ((T - B) x (C - B)), ((T - A) x (C - A)).
  bool Inside(int t, int a, int b, int c) const {
    if (Turn(a, b, t) < 0) return false;
    if (Turn(t, b, c) < 0) return false;
    return Turn(t, a, c) < 0;
  }

  // IsAnyPointInside2 for a convex corner b (a strictly positive turn): the points the test can
  // accept lie in the closed triangle, so those outside its bounding box are skipped.
  bool AnyInside(int a, int b, int c) const {
    Box tri;
    tri.Add(p_[a]);
    tri.Add(p_[b]);
    tri.Add(p_[c]);
    return AnyIn(tri, 0, a - 1, a, b, c) || AnyIn(tri, c + 1, last_, a, b, c);
  }

 private:
  static constexpr int kBlock = 8, kGroup = 8;
  struct Box {
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, z0 = INT32_MAX, z1 = INT32_MIN;
    void Add(const GROUNDPOINT& q) {
      x0 = q.x < x0 ? q.x : x0;
      x1 = q.x > x1 ? q.x : x1;
      z0 = q.z < z0 ? q.z : z0;
      z1 = q.z > z1 ? q.z : z1;
    }
    void Add(const Box& b) {
      x0 = b.x0 < x0 ? b.x0 : x0;
      x1 = b.x1 > x1 ? b.x1 : x1;
      z0 = b.z0 < z0 ? b.z0 : z0;
      z1 = b.z1 > z1 ? b.z1 : z1;
    }
    bool Meets(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && z0 <= b.z1 && b.z0 <= z1; }
    bool Holds(const GROUNDPOINT& q) const {
      return q.x >= x0 && q.x <= x1 && q.z >= z0 && q.z <= z1;
    }
  };

  // Any point of indices lo to hi inside the triangle.
  bool AnyIn(const Box& tri, int lo, int hi, int a, int b, int c) const {
    int i = lo;
    while (i <= hi) {
      const int block = i / kBlock, group = block / kGroup;
      if (i % (kBlock * kGroup) == 0 && i + kBlock * kGroup - 1 <= hi &&
          !tri.Meets(groups_[group])) {
        i += kBlock * kGroup;
        continue;
      }
      if (i % kBlock == 0 && i + kBlock - 1 <= hi && !tri.Meets(blocks_[block])) {
        i += kBlock;
        continue;
      }
      const int end = (block + 1) * kBlock - 1 < hi ? (block + 1) * kBlock - 1 : hi;
      for (; i <= end; ++i) {
        if (tri.Holds(p_[i]) && Inside(i, a, b, c)) return true;
      }
    }
    return false;
  }

  const GROUNDPOINT* p_;
  int last_;
  Box* boxes_ = nullptr;  // the blocks' boxes, then the groups'
  Box* blocks_ = nullptr;
  Box* groups_ = nullptr;
};

// Renderer-owned buffers of the float triangulator.
int32_t* m_pTriIndex;
int32_t m_lTriIndexCap;
int32_t* m_pTriResult;
int32_t m_lTriResultCap;
// Its corner bookkeeping (FloatCorners), grown as the ring sizes need.
int32_t* m_pTriCorners;
size_t m_lTriCornersCap;

// The corners of the float triangulator's remaining ring that the search for a corner inside a
// candidate ear has to look at. In a simple ring, when the closed triangle of an ear holds another
// corner, the one of them farthest from the ear's base sees the tip, so its two edges both fall
// back towards the base: it is reflex or straight. Corners at the same place as another corner
// (the triangle's own corners count as inside) are always looked at, and strictly convex corners
// never. The search then finds a corner exactly when the search over every remaining corner does,
// with the same inside test on the corners it looks at. Corners only turn from reflex to convex as
// ears are cut, but both ways are followed, so a ring that crosses itself keeps its listed corners
// up to date as well. The listed corners sit in the cells of a grid over the ring's box, and an
// ear looks only at the cells its triangle's box meets.
class FloatCorners {
 public:
  // Rings with a coordinate that is not finite, or so large or small that the products of the
  // tests could overflow or vanish, keep to the search over every corner.
  static bool Usable(const float* p, int n) {
    for (int i = 0; i < n; ++i) {
      for (const float c : {p[i * 3], p[i * 3 + 2]}) {
        const float m = c < 0 ? -c : c;
        if (!(m == 0.0f || (m >= 0x1p-20f && m <= 0x1p40f))) return false;
      }
    }
    return true;
  }
  // int32 words of scratch for a ring of n points.
  static size_t Words(int n) {
    const size_t g = static_cast<size_t>(Side(n));
    return 8 * static_cast<size_t>(n) + TableSize(n) + 2 * g * g + 1;
  }

  // V holds the n corners of the ring in working order.
  FloatCorners(const float* p, const int* V, int n, int32_t* scratch)
      : p_(p),
        side_(Side(n)),
        prev_(scratch),
        next_(scratch + n),
        slot_(scratch + 2 * n),
        fixed_(scratch + 3 * n),
        cell_(scratch + 4 * n),
        list_(scratch + 5 * n),
        lx_(reinterpret_cast<float*>(scratch + 6 * n)),
        lz_(reinterpret_cast<float*>(scratch + 7 * n)),
        start_(scratch + 8 * n),
        count_(start_ + side_ * side_ + 1) {
    for (int k = 0; k < n; ++k) {
      prev_[V[k]] = V[k == 0 ? n - 1 : k - 1];
      next_[V[k]] = V[k + 1 == n ? 0 : k + 1];
      slot_[k] = -1;
      fixed_[k] = 0;
    }
    MarkSamePlace(n, count_ + side_ * side_);
    Place(n);
    for (int i = 0; i < n; ++i) Update(i);
  }

  // GRE_SnipTri_3D for the ear of corners a, b, c (points of the ring, b the tip).
  bool Ear(int a, int b, int c) const {
    const float ax = p_[a * 3], az = p_[a * 3 + 2];
    const float bx = p_[b * 3], bz = p_[b * 3 + 2];
    const float cx = p_[c * 3], cz = p_[c * 3 + 2];
    if ((bx - ax) * (cz - az) - (bz - az) * (cx - ax) < 1e-10f) return false;
    const float e1x = cx - bx, e1z = cz - bz, e2x = ax - cx, e2z = az - cz, e3x = bx - ax,
                e3z = bz - az;
    // Only the cells the triangle's box meets, widened by far more than the tests' rounding.
    const float x0 = Min(ax, bx, cx) - margin_, x1 = Max(ax, bx, cx) + margin_;
    const float z0 = Min(az, bz, cz) - margin_, z1 = Max(az, bz, cz) + margin_;
    const int i0 = Cell(x0, ox_, sx_), i1 = Cell(x1, ox_, sx_);
    const int j0 = Cell(z0, oz_, sz_), j1 = Cell(z1, oz_, sz_);
    for (int j = j0; j <= j1; ++j) {
      for (int i = i0; i <= i1; ++i) {
        const int cell = j * side_ + i;
        for (int k = start_[cell], end = k + count_[cell]; k < end; ++k) {
          const float px = lx_[k], pz = lz_[k];
          // GRE_InsideTriangleTri, term by term.
          const bool inside = !(e1x * (pz - bz) - e1z * (px - bx) < 0.0f) &
                              !(e2x * (pz - cz) - e2z * (px - cx) < 0.0f) &
                              !(e3x * (pz - az) - e3z * (px - ax) < 0.0f);
          if (inside && list_[k] != a && list_[k] != b && list_[k] != c) return false;
        }
      }
    }
    return true;
  }

  // The ear a, b, c was cut: b leaves the ring, a and c become neighbours.
  void Cut(int a, int b, int c) {
    Drop(b);
    next_[a] = c;
    prev_[c] = a;
    Update(a);
    Update(c);
  }

 private:
  // Cells per side of the square grid over the ring's box: a few corners a cell.
  static int Side(int n) {
    int g = 1;
    while (g < 64 && 2 * g * g < n) ++g;
    return g;
  }
  static size_t TableSize(int n) {
    size_t t = 1;
    while (t < 2 * static_cast<size_t>(n)) t <<= 1;
    return t;
  }
  static float Min(float a, float b, float c) {
    const float m = a < b ? a : b;
    return m < c ? m : c;
  }
  static float Max(float a, float b, float c) {
    const float m = a > b ? a : b;
    return m > c ? m : c;
  }
  // The cell column (or row) of coordinate v: never decreasing in v, so a box's corners bound the
  // cells of every point within it.
  int Cell(float v, float origin, float scale) const {
    const float f = (v - origin) * scale;
    if (!(f > 0.0f)) return 0;
    if (f >= static_cast<float>(side_ - 1)) return side_ - 1;
    return static_cast<int>(f);
  }
  // Gives every cell room for all the ring's corners in it, each cell's run after the one before.
  void Place(int n) {
    float x0 = p_[0], x1 = p_[0], z0 = p_[2], z1 = p_[2], big = 0.0f;
    for (int i = 0; i < n; ++i) {
      const float x = p_[i * 3], z = p_[i * 3 + 2];
      x0 = x < x0 ? x : x0;
      x1 = x > x1 ? x : x1;
      z0 = z < z0 ? z : z0;
      z1 = z > z1 ? z : z1;
      const float m = (x < 0 ? -x : x) + (z < 0 ? -z : z);
      big = m > big ? m : big;
    }
    ox_ = x0;
    oz_ = z0;
    sx_ = x1 > x0 ? static_cast<float>(side_) / (x1 - x0) : 0.0f;
    sz_ = z1 > z0 ? static_cast<float>(side_) / (z1 - z0) : 0.0f;
    margin_ = big * 0x1p-12f;
    const int cells = side_ * side_;
    for (int c = 0; c <= cells; ++c) start_[c] = 0;
    for (int i = 0; i < n; ++i) {
      cell_[i] = Cell(p_[i * 3 + 2], oz_, sz_) * side_ + Cell(p_[i * 3], ox_, sx_);
      ++start_[cell_[i] + 1];
    }
    for (int c = 0; c < cells; ++c) {
      start_[c + 1] += start_[c];
      count_[c] = 0;
    }
  }
  // Marks every corner whose x and z equal another corner's.
  void MarkSamePlace(int n, int32_t* table) {
    const size_t size = TableSize(n);
    for (size_t s = 0; s < size; ++s) table[s] = -1;
    auto bits = [](float f) {
      uint32_t u;
      f = f == 0.0f ? 0.0f : f;  // -0 and 0 are the same place
      std::memcpy(&u, &f, sizeof u);
      return u;
    };
    for (int i = 0; i < n; ++i) {
      const float x = p_[i * 3], z = p_[i * 3 + 2];
      uint64_t h = (uint64_t{bits(x)} << 32 | bits(z)) * 0x9E3779B97F4A7C15ull;
      for (size_t s = static_cast<size_t>(h >> 40) & (size - 1);; s = (s + 1) & (size - 1)) {
        const int j = table[s];
        if (j < 0) {
          table[s] = i;
          break;
        }
        if (p_[j * 3] == x && p_[j * 3 + 2] == z) {
          fixed_[i] = fixed_[j] = 1;
          break;
        }
      }
    }
  }
  // Lists corner i unless it is strictly convex (with room for rounding) and alone at its place.
  void Update(int i) {
    bool listed = fixed_[i] != 0;
    if (!listed) {
      const int a = prev_[i], c = next_[i];
      const float ax = p_[a * 3], az = p_[a * 3 + 2];
      const float d1 = (p_[i * 3] - ax) * (p_[c * 3 + 2] - az);
      const float d2 = (p_[i * 3 + 2] - az) * (p_[c * 3] - ax);
      const float m1 = d1 < 0 ? -d1 : d1, m2 = d2 < 0 ? -d2 : d2;
      listed = !(d1 - d2 > (m1 + m2) * 0x1p-12f);
    }
    if (listed && slot_[i] < 0) {
      const int cell = cell_[i], k = start_[cell] + count_[cell]++;
      slot_[i] = k;
      list_[k] = i;
      lx_[k] = p_[i * 3];
      lz_[k] = p_[i * 3 + 2];
    } else if (!listed) {
      Drop(i);
    }
  }
  void Drop(int i) {
    const int k = slot_[i];
    if (k < 0) return;
    const int cell = cell_[i], last = start_[cell] + --count_[cell];
    list_[k] = list_[last];
    lx_[k] = lx_[last];
    lz_[k] = lz_[last];
    slot_[list_[k]] = k;
    slot_[i] = -1;
  }

  const float* p_;
  int side_;
  int32_t *prev_, *next_, *slot_, *fixed_, *cell_, *list_;
  float *lx_, *lz_;
  int32_t *start_, *count_;  // each cell's first entry in the list and its listed corners
  float ox_ = 0, oz_ = 0, sx_ = 0, sz_ = 0, margin_ = 0;
};
}  // namespace

int64_t DotProduct(int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by, int64_t bz) {
  const Wide terms[3] = {Mul(ax, bx), Mul(ay, by), Mul(az, bz)};
  Wide sum;
  for (const Wide& t : terms) {
    Wide next;
    if (!AddChecked(sum, t, &next)) return Positive(t) ? INT64_MAX : INT64_MIN;
    sum = next;
  }
  return SatInt64(sum);
}

ZVEC* CrossProduct(ZVEC* out, int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by,
                   int64_t bz) {
  if (out == nullptr) return nullptr;
  out->x = SatCross(ay, bz, az, by);
  out->y = SatCross(az, bx, ax, bz);
  out->z = SatCross(ax, by, ay, bx);
  return out;
}

ZVEC* GetVector(ZVEC* out, int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by, int64_t bz) {
  if (out == nullptr) return nullptr;
  out->x = SatSub(ax, bx);
  out->y = SatSub(ay, by);
  out->z = SatSub(az, bz);
  return out;
}

int IsPtEQ(int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by, int64_t bz) {
  return ax == bx && ay == by && az == bz ? 1 : 0;
}

POINTLINK* InitPntDLink(POINTLINK* nodes, int n) {
  if (nodes == nullptr || n < 2) return nodes;
  const int last = n - 2;
  for (int i = 0; i <= last; ++i) {
    nodes[i].lIndex = i;
    nodes[i].pPrev = &nodes[i == 0 ? last : i - 1];
    nodes[i].pNext = &nodes[i == last ? 0 : i + 1];
  }
  return nodes;
}

ZVEC* GetNormal(ZVEC* out, const GROUNDPOINT* p, int n) {
  if (out == nullptr) return nullptr;
  // No ring, or one point: there is no corner to take a normal at.
  if (p == nullptr || n < 2) {
    *out = ZVEC{};
    return out;
  }
  int m = 0;
  for (int i = 1; i < n; ++i) {
    if (p[i].z > p[m].z) m = i;
  }
  int prev = m > 0 ? m - 1 : n - 2;
  // A ring whose last point holds the greatest z wraps to its second point.
  int next = m + 1 < n ? m + 1 : 1;
  if (prev < 0) prev = 0;
  auto eq = [&](int i) { return IsPtEQ(p[i].x, p[i].y, p[i].z, p[m].x, p[m].y, p[m].z) != 0; };
  while (eq(prev) && prev > 0) --prev;
  while (eq(next) && next < n - 1) ++next;
  const ZVEC nv = Cross(Sub(p[prev], p[m]), Sub(p[next], p[m]));
  out->x = nv.x;
  out->y = nv.y != 0 ? 1 : 0;
  out->z = nv.z;
  return out;
}

int IsConvexTri(const GROUNDPOINT* p, int a, int b, int c, int64_t nx, int64_t ny, int64_t nz) {
  if (p == nullptr) return 0;
  const int64_t s = Dot(Cross(Sub(p[a], p[b]), Sub(p[c], p[b])), nx, ny, nz);
  return s > 0 ? 1 : (s < 0 ? -1 : 0);
}

int IsPointInside2(const GROUNDPOINT* p, int t, int a, int b, int c, int64_t nx, int64_t ny,
                   int64_t nz) {
  if (p == nullptr) return 0;
  if (Dot(Cross(Sub(p[a], p[b]), Sub(p[t], p[b])), nx, ny, nz) < 0) return 0;
  if (Dot(Cross(Sub(p[t], p[b]), Sub(p[c], p[b])), nx, ny, nz) < 0) return 0;
  return Dot(Cross(Sub(p[t], p[a]), Sub(p[c], p[a])), nx, ny, nz) < 0 ? 1 : 0;
}

int IsAnyPointInside2(const GROUNDPOINT* p, int n, int a, int b, int c, const uint8_t*, int64_t nx,
                      int64_t ny, int64_t nz) {
  if (p == nullptr) return 0;
  // The triangle's corners index the same ring as the points tested against it.
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return 0;
  for (int i = 0; i <= n - 2; ++i) {
    if ((i < a || i > c) && IsPointInside2(p, i, a, b, c, nx, ny, nz) != 0) return 1;
  }
  return 0;
}

int FindNextPoint(const uint8_t* flags, int n, int i) {
  if (flags == nullptr) return n;
  for (int j = i < 0 ? 0 : i + 1; j < n; ++j) {
    if (flags[j] != 0) return j;
  }
  return n;
}

int DetachTri(TRIANGLEIDX** pp, uint8_t* flags, int n, int index, int a, int b, int c) {
  if (pp == nullptr || *pp == nullptr || flags == nullptr) return -1;
  // A ring of n corners cuts into at most n - 2 triangles, each of three of its corners: anything
  // else would write past the caller's lists.
  if (n < 3 || index < 0 || index >= n - 2) return -1;
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return -1;
  (*pp)[index] = TRIANGLEIDX{a, b, c};
  flags[b] = 0;
  return 1;
}

int ZORN_triangulate(const GROUNDPOINT* points, int n, TRIANGLEIDX** ppTriIdx, int* pCount) {
  if (pCount != nullptr) *pCount = 0;
  if (points == nullptr || ppTriIdx == nullptr || pCount == nullptr || n < 1) return -1;
  *ppTriIdx = nullptr;
  auto* flags = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
  if (flags == nullptr) {
    PrintDebugInfo("ZORN_triangulate erro: ppoiFlag\n");
    return -1;
  }
  std::memset(flags, 1, static_cast<size_t>(n));
  *ppTriIdx =
      static_cast<TRIANGLEIDX*>(std::malloc(static_cast<size_t>(n) * 2 * sizeof(TRIANGLEIDX)));
  if (*ppTriIdx == nullptr) {
    std::free(flags);
    PrintDebugInfo("ZORN_triangulate erro: ppTriIdx\n");
    return -1;
  }
  ZVEC nv;
  GetNormal(&nv, points, n);
  std::optional<FlatRing> flat;
  if (FlatRing::Fits(points, n, nv)) {
    flat.emplace(points, n);
    if (!flat->ok()) flat.reset();
  }
  int remaining = n;
  bool changed = true;
  while (changed && remaining > 3) {
    int a = 0;
    int b = FindNextPoint(flags, n, 0);
    int c = FindNextPoint(flags, n, b);
    changed = false;
    while (c < n) {
      int r;
      if (flat) {
        r = flat->Convex(a, b, c);
        if (r == 1 && flat->AnyInside(a, b, c)) r = -1;
      } else {
        r = IsConvexTri(points, a, b, c, nv.x, nv.y, nv.z);
        if (r == 1 && IsAnyPointInside2(points, n, a, b, c, flags, nv.x, nv.y, nv.z) != 0) r = -1;
      }
      if (r == 0) {
        flags[b] = 0;
        --remaining;
        changed = true;
        b = c;
        c = FindNextPoint(flags, n, c);
      } else if (r == 1) {
        if (DetachTri(ppTriIdx, flags, n, *pCount, a, b, c) == -1) {
          std::free(flags);
          PrintDebugInfo("ZORN_triangulate erro: DetachTri\n");
          return -1;
        }
        ++*pCount;
        --remaining;
        changed = true;
        b = c;
        c = FindNextPoint(flags, n, c);
      } else {
        a = b;
        b = c;
        c = FindNextPoint(flags, n, c);
      }
    }
  }
  std::free(flags);
  return 1;
}

int GRE_TriangulationInit(void) {
  m_lTriIndexCap = 512;
  m_lTriResultCap = 1024;
  std::free(m_pTriIndex);
  std::free(m_pTriResult);
  m_pTriIndex = static_cast<int32_t*>(std::malloc(m_lTriIndexCap * sizeof(int32_t)));
  m_pTriResult = static_cast<int32_t*>(std::malloc(m_lTriResultCap * sizeof(int32_t)));
  return m_pTriIndex != nullptr && m_pTriResult != nullptr ? 0 : 1;
}

int GRE_TriangulationDeinit(void) {
  std::free(m_pTriIndex);
  m_pTriIndex = nullptr;
  std::free(m_pTriResult);
  m_pTriResult = nullptr;
  std::free(m_pTriCorners);
  m_pTriCorners = nullptr;
  m_lTriCornersCap = 0;
  return 0;
}

float GRE_AreaTri_3D(const float* p, int n) {
  if (p == nullptr || n < 1) return 0.0f;
  float sum = 0.0f;
  for (int i = 0, prev = n - 1; i < n; prev = i++) {
    sum += p[i * 3 + 2] * p[prev * 3] - p[i * 3] * p[prev * 3 + 2];
  }
  return sum * 0.5f;
}

int GRE_InsideTriangleTri(float ax, float az, float bx, float bz, float cx, float cz, float px,
                          float pz) {
  if ((cx - bx) * (pz - bz) - (cz - bz) * (px - bx) < 0.0f) return 0;
  if ((ax - cx) * (pz - cz) - (az - cz) * (px - cx) < 0.0f) return 0;
  if ((bx - ax) * (pz - az) - (bz - az) * (px - ax) < 0.0f) return 0;
  return 1;
}

int GRE_SnipTri_3D(const float* p, int u, int v, int w, int nv, const int* V) {
  // The three positions must lie within the nv entries of V for their points to be read.
  auto within = [nv](int i) { return i >= 0 && i < nv; };
  if (p == nullptr || V == nullptr || !within(u) || !within(v) || !within(w)) return 0;
  const float ax = p[V[u] * 3], az = p[V[u] * 3 + 2];
  const float bx = p[V[v] * 3], bz = p[V[v] * 3 + 2];
  const float cx = p[V[w] * 3], cz = p[V[w] * 3 + 2];
  if ((bx - ax) * (cz - az) - (bz - az) * (cx - ax) < 1e-10f) return 0;
  for (int k = 0; k < nv; ++k) {
    if (k == u || k == v || k == w) continue;
    if (GRE_InsideTriangleTri(ax, az, bx, bz, cx, cz, p[V[k] * 3], p[V[k] * 3 + 2]) != 0) return 0;
  }
  return 1;
}

namespace {
// The ear clipping of GRE_Triangulation3D into m_pTriResult, searching the listed corners of
// FloatCorners for corners inside an ear when listed (its scratch is then at hand), else every
// corner: 0 done, 3 out of attempts (or of memory for the result).
int ClipEars(const float* points, int n, int* pCount, bool listed) {
  *pCount = 0;
  int* V = m_pTriIndex;
  if (GRE_AreaTri_3D(points, n) > 0.0f) {
    for (int i = 0; i < n; ++i) V[i] = i;
  } else {
    for (int i = 0; i < n; ++i) V[i] = n - 1 - i;
  }
  std::optional<FloatCorners> corners;
  if (listed) corners.emplace(points, V, n, m_pTriCorners);
  int nv = n;
  int budget = 2 * nv;
  int v = nv - 1;
  while (nv > 2) {
    if (budget <= 0) return 3;
    int u = v;
    if (u >= nv) u = 0;
    v = u + 1;
    if (v >= nv) v = 0;
    int w = v + 1;
    if (w >= nv) w = 0;
    const bool ear =
        corners ? corners->Ear(V[u], V[v], V[w]) : GRE_SnipTri_3D(points, u, v, w, nv, V) != 0;
    if (ear) {
      if (*pCount + 3 > m_lTriResultCap) {
        const int32_t cap = m_lTriResultCap + 1024;
        auto* grown = static_cast<int32_t*>(std::realloc(m_pTriResult, cap * sizeof(int32_t)));
        if (grown == nullptr) return 3;
        m_pTriResult = grown;
        m_lTriResultCap = cap;
      }
      m_pTriResult[(*pCount)++] = V[u];
      m_pTriResult[(*pCount)++] = V[v];
      m_pTriResult[(*pCount)++] = V[w];
      if (corners) corners->Cut(V[u], V[v], V[w]);
      std::memmove(V + v, V + v + 1, static_cast<size_t>(nv - v - 1) * sizeof(int));
      --nv;
      budget = 2 * nv;
    } else {
      --budget;
    }
  }
  return 0;
}
}  // namespace

int GRE_Triangulation3D(const float* points, int n, int** pResult, int* pCount) {
  if (points == nullptr || pResult == nullptr || pCount == nullptr) return 1;
  if (n < 3) return 2;
  *pCount = 0;
  // Used before its set-up, the triangulator sets itself up.
  if ((m_pTriIndex == nullptr || m_pTriResult == nullptr) && GRE_TriangulationInit() != 0) return 1;
  if (m_lTriIndexCap < n) {
    const int32_t cap = m_lTriIndexCap + 512 + 512 * ((n - m_lTriIndexCap - 1) / 512);
    auto* grown = static_cast<int32_t*>(std::realloc(m_pTriIndex, cap * sizeof(int32_t)));
    if (grown == nullptr) return 1;
    m_pTriIndex = grown;
    m_lTriIndexCap = cap;
  }
  // The listed corners when the ring allows them and their scratch is at hand (small rings are
  // quicker searched whole). A ring that runs out of attempts is not simple (or has nothing left to
  // cut), where the listed corners need not find what the search over every corner finds: that
  // search then gives the result.
  bool listed = false;
  if (n >= 32 && FloatCorners::Usable(points, n)) {
    const size_t words = FloatCorners::Words(n);
    if (m_lTriCornersCap < words) {
      std::free(m_pTriCorners);
      m_pTriCorners = static_cast<int32_t*>(std::malloc(words * sizeof(int32_t)));
      m_lTriCornersCap = m_pTriCorners != nullptr ? words : 0;
    }
    listed = m_pTriCorners != nullptr;
  }
  int result = ClipEars(points, n, pCount, listed);
  if (result != 0 && listed) result = ClipEars(points, n, pCount, false);
  if (result != 0) return result;
  *pResult = m_pTriResult;
  return 0;
}
