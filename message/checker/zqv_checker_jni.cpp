// libZqvOmaMmsChecker: tells message files from other JPEG files for the MMS application with
// the container's prefix test; the engine itself is not linked or loaded.
#include <jni.h>

#include "kq/export.h"
#include "qor_pf.h"
#include "zqv_container.h"

namespace {

// Reads element 0 of a Java array into a CodingFileInfo, runs the prefix test on it and, on result
// 0, writes the record back into the same element. Threw clears a pending Java exception and tells
// whether there was one, so lookups can go on and failures reach Java as return codes, not
// exceptions. The file name is a native copy that the exported function frees on both of its ways
// out.
bool Threw(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// Element 0 of the array: the export type from its int field, the name from its getter.
// 1 when a record was read (the name may be missing), 0 for an empty array or a failure.
int GetCodingFileInfo(JNIEnv* env, jobjectArray infos, CodingFileInfo* out) {
  out->m_eExportType = 0;
  out->m_strFileName = nullptr;
  if (infos == nullptr || env->GetArrayLength(infos) < 1) return 0;
  jobject el = env->GetObjectArrayElement(infos, 0);
  if (el == nullptr) {
    Threw(env);
    return 0;
  }
  jclass cls = env->GetObjectClass(el);
  jfieldID type = env->GetFieldID(cls, "m_eExportType", "I");
  // The method is looked up only if the field was found, because a failed GetFieldID leaves an
  // exception pending; the Threw near the end clears it.
  jmethodID getName =
      type != nullptr ? env->GetMethodID(cls, "getM_strFileName", "()Ljava/lang/String;") : nullptr;
  bool ok = getName != nullptr && !Threw(env);
  if (ok) out->m_eExportType = env->GetIntField(el, type);
  jstring name = ok ? static_cast<jstring>(env->CallObjectMethod(el, getName)) : nullptr;
  ok = ok && !Threw(env);
  if (ok && name != nullptr) {
    const jsize len = env->GetStringUTFLength(name);
    const char* chars = env->GetStringUTFChars(name, nullptr);
    // The length counts bytes of modified UTF-8, not characters: "é.jpg" has 5 characters but 6
    // bytes, so 7 are allocated with the terminator.
    char* copy = static_cast<char*>(QorPF_MemAllocRelease(static_cast<size_t>(len) + 1));
    if (chars != nullptr && copy != nullptr) {
      QorPF_MemCopy(copy, chars, static_cast<size_t>(len));
      copy[len] = 0;
      // Ownership passes to the record here; the caller must free the name.
      out->m_strFileName = copy;
    } else {
      QorPF_MemFreeRelease(copy);
      ok = false;
    }
    if (chars != nullptr) env->ReleaseStringUTFChars(name, chars);
  }
  Threw(env);
  if (name != nullptr) env->DeleteLocalRef(name);
  env->DeleteLocalRef(cls);
  env->DeleteLocalRef(el);
  return ok ? 1 : 0;
}

void SetjobjectArrayInfo(JNIEnv* env, const CodingFileInfo* record, jobjectArray infos) {
  jobject el = env->GetObjectArrayElement(infos, 0);
  if (el == nullptr) {
    Threw(env);
    return;
  }
  jclass cls = env->GetObjectClass(el);
  jfieldID type = env->GetFieldID(cls, "m_eExportType", "I");
  if (type != nullptr) env->SetIntField(el, type, record->m_eExportType);
  // Threw runs first to clear a failed field lookup or write; after such a failure the name is not
  // set either.
  jmethodID setName =
      !Threw(env) ? env->GetMethodID(cls, "setM_strFileName", "(Ljava/lang/String;)V") : nullptr;
  if (setName != nullptr && !Threw(env)) {
    jstring name = env->NewStringUTF(record->m_strFileName);
    if (name != nullptr) {
      env->CallVoidMethod(el, setName, name);
      env->DeleteLocalRef(name);
    }
  }
  Threw(env);
  env->DeleteLocalRef(cls);
  env->DeleteLocalRef(el);
}

constexpr jint kErrorNoFileInfo = 26;

}  // namespace

extern "C" KQ_EXPORT jint Java_com_qzo_dervikmms_ZQVLibs_QorZQV_1IsZQVJPEGExifFile(
    JNIEnv* env, jobject, jint app, jobjectArray infos) {
  CodingFileInfo info{};
  if (!GetCodingFileInfo(env, infos, &info)) {
    QorPF_MemFreeRelease(info.m_strFileName);
    return kErrorNoFileInfo;
  }
  const int result =
      QorZQV_IsZQVJPEGExifFile(reinterpret_cast<void*>(static_cast<intptr_t>(app)), &info);
  // SetjobjectArrayInfo reads element 0 without testing the array, and relies on GetCodingFileInfo
  // having found it non-null and not empty.
  if (result == 0) SetjobjectArrayInfo(env, &info, infos);
  QorPF_MemFreeRelease(info.m_strFileName);
  return result;
}
