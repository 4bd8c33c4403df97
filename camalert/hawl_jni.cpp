// JNI natives of com.quillfen.hawl.HawlEngine. Each native converts the Java
// records to the engine's and calls one engine operation. Null or too-short
// Java arrays and objects give the operation's failure result, never a crash.
#include <jni.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "camalert/usp_poi.h"
#include "kq/export.h"

namespace {

// Sentence buffers of the camera search and the nearby list it carries.
char g_strTStore[kSentenceCount][kSentenceSize];
// The search takes its output buffers as a table of pointers. Entries stay null until
// BindSentenceBuffers runs, and the search native uses entry 0 to tell whether that has happened.
char* g_strT[kSentenceCount];
int mark = 0;
// Borrowed from the engine and never freed here. It is only meaningful together with mark, its
// length, so the two are reset as a pair.
MarkSafeData* pMarkSet = nullptr;

constexpr int kSoundTextSize = 256;

// Points every table entry at its row and clears all the text, so no sentence from an earlier
// database survives an initialize or a final.
void BindSentenceBuffers() {
  for (int i = 0; i < kSentenceCount; ++i) g_strT[i] = g_strTStore[i];
  std::memset(g_strTStore, 0, sizeof g_strTStore);
}

// Nearby list handed out by the engine; stale once the engine is closed.
void ForgetNearby() {
  mark = 0;
  pMarkSet = nullptr;
}

// Holds the UTF-8 characters of a Java string for the length of one native and gives them back in
// the destructor. A null string leaves chars null, and that null is passed on to the engine.
// Release needs the same env and string, hence the two extra members. Do not copy an object, or
// the characters would be released twice.
struct JavaText {
  JNIEnv* env;
  jstring str;
  const char* chars;
  JavaText(JNIEnv* e, jstring s)
      : env(e), str(s), chars(s ? e->GetStringUTFChars(s, nullptr) : nullptr) {}
  ~JavaText() {
    if (chars != nullptr) env->ReleaseStringUTFChars(str, chars);
  }
};

// Returns null for a null class. For a field that does not exist GetFieldID also returns null and
// leaves a Java exception pending, which surfaces when the native returns.
jfieldID Field(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return cls != nullptr ? env->GetFieldID(cls, name, sig) : nullptr;
}

// Copies at most `size` bytes of a Java array into a zeroed fixed field.
bool ReadTextField(JNIEnv* env, jobject obj, jclass cls, const char* name, char* field,
                   size_t size) {
  // Clearing first pads short input and also covers the failure returns below: a 10-byte array
  // read into a 50-byte field leaves 40 zero bytes. An array of 50 bytes or more fills the field
  // completely, with no terminator.
  std::memset(field, 0, size);
  jfieldID id = Field(env, cls, name, "[B");
  if (id == nullptr) return false;
  auto arr = static_cast<jbyteArray>(env->GetObjectField(obj, id));
  if (arr == nullptr) return false;
  const jsize n = std::min<jsize>(env->GetArrayLength(arr), static_cast<jsize>(size));
  env->GetByteArrayRegion(arr, 0, n, reinterpret_cast<jbyte*>(field));
  env->DeleteLocalRef(arr);
  return true;
}

// Copies a fixed field into a Java array, as many bytes as both hold.
bool WriteTextField(JNIEnv* env, jobject obj, jclass cls, const char* name, const char* field,
                    size_t size) {
  jfieldID id = Field(env, cls, name, "[B");
  if (id == nullptr) return false;
  auto arr = static_cast<jbyteArray>(env->GetObjectField(obj, id));
  // A null Java array counts as success because there is nowhere to write; only a missing field is
  // a failure. ReadTextField differs here: it fails on a null array.
  if (arr == nullptr) return true;
  const jsize n = std::min<jsize>(env->GetArrayLength(arr), static_cast<jsize>(size));
  env->SetByteArrayRegion(arr, 0, n, reinterpret_cast<const jbyte*>(field));
  env->DeleteLocalRef(arr);
  return true;
}

// Succeeds only when the head object and all three text arrays are present. The record is reset
// first, so after a false return it may be partly filled and must not be used.
bool FillUSPPOI(JNIEnv* env, jobject jpoi, USPPOI* poi) {
  *poi = USPPOI{};
  if (jpoi == nullptr) return false;
  jclass cls = env->GetObjectClass(jpoi);
  jfieldID headId = Field(env, cls, "stPH", "Lcom/quillfen/hawl/USPoiHead;");
  if (headId == nullptr) return false;
  jobject head = env->GetObjectField(jpoi, headId);
  if (head == nullptr) return false;
  jclass hcls = env->GetObjectClass(head);
  jfieldID fLength = Field(env, hcls, "ucLength", "S"), fFlag = Field(env, hcls, "ucFlag", "S");
  jfieldID fType = Field(env, hcls, "usType", "I"), fAngle = Field(env, hcls, "usAngle", "I");
  jfieldID fSpeed = Field(env, hcls, "usSpeed", "I"), fLon = Field(env, hcls, "lLon", "I");
  jfieldID fLat = Field(env, hcls, "lLat", "I");
  // All IDs are tested together before the first read, because passing a null field ID to a Get
  // call is undefined in JNI.
  if (!fLength || !fFlag || !fType || !fAngle || !fSpeed || !fLon || !fLat) return false;
  // Java has no unsigned byte or short, so its fields are one size wider than the engine's. The
  // casts keep the low bits: a ucFlag of 258 would arrive as 2.
  poi->stPH.ucLength = static_cast<uint8_t>(env->GetShortField(head, fLength));
  poi->stPH.ucFlag = static_cast<uint8_t>(env->GetShortField(head, fFlag));
  poi->stPH.usType = static_cast<uint16_t>(env->GetIntField(head, fType));
  poi->stPH.usAngle = static_cast<uint16_t>(env->GetIntField(head, fAngle));
  poi->stPH.usSpeed = static_cast<uint16_t>(env->GetIntField(head, fSpeed));
  poi->stPH.lLon = env->GetIntField(head, fLon);
  poi->stPH.lLat = env->GetIntField(head, fLat);
  env->DeleteLocalRef(head);
  env->DeleteLocalRef(hcls);
  // The chain stops at the first array that is absent; the texts after it keep the zeros of the
  // reset.
  const bool ok = ReadTextField(env, jpoi, cls, "szName", poi->szName, kUspNameSize) &&
                  ReadTextField(env, jpoi, cls, "szAreaName", poi->szAreaName, kUspAreaNameSize) &&
                  ReadTextField(env, jpoi, cls, "szDateTime", poi->szDateTime, kUspDateTimeSize);
  env->DeleteLocalRef(cls);
  return ok;
}

// The reverse of FillUSPPOI. It relies on the Java constructor to create the head object and the
// byte arrays: whatever is null in the new object is skipped, not created.
jobject NewUSPPOI(JNIEnv* env, jclass cls, jmethodID ctor, const USPPOI& poi) {
  jobject obj = env->NewObject(cls, ctor);
  if (obj == nullptr) return nullptr;
  jobject head = env->GetObjectField(obj, Field(env, cls, "stPH", "Lcom/quillfen/hawl/USPoiHead;"));
  if (head != nullptr) {
    jclass hcls = env->GetObjectClass(head);
    // The unsigned values widen into the larger Java types, so a ucLength of 200 arrives as 200
    // and not as a negative number.
    env->SetShortField(head, Field(env, hcls, "ucLength", "S"), poi.stPH.ucLength);
    env->SetShortField(head, Field(env, hcls, "ucFlag", "S"), poi.stPH.ucFlag);
    env->SetIntField(head, Field(env, hcls, "usType", "I"), poi.stPH.usType);
    env->SetIntField(head, Field(env, hcls, "usAngle", "I"), poi.stPH.usAngle);
    env->SetIntField(head, Field(env, hcls, "usSpeed", "I"), poi.stPH.usSpeed);
    env->SetIntField(head, Field(env, hcls, "lLon", "I"), poi.stPH.lLon);
    env->SetIntField(head, Field(env, hcls, "lLat", "I"), poi.stPH.lLat);
    env->DeleteLocalRef(hcls);
    env->DeleteLocalRef(head);
  }
  WriteTextField(env, obj, cls, "szName", poi.szName, kUspNameSize);
  WriteTextField(env, obj, cls, "szAreaName", poi.szAreaName, kUspAreaNameSize);
  WriteTextField(env, obj, cls, "szDateTime", poi.szDateTime, kUspDateTimeSize);
  return obj;
}

// Same approach as NewUSPPOI, with the nested sd object expected from the constructor. Kind and
// Speed go into signed Java bytes here, so 130 reads as -126 in Java until it is masked with 0xFF.
jobject NewMarkSafeData(JNIEnv* env, jclass cls, jmethodID ctor, const MarkSafeData& m) {
  jobject obj = env->NewObject(cls, ctor);
  if (obj == nullptr) return nullptr;
  jobject sd = env->GetObjectField(obj, Field(env, cls, "sd", "Lcom/quillfen/hawl/SafeData;"));
  if (sd != nullptr) {
    jclass scls = env->GetObjectClass(sd);
    env->SetByteField(sd, Field(env, scls, "Kind", "B"), static_cast<jbyte>(m.sd.Kind));
    env->SetByteField(sd, Field(env, scls, "Speed", "B"), static_cast<jbyte>(m.sd.Speed));
    env->SetShortField(sd, Field(env, scls, "Angle", "S"), m.sd.Angle);
    env->SetIntField(sd, Field(env, scls, "CamXLon", "I"), m.sd.CamXLon);
    env->SetIntField(sd, Field(env, scls, "CamYLat", "I"), m.sd.CamYLat);
    env->DeleteLocalRef(scls);
    env->DeleteLocalRef(sd);
  }
  env->SetIntField(obj, Field(env, cls, "distance", "I"), m.distance);
  return obj;
}

// Builds a Java array of `count` new objects of the class, each filled from one
// record, and sets it into the wrapper's array field of the same element type.
template <typename Record>
bool SetRecordArray(JNIEnv* env, jobject wrapper, const char* className, const char* fieldName,
                    const Record* records, int count,
                    jobject (*make)(JNIEnv*, jclass, jmethodID, const Record&)) {
  jclass cls = env->FindClass(className);
  if (cls == nullptr) return false;
  jmethodID ctor = env->GetMethodID(cls, "<init>", "()V");
  char sig[64];
  // Builds the array type from the class name, for instance "[Lcom/quillfen/hawl/USPPOI;". The
  // names used here need at most 34 bytes with the terminator; a name too long for the buffer
  // would be cut and the field not found.
  std::snprintf(sig, sizeof sig, "[L%s;", className);
  jclass wcls = env->GetObjectClass(wrapper);
  jfieldID wid = Field(env, wcls, fieldName, sig);
  if (ctor == nullptr || wid == nullptr) return false;
  // A count of 0 still makes an array, so the wrapper receives an empty one in place of its
  // earlier contents.
  jobjectArray arr = env->NewObjectArray(count, cls, nullptr);
  if (arr == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    jobject obj = make(env, cls, ctor, records[i]);
    if (obj == nullptr) return false;
    env->SetObjectArrayElement(arr, i, obj);
    // Dropping each reference inside the loop keeps the number of live local references constant,
    // however long the list is.
    env->DeleteLocalRef(obj);
  }
  // The array is attached only once every element exists, so a failure above leaves the wrapper's
  // previous array in place.
  env->SetObjectField(wrapper, wid, arr);
  env->DeleteLocalRef(arr);
  env->DeleteLocalRef(wcls);
  env->DeleteLocalRef(cls);
  return true;
}

}  // namespace

