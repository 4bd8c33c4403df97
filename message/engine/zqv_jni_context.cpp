// Natives that open and close a message context and read its state, the library start and
// the platform constants.
#include "kq/export.h"
#include "message/qor_pf.h"
#include "message/zqv_jni.h"
#include "message/zqv_message.h"

namespace {

// One value serves as both width and height, so the drawing area reported to Java is square.
constexpr jint kDrawingSize = 480;
constexpr jint kUserImageSizeForSaving = 120;

}  // namespace

extern "C" {

// The _1 in these names is JNI's escape for an underscore: Java declares this one as QorZQV_Init,
// and lookup by name depends on the exact spelling.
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

// Returns a handle for the later calls, or 0 when the options cannot be read or the context gets
// no handle.
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1Open(JNIEnv* env, jobject, jobject option) {
    ZQV_OPTION options{};
    if (!GetOption(env, option, &options)) return 0;
    ZQV_CONTEXT* ctx = QorZQV_Open(&options);
    const jint handle = qorZQVJni_AddContext(ctx);
    // Without a handle Java could never name this context again, so it is closed here.
    if (handle == 0) QorZQV_Close(ctx, nullptr);
    return handle;
}

KQ_EXPORT void Java_com_qzo_dervik_ZQVLibs_QorZQV_1Close(JNIEnv* env, jobject thiz, jint handle) {
    // The record lives on the stack and holds this call's env and object reference, which JNI
    // guarantees only until the native returns; it must not be kept beyond the call.
    AppRecord app{env, thiz};
    QorZQV_Close(qorZQVJni_TakeContext(handle), &app);
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetErrorCode(JNIEnv*, jobject, jint handle) {
    return static_cast<jint>(QorZQV_GetErrorCode(qorZQVJni_GetContext(handle)));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsMsgModified(JNIEnv*, jobject, jint handle) {
    // Only the low byte of the engine's int reaches Java, here and in the natives below: 1 stays
    // 1, while 0x100 would become 0.
    return static_cast<jboolean>(QorZQV_IsMsgModified(qorZQVJni_GetContext(handle)) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetMsgModified(JNIEnv*, jobject, jint handle, jint flag) {
    return static_cast<jboolean>(QorZQV_SetMsgModified(qorZQVJni_GetContext(handle), flag) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1Undo(JNIEnv* env, jobject thiz, jint handle) {
    AppRecord app{env, thiz};
    return static_cast<jboolean>(QorZQV_Undo(qorZQVJni_GetContext(handle), &app) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1Redo(JNIEnv* env, jobject thiz, jint handle) {
    AppRecord app{env, thiz};
    return static_cast<jboolean>(QorZQV_Redo(qorZQVJni_GetContext(handle), &app) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsEnableUndo(JNIEnv*, jobject, jint handle) {
    return static_cast<jboolean>(QorZQV_IsEnableUndo(qorZQVJni_GetContext(handle)) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1IsEnableRedo(JNIEnv*, jobject, jint handle) {
    return static_cast<jboolean>(QorZQV_IsEnableRedo(qorZQVJni_GetContext(handle)) & 0xFF);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetTempFilePath(JNIEnv* env, jobject, jcharArray path,
                                                                        jint length) {
    // The null test must come before GetArrayLength, and the length test keeps the copy loop
    // inside the Java array. A length of 0 is accepted.
    if (path == nullptr || length < 0 || length > env->GetArrayLength(path)) return JNI_FALSE;
    jchar* chars = env->GetCharArrayElements(path, nullptr);
    if (chars == nullptr) return JNI_FALSE;
    // Each char narrowed to its low 8 bits.
    auto* bytes = static_cast<char*>(QorPF_MemAllocRelease(static_cast<size_t>(length) + 1));
    // Stays false when the buffer cannot be allocated, so both releases below still run on that
    // path.
    jboolean ok = JNI_FALSE;
    if (bytes != nullptr) {
        // U+0041 becomes 0x41, but U+4E2D becomes 0x2D, so only characters up to U+00FF keep their
        // value.
        for (jint i = 0; i < length; ++i) bytes[i] = static_cast<char>(chars[i] & 0xFF);
        ok = static_cast<jboolean>(QorZQV_SetTempFilePath(bytes, length) & 0xFF);
    }
    QorPF_MemFreeRelease(bytes);
    // Mode 0 copies the elements back if they were a copy and frees them; they were only read, so
    // the Java array keeps its contents.
    env->ReleaseCharArrayElements(path, chars, 0);
    return ok;
}

}  // extern "C"
