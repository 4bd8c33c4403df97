// Natives of com.quillfen.jvq.Kartova for positioning: the fix record, the environment variables,
// the map-matching state and the odometer pulse type.
#include <jni.h>

#include "gps_record.h"
#include "jni_util.h"
#include "jvq_api.h"
#include "kq/export.h"

namespace {

using kqnav::jni::Field;
using kqnav::jni::Local;

// Field ids of GPSDRINFO, GPSINFO and SNSINFO, in the order of the native records.
struct FixFields {
  // These three ids belong to the class of the sample object; lon, lat, bytes and doubles come
  // from GPSINFO, and sensor from SNSINFO. A JNI field id works only with objects of the class it
  // was looked up in, so they must not be mixed.
  jfieldID dwFlag = nullptr, gps = nullptr, gyro = nullptr;
  jfieldID lon = nullptr, lat = nullptr;
  // A slot is tied to its field by position alone: the name lists in the constructor and the
  // address tables in JVQ_DispatchGpsDR must keep the same order. Slot 3 is cYear in both, for
  // example.
  jfieldID bytes[10] = {};
  jfieldID doubles[4] = {};
  jfieldID sensor[4] = {};
  // Becomes true only after the last lookup has succeeded. Every early exit leaves it false with
  // some ids still null, so a caller tests it before using an id.
  bool ok = false;

  // The sample must not be null, because its class is read at once; the caller checks that first.
  FixFields(JNIEnv* env, jobject sample) {
    Local<jclass> cls(env, env->GetObjectClass(sample));
    // Each lookup runs only if the one before gave an id, so a non-null gyro proves that all three
    // were found.
    dwFlag = Field(env, cls.get(), "dwFlag", "I");
    gps = dwFlag ? Field(env, cls.get(), "Gps", "Lcom/quillfen/jvq/GPSINFO;") : nullptr;
    gyro = gps ? Field(env, cls.get(), "Gyro", "Lcom/quillfen/jvq/SNSINFO;") : nullptr;
    if (gyro == nullptr) return;
    // The member classes are found by name, not through the member objects, so the ids can be
    // resolved before anyone has looked at whether Gps and Gyro are null.
    Local<jclass> g(env, env->FindClass("com/quillfen/jvq/GPSINFO"));
    // A failed FindClass leaves a Java exception pending, and another lookup must not follow it.
    // The second is therefore skipped, and a null s stands for either class missing.
    Local<jclass> s(env, g ? env->FindClass("com/quillfen/jvq/SNSINFO") : nullptr);
    if (!s) return;
    bool good = (lon = Field(env, g.get(), "lLon", "I")) != nullptr &&
                (lat = Field(env, g.get(), "lLat", "I")) != nullptr;
    const char* b[10] = {"cStatus", "cLongitude", "cLatitude", "cYear",   "cMonth",
                         "cDay",    "cHour",      "cMinute",   "cSecond", "cSatelliteNum"};
    // The loop tests good before each step, so the first missing field ends this loop and keeps
    // the two below from starting.
    for (int i = 0; good && i < 10; ++i)
      good = (bytes[i] = Field(env, g.get(), b[i], "B")) != nullptr;
    const char* d[4] = {"dSpeed", "dAzimuth", "dHDOP", "dAltitude"};
    for (int i = 0; good && i < 4; ++i)
      good = (doubles[i] = Field(env, g.get(), d[i], "D")) != nullptr;
    const char* n[4] = {"lUseable", "ldAngle", "ldPules", "ldTime"};
    for (int i = 0; good && i < 4; ++i)
      good = (sensor[i] = Field(env, s.get(), n[i], "I")) != nullptr;
    ok = good;
  }
};

// Field ids of LocEnvVar: three shorts, three doubles.
struct EnvFields {
  jfieldID s[3] = {};
  jfieldID d[3] = {};
  bool ok = false;
  // As with FixFields, the object must be non-null and ok must be tested before the ids are used.
  EnvFields(JNIEnv* env, jobject obj) {
    Local<jclass> cls(env, env->GetObjectClass(obj));
    // Both natives below address these fields by index, reading or writing s[0] as eVhclTrend and
    // d[2] as dOmegaBase. A change of order here has to be made in both of them.
    const char* sn[3] = {"eVhclTrend", "eVhclAttitude", "eMatchMode"};
    const char* dn[3] = {"dOmega", "dOmegaBaseMSCL", "dOmegaBase"};
    bool good = true;
    for (int i = 0; good && i < 3; ++i)
      good = (s[i] = Field(env, cls.get(), sn[i], "S")) != nullptr;
    // A missing short leaves good false, so this loop then does no lookups at all.
    for (int i = 0; good && i < 3; ++i)
      good = (d[i] = Field(env, cls.get(), dn[i], "D")) != nullptr;
    ok = good;
  }
};

}  // namespace

