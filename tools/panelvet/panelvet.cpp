/*
 * Tests the LCD data path from a JNI call: it wakes the display, writes a marker at the start of
 * each framebuffer page, pans to that page, and then asks the driver's test device what arrived.
 * The native method is bound to its Java class when the library is loaded. Its result is 1 for a
 * match, 0 for a mismatch and -1 when the test could not be carried out.
 */
#include "panelvet.h"

#include <android/log.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "android_runtime/AndroidRuntime.h"
#include "kq/export.h"
#include "panel_machine.h"

namespace {

constexpr jint kJniVersion = 0x10004;  // JNI 1.4
constexpr uint8_t kMarker = 0xAA;
constexpr size_t kMarkerBytes = 4;
constexpr int kAnswerBytes = 3;

#define PANEL_LOG(...) __android_log_print(ANDROID_LOG_INFO, kPanelVetTag, __VA_ARGS__)

const JNINativeMethod kMethods[] = {
    {const_cast<char*>("panelVet"), const_cast<char*>("()I"),
     reinterpret_cast<void*>(
         com_qzo_android_app_rilsupport_commandaction_RilActionService_panelVet)},
};

// Asks the LCD driver's test device whether the panel received the marker: 1, 0, or -1.
int ReadVerdict() {
  int fd = panelvet::OpenTestDevice();
  if (fd < 0) return -1;
  char answer[kAnswerBytes] = {};
  ssize_t n = read(fd, answer, sizeof answer);
  // A short answer is no verdict, so it counts as a test that could not be run (-1) and not as a
  // mismatch (0).
  if (n < kAnswerBytes) {
    close(fd);
    return -1;
  }
  PANEL_LOG("LCD test: nbyte = %d, %x, %x, %x\n", static_cast<int>(n), answer[0], answer[1],
            answer[2]);
  bool pass = true;
  // char may be signed, and 0xAA would then compare as -86 against 170; the cast prevents that.
  for (char c : answer) pass = pass && static_cast<uint8_t>(c) == kMarker;
  PANEL_LOG("LCD test: Result = %s\n", pass ? "LCD_DATA_PASS" : "LCD_DATA_FAIL");
  close(fd);
  return pass ? 1 : 0;
}

}  // namespace

jint com_qzo_android_app_rilsupport_commandaction_RilActionService_panelVet(JNIEnv*, jobject) {
  PANEL_LOG("LCD test: LCD test program started\n");
  panelvet::WakeDisplay();
  panelvet::WaitForDisplay();

  int fb = panelvet::OpenFramebuffer();
  if (fb < 0) return -1;
  fb_var_screeninfo info;
  if (!panelvet::GetScreenInfo(fb, &info)) {
    PANEL_LOG("Bad vscreeninfo ioctl\n");
    close(fb);
    return -1;
  }
  if (info.yres == 0) {
    close(fb);
    return -1;
  }
  // At 32 bits and 1080 by 1920 a page is 8294400 bytes; a virtual height of 3840 makes two pages.
  uint64_t pageBytes = static_cast<uint64_t>(info.bits_per_pixel / 8) * info.xres * info.yres;
  uint32_t pages = info.yres_virtual / info.yres;
  PANEL_LOG("LCD test: vinfo.xres = %d, vinfo.yres = %d, vinfo.bits_per_pixel = %d\n",
            static_cast<int>(info.xres), static_cast<int>(info.yres),
            static_cast<int>(info.bits_per_pixel));
  PANEL_LOG("LCD test: vinfo.yres_virtual = %d, fb_num  = %d\n",
            static_cast<int>(info.yres_virtual), static_cast<int>(pages));
  // Every page must have room for the marker, and the mapping must be addressable.
  uint64_t mapBytes = pageBytes * pages;
  // Dividing the product back shows whether the 64-bit multiplication wrapped; pages is tested
  // first so that the division never has a zero divisor.
  if (pages == 0 || pageBytes < kMarkerBytes || mapBytes / pages != pageBytes ||
      mapBytes > SIZE_MAX) {
    close(fb);
    return -1;
  }
  uint8_t* map = static_cast<uint8_t*>(panelvet::MapFramebuffer(fb, static_cast<size_t>(mapBytes)));
  if (map == nullptr) {
    close(fb);
    return -1;
  }

  info.xoffset = 0;
  info.yoffset = 0;
  for (uint32_t i = 0; i < pages; ++i) {
    memset(map + i * pageBytes, kMarker, kMarkerBytes);
    info.yoffset = i * info.yres;
    panelvet::PutScreenInfo(fb, &info);
  }

  int result = ReadVerdict();
  munmap(map, static_cast<size_t>(mapBytes));
  close(fb);
  return result;
}

extern "C" KQ_EXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  PANEL_LOG("JNI_OnLoad:OnLoad call");
  jint result = -1;
  void* envp = nullptr;
  if (vm->GetEnv(&envp, kJniVersion) != JNI_OK) {
    PANEL_LOG("JNI_OnLoad:Version diff");
  } else {
    JNIEnv* env = static_cast<JNIEnv*>(envp);
    jclass cls = env->FindClass(kRilActionServiceClass);
    // A failed FindClass leaves an exception pending, which has to be cleared before further JNI
    // calls.
    if (cls == nullptr) env->ExceptionClear();
    if (cls == nullptr || android::AndroidRuntime::registerNativeMethods(
                              env, kRilActionServiceClass, kMethods, 1) == -1) {
      PANEL_LOG("JNI_OnLoad:register fail");
    } else {
      PANEL_LOG("JNI_OnLoad:Load pass");
      // The VM accepts the library only if it gets a supported version back; -1 makes the load
      // fail.
      result = kJniVersion;
    }
    if (cls != nullptr) env->DeleteLocalRef(cls);
  }
  PANEL_LOG("JNI_OnLoad:result=%d", result);
  return result;
}
