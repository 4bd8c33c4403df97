// The link entry points driven as the bridge drives them, against a real
// headless GLES context, with a recording application and fake Java callbacks.
#include <gtest/gtest.h>
#include <limits.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CAppInfo.h"
#include "CApplet.h"
#include "CStrChar.h"
#include "CFileMgr_Android.h"
#include "FakeJavaCallbacks.h"
#include "ICCore.h"
#include "JNILink.h"
#include "RecordingApp.h"
#include "kq/log_capture.h"
#include "kq/testing.h"
#include "np_mem.h"

namespace {

// Gives each test a GL context, fake Java callbacks and an application that records what reaches
// it. Tests call Init themselves, because several set a failure or a flag that must be in place
// before the application is made. TearDown then destroys the applet while the GL context and the
// recorder still exist, since members go only after it has run.
class JNILinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
    // The second value is the debug flag. With it at zero a test starts silent, even when the one
    // before left the flag on.
    JNILink_setJavaGeneratedConstants(0, 0, 0, 0, 0, 0, 0, 0);
  }
  // The result of JNILink_destroy is ignored, because a test may have destroyed the applet
  // already, which gives -505. The height adjust is a global that would carry over into the next
  // test's scale factors, and the fakes go back in because one test replaces them with nulls.
  void TearDown() override {
    JNILink_destroy();
    JNILink_setHeightAdjust(0);
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  }
  // Returns the link's result instead of asserting it, so the same helper serves the tests that
  // expect -1 or -505. The three texts "2", "3", "4" are the version, which the debug line joins
  // as 2.3.4, and "10" is the platform version.
  int Init(int w = 800, int h = 480) {
    return JNILink_init(w, h, 1024, "de", "Deutsch", "dev-1", "2", "3", "4", "10");
  }
  // Event ids delivered so far, sensor samples left out.
  static std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    // Frames also deliver accelerometer samples; leaving them out lets a test compare the exact
    // order of the other events.
    for (const auto& e : RecordingApp::log().events)
      if (e.id != kEventAccelerometer) ids.push_back(e.id);
    return ids;
  }

  // Declared before the recorder so that it is built first and destroyed last.
  kq::testing::GlesContext gl{64, 64};
  RecordingApp::Use app;
};

TEST_F(JNILinkTest, InitSetsScreenStateAndFirstFrameDeliversStartThenPaint) {
  ASSERT_EQ(Init(800, 480), 0);
  // The factors are the screen size over 480 by 320: 800 / 480 across and 480 / 320 = 1.5 down.
  EXPECT_FLOAT_EQ(__zemrajni_scale2D_factor_x, 800.0f / 480.0f);
  EXPECT_FLOAT_EQ(__zemrajni_scale2D_factor_y, 1.5f);
  EXPECT_EQ(ZEMRAJNI_LANDSCAPE, 1);
  EXPECT_EQ(__zemrajni_real_width, 800);
  // 0x10000 is 1.0 in 16.16 fixed point: no scaling between the drawn and the real size.
  EXPECT_EQ(__zemrajni_upscale_factor_x, 0x10000);
  EXPECT_EQ(__zemrajni_downscale_factor_y, 0x10000);
  EXPECT_NE(gpMem, nullptr);
  EXPECT_STREQ(CApplet::sm_deviceLocale, "de");
  EXPECT_STREQ(CApplet::sm_platformVersion, "10");

  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{0x67542658u, 0x24314258u}));  // start, then paint
  EXPECT_EQ(RecordingApp::log().timers, 1);
  // The up-time is the sum of the frame times, so one frame of 16 ms after Init reads 16, whatever
  // earlier tests had counted.
  EXPECT_EQ(__zemrajni_uptimeMS, 16u);
}

