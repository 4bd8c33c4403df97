// The saved guide route: writer and checked reader of "GuideRoad.dat", and outside routes.
#include "guide_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "file_head.h"
#include "geometry.h"
#include "guide_errors.h"
#include "guide_prompts.h"
#include "le_codec.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "kq/user_file.h"

namespace {

// A route file larger than this is refused as damaged (no real route comes near it).
constexpr size_t kGuideFileMaxSize = 64u << 20;

// Numbers are appended as four encoded bytes, narrower fields widened by the caller.
// FileCursor::I32 takes the same four bytes back, so a field written here needs its read at the
// same place in the loader.
void PutI32(std::vector<uint8_t>& o, int32_t v) {
  uint8_t b[4];
  kqnav::EncodeI32(b, v);
  o.insert(o.end(), b, b + 4);
}

// A null pointer with a nonzero length writes that many zero bytes instead of skipping them, so
// whatever follows keeps its place in the file. A zero length writes nothing, whatever the
// pointer.
void PutBytes(std::vector<uint8_t>& o, const void* p, size_t n) {
  if (n == 0) return;
  if (p == nullptr) {
    o.insert(o.end(), n, 0);
    return;
  }
  const auto* b = static_cast<const uint8_t*>(p);
  o.insert(o.end(), b, b + n);
}

// Fourteen numbers, 56 bytes, and then the name array at its full size, used or not. GetRoadInfo
// reads the fields in exactly this order; adding or moving one here without the same change there
// shifts everything behind it.
void PutRoadInfo(std::vector<uint8_t>& o, const ROADINFO& r) {
  PutI32(o, r.lMeshNo);
  PutI32(o, r.lRoadID);
  PutI32(o, r.lChinaID);
  PutI32(o, r.lRoadType);
  PutI32(o, r.lLon);
  PutI32(o, r.lLat);
  PutI32(o, r.bVtct);
  PutI32(o, r.nPtNo);
  PutI32(o, r.pStart.x);
  PutI32(o, r.pStart.y);
  PutI32(o, r.pVtct.x);
  PutI32(o, r.pVtct.y);
  PutI32(o, r.lDistance);
  PutI32(o, r.lDistFromSt);
  PutBytes(o, r.szRoadName, sizeof r.szRoadName);
}

// The order is the one GetStat reads. The remaining figures are stored too, but a loaded route
// does not use them: CopyRemaining overwrites them with the totals.
void PutStat(std::vector<uint8_t>& o, const PATHSTATISTICINFO& s) {
  const int32_t v[18] = {s.lTotalDis,        s.lTotalChargeDis,  s.lTotalHighwayDis,
                         s.lTotalCircleDis,  s.lTotalHighDis,    s.lTotalMidDis,
                         s.lTotalLowDis,     s.lTotalCharge,     s.lTotalTollGate,
                         s.lRemainDis,       s.lRemainChargeDis, s.lRemainHighwayDis,
                         s.lRemainCircleDis, s.lRemainHighDis,   s.lRemainMidDis,
                         s.lRemainLowDis,    s.lRemainCharge,    s.lRemainTollGate};
  for (int32_t x : v) PutI32(o, x);
}

// A road is a head of fixed size, then its texts, then all distances, then all points. GetRoad
// decodes the same offsets, so the two change together. The head starts zeroed, which gives any
// byte not set below a fixed value.
void PutRoad(std::vector<uint8_t>& o, const GuideRoad& r) {
  uint8_t h[kGuideFileRoadHead] = {};
  kqnav::EncodeU32(h + 0, r.ulMeshKey);
  kqnav::EncodeI16(h + 4, r.nRoadID);
  kqnav::EncodeU16(h + 6, r.nJoinPoint);
  h[8] = r.cFlag;
  h[9] = r.cRoadType;
  h[10] = r.cRoadForm;
  h[11] = r.cSavedSound;
  h[12] = r.cSoundType;
  // Texts that are missing are stored as empty.
  const uint8_t lane = r.szLane != nullptr ? r.cLaneLen : 0;
  const uint8_t name = r.pName != nullptr ? r.cNameLen : 0;
  const uint8_t ename = r.szEName != nullptr ? r.cENameLen : 0;
  const uint8_t sign = r.pSign != nullptr ? r.cSignLen : 0;
  const uint8_t esign = r.szESign != nullptr ? r.cESignLen : 0;
  // The lengths stand in the head as lane, name, English name, sign, English sign, while the texts
  // themselves follow as lane, sign, English sign, name, English name. The table in GetRoad pairs
  // them up again.
  h[13] = lane;
  h[14] = name;
  h[15] = ename;
  h[16] = sign;
  h[17] = esign;
  h[18] = r.cSignNum;
  h[19] = r.cReverse;
  kqnav::EncodeI32(h + 20, r.lLength);
  kqnav::EncodeI32(h + 24, r.lTurnPoint);
  kqnav::EncodeI32(h + 28, r.lPicNo);
  kqnav::EncodeI32(h + 32, r.lArrNo);
  kqnav::EncodeI32(h + 36, r.lMinX);
  kqnav::EncodeI32(h + 40, r.lMaxY);
  kqnav::EncodeI32(h + 44, r.lMaxX);
  kqnav::EncodeI32(h + 48, r.lMinY);
  // A road without a point array is stored with count 0, and both loops at the end then write
  // nothing. The count in the head thus agrees with the bytes that follow.
  const int32_t n = r.pPoint != nullptr && r.lPointNum > 0 ? r.lPointNum : 0;
  kqnav::EncodeI32(h + 52, n);
  kqnav::EncodeI32(h + 56, r.lGuideNo);
  PutBytes(o, h, sizeof h);
  PutBytes(o, r.szLane, lane);
  PutBytes(o, r.pSign, sign);
  PutBytes(o, r.szESign, esign);
  PutBytes(o, r.pName, name);
  PutBytes(o, r.szEName, ename);
  // Distances not worked out are written as zeros, because the reader counts on 12 bytes for each
  // point: 4 for its distance and 8 for its coordinates.
  for (int32_t i = 0; i < n; ++i) PutI32(o, r.pDistance != nullptr ? r.pDistance[i] : 0);
  for (int32_t i = 0; i < n; ++i) {
    PutI32(o, r.pPoint[i].x);
    PutI32(o, r.pPoint[i].y);
  }
}

// Reads what the file holds, every read checked against what remains.
struct FileCursor {
  const uint8_t* p;
  size_t left;
  // The request is compared with what is left before the pointer moves, and a refused read leaves
  // the cursor where it was. The pointer handed out leads into the file buffer, so it is good only
  // as long as that buffer lives; text to be kept must be copied.
  bool Take(size_t n, const uint8_t** out) {
    if (n > left) return false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
  bool I32(int32_t* v) {
    const uint8_t* b = nullptr;
    if (!Take(4, &b)) return false;
    *v = kqnav::DecodeI32(b);
    return true;
  }
};

// The table of field addresses stands in the order PutRoadInfo writes. On a short read the fields
// already taken keep their new values, so a false result means a partly filled entry.
bool GetRoadInfo(FileCursor& c, ROADINFO* r) {
  int32_t* f[] = {&r->lMeshNo, &r->lRoadID, &r->lChinaID,  &r->lRoadType,  &r->lLon,
                  &r->lLat,    &r->bVtct,   &r->nPtNo,     &r->pStart.x,   &r->pStart.y,
                  &r->pVtct.x, &r->pVtct.y, &r->lDistance, &r->lDistFromSt};
  for (int32_t* x : f)
    if (!c.I32(x)) return false;
  const uint8_t* b = nullptr;
  if (!c.Take(sizeof r->szRoadName, &b)) return false;
  std::memcpy(r->szRoadName, b, sizeof r->szRoadName);
  // The name in the file may fill the whole array, so the last byte is forced to zero to keep
  // later string reads inside it.
  r->szRoadName[sizeof r->szRoadName - 1] = '\0';
  return true;
}

bool GetStat(FileCursor& c, PATHSTATISTICINFO* s) {
  int32_t* f[] = {&s->lTotalDis,        &s->lTotalChargeDis,  &s->lTotalHighwayDis,
                  &s->lTotalCircleDis,  &s->lTotalHighDis,    &s->lTotalMidDis,
                  &s->lTotalLowDis,     &s->lTotalCharge,     &s->lTotalTollGate,
                  &s->lRemainDis,       &s->lRemainChargeDis, &s->lRemainHighwayDis,
                  &s->lRemainCircleDis, &s->lRemainHighDis,   &s->lRemainMidDis,
                  &s->lRemainLowDis,    &s->lRemainCharge,    &s->lRemainTollGate};
  for (int32_t* x : f)
    if (!c.I32(x)) return false;
  return true;
}

// A text block of `len` bytes plus two zero bytes; none for length 0.
enum class TextResult { kOk, kShort, kNoMemory };
// Length 0 is a success that leaves the target pointer as it was, which is null in a freshly
// zeroed road. Otherwise the caller owns the block. A length of 5 allocates 7 bytes, and the two
// that are not copied over stay zero from calloc.
TextResult GetText(FileCursor& c, uint8_t len, uint8_t** out) {
  const uint8_t* b = nullptr;
  if (!c.Take(len, &b)) return TextResult::kShort;
  if (len == 0) return TextResult::kOk;
  auto* t = static_cast<uint8_t*>(std::calloc(len + 2u, 1));
  if (t == nullptr) return TextResult::kNoMemory;
  std::memcpy(t, b, len);
  *out = t;
  return TextResult::kOk;
}

// 0 ok, else the error word.
uint32_t GetRoad(FileCursor& c, GuideRoad* r) {
  // The road is filled as it is read, so an error can leave it with some blocks allocated. Nothing
  // is freed here: the blocks hang on the road, and the loader releases them with the whole route.
  const uint8_t* h = nullptr;
  if (!c.Take(kGuideFileRoadHead, &h)) return kqnav::kErrGuideFileShort;
  r->ulMeshKey = kqnav::DecodeU32(h + 0);
  r->nRoadID = kqnav::DecodeI16(h + 4);
  r->nJoinPoint = kqnav::DecodeU16(h + 6);
  r->cFlag = h[8];
  r->cRoadType = h[9];
  r->cRoadForm = h[10];
  r->cSavedSound = h[11];
  r->cSoundType = h[12];
  r->cSignNum = h[18];
  r->cReverse = h[19];
  r->lLength = kqnav::DecodeI32(h + 20);
  r->lTurnPoint = kqnav::DecodeI32(h + 24);
  r->lPicNo = kqnav::DecodeI32(h + 28);
  r->lArrNo = kqnav::DecodeI32(h + 32);
  r->lMinX = kqnav::DecodeI32(h + 36);
  r->lMaxY = kqnav::DecodeI32(h + 40);
  r->lMaxX = kqnav::DecodeI32(h + 44);
  r->lMinY = kqnav::DecodeI32(h + 48);
  // The count stays in a local until it has been checked; up to then the road's own point count
  // keeps its zero, so a failure in the texts does not leave a road claiming points it has no
  // array for.
  const int32_t n = kqnav::DecodeI32(h + 52);
  r->lGuideNo = kqnav::DecodeI32(h + 56);
  // Texts in file order: lane, sign, English sign, name, English name.
  struct {
    uint8_t len;
    uint8_t** dst;
    uint8_t* lenField;
  } texts[] = {{h[13], reinterpret_cast<uint8_t**>(&r->szLane), &r->cLaneLen},
               {h[16], &r->pSign, &r->cSignLen},
               {h[17], reinterpret_cast<uint8_t**>(&r->szESign), &r->cESignLen},
               {h[14], &r->pName, &r->cNameLen},
               {h[15], reinterpret_cast<uint8_t**>(&r->szEName), &r->cENameLen}};
  for (auto& t : texts) {
    const TextResult res = GetText(c, t.len, t.dst);
    if (res == TextResult::kShort) return kqnav::kErrGuideFileShort;
    if (res == TextResult::kNoMemory) return kqnav::kErrGuideNoMemory;
    *t.lenField = t.len;
  }
  // The point count is checked against the bytes that remain before anything is allocated.
  if (n < 0 || static_cast<uint64_t>(n) * 12u > c.left) return kqnav::kErrGuideFileShort;
  // The check above multiplies in 64 bits: a damaged count of 400,000,000 gives 4,800,000,000
  // bytes and is refused, where 32 bits would have wrapped to a smaller number that might pass.
  r->lPointNum = n;
  if (n == 0) return 0;
  r->pDistance = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(n)));
  r->pPoint = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(n)));
  if (r->pDistance == nullptr || r->pPoint == nullptr) return kqnav::kErrGuideNoMemory;
  // The results of these reads need no test, since the check of 12 bytes per point already covers
  // both loops.
  for (int32_t i = 0; i < n; ++i) c.I32(&r->pDistance[i]);
  for (int32_t i = 0; i < n; ++i) {
    c.I32(&r->pPoint[i].x);
    c.I32(&r->pPoint[i].y);
    // A point no position has is damage: nothing measures along it or drives to it.
    if (!kqnav::OnGlobe(r->pPoint[i].x, r->pPoint[i].y)) return kqnav::kErrGuideOffGlobe;
  }
  return 0;
}

