// The screen flow of the intro, game and options scenes over the generated
// pack, and the options, highscore, text-edit, logo and movie screens they use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CApplet.h"
#include "CGameRecords.h"
#include "CResourceManager.h"
#include "CRootNode.h"
#include "CScenes.h"
#include "CScreens.h"
#include "ICCore.h"
#include "ICMediaPlayer.h"
#include "JNILink.h"
#include "ShellApp.h"
#include "ShellPack.h"

namespace scenes_test {

using shelltest::ShellApp;

// Tests start with the application already running over a generated pack on a 320 x 240 screen,
// with one frame done. A test that needs another pack calls StartWith again, which restarts the
// application, so pointers into the old one must be fetched afresh afterwards.
class Flow : public ::testing::Test {
 protected:
  void SetUp() override { StartWith(shellpack::Options()); }
  // The seam is set through a free function and outlives the shell, so a value left by one test
  // would decide the first screen of the next test's intro. -1 is the value under which the intro
  // starts with loading.
  void TearDown() override { SetLanguageDetectionSeam(-1); }
  void StartWith(const shellpack::Options& options) {
    // SetUp has already started the shell by the time a test calls this with its own options, so
    // the running application has to go first. On the first call it runs on a shell that was not
    // started yet.
    shell.Stop();
    shellpack::Options o = options;
    // Fills in a font only when the options name none, so a test can still choose its own face.
    if (o.fontFace.empty()) o.fontFace = shellpack::SystemFontFace();
    // A failing ASSERT leaves only this function. From SetUp that keeps the test body from
    // running; when a test body calls StartWith itself, the body goes on with the failure
    // recorded.
    ASSERT_EQ(shell.Start(shellpack::GamePack(o)), 0);
    ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  }
  ShellApp shell{320, 240};
};

// A game node of these tests' own that hands the pause to the shell: on the pause action it asks
// for the pause menu (interrupt 2). The flight game keeps a pause menu of its own.
class PausingGame : public CNode {
 public:
  // Returns 0 for other events, so they count as not handled here and the game screen around the
  // node can still act on them, as it does with the end-of-game action.
  int HandleEvent(uint32_t id, uint32_t, uint32_t) override {
    if (id != kGameActionPause) return 0;
    SetInterrupt(2);
    return 1;
  }
};

// The game screens made while it lives run a PausingGame.
class WithPausingGame {
 public:
  // The factory is swapped while this object is constructed, so it must be declared before the
  // game screen is made. As a local it also puts the old factory back when an ASSERT leaves the
  // test early.
  WithPausingGame()
      : m_previous(SetGameNodeFactory([]() -> CNode* { return new PausingGame(); })) {}
  ~WithPausingGame() { SetGameNodeFactory(m_previous); }

