// Display records of the 3D blocks for the main view: buildings and flat areas (scene and
// screen), block lines (scene and screen), the point marks, the visibility rule of buildings and
// the getters with their shared gate.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "block3d_format.h"
#include "draw_objects.h"
#include "geometry.h"
#include "layer_builder.h"
#include "le_codec.h"
#include "line_clip.h"
#include "map_block3d.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_view_move.h"
#include "mesh_objects.h"
#include "poi_objects.h"
#include "pub_3d.h"
#include "pub_buffers.h"
#include "pub_error.h"
#include "scale_tables.h"
#include "sys_param.h"

using namespace kqnav::block3d;

// Records and points share the single allocation in pBlock, so Mapall_FreeBlockLine releases both
// with one free.
BLOCKLINELAYER g_stBlockLineLayer;
// Map3dblock_GetPoint3D rewrites stObj in place, so a pointer handed out earlier shows the marks
// of the latest call.
POINT3DLAYER g_stPoint3DLayer;

namespace {

constexpr int32_t kFirstBuilding = 25, kLastBuilding = 37;
// In world units of a millionth of a degree: 100 is 0.0001 degree, about 11 metres.
constexpr int32_t kNearFlatNorth = 100;  // buildings this close north of the centre go flat
constexpr double kFarCutShare = 0.22;    // far share of the outer rectangle cut off
constexpr int32_t kFarCutAngleMax = 20;  // view angles 1..20 apply the far cut
constexpr int kViewMode3D = 2;
constexpr int32_t kMinLevel = 8, kMinLevelStepless = 35;
constexpr int32_t kAreaLevel = 10, kAreaLevelStepless = 47;  // buildings shown in 2D from here
constexpr int kAttrCopy = 24;
constexpr int32_t kDenseKindA = 68, kDenseKindB = 69;
constexpr int32_t kShowTestedMaxKind = 66;  // lines of kinds 0..66 pass the far-half test
constexpr int32_t kDenseStep = 40;          // metres between inserted points
constexpr int32_t kDenseEndSnap = 4;        // metres: an inserted point this near the end ends it
// Point buffers of one record: a record with more points is skipped (the clipping transforms
// write at most KQ_PT_BUF_SIZE points and add points while clipping).
constexpr int32_t kRecordPoints = KQ_PT_BUF_SIZE / 2;
// Map3dblock_WorldLine adds the kMaxClipParts + 8 points back for its scene buffer, which makes
// that buffer exactly KQ_PT_BUF_SIZE points.
constexpr int32_t kLinePoints = KQ_PT_BUF_SIZE - kMaxClipParts - 8;

// Marks: class filter bits and the kinds they select.
constexpr int32_t kFilterKinds[7] = {42, 53, 43, 44, 47, 41, 45};
constexpr int16_t kFilterAll = 255;
// A mark stands on its point: it reaches 15 to each side and 30 upwards on the screen, and
// Map3dblock_GetPoint3D adds a margin around that.
constexpr int32_t kMarkHalfWidth = 15, kMarkHeight = 30;

// A view rectangle in the units of the stored points, counted east and south from the mesh's
// north-west corner, so ty is the northern edge and is not above by. The fields are 64-bit because
// the view may lie far from the mesh.
struct LocalBox {
  int64_t lx, rx, ty, by;
};

LocalBox LocalOf(const MAPOBJ& view, int32_t west, int32_t north) {
  const RECT& w = view.rcWorld;
  return LocalBox{(int64_t{w.left} - west) / kUnitX, (int64_t{w.right} - west) / kUnitX,
                  (int64_t{north} - w.top) / kUnitY, (int64_t{north} - w.bottom) / kUnitY};
}

// Edges that just touch count as meeting. Since y grows southwards, nMaxY is the southern edge of
// the record and is compared with the northern edge of the view.
bool Meets(const BlockObjEntry& e, const LocalBox& b) {
  return e.nMinX <= b.rx && e.nMaxX >= b.lx && e.nMaxY >= b.ty && e.nMinY <= b.by;
}

// Lists the area (or line) records of the blocks of the view whose boxes meet it.
int32_t SelectCandidates(const MAPOBJ& view, bool areas, int16_t mark) {
  BlockRef refs[kBlockSlots];
  const RECT& w = view.rcWorld;
  // This call may evict cached blocks and g_stObjNo is shared, so a builder has to finish with its
  // candidates before anything selects again.
  const int n = Map3dload_MapBlockParse(refs, w.left, w.top, w.right, w.bottom);
  int32_t count = 0;
  for (int r = 0; r < n && count < kObjListMax; ++r) {
    // A block that could not be loaded is still listed, with slot -1.
    if (refs[r].nSlot < 0) continue;
    const BlockLaySlot& s = g_stBlckLay[refs[r].nSlot];
    const int32_t num = areas ? s.lAreaNum : s.lLineNum;
    const BlockObjEntry* tab = areas ? s.pAreaTab : s.pLineTab;
    // An empty block loads successfully but has no tables.
    if (num <= 0 || tab == nullptr) continue;
    const LocalBox b = LocalOf(view, s.stIdx.lWest, s.stIdx.lNorth);
    // Record indices travel as 16 bits in the list.
    const int32_t last = std::min<int32_t>(num, UINT16_MAX + 1);
    for (int32_t i = 0; i < last && count < kObjListMax; ++i) {
      if (Meets(tab[i], b))
        g_stObjNo[count++] =
            OBJNO{refs[r].nSlot, static_cast<int16_t>(static_cast<uint16_t>(i)), mark, 0};
    }
  }
  return count;
}

// Borrowed pointers into the block cache, owned by the slot and good only while that slot keeps
// its block. head is the first byte of the stored record: the kind is at 0 and the attribute
// length at 1.
struct Candidate {
  const BlockLaySlot* slot;
  const BlockObjEntry* entry;
  const uint8_t* head;
};

Candidate CandidateAt(int32_t k, bool areas) {
  const OBJNO& e = g_stObjNo[k];
  const BlockLaySlot& s = g_stBlckLay[e.nSlot];
  // The cast back to unsigned recovers indices above 32767: record 40000 is listed as -25536 and
  // read here as 40000 again.
  const BlockObjEntry& t = (areas ? s.pAreaTab : s.pLineTab)[static_cast<uint16_t>(e.nIndex)];
  return Candidate{&s, &t, s.pData + t.ulPos};
}

// Stored points of a record (after a head of `headSize`) as world points.
void ToWorld(const Candidate& c, int headSize, MAPPOINT* out) {
  // The caller checks nPtNum against the size of its buffer beforehand; nothing is checked here.
  const uint8_t* p = c.head + headSize;
  for (uint32_t i = 0; i < c.entry->nPtNum; ++i, p += kPointSize)
    out[i] = MAPPOINT{c.slot->stIdx.lWest + kUnitX * kqnav::DecodeI16(p),
                      c.slot->stIdx.lNorth - kUnitY * kqnav::DecodeI16(p + 2)};
}

// A growing malloc'd array that reports failure instead of throwing.
template <typename T>
struct Grow {
  // There is no destructor, so each way out of a builder must call Release or hand data on to a
  // layer. Growth moves the elements with realloc, so T has to be a type that may be copied
  // bytewise.
  T* data = nullptr;
  size_t size = 0, cap = 0;
  bool Reserve(size_t want) {
    if (want <= cap) return true;
    // At least doubles the capacity so that repeated appends stay cheap: a first request for 1
    // element gives 16, and a request for 17 then gives 48.
    size_t n = std::max(want, cap * 2 + 16);
    void* p = std::realloc(data, n * sizeof(T));
    // A failed realloc leaves the old array alive and data still points to it, so Release can free
    // it.
    if (p == nullptr) return false;
    data = static_cast<T*>(p);
    cap = n;
    return true;
  }
  // The new elements are uninitialised. The returned pointer holds only until the next Append on
  // the same array, which may move it.
  T* Append(size_t n) {
    if (!Reserve(size + n)) return nullptr;
    T* at = data + size;
    size += n;
    return at;
  }
  void Release() {
    std::free(data);
    data = nullptr;
    size = cap = 0;
  }
};

// Rounds up to a multiple of 4, so 5 becomes 8 and 8 stays 8; what is placed behind then starts on
// a 4-byte boundary.
size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

int32_t LevelGate() { return g_kqNEGlobal.lSteplessZoom == 1 ? kMinLevelStepless : kMinLevel; }

// Frees the records of a screen layer of separately allocated point arrays.
template <typename Layer>
void DropScreenLayer(Layer* layer) {
  kqnav::FreeRecordArray(layer->pObj, layer->lCount);
  layer->pObj = nullptr;
  layer->lCount = 0;
}

}  // namespace