extern "C" {

// One positioning sample; a null sample or a null Gps or Gyro member is refused (0).
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1DispatchGpsDR(JNIEnv* env, jclass, jobject sample,
                                                                jint a, jint b) {
  if (sample == nullptr) return 0;
  FixFields f(env, sample);
  if (!f.ok) return 0;
  // The member objects are fetched only once the ids are known to be valid; a null member is then
  // refused before any value is read.
  Local<jobject> gps(env, env->GetObjectField(sample, f.gps));
  Local<jobject> gyro(env, env->GetObjectField(sample, f.gyro));
  if (!gps || !gyro) return 0;
  // Starts zeroed, so a member that the copies below do not set reaches the facade as 0.
  GPSDRINFO info{};
  // Java has no unsigned int, so the bit pattern is kept: a Java value of -1 arrives as
  // 0xFFFFFFFF.
  info.dwFlag = static_cast<uint32_t>(env->GetIntField(sample, f.dwFlag));
  info.Gps.lLon = env->GetIntField(gps.get(), f.lon);
  info.Gps.lLat = env->GetIntField(gps.get(), f.lat);
  // Targets in the order of the name list b in FixFields, which lets one loop copy all ten.
  uint8_t* bytes[10] = {&info.Gps.cStatus,      &info.Gps.cLongitude, &info.Gps.cLatitude,
                        &info.Gps.cYear,        &info.Gps.cMonth,     &info.Gps.cDay,
                        &info.Gps.cHour,        &info.Gps.cMinute,    &info.Gps.cSecond,
                        &info.Gps.cSatelliteNum};
  // Java bytes are signed, and the cast restores the range 0 to 255: a Java -56 is stored as 200.
  for (int i = 0; i < 10; ++i)
    *bytes[i] = static_cast<uint8_t>(env->GetByteField(gps.get(), f.bytes[i]));
  double* doubles[4] = {&info.Gps.dSpeed, &info.Gps.dAzimuth, &info.Gps.dHDOP, &info.Gps.dAltitude};
  for (int i = 0; i < 4; ++i) *doubles[i] = env->GetDoubleField(gps.get(), f.doubles[i]);
  int32_t* sensor[4] = {&info.Gyro.lUseable, &info.Gyro.ldAngle, &info.Gyro.ldPules,
                        &info.Gyro.ldTime};
  for (int i = 0; i < 4; ++i) *sensor[i] = env->GetIntField(gyro.get(), f.sensor[i]);
  return JVQ_DispatchGpsDR(info, a, b);
}

// The six fields are written whatever the facade reports.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetEnvVar(JNIEnv* env, jclass, jobject out) {
  if (out == nullptr) return 0;
  EnvFields f(env, out);
  if (!f.ok) return 0;
  // Zeroed first, so the object receives zeros for anything the facade leaves unset.
  LocEnvVar v{};
  const int rc = JVQ_GetEnvVar(&v);
  // Ordered like the name lists in EnvFields, so that index i means the same field on both sides.
  const int16_t s[3] = {v.eVhclTrend, v.eVhclAttitude, v.eMatchMode};
  const double d[3] = {v.dOmega, v.dOmegaBaseMSCL, v.dOmegaBase};
  for (int i = 0; i < 3; ++i) env->SetShortField(out, f.s[i], s[i]);
  for (int i = 0; i < 3; ++i) env->SetDoubleField(out, f.d[i], d[i]);
  return rc;
}

// The facade takes the whole record, so the object must hold meaningful values in all six fields,
// not just the one to be changed. A null object or a missing field gives 0 without calling the
// facade.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetEnvVar(JNIEnv* env, jclass, jobject in) {
  if (in == nullptr) return 0;
  EnvFields f(env, in);
  if (!f.ok) return 0;
  LocEnvVar v{};
  v.eVhclTrend = env->GetShortField(in, f.s[0]);
  v.eVhclAttitude = env->GetShortField(in, f.s[1]);
  v.eMatchMode = env->GetShortField(in, f.s[2]);
  v.dOmega = env->GetDoubleField(in, f.d[0]);
  v.dOmegaBaseMSCL = env->GetDoubleField(in, f.d[1]);
  v.dOmegaBase = env->GetDoubleField(in, f.d[2]);
  return JVQ_SetEnvVar(v);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetMapMatchState(JNIEnv* env, jclass,
                                                                   jintArray state) {
  // The state is handed on whatever rc is, so this start value of 0 is what the caller gets when
  // the facade sets nothing.
  int32_t v = 0;
  const int rc = JVQ_GetMapMatchState(&v);
  kqnav::jni::WriteInt0(env, state, v);
  return rc;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_JVQ_1SetMapMatchState(JNIEnv*, jclass, jint state) {
  JVQ_SetMapMatchState(state);
}

// The type goes to the facade unchecked, and the facade's result is returned as it is.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1SetPluseType(JNIEnv*, jclass, jint type) {
  return JVQ_SetPluseType(type);
}

// Natives of this family that ignore their arguments and return a fixed value.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GpsParameter(JNIEnv*, jclass, jobject, jshort) {
  // Differs from the natives below, which return 0, so a caller testing for a non-zero result sees
  // one here.
  return 1234;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1WriteCurrPos(JNIEnv*, jclass, jint, jint, jint) {
  return 0;
}

// The three arrays are left untouched, so they still hold whatever the caller put in them.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1ReadCurrPos(JNIEnv*, jclass, jintArray, jintArray,
                                                              jintArray) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetCurDFPos(JNIEnv*, jclass, jintArray, jintArray,
                                                              jintArray) {
  return 0;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1GetPreMMSegs(JNIEnv*, jclass, jobject) {
  return 0;
}

// In a JNI name _1 stands for an underscore, so the Java method bound here is QV_JVQ_GetMatchRoad,
// with a prefix the others do not have.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_QV_1JVQ_1GetMatchRoad(JNIEnv*, jclass, jint, jint,
                                                                   jint, jint) {
  return 0;
}

}  // extern "C"
