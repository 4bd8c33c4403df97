// Java-side services: the engine's registry slots, each calling one method of the application
// object through the AppRecord it is given, and the natives through which that method hands
// its result back. A missing method or a Java exception (cleared here) fails the service with
// its failure result: 45, 48 (region update) or no image.
#include <ctime>

#include "kq/export.h"
#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_jni.h"

// These globals carry results from Java back to a waiting service. The service calls its Java
// method, that method calls one of the exported natives, which stores the result here, and the
// service then copies it out and empties the slot. One image and one JPEG fit at a time and no
// lock guards them, so a service and its delivery must not overlap with another service.
uint8_t* g_ptempImage = nullptr;
int g_pImageWidth = 0;
int g_pImageHeight = 0;
// Holds the depth last delivered. QorZQV_GetUIImageBuffer passes no depth, so after it the earlier
// value still stands.
int g_pBitPixel = 24;
uint8_t* g_ptempJPEGImage = nullptr;
int g_ntempBgImageBufSize = 0;
int g_nTextWidth = 0;
int g_nTextHeight = 0;

namespace {

constexpr int kSaveFailed = 45;
constexpr int kRegionFailed = 48;
size_t g_nTempImageBytes = 0;  // bytes held in g_ptempImage
size_t g_nTempJpegBytes = 0;   // bytes held in g_ptempJPEGImage

// The frame every service call shares: a global reference to the application object for the
// length of the call, the method lookup, and the exception check after each Java call.
class ServiceCall {
 public:
  // With a null or incomplete record the members stay null. Method then returns null, and a
  // service must leave on that before it uses env() or obj(), because env() would be null.
  explicit ServiceCall(void* app) {
    auto* rec = static_cast<AppRecord*>(app);
    if (rec == nullptr || rec->env == nullptr || rec->thiz == nullptr) return;
    env_ = rec->env;
    cls_ = env_->GetObjectClass(rec->thiz);
    obj_ = env_->NewGlobalRef(rec->thiz);
  }
  // Runs on the early returns of a service too, so a service itself has to drop only the argument
  // references it made.
  ~ServiceCall() {
    if (env_ == nullptr) return;
    if (obj_ != nullptr) env_->DeleteGlobalRef(obj_);
    if (cls_ != nullptr) env_->DeleteLocalRef(cls_);
  }
  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

  JNIEnv* env() const { return env_; }
  jobject obj() const { return obj_; }
  // Null when the record is unusable or the application lacks the method.
  jmethodID Method(const char* name, const char* sig) {
    if (env_ == nullptr || cls_ == nullptr || obj_ == nullptr) return nullptr;
    jmethodID id = env_->GetMethodID(cls_, name, sig);
    // Clearing the exception turns a missing method into a plain null, and lets the engine go on
    // with JNI, which permits few calls while an exception is pending.
    return Threw() ? nullptr : id;
  }
  // Asking also clears the exception, so a second call about the same one returns false. A service
  // has to act on the first answer.
  bool Threw() {
    if (env_ == nullptr || !env_->ExceptionCheck()) return false;
    env_->ExceptionClear();
    return true;
  }
  // Local references made for the call.
  jstring Utf(const char* s) { return s != nullptr ? env_->NewStringUTF(s) : nullptr; }
  // len counts UTF-16 units, not characters: a character outside the basic plane takes two.
  jstring Utf16(const uint16_t* s, int len) {
    return env_->NewString(reinterpret_cast<const jchar*>(s), static_cast<jsize>(len));
  }
  // A count of 0 gives an empty array rather than null, so null from here means failure alone.
  jbyteArray Bytes(const uint8_t* data, int count) {
    jbyteArray a = env_->NewByteArray(count);
    if (a != nullptr && count > 0)
      env_->SetByteArrayRegion(a, 0, count, reinterpret_cast<const jbyte*>(data));
    return Threw() ? nullptr : a;
  }
  void Drop(jobject ref) {
    if (ref != nullptr) env_->DeleteLocalRef(ref);
  }

