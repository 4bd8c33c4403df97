// Natives of com.quillfen.jvq.Kartova for the user's own data: favourites, tracks and avoided
// roads. Each converts its arguments, calls one facade function and copies results back; a null
// String where a name or path is needed returns 0 without calling the facade.
#include <jni.h>

#include "jni_builders.h"
#include "jni_builders_user.h"
#include "jni_util.h"
#include "jvq_user_api.h"
#include "kq/export.h"

namespace {

using kqnav::jni::FacadeListToHolder;
using kqnav::jni::Field;
using kqnav::jni::HolderHas;
using kqnav::jni::JavaPath;
using kqnav::jni::kAvoidInfoListSig;
using kqnav::jni::kPoiListSig;
using kqnav::jni::kPointObjListSig;
using kqnav::jni::Local;
using kqnav::jni::SetHolder;

// Kept here and not with the shared list signatures in jni_util.h, as GetTrackObject is its one
// user in this file.
constexpr const char* kTrackListSig = "[Lcom/quillfen/jvq/TRACKOBJECT;";

// A native that hands one String on; null gives 0 and no call.
template <class Facade>
jint WithName(JNIEnv* env, jstring name, Facade facade) {
  if (name == nullptr) return 0;
  // The characters live until this function returns, so the facade may use them during the call
  // but must not keep the pointer. A String whose characters the VM cannot supply ends in 0 as
  // well, with the exception pending.
  JavaPath chars(env, name);
  if (chars.get() == nullptr) return 0;
  return facade(chars.get());
}

// Capacity and count of one class pair into a FAVORITESTATUS or SUBFAVORITESTATUS object.
bool SetPair(JNIEnv* env, jobject obj, const SUBFAVORITESTATUS& pair) {
  // The class is taken from the object itself, which lets one function serve both Java classes,
  // provided both declare the two int fields under these names.
  Local<jclass> cls(env, env->GetObjectClass(obj));
  jfieldID total = Field(env, cls.get(), "lTotalRecords", "I");
  // Looked up only after the first id was found, so no look-up runs with an exception pending and
  // testing `cur` alone covers both fields. Nothing is written unless both exist.
  jfieldID cur = total != nullptr ? Field(env, cls.get(), "lCurRecords", "I") : nullptr;
  if (cur == nullptr) return false;
  env->SetIntField(obj, total, pair.lTotalRecords);
  env->SetIntField(obj, cur, pair.lCurRecords);
  return true;
}

// Java POI or AVOIDINFO into a native record; false when its class lacks a field.
bool PoiFromJava(JNIEnv* env, jclass caller, jobject obj, POI* out) {
  if (obj == nullptr) return false;
  *out = POI{};
  // Success is judged by the pending exception, not by a return value. The record was reset just
  // before, so members that are not filled hold their defaults and nothing from an earlier use.
  FillOnePoi(env, caller, obj, out);
  return !env->ExceptionCheck();
}

// The AVOIDINFO counterpart of PoiFromJava, with the same contract: a null object gives false
// without an exception, a failed conversion gives false with one pending, and the caller may use
// the record only after true.
bool AvoidFromJava(JNIEnv* env, jclass caller, jobject obj, AVOIDINFO* out) {
  if (obj == nullptr) return false;
  *out = AVOIDINFO{};
  FillAvoidInfo(env, caller, obj, out, 1);
  return !env->ExceptionCheck();
}

}  // namespace

