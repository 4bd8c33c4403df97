// Natives of com.quillfen.jvq.Kartova for the engine family: start-up, release, error word,
// parameters, coordinates and versions. Each converts its arguments, calls one facade function and
// copies the result back.
#include <jni.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "jni_util.h"
#include "jvq_api.h"
#include "kq/export.h"
#include "line_clip.h"

namespace {

using kqnav::jni::JavaPath;

constexpr const char* kVersionDataClass = "com/quillfen/jvq/VERSIONDATA";
constexpr const char* kNaviVersionClass = "com/quillfen/jvq/NAVIVERSION";

// Copies a native text field into the byte array the Java object holds: as many bytes as the
// Java array is long, never more than the native field has.
bool SetTextField(JNIEnv* env, jobject obj, jclass cls, const char* name, const char* text,
                  jsize width) {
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

bool FillVersionData(JNIEnv* env, jobject nv, jclass nvCls, const char* member,
                     const VERSIONDATA& v) {
  jfieldID fid = env->GetFieldID(nvCls, member, "Lcom/quillfen/jvq/VERSIONDATA;");
  if (fid == nullptr) return false;
  jobject obj = env->GetObjectField(nv, fid);
  if (obj == nullptr) return true;  // members are created by the Java constructor
  jclass cls = env->FindClass(kVersionDataClass);
  bool ok = cls != nullptr &&
            SetShortField(env, obj, cls, "nData1", static_cast<jshort>(v.nData1)) &&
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
            FillVersionData(env, out, cls, "Engine", v.Engine) &&
            FillVersionData(env, out, cls, "Map", v.Map) &&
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

constexpr const char* kMapPointClass = "com/quillfen/jvq/MAPPOINT";
constexpr const char* kMapRectClass = "com/quillfen/jvq/MAPRECT";

using kqnav::jni::ReadInt0;
using kqnav::jni::WriteInt0;

// Field ids of MAPPOINT; ok() false when the VM lacks the class (an exception is then pending).
class PointFields {
 public:
  explicit PointFields(JNIEnv* env) : env_(env) {
    cls_ = env->FindClass(kMapPointClass);
    if (cls_ == nullptr) return;
    x_ = env->GetFieldID(cls_, "x", "I");
    if (x_ != nullptr) y_ = env->GetFieldID(cls_, "y", "I");
  }
  ~PointFields() {
    if (cls_ != nullptr) env_->DeleteLocalRef(cls_);
  }
  PointFields(const PointFields&) = delete;
  PointFields& operator=(const PointFields&) = delete;
  bool ok() const { return y_ != nullptr; }
  jfieldID x() const { return x_; }
  jfieldID y() const { return y_; }

 private:
  JNIEnv* env_;
  jclass cls_ = nullptr;
  jfieldID x_ = nullptr;
  jfieldID y_ = nullptr;
};

// The first `count` points of a MAPPOINT[] as a native array (at most the array's length; a
// negative count takes none). False, with nothing allocated, when the class is missing, an element
// is null or the memory cannot be had.
bool ReadPoints(JNIEnv* env, jobjectArray arr, jint count, std::unique_ptr<MAPPOINT[]>* out,
                int32_t* n) {
  if (arr == nullptr) return false;
  const jint len = env->GetArrayLength(arr);
  const int32_t take = std::clamp<jint>(count, 0, len);
  PointFields f(env);
  if (!f.ok()) return false;
  std::unique_ptr<MAPPOINT[]> pts(new (std::nothrow) MAPPOINT[static_cast<size_t>(take) + 1]);
  if (pts == nullptr) return false;
  for (int32_t i = 0; i < take; ++i) {
    jobject p = env->GetObjectArrayElement(arr, i);
    if (p == nullptr) return false;
    pts[i] = {env->GetIntField(p, f.x()), env->GetIntField(p, f.y())};
    env->DeleteLocalRef(p);
  }
  *out = std::move(pts);
  *n = take;
  return true;
}

// Writes the points into the existing objects of a MAPPOINT[] (null elements are skipped); returns
// how many elements the array had room for.
int32_t WritePoints(JNIEnv* env, jobjectArray arr, const MAPPOINT* pts, int32_t n) {
  if (arr == nullptr || n <= 0) return 0;
  PointFields f(env);
  if (!f.ok()) return 0;
  const int32_t m = std::min<int32_t>(n, env->GetArrayLength(arr));
  for (int32_t i = 0; i < m; ++i) {
    jobject p = env->GetObjectArrayElement(arr, i);
    if (p == nullptr) continue;
    env->SetIntField(p, f.x(), pts[i].x);
    env->SetIntField(p, f.y(), pts[i].y);
    env->DeleteLocalRef(p);
  }
  return m;
}

// x1, y1, x2, y2 of a MAPRECT; false when it is null or its class is missing.
bool ReadRect(JNIEnv* env, jobject rect, int32_t v[4]) {
  if (rect == nullptr) return false;
  jclass cls = env->FindClass(kMapRectClass);
  if (cls == nullptr) return false;
  const char* names[4] = {"x1", "y1", "x2", "y2"};
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) {
    jfieldID fid = env->GetFieldID(cls, names[i], "I");
    ok = fid != nullptr;
    if (ok) v[i] = env->GetIntField(rect, fid);
  }
  env->DeleteLocalRef(cls);
  return ok;
}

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

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetParam(JNIEnv*, jclass, jint value,
                                                           jint param) {
  int id;
  return IntToKQPARAMTYPE(value, &id) ? JVQ_SetParam(id, param) : 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ResetParam(JNIEnv*, jclass) {
  return JVQ_ResetParam();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SaveParam(JNIEnv*, jclass) {
  return JVQ_SaveParam();
}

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

// Screen point <-> world point of the main view; element 0 of each array is read, then all are
// written back (the ones the mode does not change keep their values).
KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1ConvertCoord(JNIEnv* env, jclass, jint mode,
                                                               jintArray scrX, jintArray scrY,
                                                               jintArray lon, jintArray lat) {
  int32_t x = ReadInt0(env, scrX), y = ReadInt0(env, scrY), lo = ReadInt0(env, lon),
          la = ReadInt0(env, lat);
  JVQ_ConvertCoord(mode, &x, &y, &lo, &la);
  WriteInt0(env, scrX, x);
  WriteInt0(env, scrY, y);
  WriteInt0(env, lon, lo);
  WriteInt0(env, lat, la);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1WGSToGD(JNIEnv* env, jclass, jint mode,
                                                          jintArray a, jintArray b, jintArray lon,
                                                          jintArray lat) {
  int32_t va = ReadInt0(env, a), vb = ReadInt0(env, b), lo = ReadInt0(env, lon),
          la = ReadInt0(env, lat);
  JVQ_WGSToGD(mode, &va, &vb, &lo, &la);
  WriteInt0(env, a, va);
  WriteInt0(env, b, vb);
  WriteInt0(env, lon, lo);
  WriteInt0(env, lat, la);
}

// Clips a world polyline to the main view. The clipped parts follow one another in `out`, cut at
// the length of `out`; outCount receives how many points were written.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1LineToLine(JNIEnv* env, jclass,
                                                             jobjectArray points, jint count,
                                                             jobjectArray out, jintArray outCount,
                                                             jobject rect) {
  int32_t r[4];
  if (!ReadRect(env, rect, r)) return 0;
  std::unique_ptr<MAPPOINT[]> pts;
  int32_t n = 0;
  if (!ReadPoints(env, points, count, &pts, &n)) return 0;
  // The clip service writes up to one point more per part than it reads.
  std::unique_ptr<MAPPOINT[]> clipped(new (std::nothrow)
                                          MAPPOINT[static_cast<size_t>(n) + kMaxClipParts]);
  if (clipped == nullptr) return 0;
  int32_t parts[kMaxClipParts] = {};
  const int rc = JVQ_LineToLine(pts.get(), n, clipped.get(), parts, r[0], r[1], r[2], r[3]);
  int32_t total = 0;
  for (int i = 0; i < std::clamp(rc, 0, kMaxClipParts); ++i) total += parts[i];
  total = std::min(total, n + kMaxClipParts);
  WriteInt0(env, outCount, WritePoints(env, out, clipped.get(), total));
  return rc;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1CalcDistance(JNIEnv*, jclass, jint lon1,
                                                               jint lat1, jint lon2, jint lat2) {
  return JVQ_CalcDistance(lon1, lat1, lon2, lat2);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMultiPtSQ(JNIEnv* env, jclass,
                                                               jobjectArray points, jint count) {
  std::unique_ptr<MAPPOINT[]> pts;
  int32_t n = 0;
  if (!ReadPoints(env, points, count, &pts, &n)) return 0;
  return JVQ_GetMultiPtSQ(pts.get(), n);
}

// Natives of the engine family that ignore their arguments and return a fixed value.
KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1ConvertCoord2(JNIEnv*, jclass, jint, jint) {}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1GetMatrixInfo(JNIEnv*, jclass, jobject) {}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1TransfTo3dWor(JNIEnv*, jclass, jint, jint) {
  return 0;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_UI_1SetScreenSize(JNIEnv*, jclass, jint, jint) {}

KQ_EXPORT jstring Java_com_quillfen_jvq_Kartova_getString(JNIEnv*, jclass, jint) { return nullptr; }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1Init(JNIEnv*, jclass, jstring, jstring) {
  return 0;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1Release2(JNIEnv*, jclass) {}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ReadUnicodeStringFromFile(JNIEnv*, jclass) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ReadUnicodeStreamFromFile(JNIEnv*, jclass) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetRoute(JNIEnv*, jclass, jobject) { return 0; }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_UI_1Initialize(JNIEnv*, jclass, jint, jint) {
  return 1;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_UI_1Release(JNIEnv*, jclass) {}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_UI_1PreDrawMap(JNIEnv*, jclass) { return 0; }

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_UI_1DrawMap(JNIEnv*, jclass, jint, jint) { return 1; }

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_UI_1DrawPolyLine(JNIEnv*, jclass) {}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1UnCompress(JNIEnv*, jclass, jbyteArray, jintArray,
                                                             jbyteArray, jint) {}

}  // extern "C"