// The gate looks at g_MainMap, not at a view passed in. Getters test it before emptying their
// layer, so a refused call leaves earlier records in place.
bool Map3dblock_GetterGate(void) {
  return g_MainMap.nScaleLevel >= LevelGate() && g_p3dIdx != nullptr &&
         g_MainMap.cViewMode == kViewMode3D && g_kqNEGlobal.l3DBuilding == 1;
}

// The answer is in *flag: 0 hidden, 1 shown with its height, 2 shown flat. The corners are world
// coordinates with top north of bottom. rect receives the box that encloses the record after the
// view's rotation.
int Map3dblock_MapShowContrl(int32_t left, int32_t top, int32_t right, int32_t bottom, RECT* rect,
                             GROUNDPOINT* extent, int32_t kind, const MAPOBJ& view, int32_t* flag) {
  if (flag == nullptr || rect == nullptr || extent == nullptr) return 0;
  *flag = 0;
  if (view.cViewMode != kViewMode3D) return 0;
  const RECT& w = view.rcWorld;
  // This test uses the unrotated box against the world rectangle of the view, so most of the work
  // below is spared for distant records.
  if (left > w.right || right < w.left || top < w.bottom || bottom > w.top) return 0;
  int64_t W = left, N = top, E = right, S = bottom;
  const CLIPINFO& c = view.stClip;
  // A rotated view turns the four corners about the clip centre and takes the box around them. The
  // factors are scaled by 64 and the shift by 6 removes that: with a factor of 64 and a zero sine
  // factor, an offset of 100 stays 100.
  if (std::fabs(c.dAngle) >= 0.000001) {
    const int64_t cx = c.lCenterLon, cy = c.lCenterLat;
    const int64_t fa = c.lCos64, fb = c.lSin64, fc = c.lCosX64, fd = c.lSinX64;
    const int64_t xs[4] = {left, left, right, right}, ys[4] = {top, bottom, bottom, top};
    // The starting values are the opposite ends of 0 to 180 degrees east and 0 to 90 degrees
    // north, so corners within that range replace them.
    W = 180000000;
    S = 90000000;
    E = N = 0;
    for (int i = 0; i < 4; ++i) {
      const int64_t x = (((xs[i] - cx) * fc - fb * (ys[i] - cy)) >> 6) + cx;
      const int64_t y = (((ys[i] - cy) * fa + fd * (xs[i] - cx)) >> 6) + cy;
      W = std::min(W, x);
      E = std::max(E, x);
      N = std::max(N, y);
      S = std::min(S, y);
    }
  }
  *rect = RECT{static_cast<int32_t>(W), static_cast<int32_t>(N), static_cast<int32_t>(E),
               static_cast<int32_t>(S)};
  if (kind >= kFirstBuilding && kind <= kLastBuilding) {
    const RECT& r1 = c.stTrap.rcOuter;
    const RECT& r2 = c.stTrap.rcInner;
    // Keeps a level outside the table from indexing past g_lViewAngle.
    const int level = std::clamp<int>(view.cViewAngleLevel, 0, kViewAngleLevels - 1);
    const int32_t angle = g_lViewAngle[level];
    // Buildings may stick out of the inner rectangle by a share of the gap to the outer one: half
    // for angles below 1, else a sixth. With inner left 1000 and outer left 400, xLo is 700 or
    // 900.
    const int64_t k = angle < 1 ? 2 : 6;
    const int64_t xLo = r2.left - (int64_t{r2.left} - r1.left) / k;
    const int64_t xHi = r2.right + (int64_t{r1.right} - r2.right) / k;
    if (W > xHi || E < xLo || N < r2.bottom || S > r2.top) return 0;
    // Latitude beyond which buildings are dropped: for an outer rectangle from 0 to 1000 the cut
    // is at 780. Only a building lying wholly north of it goes, because its southern edge S is
    // compared.
    const int64_t cut =
        r1.top - static_cast<int64_t>(kFarCutShare * (double(r1.top) - double(r1.bottom)));
    if (S >= cut && angle >= 1 && angle <= kFarCutAngleMax) return 0;
    // The northern edge decides, so a building that extends more than the limit north of the
    // centre keeps its height. Map3dblock_BuildingArea stores 0 floors for flag 2.
    if (N <= int64_t{view.lCenterLat} + kNearFlatNorth) {
      *flag = 2;
      return 1;
    }
  }
  const MAPOBJ& m = g_MainMap;
  // A unit of 0 is replaced by 1 so that the divisions below cannot fail.
  const int64_t ux = m.lUnitX != 0 ? m.lUnitX : 1, uy = m.lUnitY != 0 ? m.lUnitY : 1;
  const int64_t cx = m.lCenterLon, cy = m.lCenterLat;
  // Scene coordinates relative to the centre of the main map, with x growing westwards: for a
  // centre of 1000 and a unit of 10, an eastern edge at 1200 gives -20 and a western edge at 800
  // gives 20. The first entry is the north-east corner, the second the south-west one.
  extent[0] = {static_cast<int32_t>((cx - E) / ux), 0, static_cast<int32_t>((N - cy) / uy)};
  extent[1] = {static_cast<int32_t>((cx - W) / ux), 0, static_cast<int32_t>((S - cy) / uy)};
  *flag = 1;
  return 1;
}

