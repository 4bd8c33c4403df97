// The player's glider and the world it flies through: levels with their
// pads and thermals, the flight model driven by tilt, gyroscope or touch,
// the chase camera and the saved flight statistics.
#ifndef VAYLO_CRAFT_H
#define VAYLO_CRAFT_H

#include <stdint.h>
#include <wchar.h>

#include "Camera.h"
#include "FlightNames.h"
#include "LODGroup.h"

namespace m3g {
class ISwerve;
class IWorld;
class INode;
class IGroup;
class IObject3D;
class ITransform;
class IRayIntersection;
class IGraphics3D;
}  // namespace m3g

class DataStorage;
class Flock;
class TimedChallenge;
class ChallengeGroup;
class UI;
class MultiRootAnimator;

// The services the glider asks of its controller. The controller passes
// itself (or a harness passes a recorder); without one, each is skipped. The
// glider knows its controller only through this interface.
class CraftHost {
 public:
  virtual ~CraftHost() {}
  virtual DataStorage* craftStorage() = 0;
  // False while the controller is being destroyed: no more saving.
  virtual bool craftSaveEnabled() = 0;
  // Controller event id with argument a; for a cutscene (17 + n), 1 when it started.
  virtual int craftControllerEvent(int id, int a) = 0;
  virtual flight::FadeStatus craftFadeStatus() = 0;
  virtual void craftFade(flight::FadeDirection direction, float level, int ms) = 0;
  virtual void craftPlaySound(int slot) = 0;
  virtual void craftVibrate(int ms) = 0;
  virtual bool craftGyroscopeAvailable() = 0;
  // An information popup: header and body text ids (-1 none), image id and
  // the audio slot played once it has slid in (-1 none).
  virtual void craftInfo(int header, int text, int image, int sound) {
    (void)header;
    (void)image;
    (void)sound;
    craftControllerEvent(flight::kEventInfo, text);
  }
  // The same with texts of the glider's own making (copied by the controller).
  virtual void craftInfoText(const wchar_t* header, const wchar_t* body, int image, int sound) {
    (void)header;
    (void)body;
    (void)image;
    (void)sound;
  }
  // The overlay helper for the 2D overlay and result texts, and a result banner (controller event
  // 11) with a ready body the controller copies; a host without them shows none.
  virtual UI* craftUI() { return nullptr; }
  virtual void craftShowResult(int header, const wchar_t* body, int image, int soundSlot) {
    (void)header, (void)body, (void)image, (void)soundSlot;
  }
  // The controller's screen size (it changes with the display); a host without
  // a screen gives 0 and the glider keeps its own (setScreenSize).
  virtual void craftScreenSize(int* width, int* height) { *width = *height = 0; }
  // A node's screen position through the controller's camera transforms; false,
  // with nothing placed, for a host without them.
  virtual bool craftScreenPosition(m3g::IWorld* world, m3g::INode* node, int* x, int* y) {
    (void)world, (void)node, (void)x, (void)y;
    return false;
  }
  // The controller's idle time, after which the screen may lock: restarted, or
  // grown by ms and returned (0 for a host without one).
  virtual void craftRestartIdle() {}
  virtual int craftAddIdle(int ms) {
    (void)ms;
    return 0;
  }
  // Whether the customisation tab may appear: no customisation view is open
  // (false for a host without one).
  virtual bool craftMayCustomize() { return false; }
  // Reloads an audio slot with another sound resource (the wing's sounds).
  virtual void craftReloadSound(int slot, uint32_t resourceId) { (void)slot, (void)resourceId; }
};

// The glider answers its collectible groups (LODGroupHost) itself.
class Craft : private LODGroupHost {
 public:
  // Flight states (m_state): the shared names.
  using State = flight::GliderState;
  using enum flight::GliderState;
  static constexpr int kLevels = 7;
  static constexpr int kNodesPerLevel = 24;
  static constexpr int kPads = 11;
  static constexpr int kMaxThermals = 64;
  static constexpr float kBound = 850.0f;
  static constexpr float kCeiling = 812.5f;
  static constexpr float kMaxSink = 0.002f;
  static constexpr float kBaseSink = 0.00035f;
  static constexpr int kRing = 15;
  static constexpr int kMaxGroups = 15;
  static constexpr int kMaxCheckpoints = 64;
  static constexpr int kMaxZones = 128;
  static constexpr int kNoCheckpointMs = 90000;