// Indexes the file gives are held to the roads and points that were loaded: a turn point or a
// junction point beyond its road's points is the road's last point or none, a way point's road
// beyond the route none, and the longest road is the one loaded.
void HoldIndexesToWhatLoaded(GuideRoute* r) {
  int32_t most = 0;
  for (int32_t i = 0; i < r->lTotalRoad; ++i) {
    GuideRoad& g = r->pGuideRoad[i];
    // With 5 points, a turn point of 9 becomes 4. A road without points gets -1, so code using the
    // turn point as an index has to test it first.
    if (g.lTurnPoint < 0 || g.lTurnPoint >= g.lPointNum) g.lTurnPoint = g.lPointNum - 1;
    if (g.nJoinPoint >= g.lPointNum) g.nJoinPoint = 0;
    if (g.lPointNum > most) most = g.lPointNum;
  }
  // The loader sizes the work buffer from this value, so this must run before that allocation; the
  // figure in the file is not relied on.
  r->lMaxPointNum = most;
  for (int32_t& road : r->lPointRoad)
    if (road < -1 || road >= r->lTotalRoad) road = -1;
}

// A file over the size limit is reported with the same error word as a short one. Every other
// failure becomes the open error, which the loader passes over in silence.
bool ReadWhole(const char* path, std::vector<uint8_t>* out, uint32_t* err) {
  const kq::userfile::Status st = kq::userfile::ReadAll(path, kGuideFileMaxSize, out);
  *err = st == kq::userfile::Status::kOk         ? 0
         : st == kq::userfile::Status::kTooLarge ? kqnav::kErrGuideFileShort
                                                 : kqnav::kErrGuideOpenFailed;
  return st == kq::userfile::Status::kOk;
}