extern "C" {

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_USP_1Init(JNIEnv* env, jobject,
                                                                   jstring dir) {
  // The characters stay valid during the engine call, since the destructor runs after the return
  // value has been computed.
  JavaText path(env, dir);
  return USP_Init(path.chars);
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_USP_1Release(JNIEnv*, jobject) {
  USP_Release();
  return 1;
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_USP_1SetLangType(JNIEnv*, jobject,
                                                                          jint value) {
  return USP_SetLangType(value);
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_USP_1StorePOI(JNIEnv* env, jobject,
                                                                       jobject jpoi, jint save) {
  USPPOI poi;
  // An incomplete Java object gives 0 without reaching the engine; the delete native does the
  // same.
  if (!FillUSPPOI(env, jpoi, &poi)) return 0;
  return USP_StorePOI(&poi, save);
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_USP_1DeletePOI(JNIEnv* env, jobject,
                                                                        jobject jpoi, jint save) {
  USPPOI poi;
  if (!FillUSPPOI(env, jpoi, &poi)) return 0;
  return USP_DeletePOI(&poi, save);
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_USP_1WriteAllData(JNIEnv*, jobject) {
  return USP_WriteAllData();
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_USP_1GetData(JNIEnv* env, jobject,
                                                                      jobject wrapper,
                                                                      jint reload) {
  if (wrapper == nullptr) return 0;
  int count = 0;
  USPPOI* records = nullptr;
  const int result = USP_GetData(&count, &records, reload);
  // Results other than 1 go back to Java unchanged, with the wrapper untouched.
  if (result != 1) return result;
  // A null list with a successful result is treated as empty, so Java gets a zero-length array.
  if (records == nullptr) count = 0;
  const bool set = SetRecordArray(env, wrapper, "com/quillfen/hawl/USPPOI", "wrapperup", records,
                                  count, NewUSPPOI);
  return set ? result : 0;
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_USP_1GetSoundPOI(JNIEnv* env, jobject,
                                                                          jobject search, jobject,
                                                                          jbyteArray text) {
  // Failure is -1 here, not 0, because the result is a slot number and slot 0 is a valid answer.
  if (search == nullptr || text == nullptr) return -1;
  jclass cls = env->GetObjectClass(search);
  jfieldID fAngle = Field(env, cls, "usAngle", "I"), fSpeed = Field(env, cls, "usSpeed", "I");
  jfieldID fLon = Field(env, cls, "lLon", "I"), fLat = Field(env, cls, "lLat", "I");
  if (!fAngle || !fSpeed || !fLon || !fLat) return -1;
  // The course is signed in the engine although the Java field is a wider int: 65535 becomes -1.
  const auto course = static_cast<int16_t>(env->GetIntField(search, fAngle));
  const auto speed = static_cast<uint16_t>(env->GetIntField(search, fSpeed));
  const jint lon = env->GetIntField(search, fLon);
  const jint lat = env->GetIntField(search, fLat);
  env->DeleteLocalRef(cls);
  char buf[kSoundTextSize] = {};
  const int best = USP_GetSoundPOI(course, speed, lon, lat, nullptr, nullptr, buf, sizeof buf);
  // Without a sentence the Java array keeps its old contents, so callers should go by the returned
  // slot or clear the array first. With one, the zero bytes after the text are copied too, as far
  // as the array reaches.
  if (buf[0] != '\0') {
    const jsize n = std::min<jsize>(env->GetArrayLength(text), kSoundTextSize);
    env->SetByteArrayRegion(text, 0, n, reinterpret_cast<const jbyte*>(buf));
  }
  return best;
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_QEV_1Initialize(JNIEnv* env, jobject,
                                                                         jstring dir) {
  JavaText path(env, dir);
  // The pointer is dropped before the engine resets its state, so it cannot outlive the list it
  // refers to.
  ForgetNearby();
  const int result = QEV_Initialize(path.chars);
  BindSentenceBuffers();
  return result;
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_QEV_1Final(JNIEnv*, jobject) {
  QEV_Final();
  // QEV_Final releases the nearby list, so the borrowed pointer and its count must go with it.
  ForgetNearby();
  BindSentenceBuffers();
  return 0;
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_QEV_1SetClientType(JNIEnv*, jobject,
                                                                            jint value) {
  return QEV_SetClientType(value);
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_QEV_1GetEVersion(JNIEnv*, jobject) {
  // The engine copies 16 bytes into each buffer. The text is discarded: Java learns only whether a
  // database is open, 1 or 0.
  char v1[16], v2[16];
  return QEV_GetEVersion(v1, v2);
}

KQ_EXPORT jint JNICALL Java_com_quillfen_hawl_HawlEngine_QEV_1SearchInDataWithString(
    JNIEnv* env, jobject, jint lon, jint lat, jint course, jdouble speed, jintArray count,
    jint mode, jbyteArray text, jobject, jobject wrapper) {
  // These checks come before the search because a search updates the engine's memory between
  // fixes; a refused call leaves that memory alone.
  if (count == nullptr || env->GetArrayLength(count) < 1) return 0;
  // A full sentence buffer is copied below, so a shorter array would raise an exception in
  // SetByteArrayRegion.
  if (text == nullptr || env->GetArrayLength(text) < kSentenceSize) return 0;
  if (wrapper == nullptr) return 0;
  // Covers a search made before any initialize or final has bound the buffers.
  if (g_strT[0] == nullptr) BindSentenceBuffers();

  // Filled by the engine but not passed on to Java.
  SafeData* sound = nullptr;
  const int n = QEV_SearchInDataWithString(lon, lat, static_cast<int16_t>(course), speed, &mark,
                                           mode, g_strT, &sound, &pMarkSet);
  // The count is written even when there is no sentence, since nearby points may exist without
  // one.
  jint jmark = mark;
  env->SetIntArrayRegion(count, 0, 1, &jmark);
  // Only the first sentence reaches Java; the others stay in their buffers.
  if (n > 0)
    env->SetByteArrayRegion(text, 0, kSentenceSize, reinterpret_cast<const jbyte*>(g_strT[0]));

  // With no nearby points the wrapper keeps its earlier array, so Java must go by the count and
  // not by the array's length.
  if (mark > 0 && pMarkSet != nullptr &&
      !SetRecordArray(env, wrapper, "com/quillfen/hawl/MarkSafeData", "msd", pMarkSet, mark,
                      NewMarkSafeData)) {
    return 0;
  }
  // The sentence count is reduced to 1 or 0. A 0 does not mean that the count or text arrays are
  // untouched.
  return n > 0 ? 1 : 0;
}

}  // extern "C"
