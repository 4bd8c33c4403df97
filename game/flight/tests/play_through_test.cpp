// The flight game played to its end through the link, as the bridge drives it: the game on the
// headless screen, taps, the back key and tilt samples going in through the JNILink_ exports and
// every frame through JNILink_tickAndDraw. In every level of the pack the glider launches, lands
// on a pad and crashes into each kind of solid the level has; a watch over every frame holds
// that the glider is never inside a solid, below the ground or out of the world, that every
// crash ends on the pad within a bounded time, and that no state that waits (for an animation,
// a countdown or the black screen) lasts longer than what it waits for. And every item of every
// menu: its label, and the state its tap leaves the game in.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AchievementsPopup.h"
#include "CApplet.h"
#include "CSwerve.h"
#include "Camera.h"
#include "Craft.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "FlightArt.h"
#include "FlightDemo.h"
#include "FlightScenes.h"
#include "JNILink.h"
#include "Menu.h"
#include "PackWriter.h"
#include "SettingsWriter.h"
#include "SceneWriter.h"
#include "ShellApp.h"
#include "UI.h"
#include "m3g/kit.h"
#include "m3g/scene_format.h"

namespace play_through_test {

using flightdemo::Session;
namespace fs = flightscenes;

// Milliseconds a frame: a slow device's frame rate, so that a level's flights take a second or
// two to run.
constexpr int kStepMs = 100;
constexpr int kAndroidBack = 4;

// The longest a waiting glider state lasts (ms): the launch animation, 1500 ms off the pad,
// 2100 ms into a steam column, the longest crash animation and then the 1000 ms fade to black,
// a wing tip's 500 ms and the fade, 2000 ms of landing, and a fade to black for the landed,
// timed-out and final states; each with two of the longest frames of its stay as slack.
struct Limit {
  int state, ms;
};
constexpr Limit kGliderLimits[] = {
    {Craft::kStateLaunching, 600},     {Craft::kStateLeavingPad, 1500},
    {Craft::kStateSteamEntry, 2100},   {Craft::kStateCrashed, 1600 + 1000},
    {Craft::kStateLeftTipHit, 1500},   {Craft::kStateRightTipHit, 1500},
    {Craft::kStateLanding, 2000},      {Craft::kStateLanded, 1000},
    {Craft::kStateTripTimeOver, 1000}, {Craft::kStateFinal, 1000},
};
// The controller's states that wait for a fade (to the level map, a level's start, a
// cutscene's end, the final's end); and the longest the screen stays black.
constexpr int kFadeStates[] = {FernixGame::kLeavingPlay, FernixGame::kResetting,
                               FernixGame::kStartRewardLevel, FernixGame::kStartLevel,
                               FernixGame::kClosingFinal};
constexpr int kFadeLimitMs = 1000;
constexpr int kBlackLimitMs = 1600;

int LimitOf(int state) {
  for (const Limit& l : kGliderLimits)
    if (l.state == state) return l.ms;
  return -1;
}

// The glider of the fixtures from nose to tail (FlightScenes' glider: 830 of its units of
// 0.0014), and the span between its wing-tip nodes sampled every tenth of a unit.
constexpr float kGliderLength = 830 * 0.0014f;
constexpr int kSpanSamples = 5;  // per half span, beside the body

// Where a crash registered: its frame, how long that frame was, the glider's state after it
// (crashed or a wing tip's strike), the glider's place and the surface, and the distance
// from the glider (body or span) to the nearest solid along its way.
struct Registered {
  int frame = -1, ms = 0, state = 0;
  float at[3] = {0, 0, 0};
  uint32_t surface = 0;
  float distance = 0;
};

// Watches every frame of a session and records the first fault it sees.
class Watch {
 public:
  explicit Watch(Session& s) : m_s(s) {
    void* out = nullptr;
    CSwerve* swerve = CSwerve::GetInstance();
    if (swerve == nullptr || swerve->m_system == nullptr) return;
    if (swerve->m_system->createObject(m3g::kTypeRayIntersection, &out) == 0)
      m_ray = static_cast<m3g::IRayIntersection*>(out);
    if (swerve->m_system->createObject(m3g::kTypeTransform, &out) == 0)
      m_transform = static_cast<m3g::ITransform*>(out);
  }
  ~Watch() {
    if (m_ray != nullptr) m_ray->Release();
    if (m_transform != nullptr) m_transform->Release();
    for (m3g::IObject3D* tip : m_tips)
      if (tip != nullptr) tip->Release();
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // One frame (of `ms`); false once the game is gone or a fault was seen.
  bool Frame(int ms = kStepMs) {
    if (!m_s.Frame(ms)) return Fault("the game stopped");
    ++m_frames;
    Check(ms);
    return m_fault.empty();
  }
  bool FramesUntil(const std::function<bool()>& done, int limit, int ms = kStepMs) {
    for (int i = 0; i < limit && !done(); ++i)
      if (!Frame(ms)) return false;
    return done();
  }
  const std::string& fault() const { return m_fault; }
  int frames() const { return m_frames; }
  // The last crash seen (frame -1 before any).
  const Registered& crash() const { return m_crash; }
  // The nearest solid of the level's collision group along the ray from `from` within
  // `length` lengths of `d` (0 when none), and its distance in lengths of d.
  uint32_t Solid(const float from[3], const float d[3], float length, float* distance = nullptr) {
    Craft* craft = m_s.craft();
    m3g::IGroup* group = craft != nullptr ? craft->collisionGroup() : nullptr;
    if (group == nullptr || m_ray == nullptr) return 0;
    int32_t hit = 0;
    group->pickNode(1, from[0], from[1], from[2], d[0], d[1], d[2], m_ray, &hit);
    if (!hit || m_ray->getDistance() >= length) return 0;
    if (distance != nullptr) *distance = m_ray->getDistance();
    m3g::INode* node = m_ray->getIntersected();
    const uint32_t id = node != nullptr ? static_cast<uint32_t>(node->getUserID()) : 1;
    if (node != nullptr) node->Release();
    return id;
  }

 private:
  bool Fault(const std::string& what) {
    if (m_fault.empty())
      m_fault = what + " (frame " + std::to_string(m_frames) + ", glider state " +
                std::to_string(m_glider) + ", game state " + std::to_string(m_game) + ")";
    return false;
  }
  // The solid that encloses the point: the same one met straight up and every way across.
  uint32_t Enclosing(const float p[3]) {
    const float up[3] = {0, 0, 1};
    const uint32_t id = Solid(p, up, 1e9f);
    if (id == 0) return 0;
    const float across[4][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const auto& d : across)
      if (Solid(p, d, 1e9f) != id) return 0;
    return id;
  }
  // The glider's body and the points of its span, from the left wing tip over the body to the
  // right one; false without the tips.
  bool Span(Craft* craft, float points[][3]) {
    m3g::IWorld* world = craft->world();
    if (world == nullptr || m_transform == nullptr) return false;
    const uint32_t ids[2] = {fs::kLeftTip, fs::kRightTip};
    float tips[2][3];
    for (int i = 0; i < 2; ++i) {
      if (m_tips[i] == nullptr) m_tips[i] = world->find(static_cast<int32_t>(ids[i]));
      if (m_tips[i] == nullptr ||
          !Camera::WorldPosition(static_cast<m3g::INode*>(m_tips[i]), world, m_transform, tips[i]))
        return false;
    }
    const float* body = craft->position();
    for (int k = 0; k <= 2 * kSpanSamples; ++k) {
      const int side = k < kSpanSamples ? 0 : 1;
      const float f = side == 0 ? static_cast<float>(k) / kSpanSamples
                                : static_cast<float>(k - kSpanSamples) / kSpanSamples;
      for (int i = 0; i < 3; ++i)
        points[k][i] = side == 0 ? tips[0][i] + f * (body[i] - tips[0][i])
                                 : body[i] + f * (tips[1][i] - body[i]);
    }
    return true;
  }
  void Check(int ms) {
    FernixGame* game = m_s.game();
    Craft* craft = m_s.craft();
    if (game == nullptr || craft == nullptr) return;
    const int glider = craft->state(), state = game->getState();
    // How long each state has lasted, and its longest frame.
    m_gliderMs = glider == m_glider ? m_gliderMs + ms : 0;
    m_gliderLongest = glider == m_glider ? std::max(m_gliderLongest, ms) : ms;
    m_gameMs = state == m_game ? m_gameMs + ms : 0;
    m_gameLongest = state == m_game ? std::max(m_gameLongest, ms) : ms;
    const bool black = game->getFadeStatus() == UI::kCovered && game->getUI() != nullptr &&
                       game->getUI()->getFadeOpacity() == 1.0f;
    m_blackLongest = black && m_blackMs > 0 ? std::max(m_blackLongest, ms) : ms;
    m_blackMs = black ? m_blackMs + ms : 0;
    const bool playing = state == FernixGame::kPlay;
    const int limit = LimitOf(glider);
    if (playing && limit >= 0 && m_gliderMs > limit + 2 * m_gliderLongest)
      Fault("glider state held " + std::to_string(m_gliderMs) + " ms");
    for (int s : kFadeStates)
      if (state == s && m_gameMs > kFadeLimitMs + 2 * m_gameLongest)
        Fault("game state held " + std::to_string(m_gameMs) + " ms");
    if (m_blackMs > kBlackLimitMs + m_blackLongest)
      Fault("the screen black for " + std::to_string(m_blackMs));
    // The glider's place: within the world, above the ground, in no solid, and neither its body
    // nor its span through one since the last frame (a respawn or a new level moves it without
    // flying). The span moves with the body: the frame's attitude carried along its move.
    const float* p = craft->position();
    if (fabsf(p[0]) > 850 || fabsf(p[1]) > 850 || p[2] > 812.5f) Fault("out of the world");
    if (p[2] < 0) Fault("below the ground");
    if (const uint32_t id = Enclosing(p))
      Fault("inside solid " + std::to_string(id) + " at z " + std::to_string(p[2]));
    const bool moved = m_glider == glider || glider != Craft::kStateOnPad;
    const float d[3] = {p[0] - m_at[0], p[1] - m_at[1], p[2] - m_at[2]};
    const bool flew = d[0] != 0 || d[1] != 0 || d[2] != 0;
    float span[2 * kSpanSamples + 1][3];
    if (m_level == craft->level() && moved && playing && flew) {
      if (const uint32_t id = Solid(m_at, d, 1)) Fault("through solid " + std::to_string(id));
      if (Span(craft, span))
        for (const auto& point : span) {
          const float from[3] = {point[0] - d[0], point[1] - d[1], point[2] - d[2]};
          if (const uint32_t id = Solid(from, d, 1))
            Fault("the span through solid " + std::to_string(id) + " at z " +
                  std::to_string(point[2]));
        }
    }
    // A crash from flight: where it registered, and how far short of the surface.
    const bool crashed = glider >= Craft::kStateCrashed && glider <= Craft::kStateRightTipHit;
    const bool wasFlying = m_glider >= Craft::kStateLeavingPad && m_glider <= Craft::kStateStalled;
    if (crashed && wasFlying && playing) {
      m_crash = Registered{};
      m_crash.frame = m_frames;
      m_crash.ms = ms;
      m_crash.state = glider;
      for (int i = 0; i < 3; ++i) m_crash.at[i] = p[i];
      m_crash.surface = static_cast<uint32_t>(craft->getSurfaceID());
      // Along the frame's move, or the last one's when the glider met the surface at once.
      const float* way = flew ? d : m_way;
      m_crash.distance = 1e9f;
      const float length = sqrtf(way[0] * way[0] + way[1] * way[1] + way[2] * way[2]);
      if (length > 0 && Span(craft, span)) {
        const float unit[3] = {way[0] / length, way[1] / length, way[2] / length};
        for (const auto& point : span) {
          float distance = 1e9f;
          if (Solid(point, unit, 1e9f, &distance))
            m_crash.distance = std::min(m_crash.distance, distance);
        }
      }
    }
    if (flew) memcpy(m_way, d, sizeof m_way);
    for (int i = 0; i < 3; ++i) m_at[i] = p[i];
    m_level = craft->level();
    m_glider = glider;
    m_game = state;
  }

  Session& m_s;
  m3g::IRayIntersection* m_ray = nullptr;
  m3g::ITransform* m_transform = nullptr;
  m3g::IObject3D* m_tips[2] = {};
  std::string m_fault;
  int m_frames = 0;
  int m_glider = -1, m_game = -1, m_level = -2;
  int m_gliderMs = 0, m_gameMs = 0, m_blackMs = 0;
  int m_gliderLongest = 0, m_gameLongest = 0, m_blackLongest = 0;
  float m_at[3] = {0, 0, 0}, m_way[3] = {0, 0, 0};
  Registered m_crash;
};

// The game on a screen, started over the demo pack with the given levels unlocked (bit i - 1
// for level i), and taken to the level map.
std::unique_ptr<Session> Started(int width, int height, int levelBits,
                                 const std::function<void(packwriter::Pack&)>& change = nullptr) {
  auto s = std::make_unique<Session>(width, height);
  settingswriter::Settings settings;
  settings.ints.push_back({FernixGame::kKeyLevels, levelBits});
  packwriter::WriteFile(s->shell().dir.file("settings.dat"), settingswriter::Build(settings));
  EXPECT_EQ(s->Start(change), 0);
  // The title, a tap on its start plate, the intro, the level map.
  auto frames = [&](const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i)
      if (!s->Frame(kStepMs)) return false;
    return done();
  };
  EXPECT_TRUE(frames([&] { return s->game() != nullptr; }, 5));
  if (s->game() == nullptr) return s;
  frames([] { return false; }, 3);
  s->Tap(s->ScreenX(fs::kStartPlateAt[0]), s->ScreenY(fs::kStartPlateAt[1]));
  EXPECT_TRUE(frames(
      [&] {
        return s->game()->getState() == FernixGame::kLevelMap &&
               s->game()->getFadeStatus() == UI::kClear;
      },
      200));
  frames([] { return false; }, 2);  // the level icons' places
  return s;
}

bool OnLevelMapNow(FernixGame& g) {
  return g.getState() == FernixGame::kLevelMap && g.getFadeStatus() == UI::kClear;
}

// Frames until the level map shows under a clear screen.
bool OnTheLevelMap(Session& s, Watch& w, int limit) {
  return w.FramesUntil(
      [&] {
        return s.game()->getState() == FernixGame::kLevelMap &&
               s.game()->getFadeStatus() == UI::kClear;
      },
      limit);
}

// From the level map, level's icon: frames until the glider rests on the pad in play.
bool Entered(Session& s, Watch& w, int level, int pad) {
  s.Tap(s.game()->m_iconX[level], s.game()->m_iconY[level]);
  return w.FramesUntil(
      [&] { return s.game()->getState() == FernixGame::kPlay && s.RestsOnPad(pad); }, 60);
}

// A tap on the glider resting on its pad: frames until it flies.
bool Launched(Session& s, Watch& w) {
  int x = 0, y = 0;
  if (!s.GliderOnScreen(&x, &y)) return false;
  s.Tap(x, y);
  return w.FramesUntil([&] { return s.craft()->state() == Craft::kStateFlying; }, 60);
}

// The frame lengths of a flight near what it crashes into and until it is back on its pad:
// steady, or one short frame in four among long ones.
struct Pace {
  const char* name;
  std::vector<int> ms;
  int longest() const { return *std::max_element(ms.begin(), ms.end()); }
};

// Frames of the pace (from its k-th frame on) until done() or `limit` frames.
bool PacedUntil(Watch& w, const std::function<bool()>& done, int limit, const Pace& pace,
                size_t* k) {
  for (int i = 0; i < limit && !done(); ++i)
    if (!w.Frame(pace.ms[(*k)++ % pace.ms.size()])) return false;
  return done();
}

// A flight: from the pad, a tap on the glider, then steering towards `target` (x, y) holding
// `pitch` (from `diveWithin` units of the target on; level before) until the glider leaves
// flight; the state it leaves flight for. Frames are of 100 ms, or with a pace of 100 ms until
// the glider flies its pitch a few of the pace's frames from the target or from a solid ahead,
// then of the pace.
int Flight(Session& s, Watch& w, const float target[2], float pitch, float diveWithin,
           const Pace* pace = nullptr, size_t* k = nullptr) {
  Craft* craft = s.craft();
  s.Steer(0, 0);
  if (!w.FramesUntil([&] { return s.game()->getState() == FernixGame::kPlay && s.RestsOnPad(-1); },
                     60))
    return -1;
  if (!Launched(s, w)) return -2;
  bool paced = false;
  for (int i = 0; i < 20000; ++i) {
    if (craft->state() < Craft::kStateFlying || craft->state() > Craft::kStateStalled) break;
    const float* p = craft->position();
    const float dx = target[0] - p[0], dy = target[1] - p[1];
    const float distance = sqrtf(dx * dx + dy * dy);
    const float holding = distance < diveWithin ? pitch : 0;
    s.Steer(s.TurnTowards(target[0], target[1]), holding);
    // The pace begins once the glider flies the pitch it is given (the tilt filter takes a few
    // frames; in flight the glider hands on twice the pitch), so that long frames fly the path
    // short ones do.
    if (pace != nullptr && !paced &&
        fabsf(craft->pitchInput() - std::clamp(2 * holding, -1.0f, 1.0f)) < 0.1f) {
      const float reach = std::max(12.0f, 5 * std::max(craft->speed(), 0.004f) * pace->longest());
      const float h = craft->heading() * 3.14159265f / 180;
      const float a = (craft->pitchAngle() - 90) * 3.14159265f / 180;
      const float ahead[3] = {-sinf(h) * cosf(a), cosf(h) * cosf(a), -sinf(a)};
      paced = distance < reach || w.Solid(p, ahead, reach) != 0;
    }
    const int ms = paced ? pace->ms[(*k)++ % pace->ms.size()] : kStepMs;
    if (!w.Frame(ms)) break;
  }
  s.Steer(0, 0);
  return craft->state();
}

// What a crash hit: the solid's id.
struct Crash {
  const char* kind;
  float target[2];
  float pitch, diveWithin;
  uint32_t solid;
};

// Pad 0 to pad 1 in the level and a landing there.
void LandOnPadOne(Session& s, Watch& w, int level) {
  FernixGame* game = s.game();
  Craft* craft = s.craft();
  ASSERT_EQ(game->getState(), FernixGame::kLevelMap);
  ASSERT_TRUE(Entered(s, w, level, 0)) << w.fault();
  ASSERT_EQ(craft->level(), level);
  const float pad1[2] = {fs::kPad1X, 0};
  ASSERT_EQ(Flight(s, w, pad1, 0, 0), Craft::kStateLanding) << w.fault();
  ASSERT_TRUE(w.FramesUntil(
      [&] { return craft->state() == Craft::kStateOnPad && game->getFadeStatus() == UI::kClear; },
      60))
      << w.fault();
  EXPECT_EQ(craft->pad(), 1);
}

// The pause menu's first item goes back to the level map.
void QuitToTheLevelMap(Session& s, Watch& w) {
  FernixGame* game = s.game();
  s.Tap(5, 5);
  ASSERT_TRUE(w.FramesUntil(
      [&] { return game->getMenu() != nullptr && game->getMenu()->getState() == Menu::kOpen; },
      30));
  int x = 0, y = 0;
  game->getMenu()->getItemCentre(0, &x, &y);
  s.Tap(x, y);
  ASSERT_TRUE(OnTheLevelMap(s, w, 60)) << w.fault();
}

// Every kind of solid of a level: the wall, a tower under a pad head-on and one passing between
// the body and a wing tip (0.35 beside its axis), the lake, a hill, the ground and the soft
// ground patch, whose crash has its own animation (straight down onto it: a hill stands beyond
// it, where a shallower dive at long frames would come down).
std::vector<Crash> Obstacles() {
  float hill[3], height;
  fs::HillAt(3, hill, &height);  // the hill ahead of pad 0
  // Across the way from pad 0 to pad 10's tower.
  const float way[2] = {fs::kPad10At[0], fs::kPad10At[1]};
  const float length = sqrtf(way[0] * way[0] + way[1] * way[1]);
  const float across[2] = {-way[1] / length * 0.35f, way[0] / length * 0.35f};
  return {
      {"wall", {fs::kWallX, -30}, 0, 0, fs::kWall},
      {"tower", {fs::kPad10At[0], fs::kPad10At[1]}, 0, 0, fs::kTowerFirst + 8},
      {"tower between body and tip",
       {fs::kPad10At[0] + across[0], fs::kPad10At[1] + across[1]},
       0,
       0,
       fs::kTowerFirst + 8},
      {"water", {fs::kLakeAt[0], fs::kLakeAt[1]}, 0.3f, 60, fs::kLake},
      {"hill", {hill[0], hill[1]}, 0, 0, fs::kHillFirst + 3},
      {"ground", {0, 200}, 0.3f, 1000, fs::kGround},
      {"soft ground", {-166, -166}, 1, 12, fs::kSurfaceSoft},
  };
}

const char* StateName(int state) {
  return state == Craft::kStateCrashed      ? "body"
         : state == Craft::kStateLeftTipHit ? "left tip"
                                            : "right tip";
}

// Levels 0 and 6, the two the pack carries (level 6 unlocked by the settings), in one game:
// a landing on pad 1, then a crash into every kind of solid, near it at the pace's frames, each
// registering within a glider's length of the surface, none through a solid, and each back on
// pad 0 under a clear screen.
class CrashTable : public ::testing::TestWithParam<Pace> {};

void PrintTo(const Pace& pace, std::ostream* out) { *out << pace.name; }

TEST_P(CrashTable, EveryObstacleOfEveryLevelRegistersAtItsSurfaceAndComesBack) {
  const Pace& pace = GetParam();
  auto s = Started(flightdemo::kWidth, flightdemo::kHeight, 1 << 5);
  FernixGame* game = s->game();
  Craft* craft = s->craft();
  Watch w(*s);
  std::string table;
  size_t k = 0;
  for (int level : {0, 6}) {
    SCOPED_TRACE(level);
    LandOnPadOne(*s, w, level);
    if (HasFatalFailure()) break;
    for (const Crash& c : Obstacles()) {
      SCOPED_TRACE(c.kind);
      const int state = Flight(*s, w, c.target, c.pitch, c.diveWithin, &pace, &k);
      ASSERT_TRUE(state >= Craft::kStateCrashed && state <= Craft::kStateRightTipHit)
          << state << " " << w.fault();
      EXPECT_EQ(static_cast<uint32_t>(craft->getSurfaceID()), c.solid);
      const Registered r = w.crash();
      EXPECT_LT(r.distance, kGliderLength) << "registered short of the surface";
      const int crashed = w.frames();
      int ms = 0;
      const size_t first = k;
      ASSERT_TRUE(PacedUntil(
          w,
          [&] {
            return craft->state() == Craft::kStateOnPad && game->getFadeStatus() == UI::kClear;
          },
          400, pace, &k))
          << w.fault();
      for (size_t i = first; i < k; ++i) ms += pace.ms[i % pace.ms.size()];
      EXPECT_EQ(craft->pad(), 0);
      char row[200];
      snprintf(row, sizeof row,
               "level %d, %-27s %-9s frame of %4d ms, %-9s at (%7.2f, %7.2f, %6.2f), %.3f from "
               "the surface; on the pad %d frames (%d ms) later\n",
               level, c.kind, pace.name, r.ms, StateName(r.state), r.at[0], r.at[1], r.at[2],
               r.distance, w.frames() - crashed, ms);
      table += row;
    }
    EXPECT_EQ(w.fault(), "");
    QuitToTheLevelMap(*s, w);
    if (HasFatalFailure()) break;
  }
  printf("%s", table.c_str());
}

INSTANTIATE_TEST_SUITE_P(PlayThrough, CrashTable,
                         ::testing::Values(Pace{"16 ms", {16}}, Pace{"100 ms", {100}},
                                           Pace{"500 ms", {500}}, Pace{"2000 ms", {2000}},
                                           Pace{"16/500 ms", {16, 500, 500, 500}}),
                         [](const ::testing::TestParamInfo<Pace>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != 0; ++c)
                             if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return "Frames" + name;
                         });