TEST_F(JNILinkTest, PortraitScreenIsNotLandscape) {
  ASSERT_EQ(Init(480, 800), 0);
  // The divisors do not swap with the orientation: 480 / 480 = 1.0 across and 800 / 320 = 2.5
  // down.
  EXPECT_FLOAT_EQ(__zemrajni_scale2D_factor_x, 1.0f);
  EXPECT_FLOAT_EQ(__zemrajni_scale2D_factor_y, 2.5f);
  EXPECT_EQ(ZEMRAJNI_LANDSCAPE, 0);
}

TEST_F(JNILinkTest, FailedStartGivesMinusOneAndLaterFramesNeverTick) {
  // Must be set before Init, which makes and starts the application. The -1 of a failed start
  // differs from the -505 of a failed reservation: here the applet object remains, so
  // JNILink_destroy below still has something to unload and returns 0.
  RecordingApp::initResult() = 1;
  ASSERT_EQ(Init(), -1);
  JNILink_keyPressed(19);
  int result = JNILink_tickAndDraw(16);
  EXPECT_EQ(result, -505);
  EXPECT_TRUE(RecordingApp::log().events.empty());
  EXPECT_EQ(RecordingApp::log().timers, 0);
  // Destroy unloads what the failed start left and releases the block.
  EXPECT_EQ(JNILink_destroy(), 0);
  EXPECT_EQ(RecordingApp::log().frees, 1);
  EXPECT_EQ(gpMem, nullptr);
  EXPECT_EQ(pApplet, nullptr);
}

TEST_F(JNILinkTest, ReservationFailureGivesMinus505AndNoApplet) {
  // The failure stays switched on until it is switched off, so it is cleared before the first
  // check. The second Init in this test depends on that.
  JNILinkSetReservationFailure(true);
  const int result = Init();
  JNILinkSetReservationFailure(false);
  EXPECT_EQ(result, -505);
  EXPECT_EQ(pApplet, nullptr);
  EXPECT_EQ(gpMem, nullptr);
  EXPECT_EQ(gMS, nullptr);
  EXPECT_EQ(CApplet::m_pApp, nullptr);
  EXPECT_EQ(RecordingApp::log().inits, 0);  // no application was made
  JNILink_keyPressed(19);
  EXPECT_EQ(JNILink_tickAndDraw(16), -505);
  // There is no applet to destroy, so the call reports -505, unlike after a failed start.
  EXPECT_EQ(JNILink_destroy(), -505);
  // Once the memory is there, the library starts normally.
  ASSERT_EQ(Init(), 0);
  EXPECT_NE(gpMem, nullptr);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{0x67542658u, 0x24314258u}));  // the key was never queued
}

TEST_F(JNILinkTest, WithoutAppletEntriesAreHarmless) {
  EXPECT_EQ(JNILink_destroy(), -505);
  JNILink_keyPressed(19);
  JNILink_pointerPressed(1, 2);
  JNILink_systemEvent(1);
  JNILink_requestAudioData();
  // The clock advances even when there is no applet to tick: the frame of 5 ms is counted although
  // it returns -505. After the application has quit the opposite holds, as the exit test checks.
  uint32_t before = __zemrajni_uptimeMS;
  EXPECT_EQ(JNILink_tickAndDraw(5), -505);
  EXPECT_EQ(__zemrajni_uptimeMS, before + 5);
}

TEST_F(JNILinkTest, ExitAppUnloadsOnceAndCallsJavaDestroyOnce) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  // The game quits while it handles a key, inside the frame.
  RecordingApp::log().exitOn = kEventKeyDown;
  JNILink_keyPressed(4);
  EXPECT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(FakeJavaCallbacks::calls().destroys, 1);
  EXPECT_EQ(RecordingApp::log().deletes, 1);
  EXPECT_EQ(CApplet::m_pApp, nullptr);
  uint32_t uptime = __zemrajni_uptimeMS;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(FakeJavaCallbacks::calls().destroys, 1);
  EXPECT_EQ(__zemrajni_uptimeMS, uptime);  // later frames return at once
  // Only the application went away with the exit. The applet is still there, so this returns 0 and
  // not -505.
  EXPECT_EQ(JNILink_destroy(), 0);
}

