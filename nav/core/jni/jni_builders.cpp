// Record builders: engine records to Java objects of com.quillfen.jvq and back. Each list builder
// works in a local frame of its own and releases every reference made for a record before the
// next one, so lists of any length convert.
#include "jni_builders.h"

#include <algorithm>

#include "car_info.h"
#include "display_records.h"
#include "jni_list_builder.h"
#include "jni_util.h"
#include "map_bind.h"
#include "nav_modules.h"

namespace {

using kqnav::jni::Local;
using kqnav::jni::PointClass;
using kqnav::jni::SetMemberPoint;
using kqnav::jni::TextToJava;
using kqnav::jni::TextToNative;
using kqnav::jni::build::BuildList;
using kqnav::jni::build::FieldLookup;
using kqnav::jni::build::kBuilderFrame;
using kqnav::jni::build::NewPointArray;
using kqnav::jni::build::PolyIds;
using kqnav::jni::build::RecordClass;

struct PointObjectIds {
  RecordClass rc;
  PointClass pc;
  jfieldID cType, nImageID, wAngle, wFlag, ptPnt, ptName, szName;
  bool good;
  explicit PointObjectIds(JNIEnv* env) : rc(env, "com/quillfen/jvq/POINTOBJECT"), pc(env) {
    FieldLookup f(env, rc.ctor != nullptr && pc.ok() ? rc.cls.get() : nullptr);
    cType = f("cType", "B");
    nImageID = f("nImageID", "S");
    wAngle = f("wAngle", "S");
    wFlag = f("wFlag", "S");
    ptPnt = f("ptPnt", kqnav::jni::kMapPointSig);
    ptName = f("ptName", kqnav::jni::kMapPointSig);
    szName = f("szName", "[B");
    good = f.good();
  }
  bool ok() const { return good; }
  bool Fill(JNIEnv* env, jobject obj, const POINTOBJECT& r) const {
    env->SetByteField(obj, cType, r.cType);
    env->SetShortField(obj, nImageID, r.nImageID);
    env->SetShortField(obj, wAngle, r.wAngle);
    env->SetShortField(obj, wFlag, static_cast<jshort>(r.wFlag));
    SetMemberPoint(env, obj, ptPnt, pc, r.ptPnt);
    SetMemberPoint(env, obj, ptName, pc, r.ptName);
    TextToJava(env, obj, szName, r.szName, sizeof r.szName);
    return true;
  }
};

struct LineObjectIds : PolyIds<true> {
  explicit LineObjectIds(JNIEnv* env) : PolyIds<true>(env, "com/quillfen/jvq/LINEOBJECT") {}
};
struct AreaObjectIds : PolyIds<false> {
  explicit AreaObjectIds(JNIEnv* env) : PolyIds<false>(env, "com/quillfen/jvq/AREAOBJECT") {}
};

struct ArrowObjectIds {
  RecordClass rc;
  PointClass pc;
  jfieldID lAngle, ptArrow;
  bool good;
  explicit ArrowObjectIds(JNIEnv* env) : rc(env, "com/quillfen/jvq/ARROWOBJECT"), pc(env) {
    FieldLookup f(env, rc.ctor != nullptr && pc.ok() ? rc.cls.get() : nullptr);
    lAngle = f("lAngle", "I");
    ptArrow = f("ptArrow", kqnav::jni::kMapPointSig);
    good = f.good();
  }
  bool ok() const { return good; }
  bool Fill(JNIEnv* env, jobject obj, const ARROWOBJECT& r) const {
    env->SetIntField(obj, lAngle, r.lAngle);
    SetMemberPoint(env, obj, ptArrow, pc, r.ptArrow);
    return true;
  }
};

struct RoadInfoIds {
  RecordClass rc;
  PointClass pc;
  jfieldID ints[8];
  jfieldID pStart, pVtct, lDistance, lDistFromSt, szRoadName;
  bool good;
  explicit RoadInfoIds(JNIEnv* env) : rc(env, "com/quillfen/jvq/ROADINFO"), pc(env) {
    FieldLookup f(env, rc.ctor != nullptr && pc.ok() ? rc.cls.get() : nullptr);
    const char* names[8] = {"lMeshNo", "lRoadID", "lChinaID", "lRoadType",
                            "lLon",    "lLat",    "bVtct",    "nPtNo"};
    for (int i = 0; i < 8; ++i) ints[i] = f(names[i], "I");
    pStart = f("pStart", kqnav::jni::kMapPointSig);
    pVtct = f("pVtct", kqnav::jni::kMapPointSig);
    lDistance = f("lDistance", "I");
    lDistFromSt = f("lDistFromSt", "I");
    szRoadName = f("szRoadName", "[B");
    good = f.good();
  }
  bool ok() const { return good; }
  bool Fill(JNIEnv* env, jobject obj, const ROADINFO& r) const {
    const int32_t v[8] = {r.lMeshNo, r.lRoadID, r.lChinaID, r.lRoadType,
                          r.lLon,    r.lLat,    r.bVtct,    r.nPtNo};
    for (int i = 0; i < 8; ++i) env->SetIntField(obj, ints[i], v[i]);
    SetMemberPoint(env, obj, pStart, pc, r.pStart);
    SetMemberPoint(env, obj, pVtct, pc, r.pVtct);
    env->SetIntField(obj, lDistance, r.lDistance);
    env->SetIntField(obj, lDistFromSt, r.lDistFromSt);
    TextToJava(env, obj, szRoadName, r.szRoadName, sizeof r.szRoadName);
    return true;
  }
};

// AVOIDINFO and its two TIMEINFO members, both directions.
struct AvoidInfoIds {
  RecordClass rc;
  Local<jclass> timeCls;
  jfieldID ints[7];
  jfieldID lStime, lEtime, szRoadName;
  jfieldID time[6];
  bool good;
  explicit AvoidInfoIds(JNIEnv* env)
      : rc(env, "com/quillfen/jvq/AVOIDINFO"),
        timeCls(env, env->FindClass("com/quillfen/jvq/TIMEINFO")) {
    FieldLookup f(env, rc.ctor != nullptr && timeCls ? rc.cls.get() : nullptr);
    const char* names[7] = {"lMeshNo", "lRoadID", "lChinaRoadID", "lRoadType",
                            "lLon",    "lLat",    "lAvdType"};
    for (int i = 0; i < 7; ++i) ints[i] = f(names[i], "I");
    lStime = f("lStime", "Lcom/quillfen/jvq/TIMEINFO;");
    lEtime = f("lEtime", "Lcom/quillfen/jvq/TIMEINFO;");
    szRoadName = f("szRoadName", "[B");
    FieldLookup t(env, f.good() ? timeCls.get() : nullptr);
    const char* parts[6] = {"year", "month", "day", "hour", "minute", "second"};
    for (int i = 0; i < 6; ++i) time[i] = t(parts[i], "B");
    good = t.good();
  }
  bool ok() const { return good; }

