// Record builders: engine records to Java objects of com.quillfen.jvq and back. Each list builder
// works in a local frame of its own and releases every reference made for a record before the
// next one, so lists of any length convert.
#include "jni_builders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "car_info.h"
#include "display_records.h"
#include "guide_facade.h"
#include "jni_list_builder.h"
#include "jni_util.h"
#include "jvq_route_api.h"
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
using kqnav::jni::build::RecordIds;

// The constructor resolves the Java class and field ids once, and Fill then only uses them. good
// is set last, from all lookups together, so Fill must not run unless ok() holds: the ids may be
// unusable after a failed lookup.
struct PointObjectIds : RecordIds {
  PointClass pc;
  jfieldID cType, nImageID, wAngle, wFlag, ptPnt, ptName, szName;
  explicit PointObjectIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/POINTOBJECT"), pc(env) {
    FieldLookup f = Fields(env, pc.ok());
    cType = f("cType", "B");
    nImageID = f("nImageID", "S");
    wAngle = f("wAngle", "S");
    wFlag = f("wFlag", "S");
    ptPnt = f("ptPnt", kqnav::jni::kMapPointSig);
    ptName = f("ptName", kqnav::jni::kMapPointSig);
    szName = f("szName", "[B");
    good = f.good();
  }
  // Writes into an object that already exists. It has no failing step of its own, so it returns
  // true, which tells the list builder to go on. wFlag is cast to Java's signed short: a value of
  // 0x8000 or more shows up negative there and has to be masked with 0xFFFF to be read back.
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

// Besides serving the line lists, this type lends its ids cType, cTypeDt, nCount and pPntArray to
// FillPath, which writes the arrow tail field by field. Those four must stay reachable from
// outside the type.
struct LineObjectIds : PolyIds<true> {
  explicit LineObjectIds(JNIEnv* env) : PolyIds<true>(env, "com/quillfen/jvq/LINEOBJECT") {}
};
struct AreaObjectIds : PolyIds<false> {
  explicit AreaObjectIds(JNIEnv* env) : PolyIds<false>(env, "com/quillfen/jvq/AREAOBJECT") {}
};

// Used in two ways: by BuildList for arrays of arrows, and directly by FillPath for the single
// Arrow member of a path.
struct ArrowObjectIds : RecordIds {
  PointClass pc;
  jfieldID lAngle, ptArrow;
  explicit ArrowObjectIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/ARROWOBJECT"), pc(env) {
    FieldLookup f = Fields(env, pc.ok());
    lAngle = f("lAngle", "I");
    ptArrow = f("ptArrow", kqnav::jni::kMapPointSig);
    good = f.good();
  }
  bool Fill(JNIEnv* env, jobject obj, const ARROWOBJECT& r) const {
    env->SetIntField(obj, lAngle, r.lAngle);
    SetMemberPoint(env, obj, ptArrow, pc, r.ptArrow);
    return true;
  }
};