TEST_F(JNILinkTest, ExitAppBetweenFramesStillUnloadsOnce) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
  // Taken after ExitApp, so an unchanged count shows that the next frame goes to the unload
  // without a timer tick for the application.
  int timers = RecordingApp::log().timers;
  EXPECT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(RecordingApp::log().timers, timers);  // no tick once quitting
  EXPECT_EQ(FakeJavaCallbacks::calls().destroys, 1);
  EXPECT_EQ(CApplet::m_pApp, nullptr);
  EXPECT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(FakeJavaCallbacks::calls().destroys, 1);
}

TEST_F(JNILinkTest, NullJavaCallbacksAreNotCalled) {
  // Replaces the fakes from SetUp with sixteen nulls. With no Java side to hand the address to,
  // LaunchURL has to answer 0, and the unload has to finish without the destroy callback.
  JNILink_initCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  const wchar_t url[] = L"http://example.invalid/";
  EXPECT_EQ(CApplet::m_pCore->LaunchURL(url, 0), 0);
  CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
  EXPECT_EQ(JNILink_tickAndDraw(16), 0);  // unloads without a destroy callback
  EXPECT_EQ(CApplet::m_pApp, nullptr);
}

TEST_F(JNILinkTest, KeyFloodQueues499AndDropsTheRest) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  // Drops the start and paint of the first frame, so that the counts below cover the flood alone.
  RecordingApp::log().events.clear();
  for (int i = 0; i < 600; ++i) JNILink_keyPressed(30);
  // Of the 600 presses 499 fit and 101 are lost. A full queue refuses new events and keeps the old
  // ones, so the frame after it delivers presses only.
  EXPECT_EQ(pApplet->m_queue.Count(), 499);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  const auto& events = RecordingApp::log().events;
  ASSERT_EQ(events.size(), 499u);  // no room for the sample or the paint
  // Android key code 30 is the letter B, which reaches the application as 98, the ASCII code of
  // 'b'.
  for (const auto& e : events) ASSERT_EQ(e, (RecordingApp::Event{kEventKeyDown, 98, 0}));
  RecordingApp::log().events.clear();
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  // The paint was lost for one frame only: once the queue has drained, the next frame has room for
  // it again, as its last event.
  EXPECT_EQ(RecordingApp::log().events.back().id, kEventPaint);
}

TEST_F(JNILinkTest, PointerCoordinatesPassUnchangedIncludingLargeOnes) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  RecordingApp::log().events.clear();
  JNILink_pointerPressed(300, 200);
  JNILink_pointerDragged(-1, 5);
  // 40000 x 65536 does not fit 32 bits; the point must still come through.
  JNILink_pointerReleased(40000, 70000);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  const auto& ev = RecordingApp::log().events;
  // At least three, because the frame adds its own events after the touches.
  ASSERT_GE(ev.size(), 3u);
  // The point is packed with y in the high half and x in the low half: 200 is 0xC8 and 300 is
  // 0x12C. A negative coordinate must not spill into the other half, so the drag to (-1, 5) gives
  // 0xFFFF below an untouched 5.
  EXPECT_EQ(ev[0], (RecordingApp::Event{kEventTouchPressed, 0, 0x00C8012Cu}));
  EXPECT_EQ(ev[1], (RecordingApp::Event{kEventTouchDragged, 0, (5u << 16) | 0xFFFFu}));
  EXPECT_EQ(ev[2], (RecordingApp::Event{kEventTouchReleased, 0, PackTouchPoint(40000, 70000)}));
}

