// Java binding frame: option, rectangle and coding-file records, context handles, pixels.
#include <cstring>
#include <map>

#include "qor_pf.h"
#include "zqv_jni.h"

namespace {

// Live contexts by handle. Handles are never reused, so a closed handle stays unknown.
std::map<jint, ZQV_CONTEXT*>& Contexts() {
  // Built on the first call, so the table is ready whenever it is first used, whatever the order
  // in which globals are initialised.
  static std::map<jint, ZQV_CONTEXT*> table;
  return table;
}
// Starts at 1 because qorZQVJni_AddContext returns 0 for a refusal, so 0 is never a live handle.
jint g_nNextHandle = 1;

// Clears a pending exception; true when there was one.
bool Threw(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// Looks the field up by name and signature and hands its id to the callback, which may read or
// write it. A missing field or a failed access returns false with the exception already cleared,
// so the caller can go on making JNI calls.
template <typename Read>
bool Field(JNIEnv* env, jclass cls, const char* name, const char* sig, Read read) {
  jfieldID id = env->GetFieldID(cls, name, sig);
  if (Threw(env) || id == nullptr) return false;
  read(id);
  return !Threw(env);
}

}  // namespace

// Returns 1 only when all ten fields were read. Each step runs only while ok still holds, so the
// first field that is missing or has another type stops the rest, and out keeps the values stored
// before it.
int GetOption(JNIEnv* env, jobject option, ZQV_OPTION* out) {
  if (env == nullptr || option == nullptr || out == nullptr) return 0;
  jclass cls = env->GetObjectClass(option);
  bool ok = cls != nullptr;
  auto i = [&](const char* name, int32_t* dst) {
    ok =
        ok && Field(env, cls, name, "I", [&](jfieldID id) { *dst = env->GetIntField(option, id); });
  };
  auto f = [&](const char* name, float* dst) {
    ok = ok &&
         Field(env, cls, name, "F", [&](jfieldID id) { *dst = env->GetFloatField(option, id); });
  };
  i("m_nImageBPP", &out->m_nImageBPP);
  ok = ok && Field(env, cls, "m_bBGROrder", "Z", [&](jfieldID id) {
         out->m_bBGROrder = env->GetBooleanField(option, id) ? 1 : 0;
       });
  ok = ok && Field(env, cls, "m_cSimplificationBufSize", "B", [&](jfieldID id) {
         // Java bytes are signed: a size of 200 arrives as -56, and the cast turns it back into
         // 200.
         out->m_cSimplificationBufSize = static_cast<uint8_t>(env->GetByteField(option, id));
       });
  f("m_fSimplificationTolerance", &out->m_fSimplificationTolerance);
  i("m_eSmoothingOption", &out->m_eSmoothingOption);
  i("m_eSamplingOption", &out->m_eSamplingOption);
  i("m_nGenerationExceptMinLength", &out->m_nGenerationExceptMinLength);
  i("m_nGenerationExceptMaxLength", &out->m_nGenerationExceptMaxLength);
  i("m_nGenerationAddPointGap", &out->m_nGenerationAddPointGap);
  f("m_fGenerationCurvature", &out->m_fGenerationCurvature);
  // Reached on failure too, so the class reference is dropped whichever field stopped the reading.
  if (cls != nullptr) env->DeleteLocalRef(cls);
  return ok;
}

// The four fields must be Java shorts, as the signature "S" is part of the lookup; an int field of
// the same name is not found and gives 0. On failure out may be partly filled.
int GetRect(JNIEnv* env, jobject rect, ZQV_RECT* out) {
  if (env == nullptr || rect == nullptr || out == nullptr) return 0;
  jclass cls = env->GetObjectClass(rect);
  bool ok = cls != nullptr;
  auto s = [&](const char* name, int16_t* dst) {
    ok =
        ok && Field(env, cls, name, "S", [&](jfieldID id) { *dst = env->GetShortField(rect, id); });
  };
  s("nLeft", &out->nLeft);
  s("nTop", &out->nTop);
  s("nRight", &out->nRight);
  s("nBottom", &out->nBottom);
  if (cls != nullptr) env->DeleteLocalRef(cls);
  return ok;
}

// The reverse of GetRect, under the same rule: a field that cannot be set stops the rest, and
// those already set in the Java object stay changed.
int SetRect(JNIEnv* env, const ZQV_RECT* rect, jobject out) {
  if (env == nullptr || rect == nullptr || out == nullptr) return 0;
  jclass cls = env->GetObjectClass(out);
  bool ok = cls != nullptr;
  auto s = [&](const char* name, int16_t v) {
    ok = ok && Field(env, cls, name, "S", [&](jfieldID id) { env->SetShortField(out, id, v); });
  };
  s("nLeft", rect->nLeft);
  s("nTop", rect->nTop);
  s("nRight", rect->nRight);
  s("nBottom", rect->nBottom);
  if (cls != nullptr) env->DeleteLocalRef(cls);
  return ok;
}

// A null array, an empty one or a null element 0 counts as success and leaves the defaults of type
// 0 and no name; 0 is for failed calls. The name is a heap copy that the caller gives back through
// FreeCodingFileInfo.
int GetCodingFileInfo(JNIEnv* env, jobjectArray infos, CodingFileInfo* out) {
  if (env == nullptr || out == nullptr) return 0;
  out->m_eExportType = 0;
  out->m_strFileName = nullptr;
  if (infos == nullptr) return 1;
  // Room for one record: only element 0 is read.
  const jsize n = env->GetArrayLength(infos) > 0 ? 1 : 0;
  for (jsize i = 0; i < n; ++i) {
    jobject el = env->GetObjectArrayElement(infos, i);
    // A null element with no exception is just an empty slot, so it ends as success; with an
    // exception the read itself failed.
    if (el == nullptr) return Threw(env) ? 0 : 1;
    jclass cls = env->GetObjectClass(el);
    jmethodID getType = env->GetMethodID(cls, "getM_eExportType", "()I");
    // The second lookup waits for the first to succeed, because a failed GetMethodID leaves an
    // exception pending and further lookups are not allowed in that state.
    jmethodID getName = getType != nullptr
                            ? env->GetMethodID(cls, "getM_strFileName", "()Ljava/lang/String;")
                            : nullptr;
    // Threw stands first in the test so that a failed lookup's exception is cleared even though
    // getName is null as well.
    bool ok = !Threw(env) && getName != nullptr;
    if (ok) {
      out->m_eExportType = env->CallIntMethod(el, getType);
      ok = !Threw(env);
    }
    jstring name = nullptr;
    if (ok) {
      name = static_cast<jstring>(env->CallObjectMethod(el, getName));
      ok = !Threw(env);
    }
    if (ok && name != nullptr) {
      // The length is in modified UTF-8 bytes, not characters: a name of one "é" gives 2, so 3
      // bytes are allocated with the terminator.
      const jsize len = env->GetStringUTFLength(name);
      const char* chars = env->GetStringUTFChars(name, nullptr);
      char* copy = static_cast<char*>(QorPF_MemAllocRelease(static_cast<size_t>(len) + 1));
      if (chars != nullptr && copy != nullptr) {
        QorPF_MemCopy(copy, chars, static_cast<size_t>(len));
        copy[len] = 0;
        out->m_strFileName = copy;
      } else {
        // Either the characters or the copy could not be had; m_strFileName stays null, so the
        // caller has nothing to free.
        QorPF_MemFreeRelease(copy);
        ok = false;
      }
      if (chars != nullptr) env->ReleaseStringUTFChars(name, chars);
    }
    // Clears what the string calls may have left, such as the error raised when GetStringUTFChars
    // returns null; Java then sees the result 0, not an exception.
    Threw(env);
    if (name != nullptr) env->DeleteLocalRef(name);
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(el);
    if (!ok) return 0;
  }
  return 1;
}

// Frees only the name, not the record itself. Setting the pointer to null keeps a second call from
// freeing the same block again.
void FreeCodingFileInfo(JNIEnv*, jobjectArray, CodingFileInfo* records) {
  if (records == nullptr) return;
  QorPF_MemFreeRelease(records->m_strFileName);
  records->m_strFileName = nullptr;
}

// Fills an object that Java has already put in element 0; none is created here, so an empty array
// or a null element gives 0. The type is written straight to its field, while the name goes
// through the setter.
int SetjobjectArrayInfo(JNIEnv* env, const CodingFileInfo* record, jobjectArray infos) {
  if (env == nullptr || record == nullptr || infos == nullptr || env->GetArrayLength(infos) < 1)
    return 0;
  jobject el = env->GetObjectArrayElement(infos, 0);
  if (el == nullptr) return 0;
  jclass cls = env->GetObjectClass(el);
  bool ok = Field(env, cls, "m_eExportType", "I",
                  [&](jfieldID id) { env->SetIntField(el, id, record->m_eExportType); });
  jmethodID setName =
      ok ? env->GetMethodID(cls, "setM_strFileName", "(Ljava/lang/String;)V") : nullptr;
  ok = !Threw(env) && setName != nullptr;
  if (ok) {
    // A record without a name passes null to the setter, which is still called, so Java hears of
    // the missing name.
    jstring name =
        record->m_strFileName != nullptr ? env->NewStringUTF(record->m_strFileName) : nullptr;
    env->CallVoidMethod(el, setName, name);
    ok = !Threw(env);
    if (name != nullptr) env->DeleteLocalRef(name);
  }
  env->DeleteLocalRef(cls);
  env->DeleteLocalRef(el);
  return ok;
}

// Returns the new handle, or 0 for a null context, which is never entered in the table. The table
// stores only the pointer.
jint qorZQVJni_AddContext(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr || g_nNextHandle <= 0) return 0;
  const jint handle = g_nNextHandle++;
  // Handles are fresh, so emplace adds; operator[] would export std::piecewise_construct.
  Contexts().emplace(handle, ctx);
  return handle;
}