// What the glider's own events bring about in flight goes on too: a crash with a crystal
// reward pending (all of a colour collected) awards it and comes back on the pad, although the
// pack has no cutscene for the reward; the final achievement fades to the final, whose continue
// plate leads to the level map.
TEST(PlayThrough, ARewardPendingAtACrashAndTheFinalGoOn) {
  auto s = Started(flightdemo::kWidth, flightdemo::kHeight, 0);
  FernixGame* game = s->game();
  Craft* craft = s->craft();
  Watch w(*s);
  ASSERT_TRUE(Entered(*s, w, 0, 0)) << w.fault();
  // All blue crystals collected: the blue reward waits for the next crash.
  craft->handleEvent(flight::kGliderAllBlue, 0, 0, 0, 0);
  ASSERT_EQ(craft->pendingReward(), flight::Reward::kAllBlue);
  const float ahead[2] = {0, 200};
  const int state = Flight(*s, w, ahead, 0.3f, 1000);
  ASSERT_GE(state, Craft::kStateCrashed) << w.fault();
  ASSERT_LE(state, Craft::kStateRightTipHit);
  ASSERT_TRUE(w.FramesUntil([&] { return s->RestsOnPad(0); }, 60)) << w.fault();
  EXPECT_EQ(craft->pendingReward(), flight::Reward::kNone);
  EXPECT_TRUE(game->getSettings()->getBoolean(0x36c7c4c1));
  // The final achievement in flight.
  s->Steer(0, 0);
  ASSERT_TRUE(Launched(*s, w)) << w.fault();
  craft->handleEvent(flight::kGliderAchievement, 0x33584D8F, 0, 0, craft->speed());
  ASSERT_EQ(craft->state(), Craft::kStateFinal);
  ASSERT_TRUE(w.FramesUntil(
      [&] {
        return game->getState() == FernixGame::kFinalDone && game->getFadeStatus() == UI::kClear;
      },
      80))
      << w.fault() << " state " << game->getState();
  s->Tap(s->ScreenX(fs::kFinalContinueAt[0]), s->ScreenY(fs::kFinalContinueAt[1]));
  EXPECT_TRUE(OnTheLevelMap(*s, w, 40)) << w.fault();
}

