// Frames through the game's real application object: start-up, executor
// passes, focus changes, quitting, and no allocation in steady frames.
#include <gtest/gtest.h>

#include "CApp.h"
#include "CApplet.h"
#include "CEvent.h"
#include "CEventListener.h"
#include "CGameApp.h"
#include "CHandleFactory.h"
#include "CBigFileReader.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CRegistry.h"
#include "CRootNode.h"
#include "CScreens.h"
#include "CUtility.h"
#include "FakeJavaCallbacks.h"
#include "ICCore.h"
#include "JNILink.h"
#include "SamplePackFiles.h"
#include "ShellPack.h"
#include "kq/testing.h"
#include "np_mem.h"

#include <vector>

namespace {

class GameAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    // The sample pack with the intro's scenes, so the intro reaches the game.
    packwriter::Pack withScenes = packwriter::SamplePack();
    shellpack::AddIntroScenes(withScenes);
    packwriter::WriteFile(pack.dir.file("vaylo2.big"), packwriter::BuildPack(withScenes));
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
    ASSERT_EQ(JNILink_init(800, 480, 1024, "en", "English", "", "1", "0", "0", "4"), 0);
    app = static_cast<CGameApp*>(CApplet::m_pApp);
    ASSERT_NE(app, nullptr);
  }
  void TearDown() override { JNILink_destroy(); }

  SamplePackFiles pack{&JNILink_initStoreDirPath, &JNILink_initResFileName};
  kq::testing::GlesContext gl{64, 64};
  CGameApp* app = nullptr;
};

TEST_F(GameAppTest, StartBuildsTheApplicationState) {
  ASSERT_NE(app->m_singletonTable, nullptr);
  ASSERT_NE(app->m_registry, nullptr);
  ASSERT_NE(app->m_executor, nullptr);
  CSystemElement* events = nullptr;
  EXPECT_EQ(app->m_registry->QueryHandle(kHandleEventSystem, &events), 1);
  CSystemElement* inner = nullptr;
  EXPECT_EQ(app->m_executor->m_registry->QueryHandle(kHandleInnerExecutableRegistry, &inner), 1);
  EXPECT_EQ(app->m_executor->m_modeQualifier, CAppExecutor::kStarting);
}

// Records the ids and parameters of the messages delivered to it.
struct EventRecorder {
  struct Seen {
    uint32_t id, p1, p2;
  };
  static unsigned char Callback(CEvent& event, void* listener) {
    auto* self = static_cast<EventRecorder*>(static_cast<CEventListener*>(listener)->m_pOwner);
    auto& message = static_cast<CMessage&>(event);
    self->seen.push_back({event.m_eventId, message.GetP1(), message.GetP2()});
    return 0;
  }
  explicit EventRecorder(const std::vector<unsigned int>& ids) {
    listener = new CEventListener();
    listener->m_pOwner = this;
    listener->m_handle = CHandleFactory::CreateHandle();
    listener->m_callback = &Callback;
    std::vector<unsigned int> list = ids;
    list.push_back(0);
    registered = listener->Register(list.data(), 0x3FFFFFFF);
  }
  ~EventRecorder() { delete listener; }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const auto& s : seen) ids.push_back(s.id);
    return ids;
  }
  CEventListener* listener;
  int registered = 0;
  std::vector<Seen> seen;
};

TEST_F(GameAppTest, SystemEventsReachListenersAsMessages) {
  EventRecorder recorder({kEventStart, kEventPaint, kEventTouchPressed, kEventFocusLost});
  ASSERT_EQ(recorder.registered, 1);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(recorder.Ids(), (std::vector<uint32_t>{kEventStart, kEventPaint}));
  JNILink_pointerPressed(300, 200);
  JNILink_systemEvent(1);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  ASSERT_EQ(recorder.seen.size(), 5u);
  EXPECT_EQ(recorder.seen[2].id, kEventTouchPressed);
  EXPECT_EQ(recorder.seen[2].p1, 0u);
  EXPECT_EQ(recorder.seen[2].p2, 0x00C8012Cu);
  EXPECT_EQ(recorder.seen[3].id, kEventFocusLost);
  EXPECT_EQ(recorder.seen[4].id, kEventPaint);
}

TEST_F(GameAppTest, FramesUpdateAndRenderOnceStarted) {
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);  // start (nothing), then the first pass
  EXPECT_EQ(app->m_executor->m_modeQualifier, CAppExecutor::kRunning);
  EXPECT_EQ(app->m_updateCount, 1u);
  EXPECT_EQ(app->m_renderCount, 1u);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(app->m_executor->m_frameInterval, 16);
  EXPECT_EQ(app->m_executor->m_frameTime, 1048);
  ASSERT_EQ(JNILink_tickAndDraw(5000), 0);
  EXPECT_EQ(app->m_executor->m_frameTime, 65536);
}

