// Shape nodes and road pictures: single roads read straight from the route-network guide data,
// outside any guide route. Each call opens the guide files itself.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "guide_format.h"
#include "guide_route.h"
#include "nav_modules.h"
#include "pub_path.h"
#include "search/route_search.h"
#include "version_check.h"
#include "kq/user_file.h"

namespace {

using namespace kqroute::guidefmt;

// Reads single roads from the guide files and turns their records into points.
// RoutePro_GetGuideRoadData fetches a raw record through the index file, ReadShape and DecodeShape
// produce its points, and callers go on with the same reader to the connections, lanes and
// junction paths. These parts follow one another without offsets, so each must be read or skipped
// in order. Arrays handed out are heap blocks that belong to the caller.
constexpr int32_t kMaxShapeRoads = 2000000;
// Both marks lie above the eight bits that RoutePro_GetRoadPicInfo first stores in ulPicFlag, so
// they cannot clash with them.
constexpr uint32_t kPicApart = 0x1000000, kPicTouching = 0x2000000;

FILE* OpenUnderMap(const char* dir, const char* name, long* size) {
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%s%s%c%s", g_szMapDataPath, dir, g_chSlash, name))
    return nullptr;
  FILE* f = kq::userfile::OpenReadStream(path);
  if (f == nullptr) return nullptr;
  // Measuring leaves the stream at its end, so callers must seek before they read.
  if (std::fseek(f, 0, SEEK_END) != 0 || (*size = std::ftell(f)) < 0) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

bool ReadWord(FILE* f, long size, uint32_t road, uint32_t* w) {
  // Computed in 64 bits, so a large road number cannot wrap before the check against the file
  // size.
  const long long at = kIdxWordBase + 4LL * road;
  uint8_t b[4];
  if (at + 4 > size || std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 ||
      std::fread(b, 1, 4, f) != 4)
    return false;
  *w = Reader(b, 4).U32();
  return true;
}

// The head, name and point steps of a record; the reader stands on the connection flags.
struct Shape {
  int n = 0;
  int coding = 0;
  MAPPOINT first{};
  const uint8_t* steps = nullptr;
};

bool ReadShape(Reader* rd, Shape* s) {
  rd->Skip(1);
  const uint8_t nameLen = rd->U8();
  rd->Skip(1);
  s->coding = rd->U8();
  s->n = rd->I16();
  rd->Skip(2 + 4 + 4);
  s->first.x = rd->I32();
  s->first.y = rd->I32();
  rd->Skip(nameLen);
  if (!rd->ok || s->n < 1 || s->coding > 1) return false;
  // n points need n - 1 steps, of 4 bytes each in coding 1 and 2 bytes in coding 0. The record
  // must be kept until they are decoded.
  s->steps = rd->Take(static_cast<size_t>(s->n - 1) * (s->coding == 1 ? 4 : 2));
  return rd->ok;
}

// Points of a shape in stored order, or backwards.
void DecodeShape(const Shape& s, MAPPOINT* out, bool reverse) {
  MAPPOINT p = s.first;
  for (int k = 0; k < s.n; ++k) {
    if (k > 0) {
      if (s.coding == 1) {
        const uint8_t* q = s.steps + static_cast<size_t>(k - 1) * 4;
        // Coding 1 holds signed 16-bit steps, low byte first: the bytes FE FF mean -2.
        p.x = Sat32(int64_t{p.x} + static_cast<int16_t>(q[0] | q[1] << 8));
        p.y = Sat32(int64_t{p.y} + static_cast<int16_t>(q[2] | q[3] << 8));
      } else {
        const uint8_t* q = s.steps + static_cast<size_t>(k - 1) * 2;
        // Coding 0 holds signed bytes in units of two, so the byte FF also moves the point by -2.
        p.x = Sat32(int64_t{p.x} + 2 * static_cast<int8_t>(q[0]));
        p.y = Sat32(int64_t{p.y} + 2 * static_cast<int8_t>(q[1]));
      }
    }
    // Steps only add up from the first point, so a reversed shape is decoded forwards and written
    // from the back: of 4 points, the first goes to index 3.
    out[reverse ? s.n - 1 - k : k] = p;
  }
}

// Steps over the connection entries; false when they run past the record.
bool SkipConnections(Reader* rd, int count) {
  for (int c = 0; c < count && rd->ok; ++c) {
    rd->Skip(4);
    const uint8_t g = rd->U8();
    // The flag byte tells which optional fields follow, and they must be stepped over in this
    // order. The sign text is preceded by its length.
    if (g & kGArrow) rd->Skip(2);
    if (g & kGLaneMask) rd->Skip(2);
    if (g & kGSignMask) rd->Skip(rd->U8());
  }
  return rd->ok;
}

bool SkipLanes(Reader* rd) {
  const int lanes = rd->U8();
  for (int l = 0; l < lanes && rd->ok; ++l) {
    rd->Skip(2);  // picture number
    const uint8_t len = rd->U8();
    rd->Skip(1 + static_cast<size_t>(len));
  }
  return rd->ok;
}

bool SamePoint(MAPPOINT a, MAPPOINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// Returns a malloc'ed buffer that the caller has to free, or null with a length of 0.
uint8_t* RoutePro_GetGuideRoadData(uint32_t road, int32_t* length) {
  if (length != nullptr) *length = 0;
  long idxSize = 0, dataSize = 0;
  FILE* idx = OpenUnderMap("idx", "guideidx0.dat", &idxSize);
  if (idx == nullptr) return nullptr;
  uint32_t w = 0, w2 = 0;
  // The word of road + 1 gives the end of the record, so the largest number is refused before it
  // could wrap to 0.
  const bool words = road < 0xFFFFFFFFu && ReadWord(idx, idxSize, road, &w) &&
                     ReadWord(idx, idxSize, road + 1, &w2);
  std::fclose(idx);
  if (!words) return nullptr;
  // The lowest bit is not part of the offset: a word of 2001 means 1000, from which g_lDataoff is
  // then taken.
  const int64_t off = static_cast<int64_t>(w >> 1) - g_lDataoff,
                end = static_cast<int64_t>(w2 >> 1) - g_lDataoff;
  // An empty, backward or oversized range is refused before anything is allocated.
  if (off < 0 || end <= off || end - off > kGuideRecordBufSize) return nullptr;
  FILE* data = OpenUnderMap("china", "guide0.dat", &dataSize);
  if (data == nullptr) return nullptr;
  uint8_t* buf = nullptr;
  const auto n = static_cast<size_t>(end - off);
  if (end <= dataSize && std::fseek(data, static_cast<long>(off), SEEK_SET) == 0) {
    buf = static_cast<uint8_t*>(std::malloc(n));
    if (buf != nullptr && std::fread(buf, 1, n, data) != n) {
      std::free(buf);
      buf = nullptr;
    }
  }
  std::fclose(data);
  if (buf != nullptr && length != nullptr) *length = static_cast<int32_t>(n);
  return buf;
}

int RoutePro_GetShapeNode(ShapeNode* node, uint32_t road, int reverse, uint32_t nextRoad) {
  if (node == nullptr) return 0;
  node->lZero = 0;
  node->lPointNum = 0;
  node->pPoint = nullptr;
  int32_t len = 0;
  uint8_t* data = RoutePro_GetGuideRoadData(road, &len);
  if (data == nullptr) return 0;
  Reader rd(data, static_cast<size_t>(len));
  Shape s;
  if (ReadShape(&rd, &s)) {
    // Room for a junction path is reserved at once, so the block need not grow later.
    node->pPoint = static_cast<MAPPOINT*>(
        std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(s.n + kJunctionRoom)));
  }
  if (node->pPoint == nullptr) {
    std::free(data);
    return 0;
  }
  DecodeShape(s, node->pPoint, reverse != 0);
  node->lPointNum = s.n;
  const uint8_t f = rd.U8();
  // These tests also move the reader: connections and then lanes have to be passed to reach the
  // junction paths. If that fails, the node keeps just the road's own points.
  if (rd.ok && (f & kConnJunction) && nextRoad != 0 && SkipConnections(&rd, f & kConnCountMask) &&
      (!(f & kConnLanes) || SkipLanes(&rd))) {
    const int paths = rd.U8();
    for (int j = 0; j < paths && rd.ok; ++j) {
      const uint32_t w = rd.U32();
      // The top byte is the path's point count, the lower 24 bits the road it leads to. An entry
      // with count 0 has no further bytes, so a match there ends the search without a path.
      const int n = static_cast<int>(w >> 24);
      if (n == 0) {
        if ((w & 0xFFFFFF) == (nextRoad & 0xFFFFFF)) break;
        continue;
      }
      rd.Skip(2);
      // Taken before the road is compared, so that the reader stands on the next entry when this
      // one is passed over.
      const uint8_t* steps = rd.Take(static_cast<size_t>(n - 1) * 2);
      if (!rd.ok) break;
      if ((w & 0xFFFFFF) != (nextRoad & 0xFFFFFF)) continue;
      // The last point repeated, then the path's steps, within the reserved points.
      const int extra = n - 1 < kJunctionRoom - 1 ? n - 1 : kJunctionRoom - 1;
      // One repeated point plus at most kJunctionRoom - 1 steps fits the reserve exactly. A path
      // with n 5 adds up to 5 points.
      MAPPOINT q = node->pPoint[s.n - 1];
      node->pPoint[s.n] = q;
      for (int k = 0; k < extra; ++k) {
        q.x = Sat32(int64_t{q.x} + 2 * static_cast<int8_t>(steps[2 * k]));
        q.y = Sat32(int64_t{q.y} + 2 * static_cast<int8_t>(steps[2 * k + 1]));
        node->pPoint[s.n + 1 + k] = q;
      }
      node->lPointNum = s.n + 1 + extra;
      break;
    }
  }
  std::free(data);
  return node->lPointNum;
}

int RoutePro_GetShapNodeInfo(ShapeNode** nodes, int count, RouteLinkNode* chain) {
  if (nodes == nullptr || chain == nullptr || count < 1) return 0;
  std::vector<uint32_t> roads;
  std::vector<uint8_t> reversed;
  int elements = 0;
  // count limits the chain elements, not the nodes: an element stands for lFurther + 1 consecutive
  // road numbers.
  for (const RouteLinkNode* c = chain; c != nullptr && elements < count; c = c->pNext, ++elements) {
    if (c->lFurther < 0 || c->lFurther > 0x7FFF ||
        static_cast<int64_t>(roads.size()) + c->lFurther + 1 > kMaxShapeRoads)
      return 0;
    const uint32_t first = c->ulCode >> 4;
    const bool rev = c->ulCode & 1;
    for (int32_t k = 0; k <= c->lFurther; ++k) {
      // A reversed element runs from its highest number down: code 1601 means first road 100,
      // reversed, and with lFurther 2 the order is 102, 101, 100.
      roads.push_back(rev ? first + static_cast<uint32_t>(c->lFurther - k)
                          : first + static_cast<uint32_t>(k));
      reversed.push_back(rev ? 1 : 0);
    }
  }
  if (roads.empty()) return 0;
  auto* out = static_cast<ShapeNode*>(std::calloc(roads.size(), sizeof(ShapeNode)));
  if (out == nullptr) return 0;
  // A road that cannot be read leaves an empty node but keeps its place. The following road is
  // passed along so that the junction path toward it can be appended.
  for (size_t i = 0; i < roads.size(); ++i)
    RoutePro_GetShapeNode(&out[i], roads[i], reversed[i], i + 1 < roads.size() ? roads[i + 1] : 0);
  *nodes = out;
  return static_cast<int>(roads.size());
}

int RoutePro_FreeShapNodeInfo(ShapeNode** nodes, int count) {
  if (nodes == nullptr || *nodes == nullptr) return 0;
  // count must be the number returned with the array. Empty nodes hold null, which free accepts.
  for (int i = 0; i < count; ++i) std::free((*nodes)[i].pPoint);
  std::free(*nodes);
  *nodes = nullptr;
  return 1;
}

// Gives the points in stored order. *points is left untouched on failure, which is why
// RoutePro_GetRoadPicInfo starts from zeroed records.
int RoutePro_GetShapePoint(MAPPOINT** points, uint32_t road) {
  if (points == nullptr) return 0;
  int32_t len = 0;
  uint8_t* data = RoutePro_GetGuideRoadData(road, &len);
  if (data == nullptr) return 0;
  Reader rd(data, static_cast<size_t>(len));
  Shape s;
  int n = 0;
  if (ReadShape(&rd, &s)) {
    auto* p = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(s.n)));
    if (p != nullptr) {
      DecodeShape(s, p, false);
      *points = p;
      n = s.n;
    }
  }
  std::free(data);
  return n;
}

