// Binding a point to roads: up to four candidate positions on the roads of the level-0 meshes
// around it, a widening search over the whole-country level-0 file, and the nearest roads within
// a radius.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bind_common.h"
#include "car_info.h"
#include "geometry.h"
#include "kq/user_file.h"
#include "le_codec.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_object.h"
#include "map_view_move.h"
#include "mesh_objects.h"
#include "pub_buffers.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"

namespace mf = kqnav::mesh;
using namespace kqnav::bind;

// Matches a point to nearby roads and returns the results in shared arrays that the next search
// overwrites. The normal bind tries cached meshes, then reads others one at a time into a
// temporary slot; the wide bind walks growing rings of meshes in a file until a road turns up; the
// nearest search ranks whole roads within a radius. All three filter by road box, decode the road,
// project the point on its segments and insert into slots sorted by distance. Names are decoded
// only for roads that take a slot. The normal and nearest searches decode into one common point
// buffer, so they must not overlap.
ROADINFO g_stRouArm[4];
// Results of the nearest search only. Both binds write to g_stRouArm, so a wide bind replaces the
// result of a normal one.
ROADINFO g_stRouInfo[32];

namespace kqnav::bind {

namespace {
constexpr char kNoDefinedRoad[] = "No Defined Road";
constexpr char kUnknownRoad[] = "\xce\xb4\xd6\xaa\xb5\xc0\xc2\xb7";  // unknown road
constexpr int kMaxNameLen = 39;
}  // namespace

bool ReadObject(const unsigned char* block, uint32_t size, const MeshObjRef& ref, Road* out) {
  kqnav::draw::LineHead h;
  // The head must be accepted against the block size before its bytes are read directly below.
  if (!kqnav::draw::ReadLineHead(block, size, ref.ulOffset, &h)) return false;
  const unsigned char* head = block + ref.ulOffset;
  // One byte carries two values, the kind in its low bits and the direction in its high bits; the
  // link byte is split the same way.
  out->kind = head[mf::kLineOffKind] & mf::kLineKindMask;
  out->dir = head[mf::kLineOffKind] >> mf::kHighBitsShift;
  out->attrLen = head[mf::kLineOffAttrLen];
  out->linkType = head[mf::kLineOffLink] & mf::kLineKindMask;
  out->roadAttr = head[mf::kLineOffLink] >> mf::kHighBitsShift;
  out->roadId = h.roadNo;
  out->count = h.count;
  out->wide = h.wide;
  out->headWord = kqnav::DecodeU32(head + mf::kLineOffTail);
  // Points and name still refer to the mesh's block, so a Road is usable only while that mesh
  // stays loaded.
  out->points = h.points;
  out->name = h.name;
  return true;
}

// Adds the mesh's north-west corner to the stored points to get world coordinates; out must have
// room for r.count of them.
void DecodeRoad(const MapLaySlot& s, const Road& r, MAPPOINT* out) {
  kqnav::draw::DecodePoints(r.points, r.count, r.wide, s.stIndex.lWestLon, s.stIndex.lNorthLat, 0,
                            out, nullptr);
}

const char* UnknownRoadName() {
  return g_kqNEGlobal.cLanguage == kLangEnglish ? kNoDefinedRoad : kUnknownRoad;
}
const char* UnnamedRoadName() {
  return g_kqNEGlobal.cLanguage == kLangEnglish ? kNoDefinedRoad : kUnnamedRoad;
}

bool DecodeName(const Road& r, int maxChars, char* out, int cap) {
  out[0] = '\0';
  // The limit also keeps the copy below inside the 80-byte buffer.
  if (r.attrLen == 0 || r.attrLen > kMaxNameLen) return false;
  unsigned char stored[80] = {};
  std::memcpy(stored, r.name, static_cast<size_t>(r.attrLen));
  // A character is at most two bytes: room for maxChars of them and the terminator.
  char text[2 * 100 + 8] = {};
  // The name is stored as two-byte text indices, so a length of 9 gives 4 of them and the odd byte
  // is not used. Capping at 100 characters keeps the text within its buffer whatever the caller
  // asks for.
  POI_GetTextByIndex(stored, r.attrLen / 2, text, std::min(maxChars, 100));
  text[sizeof text - 1] = '\0';
  CopyText(out, cap, text);
  return out[0] != '\0';
}

void CopyText(char* out, int cap, const char* text) {
  if (cap <= 0) return;
  // One byte is held back for the terminator; a cap of 0 or less writes nothing at all.
  const size_t n = strnlen(text, static_cast<size_t>(cap - 1));
  // Never end on the first byte of a double-byte character.
  size_t i = 0;
  while (i < n) {
    // A byte of 0x81 or more leads a two-byte character. With a cap of 6 and three such
    // characters, n is 5, the walk stops at 4 and two whole characters are copied.
    const size_t step = static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1;
    if (i + step > n) break;
    i += step;
  }
  std::memcpy(out, text, i);
  out[i] = '\0';
}

int LoadMeshesAt(MeshRef* refs, int32_t west, int32_t north, int32_t east, int32_t south) {
  const int n = g_kqNEGlobal.cMemMode == 1
                    ? Mapload_MapParseSmall(0, 0, refs, west, north, east, south)
                    : Mapload_MapParseNormal(0, 0, refs, west, north, east, south);
  // A negative count becomes no meshes, and no caller is told of more entries than its array
  // holds.
  return std::clamp(n, 0, kMaxMeshRefs);
}

}  // namespace kqnav::bind

