// Frames of the flight game in play allocate nothing: the application's own
// frame (input, update, the 3D world through the kit, the overlay, the swap)
// runs the game's host node with the glider flying level 0, and the engine's
// heap, which the kit, the engine and the game take their blocks from, is
// watched. (The GL driver's own buffers inside draw calls are not the game's.)
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CGameApp.h"
#include "CRootNode.h"
#include "Craft.h"
#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "FlightScenes.h"
#include "JNILink.h"
#include "ShellApp.h"
#include "np_mem.h"

namespace steady_play_test {

using namespace flightscenes;

// The application's root runs the game's host node alone, as the game screen does.
class GameRoot : public CRootNode {
 public:
  ~GameRoot() override { GameRoot::Stop(); }
  int Start() override {
    m_game = new VIdirorOdov();
    return m_game->Start();
  }
  void Stop() override {
    if (m_game == nullptr) return;
    m_game->Stop();
    delete m_game;
    m_game = nullptr;
  }
  int HandleUpdate(int ms) override { return m_game != nullptr ? m_game->HandleUpdate(ms) : 0; }
  int HandleRender() override { return m_game != nullptr ? m_game->HandleRender() : 0; }
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
    return m_game != nullptr ? m_game->HandleEvent(id, p1, p2) : 0;
  }

  VIdirorOdov* m_game = nullptr;
};

// Input of the kinds play takes, then one frame of the application.
int Frame(int i) {
  JNILink_reportAccelerometerPosition(-0x8CCC + (i % 7) * 0x100, 0, -0xCCCC);
  JNILink_reportGyroscopeRotation(0, i, 0);
  JNILink_pointerDragged(200 + i % 5, 100);
  return JNILink_tickAndDraw(16);
}

TEST(SteadyPlay, FramesOfFlightAllocateNothing) {
  constexpr int kWidth = 480, kHeight = 320;
  shelltest::ShellApp shell(kWidth, kHeight);
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  Bytes face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(face.size(), 1000u) << "fonts-dejavu-core";
  packwriter::Pack pack = GamePack();
  AddFonts(pack, face);
  AddControllerFixtures(pack);
  ASSERT_EQ(shell.Start(pack), 0);
  delete shell.app->m_rootNode;
  auto* root = new GameRoot();
  shell.app->m_rootNode = root;
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);  // the start event starts the game on its title
  FernixGame* game = VIdirorOdov::m_fernixGame;
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->m_craft, nullptr);

  // Play in level 0, the intro over; a tap on the glider launches it.
  game->m_state = FernixGame::kPlay;
  game->m_introFinished = 1;
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  Craft* craft = game->m_craft;
  craft->setLevel(0, false);
  craft->camera()->setCraftScreenCoordinates(kWidth / 2, kHeight / 2);
  craft->onPointerPressed(kWidth / 2, kHeight / 2);
  craft->onPointerReleased(kWidth / 2, kHeight / 2);
  craft->setInputOverride(true, 0, -0.2f);
  // Warm-up: the launch, then a stretch of flight for the caches' first fill.
  for (int i = 0; i < 400 && craft->state() != Craft::kStateFlying; ++i) ASSERT_EQ(Frame(i), 0);
  ASSERT_EQ(craft->state(), Craft::kStateFlying) << "the glider did not take off";
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Frame(i), 0);

  int results[100];
  const uint64_t before = np_get_alloc_count();
  for (int i = 0; i < 100; ++i) results[i] = Frame(i);
  const uint64_t allocations = np_get_alloc_count() - before;
  for (int r : results) ASSERT_EQ(r, 0);
  EXPECT_EQ(allocations, 0u);
  // Still in play, still flying.
  EXPECT_EQ(game->getState(), FernixGame::kPlay);
  EXPECT_EQ(craft->state(), Craft::kStateFlying);
}

}  // namespace steady_play_test
