// Inputs of the position-argument fuzz target: records of one operation byte and four int32
// arguments (little-endian), each calling one export that takes positions, rectangles, screen
// points or indices as plain ints, the natives of com.quillfen.jvq.Kartova among them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace navfuzz::coords {

inline constexpr size_t kRecordBytes = 17;
inline constexpr size_t kMaxRecords = 160;

enum Op : uint8_t {
  kDistance,     // native JVQ_CalcDistance(a, b, c, d), and PUB_LinePoint along it
  kAdmincode,    // native JVQ_GetAdmincode(a, b)
  kMoveMap,      // native JVQ_MoveMap(a & 3, b, c)
  kSetParam,     // native JVQ_SetParam(a, b)
  kViewAngle,    // native JVQ_Set3DMapInfo(a, b)
  kWritePos,     // LOC_IF_WriteCurrPos(a, b, c), then a sample to extrapolate from it
  kBindRoad,     // JVQ_GetBindRoad(a, b, c & 1)
  kAvoidRoad,    // JVQ_GetAvoidRoadInfo(a, b)
  kAvoidBlock,   // JVQ_GetAvoidBlockInfo with the rectangle a, b, c, d
  kNearBy,       // JVQ_GetNearByInfo(a, b, c % 3)
  kMapData,      // JVQ_IF_GetMapData(a, b)
  kConvert,      // JVQ_ConvertCoord(d & 1, a, b, c, d)
  kXYToWor,      // PUB_XYToWor(a, b, c as two int16, level d & 3)
  kIndexNative,  // native a % kIndexNatives (jni of indexes, counts and codes) with b, c
  kDatum,        // native wgtochina_lb(d & 1, a, b, c, 0, d)
  kNearPoi,      // JVQ_GetNearPOI(a, b)
  kTransf3d,     // JVQ_TransfTo3dWor(a, b), the 3D renderer's car position
  kMapObj,       // PUB_GetMapObj centred on a, b with the screen c, d, ~c, ~d
  kOps
};

// The natives of kIndexNative, in order: Theme_SetPaletteDay(b), Theme_SetPaletteNight(b),
// Theme_GetPaletteNum(b), JVQ_GetParam(b), JVQ_TmcSelectCityDir(b), JVQ_TmcSelectCityDirEx(b),
// JVQ_CheckAvoidRoad(b), JVQ_SetPluseType(b), JVQ_SetMapMatchState(b), JVQ_SetCurAdmin(b),
// JVQ_GetAreaDataFlag(b), JVQ_SaveFavorite(b), JVQ_DelFavorite(b, c).
inline constexpr uint32_t kIndexNatives = 13;

struct Record {
  uint8_t op;
  int32_t a, b, c, d;
};

inline int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

inline Record Decode(const uint8_t* p) {
  return Record{static_cast<uint8_t>(p[0] % kOps), Int32At(p + 1), Int32At(p + 5), Int32At(p + 9),
                Int32At(p + 13)};
}

inline void Encode(const Record& r, uint8_t* p) {
  p[0] = r.op;
  const int32_t v[4] = {r.a, r.b, r.c, r.d};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      p[1 + 4 * i + k] = static_cast<uint8_t>(static_cast<uint32_t>(v[i]) >> (8 * k));
}

}  // namespace navfuzz::coords