namespace {

constexpr int kSlots = 4;
// Distance of an empty slot. It lies above both hand-out limits of the normal bind, so an empty
// slot sorts last and never goes out.
constexpr int32_t kResetDistance = 1000000;
constexpr int32_t kExResetDistance = 3000000;
constexpr int32_t kHandOutFirst = 500000;  // slot 0 goes out below this
constexpr int32_t kNearEnough = 120;       // every candidate below this counts
constexpr int32_t kRadiusCar = 5000, kRadiusOther = 15000;
constexpr int32_t kHalfLon = 30000, kHalfLat = 20000;  // level-0 mesh size x 1e6 / 250
constexpr int32_t kEndFirstLast = 10, kEndInner = 25;
constexpr int32_t kAgainstCost = 120;
constexpr int32_t kStyleCost = 200, kJunctionCost = 200, kRampCost = 20;
constexpr int32_t kRampKind = 11;
constexpr int kStyleAvoidMain = 4;
constexpr int kDenseMesh = 4000;
constexpr int64_t kMarginStart = 50000, kMarginDense = 2500;
constexpr int64_t kMarginMin = 350;

// Decorations of a bound road's name: link types 1..16 and road attributes 1..6.
const char* const kLinkText[17] = {
    nullptr,
    "\xc9\xcf\xcf\xc2\xcf\xdf\xb7\xd6\xc0\xeb",   // divided carriageway
    "\xbd\xbb\xb2\xe6\xc4\xda\xb2\xbf\xb5\xe3",   // inside a junction
    "\xc1\xac\xbd\xd3\xcf\xdf",                   // connector
    "\xbb\xb7\xb5\xba",                           // roundabout
    "\xb7\xfe\xce\xf1\xc7\xf8",                   // service area
    "\xd2\xfd\xc2\xb7",                           // ramp
    "\xb8\xa8\xc2\xb7",                           // side road
    "\xd2\xfd\xc2\xb7+\xc1\xac\xbd\xd3\xcf\xdf",  // ramp and connector
    "\xb3\xf6\xbf\xda",                           // exit
    "\xc8\xeb\xbf\xda",                           // entrance
    "\xd3\xd2\xd7\xaa\xb5\xc0",                   // right-turn lane
    "\xd3\xd2\xd7\xaa\xb5\xc0",
    "\xd7\xf3\xd7\xaa\xb5\xc0",  // left-turn lane
    "\xd7\xf3\xd7\xaa\xb5\xc0",
    nullptr,
    "\xd7\xf3\xd3\xd2\xd7\xaa\xb5\xc0",  // left- and right-turn lane
};
const char* const kAttrText[7] = {
    nullptr,
    "\xc2\xd6\xb6\xc9\xcf\xdf",  // ferry
    "\xcb\xed\xb5\xc0",          // tunnel
    "\xc7\xc5",                  // bridge
    "\xb8\xdf\xbc\xdc\xc2\xb7",  // elevated road
    "\xb8\xdf\xcb\xd9\xc2\xb7",  // expressway
    "\xbb\xb7\xc2\xb7",          // ring road
};
constexpr char kReverse[] = "\xb7\xb4\xcf\xf2";  // reverse direction

struct Candidate {
  // Ranking distance in metres, with the costs added, so it can be larger than the real distance
  // to the foot.
  int32_t dist;
  // 1 when the foot lies within a segment, 0 when the candidate is a shape point of the road.
  int32_t bVtct;
  int32_t ptNo;
  MAPPOINT start, foot;
  int32_t fromStart;
  int32_t kind;
  // The first ends up in the low bit of the slot's mesh number; the second only adds the reverse
  // mark to the name.
  bool dirBit, against;
};

void ResetSlots(ROADINFO* slots, int n, int32_t dist) {
  for (int i = 0; i < n; ++i) {
    ROADINFO& s = slots[i];
    s.lDistance = dist;
    // The ids of -1 mark a slot no road has taken; the position fields are not reset.
    s.lRoadID = -1;
    s.lMeshNo = -1;
    s.lRoadType = 0;
    s.bVtct = 0;
    s.nPtNo = -1;
    std::memset(s.szRoadName, 0, sizeof s.szRoadName);
  }
}

// Inserts at the first slot whose distance is greater (equal distances keep the earlier one);
// the slot taken, or -1.
int Offer(ROADINFO* slots, int n, int32_t dist) {
  for (int i = 0; i < n; ++i) {
    if (slots[i].lDistance > dist) {
      // The last slot falls off the end. Offering 20 to 10, 40, 40, 1000000 takes index 1 and
      // leaves 10, 20, 40, 40. The slot returned still holds its old contents, so the caller has
      // to fill it at once.
      std::memmove(slots + i + 1, slots + i, sizeof(ROADINFO) * static_cast<size_t>(n - i - 1));
      return i;
    }
  }
  return -1;
}

// Name of a slot: decoded and, when `decorate`, with the link type or road attribute and the
// reverse mark; the default name when the road has none.
void SlotName(ROADINFO* slot, const Road& r, bool decorate, bool against) {
  std::memset(slot->szRoadName, 0, sizeof slot->szRoadName);
  char* name = slot->szRoadName;
  if (r.attrLen == 0 || r.attrLen > 39) {
    CopyText(name, sizeof slot->szRoadName, UnknownRoadName());
    return;
  }
  // A name that decodes to nothing leaves the field empty, without a default or a decoration.
  if (!DecodeName(r, 100, name, sizeof slot->szRoadName)) return;
  if (!decorate || g_kqNEGlobal.cLanguage != 0) return;
  // A road attribute takes precedence, and the link type counts only when the attribute is 0.
  // Values beyond the tables give no text.
  const char* t = r.roadAttr == 0 ? (r.linkType < 17 ? kLinkText[r.linkType] : nullptr)
                                  : (r.roadAttr < 7 ? kAttrText[r.roadAttr] : nullptr);
  char tail[40] = {};
  if (t != nullptr) {
    // The shorter format takes one text, and the extra argument is then ignored.
    std::snprintf(tail, sizeof tail, against ? "(%s, %s)" : "(%s)", t, kReverse);
  } else if (against) {
    std::snprintf(tail, sizeof tail, "(%s)", kReverse);
  }
  const size_t have = std::strlen(name), add = std::strlen(tail);
  // The tail goes on whole or not at all, so it cannot be cut inside a double-byte character or
  // lose its closing bracket.
  if (have + add < sizeof slot->szRoadName) std::memcpy(name + have, tail, add + 1);
}

void Fill(ROADINFO* slot, const Candidate& c, const Road& r, int32_t meshNo, bool decorate) {
  slot->lDistance = c.dist;
  slot->lRoadID = r.roadId;
  slot->lRoadType = c.kind;
  slot->bVtct = c.bVtct;
  slot->nPtNo = c.ptNo;
  slot->pStart = c.start;
  slot->pVtct = c.foot;
  slot->lDistFromSt = c.fromStart;
  // The mesh number is doubled to make room for the direction bit: mesh 1234 becomes 2468, or 2469
  // with the bit set. Readers halve it to get the mesh back.
  slot->lMeshNo = meshNo * 2 + (c.dirBit ? 1 : 0);
  SlotName(slot, r, decorate, c.against);
}

int32_t Dist(const MAPPOINT& a, int32_t lon, int32_t lat) {
  return PUB_CalcDistanceEx(a.x, a.y, lon, lat);
}

// Link-type costs of flag 0: junction links, connectors and ramps (which report kind 11).
void LinkCosts(const Road& r, Candidate* c) {
  if (r.linkType == kLinkJunction) {
    // The cost changes the ranking and does not exclude the road: a junction link 30 m away
    // competes as if it were at 230 m.
    c->dist += kJunctionCost;
  } else if (r.linkType == 3 || r.linkType == 6 || r.linkType == 8) {
    c->kind = kRampKind;
    c->dist += kRampCost;
  }
}

// The search state of one mesh of the normal binding: radius (metres) and margin (mesh units).
struct Search {
  int32_t lon, lat;
  // Starts from the caller's radius in each mesh and shrinks to the best candidate there, so a
  // near road in one mesh does not narrow the search of the next.
  int32_t radius;
  int16_t heading;
  int flag;
  MAPPOINT* buf;
};

// Candidates of one road of a normal bind; may shrink the radius and the margin.
void BindRoad(const MapLaySlot& s, const Road& r, Search* q, int64_t* margin) {
  MAPPOINT* p = q->buf;
  DecodeRoad(s, r, p);
  const int last = static_cast<int>(r.count) - 1;
  // Length of the road up to shape point j, summed only as far as a candidate needs it.
  int32_t along = 0;
  int alongTo = 0;
  auto alongAt = [&](int j) {
    // The sum only moves forward, so j must not fall from one call to the next. The loop respects
    // this: a candidate at j + 1 asks for the length at which the next segment begins.
    for (; alongTo < j; ++alongTo) along += Dist(p[alongTo], p[alongTo + 1].x, p[alongTo + 1].y);
    return along;
  };
  for (int j = 0; j < last; ++j) {
    // A segment that cannot come within the radius or 120 m gives nothing that counts: no
    // candidate of it would be offered or shrink the radius.
    const double reach = q->radius > kNearEnough ? q->radius : kNearEnough;
    if (Beyond(NearMetres2(p[j], p[j + 1], q->lon, q->lat), reach)) continue;
    Candidate c{};
    c.kind = r.kind;
    bool have = false;
    int32_t fx = q->lon, fy = q->lat;
    if (PUB_AddPointEx(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y, &fx, &fy) != kNoFoot) {
      int32_t d = PUB_CalcDistanceEx(q->lon, q->lat, fx, fy);
      // Under 120 m a candidate counts even when the radius has shrunk below it, so that the lower
      // slots can offer alternatives to the best road.
      if (d < q->radius || d < kNearEnough) {
        have = true;
        c.bVtct = 1;
        c.ptNo = j;
        c.start = p[j];
        c.foot = MAPPOINT{fx, fy};
        // Whole segments before j plus the part of this one up to the foot.
        c.fromStart = alongAt(j) + Dist(p[j], fx, fy);
        const int32_t side = PUB_PosSide(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y, r.dir, q->heading);
        if (q->flag == 1) {
          if (side > 49) {
            // Results from 50 up carry the cost with 50 added: 62 costs 12 m and sets both marks,
            // while a plain 12 costs the same without them. A result of -1 costs 120 m and sets
            // only the reverse mark.
            d += side - 50;
            c.dirBit = c.against = true;
          } else if (side == -1) {
            d += kAgainstCost;
            c.against = true;
          } else {
            d += side;
          }
        } else if (side == -1 || side > 49) {
          // With other flags the side costs nothing. The mark matters only for the name, which is
          // decorated when the flag is not 0.
          c.against = true;
        }
        c.dist = d;
      }
    } else {
      // With no foot on the segment its two ends compete, with a cost that ranks them behind a
      // true foot at the same distance. At 40 m an end of the road counts as 50 and an inner point
      // as 65.
      const int32_t d1 = Dist(p[j], q->lon, q->lat) + (j == 0 ? kEndFirstLast : kEndInner);
      const int32_t d2 =
          Dist(p[j + 1], q->lon, q->lat) + (j + 1 == last ? kEndFirstLast : kEndInner);
      if ((d1 < q->radius || d1 < kNearEnough) && d1 <= d2) {
        have = true;
        c.dist = d1;
        c.ptNo = j;
        c.start = c.foot = p[j];
        c.fromStart = alongAt(j);
      }
      // The two tests exclude each other and a tie goes to the first end, so a segment gives one
      // candidate at most.
      if ((d2 < q->radius || d2 < kNearEnough) && d2 < d1) {
        have = true;
        c.dist = d2;
        c.ptNo = j + 1;
        c.start = c.foot = p[j + 1];
        c.fromStart = alongAt(j + 1);
      }
    }
    if (!have) continue;
    // This style replaces the link costs: such roads get 200 m more, and junctions and ramps are
    // then not charged even with flag 0.
    if (g_kqNEGlobal.cRouteStyle == kStyleAvoidMain) {
      if (r.kind == 10 || r.roadAttr == 2 || r.roadAttr == 4 || r.roadAttr == 5)
        c.dist += kStyleCost;
    } else if (q->flag == 0) {
      LinkCosts(r, &c);
    }
    // Tested again because costs were added since the first test: a foot at 30 m that now counts
    // as 230 is dropped once the radius is 230 or less.
    if (c.dist < q->radius || c.dist < kNearEnough) {
      const int i = Offer(g_stRouArm, kSlots, c.dist);
      if (i >= 0) Fill(&g_stRouArm[i], c, r, s.lMeshNo, q->flag != 0);
    }
    // Only a candidate under the radius tightens the search. The margin follows the radius: 200 m
    // gives 600 mesh units, and 100 m or less gives the floor of 350.
    if (c.dist < q->radius) {
      q->radius = c.dist;
      *margin = q->radius <= 100 ? kMarginMin : 3 * int64_t{q->radius};
    }
  }
}

// Moves the slots that go out to the front and stamps the input point; their number.
int HandOut(ROADINFO* slots, int n, int32_t lon, int32_t lat, int32_t firstBelow,
            int32_t restBelow) {
  int out = 0;
  for (int i = 0; i < n; ++i) {
    // The first slot has a far looser limit than the rest: with 500000 and 120, distances of 90
    // and 150 give one result, and a lone road at 3000 still goes out.
    if (slots[i].lDistance >= (i == 0 ? firstBelow : restBelow)) continue;
    if (out != i) slots[out] = slots[i];
    slots[out].lLon = lon;
    slots[out].lLat = lat;
    ++out;
  }
  return out;
}

}  // namespace

