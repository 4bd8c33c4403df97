// Natives of com.quillfen.jvq.Kartova for the map view: display lists, current road name, view
// and car summaries, road binding, moving the view, avoided-road picks and nearby information.
// Each converts its arguments, calls one facade function and builds the Java records.
#include <jni.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "car_follow.h"
#include "display_records.h"
#include "jni_builders.h"
#include "jni_util.h"
#include "jvq_api.h"
#include "jvq_route_api.h"
#include "kq/export.h"
#include "map_bind.h"

namespace {

using kqnav::jni::FacadeListToHolder;
using kqnav::jni::Field;
using kqnav::jni::HolderHas;
using kqnav::jni::kAvoidInfoListSig;
using kqnav::jni::kPointObjListSig;
using kqnav::jni::kRoadListSig;
using kqnav::jni::ListToHolder;
using kqnav::jni::Local;

// These signatures serve both the check of the holder's field and the later store. They must match
// the declared Java field type exactly, or the lookup fails.
constexpr const char* kLineListSig = "[Lcom/quillfen/jvq/LINEOBJECT;";
constexpr const char* kAreaListSig = "[Lcom/quillfen/jvq/AREAOBJECT;";
constexpr const char* kArrowListSig = "[Lcom/quillfen/jvq/ARROWOBJECT;";

// The module fills at least this many bytes of a road name buffer.
constexpr jint kRoadNameBuffer = 80;

// A display-list native: probe hook, facade call, probe slot, conversion into the holder, probe
// slot. A count below 1 writes nothing; a conversion that fails gives 0.
template <class Rec, class Facade, class Builder>
jint DisplayList(JNIEnv* env, jclass caller, jobject holder, const char* field, const char* sig,
                 const char* label, Facade facade, Builder builder) {
  // Checked before the facade is called, so a holder that cannot take the list costs no module
  // work and gives 0.
  if (!HolderHas(env, holder, field, sig)) return 0;
  kqnav::jni::ProbeCallHook();
  // The facade points this at its records. Nothing here frees them; they are only read during the
  // conversion.
  Rec* list = nullptr;
  const int count = facade(&list);
  kqnav::jni::ProbeCallHook();
  // Start and convert slots share the label. The convert slot is filled only when something was
  // stored, so an empty list or a failed conversion leaves just the start.
  kqnav::jni::ProbeRecordStart(label);
  const jint stored = ListToHolder(env, caller, holder, field, sig, list, count, builder);
  if (stored > 0) kqnav::jni::ProbeRecordConvert(label);
  return stored;
}

// x1, y1, x2, y2 of a MAPRECT object; false when it is null or the class lacks a field.
bool ReadMapRect(JNIEnv* env, jobject rect, int32_t v[4]) {
  if (rect == nullptr) return false;
  Local<jclass> cls(env, env->GetObjectClass(rect));
  // The order decides the meaning of v: v[0] is x1 and v[3] is y2, which is how
  // JVQ_1GetAvoidBlockInfo passes them on.
  const char* names[4] = {"x1", "y1", "x2", "y2"};
  for (int i = 0; i < 4; ++i) {
    jfieldID fid = Field(env, cls.get(), names[i], "I");
    // Entries before the missing field are already filled and the rest are not, so a caller must
    // not use v after false.
    if (fid == nullptr) return false;
    v[i] = env->GetIntField(rect, fid);
  }
  return true;
}

// MAPSEARCH into the object's existing NEARPOINT and NEARLINE members; null members are skipped.
void FillMapSearch(JNIEnv* env, jobject obj, const MAPSEARCH& s) {
  Local<jclass> cls(env, env->GetObjectClass(obj));
  // All three ids are resolved before anything is written, so an object whose class lacks one of
  // them stays as it was.
  jfieldID fPoint = Field(env, cls.get(), "sNearPoint", "Lcom/quillfen/jvq/NEARPOINT;");
  jfieldID fLine =
      fPoint ? Field(env, cls.get(), "sNearLine", "Lcom/quillfen/jvq/NEARLINE;") : nullptr;
  jfieldID fCode = fLine ? Field(env, cls.get(), "lNearAdmCode", "I") : nullptr;
  if (fCode == nullptr) return;
  Local<jobject> point(env, env->GetObjectField(obj, fPoint));
  if (point) {
    Local<jclass> pc(env, env->GetObjectClass(point.get()));
    jfieldID cType = Field(env, pc.get(), "cType", "B");
    jfieldID ptPnt = cType ? Field(env, pc.get(), "ptPnt", kqnav::jni::kMapPointSig) : nullptr;
    jfieldID szName = ptPnt ? Field(env, pc.get(), "szName", "[B") : nullptr;
    kqnav::jni::PointClass mp(env);
    // Leaves the whole function, not just this block: the line and the administrative code are
    // then not written either. The checks stand before the first write, so the point is also
    // unchanged.
    if (szName == nullptr || !mp.ok()) return;
    env->SetByteField(point.get(), cType, static_cast<jbyte>(s.sNearPoint.cType));
    kqnav::jni::SetMemberPoint(env, point.get(), ptPnt, mp, s.sNearPoint.ptPnt);
    kqnav::jni::TextToJava(env, point.get(), szName, s.sNearPoint.szName,
                           sizeof s.sNearPoint.szName);
  }
  // Handled apart from the point: a null sNearPoint does not stop the line from being filled, nor
  // the reverse.
  Local<jobject> line(env, env->GetObjectField(obj, fLine));
  if (line) {
    Local<jclass> lc(env, env->GetObjectClass(line.get()));
    jfieldID cType = Field(env, lc.get(), "cType", "B");
    jfieldID szName = cType ? Field(env, lc.get(), "szName", "[B") : nullptr;
    // By now the point may already have been written, so an early exit here can leave the object
    // partly updated.
    if (szName == nullptr) return;
    env->SetByteField(line.get(), cType, static_cast<jbyte>(s.sNearLine.cType));
    kqnav::jni::TextToJava(env, line.get(), szName, s.sNearLine.szName, sizeof s.sNearLine.szName);
  }
  // Written last, and reached when both member objects are either filled or null.
  env->SetIntField(obj, fCode, s.lNearAdmCode);
}

}  // namespace

