// Movies: the Android player's requests to Java, the frame that stands still
// while Java plays one, and the platform-neutral player with a movie event of
// a test platform.
#include <gtest/gtest.h>

#include <string>

#include "AppScope.h"
#include "CApplet.h"
#include "FakeJavaCallbacks.h"
#include "ICMoviePlayer.h"
#include "JNILink.h"
#include "RecordingApp.h"
#include "kq/testing.h"

namespace {

// The fake Java side records each call as an event number a, a number b and optional text. The
// three requests are read back in order: two plays with event 1, then one stop with event 4.
TEST(MoviePlayerAndroid, RequestsGoToJava) {
  AppScope scope;
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  ICMoviePlayer* player = ICMoviePlayer::GetInstance();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(ICMoviePlayer::GetInstance(), player);  // cached

  FakeJavaCallbacks::calls().movieAnswer = 77;
  EXPECT_EQ(player->Play(L"intro", 3), 77u);
  // Non-ASCII paths go as UTF-8: the length counts bytes.
  EXPECT_EQ(player->Play(L"f\u00e9\u4e2d.m4v", 0), 77u);
  player->Stop(12);
  auto calls = FakeJavaCallbacks::Of("movieEvent");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].a, 1);
  // b is the path length in UTF-8 bytes. "intro" is 5; the second path is 1 + 2 + 3 + 4 = 10,
  // since é takes two bytes and the Chinese character three.
  EXPECT_EQ(calls[0].b, 5);
  EXPECT_EQ(calls[0].data, "intro");
  EXPECT_EQ(calls[1].b, 10);
  EXPECT_EQ(calls[1].data, "f\xc3\xa9\xe4\xb8\xad.m4v");
  EXPECT_EQ(calls[2].a, 4);
  EXPECT_FALSE(calls[2].hasData);

  // Only the low byte of Java's answer counts: 0x100 reads as 0, while 0x1FF and -1 both read as
  // 255.
  for (int answer : {0, 1, 0x100, 0x1FF, -1}) {
    FakeJavaCallbacks::calls().movieQueryAnswer = answer;
    EXPECT_EQ(player->IsPlaying(0), answer & 0xFF) << answer;
  }
  EXPECT_EQ(player->GetVolume(), 1);
  EXPECT_EQ(player->HandleUpdate(16), 1);
  int value = 5;
  EXPECT_EQ(player->GetProperty(77, 2, value), 0);
}

// The GL context and the recording app are members, so they exist before SetUp runs JNILink_init
// and are destroyed only after TearDown has called JNILink_destroy.
class MovieFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
    ASSERT_EQ(JNILink_init(800, 480, 1024, "en", "English", "", "1", "0", "0", "4"), 0);
  }
  void TearDown() override {
    JNILink_destroy();
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  }
  kq::testing::GlesContext gl{64, 64};
  RecordingApp::Use app;
};

TEST_F(MovieFrameTest, FrameStandsStillWhileJavaPlaysAMovie) {
  // One tick with no movie answer set proves that the timer runs at all; without it the cases that
  // expect no tick would prove nothing.
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  ASSERT_EQ(RecordingApp::log().timers, 1);
  // A frame stands still when the low byte of the answer is not zero: 0x201 gives 1 and stops it,
  // 0x100 gives 0 and lets it tick.
  struct {
    int answer;
    bool ticks;
  } cases[] = {{1, false}, {0x42, false}, {0x100, true}, {0, true}, {0x201, false}};
  for (const auto& c : cases) {
    FakeJavaCallbacks::calls().movieQueryAnswer = c.answer;
    // The timer count runs on across the cases, so each case compares with the count just before
    // its own tick.
    const int before = RecordingApp::log().timers;
    ASSERT_EQ(JNILink_tickAndDraw(16), 0);
    EXPECT_EQ(RecordingApp::log().timers, before + (c.ticks ? 1 : 0)) << c.answer;
  }
}