void kqnav::bind::BindDetail(const MapLaySlot* mesh, int32_t lon, int32_t lat, int32_t radius,
                             int16_t heading, int32_t flag) {
  namespace mi = kqnav::mesh;
  if (mesh == nullptr || mesh->pRoadTable == nullptr) return;
  const MapLaySlot& s = *mesh;
  const Local pt = ToLocal(s, lon, lat);
  const uint32_t n = s.nRoadCount;
  auto within = [&](int64_t mx, int64_t my) {
    // NextObject returns n when no box passes, so a smaller result means at least one road box
    // reaches the point with these margins.
    return mi::NextObject(s.pRoadIndex, s.pRoadTable, n, 0,
                          [&](const mi::LocalBox& b) { return InBox(b, pt, mx, my); }) < n;
  };
  // The starting margin: small when some road's box lies close around the point.
  int64_t margin = s.nRoadCount > kDenseMesh ? kMarginDense : kMarginStart;
  // A box within the tight probe starts the search at 600 units, one within the wider probe at
  // 1200; otherwise the broad starting margin stays.
  if (within(750, 1000)) margin = within(250, 350) ? 600 : 1200;
  // A fresh state for each mesh; what carries over between meshes is the content of the slots.
  Search q{lon, lat, radius, heading, flag, g_stPtBuf};
  // The roads in table order whose box the margin reaches; a road that cannot come within the
  // radius or 120 m (its candidates would neither be offered nor shrink the radius) is passed over
  // unread, which changes nothing.
  for (uint32_t i = 0;; ++i) {
    // Worked out again for each road because BindRoad may have shrunk the radius. The margin is
    // captured by reference and is current for the same reason.
    const double reach = q.radius > kNearEnough ? q.radius : kNearEnough;
    i = mi::NextObject(s.pRoadIndex, s.pRoadTable, n, i, [&](const mi::LocalBox& b) {
      return InBox(b, pt, margin, margin) && !Beyond(NearMetres2(s, b, lon, lat), reach);
    });
    if (i >= n) break;
    Road r;
    if (!ReadRoad(s, i, &r)) continue;
    BindRoad(s, r, &q, &margin);
  }
}

