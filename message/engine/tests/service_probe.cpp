// Test-only natives, built into a second copy of the library beside the real one: they call
// each registered service with an AppRecord on a Java application object, and read a context
// through its handle.
#include <jni.h>

#include <cstring>
#include <string>
#include <vector>

#include "kq/export.h"
#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_jni.h"

namespace {

// Returns a writable copy, as some services take a non-const pointer. The copied range stops
// before the terminator, so a zero is appended. A null string gives an empty vector without even
// that zero.
std::vector<char> Utf(JNIEnv* env, jstring s) {
  std::vector<char> out;
  if (s == nullptr) return out;
  const char* c = env->GetStringUTFChars(s, nullptr);
  out.assign(c, c + env->GetStringUTFLength(s));
  out.push_back(0);
  env->ReleaseStringUTFChars(s, c);
  return out;
}

// The vector is one unit longer than the string and zero-filled, so the copy leaves a terminator.
// Callers therefore pass size() - 1 as the length: "ab" gives size 3 and length 2. The string must
// not be null, since its length is read at once.
std::vector<uint16_t> Utf16(JNIEnv* env, jstring s) {
  std::vector<uint16_t> out(static_cast<size_t>(env->GetStringLength(s)) + 1, 0);
  env->GetStringRegion(s, 0, env->GetStringLength(s), reinterpret_cast<jchar*>(out.data()));
  return out;
}

// A null array and an empty one both become an empty vector, and the copy is skipped for them.
std::vector<uint8_t> Bytes(JNIEnv* env, jbyteArray a) {
  std::vector<uint8_t> out(a != nullptr ? static_cast<size_t>(env->GetArrayLength(a)) : 0);
  if (!out.empty()) env->GetByteArrayRegion(a, 0, out.size(), reinterpret_cast<jbyte*>(out.data()));
  return out;
}

// Hands an engine-owned buffer to Java and frees it.
jbyteArray Give(JNIEnv* env, uint8_t* data, size_t bytes) {
  // A null buffer becomes a null Java array, which lets a test tell "no image" from an empty one.
  if (data == nullptr) return nullptr;
  jbyteArray a = env->NewByteArray(static_cast<jsize>(bytes));
  env->SetByteArrayRegion(a, 0, static_cast<jsize>(bytes), reinterpret_cast<const jbyte*>(data));
  // Freed only after the copy into the Java array. The caller must not use the pointer after this
  // call.
  QorPF_MemFreeRelease(data);
  return a;
}

// The Java array needs at least as many elements as there are values, otherwise JNI raises an
// index exception.
void Info(JNIEnv* env, jintArray info, std::initializer_list<jint> values) {
  std::vector<jint> v(values);
  env->SetIntArrayRegion(info, 0, static_cast<jsize>(v.size()), v.data());
}

// Byte count of a 24-bit image with unpadded rows: 4 x 2 gives 24. Sizes of zero or less give 0,
// so the -1 that callers preset never turns into a huge length. The cast comes first so that the
// product is formed in size_t.
size_t Rgb(int w, int h) { return w > 0 && h > 0 ? static_cast<size_t>(w) * h * 3 : 0; }

}  // namespace

// Builds the symbol name by which JNI finds a native of the Java class ServiceProbe: tempKey
// becomes Java_com_qzo_dervik_test_ServiceProbe_tempKey. extern "C" keeps that name unmangled. A
// probe and its Java declaration have to be renamed together.
#define PROBE(ret, name) extern "C" KQ_EXPORT ret Java_com_qzo_dervik_test_ServiceProbe_##name

PROBE(jbyteArray, rawFromFile)
(JNIEnv* env, jclass, jobject app, jint variant, jstring path, jintArray info) {
  // The record lives on the stack for this one call. The environment belongs to the current thread
  // and the object reference is local to the call, so neither may be kept afterwards.
  AppRecord rec{env, app};
  auto p = Utf(env, path);
  uint8_t* image = nullptr;
  // Preset to -1 so that a test can see which outputs the service left unwritten.
  int w = -1, h = -1, bpp = -1;
  // Both services have the same signature, so one call below serves either. Variant 1 takes the
  // Void form, any other value the Char form.
  auto cb = variant == 1 ? QorZQV_AppCB_LoadJPEGFileToRawImageVoid
                         : QorZQV_AppCB_LoadJPEGFileToRawImageChar;
  const int r = cb(&rec, p.data(), &image, &w, &h, &bpp);
  Info(env, info, {r, w, h, bpp});
  return Give(env, image, Rgb(w, h));
}

