// Decoders of the up-level guide block (a run of roads with absolute points) and of the older
// per-mesh layout (a scrambled record head in the mesh's guide block, geometry in its map block).
// Every read is bounded by the loaded block.
#include <cstdlib>
#include <cstring>

#include "geometry.h"
#include "guide_decode_util.h"
#include "guide_errors.h"
#include "guide_format.h"
#include "guide_prompts.h"
#include "guide_route.h"
#include "pub_encrypt.h"
#include "pub_error.h"

using namespace kqroute::guidefmt;
using namespace kqroute::guide;

namespace {

// Size of the scrambled head at the start of each older-layout record. DecodeOldRoad checks that
// this many bytes are in the block before copying them.
constexpr int kOldHeadSize = 16;
constexpr int kMaxRunRoads = 0x8000;

// Text of `len` bytes, or the default text when empty; false when the record is too short.
bool ReadText(Reader* rd, uint8_t len, uint8_t** out, uint8_t* outLen, const char* fallback) {
  // The text is taken even when its length is 0, and a failed copy still returns true with a null
  // text. False therefore means only that the record ended too early.
  const uint8_t* t = rd->Take(len);
  if (!rd->ok) return false;
  if (len > 0) {
    *out = CopyText(t, len);
    *outLen = *out != nullptr ? len : 0;
  } else if (fallback != nullptr) {
    *out = CopyCString(fallback, outLen);
  }
  return true;
}

// English text: copied up to its first zero byte.
bool ReadEText(Reader* rd, uint8_t len, char** out, uint8_t* outLen, const char* fallback) {
  // The reader moves past the full stored length, whatever the zero byte cuts off, so the next
  // field is found in its place. A text that starts with a zero byte counts as empty and gets the
  // fallback.
  const uint8_t* t = rd->Take(len);
  if (!rd->ok) return false;
  size_t n = 0;
  while (n < len && t[n] != 0) ++n;
  if (n > 0) {
    *out = reinterpret_cast<char*>(CopyText(t, n));
    *outLen = *out != nullptr ? static_cast<uint8_t>(n) : 0;
  } else if (fallback != nullptr) {
    *out = reinterpret_cast<char*>(CopyCString(fallback, outLen));
  }
  return true;
}

// An empty string stands in for a missing table entry, because CopyCString calls strlen on what it
// is given.
const char* CommonName() { return g_strCommon[0] != nullptr ? g_strCommon[0] : ""; }
const char* CommonEName() { return g_strECommon[0] != nullptr ? g_strECommon[0] : ""; }

// The 48-byte road head of the up-level block; bytes 15 and 16 hold the sign and English-name
// lengths. The stored lane, sign and English sign lengths come back through `stored`.
struct UpLengths {
  uint8_t lane, name, sign, eName, eSign;
};
// Takes the whole head in one piece, so the caller's reader stands at the point indexes
// afterwards, and a short record fails before the road is changed.
bool ReadUpHead(Reader* rd, GuideRoad* r, UpLengths* len) {
  const uint8_t* h = rd->Take(kUpRoadHeadSize);
  if (!rd->ok) return false;
  Reader hr(h, kUpRoadHeadSize);
  r->ulMeshKey = hr.U32();
  r->nRoadID = hr.I16();
  r->nJoinPoint = hr.U16();
  // Guide data names its roads in text index words: guidance's own mark is never taken from it.
  r->cFlag = hr.U8() & static_cast<uint8_t>(~kGuideRoadTextName);
  r->cRoadType = hr.U8() & 0x1F;
  r->cRoadForm = hr.U8();
  r->cSavedSound = hr.U8();
  r->cSoundType = hr.U8();
  len->lane = hr.U8();
  len->name = hr.U8();
  len->sign = hr.U8();
  len->eName = hr.U8();
  len->eSign = hr.U8();
  r->cSignNum = hr.U8();
  r->cReverse = hr.U8();
  r->lLength = hr.I32();
  r->lTurnPoint = hr.I32();
  r->lPicNo = hr.I32();
  r->lArrNo = hr.I32();
  // The box is stored as minimum x, maximum y, maximum x. The minimum y is not in the head, and
  // SetMinY works it out from the points.
  r->lMinX = hr.I32();
  r->lMaxY = hr.I32();
  r->lMaxX = hr.I32();
  // The stored value is read above only to keep the later fields in step. DecodeUpRoad sets the
  // join point when it appends a junction path.
  r->nJoinPoint = 0;
  return true;
}

// Points [first, last] of the point table, reversed when asked; the caller has checked the range.
void CopyTablePoints(const uint8_t* table, uint32_t first, int n, bool reverse, MAPPOINT* out) {
  // The table holds 8 bytes per point. With first 10, n 3 and reverse set, table points 10, 11, 12
  // go to out[2], out[1], out[0].
  for (int k = 0; k < n; ++k) {
    Reader p(table + (static_cast<size_t>(first) + static_cast<size_t>(k)) * 8, 8);
    out[reverse ? n - 1 - k : k] = MAPPOINT{p.I32(), p.I32()};
  }
}

// Needs the final point list, so it runs after the junction points have been appended.
void SetMinY(GuideRoad* r) {
  if (r->lPointNum <= 0) return;
  int32_t minY = r->pPoint[0].y;
  for (int k = 1; k < r->lPointNum; ++k)
    if (r->pPoint[k].y < minY) minY = r->pPoint[k].y;
  r->lMinY = minY;
}

// View of the loaded block. It points into the object's pBuf and owns nothing, so it is valid only
// until the next load into that object. The offsets count from the start of the block.
struct UpBlock {
  const uint8_t* p;
  size_t n;
  int j, fgCount, bgCount;
  uint32_t jOff, fgOff, bgOff, listOff, tableOff, revOff;
  int roads;
  size_t tablePoints;
};

// Reads the block header, then the list head it points to, and finds where the road records start:
// right behind the list head for the forward direction, at revOff for the reverse one.
bool ReadUpBlock(const MeshDataObject* o, bool reverse, UpBlock* b, size_t* recordsAt) {
  b->p = o->pBuf;
  b->n = o->lBufLen > 0 ? static_cast<size_t>(o->lBufLen) : 0;
  Reader h(b->p, b->n);
  b->j = h.U8();
  b->fgCount = h.U8();
  b->bgCount = h.U8();
  h.Skip(1);
  b->jOff = h.U16();
  b->fgOff = h.U16();
  b->bgOff = h.U16();
  h.Skip(2);
  b->listOff = h.U32();
  if (!h.ok) return false;
  Reader l(b->p, b->n, b->listOff);
  b->tableOff = l.U32();
  b->revOff = l.U32();
  b->roads = l.U16();
  if (!l.ok || b->tableOff > b->n) return false;
  // The point table is taken to run to the end of the block, and a remainder shorter than 8 bytes
  // is not counted. This count is what bounds the point indexes of each road.
  b->tablePoints = (b->n - b->tableOff) / 8;
  *recordsAt = reverse ? b->revOff : l.pos;
  return *recordsAt <= b->n;
}

// One road record of the block into r; `last` applies the turn data of the run's last road.
bool DecodeUpRoad(const UpBlock& b, Reader* rd, const GuideRoadIndexEntry& e, int32_t number,
                  bool last, int32_t nextNo, GuideRoad* r) {
  UpLengths len{};
  if (!ReadUpHead(rd, r, &len)) return false;
  r->lGuideNo = number;
  if (last) {
    // Background data comes first because it supplies the lane text, which the foreground data
    // then marks or removes. Both replace values that the head has already set.
    if (b.bgOff <= b.n)
      RoutePro_GetBkgndData(b.p + b.bgOff, static_cast<int32_t>(b.n - b.bgOff), b.bgCount,
                            e.cReverse, r);
    if (b.fgOff <= b.n)
      RoutePro_GetFrgndData(b.p + b.fgOff, static_cast<int32_t>(b.n - b.fgOff), b.fgCount,
                            static_cast<uint32_t>(nextNo), r);
    if (nextNo == e.lGuideNo) r->cSoundType = 76;  // the run's own number against the next road's
    // Must follow the line above, since a road without a maneuver gets 0 even when the numbers
    // match.
    if (e.cNoManeuver) r->cSoundType = 0;
  }
  const uint32_t first = rd->U32(), lastIdx = rd->U32();
  // Both indexes are inclusive, so first 10 and last 14 give n = 5. Checking their order before
  // subtracting keeps the unsigned difference from wrapping, and its limit keeps n at 0x8000 or
  // below.
  if (!rd->ok || lastIdx < first || lastIdx >= b.tablePoints || lastIdx - first >= 0x8000)
    return false;
  const int n = static_cast<int>(lastIdx - first + 1);
  const uint8_t* seg = rd->Take(static_cast<size_t>(n) * 4);
  if (!rd->ok) return false;

  // Junction path of the run's last road: from its end point into the next road.
  const uint8_t* jpts = nullptr;
  int jn = 0;
  if (last && b.j != 0) {
    const uint8_t* table = b.p + b.tableOff;
    // The end in travel direction: a reversed road finishes at the first point of its table range.
    Reader ep(table + static_cast<size_t>(e.cReverse ? first : lastIdx) * 8, 8);
    const MAPPOINT end{ep.I32(), ep.I32()};
    Reader jr(b.p, b.n, b.jOff);
    for (int k = 0; k < b.j && jr.ok; ++k) {
      const uint32_t to = jr.U32();
      const int cnt = jr.I16();
      if (cnt < 0) break;
      const uint8_t* pts = jr.Take(static_cast<size_t>(cnt) * 8);
      if (!jr.ok) break;
      if (static_cast<int32_t>(to) != nextNo || cnt <= 1) continue;
      Reader p0(pts, 8);
      // The path must begin exactly where the road ends. The two reads happen in order, x then y,
      // because || evaluates its left side first.
      if (p0.I32() != end.x || p0.I32() != end.y) continue;
      // The path's first point repeats the road's end, so it is left out: a path of 4 points adds
      // 3.
      jpts = pts + 8;
      jn = cnt - 1 > kJunctionRoom ? kJunctionRoom : cnt - 1;
      break;
    }
  }
  // Allocated for the road's own points and the junction path together, so the path can be written
  // behind them without growing the arrays.
  r->pPoint = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(n + jn)));
  r->pDistance = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(n + jn)));
  if (r->pPoint == nullptr || r->pDistance == nullptr) return false;
  for (int k = 0; k < n; ++k) r->pDistance[k] = Reader(seg + 4 * k, 4).I32();
  // Texts: the lane text as stored (the background data may already have set the road's own),
  // name, sign (the foreground data's is kept), English name, English sign.
  if (last) {
    if (!rd->Skip(len.lane)) return false;
    uint8_t* name = nullptr;
    uint8_t nameLen = 0;
    if (!ReadText(rd, len.name, &name, &nameLen, CommonName())) return false;
    r->pName = name;
    r->cNameLen = nameLen;
    if (!rd->Skip(len.sign)) return false;
    char* eName = nullptr;
    uint8_t eNameLen = 0;
    if (!ReadEText(rd, len.eName, &eName, &eNameLen, CommonEName())) return false;
    r->szEName = eName;
    r->cENameLen = eNameLen;
    if (!rd->Skip(len.eSign)) return false;
  } else {
    uint8_t* lane = nullptr;
    uint8_t laneLen = 0;
    if (!ReadText(rd, len.lane, &lane, &laneLen, nullptr)) return false;
    r->szLane = reinterpret_cast<char*>(lane);
    r->cLaneLen = laneLen;
    if (!ReadText(rd, len.name, &r->pName, &r->cNameLen, CommonName())) return false;
    if (!ReadText(rd, len.sign, &r->pSign, &r->cSignLen, nullptr)) return false;
    if (!ReadEText(rd, len.eName, &r->szEName, &r->cENameLen, CommonEName())) return false;
    if (!ReadEText(rd, len.eSign, &r->szESign, &r->cESignLen, nullptr)) return false;
  }
  CopyTablePoints(b.p + b.tableOff, first, n, e.cReverse != 0, r->pPoint);
  r->lPointNum = n;
  // The maneuver point lies on the road's own points.
  if (r->lTurnPoint < 0 || r->lTurnPoint >= n) r->lTurnPoint = n - 1;
  if (jn > 0) {
    // The last of the road's own points is where the junction path starts, so the first distance
    // below is measured from there.
    r->nJoinPoint = static_cast<uint16_t>(n - 1);
    for (int k = 0; k < jn; ++k) {
      Reader p(jpts + static_cast<size_t>(k) * 8, 8);
      const MAPPOINT q{p.I32(), p.I32()};
      r->pPoint[n + k] = q;
      r->pDistance[n + k] =
          PUB_CalcDistance(r->pPoint[n + k - 1].x, r->pPoint[n + k - 1].y, q.x, q.y);
      // The box from the head was stored without these points. SetMinY afterwards replaces the
      // minimum y with one taken from the full list.
      WidenBox(r, q);
    }
    r->lPointNum = n + jn;
  }
  SetMinY(r);
  // Comes after the background data, which overwrites cFlag.
  if (r->cRoadType > 19) r->cFlag |= 0x10;
  // The direction of travel comes from the index entry and replaces the value read from the head.
  r->cReverse = e.cReverse;
  return true;
}

}  // namespace

