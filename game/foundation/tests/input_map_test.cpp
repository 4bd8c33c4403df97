// Key mappings in the two input maps of a running game, driven through the
// link entry points as Java drives them: presses, repeats with delay and
// period, releases, focus changes, unregistering and tear-down.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CApp.h"
#include "CApplet.h"
#include "CEvent.h"
#include "CEventListener.h"
#include "CGameApp.h"
#include "CHandleFactory.h"
#include "CInputMap.h"
#include "CRegistry.h"
#include "CRootNode.h"
#include "CStdUtil_Android.h"
#include "FakeJavaCallbacks.h"
#include "JNILink.h"
#include "SamplePackFiles.h"
#include "kq/testing.h"

namespace input_map_test {

constexpr unsigned int kAction = 0x00AC7101;
constexpr unsigned int kOtherAction = 0x00AC7102;
constexpr int kAndroidUp = 19;    // engine key 4
constexpr int kAndroidDown = 20;  // engine key 5

// Records every action message delivered for the ids it listens to.
struct ActionRecorder {
  struct Seen {
    uint32_t id, key, postedAt;
  };
  static unsigned char Callback(CEvent& event, void* listener) {
    auto* self = static_cast<ActionRecorder*>(static_cast<CEventListener*>(listener)->m_pOwner);
    auto& message = static_cast<CMessage&>(event);
    self->seen.push_back({event.m_eventId, message.GetP1(), message.GetP2()});
    return 0;
  }
  ActionRecorder() {
    listener.m_pOwner = this;
    listener.m_handle = CHandleFactory::CreateHandle();
    listener.m_callback = &Callback;
    const unsigned int ids[] = {kAction, kOtherAction, 0};
    registered = listener.Register(ids, 0x3FFFFFFF);
  }
  CEventListener listener;
  int registered = 0;
  std::vector<Seen> seen;
};

class InputMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
    ASSERT_EQ(JNILink_init(800, 480, 1024, "en", "English", "", "1", "0", "0", "4"), 0);
    // A node tree without scenes: the screens of the game's flow register keys and draw.
    struct InertRoot : CRootNode {
      int Start() override { return 0; }
    };
    CGameApp* app = static_cast<CGameApp*>(CApplet::m_pApp);
    delete app->m_rootNode;
    app->m_rootNode = new InertRoot();
    ASSERT_EQ(JNILink_tickAndDraw(100), 0);  // started, first pass done
    recorder = std::make_unique<ActionRecorder>();
    ASSERT_EQ(recorder->registered, 1);
  }
  void TearDown() override {
    recorder.reset();
    JNILink_destroy();
  }

  // One frame of ms; remembers the up-time of each pass.
  void Pass(int ms = 100) {
    ASSERT_EQ(JNILink_tickAndDraw(ms), 0);
    passTimes.push_back(CStdUtil_Android::GetUpTimeMS());
  }
  // The pass in which each delivered action was posted (from its up-time).
  std::vector<int> PostingPasses() const {
    std::vector<int> passes;
    for (const auto& s : recorder->seen) {
      int pass = -1;
      for (size_t i = 0; i < passTimes.size(); ++i)
        if (passTimes[i] == s.postedAt) pass = static_cast<int>(i);
      passes.push_back(pass);
    }
    return passes;
  }
  static int MappingCount(unsigned int mapHandle) {
    CInputMap* map = CInputMap::Find(mapHandle);
    int n = 0;
    for (CSystemElement* e = map->GetHighEnd(); !map->IsEnd(e); e = e->m_pPrev) ++n;
    return n;
  }

  SamplePackFiles pack{&JNILink_initStoreDirPath, &JNILink_initResFileName};
  kq::testing::GlesContext gl{64, 64};
  std::unique_ptr<ActionRecorder> recorder;
  std::vector<uint32_t> passTimes;
};