// Runs two passes, one over cached meshes in a fixed window and one that reads uncached meshes in
// a window sized by the best distance so far. The slots carry over from the first pass to the
// second, so the results compete together.
int Mapbind_GetBindRoad(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag) {
  if (out != nullptr) *out = g_stRouArm;
  const int32_t radius = flag == 1 ? kRadiusCar : kRadiusOther;
  const int16_t heading = static_cast<int16_t>(g_CarInfo.lAngle);
  ResetSlots(g_stRouArm, kSlots, kResetDistance);
  MeshRef refs[kMaxMeshRefs] = {};
  int n =
      Mapload_MapParseForBind(refs, lon - kHalfLon, lat + kHalfLat, lon + kHalfLon, lat - kHalfLat);
  for (int i = 0; i < n; ++i) {
    if (refs[i].nSlot >= 0 && refs[i].nSlot < kMapLaySlots) {
      BindDetail(&g_stMapLay[refs[i].nSlot], lon, lat, radius, heading, flag);
    }
  }
  int32_t hx = kHalfLon, hy = kHalfLat;
  if (g_stRouArm[0].lDistance < kHandOutFirst) {
    // A best distance of 300 gives 3600 by 4500 millionths of a degree each way, so a near road
    // spares reading most neighbouring meshes. With nothing found the first window is used again.
    hx = 12 * g_stRouArm[0].lDistance;
    hy = 15 * g_stRouArm[0].lDistance;
  }
  n = Mapload_MapParseForBind(refs, lon - hx, lat + hy, lon + hx, lat - hy);
  MapLaySlot* tmp = nullptr;
  for (int i = 0; i < n; ++i) {
    // Meshes in a cache slot belong to the first pass; only the others are read from file here.
    if (refs[i].nSlot >= 0) continue;
    if (tmp == nullptr) {
      // Allocated at the first uncached mesh and reused for the rest, so a search served by the
      // cache needs no memory.
      tmp = static_cast<MapLaySlot*>(std::calloc(1, sizeof(MapLaySlot)));
      if (tmp == nullptr) {
        kqnav::SetError(kqnav::kErrMapNoMemory);
        return 0;
      }
    }
    // Cleared before each read, so that the free call below finds no pointers of the previous mesh
    // even when this read fails.
    std::memset(tmp, 0, sizeof *tmp);
    if (Mapload_layReadSingle(tmp, refs[i].lMeshNo) == 1) {
      // Has to be set before the search, since the slots take their mesh number from it.
      tmp->lMeshNo = refs[i].lMeshNo;
      BindDetail(tmp, lon, lat, radius, heading, flag);
    }
    Mapload_MapFreeSingle(tmp);
  }
  std::free(tmp);
  return HandOut(g_stRouArm, kSlots, lon, lat, kHandOutFirst, kNearEnough);
}

