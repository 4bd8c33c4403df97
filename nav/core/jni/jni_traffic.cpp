// Natives of com.quillfen.jvq.Kartova for traffic: city selection and list, traffic events and
// the coloured traffic roads of the view.
#include <jni.h>

#include <algorithm>
#include <memory>
#include <new>

#include "jni_util.h"
#include "jvq_traffic_api.h"
#include "kq/export.h"

// 1 once traffic events were handed in successfully; JVQ_TmcSelectCityDirEx clears it.
int g_bTrafficEvent = 0;

namespace {

using kqnav::jni::Field;
using kqnav::jni::HolderHas;
using kqnav::jni::Local;
using kqnav::jni::SetHolder;
using kqnav::jni::TextToJava;

// A field signature has to match the Java declaration exactly. If the holder's field had another
// type, HolderHas would fail and the native would return 0 without asking the engine.
constexpr const char* kCityListSig = "[Lcom/quillfen/jvq/TMCCITYINFO;";
constexpr const char* kTrafficListSig = "[Lcom/quillfen/jvq/TRAFFICINFO;";
// The order is binding: entry k gives field id f[k] and value v[k], and the nine values then
// initialise EventContentEx by position. Swapping two names here would silently swap two members
// there.
constexpr const char* kEventFields[9] = {"iEventBitLength", "iEventID",     "iLocationID",
                                         "iDirection",      "iDistance",    "iLasttime",
                                         "iSuggestdiv",     "iStartEIflag", "iEndEIflag"};

// Looks up all classes and ids once, then builds one Java object per city. The array comes back as
// a plain local reference that the caller has to release; JVQ_TmcCityInfo does so by wrapping it
// in Local.
jobjectArray CityList(JNIEnv* env, const TMCCITYINFO* list, int count) {
  Local<jclass> cls(env, env->FindClass("com/quillfen/jvq/TMCCITYINFO"));
  Local<jclass> rectCls(env, env->FindClass("com/quillfen/jvq/MAPRECT"));
  if (!cls || !rectCls) return nullptr;
  jmethodID ctor = env->GetMethodID(cls.get(), "<init>", "()V");
  jfieldID cname = Field(env, cls.get(), "CityCName", "[B");
  jfieldID ename = Field(env, cls.get(), "CityEName", "[B");
  jfieldID rect = Field(env, cls.get(), "RCityRect", "Lcom/quillfen/jvq/MAPRECT;");
  jfieldID path = Field(env, cls.get(), "CityPath", "[B");
  jfieldID rf[4] = {Field(env, rectCls.get(), "x1", "I"), Field(env, rectCls.get(), "y1", "I"),
                    Field(env, rectCls.get(), "x2", "I"), Field(env, rectCls.get(), "y2", "I")};
  if (ctor == nullptr || cname == nullptr || ename == nullptr || rect == nullptr ||
      path == nullptr || rf[3] == nullptr)
    return nullptr;
  jobjectArray arr = env->NewObjectArray(count, cls.get(), nullptr);
  if (arr == nullptr) return nullptr;
  for (int i = 0; i < count; ++i) {
    const TMCCITYINFO& c = list[i];
    Local<jobject> obj(env, env->NewObject(cls.get(), ctor));
    if (!obj) return arr;
    // TextToJava writes into the byte array the object already holds, so the Java constructor must
    // have allocated CityCName, CityEName and CityPath. A text whose array is null is left out,
    // and a short array gets only as many bytes as it has room for.
    TextToJava(env, obj.get(), cname, c.CityCName, sizeof c.CityCName);
    TextToJava(env, obj.get(), ename, c.CityEName, sizeof c.CityEName);
    // The MAPRECT created by the Java constructor is filled in place. If the constructor left it
    // null, the city is still delivered, without its rectangle.
    Local<jobject> r(env, env->GetObjectField(obj.get(), rect));
    if (r) {
      // Index k ties both sides together: RCityRect[0] to x1, [1] to y1, [2] to x2 and [3] to y2.
      for (int k = 0; k < 4; ++k) env->SetIntField(r.get(), rf[k], c.RCityRect[k]);
      env->SetObjectField(obj.get(), rect, r.get());
    }
    TextToJava(env, obj.get(), path, c.CityPath, sizeof c.CityPath);
    env->SetObjectArrayElement(arr, i, obj.get());
  }
  return arr;
}

// A traffic piece's points: nPntCount points, none for a negative count.
jobjectArray PointList(JNIEnv* env, const kqnav::jni::PointClass& pc, const TRAFFICINFO& t) {
  // Three points with a valid pointer give 3; a count of -1 or a null pointer gives 0. Zero still
  // produces an empty array, which matters because TrafficList takes a null one as a failure.
  const jsize n = t.nPntCount > 0 && t.pPntArray != nullptr ? t.nPntCount : 0;
  jobjectArray arr = env->NewObjectArray(n, pc.cls.get(), nullptr);
  // Testing arr in the condition skips the loop when the array could not be created, so null goes
  // back to the caller.
  for (jsize i = 0; arr != nullptr && i < n; ++i) {
    Local<jobject> p(env, env->NewObject(pc.cls.get(), pc.ctor));
    if (!p) break;
    env->SetIntField(p.get(), pc.x, t.pPntArray[i].x);
    env->SetIntField(p.get(), pc.y, t.pPntArray[i].y);
    env->SetObjectArrayElement(arr, i, p.get());
  }
  return arr;
}

// Works like CityList, with two nested records: the points, always set as a new array, and the
// event, set only for pieces that have one. One PointClass serves all pieces, so MAPPOINT is
// looked up once and not per point.
jobjectArray TrafficList(JNIEnv* env, const TRAFFICINFO* list, int count) {
  Local<jclass> cls(env, env->FindClass("com/quillfen/jvq/TRAFFICINFO"));
  Local<jclass> evCls(env, env->FindClass("com/quillfen/jvq/EVENTINFO"));
  kqnav::jni::PointClass pc(env);
  if (!cls || !evCls || !pc.ok()) return nullptr;
  jmethodID ctor = env->GetMethodID(cls.get(), "<init>", "()V");
  jmethodID evCtor = env->GetMethodID(evCls.get(), "<init>", "()V");
  jfieldID type = Field(env, cls.get(), "cRoadType", "B");
  jfieldID code = Field(env, cls.get(), "cEventCode", "B");
  jfieldID n = Field(env, cls.get(), "nPntCount", "S");
  jfieldID pts = Field(env, cls.get(), "pPntArray", "[Lcom/quillfen/jvq/MAPPOINT;");
  jfieldID info = Field(env, cls.get(), "pEventInfo", "Lcom/quillfen/jvq/EVENTINFO;");
  jfieldID time = Field(env, evCls.get(), "szTime", "[B");
  jfieldID pos = Field(env, evCls.get(), "szPosition", "[B");
  jfieldID text = Field(env, evCls.get(), "szEnvent", "[B");
  jfieldID loc = Field(env, evCls.get(), "nLocID", "S");
  if (ctor == nullptr || evCtor == nullptr || type == nullptr || code == nullptr || n == nullptr ||
      pts == nullptr || info == nullptr || time == nullptr || pos == nullptr || text == nullptr ||
      loc == nullptr)
    return nullptr;
  jobjectArray arr = env->NewObjectArray(count, cls.get(), nullptr);
  if (arr == nullptr) return nullptr;
  for (int i = 0; i < count; ++i) {
    const TRAFFICINFO& t = list[i];
    Local<jobject> obj(env, env->NewObject(cls.get(), ctor));
    if (!obj) return arr;
    env->SetByteField(obj.get(), type, t.cRoadType);
    env->SetByteField(obj.get(), code, t.cEventCode);
    // The engine's count is stored unchanged, while PointList sizes the array: a count of -1
    // reaches Java as nPntCount -1 beside an empty pPntArray.
    env->SetShortField(obj.get(), n, t.nPntCount);
    Local<jobjectArray> p(env, PointList(env, pc, t));
    if (!p) return arr;
    env->SetObjectField(obj.get(), pts, p.get());
    // A piece without event data keeps whatever the Java constructor put into pEventInfo.
    if (t.pEventInfo != nullptr) {
      Local<jobject> ev(env, env->NewObject(evCls.get(), evCtor));
      if (!ev) return arr;
      // sizeof yields the field's full width only as long as these members are char arrays.
      // Turning one into a pointer would limit its text to the size of a pointer.
      TextToJava(env, ev.get(), time, t.pEventInfo->szTime, sizeof t.pEventInfo->szTime);
      TextToJava(env, ev.get(), pos, t.pEventInfo->szPosition, sizeof t.pEventInfo->szPosition);
      TextToJava(env, ev.get(), text, t.pEventInfo->szEnvent, sizeof t.pEventInfo->szEnvent);
      env->SetShortField(ev.get(), loc, t.pEventInfo->nLocID);
      env->SetObjectField(obj.get(), info, ev.get());
    }
    env->SetObjectArrayElement(arr, i, obj.get());
  }
  return arr;
}

}  // namespace

