// Test-only JNI library for KartovaTest: hands generated native records to the record builders of
// libKartova46 and reads engine results without conversion, so the JVM test can compare them.
#include <jni.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display_records.h"
#include "jni_builders.h"
#include "jvq_api.h"
#include "guide_facade.h"
#include "jvq_route_api.h"
#include "kq/export.h"
#include "kq/testing.h"
#include "map_bind.h"
#include "nav_modules.h"

namespace {

// Headless GL context for the test view's renderer natives, current on the JVM's main thread.
kq::testing::GlesContext* g_probeGl = nullptr;

// `count` lines of `points` points each (the points number the line and the point).
jobjectArray Lines(JNIEnv* env, jclass cls, jint count, jint points) {
  std::vector<MAPPOINT> pts(static_cast<size_t>(points > 0 ? points : 0) *
                            static_cast<size_t>(count > 0 ? count : 0));
  std::vector<LINEOBJECT> lines(static_cast<size_t>(count > 0 ? count : 0));
  for (jint i = 0; i < count; ++i) {
    LINEOBJECT& l = lines[static_cast<size_t>(i)];
    l.cType = static_cast<int8_t>(i % 100);
    l.cTypeDt = static_cast<uint8_t>(0x80 | (i % 8));
    l.nCount = points;
    l.pPntArray = points > 0 ? &pts[static_cast<size_t>(i) * static_cast<size_t>(points)] : nullptr;
    for (jint k = 0; k < points; ++k) l.pPntArray[k] = {i, k};
  }
  return GetLineObjectList(env, cls, lines.data(), count);
}

}  // namespace

extern "C" {

KQ_EXPORT jobjectArray Java_KartovaProbe_lines(JNIEnv* env, jclass cls, jint count, jint points) {
  return Lines(env, cls, count, points);
}

// Count 0 with an exception pending: a builder that looked anything up would abort the VM under
// -Xcheck:jni. Returns whether the result was null.
KQ_EXPORT jboolean Java_KartovaProbe_emptyListLooksNothingUp(JNIEnv* env, jclass cls) {
  env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), "pending");
  POINTOBJECT one{};
  const bool none = GetPointObjectList(env, cls, &one, 0) == nullptr &&
                    GetLineObjectList(env, cls, nullptr, 0) == nullptr &&
                    GetRoadInfoList(env, cls, nullptr, -3) == nullptr;
  env->ExceptionClear();
  return none ? JNI_TRUE : JNI_FALSE;
}

KQ_EXPORT jobjectArray Java_KartovaProbe_points(JNIEnv* env, jclass cls, jbyteArray name) {
  POINTOBJECT p[2]{};
  for (int i = 0; i < 2; ++i) {
    p[i].cType = static_cast<int8_t>(-1 - i);
    p[i].nImageID = static_cast<int16_t>(300 + i);
    p[i].wAngle = 45;
    p[i].wFlag = static_cast<int16_t>(0xFFFF);
    p[i].ptPnt = {10 + i, 20};
    p[i].ptName = {30, 40 + i};
    env->GetByteArrayRegion(name, 0, std::min<jsize>(env->GetArrayLength(name), 100),
                            reinterpret_cast<jbyte*>(p[i].szName));
  }
  return GetPointObjectList(env, cls, p, 2);
}

KQ_EXPORT jobjectArray Java_KartovaProbe_areasAndArrows(JNIEnv* env, jclass cls, jboolean arrows) {
  if (arrows) {
    ARROWOBJECT a[3] = {{{1, 2}, 90}, {{3, 4}, 180}, {{5, 6}, 359}};
    return GetArrowObjectList(env, cls, a, 3);
  }
  MAPPOINT ring[4] = {{0, 0}, {5, 0}, {5, 5}, {0, 0}};
  AREAOBJECT a[2] = {{7, 4, ring}, {8, 0, nullptr}};
  return GetAreaObjectList(env, cls, a, 2);
}

// A native AVOIDINFO (name: 100 bytes 'x') filled from the Java object; the ints, the twelve time
// bytes and the 100 name bytes come back in `out` (7 + 12 + 100 ints).
KQ_EXPORT void Java_KartovaProbe_avoidToNative(JNIEnv* env, jclass cls, jobject obj,
                                               jintArray out) {
  AVOIDINFO a{};
  std::memset(a.szRoadName, 'x', sizeof a.szRoadName);
  a.lStime.year = 99;
  FillAvoidInfo(env, cls, obj, &a, 1);
  if (env->ExceptionCheck()) return;
  std::vector<jint> v = {a.lMeshNo, a.lRoadID, a.lChinaRoadID, a.lRoadType,
                         a.lLon,    a.lLat,    a.lAvdType};
  const AVOIDTIME* t[2] = {&a.lStime, &a.lEtime};
  for (const AVOIDTIME* x : t) {
    for (uint8_t b : {x->year, x->month, x->day, x->hour, x->minute, x->second}) v.push_back(b);
  }
  for (char c : a.szRoadName) v.push_back(static_cast<unsigned char>(c));
  env->SetIntArrayRegion(
      out, 0, std::min<jsize>(env->GetArrayLength(out), static_cast<jsize>(v.size())), v.data());
}

