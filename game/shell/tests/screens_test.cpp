// The screens over the generated game pack on the headless context: menu
// structure and answers, soft-key bar and frame geometry, checked pack
// formats, timed image screens, resource loading and the game screen's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CApplet.h"
#include "CGameRecords.h"
#include "CRootNode.h"
#include "CScreens.h"
#include "CUtility.h"
#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "ICRenderSurface.h"
#include "JNILink.h"
#include "ShellApp.h"
#include "ShellPack.h"

namespace screens_test {

using shelltest::ShellApp;

constexpr int kW = 320, kH = 240;

// Lets a whole rectangle be compared in one expectation, so a failure shows all four numbers
// together.
struct Box {
  int x, y, w, h;
  bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
// The test library finds this operator through the namespace of Box, so it must stay beside the
// type. Without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << "}";
}
Box BoxOf(const CRectangle& r) { return {r.x, r.y, r.width, r.height}; }

class Screens : public ::testing::Test {
 protected:
  void SetUp() override { StartWith(shellpack::Options()); }
  void StartWith(const shellpack::Options& options) {
    shell.Stop();
    shellpack::Options o = options;
    // An empty face would leave the pack without the font the tests rely on, so the system's is
    // filled in; a face chosen by a test is kept.
    if (o.fontFace.empty()) o.fontFace = shellpack::SystemFontFace();
    ASSERT_EQ(shell.Start(shellpack::GamePack(o)), 0);
    ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  }
  ShellApp shell{kW, kH};
};

uint32_t Arg(CUIWidget& w) { return static_cast<uint32_t>(w.AsArg()); }

TEST_F(Screens, MenuPageOrderAndAnswers) {
  const int items[] = {0x21FF04A1, 0x21FF0504, 0x21FF03C4, 0x21FF0371, 0x21FF0525};
  {
    CMenuScreen menu;
    menu.SetMenu(items, 5);
    menu.Start();
    // Without a text the item group is the first thing on the page. With a text, as below, the
    // order is text, spacer, group.
    EXPECT_EQ(menu.m_page.GetFirstChild(), &menu.m_group);
    EXPECT_EQ(menu.m_group.GetChildCount(), 5);
    menu.Stop();
  }
  CMenuScreen menu;
  menu.SetText(0x21FF03A8);
  menu.SetMenu(items, 5);
  ASSERT_EQ(menu.Start(), 0);
  EXPECT_EQ(std::wstring(menu.m_itemTexts[0].m_pData), L"Resume");
  EXPECT_EQ(menu.m_page.GetFirstChild(), &menu.m_textWidget);
  EXPECT_EQ(menu.m_page.GetNextChild(&menu.m_textWidget), &menu.m_spacer);
  EXPECT_EQ(menu.m_page.GetNextChild(&menu.m_spacer), &menu.m_group);
  EXPECT_GT(menu.m_spacer.m_height, 0);

  EXPECT_EQ(menu.HandleEvent(kWidgetEventActivate, 0, Arg(menu.m_items[3])), 1);
  EXPECT_EQ(menu.GetSelectedItem(), 3);
  EXPECT_EQ(menu.GetInterrupt(), 1);
  // The interrupt stays set until it is cleared, so without this line the check after Back would
  // start from the old value.
  menu.ClearInterrupt();
  EXPECT_EQ(menu.HandleEvent(kWidgetEventBack, 0, 0), 1);
  // Back also sets the selection to 0, the same as choosing the first item. A caller has to look
  // at the interrupt, 1 or 2, to tell them apart.
  EXPECT_EQ(menu.GetSelectedItem(), 0);
  EXPECT_EQ(menu.GetInterrupt(), 2);
  menu.Stop();
}

TEST_F(Screens, MenuItemsStayWithinTheTenSlots) {
  CMenuScreen menu;
  const wchar_t* five[] = {L"a", L"b", L"c", L"d", L"e"};
  menu.SetMenu(five, 5);
  // Three bad indexes: 12 lies beyond the ten slots, 5 is a real slot but beyond the five items in
  // use, and -1 lies before the first. None may change the menu.
  menu.SetMenuItem(12, L"late");
  menu.SetMenuItem(5, L"late");
  menu.SetMenuItem(-1, 0x21FF04A1);
  EXPECT_EQ(menu.m_itemCount, 5);
  // Walks through the unused slots as well, because a stray write to slot 5 would not show in the
  // item count.
  for (const CStrWChar& s : menu.m_itemTexts)
    EXPECT_TRUE(s.m_pData == nullptr || std::wstring(s.m_pData) != L"late");
  std::vector<const wchar_t*> twelve(12, L"x");
  menu.SetMenu(twelve.data(), 12);
  EXPECT_EQ(menu.m_itemCount, CMenuScreen::kMaxItems);
  // A negative count is taken as an empty menu.
  menu.SetItems(-3);
  EXPECT_EQ(menu.m_itemCount, 0);
}

TEST_F(Screens, SoftkeyBarIsABottomStripAndTheFrameSitsAboveAndInside) {
  CTextScreen plain;
  plain.SetSoftkeys(shellpack::kSoftkeyAccept, shellpack::kSoftkeyBack, 1, 1);
  plain.SetText(L"text");
  ASSERT_EQ(plain.Start(), 0);
  const Box bar = BoxOf(plain.m_softkeys.m_rect);
  EXPECT_EQ(bar.x, 0);
  EXPECT_EQ(bar.w, kW);
  uint32_t iw = 0, ih = 0;
  ASSERT_NE(plain.m_leftImage, nullptr);
  ASSERT_TRUE(plain.m_leftImage->GetWidthAndHeight(iw, ih));
  // The bar must be at least as high as its soft-key image, and the frame then gets whatever is
  // left above the bar, with no gap or overlap.
  EXPECT_GE(bar.h, static_cast<int>(ih));
  EXPECT_EQ(bar.y + bar.h, kH);
  EXPECT_EQ(BoxOf(plain.m_frame.m_rect), (Box{0, 0, kW, bar.y}));

  CTextScreen framed;
  framed.SetSoftkeys(shellpack::kSoftkeyAccept, shellpack::kSoftkeyBack, 1, 1);
  framed.SetInsets(10, 10);
  framed.SetTitle(0x21FF0474);
  ASSERT_EQ(framed.Start(), 0);
  // Insets of 10 apply on both sides: x and y start at 10, the width is 320 - 20 = 300 and the
  // height is the space above the bar less 20.
  EXPECT_EQ(BoxOf(framed.m_frame.m_rect), (Box{10, 10, kW - 20, bar.y - 20}));
  EXPECT_NE(framed.m_frameImages[0], nullptr);
  ASSERT_NE(framed.m_titleText, nullptr);
  EXPECT_EQ(std::wstring(framed.m_titleText->m_pData), L"Paused");

  // A size change lays the screen out again at once.
  framed.m_frame.SetRect(0, 0, 1, 1);
  EXPECT_EQ(framed.HandleEvent(kScreenSizeChanged, 0, 0), 1);
  EXPECT_EQ(BoxOf(framed.m_frame.m_rect), (Box{10, 10, kW - 20, bar.y - 20}));

  // Without soft-key ids the bar stays out of the tree and the frame takes the screen.
  CTextScreen bare;
  ASSERT_EQ(bare.Start(), 0);
  EXPECT_EQ(bare.m_softkeys.GetParent(), nullptr);
  EXPECT_EQ(BoxOf(bare.m_frame.m_rect), (Box{0, 0, kW, kH}));
  // Without soft keys the screen must still answer an activation, or it could not be left.
  EXPECT_EQ(bare.HandleEvent(kWidgetEventActivate, 0, 0), 1);
  EXPECT_EQ(bare.GetInterrupt(), 1);
  plain.Stop();
  framed.Stop();
  bare.Stop();
}

TEST(PackFormats, OnlyLiteralTextAndOneIntegerConversionFormat) {
  struct Row {
    const wchar_t* format;
    int value;
    const wchar_t* shown;
  } rows[] = {
      {L"Score: %d", 42, L"Score: 42"},
      {L"%d%% done", 7, L"7% done"},
      {L"no number", 5, L"no number"},
      {L"[%5i]", 3, L"[    3]"},
      {L"%x", 255, L"ff"},
      {L"%n%d", 1, L"%n%d"},            // writes through an argument
      {L"%s", 1, L"%s"},                // reads through an argument
      {L"%d and %d", 1, L"%d and %d"},  // a second argument that is not there
      {L"%999d", 1, L"%999d"},          // a width past two digits
      {L"%ld", 1, L"%ld"},
      {L"trailing %", 1, L"trailing %"},
  };
  for (const Row& row : rows) {
    wchar_t out[CTextScreen::kResultChars];
    // A format with one plain integer conversion is filled in; anything else is copied as it
    // stands. That way a faulty text in the pack shows up on the screen instead of reading or
    // writing memory through arguments that were not passed.
    FormatPackInt(out, CTextScreen::kResultChars, row.format, row.value);
    EXPECT_EQ(std::wstring(out), std::wstring(row.shown)) << row.format;
  }
  std::wstring longText(300, L'a');
  wchar_t out[CTextScreen::kResultChars];
  FormatPackInt(out, CTextScreen::kResultChars, longText.c_str(), 1);
  // 300 letters are cut to the buffer size less one for the terminator. This tests the limit only
  // as long as kResultChars is not above 300.
  EXPECT_EQ(std::wstring(out).size(), static_cast<size_t>(CTextScreen::kResultChars - 1));
}

TEST_F(Screens, GameResultTextFromThePackFormat) {
  {
    // The score must be in place before the text is built, since the number is formatted into it
    // at that moment.
    CGameData::GetInstance()->m_lastScore = 1234;
    CTextScreen result;  // its widgets leave with the application they listen to
    result.SetGameResultText();
    EXPECT_EQ(std::wstring(result.m_text.m_pData), L"Your score: 1234");
  }

  shellpack::Options hostile;
  // Replaces the pack's result text with conversions that take no integer. The screen must show
  // them as plain characters.
  hostile.overrides = {{0x21FF01FB, "%s%n"}};
  StartWith(hostile);
  CGameData::GetInstance()->m_lastScore = 5;
  CTextScreen shown;
  shown.SetGameResultText();
  EXPECT_EQ(std::wstring(shown.m_text.m_pData), L"%s%n");
}

TEST_F(Screens, ImageScreenTimingAndEndingEvents) {
  CImageScreen screen;
  screen.SetInfo(0xFF000000u, shellpack::kLogo, 100);
  ASSERT_EQ(screen.Start(), 0);
  ASSERT_NE(screen.m_image, nullptr);
  // Centred by its content size (the image as the screen scales it).
  const int cw = screen.m_imageWidget.m_contentWidth, ch = screen.m_imageWidget.m_contentHeight;
  EXPECT_GT(cw, 0);
  EXPECT_EQ(BoxOf(screen.m_imageWidget.m_rect), (Box{(kW - cw) / 2, (kH - ch) / 2, cw, ch}));
  screen.HandleUpdate(5000);  // the first update counts no time
  EXPECT_EQ(screen.GetInterrupt(), 0);
  // 99 + 1 = 100 ms end the screen, counted from the second update on.
  screen.HandleUpdate(99);
  EXPECT_EQ(screen.GetInterrupt(), 0);
  screen.HandleUpdate(1);
  EXPECT_EQ(screen.GetInterrupt(), 1);
  screen.Stop();

  for (uint32_t id :
       {static_cast<uint32_t>(kUiSelect), static_cast<uint32_t>(kTouchDown),
        static_cast<uint32_t>(kMappedPointerPress), static_cast<uint32_t>(kScreenSizeChanged),
        static_cast<uint32_t>(kWidgetEventActivate)}) {
    // A new screen for each event, because an interrupt left by the one before would satisfy the
    // check. The long time of 100000 ms rules out an end by the clock.
    CImageScreen s;
    s.SetInfo(0xFF000000u, shellpack::kLogo, 100000);
    s.Start();
    EXPECT_EQ(s.HandleEvent(id, 0, 0), 1);
    EXPECT_EQ(s.GetInterrupt(), 1) << std::hex << id;
    s.Stop();
  }
  CImageScreen back;
  back.Start();
  back.HandleEvent(kWidgetEventBack, 0, 0);
  EXPECT_EQ(back.GetInterrupt(), 2);
  back.Stop();
}

TEST_F(Screens, ResourceLoadingWaitsSkipsAndEndsOnAMissingBank) {
  // One bank serves the three screens in turn. It is released after each, so that the next one has
  // to load again.
  CResBank bank;
  {
    CResLoadScreen screen;
    screen.SetResInfo(&bank, shellpack::kBankResources, 0);
    ASSERT_EQ(screen.Start(), 0);
    EXPECT_EQ(screen.m_bar.GetVisible(), 0);
    // With no waiting time the first update starts the load, and the bar appears only then.
    screen.HandleUpdate(16);
    EXPECT_EQ(screen.m_loading, 1);
    EXPECT_EQ(screen.m_bar.GetVisible(), 1);
    for (int i = 0; i < 20 && screen.GetInterrupt() == 0; ++i) screen.HandleUpdate(16);
    EXPECT_EQ(screen.GetInterrupt(), 1);
    EXPECT_EQ(screen.m_bankFailed, 0);
    EXPECT_EQ(bank.GetState(), CResBank::kDone);
    screen.Stop();
    bank.Release();
  }
  {
    CResLoadScreen screen;
    screen.SetResInfo(&bank, shellpack::kBankResources, 10000);
    screen.Start();
    screen.HandleUpdate(16);
    EXPECT_EQ(screen.m_loading, 0);
    // The select key ends the 10000 ms wait, but the load itself begins in the next update, not
    // inside the event.
    EXPECT_EQ(screen.HandleEvent(kUiSelect, 0, 0), 1);
    screen.HandleUpdate(16);
    EXPECT_EQ(screen.m_loading, 1);
    screen.Stop();
    bank.Release();
  }
  CResLoadScreen missing;
  missing.SetResInfo(&bank, 0x05007777, 0);
  missing.Start();
  missing.HandleUpdate(16);
  EXPECT_EQ(missing.m_bankFailed, 1);
  // A bank that cannot be found counts as fully loaded, so the screen does not hang. The end
  // follows one update later, so the failure can be seen for a frame.
  EXPECT_EQ(missing.m_percent, 100);
  EXPECT_EQ(missing.GetInterrupt(), 0);
  missing.HandleUpdate(16);
  EXPECT_EQ(missing.GetInterrupt(), 1);
  missing.Stop();
  bank.Release();
}

// A game node that records the events it gets.
class RecordingGame : public CNode {
 public:
  int HandleEvent(uint32_t id, uint32_t, uint32_t) override {
    // The list and the counters are static because the nodes are made inside the game screen by
    // the factory and the test holds no pointer to them. They keep their values between nodes, so
    // a test must reset them first.
    seen.push_back(id);
    return 1;
  }
  void Activate() override { ++activations; }
  void Deactivate() override { ++deactivations; }
  static std::vector<uint32_t> seen;
  static int activations, deactivations;
};
std::vector<uint32_t> RecordingGame::seen;
int RecordingGame::activations = 0, RecordingGame::deactivations = 0;

// A root over one game screen (state 1) and a menu (state 2) on top of it.
class GameRoot : public CRootNode {
 public:
  // An unknown id gives a null node but still returns 0. The caller owns the node that is handed
  // out.
  int OnCreateState(CNode** out, int id) override {
    if (id == 1) *out = new CGameScreen();
    if (id == 2) *out = new CMenuScreen();
    if (id != 1 && id != 2) *out = nullptr;
    return 0;
  }
  // Does nothing, so that states change only when the test asks for it.
  void OnStateInterrupt(int, CNode*) override {}
};

// A frame runs after the press and another after the release, so the two are not handled in the
// same one.
void PressKey(int key) {
  CApplet::m_pThis->m_queue.Queue(kEventKeyDown, static_cast<unsigned>(key), 0);
  JNILink_tickAndDraw(16);
  CApplet::m_pThis->m_queue.Queue(kEventKeyUp, static_cast<unsigned>(key), 0);
  JNILink_tickAndDraw(16);
}

TEST_F(Screens, GameScreenHoldsTheGameKeysOnlyWhileOnTop) {
  GameNodeFactory previous = SetGameNodeFactory([]() -> CNode* { return new RecordingGame(); });
  RecordingGame::seen.clear();
  RecordingGame::activations = RecordingGame::deactivations = 0;
  auto* root = new GameRoot();
  // The application's own root is deleted by hand, since the next line overwrites the only pointer
  // used to reach it.
  delete shell.app->m_rootNode;
  shell.app->m_rootNode = root;
  root->ChangeState(1, kTransitionPush);
  JNILink_tickAndDraw(16);
  ASSERT_EQ(root->GetActiveState(), 1);
  EXPECT_EQ(RecordingGame::activations, 1);
  PressKey(53);
  const uint32_t fire = 0x172E9965;
  // Exactly one: the key has to arrive as the fire action once, and neither the release nor a
  // second mapping may repeat it.
  EXPECT_EQ(std::count(RecordingGame::seen.begin(), RecordingGame::seen.end(), fire), 1);

  root->ChangeState(2, kTransitionPush);
  JNILink_tickAndDraw(16);
  // Covering the game with the menu deactivates it, and the same key must then no longer reach it
  // as fire. Popping the menu activates the game again, which makes two activations in all.
  EXPECT_EQ(RecordingGame::deactivations, 1);
  RecordingGame::seen.clear();
  PressKey(53);
  EXPECT_EQ(std::count(RecordingGame::seen.begin(), RecordingGame::seen.end(), fire), 0);

  root->ChangeState(0, kTransitionPop);
  JNILink_tickAndDraw(16);
  EXPECT_EQ(RecordingGame::activations, 2);
  PressKey(53);
  EXPECT_EQ(std::count(RecordingGame::seen.begin(), RecordingGame::seen.end(), fire), 1);

  // The end-of-game action scores below 10000 and ends the screen.
  CNode* game = root->GetActiveNode();
  // -1 lies outside the valid range 0 to 9999, so the checks below prove that a new score was
  // really written.
  CGameData::GetInstance()->m_lastScore = -1;
  EXPECT_EQ(game->HandleEvent(kGameActionEnd, 0, 0), 1);
  EXPECT_GE(CGameData::GetInstance()->m_lastScore, 0);
  EXPECT_LT(CGameData::GetInstance()->m_lastScore, 10000);
  EXPECT_EQ(game->GetInterrupt(), 1);
  // The factory is shared by the whole program; left in place, it would hand RecordingGame nodes
  // to later tests.
  SetGameNodeFactory(previous);
}

// Without a node of a test's own, the game screen runs the flight game's host node.
TEST_F(Screens, GameScreenRunsTheFlightGame) {
  CNode* host = CreateGameNode();
  // The base pointer is cast dynamically to learn which class the default factory makes. The node
  // is the caller's to delete.
  EXPECT_NE(dynamic_cast<VIdirorOdov*>(host), nullptr);
  delete host;
  CGameScreen screen;
  ASSERT_EQ(screen.Start(), 0);
  ASSERT_NE(dynamic_cast<VIdirorOdov*>(screen.m_game), nullptr);
  // The static game pointer is set while the screen runs and must be null again after Stop, so
  // that nothing is left pointing at a destroyed game.
  EXPECT_NE(VIdirorOdov::m_fernixGame, nullptr);
  EXPECT_EQ(screen.m_root.GetTransparent(), 1);
  screen.Stop();
  EXPECT_EQ(screen.m_game, nullptr);
  EXPECT_EQ(VIdirorOdov::m_fernixGame, nullptr);
}

}  // namespace screens_test