struct RoadInfoIds : RecordIds {
  PointClass pc;
  // Ids of the eight plain int fields. Their positions are set by the names table in the
  // constructor and must match the value table in Fill.
  jfieldID ints[8];
  jfieldID pStart, pVtct, lDistance, lDistFromSt, szRoadName;
  explicit RoadInfoIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/ROADINFO"), pc(env) {
    FieldLookup f = Fields(env, pc.ok());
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
  bool Fill(JNIEnv* env, jobject obj, const ROADINFO& r) const {
    // Same order as the names table in the constructor: index 2, for example, is lChinaID in both.
    // The fields are all ints, so swapping two entries in one table alone would compile and
    // silently exchange their values in Java.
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
struct AvoidInfoIds : RecordIds {
  // Class of the two time members. It is looked up apart from the record's own class because the
  // six ids in time belong to TIMEINFO, not to AVOIDINFO.
  Local<jclass> timeCls;
  jfieldID ints[7];
  jfieldID lStime, lEtime, szRoadName;
  jfieldID time[6];
  explicit AvoidInfoIds(JNIEnv* env)
      : RecordIds(env, "com/quillfen/jvq/AVOIDINFO"),
        timeCls(env, env->FindClass("com/quillfen/jvq/TIMEINFO")) {
    FieldLookup f = Fields(env, static_cast<bool>(timeCls));
    const char* names[7] = {"lMeshNo", "lRoadID", "lChinaRoadID", "lRoadType",
                            "lLon",    "lLat",    "lAvdType"};
    for (int i = 0; i < 7; ++i) ints[i] = f(names[i], "I");
    lStime = f("lStime", "Lcom/quillfen/jvq/TIMEINFO;");
    lEtime = f("lEtime", "Lcom/quillfen/jvq/TIMEINFO;");
    szRoadName = f("szRoadName", "[B");
    // The second lookup gets the time class only when the first succeeded, and a null class
    // otherwise. That is why t.good() alone is taken as the verdict for both classes.
    FieldLookup t(env, f.good() ? timeCls.get() : nullptr);
    const char* parts[6] = {"year", "month", "day", "hour", "minute", "second"};
    for (int i = 0; i < 6; ++i) time[i] = t(parts[i], "B");
    good = t.good();
  }

  // Maps an index to a part of the time, in the order of the parts table in the constructor: 0 is
  // the year, 3 the hour, 5 the second. Both directions go through it, so the order is fixed in
  // one place. The index is not checked and must be 0 to 5.
  static uint8_t* Bytes(AVOIDTIME& t, int i) {
    uint8_t* b[6] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
    return b[i];
  }

  // Fills the TIMEINFO object already held by the member and creates none, so a null member is
  // skipped. The time comes by value because Bytes needs a record it may hand out writable
  // pointers to. Bytes cross as signed values: 200 becomes -56 in Java, and the cast in
  // TimeToNative turns it back into 200.
  void TimeToJava(JNIEnv* env, jobject obj, jfieldID member, AVOIDTIME t) const {
    Local<jobject> m(env, env->GetObjectField(obj, member));
    if (!m) return;
    for (int i = 0; i < 6; ++i)
      env->SetByteField(m.get(), time[i], static_cast<jbyte>(*Bytes(t, i)));
  }
  // A null member leaves *t as it was, so the caller should preset the time if the Java object may
  // lack it.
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
  // Reverse of Fill. The table holds the addresses of the native fields in the order of ints, so
  // reading Java field i stores straight into its native counterpart.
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

// Lives in the unnamed namespace, so it does not clash with the type of the same name in
// jni_builders_user.cpp.
struct TrackObjectIds : PolyIds<false> {
  explicit TrackObjectIds(JNIEnv* env) : PolyIds<false>(env, "com/quillfen/jvq/TRACKOBJECT") {}
};

// ROADNODE, both directions. Native to Java: a text pointer that is not null becomes a new byte
// array of the text's length; Java to native: a Java text that is not null becomes an allocated
// zero-terminated copy for the caller to free.
struct RoadNodeIds : RecordIds {
  jfieldID lMeshNo, lRoadID, lRemainDis, lNextDis, nMeshRoadID, cLimitHeight, cRoadType;
  // Ids of the four text fields, in the order that Text uses for the native pointers: lane,
  // current name, next name, target name.
  jfieldID texts[4];
  jfieldID cSoundType, cFlag, lPicNo, lArrNo, lNodeNo, lLon, lLat;
  explicit RoadNodeIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/ROADNODE") {
    FieldLookup f = Fields(env);
    lMeshNo = f("lMeshNo", "I");
    lRoadID = f("lRoadID", "I");
    lRemainDis = f("lRemainDis", "I");
    lNextDis = f("lNextDis", "I");
    nMeshRoadID = f("nMeshRoadID", "S");
    cLimitHeight = f("cLimitHeight", "B");
    cRoadType = f("cRoadType", "B");
    const char* names[4] = {"szLane", "szCurName", "szNextName", "szTargName"};
    for (int i = 0; i < 4; ++i) texts[i] = f(names[i], "[B");
    cSoundType = f("cSoundType", "B");
    cFlag = f("cFlag", "B");
    lPicNo = f("lPicNo", "I");
    lArrNo = f("lArrNo", "I");
    lNodeNo = f("lNodeNo", "I");
    lLon = f("lLon", "I");
    lLat = f("lLat", "I");
    good = f.good();
  }
  // Returns the address of the text pointer, not the text, so that ToNative can replace the
  // pointer through it while Fill only reads it. The index must be 0 to 3.
  static char** Text(ROADNODE& r, int i) {
    char** t[4] = {&r.szLane, &r.szCurName, &r.szNextName, &r.szTargName};
    return t[i];
  }
  // Unlike the other simple records this one can fail, because each text needs a new Java array.
  // On false the fields before the texts are already written and those after them are not, so the
  // object should not be used.
  bool Fill(JNIEnv* env, jobject obj, const ROADNODE& r) const {
    env->SetIntField(obj, lMeshNo, r.lMeshNo);
    env->SetIntField(obj, lRoadID, r.lRoadID);
    env->SetIntField(obj, lRemainDis, r.lRemainDis);
    env->SetIntField(obj, lNextDis, r.lNextDis);
    env->SetShortField(obj, nMeshRoadID, r.nMeshRoadID);
    env->SetByteField(obj, cLimitHeight, r.cLimitHeight);
    env->SetByteField(obj, cRoadType, r.cRoadType);
    // Needed only because Text takes a writable record and r is const. The copy is shallow: its
    // pointers still refer to the texts of r, so nothing is duplicated and nothing has to be
    // freed.
    ROADNODE copy = r;
    for (int i = 0; i < 4; ++i)
      if (!kqnav::jni::TextPointerToJava(env, obj, texts[i], *Text(copy, i))) return false;
    env->SetByteField(obj, cSoundType, r.cSoundType);
    env->SetByteField(obj, cFlag, r.cFlag);
    env->SetIntField(obj, lPicNo, r.lPicNo);
    env->SetIntField(obj, lArrNo, r.lArrNo);
    env->SetIntField(obj, lNodeNo, r.lNodeNo);
    env->SetIntField(obj, lLon, r.lLon);
    env->SetIntField(obj, lLat, r.lLat);
    return true;
  }
  void ToNative(JNIEnv* env, jobject obj, ROADNODE* r) const {
    r->lMeshNo = env->GetIntField(obj, lMeshNo);
    r->lRoadID = env->GetIntField(obj, lRoadID);
    r->lRemainDis = env->GetIntField(obj, lRemainDis);
    r->lNextDis = env->GetIntField(obj, lNextDis);
    r->nMeshRoadID = env->GetShortField(obj, nMeshRoadID);
    r->cLimitHeight = env->GetByteField(obj, cLimitHeight);
    r->cRoadType = env->GetByteField(obj, cRoadType);
    // A null Java text, or a failed allocation, leaves the native pointer as it was. A stored copy
    // replaces the pointer without freeing what it held before. The caller should therefore pass a
    // record whose four pointers are null, so that afterwards every pointer that is not null is a
    // copy to free.
    for (int i = 0; i < 4; ++i) {
      Local<jbyteArray> arr(env, static_cast<jbyteArray>(env->GetObjectField(obj, texts[i])));
      if (!arr) continue;
      const jsize n = env->GetArrayLength(arr.get());
      // One byte more than the Java array for the terminator, which Java arrays do not carry: 5
      // bytes of text take 6. An empty array gives a one-byte allocation holding just the zero, so
      // an empty text stays distinct from a missing one.
      auto* copy = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
      if (copy == nullptr) continue;
      env->GetByteArrayRegion(arr.get(), 0, n, reinterpret_cast<jbyte*>(copy));
      copy[n] = '\0';
      *Text(*r, i) = copy;
    }
    r->cSoundType = env->GetByteField(obj, cSoundType);
    r->cFlag = env->GetByteField(obj, cFlag);
    r->lPicNo = env->GetIntField(obj, lPicNo);
    r->lArrNo = env->GetIntField(obj, lArrNo);
    r->lNodeNo = env->GetIntField(obj, lNodeNo);
    r->lLon = env->GetIntField(obj, lLon);
    r->lLat = env->GetIntField(obj, lLat);
  }
};

struct WayInfoIds : RecordIds {
  jfieldID lMeshNo, lRoadID;
  explicit WayInfoIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/WAYINFO") {
    FieldLookup f = Fields(env);
    lMeshNo = f("lMeshNo", "I");
    lRoadID = f("lRoadID", "I");
    good = f.good();
  }
  bool Fill(JNIEnv* env, jobject obj, const WAYINFO& r) const {
    env->SetIntField(obj, lMeshNo, r.lMeshNo);
    env->SetIntField(obj, lRoadID, r.lRoadID);
    return true;
  }
};

// One record between a Java object and its native form, in a local frame of its own: into the
// native record when `toNative` is set, else into the object.
template <class Ids, class Rec>
void FillEitherWay(JNIEnv* env, jobject obj, Rec* record, int toNative) {
  // A nonzero result from PushLocalFrame means that no frame was made, so this path must return
  // without the pop below. Neither side has been touched at that point.
  if (obj == nullptr || record == nullptr || env->PushLocalFrame(kBuilderFrame) != 0) return;
  {
    // The inner block makes ids release its Java references before the frame is popped. Without it
    // the destructor would run after PopLocalFrame and delete references that the frame had
    // already freed.
    Ids ids(env);
    if (ids.ok()) {
      if (toNative != 0) {
        ids.ToNative(env, obj, record);
      } else {
        ids.Fill(env, obj, *record);
      }
    }
  }
  // No reference has to outlive the frame, hence the null argument; everything written is held by
  // obj or by the native record.
  env->PopLocalFrame(nullptr);
}

// PATHOBJECT into an existing object: counts, lists (null below 1), the Arrow and ArrowTail
// members. False when a class or field is missing or the VM cannot make an object.
bool FillPath(JNIEnv* env, jobject obj, const PATHOBJECT& r) {
  // All ids are resolved before the first write, so a missing class or field leaves the object
  // untouched. Later failures leave it partly filled, with the counts already set, and the caller
  // has to go by the returned false.
  PointClass pc(env);
  Local<jclass> cls(env, env->GetObjectClass(obj));
  FieldLookup f(env, pc.ok() ? cls.get() : nullptr);
  jfieldID lPointNum = f("lPointNum", "I"), pPoint = f("pPoint", "[Lcom/quillfen/jvq/POINTOBJECT;"),
           lLineNum = f("lLineNum", "I"), pLine = f("pLine", "[Lcom/quillfen/jvq/LINEOBJECT;"),
           arrow = f("Arrow", "Lcom/quillfen/jvq/ARROWOBJECT;"),
           tail = f("ArrowTail", "Lcom/quillfen/jvq/LINEOBJECT;"),
           lLineArrowNum = f("lLineArrowNum", "I"),
           pLineArrow = f("pLineArrow", "[Lcom/quillfen/jvq/ARROWOBJECT;");
  if (!f.good()) return false;
  env->SetIntField(obj, lPointNum, r.lPointNum);
  env->SetIntField(obj, lLineNum, r.lLineNum);
  env->SetIntField(obj, lLineArrowNum, r.lLineArrowNum);
  Local<jobjectArray> points(env, BuildList<PointObjectIds>(env, r.pPoint, r.lPointNum));
  // BuildList gives null both for an empty list and for a failure, and the count tells them apart.
  // With lPointNum 0 the null is stored and clears the old array; with lPointNum 3 a null means
  // the list could not be built.
  if (r.lPointNum >= 1 && !points) return false;
  env->SetObjectField(obj, pPoint, points.get());
  Local<jobjectArray> lines(env, BuildList<LineObjectIds>(env, r.pLine, r.lLineNum));
  if (r.lLineNum >= 1 && !lines) return false;
  env->SetObjectField(obj, pLine, lines.get());
  // The Arrow and ArrowTail objects are expected to exist in the Java object already. A null
  // member is skipped and does not count as a failure.
  Local<jobject> a(env, env->GetObjectField(obj, arrow));
  if (a) {
    ArrowObjectIds ids(env);
    if (!ids.ok()) return false;
    ids.Fill(env, a.get(), r.Arrow);
  }
  Local<jobject> t(env, env->GetObjectField(obj, tail));
  if (t) {
    // The tail is a single line inside the path, so the ids are used directly here. A count below
    // 1 skips NewPointArray and stores a null array, which drops the points left from an earlier
    // fill.
    LineObjectIds ids(env);
    if (!ids.ok()) return false;
    env->SetByteField(t.get(), ids.cType, r.ArrowTail.cType);
    env->SetByteField(t.get(), ids.cTypeDt, static_cast<jbyte>(r.ArrowTail.cTypeDt));
    env->SetIntField(t.get(), ids.nCount, r.ArrowTail.nCount);
    Local<jobjectArray> pts(
        env, r.ArrowTail.nCount < 1
                 ? nullptr
                 : NewPointArray(env, pc, r.ArrowTail.pPntArray, r.ArrowTail.nCount));
    if (r.ArrowTail.nCount >= 1 && !pts) return false;
    env->SetObjectField(t.get(), ids.pPntArray, pts.get());
  }
  Local<jobjectArray> arrows(env, BuildList<ArrowObjectIds>(env, r.pLineArrow, r.lLineArrowNum));
  if (r.lLineArrowNum >= 1 && !arrows) return false;
  env->SetObjectField(obj, pLineArrow, arrows.get());
  return true;
}

// Ids of a whole map view. nums and lists run in parallel over the five object lists, so one index
// names a count and its array.
struct MapViewIds : RecordIds {
  jfieldID lScaleLevel, lScaleValue, nMapAngle, nMapMode;
  jfieldID nums[5], lists[5];
  jfieldID path, car;
  explicit MapViewIds(JNIEnv* env) : RecordIds(env, "com/quillfen/jvq/MAPVIEWOBJECT") {
    FieldLookup f = Fields(env);
    lScaleLevel = f("lScaleLevel", "I");
    lScaleValue = f("lScaleValue", "I");
    nMapAngle = f("nMapAngle", "S");
    nMapMode = f("nMapMode", "S");
    // The order point, line, area, track, arrow is repeated in names, sigs, and in the tables n
    // and arrays of Fill. A new list kind has to be added at the same position in all of them.
    const char* counts[5] = {"lPointNum", "lLineNum", "lAreaNum", "lTrackNum", "lArrowNum"};
    const char* names[5] = {"pPoint", "pLine", "pArea", "pTrack", "pArrow"};
    const char* sigs[5] = {"[Lcom/quillfen/jvq/POINTOBJECT;", "[Lcom/quillfen/jvq/LINEOBJECT;",
                           "[Lcom/quillfen/jvq/AREAOBJECT;", "[Lcom/quillfen/jvq/TRACKOBJECT;",
                           "[Lcom/quillfen/jvq/ARROWOBJECT;"};
    for (int i = 0; i < 5; ++i) {
      nums[i] = f(counts[i], "I");
      lists[i] = f(names[i], sigs[i]);
    }
    path = f("Path", "Lcom/quillfen/jvq/PATHOBJECT;");
    car = f("Car", "Lcom/quillfen/jvq/CARINFO;");
    good = f.good();
  }
  bool Fill(JNIEnv* env, jobject obj, const MAPVIEWOBJECT& r) const {
    env->SetIntField(obj, lScaleLevel, r.lScaleLevel);
    env->SetIntField(obj, lScaleValue, r.lScaleValue);
    env->SetShortField(obj, nMapAngle, r.nMapAngle);
    env->SetShortField(obj, nMapMode, r.nMapMode);
    const int32_t n[5] = {r.lPointNum, r.lLineNum, r.lAreaNum, r.lTrackNum, r.lArrowNum};
    for (int i = 0; i < 5; ++i) env->SetIntField(obj, nums[i], n[i]);
    // Holds plain references, which nothing releases automatically; the loop below deletes each
    // one after storing it.
    jobjectArray arrays[5] = {
        BuildList<PointObjectIds>(env, r.pPoint, r.lPointNum),
        BuildList<LineObjectIds>(env, r.pLine, r.lLineNum),
        BuildList<AreaObjectIds>(env, r.pArea, r.lAreaNum),
        BuildList<TrackObjectIds>(env, r.pTrack, r.lTrackNum),
        BuildList<ArrowObjectIds>(env, r.pArrow, r.lArrowNum),
    };
    bool good = true;
    // The loop runs to the end even after a failure, so that every array reference is released.
    // Only positive counts touch the list field: with a count of 0 the Java field keeps its
    // previous array, whereas FillPath stores null in that case. Java code should go by the count,
    // not the array.
    for (int i = 0; i < 5; ++i) {
      if (n[i] > 0) {
        good = good && arrays[i] != nullptr;
        if (arrays[i] != nullptr) env->SetObjectField(obj, lists[i], arrays[i]);
      }
      if (arrays[i] != nullptr) env->DeleteLocalRef(arrays[i]);
    }
    if (!good) return false;
    // The nested path and car are filled in place if the Java object has them. A path that fails
    // makes the whole view fail.
    Local<jobject> p(env, env->GetObjectField(obj, path));
    if (p && !FillPath(env, p.get(), r.Path)) return false;
    Local<jobject> c(env, env->GetObjectField(obj, car));
    // FillCarInfo does not use its second argument, so null will do. It returns nothing, so the
    // car cannot make the view fail.
    if (c) FillCarInfo(env, nullptr, c.get(), &r.Car);
    return true;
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

KQ_EXPORT jobjectArray GetRoadNodeList(JNIEnv* env, jobject, const ROADNODE* records, int count) {
  return BuildList<RoadNodeIds>(env, records, count);
}

// Returns an array in spite of the name: for one view, pass a count of 1 and take element 0.
KQ_EXPORT jobjectArray GetMapViewObject(JNIEnv* env, jobject, const MAPVIEWOBJECT* records,
                                        int count) {
  return BuildList<MapViewIds>(env, records, count);
}

KQ_EXPORT jobjectArray GetWayInfoList(JNIEnv* env, jobject, const WAYINFO* records, int count) {
  return BuildList<WayInfoIds>(env, records, count);
}

// With toNative set, the four texts become malloc copies that the caller frees with std::free;
// otherwise the record is only read.
KQ_EXPORT void FillRoadNode(JNIEnv* env, jobject, jobject obj, ROADNODE* record, int toNative) {
  FillEitherWay<RoadNodeIds>(env, obj, record, toNative);
}

// One direction only, native to Java. The references FillPath holds are released when it returns,
// so they are gone before the frame is popped. Its result is not passed on.
KQ_EXPORT void FillPathObject(JNIEnv* env, jobject, jobject obj, const PATHOBJECT* record) {
  if (obj == nullptr || record == nullptr || env->PushLocalFrame(kBuilderFrame) != 0) return;
  FillPath(env, obj, *record);
  env->PopLocalFrame(nullptr);
}

// With toNative set, TIMEINFO members that are null in Java leave the native times unchanged.
KQ_EXPORT void FillAvoidInfo(JNIEnv* env, jobject, jobject obj, AVOIDINFO* record, int toNative) {
  FillEitherWay<AvoidInfoIds>(env, obj, record, toNative);
}

// Also called from MapViewIds::Fill for the car of a view. It takes the class from the object
// itself and needs no local frame, as the class is the single reference it makes and Local
// releases it.
KQ_EXPORT void FillCarInfo(JNIEnv* env, jobject, jobject obj, const CARINFO* record) {
  if (obj == nullptr || record == nullptr) return;
  Local<jclass> cls(env, env->GetObjectClass(obj));
  FieldLookup f(env, cls.get());
  jfieldID nScrX = f("nScrX", "S"), nScrY = f("nScrY", "S"), lLon = f("lLon", "I"),
           lLat = f("lLat", "I"), lAngle = f("lAngle", "I"), lCarID = f("lCarID", "I");
  // All six ids are checked before the first write, so the object is either filled completely or
  // left alone.
  if (!f.good()) return;
  env->SetShortField(obj, nScrX, record->nScrX);
  env->SetShortField(obj, nScrY, record->nScrY);
  env->SetIntField(obj, lLon, record->lLon);
  env->SetIntField(obj, lLat, record->lLat);
  env->SetIntField(obj, lAngle, record->lAngle);
  env->SetIntField(obj, lCarID, record->lCarID);
}

}  // extern "C"