// A platform that plays movies inside the engine.
class TestMovieEvent : public CMovieEvent {
 public:
  static int& created() {
    static int n = 0;
    return n;
  }
  static bool& failPlay() {
    static bool f = false;
    return f;
  }
  int Initialize() override { return 1; }
  void Destroy() override {}
  int Play() override { return failPlay() ? 0 : 1; }
  // Stop only marks the event as ended. The player lets go of it in its next HandleUpdate.
  int Stop() override {
    m_state = kEnded;
    return 1;
  }
  int Pause() override {
    m_state = kPaused;
    return 1;
  }
  int Resume() override {
    m_state = 1;
    return 1;
  }
  int HandleUpdate(int) override { return 1; }
  int GetLastErr() override { return 0; }
  // Each hook returns its own property number, so the result of SetProperty shows which hook was
  // reached.
  int ApplyProperty2() override { return 2; }
  int ApplyProperty3() override { return 3; }
  int ApplyProperty4() override { return 4; }
  int ApplyProperty5() override { return 5; }
  int ApplyProperty6() override { return 6; }
  int ApplyProperty7() override { return 7; }
  int ApplyProperty8() override { return 8; }
  int ApplyProperty9() override { return 9; }
};

TEST(MovieEvent, PropertiesAndVolume) {
  TestMovieEvent e;
  EXPECT_EQ(e.SetProperty(9, 1234), 9);
  int value = 0;
  EXPECT_EQ(e.GetProperty(9, value), 1);
  EXPECT_EQ(value, 1234);
  EXPECT_EQ(e.SetProperty(1, 5), 0);  // read-only
  EXPECT_EQ(e.SetProperty(10, 5), 0);
  // Starts at 3 so that the 0 below shows a refused read clearing the output.
  value = 3;
  EXPECT_EQ(e.GetProperty(10, value), 0);
  EXPECT_EQ(value, 0);
  // Volumes above 10 are cut to 10.
  e.SetVolume(200);
  EXPECT_EQ(e.m_volume, 10);
  e.SetFileName(L"a.m4v");
  e.SetFileName(L"b");
  EXPECT_EQ(std::wstring(e.m_fileName.m_pData), L"b");
}

TEST(MoviePlayer, NeutralPlayerWithoutPlatformEvents) {
  AppScope scope;
  CMoviePlayer* player = new CMoviePlayer();
  EXPECT_EQ(player->Play(L"intro", 0), 0u);  // this platform makes no movie events
  EXPECT_EQ(player->IsPlaying(0), 0);
  player->SetVolume(15);
  EXPECT_EQ(player->GetVolume(), 10);
  player->SetSoundEnabled(1);
  EXPECT_EQ(player->GetSoundEnabled(), 1);
  EXPECT_EQ(player->HandleUpdate(16), 1);
  // Handing a movie event in by hand drives the rest.
  TestMovieEvent* e = new TestMovieEvent();
  e->SetEventId(4);
  // From here the player holds the event. The test never deletes e and does not use it after the
  // update that drops it.
  player->m_pEvent = e;
  EXPECT_EQ(player->SetProperty(4, 3, 8), 3);
  // Properties are matched by event id: the event has id 4, so a request for 5 is refused.
  EXPECT_EQ(player->SetProperty(5, 3, 8), 0);
  int value = 0;
  EXPECT_EQ(player->GetProperty(4, 3, value), 1);
  EXPECT_EQ(value, 8);
  player->HandleEvent(0x54246DE3, 0, 0);  // focus lost
  EXPECT_EQ(player->IsSuspended(), 1);
  EXPECT_EQ(e->IsPaused(), 1);
  player->HandleEvent(0x75424363, 0, 0);
  EXPECT_EQ(player->IsSuspended(), 0);
  // The event has id 4, yet asking for 99 still reports a movie playing.
  EXPECT_EQ(player->IsPlaying(99), 1);
  player->HandleEvent(0x36754280, 0, 0);   // stop: the event ends ...
  EXPECT_EQ(player->HandleUpdate(16), 1);  // ... and the update drops it
  EXPECT_EQ(player->m_pEvent, nullptr);
  delete player;
}

}  // namespace
