// The kit's system object, its objects, picking and animation (drawing is
// in render.cpp).
#include <math.h>
#include <string.h>

#include "kit_objects.h"
#include "m3g/host_hooks.h"
#include "m3g/scene_format.h"

namespace m3g::kit {

namespace {

// Both stay null until SetAllocator runs, and while they are null Allocate and Free use the system
// hooks. They must be set as a pair, because g_free is handed blocks that g_allocate made.
swvAllocateFn g_allocate = nullptr;
swvFreeFn g_free = nullptr;
// The last serial handed out. NextSerial advances it before returning it, so the first serial is
// 1.
int32_t g_serial = 0;

constexpr float kPi = 3.14159265358979f;

}  // namespace

// Returns null for a size of 0 or above 0x7FFFFFFF, because the system hook takes a signed 32-bit
// count. A negative count cast to unsigned lands above that limit and is refused too.
void* Allocate(uint32_t size) {
  if (size == 0 || size > 0x7FFFFFFFu) return nullptr;
  return g_allocate != nullptr ? g_allocate(size) : swvSystemAllocate(static_cast<int32_t>(size));
}

void Free(void* block) {
  if (block == nullptr) return;
  if (g_free != nullptr)
    g_free(block);
  else
    swvSystemFree(block);
}

void SetAllocator(swvAllocateFn allocate, swvFreeFn release) {
  g_allocate = allocate;
  g_free = release;
}

int32_t NextSerial() { return g_serial = (g_serial + 1) & 0x7FFFFFFF; }

// ---- Matrices ----

void MatIdentity(float m[16]) {
  // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// Row-major product a * b, so b acts on a vector first. The sum is built in r and copied at the
// end, so out may be the same array as a or b; WorldMatrixOf relies on this.
void MatMul(const float a[16], const float b[16], float out[16]) {
  float r[16];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + col];
      r[row * 4 + col] = sum;
    }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
}

// Reduces the left half of [m | identity] to the identity, which turns the right half into the
// inverse. A singular matrix returns false and leaves out untouched, since out is written only
// after the last column.
bool MatInvert(const float m[16], float out[16]) {
  // Gauss-Jordan with partial pivoting, in double.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m[r * 4 + c] : (c - 4 == r ? 1.0 : 0.0);
  for (int col = 0; col < 4; ++col) {
    // Bringing the largest remaining entry of the column to the diagonal avoids dividing by zero
    // or by a tiny number, for example when m[0] is 0 but a lower row starts with 1.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (fabs(a[r][col]) > fabs(a[pivot][col])) pivot = r;
    // Written as a negated comparison so that a NaN pivot fails as well. The limit is absolute: a
    // uniform scale of 1e-13 counts as singular.
    if (!(fabs(a[pivot][col]) > 1e-12)) return false;
    for (int c = 0; c < 8; ++c) {
      const double t = a[col][c];
      a[col][c] = a[pivot][c];
      a[pivot][c] = t;
    }
    const double d = a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] /= d;
    // Clears the column above the pivot as well as below it, so no back substitution is needed
    // afterwards.
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // Kept in a variable because the loop below overwrites a[r][col] on its way across the row.
      const double f = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = static_cast<float>(a[r][c + 4]);
  return true;
}

// Multiplies v as a column vector, in place, without dividing by w. Each row needs all four old
// values, so the results wait in r until the end.
void MatTransform(const float m[16], float v[4]) {
  float r[4];
  for (int row = 0; row < 4; ++row)
    r[row] =
        m[row * 4] * v[0] + m[row * 4 + 1] * v[1] + m[row * 4 + 2] * v[2] + m[row * 4 + 3] * v[3];
  for (int i = 0; i < 4; ++i) v[i] = r[i];
}

