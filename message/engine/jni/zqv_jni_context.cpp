// Natives that open and close a message context and read its state, the library start and
// the platform constants.
#include "kq/export.h"
#include "qor_pf.h"
#include "zqv_errors.h"
#include "zqv_jni.h"
#include "zqv_message.h"

namespace {

// Both size natives return this one value, so the drawing region reported to Java is square and
// cannot be changed in one direction alone.
constexpr jint kDrawingSize = 480;
constexpr jint kUserImageSizeForSaving = 120;

// jboolean is 8 bits wide, so just the low byte of an engine result survives: 1 gives 1 and 0
// gives 0, but 256 would also give 0. Results that carry more than a yes or no go back as jint
// instead.
jboolean Bool(int result) { return static_cast<jboolean>(result & 0xFF); }

// A path given as chars and a length, each char narrowed to its low 8 bits.
jboolean SetPath(JNIEnv* env, jcharArray path, jint length, int (*set)(const char*, int)) {
  // JNI does not accept a null array in GetArrayLength, so the null test has to come first. The
  // length may be shorter than the array, and a length of 0 passes and reaches the setter as an
  // empty path.
  if (path == nullptr || length < 0 || length > env->GetArrayLength(path)) return JNI_FALSE;
  jchar* chars = env->GetCharArrayElements(path, nullptr);
  if (chars == nullptr) return JNI_FALSE;
  // The extra byte keeps the request above zero for an empty path.
  auto* bytes = static_cast<char*>(QorPF_MemAllocRelease(static_cast<size_t>(length) + 1));
  jboolean ok = JNI_FALSE;
  if (bytes != nullptr) {
    // Chars up to 0xFF pass unchanged, while 0x0141 arrives as 0x41, the same byte as 'A'. A
    // caller has to keep the path within that range for it to name the intended file.
    for (jint i = 0; i < length; ++i) bytes[i] = static_cast<char>(chars[i] & 0xFF);
    // The setter gets a buffer that is freed right after the call, so it has to be done with the
    // bytes when it returns. Without a buffer it is not called and the result stays false.
    ok = Bool(set(bytes, length));
  }
  QorPF_MemFreeRelease(bytes);
  // Balances GetCharArrayElements on the path where the buffer could not be had as well. Mode 0
  // copies back and releases, and since the chars were just read, the Java array keeps its
  // contents.
  env->ReleaseCharArrayElements(path, chars, 0);
  return ok;
}

// An empty object record with the drawing attributes of the Java object-data object.
bool Template(JNIEnv* env, jobject data, ZQV_OBJECT* tmpl) {
  // Callers declare the object without an initialiser, so it is zeroed before the engine's own
  // initialisation. The Java attributes are laid over that last; in the other order the
  // initialisation could wipe them. On false the object may be half filled and must not be used.
  QorPF_MemSet(tmpl, 0, sizeof(*tmpl));
  return QorZQV_ObjectData_Init(tmpl, nullptr) && GetObjectDataPart(env, data, tmpl);
}

// Reads the file information (and the rectangle, when given), calls the engine, frees the
// record. A record or rectangle that cannot be read gives `failed` without calling the engine.
template <typename Call>
int WithInfo(JNIEnv* env, jobject thiz, jobjectArray infos, jobject rect, int failed, Call call) {
  // Zeroed because the free below also runs when the reading stopped halfway or, after a bad
  // rectangle, did not start at all.
  CodingFileInfo info{};
  ZQV_RECT r{};
  // A null rectangle is legal and skips its reading. A rectangle that is given but unreadable ends
  // the condition at once, before the file information is touched.
  if ((rect != nullptr && !GetRect(env, rect, &r)) || !GetCodingFileInfo(env, infos, &info)) {
    FreeCodingFileInfo(env, infos, &info);
    return failed;
  }
  // The record lives on this stack frame, and the environment and object in it are valid just for
  // this native call, so the engine must not keep its address after returning.
  AppRecord app{env, thiz};
  // The engine reads the file information during the call, so the result is taken as a plain int
  // before the record is freed. A missing rectangle is handed on as null rather than as an
  // all-zero rectangle.
  const int result = call(&app, &info, rect != nullptr ? &r : nullptr);
  FreeCodingFileInfo(env, infos, &info);
  return result;
}

// Reads the record, runs the test on it and returns the engine's code, where 0 means accepted. A
// record that cannot be read gives kErrorNoFileInfo without the test being run, so Java can tell
// it from an accepted file.
jint FileTest(JNIEnv* env, jobject thiz, jobjectArray infos,
              int (*test)(void*, const CodingFileInfo*)) {
  CodingFileInfo info{};
  if (!GetCodingFileInfo(env, infos, &info)) {
    FreeCodingFileInfo(env, infos, &info);
    return static_cast<jint>(zqv_error::kErrorNoFileInfo);
  }
  AppRecord app{env, thiz};
  const int result = test(&app, &info);
  // The write-back reads the record, so it has to stand before the free. For a refused file the
  // Java array is left as the caller filled it.
  if (result == 0) SetjobjectArrayInfo(env, &info, infos);
  FreeCodingFileInfo(env, infos, &info);
  return result;
}

}  // namespace