// ---- Buildings and areas ----

int Map3dblock_BuildingArea(BLOCKAREALAYER* layer, MAPOBJ view, int32_t plain) {
  // Returns of 0 leave the layer untouched, and success overwrites pBlock without freeing it, so
  // the caller must empty the layer first.
  if (layer == nullptr || Map3dblock_MashJudge(view) == 0) return 0;
  const int32_t n = SelectCandidates(view, true, 0);
  if (n == 0) return 0;
  // Records and their points and triangles grow as built (the clipping transform can return
  // more points than were stored), then move into one block.
  Grow<BlockAreaObj> recs;
  Grow<uint8_t> bytes;
  Grow<size_t> offs;  // per record: offset of its points, then of its triangles
  auto* scene = static_cast<GROUNDPOINT*>(std::malloc(sizeof(GROUNDPOINT) * KQ_PT_BUF_SIZE));
  auto* world = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * kRecordPoints));
  auto fail = [&]() {
    std::free(scene);
    std::free(world);
    recs.Release();
    bytes.Release();
    offs.Release();
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  };
  if (scene == nullptr || world == nullptr) return fail();
  GROUNDPOINT box[2] = {};
  for (int32_t k = 0; k < n; ++k) {
    const Candidate c = CandidateAt(k, true);
    const uint32_t count = c.entry->nPtNum;
    if (count < 3 || count > static_cast<uint32_t>(kRecordPoints)) continue;
    const int32_t kind = c.head[0];
    const int32_t west = c.slot->stIdx.lWest, north = c.slot->stIdx.lNorth;
    // Stored y counts southwards, so the smallest y gives the northern edge.
    const int32_t wx = west + kUnitX * c.entry->nMinX, ny = north - kUnitY * c.entry->nMinY;
    const int32_t ex = west + kUnitX * c.entry->nMaxX, sy = north - kUnitY * c.entry->nMaxY;
    RECT rect{};
    int32_t flag = 0;
    // The return value is not needed, since *flag is 0 whenever the record is to be skipped.
    Map3dblock_MapShowContrl(wx, ny, ex, sy, &rect, box, kind, view, &flag);
    if (flag == 0) continue;
    ToWorld(c, kAreaHeadSize, world);
    int32_t out = 0;
    // Only the first transform takes the rotated rectangle; a nonzero plain selects the one that
    // works from the points and the view alone.
    if (plain == 0)
      PUB_AreaTransfEx(world, static_cast<int32_t>(count), rect.left, rect.top, rect.right,
                       rect.bottom, scene, &out, &view);
    else
      PUB_AreaTransf(world, static_cast<int32_t>(count), scene, &out, &view);
    if (out < 3) continue;
    out = std::min<int32_t>(out, KQ_PT_BUF_SIZE);
    const uint16_t triWord = kqnav::DecodeU16(c.head + 6);
    const uint32_t tris = c.entry->nTriNum;
    // The triangle size depends on the version stored in the slot when the block was loaded, not
    // on the current g_BlockVer.
    const int triBytes = TriangleBytes(c.slot->lVersion, triWord);
    BlockAreaObj* r = recs.Append(1);
    size_t* o = offs.Append(2);
    const size_t ptBytes = Align4(sizeof(GROUNDPOINT) * static_cast<size_t>(out));
    const size_t at = bytes.size;
    // Points come first, then the triangles at four 16-bit words each. The fourth word of a
    // triangle is not filled below and stays 0 from the memset.
    uint8_t* dst = bytes.Append(ptBytes + sizeof(uint16_t[4]) * tris);
    // The three results point into different arrays, so no append spoils another's pointer and one
    // test can cover them all.
    if (r == nullptr || o == nullptr || dst == nullptr) return fail();
    std::memset(dst, 0, ptBytes + sizeof(uint16_t[4]) * tris);
    *r = BlockAreaObj{};
    r->cType = static_cast<uint8_t>(kind);
    r->lFloors = flag == 2 ? 0 : kqnav::DecodeI16(c.head + 4);
    r->lPtNum = out;
    std::memcpy(dst, scene, sizeof(GROUNDPOINT) * static_cast<size_t>(out));
    r->lTriNum = tris;
    // The triangles follow the stored points, so the step uses count; out is the number after
    // clipping and may differ.
    const uint8_t* tp = c.head + kAreaHeadSize + size_t{kPointSize} * count;
    auto* tri = reinterpret_cast<uint16_t*>(dst + ptBytes);
    // The loop leaves tp just behind the last triangle, where the attribute bytes begin; the copy
    // into szAttr relies on that, also when there are no triangles.
    for (uint32_t t = 0; t < tris; ++t, tp += triBytes) {
      // Triangles of 6 bytes hold 16-bit point numbers, the others one byte per number; both are
      // widened to 16 bits.
      for (int v = 0; v < 3; ++v)
        tri[4 * t + v] = triBytes == 6 ? kqnav::DecodeU16(tp + 2 * v) : tp[v];
    }
    r->stBox[0] = box[0];
    r->stBox[1] = box[1];
    const uint8_t attrLen = c.head[1];
    if (attrLen != 0) {
      // Counts 16-bit words of the whole stored attribute, while szAttr takes at most 24 bytes: a
      // length of 40 gives 20 words but only the first 24 bytes.
      r->lAttrWords = attrLen / 2u;
      std::memcpy(r->szAttr, tp, std::min<size_t>(attrLen, kAttrCopy));
    }
    // Offsets are kept instead of pointers because bytes may move with each later append.
    o[0] = at;
    o[1] = at + ptBytes;
  }
  std::free(scene);
  std::free(world);
  // fail() can still run below and frees both buffers, so they must be null by now to avoid a
  // second free.
  scene = nullptr;
  world = nullptr;
  if (recs.size == 0) {
    recs.Release();
    bytes.Release();
    offs.Release();
    return 0;
  }
  const size_t recBytes = Align4(sizeof(BlockAreaObj) * recs.size);
  auto* block = static_cast<uint8_t*>(std::calloc(recBytes + bytes.size + 1, 1));
  if (block == nullptr) return fail();
  std::memcpy(block, recs.data, sizeof(BlockAreaObj) * recs.size);
  if (bytes.size != 0) std::memcpy(block + recBytes, bytes.data, bytes.size);
  auto* out = reinterpret_cast<BlockAreaObj*>(block);
  // Pointers can be set only here, when records and data have reached their final address.
  for (size_t i = 0; i < recs.size; ++i) {
    out[i].pPoints = reinterpret_cast<GROUNDPOINT*>(block + recBytes + offs.data[2 * i]);
    out[i].pTri = out[i].lTriNum == 0
                      ? nullptr
                      : reinterpret_cast<uint16_t(*)[4]>(block + recBytes + offs.data[2 * i + 1]);
  }
  // A set pBlock tells Mapall_FreeBlockArea that the records do not own their points separately.
  layer->pBlock = block;
  layer->pObj = out;
  layer->lCount = static_cast<int32_t>(recs.size);
  recs.Release();
  bytes.Release();
  offs.Release();
  return 1;
}