// Builds translation * rotation * scale * m, so a point meets m first and the translation last.
// With t = (5, 0, 0), a scale of 2, no rotation and m the identity, the point (1, 0, 0) goes to
// (7, 0, 0). r holds an angle in degrees followed by the axis.
void NodeLocalMatrix(const float t[3], const float r[4], const float sc[3], const float m[16],
                     float out[16]) {
  float tr[16], rot[16], scale[16], a[16], b[16];
  MatIdentity(tr);
  // In row-major storage the translation is the last column, at indices 3, 7 and 11.
  tr[3] = t[0];
  tr[7] = t[1];
  tr[11] = t[2];
  MatIdentity(rot);
  const float length = sqrtf(r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
  // The axis may have any length but zero. A zero axis or a zero angle keeps the identity, so the
  // division below never sees a zero length.
  if (r[0] != 0 && length > 0) {
    const float x = r[1] / length, y = r[2] / length, z = r[3] / length;
    const float c = cosf(r[0] * kPi / 180.0f), s = sinf(r[0] * kPi / 180.0f), k = 1 - c;
    // The rotation matrix of a unit axis and an angle. For 90 degrees about z, c = 0, s = 1 and k
    // = 1, so the entries off the diagonal are -1 and 1 and (1, 0, 0) turns to (0, 1, 0).
    const float rm[16] = {x * x * k + c,
                          x * y * k - z * s,
                          x * z * k + y * s,
                          0,
                          y * x * k + z * s,
                          y * y * k + c,
                          y * z * k - x * s,
                          0,
                          z * x * k - y * s,
                          z * y * k + x * s,
                          z * z * k + c,
                          0,
                          0,
                          0,
                          0,
                          1};
    for (int i = 0; i < 16; ++i) rot[i] = rm[i];
  }
  MatIdentity(scale);
  scale[0] = sc[0];
  scale[5] = sc[1];
  scale[10] = sc[2];
  MatMul(tr, rot, a);
  MatMul(a, scale, b);
  MatMul(b, m, out);
}

// Picks the concrete class by the type tag, so each tag must match the class it is cast to. A node
// type without a case here silently gets the identity; SetParent needs a matching case.
void LocalMatrixOf(INode* node, float out[16]) {
  switch (node->getType()) {
    case kTypeGroup:
      static_cast<Group*>(node)->LocalMatrix(out);
      break;
    case kTypeCamera:
      static_cast<Camera*>(node)->LocalMatrix(out);
      break;
    case kTypeMesh:
      static_cast<Mesh*>(node)->LocalMatrix(out);
      break;
    case kTypeSprite3D:
      static_cast<Sprite3D*>(node)->LocalMatrix(out);
      break;
    case kTypeWorld:
      static_cast<World*>(static_cast<IWorld*>(node))->LocalMatrix(out);
      break;
    default:
      MatIdentity(out);
      break;
  }
}

// Climbs from the node to its root and puts each ancestor's matrix on the left: for C in G under
// root R the result is R * G * C. The root's own transform is included, and a null node gives the
// identity.
void WorldMatrixOf(INode* node, float out[16]) {
  MatIdentity(out);
  for (; node != nullptr; node = node->getParentNode()) {
    float local[16];
    LocalMatrixOf(node, local);
    MatMul(local, out, out);
  }
}

namespace {

// The topmost ancestor, or the node itself when it has no parent. Null gives null.
INode* RootOf(INode* node) {
  while (node != nullptr && node->getParentNode() != nullptr) node = node->getParentNode();
  return node;
}

}  // namespace

// Goes through the shared root: inverse(world of to) * world of from. With from at x = 5 and to at
// x = 2, from's origin lies at x = 3 in to's frame. Nodes of different trees have no common frame,
// and a singular world matrix cannot be inverted; both leave *ok at 0 and out unchanged.
void TransformBetween(INode* from, INode* to, ITransform* out, int32_t* ok) {
  if (ok != nullptr) *ok = 0;
  if (from == nullptr || to == nullptr || out == nullptr || RootOf(from) != RootOf(to)) return;
  float wf[16], wt[16], inv[16], r[16];
  WorldMatrixOf(from, wf);
  WorldMatrixOf(to, wt);
  if (!MatInvert(wt, inv)) return;
  MatMul(inv, wf, r);
  out->set(r);
  if (ok != nullptr) *ok = 1;
}

namespace {

// State of one ray query: the ray and the nearest hit so far. A null node means nothing has been
// hit yet, and best and normal count only once it is set.
struct Pick {
  float o[3], d[3];
  int32_t scope;
  float best;
  INode* node;
  float normal[3];
};

// Writes out while still reading a and b, so out must be a separate array.
void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Ray o + t d against triangle (a, b, c): t in direction lengths, or -1.
float HitTriangle(const float o[3], const float d[3], const float a[3], const float b[3],
                  const float c[3]) {
  // Solves o + t d = a + u e1 + v e2 by Cramer's rule, written with cross products. The
  // determinant may have either sign, so both sides of a triangle are hit.
  float e1[3], e2[3], h[3], s[3], q[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = b[i] - a[i];
    e2[i] = c[i] - a[i];
  }
  Cross(d, e2, h);
  const float det = Dot(e1, h);
  // Near zero when the ray runs parallel to the plane, the triangle has no area or d is zero.
  // Dividing by it would give meaningless values.
  if (fabsf(det) < 1e-12f) return -1;
  const float inv = 1.0f / det;
  for (int i = 0; i < 3; ++i) s[i] = o[i] - a[i];
  const float u = inv * Dot(s, h);
  // The point is inside when u >= 0, v >= 0 and u + v <= 1, edges included. Testing u alone first
  // saves the second cross product for most of the plane.
  if (u < 0 || u > 1) return -1;
  Cross(s, e1, q);
  const float v = inv * Dot(d, q);
  if (v < 0 || u + v > 1) return -1;
  const float t = inv * Dot(e2, q);
  // Only hits behind the origin are dropped. t has no upper limit, so callers that mean a segment
  // check t <= 1 themselves. With d = (0, 0, 2) a plane 6 units ahead gives t = 3.
  if (t < 0) return -1;
  return t;
}

// The unnormalised normal of triangle (a, b, c).
void TriangleNormal(const float a[3], const float b[3], const float c[3], float n[3]) {
  // The result's length is twice the triangle's area, so a length of zero marks a degenerate
  // triangle, which the callers skip.
  float e1[3], e2[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = b[i] - a[i];
    e2[i] = c[i] - a[i];
  }
  Cross(e1, e2, n);
}

// Calls visit(mesh, corners) for every triangle of the enabled, pickable meshes within the
// scope at or below node, its corners in the coordinates of parent's frame.
template <class Visit>
void ForEachTriangle(INode* node, const float parent[16], int32_t scope, int depth, Visit& visit) {
  // A node with picking disabled hides its whole subtree. The depth limit bounds the recursion.
  if (!node->isPickingEnabled() || depth > 64) return;
  float local[16], m[16];
  LocalMatrixOf(node, local);
  MatMul(parent, local, m);
  const int32_t type = node->getType();
  if (type == kTypeMesh) {
    // Rendering and scope are tested on the mesh alone, not on the groups above it. Sharing one
    // bit with the scope mask is enough to pass.
    if (!node->isRenderingEnabled() || (node->getScope() & scope) == 0) return;
    Mesh* mesh = static_cast<Mesh*>(node);
    const int16_t* pos = mesh->Positions();
    const uint16_t* indices = mesh->Indices();
    // The mesh keeps its vertices as transformed by the last matrix, so repeated queries on an
    // unmoved mesh skip the transform. If there is no memory for that, carried is null and each
    // corner is transformed on its own below, with the same result.
    const float* carried = mesh->TriangleCount() > 0 ? mesh->PositionsUnder(m) : nullptr;
    for (int32_t tri = 0; tri < mesh->TriangleCount(); ++tri) {
      float corners[3][3];
      for (int k = 0; k < 3; ++k) {
        if (carried != nullptr) {
          memcpy(corners[k], carried + indices[tri * 3 + k] * 3, sizeof corners[k]);
          continue;
        }
        const int16_t* v16 = pos + indices[tri * 3 + k] * 3;
        float v[4] = {static_cast<float>(v16[0]), static_cast<float>(v16[1]),
                      static_cast<float>(v16[2]), 1};
        MatTransform(m, v);
        for (int i = 0; i < 3; ++i) corners[k][i] = v[i];
      }
      visit(node, corners);
    }
    return;
  }
  // Of the remaining types only groups and worlds have children to walk; a camera or a sprite ends
  // the branch here.
  if (type != kTypeGroup && type != kTypeWorld) return;
  IGroup* group = static_cast<IGroup*>(node);
  for (int32_t i = 0; i < group->getChildCount(); ++i) {
    INode* child = group->getChild(i);
    ForEachTriangle(child, m, scope, depth + 1, visit);
    // getChild hands out a reference, which has to be given back once the subtree has been
    // visited.
    child->Release();
  }
}

// Starts the children at the identity, leaving out the group's own transform and flags. The
// corners, and so the rays and normals compared with them, are therefore in the group's own frame.
// The node passed in must really be a group or a world, because the cast is unchecked.
template <class Visit>
void ForEachTriangleBelow(INode* group, int32_t scope, Visit& visit) {
  float identity[16];
  MatIdentity(identity);
  IGroup* g = static_cast<IGroup*>(group);
  for (int32_t i = 0; i < g->getChildCount(); ++i) {
    INode* child = g->getChild(i);
    ForEachTriangle(child, identity, scope, 1, visit);
    child->Release();
  }
}

// The first contact of a polyline moved by d: a point of it meeting a face (the point's ray),
// the polyline crossing a face where it starts (distance 0), or an edge of a triangle meeting
// a segment of it on the way. Before its first contact a moving segment meets a triangle only
// through one of these, so thin solids between the points are not missed.
struct Sweep {
  // count points of three floats each, in the same frame as the corners passed to the visitor.
  const float* points;
  int32_t count;
  float d[3];
  float lo[3], hi[3];  // bounds of the swept polyline
  // Distance of the first contact as a fraction of the move d, from 0 to 1. It means something
  // only when node is set.
  float best;
  INode* node;
  // Place of the contact on the polyline: a point's index plus the fraction of the segment after
  // it. 2.25 is a quarter of the way from point 2 to point 3.
  float along;
  float normal[3];

  void Take(INode* mesh, float t, float where, const float n[3]) {
    // A tie keeps the contact found first, so once one is at distance 0 nothing replaces it.
    if (node != nullptr && t >= best) return;
    const float length = sqrtf(Dot(n, n));
    if (!(length > 0)) return;
    // Facing against the move.
    const float facing = Dot(n, d) > 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) normal[i] = facing * n[i] / length;
    best = t;
    node = mesh;
    along = where;
  }

  void operator()(INode* mesh, const float c[3][3]) {
    // A cheap rejection: a triangle whose bounds miss the swept box on one axis cannot be touched.
    // Bounds that merely meet still go on to the exact tests.
    for (int i = 0; i < 3; ++i) {
      const float l = fminf(c[0][i], fminf(c[1][i], c[2][i]));
      const float h = fmaxf(c[0][i], fmaxf(c[1][i], c[2][i]));
      if (h < lo[i] || l > hi[i]) return;
    }
    float n[3];
    TriangleNormal(c[0], c[1], c[2], n);
    // Point k travels from its start to start + d, so a hit with t above 1 lies beyond the end of
    // the move.
    for (int32_t k = 0; k < count; ++k) {
      const float t = HitTriangle(points + 3 * k, d, c[0], c[1], c[2]);
      if (t >= 0 && t <= 1) Take(mesh, t, static_cast<float>(k), n);
    }
    // With a single point there are no segments, and the sweep is a ray cast limited to the length
    // of d.
    for (int32_t k = 0; k + 1 < count; ++k) {
      const float* p = points + 3 * k;
      const float e[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
      // The segment itself is used as the ray here, so s between 0 and 1 lies on it. A hit means
      // the polyline crosses the face before moving at all.
      const float s = HitTriangle(p, e, c[0], c[1], c[2]);
      if (s >= 0 && s <= 1) Take(mesh, 0, k + s, n);
      // Segment p + s e moved by t d meeting edge a + u f: s e + t d - u f = a - p.
      for (int j = 0; j < 3; ++j) {
        const float* a = c[j];
        const float* b = c[(j + 1) % 3];
        const float g[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};  // -f
        const float r[3] = {a[0] - p[0], a[1] - p[1], a[2] - p[2]};
        float dg[3], rg[3], dr[3];
        // Cramer's rule on the columns e, d and g. The determinant is e . (d x g), and each
        // unknown comes from putting r in place of its own column: r . (d x g) for s, e . (r x g)
        // for t and e . (d x r) for u.
        Cross(d, g, dg);
        const float det = Dot(e, dg);
        // Multiplying the three lengths makes the threshold relative, so it works alike for small
        // and large coordinates. A zero move or a zero-length segment gives 0 > 0, which is false,
        // and is skipped without a division.
        const float scale = sqrtf(Dot(e, e) * Dot(d, d) * Dot(g, g));
        if (!(fabsf(det) > 1e-6f * scale)) continue;  // parallel: the points' rays serve
        const float ss = Dot(r, dg) / det;
        if (ss < 0 || ss > 1) continue;
        Cross(r, g, rg);
        const float t = Dot(e, rg) / det;
        if (t < 0 || t > 1) continue;
        Cross(d, r, dr);
        const float u = Dot(e, dr) / det;
        if (u < 0 || u > 1) continue;
        Take(mesh, t, k + ss, n);
      }
    }
  }
};

}  // namespace

// Casts one ray through everything below group, with origin and direction in the group's frame.
// The direction is not normalised, so the reported distance counts in multiples of its length. A
// miss also returns kOk; only *hit tells the two apart.
int32_t PickBelow(INode* group, int32_t scope, float ox, float oy, float oz, float dx, float dy,
                  float dz, IRayIntersection* result, int32_t* hit) {
  if (hit != nullptr) *hit = 0;
  Pick p = {{ox, oy, oz}, {dx, dy, dz}, scope, 0, nullptr, {0, 0, 0}};
  auto visit = [&p](INode* mesh, const float c[3][3]) {
    const float t = HitTriangle(p.o, p.d, c[0], c[1], c[2]);
    // The nearest triangle wins, and of two at the same distance the first visited stays.
    if (t < 0 || (p.node != nullptr && t >= p.best)) return;
    float n[3];
    TriangleNormal(c[0], c[1], c[2], n);
    const float length = sqrtf(Dot(n, n));
    if (!(length > 0)) return;
    // Facing the ray's origin.
    const float facing = Dot(n, p.d) > 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) p.normal[i] = facing * n[i] / length;
    p.best = t;
    p.node = mesh;
  };
  ForEachTriangleBelow(group, scope, visit);
  if (p.node == nullptr) return kOk;
  // An object of another type is left alone, while *hit still reports the contact.
  if (result != nullptr && result->getType() == kTypeRayIntersection)
    static_cast<RayIntersection*>(result)->Set(p.node, p.best, p.normal);
  if (hit != nullptr) *hit = 1;
  return kOk;
}

