// Natives of the photo effects and the pencil sketch: each pins its int arrays for the call,
// hands them to the effect with their lengths, and releases them with mode 0 (a source before
// its destination, so that one array passed as both ends with the result).
#include <cstdint>

#include "kq/export.h"
#include "zqv_jni.h"
#include "zqv_photo_effects.h"

namespace {

// Carries calls from Java to the effect functions and back. An exported function, directly or
// through a helper, wraps its Java int arrays in PinnedInts, passes the pixel words with the
// array's real length beside the caller's sizes, and returns the effect's int unchanged. A result
// of 0 also stands for an array that is null or whose elements could not be obtained. Nothing is
// compared with the array lengths here, so range checks rest with the effects. Pixels go back to
// Java when a wrapper is released or leaves its scope.
class PinnedInts {
 public:
  PinnedInts(JNIEnv* env, jintArray array) : env_(env), array_(array) {
    // A null array leaves data_ null and length_ 0, so ok() is false and the destructor has
    // nothing to give back.
    if (array_ == nullptr) return;
    length_ = static_cast<size_t>(env_->GetArrayLength(array_));
    // The VM may hand out a copy instead of the array's own storage, so pixels written through
    // words() are certain to reach Java only after release(). A null result means the elements
    // could not be obtained.
    data_ = env_->GetIntArrayElements(array_, nullptr);
  }
  ~PinnedInts() { release(); }
  // Two wrappers holding the same data_ would release the same elements twice, hence no copying.
  PinnedInts(const PinnedInts&) = delete;
  PinnedInts& operator=(const PinnedInts&) = delete;

  // Clearing data_ turns a second call into a no-op, which lets a function release early and still
  // leave the destructor to run.
  void release() {
    if (data_ != nullptr) env_->ReleaseIntArrayElements(array_, data_, 0);
    data_ = nullptr;
  }
  bool ok() const { return data_ != nullptr; }
  uint32_t* words() const { return reinterpret_cast<uint32_t*>(data_); }
  size_t length() const { return length_; }

 private:
  JNIEnv* env_;
  jintArray array_;
  jint* data_ = nullptr;
  size_t length_ = 0;
};

// The region is half open: the effects loop from left and top up to, but not including, right and
// bottom. A region of 0, 0, width, height therefore covers the whole picture.
jint Filter(JNIEnv* env, ZQV_COLOUR_FILTER filter, jintArray pixels, jint width, jint height,
            jint left, jint top, jint right, jint bottom) {
  PinnedInts px(env, pixels);
  if (!px.ok()) return 0;
  return qorZQVEffect_Filter(filter, px.words(), px.length(), width, height,
                             ZQV_EFFECT_REGION{left, top, right, bottom});
}

jint Convert(JNIEnv* env, ZQV_IMAGE_CONVERSION conversion, jintArray pixels, jint width,
             jint height) {
  PinnedInts px(env, pixels);
  if (!px.ok()) return 0;
  return qorZQVEffect_Convert(conversion, px.words(), px.length(), width, height);
}

using Combine = int (*)(uint32_t*, size_t, const uint32_t*, size_t, int, int, ZQV_EFFECT_REGION);

// Both arrays share one width and height, because the effects behind Combine use the same index
// for source and destination.
jint TwoImages(JNIEnv* env, Combine combine, jintArray destination, jintArray source, jint width,
               jint height, jint left, jint top, jint right, jint bottom) {
  PinnedInts dst(env, destination);
  if (!dst.ok()) return 0;
  PinnedInts src(env, source);
  // Returning here still gives the destination back through its destructor, with its pixels
  // unchanged.
  if (!src.ok()) return 0;
  const int r = combine(dst.words(), dst.length(), src.words(), src.length(), width, height,
                        ZQV_EFFECT_REGION{left, top, right, bottom});
  // When both arguments are one Java array and the VM made two copies, the copy released last
  // decides what Java sees. The unmodified source copy goes first, and dst follows when the
  // function returns.
  src.release();
  return r;
}

}  // namespace

// JNI writes an underscore inside a Java method name as _1, so ZQV_EFFECT(Bright) is the symbol of
// the method QorZQV_Bright in class ZQVLibs. A change of package, class or method name on the Java
// side needs the same change here for lookup by name to work.
#define ZQV_EFFECT(name) Java_com_qzo_dervik_ZQVLibs_QorZQV_1##name
// The function bodies use these parameter names directly, so renaming one here means changing each
// function that takes the macro.
#define ZQV_REGION_ARGS \
  jintArray pixels, jint width, jint height, jint left, jint top, jint right, jint bottom