// A frame of a second (the longest the application hands on) in a dive just above the ground,
// when no probe looks ahead, does not take the glider under the ground: it crashes on it.
TEST(PlayThrough, ALongFrameInADiveCrashesOnTheGround) {
  auto s = Started(flightdemo::kWidth, flightdemo::kHeight, 0);
  Craft* craft = s->craft();
  Watch w(*s);
  ASSERT_TRUE(Entered(*s, w, 0, 0)) << w.fault();
  ASSERT_TRUE(Launched(*s, w)) << w.fault();
  // Straight down in frames of 16 ms, whose probes look a little way ahead only.
  s->Steer(0, 0.5f);
  ASSERT_TRUE(w.FramesUntil(
      [&] {
        return craft->state() != Craft::kStateFlying ||
               (craft->position()[2] < 2.0f && craft->rayCycle() == 0);
      },
      4000, 16))
      << w.fault();
  ASSERT_EQ(craft->state(), Craft::kStateFlying);
  ASSERT_TRUE(w.Frame(1000)) << w.fault();
  ASSERT_TRUE(w.FramesUntil([&] { return craft->state() != Craft::kStateFlying; }, 5))
      << w.fault() << " z " << craft->position()[2];
  EXPECT_GE(craft->state(), Craft::kStateCrashed);
  EXPECT_LE(craft->state(), Craft::kStateRightTipHit);
  s->Steer(0, 0);
  EXPECT_TRUE(w.FramesUntil([&] { return s->RestsOnPad(0); }, 60)) << w.fault();
}