// Moves a whole polyline by d and reports its first contact, with the distance as a fraction of d.
// points holds count triples in the group's frame. *along is written only on a hit, so the caller
// must look at *hit first.
int32_t PickSweptBelow(INode* group, int32_t scope, int32_t count, const float* points,
                       const float d[3], IRayIntersection* result, int32_t* hit, float* along) {
  if (hit != nullptr) *hit = 0;
  if (count < 1 || points == nullptr) return kErrArgument;
  Sweep sweep{points, count, {d[0], d[1], d[2]}, {}, {}, 0, nullptr, 0, {0, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    // The box starts at the first point and grows by each point at both ends of the move. Points
    // move in straight lines, so it holds the whole path: x values 1 and 3 moved by -2 give -1 to
    // 3.
    sweep.lo[i] = sweep.hi[i] = points[i];
    for (int32_t k = 0; k < count; ++k)
      for (int end = 0; end < 2; ++end) {
        const float at = points[3 * k + i] + (end == 1 ? d[i] : 0);
        sweep.lo[i] = fminf(sweep.lo[i], at);
        sweep.hi[i] = fmaxf(sweep.hi[i], at);
      }
  }
  ForEachTriangleBelow(group, scope, sweep);
  if (sweep.node == nullptr) return kOk;
  if (result != nullptr && result->getType() == kTypeRayIntersection)
    static_cast<RayIntersection*>(result)->Set(sweep.node, sweep.best, sweep.normal);
  if (hit != nullptr) *hit = 1;
  if (along != nullptr) *along = sweep.along;
  return kOk;
}

// ---- Duplicates ----

IObject3D* Group::duplicate() {
  // The new object's reference goes to the caller. If copying fails, releasing that reference
  // drops the partial copy, and the caller gets null; the other duplicates follow the same
  // pattern.
  Group* copy = New<Group>();
  if (copy != nullptr && !CopyGroupInto(*copy)) {
    copy->Release();
    copy = nullptr;
  }
  return copy;
}

IObject3D* Transform::duplicate() {
  Transform* copy = New<Transform>();
  if (copy != nullptr) copy->set(m_m);
  return copy;
}

IObject3D* Camera::duplicate() {
  Camera* copy = New<Camera>();
  if (copy == nullptr) return nullptr;
  copy->m_projection = m_projection;
  // Both the parameters and the generic matrix are copied, whichever of them the current
  // projection uses.
  for (int i = 0; i < 4; ++i) copy->m_params[i] = m_params[i];
  for (int i = 0; i < 16; ++i) copy->m_generic[i] = m_generic[i];
  if (!CopyNodeInto(*copy)) {
    copy->Release();
    return nullptr;
  }
  return static_cast<ICamera*>(copy);
}

IObject3D* Image2D::duplicate() {
  Image2D* copy = New<Image2D>();
  if (copy == nullptr) return nullptr;
  // initFromPixels refuses a byte count that does not match exactly, so it is worked out from the
  // format: a 64 x 32 RGB image has 64 * 32 * 3 = 6144 bytes.
  const int32_t bytes = m_record.width * m_record.height *
                        (m_record.format == kFormatRGBA             ? 4
                         : m_record.format == kFormatRGB            ? 3
                         : m_record.format == kFormatLuminanceAlpha ? 2
                                                                    : 1);
  // An image without pixels is copied without them, because initFromPixels rejects null. Otherwise
  // the copy gets a pixel block of its own.
  if ((m_record.pixels != nullptr &&
       copy->initFromPixels(m_record.format, m_record.width, m_record.height, bytes,
                            m_record.pixels) != kOk) ||
      !CopyObjectInto(*copy)) {
    copy->Release();
    return nullptr;
  }
  return static_cast<IImage2D*>(copy);
}

IObject3D* Sprite3D::duplicate() {
  Sprite3D* copy = New<Sprite3D>(m_scaled);
  if (copy == nullptr) return nullptr;
  copy->setImage(m_image);
  // Has to follow setImage, which resets the crop to the whole image.
  copy->setCrop(m_crop[0], m_crop[1], m_crop[2], m_crop[3]);
  copy->m_tint = m_tint;
  // Each sprite makes its own appearance in its constructor, and that pointer is null if memory
  // ran out. Both must exist before CopyInto below.
  if (copy->m_appearance == nullptr || m_appearance == nullptr || !CopyNodeInto(*copy)) {
    copy->Release();
    return nullptr;
  }
  m_appearance->CopyInto(*copy->m_appearance);
  return static_cast<ISprite3D*>(copy);
}

IObject3D* Texture2D::duplicate() {
  Texture2D* copy = New<Texture2D>();
  if (copy == nullptr) return nullptr;
  // Skipped for null, which setImage reports as an error. The copy shares the image and holds its
  // own reference to it.
  if (m_image != nullptr) copy->setImage(m_image);
  copy->m_function = m_function;
  copy->m_blendColor = m_blendColor;
  copy->m_filter = m_filter;
  copy->m_wrap[0] = m_wrap[0];
  copy->m_wrap[1] = m_wrap[1];
  if (!CopyObjectInto(*copy)) {
    copy->Release();
    return nullptr;
  }
  return static_cast<ITexture2D*>(copy);
}

IObject3D* World::duplicate() {
  World* copy = New<World>();
  if (copy == nullptr) return nullptr;
  copy->m_background = m_background;
  copy->setBackgroundImage(m_backgroundImage);
  bool ok = CopyGroupInto(*copy);
  // The copy lists the same image and texture objects rather than duplicates of them. The first
  // failed Add ends both loops through ok.
  for (int32_t i = 0; ok && i < m_images.Size(); ++i) ok = copy->m_images.Add(m_images.At(i));
  for (int32_t i = 0; ok && i < m_textures.Size(); ++i) ok = copy->m_textures.Add(m_textures.At(i));
  if (ok && m_camera != nullptr) {
    // The copy's own camera when it has one of the user id, else the same.
    IObject3D* own = copy->find(m_camera->getUserID());
    // The type is checked because an object that is not a camera may carry the same user id.
    if (own != nullptr && own->getType() == kTypeCamera)
      copy->setActiveCamera(static_cast<Camera*>(own));
    else
      copy->setActiveCamera(m_camera);
    // find returned a reference, and setActiveCamera has taken its own.
    if (own != nullptr) own->Release();
  }
  if (!ok) {
    copy->Release();
    return nullptr;
  }
  return static_cast<IWorld*>(copy);
}

// Changes only the node's link to its parent; the parent's child list is not touched here. A type
// without a case is ignored without an error.
void SetParent(INode* node, INode* parent) {
  switch (node->getType()) {
    case kTypeGroup:
      static_cast<Group*>(node)->m_parent = parent;
      break;
    case kTypeCamera:
      static_cast<Camera*>(node)->m_parent = parent;
      break;
    case kTypeMesh:
      static_cast<Mesh*>(node)->m_parent = parent;
      break;
    case kTypeSprite3D:
      static_cast<Sprite3D*>(node)->m_parent = parent;
      break;
    case kTypeWorld:
      static_cast<World*>(static_cast<IWorld*>(node))->m_parent = parent;
      break;
    default:
      break;
  }
}

// ---- Animation ----

KeyframeSequence::~KeyframeSequence() {
  // Either array may be null after a failed Init, which Free ignores.
  Free(m_times);
  Free(m_values);
}

// Checks the keyframes and copies them, so the caller keeps its arrays. values holds count *
// components floats. Slerp needs exactly four components, ordered x, y, z, w.
bool KeyframeSequence::Init(int32_t duration, bool loop, int32_t components, bool slerp,
                            int32_t count, const int32_t* times, const float* values) {
  if (duration < 1 || count < 1 || components < 1 || components > 4 || (slerp && components != 4))
    return false;
  // Sample's binary search depends on ascending times. Equal times are allowed and make a jump:
  // with keys at 0, 100, 100 and 200, sampling at 100 gives the second of the two values.
  for (int32_t i = 0; i < count; ++i)
    if (times[i] < 0 || times[i] > duration || (i > 0 && times[i] < times[i - 1])) return false;
  m_times = static_cast<int32_t*>(Allocate(static_cast<uint32_t>(count) * sizeof(int32_t)));
  m_values = static_cast<float*>(
      Allocate(static_cast<uint32_t>(count) * static_cast<uint32_t>(components) * sizeof(float)));
  if (m_times == nullptr || m_values == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) {
    m_times[i] = times[i];
    const float* v = values + i * components;
    float* kept = m_values + i * components;
    if (slerp) {
      // Unit quaternions, each on the same side as the one before it, so
      // that interpolation takes the shorter arc.
      const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
      // A zero quaternion has no direction to normalise. The negated test refuses NaN too.
      if (!(length > 1e-6f)) return false;
      float sign = 1;
      if (i > 0) {
        // The previous key as stored, with its sign already settled, so each choice carries on to
        // the next key. A quaternion and its negative are the same rotation, which makes the flip
        // harmless.
        const float* before = kept - 4;
        if (before[0] * v[0] + before[1] * v[1] + before[2] * v[2] + before[3] * v[3] < 0)
          sign = -1;
      }
      for (int k = 0; k < 4; ++k) kept[k] = sign * v[k] / length;
    } else {
      for (int k = 0; k < components; ++k) kept[k] = v[k];
    }
  }
  // Set only after each key has been accepted, so a false return above leaves these fields as they
  // were.
  m_duration = duration;
  m_loop = loop;
  m_slerp = slerp;
  m_components = components;
  m_count = count;
  return true;
}

namespace {

// Spherical interpolation of unit quaternions a and b (b on a's side).
void Slerp(const float a[4], const float b[4], float f, float out[4]) {
  // For unit quaternions the dot product is the cosine of the angle between them. As that angle
  // shrinks, the sines below approach 0 / 0, so above 0.9995 (about 1.8 degrees) the linear
  // weights are kept. At dot = 0 and f = 0.5 both weights are about 0.707.
  const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  float wa = 1 - f, wb = f;
  if (dot < 0.9995f) {
    const float angle = acosf(dot > 1 ? 1 : dot);
    const float s = sinf(angle);
    wa = sinf((1 - f) * angle) / s;
    wb = sinf(f * angle) / s;
  }
  // Linear weights give a slightly short result, so it is scaled back to unit length. A zero sum
  // becomes the identity (0, 0, 0, 1).
  float length = 0;
  for (int k = 0; k < 4; ++k) {
    out[k] = wa * a[k] + wb * b[k];
    length += out[k] * out[k];
  }
  length = sqrtf(length);
  for (int k = 0; k < 4; ++k) out[k] = length > 0 ? out[k] / length : (k == 3 ? 1.0f : 0.0f);
}

}  // namespace

// Writes all four floats of out whatever the component count, with zeros for the missing ones. It
// needs a sequence whose Init succeeded.
void KeyframeSequence::Sample(float t, float out[4]) const {
  const float duration = static_cast<float>(m_duration);
  // t == t is false only for NaN. NaN, infinities and huge values become time 0 before they reach
  // fmodf or the comparisons.
  if (!(t == t) || t > 1e30f || t < -1e30f) t = 0;
  if (m_loop) {
    // fmodf keeps the sign of t, hence the correction below: with a duration of 1000, -250 becomes
    // 750. A time of exactly 1000 wraps to 0.
    t = fmodf(t, duration);
    if (t < 0) t += duration;
  } else {
    t = t < 0 ? 0 : t > duration ? duration : t;
  }
  // i: the first keyframe after t (binary search over the ascending times).
  int32_t lo = 0, hi = m_count;
  // With times 0, 100 and 200 and t = 100 the search ends at index 2, so the blend runs from key 1
  // to key 2 with f = 0.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (static_cast<float>(m_times[mid]) <= t)
      lo = mid + 1;
    else
      hi = mid;
  }
  const int32_t i = lo;
  const int32_t n = m_components;
  for (int c = n; c < 4; ++c) out[c] = 0;
  // Keyframe i - 1 is at or before t, keyframe i after it.
  if (i == 0 || i == m_count) {
    // Before the first key and from the last key on, the end value is held. A looping sequence
    // therefore does not blend from its last key back to its first.
    const int32_t k = i == 0 ? 0 : m_count - 1;
    for (int c = 0; c < n; ++c) out[c] = m_values[k * n + c];
    return;
  }
  const float t0 = static_cast<float>(m_times[i - 1]), t1 = static_cast<float>(m_times[i]);
  const float f = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
  const float* a = m_values + (i - 1) * n;
  const float* b = m_values + i * n;
  if (m_slerp) {
    Slerp(a, b, f, out);
    return;
  }
  for (int c = 0; c < n; ++c) out[c] = a[c] + f * (b[c] - a[c]);
}

