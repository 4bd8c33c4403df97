// Natives of com.quillfen.jvq.Kartova for the POI database: nearest place, areas, classes, the
// condition search with its hit store, predictive words, the match mask and library settings.
#include <android/log.h>
#include <jni.h>

#include <algorithm>
#include <new>

#include "jni_builders.h"
#include "jni_builders_user.h"
#include "jni_util.h"
#include "jvq_poi_api.h"
#include "kq/export.h"
#include "poi_hit_store.h"

// Hits of the last condition search, in delivery order; refilled by each one.
POI g_stPoiHits[kPoiHitMax];
// Only entries below this count belong to the last search; those above it may be left from an
// earlier, longer one. It stays within 0 and kPoiHitMax.
int g_lPoiHitNum = 0;

namespace {

using kqnav::jni::Field;
using kqnav::jni::HolderHas;
using kqnav::jni::JavaPath;
using kqnav::jni::kPoiListSig;
using kqnav::jni::ListToHolder;
using kqnav::jni::Local;
using kqnav::jni::SetHolder;

constexpr const char* kLogTag = "KartovaPOI";
constexpr const char* kAdminListSig = "[Lcom/quillfen/jvq/ADMININFO;";
constexpr const char* kClassListSig = "[Lcom/quillfen/jvq/CLASSINFO;";
constexpr const char* kLwordListSig = "[Lcom/quillfen/jvq/LWORD;";

// The keyword of a condition object: a copy of the whole Java array and a terminating 0, or null
// for a null array. False when the class lacks the field or the copy cannot be made.
class Keyword {
 public:
  // Ends in one of three states: ok with text, ok with a null pointer for a null Java array, or
  // not ok. The caller must test ok() before get(), because null alone does not tell the last two
  // apart.
  Keyword(JNIEnv* env, jobject cond, jclass cls) {
    jfieldID fid = Field(env, cls, "szKeyWord", "[B");
    if (fid == nullptr) return;
    Local<jbyteArray> arr(env, static_cast<jbyteArray>(env->GetObjectField(cond, fid)));
    if (arr) {
      const jsize n = env->GetArrayLength(arr.get());
      // One byte more than the array for the terminator, so an empty Java array becomes a valid
      // empty string and not null.
      text_ = new (std::nothrow) char[static_cast<size_t>(n) + 1];
      if (text_ == nullptr) return;
      env->GetByteArrayRegion(arr.get(), 0, n, reinterpret_cast<jbyte*>(text_));
      // Java byte arrays carry no terminator. A 0 inside the array is copied too, and a reader of
      // C strings stops there.
      text_[n] = 0;
    }
    ok_ = true;
  }
  ~Keyword() { delete[] text_; }
  // The class owns a raw buffer; a copy would lead to the same buffer being deleted twice.
  Keyword(const Keyword&) = delete;
  Keyword& operator=(const Keyword&) = delete;
  bool ok() const { return ok_; }
  // The pointer lasts only as long as this object, so the Keyword has to outlive the search that
  // uses it.
  const char* get() const { return text_; }

 private:
  char* text_ = nullptr;
  bool ok_ = false;
};

// Reads the short and int fields of a condition object in order; false at the first missing one.
class Reader {
 public:
  // The references are borrowed, so the object and class must stay valid while the reader is used.
  Reader(JNIEnv* env, jobject obj, jclass cls) : env_(env), obj_(obj), cls_(cls) {}
  int16_t Short(const char* name) {
    // Once a lookup has failed, fid stays null without another lookup, so good_ cannot become true
    // again. This lets a caller read every field in a row and test good() once at the end.
    jfieldID fid = good_ ? Field(env_, cls_, name, "S") : nullptr;
    good_ = fid != nullptr;
    // A missing field reads as 0, which looks like a real value; only good() tells the difference.
    return good_ ? env_->GetShortField(obj_, fid) : 0;
  }
  int32_t Int(const char* name) {
    jfieldID fid = good_ ? Field(env_, cls_, name, "I") : nullptr;
    good_ = fid != nullptr;
    return good_ ? env_->GetIntField(obj_, fid) : 0;
  }
  bool good() const { return good_; }

 private:
  JNIEnv* env_;
  jobject obj_;
  jclass cls_;
  bool good_ = true;
};

}  // namespace

