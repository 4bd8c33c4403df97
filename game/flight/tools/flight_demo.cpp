// Starts the flight game on the generated pack with the headless GLES
// context: the host node runs the controller from the title, a tap in the
// start area plays the intro, and the level map follows. The title and the
// level map frames are saved as flight_title.png and flight_level_map.png in
// the current folder. Exits 0 when the level map was reached.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "FernixGame.h"
#include "FlightScenes.h"
#include "ShellApp.h"

namespace {

constexpr int kWidth = 480, kHeight = 320;
constexpr int kFrameMs = 16;
constexpr int kMaxFrames = 1000;

void Frame(VIdirorOdov* node) {
  node->HandleUpdate(kFrameMs);
  node->HandleRender();
}

}  // namespace

int main() {
  using namespace flightscenes;
  shelltest::ShellApp shell(kWidth, kHeight);
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  Bytes face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  packwriter::Pack pack = GamePack();
  if (!face.empty()) AddFonts(pack, face);
  AddControllerFixtures(pack);
  const int started = shell.Start(pack);
  if (started != 0) {
    std::fprintf(stderr, "flight demo: the application did not start (%d)\n", started);
    return 1;
  }
  auto* node = new VIdirorOdov();
  node->Start();
  FernixGame* game = VIdirorOdov::m_fernixGame;
  if (game == nullptr) {
    std::fprintf(stderr, "flight demo: no controller\n");
    delete node;
    return 1;
  }
  for (int i = 0; i < 10; ++i) Frame(node);
  const bool title = shell.gl.SavePng("flight_title.png");
  std::printf("title: state %d, saved %s\n", game->getState(),
              title ? "flight_title.png" : "nothing");

  // A tap in the start area (bottom right of the 480 x 320 layout).
  node->HandleEvent(0x8918794C, 0, (300u << 16) | 400u);
  int frames = 0;
  while (game->getState() != FernixGame::kLevelMap && frames < kMaxFrames) {
    Frame(node);
    ++frames;
  }
  for (int i = 0; i < 5; ++i) Frame(node);
  const bool map = shell.gl.SavePng("flight_level_map.png");
  const int state = game->getState();
  std::printf("level map: state %d after %d frames, saved %s\n", state, frames,
              map ? "flight_level_map.png" : "nothing");
  node->Stop();
  delete node;
  return state == FernixGame::kLevelMap && title && map ? 0 : 1;
}