 private:
  GameNodeFactory m_previous;
};

// An update stands for 16 ms, so the default of two moves the scene by 32 ms. Loops that wait for
// a timed screen pass 1, to look at the state after every single update.
void Step(CStateMachineNode& scene, int updates = 2) {
  for (int i = 0; i < updates; ++i) scene.HandleUpdate(16);
}

// Chooses item of the menu on top and lets the scene move on.
void Choose(CStateMachineNode& scene, int item) {
  // The cast checks nothing. The caller must know that a menu is on top and that item lies below
  // its item count, which is why the tests assert the state number before choosing.
  auto* menu = static_cast<CMenuScreen*>(scene.GetActiveNode());
  // The event goes to the scene rather than to the menu, so the scene's own forwarding is tested
  // too. The second argument names the widget that fired; the menu finds the chosen item by it.
  scene.HandleEvent(kWidgetEventActivate, 0, static_cast<uint32_t>(menu->m_items[item].AsArg()));
  Step(scene);
}

// The same activation event as in Choose, but with no widget named. It serves screens with a
// single way forward: messages, results, the options and the name entry.
void Accept(CStateMachineNode& scene) {
  scene.HandleEvent(kWidgetEventActivate, 0, 0);
  Step(scene);
}

void Back(CStateMachineNode& scene) {
  scene.HandleEvent(kWidgetEventBack, 0, 0);
  Step(scene);
}

TEST_F(Flow, IntroStartsWithLoadingUnlessItMustAskForTheLanguage) {
  // State 5 is the language menu and state 1 the loading screen. The menu comes up just for
  // detection 0 with two locales; with one locale there is nothing to choose, so {0, 1} goes
  // straight to loading.
  struct Row {
    int detection, locales, firstState;
  } rows[] = {{-1, 2, 1}, {1, 2, 1}, {0, 1, 1}, {0, 2, 5}};
  for (const Row& row : rows) {
    shellpack::Options options;
    options.locales = row.locales;
    // The number of locales belongs to the pack, so each row needs an application of its own.
    StartWith(options);
    SetLanguageDetectionSeam(row.detection);
    CIntroScene intro;
    intro.Start();
    Step(intro, 1);
    EXPECT_EQ(intro.GetActiveState(), row.firstState) << row.detection << " " << row.locales;
    if (row.firstState == 5) {
      auto* menu = static_cast<CMenuScreen*>(intro.GetActiveNode());
      ASSERT_EQ(menu->m_itemCount, 2);
      EXPECT_EQ(std::wstring(menu->m_itemTexts[0].m_pData), L"English");
      EXPECT_EQ(std::wstring(menu->m_itemTexts[1].m_pData), L"Deutsch");
    }
  }
}

TEST_F(Flow, LanguageMenuShowsTheFirstTenOfMoreLocales) {
  shellpack::Options options;
  options.locales = 12;
  StartWith(options);
  SetLanguageDetectionSeam(0);
  CIntroScene intro;
  intro.Start();
  Step(intro, 1);
  ASSERT_EQ(intro.GetActiveState(), 5);
  auto* menu = static_cast<CMenuScreen*>(intro.GetActiveNode());
  // Twelve locales are offered and the slots 0 to 9 are filled. The last slot must read Locale 9;
  // a menu that kept the last ten instead of the first would show Locale 11 there.
  EXPECT_EQ(menu->m_itemCount, CMenuScreen::kMaxItems);
  EXPECT_EQ(std::wstring(menu->m_itemTexts[9].m_pData), L"Locale 9");
}

// Walks the whole intro by its state numbers: 5 language, 4 sound question, 6 logo, 1 loading, 2
// scenes, then interrupt 1 as the sign that the intro is over. Changing the order of the screens
// or their numbers breaks this test first.
TEST_F(Flow, IntroRunsLanguageSoundLogoLoadingAndScenes) {
  SetLanguageDetectionSeam(0);
  ICCore* core = CApplet::m_pCore;
  // Both flags are set before the scene starts, so that the question whether to switch the sound
  // on is part of the path.
  core->m_soundSettingOffered = 1;
  core->m_soundSwitchable = 1;
  CIntroScene intro;
  intro.Start();
  Step(intro, 1);
  ASSERT_EQ(intro.GetActiveState(), 5);
  Choose(intro, 1);  // Deutsch
  EXPECT_EQ(static_cast<CResourceManager*>(CApp::Running()->m_resourceManager)->GetLocale(), 1u);
  ASSERT_EQ(intro.GetActiveState(), 4);
  // The German wording shows that the text of this question is fetched after the language was
  // chosen, not when the scene was made.
  EXPECT_EQ(std::wstring(static_cast<CMenuScreen*>(intro.GetActiveNode())->m_text.m_pData),
            L"Ton einschalten?");
  Choose(intro, 1);  // yes
  // The answer has to reach two places: the options record, which is what gets saved, and the
  // player, which makes the sound.
  EXPECT_EQ(COptionsMgr::GetInstance()->m_sound, 1);
  EXPECT_EQ(ICMediaPlayer::GetInstance()->GetSoundEnabled(), 1);
  ASSERT_EQ(intro.GetActiveState(), 6);
  // The touch moves the logo's clock to 2750 of 3250 ms. The remaining 500 ms take about 32
  // updates of 16 ms, well within the limit of 60 below; the full logo would need more than 200.
  intro.HandleEvent(kTouchDown, 0, 0);  // skip to the fade
  // The bound turns a scene that never moves on into a failed assertion after 960 ms of simulated
  // time, instead of an endless loop.
  for (int i = 0; i < 60 && intro.GetActiveState() == 6; ++i) Step(intro, 1);
  ASSERT_EQ(intro.GetActiveState(), 1);
  for (int i = 0; i < 60 && intro.GetActiveState() == 1; ++i) Step(intro, 1);
  ASSERT_EQ(intro.GetActiveState(), 2);
  for (int i = 0; i < 60 && intro.GetInterrupt() == 0; ++i) Step(intro, 1);
  EXPECT_EQ(intro.GetInterrupt(), 1);
  // The UI back action is swallowed.
  EXPECT_EQ(intro.HandleEvent(0x97204784, 0, 0), 1);
}

TEST_F(Flow, NoInTheNoSoundQuestionExits) {
  CIntroScene intro;
  // State 3 is entered directly, without Start, because the ordinary path leads to the other sound
  // question, state 4.
  intro.ChangeState(3, kTransitionPush);
  Step(intro, 1);
  ASSERT_EQ(intro.GetActiveState(), 3);
  // Cleared first, so that the 1 checked below can come from nothing but the choice.
  CApplet::m_pThis->m_exit = 0;
  Choose(intro, 0);
  EXPECT_EQ(CApplet::m_pThis->m_exit, 1);
  // The exit flag belongs to the applet and outlives the scene, so it is reset before the second
  // half goes on with a new scene.
  CApplet::m_pThis->m_exit = 0;
  CIntroScene again;
  again.ChangeState(3, kTransitionPush);
  Step(again, 1);
  Choose(again, 1);
  EXPECT_EQ(again.GetActiveState(), 6);
  // Going on without sound still writes an answer into the record: off.
  EXPECT_EQ(COptionsMgr::GetInstance()->m_sound, 0);
}

TEST_F(Flow, PauseSaveTwiceAsksTheSecondTime) {
  WithPausingGame game;
  // The save record is a singleton that outlives scenes. Clearing its first byte makes the first
  // save below go straight to the confirmation, state 14, while the second meets the question in
  // state 13.
  CSaveGameMgr::GetInstance()->m_payload[0] = 0;
  CGameScene scene;
  scene.Start();
  Step(scene, 1);
  ASSERT_EQ(scene.GetActiveState(), 8);
  scene.HandleEvent(kGameActionPause, 0, 0);
  Step(scene);
  ASSERT_EQ(scene.GetActiveState(), 9);
  EXPECT_EQ(scene.GetStateCount(), 2);  // the game stays beneath
  Choose(scene, 3);                     // save
  EXPECT_EQ(scene.GetActiveState(), 14);
  struct stat st;
  // Looks at the folder itself, since the confirmation page alone would not prove that a file was
  // written.
  EXPECT_EQ(stat(shell.dir.file("savegame.dat").c_str(), &st), 0);
  Back(scene);
  ASSERT_EQ(scene.GetActiveState(), 9);
  Choose(scene, 3);
  // The record now holds a game, so the same menu item leads to the question first. Accepting it
  // saves and shows the confirmation again.
  ASSERT_EQ(scene.GetActiveState(), 13);
  Accept(scene);
  EXPECT_EQ(scene.GetActiveState(), 14);
  Back(scene);
  Choose(scene, 0);  // resume
  EXPECT_EQ(scene.GetActiveState(), 8);
  // A count of 1 means that the pause menu was popped and the game beneath came back, rather than
  // a second game being pushed on top.
  EXPECT_EQ(scene.GetStateCount(), 1);
  // Quit: no stays, yes ends the scene with interrupt 2.
  scene.HandleEvent(kGameActionPause, 0, 0);
  Step(scene);
  // Item 4 is quit and opens the question in state 12. Its item 0 means no and returns to the
  // pause menu; item 1 means yes and ends the scene.
  Choose(scene, 4);
  ASSERT_EQ(scene.GetActiveState(), 12);
  Choose(scene, 0);
  EXPECT_EQ(scene.GetActiveState(), 9);
  Choose(scene, 4);
  Choose(scene, 1);
  EXPECT_EQ(scene.GetInterrupt(), 2);
}

TEST_F(Flow, ResultNameEntryAndHighscores) {
  // The shell's pack holds no flight game, whose node would not start over it.
  WithPausingGame game;
  CHighscoreMgr* record = CHighscoreMgr::GetInstance();
  // Gives the table falling scores 100, 90, 80 and so on. A score of 95 then belongs at index 1,
  // right after 100, while 5 is meant to miss the table.
  for (int i = 0; i < CHighscoreMgr::kPlaces; ++i) record->m_scores[i] = 100 - 10 * i;
  struct Row {
    int score;
    bool best;
  } rows[] = {{5, false}, {95, true}};
  for (const Row& row : rows) {
    CGameScene scene;
    scene.Start();
    Step(scene, 1);
    scene.HandleEvent(kGameActionEnd, 0, 0);
    // The end-of-game action writes a score of its own, so the test's score must be set after that
    // event and before the updates that bring up the result.
    CGameData::GetInstance()->m_lastScore = row.score;
    Step(scene);
    ASSERT_EQ(scene.GetActiveState(), 16);
    // The result replaces the game instead of lying on it. The pause menu, in contrast, is pushed.
    EXPECT_EQ(scene.GetStateCount(), 1);
    // Back on the result opens the pause menu on top; resume returns.
    Back(scene);
    EXPECT_EQ(scene.GetActiveState(), 9);
    Back(scene);
    ASSERT_EQ(scene.GetActiveState(), 16);
    Accept(scene);
    // Only a score that earns a place passes through the name entry, state 17. The other goes from
    // the result straight to the table, state 19.
    if (row.best) {
      ASSERT_EQ(scene.GetActiveState(), 17);
      Back(scene);
      EXPECT_EQ(scene.GetActiveState(), 9);
      Back(scene);
      ASSERT_EQ(scene.GetActiveState(), 17);
      auto* edit = static_cast<CTextEditScreen*>(scene.GetActiveNode());
      // Puts the name straight into the widget, so this covers the way from the entry into the
      // record, not the typing of letters.
      edit->m_edit.SetText(L"ACE");
      Accept(scene);
      // Table 0, place 1: the 95 was inserted behind the 100.
      EXPECT_EQ(std::wstring(record->GetName(0, 1)), L"ACE");
    }
    ASSERT_EQ(scene.GetActiveState(), 19);
    Accept(scene);
    EXPECT_EQ(scene.GetInterrupt(), 1);
  }
}

TEST_F(Flow, OptionsAcceptWritesAndAFailedWriteShowsTheErrorPage) {
  COptionsScene options;
  options.m_framed = 1;
  options.Start();
  Step(options, 1);
  ASSERT_EQ(options.GetActiveState(), 1);
  Accept(options);
  EXPECT_EQ(options.GetInterrupt(), 1);
  struct stat st;
  // Accepting is what writes the preferences; the file's presence shows that it happened before
  // the scene reported its end.
  EXPECT_EQ(stat(shell.dir.file("prefs.dat").c_str(), &st), 0);

  // A folder in the record's place makes the write fail.
  ASSERT_EQ(unlink(shell.dir.file("prefs.dat").c_str()), 0);
  // A folder cannot be opened for writing as a file even by the superuser, so this fails where
  // taking away write permission might not. The unlink has to come first, because mkdir refuses a
  // name that is in use.
  ASSERT_EQ(mkdir(shell.dir.file("prefs.dat").c_str(), 0700), 0);
  COptionsScene failing;
  failing.Start();
  Step(failing, 1);
  Accept(failing);
  // The failed write keeps the scene alive on its error page, state 2. Accepting that page ends
  // the scene in the normal way, so a folder that cannot be written does not trap the player.
  EXPECT_EQ(failing.GetInterrupt(), 0);
  EXPECT_EQ(failing.GetActiveState(), 2);
  Accept(failing);
  EXPECT_EQ(failing.GetInterrupt(), 1);
  rmdir(shell.dir.file("prefs.dat").c_str());
}

uint32_t ArgOf(CUIWidget& w) { return static_cast<uint32_t>(w.AsArg()); }

TEST_F(Flow, OptionsPreviewAndBackRestoresThePlayers) {
  ICCore* core = CApplet::m_pCore;
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  COptionsMgr* record = COptionsMgr::GetInstance();
  {
    // Sound is offered but cannot be switched: the label reads No sound and the volume selector is
    // left out of the widget tree, which shows as a missing parent. The inner scope destroys this
    // screen before the next one is built.
    core->m_soundSettingOffered = 1;
    core->m_soundSwitchable = 0;
    COptionsScreen screen;
    screen.Start();
    EXPECT_EQ(std::wstring(screen.m_texts[0].m_pData), L"No sound");
    EXPECT_NE(screen.m_navigators[0].GetParent(), nullptr);
    EXPECT_EQ(screen.m_navigators[2].GetParent(), nullptr);  // no volume selector
    screen.Stop();
  }
  core->m_soundSwitchable = 1;
  core->m_vibrationSettingOffered = 1;
  core->m_vibrationSwitchable = 1;
  // These are the values that going back must restore. The test moves sound, vibration and volume
  // away from them on the screen.
  record->m_sound = 0;
  record->m_vibration = 0;
  record->m_volume = 4;
  COptionsScreen screen;
  screen.Start();
  EXPECT_EQ(CGameData::GetInstance()->m_bOptionsScreenOpen, 1);
  EXPECT_EQ(std::wstring(screen.m_texts[2].m_pData), L"Volume 4");
  screen.m_navigators[0].SetSelectionIndex(1);
  // The index is set by hand and the change reported by hand. The argument tells the screen which
  // selector changed, so it previews a sound here and a vibration further down.
  screen.HandleEvent(kWidgetEventChanged, 0, ArgOf(screen.m_navigators[0]));
  const uint32_t sound = screen.m_previewId;
  ASSERT_NE(sound, 0u);
  EXPECT_TRUE(player->IsPlaying(sound));
  EXPECT_EQ(std::wstring(screen.m_texts[0].m_pData), L"Sound on");
  screen.m_navigators[1].SetSelectionIndex(1);
  screen.HandleEvent(kWidgetEventChanged, 0, ArgOf(screen.m_navigators[1]));
  // The screen keeps a single preview id and reuses it for the vibration, which is why the sound's
  // id was copied to a variable earlier.
  const uint32_t buzz = screen.m_previewId;
  EXPECT_TRUE(player->IsVibrating(buzz));
  // Key 17 raises the volume from 4 to 5, and the selector has to follow the number.
  screen.HandleEvent(kEventKeyDown, 17, 0);
  EXPECT_EQ(screen.m_volume, 5);
  EXPECT_EQ(screen.m_navigators[2].GetSelectionIndex(), 5);
  screen.HandleEvent(kWidgetEventBack, 0, 0);
  EXPECT_EQ(screen.GetInterrupt(), 2);
  // Previews change the player at once, while the record keeps its old values until the screen is
  // accepted. Back can therefore set the player again from the record: sound off, volume 4.
  EXPECT_EQ(player->GetSoundEnabled(), 0);
  EXPECT_EQ(player->GetVolume(), 4);
  EXPECT_EQ(record->m_sound, 0);
  EXPECT_EQ(record->m_volume, 4);
  screen.Stop();
  // A vibration preview may still be running when the screen closes, so it must be over after
  // Stop.
  EXPECT_FALSE(player->IsVibrating(buzz));
  EXPECT_EQ(CGameData::GetInstance()->m_bOptionsScreenOpen, 0);
}

TEST_F(Flow, HighscoreOfOnePageAndTextEditLimits) {
  CHighscoreMgr* record = CHighscoreMgr::GetInstance();
  // An empty name in the record is shown as the placeholder xxx, so the row does not look blank.
  record->m_names[2][0] = 0;
  const int titles[1] = {0x21FF01A3};
  CHighscoreScreen table;
  table.SetHighscoreMgrInfo(titles, 1, 0);
  table.Start();
  // With a single table there is nothing to page through, so the navigator stays out of the widget
  // tree.
  EXPECT_EQ(table.m_navigator.GetParent(), nullptr);
  EXPECT_EQ(std::wstring(table.m_names[2]), L"xxx");
  EXPECT_EQ(std::wstring(table.m_title.m_pData), L"Highscores");
  table.Stop();

  CTextEditScreen edit;
  const std::wstring sixty(60, L'A');
  edit.SetInitialValue(sixty.c_str());
  // Sixty letters are cut to 49 rather than refused.
  EXPECT_EQ(std::wstring(edit.m_initialValue).size(), 49u);
  edit.SetInitialValue(-42);
  EXPECT_EQ(std::wstring(edit.m_initialValue), L"-42");
  // The cast picks the wide-string overload. A null pointer must also clear the -42 left from the
  // call before.
  edit.SetInitialValue(static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(edit.m_initialValue[0], 0);
}

TEST_F(Flow, LogoSkipsOnlyBeforeTheFadeAndEndsAt3250) {
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  // The jingle has to play for this test, since its id is checked to be nonzero and its stopping
  // is observed later.
  player->SetSoundEnabled(1);
  CZemraLogoScreen logo;
  logo.Start();
  const uint32_t jingle = logo.m_playId;
  ASSERT_NE(jingle, 0u);
  logo.HandleUpdate(16);
  logo.HandleUpdate(1000);
  EXPECT_TRUE(player->IsPlaying(jingle));
  logo.HandleEvent(kTouchDown, 0, 0);
  // A skip jumps to 2750 from any earlier time and silences the jingle. After 100 ms more, the
  // second skip must leave 2850 alone; jumping again would set the clock back.
  EXPECT_EQ(logo.m_elapsed, 2750);
  EXPECT_FALSE(player->IsPlaying(jingle));
  logo.HandleUpdate(100);
  logo.HandleEvent(kUiSelect, 0, 0);
  EXPECT_EQ(logo.m_elapsed, 2850);
  // 2850 + 399 = 3249, one millisecond short of the end, so the next update of 1 ms is the one
  // that must finish the screen.
  logo.HandleUpdate(399);
  EXPECT_EQ(logo.GetInterrupt(), 0);
  logo.HandleUpdate(1);
  EXPECT_EQ(logo.GetInterrupt(), 1);
  logo.Stop();

  // Places: off-screen right at the start of the slide, centred after it, fading out.
  struct Row {
    int elapsed;
    CZemraLogoScreen::Frame frame;
  } rows[] = {
      {250, {false, 0, 0, 160, 0}},
      {251, {true, 319, 95, 97, 0x10000}},  // 96 * 249² / 62500
      {1750, {true, 80, 96, 97, 0x10000}},
      {2250, {true, 80, 96, 129, 0x10000}},
      {2251, {true, 80, 96, 160, 0x10000}},
      {3250, {true, 80, 96, 160, 0x8000}},
      {3500, {true, 80, 96, 160, 0}},
  };
  for (const Row& row : rows) {
    // A logo of 160 x 48 on 320 x 240 rests at ((320 - 160) / 2, (240 - 48) / 2) = (80, 96). The
    // source width opens from 97 to the full 160 columns, and an opacity of 0x10000 is fully
    // opaque, so 0x8000 is half.
    const CZemraLogoScreen::Frame f = CZemraLogoScreen::FrameAt(row.elapsed, 320, 240, 160, 48);
    EXPECT_EQ(f.drawn, row.frame.drawn) << row.elapsed;
    // A frame that is not drawn has no meaningful place, so the remaining fields of the row at 250
    // are not compared.
    if (!f.drawn) continue;
    EXPECT_EQ(f.x, row.frame.x) << row.elapsed;
    EXPECT_EQ(f.y, row.frame.y) << row.elapsed;
    EXPECT_EQ(f.sourceWidth, row.frame.sourceWidth) << row.elapsed;
    EXPECT_EQ(f.opacity, row.frame.opacity) << row.elapsed;
  }
}

// The logo on screens of other proportions than the design screen's: during
// the slide's narrow cut it shows its first 97 pixel columns (the whole
// emblem disc), scaled as its height is, and the disc stays round.
TEST(LogoScreen, CutsItsPixelsAndKeepsItsShapeAtEverySize) {
  const struct { int width, height; } sizes[] = {{800, 480}, {1280, 720}, {854, 480}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    ShellApp shell(size.width, size.height);
    shellpack::Options options;
    options.fontFace = shellpack::SystemFontFace();
    ASSERT_EQ(shell.Start(shellpack::GamePack(options)), 0);
    // The smaller ratio to the 480 x 320 design screen wins, so the logo always fits. At 800 x 480
    // that is min(1.67, 1.5) = 1.5, which makes the 97 columns 145 pixels wide.
    const double s = std::min(size.width / 480.0, size.height / 320.0);
    CZemraLogoScreen logo;
    logo.Start();
    logo.HandleUpdate(16);
    logo.HandleUpdate(1900);  // centred, the narrow cut
    logo.HandleRender();
    const std::vector<uint8_t> rgba = shell.gl.ReadPixels();
    // Bounding boxes of the lit pixels and of the white ones left of the bar.
    int x0 = size.width, x1 = -1, y0 = size.height, y1 = -1;
    // Both boxes start inside out. If nothing was lit, the width would come out as -1 - 800 + 1 =
    // -800 and fail the check instead of passing unnoticed.
    int dx0 = size.width, dx1 = -1, dy0 = size.height, dy1 = -1;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * size.width + x) * 4];
        // Treats nearly black pixels as background, so that faint edges from scaling do not widen
        // the box.
        if (p[0] + p[1] + p[2] < 60) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (p[0] > 240 && p[1] > 240 && p[2] > 240)
          dx0 = std::min(dx0, x), dx1 = std::max(dx1, x), dy0 = std::min(dy0, y),
          dy1 = std::max(dy1, y);
      }
    EXPECT_NEAR(x1 - x0 + 1, static_cast<int>(97 * s), 2) << "the cut's width";
    EXPECT_NEAR(y1 - y0 + 1, static_cast<int>(shellpack::kLogoH * s), 2) << "the plate's height";
    // Equal extents of the white area are the sign of an undistorted circle. Scaling both axes by
    // different factors would make them differ by more than the 2 pixels allowed for rounding and
    // filtering.
    EXPECT_NEAR(dx1 - dx0, dy1 - dy0, 2) << "the emblem disc is round";
    logo.Stop();
  }
}

