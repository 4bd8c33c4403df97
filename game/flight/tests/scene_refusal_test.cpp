// A game pack whose title world the scene loader refuses (its images would
// take more pixels than a scene may hold): the refusal is logged and the game
// scene shows its critical-error screen for its time and then ends, instead of
// a black title screen that waits for ever.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "CScenes.h"
#include "CScreens.h"
#include "FlightArt.h"
#include "FlightScenes.h"
#include "SceneWriter.h"
#include "ShellApp.h"
#include "kq/log_capture.h"
#include "m3g/scene_format.h"

namespace scene_refusal_test {

void Collect(int, const char*, const char* message, void* log) {
  *static_cast<std::string*>(log) += std::string(message) + "\n";
}

// A world of two images, together a pixel over the loader's budget.
flightscenes::Bytes OverBudgetWorld() {
  namespace sw = m3g::scenewriter;
  const uint32_t side = m3g::scene::kMaxImageSide;
  const uint32_t rows = m3g::scene::kMaxPixelBytes / (side * 4) / 2 + 1;
  const flightscenes::Bytes png = flightart::Png(flightart::Image(side, rows));
  sw::Scene scene;
  scene.World(0x00700000, 0xFF000000, 0).Image(0x00700001, png).Image(0x00700002, png);
  return scene.Build();
}

TEST(SceneRefusal, TheGameSceneShowsItsErrorScreenAndEnds) {
  packwriter::Pack pack = flightscenes::GamePack();
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const flightscenes::Bytes face((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  ASSERT_GT(face.size(), 1000u) << "fonts-dejavu-core";
  flightscenes::AddFonts(pack, face);
  flightscenes::AddControllerFixtures(pack);
  int replaced = 0;
  for (packwriter::Entry& e : pack.entries)
    if (e.index == (flightscenes::kTitleWorld & 0x7FFF)) {
      e.data = OverBudgetWorld();
      ++replaced;
    }
  ASSERT_EQ(replaced, 1);
  shelltest::ShellApp shell(480, 320);
  ASSERT_EQ(shell.Start(pack), 0);

  std::string log;
  kq_log_set_capture(Collect, &log);
  CGameScene scene;
  scene.Start();
  for (int i = 0; i < 5 && scene.GetActiveState() != CGameScene::kStateCriticalError; ++i)
    scene.HandleUpdate(16);
  kq_log_set_capture(nullptr, nullptr);
  EXPECT_NE(log.find("refused by the loader"), std::string::npos) << log;
  EXPECT_NE(log.find("title world did not load"), std::string::npos) << log;
  ASSERT_EQ(scene.GetActiveState(), CGameScene::kStateCriticalError) << "the critical-error screen";
  ASSERT_NE(dynamic_cast<CCriticalErrorScreen*>(scene.GetActiveNode()), nullptr);

  // Its message on the screen.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  scene.HandleRender();
  const std::vector<uint8_t> rgba = shell.gl.ReadPixels();
  int lit = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 150 && rgba[i + 1] > 150 ? 1 : 0;
  EXPECT_GT(lit, 100) << "the message";

  // It stays for its time, then the game scene ends.
  for (int ms = 0; ms < 4900; ms += 100) scene.HandleUpdate(100);
  EXPECT_EQ(scene.GetInterrupt(), 0);
  for (int i = 0; i < 3; ++i) scene.HandleUpdate(100);
  EXPECT_EQ(scene.GetInterrupt(), 2);
  scene.Stop();
}

}  // namespace scene_refusal_test
