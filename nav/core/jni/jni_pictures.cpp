// Natives of com.quillfen.jvq.Kartova for the mark and junction pictures, as file bytes or as
// decoded ARGB pixels. Both overloads of each are exported under their long JNI names.
#include <jni.h>

#include <cstdlib>

#include "bmp_loader.h"
#include "jni_util.h"
#include "jvq_traffic_api.h"
#include "kq/export.h"

namespace {

using kqnav::jni::HolderHas;
using kqnav::jni::Local;
using kqnav::jni::SetHolder;

// Results the Java side knows for a picture that does not decode.
constexpr jint kMarkUndecoded = 123456;
// Differs from kMarkUndecoded, so the Java side must test for the value that belongs to the
// picture family it asked for.
constexpr jint kCrossUndecoded = 1234;
// Colour key given to LoadBMP for marks; the junction overload takes its key from the caller
// instead.
constexpr int32_t kMarkKey = 0x99FFBB;

using PictureFacade = int (*)(int32_t, int32_t*, unsigned char**);

// Copies the picture file unchanged into a new Java array. Results of the facade other than 1 are
// passed through with the holder untouched.
jint AsBytes(JNIEnv* env, jobject holder, int32_t id, PictureFacade facade) {
  if (!HolderHas(env, holder, "buffer", "[B")) return 0;
  int32_t size = 0;
  unsigned char* data = nullptr;
  const int r = facade(id, &size, &data);
  if (r != 1) return r;
  // A size of 0 is accepted even with null data and yields an empty array; a positive size without
  // data gives 0.
  if (size < 0 || (size > 0 && data == nullptr)) return 0;
  Local<jbyteArray> arr(env, env->NewByteArray(size));
  if (!arr) return 0;
  env->SetByteArrayRegion(arr.get(), 0, size, reinterpret_cast<const jbyte*>(data));
  return SetHolder(env, holder, "buffer", "[B", arr.get()) ? 1 : 0;
}

// Works like AsBytes but decodes first, so a picture that was found but cannot be decoded has its
// own result, separate from 0.
jint AsPixels(JNIEnv* env, jobject holder, jintArray dims, int32_t id, int32_t key, jint undecoded,
              PictureFacade facade) {
  if (!HolderHas(env, holder, "buffer", "[I")) return 0;
  int32_t size = 0;
  unsigned char* data = nullptr;
  const int r = facade(id, &size, &data);
  if (r != 1) return r;
  int32_t w = 0, h = 0;
  int32_t* px = LoadBMP(data, size, key, &w, &h);
  if (px == nullptr) return undecoded;
  const jint n = w * h;  // bounded by the decoder
  Local<jintArray> arr(env, env->NewIntArray(n));
  if (arr) env->SetIntArrayRegion(arr.get(), 0, n, reinterpret_cast<const jint*>(px));
  // Freed straight after the copy and before the result is tested, so no later exit has to release
  // it.
  std::free(px);
  if (!arr || !SetHolder(env, holder, "buffer", "[I", arr.get())) return 0;
  // The dimensions are optional: a null or shorter array is ignored and the call still returns 1.
  // They are written only after the pixels are stored.
  if (dims != nullptr && env->GetArrayLength(dims) >= 2) {
    const jint wh[2] = {w, h};
    env->SetIntArrayRegion(dims, 0, 2, wh);
  }
  return 1;
}

}  // namespace

extern "C" {

// JNI needs the argument signature in the name of an overloaded native: S is the short, _2 stands
// for a semicolon and _3 for an opening bracket.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1MarkBmp__SLcom_quillfen_jvq_wrapperByteBuffer_2(
    JNIEnv* env, jclass, jshort id, jobject holder) {
  return AsBytes(env, holder, id, JVQ_MarkBmp);
}

KQ_EXPORT jint
Java_com_quillfen_jvq_Kartova_JVQ_1MarkBmp__SLcom_quillfen_jvq_wrapperIntegerBuffer_2_3II(
    JNIEnv* env, jclass, jshort id, jobject holder, jintArray dims, jint /*not read*/) {
  return AsPixels(env, holder, dims, id, kMarkKey, kMarkUndecoded, JVQ_MarkBmp);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_JVQ_1CrossBmp__ILcom_quillfen_jvq_wrapperByteBuffer_2(
    JNIEnv* env, jclass, jint id, jobject holder) {
  return AsBytes(env, holder, id, JVQ_CrossBmp);
}

KQ_EXPORT jint
Java_com_quillfen_jvq_Kartova_JVQ_1CrossBmp__ILcom_quillfen_jvq_wrapperIntegerBuffer_2_3II(
    JNIEnv* env, jclass, jint id, jobject holder, jintArray dims, jint keyColour) {
  return AsPixels(env, holder, dims, id, keyColour, kCrossUndecoded, JVQ_CrossBmp);
}

}  // extern "C"