// Prunes references before the lookup, so every native that resolves a handle also triggers that
// pass. An unknown or closed handle, 0 included, gives null.
ZQV_CONTEXT* qorZQVJni_GetContext(jint handle) {
  qorZQVJni_PruneRefs();
  auto it = Contexts().find(handle);
  return it != Contexts().end() ? it->second : nullptr;
}

// A copy in ascending handle order, so the caller can add or take contexts while walking it
// without upsetting the iteration. The pointers are the same ones the table holds.
std::vector<ZQV_CONTEXT*> qorZQVJni_LiveContexts() {
  std::vector<ZQV_CONTEXT*> out;
  out.reserve(Contexts().size());
  for (const auto& [handle, ctx] : Contexts()) out.push_back(ctx);
  return out;
}

bool qorZQVJni_Threw(JNIEnv* env) { return Threw(env); }

// Removes the context from the table without freeing it and hands the pointer to the caller. A
// second call with the same handle finds nothing and returns null. Its references are forgotten
// while the entry is still in the table.
ZQV_CONTEXT* qorZQVJni_TakeContext(jint handle) {
  auto it = Contexts().find(handle);
  if (it == Contexts().end()) return nullptr;
  ZQV_CONTEXT* ctx = it->second;
  qorZQVJni_ForgetRefs(ctx);
  Contexts().erase(it);
  return ctx;
}

