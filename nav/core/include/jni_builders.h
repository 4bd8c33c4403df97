// Record builders of the Java binding: engine lists to new Java arrays of the record classes of
// com.quillfen.jvq, and single records copied between a Java object and its native record.
// List builders return a new local reference, or null when the count is below 1 (nothing looked
// up) or when a class, constructor or field is missing (the VM's exception is left pending).
// Fill builders write into an existing object; a null object, record or member is skipped.
#pragma once
#include <jni.h>

#include "kq/export.h"

struct POINTOBJECT;
struct LINEOBJECT;
struct AREAOBJECT;
struct ARROWOBJECT;
struct ROADINFO;
struct AVOIDINFO;
struct CARINFO;
struct ROADNODE;
struct PATHOBJECT;
struct MAPVIEWOBJECT;
struct WAYINFO;

extern "C" {
KQ_EXPORT jobjectArray GetPointObjectList(JNIEnv* env, jobject caller, const POINTOBJECT* records,
                                          int count);
KQ_EXPORT jobjectArray GetLineObjectList(JNIEnv* env, jobject caller, const LINEOBJECT* records,
                                         int count);
KQ_EXPORT jobjectArray GetAreaObjectList(JNIEnv* env, jobject caller, const AREAOBJECT* records,
                                         int count);
KQ_EXPORT jobjectArray GetArrowObjectList(JNIEnv* env, jobject caller, const ARROWOBJECT* records,
                                          int count);
KQ_EXPORT jobjectArray GetRoadInfoList(JNIEnv* env, jobject caller, const ROADINFO* records,
                                       int count);
KQ_EXPORT jobjectArray GetAvoidInfoList(JNIEnv* env, jobject caller, const AVOIDINFO* records,
                                        int count);
// toNative non-zero: the Java object into the record (the name keeps at most min(array, 100) - 1
// bytes and a 0); 0: the record into the Java object.
KQ_EXPORT void FillAvoidInfo(JNIEnv* env, jobject caller, jobject obj, AVOIDINFO* record,
                             int toNative);
KQ_EXPORT void FillCarInfo(JNIEnv* env, jobject caller, jobject obj, const CARINFO* record);
// Guidance records. FillRoadNode with toNative non-zero allocates a zero-terminated copy of each
// Java text that is not null (the caller frees them); 0 copies the record into the object.
KQ_EXPORT jobjectArray GetRoadNodeList(JNIEnv* env, jobject caller, const ROADNODE* records,
                                       int count);
KQ_EXPORT jobjectArray GetMapViewObject(JNIEnv* env, jobject caller, const MAPVIEWOBJECT* records,
                                        int count);
KQ_EXPORT jobjectArray GetWayInfoList(JNIEnv* env, jobject caller, const WAYINFO* records,
                                      int count);
KQ_EXPORT void FillRoadNode(JNIEnv* env, jobject caller, jobject obj, ROADNODE* record,
                            int toNative);
KQ_EXPORT void FillPathObject(JNIEnv* env, jobject caller, jobject obj, const PATHOBJECT* record);
}
