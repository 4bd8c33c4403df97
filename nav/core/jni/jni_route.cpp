// Natives of com.quillfen.jvq.Kartova for route planning, guidance and the simulated drive: each
// converts its arguments, calls one facade function and builds the Java records. Counts that Java
// hands in are checked against the arrays that carry them before anything is converted.
#include <jni.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "guide_facade.h"
#include "jni_builders.h"
#include "jni_util.h"
#include "jvq_route_api.h"
#include "kq/export.h"
#include "map_bind.h"
#include "route_map.h"

namespace {

using kqnav::jni::FacadeListToHolder;
using kqnav::jni::Field;
using kqnav::jni::HolderHas;
using kqnav::jni::kRoadListSig;
using kqnav::jni::Local;
using kqnav::jni::SetHolder;

constexpr const char* kRoadNodeListSig = "[Lcom/quillfen/jvq/ROADNODE;";
constexpr const char* kWayListSig = "[Lcom/quillfen/jvq/WAYINFO;";
constexpr const char* kPathClass = "com/quillfen/jvq/PATHOBJECT";
constexpr const char* kPathListSig = "[Lcom/quillfen/jvq/PATHOBJECT;";
constexpr const char* kViewListSig = "[Lcom/quillfen/jvq/MAPVIEWOBJECT;";
constexpr const char* kPostListSig = "[Lcom/quillfen/jvq/GUIDEPOST;";
// Guidance writes a whole prompt, up to this many bytes with its terminator, whatever the size.
constexpr jint kPromptBuffer = 400;
constexpr size_t kRoadNameKept = sizeof(ROADINFO::szRoadName) - 1;
constexpr size_t kTelKept = sizeof(WAYPOI::szTel) - 1;
constexpr jint kStubYawResult = 1234;

// Number of elements of a Java array, -1 for null.
jsize Length(JNIEnv* env, jarray arr) { return arr == nullptr ? -1 : env->GetArrayLength(arr); }

// Java ROADINFO into a native record: the twelve ints, the two points and the name, which keeps
// at most 99 bytes and always ends with a zero. False when a field is missing.
bool RoadInfoToNative(JNIEnv* env, jobject obj, ROADINFO* r) {
  *r = ROADINFO{};
  if (obj == nullptr) return true;
  Local<jclass> cls(env, env->GetObjectClass(obj));
  const char* names[8] = {"lMeshNo", "lRoadID", "lChinaID", "lRoadType",
                          "lLon",    "lLat",    "bVtct",    "nPtNo"};
  int32_t* ints[8] = {&r->lMeshNo, &r->lRoadID, &r->lChinaID, &r->lRoadType,
                      &r->lLon,    &r->lLat,    &r->bVtct,    &r->nPtNo};
  for (int i = 0; i < 8; ++i) {
    jfieldID f = Field(env, cls.get(), names[i], "I");
    if (f == nullptr) return false;
    *ints[i] = env->GetIntField(obj, f);
  }
  kqnav::jni::PointClass pc(env);
  if (!pc.ok()) return false;
  const char* points[2] = {"pStart", "pVtct"};
  MAPPOINT* dst[2] = {&r->pStart, &r->pVtct};
  for (int i = 0; i < 2; ++i) {
    jfieldID f = Field(env, cls.get(), points[i], kqnav::jni::kMapPointSig);
    if (f == nullptr) return false;
    Local<jobject> p(env, env->GetObjectField(obj, f));
    if (!p) continue;
    dst[i]->x = env->GetIntField(p.get(), pc.x);
    dst[i]->y = env->GetIntField(p.get(), pc.y);
  }
  jfieldID fDist = Field(env, cls.get(), "lDistance", "I");
  jfieldID fFrom = fDist ? Field(env, cls.get(), "lDistFromSt", "I") : nullptr;
  jfieldID fName = fFrom ? Field(env, cls.get(), "szRoadName", "[B") : nullptr;
  if (fName == nullptr) return false;
  r->lDistance = env->GetIntField(obj, fDist);
  r->lDistFromSt = env->GetIntField(obj, fFrom);
  kqnav::jni::TextToNative(env, obj, fName, r->szRoadName, kRoadNameKept, true, false);
  return true;
}

// The first `count` elements of a Java ROADINFO array into `out` (count checked by the caller).
bool RoadInfosToNative(JNIEnv* env, jobjectArray arr, int count, ROADINFO* out) {
  for (int i = 0; i < count; ++i) {
    Local<jobject> e(env, env->GetObjectArrayElement(arr, i));
    if (!RoadInfoToNative(env, e.get(), &out[i])) return false;
  }
  return true;
}

// A new zero-terminated copy of a whole Java byte array, at least `least` bytes before the
// terminator (zero-filled); null for a null array or when memory runs out.
char* CopyText(JNIEnv* env, jbyteArray arr, size_t least = 0) {
  if (arr == nullptr) return nullptr;
  const size_t n = static_cast<size_t>(env->GetArrayLength(arr));
  auto* t = static_cast<char*>(std::calloc(std::max(n, least) + 1, 1));
  if (t != nullptr)
    env->GetByteArrayRegion(arr, 0, static_cast<jsize>(n), reinterpret_cast<jbyte*>(t));
  return t;
}

// Room of the prompt buffers: a whole prompt with room to spare; sizes beyond it only add zeros.
constexpr jint kSoundRoomMax = 4096;

// The first bytes of `buf` (`room` bytes) into `sound` from index 0: `size` of them, never more
// than the array holds and none for a negative size; those beyond the room are zeros.
void CopySound(JNIEnv* env, jbyteArray sound, const char* buf, jint room, jint size) {
  if (sound == nullptr) return;
  const jint n = std::clamp<jint>(size, 0, env->GetArrayLength(sound));
  const jint head = std::min(n, room);
  env->SetByteArrayRegion(sound, 0, head, reinterpret_cast<const jbyte*>(buf));
  static const jbyte zeros[kSoundRoomMax] = {};
  for (jint at = head; at < n; at += kSoundRoomMax)
    env->SetByteArrayRegion(sound, at, std::min(n - at, kSoundRoomMax), zeros);
}

struct NetRoads {
  std::vector<NETGUIDEROAD> roads;
  ~NetRoads() {
    for (NETGUIDEROAD& r : roads) {
      std::free(r.pPoint);
      std::free(r.szRoadName);
    }
  }
};

// One Java NETGUIDEROAD into `r`; false when a field is missing, memory runs out or the point
// count is negative or beyond the points handed.
bool NetRoadToNative(JNIEnv* env, jobject obj, NETGUIDEROAD* r) {
  if (obj == nullptr) return false;
  Local<jclass> cls(env, env->GetObjectClass(obj));
  jfieldID level = Field(env, cls.get(), "cRoadLevel", "B");
  jfieldID sound = level ? Field(env, cls.get(), "cSoundType", "B") : nullptr;
  jfieldID nameLen = sound ? Field(env, cls.get(), "cNameLen", "B") : nullptr;
  jfieldID length = nameLen ? Field(env, cls.get(), "lRoadLength", "I") : nullptr;
  jfieldID pointNum = length ? Field(env, cls.get(), "lPointNum", "I") : nullptr;
  jfieldID points =
      pointNum ? Field(env, cls.get(), "pPoint", "[Lcom/quillfen/jvq/MAPPOINT;") : nullptr;
  jfieldID name = points ? Field(env, cls.get(), "szRoadName", "[B") : nullptr;
  kqnav::jni::PointClass pc(env);
  if (name == nullptr || !pc.ok()) return false;
  r->cRoadLevel = static_cast<uint8_t>(env->GetByteField(obj, level));
  r->cSoundType = static_cast<uint8_t>(env->GetByteField(obj, sound));
  r->cNameLen = static_cast<uint8_t>(env->GetByteField(obj, nameLen));
  r->lRoadLength = env->GetIntField(obj, length);
  r->lPointNum = env->GetIntField(obj, pointNum);
  Local<jobjectArray> pts(env, static_cast<jobjectArray>(env->GetObjectField(obj, points)));
  const jsize have = Length(env, pts.get());
  if (r->lPointNum < 0 || r->lPointNum > std::max<jsize>(have, 0)) return false;
  if (have > 0) {
    r->pPoint = static_cast<MAPPOINT*>(std::calloc(static_cast<size_t>(have), sizeof(MAPPOINT)));
    if (r->pPoint == nullptr) return false;
    for (jsize i = 0; i < have; ++i) {
      Local<jobject> p(env, env->GetObjectArrayElement(pts.get(), i));
      if (!p) continue;
      r->pPoint[i].x = env->GetIntField(p.get(), pc.x);
      r->pPoint[i].y = env->GetIntField(p.get(), pc.y);
    }
  }
  Local<jbyteArray> text(env, static_cast<jbyteArray>(env->GetObjectField(obj, name)));
  // Guidance reads cNameLen bytes of the name: the copy holds at least that many.
  r->szRoadName = reinterpret_cast<uint8_t*>(CopyText(env, text.get(), r->cNameLen));
  return !text || r->szRoadName != nullptr;
}

// A new PATHOBJECT[] of `count` objects, each filled from one native path; null when the VM
// cannot make one.
jobjectArray PathArray(JNIEnv* env, jclass caller, const PATHOBJECT* const* paths, int count) {
  Local<jclass> cls(env, env->FindClass(kPathClass));
  jmethodID ctor = cls ? env->GetMethodID(cls.get(), "<init>", "()V") : nullptr;
  if (ctor == nullptr) return nullptr;
  jobjectArray arr = env->NewObjectArray(count, cls.get(), nullptr);
  for (int i = 0; arr != nullptr && i < count; ++i) {
    Local<jobject> p(env, env->NewObject(cls.get(), ctor));
    if (!p) {
      env->DeleteLocalRef(arr);
      return nullptr;
    }
    if (paths[i] != nullptr) FillPathObject(env, caller, p.get(), paths[i]);
    if (env->ExceptionCheck()) {
      env->DeleteLocalRef(arr);
      return nullptr;
    }
    env->SetObjectArrayElement(arr, i, p.get());
  }
  return arr;
}

// A view picture into the holder as a one-element array; the picture is freed whatever happened.
jint ViewIntoHolder(JNIEnv* env, jclass caller, jobject holder, int rc, MAPVIEWOBJECT** view) {
  if (rc == 1 && *view != nullptr) {
    Local<jobjectArray> arr(env, GetMapViewObject(env, caller, *view, 1));
    if (!arr || !SetHolder(env, holder, "mapviewobj", kViewListSig, arr.get())) rc = 0;
  }
  JVQ_FreeMapViewObject(view);
  return rc;
}
}  // namespace