TEST_F(JNILinkTest, ScreenSizeChangeAppliesHeightAdjust) {
  ASSERT_EQ(Init(800, 480), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  RecordingApp::log().events.clear();
  JNILink_setHeightAdjust(40);
  // The adjust is given in unscaled units and kept in screen pixels: 40 x 1.5 = 60.
  EXPECT_EQ(__zemrajni_screen_height_adjust, 60);
  EXPECT_FLOAT_EQ(__zemrajni_scale2D_factor_y, 1.5f);  // not before event 6
  JNILink_systemEvent(3);
  JNILink_systemEvent(6);
  // System event 6 takes the 60 pixels off the height, 480 - 60 = 420, and divides by 320 again.
  // The width and its factor stay as they were.
  EXPECT_FLOAT_EQ(__zemrajni_scale2D_factor_y, 420.0f / 320.0f);
  EXPECT_FLOAT_EQ(__zemrajni_scale2D_factor_x, 800.0f / 480.0f);
  EXPECT_EQ(pApplet->m_height, 420);
  EXPECT_EQ(__zemrajni_invalidate_dimensions, 1);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  const auto& ev = RecordingApp::log().events;
  ASSERT_GE(ev.size(), 2u);
  // The size change comes first although system event 3 was sent before event 6, so event 3 put
  // nothing ahead of it.
  EXPECT_EQ(ev[0].id, kEventScreenSizeChanged);
  EXPECT_EQ(ev[1].id, kEventPaint);
}

TEST_F(JNILinkTest, HeightAdjustOutOfRangeClampsInsteadOfOverflowing) {
  ASSERT_EQ(Init(800, 480), 0);
  JNILink_setHeightAdjust(2000000000);
  // The limits are the whole-number range of a 16.16 value, 32767 down to -32768. Two thousand
  // million times the scale would not fit 32 bits.
  EXPECT_EQ(__zemrajni_screen_height_adjust, 0x7FFFFFFF >> 16);
  JNILink_setHeightAdjust(-2000000000);
  EXPECT_EQ(__zemrajni_screen_height_adjust, -32768);
}

TEST_F(JNILinkTest, FocusLossAndGainThroughSystemEvents) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  RecordingApp::log().events.clear();
  // Five calls leave a short list: focus gained while focused gives just a paint, the first loss
  // is delivered, the second adds nothing, and the gain after it is delivered once. The texture
  // flag is already raised before a frame has run.
  JNILink_systemEvent(2);  // still focused: paint only
  JNILink_systemEvent(1);
  JNILink_systemEvent(1);
  JNILink_systemEvent(2);
  JNILink_systemEvent(4);
  EXPECT_EQ(__zemrajni_gl_textures_need_reloading, 1);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  std::vector<uint32_t> expected = {kEventPaint, kEventFocusLost, kEventFocusGained, kEventPaint};
  EXPECT_EQ(Ids(), expected);
}

TEST_F(JNILinkTest, TextsAreCutToTheirArrays) {
  // A copy, since the array is static and holds whatever an earlier test left there. The null
  // platform text below must keep exactly this.
  std::string platformBefore = CApplet::sm_platformVersion;
  std::string id256(256, 'x');
  ASSERT_EQ(JNILink_init(800, 480, 512, "abcdefghijklmnopqrst", "English", id256.c_str(), "123",
                         "4", "5", nullptr),
            0);
  // Nine of the twenty letters survive, which leaves the last place for the terminator. The
  // version part "123" is cut to two characters in the same way, while a device id of 256
  // characters is kept whole.
  EXPECT_STREQ(CApplet::sm_deviceLocale, "abcdefghi");
  EXPECT_EQ(std::string(CApplet::sm_deviceID), id256);
  EXPECT_STREQ(CApplet::sm_versionMajor, "12");
  EXPECT_EQ(CApplet::sm_platformVersion, platformBefore);  // a null text leaves the old one
}

