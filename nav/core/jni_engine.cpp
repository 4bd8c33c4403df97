// Natives of com.quillfen.jvq.Kartova for the engine family: start-up, release, error word, versions.
// Each converts its arguments, calls one facade function and copies the result back.
#include <jni.h>

#include <algorithm>
#include <cstring>

#include "jvq_api.h"
#include "kq/export.h"

namespace {

constexpr const char* kVersionDataClass = "com/quillfen/jvq/VERSIONDATA";
constexpr const char* kNaviVersionClass = "com/quillfen/jvq/NAVIVERSION";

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

// Copies a native text field into the byte array the Java object holds: as many bytes as the
// Java array is long, never more than the native field has.
bool SetTextField(JNIEnv* env, jobject obj, jclass cls, const char* name, const char* text, jsize width) {
  jfieldID fid = env->GetFieldID(cls, name, "[B");
  if (fid == nullptr) return false;
  auto arr = static_cast<jbyteArray>(env->GetObjectField(obj, fid));
  if (arr == nullptr) return true;
  jsize n = std::min(env->GetArrayLength(arr), width);
  env->SetByteArrayRegion(arr, 0, n, reinterpret_cast<const jbyte*>(text));
  env->DeleteLocalRef(arr);
  return !env->ExceptionCheck();
}

bool SetShortField(JNIEnv* env, jobject obj, jclass cls, const char* name, jshort v) {
  jfieldID fid = env->GetFieldID(cls, name, "S");
  if (fid == nullptr) return false;
  env->SetShortField(obj, fid, v);
  return true;
}

bool SetByteField(JNIEnv* env, jobject obj, jclass cls, const char* name, jbyte v) {
  jfieldID fid = env->GetFieldID(cls, name, "B");
  if (fid == nullptr) return false;
  env->SetByteField(obj, fid, v);
  return true;
}

bool FillVersionData(JNIEnv* env, jobject nv, jclass nvCls, const char* member, const VERSIONDATA& v) {
  jfieldID fid = env->GetFieldID(nvCls, member, "Lcom/quillfen/jvq/VERSIONDATA;");
  if (fid == nullptr) return false;
  jobject obj = env->GetObjectField(nv, fid);
  if (obj == nullptr) return true;  // members are created by the Java constructor
  jclass cls = env->FindClass(kVersionDataClass);
  bool ok = cls != nullptr && SetShortField(env, obj, cls, "nData1", static_cast<jshort>(v.nData1)) &&
            SetShortField(env, obj, cls, "nData2", static_cast<jshort>(v.nData2)) &&
            SetShortField(env, obj, cls, "nData3", static_cast<jshort>(v.nData3)) &&
            SetShortField(env, obj, cls, "nData4", static_cast<jshort>(v.nData4)) &&
            SetTextField(env, obj, cls, "szVersion", v.szVersion, sizeof v.szVersion);
  if (cls != nullptr) env->DeleteLocalRef(cls);
  env->DeleteLocalRef(obj);
  return ok;
}

bool FillNaviVersion(JNIEnv* env, jobject out, const NAVIVERSION& v) {
  jclass cls = env->FindClass(kNaviVersionClass);
  if (cls == nullptr) return false;
  bool ok = SetTextField(env, out, cls, "szClientId", v.szClientId, sizeof v.szClientId) &&
            SetTextField(env, out, cls, "szDataFormat", v.szDataFormat, sizeof v.szDataFormat) &&
            SetTextField(env, out, cls, "szProductDate", v.szProductDate, sizeof v.szProductDate) &&
            SetTextField(env, out, cls, "szISBN", v.szISBN, sizeof v.szISBN) &&
            SetTextField(env, out, cls, "szShenTu", v.szShenTu, sizeof v.szShenTu) &&
            FillVersionData(env, out, cls, "Engine", v.Engine) && FillVersionData(env, out, cls, "Map", v.Map) &&
            SetByteField(env, out, cls, "cLanguage", static_cast<jbyte>(v.cLanguage)) &&
            SetByteField(env, out, cls, "cDriverSide", static_cast<jbyte>(v.cDriverSide));
  env->DeleteLocalRef(cls);
  return ok;
}

// Java parameter ids: 0..67 except 43, which Java may not reach.
bool IntToKQPARAMTYPE(jint value, int* id) {
  if (value < 0 || value > 67 || value == 43) return false;
  *id = value;
  return true;
}

constexpr jint kPoiScreenSize = 0x00140014;  // 20 x 20 pixels: height << 16 | width

}  // namespace

extern "C" {

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1Initialize(JNIEnv* env, jclass, jstring mapPath,
                                                              jstring poiPath, jstring userPath) {
  JavaPath map(env, mapPath), poi(env, poiPath), user(env, userPath);
  if (!map.ok() || !poi.ok() || !user.ok()) return 0;
  return JVQ_Initialize(map.get(), poi.get(), user.get());
}

// Starts the engine on one path for all three roots, with a small screen for POI use.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_POI_1Initialize(JNIEnv* env, jclass, jstring path) {
  JavaPath root(env, path);
  if (!root.ok()) return 0;
  int rc = JVQ_Initialize(root.get(), root.get(), root.get());
  if (rc != 0) JVQ_SetParam(0, kPoiScreenSize);
  return rc;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetParam(JNIEnv*, jclass, jint value) {
  int id;
  return IntToKQPARAMTYPE(value, &id) ? JVQ_GetParam(id) : 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetParam(JNIEnv*, jclass, jint value, jint param) {
  int id;
  return IntToKQPARAMTYPE(value, &id) ? JVQ_SetParam(id, param) : 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ResetParam(JNIEnv*, jclass) { return JVQ_ResetParam(); }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SaveParam(JNIEnv*, jclass) { return JVQ_SaveParam(); }

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1Release(JNIEnv*, jclass) { JVQ_Release(); }

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_POI_1Release(JNIEnv*, jclass) { JVQ_Release(); }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetLastError(JNIEnv*, jclass) {
  return static_cast<jint>(JVQ_GetLastError());
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetVersion(JNIEnv* env, jclass, jstring mapPath,
                                                              jobject out) {
  JavaPath map(env, mapPath);
  if (!map.ok()) return 0;
  NAVIVERSION v;
  std::memset(&v, 0, sizeof v);
  int rc = JVQ_GetVersion(map.get(), &v);
  if (rc == 1 && out != nullptr && !FillNaviVersion(env, out, v)) return 0;
  return rc;
}

}  // extern "C"