  static uint8_t* Bytes(AVOIDTIME& t, int i) {
    uint8_t* b[6] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
    return b[i];
  }

  void TimeToJava(JNIEnv* env, jobject obj, jfieldID member, AVOIDTIME t) const {
    Local<jobject> m(env, env->GetObjectField(obj, member));
    if (!m) return;
    for (int i = 0; i < 6; ++i)
      env->SetByteField(m.get(), time[i], static_cast<jbyte>(*Bytes(t, i)));
  }
  void TimeToNative(JNIEnv* env, jobject obj, jfieldID member, AVOIDTIME* t) const {
    Local<jobject> m(env, env->GetObjectField(obj, member));
    if (!m) return;
    for (int i = 0; i < 6; ++i)
      *Bytes(*t, i) = static_cast<uint8_t>(env->GetByteField(m.get(), time[i]));
  }

  bool Fill(JNIEnv* env, jobject obj, const AVOIDINFO& r) const {
    const int32_t v[7] = {r.lMeshNo, r.lRoadID, r.lChinaRoadID, r.lRoadType,
                          r.lLon,    r.lLat,    r.lAvdType};
    for (int i = 0; i < 7; ++i) env->SetIntField(obj, ints[i], v[i]);
    TimeToJava(env, obj, lStime, r.lStime);
    TimeToJava(env, obj, lEtime, r.lEtime);
    TextToJava(env, obj, szRoadName, r.szRoadName, sizeof r.szRoadName);
    return true;
  }
  void ToNative(JNIEnv* env, jobject obj, AVOIDINFO* r) const {
    int32_t* v[7] = {&r->lMeshNo, &r->lRoadID, &r->lChinaRoadID, &r->lRoadType,
                     &r->lLon,    &r->lLat,    &r->lAvdType};
    for (int i = 0; i < 7; ++i) *v[i] = env->GetIntField(obj, ints[i]);
    TimeToNative(env, obj, lStime, &r->lStime);
    TimeToNative(env, obj, lEtime, &r->lEtime);
    // The name is not cleared first; the last byte copied becomes its terminator.
    TextToNative(env, obj, szRoadName, r->szRoadName, sizeof r->szRoadName, false, true);
  }
};

}  // namespace

