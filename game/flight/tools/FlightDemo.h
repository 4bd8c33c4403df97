// The flight game played as a person plays it, for its demos and their tests:
// the application started over the game pack on the headless context, its root
// running the game's host node, every frame through JNILink_tickAndDraw with
// touches and tilt samples going in through the link as the bridge sends them.
// The title script taps the start area and waits through the intro for the
// level map; the glider script goes on from there: level 0's icon, a tap on
// the glider, and a flight steered by tilting to a landing on pad 1.
#ifndef VAYLO_FLIGHT_TOOLS_FLIGHTDEMO_H
#define VAYLO_FLIGHT_TOOLS_FLIGHTDEMO_H

#include <functional>
#include <memory>
#include <string>

class FernixGame;
class Craft;

namespace packwriter {
struct Pack;
}

namespace shelltest {
class ShellApp;
}

namespace flightdemo {

constexpr int kWidth = 480, kHeight = 320;
constexpr int kFrameMs = 16;

// A picture the script stops at: its file-name stem and what it shows.
struct Shot {
  std::string name;
  std::string what;
};

class Session {
 public:
  // The game on a screen of width x height pixels (the design screen by default).
  explicit Session(int width = kWidth, int height = kHeight);
  ~Session();
  // Starts the application over the demo pack (changed by `change` when given): 0, or the
  // start's result.
  int Start(const std::function<void(packwriter::Pack&)>& change = nullptr);
  // One frame of the application, of `ms` milliseconds; false when the game is gone.
  bool Frame(int ms = kFrameMs);
  // Frames until done() or `limit` frames; true when done() held.
  bool FramesUntil(const std::function<bool()>& done, int limit);
  // A tap (press and release) at a screen point.
  void Tap(int x, int y);
  // A tilt sample: the resting hold (the game's default origin) turned by
  // `turn` (-1 right .. 1 left), sent before each frame from now on.
  void Hold(float turn);
  // A tilt sample that gives the glider this turn input (-1 right .. 1 left) and pitch input
  // (-1 nose up .. 1 nose down) once the glider's filter has taken it, sent before each frame
  // from now on.
  void Steer(float turn, float pitch);
  FernixGame* game() const;
  Craft* craft() const;
  // Where the glider is drawn; false when it is not on the screen.
  bool GliderOnScreen(int* x, int* y) const;
  // The turn input that heads the glider for the point (x, y): its heading's error over 40
  // degrees, which turns it in without overshooting.
  float TurnTowards(float x, float y) const;
  // The glider rests on the pad (any pad for -1) under a clear screen.
  bool RestsOnPad(int pad) const;
  shelltest::ShellApp& shell() { return *m_shell; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  // A point of the 480 x 320 design screen on this screen.
  int ScreenX(int designX) const { return designX * m_width / kWidth; }
  int ScreenY(int designY) const { return designY * m_height / kHeight; }

 private:
  int m_width, m_height;
  std::unique_ptr<shelltest::ShellApp> m_shell;
  float m_turn = 0, m_pitch = 0;
  bool m_holding = false, m_steering = false;
};

// Each shot is taken after its frame is drawn: onShot(shot) reads or saves the
// picture. Both return true when every step reached what it waited for, and
// write a line a step to log.
bool TitleToLevelMap(Session& session, const std::function<void(const Shot&)>& onShot,
                     std::string* log);
// From the level map: the achievements (opened as the menu's item opens them,
// closed by their close button), then level 0 and, on pad 0, the customisation
// opened by a tap on its tab.
bool AchievementsAndCustomisation(Session& session, const std::function<void(const Shot&)>& onShot,
                                  std::string* log);
bool GliderFlight(Session& session, const std::function<void(const Shot&)>& onShot,
                  std::string* log);
// Before the game's first frame, the intro's loading screen as the shell
// shows it: its opening (shot flight_opening halfway through) until a tap
// skips to the loading scene.
bool Opening(Session& session, const std::function<void(const Shot&)>& onShot, std::string* log);
// From the level map: level 0, and in flight the glider's request for
// cutscene 1 (shot flight_cutscene halfway through) and, back in flight, for
// the final (shot flight_final once it has played), whose continue plate
// leads back to the level map.
bool CutsceneAndFinal(Session& session, const std::function<void(const Shot&)>& onShot,
                      std::string* log);

// From the level map: level 0, a tap on the glider and a dive steered by tilting into the tower
// under pad 1 (shot flight_crash just after the impact, the crash animation playing and the
// screen starting to fade), then the glider back on pad 0 once the screen has cleared (shot
// flight_respawn).
bool CrashAndRespawn(Session& session, const std::function<void(const Shot&)>& onShot,
                     std::string* log);

}  // namespace flightdemo

#endif  // VAYLO_FLIGHT_TOOLS_FLIGHTDEMO_H