// Applies the first entry whose direction matches and ignores the rest. An entry is 4 bytes
// followed by its lane text, so entries that don't match still have to be read to find the next
// one. The result is 0 whether or not anything matched.
int RoutePro_GetBkgndData(const uint8_t* data, int32_t size, int count, int direction,
                          GuideRoad* road) {
  if (data == nullptr || road == nullptr || size <= 0) return 0;
  Reader rd(data, static_cast<size_t>(size));
  for (int k = 0; k < count && rd.ok; ++k) {
    const int16_t pic = static_cast<int16_t>(rd.U16());
    const uint8_t len = rd.U8();
    const uint8_t h = rd.U8();
    const uint8_t* text = rd.Take(len);
    if (!rd.ok || (h & 0x0F) != direction) continue;
    // Assigns the whole flag byte, so callers must add their own bits after this call.
    road->cFlag = h >> 4;
    road->lPicNo = pic;
    // An entry without text leaves the lane text the road already has.
    if (len != 0) {
      std::free(road->szLane);
      road->szLane = reinterpret_cast<char*>(CopyText(text, len));
      road->cLaneLen = road->szLane != nullptr ? len : 0;
    }
    break;
  }
  return 0;
}

// Applies the first entry that leads to nextRoad. An entry is 12 bytes followed by the sign and
// the English sign. Call it after RoutePro_GetBkgndData, because it works on the lane text already
// in the road.
int RoutePro_GetFrgndData(const uint8_t* data, int32_t size, int count, uint32_t nextRoad,
                          GuideRoad* road) {
  if (data == nullptr || road == nullptr || size <= 0) return 0;
  Reader rd(data, static_cast<size_t>(size));
  for (int k = 0; k < count && rd.ok; ++k) {
    const uint32_t to = rd.U32();
    const int16_t arrow = static_cast<int16_t>(rd.U16());
    const uint8_t sound = rd.U8();
    const uint8_t s = rd.U8();
    const uint16_t mask = rd.U16();
    const uint8_t e = rd.U8();
    rd.Skip(1);
    // Both texts are taken before the match is tested, so an entry for another road is passed over
    // completely.
    const uint8_t* sign = rd.Take(s);
    const uint8_t* esign = rd.Take(e);
    if (!rd.ok || to != nextRoad) continue;
    road->lArrNo = arrow;
    road->cSoundType = sound;
    RoutePro_MarkCurrentLane(road->szLane, road->cLaneLen, mask);
    // No lane leads to the next road, so the lane text is removed instead of being kept unmarked.
    if (mask == 0) {
      std::free(road->szLane);
      road->szLane = nullptr;
      road->cLaneLen = 0;
    }
    // An empty sign keeps an earlier one. Otherwise the old copy is freed before it is replaced.
    if (s > 0) {
      std::free(road->pSign);
      road->pSign = CopyText(sign, s);
      road->cSignLen = road->pSign != nullptr ? s : 0;
    }
    size_t en = 0;
    while (en < e && esign[en] != 0) ++en;
    if (en > 0) {
      std::free(road->szESign);
      road->szESign = reinterpret_cast<char*>(CopyText(esign, en));
      road->cESignLen = road->szESign != nullptr ? static_cast<uint8_t>(en) : 0;
    }
    break;
  }
  return 0;
}