TEST_F(GameAppTest, FocusLostPausesAndFirstPassAfterGainOnlyRenders) {
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  JNILink_systemEvent(1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(app->m_updateCount, 1u);
  EXPECT_EQ(app->m_renderCount, 1u);
  JNILink_systemEvent(2);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(app->m_updateCount, 1u);  // render only
  EXPECT_EQ(app->m_renderCount, 2u);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(app->m_updateCount, 2u);
  EXPECT_EQ(app->m_renderCount, 3u);
}

TEST_F(GameAppTest, QuittingUnloadsOnceAndStopsRendering) {
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(FakeJavaCallbacks::calls().destroys, 1);
  EXPECT_EQ(CApplet::m_pApp, nullptr);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(FakeJavaCallbacks::calls().destroys, 1);
}

// The root runs the game scene and the scene its game screen.
bool InGame() {
  CGameApp* app = CGameApp::GetInstance();
  CRootNode* root = app != nullptr ? app->GetRootNode() : nullptr;
  if (root == nullptr || root->GetActiveState() != kStateGame) return false;
  auto* scene = static_cast<CGameScene*>(root->GetActiveNode());
  return scene->GetActiveState() == 8;
}

// A game node of the test's own that takes every event and draws nothing: the shell's frame is
// measured here (the flight game's own frames are measured by its steady play test, where keys
// and touches open and close its menus).
class QuietGame : public CNode {
 public:
  int HandleEvent(uint32_t, uint32_t, uint32_t) override { return 1; }
};

TEST_F(GameAppTest, SteadyFramesAndAudioPullsAllocateNothing) {
  struct Quiet {
    GameNodeFactory previous = SetGameNodeFactory([]() -> CNode* { return new QuietGame(); });
    ~Quiet() { SetGameNodeFactory(previous); }
  } quiet;
  // Warm-up: the queue's storage, the pools' first blocks and the intro's
  // screens up to the running game.
  for (int i = 0; i < 3 || (i < 200 && !InGame()); ++i) {
    JNILink_keyPressed(19);
    JNILink_pointerPressed(10, 20);
    ASSERT_EQ(JNILink_tickAndDraw(16), 0);
    JNILink_requestAudioData();
  }
  ASSERT_TRUE(InGame());
  // A mapped key posts its action as a new registry element; the frames
  // themselves allocate nothing.
  CUtility::UnregisterGameKeys();
  uint64_t before = np_get_alloc_count();
  for (int i = 0; i < 50; ++i) {
    JNILink_keyPressed(19);
    JNILink_keyReleased(19);
    JNILink_pointerDragged(i, i);
    JNILink_reportAccelerometerPosition(i, 0, 0x10000);
    ASSERT_EQ(JNILink_tickAndDraw(16), 0);
    JNILink_requestAudioData();
  }
  EXPECT_EQ(np_get_alloc_count() - before, 0u);
}

// Start-up over a generated pack: the reader is registered, the manager holds
// the pack's locales and the device's locale is current.
TEST(GameAppPack, StartsOverThePackWithTheDeviceLocale) {
  kq::testing::GlesContext gl(64, 64);
  ASSERT_TRUE(gl.ok()) << gl.error();
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  SamplePackFiles pack(&JNILink_initStoreDirPath, &JNILink_initResFileName);
  ASSERT_EQ(JNILink_init(800, 480, 1024, "de", "Deutsch", "", "1", "0", "0", "4"), 0);
  auto* app = static_cast<CGameApp*>(CApplet::m_pApp);
  CSystemElement* element = nullptr;
  ASSERT_EQ(app->m_registry->QueryHandle(kHandlePackReader, &element), 1);
  EXPECT_EQ(element->m_dataClassId, CBigFileReader::kClassId);
  CResourceManager* manager = app->GetResourceManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetClassId(), CResourceManager_v1::kClassId);
  EXPECT_EQ(manager->m_localeCount, 3u);
  EXPECT_EQ(manager->GetLocale(), 1u);
  CResource* text = nullptr;
  ASSERT_EQ(manager->CreateResource(packwriter::sample::kLocaleText, &text), 3);
  EXPECT_EQ(std::wstring(static_cast<CStrWChar*>(text->GetData())->m_pData), L"Hallo");
  EXPECT_EQ(JNILink_destroy(), 0);
}

TEST(GameAppPack, StartFailsWithoutThePack) {
  kq::testing::GlesContext gl(64, 64);
  ASSERT_TRUE(gl.ok()) << gl.error();
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  {
    SamplePackFiles noPack(&JNILink_initStoreDirPath, &JNILink_initResFileName, false);
    EXPECT_EQ(JNILink_init(800, 480, 1024, "en", "English", "", "1", "0", "0", "4"), -1);
    JNILink_destroy();
  }
  // A pack without its meta stream fails the manager.
  SamplePackFiles pack(&JNILink_initStoreDirPath, &JNILink_initResFileName, false);
  packwriter::WriteFile(pack.dir.file("vaylo2.big"), packwriter::BuildPack(packwriter::Pack{}));
  EXPECT_EQ(JNILink_init(800, 480, 1024, "en", "English", "", "1", "0", "0", "4"), -1);
  JNILink_destroy();
}

}  // namespace