// A scene of two images, together a pixel over the loader's budget.
fs::Bytes OverBudgetScene() {
  namespace sw = m3g::scenewriter;
  const uint32_t side = m3g::scene::kMaxImageSide;
  const uint32_t rows = m3g::scene::kMaxPixelBytes / (side * 4) / 2 + 1;
  const fs::Bytes png = flightart::Png(flightart::Image(side, rows));
  sw::Scene scene;
  scene.World(0x00700000, 0xFF000000, 0).Image(0x00700001, png).Image(0x00700002, png);
  return scene.Build();
}

// Every level unlocked by the settings, but only those whose scene loaded can be entered: the
// pack has no scenes for levels 1 to 5, and in the second game the loader refuses level 0's.
// The level map shows the others locked, and a tap on one of their icons leaves the map as it
// is; a tap on an offered one enters its level.
TEST(PlayThrough, OnlyLevelsWhoseSceneLoadedAreOffered) {
  const struct {
    const char* name;
    std::function<void(packwriter::Pack&)> change;
    std::vector<int> offered;
  } cases[] = {
      {"levels 1 to 5 missing from the pack", nullptr, {0, 6}},
      {"level 0 refused by the loader",
       [](packwriter::Pack& pack) {
         for (packwriter::Entry& e : pack.entries)
           if (e.index == (fs::kLevel0Scene & 0x7FFF)) e.data = OverBudgetScene();
       },
       {6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Started(flightdemo::kWidth, flightdemo::kHeight, 0x3F, c.change);
    FernixGame* game = s->game();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(OnLevelMapNow(*game));
    Watch w(*s);
    auto* world = static_cast<m3g::IWorld*>(game->m_worlds[0]);
    ASSERT_NE(world, nullptr);
    for (int level = 0; level < 7; ++level) {
      SCOPED_TRACE(level);
      const bool offered = std::find(c.offered.begin(), c.offered.end(), level) != c.offered.end();
      m3g::IObject3D* on = world->find(static_cast<int32_t>(fs::kUnlockedIcons[level]));
      m3g::IObject3D* off = world->find(static_cast<int32_t>(fs::kLockedIcons[level]));
      ASSERT_NE(on, nullptr);
      ASSERT_NE(off, nullptr);
      EXPECT_EQ(static_cast<m3g::INode*>(on)->isRenderingEnabled(), offered ? 1 : 0);
      EXPECT_EQ(static_cast<m3g::INode*>(off)->isRenderingEnabled(), offered ? 0 : 1);
      on->Release();
      off->Release();
      const int before = s->craft()->level();
      s->Tap(game->m_iconX[level], game->m_iconY[level]);
      if (!offered) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.Frame()) << w.fault();
        EXPECT_TRUE(OnLevelMapNow(*game)) << "state " << game->getState();
        EXPECT_EQ(s->craft()->level(), before);
        continue;
      }
      ASSERT_TRUE(w.FramesUntil(
          [&] { return game->getState() == FernixGame::kPlay && s->RestsOnPad(0); }, 60))
          << w.fault();
      EXPECT_EQ(s->craft()->level(), level);
      QuitToTheLevelMap(*s, w);
      if (HasFatalFailure()) return;
    }
  }
}