// Decodes a whole run from the block that DATA_GetUpRoadGuideData has loaded, filling consecutive
// roads from index i. It returns 1 only if the entire run was decoded.
int RoutePro_GetRoadEx(GuideRoadIndexEntry* entries, int i, int count, GuideRoad* roads,
                       MeshDataObject* o) {
  if (entries == nullptr || roads == nullptr || o == nullptr || i < 0 || i >= count) return 0;
  const GuideRoadIndexEntry& e = entries[i];
  UpBlock b{};
  size_t at = 0;
  if (!ReadUpBlock(o, e.cReverse != 0, &b, &at) || b.roads < 1 || b.roads > kMaxRunRoads) return 0;
  // The run's roads take the places of its entries.
  const int run = b.roads < count - i ? b.roads : count - i;
  // The road after the run: the entries of the run's own roads are passed over.
  const int32_t nextNo = NextRoadNo(entries, i + (e.nRunLen > 0 ? e.nRunLen : 0), count, false);
  Reader rd(b.p, b.n, at);
  for (int k = 0; k < run; ++k) {
    GuideRoad* r = &roads[i + k];
    const bool last = k == run - 1;
    if (!DecodeUpRoad(b, &rd, e, e.lGuideNo + k, last, nextNo, r)) {
      if (r->pPoint == nullptr || r->pDistance == nullptr)
        kqnav::SetError(kqnav::kErrGuideNoMemory);
      // One bad record drops the whole run, including the roads already decoded, so that no
      // partial run stays in the array.
      for (int m = 0; m <= k; ++m) RoutePro_FreeRoad(&roads[i + m]);
      return 0;
    }
  }
  return 1;
}