TEST_F(JNILinkTest, DebugLinesOnlyWithTheDebugFlag) {
  std::vector<std::string> lines;
  // The lambda captures nothing so that it can be passed as a plain function pointer; the vector
  // travels through the ctx argument. Priority 6 is Android's error level, so lines of other
  // levels or tags are not counted.
  kq_log_set_capture(
      [](int prio, const char* tag, const char* msg, void* ctx) {
        if (std::string(tag) == "ZemraGame" && prio == 6)
          static_cast<std::vector<std::string>*>(ctx)->push_back(msg);
      },
      &lines);
  ASSERT_EQ(Init(), 0);
  JNILink_javaToNativeFacebook(1, 2, "x");
  EXPECT_TRUE(lines.empty());
  // The flag is changed between two complete runs, so that the second Init writes its lines from
  // the first step on.
  JNILink_destroy();
  JNILink_setJavaGeneratedConstants(0, 1, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(Init(), 0);
  JNILink_javaToNativeFacebook(1, 2, "x");
  // Ends the capture before the test returns: the callback writes into a local vector, and
  // TearDown still has the debug flag on when it destroys the applet.
  kq_log_set_capture(nullptr, nullptr);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "upscalexy: (1.000000,1.000000)   downscalexy: (1.000000,1.000000)");
  EXPECT_NE(
      std::find(
          lines.begin(), lines.end(),
          "locale: de    language: Deutsch    deviceID: dev-1    version: 2.3.4    platform: 10"),
      lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CApplet::Load...4 rc = 0"), lines.end());
  EXPECT_EQ(lines.back(), "aaa");
}

TEST_F(JNILinkTest, SecondInitWithoutDestroyReplacesTheApplication) {
  ASSERT_EQ(Init(), 0);
  // Init finds the first application still running and has to delete it before it makes its own.
  // One delete and the new width show that the second one took its place.
  ASSERT_EQ(Init(640, 360), 0);
  EXPECT_EQ(RecordingApp::log().deletes, 1);  // the first one, not leaked
  EXPECT_EQ(pApplet->m_width, 640);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
}

// Needs neither a GL context nor an applet, because the setters only write static values that a
// later start reads.
TEST(JNILinkSetters, GLAttributesTable) {
  JNILink_initGLAttributes(565, 1, 1, 24, 8);
  EXPECT_EQ(CApplet::sm_glColorDepth, 0x21302);
  EXPECT_EQ(CApplet::sm_glDepthFormat, 0x5B0103);
  EXPECT_EQ(CApplet::sm_glStencilFormat, 0x5F0101);

  std::vector<std::string> lines;
  kq_log_set_capture(
      [](int prio, const char* tag, const char* msg, void* ctx) {
        if (std::string(tag) == "ZemraGame")
          static_cast<std::vector<std::string>*>(ctx)->push_back(msg);
      },
      &lines);
  JNILink_setJavaGeneratedConstants(0, 1, 0, 0, 0, 0, 0, 0);
  JNILink_initGLAttributes(555, 2, 0, 12, 4);
  JNILink_setJavaGeneratedConstants(0, 0, 0, 0, 0, 0, 0, 0);
  // Same call as before with the flag cleared. The count of three lines below therefore belongs to
  // the first call alone.
  JNILink_initGLAttributes(555, 2, 0, 12, 4);  // no lines without the flag
  kq_log_set_capture(nullptr, nullptr);
  // The unsupported sizes 555, 12 and 4 end in the same three formats as 565, 24 and 8 did, while
  // the GL version is taken as given.
  EXPECT_EQ(CApplet::sm_glColorDepth, 0x21302);
  EXPECT_EQ(CApplet::sm_glDepthFormat, 0x5B0103);
  EXPECT_EQ(CApplet::sm_glStencilFormat, 0x5F0101);
  EXPECT_EQ(CApplet::sm_glVersionMajor, 2);
  EXPECT_EQ(CApplet::sm_glVersionMinor, 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "!!!!WARNING!!!! Unsupported color depth passed: 555   GL: 2.0");

  const struct {
    int colour, depth, stencil, wantColour, wantDepth, wantStencil;
  } rows[] = {
      {444, 16, 16, 0x75402, 0x5A0102, 0x600102},
      {888, 32, 32, 0xE4404, 0x5C0104, 0x610104},
      {565, 0, 0, 0x21302, 0, 0},
  };
  // Each row differs from the one before it in all three formats, so a value left over from the
  // last call cannot pass. The last row shows that sizes of zero give format 0.
  for (const auto& r : rows) {
    JNILink_initGLAttributes(r.colour, 1, 1, r.depth, r.stencil);
    EXPECT_EQ(CApplet::sm_glColorDepth, r.wantColour) << r.colour;
    EXPECT_EQ(CApplet::sm_glDepthFormat, r.wantDepth) << r.depth;
    EXPECT_EQ(CApplet::sm_glStencilFormat, r.wantStencil) << r.stencil;
  }
}

TEST(JNILinkSetters, PathsAreWidenedCutAndTerminated) {
  const char bytes[] = {'/', 'a', static_cast<char>(0xE9), 'b'};
  JNILink_initStoreDirPath(bytes, 4);
  // The source has no terminator, only a length of 4, so the zero at index 4 has to come from the
  // setter. The byte 0xE9 is 233, or 233 - 256 = -23 as a signed char, and widening keeps that
  // sign.
  EXPECT_EQ(CFileMgr_Android::sm_wcsResPath[0], L'/');
  EXPECT_EQ(CFileMgr_Android::sm_wcsResPath[2], static_cast<wchar_t>(-23));  // sign-extended
  EXPECT_EQ(CFileMgr_Android::sm_wcsResPath[4], 0);
  JNILink_initStoreDirPath(nullptr, 0);  // the program's other tests run without a store path

  // Any path the system accepts is kept whole; a longer text is cut at the buffer.
  const std::string deepName(PATH_MAX - 1, 'n'), longName(PATH_MAX + 100, 'n');
  JNILink_initResFileName(deepName.c_str(), static_cast<int>(deepName.size()));
  // A text of PATH_MAX - 1 characters is the longest that fits with its terminator: its last
  // character sits at PATH_MAX - 2 and the zero right behind it.
  EXPECT_EQ(CFileMgr_Android::sm_wcsResFileName[PATH_MAX - 2], L'n');
  EXPECT_EQ(CFileMgr_Android::sm_wcsResFileName[PATH_MAX - 1], 0);
  JNILink_initResFileName(longName.c_str(), static_cast<int>(longName.size()));
  EXPECT_EQ(CFileMgr_Android::sm_wcsResFileName[PATH_MAX - 1], 0);
  JNILink_initResFileName(nullptr, 12);
  // The null pointer wins over the stated length of 12: the long name from before is emptied and
  // nothing is read.
  EXPECT_EQ(CFileMgr_Android::sm_wcsResFileName[0], 0);

  JNILink_initSDCardResPath(deepName.c_str(), static_cast<int>(deepName.size()));
  EXPECT_EQ(std::string(CFileMgr_Android::sm_SDCardResFilePath), deepName);
  JNILink_initSDCardResPath(longName.c_str(), static_cast<int>(longName.size()));
  EXPECT_EQ(std::string(CFileMgr_Android::sm_SDCardResFilePath).size(), std::size_t{PATH_MAX - 1});
  // Setting the card path also marks the resource file as being on the card. No setter used here
  // takes the mark back, so the test clears it by hand further down.
  EXPECT_TRUE(CFileMgr_Android::sm_bResFileIsOnSDCard);

  // The order is length, descriptor, offset. Three different numbers make a swapped pair show up,
  // and zeros are put back because the fields are static.
  JNILink_initFileFixes(5000, 7, 1000);
  EXPECT_EQ(CFile_Android::sm_resourceFileLength, 5000);
  EXPECT_EQ(CFileMgr_Android::sm_resourceFileDescriptor, 7);
  EXPECT_EQ(CFile_Android::sm_resourceFileOffset, 1000);
  JNILink_initFileFixes(0, 0, 0);
  CFileMgr_Android::sm_bResFileIsOnSDCard = false;

  JNILink_setAdOffsets(320, 50);
  EXPECT_EQ(__zemrajni_screen_offset_x, 320);
  EXPECT_EQ(__zemrajni_screen_offset_y, 50);
  JNILink_setAdOffsets(0, 0);

  // The buffers start zeroed, and the combined value is 0 only if the call puts no text into any
  // of the three.
  char a[65] = {0}, b[65] = {0}, c[65] = {0};
  JNILink_jr89w3fs(a, b, c);
  EXPECT_EQ(a[0] | b[0] | c[0], 0);
}

TEST(JNILinkFixed, MultiplyAndDivide) {
  // In 16.16 these are 2.0 x 1.5 = 3.0, then -1.0 x 0.5 = -0.5, and 3.0 / 2.0 = 1.5.
  EXPECT_EQ(zemrajni_fixedmul(0x20000, 0x18000), 0x30000);
  EXPECT_EQ(zemrajni_fixedmul(-0x10000, 0x8000), -0x8000);
  EXPECT_EQ(zemrajni_fixeddiv(0x30000, 0x20000), 0x18000);
  // The smallest negative value over 3 is a third of a unit. Cutting toward zero gives 0, where
  // rounding down would give -1. In the same way -65536 / 3 = -21845.33 becomes -21845.
  EXPECT_EQ(zemrajni_fixeddiv(-1, 0x30000), 0);             // toward zero
  EXPECT_EQ(zemrajni_fixeddiv(-0x10000, 0x30000), -21845);  // -1/3
  // Division by zero saturates rather than trapping.
  EXPECT_EQ(zemrajni_fixeddiv(5, 0), 0x7FFFFFFF);
  // The sign of the dividend picks the limit: 5 gives the largest int, -5 the smallest, and 0 / 0
  // stays 0.
  EXPECT_EQ(zemrajni_fixeddiv(-5, 0), static_cast<int>(0x80000000u));
  EXPECT_EQ(zemrajni_fixeddiv(0, 0), 0);
}

}  // namespace