// A level earned while another earned one is shown locked (its scene missing from the pack) keeps
// both in the settings: a pack that brings the scene back finds that level earned too.
TEST(PlayThrough, AnUnlockKeepsTheLevelsEarnedWhoseSceneIsMissing) {
  auto s = Started(flightdemo::kWidth, flightdemo::kHeight, 0x1F, nullptr);
  FernixGame* game = s->game();
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->getSettings(), nullptr);
  ASSERT_EQ(game->getSettings()->getInt(FernixGame::kKeyLevels), 0x1F);
  game->craftControllerEvent(flight::kEventUnlockLevel, 6);
  EXPECT_EQ(game->getSettings()->getInt(FernixGame::kKeyLevels), 0x3F)
      << "levels 1 to 5 (no scene in this pack) and 6 (earned now)";
}

// ---- Every item of every menu ----

// The menus, each opened as a player opens it: the title menu by the pause button over the level
// map (and again after its music item turned the music off), the pause menu by the pause button
// in flight, the two reset questions by the "New game" items, the quit question by the back key
// on the level map.
enum class Opened { kTitle, kTitleMusicOff, kPause, kTitleReset, kFlightReset, kQuit };

struct Row {
  Opened menu;
  int item;  // -1: the back button
  const wchar_t* label;
  const char* after;
  std::function<bool(FernixGame&)> done;
};