TEST_F(InputMapTest, ExecutorHoldsBothMapsBesideTheInnerRegistry) {
  CExecutableRegistry* registry = CApp::Running()->m_executor->m_registry;
  std::vector<uint32_t> handles, classIds;
  for (CSystemElement* e = registry->GetHighEnd(); !registry->IsEnd(e); e = e->m_pPrev) {
    EXPECT_EQ(e->m_priority, 0x3FFFFFFF);
    handles.push_back(e->m_handle);
    classIds.push_back(e->m_dataClassId);
  }
  EXPECT_EQ(handles, (std::vector<uint32_t>{0x957CE610, 0x92484FB2, 0xC84E9C27}));
  EXPECT_EQ(classIds, (std::vector<uint32_t>{0x773D40D7, 0xF9720BB7, 0xF9720BB7}));
  EXPECT_NE(CInputMap::Find(kHandleUIInputMap), nullptr);
  EXPECT_NE(CInputMap::Find(kHandleGameInputMap), nullptr);
  EXPECT_EQ(CInputMap::Find(kHandleInnerExecutableRegistry), nullptr);
  EXPECT_EQ(CKeyInputMapping::Register(0x12345678, kAction, kKeyUp, 1, 0, 0, 1), 0);
}

TEST_F(InputMapTest, PressThenRepeatsAfterDelayEveryPeriod) {
  ASSERT_EQ(CKeyInputMapping::Register(kHandleUIInputMap, kAction, kKeyUp, 3, 500, 500, 1), 1);
  JNILink_keyPressed(kAndroidUp);
  for (int pass = 0; pass <= 22; ++pass) Pass(100);
  // The press reaches its listeners in its own pass; each repeat is posted
  // in one pass and delivered in the next.
  EXPECT_EQ(PostingPasses(), (std::vector<int>{0, 6, 11, 16, 21}));
  for (const auto& s : recorder->seen) {
    EXPECT_EQ(s.id, kAction);
    EXPECT_EQ(s.key, static_cast<uint32_t>(kKeyUp));
  }
}

TEST_F(InputMapTest, LongPassCatchesUpWithTwoRepeats) {
  ASSERT_EQ(CKeyInputMapping::Register(kHandleUIInputMap, kAction, kKeyUp, 3, 500, 500, 1), 1);
  JNILink_keyPressed(kAndroidUp);
  for (int pass = 0; pass <= 5; ++pass) Pass(100);
  Pass(1000);  // in place of passes 6 to 15
  Pass(100);
  EXPECT_EQ(PostingPasses(), (std::vector<int>{0, 6, 6}));
}