 private:
  JNIEnv* env_ = nullptr;
  jclass cls_ = nullptr;
  jobject obj_ = nullptr;
};

uint8_t* Copy(const uint8_t* src, size_t bytes) {
  // Nothing to copy gives null, not an empty buffer, and the Take functions pass that on as their
  // sign that nothing was delivered.
  if (src == nullptr || bytes == 0) return nullptr;
  auto* out = static_cast<uint8_t*>(QorPF_MemAllocRelease(bytes));
  QorPF_MemCopy(out, src, bytes);
  return out;
}

// Counts 3 bytes a pixel whatever depth is reported, to match what DeliverImage stores: 640 x 480
// gives 921600. A size of 0 or below gives 0, which Copy turns into null.
size_t ImageBytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
}

// The delivered image, copied out; the slot is emptied.
uint8_t* TakeImage() {
  size_t bytes = ImageBytes(g_pImageWidth, g_pImageHeight);
  // The sizes and the buffer are separate globals, so they are compared before the copy. If the
  // sizes ask for 30000 bytes and 15000 are held, the result is null rather than a read past the
  // end.
  if (bytes > g_nTempImageBytes) bytes = 0;
  uint8_t* out = Copy(g_ptempImage, bytes);
  qorZQVJni_ReleaseImageSlot();
  return out;
}

// The delivered JPEG bytes, copied out; the slot is emptied.
uint8_t* TakeJpeg(int* count) {
  // A missing buffer or a recorded size of 0 ends as a null pointer with a count of 0.
  const int n = g_ptempJPEGImage != nullptr ? g_ntempBgImageBufSize : 0;
  uint8_t* out = Copy(g_ptempJPEGImage, static_cast<size_t>(n));
  *count = out != nullptr ? n : 0;
  qorZQVJni_ReleaseJpegSlot();
  return out;
}

// After a raw-image method returned 0: the image it delivered (none: no buffer, sizes 0).
int HandOutRaw(uint8_t** image, int* width, int* height, int* bpp) {
  // The depth is set even when there is no image, and the result is 0 in both cases, so the caller
  // tells them apart by the pointer.
  const bool have = g_ptempImage != nullptr;
  *width = have ? g_pImageWidth : 0;
  *height = have ? g_pImageHeight : 0;
  *bpp = g_pBitPixel;
  *image = TakeImage();
  if (*image == nullptr) *width = *height = 0;
  return 0;
}

// The exception test comes first because the returned number means nothing after a throw. A
// failure empties the slot, since Java may have delivered before it failed, and leaves the output
// arguments as they were.
int RawResult(ServiceCall& call, jint r, uint8_t** image, int* width, int* height, int* bpp) {
  if (call.Threw()) {
    qorZQVJni_ReleaseImageSlot();
    return kSaveFailed;
  }
  if (r != 0) {
    qorZQVJni_ReleaseImageSlot();
    return r;
  }
  return HandOutRaw(image, width, height, bpp);
}

int LoadJPEGFile(void* app, const char* path, uint8_t** image, int* width, int* height, int* bpp) {
  ServiceCall call(app);
  jmethodID m = call.Method("loadJPEGImageToRawImage", "(Ljava/lang/String;)I");
  if (m == nullptr || image == nullptr || width == nullptr || height == nullptr || bpp == nullptr)
    return kSaveFailed;
  jstring s = call.Utf(path);
  const jint r = call.env()->CallIntMethod(call.obj(), m, s);
  call.Drop(s);
  return RawResult(call, r, image, width, height, bpp);
}

// The engine has two registry slots for loading a file; both end in the same Java method.
int QorZQVApp_Android_LoadJPEGFileVoid(void* app, const char* path, uint8_t** image, int* w, int* h,
                                       int* bpp) {
  return LoadJPEGFile(app, path, image, w, h, bpp);
}

int QorZQVApp_Android_LoadJPEGFileChar(void* app, const char* path, uint8_t** image, int* w, int* h,
                                       int* bpp) {
  return LoadJPEGFile(app, path, image, w, h, bpp);
}

