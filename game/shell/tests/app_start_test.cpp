// The application object over generated packs: the display program's
// registration, properties from the file or the pack, locales, the paint
// after a true swap, an exit during the update, volume keys, key maps, texts
// and the font cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CEvent.h"
#include "CEventListener.h"
#include "CFTFont.h"
#include "CGameRecords.h"
#include "CHandleFactory.h"
#include "CRegistry.h"
#include "CRenderSurface.h"
#include "CResourceManager.h"
#include "CRootNode.h"
#include "CStringToKey.h"
#include "CUtility.h"
#include "ICGraphics.h"
#include "ICMediaPlayer.h"
#include "ShellApp.h"

namespace app_start_test {

using namespace shelltest;

// An empty string adds no properties entry at all, leaving the plain sample pack.
packwriter::Pack PackWithProperties(const std::string& properties) {
  packwriter::Pack pack = packwriter::SamplePack();
  if (!properties.empty()) pack.entries.push_back(RawEntry(kPropertiesResource, Text(properties)));
  return pack;
}

// Records the action ids delivered to the listeners.
class ActionRecorder {
 public:
  // ids is taken by value because a closing 0 is appended: Register gets the list without a
  // length. The result is kept in registered for the test to check, as a constructor cannot use
  // ASSERT.
  explicit ActionRecorder(std::vector<unsigned int> ids) {
    m_listener = new CEventListener();
    m_listener->m_pOwner = this;
    m_listener->m_handle = CHandleFactory::CreateHandle();
    m_listener->m_callback = &Callback;
    ids.push_back(0);
    registered = m_listener->Register(ids.data(), 0x3FFFFFFF);
  }
  // Tests declare the recorder after the ShellApp, so the listener is deleted while the
  // application is still running.
  ~ActionRecorder() { delete m_listener; }
  static unsigned char Callback(CEvent& event, void* listener) {
    // The callback is static; the way back to the recorder is the m_pOwner set in the constructor.
    auto* self = static_cast<ActionRecorder*>(static_cast<CEventListener*>(listener)->m_pOwner);
    self->seen.push_back(event.m_eventId);
    return 0;
  }
  int registered = 0;
  std::vector<uint32_t> seen;

 private:
  CEventListener* m_listener;
};

// A root that counts the paint events it gets and may end the applet from
// its update.
class CountingRoot : public CRootNode {
 public:
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
    if (id == kEventPaint) ++paints;
    return CRootNode::HandleEvent(id, p1, p2);
  }
  int HandleUpdate(int ms) override {
    // The flag is raised before the base class updates, so the rest of this update still runs with
    // the exit pending.
    if (exitOnUpdate) CApplet::m_pThis->m_exit = 1;
    return CRootNode::HandleUpdate(ms);
  }
  int paints = 0;
  bool exitOnUpdate = false;
};

// The old root is deleted at once, so call this between frames and not from a handler of that
// root. The new one must come from new, since a further call would delete it in the same way.
void ReplaceRoot(CGameApp* app, CRootNode* root) {
  delete app->m_rootNode;
  app->m_rootNode = root;
}

std::wstring TextOf(int id) {
  CStrWChar text;
  CUtility::GetString(text, id);
  // A std::wstring must not be built from a null pointer; a text without data compares as empty
  // instead.
  return text.m_pData != nullptr ? std::wstring(text.m_pData) : std::wstring();
}

// No frame is run here: the registration and the locale must be in place as soon as the start
// returns. The known code "fr" gives 2, while an unknown and a too short one both fall back to 0.
TEST(AppStart, RegistersTheDisplayProgramAndKeepsThePackLocale) {
  struct Case {
    const char* device;
    uint32_t locale;
  } cases[] = {{"fr", 2}, {"xx", 0}, {"e", 0}};
  for (const Case& c : cases) {
    // Declared inside the loop so that each application is stopped before the next one starts.
    ShellApp shell(64, 64);
    ASSERT_EQ(shell.Start(packwriter::SamplePack(), c.device), 0) << c.device;
    // The expected handle is the key of the program's name with the top bit set.
    const uint32_t key = CStringToKey("Vaylo2DisplayProgram", 0) | 0x80000000u;
    EXPECT_EQ(DisplayProgramHandle(), key);
    CSystemElement* element = nullptr;
    ASSERT_EQ(shell.app->m_registry->QueryHandle(key, &element), 1);
    EXPECT_NE(element->m_pData, nullptr);
    EXPECT_EQ(element->m_dataClassId, 0u);
    EXPECT_EQ(shell.app->GetResourceManager()->GetLocale(), c.locale) << c.device;
  }
}