namespace {

// Grid bounds of the ring search.
constexpr int32_t kExMinLon = 73933220, kExMaxLon = 134670639;
constexpr int32_t kExMinLat = 18185160, kExMaxLat = 56560989;
constexpr int kRingColMin = 16, kRingColMax = 502, kRingRowMin = 29, kRingRowMax = 453;
constexpr int kRingSouthRow = 216, kRingSouthColMax = 422;

struct Ring {
  int c1, c2, r1, r2;
  // Compared member by member to notice that widening has changed nothing.
  bool operator==(const Ring&) const = default;
};

// The block widened by n and clamped, as the ring listing clamps it.
Ring Clamped(const Ring& block, int n) {
  // A block starting at column 20 widens to 17 for n = 3 and stops at 16 from n = 4 on.
  Ring r{std::max(block.c1 - n, kRingColMin), std::min(block.c2 + n, kRingColMax),
         std::max(block.r1 - n, kRingRowMin), std::min(block.r2 + n, kRingRowMax)};
  // Rows count southward, so this applies only when the ring's northernmost row is already past
  // 216.
  if (r.r1 > kRingSouthRow) {
    r.c1 = std::min(r.c1, kRingSouthColMax);
    r.c2 = std::min(r.c2, kRingSouthColMax);
  }
  return r;
}

struct ExState {
  int32_t lon, lat;
  // Unlike the radius of the normal bind, this carries over from mesh to mesh and from ring to
  // ring, as does the margin.
  int32_t best;
  int64_t margin;
  bool found;
  MAPPOINT* buf;
};

// A simpler form of BindRoad: heading, route style and the extra cost of shape points play no
// part, and the length along the road is summed over all segments.
void BindRoadEx(const MapLaySlot& s, const Road& r, ExState* q) {
  MAPPOINT* p = q->buf;
  DecodeRoad(s, r, p);
  const int last = static_cast<int>(r.count) - 1;
  int32_t along = 0;
  for (int j = 0; j < last; ++j) {
    const int32_t seg = Dist(p[j], p[j + 1].x, p[j + 1].y);
    Candidate c{};
    c.kind = r.kind;
    bool have = false;
    int32_t fx = q->lon, fy = q->lat;
    if (PUB_AddPointEx(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y, &fx, &fy) != kNoFoot) {
      const int32_t d = PUB_CalcDistanceEx(q->lon, q->lat, fx, fy);
      // Only a distance below the best so far makes a candidate, so the other slots hold earlier
      // bests or candidates that costs pushed back.
      if (d < q->best) {
        have = true;
        c = Candidate{d,      1,     j,    p[j], MAPPOINT{fx, fy}, along + Dist(p[j], fx, fy),
                      r.kind, false, false};
      }
    } else {
      const int32_t d1 = Dist(p[j], q->lon, q->lat), d2 = Dist(p[j + 1], q->lon, q->lat);
      if (d1 < q->best && d1 <= d2) {
        have = true;
        c = Candidate{d1, 0, j, p[j], p[j], along, r.kind, false, false};
      }
      if (d2 < q->best && d2 < d1) {
        have = true;
        c = Candidate{d2, 0, j + 1, p[j + 1], p[j + 1], along + seg, r.kind, false, false};
      }
    }
    // Comes after the candidates, which need the length up to j, and before the skip, so that
    // segments without a candidate still count.
    along += seg;
    if (!have) continue;
    LinkCosts(r, &c);
    if (c.dist < q->best || c.dist < kNearEnough) {
      const int i = Offer(g_stRouArm, kSlots, c.dist);
      if (i >= 0) Fill(&g_stRouArm[i], c, r, s.lMeshNo, false);
    }
    if (c.dist < q->best) {
      q->best = c.dist;
      q->found = true;
      // 500 m leaves a margin of 4000 units; 99 m or less goes to the floor.
      q->margin = c.dist <= 99 ? kMarginMin : 8 * int64_t{c.dist};
    }
  }
}

void BindDetailEx(const MapLaySlot& s, ExState* q) {
  if (s.pRoadTable == nullptr) return;
  // The state is shared, so the narrower margin also holds for the meshes searched after this one.
  if (s.nRoadCount > kDenseMesh && q->margin > 7000) q->margin = kMarginDense;
  const Local pt = ToLocal(s, q->lon, q->lat);
  for (uint32_t i = 0; i < s.nRoadCount; ++i) {
    if (!InBox(s.pRoadTable[i], pt, q->margin, q->margin)) continue;
    Road r;
    if (!ReadRoad(s, i, &r)) continue;
    BindRoadEx(s, r, q);
  }
}

}  // namespace

