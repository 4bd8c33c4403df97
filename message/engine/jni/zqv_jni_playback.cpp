// Natives of the background, background audio, pages, animation and page turn, zoom writing and
// the image buffers. Sizes that Java passes beside an array are checked against the array.
#include <cstring>
#include <vector>

#include "kq/export.h"
#include "qor_pf.h"
#include "zqv_animation.h"
#include "zqv_diagram.h"
#include "zqv_jni.h"
#include "zqv_message.h"

namespace {

// Keeps the low byte of an engine result as the Java flag: 0 gives JNI_FALSE and 1 gives JNI_TRUE.
jboolean PnFlag(int result) { return static_cast<jboolean>(result & 0xFF); }

// w x h pixels that fit an array of length words (or bytes / per) of the given unit.
bool PnFits(jint w, jint h, jsize length, int per) {
  // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass. The
  // unit is 3 for byte arrays and 1 for int arrays: 100 x 50 pixels need 15000 bytes or 5000
  // words.
  return w > 0 && h > 0 && static_cast<int64_t>(w) * h * per <= static_cast<int64_t>(length);
}

// The words of a Java int array unpacked to 3-byte pixels; false when it is null, empty, or
// cannot be read.
bool PnUnpack(JNIEnv* env, jintArray pixels, std::vector<uint8_t>* out) {
  if (pixels == nullptr) return false;
  const jsize n = env->GetArrayLength(pixels);
  if (n <= 0) return false;
  std::vector<jint> words(static_cast<size_t>(n));
  // The region call copies into our own buffer, so there is no pinned array to release on any
  // path.
  env->GetIntArrayRegion(pixels, 0, n, words.data());
  if (qorZQVJni_Threw(env)) return false;
  // Three bytes for each word, so 4 words become 12 bytes; the top byte of each word is lost here.
  out->resize(static_cast<size_t>(n) * 3);
  qorZQVJni_Unpack(words.data(), out->data(), words.size());
  return true;
}

// A new Java int array of count words packed from 3-byte pixels.
jintArray PnPacked(JNIEnv* env, const uint8_t* bytes, size_t count, bool byte0High) {
  std::vector<jint> words(count);
  // Chooses which end of the word byte 0 goes to; the caller must know the channel order of its
  // image.
  if (byte0High)
    qorZQVJni_PackByte0High(bytes, words.data(), count);
  else
    qorZQVJni_PackByte0Low(bytes, words.data(), count);
  jintArray out = env->NewIntArray(static_cast<jsize>(count));
  // A failed allocation leaves an exception pending; it is cleared so that Java receives a plain
  // null.
  if (out == nullptr) {
    qorZQVJni_Threw(env);
    return nullptr;
  }
  env->SetIntArrayRegion(out, 0, static_cast<jsize>(count), words.data());
  if (qorZQVJni_Threw(env)) {
    // The array was created but not filled, so it is dropped rather than returned with zeros in
    // it.
    env->DeleteLocalRef(out);
    return nullptr;
  }
  return out;
}

// One of the context's images for Java, after telling the calling object its size. 24-bit
// drawings only: the words are made from three bytes a pixel.
jintArray PnDrawingImage(JNIEnv* env, jobject thiz, jint handle, bool background) {
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  // The zeros matter: if the getter leaves the sizes unset, the check below turns the call into a
  // null result.
  int w = 0, h = 0, bpp = 0;
  const uint8_t* image = background ? QorZQV_GetCurrentBackgroundBuf(ctx, &w, &h, &bpp)
                                    : QorZQV_GetCurrentForegroundBuf(ctx, &w, &h, &bpp);
  if (image == nullptr || bpp != 24 || w <= 0 || h <= 0) return nullptr;
  jclass cls = env->GetObjectClass(thiz);
  // The same callback serves both images, background included. It must run before the array is
  // returned, because a flat int array carries no width or height.
  jmethodID info =
      cls != nullptr ? env->GetMethodID(cls, "GetCurrentForegroundBufInfo", "(III)V") : nullptr;
  // The method id outlives this local reference; it stays valid while the class is loaded, and
  // thiz keeps the class loaded.
  if (cls != nullptr) env->DeleteLocalRef(cls);
  if (info == nullptr) {
    qorZQVJni_Threw(env);
    return nullptr;
  }
  env->CallVoidMethod(thiz, info, w, h, bpp);
  // An exception thrown by the Java callback is swallowed here and the caller gets null instead of
  // the image.
  if (qorZQVJni_Threw(env)) return nullptr;
  // The flag doubles as the byte order: background bytes 0x10, 0x20, 0x30 become 0xFF102030, while
  // the same foreground bytes become 0xFF302010.
  return PnPacked(env, image, static_cast<size_t>(w) * static_cast<size_t>(h), background);
}

// Stops at the first rectangle that cannot be read, so both outputs are usable only when this
// returns true.
bool PnRects(JNIEnv* env, jobject a, ZQV_RECT* ra, jobject b, ZQV_RECT* rb) {
  return GetRect(env, a, ra) && GetRect(env, b, rb);
}

}  // namespace