// The controller turns world time into a position in the sequence, and the sequence is sampled
// there. While the controller is inactive this returns false and leaves out unwritten. The track
// must have both a controller and a sequence.
bool SampleTrack(IAnimationTrack* track, int32_t worldTime, float out[4]) {
  auto* t = static_cast<AnimationTrack*>(track);
  if (!t->Controller()->IsActive(worldTime)) return false;
  t->Sequence()->Sample(t->Controller()->getPosition(worldTime), out);
  return true;
}

int32_t TrackProperty(IAnimationTrack* track) { return track->getTargetProperty(); }

// Turns (x, y, z, w) into an angle in degrees followed by a unit axis, the order NodeLocalMatrix
// reads. A quaternion holds the half angle, hence the factor 2: (0, 0, 0.7071, 0.7071) gives 90
// degrees about z.
void QuaternionToAxisAngle(const float q[4], float out[4]) {
  const float w = q[3] > 1 ? 1 : q[3] < -1 ? -1 : q[3];
  const float s = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  // Without a vector part there is no axis to divide out, so the result is no rotation about z,
  // which still has a unit axis.
  if (!(s > 1e-7f)) {
    out[0] = 0;
    out[1] = 0;
    out[2] = 0;
    out[3] = 1;
    return;
  }
  out[0] = 2.0f * atan2f(s, w) * 180.0f / kPi;
  out[1] = q[0] / s;
  out[2] = q[1] / s;
  out[3] = q[2] / s;
}