extern "C" {

KQ_EXPORT jobjectArray GetPointObjectList(JNIEnv* env, jobject, const POINTOBJECT* records,
                                          int count) {
  return BuildList<PointObjectIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetLineObjectList(JNIEnv* env, jobject, const LINEOBJECT* records,
                                         int count) {
  return BuildList<LineObjectIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetAreaObjectList(JNIEnv* env, jobject, const AREAOBJECT* records,
                                         int count) {
  return BuildList<AreaObjectIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetArrowObjectList(JNIEnv* env, jobject, const ARROWOBJECT* records,
                                          int count) {
  return BuildList<ArrowObjectIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetRoadInfoList(JNIEnv* env, jobject, const ROADINFO* records, int count) {
  return BuildList<RoadInfoIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetAvoidInfoList(JNIEnv* env, jobject, const AVOIDINFO* records, int count) {
  return BuildList<AvoidInfoIds>(env, records, count);
}

KQ_EXPORT void FillAvoidInfo(JNIEnv* env, jobject, jobject obj, AVOIDINFO* record, int toNative) {
  if (obj == nullptr || record == nullptr || env->PushLocalFrame(kBuilderFrame) != 0) return;
  {
    AvoidInfoIds ids(env);
    if (ids.ok()) {
      if (toNative != 0) {
        ids.ToNative(env, obj, record);
      } else {
        ids.Fill(env, obj, *record);
      }
    }
  }
  env->PopLocalFrame(nullptr);
}

KQ_EXPORT void FillCarInfo(JNIEnv* env, jobject, jobject obj, const CARINFO* record) {
  if (obj == nullptr || record == nullptr) return;
  Local<jclass> cls(env, env->GetObjectClass(obj));
  FieldLookup f(env, cls.get());
  jfieldID nScrX = f("nScrX", "S"), nScrY = f("nScrY", "S"), lLon = f("lLon", "I"),
           lLat = f("lLat", "I"), lAngle = f("lAngle", "I"), lCarID = f("lCarID", "I");
  if (!f.good()) return;
  env->SetShortField(obj, nScrX, record->nScrX);
  env->SetShortField(obj, nScrY, record->nScrY);
  env->SetIntField(obj, lLon, record->lLon);
  env->SetIntField(obj, lLat, record->lLat);
  env->SetIntField(obj, lAngle, record->lAngle);
  env->SetIntField(obj, lCarID, record->lCarID);
}

}  // extern "C"