extern "C" {

// Leaves g_bTrafficEvent alone, unlike the Ex form below.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1TmcSelectCityDir(JNIEnv*, jclass, jint city) {
  return JVQ_TmcSelectCityDir(city);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1TmcSelectCityDirEx(JNIEnv*, jclass, jint city) {
  // Cleared before the call and whatever its result, so GetTrafficInfo answers 0 until a later
  // SetTrafficEvent succeeds.
  g_bTrafficEvent = 0;
  return JVQ_TmcSelectCityDirEx(city);
}

// A positive result means that many cities were stored in the holder. A count below 1 comes back
// as the engine gave it, and 0 also stands for an unsuitable holder or a failed conversion.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1TmcCityInfo(JNIEnv* env, jclass, jobject holder) {
  if (!HolderHas(env, holder, "cityinfo", kCityListSig)) return 0;
  TMCCITYINFO* list = nullptr;
  // The engine hands out a pointer to its own list; it is only read here and not freed.
  const int count = JVQ_TmcCityInfo(&list);
  if (count < 1 || list == nullptr) return count;
  Local<jobjectArray> arr(env, CityList(env, list, count));
  if (!arr || !SetHolder(env, holder, "cityinfo", kCityListSig, arr.get())) return 0;
  return count;
}

// Converts the Java events into a temporary native array and passes that on. The count is cut to
// the array's length: 5 with three elements gives 3, and a negative count or a null array gives 0.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetTrafficEvent(JNIEnv* env, jclass,
                                                                  jobjectArray events, jint count) {
  // At most as many events as the array holds.
  const jint n =
      events == nullptr || count <= 0 ? 0 : std::min<jint>(count, env->GetArrayLength(events));
  // The nothrow form turns a lack of memory into a result of 0; a C++ exception must not leave a
  // native and enter the VM. The trailing parentheses zero the records, which skipped null
  // elements rely on, and one record is allocated even when n is 0.
  std::unique_ptr<EventContentEx[]> recs(new (std::nothrow) EventContentEx[n > 0 ? n : 1]());
  if (!recs) return 0;
  Local<jclass> cls(env, env->FindClass("com/quillfen/jvq/EventContentEx"));
  if (!cls) return 0;
  jfieldID f[9];
  for (int k = 0; k < 9; ++k)
    if ((f[k] = Field(env, cls.get(), kEventFields[k], "I")) == nullptr) return 0;
  for (jint i = 0; i < n; ++i) {
    Local<jobject> e(env, env->GetObjectArrayElement(events, i));
    if (!e) continue;  // a null element converts as zeros
    int32_t v[9];
    for (int k = 0; k < 9; ++k) v[k] = env->GetIntField(e.get(), f[k]);
    // Positional initialisation in the order of kEventFields: v[0] is iEventBitLength and v[8] is
    // iEndEIflag. The last member has no Java counterpart here and is set to null.
    recs[i] = EventContentEx{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], nullptr};
  }
  // Zero events still reach the engine, as a null pointer with count 0. The records are destroyed
  // when this native returns, so the engine must not hold on to the pointer.
  const int r = JVQ_SetTrafficEvent(n > 0 ? recs.get() : nullptr, n);
  // Any other result leaves the flag as it was, so an earlier success still counts.
  if (r == 1) g_bTrafficEvent = 1;
  return r;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1TrafficFinal(JNIEnv*, jclass) {
  return JVQ_TrafficFinal();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetTrafficInfo(JNIEnv* env, jclass,
                                                                 jobject holder) {
  // Without accepted events the engine is not asked and the holder is neither examined nor
  // changed.
  if (g_bTrafficEvent == 0) return 0;
  if (!HolderHas(env, holder, "traffic", kTrafficListSig)) return 0;
  TRAFFICINFO* list = nullptr;
  const int count = JVQ_GetTrafficInfo(&list);
  if (count < 1 || list == nullptr) return count;
  Local<jobjectArray> arr(env, TrafficList(env, list, count));
  if (!arr || !SetHolder(env, holder, "traffic", kTrafficListSig, arr.get())) return 0;
  return count;
}

}  // extern "C"