int QorZQVApp_Android_LoadJPEGMemory(void* app, const uint8_t* jpeg, int count, const char* name,
                                     uint8_t** image, int* width, int* height, int* bpp) {
  ServiceCall call(app);
  jmethodID m = call.Method("loadJPEGMemoryToRawImage", "(Ljava/lang/String;[BI)I");
  if (m == nullptr || count < 0 || (count > 0 && jpeg == nullptr) || image == nullptr ||
      width == nullptr || height == nullptr || bpp == nullptr)
    return kSaveFailed;
  jstring s = call.Utf(name);
  // A null jpeg gets this far only with count 0, for which Bytes makes an empty array without
  // reading the pointer.
  jbyteArray bytes = call.Bytes(jpeg, count);
  if (bytes == nullptr) {
    call.Drop(s);
    return kSaveFailed;
  }
  const jint r = call.env()->CallIntMethod(call.obj(), m, s, bytes, count);
  call.Drop(bytes);
  call.Drop(s);
  return RawResult(call, r, image, width, height, bpp);
}

int QorZQVApp_Android_LoadJPEGFileToJPEGImage(void* app, const char* path, uint8_t** bytes,
                                              int* count) {
  ServiceCall call(app);
  jmethodID m = call.Method("loadJPEGFileToJPEGImage", "(Ljava/lang/String;)I");
  if (m == nullptr || bytes == nullptr || count == nullptr) return kSaveFailed;
  jstring s = call.Utf(path);
  const jint r = call.env()->CallIntMethod(call.obj(), m, s);
  call.Drop(s);
  if (call.Threw() || r != 0) {
    qorZQVJni_ReleaseJpegSlot();
    // A throw with a result of 0 must not pass for success, so it becomes 45. Any other number
    // goes back as it is.
    return r != 0 ? r : kSaveFailed;
  }
  *bytes = TakeJpeg(count);
  return 0;
}

// Saving services: the image goes to Java as words packed with byte 0 low.
jintArray PackedImage(ServiceCall& call, const uint8_t* image, int width, int height) {
  if (image == nullptr || width <= 0 || height <= 0) return nullptr;
  const int64_t n = static_cast<int64_t>(width) * height;
  // Keeps the byte size of the Java array, 4 * n, below 2^31.
  if (n > INT32_MAX / 4) return nullptr;
  auto* words = static_cast<jint*>(QorPF_MemAllocRelease(static_cast<size_t>(n) * sizeof(jint)));
  if (words == nullptr) return nullptr;
  qorZQVJni_PackByte0Low(image, words, static_cast<size_t>(n));
  jintArray a = call.env()->NewIntArray(static_cast<jsize>(n));
  if (a != nullptr) call.env()->SetIntArrayRegion(a, 0, static_cast<jsize>(n), words);
  // SetIntArrayRegion has copied the words by now, so the buffer is freed before the exception
  // test and neither outcome leaks it.
  QorPF_MemFreeRelease(words);
  return call.Threw() ? nullptr : a;
}

template <typename... Ints>
int Save(void* app, const char* method, const char* sig, const char* path, const uint8_t* image,
         int width, int height, Ints... rest) {
  ServiceCall call(app);
  jmethodID m = call.Method(method, sig);
  if (m == nullptr) return kSaveFailed;
  jintArray px = PackedImage(call, image, width, height);
  if (px == nullptr) return kSaveFailed;
  jstring s = call.Utf(path);
  const jint r =
      call.env()->CallIntMethod(call.obj(), m, s, px, width, height, static_cast<jint>(rest)...);
  call.Drop(s);
  call.Drop(px);
  return call.Threw() ? kSaveFailed : r;
}

int QorZQVApp_Android_SaveJPEGFile(void* app, const char* path, const uint8_t* image, int width,
                                   int height, int arg1, int arg2) {
  return Save(app, "saveRawImageToJPEG", "(Ljava/lang/String;[IIIII)I", path, image, width, height,
              arg1, arg2);
}