int Map3dblock_Area(AREALAYER* layer, MAPOBJ view) {
  if (layer == nullptr) return 0;
  const int32_t threshold = g_kqNEGlobal.lSteplessZoom == 1 ? kAreaLevelStepless : kAreaLevel;
  if (Map3dblock_MashJudge(view) == 0) return 0;
  const int32_t n = SelectCandidates(view, true, 0);
  if (n == 0) return 0;
  auto* recs =
      static_cast<AREAOBJECT*>(std::calloc(static_cast<size_t>(n) + 20, sizeof(AREAOBJECT)));
  if (recs == nullptr) {
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  // Both point buffers are scratch space reused for each candidate, so every result is copied into
  // its own array.
  MAPPOINT* world = kqnav::PassPoints(0);
  MAPPOINT* screen = kqnav::PassPoints(1);
  int32_t built = 0;
  // Below level 10, or 47 with stepless zoom, buildings are left out of the flat areas while
  // l3DStyle is 0.
  const bool hideBuildings = view.nScaleLevel < threshold && g_kqNEGlobal.l3DStyle == 0;
  // Each pass takes the kinds of one range, so the records come out in the order of
  // m_stAreaTypeOrder and not in block order; pass 2, for example, uses entries 4 and 5.
  for (int pass = 0; pass < 5; ++pass) {
    const int32_t lo = m_stAreaTypeOrder[2 * pass], hi = m_stAreaTypeOrder[2 * pass + 1];
    for (int32_t k = 0; k < n; ++k) {
      const Candidate c = CandidateAt(k, true);
      const int32_t kind = c.head[0];
      if (hideBuildings && kind >= kFirstBuilding && kind <= kLastBuilding) continue;
      if (kind < lo || kind > hi) continue;
      const uint32_t count = c.entry->nPtNum;
      if (count < 3 || count > static_cast<uint32_t>(kRecordPoints)) continue;
      ToWorld(c, kAreaHeadSize, world);
      int32_t out = 0;
      PUB_AreaClip(world, static_cast<int32_t>(count), screen, &out, &view);
      if (out < 3) continue;
      auto* pts = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(out)));
      if (pts == nullptr) {
        // Only the first `built` records have point arrays, so exactly that many are released with
        // the array.
        kqnav::FreeRecordArray(recs, built);
        kqnav::SetError(kqnav::kErrMapNoMemory);
        return 0;
      }
      std::memcpy(pts, screen, sizeof(MAPPOINT) * static_cast<size_t>(out));
      // Each candidate is output at most once (its kind lies in one range): n + 20 records suffice.
      recs[built++] = AREAOBJECT{static_cast<int8_t>(kind), out, pts};
    }
  }
  if (built == 0) {
    std::free(recs);
    return 0;
  }
  layer->pObj = recs;
  layer->lCount = built;
  return 1;
}