int Mapbind_GetBindRoadEx(ROADINFO** out, int32_t lon, int32_t lat, int32_t /*flag*/) {
  if (g_pMapDir == nullptr) return 0;
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%s%s%cmap0.dat", g_pMapDir, "china", g_chSlash))
    return 0;
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (fp == nullptr) return 0;
  if (out != nullptr) *out = g_stRouArm;
  ResetSlots(g_stRouArm, kSlots, kExResetDistance);
  int32_t west = lon - kHalfLon, east = lon + kHalfLon, north = lat + kHalfLat,
          south = lat - kHalfLat;
  // Points outside the covered area are moved to its edge, so the rings start from a block on the
  // grid.
  west = std::clamp(west, kExMinLon, kExMaxLon);
  east = std::clamp(east, kExMinLon, kExMaxLon);
  north = std::clamp(north, kExMinLat, kExMaxLat);
  south = std::clamp(south, kExMinLat, kExMaxLat);
  const double colWidth = 7.5 / 60.0 * 1000000.0, rowHeight = 5.0 / 60.0 * 1000000.0;
  // A column is 125000 units wide and the edges are pushed out by 10000. A west edge 1010000 east
  // of the origin gives (1010000 - 10000) / 125000 = 8, hence column 9. Columns start at 1; rows
  // start at 0 and count down from the north.
  const Ring block{static_cast<int>((west - mf::kWestLon - 10000.0) / colWidth) + 1,
                   static_cast<int>((east - mf::kWestLon + 10000.0) / colWidth) + 1,
                   static_cast<int>((mf::kNorthLat - north - 10000.0) / rowHeight),
                   static_cast<int>((mf::kNorthLat - south + 10000.0) / rowHeight)};
  MAPPOINT* buf =
      static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * (mf::kMaxObjectPoints + 1)));
  MapLaySlot* tmp = static_cast<MapLaySlot*>(std::calloc(1, sizeof(MapLaySlot)));
  if (buf == nullptr || tmp == nullptr) {
    std::free(buf);
    std::free(tmp);
    std::fclose(fp);
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  ExState q{lon, lat, kExResetDistance, 8000000, false, buf};
  int result = 0;
  std::vector<MeshRef> refs;
  Ring prev{-1, -1, -1, -1};
  for (int n = 1;; ++n) {
    // The search ends when the clamped ring no longer grows: the whole grid has been seen.
    const Ring ring = Clamped(block, n);
    if (ring == prev) break;
    prev = ring;
    const int cols = ring.c2 - ring.c1 + 1, rows = ring.r2 - ring.r1 + 1;
    if (cols <= 0 || rows <= 0) break;
    // Room for the outline of the ring: 5 columns by 4 rows need 10 + 4 = 14 entries. The max
    // keeps a ring of one row from subtracting.
    refs.assign(static_cast<size_t>(2 * cols + 2 * std::max(rows - 2, 0)), MeshRef{});
    const int count = Mapload_MapParseForBindEx(refs.data(), static_cast<int>(refs.size()),
                                                block.c1, block.c2, block.r1, block.r2, n);
    for (int i = 0; i < count; ++i) {
      std::memset(tmp, 0, sizeof *tmp);
      if (Mapload_layReadSingleEx(tmp, refs[static_cast<size_t>(i)].lMeshNo, fp) == 1) {
        tmp->lMeshNo = refs[static_cast<size_t>(i)].lMeshNo;
        BindDetailEx(*tmp, &q);
      }
      Mapload_MapFreeSingle(tmp);
    }
    // Tested only after the whole ring, so a closer road in a later mesh of the same ring can
    // still win.
    if (q.found) {
      // With the empty distance as the limit for all slots, every filled slot goes out and no
      // empty one does.
      result = HandOut(g_stRouArm, kSlots, lon, lat, kExResetDistance, kExResetDistance);
      break;
    }
  }
  std::free(buf);
  std::free(tmp);
  std::fclose(fp);
  return result;
}