PROBE(jbyteArray, rawFromMemory)
(JNIEnv* env, jclass, jobject app, jbyteArray jpeg, jstring name, jintArray info) {
  AppRecord rec{env, app};
  auto n = Utf(env, name);
  auto bytes = Bytes(env, jpeg);
  uint8_t* image = nullptr;
  int w = -1, h = -1, bpp = -1;
  const int r = QorZQV_AppCB_LoadTempJPEGMemoryToRawImage(
      &rec, bytes.data(), static_cast<int>(bytes.size()), n.data(), &image, &w, &h, &bpp);
  // Reported before the image is handed over: result, width, height, bits per pixel.
  Info(env, info, {r, w, h, bpp});
  return Give(env, image, Rgb(w, h));
}

PROBE(jbyteArray, jpegOfFile)(JNIEnv* env, jclass, jobject app, jstring path, jintArray info) {
  AppRecord rec{env, app};
  auto p = Utf(env, path);
  uint8_t* bytes = nullptr;
  int count = -1;
  const int r = QorZQV_AppCB_LoadJPEGFileToJPEGImage(&rec, p.data(), &bytes, &count);
  Info(env, info, {r, count});
  // A count still at -1, or any other non-positive one, becomes length 0. Cast directly, -1 would
  // turn into an enormous size.
  return Give(env, bytes, count > 0 ? static_cast<size_t>(count) : 0);
}

// Slots 5 and 7 name their services and any other value takes the Void form. The length of the
// pixel array is not passed on, so it must cover w x h pixels of three bytes.
PROBE(jint, saveFile)
(JNIEnv* env, jclass, jobject app, jint slot, jstring path, jbyteArray rgb, jint w, jint h,
 jint quality, jint limit) {
  AppRecord rec{env, app};
  auto p = Utf(env, path);
  auto px = Bytes(env, rgb);
  switch (slot) {
    case 5:
      return QorZQV_AppCB_SaveRawImageToJPEGFile(&rec, p.data(), px.data(), w, h, quality, limit);
    case 7:
      return QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar(&rec, p.data(), px.data(), w, h, 24,
                                                          quality, limit);
    default:
      return QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid(&rec, p.data(), px.data(), w, h, 24,
                                                          quality, limit);
  }
}

// Info receives the result and the byte count, and the encoded bytes are the return value, or null
// when the service gave no buffer.
PROBE(jbyteArray, saveMemory)
(JNIEnv* env, jclass, jobject app, jbyteArray rgb, jint w, jint h, jint quality, jint limit,
 jintArray info) {
  AppRecord rec{env, app};
  auto px = Bytes(env, rgb);
  uint8_t* bytes = nullptr;
  int count = -1;
  const int r = QorZQV_AppCB_SaveRawImageToJPEGMemory(&rec, "", px.data(), w, h, 24, quality, limit,
                                                      &bytes, &count);
  Info(env, info, {r, count});
  return Give(env, bytes, count > 0 ? static_cast<size_t>(count) : 0);
}

// A null or empty array reaches the service with length 0.
PROBE(jint, saveBytes)(JNIEnv* env, jclass, jobject app, jstring path, jbyteArray data) {
  AppRecord rec{env, app};
  auto p = Utf(env, path);
  auto bytes = Bytes(env, data);
  return QorZQV_AppCB_SaveJPEGMemoryToFile(&rec, p.data(), bytes.data(),
                                           static_cast<int>(bytes.size()));
}

PROBE(jint, updateRegion)
(JNIEnv* env, jclass, jobject app, jbyteArray screen, jint w, jint h, jint left, jint right,
 jint top, jint bottom) {
  AppRecord rec{env, app};
  auto px = Bytes(env, screen);
  // The fields go left, right, top, bottom, the order of the parameters. They are 16 bits wide, so
  // a larger value wraps: 40000 arrives as -25536.
  const ZQV_RECT r{static_cast<int16_t>(left), static_cast<int16_t>(right),
                   static_cast<int16_t>(top), static_cast<int16_t>(bottom)};
  return QorZQV_AppCB_UpdateImageRegion(&rec, px.data(), w, h, 24, &r);
}

