// Decoder of the route-network guide record: one guide road per record, with the connection,
// lane and junction-path data that concern the road that follows. Every read is bounded by the
// loaded record; a record that runs past it leaves the road without data.
#include <cstdlib>
#include <cstring>

#include "guide_decode_util.h"
#include "guide_format.h"
#include "guide_prompts.h"
#include "guide_route.h"

using namespace kqroute::guidefmt;

namespace kqroute::guide {

// Appends two zero bytes that n does not count. An empty text gives an allocated empty string, so
// null means that the allocation failed. RoutePro_FreeRoad releases the copies stored in a road.
uint8_t* CopyText(const uint8_t* src, size_t n) {
  auto* t = static_cast<uint8_t*>(std::malloc(n + 2));
  if (t == nullptr) return nullptr;
  if (n > 0) std::memcpy(t, src, n);
  t[n] = t[n + 1] = 0;
  return t;
}

// The length must fit in one byte, so a longer string is cut to 255 bytes and the copy uses the
// cut length.
uint8_t* CopyCString(const char* s, uint8_t* len) {
  const size_t n = std::strlen(s);
  *len = static_cast<uint8_t>(n > 255 ? 255 : n);
  return CopyText(reinterpret_cast<const uint8_t*>(s), *len);
}

// Finds the number of the next road that has a maneuver, testing the first entry of a run and then
// stepping over the whole run. If entry 1 has cNoManeuver set and nRunLen 2, the entry tested next
// is 4. When none is found, the result is the number of entry i + 1 if the caller allows that,
// otherwise 0.
int32_t NextRoadNo(const GuideRoadIndexEntry* e, int i, int count, bool fallbackToNext) {
  for (int k = i + 1; k < count && k > i; k += e[k].nRunLen + 1) {
    if (e[k].nRunLen < 0) break;
    if (!e[k].cNoManeuver) return e[k].lGuideNo;
  }
  if (fallbackToNext && i + 1 < count) return e[i + 1].lGuideNo;
  return 0;
}

// A box of four zeros counts as empty and is seeded from the point. Without that, the box would
// stretch to the origin.
void WidenBox(GuideRoad* r, MAPPOINT p) {
  if (r->lMinX == 0 && r->lMaxX == 0 && r->lMaxY == 0 && r->lMinY == 0) {
    r->lMinX = r->lMaxX = p.x;
    r->lMinY = r->lMaxY = p.y;
    return;
  }
  if (p.x < r->lMinX) r->lMinX = p.x;
  if (p.x > r->lMaxX) r->lMaxX = p.x;
  if (p.y < r->lMinY) r->lMinY = p.y;
  if (p.y > r->lMaxY) r->lMaxY = p.y;
}

}  // namespace kqroute::guide

using namespace kqroute::guide;

void RoutePro_FreeRoad(GuideRoad* r) {
  if (r == nullptr) return;
  std::free(r->pName);
  std::free(r->szEName);
  std::free(r->pSign);
  std::free(r->szESign);
  std::free(r->szLane);
  std::free(r->pPoint);
  std::free(r->pDistance);
  // Clearing the whole road removes the freed pointers, so a second call frees nothing, and the
  // road can be filled again.
  std::memset(r, 0, sizeof *r);
}

// Sets the top bit of character i for each bit i of the mask: 0x0005 marks characters 0 and 2. The
// mask has 16 bits, so later characters are left alone.
int RoutePro_MarkCurrentLane(char* text, int length, uint16_t mask) {
  if (text == nullptr) return 0;
  for (int i = 0; i < length && i < 16; ++i)
    if (mask & (1u << i)) text[i] = static_cast<char>(static_cast<uint8_t>(text[i]) | 0x80);
  return 0;
}