extern "C" {

// Appends after the hits already stored, so a search may deliver its results in several calls.
// With 5 slots left and a count of 8, the first 5 are copied and the other 3 dropped. It does not
// reset the counter; the search native does that before it starts.
KQ_EXPORT int PoiSearchCallback(POI* hits, int count) {
  if (hits == nullptr) return 0;
  for (int i = 0; i < count && g_lPoiHitNum < kPoiHitMax; ++i)
    g_stPoiHits[g_lPoiHitNum++] = hits[i];
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetNearPOI(JNIEnv* env, jclass, jint lon,
                                                             jint lat, jobject poi) {
  if (poi == nullptr) return 0;
  POI p{};
  const int result = JVQ_GetNearPOI(lon, lat, &p);
  // Only 1 counts as a find here, while the administrative natives below accept any result other
  // than 0.
  if (result == 1) kqnav::jni::PoiToJava(env, poi, p);
  return result;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAdminInfo(JNIEnv* env, jclass cls, jint code,
                                                               jobject info) {
  if (info == nullptr) return 0;
  ADMININFOEX a{};
  const int result = JVQ_GetAdminInfo(code, &a);
  // On a result of 0 the Java object keeps its former content.
  if (result != 0) FillADMININFOEX(env, cls, info, &a);
  return result;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetCurAdmin(JNIEnv*, jclass, jint code) {
  return JVQ_SetCurAdmin(code);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetCurAdminInfo(JNIEnv* env, jclass cls,
                                                                  jobject info) {
  if (info == nullptr) return 0;
  ADMININFOEX a{};
  const int result = JVQ_GetCurAdminInfo(&a);
  if (result != 0) FillADMININFOEX(env, cls, info, &a);
  return result;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetSubAdmin(JNIEnv* env, jclass cls, jint code,
                                                              jobject holder) {
  if (!HolderHas(env, holder, "admininfo", kAdminListSig)) return 0;
  __android_log_print(ANDROID_LOG_INFO, kLogTag, "start");
  ADMININFO* list = nullptr;
  const int count = JVQ_GetSubAdmin(code, &list);
  __android_log_print(ANDROID_LOG_INFO, kLogTag, "count=%d", count);
  // Returns what ListToHolder reports, not the facade's count, so a failed conversion is seen as 0
  // even if areas were found.
  return ListToHolder(env, cls, holder, "admininfo", kAdminListSig, list, count, GetAdminInfoList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetClassInfo(JNIEnv* env, jclass cls, jshort code,
                                                               jobject holder) {
  if (!HolderHas(env, holder, "ci", kClassListSig)) return 0;
  CLASSINFO* list = nullptr;
  const int count = JVQ_GetClassInfo(code, &list);
  return ListToHolder(env, cls, holder, "ci", kClassListSig, list, count, GetClassInfoList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAdminCoord(JNIEnv* env, jclass, jint code,
                                                                jintArray lon, jintArray lat) {
  int32_t x = 0, y = 0;
  const int result = JVQ_GetAdminCoord(code, &x, &y);
  // On a result of 0 neither array is written, so the caller's old values are not replaced by the
  // zeros above.
  if (result != 0) {
    kqnav::jni::WriteInt0(env, lon, x);
    kqnav::jni::WriteInt0(env, lat, y);
  }
  return result;
}

// The condition search: the store is emptied, the search fills it through PoiSearchCallback; a
// result of 0 from the search gives 0 (what it stored stays), else the number stored.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SearchPOI__Lcom_quillfen_jvq_SEARCHCONDITION_2(
    JNIEnv* env, jclass, jobject condition) {
  if (condition == nullptr) return 0;
  Local<jclass> cls(env, env->GetObjectClass(condition));
  Reader r(env, condition, cls.get());
  SEARCHCONDITION c{};
  c.nSearchType = r.Short("nSearchType");
  c.nClassType = r.Short("nClassType");
  c.lAdminCode = r.Int("lAdminCode");
  c.lAroundRange = r.Int("lAroundRange");
  c.lRoadId = r.Int("lRoadId");
  c.lLon = r.Int("lLon");
  c.lLat = r.Int("lLat");
  // A single test covers all seven reads; the zeros that stand in for a missing field never reach
  // the search.
  if (!r.good()) return 0;
  // Lives until the native returns, which keeps c.szKeyWord valid for the whole search and its
  // callbacks.
  Keyword key(env, condition, cls.get());
  if (!key.ok()) return 0;
  c.szKeyWord = key.get();
  // Emptied only once the condition has been read in full, so a refused condition leaves the hits
  // of the previous search available to the other overload.
  g_lPoiHitNum = 0;
  // The counter is read after the search has returned, when the callback has finished adding to
  // it.
  return JVQ_SearchPOI(c, PoiSearchCallback) != 0 ? g_lPoiHitNum : 0;
}

// The stored hits of the last condition search, in delivery order; nothing when there are none.
KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1SearchPOI__Lcom_quillfen_jvq_wrapperPOI_2(
    JNIEnv* env, jclass cls, jobject holder) {
  // Reads the store without emptying it, so the same hits can be fetched again until the next
  // search. With no hits the holder is left alone and does not receive an empty array.
  if (g_lPoiHitNum < 1 || !HolderHas(env, holder, "pois", kPoiListSig)) return;
  ListToHolder(env, cls, holder, "pois", kPoiListSig, g_stPoiHits, g_lPoiHitNum, GetPoiList);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetTarvishWord(JNIEnv* env, jclass cls,
                                                                 jobject condition,
                                                                 jintArray wordCount,
                                                                 jobject holder) {
  // The holder is checked before the condition is read, so a holder without a matching lw field
  // ends the call with no search.
  if (condition == nullptr || !HolderHas(env, holder, "lw", kLwordListSig)) return 0;
  Local<jclass> ccls(env, env->GetObjectClass(condition));
  Reader r(env, condition, ccls.get());
  TARVISHCONDITION c{};
  c.nSearchType = r.Short("nSearchType");
  c.nTarvishType = r.Short("nTarvishType");
  c.lAdminCode = r.Int("lAdminCode");
  if (!r.good()) return 0;
  Keyword key(env, condition, ccls.get());
  if (!key.ok()) return 0;
  c.szKeyWord = key.get();
  // The number of words comes back through this variable, apart from the result: count sizes the
  // list, while result says whether there is one.
  int32_t count = 0;
  LWORD* list = nullptr;
  const int result = JVQ_GetTarvishWord(c, &count, &list);
  // A result of 0 or below is returned with both the holder and wordCount untouched.
  if (result > 0) {
    ListToHolder(env, cls, holder, "lw", kLwordListSig, list, count, GetLWORDList);
    kqnav::jni::WriteInt0(env, wordCount, count);
  }
  return result;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetSearchFlag(JNIEnv*, jclass, jint flag) {
  return JVQ_SetSearchFlag(flag);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetSearchFlag(JNIEnv*, jclass) {
  return JVQ_GetSearchFlag();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1FreeAllPOI(JNIEnv*, jclass, jint mode) {
  return JVQ_FreeAllPOI(mode);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMatchInfo(JNIEnv* env, jclass, jshort type,
                                                               jstring keyword, jstring text,
                                                               jintArray mask) {
  if (keyword == nullptr || text == nullptr) return 0;
  // Both strings are converted before the call, and the local objects keep the text alive until
  // the native returns.
  JavaPath k(env, keyword), t(env, text);
  if (k.get() == nullptr || t.get() == nullptr) return 0;
  int32_t m = 0;
  const int result = JVQ_GetMatchInfo(type, k.get(), t.get(), &m);
  // The mask array is written only for a result other than 0, so a caller must look at the result
  // before the mask.
  if (result != 0) kqnav::jni::WriteInt0(env, mask, m);
  return result;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAreaDataFlag(JNIEnv*, jclass, jint code) {
  return JVQ_GetAreaDataFlag(code);
}

// Natives of this family that do nothing: their facade functions work, but no native reaches
// them.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetAreaPoiCount(JNIEnv*, jclass, jint, jint) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetLibMemSize(JNIEnv*, jclass) { return 0; }

// Neither byte array is read or written, so a caller gets no text and only the 0.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetTextByIndex(JNIEnv*, jclass, jbyteArray, jint,
                                                                 jbyteArray, jint) {
  return 0;
}

}  // extern "C"