namespace {

// A colour track's value (0..1 per channel) as 0xRRGGBB.
uint32_t ColorOf(const float* v) {
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    // Clamps to 0..1, and NaN fails the first test and becomes 0. Adding 0.5 below rounds to
    // nearest, so (1, 0.5, 0) gives 0xFF8000.
    const float x = v[c] > 0 ? (v[c] < 1 ? v[c] : 1.0f) : 0.0f;
    rgb = rgb << 8 | static_cast<uint32_t>(x * 255.0f + 0.5f);
  }
  return rgb;
}

}  // namespace

// Handles the colour itself and passes other properties to the base class. For a colour v needs
// three floats.
void Mesh::ApplyAnimation(int32_t property, const float* v) {
  if (property == kPropertyColor)
    setColor(ColorOf(v));
  else
    NodeImpl<IMesh>::ApplyAnimation(property, v);
}

void Sprite3D::ApplyAnimation(int32_t property, const float* v) {
  if (property == kPropertyColor)
    setColor(ColorOf(v));
  else
    NodeImpl<ISprite3D>::ApplyAnimation(property, v);
}

// A colour track carries no alpha, so the top byte of the background is kept and only the low 24
// bits are replaced.
void World::ApplyAnimation(int32_t property, const float* v) {
  if (property == kPropertyColor)
    m_background = (m_background & 0xFF000000u) | ColorOf(v);
  else
    GroupImpl<IWorld>::ApplyAnimation(property, v);
}

// ---- Camera ----

int32_t Camera::getProjectionParams(int32_t count, float* params, int32_t* type) {
  // Filled in before the argument check, so a count of 0 with null params asks for the type alone.
  // A count above 4 is accepted, but only four values are written.
  if (type != nullptr) *type = m_projection;
  if (count < 0 || (count > 0 && params == nullptr)) return kErrArgument;
  for (int32_t i = 0; i < count && i < 4; ++i) params[i] = m_params[i];
  return kOk;
}

// fovy is the full vertical angle in degrees. The values are stored unchecked; ProjectionMatrix
// replaces the zeros it would divide by.
void Camera::setPerspective(float fovy, float aspect, float nearZ, float farZ) {
  m_projection = kProjectionPerspective;
  m_params[0] = fovy;
  m_params[1] = aspect;
  m_params[2] = nearZ;
  m_params[3] = farZ;
}

void Camera::setParallel(float height, float aspect, float nearZ, float farZ) {
  // Stores the four values, with the view height in the slot of the angle. It also sets the
  // perspective type, so the parallel type has to be assigned after it.
  setPerspective(height, aspect, nearZ, farZ);
  m_projection = kProjectionParallel;
}