// ---- Older layout ----

namespace {

// Room of an older-layout road: its own points and the reserved junction points.
int OldRoom(const GuideRoad& r) { return r.lTurnPoint + 1 + kJunctionRoom; }

}  // namespace

// Fills a road from the record at lGeomOffset in the map block. hasJunction reserves kJunctionRoom
// extra points, which RoutePro_GetComplexGeomData later fills. After a failure the road may
// already own its points, so the caller has to free it.
int RoutePro_GetGeomData(MeshDataObject* o, GuideRoadIndexEntry* e, GuideRoad* r, int hasJunction) {
  if (o == nullptr || e == nullptr || r == nullptr || o->pGeomBlock == nullptr ||
      e->lGeomOffset < 0)
    return 0;
  Reader rd(o->pGeomBlock, static_cast<size_t>(o->lGeomBlockLen),
            static_cast<size_t>(e->lGeomOffset));
  r->cRoadType = rd.U8() & 0x1F;
  rd.Skip(1);
  const uint8_t nameLen = rd.U8();
  r->cRoadForm = rd.U8();
  r->nRoadID = rd.I16();
  const int n = rd.U16();
  const uint8_t eNameLen = rd.U8();
  rd.Skip(3);
  r->lLength = rd.I32();
  const uint8_t* pairs = rd.Take(static_cast<size_t>(n) * 4);
  if (!rd.ok || n < 1) return 0;
  r->pPoint = static_cast<MAPPOINT*>(
      std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(n + (hasJunction ? kJunctionRoom : 0))));
  if (r->pPoint == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  for (int k = 0; k < n; ++k) {
    Reader p(pairs + 4 * k, 4);
    const int32_t dx = p.I16(), dy = p.I16();
    // Points are stored relative to the mesh origin, with y subtracted: origin (1000, 2000) with
    // dx 5 and dy 10 gives (1020, 1970).
    r->pPoint[e->cReverse ? n - 1 - k : k] =
        MAPPOINT{Sat32(int64_t{o->lOriginLon} + 4 * dx), Sat32(int64_t{o->lOriginLat} - 3 * dy)};
  }
  r->lPointNum = n;
  r->lTurnPoint = n - 1;
  // A nonzero join point also tells RoutePro_GetComplexRoad that room for the path was reserved.
  if (hasJunction) r->nJoinPoint = static_cast<uint16_t>(n - 1);
  if (!ReadText(&rd, nameLen, &r->pName, &r->cNameLen, CommonName())) return 0;
  if (!ReadEText(&rd, eNameLen, &r->szEName, &r->cENameLen, CommonEName())) return 0;
  return 1;
}