// A native AVOIDINFO whose name fills all 100 bytes ("0123456789" repeated) into the Java object;
// also as a one-record list.
KQ_EXPORT jobjectArray Java_KartovaProbe_avoidToJava(JNIEnv* env, jclass cls, jobject obj) {
  AVOIDINFO a{};
  a.lMeshNo = 1;
  a.lRoadID = 2;
  a.lChinaRoadID = 3;
  a.lRoadType = 4;
  a.lLon = 116000000;
  a.lLat = 40000000;
  a.lAvdType = 7;
  a.lStime = {26, 12, 17, 8, 30, 0};
  a.lEtime = {26, 12, 31, 23, 59, 200};
  for (size_t i = 0; i < sizeof a.szRoadName; ++i)
    a.szRoadName[i] = static_cast<char>('0' + i % 10);
  FillAvoidInfo(env, cls, obj, &a, 0);
  if (env->ExceptionCheck()) return nullptr;
  return GetAvoidInfoList(env, cls, &a, 1);
}

KQ_EXPORT void Java_KartovaProbe_car(JNIEnv* env, jclass cls, jobject obj) {
  CARINFO c{-20, 300, 116000001, 39999999, 270, 5};
  FillCarInfo(env, cls, obj, &c);
}

// The engine's own records of JVQ_GetBindRoad at a point: 14 ints per road, the names in `names`
// (100 bytes per road). Returns the count.
KQ_EXPORT jint Java_KartovaProbe_bindRoad(JNIEnv* env, jclass, jint lon, jint lat, jint flag,
                                          jintArray fields, jbyteArray names) {
  ROADINFO* r = nullptr;
  const int n = JVQ_GetBindRoad(&r, lon, lat, flag);
  for (int i = 0; i < n && (i + 1) * 14 <= env->GetArrayLength(fields); ++i) {
    const ROADINFO& x = r[i];
    const jint v[14] = {x.lMeshNo, x.lRoadID, x.lChinaID,  x.lRoadType,  x.lLon,
                        x.lLat,    x.bVtct,   x.nPtNo,     x.pStart.x,   x.pStart.y,
                        x.pVtct.x, x.pVtct.y, x.lDistance, x.lDistFromSt};
    env->SetIntArrayRegion(fields, i * 14, 14, v);
    if ((i + 1) * 100 <= env->GetArrayLength(names)) {
      env->SetByteArrayRegion(names, i * 100, 100, reinterpret_cast<const jbyte*>(x.szRoadName));
    }
  }
  return n;
}

// JVQ_GetCurRoadName against JVQ_GetCurRoadNameEx with link -1: 1 when both give the same
// result and the same 80 bytes.
KQ_EXPORT jboolean Java_KartovaProbe_roadNameExSame(JNIEnv*, jclass, jint wanted) {
  char a[80], b[80];
  std::memset(a, 0x55, sizeof a);
  std::memset(b, 0x55, sizeof b);
  const int ra = JVQ_GetCurRoadName(a, wanted), rb = JVQ_GetCurRoadNameEx(b, wanted, -1);
  return ra == rb && std::memcmp(a, b, sizeof a) == 0 ? JNI_TRUE : JNI_FALSE;
}

// The error word as the facade reports it (read without a native of the class).
KQ_EXPORT jint Java_KartovaProbe_lastError(JNIEnv*, jclass) {
  return static_cast<jint>(JVQ_GetLastError());
}

KQ_EXPORT jboolean Java_KartovaProbe_glOpen(JNIEnv*, jclass, jint width, jint height) {
  delete g_probeGl;
  g_probeGl = new kq::testing::GlesContext(width, height);
  return g_probeGl->ok() ? JNI_TRUE : JNI_FALSE;
}

// 0xRRGGBB of pixel (x, y), y counted from the bottom; -1 outside the surface or without a context.
KQ_EXPORT jint Java_KartovaProbe_glPixel(JNIEnv*, jclass, jint x, jint y) {
  if (g_probeGl == nullptr || x < 0 || y < 0 || x >= g_probeGl->width() || y >= g_probeGl->height())
    return -1;
  const std::vector<uint8_t> px = g_probeGl->ReadPixels();
  const uint8_t* p = px.data() + 4 * (static_cast<size_t>(y) * g_probeGl->width() + x);
  return static_cast<jint>(p[0] << 16 | p[1] << 8 | p[2]);
}