// ProjectionMatrix returns this matrix unchanged, so it has to be in the same column-major order
// as the ones computed there.
void Camera::setGeneric(const float matrix[16]) {
  m_projection = kProjectionGeneric;
  for (int i = 0; i < 16; ++i) m_generic[i] = matrix[i];
}

void Camera::getProjectionTransform(ITransform* out) {
  if (out == nullptr) return;
  float column[16], row[16];
  ProjectionMatrix(column);
  // ProjectionMatrix writes column by column while ITransform takes rows first, as MatMul does, so
  // the matrix is transposed on the way.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) row[r * 4 + c] = column[c * 4 + r];
  out->set(row);
}

void Camera::ProjectionMatrix(float m[16]) const {
  for (int i = 0; i < 16; ++i) m[i] = 0;
  if (m_projection == kProjectionGeneric) {
    for (int i = 0; i < 16; ++i) m[i] = m_generic[i];
    return;
  }
  // A zero aspect, a zero height or equal near and far planes would divide by zero, so each is
  // replaced with a value that keeps the matrix finite.
  const float aspect = m_params[1] != 0 ? m_params[1] : 1.0f;
  const float nearZ = m_params[2];
  const float farZ = m_params[3];
  const float depth = nearZ != farZ ? nearZ - farZ : -1.0f;
  if (m_projection == kProjectionPerspective) {
    // Dividing by 360 rather than 180 gives half the angle in radians. A fovy of 90 yields tan(45
    // degrees) = 1 and so f = 1.
    const float t = tanf(m_params[0] * kPi / 360.0f);
    const float f = t != 0 ? 1.0f / t : 1.0f;
    m[0] = f / aspect;
    m[5] = f;
    // Maps the near plane to -1 and the far plane to 1, looking down negative z. With near 1 and
    // far 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 and z = -3 gives 3 / 3.
    m[10] = (farZ + nearZ) / depth;
    m[11] = -1.0f;
    m[14] = 2.0f * farZ * nearZ / depth;
  } else {
    const float height = m_params[0] != 0 ? m_params[0] : 1.0f;
    // height is the full height of the view, so with a height of 10 the point y = 5 lands on the
    // upper edge at 1. The width is height * aspect.
    m[0] = 2.0f / (height * aspect);
    m[5] = 2.0f / height;
    m[10] = 2.0f / depth;
    m[14] = (farZ + nearZ) / depth;
    m[15] = 1.0f;
  }
}

// ---- Image2D ----

Image2D::Image2D() { memset(&m_record, 0, sizeof m_record); }

Image2D::~Image2D() {
  // A name of an earlier context went with it; deleting it now would delete
  // whatever the current context gave that name to.
  if (m_texture != 0 && m_textureGeneration == swvGLContextGeneration())
    glDeleteTextures(1, &m_texture);
  Free(m_record.pixels);
}

// Keeps its own copy of the pixels. byteCount must equal width * height * bytes per pixel,
// multiplied in 64 bits so it cannot overflow. The new block is filled before the old one is
// freed, so a failure leaves the image as it was.
int32_t Image2D::initFromPixels(int32_t format, int32_t width, int32_t height, int32_t byteCount,
                                const uint8_t* pixels) {
  const int32_t bpp = BytesPerPixel(format);
  if (bpp == 0 || width <= 0 || height <= 0 || pixels == nullptr || width > 2048 || height > 2048 ||
      static_cast<int64_t>(width) * height * bpp != byteCount)
    return kErrArgument;
  uint8_t* copy = static_cast<uint8_t*>(Allocate(static_cast<uint32_t>(byteCount)));
  if (copy == nullptr) return kErrMemory;
  memcpy(copy, pixels, static_cast<size_t>(byteCount));
  Free(m_record.pixels);
  m_record.width = width;
  m_record.height = height;
  m_record.format = format;
  m_record.pixels = copy;
  MarkChanged();
  return kOk;
}

// Expands one index byte per pixel into full RGB or RGBA pixels. The palette length sets the
// number of entries: 48 bytes of RGB are 16 colours, and an index of 16 returns kErrFormat. The
// old pixels are replaced only after the last index has passed.
int32_t Image2D::initFromIndices(int32_t format, int32_t width, int32_t height, int32_t byteCount,
                                 const uint8_t* indices, int32_t paletteBytes,
                                 const uint8_t* palette) {
  const int32_t bpp = BytesPerPixel(format);
  if ((format != kFormatRGB && format != kFormatRGBA) || width <= 0 || height <= 0 ||
      width > 2048 || height > 2048 || indices == nullptr || palette == nullptr ||
      static_cast<int64_t>(width) * height != byteCount || paletteBytes <= 0 ||
      paletteBytes % bpp != 0)
    return kErrArgument;
  const int32_t entries = paletteBytes / bpp;
  // At most 2048 * 2048 * 4 bytes, so 32 bits are enough.
  const uint32_t size = static_cast<uint32_t>(byteCount) * static_cast<uint32_t>(bpp);
  uint8_t* pixels = static_cast<uint8_t*>(Allocate(size));
  if (pixels == nullptr) return kErrMemory;
  for (int32_t i = 0; i < byteCount; ++i) {
    if (indices[i] >= entries) {
      Free(pixels);
      return kErrFormat;
    }
    memcpy(pixels + i * bpp, palette + indices[i] * bpp, static_cast<size_t>(bpp));
  }
  Free(m_record.pixels);
  m_record.width = width;
  m_record.height = height;
  m_record.format = format;
  m_record.pixels = pixels;
  MarkChanged();
  return kOk;
}

// ---- Texture2D and appearances ----

bool IsBlendingMode(int32_t mode) { return mode >= kBlendAlpha && mode <= kBlendReplace; }

// A power of two has a single bit set, and n - 1 has just the bits below it: 8 & 7 is 0, while 6 &
// 5 is 4. Zero would pass the bit test, hence n > 0.
bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

int32_t Texture2D::setImage(IImage2D* image) {
  if (image == nullptr) return kErrArgument;
  const int32_t w = image->getWidth(), h = image->getHeight();
  constexpr int32_t kSide = static_cast<int32_t>(scene::kMaxTextureSide);
  // Both sides are tested before anything changes, so a refused image leaves the current one in
  // place.
  if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h) || w > kSide || h > kSide) return kErrArgument;
  // Adding the new reference before dropping the old one matters when the same image is set again:
  // the other order could destroy it in between. The setters of Sprite3D and World keep this order
  // too.
  image->AddRef();
  if (m_image != nullptr) m_image->Release();
  m_image = image;
  return kOk;
}

// ---- Mesh ----

Mesh::Mesh() : m_appearance(New<Appearance>()) {}

Mesh::~Mesh() {
  // Buffer names are valid only in the context generation that made them. In a later one the same
  // numbers may belong to other buffers, so they are left alone.
  if (m_bufferGeneration == swvGLContextGeneration()) {
    if (m_buffer != 0) glDeleteBuffersSUPERSCAPE(1, &m_buffer);
    if (m_indexBuffer != 0) glDeleteBuffersSUPERSCAPE(1, &m_indexBuffer);
  }
  Free(m_vertexBytes);
  Free(m_drawColors);
  FreeArrays();
  if (m_appearance != nullptr) m_appearance->Release();
}

