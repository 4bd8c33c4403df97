// Record builders of the POI search and the user's data (jni_builders_user.h).
#include "jni_builders_user.h"

#include "jni_list_builder.h"
#include "jni_util.h"
#include "poi_facade.h"
#include "track.h"

namespace {

using kqnav::jni::Local;
using kqnav::jni::TextToJava;
using kqnav::jni::TextToNative;
using kqnav::jni::build::BuildList;
using kqnav::jni::build::FieldLookup;
using kqnav::jni::build::kBuilderFrame;
using kqnav::jni::build::PolyIds;
using kqnav::jni::build::RecordIds;

// A separate type from the one in jni_builders.cpp; both sit in unnamed namespaces, so each file
// keeps its own.
struct TrackObjectIds : PolyIds<false> {
  explicit TrackObjectIds(JNIEnv* env) : PolyIds<false>(env, "com/quillfen/jvq/TRACKOBJECT") {}
};

// POI: six numbers and four texts, both directions.
struct PoiIds : RecordIds {
  jfieldID lLon, lLat, nPOIType, nRoadNo, lDistance, lAdminCode;
  jfieldID szName, szAddr, szTel, szTown;
  explicit PoiIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/POI") {
    FieldLookup f = Fields(env);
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
  // Shared by the list builder and by PoiToJava. The texts go into the Java object's byte arrays
  // with the full native field width as the limit.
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
  // Reverse of Fill, used by FillOnePoi. It overwrites every field that Fill reads, so nothing of
  // the record's earlier numbers survives.
  void ToNative(JNIEnv* env, jobject obj, POI* r) const {
    r->lLon = env->GetIntField(obj, lLon);
    r->lLat = env->GetIntField(obj, lLat);
    r->nPOIType = env->GetShortField(obj, nPOIType);
    r->nRoadNo = env->GetShortField(obj, nRoadNo);
    r->lDistance = env->GetIntField(obj, lDistance);
    r->lAdminCode = env->GetIntField(obj, lAdminCode);
    // Each text is cleared, then takes at most its width less one: the last byte stays 0.
    TextToNative(env, obj, szName, r->szName, sizeof r->szName, true, false);
    // Keeps the text terminated whatever Java supplied. In a field of 64 bytes, for instance,
    // index 63 is set to 0, which leaves room for 63 bytes of text. The three texts below follow
    // the same rule.
    r->szName[sizeof r->szName - 1] = 0;
    TextToNative(env, obj, szAddr, r->szAddr, sizeof r->szAddr, true, false);
    r->szAddr[sizeof r->szAddr - 1] = 0;
    TextToNative(env, obj, szTel, r->szTel, sizeof r->szTel, true, false);
    r->szTel[sizeof r->szTel - 1] = 0;
    TextToNative(env, obj, szTown, r->szTown, sizeof r->szTown, true, false);
    r->szTown[sizeof r->szTown - 1] = 0;
  }
};

// ADMININFO: code, name and spelling.
struct AdminInfoIds : RecordIds {
  jfieldID lAdminCode, szAdminName, szAdminSpell;
  explicit AdminInfoIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/ADMININFO") {
    FieldLookup f = Fields(env);
    lAdminCode = f("lAdminCode", "I");
    szAdminName = f("szAdminName", "[B");
    szAdminSpell = f("szAdminSpell", "[B");
    good = f.good();
  }
  bool Fill(JNIEnv* env, jobject obj, const ADMININFO& r) const {
    env->SetIntField(obj, lAdminCode, r.lAdminCode);
    TextToJava(env, obj, szAdminName, r.szAdminName, sizeof r.szAdminName);
    TextToJava(env, obj, szAdminSpell, r.szAdminSpell, sizeof r.szAdminSpell);
    return true;
  }
};

// Read from native to Java only, so there is no ToNative; nType and nUpperLimit are Java shorts.
struct ClassInfoIds : RecordIds {
  jfieldID nType, nUpperLimit, szName;
  explicit ClassInfoIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/CLASSINFO") {
    FieldLookup f = Fields(env);
    nType = f("nType", "S");
    nUpperLimit = f("nUpperLimit", "S");
    szName = f("szName", "[B");
    good = f.good();
  }
  bool Fill(JNIEnv* env, jobject obj, const CLASSINFO& r) const {
    env->SetShortField(obj, nType, r.nType);
    env->SetShortField(obj, nUpperLimit, r.nUpperLimit);
    TextToJava(env, obj, szName, r.szName, sizeof r.szName);
    return true;
  }
};