extern "C" {

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetFavoritePath(JNIEnv* env, jclass,
                                                                  jstring path) {
  return WithName(env, path, JVQ_SetFavoritePath);
}

// The holder is checked before JVQ_GetTrackObject runs, and GetTrackObjectList then turns the
// records into the Java array. The result is the number of tracks, the facade's own value when
// that is below 1, or 0 on failure.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetTrackObject(JNIEnv* env, jclass cls,
                                                                 jobject holder) {
  return FacadeListToHolder<TRACKOBJECT>(env, cls, holder, "trackobj", kTrackListSig,
                                         JVQ_GetTrackObject, GetTrackObjectList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1LoadTrack(JNIEnv* env, jclass, jstring name,
                                                            jint mode) {
  // WithName calls its facade with the name alone, so the lambda carries `mode` along as the
  // second argument.
  return WithName(env, name, [mode](const char* n) { return JVQ_LoadTrack(n, mode); });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1UnloadTrack(JNIEnv* env, jclass, jstring name) {
  return WithName(env, name, JVQ_UnloadTrack);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1StartTrackReplay(JNIEnv* env, jclass,
                                                                   jstring name) {
  return WithName(env, name, JVQ_StartTrackReplay);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1TrackReplaying(JNIEnv*, jclass) {
  return JVQ_TrackReplaying();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1EndTrackReplay(JNIEnv*, jclass) {
  return JVQ_EndTrackReplay();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1StopTrackNavi(JNIEnv*, jclass) {
  return JVQ_StopTrackNavi();
}

// The first pair into the object's totals; class i into element i of SubFavorite for as many
// elements as the array has, never past class 7. Any other result writes nothing.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetFavoriteStatus(JNIEnv* env, jclass,
                                                                    jobject status) {
  if (status == nullptr) return 0;
  Local<jclass> cls(env, env->GetObjectClass(status));
  // Looked up before the facade is asked, so an object of an unsuitable class costs no call and
  // returns 0.
  jfieldID sub = Field(env, cls.get(), "SubFavorite", "[Lcom/quillfen/jvq/SUBFAVORITESTATUS;");
  if (sub == nullptr) return 0;
  FAVORITESTATUS s{};
  const int result = JVQ_GetFavoriteStatus(&s);
  if (result != 1) return result;
  // The overall totals are repacked as a SUBFAVORITESTATUS so that SetPair can write them like any
  // class pair. They are stored first, so a 0 returned from the loop below can leave them already
  // updated.
  if (!SetPair(env, status, SUBFAVORITESTATUS{s.lTotalRecords, s.lCurRecords})) return 0;
  Local<jobjectArray> arr(env, static_cast<jobjectArray>(env->GetObjectField(status, sub)));
  // An object without a SubFavorite array still counts as success and receives the totals alone.
  if (!arr) return result;
  const jsize n = env->GetArrayLength(arr.get());
  // Derived from the native array so that the bound follows its declaration. With its eight
  // entries, a Java array of 10 has elements 0 to 7 filled and one of 3 has 0 to 2.
  constexpr jsize kClasses = sizeof s.SubFavorite / sizeof s.SubFavorite[0];
  for (jsize i = 0; i < n && i < kClasses; ++i) {
    Local<jobject> e(env, env->GetObjectArrayElement(arr.get(), i));
    // A null element is passed over, while an element whose class lacks the fields ends the copy
    // with 0.
    if (e && !SetPair(env, e.get(), s.SubFavorite[i])) return 0;
  }
  return result;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetFavorite(JNIEnv* env, jclass cls,
                                                              jobject holder, jint favClass) {
  // FacadeListToHolder calls the facade with only the list's address, so the lambda binds
  // favClass. The class is not checked here; JVQ_GetFavorite gets it as Java sent it.
  return FacadeListToHolder<POI>(
      env, cls, holder, "pois", kPoiListSig,
      [favClass](POI** out) { return JVQ_GetFavorite(out, favClass); }, GetPoiList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetFavoriteObject(JNIEnv* env, jclass cls,
                                                                    jobject holder) {
  return FacadeListToHolder<POINTOBJECT>(env, cls, holder, "ptobj", kPointObjListSig,
                                         JVQ_GetFavoriteObject, GetPointObjectList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1AddFavorite(JNIEnv* env, jclass cls,
                                                              jobject poi) {
  POI p;
  // p has no values of its own until PoiFromJava resets and fills it, and the conditional keeps it
  // from being used when that fails. Then the result is 0 and the favourites are not touched.
  return PoiFromJava(env, cls, poi, &p) ? JVQ_AddFavorite(p) : 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SaveFavorite(JNIEnv*, jclass, jint favClass) {
  return JVQ_SaveFavorite(favClass);
}

// Class first, then index; DelFavoriteEx below takes the POI first and the class second.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1DelFavorite(JNIEnv*, jclass, jint favClass,
                                                              jint index) {
  return JVQ_DelFavorite(favClass, index);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1DelFavoriteEx(JNIEnv* env, jclass cls,
                                                                jobject poi, jint favClass) {
  POI p;
  // The whole record is converted just as for AddFavorite, so both hand the facade a POI filled by
  // the same rules.
  return PoiFromJava(env, cls, poi, &p) ? JVQ_DelFavoriteEx(p, favClass) : 0;
}

// Add, Del and Chg differ only in the facade they call. Each passes a complete AVOIDINFO, and a
// null or unconvertible object gives 0 without a call.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1AddAvoidInfo(JNIEnv* env, jclass cls,
                                                               jobject avoid) {
  AVOIDINFO a;
  return AvoidFromJava(env, cls, avoid, &a) ? JVQ_AddAvoidInfo(a) : 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1DelAvoidInfo(JNIEnv* env, jclass cls,
                                                               jobject avoid) {
  AVOIDINFO a;
  return AvoidFromJava(env, cls, avoid, &a) ? JVQ_DelAvoidInfo(a) : 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ChgAvoidInfo(JNIEnv* env, jclass cls,
                                                               jobject avoid) {
  AVOIDINFO a;
  return AvoidFromJava(env, cls, avoid, &a) ? JVQ_ChgAvoidInfo(a) : 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAllAvoidInfo(JNIEnv* env, jclass cls,
                                                                  jobject holder) {
  // GetAvoidInfoList builds the Java objects that AvoidFromJava reads back for the three natives
  // above, so a field added to one direction usually concerns the other.
  return FacadeListToHolder<AVOIDINFO>(env, cls, holder, "avoidinfo", kAvoidInfoListSig,
                                       JVQ_GetAllAvoidInfo, GetAvoidInfoList);
}

// Natives of this family that do nothing: their facade functions work, but no native reaches
// them.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1DelFavoriteFromList(JNIEnv*, jclass, jintArray,
                                                                      jint, jint) {
  // The exported function is still needed: a Java native method without a matching symbol throws
  // UnsatisfiedLinkError when called. The int[] is neither read nor written.
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1DelFavoriteFromListEx(JNIEnv*, jclass, jintArray,
                                                                        jint, jobject) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetMaxFavoriteNum(JNIEnv*, jclass, jint, jshort) {
  return 0;
}

// A constant 0 and no deletion; entries are removed through DelAvoidInfo, one per call.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1DelAllAvoidInfo(JNIEnv*, jclass) { return 0; }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetGpsTime(JNIEnv*, jclass, jobject) { return 0; }

// Starts nothing, whereas StopTrackNavi above does reach its facade.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1StartTrackNavi(JNIEnv*, jclass, jint) {
  return 0;
}

// The answer is the same 0 for any object and says nothing about a position.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1IsDeviation(JNIEnv*, jclass, jobject) {
  return 0;
}

// This 0 is a fixed value, not a limit read from the engine.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMaxTrackNum(JNIEnv*, jclass) { return 0; }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetMaxTrackNum(JNIEnv*, jclass, jint) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1TrackReName(JNIEnv*, jclass, jstring, jstring) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetColorIndex(JNIEnv*, jclass, jstring, jshort) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetDefaultColor(JNIEnv*, jclass, jshort, jshort) {
  return 0;
}

// The object passed in stays as the caller made it, so its fields hold no track data afterwards.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetTrackInfo(JNIEnv*, jclass, jstring, jobject) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetTrackShow(JNIEnv*, jclass, jstring, jint) {
  return 0;
}

}  // extern "C"