namespace {

TEST_F(JNILinkTest, CoreAnswersFromTheTextsJavaHandedOver) {
  ASSERT_EQ(JNILink_init(800, 480, 1024, "en_GB", "English", "abc", "1", "0", "1", "4.1"), 0);
  // A core of the test's own, apart from the applet's, so the test deletes it at the end.
  ICCore* core = ICCore::CreateInstance();
  ASSERT_NE(core, nullptr);
  CStrChar locale;
  EXPECT_EQ(core->DetectLocale(locale), 1);
  EXPECT_STREQ(locale.m_pData, "en_GB");
  CStrChar language;
  EXPECT_EQ(core->DetectLanguage(language), 1);
  EXPECT_STREQ(language.m_pData, "English");
  struct {
    CStrWChar* got;
    const wchar_t* want;
  } rows[] = {
      {core->GetDeviceIdentifier(), L"abc"},
      {core->GetPlatformName(), L"Android"},
      {core->GetPlatformIdentifier(), L"android"},
      {core->GetPlatformVersion(), L"4.1"},
  };
  // Each getter hands out a new wide string that belongs to the caller, hence the delete after the
  // comparison.
  for (auto& r : rows) {
    ASSERT_NE(r.got, nullptr);
    EXPECT_EQ(std::wstring(r.got->m_pData), r.want);
    delete r.got;
  }
  delete core;

  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  CAppInfo* info = CAppInfo::GetInstance();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(CAppInfo::GetInstance(), info) << "one object, kept in the singleton table";
  EXPECT_EQ(std::wstring(info->GetApplicationName().m_pData), L"Vaylo 2");
  EXPECT_EQ(std::wstring(info->GetApplicationVariant().m_pData), L"full");
  EXPECT_EQ(info->GetBuildTag().m_nLength, 0);
  // The three numbers match the texts "1", "0" and "1" given to JNILink_init above.
  EXPECT_EQ(info->GetVersionMajor(), 1);
  EXPECT_EQ(info->GetVersionMinor(), 0);
  EXPECT_EQ(info->GetVersionMicro(), 1);
}

}  // namespace
