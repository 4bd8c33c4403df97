// Natives of com.qzo.android.pictel.photoretouching.jni.Pickora_JNI_Class. Arrays are pinned for
// the call and released with mode 0, a source before its destination (the two may be one Java
// array, whose copy-back must end with the result). Sizes and rectangles from Java are checked
// against the arrays before any pixel is touched; a call that does not fit changes nothing.
#include <jni.h>

#include <cstdint>

#include "kq/export.h"
#include "photoselect/mask_draw.h"
#include "photoselect/pickora_api.h"

namespace {

// Connects the Java natives to the selection API and the mask drawing functions. A typical native
// pins its arrays, tests them against the size Java passed, and only then hands raw pointers on.
// Pinned ties the release to scope, so early returns give the arrays back too. Rectangles and
// points cross over as int fields looked up by name through GetInts and SetInts. The brush and the
// object box live in the selection API, so natives that use them depend on earlier calls.
template <typename Array, typename Elem>
class Pinned {
 public:
  Pinned(JNIEnv* env, Array array) : env_(env), array_(array) {
    // A null array leaves data_ null and length_ 0, so holds() refuses it, even for a count of 0.
    if (array_ == nullptr) return;
    length_ = env_->GetArrayLength(array_);
    data_ = Get(env_, array_);
  }
  ~Pinned() {
    if (data_ != nullptr) Release(env_, array_, data_);
  }
  // A copy would release the same elements a second time.
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;

  Elem* data() const { return data_; }
  // Pinned and at least count elements long.
  bool holds(int64_t count) const { return data_ != nullptr && count >= 0 && count <= length_; }

 private:
  static jint* Get(JNIEnv* env, jintArray a) { return env->GetIntArrayElements(a, nullptr); }
  static jbyte* Get(JNIEnv* env, jbyteArray a) { return env->GetByteArrayElements(a, nullptr); }
  static void Release(JNIEnv* env, jintArray a, jint* p) { env->ReleaseIntArrayElements(a, p, 0); }
  static void Release(JNIEnv* env, jbyteArray a, jbyte* p) {
    env->ReleaseByteArrayElements(a, p, 0);
  }