// Appends one part of a junction path to a road that RoutePro_GetGeomData has filled with junction
// room. It returns 1 even when the part is unusable, in which case the road is left unchanged.
int RoutePro_GetComplexGeomData(MeshDataObject* o, int32_t offset, int reverse, GuideRoad* r) {
  if (o == nullptr || r == nullptr || r->pPoint == nullptr || o->pGeomBlock == nullptr ||
      offset < 0 || r->lPointNum < 1)
    return 1;
  Reader rd(o->pGeomBlock, static_cast<size_t>(o->lGeomBlockLen), static_cast<size_t>(offset));
  // The part has the same head as a road in RoutePro_GetGeomData, of which only the point count
  // and the length are needed here.
  rd.Skip(6);
  const int n = rd.U16();
  rd.Skip(4);
  const int32_t len = rd.I32();
  const uint8_t* pairs = rd.Take(static_cast<size_t>(n) * 4);
  if (!rd.ok || n < 1) return 1;
  // The part's first point replaces the road's last one; the reserved points bound the path.
  const int base = r->lPointNum - 1;
  const int fit = OldRoom(*r) - base < n ? OldRoom(*r) - base : n;
  if (fit < 1) return 1;
  for (int k = 0; k < n; ++k) {
    const int at = reverse ? n - 1 - k : k;
    // Skips the point instead of ending the loop, because a reversed part starts at its highest
    // slot and may come into range later.
    if (at >= fit) continue;
    Reader p(pairs + 4 * k, 4);
    const int32_t dx = p.I16(), dy = p.I16();
    r->pPoint[base + at] =
        MAPPOINT{Sat32(int64_t{o->lOriginLon} + 4 * dx), Sat32(int64_t{o->lOriginLat} - 3 * dy)};
  }
  r->lLength = Sat32(int64_t{r->lLength} + len);
  r->lPointNum += fit - 1;
  return 1;
}

