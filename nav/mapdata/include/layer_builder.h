// Building one display layer: records that each own a copy of their points, handed to the layer
// whole or not at all. Shared by the overview and the drawing passes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display_records.h"
#include "mesh_cache.h"
#include "pub_error.h"

namespace kqnav {

// Frees the points of the first `count` records, then the array.
template <typename Rec>
void FreeRecordArray(Rec* recs, int32_t count) {
  if (recs == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    if (recs[i].nCount > 0 && recs[i].pPntArray != nullptr) std::free(recs[i].pPntArray);
  }
  std::free(recs);
}

// Point work buffers of the passes (decoded world points, clipped screen points): two of
// kPassPoints points in static storage, kept for the engine's life, so a pass allocates nothing for
// its scratch. The passes never run inside one another; `which` 0 and 1 are distinct buffers. The
// clipping services use the other two shared buffers (m_stOutpt, g_stPtBuf) internally.
inline constexpr std::size_t kPassPoints = 20000 + 256;
MAPPOINT* PassPoints(int which);

// Rec is AREAOBJECT or LINEOBJECT, Layer the matching layer.
template <typename Rec, typename Layer>
class LayerBuilder {
 public:
  LayerBuilder() = default;
  ~LayerBuilder() { Drop(); }
  LayerBuilder(const LayerBuilder&) = delete;
  LayerBuilder& operator=(const LayerBuilder&) = delete;

  // Zeroed room for `capacity` records; false when it cannot be had.
  bool Reserve(uint32_t capacity) {
    Drop();
    recs_ = static_cast<Rec*>(mesh::MeshAlloc(sizeof(Rec) * capacity));
    if (recs_ == nullptr) return false;
    std::memset(static_cast<void*>(recs_), 0, sizeof(Rec) * capacity);
    capacity_ = capacity;
    return true;
  }
  int32_t Built() const { return built_; }
  bool Full() const { return static_cast<uint32_t>(built_) >= capacity_; }
  Rec* Records() const { return recs_; }

  // Appends `rec` with its own copy of `count` (> 0) points; false when there is no room or the
  // copy cannot be allocated.
  bool Append(Rec rec, const MAPPOINT* pts, int32_t count) {
    if (Full() || count <= 0) return false;
    auto* copy =
        static_cast<MAPPOINT*>(mesh::MeshAlloc(sizeof(MAPPOINT) * static_cast<std::size_t>(count)));
    if (copy == nullptr) return false;
    std::memcpy(copy, pts, sizeof(MAPPOINT) * static_cast<std::size_t>(count));
    rec.nCount = count;
    rec.pPntArray = copy;
    recs_[built_++] = rec;
    return true;
  }

  // Fails the pass: the error word, nothing kept, an empty layer; 0.
  int Fail(Layer* layer, uint32_t error) {
    SetError(error);
    Drop();
    layer->lCount = 0;
    layer->pObj = nullptr;
    return 0;
  }
  // Hands the records to the layer: 1 when there is at least one, else an empty layer and 0. The
  // array keeps its zeroed spare records beyond the count.
  int Finish(Layer* layer) {
    if (built_ == 0) {
      Drop();
      layer->lCount = 0;
      layer->pObj = nullptr;
      return 0;
    }
    layer->lCount = built_;
    layer->pObj = recs_;
    recs_ = nullptr;
    built_ = 0;
    capacity_ = 0;
    return 1;
  }

 private:
  void Drop() {
    FreeRecordArray(recs_, built_);
    recs_ = nullptr;
    built_ = 0;
    capacity_ = 0;
  }

  Rec* recs_ = nullptr;
  int32_t built_ = 0;
  uint32_t capacity_ = 0;
};

// An outline that lost points to a pixel or a segment still comes out closed as three points:
// p0, p0, p0 or p0, p1, p0 (with no point left, whatever pts[0] holds). `pts` has room for three;
// returns the new count.
inline int32_t PadShortOutline(MAPPOINT* pts, int32_t count) {
  if (count >= 3) return count;
  const MAPPOINT p = pts[0], q = count == 2 ? pts[1] : pts[0];
  pts[1] = q;
  pts[2] = p;
  return 3;
}

}  // namespace kqnav