  struct Pad {
    bool present = false;
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};  // angle, axis
  };
  struct Trigger {
    float position[3];
    float size, height;
    int action, shape, unlockKey, animation, audio;
    m3g::INode* moving;  // one reference, or null
  };
  struct Thermal {
    float position[3];
    float width, depth, height, strength;
    bool steam;
    int unlockKey;
  };

  Craft(m3g::ISwerve* system, CraftHost* host = nullptr);
  ~Craft() override;
  Craft(const Craft&) = delete;
  Craft& operator=(const Craft&) = delete;

  // Stores the craft's progress in the game's settings store and writes the
  // settings file when anything changed.
  virtual void saveState();

  void setLevel(int level, bool teleport);
  void setCraftStyle(int wing, int style);
  void update(int ms);
  void render(m3g::IGraphics3D* graphics);
  // The 2D overlay over the 3D frame: counter, guidance arrows, checkpoint
  // flash and the speed trip's labels.
  void render();
  int handleEvent(int id, int a, int b, int c, float speed);

  void accelerometer(float x, float y, float z);
  void setAccelerometerOrigin();
  void setAccelerometerOrigin(float x, float y, float z);
  void setAccelerometerRange(float x, float y, float z);
  void gyroscope(float x, float y, float z);
  void setGyroscopeOrigin(float x, float y, float z);
  void resetGyroscopeOrigin();
  void orientation(float a, float b, float c);
  void setOrientationOrigin(float a, float b, float c);
  void resetOrientationOrigin();
  static void getAccelerationX(float x, float y, float z, float& position, float& span);

  bool castRay(int which, swvVector3D origin, swvVector3D direction);
  bool castRay(int which, swvVector3D displacement);
  int getSurfaceID() const { return m_surfaceId; }
  // The level has its scene with the ground to fly over; only such a level can be entered.
  bool hasLevel(int level) const;
  swvVector3D getSurfaceNormal();

  void onPointerPressed(int x, int y);
  void onPointerDragged(int x, int y);
  void onPointerReleased(int x, int y);
  // The screen of the touches when no controller gives one (a harness); with a
  // controller its size is taken (ScreenFromController).
  void setScreenSize(int width, int height);

  bool mayPause() const { return m_state <= kStateStalled; }
  float getThermalRotation() const { return m_heading; }
  float getCurrentHeight() const { return m_position[2] > 0 ? m_position[2] : 0; }

  // Read-outs for the controller's overlay, the harness and the tests.
  State state() const { return static_cast<State>(m_state); }
  int level() const { return m_level; }
  int pad() const { return m_pad; }
  int wing() const { return m_wing; }
  int style() const { return m_style; }
  const float* position() const { return m_position; }
  float heading() const { return m_heading; }
  float bank() const { return m_bank; }
  float pitchAngle() const { return m_pitchAngle; }
  float speed() const { return m_speed; }
  float sink() const { return m_sink; }
  float pitchInput() const { return m_pitchInput; }
  float turnInput() const { return m_turnInput; }
  int steamColumn() const { return m_steamColumn; }
  int pickCount() const { return m_picks; }
  int rayCycle() const { return m_rayCycle; }
  const Pad& padAt(int level, int pad) const { return m_pads[level][pad]; }
  // The tilt as flown: the mean of the last kRing accelerometer samples.
  const float* acceleration() const { return m_accel; }
  const float* accelerometerOrigin() const { return m_accelOrigin; }
  Camera* camera() { return m_camera; }
  int trip() const { return m_trip; }
  int checkpoint() const { return m_checkpoint; }
  int checkpointCount(int trip) const {
    return trip >= 1 && trip <= 4 && m_level >= 0 ? m_checkpointCount[m_level][trip] : 0;
  }
  const float* checkpointAt(int trip, int k) const { return m_checkpoints[m_level][trip][k]; }
  int tripElapsed() const { return m_tripElapsed; }
  bool speedTrip() const { return m_speedTripMode; }
  float speedMultiplier(int which) const {
    return which == 0 ? m_tripMultiplier[0] : m_tripMultiplier[1];
  }
  int checkpointsPassed() const { return m_passed; }
  // The checkpoint marker state (1 showing, 0 shown, -1 taken) and the markers (0 ordinary,
  // 1 speed trip).
  flight::MarkerState markerState() const { return m_markerState; }
  m3g::INode* marker(int which) const {
    return which == 0 || which == 1 ? m_markers[which] : nullptr;
  }
  // The speed trip's timer (ms left) and whether it runs.
  int speedTripTimer() const { return m_speedTimer; }
  bool speedTripTimerRunning() const { return m_speedTimerRunning; }
  bool hasGuidance() const { return m_hasTarget; }
  const float* guidanceTarget() const { return m_target; }
  flight::GateState gateState() const { return m_gate; }
  // The counter overlay: image, time left (ms) and text.
  int counterImage() const { return m_counterImage; }
  int counterTime() const { return m_counterTime; }
  const wchar_t* counterText() const { return m_counterText; }
  flight::Reward pendingReward() const { return m_pendingReward; }
  float charge(int wing) const { return wing >= 0 && wing < 13 ? m_charge[wing] : 0; }
  // The ability gauge: charge over capacity, 0 for a wing without capacity.
  float gaugeRatio() const;
  int zoneCount(int level) const { return m_triggerCount[level]; }
  const Trigger& zone(int level, int index) const { return m_triggers[level][index]; }
  // The zone audio slot of a scene text "AUDIO"N: 25 + N within 0..49, else 0.
  static int AudioSlot(const char* text);
  LODGroup* group(int level, int index) const {
    return level >= 0 && level < kLevels && index >= 0 && index < m_groupCount[level]
               ? m_groups[level][index]
               : nullptr;
  }
  int groupCount(int level) const {
    return level >= 0 && level < kLevels ? m_groupCount[level] : 0;
  }
  // Crystals of a colour (0 blue, 1 pink, 2 gold): in a level and collected there.
  int crystals(int level, int colour) const { return m_crystals[level][colour]; }
  int crystalsCollected(int level, int colour) const { return m_crystalsCollected[level][colour]; }
  // The controller's settings store, or null.
  DataStorage* storage() const;
  m3g::IWorld* world() const { return m_world; }
  // The current level's collision group (null without a level).
  m3g::IGroup* collisionGroup() const { return CollisionGroup(); }
  // Scripted control (the harness and the demo): the pitch and turn inputs
  // taken instead of the sensors' while on.
  void setInputOverride(bool on, float pitch, float turn) {
    m_override = on;
    m_overridePitch = pitch;
    m_overrideTurn = turn;
  }
  // Places the glider (tests and the demo): state (a State), position, heading, pitch and speed.
  void place(State state, const float position[3], float heading, float pitchAngle, float speed);

  // Flocks and timed challenges of the levels (craft_challenges.cpp).
  Flock* flock(int level) const;
  TimedChallenge* timedChallenge(int level) const;
  LODGroup* challengeGroup(int level) const;
  // Where a carried flock member hangs.
  m3g::INode* carryNode() const;
  // Collected and total crystals of a colour (0 blue, 1 pink, 2 gold) over all levels.
  void crystalCounts(int colour, int* collected, int* total) const;

 private:
  class ChallengeLink;
  void MakeChallenges(int level);
  void DestroyChallenges();
  void EnterChallenges(int previous, int level);
  // The timed challenge at the launch from pad 10, in the state (kStateOnPad, kStateLaunching or
  // kStateLeavingPad) the launch step runs in.
  void LaunchChallenge(int state);
  void StartChallenge();
  void UpdateChallenges(int ms, bool flying);
  // Pad 9 starts the flock, pad 10 announces the challenge (after the pad results).
  void ChallengePads();
  void ResetChallenges(int level);
  void DropFlockMember();
  // Sink factor of a carried flock member: at least 1.
  float LoadFactor() const;
  void ChallengeItemCollected();
  ChallengeLink* m_challengeLink = nullptr;
  Flock* m_flocks[kLevels] = {};
  LODGroup* m_challengeGroups[kLevels] = {};
  ChallengeGroup* m_challengeViews[kLevels] = {};
  TimedChallenge* m_challenges[kLevels] = {};
  bool m_flockGuidance = false;      // the guidance target is the flock's drop point
  bool m_challengeCutscene = false;  // launched from pad 10 towards the challenge's cutscene

  struct WingStats {
    int speed = 2, lift = 2, carry = 2, turn = 2, stall = 2, dive = 2;
  };
  // The levels' anchors in the world scene (user ids): set-up and the portal zones.
  static constexpr int kAnchors[kLevels] = {0x3518cbfd, 0x0b7d394a, 0x0c133e91, 0x3356bc28,
                                            0x32c0b6e1, 0x0dd54e66, 0x0e6b53ad};
  // The flight achievements: the craft's own flags, saved under these ids.
  static constexpr int kAchievementKeys[18] = {
      0x1d17eecd, 0x25dcb648, 0x10cab606, 0x3bb8b5c4, 0x3a3c08a0, 0x08f0fa69,
      0x17a5ec32, 0x0c5a1e63, 0x27cd3ed2, 0x240b63f9, 0x39d262ba, 0x1f692946,
      0x197cbd43, 0x13905140, 0x21062604, 0x1b19ba01, 0x152d4dfe, 0x3d66a547};
  // The key of a node's user parameter text (0 without one).
  static int HashParam(m3g::IObject3D* object, int parameter);
  // The node of user id `id` below root (one reference), or null.
  static m3g::INode* FindNode(m3g::IObject3D* root, int id);
  void LoadLevels();
  void MakeGroups(int level);
  // Trips: checkpoints, markers, progress and the finish pad's results (craft_trips.cpp).
  void ReadCheckpoints(int level);
  void StartTrip();
  void EndTrip();
  // Hides both checkpoint markers, then shows marker `which` (0 ordinary, 1 speed trip) at `at`.
  void ShowMarker(int which, const float at[3]);
  void TripProgress(int ms, const float displacement[3]);
  void PadResults();
  void TripStartPad();
  // Trigger zones: reading them from the level and firing them in flight (craft_zones.cpp).
  void ReadTriggers(int level);
  bool ReadTrigger(m3g::INode* node, Trigger& out);
  void Zones(const float displacement[3]);
  void ZoneFired(int index);
  // Crystals, achievements and the glider's events (craft_events.cpp).
  void CrystalCollected(int colour);
  // Events 2-9: a crystal or another item collected, or every crystal of a colour.
  void ItemCollected(int id);
  // A boost collected (stored by a wing that keeps boosts, else taken at once), and a stored
  // boost used.
  void BoostCollected();
  void UseBoost();
  // A new game: the flight, the trip, the statistics, the achievements and the groups reset.
  void NewGame();
  // The pending reward awarded (event 21), and the collection check (event 23).
  void PendingReward(float speed);
  void CollectionCheck(float speed);
  // Into or out of the customisation view, when the camera accepts.
  void Customize(bool enter);
  // The counter overlay: image for 2000 ms with value, or value/total when total is 1 or more.
  void ShowCounter(int image, int value, int total);
  // The level's groups armed again at the glider's position (not the crystals on pad 10).
  void RearmGroups();
  int Achievement(int id, float speed);
  bool Earned(int id) const;
  void MarkEarned(int id);
  void ReadPads(int level);
  void ReadThermals(int level);
  void Respawn();
  void ControlInputs();
  // One frame of the flight state machine: its time, the controller's fade status, the
  // displacement (the launch and the landing set it), the turn input as the state scales it and
  // the pitch input the state hands on. Each state's step returns whether the glider moves.
  struct StepFrame {
    int ms;
    flight::FadeStatus fade;
    float* displacement;
    float turn;
    float pitch;
  };
  bool StateStep(int ms, float displacement[3]);
  // The signature of every state's step below.
  using Step = bool(StepFrame&);
  // On the pad until the camera launches; in the customisation view until it ends.
  Step StepOnPad, StepHeld;
  // The launch animation, then 1500 ms of speeding up off the pad.
  Step StepLaunching, StepLeavingPad;
  // Flight, the entry into a steam column and the stall.
  Step StepFlying, StepSteamEntry, StepStalled;
  // A crash or a wing tip's strike, until the screen is black: then back on the pad.
  Step StepCrashed, StepTipHit;
  // 2000 ms towards the pad, then the pad's results.
  Step StepLanding, StepLanded;
  // A speed trip out of time flies on until the screen is black.
  Step StepTripTimeOver;
  // The final achievement's sequence: once the screen is black, the controller's final.
  Step StepFinal;
  // Starts the fade to black unless a fade is running or the screen is covered.
  void FadeOut();
  // Whether the screen a waiting state needs black is covered; a state that waits for it makes
  // sure a fade to black runs, so that no wait outlasts a fade.
  bool Covered(const StepFrame& f);
  // Brings the screen back when nothing that followed a black screen (a respawn, a cutscene)
  // has begun to uncover it.
  void UncoverIfStillCovered();
  // Flying, stalled or entering a steam column.
  bool Flying() const { return m_state >= kStateFlying && m_state <= kStateStalled; }
  void Thermals(int ms, float displacement[3]);
  void GroundProbe();
  // The last ray distance before a cast, and how far above a surface a glider taken out of the
  // ground is put.
  static constexpr float kNoHit = 999999.0f, kAboveSurface = 0.01f;
  // The glider's whole move of the frame, from `from` to where it now is, tested against the
  // level's solids: the body and the span from wing tip to wing tip, in the frame's attitude.
  // A contact stops the glider at the surface, and crashes it or strikes a wing tip; true when
  // the glider met a surface.
  bool CollisionProbe(const float from[3]);
  // The first contact of the move `move` that ends at the glider's place: true with the
  // fraction of the move in m_rayDistance, the surface and which part met it (the body, or
  // the wing of tip 0 left or 1 right).
  bool SweptContact(const float move[3], bool* body, int* tip);
  void Landing(const float displacement[3]);
  void Crash();
  void WriteNodes();
  // Takes the controller's screen size (it changes with the display) for the
  // touches, the overlay and the camera.
  void ScreenFromController();
  m3g::IGroup* CollisionGroup() const;
  DataStorage* Storage() const;
  int Event(int id, int a);
  // LODGroupHost: the settings store, the heading and glider events (speed 0).
  DataStorage* groupStorage() override { return Storage(); }
  float groupHeading() override { return m_heading; }
  int groupEvent(int id, int a) override { return handleEvent(id, a, 0, 0, 0); }

  m3g::ISwerve* m_system;
  CraftHost* m_host;

  // Sensors.
  float m_accel[3] = {0, 0, 0};
  float m_accelOrigin[3] = {-0.55f, 0, -0.8f};
  float m_gyro[3] = {0, 0, 0}, m_gyroOrigin[3] = {0, 0, 0};
  float m_orient[3] = {0, 0, 0}, m_orientOrigin[3] = {0, 0, 0};
  float m_ring[3][kRing] = {};
  int m_ringIndex = 0;
  float m_range[3] = {0.9f, 2, 2};

  int m_state = kStateOnPad;
  Camera* m_camera = nullptr;
  m3g::IWorld* m_world = nullptr;
  int m_wing = -1, m_style = -1;
  flight::Reward m_pendingReward = flight::Reward::kNone;
  int m_pad = 0, m_level = -1;

  // Statistics.
  int m_newGameCounter = 0, m_totalTime = 0, m_longestTime = 0, m_flightTime = 0;
  float m_totalDistance = 0, m_bestSpeed = 0, m_bestHeight = 0, m_longestDistance = 0,
        m_flightDistance = 0;
  uint8_t m_achievements[18] = {};

  // Scene nodes (one reference each).
  m3g::INode* m_rig[4] = {};
  m3g::INode* m_sky = nullptr;
  m3g::INode* m_body = nullptr;
  m3g::INode* m_bankNode = nullptr;
  m3g::INode* m_pitchNode = nullptr;
  m3g::INode* m_tips[2] = {};
  m3g::INode* m_shadow = nullptr;
  m3g::INode* m_levelNodes[kLevels][kNodesPerLevel] = {};
  float m_bodyAxis[3] = {0, 0, 1}, m_bankAxis[3] = {0, 1, 0}, m_pitchAxis[3] = {1, 0, 0};
  Pad m_pads[kLevels][kPads];
  Thermal* m_thermals[kLevels] = {};
  LODGroup* m_groups[kLevels][kMaxGroups] = {};
  int m_groupCount[kLevels] = {};
  int m_crystals[kLevels][3] = {}, m_crystalsCollected[kLevels][3] = {};
  int m_crystalTotal[3] = {};
  int m_thermalCount[kLevels] = {};

  // Motion.
  float m_position[3] = {0, 0, 0};
  float m_heading = 0, m_bank = 90, m_pitchAngle = 90;
  float m_speed = 0, m_boost = 1, m_sink = 0;
  int m_countdown = 0, m_diveTime = 0, m_steamTime = 0, m_steamColumn = -1;
  bool m_inThermal = false;
  int m_boostTime = 0;
  float m_boostStep = 0, m_boostSpeedStep = 0;
  int m_rayCycle = 0;
  float m_rayDistance = kNoHit, m_shadowOffset = 0;
  bool m_nearGround = false, m_crashed = false;
  float m_turnInput = 0, m_pitchInput = 0, m_cruise = 0.004f;
  float m_landingStart[3] = {0, 0, 0};
  int m_surfaceId = 0;
  int m_picks = 0;
  bool m_override = false;
  float m_overridePitch = 0, m_overrideTurn = 0;
  WingStats m_stats;
  int m_ability = 0, m_capacity = 0;
  float m_chargeRate = 0;
  void Charge(float amount);
  // Trips: checkpoints per level and trip 1..4 (world positions).
  float m_checkpoints[kLevels][5][kMaxCheckpoints][3] = {};
  int m_checkpointCount[kLevels][5] = {};
  int m_trip = 0, m_checkpoint = 0, m_tripElapsed = 0;
  flight::MarkerState m_markerState = flight::kMarkerShown;
  int m_sinceCheckpoint = kNoCheckpointMs, m_passed = 0, m_flash = 0;
  bool m_speedTripMode = false;
  float m_tripBestSpeed = 0, m_tripMultiplier[2] = {1, 1};
  int m_speedTimer = 0;
  bool m_speedTimerRunning = false;
  bool m_hasTarget = false;
  Trigger* m_triggers[kLevels] = {};
  int m_triggerCount[kLevels] = {};
  flight::GateState m_gate = flight::kGateClosed;
  static constexpr int kCounterChars = 16;
  int m_counterImage = 0, m_counterTime = 0;
  wchar_t m_counterText[kCounterChars] = {};
  float m_charge[13] = {};
  float m_target[3] = {0, 0, 0};
  int m_screenWidth = 480, m_screenHeight = 320;

  m3g::ITransform* m_transform = nullptr;
  m3g::IRayIntersection* m_ray = nullptr;

  // ---- Overlay, hints, flight awards and the animation events
  //      (craft_overlay.cpp, craft_awards.cpp).
 public:
  // Guidance towards the target, degrees: horizontal (positive: the target
  // lies to the left) and vertical (positive: above), as the camera sees them.
  float guidanceHorizontal() const { return m_guideAngles[0]; }
  float guidanceVertical() const { return m_guideAngles[1]; }
  int checkpointFlash() const { return m_flash; }
  int flightTime() const { return m_flightTime; }
  // Screen position of a node through the world's active camera; false (and
  // (-1, -1)) when it has none.
  bool ScreenPosition(m3g::INode* node, int* x, int* y);

 private:
  static constexpr int kHintTitle = 0x21ff014f;
  // Guidance angles from this frame's displacement.
  void Guidance(const float displacement[3]);
  // The flight-time awards and the long-flight hint, after the statistics.
  void FlightAwards();
  // The ground-skim award.
  void SkimAward();
  // The dive awards at full ramp; the dive-charge time grows by ms.
  void DiveAwards(int ms);
  // The results of a landing on the home pad.
  void HomePadResults();
  // A popup headed by the current level's name: body text id, or the body text itself.
  void LevelInfo(int bodyId, const wchar_t* body, int image);
  // On a speed trip's start pad: the run that just ended against the best, or the best.
  void SpeedTripResults(int image, int title, int text);
  // Event 20: the crystals left in the level.
  void CrystalStatus();
  // Shows a hint popup the first time ever: false when it was shown before.
  bool Hint(int key, int text, int image);
  void Info(int header, int text, int image, int sound);
  // The crash consequences of a respawn away from the trip start pads.
  void CrashRespawn();
  // Events 15-17 and 24.
  void GliderEvent(int id, int a, float speed);
  float m_guideAngles[2] = {0, 0};
  int m_diveCharge = 0;
  m3g::ITransform* m_projection = nullptr;

  // ---- Animations, glider models and styles (craft_anim.cpp, craft_style.cpp) ----
 public:
  static constexpr int kAnimSlots = 45;
  static constexpr int kAnimRoots = 53;
  static constexpr int kStyles = 16;
  // The carry point of the current style model (the craft keeps the reference), or null.
  m3g::INode* getCarryPoint() const { return m_carryPoint; }
  m3g::INode* styleModel() const { return m_style >= 0 ? m_styleModels[m_style] : nullptr; }
  m3g::INode* wingModel() const { return m_wing >= 0 ? m_wingModels[m_wing] : nullptr; }
  MultiRootAnimator* animator() const { return m_animator; }
  // Refreshes the animator's ids and looks up the glider's animation slots.
  void findAnimations();
  // The animator index of a slot, -1 when no loaded scene carries it.
  int animationIndex(int slot) const { return slot >= 0 && slot < kAnimSlots ? m_anim[slot] : -1; }
  // Slot operations; a slot without an animation is ignored and counts as stopped.
  void playSlot(int slot, bool loop, bool backwards = false);
  // Plays on from the current position in the given direction.
  void continueSlot(int slot, bool backwards);
  void stopSlot(int slot);
  void rewindSlot(int slot);
  void slotToEnd(int slot);
  void setSlotRatio(int slot, float ratio);
  bool slotPlaying(int slot) const;
  bool slotAdvanced(int slot) const;
  int slotStatus(int slot) const;
  // The slot's length in ms, 0 without an animation.
  int slotDuration(int slot) const;
  // The exit gate (slot 44): opening runs it forward, closing backwards.
  void moveGate(bool open);
  // Model scenes loaded for wings and styles (tests: a repeated choice loads nothing).
  int modelLoads() const { return m_modelLoads; }
  int groundSkimTime() const { return m_skimTime; }

 private:
  void SetupWorldNodes();
  void SetupAnimations();
  void ReleaseAnimations();
  void RestAwardAnimations();
  void SelectModel(bool styles, int choice);
  void PlaceModels();
  bool LaunchFromPad();
  bool LaunchStep(float displacement[3]);
  m3g::INode* StyleLaunchPoint() const;
  void PadIdle(int ms);
  // Holds or lets go the screen lock; the controller's idle time starts again.
  void HoldScreen(bool hold);
  void LeavePadAnimations();
  void LeaveSpeedTrip();
  void RespawnAnimations();
  void LevelAnimations(int level, bool teleport);
  void FlightAnimations(float pitch, float turn, float stallSpeed);
  void Stalled();
  void ThermalAnimations(bool inside);
  void SurfaceAnimation(int surface, bool withSound);
  void GroundSkim(float distance);
  void StrikeTip(int tip, int surface);
  void LandingAnimations();
  void Gauges();
  void AnimationFrame(int ms);

  MultiRootAnimator* m_animator = nullptr;
  int m_anim[kAnimSlots] = {};
  m3g::INode* m_styleModels[kStyles] = {};
  m3g::INode* m_wingModels[13] = {};
  m3g::INode* m_carryPoint = nullptr;
  m3g::INode* m_markerGroup = nullptr;
  m3g::INode* m_markers[2] = {};
  m3g::INode* m_thermalEffect = nullptr;
  m3g::INode* m_gauge = nullptr;
  m3g::INode* m_chargeReady = nullptr;
  m3g::INode* m_labels[3] = {};  // speed, checkpoint and timed-challenge label anchors
  int m_modelLoads = 0;
  int m_skimTime = 0;
  bool m_lowSpeedWarned = false, m_turnRecovering = false, m_wasInThermal = false;
};

#endif  // VAYLO_CRAFT_H