// A loaded route is driven from its beginning, so everything still lies ahead and each remaining
// figure equals its total.
void CopyRemaining(PATHSTATISTICINFO* s) {
  s->lRemainDis = s->lTotalDis;
  s->lRemainChargeDis = s->lTotalChargeDis;
  s->lRemainHighwayDis = s->lTotalHighwayDis;
  s->lRemainCircleDis = s->lTotalCircleDis;
  s->lRemainHighDis = s->lTotalHighDis;
  s->lRemainMidDis = s->lTotalMidDis;
  s->lRemainLowDis = s->lTotalLowDis;
  s->lRemainCharge = s->lTotalCharge;
  s->lRemainTollGate = s->lTotalTollGate;
}

}  // namespace

// The loader calls this with a null pointer and length 0 to leave the saved file without content.
int GuideFile_Replace(const char* path, const uint8_t* bytes, size_t len) {
  return kq::userfile::Replace(path, bytes, len) ? 1 : 0;
}

bool GuideFile_DefaultPath(char* out, size_t size) {
  // snprintf returns the length the whole path needs, even when it had to cut it. With a size of
  // 16, a path of 15 characters fits with its terminator, while one of 16 gives false and leaves a
  // cut path in the buffer.
  const int n = std::snprintf(out, size, "%s%s", g_szUserDataPath, kGuideFileName);
  return n > 0 && static_cast<size_t>(n) < size;
}

