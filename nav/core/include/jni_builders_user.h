// Record builders of the POI search and the user's data: places, tracks, areas, classes and
// predictive words between the engine and the record classes of com.quillfen.jvq. Same rules as
// jni_builders.h: list builders return a new local reference or null (count below 1: nothing
// looked up); fill builders skip a null object, record or member.
#pragma once
#include <jni.h>

#include "kq/export.h"

struct POI;
struct TRACKOBJECT;
struct ADMININFO;
struct ADMININFOEX;
struct CLASSINFO;
struct LWORD;

extern "C" {
KQ_EXPORT jobjectArray GetPoiList(JNIEnv* env, jobject caller, const POI* records, int count);
KQ_EXPORT jobjectArray GetTrackObjectList(JNIEnv* env, jobject caller, const TRACKOBJECT* records,
                                          int count);
KQ_EXPORT jobjectArray GetAdminInfoList(JNIEnv* env, jobject caller, const ADMININFO* records,
                                        int count);
KQ_EXPORT jobjectArray GetClassInfoList(JNIEnv* env, jobject caller, const CLASSINFO* records,
                                        int count);
KQ_EXPORT jobjectArray GetLWORDList(JNIEnv* env, jobject caller, const LWORD* records, int count);
KQ_EXPORT void FillADMININFOEX(JNIEnv* env, jobject caller, jobject obj, const ADMININFOEX* record);
// The Java POI into the record: numbers, then each text cleared over its width and given at most
// its width less one bytes, so it stays terminated.
KQ_EXPORT void FillOnePoi(JNIEnv* env, jobject caller, jobject obj, POI* record);
}

namespace kqnav::jni {
// The record into an existing Java POI: the six numbers and the texts (as many bytes as each Java
// array holds, never more than the field). False when the class lacks a field.
bool PoiToJava(JNIEnv* env, jobject obj, const POI& record);
}  // namespace kqnav::jni