// Drops the top byte of each word and writes the rest high to low: 0xFF102030 becomes 0x10, 0x20,
// 0x30. The count is in pixels, so bytes needs room for three times as many.
void qorZQVJni_Unpack(const jint* words, uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto w = static_cast<uint32_t>(words[i]);
    bytes[3 * i] = static_cast<uint8_t>(w >> 16);
    bytes[3 * i + 1] = static_cast<uint8_t>(w >> 8);
    bytes[3 * i + 2] = static_cast<uint8_t>(w);
  }
}

// Undoes qorZQVJni_Unpack except for the top byte, which is set to 0xFF: bytes 0x10, 0x20, 0x30
// give 0xFF102030, opaque in Android's colour format.
void qorZQVJni_PackByte0High(const uint8_t* bytes, jint* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t w = 0xFF000000u | static_cast<uint32_t>(bytes[3 * i]) << 16 |
                       static_cast<uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    words[i] = static_cast<jint>(w);
  }
}

// Same layout with the outer bytes exchanged: 0x10, 0x20, 0x30 give 0xFF302010.
void qorZQVJni_PackByte0Low(const uint8_t* bytes, jint* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t w = 0xFF000000u | static_cast<uint32_t>(bytes[3 * i + 2]) << 16 |
                       static_cast<uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i];
    words[i] = static_cast<jint>(w);
  }
}