int RoutePro_SaveGuideData(GuideRoute* route, const char* path) {
  if (!(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) || route == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNotGuiding);
    return 0;
  }
  if (path == nullptr) {
    kqnav::SetError(kqnav::kErrGuideOpenFailed);
    return 0;
  }
  // Distances along the guided route are worked out gradually as the vehicle moves on. The rest is
  // completed here, before any road is encoded, so that the file does not take in unfinished
  // values.
  if (route == g_pGuideData && g_lCalcDisRoad != route->lTotalRoad)
    RoutePro_CalcRoadDis(route, g_lCalcDisRoad, 0);

  std::vector<uint8_t> o;
  o.reserve(kGuideFileFixedSize +
            256u * static_cast<size_t>(route->lTotalRoad > 0 ? route->lTotalRoad : 0));
  // Room for the check code is left at the front. It can be filled in only at the end, when all
  // the bytes it covers are there.
  o.resize(KQ_CHECKCODE_SIZE);
  FILEHEAD head{};
  std::memcpy(head.szVersion, kGuideFileVersion, sizeof kGuideFileVersion);
  uint8_t hb[KQ_FILEHEAD_SIZE];
  kqnav::EncodeFileHead(head, hb);
  PutBytes(o, hb, sizeof hb);
  // The byte is 4 while g_cIsReverting is set and the current route number otherwise. The loader
  // hands it back through routeByte and, up to 4, takes it as the route style.
  o.push_back(g_cIsReverting ? 4 : static_cast<uint8_t>(g_lCurRoute));
  const int32_t total =
      route->pGuideRoad != nullptr && route->lTotalRoad > 0 ? route->lTotalRoad : 0;
  PutI32(o, total);
  PutI32(o, route->lManeuverNum);
  PutI32(o, route->lMaxPointNum);
  PutI32(o, route->lLeft);
  PutI32(o, route->lTop);
  PutI32(o, route->lRight);
  PutI32(o, route->lBottom);
  PutStat(o, route->stStat);
  PutI32(o, route->lRoadInfoNum);
  for (const ROADINFO& r : route->RoadInfo) PutRoadInfo(o, r);
  for (const auto& line : route->stVertLine)
    for (const MAPPOINT& p : line) {
      PutI32(o, p.x);
      PutI32(o, p.y);
    }
  PutI32(o, route->lDestSide);
  for (int32_t v : route->lPointRoad) PutI32(o, v);
  for (int32_t i = 0; i < total; ++i) PutRoad(o, route->pGuideRoad[i]);

  // The check code goes in with the data: the file is whole or not there at all.
  uint32_t code = 0;
  // The code is computed over everything behind its own place, file head included. The loader
  // checks the same range, so the start offset must stay equal in both.
  Global_GetCheckCodeBuf(o.data() + KQ_CHECKCODE_SIZE,
                         static_cast<int>(o.size() - KQ_CHECKCODE_SIZE), 0, &code);
  kqnav::EncodeU32(o.data(), code);
  if (!GuideFile_Replace(path, o.data(), o.size())) {
    kqnav::SetError(kqnav::kErrGuideOpenFailed);
    return 0;
  }
  return 1;
}

