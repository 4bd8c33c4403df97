// In-memory meshes for the layer tests: objects are encoded with the map
// fixture writer, placed into cache slots of g_stMapLay with their bounding
// boxes, and handed to the passes by a loader that returns their references.
#pragma once

#include <cstring>
#include <vector>

#include "map_files.h"
#include "map_fixture.h"
#include "draw_objects.h"
#include "layer_builder.h"
#include "map_layers.h"
#include "mesh_cache.h"
#include "pub_error.h"
#include "sys_param.h"
#include "view_fixture.h"

namespace drawtest {

using kqnav::fixture::Bytes;
using kqnav::fixture::LocalPoint;
using kqnav::fixture::MeshArea;
using kqnav::fixture::MeshLine;
using kqnav::fixture::MeshPoint;

// Mesh origin of the tests and the view centre at mesh point (1000, 1000) of level 0.
constexpr int32_t kWest = 116000000;
constexpr int32_t kNorth = 40000000;
constexpr int32_t kCentreLon = kWest + 4 * 1000;
constexpr int32_t kCentreLat = kNorth - 3 * 1000;

struct TestMesh {
  int slot = 5;
  int level = 0;
  int32_t meshNo = 1;
  int32_t west = kWest;
  int32_t north = kNorth;
  bool quartered = false;        // held in quarters: stQuarter ranges used
  MeshQuarter quarters[4] = {};  // filled by the test when quartered
  std::vector<MeshLine> roads;
  std::vector<MeshLine> lines;
  std::vector<MeshArea> areas;
  std::vector<MeshPoint> points;
};

inline MeshObjRef BoxOf(const std::vector<LocalPoint>& pts, uint32_t offset) {
  MeshObjRef r{pts[0].first, pts[0].second, pts[0].first, pts[0].second, offset};
  for (const auto& p : pts) {
    if (p.first < r.nLeft) r.nLeft = p.first;
    if (p.first > r.nRight) r.nRight = p.first;
    if (p.second < r.nTop) r.nTop = p.second;
    if (p.second > r.nBottom) r.nBottom = p.second;
  }
  return r;
}

// Owns the bytes and tables of the installed meshes; empties the slots and
// restores the real loader when it goes.
class MeshSlots {
 public:
  MeshSlots() {
    ClearSlots();
    self_ = this;
    static const kqnav::draw::MeshLoader loader{&Parse, &Parse};
    kqnav::draw::SetMeshLoader(&loader);
    g_kqNEGlobal = KQNEGLOBAL{};
    g_ul32ErrorCode = 0;
    g_lLay12Part = 4;  // the value the getters set
  }
  ~MeshSlots() {
    kqnav::draw::SetMeshLoader(nullptr);
    ClearSlots();
    self_ = nullptr;
  }
  MeshSlots(const MeshSlots&) = delete;
  MeshSlots& operator=(const MeshSlots&) = delete;

  void Add(const TestMesh& m) {
    Held& h = held_.emplace_back();
    h.road.assign(2, 0);
    h.road[0] = static_cast<unsigned char>(m.roads.size());
    h.road[1] = static_cast<unsigned char>(m.roads.size() >> 8);
    for (const auto& r : m.roads) {
      h.roadTab.push_back(BoxOf(r.pts, static_cast<uint32_t>(h.road.size())));
      Bytes b = kqnav::fixture::EncodeLine(r);
      h.road.insert(h.road.end(), b.begin(), b.end());
    }
    for (const auto& l : m.lines) {
      h.lineTab.push_back(BoxOf(l.pts, static_cast<uint32_t>(h.detail.size())));
      Bytes b = kqnav::fixture::EncodeLine(l);
      h.detail.insert(h.detail.end(), b.begin(), b.end());
    }
    for (const auto& a : m.areas) {
      h.areaTab.push_back(BoxOf(a.pts, static_cast<uint32_t>(h.detail.size())));
      Bytes b = kqnav::fixture::EncodeArea(a);
      h.detail.insert(h.detail.end(), b.begin(), b.end());
    }
    for (const auto& p : m.points) {
      h.pointTab.push_back(MeshPointRef{0, static_cast<uint32_t>(h.detail.size())});
      Bytes b = kqnav::fixture::EncodePoint(p);
      h.detail.insert(h.detail.end(), b.begin(), b.end());
    }
    MapLaySlot& s = g_stMapLay[m.slot];
    s = MapLaySlot{};
    s.cInUse = 1;
    s.cLevel = static_cast<uint8_t>(m.level);
    s.lMeshNo = m.meshNo;
    s.ulPartSet = m.quartered ? 0xF : kqnav::mesh::kPartSetWhole;
    std::memcpy(s.stQuarter, m.quarters, sizeof(s.stQuarter));
    s.stIndex.lWestLon = m.west;
    s.stIndex.lNorthLat = m.north;
    s.nRoadCount = static_cast<uint16_t>(m.roads.size());
    s.nLineCount = static_cast<uint16_t>(m.lines.size());
    s.nAreaCount = static_cast<uint16_t>(m.areas.size());
    s.nPointCount = static_cast<uint16_t>(m.points.size());
    s.pRoadData = h.road.data();
    s.ulRoadSize = static_cast<uint32_t>(h.road.size());
    s.pDetailData = h.detail.empty() ? nullptr : h.detail.data();
    s.ulDetailSize = static_cast<uint32_t>(h.detail.size());
    s.pRoadTable = h.roadTab.empty() ? nullptr : h.roadTab.data();
    s.pLineTable = h.lineTab.empty() ? nullptr : h.lineTab.data();
    s.pAreaTable = h.areaTab.empty() ? nullptr : h.areaTab.data();
    s.pPointTable = h.pointTab.empty() ? nullptr : h.pointTab.data();
    refs_.push_back(MeshRef{static_cast<int16_t>(m.slot), 0, 0xFFFF, m.meshNo});
  }
  // A mesh the loader could not provide (reference without a slot).
  void AddMissing(int32_t meshNo) { refs_.push_back(MeshRef{-1, 0, 0xFFFF, meshNo}); }

