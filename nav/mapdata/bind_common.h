// Shared by the binding searches: the road heads of a cached or single-read mesh, mesh-local
// coordinates of a point, the box test and the road names.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "map_bind.h"
#include "mesh_cache.h"
#include "map_errors.h"
#include "mesh_index.h"
#include "pub_error.h"

namespace kqnav::map {
// A query's point must lie on the globe; false with the error word kErrMapOffGlobe when not.
inline bool QueryOnGlobe(int32_t lon, int32_t lat) {
  if (kqnav::OnGlobe(lon, lat)) return true;
  kqnav::SetError(kqnav::kErrMapOffGlobe);
  return false;
}
}  // namespace kqnav::map

namespace kqnav::bind {

// Level-0 mesh-local units: x = (lon - west) / 4, y = (north - lat) / 3, truncating.
constexpr int32_t kUnitX = 4, kUnitY = 3;
constexpr int kLangEnglish = 1;
constexpr int kLinkJunction = 2;  // link inside a junction
// GBK name of a road without one (未命名道路).
constexpr char kUnnamedRoad[] = "\xce\xb4\xc3\xfc\xc3\xfb\xb5\xc0\xc2\xb7";

struct Road {
  int kind;      // byte 0 bits 0-4
  int dir;       // byte 0 bits 5-7
  int attrLen;   // byte 2: name bytes
  int linkType;  // byte 3 bits 0-4
  int roadAttr;  // byte 3 bits 5-7
  uint16_t roadId;
  uint32_t count;  // 1..20,000
  bool wide;
  uint32_t headWord;  // bytes 12-15
  const unsigned char* points;
  const unsigned char* name;
};

// The object of table entry `ref` in `block`; false when its head, points or name leave the block.
bool ReadObject(const unsigned char* block, uint32_t size, const MeshObjRef& ref, Road* out);
inline bool ReadRoad(const MapLaySlot& s, uint32_t index, Road* out) {
  return s.pRoadTable != nullptr && index < s.nRoadCount &&
         ReadObject(s.pRoadData, s.ulRoadSize, s.pRoadTable[index], out);
}
inline bool ReadLine(const MapLaySlot& s, uint32_t index, Road* out) {
  return s.pLineTable != nullptr && index < s.nLineCount &&
         ReadObject(s.pDetailData, s.ulDetailSize, s.pLineTable[index], out);
}
// World points of the object (r.count of them) into `out`.
void DecodeRoad(const MapLaySlot& s, const Road& r, MAPPOINT* out);

struct Local {
  int64_t x, y;
};
inline Local ToLocal(const MapLaySlot& s, int32_t lon, int32_t lat) {
  return Local{(int64_t{lon} - s.stIndex.lWestLon) / kUnitX,
               (int64_t{s.stIndex.lNorthLat} - lat) / kUnitY};
}
// The point lies strictly inside the box widened by mx, my.
inline bool InBox(const MeshObjRef& r, Local p, int64_t mx, int64_t my) {
  return p.x > r.nLeft - mx && p.x < r.nRight + mx && p.y > r.nTop - my && p.y < r.nBottom + my;
}
inline bool InBox(const kqnav::mesh::LocalBox& b, Local p, int64_t mx, int64_t my) {
  return p.x > b.minX - mx && p.x < b.maxX + mx && p.y > b.minY - my && p.y < b.maxY + my;
}

// The square (m^2) of a lower bound of the distance from a point to anything in a box of mesh `s`:
// the box's world edges, less one unit of each axis (a foot point on a segment is truncated toward
// smaller coordinates), by the engine's fast planar distance.
inline double NearMetres2(const MapLaySlot& s, const kqnav::mesh::LocalBox& b, int32_t lon,
                          int32_t lat) {
  const int64_t w = int64_t{s.stIndex.lWestLon} + kUnitX * b.minX;
  const int64_t e = int64_t{s.stIndex.lWestLon} + kUnitX * b.maxX;
  const int64_t n = int64_t{s.stIndex.lNorthLat} - kUnitY * b.minY;
  const int64_t so = int64_t{s.stIndex.lNorthLat} - kUnitY * b.maxY;
  int64_t dx = lon < w ? w - lon : lon > e ? lon - e : 0;
  int64_t dy = lat < so ? so - lat : lat > n ? lat - n : 0;
  dx = dx > 1 ? dx - 1 : 0;
  dy = dy > 1 ? dy - 1 : 0;
  const double x = static_cast<double>(dx) * kMetresPerLonUnit;
  const double y = static_cast<double>(dy) * kMetresPerLatUnit;
  return x * x + y * y;
}
// The same for the segment from a to b (world points).
inline double NearMetres2(const MAPPOINT& a, const MAPPOINT& b, int32_t lon, int32_t lat) {
  const int64_t w = a.x < b.x ? a.x : b.x, e = a.x < b.x ? b.x : a.x;
  const int64_t so = a.y < b.y ? a.y : b.y, n = a.y < b.y ? b.y : a.y;
  int64_t dx = lon < w ? w - lon : lon > e ? lon - e : 0;
  int64_t dy = lat < so ? so - lat : lat > n ? lat - n : 0;
  dx = dx > 1 ? dx - 1 : 0;
  dy = dy > 1 ? dy - 1 : 0;
  const double x = static_cast<double>(dx) * kMetresPerLonUnit;
  const double y = static_cast<double>(dy) * kMetresPerLatUnit;
  return x * x + y * y;
}
// True when every whole-metre distance the searches compute from the point to a shape point or a
// foot point in the box (NearMetres2 gives `metres2`) is above `metres`: the engine's distance
// truncates twice, so it can fall short of the true one by up to two metres.
inline bool Beyond(double metres2, double metres) {
  const double m = metres + 2.5;
  return metres >= 0 && metres2 >= m * m;
}

// "No Defined Road" in English, else the unknown-road text.
const char* UnknownRoadName();
// "No Defined Road" in English, else the unnamed-road text.
const char* UnnamedRoadName();
// The road's decoded name into `out` (cap bytes, terminated) with at most `maxChars` characters;
// false (and `out` empty) when its name length is 0 or above 39 or nothing was decoded.
bool DecodeName(const Road& r, int maxChars, char* out, int cap);
// Copies a terminated text into a field of `cap` bytes, cut and terminated.
void CopyText(char* out, int cap, const char* text);

// The candidate search of the normal binding inside one mesh; updates g_stRouArm.
void BindDetail(const MapLaySlot* mesh, int32_t lon, int32_t lat, int32_t radius, int16_t heading,
                int32_t flag);

// Level-0 meshes at the point (a rectangle of no size), by the memory mode; the references.
int LoadMeshesAt(MeshRef* refs, int32_t west, int32_t north, int32_t east, int32_t south);

}  // namespace kqnav::bind