// On success the caller owns the returned route. Checks run from the cheapest to the deepest:
// check code, size, version, counts, then each road. The guiding flag is not touched here, unlike
// in RoutePro_LoadNetGuideRoad.
GuideRoute* RoutePro_LoadLocalGuideRoad(const char* path, int empty, uint8_t* routeByte) {
  if (path == nullptr) return nullptr;
  std::vector<uint8_t> file;
  uint32_t err = 0;
  // A file that cannot be read fails the check code: no error word.
  if (!ReadWhole(path, &file, &err)) {
    if (err != kqnav::kErrGuideOpenFailed) kqnav::SetError(err);
    return nullptr;
  }
  // A file with a wrong check code is ignored without an error word.
  if (file.size() <= KQ_CHECKCODE_SIZE ||
      !Global_CheckOutBuf(file.data() + KQ_CHECKCODE_SIZE,
                          static_cast<int>(file.size() - KQ_CHECKCODE_SIZE),
                          kqnav::DecodeU32(file.data())))
    return nullptr;
  if (file.size() < static_cast<size_t>(kGuideFileFixedSize)) {
    kqnav::SetError(kqnav::kErrGuideFileShort);
    return nullptr;
  }
  FILEHEAD head{};
  kqnav::DecodeFileHead(file.data() + KQ_CHECKCODE_SIZE, &head);
  if (std::strncmp(head.szVersion, kGuideFileVersion, sizeof kGuideFileVersion) != 0) {
    // A file of another version is emptied on request even though the load fails; the other
    // failures leave its content alone.
    if (empty == 1) GuideFile_Replace(path, nullptr, 0);
    kqnav::SetError(kqnav::kErrGuideFileVersion);
    return nullptr;
  }
  FileCursor c{file.data() + KQ_CHECKCODE_SIZE + KQ_FILEHEAD_SIZE,
               file.size() - KQ_CHECKCODE_SIZE - KQ_FILEHEAD_SIZE};
  const uint8_t* rb = nullptr;
  // The size check above guarantees this byte, so the pointer is set without testing the result.
  c.Take(1, &rb);
  const uint8_t byte = *rb;

  // Zeroed memory makes every pointer in the route start as null, so a load that breaks off leaves
  // null, not garbage, in whatever it had not reached.
  auto* r = static_cast<GuideRoute*>(std::calloc(1, sizeof(GuideRoute)));
  if (r == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return nullptr;
  }
  // The fixed part is there whole (size checked above).
  int32_t total = 0;
  c.I32(&total);
  c.I32(&r->lManeuverNum);
  c.I32(&r->lMaxPointNum);
  c.I32(&r->lLeft);
  c.I32(&r->lTop);
  c.I32(&r->lRight);
  c.I32(&r->lBottom);
  GetStat(c, &r->stStat);
  c.I32(&r->lRoadInfoNum);
  for (ROADINFO& ri : r->RoadInfo) GetRoadInfo(c, &ri);
  for (auto& line : r->stVertLine)
    for (MAPPOINT& p : line) {
      c.I32(&p.x);
      c.I32(&p.y);
    }
  c.I32(&r->lDestSide);
  for (int32_t& v : r->lPointRoad) c.I32(&v);

  // Counts from the file must fit what remains of it: every road has at least its head, every
  // point at least its 12 bytes.
  uint32_t bad = 0;
  if (total <= 0 || static_cast<uint64_t>(total) * kGuideFileRoadHead > c.left ||
      r->lRoadInfoNum < 0 || r->lRoadInfoNum > kGuideMaxSlots || r->lMaxPointNum < 0 ||
      static_cast<uint64_t>(r->lMaxPointNum) * 12u > c.left)
    bad = kqnav::kErrGuideFileShort;
  if (bad == 0) {
    r->pGuideRoad =
        static_cast<GuideRoad*>(std::calloc(static_cast<size_t>(total), sizeof(GuideRoad)));
    if (r->pGuideRoad == nullptr)
      bad = kqnav::kErrGuideNoMemory;
    else
      r->lTotalRoad = total;
  }
  // The loop ends at the first bad road. Later roads stay all zero from calloc, and the route is
  // released as a whole below.
  for (int32_t i = 0; bad == 0 && i < total; ++i) bad = GetRoad(c, &r->pGuideRoad[i]);
  if (bad == 0) HoldIndexesToWhatLoaded(r);
  if (bad == 0) {
    // Entries of 24 bytes, two for each point of the longest road plus 20, but at least 200: a
    // longest road of 50 points gives 120 and so 200, one of 100 points gives 220.
    const int32_t entries = r->lMaxPointNum * 2 + 20 > 200 ? r->lMaxPointNum * 2 + 20 : 200;
    r->pWorkBuf = std::calloc(static_cast<size_t>(entries), 24);
    if (r->pWorkBuf == nullptr) bad = kqnav::kErrGuideNoMemory;
  }
  if (bad != 0) {
    RoutePro_ReleaseGuideData(r);
    kqnav::SetError(bad);
    return nullptr;
  }
  // The file is emptied only now, with the route complete in memory, so running out of memory on
  // the way does not cost the saved route.
  if (empty == 1) GuideFile_Replace(path, nullptr, 0);
  CopyRemaining(&r->stStat);
  // Only a route that loaded whole, with a style the planner knows, sets the route style.
  if (byte <= 4) g_kqNEGlobal.cRouteStyle = byte;
  if (routeByte != nullptr) *routeByte = byte;
  return r;
}