namespace {

// Decodes the record loaded in the object into road i; false when it runs past the record.
bool DecodeRoad2(const GuideRoadIndexEntry* entries, int i, int count, GuideRoad* r,
                 const MeshDataObject* o) {
  const GuideRoadIndexEntry& e = entries[i];
  Reader rd(o->pBuf, o->lBufLen > 0 ? static_cast<size_t>(o->lBufLen) : 0);
  r->lGuideNo = e.lGuideNo;
  r->cRoadType = rd.U8() & 0x1F;
  r->cNameLen = rd.U8();
  r->cRoadForm = rd.U8();
  const uint8_t coding = rd.U8();
  const int n = rd.I16();
  r->nRoadID = rd.I16();
  r->lLength = rd.I32();
  r->ulMeshKey = rd.U32();
  // Braced initializers are evaluated from left to right, so x is read before y.
  MAPPOINT first{rd.I32(), rd.I32()};
  // Has to come before n - 1 is used as a size, because n = 0 would become a huge count when cast
  // to size_t.
  if (!rd.ok || n < 1 || coding > 1) return false;
  const uint8_t* name = rd.Take(r->cNameLen);
  const size_t stepSize = coding == 1 ? 4 : 2;
  const uint8_t* steps = rd.Take(static_cast<size_t>(n - 1) * stepSize);
  if (!rd.ok) return false;

  const bool last = i == count - 1;
  const uint8_t* junction = nullptr;
  int junctionN = 0;
  if (!last) {
    const uint8_t f = rd.U8();
    // Connection and junction words keep the road number in their low 24 bits, so the next number
    // is cut to the same width before it is compared.
    const uint32_t next = static_cast<uint32_t>(NextRoadNo(entries, i, count, true)) & 0xFFFFFF;
    uint16_t mask = 0;
    bool matched = false;
    // The loop goes on after a match, because the remaining entries vary in length and must be
    // read to reach the lane section. The first match wins.
    for (int c = 0; c < (f & kConnCountMask) && rd.ok; ++c) {
      const uint32_t w = rd.U32();
      const uint8_t g = rd.U8();
      const int16_t arrow = (g & kGArrow) ? rd.I16() : 0;
      const uint16_t laneMask = (g & kGLaneMask) ? rd.U16() : 0;
      uint8_t signLen = 0;
      const uint8_t* sign = nullptr;
      if (g & kGSignMask) {
        signLen = rd.U8();
        sign = rd.Take(signLen);
      }
      if (!rd.ok || matched || (w & 0xFFFFFF) != next) continue;
      matched = true;
      r->cSoundType = static_cast<uint8_t>(w >> 24);
      if (g & kGArrow) r->lArrNo = arrow;
      if (g & kGLaneMask) mask = laneMask;
      if (g & kGSignMask) {
        r->cSignNum = g & kGSignMask;
        r->pSign = CopyText(sign, signLen);
        r->cSignLen = r->pSign != nullptr ? signLen : 0;
      }
    }
    if (f & kConnLanes) {
      const int lanes = rd.U8();
      for (int l = 0; l < lanes && rd.ok; ++l) {
        const int16_t pic = rd.I16();
        const uint8_t len = rd.U8();
        const uint8_t h = rd.U8();
        const uint8_t* text = rd.Take(len);
        // The low half of h is the direction the lane entry applies to, and the high half becomes
        // cFlag.
        if (!rd.ok || (h & 0x0F) != e.cReverse) continue;
        r->cFlag = h >> 4;
        r->lPicNo = pic;
        if (len == 0) continue;
        std::free(r->szLane);
        r->szLane = reinterpret_cast<char*>(CopyText(text, len));
        r->cLaneLen = r->szLane != nullptr ? len : 0;
        RoutePro_MarkCurrentLane(r->szLane, r->cLaneLen, mask);
        // With no lane bit from the matched connection, the lane text is dropped again, while the
        // flag and picture number stay.
        if (mask == 0) {
          std::free(r->szLane);
          r->szLane = nullptr;
          r->cLaneLen = 0;
        }
      }
    }
    // The order matters: 76 replaces the connection's sound when the next road has this road's own
    // number, and cNoManeuver then overrides both with 0.
    if (static_cast<int32_t>(next) == (e.lGuideNo & 0xFFFFFF)) r->cSoundType = 76;
    if (e.cNoManeuver) r->cSoundType = 0;
    if (f & kConnJunction) {
      const int paths = rd.U8();
      for (int j = 0; j < paths && rd.ok; ++j) {
        const uint32_t w = rd.U32();
        const int pn = static_cast<int>(w >> 24);
        int16_t extra = 0;
        const uint8_t* js = nullptr;
        // A path of pn points stores pn - 1 steps, as it starts from the road's end point. A path
        // with pn 0 has neither steps nor an extra length.
        if (pn != 0) {
          extra = rd.I16();
          js = rd.Take(static_cast<size_t>(pn - 1) * 2);
        }
        if (!rd.ok) break;
        if ((w & 0xFFFFFF) == next) {
          r->lLength = Sat32(int64_t{r->lLength} + extra);
          junction = js;
          junctionN = pn;
          break;
        }
      }
    }
    if (!rd.ok) return false;
  }

  // The 50 reserved points bound the junction path.
  const int extraPts =
      junctionN > 1 ? (junctionN - 1 > kJunctionRoom ? kJunctionRoom : junctionN - 1) : 0;
  r->pPoint = static_cast<MAPPOINT*>(std::malloc(
      sizeof(MAPPOINT) * static_cast<size_t>(n + (junction != nullptr ? kJunctionRoom : 0))));
  if (r->pPoint == nullptr) return false;
  MAPPOINT p = first;
  for (int k = 0; k < n; ++k) {
    if (k > 0) {
      const uint8_t* s = steps + static_cast<size_t>(k - 1) * stepSize;
      if (coding == 1) {
        p.x = Sat32(int64_t{p.x} + static_cast<int16_t>(s[0] | s[1] << 8));
        p.y = Sat32(int64_t{p.y} + static_cast<int16_t>(s[2] | s[3] << 8));
      } else {
        p.x = Sat32(int64_t{p.x} + 2 * static_cast<int8_t>(s[0]));
        p.y = Sat32(int64_t{p.y} + 2 * static_cast<int8_t>(s[1]));
      }
    }
    // Steps are summed in stored order and only the slot is mirrored: with n = 3, a reversed road
    // fills slots 2, 1, 0.
    r->pPoint[e.cReverse ? n - 1 - k : k] = p;
  }
  if (r->cNameLen > 0) {
    r->pName = CopyText(name, r->cNameLen);
    if (r->pName == nullptr) r->cNameLen = 0;
  }
  r->lPointNum = n;
  r->lTurnPoint = n - 1;
  // The path continues from the road's last point in travel order. With n = 5 and three extra
  // points, nJoinPoint is 4, slots 5 to 7 are filled and lPointNum is 8, while lTurnPoint stays at
  // 4.
  if (extraPts > 0) {
    r->nJoinPoint = static_cast<uint16_t>(n - 1);
    MAPPOINT q = r->pPoint[n - 1];
    for (int k = 0; k < extraPts; ++k) {
      q.x = Sat32(int64_t{q.x} + 2 * static_cast<int8_t>(junction[2 * k]));
      q.y = Sat32(int64_t{q.y} + 2 * static_cast<int8_t>(junction[2 * k + 1]));
      r->pPoint[n + k] = q;
    }
    r->lPointNum = n + extraPts;
  }
  // Added last, because a matching lane entry assigns the whole of cFlag.
  if (r->cRoadType > 19) r->cFlag |= 0x10;
  r->cReverse = e.cReverse;
  return true;
}

}  // namespace

// Decodes the record that is in the object now, so the caller must have loaded the one for entry
// i. On failure the road keeps only its guide number, and its partial data is freed.
int RoutePro_GetRoad2(GuideRoadIndexEntry* entries, int i, int count, GuideRoad* roads,
                      MeshDataObject* object) {
  if (entries == nullptr || roads == nullptr || object == nullptr || i < 0 || i >= count) return 0;
  if (DecodeRoad2(entries, i, count, &roads[i], object)) return 1;
  RoutePro_FreeRoad(&roads[i]);
  roads[i].lGuideNo = entries[i].lGuideNo;
  return 0;
}