  JNIEnv* env_;
  Array array_;
  Elem* data_ = nullptr;
  jsize length_ = 0;
};

using IntPin = Pinned<jintArray, jint>;
using BytePin = Pinned<jbyteArray, jbyte>;

// Pixels of a width x height image, or -1 for a negative side.
int64_t Area(jint width, jint height) {
  // The -1 fails the count >= 0 test in holds(), so callers need no size check of their own.
  if (width < 0 || height < 0) return -1;
  // Widened before multiplying: 65536 x 65536 gives 4294967296, which no array length reaches,
  // where a 32-bit product would overflow.
  return static_cast<int64_t>(width) * height;
}

int* Ints(const IntPin& p) { return reinterpret_cast<int*>(p.data()); }
unsigned char* Bytes(const BytePin& p) { return reinterpret_cast<unsigned char*>(p.data()); }

// Clears as well as tests, because most JNI calls must not be made with an exception pending. The
// Java caller therefore never sees the exception.
bool Threw(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// Reads or writes the int fields of a Java object; false when one is missing.
template <size_t N>
bool GetInts(JNIEnv* env, jobject obj, const char* const (&names)[N], jint (&out)[N]) {
  if (obj == nullptr) return false;
  jclass cls = env->GetObjectClass(obj);
  bool ok = cls != nullptr;
  for (size_t i = 0; ok && i < N; ++i) {
    jfieldID id = env->GetFieldID(cls, names[i], "I");
    // A null id skips Threw here, so the exception from the failed lookup is still pending when
    // the loop ends; the call after the loop clears it.
    ok = id != nullptr && !Threw(env);
    if (ok) out[i] = env->GetIntField(obj, id);
  }
  Threw(env);
  if (cls != nullptr) env->DeleteLocalRef(cls);
  return ok;
}

// Fields are written one by one, so those ahead of a missing field keep their new values when this
// returns false.
template <size_t N>
bool SetInts(JNIEnv* env, jobject obj, const char* const (&names)[N], const jint (&values)[N]) {
  if (obj == nullptr) return false;
  jclass cls = env->GetObjectClass(obj);
  bool ok = cls != nullptr;
  for (size_t i = 0; ok && i < N; ++i) {
    jfieldID id = env->GetFieldID(cls, names[i], "I");
    ok = id != nullptr && !Threw(env);
    if (ok) env->SetIntField(obj, id, values[i]);
  }
  Threw(env);
  if (cls != nullptr) env->DeleteLocalRef(cls);
  return ok;
}

// Values are matched by position, so this order must stay that of qm_rect: left, right, top,
// bottom.
constexpr const char* kRectFields[4] = {"left", "right", "top", "bottom"};
constexpr const char* kPointFields[2] = {"x", "y"};

// Reads into a local array first, so *out is untouched when a field is missing.
bool GetRect(JNIEnv* env, jobject rect, qm_rect* out) {
  jint v[4] = {};
  if (!GetInts(env, rect, kRectFields, v)) return false;
  *out = qm_rect{v[0], v[1], v[2], v[3]};
  return true;
}

// The result of SetInts is dropped: a null rect or a missing field is passed over silently.
void SetRect(JNIEnv* env, jobject rect, const qm_rect& r) {
  const jint v[4] = {r.left, r.right, r.top, r.bottom};
  SetInts(env, rect, kRectFields, v);
}

}  // namespace

// In JNI symbol names _1 stands for an underscore, so init_1pickora binds to the Java method
// init_pickora. A name spelled otherwise would fail only when Java calls it.
#define PICKORA(name) Java_com_qzo_android_pictel_photoretouching_jni_Pickora_1JNI_1Class_##name

extern "C" {

KQ_EXPORT jint PICKORA(init_1pickora)(JNIEnv*, jclass, jint width, jint height) {
  if (width < 0 || height < 0) return 0;
  return qm_init_pickora(width, height);
}

KQ_EXPORT void PICKORA(destroy_1pickora)(JNIEnv*, jclass) { qm_destroy_pickora(); }

KQ_EXPORT void PICKORA(set_1brush_1size)(JNIEnv*, jclass, jint radius, jint centre) {
  qm_set_brush_size(radius, centre);
}

KQ_EXPORT jint PICKORA(get_1brush_1radius)(JNIEnv*, jclass) { return qm_get_brush_radius(); }

KQ_EXPORT jint PICKORA(get_1brush_1center)(JNIEnv*, jclass) { return qm_get_brush_center(); }

KQ_EXPORT void PICKORA(reset_1pickora)(JNIEnv* env, jclass, jbyteArray mask, jint width,
                                       jint height) {
  BytePin m(env, mask);
  // A zero area passes with any pinned array; the mask then stays as it is, but the object box is
  // still reset.
  if (!m.holds(Area(width, height))) return;
  qm_reset_pickora(Bytes(m), width, height);
}

KQ_EXPORT void PICKORA(reinit_1pickora)(JNIEnv* env, jclass, jbyteArray mask, jint width,
                                        jint height, jobject rect) {
  qm_rect r{};
  if (!GetRect(env, rect, &r)) return;
  qm_reinit_pickora(nullptr, width, height, r.left, r.right, r.top, r.bottom);
}

KQ_EXPORT void PICKORA(inverse_1pickora)(JNIEnv* env, jclass, jbyteArray mask, jint width,
                                         jint height) {
  BytePin m(env, mask);
  if (!m.holds(Area(width, height))) return;
  qm_inverse_mask(Bytes(m), width, height);
}

KQ_EXPORT void PICKORA(update_1objectROI)(JNIEnv* env, jclass, jbyteArray mask, jint width,
                                          jint height) {
  BytePin m(env, mask);
  if (!m.holds(Area(width, height))) return;
  qm_update_objectROI(Bytes(m), width, height);
}

KQ_EXPORT void PICKORA(get_1objectROI)(JNIEnv* env, jclass, jobject rect) {
  qm_rect r{};
  qm_get_objectROI(&r);
  SetRect(env, rect, r);
}

KQ_EXPORT void PICKORA(set_1objectROI)(JNIEnv* env, jclass, jobject rect) {
  qm_rect r{};
  if (GetRect(env, rect, &r)) qm_set_objectROI(r.left, r.right, r.top, r.bottom);
}

KQ_EXPORT jint PICKORA(reset_1fill_1ROI)(JNIEnv*, jclass, jint width, jint height) {
  return qm_reset_fill_boundary(width, height);
}

KQ_EXPORT void PICKORA(modify_1pickora)(JNIEnv* env, jclass, jintArray pixels, jbyteArray mask,
                                        jint width, jint height, jobject point, jint mode,
                                        jobject rect, jint cleanup) {
  // Starts in the empty form, so Java gets an empty rectangle back even when the checks below
  // refuse the call.
  qm_rect changed{width, 0, height, 0};
  jint xy[2] = {};
  IntPin p(env, pixels);
  BytePin m(env, mask);
  const int64_t area = Area(width, height);
  if (p.holds(area) && m.holds(area) && GetInts(env, point, kPointFields, xy)) {
    qm_modify_pickora(Ints(p), Bytes(m), width, height, xy[0], xy[1], mode, &changed, cleanup);
  }
  // The arrays are still pinned here. That is allowed because Get<Type>ArrayElements, unlike the
  // critical variant, permits other JNI calls before the release.
  SetRect(env, rect, changed);
}

KQ_EXPORT void PICKORA(draw_1withmask)(JNIEnv* env, jclass, jintArray source, jintArray destination,
                                       jbyteArray mask, jint width, jobject rect) {
  qm_rect r{};
  // Bounds are inclusive, so left equal to right is one column; only a crossed rectangle is
  // refused.
  if (!GetRect(env, rect, &r) || r.left > r.right || r.top > r.bottom) return;
  // Bottom needs no test of its own, as the row count below covers it: width 100 and bottom 49
  // need 5000 elements in each array.
  if (width <= 0 || r.left < 0 || r.top < 0 || r.right >= width) return;
  // Every row up to bottom must lie in all three arrays.
  const int64_t need = (static_cast<int64_t>(r.bottom) + 1) * width;
  // Destructors run in reverse order of declaration, so s is released first and d last. If source
  // and destination are one Java array pinned as two copies, the copy-back of d then lands on top
  // and the drawn pixels survive.
  IntPin d(env, destination);
  BytePin m(env, mask);
  IntPin s(env, source);
  if (!s.holds(need) || !d.holds(need) || !m.holds(need)) return;
  qm_draw_withmask(Ints(s), Ints(d), Bytes(m), width, r.left, r.right, r.top, r.bottom);
}

KQ_EXPORT void PICKORA(draw_1reversemask)(JNIEnv* env, jclass, jintArray source,
                                          jintArray destination, jbyteArray mask, jint width,
                                          jint height) {
  const int64_t area = Area(width, height);
  IntPin d(env, destination);
  // The mask is an output too: the drawing inverts it, and the release copies the new values back
  // to Java.
  BytePin m(env, mask);
  IntPin s(env, source);
  if (!s.holds(area) || !d.holds(area) || !m.holds(area)) return;
  qm_draw_reverse_mask(Ints(s), Ints(d), Bytes(m), width, height);
}

KQ_EXPORT void PICKORA(argb2gray)(JNIEnv* env, jclass, jintArray source, jint width, jint height,
                                  jintArray destination) {
  const int64_t area = Area(width, height);
  // Declared ahead of the source so that it is released after it, as in draw_withmask; swapping
  // the two lines could lose the result of an in-place conversion.
  IntPin d(env, destination);
  IntPin s(env, source);
  if (!s.holds(area) || !d.holds(area)) return;
  qm_argb2gray(Ints(s), width, height, Ints(d));
}

}  // extern "C"
