// Native of com.quillfen.jvq.Kartova that hands the user interface's settings file back to Java.
#include <jni.h>

#include "jni_util.h"
#include "kq/export.h"
#include "ui_config.h"

namespace {

// The signature of the "wrapper" field in UI_LoadKQConfig spells this class name out again; both
// have to change together.
constexpr const char* kByteBufferClass = "com/quillfen/jvq/wrapperByteBuffer";

// Element objects for the texts; null with an exception pending when the VM refuses.
jobjectArray UiTextsToJava(JNIEnv* env, const std::vector<std::optional<std::string>>& texts) {
  using kqnav::jni::Local;
  Local<jclass> cls(env, env->FindClass(kByteBufferClass));
  if (!cls) return nullptr;
  const jmethodID ctor = env->GetMethodID(cls.get(), "<init>", "()V");
  const jfieldID buf = kqnav::jni::Field(env, cls.get(), "buffer", "[B");
  if (ctor == nullptr || buf == nullptr) return nullptr;
  // Elements start as null, and a missing text leaves its slot that way. With texts "a", none, "b"
  // the result is object, null, object, so indexes stay aligned with the native list. An empty
  // text differs from a missing one: it gets an object with a zero-length buffer.
  jobjectArray arr = env->NewObjectArray(static_cast<jsize>(texts.size()), cls.get(), nullptr);
  if (arr == nullptr) return nullptr;
  for (size_t j = 0; j < texts.size(); ++j) {
    if (!texts[j]) continue;
    Local<jobject> obj(env, env->NewObject(cls.get(), ctor));
    Local<jbyteArray> bytes(env, env->NewByteArray(static_cast<jsize>(texts[j]->size())));
    if (!obj || !bytes) {
      // arr is a bare reference because it is returned on success, so this early exit has to
      // release it by hand.
      env->DeleteLocalRef(arr);
      return nullptr;
    }
    env->SetByteArrayRegion(bytes.get(), 0, static_cast<jsize>(texts[j]->size()),
                            reinterpret_cast<const jbyte*>(texts[j]->data()));
    env->SetObjectField(obj.get(), buf, bytes.get());
    env->SetObjectArrayElement(arr, static_cast<jsize>(j), obj.get());
  }
  return arr;
}

}  // namespace

extern "C" {

// The result tells only whether the settings were loaded: it stays 1 when a holder is null or a
// later copy into Java fails.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_UI_1LoadKQConfig(JNIEnv* env, jclass, jstring path,
                                                              jobject values, jobject texts) {
  if (path == nullptr) return 0;
  const char* p = env->GetStringUTFChars(path, nullptr);
  if (p == nullptr) return 0;
  kqnav::UiConfig cfg;
  const bool opened = kqnav::LoadUiConfig(p, &cfg);
  // Released before the result is tested, so both outcomes give the characters back.
  env->ReleaseStringUTFChars(path, p);
  if (!opened) return 0;
  using kqnav::jni::Local;
  if (values != nullptr) {
    Local<jintArray> ints(env, env->NewIntArray(static_cast<jsize>(cfg.values.size())));
    if (!ints) return 1;
    env->SetIntArrayRegion(ints.get(), 0, static_cast<jsize>(cfg.values.size()), cfg.values.data());
    if (!kqnav::jni::SetHolder(env, values, "buffer", "[I", ints.get())) return 1;
  }
  // If the configuration has no text list, the holder's field keeps its old value.
  if (cfg.texts && texts != nullptr) {
    Local<jobjectArray> arr(env, UiTextsToJava(env, *cfg.texts));
    if (arr)
      kqnav::jni::SetHolder(env, texts, "wrapper", "[Lcom/quillfen/jvq/wrapperByteBuffer;",
                            arr.get());
  }
  return 1;
}

}  // extern "C"