// Gives one entry a road, by its closest point, where the binds can list several segments of one
// road. The distances are plain metres without costs.
int Mapbind_GetNearestRoad(int32_t radius, ROADINFO** out, int32_t lon, int32_t lat,
                           int32_t count) {
  namespace mi = kqnav::mesh;
  std::memset(g_stRouInfo, 0, sizeof g_stRouInfo);
  if (out != nullptr) *out = g_stRouInfo;
  constexpr int kMaxCount = static_cast<int>(sizeof g_stRouInfo / sizeof g_stRouInfo[0]);
  // The largest count accepted is 31, which always leaves one array entry unused.
  if (count >= kMaxCount || count <= 0) return 0;  // a negative count wants nothing
  ROADINFO work[kMaxCount];
  ResetSlots(work, count, kResetDistance);
  // Beside each filled slot: its mesh's place in the listing and its road's place in the table,
  // which decide between equal distances as the order of offering does.
  struct Key {
    int32_t dist;
    int mesh;
    uint32_t road;
    bool operator<(const Key& o) const {
      // At equal distance mesh 0 road 7 comes before mesh 0 road 9, and both before mesh 1 road 2,
      // in whatever order they were searched.
      if (dist != o.dist) return dist < o.dist;
      return mesh != o.mesh ? mesh < o.mesh : road < o.road;
    }
  };
  Key keys[kMaxCount];
  int filled = 0;
  MeshRef refs[kMaxMeshRefs] = {};
  const int n =
      Mapload_MapParseForBind(refs, lon - kHalfLon, lat + kHalfLat, lon + kHalfLon, lat - kHalfLat);
  if (n <= 0) return 0;
  MAPPOINT* buf = g_stPtBuf;
  MapLaySlot* tmp = nullptr;
  const int64_t margin = int64_t{radius} * 100;
  auto search = [&](const MapLaySlot& s, int meshOrder) {
    if (s.pRoadTable == nullptr) return;
    const Local pt = ToLocal(s, lon, lat);
    // Nothing matters beyond the radius or, with the slots full, beyond the last slot's distance.
    auto limit = [&] {
      // Distances are whole metres and must be below the radius, so radius - 1 is the farthest
      // that counts. With full slots the last distance itself still counts, since an equal one can
      // win by mesh or road order.
      return filled == count ? keys[count - 1].dist : static_cast<double>(radius) - 1;
    };
    auto key = [&](const mi::LocalBox& b) -> double {
      // The value is a squared distance in metres; -1 tells the visit to skip the box and all
      // below it.
      return InBox(b, pt, margin, margin) ? NearMetres2(s, b, lon, lat) : -1;
    };
    // A radius of 0 or less makes the limit negative, and then nothing is visited.
    auto keep = [&](double m2) { return limit() >= 0 && !Beyond(m2, limit()); };
    mi::VisitNear(s.pRoadIndex, s.pRoadTable, s.nRoadCount, key, keep, [&](uint32_t i) {
      Road r;
      if (!ReadRoad(s, i, &r)) return;
      DecodeRoad(s, r, buf);
      Candidate best{};
      best.dist = INT32_MAX;
      // Fixed for the whole road, because the slots change only after its last segment.
      const double reach = limit();
      for (uint32_t j = 0; j + 1 < r.count; ++j) {
        // A segment beyond the road's best so far, or beyond what can still enter the slots,
        // cannot give the road's distance.
        const double m2 = NearMetres2(buf[j], buf[j + 1], lon, lat);
        if (Beyond(m2, reach) || (best.dist != INT32_MAX && Beyond(m2, best.dist))) continue;
        int32_t fx = lon, fy = lat, d;
        MAPPOINT at;
        int32_t ptNo;
        if (PUB_AddPointEx(buf[j].x, buf[j].y, buf[j + 1].x, buf[j + 1].y, &fx, &fy) != kNoFoot) {
          d = PUB_CalcDistanceEx(lon, lat, fx, fy);
          at = MAPPOINT{fx, fy};
          ptNo = static_cast<int32_t>(j);
        } else {
          const int32_t d1 = Dist(buf[j], lon, lat), d2 = Dist(buf[j + 1], lon, lat);
          // A tie goes to the later end here, the opposite of the binds.
          const bool later = d2 <= d1;
          d = later ? d2 : d1;
          at = later ? buf[j + 1] : buf[j];
          ptNo = static_cast<int32_t>(later ? j + 1 : j);
        }
        if (d < best.dist) {
          best.dist = d;
          best.ptNo = ptNo;
          best.foot = at;
        }
      }
      // Also drops a road none of whose segments was measured, since its distance is still
      // INT32_MAX.
      if (best.dist >= radius) return;
      const Key key{best.dist, meshOrder, i};
      int k = 0;
      while (k < filled && keys[k] < key) ++k;
      // Reached only with full slots, when the road ranks behind all of them.
      if (k == count) return;
      // With 4 slots all filled and k = 1, two entries move and the last is lost; with 2 of 4
      // filled, one moves and none is lost.
      const int moved = (filled < count ? filled : count - 1) - k;
      std::memmove(work + k + 1, work + k, sizeof(ROADINFO) * static_cast<size_t>(moved));
      // Keys and records shift together, since keys[k] must describe work[k].
      std::memmove(keys + k + 1, keys + k, sizeof(Key) * static_cast<size_t>(moved));
      if (filled < count) ++filled;
      keys[k] = key;
      ROADINFO& w = work[k];
      std::memset(&w, 0, sizeof w);
      w.lDistance = best.dist;
      w.lRoadID = r.roadId;
      w.lRoadType = r.kind;
      w.nPtNo = best.ptNo;
      w.pVtct = best.foot;
      // Doubled as in the binds, with the direction bit left at 0.
      w.lMeshNo = s.lMeshNo * 2;
      SlotName(&w, r, false, false);
    });
  };
  // The cached meshes nearest first, so that the slots fill with near roads early and the other
  // meshes are mostly passed over; the keys, not the order of the search, decide the slots.
  int order[kMaxMeshRefs];
  double away[kMaxMeshRefs];
  int cached = 0;
  for (int i = 0; i < n; ++i) {
    if (refs[i].nSlot < 0 || refs[i].nSlot >= kMapLaySlots) continue;
    const MapLaySlot& s = g_stMapLay[refs[i].nSlot];
    // Node 1 is the union of all road boxes of the mesh. A mesh without an index gets 0 and so is
    // searched among the first.
    away[i] = s.pRoadIndex != nullptr ? NearMetres2(s, s.pRoadIndex->nodes[1], lon, lat) : 0;
    int k = cached++;
    // Insertion keeps meshes at equal distance in listing order.
    for (; k > 0 && away[order[k - 1]] > away[i]; --k) order[k] = order[k - 1];
    order[k] = i;
  }
  // The place in the listing is passed on, not the place in this order, because the keys settle
  // ties by it.
  for (int k = 0; k < cached; ++k) search(g_stMapLay[refs[order[k]].nSlot], order[k]);
  // Uncached meshes come last, when the limit is tightest and most of their roads can be passed
  // over undecoded.
  for (int i = 0; i < n; ++i) {
    if (refs[i].nSlot >= 0 && refs[i].nSlot < kMapLaySlots) continue;
    if (tmp == nullptr) {
      tmp = static_cast<MapLaySlot*>(std::calloc(1, sizeof(MapLaySlot)));
      if (tmp == nullptr) {
        kqnav::SetError(kqnav::kErrMapNoMemory);
        return 0;
      }
    }
    std::memset(tmp, 0, sizeof *tmp);
    if (Mapload_layReadSingle(tmp, refs[i].lMeshNo) == 1) {
      tmp->lMeshNo = refs[i].lMeshNo;
      search(*tmp, i);
    }
    Mapload_MapFreeSingle(tmp);
  }
  std::free(tmp);
  int result = 0;
  for (int i = 0; i < count; ++i) {
    if (work[i].lDistance >= radius) continue;
    // The slots fill from the front, so the results keep their order by distance; the position
    // asked for is stamped on each.
    g_stRouInfo[i] = work[i];
    g_stRouInfo[i].lLon = lon;
    g_stRouInfo[i].lLat = lat;
    ++result;
  }
  return result;
}