extern "C" {

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAdmincode(JNIEnv*, jclass, jint lon,
                                                               jint lat) {
  return JVQ_GetAdmincode(lon, lat);
}

// The facade is passed as a function that takes the address of a record pointer and returns a
// count; DisplayList calls it and hands the result to the builder GetPointObjectList. The line,
// area and arrow natives differ only in record type, field, label and builder.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetPointObject(JNIEnv* env, jclass cls,
                                                                 jobject holder) {
  return DisplayList<POINTOBJECT>(env, cls, holder, "ptobj", kPointObjListSig, "JVQ_GetPointObject",
                                  JVQ_GetPointObject, GetPointObjectList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetLineObject(JNIEnv* env, jclass cls,
                                                                jobject holder) {
  return DisplayList<LINEOBJECT>(env, cls, holder, "lobj", kLineListSig, "JVQ_GetLineObject",
                                 JVQ_GetLineObject, GetLineObjectList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAreaObject(JNIEnv* env, jclass cls,
                                                                jobject holder) {
  return DisplayList<AREAOBJECT>(env, cls, holder, "aobjs", kAreaListSig, "JVQ_GetAreaObject",
                                 JVQ_GetAreaObject, GetAreaObjectList);
}

// The holder field has the same name, aobjs, as in the area native. Only the signature tells the
// two apart, so the right constant matters as much as the name.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetArrowObject(JNIEnv* env, jclass cls,
                                                                 jobject holder) {
  return DisplayList<ARROWOBJECT>(env, cls, holder, "aobjs", kArrowListSig, "JVQ_GetArrowObject",
                                  JVQ_GetArrowObject, GetArrowObjectList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1FreeAllMapObjects(JNIEnv*, jclass) {
  return JVQ_FreeAllMapObjects();
}

// The road name at the car: `size` is also the name-wanted value. On a result other than 0 the
// first `size` bytes of the buffer go to `name`, never more than `name` holds.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetCurRoadName(JNIEnv* env, jclass,
                                                                 jbyteArray name, jint size) {
  if (name == nullptr) return 0;
  // Bytes that will be copied back, held within 0 and the length of the Java array: size 32 with
  // an array of 10 gives 10, and a negative size gives 0.
  const jint copy = std::clamp<jint>(size, 0, env->GetArrayLength(name));
  // The buffer may be larger than the part copied: a copy of 20 still gets 80 bytes, because the
  // module writes at least that many whatever was asked for.
  const jint cap = std::max(copy, kRoadNameBuffer);
  // The empty parentheses zero the buffer, so bytes the facade does not write reach Java as 0. The
  // nothrow form gives null when memory runs out, which becomes a result of 0 instead of a C++
  // exception leaving a native.
  std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<size_t>(cap)]());
  if (buf == nullptr) return 0;
  const int rc = JVQ_GetCurRoadName(buf.get(), size);
  if (rc != 0) env->SetByteArrayRegion(name, 0, copy, reinterpret_cast<const jbyte*>(buf.get()));
  return rc;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1GetMapInfo(JNIEnv* env, jclass, jobject out) {
  if (out == nullptr) return;
  Local<jclass> cls(env, env->GetObjectClass(out));
  // The chain stops at the first missing field, so a non-null angle means all five ids are valid.
  // Otherwise the facade is not called and the object keeps its values.
  jfieldID x = Field(env, cls.get(), "nScrX", "S");
  jfieldID y = x ? Field(env, cls.get(), "nScrY", "S") : nullptr;
  jfieldID lon = y ? Field(env, cls.get(), "lLon", "I") : nullptr;
  jfieldID lat = lon ? Field(env, cls.get(), "lLat", "I") : nullptr;
  jfieldID angle = lat ? Field(env, cls.get(), "lAngle", "S") : nullptr;
  if (angle == nullptr) return;
  // Zeroed, because the facade's result is not looked at here: whatever it leaves unset is written
  // to the object as 0.
  MAPINFO info{};
  JVQ_GetMapInfo(&info);
  env->SetShortField(out, x, info.nScrX);
  env->SetShortField(out, y, info.nScrY);
  env->SetIntField(out, lon, info.lLon);
  env->SetIntField(out, lat, info.lLat);
  env->SetShortField(out, angle, info.lAngle);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1GetCarInfo(JNIEnv* env, jclass cls, jobject out) {
  if (out == nullptr) return;
  // Zeroed for the same reason as in JVQ_1GetMapInfo; FillCarInfo then does the field writes.
  CARINFO car{};
  JVQ_GetCarInfo(&car);
  FillCarInfo(env, cls, out, &car);
}

// shortRadius 1 searches the short radius, 0 the normal one; any other value is refused.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetBindRoad(JNIEnv* env, jclass cls,
                                                              jobject holder, jint lon, jint lat,
                                                              jint shortRadius) {
  if (shortRadius != 0 && shortRadius != 1) return 0;
  // The helper expects a facade that takes only the list address, so the lambda captures the
  // position and the radius choice by value and supplies them.
  return FacadeListToHolder<ROADINFO>(
      env, cls, holder, "roadinfo", kRoadListSig,
      [=](ROADINFO** out) { return JVQ_GetBindRoad(out, lon, lat, shortRadius); }, GetRoadInfoList);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1MoveMap(JNIEnv*, jclass, jint mode, jint a,
                                                          jint b) {
  JVQ_MoveMap(mode, a, b);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAvoidRoadInfo(JNIEnv* env, jclass cls,
                                                                   jobject avoid, jobject holder,
                                                                   jint lon, jint lat) {
  // Two targets are needed: avoid is a single record filled in place, while holder receives the
  // line list. Both are checked first, so a refused call changes neither.
  if (avoid == nullptr || !HolderHas(env, holder, "lobj", kLineListSig)) return 0;
  AVOIDINFO info{};
  LINEOBJECT* lines = nullptr;
  int32_t lineCount = 0;
  const int rc = JVQ_GetAvoidRoadInfo(&info, &lines, &lineCount, lon, lat);
  // Only 1 means there is something to convert. Any other result goes back unchanged, with both
  // Java objects untouched.
  if (rc != 1) return rc;
  FillAvoidInfo(env, cls, avoid, &info, 0);
  // The conversion above may have left a Java exception pending, and building the line array needs
  // JNI calls that are not allowed in that state.
  if (env->ExceptionCheck()) return 0;
  // An empty line list is not a failure. Since ListToHolder also gives 0 for a count below 1, the
  // count is tested first; with no lines the holder keeps its content and the result stays 1. If
  // the conversion fails, 0 is returned although avoid is already filled.
  if (lineCount > 0 && ListToHolder(env, cls, holder, "lobj", kLineListSig, lines, lineCount,
                                    GetLineObjectList) == 0) {
    return 0;
  }
  return rc;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAvoidBlockInfo(JNIEnv* env, jclass cls,
                                                                    jobject avoidHolder,
                                                                    jobject lineHolder,
                                                                    jobject rect) {
  // Not initialised here. ReadMapRect is the last test in the condition below, so getting past it
  // means all four values were read.
  int32_t r[4];
  if (!HolderHas(env, avoidHolder, "avoidinfo", kAvoidInfoListSig) ||
      !HolderHas(env, lineHolder, "lobj", kLineListSig) || !ReadMapRect(env, rect, r)) {
    return 0;
  }
  AVOIDINFO* avoids = nullptr;
  LINEOBJECT* lines = nullptr;
  int32_t avoidCount = 0, lineCount = 0;
  // The argument order is both lists, then both counts, then the rectangle as x1, y1, x2, y2.
  const int rc =
      JVQ_GetAvoidBlockInfo(&avoids, &lines, &avoidCount, &lineCount, r[0], r[1], r[2], r[3]);
  if (rc != 1) return rc;
  // As in JVQ_1GetAvoidRoadInfo, a count of 0 skips the conversion and leaves that holder alone,
  // so 1 can be returned with one or both holders unchanged.
  if (avoidCount > 0 && ListToHolder(env, cls, avoidHolder, "avoidinfo", kAvoidInfoListSig, avoids,
                                     avoidCount, GetAvoidInfoList) == 0) {
    return 0;
  }
  // Runs after the avoid records are stored: a failure here gives 0 while avoidHolder already has
  // its new list.
  if (lineCount > 0 && ListToHolder(env, cls, lineHolder, "lobj", kLineListSig, lines, lineCount,
                                    GetLineObjectList) == 0) {
    return 0;
  }
  return rc;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1CheckAvoidRoad(JNIEnv*, jclass, jint roadId) {
  return JVQ_CheckAvoidRoad(roadId);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetNearByInfo(JNIEnv* env, jclass, jint lon,
                                                                jint lat, jint mode, jobject out) {
  if (out == nullptr) return 0;
  // Zeroed before the search. The object is written only on a result of 1, so other results leave
  // it as it was.
  MAPSEARCH s{};
  const int rc = JVQ_GetNearByInfo(lon, lat, mode, &s);
  if (rc == 1) FillMapSearch(env, out, s);
  // An exception raised while filling turns a result of 1 into 0, so the caller is not told of
  // success for a half-written object.
  return env->ExceptionCheck() ? 0 : rc;
}

// Natives of this family that ignore their arguments and return 0.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetWorldLineObject(JNIEnv*, jclass, jobject) {
  return 0;
}

// The holder is not touched here or in the other object natives of this group, so the caller must
// rely on the returned 0 and not on the holder's content.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1Get3DLineObject(JNIEnv*, jclass, jobject) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1Get3DAreaObject(JNIEnv*, jclass, jobject) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1Get3DBuildingArea(JNIEnv*, jclass, jobject) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1Get3DWorldLine(JNIEnv*, jclass, jobject) {
  return 0;
}

// The byte array is not read, whatever its length.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ParseHTMLLocationResponse(JNIEnv*, jclass,
                                                                            jbyteArray, jint) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetEventPosition(JNIEnv*, jclass, jobjectArray,
                                                                   jint) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1LocIDTest(JNIEnv*, jclass, jobject) { return 0; }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetWGTrafficEvent(JNIEnv*, jclass, jobjectArray,
                                                                    jint) {
  return 0;
}

// Does no search, unlike JVQ_1GetBindRoad, and leaves the holder as it is.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetBindRoadEx(JNIEnv*, jclass, jobject, jint,
                                                                jint, jint) {
  return 0;
}

}  // extern "C"