int QorZQVApp_Android_SaveJPEGMemory(void* app, const char* path, const uint8_t* image, int width,
                                     int height, int bpp, int quality, int limit, uint8_t** bytes,
                                     int* count) {
  if (bytes == nullptr || count == nullptr) return kSaveFailed;
  const int r = Save(app, "saveJPEGMemory", "(Ljava/lang/String;[IIIIII)I", path, image, width,
                     height, bpp, quality, limit);
  // Save gives 45 for its own failures, so one test covers those and the codes from Java. The slot
  // is emptied because bytes may have been delivered before the failure.
  if (r != 0) {
    qorZQVJni_ReleaseJpegSlot();
    return r;
  }
  *bytes = TakeJpeg(count);
  return 0;
}

// Unlike the two loading services, the Char and Void forms here call two different Java methods.
int QorZQVApp_Android_SaveJPEGFileWithLimitSizeChar(void* app, const char* path,
                                                    const uint8_t* image, int width, int height,
                                                    int bpp, int quality, int limit) {
  return Save(app, "saveJPEGFileWithLimitSizeChar", "(Ljava/lang/String;[IIIIII)I", path, image,
              width, height, bpp, quality, limit);
}

int QorZQVApp_Android_SaveJPEGFileWithLimitSizeVoid(void* app, const char* path,
                                                    const uint8_t* image, int width, int height,
                                                    int bpp, int quality, int limit) {
  return Save(app, "saveJPEGFileWithLimitSizeVoid", "(Ljava/lang/String;[IIIIII)I", path, image,
              width, height, bpp, quality, limit);
}

int QorZQVApp_Android_SaveJPEGMemoryToFile(void* app, const char* path, const uint8_t* bytes,
                                           int count) {
  ServiceCall call(app);
  jmethodID m = call.Method("saveUserJPEGFile", "(Ljava/lang/String;[BI)I");
  if (m == nullptr || count < 0 || (count > 0 && bytes == nullptr)) return kSaveFailed;
  // Nothing comes back through the slots in this direction; the number Java returns is the whole
  // answer.
  jbyteArray a = call.Bytes(bytes, count);
  if (a == nullptr) return kSaveFailed;
  jstring s = call.Utf(path);
  const jint r = call.env()->CallIntMethod(call.obj(), m, s, a, count);
  call.Drop(s);
  call.Drop(a);
  return call.Threw() ? kSaveFailed : r;
}

int QorZQVApp_Android_UpdateImageRegion(void* app, const uint8_t* screen, int width, int height,
                                        int bpp, const ZQV_RECT* rect) {
  if (screen == nullptr || rect == nullptr) return kRegionFailed;
  // The rectangle is cut to the screen, with right and bottom exclusive. On a 100 x 80 screen,
  // left -5, top 10, right 120, bottom 30 becomes 0, 10, 100, 30, so rw is 100, rh is 20 and 2000
  // words are sent. A rectangle wholly outside leaves a width or height below 1 and fails with 48.
  int16_t left = rect->nLeft < 0 ? 0 : rect->nLeft;
  int16_t top = rect->nTop < 0 ? 0 : rect->nTop;
  int16_t right = rect->nRight > width ? static_cast<int16_t>(width) : rect->nRight;
  int16_t bottom = rect->nBottom > height ? static_cast<int16_t>(height) : rect->nBottom;
  const int rw = right - left;
  const int rh = bottom - top;
  if (rw < 1 || rh < 1) return kRegionFailed;
  const size_t n = static_cast<size_t>(rw) * static_cast<size_t>(rh);
  auto* words = static_cast<jint*>(QorPF_MemAllocRelease(n * sizeof(jint)));
  if (words == nullptr) return kRegionFailed;
  jint* w = words;
  for (int row = top; row < bottom; ++row) {
    // Rows are read at the full screen width but written one after another without gaps. With
    // width 100 and left 0, row 10 starts at byte 3000. Byte 0 goes high here and low in the
    // saving services, so the two packers are not interchangeable.
    qorZQVJni_PackByte0High(screen + (static_cast<size_t>(row) * width + left) * 3, w,
                            static_cast<size_t>(rw));
    w += rw;
  }
  ServiceCall call(app);
  jmethodID m = call.Method("updateImageRegion", "([IIIIIIII)I");
  jintArray px = m != nullptr ? call.env()->NewIntArray(static_cast<jsize>(n)) : nullptr;
  if (px != nullptr) call.env()->SetIntArrayRegion(px, 0, static_cast<jsize>(n), words);
  QorPF_MemFreeRelease(words);
  if (px == nullptr || call.Threw()) {
    if (px != nullptr) call.Drop(px);
    return kRegionFailed;
  }
  // Java gets the full screen size together with the cut edges, which tell it where the block
  // belongs: word 0 is the pixel at left, top.
  const jint r = call.env()->CallIntMethod(call.obj(), m, px, width, height, bpp,
                                           static_cast<jint>(left), static_cast<jint>(top),
                                           static_cast<jint>(right), static_cast<jint>(bottom));
  call.Drop(px);
  return call.Threw() ? kRegionFailed : r;
}