PROBE(jbyteArray, textImage)
(JNIEnv* env, jclass, jobject app, jstring text, jstring font, jint red, jint green, jint blue,
 jint size, jintArray info) {
  AppRecord rec{env, app};
  auto t = Utf16(env, text);
  auto f = Utf16(env, font);
  int w = -1, h = -1;
  // This service returns no status: a null image is the only sign of failure besides the sizes.
  // Colours are cut to 8 bits, so 256 becomes 0, and the size must fit a signed byte.
  uint8_t* image = QorZQV_AppCB_GetTextObjectImageBuffer(
      &rec, t.data(), static_cast<int>(t.size() - 1), f.data(), static_cast<int>(f.size() - 1),
      static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue),
      static_cast<int8_t>(size), &w, &h);
  Info(env, info, {w, h});
  return Give(env, image, Rgb(w, h));
}

// Here the status is the return value and only the two sizes go through info. Both strings must be
// non-null.
PROBE(jint, textSize)
(JNIEnv* env, jclass, jobject app, jstring text, jstring font, jint size, jintArray info) {
  AppRecord rec{env, app};
  auto t = Utf16(env, text);
  auto f = Utf16(env, font);
  int w = -1, h = -1;
  const int r =
      QorZQV_AppCB_GetTextSize(&rec, t.data(), static_cast<int>(t.size() - 1), f.data(),
                               static_cast<int>(f.size() - 1), static_cast<int8_t>(size), &w, &h);
  Info(env, info, {w, h});
  return r;
}

PROBE(jbyteArray, stampImage)(JNIEnv* env, jclass, jobject app, jint id, jintArray info) {
  AppRecord rec{env, app};
  int w = -1, h = -1;
  // As with the text image, there is no status, so info holds just width and height.
  uint8_t* image = QorZQV_AppCB_GetStampObjectImageBuffer(&rec, id, &w, &h);
  Info(env, info, {w, h});
  return Give(env, image, Rgb(w, h));
}

PROBE(jint, tempKey)(JNIEnv* env, jclass, jobject app) {
  AppRecord rec{env, app};
  return QorZQV_AppCB_GetTempFileNameKey(&rec);
}

PROBE(void, deleteTemp)(JNIEnv* env, jclass, jobject app, jstring path) {
  AppRecord rec{env, app};
  auto p = Utf(env, path);
  QorZQV_AppCB_DeleteTempFIle(&rec, p.data(), 0);
}

PROBE(jbyteArray, userImage)
(JNIEnv* env, jclass, jobject app, jstring path, jint index, jint flag, jintArray info) {
  AppRecord rec{env, app};
  auto p = Utf(env, path);
  int w = -1, h = -1, bpp = -1, count = -1;
  uint8_t* jpeg = nullptr;
  // The service can hand out two buffers: the raw image, which Give copies and frees, and the
  // JPEG, which is only inspected and then freed here.
  uint8_t* image = QorZQV_AppCB_GetImageObjectImageBuffer(
      &rec, p.data(), index, 0, static_cast<uint8_t>(flag), &w, &h, &bpp, &jpeg, &count);
  // Null and the count are tested first so that the two reads stay inside the buffer. FF D8 is the
  // marker that starts every JPEG stream. This must happen before the release below.
  const bool jpegOk = jpeg != nullptr && count > 2 && jpeg[0] == 0xFF && jpeg[1] == 0xD8;
  QorPF_MemFreeRelease(jpeg);
  Info(env, info, {w, h, bpp, count, jpegOk ? 1 : 0});
  return Give(env, image, Rgb(w, h));
}

// Reports only whether an image came back. The sizes are dropped and the pixels are freed here.
PROBE(jboolean, backgroundIndexImage)(JNIEnv* env, jclass, jobject app, jint index) {
  AppRecord rec{env, app};
  int w = -1, h = -1, bpp = -1;
  uint8_t* image = QorZQV_AppCB_GetBackgroundIndexImageBuffer(&rec, index, &w, &h, &bpp);
  QorPF_MemFreeRelease(image);
  return image != nullptr;
}