// ---- Lines ----

int Map3dblock_InsertPoint(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* outCount,
                           int32_t cap) {
  // Cleared before the other checks, so a refused call reports no points.
  if (outCount != nullptr) *outCount = 0;
  if (pts == nullptr || out == nullptr || outCount == nullptr || count <= 0 || cap < 2) return 0;
  int64_t total = 0;
  for (int32_t i = 1; i < count; ++i)
    total += PUB_CalcDistanceEx(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
  int64_t step = kDenseStep;
  // A line of 41 to 79 metres would get one point at 40 and a shorter remainder; halving the
  // length evens this out, so 70 metres gives a step of 35.
  if (total > kDenseStep && total / kDenseStep == 1) step = total / 2;
  int32_t n = 0;
  out[n++] = pts[0];
  const MAPPOINT end = pts[count - 1];
  // run is the distance since the last inserted point, rest the distance from the current start to
  // the next one. For segments of 30 and 60 metres with step 40, the first leaves run 30 and rest
  // 10. The second raises run to 90, puts points at 10 and 50 metres along it, and leaves run 10
  // and rest 30.
  int64_t run = 0, rest = step;
  for (int32_t i = 1; i < count; ++i) {
    MAPPOINT a = pts[i - 1];
    const MAPPOINT b = pts[i];
    run += PUB_CalcDistanceEx(a.x, a.y, b.x, b.y);
    while (run >= step) {
      MAPPOINT p{};
      PUB_LinePoint(a.x, a.y, b.x, b.y, &p.x, &p.y, static_cast<int32_t>(rest));
      // The output is bounded by its capacity: the last place is kept for the end point.
      if (PUB_CalcDistanceEx(p.x, p.y, end.x, end.y) <= kDenseEndSnap || n >= cap - 1) {
        out[n++] = end;
        *outCount = n;
        return 1;
      }
      out[n++] = p;
      // The next distance is measured from the new point, which is why rest goes back to a full
      // step.
      a = p;
      run -= step;
      rest = step;
    }
    // The next segment starts at b, still owing the rest of the step.
    rest = step - run;
  }
  // There is room for this point because others are inserted only while n is below cap - 1. A
  // single input point comes out twice.
  out[n++] = end;
  *outCount = n;
  return 1;
}

namespace {

// World points of a line candidate, densified for kinds 68 and 69; false when the line is too
// long for the buffers.
bool LineWorld(const Candidate& c, MAPPOINT* world, MAPPOINT* dense, const MAPPOINT** pts,
               int32_t* count) {
  const uint32_t n = c.entry->nPtNum;
  if (n < 2 || n > static_cast<uint32_t>(kLinePoints)) return false;
  ToWorld(c, kLineHeadSize, world);
  const int32_t kind = c.head[0];
  *pts = world;
  *count = static_cast<int32_t>(n);
  // *pts refers to one of the caller's two buffers, which the next line overwrites, so it has to
  // be used before the next call.
  if (kind == kDenseKindA || kind == kDenseKindB) {
    Map3dblock_InsertPoint(world, static_cast<int32_t>(n), dense, count, kLinePoints);
    *pts = dense;
  }
  return true;
}

}  // namespace

int Map3dblock_WorldLine(BLOCKLINELAYER* layer, MAPOBJ view) {
  if (layer == nullptr || Map3dblock_MashJudge(view) == 0) return 0;
  const int32_t n = SelectCandidates(view, false, 1);
  if (n == 0) {
    layer->lCount = 0;
    return 0;
  }
  Grow<BlockWorldLine> recs;
  Grow<uint8_t> bytes;
  Grow<size_t> offs;
  const size_t pointCap = kLinePoints + kMaxClipParts + 8;
  auto* scene = static_cast<GROUNDPOINT*>(std::malloc(sizeof(GROUNDPOINT) * pointCap));
  auto* world = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * kLinePoints));
  auto* dense = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * kLinePoints));
  // The pointers are cleared after the free, so running release twice does no harm.
  auto release = [&]() {
    std::free(scene);
    std::free(world);
    std::free(dense);
    scene = nullptr;
    world = dense = nullptr;
    recs.Release();
    bytes.Release();
    offs.Release();
  };
  auto fail = [&]() {
    release();
    layer->lCount = 0;
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  };
  if (scene == nullptr || world == nullptr || dense == nullptr) return fail();
  for (int32_t k = 0; k < n; ++k) {
    const Candidate c = CandidateAt(k, false);
    const int32_t kind = c.head[0];
    // Kinds above 66, among them the densified 68 and 69, skip this test and go straight to the
    // transform.
    if (kind <= kShowTestedMaxKind) {
      const int16_t box[4] = {c.entry->nMinX, c.entry->nMaxY, c.entry->nMaxX, c.entry->nMinY};
      int32_t shown = 0;
      if (Mapall_MapShowContrl(box, c.slot->stIdx.lWest, c.slot->stIdx.lNorth, &view, &shown) == 2)
        continue;
    }
    const MAPPOINT* pts = nullptr;
    int32_t count = 0;
    if (!LineWorld(c, world, dense, &pts, &count)) continue;
    int32_t parts[kMaxClipParts] = {};
    // The clamp keeps the loop inside parts, whatever count the transform returns.
    const int32_t nParts =
        std::clamp(PUB_LineTransf(pts, count, scene, parts, &view), 0, kMaxClipParts);
    // The pieces lie one behind another in scene and parts holds their lengths: with 5, 1 and 4
    // they start at 0, 5 and 6. The piece of one point is no line and is dropped, but from must
    // still move past it.
    size_t from = 0;
    for (int32_t p = 0; p < nParts; ++p) {
      const size_t len = static_cast<size_t>(std::max(parts[p], 0));
      if (from + len > pointCap) break;
      if (len >= 2) {
        BlockWorldLine* r = recs.Append(1);
        size_t* o = offs.Append(1);
        const size_t at = bytes.size;
        const size_t sz = Align4(sizeof(GROUNDPOINT) * len);
        uint8_t* dst = bytes.Append(sz);
        if (r == nullptr || o == nullptr || dst == nullptr) return fail();
        std::memcpy(dst, scene + from, sizeof(GROUNDPOINT) * len);
        *r = BlockWorldLine{static_cast<int8_t>(kind), static_cast<int32_t>(len), nullptr};
        *o = at;
      }
      from += len;
    }
  }
  if (recs.size == 0) {
    release();
    layer->lCount = 0;
    return 0;
  }
  const size_t recBytes = Align4(sizeof(BlockWorldLine) * recs.size);
  auto* block = static_cast<uint8_t*>(std::calloc(recBytes + bytes.size + 1, 1));
  if (block == nullptr) return fail();
  std::memcpy(block, recs.data, sizeof(BlockWorldLine) * recs.size);
  std::memcpy(block + recBytes, bytes.data, bytes.size);
  auto* out = reinterpret_cast<BlockWorldLine*>(block);
  for (size_t i = 0; i < recs.size; ++i)
    out[i].pPoints = reinterpret_cast<GROUNDPOINT*>(block + recBytes + offs.data[i]);
  layer->pBlock = block;
  layer->pObj = out;
  layer->lCount = static_cast<int32_t>(recs.size);
  // The offsets are needed until the pointers are set, so the working arrays are released last.
  release();
  return 1;
}

