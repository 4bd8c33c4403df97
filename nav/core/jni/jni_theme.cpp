// Natives of com.quillfen.jvq.Kartova for palettes and road line widths. They call the palette
// functions directly and write no more into a Java array than it holds.
#include <jni.h>

#include <algorithm>

#include "jni_util.h"
#include "kq/export.h"
#include "theme.h"

namespace {

// FindClass takes this slash-separated form, without the "L" and ";" of a field signature.
// GetLineWidth looks up three int fields in the class, so a rename of the class or of those fields
// in Java has to be made here too.
constexpr const char* kRoadWidthClass = "com/quillfen/jvq/ROADWIDTH";
// Colours handed to Java: the palette's colours followed by zeros.
constexpr jsize kThemeJavaColours = 256;

// Copies the smaller of the array's length and 256: an int[100] gets the first 100 colours, while
// an int[300] gets 256 and keeps its own elements 256 to 299. `colours` must therefore point at
// 256 readable values, which both callers provide with a local array of that size. A null array is
// skipped.
void ThemeColoursToJava(JNIEnv* env, jintArray out, const jint* colours) {
  if (out == nullptr) return;
  const jsize n = std::min(env->GetArrayLength(out), kThemeJavaColours);
  env->SetIntArrayRegion(out, 0, n, colours);
}

}  // namespace

extern "C" {

// A null dir or name is handed to KQ_LoadPalette as a null pointer, not refused here. The "_1" in
// the exported name is JNI's escape for an underscore in the Java method name; the VM finds the
// native by this spelling.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1LoadPalette(JNIEnv* env, jclass, jstring dir,
                                                                jstring name) {
  const char* d = dir != nullptr ? env->GetStringUTFChars(dir, nullptr) : nullptr;
  const char* n = name != nullptr ? env->GetStringUTFChars(name, nullptr) : nullptr;
  // Each half accepts a string that was null in Java or whose characters were obtained. With dir
  // null and name readable the load runs with a null d; with name given but its characters
  // unavailable the result is 0 and nothing is loaded.
  const jint r = (dir == nullptr || d != nullptr) && (name == nullptr || n != nullptr)
                     ? KQ_LoadPalette(d, n)
                     : 0;
  // The character buffers are valid only until released, so this has to follow the load. Only
  // buffers that were really obtained are given back.
  if (d != nullptr) env->ReleaseStringUTFChars(dir, d);
  if (n != nullptr) env->ReleaseStringUTFChars(name, n);
  return r;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_Theme_1SavePalette(JNIEnv*, jclass) {
  KQ_SavePalette();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1GetPaletteNum(JNIEnv*, jclass, jint kind) {
  return KQ_GetPaletteNum(kind);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1GetPaletteDay(JNIEnv*, jclass) {
  return KQ_GetPaletteDay();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1GetPaletteNight(JNIEnv*, jclass) {
  return KQ_GetPaletteNight();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1SetPaletteDay(JNIEnv*, jclass, jint index) {
  return KQ_SetPaletteDay(index);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1SetPaletteNight(JNIEnv*, jclass, jint index) {
  return KQ_SetPaletteNight(index);
}

// The Java array is written only when KQ_GetPalette returns 1; any other result is returned with
// the array left as it was.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1GetPalette(JNIEnv* env, jclass, jint kind,
                                                               jint index, jintArray colours) {
  // Zeroed so that entries the palette does not fill reach Java as 0. The buffer goes out without
  // a length, so KQ_GetPalette must not write more than 256 colours.
  jint local[kThemeJavaColours] = {};
  const jint r = KQ_GetPalette(kind, index, local);
  if (r == 1) ThemeColoursToJava(env, colours, local);
  return r;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1GetLastPalette(JNIEnv* env, jclass,
                                                                   jintArray colours) {
  jint local[kThemeJavaColours] = {};
  const jint r = KQ_GetLastPalette(local);
  if (r == 1) ThemeColoursToJava(env, colours, local);
  return r;
}

// The return value is only the status; the index itself goes into element 0 of the array.
// WriteInt0 skips a null or empty array, so the status still comes back without it.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1GetLastPaletteIndex(JNIEnv* env, jclass,
                                                                        jint kind,
                                                                        jintArray index) {
  int32_t v = 0;
  const jint r = KQ_GetLastPaletteIndex(kind, &v);
  if (r == 1) kqnav::jni::WriteInt0(env, index, v);
  return r;
}

// The name leaves as raw bytes in an array the caller allocated, not as a String, so no character
// set is applied here.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1GetPelorinPaletteName(JNIEnv* env, jclass,
                                                                          jint kind, jint index,
                                                                          jbyteArray name) {
  char local[kThemeNameSize] = {};
  const jint r = KQ_GetPelorinPaletteName(kind, index, local);
  if (r == 1 && name != nullptr) {
    // Ends the text even if it fills the whole buffer, at the price of its last byte. A Java array
    // shorter than the buffer gets only the leading bytes and may lack the zero.
    local[kThemeNameSize - 1] = 0;
    const jsize n = std::min<jsize>(env->GetArrayLength(name), kThemeNameSize);
    env->SetByteArrayRegion(name, 0, n, reinterpret_cast<const jbyte*>(local));
  }
  return r;
}

// Fills the existing ROADWIDTH objects of table[row][column]; missing rows, columns and elements
// are skipped. 0 when the class or its fields are missing (the VM's exception stays pending).
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_Theme_1GetLineWidth(JNIEnv* env, jclass,
                                                                 jobjectArray table) {
  using kqnav::jni::Local;
  Local<jclass> cls(env, env->FindClass(kRoadWidthClass));
  if (!cls) return 0;
  // Each look-up runs only if the one before succeeded, because GetFieldID must not be called with
  // an exception pending. A non-null `width` therefore proves that all three ids are valid.
  const jfieldID side = env->GetFieldID(cls.get(), "bSide", "I");
  const jfieldID sideWidth =
      side != nullptr ? env->GetFieldID(cls.get(), "nWidSide", "I") : nullptr;
  const jfieldID width = sideWidth != nullptr ? env->GetFieldID(cls.get(), "nWidth", "I") : nullptr;
  if (width == nullptr) return 0;
  ROADWIDTH local[kThemeTableRows][kThemeLevels];
  // Fills the local table, which has no initial values and is read only after a result of 1. The
  // call is made even for a null Java table, whose caller then gets just the result.
  const jint r = KQ_SetLineWidth(local);
  if (r != 1 || table == nullptr) return r;
  const jsize rows = std::min<jsize>(env->GetArrayLength(table), kThemeTableRows);
  for (jsize row = 0; row < rows; ++row) {
    // Declared inside the loop so that each row's reference is released before the next is
    // fetched; the cells below do the same, and local references do not pile up with the table's
    // size.
    Local<jobjectArray> line(env,
                             static_cast<jobjectArray>(env->GetObjectArrayElement(table, row)));
    if (!line) continue;
    const jsize cols = std::min<jsize>(env->GetArrayLength(line.get()), kThemeLevels);
    for (jsize col = 0; col < cols; ++col) {
      Local<jobject> cell(env, env->GetObjectArrayElement(line.get(), col));
      if (!cell) continue;
      const ROADWIDTH& w = local[row][col];
      env->SetIntField(cell.get(), side, w.bSide);
      env->SetIntField(cell.get(), sideWidth, w.nWidSide);
      env->SetIntField(cell.get(), width, w.nWidth);
    }
  }
  return r;
}

}  // extern "C"