// Both hand-off slots empty.
PROBE(jboolean, slotsEmpty)(JNIEnv*, jclass) {
  return g_ptempImage == nullptr && g_ptempJPEGImage == nullptr;
}

// The options of an open context, or null for an unknown handle:
// bpp, bgr, buffer size, tolerance x 1000, smoothing, sampling, min, max, gap, curvature x 1000.
PROBE(jintArray, options)(JNIEnv* env, jclass, jint handle) {
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  if (ctx == nullptr) return nullptr;
  const ZQV_OPTION& o = ctx->m_TOption;
  // The order is a contract with the Java test, which reads by index. The casts cut off the
  // fraction: 0.25 is reported as 250, 0.0625 as 62.
  const jint v[] = {o.m_nImageBPP,
                    o.m_bBGROrder,
                    o.m_cSimplificationBufSize,
                    static_cast<jint>(o.m_fSimplificationTolerance * 1000),
                    o.m_eSmoothingOption,
                    o.m_eSamplingOption,
                    o.m_nGenerationExceptMinLength,
                    o.m_nGenerationExceptMaxLength,
                    o.m_nGenerationAddPointGap,
                    static_cast<jint>(o.m_fGenerationCurvature * 1000)};
  // The 10 here and in the copy below must match the number of entries in v.
  jintArray a = env->NewIntArray(10);
  env->SetIntArrayRegion(a, 0, 10, v);
  return a;
}

// Gives an open context a page (and so a temporary-file key) through the key service.
PROBE(jint, createPage)(JNIEnv* env, jclass, jobject app, jint handle) {
  AppRecord rec{env, app};
  ZQV_CONTEXT* ctx = qorZQVJni_GetContext(handle);
  // The page has to exist before its key can be read. The result -1 says that it could not be
  // created.
  if (!qorZQV_CreatePage(ctx, &rec)) return -1;
  return QorZQV_GetTempFileNameKey(ctx);
}

// The stored temporary-file path.
PROBE(jstring, tempPath)(JNIEnv* env, jclass) {
  return env->NewStringUTF(qorZQV_GetTempFilePath());
}

// Reads a rectangle object into a record (left, right, top, bottom) and writes it back.
PROBE(jintArray, rectRoundTrip)(JNIEnv* env, jclass, jobject rect) {
  ZQV_RECT r{};
  // The write runs only after a successful read, and null reports that either of them failed.
  if (!GetRect(env, rect, &r) || !SetRect(env, &r, rect)) return nullptr;
  const jint v[] = {r.nLeft, r.nRight, r.nTop, r.nBottom};
  jintArray a = env->NewIntArray(4);
  env->SetIntArrayRegion(a, 0, 4, v);
  return a;
}

// Reads a file-information array as "type:name", then writes back type 0 and "back.jpg".
PROBE(jstring, codingFileInfo)(JNIEnv* env, jclass, jobjectArray infos) {
  CodingFileInfo rec{};
  if (!GetCodingFileInfo(env, infos, &rec)) return nullptr;
  // The text is built before the record is freed, because the name is read through the record.
  // Type 1 with "a.jpg" gives "1:a.jpg", and a null name gives "1:none".
  std::string s =
      std::to_string(rec.m_eExportType) + ":" + (rec.m_strFileName ? rec.m_strFileName : "none");
  FreeCodingFileInfo(env, infos, &rec);
  // A local array gives the record a writable name without an allocation, so this second record
  // must not go to FreeCodingFileInfo.
  char name[] = "back.jpg";
  CodingFileInfo back{0, name};
  SetjobjectArrayInfo(env, &back, infos);
  return env->NewStringUTF(s.c_str());
}