// Text and font as Java strings; an absent font is the empty string with length 0.
void TextArgs(ServiceCall& call, const uint16_t* text, int textLength, const uint16_t* font,
              int* fontLength, jstring* jtext, jstring* jfont) {
  *jtext = call.Utf16(text, textLength);
  if (*fontLength > 0 && font != nullptr) {
    *jfont = call.Utf16(font, *fontLength);
  } else {
    *fontLength = 0;
    *jfont = call.env()->NewStringUTF("");
  }
}

// After an image method answered true: size and a copy of the delivered image.
uint8_t* HandOutImage(int* width, int* height) {
  // Java may answer true without having delivered pixels. The caller's width and height are then
  // left alone.
  if (g_ptempImage == nullptr) {
    qorZQVJni_ReleaseImageSlot();
    return nullptr;
  }
  *width = g_pImageWidth;
  *height = g_pImageHeight;
  return TakeImage();
}

uint8_t* QorZQVApp_Android_GetTextObjectImageBuffer(void* app, const uint16_t* text, int textLength,
                                                    const uint16_t* font, int fontLength,
                                                    uint8_t red, uint8_t green, uint8_t blue,
                                                    int8_t sizeCode, int* width, int* height) {
  if (textLength < 1 || text == nullptr || width == nullptr || height == nullptr) return nullptr;
  ServiceCall call(app);
  jmethodID m = call.Method("loadTextImage", "(Ljava/lang/String;ILjava/lang/String;IIIIB)Z");
  if (m == nullptr) return nullptr;
  jstring jtext, jfont;
  TextArgs(call, text, textLength, font, &fontLength, &jtext, &jfont);
  const jboolean ok = call.env()->CallBooleanMethod(
      call.obj(), m, jtext, textLength, jfont, fontLength, static_cast<jint>(red),
      static_cast<jint>(green), static_cast<jint>(blue), static_cast<jbyte>(sizeCode));
  call.Drop(jtext);
  call.Drop(jfont);
  // Pixels may have arrived before a throw or a false answer; they are dropped here, or they would
  // wait in the slot for the next service.
  if (call.Threw() || !ok) {
    qorZQVJni_ReleaseImageSlot();
    return nullptr;
  }
  return HandOutImage(width, height);
}

uint8_t* QorZQVApp_Android_GetStampObjectImageBuffer(void* app, int stampId, int* width,
                                                     int* height) {
  if (width == nullptr || height == nullptr) return nullptr;
  ServiceCall call(app);
  jmethodID m = call.Method("loadStampImage", "(I)Z");
  if (m == nullptr) return nullptr;
  const jboolean ok = call.env()->CallBooleanMethod(call.obj(), m, stampId);
  if (call.Threw() || !ok) {
    qorZQVJni_ReleaseImageSlot();
    return nullptr;
  }
  return HandOutImage(width, height);
}

