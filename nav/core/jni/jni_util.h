// Conversions shared by the natives of com.quillfen.jvq.Kartova and the record builders: field
// look-ups, the three text patterns, holders and one-element int out-arrays.
#pragma once
#include <jni.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "nav_types.h"

namespace kqnav::jni {

constexpr const char* kMapPointClass = "com/quillfen/jvq/MAPPOINT";
constexpr const char* kMapPointSig = "Lcom/quillfen/jvq/MAPPOINT;";

// A local reference released at the end of the scope.
template <class T>
class Local {
 public:
  Local(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
  ~Local() {
    if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
  }
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;
  T get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  JNIEnv* env_;
  T ref_;
};

// Pattern 1: engine text into the byte array the Java object already holds, as many bytes as
// that array is long and never more than the native field's width. A null array is skipped.
inline void TextToJava(JNIEnv* env, jobject obj, jfieldID fid, const char* text, size_t width) {
  Local<jbyteArray> arr(env, static_cast<jbyteArray>(env->GetObjectField(obj, fid)));
  if (!arr) return;
  const jsize n = static_cast<jsize>(
      std::min<size_t>(static_cast<size_t>(env->GetArrayLength(arr.get())), width));
  env->SetByteArrayRegion(arr.get(), 0, n, reinterpret_cast<const jbyte*>(text));
}

// Pattern 2: engine text held as a pointer becomes a new byte array of its length (no
// terminating zero); a null pointer leaves the field as it is.
inline bool TextPointerToJava(JNIEnv* env, jobject obj, jfieldID fid, const char* text) {
  if (text == nullptr) return true;
  const jsize n = static_cast<jsize>(std::strlen(text));
  Local<jbyteArray> arr(env, env->NewByteArray(n));
  if (!arr) return false;
  env->SetByteArrayRegion(arr.get(), 0, n, reinterpret_cast<const jbyte*>(text));
  env->SetObjectField(obj, fid, arr.get());
  return true;
}

// Pattern 3: the Java array's bytes into a native field from its start, at most its width.
// `clear` zeroes the whole field first; `terminate` replaces the last byte copied by 0 (an empty
// array then zeroes byte 0). Returns how many bytes were copied; a null array copies nothing.
inline size_t TextToNative(JNIEnv* env, jobject obj, jfieldID fid, char* field, size_t width,
                           bool clear, bool terminate) {
  if (width == 0) return 0;
  if (clear) std::memset(field, 0, width);
  Local<jbyteArray> arr(env, static_cast<jbyteArray>(env->GetObjectField(obj, fid)));
  if (!arr) return 0;
  const size_t n = std::min<size_t>(static_cast<size_t>(env->GetArrayLength(arr.get())), width);
  env->GetByteArrayRegion(arr.get(), 0, static_cast<jsize>(n), reinterpret_cast<jbyte*>(field));
  if (terminate) field[n > 0 ? n - 1 : 0] = 0;
  return n;
}

// A Java string as modified UTF-8 for the duration of one call; null stays null.
class JavaPath {
 public:
  JavaPath(JNIEnv* env, jstring s) : env_(env), s_(s) {
    if (s_ != nullptr) chars_ = env_->GetStringUTFChars(s_, nullptr);
  }
  ~JavaPath() {
    if (chars_ != nullptr) env_->ReleaseStringUTFChars(s_, chars_);
  }
  JavaPath(const JavaPath&) = delete;
  JavaPath& operator=(const JavaPath&) = delete;
  const char* get() const { return chars_; }
  // False when the VM could not give the characters (an exception is then pending).
  bool ok() const { return s_ == nullptr || chars_ != nullptr; }