extern "C" {

// Neither the environment nor the object is passed on, so nothing from this call is held by the
// callbacks.
KQ_EXPORT void Java_com_qzo_dervik_ZQVLibs_QorZQV_1Init(JNIEnv*, jobject) { SetCallback(); }

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetDrawingWidthForPlatform(JNIEnv*, jobject) {
  return kDrawingSize;
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetDrawingHeightForPlatform(JNIEnv*, jobject) {
  return kDrawingSize;
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetUserImageSizeForSaving(JNIEnv*, jobject) {
  return kUserImageSizeForSaving;
}

// Returns the handle under which the other natives find the new context, or 0 when the options
// cannot be read or no handle was given out.
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1Open(JNIEnv* env, jobject, jobject option) {
  ZQV_OPTION options{};
  if (!GetOption(env, option, &options)) return 0;
  ZQV_CONTEXT* ctx = QorZQV_Open(&options);
  const jint handle = qorZQVJni_AddContext(ctx);
  // Without a handle Java could not reach the context again, not even to close it, so it is closed
  // here. There is no application record at this point, hence the null.
  if (handle == 0) QorZQV_Close(ctx, nullptr);
  return handle;
}

KQ_EXPORT void Java_com_qzo_dervik_ZQVLibs_QorZQV_1Close(JNIEnv* env, jobject thiz, jint handle) {
  AppRecord app{env, thiz};
  // Taking the context, rather than getting it, retires the handle: a later call with the same
  // number resolves to null and cannot reach the closed context.
  QorZQV_Close(qorZQVJni_TakeContext(handle), &app);
}

// The boolean natives say just that a call failed; this one gives the reason. It has to be asked
// on the same handle, since the code is kept with the context.
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetErrorCode(JNIEnv*, jobject, jint handle) {
  return static_cast<jint>(QorZQV_GetErrorCode(qorZQVJni_GetContext(handle)));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsMsgModified(JNIEnv*, jobject,
                                                                     jint handle) {
  return static_cast<jboolean>(QorZQV_IsMsgModified(qorZQVJni_GetContext(handle)) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetMsgModified(JNIEnv*, jobject, jint handle,
                                                                      jint flag) {
  return static_cast<jboolean>(QorZQV_SetMsgModified(qorZQVJni_GetContext(handle), flag) & 0xFF);
}

// Selection references are not dropped here, unlike in the natives that replace the message. A
// reference is checked against the object list when it is used, so one whose object left the list
// stops resolving by itself.
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1Undo(JNIEnv* env, jobject thiz,
                                                            jint handle) {
  AppRecord app{env, thiz};
  return static_cast<jboolean>(QorZQV_Undo(qorZQVJni_GetContext(handle), &app) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1Redo(JNIEnv* env, jobject thiz,
                                                            jint handle) {
  AppRecord app{env, thiz};
  return static_cast<jboolean>(QorZQV_Redo(qorZQVJni_GetContext(handle), &app) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsEnableUndo(JNIEnv*, jobject, jint handle) {
  return static_cast<jboolean>(QorZQV_IsEnableUndo(qorZQVJni_GetContext(handle)) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsEnableRedo(JNIEnv*, jobject, jint handle) {
  return static_cast<jboolean>(QorZQV_IsEnableRedo(qorZQVJni_GetContext(handle)) & 0xFF);
}

// No context handle is taken and the setter gets none, so the path is not tied to one open
// message.
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetTempFilePath(JNIEnv* env, jobject,
                                                                       jcharArray path,
                                                                       jint length) {
  return SetPath(env, path, length, QorZQV_SetTempFilePath);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetStampTemplatePath(JNIEnv* env, jobject,
                                                                            jcharArray path,
                                                                            jint length) {
  return SetPath(env, path, length, QorZQV_SetStampTemplatePath);
}

// An amount, so the whole int goes back instead of its low byte.
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetFreeSpace(JNIEnv*, jobject, jint handle) {
  return QorZQV_GetFreeSpace(qorZQVJni_GetContext(handle));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsEnableSave(JNIEnv*, jobject, jint handle) {
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  // Both answers must be exactly 1; another non-zero value counts as no. The animation state is
  // not asked for an unmodified message, so saving is offered just when there is something to
  // save.
  return QorZQV_IsMsgModified(ctx) == 1 && QorZQV_IsAnimationEnable(ctx) == 1 ? JNI_TRUE
                                                                              : JNI_FALSE;
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetFileNameKey(JNIEnv*, jobject, jint handle) {
  return QorZQV_GetTempFileNameKey(qorZQVJni_GetContext(handle));
}

// Starting a message: the template object gets only its drawing attributes from Java.

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1StartEncoding(JNIEnv* env, jobject,
                                                                     jint handle, jobject rect,
                                                                     jobject data) {
  ZQV_RECT r{};
  ZQV_OBJECT tmpl;
  // Both arguments are read before the context is looked up, so a bad rectangle or template
  // returns false with the current message and its references untouched.
  if (!GetRect(env, rect, &r) || !Template(env, data, &tmpl)) return JNI_FALSE;
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  // Starting over frees the objects of the old message, and the engine may get the same addresses
  // back for new ones. References kept past this point could then name a wrong object, so they go
  // before the engine call.
  qorZQVJni_ForgetRefs(ctx);
  return Bool(QorZQV_StartEncoding(ctx, &r, &tmpl));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1TotalNewEncoding(JNIEnv* env, jobject thiz,
                                                                        jint handle, jint,
                                                                        jobject rect,
                                                                        jobject data) {
  ZQV_RECT r{};
  ZQV_OBJECT tmpl;
  // As in StartEncoding, unreadable arguments end the call before a reference is dropped. The
  // unnamed int from Java is not used.
  if (!GetRect(env, rect, &r) || !Template(env, data, &tmpl)) return JNI_FALSE;
  AppRecord app{env, thiz};
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  qorZQVJni_ForgetRefs(ctx);
  return Bool(QorZQV_TotalNewEncoding(ctx, &app, &r, &tmpl));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1ClearEncoding(JNIEnv* env, jobject thiz,
                                                                     jint handle) {
  AppRecord app{env, thiz};
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  // Clearing takes no template, but it removes the objects that Java may still hold references to,
  // so those are dropped first here too.
  qorZQVJni_ForgetRefs(ctx);
  return Bool(QorZQV_ClearEncoding(ctx, &app));
}

// Natives with a file-information array.

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SaveEncoding(JNIEnv* env, jobject thiz,
                                                                    jint handle, jint,
                                                                    jobjectArray infos) {
  // The null rectangle makes the helper skip that reading, and the callback leaves its rectangle
  // parameter unnamed. The handle is resolved inside the callback, so an unreadable record gives
  // false before the context is looked up.
  return Bool(WithInfo(env, thiz, infos, nullptr, 0,
                       [&](AppRecord* app, const CodingFileInfo* info, const ZQV_RECT*) {
                         return QorZQV_SaveEncoding(qorZQVJni_GetContext(handle), app, info);
                       }));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1EndEncoding(JNIEnv* env, jobject thiz,
                                                                   jint handle, jint,
                                                                   jobjectArray infos,
                                                                   jboolean save) {
  // The Java flag reaches the engine as exactly 0 or 1. The references are not dropped by this
  // native.
  return Bool(WithInfo(env, thiz, infos, nullptr, 0,
                       [&](AppRecord* app, const CodingFileInfo* info, const ZQV_RECT*) {
                         return QorZQV_EndEncoding(qorZQVJni_GetContext(handle), app, info,
                                                   save ? 1 : 0);
                       }));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1LoadEncoding(JNIEnv* env, jobject thiz,
                                                                    jint handle, jint,
                                                                    jobjectArray infos,
                                                                    jobject rect) {
  // The rectangle is optional: null from Java is passed on as null.
  return Bool(WithInfo(env, thiz, infos, rect, 0,
                       [&](AppRecord* app, const CodingFileInfo* info, const ZQV_RECT* r) {
                         ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
                         // Runs after the file information was read but before the outcome of the
                         // load is known. When the engine then refuses the file, the old
                         // references are gone all the same and Java has to select again.
                         qorZQVJni_ForgetRefs(ctx);
                         return QorZQV_LoadEncoding(ctx, app, info, r);
                       }));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1DecodingJPEGFile(JNIEnv* env, jobject thiz,
                                                                        jint handle, jint,
                                                                        jobjectArray infos,
                                                                        jobject rect) {
  // Follows the same path as LoadEncoding, with the references dropped before the engine puts the
  // decoded message in place of the current one.
  return Bool(WithInfo(env, thiz, infos, rect, 0,
                       [&](AppRecord* app, const CodingFileInfo* info, const ZQV_RECT* r) {
                         ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
                         qorZQVJni_ForgetRefs(ctx);
                         return QorZQV_DecodingJPEGFile(ctx, app, info, r);
                       }));
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1TotalLoadEncodingFile(JNIEnv* env, jobject thiz,
                                                                         jint handle, jint,
                                                                         jobjectArray infos,
                                                                         jobject rect) {
  // The engine's int goes back whole, not cut to a boolean. An unreadable record or rectangle
  // gives 0, which is the opposite of the file tests below, where 0 means accepted.
  return WithInfo(env, thiz, infos, rect, 0,
                  [&](AppRecord* app, const CodingFileInfo* info, const ZQV_RECT* r) {
                    ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
                    qorZQVJni_ForgetRefs(ctx);
                    return QorZQV_TotalLoadEncodingFile(ctx, app, info, r);
                  });
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1TotalDecodingJPEGFile(JNIEnv* env, jobject thiz,
                                                                         jint handle, jint,
                                                                         jobjectArray infos,
                                                                         jobject rect) {
  return WithInfo(env, thiz, infos, rect, 0,
                  [&](AppRecord* app, const CodingFileInfo* info, const ZQV_RECT* r) {
                    ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
                    // The decoded message replaces the objects of this context, so the references
                    // into them must be gone before the engine frees them.
                    qorZQVJni_ForgetRefs(ctx);
                    return QorZQV_TotalDecodingJPEGFile(ctx, app, info, r);
                  });
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1TotalSaveEncoding(JNIEnv* env, jobject thiz,
                                                                     jint handle, jint,
                                                                     jobjectArray infos) {
  // Differs from SaveEncoding in that the engine's int is returned unmasked, so a result such as
  // 256 does not turn into 0.
  return WithInfo(env, thiz, infos, nullptr, 0,
                  [&](AppRecord* app, const CodingFileInfo* info, const ZQV_RECT*) {
                    return QorZQV_TotalSaveEncoding(qorZQVJni_GetContext(handle), app, info);
                  });
}

// Takes no save flag, unlike EndEncoding; 0 again stands for file information that could not be
// read.
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1TotalEndEncoding(JNIEnv* env, jobject thiz,
                                                                    jint handle, jint,
                                                                    jobjectArray infos) {
  return WithInfo(env, thiz, infos, nullptr, 0,
                  [&](AppRecord* app, const CodingFileInfo* info, const ZQV_RECT*) {
                    return QorZQV_TotalEndEncoding(qorZQVJni_GetContext(handle), app, info);
                  });
}

// File tests: the record goes back into element 0 when the file is accepted.

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsZQVJPEGFile(JNIEnv* env, jobject thiz, jint,
                                                                 jobjectArray infos) {
  // Needs no context handle, because the test works on the file information alone and leaves open
  // messages as they are.
  return FileTest(env, thiz, infos, QorZQV_IsZQVJPEGFile);
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsZQVClipFile(JNIEnv* env, jobject thiz, jint,
                                                                 jobjectArray infos) {
  return FileTest(env, thiz, infos, QorZQV_IsZQVClipFile);
}

}  // extern "C"
