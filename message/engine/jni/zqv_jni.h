// Java binding frame of com.qzo.dervik.ZQVLibs: the application record that the engine hands to
// the Java-side services, the records that cross the boundary, the context handles, the
// hand-off slots through which Java returns results, and the pixel conversions.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>

#include <vector>

#include "zqv_container.h"
#include "zqv_context.h"
#include "zqv_select.h"

// The application handle of the engine: the JNI environment and the object of the native call.
struct AppRecord {
  JNIEnv* env;
  jobject thiz;
};

// Hand-off slots, shared by all contexts; each is emptied by the service that consumes it.
extern uint8_t* g_ptempImage;  // g_pImageWidth x g_pImageHeight pixels of 3 bytes
extern int g_pImageWidth;
extern int g_pImageHeight;
extern int g_pBitPixel;
extern uint8_t* g_ptempJPEGImage;
extern int g_ntempBgImageBufSize;
extern int g_nTextWidth;
extern int g_nTextHeight;

// Frame
int GetOption(JNIEnv* env, jobject option, ZQV_OPTION* out);
int GetRect(JNIEnv* env, jobject rect, ZQV_RECT* out);
int SetRect(JNIEnv* env, const ZQV_RECT* rect, jobject out);
int GetCodingFileInfo(JNIEnv* env, jobjectArray infos, CodingFileInfo* out);
void FreeCodingFileInfo(JNIEnv* env, jobjectArray infos, CodingFileInfo* records);
int SetjobjectArrayInfo(JNIEnv* env, const CodingFileInfo* record, jobjectArray infos);
void SetCallback();

// Context handles: Java sees one opaque int per open context. An unknown or closed handle
// resolves to null, which every engine operation treats as no context.
jint qorZQVJni_AddContext(ZQV_CONTEXT* ctx);
ZQV_CONTEXT* qorZQVJni_GetContext(jint handle);
ZQV_CONTEXT* qorZQVJni_TakeContext(jint handle);
std::vector<ZQV_CONTEXT*> qorZQVJni_LiveContexts();

// Object and selection records across the boundary. Each returns 1, or 0 when a field, class or
// method is missing, a Java call threw (the exception is cleared) or a count does not fit.
int GetObjectDataPart(JNIEnv* env, jobject data, ZQV_OBJECT* out);
int GetObjectData(JNIEnv* env, jobject data, ZQV_OBJECT* out);
int SetObjectData(JNIEnv* env, const ZQV_OBJECT* obj, jobject out);
int SetSelectObjectData(JNIEnv* env, const ZQV_SELECT_OBJECT* sel, jobject out);

// Selection references: Java holds one opaque int per list node and per object record. A
// reference is honoured only while what it names is in the object list of an open context;
// 0 stands for none.
jint qorZQVJni_RefOf(const void* nodeOrObject);
// Drops the references whose node or object left every list. Run as each native resolves its
// context, before the engine can free what left a list earlier and hand the address out again.
void qorZQVJni_PruneRefs();
// List nodes the prunes have looked at so far (for tests of their cost).
uint64_t qorZQVJni_PruneVisits();
// Drops the references into a message that is about to be replaced or closed, whose objects are
// freed and whose addresses may come back within the same call.
void qorZQVJni_ForgetRefs(ZQV_CONTEXT* ctx);
// The node of ref when it is in the object list of ctx, else null.
ZQV_DATA_NODE* qorZQVJni_NodeOf(ZQV_CONTEXT* ctx, jint ref);
// The object of ref when a node of ctx (of any open context when ctx is null) holds it, else null.
ZQV_OBJECT* qorZQVJni_ObjectOf(ZQV_CONTEXT* ctx, jint ref);

// Clears a pending Java exception; true when there was one.
bool qorZQVJni_Threw(JNIEnv* env);

// Releases the image and JPEG slots.
void qorZQVJni_ReleaseImageSlot();
void qorZQVJni_ReleaseJpegSlot();

// Pixel conversions between Java 0xAARRGGBB words and 3-byte pixels.
void qorZQVJni_Unpack(const jint* words, uint8_t* bytes, size_t count);
void qorZQVJni_PackByte0High(const uint8_t* bytes, jint* words, size_t count);
void qorZQVJni_PackByte0Low(const uint8_t* bytes, jint* words, size_t count);

inline int GetRValue(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int GetGValue(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int GetBValue(uint32_t c) { return static_cast<int>(c & 0xFF); }
#ifndef MAX
inline int MAX(int a, int b) { return a > b ? a : b; }
#endif
#ifndef MIN
inline int MIN(int a, int b) { return a < b ? a : b; }
#endif
inline int ClippingMacro(int value, int limit) {
  return value > limit ? limit : value < 0 ? 0 : value;
}
inline int RGB888ToGray(int red, int green, int blue) {
  return ClippingMacro((306 * red + 601 * green + 117 * blue) >> 10, 255);
}