int QorZQVApp_Android_GetTextSize(void* app, const uint16_t* text, int textLength,
                                  const uint16_t* font, int fontLength, int8_t sizeCode, int* width,
                                  int* height) {
  if (textLength < 1 || text == nullptr || width == nullptr || height == nullptr)
    return kSaveFailed;
  ServiceCall call(app);
  jmethodID m = call.Method("GetTextSize", "(Ljava/lang/String;ILjava/lang/String;IB)I");
  if (m == nullptr) return kSaveFailed;
  jstring jtext, jfont;
  TextArgs(call, text, textLength, font, &fontLength, &jtext, &jfont);
  const jint r = call.env()->CallIntMethod(call.obj(), m, jtext, textLength, jfont, fontLength,
                                           static_cast<jbyte>(sizeCode));
  call.Drop(jtext);
  call.Drop(jfont);
  if (call.Threw()) return kSaveFailed;
  // A code other than 0 goes back with width and height untouched. Before it returns 0 the Java
  // method must have called the QorZQV_GetTextSize native, because the two globals are read as
  // they stand and are not reset between calls.
  if (r != 0) return r;
  *width = g_nTextWidth;
  *height = g_nTextHeight;
  return 0;
}

// The engine keeps the keys of open contexts distinct.
int32_t QorZQVApp_Android_GetTempFileNameKey(void*) {
  // The clock counts whole seconds, so calls within the same second can give equal keys.
  return static_cast<int32_t>(std::time(nullptr));
}

void QorZQVApp_Android_DeleteTempFIle(void* app, const char* path, int) {
  ServiceCall call(app);
  jmethodID m = call.Method("deleteTempFile", "(Ljava/lang/String;)V");
  if (m == nullptr) return;
  jstring s = call.Utf(path);
  call.env()->CallVoidMethod(call.obj(), m, s);
  call.Drop(s);
  // There is no result to report; this only clears an exception, which would otherwise still be
  // pending when control returns to the engine.
  call.Threw();
}

// inputFlag picks the mode. With 0, Java gets the path and only pixels are taken. Otherwise the
// path is null and Java has to deliver both pixels and JPEG bytes. The caller gets the full set or
// a null image with no JPEG, though width, height and bpp may already be written by then.
uint8_t* QorZQVApp_Android_GetImageObjectImageBuffer(void* app, const char* path, int index,
                                                     int style, uint8_t inputFlag, int* width,
                                                     int* height, int* bpp, uint8_t** jpeg,
                                                     int* jpegCount) {
  if (width == nullptr || height == nullptr || bpp == nullptr || jpeg == nullptr ||
      jpegCount == nullptr)
    return nullptr;
  ServiceCall call(app);
  jmethodID m = call.Method("loadUserStampImage", "(Ljava/lang/String;III)Z");
  if (m == nullptr) return nullptr;
  jstring s = inputFlag == 0 ? call.Utf(path) : nullptr;
  const jboolean ok =
      call.env()->CallBooleanMethod(call.obj(), m, s, index, style, static_cast<jint>(inputFlag));
  call.Drop(s);
  if (call.Threw() || !ok) {
    qorZQVJni_ReleaseImageSlot();
    qorZQVJni_ReleaseJpegSlot();
    return nullptr;
  }
  *width = g_pImageWidth;
  *height = g_pImageHeight;
  *bpp = g_pBitPixel;
  *jpeg = nullptr;
  *jpegCount = 0;
  if (inputFlag != 0) {
    *jpeg = TakeJpeg(jpegCount);
    // Without the JPEG bytes the pixels are of no use in this mode, so they are released instead
    // of staying for a later service.
    if (*jpeg == nullptr) {
      qorZQVJni_ReleaseImageSlot();
      return nullptr;
    }
  }
  uint8_t* image = g_ptempImage != nullptr ? TakeImage() : nullptr;
  if (image == nullptr) {
    // The JPEG copy already belongs to this call, and a caller that sees null would not free it.
    // With inputFlag 0 the pointer is null here.
    QorPF_MemFreeRelease(*jpeg);
    *jpeg = nullptr;
    *jpegCount = 0;
  }
  return image;
}