TEST(AppStart, NoPackNoStart) {
  ShellApp shell(64, 64);
  ASSERT_TRUE(shell.gl.ok());
  // The steps of ShellApp::Start are done by hand, leaving out the writing of the pack. As
  // m_started stays false, Stop would do nothing, so the test also has to destroy the link and
  // give back the paths itself.
  JNILink_initStoreDirPath(shell.dir.path().c_str(), static_cast<int>(shell.dir.path().size()));
  JNILink_initResFileName("vaylo2.big", 10);
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  EXPECT_EQ(JNILink_init(64, 64, 1024, "en", "English", "", "1", "0", "0", "4"), -1);
  JNILink_destroy();
  JNILink_initStoreDirPath(nullptr, 0);
  JNILink_initResFileName(nullptr, 0);
}

TEST(AppStart, PropertiesComeFromTheFileBesideTheGameElseFromThePack) {
  {
    ShellApp shell(64, 64);
    ASSERT_EQ(shell.Start(PackWithProperties("Zemra-Test-Localisation = true\n")), 0);
    EXPECT_EQ(TextOf(packwriter::sample::kLocaleText), L"Hello");  // before the start event
    // The first frame brings the start event, after which the property takes effect: a text is
    // then shown as its own id in hex, even for an id that has no text.
    ASSERT_EQ(JNILink_tickAndDraw(16), 0);
    EXPECT_EQ(TextOf(packwriter::sample::kLocaleText), L"0x21ff0005");
    EXPECT_EQ(TextOf(0x21FF0077), L"0x21ff0077");
  }
  // "properties.dat" in the current folder wins over the pack's.
  ShellApp shell(64, 64);
  // The current folder belongs to the whole process, so it is remembered here and restored at the
  // end for the tests that follow.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(shell.dir.path().c_str()), 0);
  { std::ofstream("properties.dat") << "Zemra-Test-Localisation: false\n"; }
  // File and pack disagree on purpose: the file says false, the pack true. Getting "Hello" and an
  // empty text below shows that the file's value won.
  ASSERT_EQ(shell.Start(PackWithProperties("Zemra-Test-Localisation=true\n")), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(TextOf(packwriter::sample::kLocaleText), L"Hello");
  EXPECT_EQ(TextOf(0x21FF0077), L"");
  // Stopped by hand so that the application ends while its folder is still the current one; the
  // later Stop from the destructor then returns early.
  shell.Stop();
  ASSERT_EQ(chdir(saved), 0);
}

TEST(AppStart, TrueSwapTargetsGetAPaintAfterEverySwap) {
  ShellApp shell(64, 64);
  ASSERT_EQ(shell.Start(packwriter::SamplePack()), 0);
  auto* root = new CountingRoot();
  ReplaceRoot(shell.app, root);
  // Runs the start's own frame first, so that its paints do not enter the counts below.
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  // The window swaps truly, dropping its back buffer; seen as a copying swap
  // it gets no extra paint.
  auto* window = static_cast<CRenderSurface*>(ICGraphics::GetInstance()->GetTargetSurface());
  // The original flags are saved, since the same window is measured twice: first posing as a
  // copying swap for the baseline, then as it really is.
  const uint32_t flags = window->m_flags;
  ASSERT_NE(flags & CRenderSurface::kTrueSwap, 0u);
  window->m_flags = (flags & ~CRenderSurface::kTrueSwap) | CRenderSurface::kCopySwap;
  root->paints = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  const int queued = root->paints;  // the paints every frame brings anyway
  window->m_flags = flags;
  root->paints = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  // One extra paint for each of the three swaps: a baseline of 3 would have to become 6.
  EXPECT_EQ(root->paints, queued + 3);
}

TEST(AppStart, ExitDuringTheUpdateSkipsTheRender) {
  ShellApp shell(64, 64);
  ASSERT_EQ(shell.Start(packwriter::SamplePack()), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  auto* root = new CountingRoot();
  ReplaceRoot(shell.app, root);
  root->exitOnUpdate = true;
  // The executor is run directly from here on, so the render count can be compared around a single
  // pass.
  const uint32_t renders = shell.app->m_renderCount;
  shell.app->m_executor->OnExecute();
  EXPECT_EQ(shell.app->m_renderCount, renders);
  // The skipped render must not leave the executor in another mode, or the pass after the exit
  // flag is cleared would not render.
  EXPECT_EQ(shell.app->m_executor->m_mode, CAppExecutor::kModeUpdateAndRender);
  CApplet::m_pThis->m_exit = 0;
  root->exitOnUpdate = false;
  shell.app->m_executor->OnExecute();
  EXPECT_EQ(shell.app->m_renderCount, renders + 1);
}

TEST(AppStart, VolumeKeysStepTheOptionsVolume) {
  ShellApp shell(64, 64);
  ASSERT_EQ(shell.Start(packwriter::SamplePack()), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  COptionsMgr* options = COptionsMgr::GetInstance();
  CGameData* data = CGameData::GetInstance();
  ASSERT_NE(options, nullptr);
  struct Case {
    // Key 17 steps up and 18 down, between 0 and 10; the volume is unsigned, so a step below 0
    // would wrap to 255. With the options screen open, or with another key such as 30, it stays as
    // it is.
    uint8_t volume;
    int key;
    bool optionsOpen;
    uint8_t expected;
  } cases[] = {{5, 17, false, 6}, {10, 17, false, 10}, {5, 18, false, 4},
               {0, 18, false, 0}, {5, 17, true, 5},    {5, 30, false, 5}};
  for (const Case& c : cases) {
    options->m_volume = c.volume;
    data->m_bOptionsScreenOpen = c.optionsOpen ? 1 : 0;
    shell.app->HandleEvent(kEventKeyDown, static_cast<uint32_t>(c.key), 0);
    // The cast makes the message print a number, as a uint8_t would be printed as a character.
    EXPECT_EQ(options->m_volume, c.expected) << int(c.volume) << " key " << c.key;
  }
  // The last cases leave their own state behind, so both values are set again before the player is
  // checked. The step from 3 to 4 must reach the media player as well as the options.
  data->m_bOptionsScreenOpen = 0;
  options->m_volume = 3;
  shell.app->HandleEvent(kEventKeyDown, 17, 0);
  EXPECT_EQ(ICMediaPlayer::GetInstance()->GetVolume(), 4);
  shell.app->HandleEvent(kEventKeyUp, 17, 0);  // releases change nothing
  EXPECT_EQ(options->m_volume, 4);
}

// Presses a key through the applet's queue and runs frames of ms each.
std::vector<uint32_t> PressAndHold(ActionRecorder& recorder, int key, int frames, int ms) {
  // Queued events are handled by the frames that follow, hence the two frames after the release.
  // The result is a copy of everything the recorder has seen, so clear seen between presses.
  CApplet::m_pThis->m_queue.Queue(kEventKeyDown, static_cast<unsigned>(key), 0);
  for (int i = 0; i < frames; ++i) JNILink_tickAndDraw(ms);
  CApplet::m_pThis->m_queue.Queue(kEventKeyUp, static_cast<unsigned>(key), 0);
  JNILink_tickAndDraw(ms);
  JNILink_tickAndDraw(ms);
  return recorder.seen;
}

TEST(AppStart, SoftkeysFollowTheReverseProperty) {
  for (bool reversed : {false, true}) {
    // A new application for each round, because the property is part of the pack it starts with.
    ShellApp shell(64, 64);
    ASSERT_EQ(shell.Start(PackWithProperties(reversed ? "Zemra-Softkey-Reverse=true\n" : "")), 0);
    ASSERT_EQ(JNILink_tickAndDraw(16), 0);
    ReplaceRoot(shell.app, new CRootNode());  // no screens registering keys of their own
    CUtility::RegisterUISoftkeys();
    CUtility::RegisterGameKeys();
    ActionRecorder recorder({kUiActionSoftkeyLeft, kUiActionSoftkeyRight, kGameActionPause});
    ASSERT_EQ(recorder.registered, 1);
    // Two frames of 16 ms are a short press, and each action is expected once.
    const std::vector<uint32_t> right = PressAndHold(recorder, 16, 2, 16);
    recorder.seen.clear();
    const std::vector<uint32_t> left = PressAndHold(recorder, 15, 2, 16);
    // One softkey sends two actions, the right softkey first and then the pause, and the order
    // counts. It is key 16 normally and key 15 when reversed; the other key sends just the left
    // softkey.
    const std::vector<uint32_t> menu = {kUiActionSoftkeyRight, kGameActionPause};
    EXPECT_EQ(reversed ? left : right, menu) << reversed;
    EXPECT_EQ(reversed ? right : left, std::vector<uint32_t>{kUiActionSoftkeyLeft}) << reversed;
    CUtility::UnregisterUISoftkeys();
    CUtility::UnregisterGameKeys();
    recorder.seen.clear();
    // With both key maps removed, the same press must deliver nothing.
    EXPECT_TRUE(PressAndHold(recorder, 16, 2, 16).empty());
  }
}

TEST(AppStart, HeldUpKeyRepeatsEveryHalfSecondAfterHalfASecond) {
  ShellApp shell(64, 64);
  ASSERT_EQ(shell.Start(packwriter::SamplePack()), 0);
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  // An empty root: the screens of the flow register and remove the UI keys themselves.
  ReplaceRoot(shell.app, new CRootNode());
  CUtility::RegisterUIKeys();
  ActionRecorder recorder({kUiActionUp});
  // No release is queued, so the repeats come from this one press.
  CApplet::m_pThis->m_queue.Queue(kEventKeyDown, 4, 0);
  // Frames of 50 ms; the hold's clock starts with the pass after the press.
  std::vector<int> posted;
  size_t seen = 0;
  for (int frame = 0; frame < 36; ++frame) {
    JNILink_tickAndDraw(50);
    // Notes the frame in which the count grew, not how many actions came in it.
    if (recorder.seen.size() > seen) posted.push_back(frame);
    seen = recorder.seen.size();
  }
  // Ten frames of 50 ms lie between repeats: 12, 22, 32. The next would be frame 42, beyond the 36
  // that are run.
  EXPECT_EQ(posted, (std::vector<int>{0, 12, 22, 32}));  // at once, then every 500 ms
  CUtility::UnregisterUIKeys();
  CApplet::m_pThis->m_queue.Queue(kEventKeyDown, 4, 0);
  JNILink_tickAndDraw(50);
  JNILink_tickAndDraw(50);
  // seen still holds the total from the loop, so an equal size means the new press added nothing.
  EXPECT_EQ(recorder.seen.size(), seen);
}

TEST(AppStart, TextsVersionAndTimestamp) {
  ShellApp shell(64, 64);
  ASSERT_EQ(shell.Start(packwriter::SamplePack()), 0);
  EXPECT_EQ(TextOf(packwriter::sample::kLocaleText), L"Hello");
  EXPECT_EQ(TextOf(0x21FF0077), L"");
  CStrWChar text;
  CUtility::AppendString(text, packwriter::sample::kLocaleText);
  CUtility::AppendString(text, packwriter::sample::kLocaleText);
  // AppendString keeps what the text already holds, whereas GetVersionString below replaces it, as
  // no "Hello" is left in front of the version.
  EXPECT_EQ(std::wstring(text.m_pData), L"HelloHello");
  CUtility::GetVersionString(text);
  EXPECT_EQ(std::wstring(text.m_pData), L"1.0.0");
  CUtility::GetTimestampString(text);
  // The timestamp is expected as a fixed text, so it does not change with the day of the build.
  EXPECT_EQ(std::wstring(text.m_pData), L"\n\n\n\n\n\n$Name:  $\nMar 10 2011 13:52:11");
}

TEST(AppStart, FontSizeFollowsTheSmallerLayoutScale) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  packwriter::Bytes face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing font file reads as no bytes; this stops the test with the name of the package to
  // install instead of at a later font check.
  ASSERT_GT(face.size(), 1000u) << "fonts-dejavu-core";
  packwriter::Pack pack = packwriter::SamplePack();
  pack.entries.push_back(RawEntry(CFontMgr::kFaceResource, face));
  pack.entries.push_back(RawEntry(0x0300036A, {0, 0, 0, 0, 0, 16, 0, 2, 0, 0, 0, 0}));
  pack.entries.push_back(RawEntry(0x0300049F, {0, 0, 0, 0, 0, 16}));  // short record
  ShellApp shell(800, 480);
  ASSERT_EQ(shell.Start(pack), 0);
  CFontMgr* fonts = CFontMgr::GetInstance();
  ASSERT_NE(fonts, nullptr);
  CFTFont* font = fonts->GetFont(1);
  ASSERT_NE(font, nullptr);
  // The 16 and 2 given in the record come out as 24 and 3 on the 800 x 480 screen, both scaled by
  // 1.5.
  EXPECT_EQ(font->m_pixelSize, 24);
  EXPECT_EQ(font->m_lineSpacing, 3);
  EXPECT_EQ(fonts->GetFont(1), font);  // cached
  EXPECT_EQ(fonts->GetFont(0), nullptr);
  EXPECT_EQ(fonts->GetFont(2), nullptr);  // no record in the pack
  EXPECT_EQ(fonts->GetFont(6), nullptr);
  fonts->FreeFont(1);
  // Freeing must also clear the cache slot, or the next GetFont would return the deleted font.
  EXPECT_EQ(fonts->m_fonts[1], nullptr);
  // The new pointer is not compared with the old one, because the allocator may hand out the same
  // address again.
  font = fonts->GetFont(1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->m_pixelSize, 24);
}

}  // namespace app_start_test