// Finds the entry that leads to nextRoad and appends its parts. An entry is a road number, a part
// count and 5 bytes per part, so one with 3 parts takes 20 bytes.
int RoutePro_GetComplexRoad(MeshDataObject* o, int32_t offset, int count, uint32_t nextRoad,
                            GuideRoad* r) {
  if (o == nullptr || o->pGuideBlock == nullptr || offset < 0 || r == nullptr || r->nJoinPoint == 0)
    return 0;
  Reader rd(o->pGuideBlock, static_cast<size_t>(o->lGuideBlockLen), static_cast<size_t>(offset));
  for (int k = 0; k < count && rd.ok; ++k) {
    const uint32_t to = rd.U32();
    const int m = rd.U8();
    const size_t partsAt = rd.pos;
    // Confirms that the whole part list lies within the block and moves on to the next entry. A
    // second reader then goes back to the list if this entry matches.
    if (!rd.Skip(static_cast<size_t>(m) * 5)) break;
    if (to != nextRoad) continue;
    Reader parts(o->pGuideBlock, static_cast<size_t>(o->lGuideBlockLen), partsAt);
    for (int p = 0; p < m; ++p) {
      const int32_t off = parts.I32();
      const int rev = parts.U8();
      // Parts must be added in stored order, as each one starts on the last point of the one
      // before.
      RoutePro_GetComplexGeomData(o, off, rev, r);
    }
    break;
  }
  return 0;
}

