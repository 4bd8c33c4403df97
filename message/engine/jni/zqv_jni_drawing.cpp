// Natives that edit a message: strokes, new objects, selection with its change and deletion,
// and the current object template.
#include <vector>

#include "kq/export.h"
#include "qor_pf.h"
#include "zqv_errors.h"
#include "zqv_jni.h"
#include "zqv_message.h"
#include "zqv_select.h"

namespace {

// Just the low byte fits a jboolean, so the engine results used here must carry their answer
// there: 1 stays true, 256 would read as false.
jboolean Flag(int result) { return static_cast<jboolean>(result & 0xFF); }

// Lengths above what the engine counts in 16 bits reach it as 0xFFFF, which it refuses.
int Length16(jint length) { return length > 0xFFFF ? 0xFFFF : length; }

// length chars of a Java char array, zero-terminated; false when the array cannot be pinned or
// the length does not fit it.
bool CopyChars(JNIEnv* env, jcharArray chars, jint length, std::vector<uint16_t>* out) {
  // Sized before the checks, so the vector holds at least one zero even for an empty or refused
  // text and its data pointer can be read. A length of 5 gives 6 entries, the last one staying 0
  // as terminator.
  out->assign(static_cast<size_t>(length > 0 ? length : 0) + 1, 0);
  // An empty text is accepted even with a null array, since nothing is copied; a negative length
  // is refused.
  if (length <= 0) return length == 0;
  if (chars == nullptr || length > env->GetArrayLength(chars)) return false;
  // The region call copies straight into the vector, so there is nothing to release afterwards.
  // The cast is possible because jchar is an unsigned 16-bit type as well.
  env->GetCharArrayRegion(chars, 0, length, reinterpret_cast<jchar*>(out->data()));
  // Clearing the exception matters as much as testing it: with one pending, most further JNI calls
  // are not allowed.
  return !qorZQVJni_Threw(env);
}

// The node and object references that a selection object holds.
struct JavaSelection {
  // 0 stands for no reference, so a selection that was not read resolves to no node and no object.
  jint node = 0;
  jint object = 0;
};

// Each lookup runs just when the one before it succeeded, because a failed GetFieldID leaves an
// exception pending and another lookup must not follow it. A non-null object field therefore
// proves that the class and the node field were found too.
bool ReadSelection(JNIEnv* env, jobject selection, JavaSelection* out) {
  if (selection == nullptr) return false;
  jclass cls = env->GetObjectClass(selection);
  jfieldID node = cls != nullptr ? env->GetFieldID(cls, "m_pSelectObjectNode", "I") : nullptr;
  jfieldID object = node != nullptr ? env->GetFieldID(cls, "m_pSelectObjectData", "I") : nullptr;
  bool ok = object != nullptr && !qorZQVJni_Threw(env);
  if (ok) {
    out->node = env->GetIntField(selection, node);
    out->object = env->GetIntField(selection, object);
  }
  // When a field is missing, the test above stops at the null and does not reach its exception
  // check, so the error is still pending and is cleared here.
  qorZQVJni_Threw(env);
  if (cls != nullptr) env->DeleteLocalRef(cls);
  return ok;
}

// Puts the node and object of the record back into the Java selection after a change, so that
// Java's next call names what the record holds now. When a field is missing, the Java object keeps
// its old values.
void WriteSelectionRefs(JNIEnv* env, const ZQV_SELECT_OBJECT& sel, jobject selection) {
  jclass cls = env->GetObjectClass(selection);
  jfieldID node = cls != nullptr ? env->GetFieldID(cls, "m_pSelectObjectNode", "I") : nullptr;
  jfieldID object = node != nullptr ? env->GetFieldID(cls, "m_pSelectObjectData", "I") : nullptr;
  if (object != nullptr && !qorZQVJni_Threw(env)) {
    // Java gets the opaque numbers, not the addresses, so a stale one can be recognised later
    // instead of being followed.
    env->SetIntField(selection, node, qorZQVJni_RefOf(sel.m_pSelectObjectNode));
    env->SetIntField(selection, object, qorZQVJni_RefOf(sel.m_pSelectObjectData));
  }
  qorZQVJni_Threw(env);
  if (cls != nullptr) env->DeleteLocalRef(cls);
}

// The selection record of a change or deletion: empty but for the node and object that the
// Java selection object names. A reference that names no live node of this message (stale,
// unknown, or of a deleted object) refuses the call with error 31.
bool SelectionRecord(JNIEnv* env, ZQV_CONTEXT* ctx, jobject selection, ZQV_SELECT_OBJECT* sel) {
  // Callers declare the record without an initialiser, so it is emptied before the first return.
  QorZQV_InitSelectObject(sel);
  // Without a context there is nowhere to store an error code, so the call just fails.
  if (ctx == nullptr) return false;
  JavaSelection refs;
  if (ReadSelection(env, selection, &refs)) {
    // Both references are looked up within this one message, so a selection made in another open
    // message gives null here.
    sel->m_pSelectObjectNode = qorZQVJni_NodeOf(ctx, refs.node);
    sel->m_pSelectObjectData = qorZQVJni_ObjectOf(ctx, refs.object);
  }
  // Node and object were resolved separately, so two live references need not make a valid pair.
  // The engine's own check comes last, when both pointers are known to be non-null.
  if (sel->m_pSelectObjectNode == nullptr || sel->m_pSelectObjectData == nullptr ||
      !qorZQV_IsValidSelectObject(ctx, sel)) {
    // The refused record is emptied again, so no pointer that was found is left in it. The forced
    // code is what GetErrorCode reports to Java afterwards.
    QorZQV_InitSelectObject(sel);
    qorZQV_ForceErrorCode(ctx, zqv_error::kErrorMissingObject);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

// Strokes and redrawing

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1EncodeStrokeStart(JNIEnv* env, jobject thiz,
                                                                         jint handle) {
  // The application record is built anew in each call because the environment belongs to the
  // calling thread and the object reference ends with the call. What has to last from one stroke
  // call to the next is kept in the context.
  AppRecord app{env, thiz};
  return Flag(QorZQV_EncodeStrokeStart(qorZQVJni_GetContext(handle), &app));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1EncodePointData(JNIEnv* env, jobject thiz,
                                                                       jint handle, jint, jshort x,
                                                                       jshort y) {
  AppRecord app{env, thiz};
  // The coordinates are handed over unmasked, so a point left of or above the origin keeps its
  // negative sign.
  return Flag(QorZQV_EncodePointData(qorZQVJni_GetContext(handle), &app, x, y));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1EncodeStrokeEnd(JNIEnv* env, jobject thiz,
                                                                       jint handle) {
  AppRecord app{env, thiz};
  return Flag(QorZQV_EncodeStrokeEnd(qorZQVJni_GetContext(handle), &app));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1CloseStrokeEnd(JNIEnv* env, jobject thiz,
                                                                      jint handle) {
  AppRecord app{env, thiz};
  return Flag(QorZQV_CloseStrokeEnd(qorZQVJni_GetContext(handle), &app));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1DrawLastStrokePoint(JNIEnv* env,
                                                                           jobject thiz,
                                                                           jint handle) {
  AppRecord app{env, thiz};
  return Flag(QorZQV_DrawLastStrokePoint(qorZQVJni_GetContext(handle), &app));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1DrawLastObjectOnScreen(JNIEnv* env,
                                                                              jobject thiz,
                                                                              jint handle) {
  AppRecord app{env, thiz};
  return Flag(QorZQV_DrawLastObjectOnScreen(qorZQVJni_GetContext(handle), &app));
}

// The refresh flag becomes exactly 0 or 1, whatever non-zero byte Java sends.
KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1Redrawing(JNIEnv* env, jobject thiz,
                                                                 jint handle, jint,
                                                                 jboolean refresh) {
  AppRecord app{env, thiz};
  return Flag(QorZQV_Redrawing(qorZQVJni_GetContext(handle), &app, refresh ? 1 : 0));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1UpdateDrawing(JNIEnv* env, jobject thiz,
                                                                     jint handle, jint,
                                                                     jobject rect) {
  ZQV_RECT r{};
  // An unreadable rectangle returns false before the engine is called, so the context's error code
  // then tells nothing about this failure.
  if (!GetRect(env, rect, &r)) return JNI_FALSE;
  AppRecord app{env, thiz};
  return Flag(QorZQV_UpdateDrawing(qorZQVJni_GetContext(handle), &app, &r));
}

// New objects

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1EncodeNewDiagram(JNIEnv* env, jobject thiz,
                                                                        jint handle, jint,
                                                                        jobject rect, jbyte kind,
                                                                        jint effect,
                                                                        jboolean refresh) {
  ZQV_RECT r{};
  if (!GetRect(env, rect, &r)) return JNI_FALSE;
  AppRecord app{env, thiz};
  // A jbyte is signed: kind 0x90 arrives as -112, and the mask turns it back into 144. The effect
  // is an int of which the low byte is passed.
  return Flag(QorZQV_EncodeNewDiagram(qorZQVJni_GetContext(handle), &app, &r, kind & 0xFF,
                                      effect & 0xFF, refresh ? 1 : 0));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1EncodeNewStamp(
    JNIEnv* env, jobject thiz, jint handle, jint, jobject rect, jint style, jint size, jint id,
    jint effect, jboolean refresh) {
  ZQV_RECT r{};
  if (!GetRect(env, rect, &r)) return JNI_FALSE;
  // Style, size, id and effect arrive as ints but reach the engine as bytes, by dropping the high
  // bits and not by clamping: 300 becomes 44.
  AppRecord app{env, thiz};
  return Flag(QorZQV_EncodeNewStamp(qorZQVJni_GetContext(handle), &app, &r, style & 0xFF,
                                    size & 0xFF, id & 0xFF, effect & 0xFF, refresh ? 1 : 0));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1EncodeNewText(
    JNIEnv* env, jobject thiz, jint handle, jint, jobject rect, jbyte size, jcharArray text,
    jint textLength, jcharArray font, jint fontLength, jint effect, jboolean refresh) {
  ZQV_RECT r{};
  std::vector<uint16_t> t, f;
  // The reads stop at the first failure, before the engine is called. An empty font passes and
  // reaches the engine as a zero-terminated buffer of length 0, not as null.
  if (!GetRect(env, rect, &r) || !CopyChars(env, text, textLength, &t) ||
      !CopyChars(env, font, fontLength, &f))
    return JNI_FALSE;
  AppRecord app{env, thiz};
  // An oversized text is passed as 65535 so that the engine refuses it; cut to 16 bits, 70000
  // would turn into 4464 and look acceptable. The buffers end with this native, so their addresses
  // must not be kept.
  return Flag(QorZQV_EncodeNewText(qorZQVJni_GetContext(handle), &app, &r, size, t.data(),
                                   Length16(textLength), f.data(), Length16(fontLength),
                                   effect & 0xFF, refresh ? 1 : 0));
}

// Selection

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SelectObject(JNIEnv* env, jobject thiz,
                                                                    jint handle, jint, jint x,
                                                                    jint y, jobject selection,
                                                                    jint type) {
  // What Java holds now is read first, for the comparison after the search. A selection object
  // without the two fields ends the call before the engine searches.
  JavaSelection held;
  if (!ReadSelection(env, selection, &held)) return JNI_FALSE;
  ZQV_SELECT_OBJECT sel;
  QorZQV_InitSelectObject(&sel);
  AppRecord app{env, thiz};
  const int found = QorZQV_SelectObject(qorZQVJni_GetContext(handle), &app, x, y, &sel, type);
  // Hitting the node that Java already holds still returns true but leaves the Java object as it
  // is, which spares copying the selection data again on repeated hits.
  if (found && qorZQVJni_RefOf(sel.m_pSelectObjectNode) != held.node)
    SetSelectObjectData(env, &sel, selection);
  // Runs after the copy to Java, which reads from the record, and also when nothing was found, as
  // the record was initialised before the search.
  QorZQV_FreeSelectObject(&sel);
  return Flag(found);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SelectObjectID(JNIEnv* env, jobject thiz,
                                                                      jint handle, jint, jint index,
                                                                      jobject selection) {
  ZQV_SELECT_OBJECT sel;
  QorZQV_InitSelectObject(&sel);
  AppRecord app{env, thiz};
  const int found = QorZQV_SelectObjectID(qorZQVJni_GetContext(handle), &app, index, &sel);
  // Unlike SelectObject, a hit is written out even when Java holds the same node already.
  if (found) SetSelectObjectData(env, &sel, selection);
  QorZQV_FreeSelectObject(&sel);
  return Flag(found);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1DeleteSelectObject(JNIEnv* env, jobject thiz,
                                                                          jint handle, jint,
                                                                          jobject selection,
                                                                          jint refresh) {
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  ZQV_SELECT_OBJECT sel;
  if (!SelectionRecord(env, ctx, selection, &sel)) return JNI_FALSE;
  AppRecord app{env, thiz};
  // The Java selection is not rewritten. Once its node has left the list its references stop
  // resolving, so a second deletion with the same selection is refused with error 31. The refresh
  // value is passed as given, not reduced to 0 or 1.
  return Flag(QorZQV_DeleteSelectObject(ctx, &app, &sel, refresh));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1ChangeSelectDiagram(
    JNIEnv* env, jobject thiz, jint handle, jint, jobject selection, jobject rect, jbyte kind,
    jint effect, jboolean refresh) {
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  ZQV_RECT r{};
  ZQV_SELECT_OBJECT sel;
  // The rectangle is tested first, so a bad one does not store an error code, while a stale
  // selection stores 31.
  if (!GetRect(env, rect, &r) || !SelectionRecord(env, ctx, selection, &sel)) return JNI_FALSE;
  AppRecord app{env, thiz};
  const int ok =
      QorZQV_ChangeSelectDiagram(ctx, &app, &sel, &r, kind & 0xFF, effect & 0xFF, refresh ? 1 : 0);
  // The record is handed to the engine for writing, so its node and object may differ after the
  // call. They go back to Java whether or not the change worked, and before the record is freed.
  WriteSelectionRefs(env, sel, selection);
  QorZQV_FreeSelectObject(&sel);
  return Flag(ok);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1ChangeSelectStamp(
    JNIEnv* env, jobject thiz, jint handle, jint, jobject selection, jobject rect, jint style,
    jint size, jint effect, jboolean refresh) {
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  ZQV_RECT r{};
  ZQV_SELECT_OBJECT sel;
  if (!GetRect(env, rect, &r) || !SelectionRecord(env, ctx, selection, &sel)) return JNI_FALSE;
  // Taken before the change, since afterwards the object may carry the new size or be another one.
  // The pointer is non-null here because the selection record was accepted.
  const int oldSize = sel.m_pSelectObjectData->m_cSize;
  AppRecord app{env, thiz};
  const int ok = QorZQV_ChangeSelectStamp(ctx, &app, &sel, &r, style & 0xFF, size & 0xFF,
                                          effect & 0xFF, refresh ? 1 : 0);
  WriteSelectionRefs(env, sel, selection);
  // Pixels go to Java just when the style is positive, the size differs from the old one and the
  // engine left a picture in the record. Otherwise Java keeps the picture it has.
  if (style > 0 && oldSize != size && sel.m_pUserStamp != nullptr) {
    // Only the stamp's own fresh pixels go back: the drawing without it is not retaken.
    jclass cls = env->GetObjectClass(selection);
    // The lookups are chained so that none runs with an exception pending. Nothing is written
    // until the setter is found as well, so a missing method does not leave new dimensions beside
    // old pixels.
    jfieldID w = env->GetFieldID(cls, "m_UserStampWidth", "I");
    jfieldID h = w != nullptr ? env->GetFieldID(cls, "m_UserStampHeight", "I") : nullptr;
    jmethodID set =
        h != nullptr ? env->GetMethodID(cls, "setM_UserStampMemory", "([III)V") : nullptr;
    if (set != nullptr && !qorZQVJni_Threw(env)) {
      env->SetIntField(selection, w, sel.m_UserStampWidth);
      env->SetIntField(selection, h, sel.m_UserStampHeight);
      // Multiplied as size_t, because the product of two large ints could overflow before it is
      // compared with the limit.
      const size_t count =
          static_cast<size_t>(sel.m_UserStampWidth) * static_cast<size_t>(sel.m_UserStampHeight);
      // An empty picture gets no array. The limit of 2^28 pixels keeps the count within a signed
      // jsize and the word buffer below 1 GiB.
      jintArray px =
          count > 0 && count < (1u << 28) ? env->NewIntArray(static_cast<jsize>(count)) : nullptr;
      if (px != nullptr) {
        std::vector<jint> words(count);
        // The engine's picture has 3 bytes per pixel while Java takes one int per pixel, so it
        // cannot be copied directly: a stamp of 40 x 40 turns 4800 bytes into 1600 words.
        qorZQVJni_PackByte0Low(sel.m_pUserStamp, words.data(), count);
        env->SetIntArrayRegion(px, 0, static_cast<jsize>(count), words.data());
        env->CallVoidMethod(selection, set, px, sel.m_UserStampWidth, sel.m_UserStampHeight);
        env->DeleteLocalRef(px);
      }
    }
    // Clears what a failed lookup, a failed array allocation or the Java setter left pending, so
    // Java sees the result of the change and no exception.
    qorZQVJni_Threw(env);
    env->DeleteLocalRef(cls);
  }
  // Has to follow the pixel copy, which reads the picture held by this record.
  QorZQV_FreeSelectObject(&sel);
  return Flag(ok);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1ChangeSelectText(
    JNIEnv* env, jobject thiz, jint handle, jint, jobject selection, jobject rect, jint size,
    jcharArray text, jint textLength, jcharArray font, jint fontLength, jint effect,
    jboolean refresh) {
  // Changing a text to an empty one is refused here, because the copy helper itself would accept a
  // length of 0.
  if (textLength <= 0) return JNI_FALSE;
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  ZQV_RECT r{};
  std::vector<uint16_t> t, f;
  // A negative font length counts as no font, whereas EncodeNewText refuses it.
  if (fontLength < 0) fontLength = 0;
  if (!GetRect(env, rect, &r) || !CopyChars(env, text, textLength, &t) ||
      !CopyChars(env, font, fontLength, &f))
    return JNI_FALSE;
  ZQV_SELECT_OBJECT sel;
  // Resolved after the texts were copied, so a text that does not fit its array fails without
  // storing error 31.
  if (!SelectionRecord(env, ctx, selection, &sel)) return JNI_FALSE;
  AppRecord app{env, thiz};
  // Without a font the engine gets null instead of the empty buffer. The text is known to hold at
  // least one char at this point.
  const int ok = QorZQV_ChangeSelectText(ctx, &app, &sel, &r, size, t.data(), Length16(textLength),
                                         fontLength > 0 ? f.data() : nullptr, Length16(fontLength),
                                         effect & 0xFF, refresh ? 1 : 0);
  // As with the other changes, the references are taken from the record before it is freed, also
  // when the engine refused the change.
  WriteSelectionRefs(env, sel, selection);
  QorZQV_FreeSelectObject(&sel);
  return Flag(ok);
}

// A reference that names no object of an open message leaves the object-data object as it is.
KQ_EXPORT void Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetSelectObjectData(JNIEnv* env, jobject,
                                                                       jint ref, jobject data) {
  // Java passes no handle here, so the null context makes the lookup search the objects of all
  // open contexts.
  if (const ZQV_OBJECT* obj = qorZQVJni_ObjectOf(nullptr, ref)) SetObjectData(env, obj, data);
}

// The current object template

KQ_EXPORT jbyte Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurObjectType(JNIEnv*, jobject,
                                                                     jint handle) {
  // The value goes back as a signed byte, so one above 127 would show up negative in Java: 200
  // becomes -56.
  return static_cast<jbyte>(QorZQV_GetCurObjectType(qorZQVJni_GetContext(handle)));
}

KQ_EXPORT jbyte Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurObjectStyle(JNIEnv*, jobject,
                                                                      jint handle) {
  return static_cast<jbyte>(QorZQV_GetCurObjectStyle(qorZQVJni_GetContext(handle)));
}

KQ_EXPORT jbyte Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurObjectSize(JNIEnv*, jobject,
                                                                     jint handle) {
  return static_cast<jbyte>(QorZQV_GetCurObjectSize(qorZQVJni_GetContext(handle)));
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurObjectColorR(JNIEnv*, jobject,
                                                                      jint handle) {
  // Returned as an int, so a channel value such as 255 stays positive, unlike the byte results
  // above.
  return QorZQV_GetCurObjectColorR(qorZQVJni_GetContext(handle));
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurObjectColorG(JNIEnv*, jobject,
                                                                      jint handle) {
  return QorZQV_GetCurObjectColorG(qorZQVJni_GetContext(handle));
}

KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurObjectColorB(JNIEnv*, jobject,
                                                                      jint handle) {
  return QorZQV_GetCurObjectColorB(qorZQVJni_GetContext(handle));
}

KQ_EXPORT void Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetCurObjectData(JNIEnv* env, jobject,
                                                                    jint handle, jobject data) {
  // Without a current object the Java object is left unchanged; the void result does not tell the
  // caller.
  if (const ZQV_OBJECT* obj = QorZQV_GetCurObjectData(qorZQVJni_GetContext(handle)))
    SetObjectData(env, obj, data);
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetCurObjectType(JNIEnv* env, jobject thiz,
                                                                        jint handle, jint,
                                                                        jbyte type) {
  AppRecord app{env, thiz};
  // The byte is passed without a mask, so a negative value reaches the engine as negative, unlike
  // the kind of a new diagram.
  return Flag(QorZQV_SetCurObjectType(qorZQVJni_GetContext(handle), &app, type));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetCurObjectStyle(JNIEnv* env, jobject thiz,
                                                                         jint handle, jint,
                                                                         jbyte style) {
  AppRecord app{env, thiz};
  return Flag(QorZQV_SetCurObjectStyle(qorZQVJni_GetContext(handle), &app, style));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetCurObjectSize(JNIEnv* env, jobject thiz,
                                                                        jint handle, jint,
                                                                        jbyte size) {
  AppRecord app{env, thiz};
  return Flag(QorZQV_SetCurObjectSize(qorZQVJni_GetContext(handle), &app, size));
}

KQ_EXPORT jboolean Java_com_qzo_dervik_ZQVLibs_QorZQV_1SetCurObjectColor(JNIEnv* env, jobject thiz,
                                                                         jint handle, jint,
                                                                         jint red, jint green,
                                                                         jint blue) {
  AppRecord app{env, thiz};
  // Each channel keeps its low byte and is not clamped: 256 becomes 0 and -1 becomes 255, so a
  // caller has to limit computed colours itself.
  return Flag(QorZQV_SetCurObjectColor(qorZQVJni_GetContext(handle), &app, red & 0xFF, green & 0xFF,
                                       blue & 0xFF));
}

}  // extern "C"