// The stored stamp-template path, byte for byte.
PROBE(jbyteArray, stampPath)(JNIEnv* env, jclass) {
  const char* p = qorZQV_GetStampTemplatePath();
  const size_t n = std::strlen(p);
  // Returned as bytes because NewStringUTF expects modified UTF-8, which a stored path need not
  // be. The terminator is not included.
  jbyteArray a = env->NewByteArray(static_cast<jsize>(n));
  env->SetByteArrayRegion(a, 0, static_cast<jsize>(n), reinterpret_cast<const jbyte*>(p));
  return a;
}

// Reads an object-data object into a record and writes the record into another: {read ok,
// written ok, size, point count, simplified count, simplified flag}; the record's own counts
// when the read fails.
PROBE(jintArray, objectRoundTrip)(JNIEnv* env, jclass, jobject in, jobject out, jint presetSimple) {
  ZQV_OBJECT rec;
  // Cleared before Init so that a field Init does not set still has a known value.
  std::memset(&rec, 0, sizeof rec);
  QorZQV_ObjectData_Init(&rec, nullptr);
  // Planted before the read so that a test can see whether the read replaces the simplified count.
  // The field has 16 bits: 70000 would be stored as 4464.
  rec.m_TPoint.m_nSimpleNum = static_cast<uint16_t>(presetSimple);
  const int read = GetObjectData(env, in, &rec);
  // A null out object makes this a read-only probe. The written flag is then 0, as it is after a
  // failed read.
  const int written = read && out != nullptr ? SetObjectData(env, &rec, out) : 0;
  // The counts are copied out before the frees below, which run whether or not the read succeeded.
  const jint v[] = {read,
                    written,
                    rec.m_cSize,
                    rec.m_TPoint.m_nPointNum,
                    rec.m_TPoint.m_nSimpleNum,
                    rec.m_nIsThisSimplified};
  QorZQV_ObjectData_FreePoint(&rec);
  QorZQV_ObjectData_FreeText(&rec);
  jintArray a = env->NewIntArray(6);
  env->SetIntArrayRegion(a, 0, 6, v);
  return a;
}

// Writes a text record into an object-data object.
PROBE(jboolean, setTextObject)(JNIEnv* env, jclass, jobject out, jstring text, jstring font) {
  ZQV_OBJECT rec;
  std::memset(&rec, 0, sizeof rec);
  QorZQV_ObjectData_Init(&rec, nullptr);
  rec.m_eType = ZQV_OBJECT_TEXT;
  auto t = Utf16(env, text);
  auto f = Utf16(env, font);
  // The lengths leave out the terminator that Utf16 adds.
  QorZQV_ObjectData_SetText(&rec, t.data(), static_cast<int>(t.size() - 1), f.data(),
                            static_cast<int>(f.size() - 1));
  const int ok = SetObjectData(env, &rec, out);
  // The text may be released only after SetObjectData has read it.
  QorZQV_ObjectData_FreeText(&rec);
  return ok != 0;
}

// Writes a selection record whose drawing without the object is w x h of one colour, with an own
// image of sw x sh when sw > 0.
PROBE(jboolean, setSelection)(JNIEnv* env, jclass, jobject out, jint w, jint h, jint sw, jint sh) {
  // Both sizes must not be negative. Without a positive sw the stamp vector stays empty and the
  // record keeps its null stamp pointer.
  std::vector<uint8_t> drawing(static_cast<size_t>(w) * h * 3, 0x40),
      stamp(static_cast<size_t>(sw > 0 ? sw * sh : 0) * 3, 0x80);
  // The record points into the local vectors and owns nothing, so it must not be passed to
  // QorZQV_FreeSelectObject.
  ZQV_SELECT_OBJECT sel{};
  sel.m_pExcludedDrawing = drawing.data();
  sel.m_nExcludedDrawingWidth = w;
  sel.m_nExcludedDrawingHeight = h;
  sel.m_nExcludedDrawingBPP = 24;
  if (sw > 0) {
    sel.m_pUserStamp = stamp.data();
    sel.m_UserStampWidth = sw;
    sel.m_UserStampHeight = sh;
    sel.m_nSelectObjectBPP = 24;
  }
  return SetSelectObjectData(env, &sel, out) != 0;
}

// List nodes the selection-reference prunes have looked at so far.
PROBE(jlong, pruneVisits)(JNIEnv*, jclass) { return static_cast<jlong>(qorZQVJni_PruneVisits()); }