KQ_EXPORT void Java_KartovaProbe_glClose(JNIEnv*, jclass) {
  delete g_probeGl;
  g_probeGl = nullptr;
}

// Sets an environment variable of this process (the test view's root, read once at its first use).
KQ_EXPORT jboolean Java_KartovaProbe_setEnv(JNIEnv* env, jclass, jstring name, jstring value) {
  const char* n = env->GetStringUTFChars(name, nullptr);
  const char* v = n != nullptr ? env->GetStringUTFChars(value, nullptr) : nullptr;
  const bool ok = n != nullptr && v != nullptr && setenv(n, v, 1) == 0;
  if (v != nullptr) env->ReleaseStringUTFChars(value, v);
  if (n != nullptr) env->ReleaseStringUTFChars(name, n);
  return ok ? JNI_TRUE : JNI_FALSE;
}

// A view picture: 2 point labels, a line of 3 points, an area, `tracks` tracks, no arrows; its
// path has a point, no lines, an arrow, a tail without points and two line arrows.
KQ_EXPORT jobjectArray Java_KartovaProbe_mapView(JNIEnv* env, jclass cls, jint tracks) {
  MAPPOINT pts[3] = {{1, 2}, {3, 4}, {5, 6}};
  POINTOBJECT labels[2]{};
  labels[1].cType = 60;
  std::memcpy(labels[1].szName, "2", 2);
  LINEOBJECT line{4, 1, 3, pts};
  AREAOBJECT area{9, 3, pts};
  TRACKOBJECT track{2, 2, pts};
  ARROWOBJECT lineArrows[2] = {{{7, 8}, 90}, {{9, 10}, 180}};
  MAPVIEWOBJECT v{};
  v.lScaleLevel = 9;
  v.lScaleValue = 100;
  v.nMapAngle = 30;
  v.nMapMode = 1;
  v.lPointNum = 2;
  v.pPoint = labels;
  v.lLineNum = 1;
  v.pLine = &line;
  v.lAreaNum = 1;
  v.pArea = &area;
  v.lTrackNum = tracks;
  v.pTrack = tracks > 0 ? &track : nullptr;
  v.Path.lPointNum = 1;
  v.Path.pPoint = labels;
  v.Path.Arrow = {{11, 12}, 45};
  v.Path.ArrowTail.cType = 3;
  v.Path.lLineArrowNum = 2;
  v.Path.pLineArrow = lineArrows;
  v.Car = CARINFO{-20, -20, 116000000, 40000000, 45, 3};
  return GetMapViewObject(env, cls, &v, 1);
}

// Two maneuvers: the first without a lane text, with "abc" as its road and an empty next name.
KQ_EXPORT jobjectArray Java_KartovaProbe_roadNodes(JNIEnv* env, jclass cls) {
  char cur[] = "abc", empty[] = "", target[] = "Ring Road";
  ROADNODE n[2]{};
  n[0].lMeshNo = 5;
  n[0].nMeshRoadID = -2;
  n[0].cSoundType = 44;
  n[0].szCurName = cur;
  n[0].szNextName = empty;
  n[1].szTargName = target;
  n[1].lLat = 39000000;
  return GetRoadNodeList(env, cls, n, 2);
}

// FillRoadNode to the native record: the lengths of its four texts (-1 for a null pointer, which
// the caller set to null) and the mesh number; the copies are freed here.
KQ_EXPORT jintArray Java_KartovaProbe_roadNodeToNative(JNIEnv* env, jclass cls, jobject node) {
  ROADNODE r{};
  FillRoadNode(env, cls, node, &r, 1);
  char* texts[4] = {r.szLane, r.szCurName, r.szNextName, r.szTargName};
  jint out[5];
  for (int i = 0; i < 4; ++i) {
    out[i] = texts[i] == nullptr ? -1 : static_cast<jint>(std::strlen(texts[i]));
    std::free(texts[i]);
  }
  out[4] = r.lMeshNo;
  jintArray arr = env->NewIntArray(5);
  if (arr != nullptr) env->SetIntArrayRegion(arr, 0, 5, out);
  return arr;
}

// Shows the guided route in the first two slots of the alternative routes (on), or puts the
// slots back as they were (off); false when there is no guided route to show.
KQ_EXPORT jboolean Java_KartovaProbe_aliasAlternatives(JNIEnv*, jclass, jboolean on) {
  static GuideRoute* saved[2] = {};
  if (on == JNI_FALSE) {
    g_pMultGuideData[0] = saved[0];
    g_pMultGuideData[1] = saved[1];
    return JNI_TRUE;
  }
  if (g_pGuideData == nullptr) return JNI_FALSE;
  saved[0] = g_pMultGuideData[0];
  saved[1] = g_pMultGuideData[1];
  g_pMultGuideData[0] = g_pMultGuideData[1] = g_pGuideData;
  return JNI_TRUE;
}

}  // extern "C"