 private:
  JNIEnv* env_;
  jstring s_;
  const char* chars_ = nullptr;
};

// Field id of class `cls`; null with the VM's exception pending when it is missing.
inline jfieldID Field(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return cls == nullptr ? nullptr : env->GetFieldID(cls, name, sig);
}

// MAPPOINT: class, constructor and fields.
struct PointClass {
  Local<jclass> cls;
  jmethodID ctor = nullptr;
  jfieldID x = nullptr, y = nullptr;
  explicit PointClass(JNIEnv* env) : cls(env, env->FindClass(kMapPointClass)) {
    if (!cls) return;
    ctor = env->GetMethodID(cls.get(), "<init>", "()V");
    if (ctor != nullptr) x = env->GetFieldID(cls.get(), "x", "I");
    if (x != nullptr) y = env->GetFieldID(cls.get(), "y", "I");
  }
  bool ok() const { return y != nullptr; }
};

// x, y into the point object held in `fid` of `obj` (skipped when the member is null).
inline void SetMemberPoint(JNIEnv* env, jobject obj, jfieldID fid, const PointClass& pc,
                           const MAPPOINT& p) {
  Local<jobject> pt(env, env->GetObjectField(obj, fid));
  if (!pt) return;
  env->SetIntField(pt.get(), pc.x, p.x);
  env->SetIntField(pt.get(), pc.y, p.y);
}

// Stores `value` into the single field of a holder object; false when the holder's class or
// field is missing (an exception is then pending).
inline bool SetHolder(JNIEnv* env, jobject holder, const char* field, const char* sig,
                      jobject value) {
  Local<jclass> cls(env, env->GetObjectClass(holder));
  jfieldID fid = Field(env, cls.get(), field, sig);
  if (fid == nullptr) return false;
  env->SetObjectField(holder, fid, value);
  return true;
}

// True when the holder's class has the field (checked before the engine is asked).
inline bool HolderHas(JNIEnv* env, jobject holder, const char* field, const char* sig) {
  if (holder == nullptr) return false;
  Local<jclass> cls(env, env->GetObjectClass(holder));
  return Field(env, cls.get(), field, sig) != nullptr;
}

// Signatures of the record lists that natives of several families hand back in holders.
constexpr const char* kPoiListSig = "[Lcom/quillfen/jvq/POI;";
constexpr const char* kRoadListSig = "[Lcom/quillfen/jvq/ROADINFO;";
constexpr const char* kPointObjListSig = "[Lcom/quillfen/jvq/POINTOBJECT;";
constexpr const char* kAvoidInfoListSig = "[Lcom/quillfen/jvq/AVOIDINFO;";

// `count` records as a new array from `builder` into the holder's field. A count below 1 is
// returned as it is and writes nothing; a conversion that fails gives 0.
template <class Rec, class Builder>
jint ListToHolder(JNIEnv* env, jclass caller, jobject holder, const char* field, const char* sig,
                  const Rec* list, int count, Builder builder) {
  if (count < 1) return count;
  Local<jobjectArray> arr(env, builder(env, caller, list, count));
  if (!arr || !SetHolder(env, holder, field, sig, arr.get())) return 0;
  return count;
}

// A list native: a holder without the field gives 0 and no call; otherwise the facade hands out
// its list and ListToHolder stores it.
template <class Rec, class Facade, class Builder>
jint FacadeListToHolder(JNIEnv* env, jclass caller, jobject holder, const char* field,
                        const char* sig, Facade facade, Builder builder) {
  if (!HolderHas(env, holder, field, sig)) return 0;
  Rec* list = nullptr;
  const int count = facade(&list);
  return ListToHolder(env, caller, holder, field, sig, list, count, builder);
}

// Element 0 of an int[] out-parameter; an absent or empty array reads as 0 and takes no write.
inline jint ReadInt0(JNIEnv* env, jintArray arr) {
  jint v = 0;
  if (arr != nullptr && env->GetArrayLength(arr) > 0) env->GetIntArrayRegion(arr, 0, 1, &v);
  return v;
}

inline void WriteInt0(JNIEnv* env, jintArray arr, jint v) {
  if (arr != nullptr && env->GetArrayLength(arr) > 0) env->SetIntArrayRegion(arr, 0, 1, &v);
}

// The probe slots written around the object-list natives (jni_probe_hooks.cpp).
void ProbeCallHook();
void ProbeRecordStart(const char* label);
void ProbeRecordConvert(const char* label);

}  // namespace kqnav::jni