// Clears the pointers as well, since both Init and the destructor call this and a block must not
// be freed twice. The cached transformed positions go too, because they derive from m_positions
// and would be stale for new vertices.
void Mesh::FreeArrays() {
  Free(m_positions);
  Free(m_colors);
  Free(m_texCoords);
  Free(m_indices);
  Free(m_carried);
  m_carried = nullptr;
  m_positions = nullptr;
  m_colors = nullptr;
  m_texCoords = nullptr;
  m_indices = nullptr;
  m_vertexCount = m_triangleCount = 0;
}

// Copies the arrays into the mesh. Colours are 0xAARRGGBB words and texCoords may be null. Bad
// arguments are refused before the old arrays are touched, and so is a mesh that already has a
// vertex buffer. If memory runs out the mesh ends up empty.
bool Mesh::Init(int32_t vertexCount, const int16_t* positions, const uint32_t* colors,
                const float* texCoords, int32_t triangleCount, const uint16_t* indices) {
  if (vertexCount < 1 || vertexCount > 0xFFFF || triangleCount < 1 || triangleCount > 0xFFFF ||
      positions == nullptr || colors == nullptr || indices == nullptr || m_buffer != 0)
    return false;
  // Checking each index once here lets picking read the positions without bounds checks.
  for (int32_t i = 0; i < triangleCount * 3; ++i)
    if (indices[i] >= vertexCount) return false;
  // Frees the old arrays before the new ones are copied, so the arguments must not point into this
  // mesh's own arrays.
  FreeArrays();
  const uint32_t n = static_cast<uint32_t>(vertexCount);
  const uint32_t k = static_cast<uint32_t>(triangleCount) * 3;
  m_positions = static_cast<int16_t*>(Allocate(n * 3 * sizeof(int16_t)));
  m_colors = static_cast<uint8_t*>(Allocate(n * 4));
  m_texCoords =
      texCoords != nullptr ? static_cast<float*>(Allocate(n * 2 * sizeof(float))) : nullptr;
  m_indices = static_cast<uint16_t*>(Allocate(k * sizeof(uint16_t)));
  if (m_positions == nullptr || m_colors == nullptr || m_indices == nullptr ||
      (texCoords != nullptr && m_texCoords == nullptr)) {
    FreeArrays();
    return false;
  }
  memcpy(m_positions, positions, n * 3 * sizeof(int16_t));
  for (uint32_t i = 0; i < n; ++i) {
    // Reorders the word into bytes R, G, B, A: 0x80FF4000 is stored as FF, 40, 00, 80.
    // getVertexColor does the reverse.
    m_colors[i * 4 + 0] = static_cast<uint8_t>(colors[i] >> 16);
    m_colors[i * 4 + 1] = static_cast<uint8_t>(colors[i] >> 8);
    m_colors[i * 4 + 2] = static_cast<uint8_t>(colors[i]);
    m_colors[i * 4 + 3] = static_cast<uint8_t>(colors[i] >> 24);
  }
  if (texCoords != nullptr) memcpy(m_texCoords, texCoords, n * 2 * sizeof(float));
  memcpy(m_indices, indices, k * sizeof(uint16_t));
  m_vertexCount = vertexCount;
  m_triangleCount = triangleCount;
  return true;
}

// Returns the vertices transformed by m, remembering only the last matrix. The comparison is by
// bytes, so 0 and -0 differ, which costs a recalculation but no accuracy. The mesh owns the array,
// and a call with another matrix overwrites it. Null means there was no memory.
const float* Mesh::PositionsUnder(const float m[16]) {
  if (m_carried != nullptr && memcmp(m, m_carriedBy, sizeof m_carriedBy) == 0) return m_carried;
  if (m_carried == nullptr) {
    m_carried =
        static_cast<float*>(Allocate(static_cast<uint32_t>(m_vertexCount) * 3 * sizeof(float)));
    if (m_carried == nullptr) return nullptr;
  }
  for (int32_t i = 0; i < m_vertexCount; ++i) {
    const int16_t* v16 = m_positions + i * 3;
    float v[4] = {static_cast<float>(v16[0]), static_cast<float>(v16[1]),
                  static_cast<float>(v16[2]), 1};
    MatTransform(m, v);
    for (int k = 0; k < 3; ++k) m_carried[i * 3 + k] = v[k];
  }
  memcpy(m_carriedBy, m, sizeof m_carriedBy);
  return m_carried;
}

IObject3D* Mesh::duplicate() {
  Mesh* copy = New<Mesh>();
  if (copy == nullptr) return nullptr;
  bool ok = copy->m_appearance != nullptr && m_appearance != nullptr && CopyNodeInto(*copy);
  // A mesh without vertices is copied without calling Init, which refuses a count of 0.
  if (ok && m_vertexCount > 0) {
    // Back to the colour words Init takes.
    uint32_t* colors =
        static_cast<uint32_t*>(Allocate(static_cast<uint32_t>(m_vertexCount) * sizeof(uint32_t)));
    ok = colors != nullptr;
    for (int32_t i = 0; ok && i < m_vertexCount; ++i) colors[i] = getVertexColor(i);
    ok = ok &&
         copy->Init(m_vertexCount, m_positions, colors, m_texCoords, m_triangleCount, m_indices);
    Free(colors);
  }
  if (!ok) {
    copy->Release();
    return nullptr;
  }
  copy->m_tint = m_tint;
  m_appearance->CopyInto(*copy->m_appearance);
  return static_cast<IMesh*>(copy);
}

// The inverse of the packing in Init. An index out of range gives 0, which is also a valid colour.
uint32_t Mesh::getVertexColor(int32_t vertex) {
  if (vertex < 0 || vertex >= m_vertexCount) return 0;
  const uint8_t* c = m_colors + vertex * 4;
  return static_cast<uint32_t>(c[3]) << 24 | static_cast<uint32_t>(c[0]) << 16 |
         static_cast<uint32_t>(c[1]) << 8 | c[2];
}

// ---- Sprite3D ----

Sprite3D::Sprite3D(bool scaled) : m_scaled(scaled), m_appearance(New<Appearance>(kBlendAlpha)) {}

Sprite3D::~Sprite3D() {
  if (m_image != nullptr) m_image->Release();
  if (m_appearance != nullptr) m_appearance->Release();
}

// Resets the crop to the whole new image, so a caller that wants another crop sets it afterwards.
// Null removes the image and empties the crop.
void Sprite3D::setImage(IImage2D* image) {
  if (image != nullptr) image->AddRef();
  if (m_image != nullptr) m_image->Release();
  m_image = image;
  setCrop(0, 0, image != nullptr ? image->getWidth() : 0,
          image != nullptr ? image->getHeight() : 0);
}

// ---- World ----

World::~World() {
  if (m_camera != nullptr) m_camera->Release();
  if (m_backgroundImage != nullptr) m_backgroundImage->Release();
}

void World::setBackgroundImage(IImage2D* image) {
  if (image != nullptr) image->AddRef();
  if (m_backgroundImage != nullptr) m_backgroundImage->Release();
  m_backgroundImage = image;
}