// The application has no method for index images.
uint8_t* QorZQVApp_Android_GetBackgroundIndexImageBuffer(void*, int, int*, int*, int*) {
  return nullptr;
}

// Copies height rows of width pixels into the image slot; sizes from Java are checked against
// the array first.
jint DeliverImage(JNIEnv* env, jintArray pixels, jint width, jint height, const jint* bpp) {
  // Emptied before the tests, so a refused delivery does not leave the pixels of an earlier one
  // behind for the waiting service.
  qorZQVJni_ReleaseImageSlot();
  if (pixels == nullptr) return 0;
  const jsize len = env->GetArrayLength(pixels);
  if (len <= 0 || width < 0 || height < 0) return 0;
  // height can only be 0 here, as negative values were refused above. Such a delivery carries
  // sizes without pixels and still answers 1.
  if (height < 1) {
    g_pImageWidth = width;
    g_pImageHeight = height;
    if (bpp != nullptr) g_pBitPixel = *bpp;
    return 1;
  }
  const int64_t count = static_cast<int64_t>(width) * height;
  // The array may be longer than needed but not shorter: 100 x 50 needs 5000 words, so 4999 are
  // refused, and of 6000 the last 1000 are ignored.
  if (count > len) return 0;
  jint* words = env->GetIntArrayElements(pixels, nullptr);
  if (words == nullptr) return 0;
  const size_t bytes = static_cast<size_t>(count) * 3;
  auto* image = static_cast<uint8_t*>(QorPF_MemAllocRelease(bytes));
  if (image != nullptr) qorZQVJni_Unpack(words, image, static_cast<size_t>(count));
  // Comes before the allocation test so that the array elements are released on the failing path
  // too.
  env->ReleaseIntArrayElements(pixels, words, 0);
  // A width of 0 needs 0 bytes, and a null buffer is then no failure.
  if (image == nullptr && bytes != 0) return 0;
  g_ptempImage = image;
  g_nTempImageBytes = image != nullptr ? bytes : 0;
  g_pImageWidth = width;
  g_pImageHeight = height;
  if (bpp != nullptr) g_pBitPixel = *bpp;
  return 1;
}

}  // namespace

// The pointer is set to null so that a second release does not free the same block again. Width,
// height and depth keep their values, so only the pointer tells whether an image is held.
void qorZQVJni_ReleaseImageSlot() {
  QorPF_MemFreeRelease(g_ptempImage);
  g_ptempImage = nullptr;
  g_nTempImageBytes = 0;
}

// Unlike the image slot, the recorded size is cleared along with the pointer, so no old count
// remains for a later delivery.
void qorZQVJni_ReleaseJpegSlot() {
  QorPF_MemFreeRelease(g_ptempJPEGImage);
  g_ptempJPEGImage = nullptr;
  g_nTempJpegBytes = 0;
  g_ntempBgImageBufSize = 0;
}