extern "C" {

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1StartSimulate(JNIEnv*, jclass) {
  return JVQ_StartSimulate();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1Simulating(JNIEnv*, jclass) {
  return JVQ_Simulating();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1EndSimulate(JNIEnv*, jclass) {
  return JVQ_EndSimulate();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetZoomRemainDis(JNIEnv*, jclass) {
  return JVQ_GetZoomRemainDis();
}

// Plans through the first `count` points; a negative count or one beyond the array is refused.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetRoutePlan(JNIEnv* env, jclass, jint count,
                                                               jobjectArray points) {
  if (count < 0 || count > Length(env, points)) return 0;
  std::unique_ptr<ROADINFO[]> recs(new (std::nothrow) ROADINFO[static_cast<size_t>(count) + 1]);
  if (!recs || !RoadInfosToNative(env, points, count, recs.get())) return 0;
  return JVQ_GetRoutePlan(count, recs.get());
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetPathStatisticInfo(JNIEnv* env, jclass,
                                                                       jobject stat) {
  if (stat == nullptr) return 0;
  PATHSTATISTICINFO s{};
  const int rc = JVQ_GetPathStatisticInfo(&s);
  if (rc != 1) return rc;
  Local<jclass> cls(env, env->GetObjectClass(stat));
  const char* names[18] = {"lTotalDis",        "lTotalChargeDis",  "lTotalHighwayDis",
                           "lTotalCircleDis",  "lTotalHighDis",    "lTotalMidDis",
                           "lTotalLowDis",     "lTotalCharge",     "lTotalTollGate",
                           "lRemainDis",       "lRemainChargeDis", "lRemainHighwayDis",
                           "lRemainCircleDis", "lRemainHighDis",   "lRemainMidDis",
                           "lRemainLowDis",    "lRemainCharge",    "lRemainTollGate"};
  const int32_t v[18] = {s.lTotalDis,        s.lTotalChargeDis,  s.lTotalHighwayDis,
                         s.lTotalCircleDis,  s.lTotalHighDis,    s.lTotalMidDis,
                         s.lTotalLowDis,     s.lTotalCharge,     s.lTotalTollGate,
                         s.lRemainDis,       s.lRemainChargeDis, s.lRemainHighwayDis,
                         s.lRemainCircleDis, s.lRemainHighDis,   s.lRemainMidDis,
                         s.lRemainLowDis,    s.lRemainCharge,    s.lRemainTollGate};
  for (int i = 0; i < 18; ++i) {
    jfieldID f = Field(env, cls.get(), names[i], "I");
    if (f == nullptr) return 0;
    env->SetIntField(stat, f, v[i]);
  }
  return rc;
}

// The current maneuver into `node` and the pending prompt into `sound` (at most `size` bytes and
// never more than the array holds). Not guiding: 0, nothing written.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetNavigateInfo(JNIEnv* env, jclass cls,
                                                                  jobject node, jbyteArray sound,
                                                                  jint size) {
  if (node == nullptr) return 0;
  // Guidance copies a prompt only when it fits the size: a room of kSoundRoomMax holds any.
  const jint room = std::clamp<jint>(size, 1, kSoundRoomMax);
  std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<size_t>(room)]());
  if (!buf) return 0;
  ROADNODE info{};
  const int rc = JVQ_GetNavigateInfo(&info, buf.get(), std::min(size, room));
  if (rc == 1) {
    FillRoadNode(env, cls, node, &info, 0);
    if (env->ExceptionCheck()) return 0;
    CopySound(env, sound, buf.get(), room, size);
  }
  return rc;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetNavigateInfoEx(JNIEnv* env, jclass cls,
                                                                    jobject node, jbyteArray sound,
                                                                    jint size) {
  return Java_com_quillfen_jvq_Kartova_JVQ_1GetNavigateInfo(env, cls, node, sound, size);
}

// The repeat prompt of the current maneuver. Guidance reports the prompt's length: any positive
// result hands over the first `size` bytes (at most the array's length) and is returned. Guidance
// is given the buffer's whole room, so that a small `size` still gets the prompt's first bytes.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetNaviSound(JNIEnv* env, jclass,
                                                               jbyteArray sound, jint size) {
  const jint room = std::clamp(size, kPromptBuffer, kSoundRoomMax);
  std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<size_t>(room)]());
  if (!buf) return 0;
  const int rc = JVQ_GetNaviSound(buf.get(), room);
  if (rc > 0) CopySound(env, sound, buf.get(), room, size);
  return rc;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetPathList(JNIEnv* env, jclass cls,
                                                              jobject holder) {
  return FacadeListToHolder<ROADNODE>(env, cls, holder, "roadnode", kRoadNodeListSig,
                                      JVQ_GetPathList, GetRoadNodeList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetGuideRoadList(JNIEnv* env, jclass cls,
                                                                   jobject holder) {
  return FacadeListToHolder<ROADNODE>(env, cls, holder, "roadnode", kRoadNodeListSig,
                                      JVQ_GetGuideRoadList, GetRoadNodeList);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1FreePathList(JNIEnv*, jclass) {
  JVQ_FreePathList();
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1FreeGuideInfo(JNIEnv*, jclass) {
  JVQ_FreeGuideInfo();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ResetRoutePlan(JNIEnv*, jclass) {
  return JVQ_ResetRoutePlan();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetPathRoadInfo(JNIEnv* env, jclass cls,
                                                                  jobject holder) {
  return FacadeListToHolder<WAYINFO>(env, cls, holder, "wayinfo", kWayListSig, JVQ_GetPathRoadInfo,
                                     GetWayInfoList);
}

// Converts the first `count` points of the way; a negative count or one beyond the array is
// refused. Guidance does not use them.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1AddWayPoi(JNIEnv* env, jclass, jobjectArray pois,
                                                            jint count) {
  if (count < 0 || count > Length(env, pois)) return 0;
  std::vector<WAYPOI> recs(static_cast<size_t>(count));
  struct Texts {
    std::vector<WAYPOI>& r;
    ~Texts() {
      for (WAYPOI& w : r) {
        std::free(w.szName);
        std::free(w.szForecastContent);
      }
    }
  } texts{recs};
  for (jint i = 0; i < count; ++i) {
    Local<jobject> e(env, env->GetObjectArrayElement(pois, i));
    if (!e) continue;
    Local<jclass> c(env, env->GetObjectClass(e.get()));
    WAYPOI& w = recs[static_cast<size_t>(i)];
    const char* ints[5] = {"lID", "lLon", "lLat", "lDirection", "lForecastDis"};
    int32_t* dst[5] = {&w.lID, &w.lLon, &w.lLat, &w.lDirection, &w.lForecastDis};
    for (int k = 0; k < 5; ++k) {
      jfieldID f = Field(env, c.get(), ints[k], "I");
      if (f == nullptr) return 0;
      *dst[k] = env->GetIntField(e.get(), f);
    }
    jfieldID type = Field(env, c.get(), "cType", "B");
    jfieldID forecast = type ? Field(env, c.get(), "bForecast", "I") : nullptr;
    jfieldID tel = forecast ? Field(env, c.get(), "szTel", "[B") : nullptr;
    jfieldID name = tel ? Field(env, c.get(), "szName", "[B") : nullptr;
    jfieldID content = name ? Field(env, c.get(), "szForecastContent", "[B") : nullptr;
    if (content == nullptr) return 0;
    w.cType = env->GetByteField(e.get(), type);
    w.bForecast = env->GetIntField(e.get(), forecast);
    kqnav::jni::TextToNative(env, e.get(), tel, w.szTel, kTelKept, true, false);
    Local<jbyteArray> n(env, static_cast<jbyteArray>(env->GetObjectField(e.get(), name)));
    w.szName = CopyText(env, n.get());
    Local<jbyteArray> f(env, static_cast<jbyteArray>(env->GetObjectField(e.get(), content)));
    w.szForecastContent = CopyText(env, f.get());
  }
  return JVQ_AddWayPoi(recs.data(), count);
}

// A route handed in from outside. Refused with 0 (guidance not asked) when a count is negative,
// more than six road points are given, or a count exceeds the array that should hold it.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1LoadNetGuideRoad(JNIEnv* env, jclass,
                                                                   jobject data) {
  if (data == nullptr) return 0;
  Local<jclass> cls(env, env->GetObjectClass(data));
  jfieldID total = Field(env, cls.get(), "lTotalRoad", "I");
  jfieldID infoNum = total ? Field(env, cls.get(), "lRoadInfoNum", "I") : nullptr;
  jfieldID infos = infoNum ? Field(env, cls.get(), "RoadInfo", kRoadListSig) : nullptr;
  jfieldID roads =
      infos ? Field(env, cls.get(), "pNetGuideRoad", "[Lcom/quillfen/jvq/NETGUIDEROAD;") : nullptr;
  if (roads == nullptr) return 0;
  auto net = std::make_unique<NETGUIDEDATA>();
  *net = NETGUIDEDATA{};
  net->lTotalRoad = env->GetIntField(data, total);
  net->lRoadInfoNum = env->GetIntField(data, infoNum);
  Local<jobjectArray> infoArr(env, static_cast<jobjectArray>(env->GetObjectField(data, infos)));
  Local<jobjectArray> roadArr(env, static_cast<jobjectArray>(env->GetObjectField(data, roads)));
  if (net->lRoadInfoNum < 0 || net->lRoadInfoNum > kGuideMaxSlots ||
      net->lRoadInfoNum > Length(env, infoArr.get()) || net->lTotalRoad < 0 ||
      net->lTotalRoad > Length(env, roadArr.get()))
    return 0;
  if (!RoadInfosToNative(env, infoArr.get(), net->lRoadInfoNum, net->RoadInfo)) return 0;
  NetRoads held;
  held.roads.assign(static_cast<size_t>(net->lTotalRoad), NETGUIDEROAD{});
  for (jint i = 0; i < net->lTotalRoad; ++i) {
    Local<jobject> e(env, env->GetObjectArrayElement(roadArr.get(), i));
    if (!NetRoadToNative(env, e.get(), &held.roads[static_cast<size_t>(i)])) return 0;
  }
  net->pNetGuideRoad = held.roads.empty() ? nullptr : held.roads.data();
  return JVQ_LoadNetGuideRoad(net.get());
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetDestinations(JNIEnv* env, jclass cls,
                                                                  jobject holder) {
  return FacadeListToHolder<ROADINFO>(env, cls, holder, "roadinfo", kRoadListSig,
                                      JVQ_GetDestinations, GetRoadInfoList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SaveGuideData(JNIEnv*, jclass) {
  return JVQ_SaveGuideData();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SaveGuideDataEx(JNIEnv* env, jclass,
                                                                  jstring path) {
  if (path == nullptr) return 0;
  const char* p = env->GetStringUTFChars(path, nullptr);
  if (p == nullptr) return 0;
  const int rc = JVQ_SaveGuideDataEx(p);
  env->ReleaseStringUTFChars(path, p);
  return rc;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1LoadGuideData(JNIEnv* env, jclass, jstring path) {
  if (path == nullptr) return 0;
  const char* p = env->GetStringUTFChars(path, nullptr);
  if (p == nullptr) return 0;
  const int rc = JVQ_LoadGuideData(p);
  env->ReleaseStringUTFChars(path, p);
  return rc;
}

// The route graphics of the main view: PATHOBJECTs of the engine's paths, which lie one after
// the other. The probe slots are written around the facade call and the conversion.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetPathObject(JNIEnv* env, jclass cls,
                                                                jobject holder) {
  if (!HolderHas(env, holder, "path", kPathListSig)) return 0;
  kqnav::jni::ProbeCallHook();
  PATHOBJECT* paths = nullptr;
  const int count = JVQ_GetPathObject(&paths);
  kqnav::jni::ProbeCallHook();
  kqnav::jni::ProbeRecordStart("JVQ_GetPathObject");
  if (count < 1 || paths == nullptr) return count;
  std::vector<const PATHOBJECT*> each(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) each[static_cast<size_t>(i)] = &paths[i];
  Local<jobjectArray> arr(env, PathArray(env, cls, each.data(), count));
  if (!arr || !SetHolder(env, holder, "path", kPathListSig, arr.get())) return 0;
  kqnav::jni::ProbeRecordConvert("JVQ_GetPathObject");
  return count;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetGuidePost(JNIEnv* env, jclass,
                                                               jobject holder) {
  if (!HolderHas(env, holder, "guidepost", kPostListSig)) return 0;
  GUIDEPOST* posts = nullptr;
  const int count = JVQ_GetGuidePost(&posts);
  if (count < 1 || posts == nullptr) return count;
  Local<jclass> cls(env, env->FindClass("com/quillfen/jvq/GUIDEPOST"));
  jmethodID ctor = cls ? env->GetMethodID(cls.get(), "<init>", "()V") : nullptr;
  jfieldID dist = ctor ? Field(env, cls.get(), "lDistance", "I") : nullptr;
  jfieldID type = dist ? Field(env, cls.get(), "lType", "I") : nullptr;
  jfieldID name = type ? Field(env, cls.get(), "szName", "[B") : nullptr;
  if (name == nullptr) return 0;
  Local<jobjectArray> arr(env, env->NewObjectArray(count, cls.get(), nullptr));
  if (!arr) return 0;
  for (int i = 0; i < count; ++i) {
    Local<jobject> o(env, env->NewObject(cls.get(), ctor));
    if (!o) return 0;
    env->SetIntField(o.get(), dist, posts[i].lDistance);
    env->SetIntField(o.get(), type, posts[i].lType);
    kqnav::jni::TextToJava(env, o.get(), name, posts[i].szName, sizeof posts[i].szName);
    env->SetObjectArrayElement(arr.get(), i, o.get());
  }
  return SetHolder(env, holder, "guidepost", kPostListSig, arr.get()) ? count : 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetCrossView(JNIEnv* env, jclass cls,
                                                               jobject holder, jobject node) {
  if (node == nullptr || !HolderHas(env, holder, "mapviewobj", kViewListSig)) return 0;
  ROADNODE n{};
  FillRoadNode(env, cls, node, &n, 1);
  char* texts[4] = {n.szLane, n.szCurName, n.szNextName, n.szTargName};
  MAPVIEWOBJECT* view = nullptr;
  const int rc = env->ExceptionCheck() ? 0 : JVQ_GetCrossView(&view, n);
  const jint result = ViewIntoHolder(env, cls, holder, rc, &view);
  for (char* t : texts) std::free(t);
  return result;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetWholeView(JNIEnv* env, jclass cls,
                                                               jobject holder) {
  if (!HolderHas(env, holder, "mapviewobj", kViewListSig)) return 0;
  MAPVIEWOBJECT* view = nullptr;
  return ViewIntoHolder(env, cls, holder, JVQ_GetWholeView(&view), &view);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetWholeViewEx(JNIEnv* env, jclass cls,
                                                                 jobject holder) {
  if (!HolderHas(env, holder, "mapviewobj", kViewListSig)) return 0;
  MAPVIEWOBJECT* view = nullptr;
  return ViewIntoHolder(env, cls, holder, JVQ_GetWholeViewEx(&view), &view);
}

// Path objects of the alternative routes: lPathNum and one PATHOBJECT per route.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMultiPathObject(JNIEnv* env, jclass cls,
                                                                     jobject obj) {
  if (obj == nullptr) return 0;
  Local<jclass> c(env, env->GetObjectClass(obj));
  jfieldID num = Field(env, c.get(), "lPathNum", "I");
  jfieldID list = num ? Field(env, c.get(), "pPath", kPathListSig) : nullptr;
  if (list == nullptr) return 0;
  PATHOBJECTEX* ex = nullptr;
  const int rc = JVQ_GetMultiPathObject(&ex);
  if (rc != 1 || ex == nullptr) return rc == 1 ? 0 : rc;
  const int count = std::clamp<int32_t>(ex->lCount, 0, kMultRoutes);
  env->SetIntField(obj, num, count);
  const PATHOBJECT* each[kMultRoutes] = {};
  for (int i = 0; i < count; ++i) each[i] = ex->pPath[i];
  Local<jobjectArray> arr(env, PathArray(env, cls, each, count));
  if (!arr) return 0;
  env->SetObjectField(obj, list, arr.get());
  return rc;
}

// The junction zoom: the five numbers, and unless it shows a junction picture (lFlag not 0) its
// labels, lines, route graphics and car. 0 touches nothing.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetZoomObject(JNIEnv* env, jclass cls,
                                                                jobject obj) {
  if (obj == nullptr) return 0;
  Local<jclass> c(env, env->GetObjectClass(obj));
  const char* names[5] = {"lFlag", "lPointNum", "lLineNum", "lPicNo", "lArrNo"};
  jfieldID ints[5];
  for (int i = 0; i < 5; ++i)
    if ((ints[i] = Field(env, c.get(), names[i], "I")) == nullptr) return 0;
  jfieldID points = Field(env, c.get(), "pPoint", "[Lcom/quillfen/jvq/POINTOBJECT;");
  jfieldID lines =
      points ? Field(env, c.get(), "pLine", "[Lcom/quillfen/jvq/LINEOBJECT;") : nullptr;
  jfieldID path = lines ? Field(env, c.get(), "Path", "Lcom/quillfen/jvq/PATHOBJECT;") : nullptr;
  jfieldID car = path ? Field(env, c.get(), "Car", "Lcom/quillfen/jvq/CARINFO;") : nullptr;
  if (car == nullptr) return 0;
  ZOOMOBJECT z{};
  const int rc = JVQ_GetZoomObject(&z);
  if (rc == 0) return 0;
  const int32_t v[5] = {z.lFlag, z.lPointNum, z.lLineNum, z.lPicNo, z.lArrNo};
  for (int i = 0; i < 5; ++i) env->SetIntField(obj, ints[i], v[i]);
  if (z.lFlag != 0) return rc;
  Local<jobjectArray> p(env, GetPointObjectList(env, cls, z.pPoint, z.lPointNum));
  if (z.lPointNum >= 1 && !p) return 0;
  env->SetObjectField(obj, points, p.get());
  Local<jobjectArray> l(env, GetLineObjectList(env, cls, z.pLine, z.lLineNum));
  if (z.lLineNum >= 1 && !l) return 0;
  env->SetObjectField(obj, lines, l.get());
  Local<jobject> po(env, env->GetObjectField(obj, path));
  if (po) FillPathObject(env, cls, po.get(), &z.Path);
  Local<jobject> co(env, env->GetObjectField(obj, car));
  if (co) FillCarInfo(env, cls, co.get(), &z.Car);
  return rc;
}

// Stubs: they ignore their arguments.

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMultiRoutePlan(JNIEnv*, jclass, jint,
                                                                    jobjectArray) {
  return 0;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1FreeMapViewObject(JNIEnv*, jclass, jobject) {}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetYawParam(JNIEnv*, jclass, jobject) {
  return kStubYawResult;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetRegionBoundary(JNIEnv*, jclass, jintArray,
                                                                    jintArray, jintArray,
                                                                    jintArray) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetShapNodeInfo(JNIEnv*, jclass, jobject, jint) {
  return 0;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1FreeShapNodeInfo(JNIEnv*, jclass, jobject, jint) {
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMultiWholeViewMap(JNIEnv*, jclass, jobject) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMultiWholeViewMapEx(JNIEnv*, jclass, jobject) {
  return 0;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1FreeMultiMapViewObject(JNIEnv*, jclass, jobject) {
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMultPathStatisticInfo(JNIEnv*, jclass,
                                                                           jobject) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ChangeSelRoute(JNIEnv*, jclass, jint) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ConfirmCurRoute(JNIEnv*, jclass) { return 0; }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAvailableRoute(JNIEnv*, jclass) { return 0; }

}  // extern "C"