int Map3dblock_Line(LINELAYER* layer, MAPOBJ view) {
  if (layer == nullptr || Map3dblock_MashJudge(view) == 0) return 0;
  const int32_t n = SelectCandidates(view, false, 1);
  if (n == 0) {
    layer->lCount = 0;
    return 0;
  }
  Grow<LINEOBJECT> recs;
  MAPPOINT* world = kqnav::PassPoints(0);
  MAPPOINT* screen = kqnav::PassPoints(1);
  // From here on failures and empty results report no lines. An old pObj is not freed, so the
  // caller drops the layer first.
  layer->lCount = 0;
  auto fail = [&]() {
    kqnav::FreeRecordArray(recs.data, static_cast<int32_t>(recs.size));
    recs.data = nullptr;
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  };
  // Two pieces per candidate are reserved up front; a line cut into more pieces still fits because
  // Append grows the array.
  if (!recs.Reserve(static_cast<size_t>(n) * 2)) return fail();
  for (int32_t k = 0; k < n; ++k) {
    const Candidate c = CandidateAt(k, false);
    const uint32_t count = c.entry->nPtNum;
    if (count < 2 || count > static_cast<uint32_t>(kLinePoints)) continue;
    // Screen lines keep their stored points: kinds 68 and 69 are not densified here, and the
    // far-half test is not applied.
    ToWorld(c, kLineHeadSize, world);
    int32_t parts[kMaxClipParts] = {};
    const int32_t nParts = std::clamp(
        PUB_LineClip(world, static_cast<int32_t>(count), screen, parts, &view), 0, kMaxClipParts);
    size_t from = 0;
    for (int32_t p = 0; p < nParts; ++p) {
      const size_t len = static_cast<size_t>(std::max(parts[p], 0));
      if (from + len > kqnav::kPassPoints) break;
      if (len >= 2) {
        auto* pts = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * len));
        // The points are allocated before the record is appended, so fail() finds no record still
        // waiting for its points. If the append fails, they belong to no record and are freed
        // separately.
        LINEOBJECT* r = pts == nullptr ? nullptr : recs.Append(1);
        if (r == nullptr) {
          std::free(pts);
          return fail();
        }
        std::memcpy(pts, screen + from, sizeof(MAPPOINT) * len);
        *r = LINEOBJECT{static_cast<int8_t>(c.head[0]), 0, static_cast<int32_t>(len), pts};
      }
      from += len;
    }
  }
  if (recs.size == 0) {
    // The array was reserved in advance, so it has to be released even though it holds no record.
    recs.Release();
    return 0;
  }
  // The layer takes over the array and the point arrays, so recs is not released here;
  // DropScreenLayer frees them later.
  layer->pObj = recs.data;
  layer->lCount = static_cast<int32_t>(recs.size);
  return 1;
}

