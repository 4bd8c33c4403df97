// Record builders of the POI search and the user's data (jni_builders_user.h).
#include "jni_builders_user.h"

#include "jni_list_builder.h"
#include "jni_util.h"
#include "poi_search.h"
#include "track.h"

namespace {

using kqnav::jni::Local;
using kqnav::jni::TextToJava;
using kqnav::jni::TextToNative;
using kqnav::jni::build::BuildList;
using kqnav::jni::build::FieldLookup;
using kqnav::jni::build::kBuilderFrame;
using kqnav::jni::build::PolyIds;
using kqnav::jni::build::RecordClass;

struct TrackObjectIds : PolyIds<false> {
  explicit TrackObjectIds(JNIEnv* env) : PolyIds<false>(env, "com/quillfen/jvq/TRACKOBJECT") {}
};

// POI: six numbers and four texts, both directions.
struct PoiIds {
  RecordClass rc;
  jfieldID lLon, lLat, nPOIType, nRoadNo, lDistance, lAdminCode;
  jfieldID szName, szAddr, szTel, szTown;
  bool good;
  explicit PoiIds(JNIEnv* env) : rc(env, "com/quillfen/jvq/POI") {
    FieldLookup f(env, rc.ctor != nullptr ? rc.cls.get() : nullptr);
    lLon = f("lLon", "I");
    lLat = f("lLat", "I");
    nPOIType = f("nPOIType", "S");
    nRoadNo = f("nRoadNo", "S");
    lDistance = f("lDistance", "I");
    lAdminCode = f("lAdminCode", "I");
    szName = f("szName", "[B");
    szAddr = f("szAddr", "[B");
    szTel = f("szTel", "[B");
    szTown = f("szTown", "[B");
    good = f.good();
  }
  bool ok() const { return good; }
  bool Fill(JNIEnv* env, jobject obj, const POI& r) const {
    env->SetIntField(obj, lLon, r.lLon);
    env->SetIntField(obj, lLat, r.lLat);
    env->SetShortField(obj, nPOIType, r.nPOIType);
    env->SetShortField(obj, nRoadNo, r.nRoadNo);
    env->SetIntField(obj, lDistance, r.lDistance);
    env->SetIntField(obj, lAdminCode, r.lAdminCode);
    TextToJava(env, obj, szName, r.szName, sizeof r.szName);
    TextToJava(env, obj, szAddr, r.szAddr, sizeof r.szAddr);
    TextToJava(env, obj, szTel, r.szTel, sizeof r.szTel);
    TextToJava(env, obj, szTown, r.szTown, sizeof r.szTown);
    return true;
  }
  void ToNative(JNIEnv* env, jobject obj, POI* r) const {
    r->lLon = env->GetIntField(obj, lLon);
    r->lLat = env->GetIntField(obj, lLat);
    r->nPOIType = env->GetShortField(obj, nPOIType);
    r->nRoadNo = env->GetShortField(obj, nRoadNo);
    r->lDistance = env->GetIntField(obj, lDistance);
    r->lAdminCode = env->GetIntField(obj, lAdminCode);
    // Each text is cleared, then takes at most its width less one: the last byte stays 0.
    TextToNative(env, obj, szName, r->szName, sizeof r->szName, true, false);
    r->szName[sizeof r->szName - 1] = 0;
    TextToNative(env, obj, szAddr, r->szAddr, sizeof r->szAddr, true, false);
    r->szAddr[sizeof r->szAddr - 1] = 0;
    TextToNative(env, obj, szTel, r->szTel, sizeof r->szTel, true, false);
    r->szTel[sizeof r->szTel - 1] = 0;
    TextToNative(env, obj, szTown, r->szTown, sizeof r->szTown, true, false);
    r->szTown[sizeof r->szTown - 1] = 0;
  }
};

}  // namespace

extern "C" {

KQ_EXPORT jobjectArray GetPoiList(JNIEnv* env, jobject, const POI* records, int count) {
  return BuildList<PoiIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetTrackObjectList(JNIEnv* env, jobject, const TRACKOBJECT* records,
                                          int count) {
  return BuildList<TrackObjectIds>(env, records, count);
}

KQ_EXPORT void FillOnePoi(JNIEnv* env, jobject, jobject obj, POI* record) {
  if (obj == nullptr || record == nullptr || env->PushLocalFrame(kBuilderFrame) != 0) return;
  {
    PoiIds ids(env);
    if (ids.ok()) ids.ToNative(env, obj, record);
  }
  env->PopLocalFrame(nullptr);
}

}  // extern "C"