extern "C" {

KQ_EXPORT jint ZQV_EFFECT(Bright)(JNIEnv* env, jobject, ZQV_REGION_ARGS) {
  return Filter(env, kZqvBright, pixels, width, height, left, top, right, bottom);
}
KQ_EXPORT jint ZQV_EFFECT(Dark)(JNIEnv* env, jobject, ZQV_REGION_ARGS) {
  return Filter(env, kZqvDark, pixels, width, height, left, top, right, bottom);
}
KQ_EXPORT jint ZQV_EFFECT(Gray)(JNIEnv* env, jobject, ZQV_REGION_ARGS) {
  return Filter(env, kZqvGray, pixels, width, height, left, top, right, bottom);
}
KQ_EXPORT jint ZQV_EFFECT(Negative)(JNIEnv* env, jobject, ZQV_REGION_ARGS) {
  return Filter(env, kZqvNegative, pixels, width, height, left, top, right, bottom);
}
KQ_EXPORT jint ZQV_EFFECT(Sepia)(JNIEnv* env, jobject, ZQV_REGION_ARGS) {
  return Filter(env, kZqvSepia, pixels, width, height, left, top, right, bottom);
}
KQ_EXPORT jint ZQV_EFFECT(Polaroid)(JNIEnv* env, jobject, ZQV_REGION_ARGS) {
  return Filter(env, kZqvPolaroid, pixels, width, height, left, top, right, bottom);
}
KQ_EXPORT jint ZQV_EFFECT(Lomo)(JNIEnv* env, jobject, ZQV_REGION_ARGS) {
  return Filter(env, kZqvLomo, pixels, width, height, left, top, right, bottom);
}

KQ_EXPORT jint ZQV_EFFECT(BlurUsingIntergralImg)(JNIEnv* env, jobject, ZQV_REGION_ARGS, jint size) {
  PinnedInts px(env, pixels);
  if (!px.ok()) return 0;
  return qorZQVEffect_Blur(px.words(), px.length(), width, height,
                           ZQV_EFFECT_REGION{left, top, right, bottom}, size);
}

KQ_EXPORT jint ZQV_EFFECT(CombineImages)(JNIEnv* env, jobject, jintArray destination,
                                         jintArray source, jint width, jint height, jint left,
                                         jint top, jint right, jint bottom) {
  return TwoImages(env, qorZQVEffect_CombineImages, destination, source, width, height, left, top,
                   right, bottom);
}

KQ_EXPORT jint ZQV_EFFECT(CombinePolaroid)(JNIEnv* env, jobject, jintArray destination,
                                           jintArray source, jint width, jint height, jint left,
                                           jint top, jint right, jint bottom) {
  return TwoImages(env, qorZQVEffect_CombinePolaroid, destination, source, width, height, left, top,
                   right, bottom);
}

// The overlay has a width and height of its own and is scaled to the region, so this call does not
// fit the Combine signature and repeats the pin and release sequence of TwoImages.
KQ_EXPORT jint ZQV_EFFECT(CombineVignetting)(JNIEnv* env, jobject, jintArray destination,
                                             jint width, jint height, jintArray overlay,
                                             jint overlayWidth, jint overlayHeight, jint left,
                                             jint top, jint right, jint bottom) {
  PinnedInts dst(env, destination);
  if (!dst.ok()) return 0;
  PinnedInts ov(env, overlay);
  if (!ov.ok()) return 0;
  const int r = qorZQVEffect_CombineVignetting(dst.words(), dst.length(), width, height, ov.words(),
                                               ov.length(), overlayWidth, overlayHeight,
                                               ZQV_EFFECT_REGION{left, top, right, bottom});
  ov.release();
  return r;
}

KQ_EXPORT jint ZQV_EFFECT(RGBToBGR)(JNIEnv* env, jobject, jintArray pixels, jint width,
                                    jint height) {
  return Convert(env, kZqvRgbToBgr, pixels, width, height);
}
KQ_EXPORT jint ZQV_EFFECT(AlphaSmoothingBlackBG)(JNIEnv* env, jobject, jintArray pixels, jint width,
                                                 jint height) {
  return Convert(env, kZqvAlphaOnBlack, pixels, width, height);
}
KQ_EXPORT jint ZQV_EFFECT(AlphaSmoothingWhiteBG)(JNIEnv* env, jobject, jintArray pixels, jint width,
                                                 jint height) {
  return Convert(env, kZqvAlphaOnWhite, pixels, width, height);
}

// Works on the first count words rather than on a region. The signed Java colour keeps its bit
// pattern in the cast, so -1 matches the pixel 0xFFFFFFFF.
KQ_EXPORT jint ZQV_EFFECT(ChangePixelToTransparent)(JNIEnv* env, jobject, jintArray pixels,
                                                    jint count, jint colour) {
  PinnedInts px(env, pixels);
  if (!px.ok()) return 0;
  return qorZQVEffect_ChangePixelToTransparent(px.words(), px.length(), count,
                                               static_cast<uint32_t>(colour));
}

KQ_EXPORT jint ZQV_EFFECT(PencilSketch)(JNIEnv* env, jobject, ZQV_REGION_ARGS) {
  PinnedInts px(env, pixels);
  if (!px.ok()) return 0;
  return qorZQVEffect_PencilSketch(px.words(), px.length(), width, height,
                                   ZQV_EFFECT_REGION{left, top, right, bottom});
}

}  // extern "C"