// Has to run before the engine needs a service: the functions registered here have internal
// linkage, so other source files can reach them only through these pointers. A new service needs
// its line here as well.
void SetCallback() {
  QorZQV_SetCallback_LoadJPEGFileToRawImageVoid(QorZQVApp_Android_LoadJPEGFileVoid);
  QorZQV_SetCallback_LoadJPEGFileToRawImageChar(QorZQVApp_Android_LoadJPEGFileChar);
  QorZQV_SetCallback_LoadTempJPEGMemoryToRawImage(QorZQVApp_Android_LoadJPEGMemory);
  QorZQV_SetCallback_LoadJPEGFileToJPEGImage(QorZQVApp_Android_LoadJPEGFileToJPEGImage);
  QorZQV_SetCallback_SaveRawImageToJPEGFile(QorZQVApp_Android_SaveJPEGFile);
  QorZQV_SetCallback_SaveRawImageToJPEGMemory(QorZQVApp_Android_SaveJPEGMemory);
  QorZQV_SetCallback_SaveJPEGFileWithLimitSizeChar(QorZQVApp_Android_SaveJPEGFileWithLimitSizeChar);
  QorZQV_SetCallback_SaveJPEGFileWithLimitSizeVoid(QorZQVApp_Android_SaveJPEGFileWithLimitSizeVoid);
  QorZQV_SetCallback_SaveJPEGMemoryToFile(QorZQVApp_Android_SaveJPEGMemoryToFile);
  QorZQV_SetCallback_UpdateImageRegion(QorZQVApp_Android_UpdateImageRegion);
  QorZQV_SetCallback_GetTextObjectImageBuffer(QorZQVApp_Android_GetTextObjectImageBuffer);
  QorZQV_SetCallback_GetStampObjectImageBuffer(QorZQVApp_Android_GetStampObjectImageBuffer);
  QorZQV_SetCallback_GetTextSize(QorZQVApp_Android_GetTextSize);
  QorZQV_SetCallback_GetTempFileNameKey(QorZQVApp_Android_GetTempFileNameKey);
  QorZQV_SetCallback_DeleteTempFIle(QorZQVApp_Android_DeleteTempFIle);
  QorZQV_SetCallback_GetImageObjectImageBuffer(QorZQVApp_Android_GetImageObjectImageBuffer);
  QorZQV_SetCallback_GetBackgroundIndexImageBuffer(QorZQVApp_Android_GetBackgroundIndexImageBuffer);
}

extern "C" {

// In these export names _1 is the JNI spelling of an underscore, so Java declares
// QorZQV_GetUIImageBuffer in com.qzo.dervik.ZQVLibs. The class, package and method names have to
// match on both sides, or the call does not link.
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetUIImageBuffer(JNIEnv* env, jobject,
                                                                    jintArray pixels, jint width,
                                                                    jint height) {
  return DeliverImage(env, pixels, width, height, nullptr);
}

// Differs from the UI image native only in recording the depth. The pixels are unpacked to 3 bytes
// each whatever bpp says.
KQ_EXPORT jint Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetJpegInfo(JNIEnv* env, jobject,
                                                               jintArray pixels, jint width,
                                                               jint height, jint bpp) {
  return DeliverImage(env, pixels, width, height, &bpp);
}

KQ_EXPORT void Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetBackGroundJpegInfo(JNIEnv* env, jobject,
                                                                         jbyteArray bytes,
                                                                         jint size) {
  // Done before the tests, so a refused call leaves the slot empty and the waiting service finds
  // no bytes.
  qorZQVJni_ReleaseJpegSlot();
  if (bytes == nullptr) return;
  const jsize len = env->GetArrayLength(bytes);
  // The recorded size may not claim more than the array holds.
  if (size < 0 || size > len || len == 0) return;
  // The whole array is copied but only size is recorded for the reader: with 65536 bytes and a
  // size of 20000, TakeJpeg hands out the first 20000. A size of 0 is stored too and reads back as
  // no JPEG.
  auto* copy = static_cast<uint8_t*>(QorPF_MemAllocRelease(static_cast<size_t>(len)));
  if (copy == nullptr) return;
  env->GetByteArrayRegion(bytes, 0, len, reinterpret_cast<jbyte*>(copy));
  g_ptempJPEGImage = copy;
  g_nTempJpegBytes = static_cast<size_t>(len);
  g_ntempBgImageBufSize = size;
}

KQ_EXPORT void Java_com_qzo_dervik_ZQVLibs_QorZQV_1GetTextSize(JNIEnv*, jobject, jint width,
                                                               jint height) {
  // Plain numbers with nothing to free, so a new call simply overwrites the last.
  // QorZQVApp_Android_GetTextSize picks them up after its Java method returns 0.
  g_nTextWidth = width;
  g_nTextHeight = height;
}

}  // extern "C"
