// Steady frames and audio pulls of the running game allocate nothing: every
// heap entry point of the process is counted, not only the engine's own.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <new>
#include <utility>
#include <vector>

#include "CApplet.h"
#include "CGameApp.h"
#include "CRootNode.h"
#include "CMedia.h"
#include "ICMediaPlayer.h"
#include "SoundWriter.h"
#include "FakeJavaCallbacks.h"
#include "JNILink.h"
#include "SamplePackFiles.h"
#include "alloc_counter.h"
#include "kq/testing.h"

namespace {

// Blocks escape through here so the compiler cannot elide a pair of
// allocation and release.
void* volatile g_sink = nullptr;

struct alignas(64) Wide {
  char bytes[64];
};

// The counter must see each way of taking memory, or a zero proves nothing.
TEST(AllocCounter, SeesEveryAllocatingForm) {
  struct Form {
    const char* name;
    void (*run)();
  } forms[] = {
      {"malloc",
       [] {
         g_sink = malloc(16);
         free(g_sink);
       }},
      {"calloc",
       [] {
         g_sink = calloc(4, 4);
         free(g_sink);
       }},
      {"realloc",
       [] {
         g_sink = realloc(nullptr, 16);
         free(g_sink);
       }},
      {"new",
       [] {
         g_sink = new int(1);
         delete static_cast<int*>(g_sink);
       }},
      {"new[]",
       [] {
         g_sink = new int[4];
         delete[] static_cast<int*>(g_sink);
       }},
      {"nothrow new",
       [] {
         g_sink = new (std::nothrow) int(1);
         delete static_cast<int*>(g_sink);
       }},
      {"nothrow new[]",
       [] {
         g_sink = new (std::nothrow) int[4];
         delete[] static_cast<int*>(g_sink);
       }},
      {"aligned new",
       [] {
         g_sink = new Wide();
         delete static_cast<Wide*>(g_sink);
       }},
      {"aligned new[]",
       [] {
         g_sink = new Wide[2];
         delete[] static_cast<Wide*>(g_sink);
       }},
      {"aligned nothrow new",
       [] {
         g_sink = new (std::nothrow) Wide();
         delete static_cast<Wide*>(g_sink);
       }},
  };
  for (const Form& f : forms) {
    alloc_counter::Arm();
    f.run();
    const uint64_t n = alloc_counter::Disarm();
    EXPECT_GE(n, 1u) << f.name;
  }
}

class SteadyFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
    ASSERT_EQ(JNILink_init(800, 480, 1024, "en", "English", "", "1", "0", "0", "4"), 0);
    ASSERT_NE(CApplet::m_pApp, nullptr);
    // A node tree without scenes: the screens of the game's flow register keys and draw.
    struct InertRoot : CRootNode {
      int Start() override { return 0; }
    };
    CGameApp* app = static_cast<CGameApp*>(CApplet::m_pApp);
    delete app->m_rootNode;
    app->m_rootNode = new InertRoot();
  }
  void TearDown() override { JNILink_destroy(); }

  SamplePackFiles pack{&JNILink_initStoreDirPath, &JNILink_initResFileName};

  // Input of every kind, then one frame; the result of each frame is kept
  // out of the counted stretch.
  static int Frame(int i) {
    JNILink_keyPressed(19);
    JNILink_keyReleased(19);
    JNILink_pointerPressed(i, 2 * i);
    JNILink_pointerDragged(i + 1, 2 * i);
    JNILink_pointerReleased(i + 1, 2 * i);
    JNILink_reportAccelerometerPosition(i, 0, 0x10000);
    JNILink_reportGyroscopeRotation(0, i, 0);
    JNILink_reportOrientationAttitude(0, 0, i);
    return JNILink_tickAndDraw(16);
  }

  kq::testing::GlesContext gl{64, 64};
};

TEST_F(SteadyFrames, FramesAllocateNothing) {
  // Warm-up: the start event, the queue's storage and the pools' first blocks.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(i), 0);
  int results[50];
  alloc_counter::Arm();
  for (int i = 0; i < 50; ++i) results[i] = Frame(i);
  const uint64_t allocations = alloc_counter::Disarm();
  for (int r : results) ASSERT_EQ(r, 0);
  EXPECT_EQ(allocations, 0u);
}

// Two sounds play throughout, one looping and one long enough to outlast the
// counted stretch, so every pull mixes; the player's frame update runs too.
TEST_F(SteadyFrames, AudioPullsAllocateNothing) {
  CMediaPlayer* player = static_cast<CMediaPlayer*>(ICMediaPlayer::GetInstance());
  ASSERT_NE(player, nullptr);
  player->SetSoundEnabled(1);
  player->SetVolume(10);
  std::vector<int16_t> loop = sound_writer::Tone(3000, 440.0);
  std::vector<int16_t> shot = sound_writer::Tone(100 * 1024, 660.0);
  CMedia loopMedia, shotMedia;
  for (auto [media, samples] : {std::pair{&loopMedia, &loop}, std::pair{&shotMedia, &shot}}) {
    CArrayInputStream in;
    in.Open(samples->data(), static_cast<uint32_t>(samples->size() * 2));
    ASSERT_EQ(media->Load(in, kMimePcm), 1);
  }
  const unsigned int looping = player->Play(&loopMedia, ICMediaPlayer::kFlagLoop, 0);
  const unsigned int once = player->Play(&shotMedia, 0, 0);
  ASSERT_NE(looping, 0u);
  ASSERT_NE(once, 0u);
  player->SetProperty(once, ICMediaPlayer::kVolume, 60);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Frame(i), 0);
    player->HandleUpdate(16);
    JNILink_requestAudioData();
  }
  const int writesBefore = FakeJavaCallbacks::calls().audibleWrites;
  int results[50];
  alloc_counter::Arm();
  for (int i = 0; i < 50; ++i) {
    results[i] = Frame(i);
    player->HandleUpdate(16);
    JNILink_requestAudioData();
  }
  const uint64_t allocations = alloc_counter::Disarm();
  for (int r : results) ASSERT_EQ(r, 0);
  EXPECT_EQ(allocations, 0u);
  // Every counted pull mixed both sounds.
  EXPECT_EQ(FakeJavaCallbacks::calls().audibleWrites, writesBefore + 50);
  EXPECT_EQ(player->IsPlaying(looping), 1);
  EXPECT_EQ(player->IsPlaying(once), 1);
  EXPECT_EQ(player->m_soundList.Count(), 2);
  player->Stop(0);
}

}  // namespace