extern "C" {

// Background

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetBackgroundStyle(JNIEnv*, jobject,
                                                                      jint handle) {
  // An unknown handle is not caught here: it reaches the engine as a null context. Most natives
  // below pass the lookup result on in the same way.
  return QorZQV_GetBackgroundStyle(qorZQVJni_GetContext(handle));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetBackgroundColor(JNIEnv*, jobject,
                                                                          jint handle) {
  int r = 0, g = 0, b = 0;
  // Java gets only the flag from this call; the colour parts are thrown away and have to be
  // fetched with the three natives that follow.
  return PnFlag(QorZQV_GetBackgroundColor(qorZQVJni_GetContext(handle), &r, &g, &b));
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetBackgroundColorR(JNIEnv*, jobject,
                                                                       jint handle) {
  // Starts at zero, and the engine's result is ignored, so Java cannot tell a failed query from a
  // real channel value. The same goes for the G and B versions.
  int r = 0, g = 0, b = 0;
  QorZQV_GetBackgroundColor(qorZQVJni_GetContext(handle), &r, &g, &b);
  return r & 0xFF;
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetBackgroundColorG(JNIEnv*, jobject,
                                                                       jint handle) {
  int r = 0, g = 0, b = 0;
  QorZQV_GetBackgroundColor(qorZQVJni_GetContext(handle), &r, &g, &b);
  return g & 0xFF;
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetBackgroundColorB(JNIEnv*, jobject,
                                                                       jint handle) {
  int r = 0, g = 0, b = 0;
  QorZQV_GetBackgroundColor(qorZQVJni_GetContext(handle), &r, &g, &b);
  return b & 0xFF;
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetBackgroundColor(JNIEnv* env, jobject thiz,
                                                                          jint handle, jint,
                                                                          jint red, jint green,
                                                                          jint blue,
                                                                          jboolean refresh) {
  // Carries this call's env and calling object to the engine. It lives on the stack, and a JNIEnv
  // belongs to its thread, so it is good only until this native returns.
  AppRecord app{env, thiz};
  // Each channel is cut to its low byte: 300 becomes 44 and -1 becomes 255. The unnamed jint
  // before the colours is not used.
  return PnFlag(QorZQV_SetBackgroundColor(qorZQVJni_GetContext(handle), &app, red & 0xFF,
                                          green & 0xFF, blue & 0xFF, refresh ? 1 : 0));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetBackgroundJPEGFile(
    JNIEnv* env, jobject thiz, jint handle, jint, jstring path, jboolean refresh) {
  if (path == nullptr) return JNI_FALSE;
  const char* chars = env->GetStringUTFChars(path, nullptr);
  if (chars == nullptr) {
    // Clears the exception that comes with a null result, so Java sees JNI_FALSE rather than an
    // error.
    qorZQVJni_Threw(env);
    return JNI_FALSE;
  }
  AppRecord app{env, thiz};
  const int ok =
      QorZQV_SetBackgroundJPEGFile(qorZQVJni_GetContext(handle), &app, chars, refresh ? 1 : 0);
  // Released only after the engine has returned, since chars is the path it was reading, and on
  // both outcomes.
  env->ReleaseStringUTFChars(path, chars);
  return PnFlag(ok);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetBackgroundRawImage(
    JNIEnv* env, jobject thiz, jint handle, jint, jbyteArray image, jint width, jint height,
    jint bpp, jboolean refresh) {
  // The null test must come first because GetArrayLength needs a real array. A 10 x 10 image needs
  // at least 300 bytes; a longer array is accepted and copied whole.
  if (image == nullptr || !PnFits(width, height, env->GetArrayLength(image), 3)) return JNI_FALSE;
  const jsize n = env->GetArrayLength(image);
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  env->GetByteArrayRegion(image, 0, n, reinterpret_cast<jbyte*>(bytes.data()));
  if (qorZQVJni_Threw(env)) return JNI_FALSE;
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_SetBackgroundRawImage(qorZQVJni_GetContext(handle), &app, bytes.data(),
                                             width, height, bpp, refresh ? 1 : 0));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetBackgroundRawImage1(
    JNIEnv* env, jobject thiz, jint handle, jint, jintArray pixels, jint width, jint height,
    jint bpp, jboolean refresh) {
  std::vector<uint8_t> bytes;
  // The order matters: PnUnpack rejects a null array, which lets GetArrayLength run after it. The
  // unit is 1 because each word is one pixel, although the engine is then given three bytes a
  // pixel.
  if (!PnUnpack(env, pixels, &bytes) || !PnFits(width, height, env->GetArrayLength(pixels), 1))
    return JNI_FALSE;
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_SetBackgroundRawImage(qorZQVJni_GetContext(handle), &app, bytes.data(),
                                             width, height, bpp, refresh ? 1 : 0));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetBackScreenBuf(JNIEnv* env, jobject thiz,
                                                                        jint handle, jint,
                                                                        jbyteArray screen,
                                                                        jboolean refresh) {
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  // The context is read directly below, so here an unknown handle has to be refused before the
  // engine is called.
  if (ctx == nullptr || screen == nullptr) return JNI_FALSE;
  // The engine copies one drawing buffer of pixels; a shorter array is refused.
  const uint32_t need = ctx->m_TPageData.m_TDrawing.m_nBufferSize;
  const jsize n = env->GetArrayLength(screen);
  // A zero size means there is no drawing buffer to fill. Both sides are widened to 64 bits so
  // that the signed length and the unsigned size compare correctly.
  if (need == 0 || static_cast<int64_t>(n) < static_cast<int64_t>(need)) return JNI_FALSE;
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  env->GetByteArrayRegion(screen, 0, n, reinterpret_cast<jbyte*>(bytes.data()));
  if (qorZQVJni_Threw(env)) return JNI_FALSE;
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_SetBackScreenBuf(ctx, &app, bytes.data(), refresh ? 1 : 0));
}

KQ_EXPORT jintArray Java_com_qzo_dervik_ZQVLibs_QorZQV_1MakeDrawableImageBuffer(
    JNIEnv* env, jobject thiz, jint, jintArray pixels, jint width, jint height, jbyte style,
    jbyte size, jbyte keyR, jbyte keyG, jbyte keyB) {
  std::vector<uint8_t> bytes;
  // Works on the pixels alone: the first jint is ignored and no context is looked up.
  if (!PnUnpack(env, pixels, &bytes) || !PnFits(width, height, env->GetArrayLength(pixels), 1))
    return nullptr;
  AppRecord app{env, thiz};
  // The engine works in place on the unpacked bytes. Java bytes are signed, so a key channel of
  // 255 arrives as -1 and the cast restores it.
  if (!QorZQV_MakeDrawableImageBuffer(&app, bytes.data(), width, height, style & 0xFF, size & 0xFF,
                                      static_cast<uint8_t>(keyR), static_cast<uint8_t>(keyG),
                                      static_cast<uint8_t>(keyB)))
    return nullptr;
  // Byte 0 goes back to the high end, as qorZQVJni_Unpack took it from there, so a pixel the
  // engine leaves alone keeps its colour but comes back with a top byte of 0xFF. Words beyond
  // width x height are not returned.
  return PnPacked(env, bytes.data(), static_cast<size_t>(width) * static_cast<size_t>(height),
                  true);
}

// Background audio

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetBGAudioStyle(JNIEnv*, jobject, jint handle) {
  return QorZQV_GetBGAudioStyle(qorZQVJni_GetContext(handle));
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetBGAudioStyle(JNIEnv*, jobject, jint handle,
                                                                   jint style) {
  // Only the low byte of the style reaches the engine, and its result goes back as a plain int
  // rather than a flag.
  return QorZQV_SetBGAudioStyle(qorZQVJni_GetContext(handle), style & 0xFF);
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetBGMIndex(JNIEnv*, jobject, jint handle) {
  return QorZQV_GetBGMIndex(qorZQVJni_GetContext(handle));
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetBGMIndex(JNIEnv*, jobject, jint handle,
                                                               jint index) {
  // The index is cut to one byte, so -1 from Java reaches the engine as 255.
  return QorZQV_SetBGMIndex(qorZQVJni_GetContext(handle), index & 0xFF);
}

// Pages

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurrentFrame(JNIEnv*, jobject, jint handle) {
  return QorZQV_GetCurrentFrame(qorZQVJni_GetContext(handle));
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetLastFrame(JNIEnv*, jobject, jint handle) {
  return QorZQV_GetLastFrame(qorZQVJni_GetContext(handle));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetCurrentFrame(JNIEnv*, jobject,
                                                                       jint handle, jint page) {
  // The page is taken as one byte, 0 to 255; a negative number does not stay negative, as -1
  // becomes 255.
  return PnFlag(QorZQV_SetCurrentFrame(qorZQVJni_GetContext(handle), page & 0xFF));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetPrevFrame(JNIEnv* env, jobject thiz,
                                                                    jint handle, jint,
                                                                    jboolean refresh) {
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_SetPrevFrame(qorZQVJni_GetContext(handle), &app, refresh ? 1 : 0));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetNextFrame(JNIEnv* env, jobject thiz,
                                                                    jint handle, jint,
                                                                    jboolean refresh) {
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_SetNextFrame(qorZQVJni_GetContext(handle), &app, refresh ? 1 : 0));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1AddFrame(JNIEnv* env, jobject thiz,
                                                                jint handle, jint,
                                                                jboolean refresh) {
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_AddFrame(qorZQVJni_GetContext(handle), &app, refresh ? 1 : 0));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1RemoveFrame(JNIEnv* env, jobject thiz,
                                                                   jint handle, jint, jbyte page,
                                                                   jbyte) {
  AppRecord app{env, thiz};
  // The page comes as a signed Java byte, so page 200 arrives as -56 and the mask restores 200.
  // The unnamed jint and the last byte are ignored.
  return PnFlag(QorZQV_RemoveFrame(qorZQVJni_GetContext(handle), &app, page & 0xFF));
}

// Animation and page turn

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetAnimationMode(JNIEnv* env, jobject thiz,
                                                                        jint handle, jint,
                                                                        jint mode) {
  AppRecord app{env, thiz};
  // The mode is cut to its low byte before the engine sees it; the jint ahead of it is ignored.
  return PnFlag(QorZQV_SetAnimationMode(qorZQVJni_GetContext(handle), &app, mode & 0xFF));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsAnimationEnable(JNIEnv*, jobject,
                                                                         jint handle) {
  return PnFlag(QorZQV_IsAnimationEnable(qorZQVJni_GetContext(handle)));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1AnimationStart(JNIEnv* env, jobject thiz,
                                                                      jint handle) {
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_AnimationStart(qorZQVJni_GetContext(handle), &app));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1AnimationNext(JNIEnv* env, jobject thiz,
                                                                     jint handle) {
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_AnimationNext(qorZQVJni_GetContext(handle), &app));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1AnimationEnd(JNIEnv*, jobject, jint handle) {
  // Unlike start and next, this passes no AppRecord, so the engine is given no Java object for
  // this call.
  return PnFlag(QorZQV_AnimationEnd(qorZQVJni_GetContext(handle)));
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1AnimationCurPageEnd(JNIEnv*, jobject,
                                                                       jint handle) {
  // The engine's int is returned whole, not cut to a flag, so Java can see values other than 0 and
  // 1.
  return QorZQV_AnimationCurPageEnd(qorZQVJni_GetContext(handle));
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurrentAnimationIndex(JNIEnv*, jobject,
                                                                            jint handle) {
  return QorZQV_GetCurrentAnimationIndex(qorZQVJni_GetContext(handle));
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetTotalAnimationIndex(JNIEnv*, jobject,
                                                                          jint handle) {
  return QorZQV_GetTotalAnimationIndex(qorZQVJni_GetContext(handle));
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetMaxPageAnimationIndex(JNIEnv*, jobject,
                                                                            jint handle,
                                                                            jint page) {
  // The page is passed unmasked, unlike in SetCurrentFrame, so a negative or large number reaches
  // the engine as it is.
  return QorZQV_GetMaxPageAnimationIndex(qorZQVJni_GetContext(handle), page);
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetTurnPageOption(JNIEnv*, jobject,
                                                                         jint handle, jint option) {
  return PnFlag(QorZQV_SetTurnPageOption(qorZQVJni_GetContext(handle), option & 0xFF));
}
KQ_EXPORT jbyte Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetTurnPageOption(JNIEnv*, jobject,
                                                                      jint handle) {
  // Comes back as a signed byte: an option of 200 reads as -56 in Java, which must mask it with
  // 0xFF to compare it with the value it set.
  return static_cast<jbyte>(QorZQV_GetTurnPageOption(qorZQVJni_GetContext(handle)));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1PageTurnAnimationStart(JNIEnv* env,
                                                                              jobject thiz,
                                                                              jint handle, jint,
                                                                              jint direction) {
  AppRecord app{env, thiz};
  // The direction goes through unmasked, so its sign is kept.
  return PnFlag(QorZQV_PageTurnAnimationStart(qorZQVJni_GetContext(handle), &app, direction));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1PageTurnAnimationDrawPrev(JNIEnv* env,
                                                                                 jobject thiz,
                                                                                 jint handle) {
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_PageTurnAnimationDrawPrev(qorZQVJni_GetContext(handle), &app));
}
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1PageTurnAnimationDrawNext(JNIEnv* env,
                                                                                 jobject thiz,
                                                                                 jint handle) {
  AppRecord app{env, thiz};
  return PnFlag(QorZQV_PageTurnAnimationDrawNext(qorZQVJni_GetContext(handle), &app));
}

// Zoom writing

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1Zoom_1GetDestBlockSize(JNIEnv*, jobject, jint a,
                                                                          jint b, jfloat c,
                                                                          jfloat d) {
  // This and the next two natives take no handle; the engine gets only the numbers passed in.
  return QorZQV_Zoom_GetDestBlockSize(a, b, c, d);
}
KQ_EXPORT jfloat Java_com_qzo_dervik_ZQVLibs_QorZQV_1Zoom_1GetRealLineSpaceRatio(JNIEnv*, jobject,
                                                                                 jint index) {
  return QorZQV_Zoom_GetRealLineSpaceRatio(index);
}
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1Zoom_1GetRealBlockNum(JNIEnv*, jobject,
                                                                         jint index) {
  return QorZQV_Zoom_GetRealBlockNum(index);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1Zoom_1MoveBlank(
    JNIEnv* env, jobject, jint handle, jint, jobject cur, jobject next, jint left, jfloat r1,
    jfloat r2, jfloat r3, jfloat r4) {
  ZQV_RECT c{}, n{};
  if (!PnRects(env, cur, &c, next, &n)) return JNI_FALSE;
  // The 0 stands where the other zoom natives pass their AppRecord, so this call gives the engine
  // no Java object.
  const int ok =
      QorZQV_Zoom_MoveBlank(qorZQVJni_GetContext(handle), 0, &c, &n, left, r1, r2, r3, r4);
  // The engine may change n, so it is written back to the Java object. This happens even when ok
  // is 0; an untouched n simply rewrites the values read before.
  SetRect(env, &n, next);
  return PnFlag(ok);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1Zoom_1AddObjectArray(
    JNIEnv* env, jobject thiz, jint handle, jint, jobject cur, jobject next, jobjectArray objects,
    jint count, jobject fit, jboolean o1, jboolean o2, jboolean o3, jint left, jfloat r1, jfloat r2,
    jfloat r3, jint hAlign, jint vAlign, jboolean refresh) {
  ZQV_RECT c{}, n{}, g{};
  // All three rectangles are read before any record is allocated, so this return has nothing to
  // free.
  if (!PnRects(env, cur, &c, next, &n) || !GetRect(env, fit, &g)) return JNI_FALSE;
  const jsize length = objects != nullptr ? env->GetArrayLength(objects) : 0;
  // The count the engine walks may not pass the end of the array.
  if (count < 0 || count > length) return JNI_FALSE;
  std::vector<ZQV_OBJECT*> records;
  bool ok = true;
  // Converts the whole array, not just the first count elements. With count 2 and length 3, a null
  // at index 2 still makes the call fail.
  for (jsize i = 0; ok && i < length; ++i) {
    ZQV_OBJECT* rec = QorZQV_ObjectData_Alloc(nullptr);
    if (rec == nullptr) {
      ok = false;
      break;
    }
    // Stored before the element is read, so the loop at the end frees the record even when the
    // conversion fails.
    records.push_back(rec);
    jobject element = env->GetObjectArrayElement(objects, i);
    ok = !qorZQVJni_Threw(env) && element != nullptr && GetObjectData(env, element, rec);
    // Dropped on each pass; otherwise a long array would pile up local references until the native
    // returns.
    if (element != nullptr) env->DeleteLocalRef(element);
  }
  int result = 0;
  // If any element failed, the engine is not called, the next rectangle in Java stays unchanged
  // and the result is 0.
  if (ok) {
    AppRecord app{env, thiz};
    result = QorZQV_Zoom_AddObjectArray(qorZQVJni_GetContext(handle), &app, &c, &n, records.data(),
                                        count, &g, o1 ? 1 : 0, o2 ? 1 : 0, o3 ? 1 : 0, left, r1, r2,
                                        r3, hAlign, vAlign, refresh ? 1 : 0);
    SetRect(env, &n, next);
  }
  // Runs after success and failure alike. The records end here, so nothing may keep a pointer to
  // them past this call.
  for (ZQV_OBJECT* rec : records) QorZQV_ObjectData_Free(rec);
  return PnFlag(result);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1Zoom_1AddPageObject(
    JNIEnv* env, jobject thiz, jint handle, jint, jobject cur, jobject next, jint source, jint,
    jint, jobject fit, jboolean o1, jboolean o2, jboolean o3, jint left, jfloat r1, jfloat r2,
    jfloat r3, jint hAlign, jint vAlign, jboolean refresh) {
  ZQV_RECT c{}, n{}, g{};
  if (!PnRects(env, cur, &c, next, &n) || !GetRect(env, fit, &g)) return JNI_FALSE;
  AppRecord app{env, thiz};
  // The objects come from a second context, found through the source handle. The two jints after
  // it are ignored and zeros go to the engine in their place.
  const int result = QorZQV_Zoom_AddPageObject(
      qorZQVJni_GetContext(handle), &app, &c, &n, qorZQVJni_GetContext(source), 0, 0, &g,
      o1 ? 1 : 0, o2 ? 1 : 0, o3 ? 1 : 0, left, r1, r2, r3, hAlign, vAlign, refresh ? 1 : 0);
  // As in the other zoom natives, the next rectangle is both input and output, and it is written
  // back whatever the result.
  SetRect(env, &n, next);
  return PnFlag(result);
}

// Image buffers

KQ_EXPORT jintArray Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurrentForegroundBuf(JNIEnv* env,
                                                                                jobject thiz,
                                                                                jint handle) {
  return PnDrawingImage(env, thiz, handle, false);
}

KQ_EXPORT jintArray Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurrentBackgroundBuf(JNIEnv* env,
                                                                                jobject thiz,
                                                                                jint handle) {
  return PnDrawingImage(env, thiz, handle, true);
}

KQ_EXPORT void Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetDiagramImageBuffer(
    JNIEnv* env, jobject, jobject rect, jint kind, jint rotation, jbyte swap, jint red, jint green,
    jint blue, jbyte depth, jint thickness, jintArray out) {
  ZQV_RECT r{};
  // Nothing is returned from this native, so on an early exit the only sign for Java is that its
  // array is unchanged.
  if (!GetRect(env, rect, &r) || out == nullptr) return;
  ZQV_CORNER corners[4]{};
  ZQV_RECT bounds{};
  // Both bytes are signed in Java; the masks bring them to 0 to 255 before they are compared and
  // passed on.
  const int bpp = depth & 0xFF;
  const int bgr = swap & 0xFF;
  // The engine hands over an allocated image and fills in bounds. This function owns the image and
  // must reach the free at the end.
  auto* image = static_cast<uint8_t*>(QorZQV_GetDiagramImageBuffer(
      corners, &bounds, &r, kind, rotation, bgr, red, green, blue, bpp, thickness));
  if (image == nullptr) return;
  // The image covers the shape's bounds (the rectangle itself when it is not rotated).
  const int64_t count =
      static_cast<int64_t>(bounds.nRight - bounds.nLeft) * (bounds.nBottom - bounds.nTop);
  // Bounds of 100 x 50 need an array of at least 5000 words. At another depth or with a shorter
  // array nothing is written, but the image is still freed below.
  if (bpp == 24 && count > 0 && count <= env->GetArrayLength(out)) {
    std::vector<jint> words(static_cast<size_t>(count));
    // With swap 0 the first byte of a pixel becomes the high colour byte of the word; any other
    // value puts it at the low end.
    if (bgr == 0)
      qorZQVJni_PackByte0High(image, words.data(), words.size());
    else
      qorZQVJni_PackByte0Low(image, words.data(), words.size());
    env->SetIntArrayRegion(out, 0, static_cast<jsize>(count), words.data());
    // Clears a failed copy so that no exception is left pending when control returns to Java.
    qorZQVJni_Threw(env);
  }
  QorPF_MemFreeRelease(image);
}

}  // extern "C"