bool Frames(Session& s, const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit && !done(); ++i)
    if (!s.Frame(kStepMs)) return false;
  return done();
}

Menu* OpenMenu(FernixGame* game) {
  Menu* menu = game->getMenu();
  return menu != nullptr && menu->getState() == Menu::kOpen ? menu : nullptr;
}

// No fade running (a dimmed screen under a popup or menu is settled).
bool Settled(FernixGame& g) {
  return g.getFadeStatus() == UI::kClear || g.getFadeStatus() == UI::kCovered;
}

// Taps a menu's item (or its back button) and waits for the menu to open.
Menu* TapItem(Session& s, int item) {
  Menu* menu = OpenMenu(s.game());
  if (menu == nullptr) return nullptr;
  int x = menu->getBackX(), y = menu->getBackY();
  if (item >= 0) menu->getItemCentre(item, &x, &y);
  s.Tap(x, y);
  return menu;
}

Menu* Open(Session& s, Opened which) {
  FernixGame* game = s.game();
  auto opened = [&] {
    return Frames(
        s, [&] { return OpenMenu(game) != nullptr; }, 30);
  };
  if (which == Opened::kQuit) {
    JNILink_keyPressed(kAndroidBack);
    JNILink_keyReleased(kAndroidBack);
    return opened() ? OpenMenu(game) : nullptr;
  }
  if (which == Opened::kPause || which == Opened::kFlightReset) {
    s.Tap(game->m_iconX[0], game->m_iconY[0]);
    if (!Frames(
            s,
            [&] {
              return game->getState() == FernixGame::kPlay && game->getFadeStatus() == UI::kClear;
            },
            60))
      return nullptr;
  }
  s.Tap(5, 5);  // the pause button
  if (!opened()) return nullptr;
  if (which == Opened::kTitleMusicOff) {
    TapItem(s, 1);
    if (!Frames(
            s, [&] { return game->m_musicOff == 1 && OpenMenu(game) != nullptr; }, 30))
      return nullptr;
  }
  if (which == Opened::kTitleReset || which == Opened::kFlightReset) {
    TapItem(s, which == Opened::kTitleReset ? 3 : 4);
    if (!Frames(
            s, [&] { return game->m_resetConfirmation && OpenMenu(game) != nullptr; }, 30))
      return nullptr;
  }
  return OpenMenu(game);
}