TEST_F(Flow, MovieThatDoesNotStartEndsAtTheNextUpdate) {
  CMovieScreen movie;
  movie.SetFileName(L"/nowhere/movie.mp4");
  movie.Start();
  // Starting with a file that is not there sets no interrupt yet. The end is reported from an
  // update, so whoever runs the screen meets it in the usual loop.
  EXPECT_EQ(movie.GetInterrupt(), 0);
  movie.HandleUpdate(16);
  EXPECT_EQ(movie.GetInterrupt(), 1);
  movie.Stop();
}

}  // namespace scenes_test

namespace scenes_test {

// Queues a key's press and release through the applet and runs the frames.
void Key(int key) {
  // Uses the applet's queue instead of calling a scene, so the key takes the path of real input.
  // The frame between press and release lets the press be handled on its own.
  CApplet::m_pThis->m_queue.Queue(kEventKeyDown, static_cast<unsigned>(key), 0);
  JNILink_tickAndDraw(16);
  CApplet::m_pThis->m_queue.Queue(kEventKeyUp, static_cast<unsigned>(key), 0);
  for (int i = 0; i < 3; ++i) JNILink_tickAndDraw(16);
}

TEST_F(Flow, KeysThroughTheApplicationDriveThePauseMenu) {
  WithPausingGame game;
  CRootNode* root = shell.app->GetRootNode();
  // The root goes through its earlier states at its own pace, so the test waits up to 100 frames.
  // The second loop then waits for the game scene, which reaches its own state 8 somewhat later
  // than the root reaches the game.
  for (int i = 0; i < 100 && root->GetActiveState() != kStateGame; ++i) JNILink_tickAndDraw(16);
  ASSERT_EQ(root->GetActiveState(), kStateGame);
  // This cast is valid only because the root's state was asserted just before.
  auto* scene = static_cast<CGameScene*>(root->GetActiveNode());
  for (int i = 0; i < 5 && scene->GetActiveState() != 8; ++i) JNILink_tickAndDraw(16);
  ASSERT_EQ(scene->GetActiveState(), 8);
  Key(16);  // the right soft key pauses the game
  ASSERT_EQ(scene->GetActiveState(), 9);
  Key(5);   // down to the second item
  Key(11);  // select
  EXPECT_EQ(scene->GetActiveState(), 11);
  Key(16);  // back
  EXPECT_EQ(scene->GetActiveState(), 9);
}

}  // namespace scenes_test

namespace scenes_test {

TEST_F(Flow, CriticalErrorEndsAtItsTimeAndTheNetworkCounterWraps) {
  CCriticalErrorScreen error;
  error.SetInfo(nullptr, L"no memory", 100);
  error.Start();
  // Set beforehand to show that the timeout replaces an interrupt that is already there.
  error.SetInterrupt(2);
  // Here the first update already counts: 99 + 1 = 100 reaches the time given. The image screen
  // differs, as its first update counts for nothing.
  error.HandleUpdate(99);
  EXPECT_EQ(error.GetInterrupt(), 2);
  error.HandleUpdate(1);
  EXPECT_EQ(error.GetInterrupt(), 1);                  // set directly, over the earlier value
  EXPECT_EQ(error.m_textWidget.GetParent(), nullptr);  // no font: no text
  error.Stop();

  CNetworkAccessScreen network;
  network.Start();
  network.HandleUpdate(300);
  EXPECT_EQ(network.m_counter, 300);
  // 300 + 200 = 500 brings the counter back to 0.
  network.HandleUpdate(200);
  EXPECT_EQ(network.m_counter, 0);
  network.Stop();
}

}  // namespace scenes_test