// The reference added here belongs to the caller, who must release it. Without a camera the result
// is null.
ICamera* World::getActiveCamera() {
  if (m_camera != nullptr) m_camera->AddRef();
  return m_camera;
}

void World::setActiveCamera(ICamera* camera) {
  if (camera != nullptr) camera->AddRef();
  if (m_camera != nullptr) m_camera->Release();
  m_camera = camera;
}

// As with getActiveCamera, the caller receives a reference to release.
IImage2D* World::getImage(int32_t index) {
  IImage2D* image = m_images.At(index);
  if (image != nullptr) image->AddRef();
  return image;
}

// Moves the children of other into this world and adds its images and textures to the lists here.
// Taking child 0 each time works because every removal shortens the list, until none are left.
int32_t World::Adopt(World& other) {
  while (other.getChildCount() > 0) {
    INode* child = other.getChild(0);
    // The reference from getChild keeps the child alive while it belongs to neither world.
    other.removeChild(child);
    const int32_t result = addChild(child);
    child->Release();
    if (result != kOk) return result;
  }
  for (int32_t i = 0; i < other.m_images.Size(); ++i)
    if (!m_images.Add(other.m_images.At(i))) return kErrMemory;
  for (int32_t i = 0; i < other.m_textures.Size(); ++i)
    if (!m_textures.Add(other.m_textures.At(i))) return kErrMemory;
  return kOk;
}

// ---- Loader ----

Loader::~Loader() { DropRoot(); }

// Clears the pointer after the release, so calling it again, as the destructor does, releases
// nothing twice.
void Loader::DropRoot() {
  if (m_root != nullptr) m_root->Release();
  m_root = nullptr;
}

// The previous root goes first, even when the arguments turn out to be bad, so after a failed load
// getRoot finds nothing. flags must be 0.
int32_t Loader::loadBuffer(int32_t length, const uint8_t* bytes, int32_t flags) {
  DropRoot();
  if (bytes == nullptr || length <= 0 || flags != 0) return kErrArgument;
  int32_t result = kOk;
  m_root = ParseScene(m_system, bytes, static_cast<uint32_t>(length), 0, &result);
  return m_root != nullptr ? kOk : result;
}

int32_t Loader::loadNamed(const char* name, int32_t flags) {
  DropRoot();
  if (name == nullptr || flags != 0) return kErrArgument;
  int32_t result = kOk;
  uint32_t length = 0;
  uint8_t* bytes = ReadNamedFile(name, &length, &result);
  if (bytes == nullptr) return result;
  m_root = ParseScene(m_system, bytes, length, 0, &result);
  // The file's bytes belong to this method and go as soon as parsing ends, so the scene must not
  // keep pointers into them.
  Free(bytes);
  return m_root != nullptr ? kOk : result;
}

int32_t Loader::getRootCount(int32_t* count) {
  if (count == nullptr) return kErrArgument;
  *count = m_root != nullptr ? 1 : 0;
  return kOk;
}

// A load yields at most one root, so 0 is the only valid index. The caller gets a reference of its
// own, and the scene outlives the loader if that is kept.
int32_t Loader::getRoot(int32_t index, IObject3D** out) {
  if (out == nullptr) return kErrArgument;
  *out = nullptr;
  if (index != 0 || m_root == nullptr) return kErrNotFound;
  m_root->AddRef();
  *out = static_cast<IWorld*>(m_root);
  return kOk;
}

// ---- System ----

namespace {

// The object swvNew hands out, from which a host creates the others by type tag. It starts with
// one reference, held by whoever made it.
class System final : public ISwerve {
 public:
  int32_t AddRef() override { return ++m_refs; }
  int32_t Release() override {
    // Kept in a local because m_refs no longer exists once the object has been freed.
    const int32_t left = --m_refs;
    if (left == 0) {
      // The memory goes back through Free rather than delete, so the destructor has to be called
      // by hand first.
      this->~System();
      Free(this);
    }
    return left;
  }
  int32_t QueryInterface(int32_t, void** out) override {
    if (out != nullptr) *out = nullptr;
    return kErrType;
  }
  int32_t getVersion() override { return 0x00010000; }
  int32_t createObject(int32_t type, void** out) override {
    if (out == nullptr) return kErrArgument;
    *out = nullptr;
    // Each pointer is cast to its interface before it becomes void*. The caller reads it back as
    // that interface, and in a class with several bases that address can differ from the object's
    // own.
    switch (type) {
      case kTypeGraphics3D:
        *out = static_cast<IGraphics3D*>(New<Graphics3D>());
        break;
      case kTypeGroup:
        *out = static_cast<IGroup*>(New<Group>());
        break;
      case kTypeImage2D:
        *out = static_cast<IImage2D*>(New<Image2D>());
        break;
      case kTypeLoader:
        *out = static_cast<ILoader*>(New<Loader>(this));
        break;
      case kTypeCamera:
        *out = static_cast<ICamera*>(New<Camera>());
        break;
      case kTypeMesh:
        *out = static_cast<IMesh*>(New<Mesh>());
        break;
      case kTypeSprite3D:
        *out = static_cast<ISprite3D*>(New<Sprite3D>());
        break;
      case kTypeRayIntersection:
        *out = static_cast<IRayIntersection*>(New<RayIntersection>());
        break;
      case kTypeTexture2D:
        *out = static_cast<ITexture2D*>(New<Texture2D>());
        break;
      case kTypeTransform:
        *out = static_cast<ITransform*>(New<Transform>());
        break;
      case kTypeWorld:
        *out = static_cast<IWorld*>(New<World>());
        break;
      default:
        return kErrType;
    }
    // A null pointer here means New could not make the object; an unknown type has already
    // returned kErrType.
    return *out != nullptr ? kOk : kErrMemory;
  }
  int32_t initialize(ISwerve* self, swvAllocateFn allocate, swvFreeFn release) override {
    // The caller passes the object again as self, and both hooks are required, since half a pair
    // would mix two heaps.
    if (self != this || allocate == nullptr || release == nullptr) return kErrArgument;
    // Only the first successful call counts. A later one changes nothing and returns kErrState.
    if (m_initialized) return kErrState;
    // Objects made so far came from the host's hooks; the pair stays once set.
    SetAllocator(allocate, release);
    m_initialized = true;
    return kOk;
  }
  // Made from the address, so it holds only while the object lives. The mask keeps it from being
  // negative: address 0x12345670 gives 0x01234567. Higher address bits are cut off, so two objects
  // may share a value.
  int32_t getHashCode(IObject3D* object) override {
    return static_cast<int32_t>((reinterpret_cast<uintptr_t>(object) >> 4) & 0x7FFFFFFF);
  }

 private:
  ~System() override {}

  int32_t m_refs = 1;
  bool m_initialized = false;
};

}  // namespace

}  // namespace m3g::kit

// The entry point with C linkage. On success the caller owns the single reference and ends with
// Release; without memory *out is null.
extern "C" int swvNew(m3g::ISwerve** out) {
  if (out == nullptr) return m3g::kErrArgument;
  *out = m3g::kit::New<m3g::kit::System>();
  return *out != nullptr ? m3g::kOk : m3g::kErrMemory;
}
