// Shared steps of the record builders: field look-ups in order, record classes, new point arrays
// and the common loop of every list builder, each list in a local frame of its own.
#pragma once
#include <jni.h>

#include <algorithm>
#include <cstdint>

#include "jni_util.h"
#include "nav_types.h"

namespace kqnav::jni::build {

constexpr jint kBuilderFrame = 16;

// Looks up the fields of one class in order; after the first missing one (an exception is then
// pending) it looks up nothing more.
class FieldLookup {
 public:
  FieldLookup(JNIEnv* env, jclass cls) : env_(env), cls_(cls), good_(cls != nullptr) {}
  jfieldID operator()(const char* name, const char* sig) {
    if (!good_) return nullptr;
    jfieldID fid = env_->GetFieldID(cls_, name, sig);
    good_ = fid != nullptr;
    return fid;
  }
  bool good() const { return good_; }

 private:
  JNIEnv* env_;
  jclass cls_;
  bool good_;
};

// A record class: its class reference and no-argument constructor.
struct RecordClass {
  Local<jclass> cls;
  jmethodID ctor = nullptr;
  RecordClass(JNIEnv* env, const char* name) : cls(env, env->FindClass(name)) {
    if (cls) ctor = env->GetMethodID(cls.get(), "<init>", "()V");
  }
};

// Base of a builder's ids: the record class and whether every field was found. Fields() looks
// them up in order once the class, its constructor and `ready` (classes of members) are there.
struct RecordIds {
  RecordClass rc;
  bool good = false;
  RecordIds(JNIEnv* env, const char* name) : rc(env, name) {}
  FieldLookup Fields(JNIEnv* env, bool ready = true) const {
    return FieldLookup(env, rc.ctor != nullptr && ready ? rc.cls.get() : nullptr);
  }
  bool ok() const { return good; }
};

// A new MAPPOINT[] of `n` new points (empty for n <= 0); null when the VM cannot make one.
inline jobjectArray NewPointArray(JNIEnv* env, const PointClass& pc, const MAPPOINT* pts,
                                  int32_t n) {
  const jsize len = pts == nullptr ? 0 : std::max<int32_t>(n, 0);
  jobjectArray arr = env->NewObjectArray(len, pc.cls.get(), nullptr);
  if (arr == nullptr) return nullptr;
  for (jsize i = 0; i < len; ++i) {
    jobject p = env->NewObject(pc.cls.get(), pc.ctor);
    if (p == nullptr) {
      env->DeleteLocalRef(arr);
      return nullptr;
    }
    env->SetIntField(p, pc.x, pts[i].x);
    env->SetIntField(p, pc.y, pts[i].y);
    env->SetObjectArrayElement(arr, i, p);
    env->DeleteLocalRef(p);
  }
  return arr;
}

// Common steps of every list builder: the ids of `Ids` are looked up once, then one new object
// per record is filled by Ids::Fill and stored at its index.
template <class Ids, class Rec>
jobjectArray BuildList(JNIEnv* env, const Rec* records, int count) {
  if (count < 1 || records == nullptr) return nullptr;
  if (env->PushLocalFrame(kBuilderFrame) != 0) return nullptr;
  jobjectArray result = nullptr;
  {
    Ids ids(env);
    if (ids.ok()) {
      jobjectArray arr = env->NewObjectArray(count, ids.rc.cls.get(), nullptr);
      bool good = arr != nullptr;
      for (int i = 0; good && i < count; ++i) {
        jobject obj = env->NewObject(ids.rc.cls.get(), ids.rc.ctor);
        good = obj != nullptr && ids.Fill(env, obj, records[i]) && !env->ExceptionCheck();
        if (good) env->SetObjectArrayElement(arr, i, obj);
        if (obj != nullptr) env->DeleteLocalRef(obj);
      }
      if (good) result = arr;
    }
  }
  return static_cast<jobjectArray>(env->PopLocalFrame(result));
}

// LINEOBJECT (with cTypeDt), AREAOBJECT and TRACKOBJECT: kind, count and a new point array.
template <bool kHasTypeDt>
struct PolyIds : RecordIds {
  PointClass pc;
  jfieldID cType, cTypeDt = nullptr, nCount, pPntArray;
  PolyIds(JNIEnv* env, const char* name) : RecordIds(env, name), pc(env) {
    FieldLookup f = Fields(env, pc.ok());
    cType = f("cType", "B");
    if (kHasTypeDt) cTypeDt = f("cTypeDt", "B");
    nCount = f("nCount", "I");
    pPntArray = f("pPntArray", "[Lcom/quillfen/jvq/MAPPOINT;");
    good = f.good();
  }
  template <class Rec>
  bool Fill(JNIEnv* env, jobject obj, const Rec& r) const {
    env->SetByteField(obj, cType, r.cType);
    if constexpr (kHasTypeDt) env->SetByteField(obj, cTypeDt, static_cast<jbyte>(r.cTypeDt));
    env->SetIntField(obj, nCount, r.nCount);
    jobjectArray pts = NewPointArray(env, pc, r.pPntArray, r.nCount);
    if (pts == nullptr) return false;
    env->SetObjectField(obj, pPntArray, pts);
    env->DeleteLocalRef(pts);
    return true;
  }
};

}  // namespace kqnav::jni::build