// ---- Point marks ----

int Map3dblock_GetPoint3D(MAPOBJ view) {
  if (Map3dblock_MashJudge(view) == 0) return 0;
  const int detail = g_kqNEGlobal.cMapDetail;
  // Free margin around a mark on each side: 10 or 15 for detail 1 or 2, otherwise 5.
  const int32_t m = detail == 1 ? 10 : detail == 2 ? 15 : 5;
  const int16_t filter = g_kqNEGlobal.nPOIPriority;
  // A filter of 0, a negative one and 255 let all classes through.
  const bool filtered = filter > 0 && filter != kFilterAll;
  struct Placed {
    int64_t l, r, t, b;
  };
  Placed placed[kMaxPoint3D];
  int32_t count = 0;
  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = kqnav::draw::ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);
  for (int i = 0; i < nRefs; ++i) {
    const MapLaySlot* s = kqnav::draw::SlotOf(refs[i]);
    if (s == nullptr || s->nPointCount == 0 || s->pPointTable == nullptr) continue;
    const kqnav::draw::PoiWindow win = kqnav::draw::WindowOf(*s, 0, view.rcWorld);
    kqnav::draw::Range ranges[4];
    int nRanges = 0;
    if (!kqnav::draw::PoiRanges(*s, ranges, &nRanges)) continue;
    // Marks are placed first come, first served, so the order of meshes and ranges decides which
    // of two colliding marks survives.
    for (int r = 0; r < nRanges; ++r) {
      for (uint32_t k = ranges[r].first; k < ranges[r].first + ranges[r].count; ++k) {
        kqnav::draw::PoiHead p{};
        if (!kqnav::draw::ReadPoi(*s, k, &p) || !win.Holds(p)) continue;
        if (filtered) {
          bool wanted = false;
          for (int b = 0; b < 7; ++b)
            if (kFilterKinds[b] == p.cls && (filter & g_ulBit[b]) != 0) wanted = true;
          if (!wanted) continue;
        }
        const MAPPOINT w = kqnav::draw::PoiWorld(*s, 0, p);
        MAPPOINT sp{};
        if (PUB_PointClip(w.x, w.y, &sp, &view, 0) == 0) continue;
        // Both boxes carry the margin, so it counts twice between neighbours. With m = 10 a box
        // runs from x - 25 to x + 25, and two marks at the same height must be more than 50 apart,
        // as touching boxes count as overlapping.
        const Placed box{int64_t{sp.x} - kMarkHalfWidth - m, int64_t{sp.x} + kMarkHalfWidth + m,
                         int64_t{sp.y} - kMarkHeight - m, int64_t{sp.y} + m};
        bool overlaps = false;
        for (int32_t q = 0; q < count && !overlaps; ++q) {
          const Placed& o = placed[q];
          overlaps = box.l <= o.r && box.r >= o.l && box.t <= o.b && box.b >= o.t;
        }
        if (overlaps) continue;
        int32_t x = 0, y = 0, z = 0;
        PUB_Transf(w.x, w.y, &x, &y, &z);
        // The shift drops the low 16 bits of each scene coordinate: 196608 becomes 3.
        g_stPoint3DLayer.stObj[count] =
            Point3DObject{p.cls, {sp.x, sp.y}, GROUNDPOINT{x >> 16, y >> 16, z >> 16}};
        placed[count] = box;
        // Entry and box share the same index, and work ends as soon as the fixed arrays are full.
        if (++count == kMaxPoint3D) {
          g_stPoint3DLayer.lCount = count;
          return 1;
        }
      }
    }
  }
  // Finding no mark is still a success here; the getter then returns 0 through lCount.
  g_stPoint3DLayer.lCount = count;
  return 1;
}

