// The engine's exports that take positions, rectangles, screen points and indices as plain ints,
// with whatever ints the input holds (coords_fuzz.h): the engine is started once on the sample
// roots, each input resets the positioning and the settings and runs its records one by one.
// Whatever the ints, no position off the globe may come back from the positioning, reach the car
// or the car, and a distance is no distance (kNoDistance) exactly when a point is off the globe.
#include <jni.h>

#include <cstdint>
#include <cstdlib>

#include "car_info.h"
#include "coords_fuzz.h"
#include "engine_fuzz.h"
#include "geometry.h"
#include "jvq_3d_api.h"
#include "jvq_api.h"
#include "jvq_poi_api.h"
#include "loc_api.h"
#include "map_bind.h"

// Natives of com.quillfen.jvq.Kartova that read nothing of the VM: called as the VM binds them.
extern "C" {
// C linkage names carry no parameter types, so a declaration here that differs from the native's
// definition still links. Keep the argument lists in step by hand.
jint Java_com_quillfen_jvq_Kartova_JVQ_1CalcDistance(JNIEnv*, jclass, jint, jint, jint, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAdmincode(JNIEnv*, jclass, jint, jint);
void Java_com_quillfen_jvq_Kartova_JVQ_1MoveMap(JNIEnv*, jclass, jint, jint, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1SetParam(JNIEnv*, jclass, jint, jint);
void Java_com_quillfen_jvq_Kartova_JVQ_1Set3DMapInfo(JNIEnv*, jclass, jint, jint);
jint Java_com_quillfen_jvq_Kartova_Theme_1SetPaletteDay(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_Theme_1SetPaletteNight(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_Theme_1GetPaletteNum(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1GetParam(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1TmcSelectCityDir(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1TmcSelectCityDirEx(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1CheckAvoidRoad(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1SetPluseType(JNIEnv*, jclass, jint);
void Java_com_quillfen_jvq_Kartova_JVQ_1SetMapMatchState(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1SetCurAdmin(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAreaDataFlag(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1SaveFavorite(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_JVQ_1DelFavorite(JNIEnv*, jclass, jint, jint);
jint Java_com_quillfen_jvq_Kartova_wgtochina_1lb(JNIEnv*, jclass, jint, jint, jint, jint, jint,
                                                 jint, jintArray, jintArray);
}

namespace {

namespace co = navfuzz::coords;

// Runs after every record, whatever its operation was. The engine's position is judged only when
// the read answers 1, while the car's is judged each time. The car must therefore stand on the
// globe before the first record runs.
void Check() {
  int32_t lon = 0, lat = 0, heading = 0;
  if (LOC_IF_ReadCurrPos(&lon, &lat, &heading) == 1 &&
      (!kqnav::OnGlobe(lon, lat) || heading < 0 || heading >= 3600))
    abort();
  if (!kqnav::OnGlobe(g_CarInfo.lLon, g_CarInfo.lLat)) abort();
}

// The modulo is taken on an unsigned value, so any input picks a native: an argument of -1 becomes
// 4294967295, which leaves 8 and calls SetMapMatchState. The default branch serves the last
// number, 12, and is the only one to use c. A native added here is reached only once kIndexNatives
// grows with it.
void IndexNative(uint32_t which, jint b, jint c) {
  switch (which % co::kIndexNatives) {
    case 0:
      Java_com_quillfen_jvq_Kartova_Theme_1SetPaletteDay(nullptr, nullptr, b);
      break;
    case 1:
      Java_com_quillfen_jvq_Kartova_Theme_1SetPaletteNight(nullptr, nullptr, b);
      break;
    case 2:
      Java_com_quillfen_jvq_Kartova_Theme_1GetPaletteNum(nullptr, nullptr, b);
      break;
    case 3:
      Java_com_quillfen_jvq_Kartova_JVQ_1GetParam(nullptr, nullptr, b);
      break;
    case 4:
      Java_com_quillfen_jvq_Kartova_JVQ_1TmcSelectCityDir(nullptr, nullptr, b);
      break;
    case 5:
      Java_com_quillfen_jvq_Kartova_JVQ_1TmcSelectCityDirEx(nullptr, nullptr, b);
      break;
    case 6:
      Java_com_quillfen_jvq_Kartova_JVQ_1CheckAvoidRoad(nullptr, nullptr, b);
      break;
    case 7:
      Java_com_quillfen_jvq_Kartova_JVQ_1SetPluseType(nullptr, nullptr, b);
      break;
    case 8:
      Java_com_quillfen_jvq_Kartova_JVQ_1SetMapMatchState(nullptr, nullptr, b);
      break;
    case 9:
      Java_com_quillfen_jvq_Kartova_JVQ_1SetCurAdmin(nullptr, nullptr, b);
      break;
    case 10:
      Java_com_quillfen_jvq_Kartova_JVQ_1GetAreaDataFlag(nullptr, nullptr, b);
      break;
    case 11:
      Java_com_quillfen_jvq_Kartova_JVQ_1SaveFavorite(nullptr, nullptr, b);
      break;
    default:
      Java_com_quillfen_jvq_Kartova_JVQ_1DelFavorite(nullptr, nullptr, b, c);
      break;
  }
}

// Runs one decoded record and then Check. Most answers are dropped, since the aim is that the
// calls survive any argument. Three operations also test their own results: kDistance, kConvert
// and kXYToWor. The engine keeps its state between records, so a later one meets whatever view,
// settings and position the earlier ones left.
void Run(const co::Record& r) {
  switch (r.op) {
    case co::kDistance: {
      const jint d =
          Java_com_quillfen_jvq_Kartova_JVQ_1CalcDistance(nullptr, nullptr, r.a, r.b, r.c, r.d);
      const bool on = kqnav::OnGlobe(r.a, r.b) && kqnav::OnGlobe(r.c, r.d);
      // Negative is wrong in any case. Otherwise the answer must be kNoDistance when either end is
      // off the globe, and anything but that when both are on it.
      if (d < 0 || (on && d == kNoDistance) || (!on && d != kNoDistance)) abort();
      int32_t lon = 0, lat = 0;
      // Asks for the point half-way along. With an end off the globe nothing is written, so lon
      // and lat keep their zeros and only the call itself is exercised.
      PUB_LinePoint(r.a, r.b, r.c, r.d, &lon, &lat, on ? d / 2 : 0);
      if (on && !kqnav::OnGlobe(lon, lat)) abort();
      break;
    }
    case co::kAdmincode:
      Java_com_quillfen_jvq_Kartova_JVQ_1GetAdmincode(nullptr, nullptr, r.a, r.b);
      break;
    case co::kMoveMap:
      // The mask keeps the mode within 0..3 for negative values too: -1 gives 3.
      Java_com_quillfen_jvq_Kartova_JVQ_1MoveMap(nullptr, nullptr, r.a & 3, r.b, r.c);
      break;
    case co::kSetParam:
      Java_com_quillfen_jvq_Kartova_JVQ_1SetParam(nullptr, nullptr, r.a, r.b);
      break;
    case co::kViewAngle:
      Java_com_quillfen_jvq_Kartova_JVQ_1Set3DMapInfo(nullptr, nullptr, r.a, r.b);
      break;
    case co::kWritePos: {
      // The order matters: the position is written first, so the sample dispatched next finds it,
      // and Check then judges what the two calls made of it.
      LOC_IF_WriteCurrPos(r.a, r.b, r.c);
      GPSDRINFO e{};
      e.dwFlag = 1;
      e.Gps.cStatus = 'E';
      LOC_DispatchGpsDR(e, 0, 0);
      break;
    }
    case co::kBindRoad: {
      ROADINFO* out = nullptr;
      JVQ_GetBindRoad(&out, r.a, r.b, r.c & 1);
      break;
    }
    case co::kAvoidRoad: {
      AVOIDINFO a{};
      LINEOBJECT* lines = nullptr;
      int32_t n = 0;
      JVQ_GetAvoidRoadInfo(&a, &lines, &n, r.a, r.b);
      break;
    }
    case co::kAvoidBlock: {
      AVOIDINFO* avoids = nullptr;
      LINEOBJECT* lines = nullptr;
      int32_t na = 0, nl = 0;
      JVQ_GetAvoidBlockInfo(&avoids, &lines, &na, &nl, r.a, r.b, r.c, r.d);
      break;
    }
    case co::kNearBy: {
      MAPSEARCH s{};
      // A signed remainder can be negative, so the cast comes first: -1 becomes 4294967295 and
      // gives 0, where the plain remainder would be -1.
      JVQ_GetNearByInfo(r.a, r.b, static_cast<int32_t>(static_cast<uint32_t>(r.c) % 3), &s);
      break;
    }
    case co::kMapData: {
      MAPLINESET set{};
      JVQ_IF_GetMapData(r.a, r.b, &set);
      break;
    }
    case co::kConvert: {
      int32_t x = r.a, y = r.b, lon = r.c, lat = r.d;
      JVQ_ConvertCoord(r.d & 1, &x, &y, &lon, &lat);
      // Only an even d asks for a world position. The pair -1, -1 is accepted as the answer for a
      // screen point that shows no world.
      if ((r.d & 1) == 0 && !(lon == -1 && lat == -1) && !kqnav::OnGlobe(lon, lat)) abort();
      break;
    }
    case co::kXYToWor: {
      int32_t lon = 0, lat = 0;
      // One argument carries both offsets: the low half is x and the high half is y, each signed.
      // The value 100 | 200 << 16 gives x 100 and y 200, and 0xFFFB gives x -5 and y 0.
      PUB_XYToWor(r.a, r.b, &lon, &lat, static_cast<int16_t>(r.c), static_cast<int16_t>(r.c >> 16),
                  r.d & 3);
      // Level 3 is outside the table of PUB_XYToWor and writes nothing, so it is not judged. For
      // levels 0 to 2 even an origin at the ends of the int range must come back onto the globe.
      if ((r.d & 3) != 3 && !kqnav::OnGlobe(lon, lat)) abort();
      break;
    }
    case co::kDatum:
      // No out arrays: the native writes none and touches nothing of the VM.
      Java_com_quillfen_jvq_Kartova_wgtochina_1lb(nullptr, nullptr, r.d & 1, r.a, r.b, r.c, 0, r.d,
                                                  nullptr, nullptr);
      break;
    case co::kNearPoi: {
      POI poi{};
      JVQ_GetNearPOI(r.a, r.b, &poi);
      break;
    }
    case co::kTransf3d: {
      int32_t x = 0, y = 0, z = 0;
      JVQ_TransfTo3dWor(r.a, r.b, &x, &y, &z);
      break;
    }
    case co::kMapObj: {
      MAPOBJ view{};
      // The complement gives the opposite corner without overflow: INT32_MIN turns into INT32_MAX,
      // where a minus sign would overflow. A c of -1 - w makes the screen run from -1 - w to w.
      PUB_GetMapObj(r.a, r.b, r.c, r.d, ~r.c, ~r.d, g_MainMap.lUnitX, g_MainMap.lUnitY,
                    static_cast<uint8_t>(r.c & 3), static_cast<uint8_t>(r.d), r.a, &view);
      break;
    }
    case co::kIndexNative:
      IndexNative(static_cast<uint32_t>(r.a), r.b, r.c);
      break;
    default:
      break;
  }
  Check();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static makes the start happen once per process, on the first input. Without a running
  // engine no record means anything, so a failed start aborts.
  static const bool started = [] {
    if (!navfuzz::Start()) abort();
    atexit([] { PUB_Release(); });
    return true;
  }();
  (void)started;
  // From here to the car's position, what earlier inputs changed is put back, so that an input
  // gives the same result alone as after others.
  LOC_VarInit();
  PUB_ResetParam();
  g_kqNEGlobal.ulFlags = 0;
  g_kqNEGlobal.rcScreen = g_MainMap.rcScreen = RECT{0, 0, navfuzz::kWidth, navfuzz::kHeight};
  g_kqNEGlobal.lScrCenterX = navfuzz::kWidth / 2;
  g_kqNEGlobal.lScrCenterY = navfuzz::kHeight / 2;
  navfuzz::DrawAt(11);
  // Placed after the draw, because it copies the centre of the view. It also replaces the car
  // position of the previous input before Check reads it.
  g_CarInfo.lLon = g_MainMap.lCenterLon;
  g_CarInfo.lLat = g_MainMap.lCenterLat;
  // The division drops an incomplete last record: 35 bytes make two records and one ignored byte.
  // At most 160 records, 2720 bytes, are run, and an empty input runs none.
  for (size_t i = 0; i < size / co::kRecordBytes && i < co::kMaxRecords; ++i)
    Run(co::Decode(data + i * co::kRecordBytes));
  return 0;
}