// Builds a route from data the caller keeps: names and points are copied, and the result belongs
// to the caller. It is refused while guidance is on, and needs at least two position entries and
// one road.
GuideRoute* RoutePro_LoadNetGuideRoad(const NETGUIDEDATA* net) {
  if (net == nullptr || net->lRoadInfoNum < 2 || net->lRoadInfoNum > kGuideMaxSlots ||
      net->lTotalRoad <= 0 || net->pNetGuideRoad == nullptr ||
      (g_kqNEGlobal.ulFlags & KQFLAG_GUIDING)) {
    kqnav::SetError(kqnav::kErrGuideOutsideRouteRefused);
    return nullptr;
  }
  // All roads are checked before anything is allocated, so a refusal has nothing to release. A
  // road with no points may have a null point array, and one with no name a null name.
  for (int32_t i = 0; i < net->lTotalRoad; ++i) {
    const NETGUIDEROAD& nr = net->pNetGuideRoad[i];
    if (nr.lPointNum < 0 || (nr.lPointNum > 0 && nr.pPoint == nullptr) ||
        (nr.cNameLen > 0 && nr.szRoadName == nullptr)) {
      kqnav::SetError(kqnav::kErrGuideOutsideRouteRefused);
      return nullptr;
    }
    for (int32_t k = 0; k < nr.lPointNum; ++k)
      if (!kqnav::OnGlobe(nr.pPoint[k].x, nr.pPoint[k].y)) {
        kqnav::SetError(kqnav::kErrGuideOffGlobe);
        return nullptr;
      }
  }
  auto* r = static_cast<GuideRoute*>(std::calloc(1, sizeof(GuideRoute)));
  if (r == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return nullptr;
  }
  r->lRoadInfoNum = net->lRoadInfoNum;
  // The entry count was held to kGuideMaxSlots above, so the copy stays inside the array; unused
  // slots remain zero.
  std::memcpy(r->RoadInfo, net->RoadInfo,
              sizeof(ROADINFO) * static_cast<size_t>(net->lRoadInfoNum));
  r->pGuideRoad =
      static_cast<GuideRoad*>(std::calloc(static_cast<size_t>(net->lTotalRoad), sizeof(GuideRoad)));
  if (r->pGuideRoad == nullptr) {
    std::free(r);
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return nullptr;
  }
  // The road count is set before the roads are filled, so that a release halfway through knows how
  // many there are; those not reached are still zero.
  r->lTotalRoad = net->lTotalRoad;
  for (int32_t i = 0; i < net->lTotalRoad; ++i) {
    const NETGUIDEROAD& nr = net->pNetGuideRoad[i];
    GuideRoad& g = r->pGuideRoad[i];
    g.cSoundType = nr.cSoundType;
    g.cRoadType = nr.cRoadLevel;
    g.lLength = nr.lRoadLength;
    // An outside route names its roads in text, not in the map data's text index words.
    g.cFlag = kGuideRoadTextName;
    const uint8_t* name = nr.szRoadName;
    size_t len = nr.cNameLen;
    // A road without a name gets the first common text, so each road of a finished route has a
    // name block of its own.
    if (len == 0) {
      name = reinterpret_cast<const uint8_t*>(g_strCommon[0]);
      len = std::strlen(g_strCommon[0]);
    }
    g.pName = static_cast<uint8_t*>(std::calloc(len + 2, 1));
    bool ok = g.pName != nullptr;
    if (ok) {
      std::memcpy(g.pName, name, len);
      g.cNameLen = static_cast<uint8_t>(len);
    }
    g.lPointNum = nr.lPointNum;
    if (ok && nr.lPointNum > 0) {
      g.pPoint =
          static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(nr.lPointNum)));
      ok = g.pPoint != nullptr;
      if (ok)
        std::memcpy(g.pPoint, nr.pPoint, sizeof(MAPPOINT) * static_cast<size_t>(nr.lPointNum));
    }
    if (!ok) {
      // The count was set before the point array was allocated. It goes back to zero so that the
      // release does not meet a road with points counted but no array.
      g.lPointNum = 0;
      RoutePro_ReleaseGuideData(r);
      kqnav::SetError(kqnav::kErrGuideNoMemory);
      return nullptr;
    }
    // The turn point is the road's last point, as no junction path is appended to an outside road;
    // without points it is -1.
    g.lTurnPoint = nr.lPointNum - 1;
    if (nr.lPointNum > r->lMaxPointNum) r->lMaxPointNum = nr.lPointNum;
  }
  // These three work on the finished route, so they come after the last road has been filled.
  RoutePro_GetVertLine(r);
  RoutePro_GetMinRect(r);
  RoutePro_GetStatInfo(r);
  // Set last, so a failed call leaves guidance off. From here on another outside route is refused
  // until the flag is cleared, and RoutePro_SaveGuideData no longer refuses for want of guidance.
  g_kqNEGlobal.ulFlags |= KQFLAG_GUIDING;
  return r;
}