bool ItemSays(FernixGame& g, int item, const wchar_t* text) {
  Menu* menu = OpenMenu(&g);
  return menu != nullptr && menu->getItemText(item) != nullptr &&
         std::wstring(menu->getItemText(item)) == text;
}
bool NoMenu(FernixGame& g) {
  return g.getMenu() == nullptr || g.getMenu()->getState() == Menu::kClosed;
}
bool InPlay(FernixGame& g) {
  return g.getState() == FernixGame::kPlay && !g.m_paused && NoMenu(g) &&
         g.getFadeStatus() == UI::kClear;
}
bool OnLevelMap(FernixGame& g) {
  return g.getState() == FernixGame::kLevelMap && NoMenu(g) && g.getFadeStatus() == UI::kClear;
}
bool ProgressGone(FernixGame& g) { return g.m_unlocked[6] == 0; }
// The reset question open over the game in `state`, saying that all progress goes.
std::function<bool(FernixGame&)> ResetAsked(int state) {
  return [state](FernixGame& g) {
    const Menu* menu = OpenMenu(&g);
    return g.m_resetConfirmation && menu != nullptr && menu->getTitle() != nullptr &&
           std::wstring(menu->getTitle()) == L"Start a new game? All progress is lost." &&
           g.getState() == state;
  };
}