// ---- Getters and the layers' free operations ----

void Mapall_FreeBlockArea(void) {
  BLOCKAREALAYER& l = g_stBlockAreaLayer;
  // In a layer with pBlock the records and points lie inside that block, so nothing in it may be
  // freed singly.
  if (l.pBlock != nullptr) {
    std::free(l.pBlock);
  } else if (l.pObj != nullptr) {
    // Records of the level-0 world-area builder: each owns its point array.
    for (int32_t i = 0; i < l.lCount; ++i) std::free(l.pObj[i].pPoints);
    std::free(l.pObj);
  }
  // Clearing the layer makes a repeated call harmless.
  l = BLOCKAREALAYER{};
}

void Mapall_FreeBlockLine(void) {
  std::free(g_stBlockLineLayer.pBlock);
  g_stBlockLineLayer = BLOCKLINELAYER{};
}

int MAP_GetBlockBuildAreaObj(BlockAreaObj** out, int32_t plain) {
  if (!Map3dblock_GetterGate()) return 0;
  // Records handed out earlier die here, so callers must fetch a new pointer after each call. On a
  // return of 0 *out is not written.
  Mapall_FreeBlockArea();
  if (Map3dblock_BuildingArea(&g_stBlockAreaLayer, g_MainMap, plain) != 1) return 0;
  if (out != nullptr) *out = g_stBlockAreaLayer.pObj;
  return g_stBlockAreaLayer.lCount;
}

int MAP_GetBlockAreaObj(AREAOBJECT** out) {
  if (!Map3dblock_GetterGate()) return 0;
  DropScreenLayer(&g_stBlkScrArea);
  if (Map3dblock_Area(&g_stBlkScrArea, g_MainMap) != 1) return 0;
  if (out != nullptr) *out = g_stBlkScrArea.pObj;
  return g_stBlkScrArea.lCount;
}

int MAP_GetWorldAreaObject(BlockAreaObj** out) {
  // The layer is emptied first: a second call must not leak the first call's records.
  Mapall_FreeBlockArea();
  // This getter skips the shared gate but fills the same layer as MAP_GetBlockBuildAreaObj, so a
  // result of either one ends when the other rebuilds the layer.
  if (Maplay0_WorldArea(&g_stBlockAreaLayer, g_MainMap) != 1) return 0;
  if (out != nullptr) *out = g_stBlockAreaLayer.pObj;
  return g_stBlockAreaLayer.lCount;
}

int MAP_GetBlockWorldLine(BlockWorldLine** out) {
  if (!Map3dblock_GetterGate()) return 0;
  Mapall_FreeBlockLine();
  if (Map3dblock_WorldLine(&g_stBlockLineLayer, g_MainMap) != 1) return 0;
  if (out != nullptr) *out = g_stBlockLineLayer.pObj;
  return g_stBlockLineLayer.lCount;
}

int MAP_GetBlockLineObj(LINEOBJECT** out) {
  if (!Map3dblock_GetterGate()) return 0;
  // The lines of the previous call are freed with their point arrays before the new ones are
  // built.
  DropScreenLayer(&g_stBlkScrLine);
  if (Map3dblock_Line(&g_stBlkScrLine, g_MainMap) != 1) return 0;
  if (out != nullptr) *out = g_stBlkScrLine.pObj;
  return g_stBlkScrLine.lCount;
}

int MAP_GetPoint3DObject(Point3DObject** out) {
  if (!Map3dblock_GetterGate()) return 0;
  if (Map3dblock_GetPoint3D(g_MainMap) != 1) return 0;
  if (out != nullptr) *out = g_stPoint3DLayer.stObj;
  return g_stPoint3DLayer.lCount;
}