struct LwordIds : RecordIds {
  jfieldID wCode, lCount;
  explicit LwordIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/LWORD") {
    FieldLookup f = Fields(env);
    wCode = f("wCode", "S");
    lCount = f("lCount", "I");
    good = f.good();
  }
  bool Fill(JNIEnv* env, jobject obj, const LWORD& r) const {
    // Java has no unsigned short, so codes from 0x8000 up arrive negative: 0xB0A1, which is 45217,
    // becomes -20319. Java gets the code back with a mask of 0xFFFF.
    env->SetShortField(obj, wCode, static_cast<jshort>(r.wCode));
    // The same applies to the count, which turns negative above 2147483647.
    env->SetIntField(obj, lCount, static_cast<jint>(r.lCount));
    return true;
  }
};

}  // namespace

extern "C" {

KQ_EXPORT jobjectArray GetAdminInfoList(JNIEnv* env, jobject, const ADMININFO* records, int count) {
  return BuildList<AdminInfoIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetClassInfoList(JNIEnv* env, jobject, const CLASSINFO* records, int count) {
  return BuildList<ClassInfoIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetLWORDList(JNIEnv* env, jobject, const LWORD* records, int count) {
  return BuildList<LwordIds>(env, records, count);
}

// Fills an object the caller made, taking the class from that object. The four ids are checked
// together before the first write, so a missing field leaves the object unchanged.
KQ_EXPORT void FillADMININFOEX(JNIEnv* env, jobject, jobject obj, const ADMININFOEX* record) {
  if (obj == nullptr || record == nullptr) return;
  Local<jclass> cls(env, env->GetObjectClass(obj));
  FieldLookup f(env, cls.get());
  jfieldID code = f("lAdminCode", "I"), prov = f("szProvName", "[B"), city = f("szCityName", "[B"),
           town = f("szTownName", "[B");
  if (!f.good()) return;
  env->SetIntField(obj, code, record->lAdminCode);
  TextToJava(env, obj, prov, record->szProvName, sizeof record->szProvName);
  TextToJava(env, obj, city, record->szCityName, sizeof record->szCityName);
  TextToJava(env, obj, town, record->szTownName, sizeof record->szTownName);
}

KQ_EXPORT jobjectArray GetPoiList(JNIEnv* env, jobject, const POI* records, int count) {
  return BuildList<PoiIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetTrackObjectList(JNIEnv* env, jobject, const TRACKOBJECT* records,
                                          int count) {
  return BuildList<TrackObjectIds>(env, records, count);
}

// Copies from Java to the native record, although the other Fill functions without a direction
// argument go the other way; PoiToJava is its counterpart. The record stays untouched when an
// argument is null, the frame cannot be made or the ids are not found.
KQ_EXPORT void FillOnePoi(JNIEnv* env, jobject, jobject obj, POI* record) {
  if (obj == nullptr || record == nullptr || env->PushLocalFrame(kBuilderFrame) != 0) return;
  {
    // The block ends the life of ids, and with it the references it holds, before the frame that
    // contains them is popped.
    PoiIds ids(env);
    if (ids.ok()) ids.ToNative(env, obj, record);
  }
  env->PopLocalFrame(nullptr);
}

}  // extern "C"

// Writes one record into an existing object and reports success. False means a null object, no
// local frame, or a class or field that was not found; in each case the object has not been
// written.
bool kqnav::jni::PoiToJava(JNIEnv* env, jobject obj, const POI& record) {
  if (obj == nullptr || env->PushLocalFrame(kBuilderFrame) != 0) return false;
  // Declared outside the block because the result must outlive ids, which has to be destroyed
  // before the pop.
  bool ok = false;
  {
    PoiIds ids(env);
    // Fill runs only if the ids are usable; the short-circuit protects it from invalid field ids.
    ok = ids.ok() && ids.Fill(env, obj, record);
  }
  env->PopLocalFrame(nullptr);
  return ok;
}