namespace {

// Needs the mesh's guide and map blocks in the object. It also writes lGeomOffset into the entry,
// because the geometry's position is known only from the unscrambled head.
bool DecodeOldRoad(GuideRoadIndexEntry* entries, int i, int count, GuideRoad* r,
                   MeshDataObject* o) {
  GuideRoadIndexEntry& e = entries[i];
  r->ulMeshKey = static_cast<uint32_t>(e.lMeshKey);
  r->lGuideNo = e.lGuideNo;
  if (o->pGuideBlock == nullptr || e.lOffset < 0 ||
      static_cast<int64_t>(e.lOffset) + kOldHeadSize > o->lGuideBlockLen)
    return false;
  uint8_t head[kOldHeadSize];
  // Unscrambling works on a copy, so the guide block stays as loaded and the same record can be
  // decoded again.
  std::memcpy(head, o->pGuideBlock + e.lOffset, kOldHeadSize);
  PUB_EncryptCode(head, kOldHeadSize, 1);
  Reader h(head, kOldHeadSize);
  const int j = h.U8(), fg = h.U8(), bg = h.U8();
  h.Skip(1);
  const uint32_t jOff = h.U16(), fgOff = h.U16(), bgOff = h.U16();
  h.Skip(2);
  const uint32_t geom = h.U32();
  if (geom > INT32_MAX) return false;
  e.lGeomOffset = static_cast<int32_t>(geom);
  const bool last = i == count - 1;
  // Junction room is requested only when the record lists junction entries and another road
  // follows to be joined.
  if (!RoutePro_GetGeomData(o, &e, r, j != 0 && !last)) return false;
  if (!last) {
    const auto next = static_cast<uint32_t>(NextRoadNo(entries, i, count, true));
    const int64_t rec = e.lOffset;
    // Offsets in the head count from the start of the record. The sum is made in 64 bits and
    // checked against the block, and a section that begins exactly at the block's end counts as
    // absent.
    auto part = [&](uint32_t off, const uint8_t** p, int32_t* size) {
      const int64_t at = rec + off;
      if (at > o->lGuideBlockLen) return false;
      *p = o->pGuideBlock + at;
      *size = static_cast<int32_t>(o->lGuideBlockLen - at);
      return *size > 0;
    };
    const uint8_t* p = nullptr;
    int32_t size = 0;
    // Same order as in the up-level decoder: the lane text has to exist before the foreground data
    // marks it.
    if (part(bgOff, &p, &size)) RoutePro_GetBkgndData(p, size, bg, e.cReverse, r);
    if (part(fgOff, &p, &size)) RoutePro_GetFrgndData(p, size, fg, next, r);
    if (static_cast<int32_t>(next) == e.lGuideNo) r->cSoundType = 76;
    if (e.cNoManeuver) r->cSoundType = 0;
    // The junction path is looked up by the entry directly after this one, whereas the foreground
    // data uses the next road with a maneuver.
    if (j != 0 && rec + jOff <= o->lGuideBlockLen)
      RoutePro_GetComplexRoad(o, static_cast<int32_t>(rec + jOff), j,
                              static_cast<uint32_t>(entries[i + 1].lGuideNo), r);
  }
  if (r->cRoadType > 19) r->cFlag |= 0x10;
  r->cReverse = e.cReverse;
  return true;
}

}  // namespace

// Decodes road i and the roads linked to it through lSameMesh while their mesh's blocks are
// loaded. One failure makes the result 0, but the remaining roads are still decoded.
int RoutePro_GetRoad(GuideRoadIndexEntry* entries, int i, int count, GuideRoad* roads,
                     MeshDataObject* o) {
  if (entries == nullptr || roads == nullptr || o == nullptr || i < 0 || i >= count) return 0;
  int result = 1;
  // The loop ends when a link leaves the range from i to count, and it takes at most count steps.
  for (int k = i, steps = 0; k >= i && k < count && steps < count;
       k = entries[k].lSameMesh, ++steps) {
    if (!DecodeOldRoad(entries, k, count, &roads[k], o)) {
      RoutePro_FreeRoad(&roads[k]);
      // The number and the flag are set after RoutePro_FreeRoad, which clears the whole road.
      roads[k].lGuideNo = entries[k].lGuideNo;
      roads[k].cFlag |= kGuideRoadNoData;
      result = 0;
    }
    // Links must lead forward. One that points to the same or an earlier entry, such as 0, ends
    // the chain.
    if (entries[k].lSameMesh <= k) break;
  }
  return result;
}