TEST_F(InputMapTest, RepeatModes) {
  struct Case {
    const char* name;
    unsigned char flags;
    int delay, period;
    unsigned char continuous;
    std::vector<int> expected;  // posting passes over a hold of passes 0..6
  };
  const Case cases[] = {
      {"every pass after the first", 2, 0, 0, 1, {1, 2, 3, 4, 5, 6}},
      {"continuous 0 repeats once", 2, 0, 0, 0, {1}},
      {"continuous 0 with a period", 3, 100, 100, 0, {0, 2}},
      {"press only", 1, 0, 0, 1, {0}},
      {"release only", 4, 0, 0, 1, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->seen.clear();
    passTimes.clear();
    ASSERT_EQ(CKeyInputMapping::Register(kHandleGameInputMap, kAction, kKeyDown, c.flags, c.delay,
                                         c.period, c.continuous),
              1);
    JNILink_keyPressed(kAndroidDown);
    for (int pass = 0; pass <= 6; ++pass) Pass(100);
    JNILink_keyReleased(kAndroidDown);
    Pass(100);
    Pass(100);
    EXPECT_EQ(PostingPasses(), c.expected);
    CKeyInputMapping::UnregisterAll(kHandleGameInputMap);
  }
}

TEST_F(InputMapTest, NewPressAfterReleaseStartsANewHold) {
  ASSERT_EQ(CKeyInputMapping::Register(kHandleGameInputMap, kAction, kKeyDown, 2, 0, 0, 0), 1);
  for (int hold = 0; hold < 2; ++hold) {
    JNILink_keyPressed(kAndroidDown);
    for (int pass = 0; pass < 4; ++pass) Pass(100);
    JNILink_keyReleased(kAndroidDown);
    Pass(100);
  }
  EXPECT_EQ(PostingPasses(), (std::vector<int>{1, 6}));
}

TEST_F(InputMapTest, OtherKeysAndFocusGained) {
  ASSERT_EQ(CKeyInputMapping::Register(kHandleGameInputMap, kAction, kKeyDown, 6, 0, 0, 1), 1);
  JNILink_keyPressed(kAndroidDown);
  Pass(100);  // 0: the clock starts
  JNILink_keyPressed(kAndroidUp);
  JNILink_keyReleased(kAndroidUp);  // another key's release leaves this hold running
  Pass(100);                        // 1
  Pass(100);                        // 2
  // Focus lost and gained: the hold ends without a release action.
  JNILink_systemEvent(1);
  JNILink_systemEvent(2);
  for (int pass = 3; pass < 8; ++pass) Pass(100);
  EXPECT_EQ(PostingPasses(), (std::vector<int>{1, 2}));
}

TEST_F(InputMapTest, UnregisterByKeyOrByAction) {
  ASSERT_EQ(CKeyInputMapping::Register(kHandleGameInputMap, kAction, kKeyUp, 1, 0, 0, 1), 1);
  ASSERT_EQ(CKeyInputMapping::Register(kHandleGameInputMap, kOtherAction, kKeyUp, 1, 0, 0, 1), 1);
  ASSERT_EQ(CKeyInputMapping::Register(kHandleGameInputMap, kAction, kKeyDown, 1, 0, 0, 1), 1);
  ASSERT_EQ(CKeyInputMapping::Register(kHandleGameInputMap, kOtherAction, kKeyLeft, 1, 0, 0, 1), 1);
  ASSERT_EQ(CKeyInputMapping::Register(kHandleUIInputMap, kAction, kKeyUp, 1, 0, 0, 1), 1);
  EXPECT_EQ(MappingCount(kHandleGameInputMap), 4);

  CKeyInputMapping::Unregister(kHandleGameInputMap, 0, kKeyUp);
  EXPECT_EQ(MappingCount(kHandleGameInputMap), 2);
  EXPECT_EQ(MappingCount(kHandleUIInputMap), 1);  // the other map keeps its own
  CKeyInputMapping::Unregister(kHandleGameInputMap, kOtherAction, kKeyNone);
  EXPECT_EQ(MappingCount(kHandleGameInputMap), 1);
  CKeyInputMapping::Unregister(0x12345678, 0, kKeyNone);  // no such map: nothing

  // Left now posts nothing, down still posts, up only through the other map.
  JNILink_keyPressed(21);
  JNILink_keyPressed(kAndroidDown);
  JNILink_keyPressed(kAndroidUp);
  Pass(100);
  ASSERT_EQ(recorder->seen.size(), 2u);
  EXPECT_EQ(recorder->seen[0].key, static_cast<uint32_t>(kKeyDown));
  EXPECT_EQ(recorder->seen[1].key, static_cast<uint32_t>(kKeyUp));
}

TEST_F(InputMapTest, EqualRegistrationsPostTwiceAndDestroyLeavesNothing) {
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(CKeyInputMapping::Register(kHandleUIInputMap, kAction, kKeyUp, 3, 0, 0, 1), 1);
  JNILink_keyPressed(kAndroidUp);
  Pass(100);
  EXPECT_EQ(recorder->seen.size(), 2u);
  Pass(100);
  EXPECT_EQ(recorder->seen.size(), 2u);
  Pass(100);  // each mapping repeats once per pass
  EXPECT_EQ(recorder->seen.size(), 4u);
  // Still held and with repeats queued: JNILink_destroy (in TearDown)
  // deletes maps, mappings, their listeners and the queued messages.
  Pass(100);
}

}  // namespace input_map_test