int RoutePro_FreeRoadPicInfo(RoadPicRecord** records, int count) {
  if (records == nullptr || *records == nullptr || count <= 0) return 0;
  for (int i = 0; i < count; ++i) std::free((*records)[i].pPoint);
  std::free(*records);
  *records = nullptr;
  return 1;
}

int RoutePro_GetRoadPicInfo(RoadPicRecord** records, uint32_t road) {
  if (records == nullptr) return 0;
  int32_t len = 0;
  uint8_t* data = RoutePro_GetGuideRoadData(road, &len);
  if (data == nullptr) return 0;
  Reader rd(data, static_cast<size_t>(len));
  Shape s;
  const bool shape = ReadShape(&rd, &s);
  const uint8_t f = rd.U8();
  const int c = f & kConnCountMask;
  if (!shape || !rd.ok || c == 0) {
    std::free(data);
    return 0;
  }
  // Two records for the road itself come first, so connection k is in record k + 2. Without a
  // second lane entry, record 1 keeps road number 0 and gets no points.
  const int total = c + 2;
  auto* rec =
      static_cast<RoadPicRecord*>(std::calloc(static_cast<size_t>(total), sizeof(RoadPicRecord)));
  if (rec == nullptr) {
    std::free(data);
    return 0;
  }
  rec[0].lRoadNo = static_cast<int32_t>(road);
  for (int k = 0; k < c && rd.ok; ++k) {
    const uint32_t w = rd.U32();
    const uint8_t g = rd.U8();
    rec[k + 2].lRoadNo = static_cast<int32_t>(w & 0xFFFFFF);
    rec[k + 2].ulPicFlag = w >> 24;
    if (g & kGArrow) rec[k + 2].lPicNo = rd.I16();
    if (g & kGLaneMask) rd.Skip(2);
    if (g & kGSignMask) rd.Skip(rd.U8());
  }
  if (rd.ok && (f & kConnLanes)) {
    const int lanes = rd.U8();
    // Records 0 and 1 describe the road itself: one per lane entry, at most two.
    for (int j = 0; j < lanes && rd.ok; ++j) {
      const int16_t pic = rd.I16();
      const uint8_t l = rd.U8();
      rd.Skip(1);
      rd.Skip(l);
      // Further lane entries are read only to move the reader on.
      if (rd.ok && j < 2) {
        rec[j].lPicNo = pic;
        rec[j].lRoadNo = static_cast<int32_t>(road);
      }
    }
  }
  // Remembered separately, so that a damaged junction part does not discard the connections
  // already read.
  const bool connectionsRead = rd.ok;
  if (connectionsRead) {
    // Points are loaded only once the connections are complete, so the failure exit below has no
    // point arrays to free.
    for (int k = 0; k < total; ++k)
      if (rec[k].lRoadNo != 0)
        rec[k].lPointNum =
            RoutePro_GetShapePoint(&rec[k].pPoint, static_cast<uint32_t>(rec[k].lRoadNo));
  }
  if (connectionsRead && (f & kConnJunction) && rec[0].lPointNum > 0) {
    const int paths = rd.U8();
    for (int j = 0; j < paths && rd.ok; ++j) {
      const uint32_t w = rd.U32();
      const int n = static_cast<int>(w >> 24);
      if (n < 1) continue;
      rd.Skip(2);
      const uint8_t* steps = rd.Take(static_cast<size_t>(n - 1) * 2);
      if (!rd.ok) break;
      // The path's steps are added up from the road's first point, and where they end is compared
      // with both ends of the connected road.
      MAPPOINT end = rec[0].pPoint[0];
      for (int k = 0; k < n - 1; ++k) {
        end.x = Sat32(int64_t{end.x} + 2 * static_cast<int8_t>(steps[2 * k]));
        end.y = Sat32(int64_t{end.y} + 2 * static_cast<int8_t>(steps[2 * k + 1]));
      }
      for (int k = 2; k < total; ++k) {
        RoadPicRecord& r = rec[k];
        if (static_cast<uint32_t>(r.lRoadNo) != (w & 0xFFFFFF) || r.lPointNum < 1) continue;
        const bool touch = SamePoint(end, r.pPoint[0]) || SamePoint(end, r.pPoint[r.lPointNum - 1]);
        r.ulPicFlag |= touch ? kPicTouching : kPicApart;
      }
    }
  }
  std::free(data);
  if (!connectionsRead) {
    std::free(rec);
    return 0;
  }
  // Records that no path has marked are judged by the road's own first point. If either road has
  // no points, they count as apart.
  for (int k = 2; k < total; ++k) {
    RoadPicRecord& r = rec[k];
    if (r.ulPicFlag & (kPicApart | kPicTouching)) continue;
    const bool touch = rec[0].lPointNum > 0 && r.lPointNum > 0 &&
                       (SamePoint(rec[0].pPoint[0], r.pPoint[0]) ||
                        SamePoint(rec[0].pPoint[0], r.pPoint[r.lPointNum - 1]));
    r.ulPicFlag |= touch ? kPicTouching : kPicApart;
  }
  *records = rec;
  return total;
}

int D_GUIDE_GetShapNodeInfo(ShapeNode** nodes, int count, RouteLinkNode* chain) {
  return RoutePro_GetShapNodeInfo(nodes, count, chain);
}

int D_GUIDE_FreeShapNodeInfo(ShapeNode** nodes, int count) {
  return RoutePro_FreeShapNodeInfo(nodes, count);
}

int D_GUIDE_GetRoadPicInfo(RoadPicRecord** records, int32_t mesh, int32_t roadID) {
  if (records == nullptr) return 0;
  const uint32_t road = ROUTE_GetLinkID(mesh, roadID);
  // A link number of 0 is treated as no such road.
  if (road == 0) return 0;
  return RoutePro_GetRoadPicInfo(records, road);
}

int D_GUIDE_FreeRoadPicInfo(RoadPicRecord** records, int count) {
  return RoutePro_FreeRoadPicInfo(records, count);
}