TEST(MenuItems, EveryItemSaysWhatItsTapDoes) {
  const Row rows[] = {
      {Opened::kTitle, 0, L"Achievements", "the achievements over the level map",
       [](FernixGame& g) {
         return g.getState() == FernixGame::kTitleMenu && g.m_achievementsPopup != nullptr;
       }},
      {Opened::kTitle, 1, L"Turn music off", "the music off, the menu back with the other item",
       [](FernixGame& g) {
         return g.m_musicOff == 1 && g.getState() == FernixGame::kTitleMenu &&
                ItemSays(g, 1, L"Turn music on");
       }},
      {Opened::kTitleMusicOff, 1, L"Turn music on", "the music on again",
       [](FernixGame& g) { return g.m_musicOff == 0 && ItemSays(g, 1, L"Turn music off"); }},
      {Opened::kTitle, 2, L"Recalibrate tilt", "the level map", OnLevelMap},
      {Opened::kTitle, 3, L"New game", "the reset question over the level map",
       ResetAsked(FernixGame::kTitleMenu)},
      {Opened::kTitle, -1, nullptr, "the level map", OnLevelMap},
      {Opened::kPause, 0, L"Quit to level map", "the level map", OnLevelMap},
      {Opened::kPause, 1, L"Achievements", "the achievements over the paused flight",
       [](FernixGame& g) {
         return g.getState() == FernixGame::kInterrupted && g.m_achievementsPopup != nullptr;
       }},
      {Opened::kPause, 2, L"Turn music off", "the music off, the pause menu back",
       [](FernixGame& g) {
         return g.m_musicOff == 1 && g.getState() == FernixGame::kInterrupted &&
                ItemSays(g, 2, L"Turn music on");
       }},
      {Opened::kPause, 3, L"Recalibrate tilt", "the flight again", InPlay},
      {Opened::kPause, 4, L"New game", "the reset question over the paused flight",
       ResetAsked(FernixGame::kInterrupted)},
      {Opened::kPause, -1, nullptr, "the flight again", InPlay},
      {Opened::kTitleReset, 0, L"No", "the title menu, progress kept",
       [](FernixGame& g) {
         return !g.m_resetConfirmation && ItemSays(g, 0, L"Achievements") && !ProgressGone(g);
       }},
      {Opened::kTitleReset, 1, L"Yes", "the title menu, progress gone",
       [](FernixGame& g) { return ItemSays(g, 0, L"Achievements") && ProgressGone(g); }},
      {Opened::kFlightReset, 0, L"No", "the pause menu, progress kept",
       [](FernixGame& g) {
         return !g.m_resetConfirmation && g.getState() == FernixGame::kInterrupted &&
                ItemSays(g, 0, L"Quit to level map") && !ProgressGone(g);
       }},
      {Opened::kFlightReset, 1, L"Yes", "the level map, progress gone",
       [](FernixGame& g) { return OnLevelMap(g) && ProgressGone(g); }},
      {Opened::kQuit, 0, L"No", "the level map", OnLevelMap},
      {Opened::kQuit, 1, L"Yes", "the application leaving",
       [](FernixGame&) { return CApplet::m_pThis != nullptr && CApplet::m_pThis->m_exit == 1; }},
  };
  // A row that leaves the game with its progress, the application running, hands the game on to
  // the next row once the game's own controls have brought it back to the level map with the
  // music on: the back key closes what is open (a frame after each press, so that one press is
  // taken at a time), the pause menu's first item leaves a flight and the title menu's music
  // item turns the music on again.
  std::unique_ptr<Session> s;
  auto back = [&](const std::function<bool()>& done) {
    JNILink_keyPressed(kAndroidBack);
    JNILink_keyReleased(kAndroidBack);
    return s->Frame(kStepMs) && Frames(*s, done, 30);
  };
  auto home = [&] {
    FernixGame* game = s->game();
    if (ProgressGone(*game) || CApplet::m_pThis->m_exit != 0) return false;
    for (int i = 0; i < 6 && !OnLevelMap(*game); ++i) {
      // The achievements take the back key once they have slid in.
      if (game->m_achievementsPopup != nullptr &&
          game->m_achievementsPopup->state() == AchievementsPopup::kSlidingIn &&
          !Frames(
              *s,
              [&] {
                return game->m_achievementsPopup == nullptr ||
                       game->m_achievementsPopup->state() != AchievementsPopup::kSlidingIn;
              },
              30))
        return false;
      if (InPlay(*game)) {
        s->Tap(5, 5);  // the pause button
        if (!Frames(
                *s, [&] { return OpenMenu(game) != nullptr; }, 30))
          return false;
        TapItem(*s, 0);  // quit to the level map
        if (!s->Frame(kStepMs)) return false;
        Frames(
            *s, [&] { return OnLevelMap(*game); }, 60);
        continue;
      }
      if (!back([&] {
            return OnLevelMap(*game) || InPlay(*game) ||
                   (game->m_achievementsPopup == nullptr && Settled(*game) &&
                    (OpenMenu(game) != nullptr || NoMenu(*game)));
          }))
        return false;
    }
    if (OnLevelMap(*game) && game->m_musicOff != 0) {
      s->Tap(5, 5);  // the title menu
      if (!Frames(
              *s, [&] { return OpenMenu(game) != nullptr; }, 30))
        return false;
      TapItem(*s, 1);
      if (!s->Frame(kStepMs) ||
          !Frames(
              *s, [&] { return game->m_musicOff == 0 && OpenMenu(game) != nullptr; }, 30) ||
          !back([&] { return OnLevelMap(*game); }))
        return false;
    }
    return OnLevelMap(*game) && game->m_musicOff == 0 && !ProgressGone(*game) &&
           CApplet::m_pThis->m_exit == 0;
  };
  for (const Row& row : rows) {
    const std::string label =
        row.label != nullptr ? std::string(row.label, row.label + wcslen(row.label)) : "back";
    SCOPED_TRACE(std::to_string(static_cast<int>(row.menu)) + " " + label);
    if (s == nullptr || !home()) {
      s.reset();
      s = Started(800, 480, 1 << 5);
    }
    if (HasFatalFailure()) return;
    Menu* menu = Open(*s, row.menu);
    ASSERT_NE(menu, nullptr);
    if (row.item >= 0) {
      ASSERT_NE(menu->getItemText(row.item), nullptr);
      EXPECT_EQ(std::wstring(menu->getItemText(row.item)), row.label);
    }
    TapItem(*s, row.item);
    FernixGame& game = *s->game();
    bool reached = false;
    for (int i = 0; i < 60 && !reached; ++i) {
      reached = row.done(game) && Settled(game);
      if (!reached && !s->Frame(kStepMs)) {
        reached = row.done(game);
        break;
      }
    }
    EXPECT_TRUE(reached) << "after the tap: " << row.after << "; state " << game.getState();
  }
}

}  // namespace play_through_test