namespace {
// A point off the globe binds to nothing; the out pointer still gets the result array.
int RefusedPoint(ROADINFO** out, ROADINFO* results) {
  if (out != nullptr) *out = results;
  return 0;
}
}  // namespace

int MAP_GetBindRoad(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag) {
  // A longitude of -1 asks for the centre of the main view, and the latitude given is then
  // ignored.
  if (lon == -1) {
    lon = g_MainMap.lCenterLon;
    lat = g_MainMap.lCenterLat;
  }
  if (!kqnav::map::QueryOnGlobe(lon, lat)) return RefusedPoint(out, g_stRouArm);
  return Mapbind_GetBindRoad(out, lon, lat, flag);
}

int MAP_GetBindRoadEx(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag) {
  if (lon == -1) {
    MAP_SetMainMapObj();
    lon = g_MainMap.lCenterLon;
    lat = g_MainMap.lCenterLat;
  }
  if (!kqnav::map::QueryOnGlobe(lon, lat)) return RefusedPoint(out, g_stRouArm);
  return Mapbind_GetBindRoadEx(out, lon, lat, flag);
}

int MAP_GetNearestRoad(int32_t radius, ROADINFO** out, int32_t lon, int32_t lat, int32_t count) {
  // The nearest search gives -1 no special meaning; it is taken as a longitude like any other.
  if (!kqnav::map::QueryOnGlobe(lon, lat)) return RefusedPoint(out, g_stRouInfo);
  return Mapbind_GetNearestRoad(radius, out, lon, lat, count);
}