  // Levels the passes asked the loader for, in call order.
  const std::vector<int>& parsedLevels() const { return levels_; }
  // Raw access for tests of bad data.
  MapLaySlot& slot(int i) { return g_stMapLay[i]; }
  Bytes& detailBytes(size_t mesh) { return held_[mesh].detail; }

 private:
  struct Held {
    Bytes road, detail;
    std::vector<MeshObjRef> roadTab, lineTab, areaTab;
    std::vector<MeshPointRef> pointTab;
  };
  static int Parse(int16_t level, int16_t, MeshRef* refs, int32_t, int32_t, int32_t, int32_t) {
    self_->levels_.push_back(level);
    int n = 0;
    for (const MeshRef& r : self_->refs_) {
      if (r.nSlot >= 0 && g_stMapLay[r.nSlot].cLevel != level) continue;
      refs[n++] = r;
    }
    return n;
  }
  static void ClearSlots() {
    for (auto& s : g_stMapLay) s = MapLaySlot{};
  }
  static inline MeshSlots* self_ = nullptr;
  std::vector<Held> held_;  // moving a Held keeps its buffers, so slot pointers stay valid
  std::vector<MeshRef> refs_;
  std::vector<int> levels_;
};

// A view of world rectangle centre +- (halfLon, halfLat), one world unit per
// pixel: screen x = lon - centre, y = centre - lat.
// `units` world units per pixel coarsen the projection (outlines collapse).
inline MAPOBJ View(int16_t level, int32_t halfLon = 400, int32_t halfLat = 300, int32_t units = 1,
                   int32_t lon = kCentreLon, int32_t lat = kCentreLat) {
  MAPOBJ v = MakeUnitView({lon - halfLon, lat + halfLat, lon + halfLon, lat - halfLat}, lon, lat, 0,
                          level);
  v.lUnitX = v.lUnitY = units;
  v.rcScreen = RECT{0, 0, 800, 480};
  return v;
}

// World point of a mesh point at level 0 with the test origin, as a screen point of View().
inline MAPPOINT ScreenOf(int16_t x, int16_t y) {
  return MAPPOINT{kWest + 4 * x - kCentreLon, kCentreLat - (kNorth - 3 * y)};
}

inline MeshLine Road(uint16_t id, uint8_t kind, std::vector<LocalPoint> pts, uint8_t dir = 0) {
  MeshLine l;
  l.roadId = id;
  l.kind = kind;
  l.dir = dir;
  l.pts = std::move(pts);
  return l;
}

inline MeshArea Area(uint8_t kind, std::vector<LocalPoint> pts, uint32_t code = 0) {
  MeshArea a;
  a.kind = kind;
  a.code = code;
  a.pts = std::move(pts);
  return a;
}

inline MeshPoint Poi(uint8_t cls, uint16_t x, uint16_t y, std::vector<uint16_t> name = {},
                     uint8_t level = 0, uint32_t image = 0) {
  MeshPoint p;
  p.cls = cls;
  p.x = x;
  p.y = y;
  p.name = std::move(name);
  p.level = level;
  p.emphasis = image;
  return p;
}

// Closed square ring of mesh points.
inline std::vector<LocalPoint> Square(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

inline void FreeAreaLayerForTest(AREALAYER* l) {
  kqnav::FreeRecordArray(l->pObj, l->lCount);
  *l = AREALAYER{};
}
inline void FreeLineLayerForTest(LINELAYER* l) {
  kqnav::FreeRecordArray(l->pObj, l->lCount);
  *l = LINELAYER{};
}

}  // namespace drawtest
