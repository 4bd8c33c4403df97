// The glider's animation player: one animator over the glider body, the
// style and wing models, the camera rig, the marker group and the levels'
// animation roots; the slots it plays through launch, flight, stall, dives,
// thermals, crashes, landing and respawn, and the gauges it drives.
#include "Craft.h"

#include <math.h>

#include <initializer_list>

#include "Animator.h"
#include "Camera.h"
#include "DataStorage.h"
#include "GameConfig.h"
#include "JNILink.h"
#include "m3g/kit.h"
#include "np_mem.h"

using namespace flight;

namespace {

// Animation user ids of the glider's slots 0..44.
constexpr int kCraftAnimIds[Craft::kAnimSlots] = {
    0x124cfbf0, 0x13d8f87a, 0x2f678059, 0x0667230d, 0x0667230d, 0x14c6c97f, 0x12c9b0bb, 0x0bab8eaa,
    0x16c31430, 0x1e993426, 0x36f1c7e8, 0x26280a90, 0x1d186e43, 0x327d6a77, 0x22129dd1, 0x1c18bbc9,
    0x1dddcd33, 0x38ef57eb, 0x3b8c652c, 0x205fce27, 0x281b5ff3, 0x296a559f, 0x03d1759b, 0x381355ac,
    0x2456aa02, 0x2ecd4c4e, 0x3dcb4dc0, 0x15f3b734, 0x07c719d0, 0x0993fc1a, 0x25e4268e, 0x01d4e4ed,
    0x3d2401bb, 0x2cbe55d6, 0x3db9c1dc, 0x0dfdce78, 0x042122fb, 0x2f07afb2, 0x30cdd87f, 0x31246094,
    0x131699a7, 0x20310b0d, 0x3b74c371, 0x24cb2fba, 0x24aafc41};
// Animator roots: body, styles, wings, camera rig A, marker group, and per
// level its entries 19, 20 and 22.
constexpr int kRootBody = 0, kRootStyles = 1, kRootWings = 17, kRootRig = 30, kRootMarkers = 31;
// The three level groups start seven roots apart, and level l takes base + l, so level 2's entry
// 20 sits at root 39 + 2 = 41. More than seven levels would make the groups overlap.
constexpr int kRootLevelEntries[3] = {32, 39, 46};
constexpr int kLevelAnimEntries[3] = {19, 20, 22};
constexpr int kSkyLevelEntry = 23;
constexpr int kCraftLaunchPointId = 0x05b13b8f;
constexpr int kSurfaceSoft = 0x1196d856, kSurfaceHard = 0x2cbf4918;
constexpr int kCraftIdleLockMs = 60000;

// Calls fn(achievement id, animation id) for every achievement with an animation.
template <typename Fn>
void ForEachAchievementAnimation(Fn fn) {
  int count = 0;
  // The id array belongs to this function once returned, and np_free below hands it back after the
  // last callback. A null array skips the loop.
  int* ids = GameConfig::getAchievementIDs(&count);
  for (int i = 0; ids != nullptr && i < count; ++i) {
    int animation = 0;
    GameConfig::getAchievementDetails(ids[i], nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &animation, nullptr, nullptr, nullptr, nullptr);
    if (animation > 0) fn(ids[i], animation);
  }
  np_free(ids);
}
}  // namespace

// ---- Slots ----

void Craft::findAnimations() {
  if (m_animator == nullptr) {
    // An index of -1 marks a slot without an animation. The slot helpers test for it, so a glider
    // without an animator, or an animation absent from the loaded models, turns those calls into
    // no-ops.
    for (int& index : m_anim) index = -1;
    return;
  }
  m_animator->findIndices();
  for (int i = 0; i < kAnimSlots; ++i) m_anim[i] = m_animator->findAnimation(kCraftAnimIds[i]);
}

// Starts the slot from position 0. Direction is carried by the sign of the animation's speed, so
// the sign is set on each start: a slot left at -2 by a backward run plays forwards at 2.
void Craft::playSlot(int slot, bool loop, bool backwards) {
  const int i = animationIndex(slot);
  if (m_animator == nullptr || i < 0) return;
  float magnitude = fabsf(m_animator->getSpeed(i));
  // A speed of zero has no direction and would leave the slot standing still, so it becomes 1.
  if (magnitude == 0) magnitude = 1;
  m_animator->setSpeed(i, backwards ? -magnitude : magnitude);
  m_animator->play(i, loop, 0);
}

// Like playSlot, but carries on from the current position and never loops. Reversing a
// half-finished movement therefore turns it round where it is instead of jumping.
void Craft::continueSlot(int slot, bool backwards) {
  const int i = animationIndex(slot);
  if (m_animator == nullptr || i < 0) return;
  float magnitude = fabsf(m_animator->getSpeed(i));
  if (magnitude == 0) magnitude = 1;
  m_animator->setSpeed(i, backwards ? -magnitude : magnitude);
  m_animator->play(i, false, m_animator->getPosition(i));
}

void Craft::stopSlot(int slot) {
  if (m_animator != nullptr && animationIndex(slot) >= 0)
    m_animator->stop(animationIndex(slot), true);
}

void Craft::rewindSlot(int slot) {
  if (m_animator != nullptr && animationIndex(slot) >= 0)
    m_animator->goToFirstFrame(animationIndex(slot));
}

void Craft::slotToEnd(int slot) {
  if (m_animator != nullptr && animationIndex(slot) >= 0)
    m_animator->goToLastFrame(animationIndex(slot));
}

void Craft::setSlotRatio(int slot, float ratio) {
  // The ratio == ratio test fails only for NaN, which keeps an undefined gauge value out of the
  // animator. The ratio is not clamped here.
  if (m_animator != nullptr && animationIndex(slot) >= 0 && ratio == ratio)
    m_animator->setPositionRatio(animationIndex(slot), ratio);
}

int Craft::slotStatus(int slot) const {
  return m_animator != nullptr && animationIndex(slot) >= 0
             ? m_animator->getStatus(animationIndex(slot))
             : Animator::kNone;
}

int Craft::slotDuration(int slot) const {
  return m_animator != nullptr && animationIndex(slot) >= 0
             ? m_animator->getDuration(animationIndex(slot))
             : 0;
}

bool Craft::slotPlaying(int slot) const {
  const int status = slotStatus(slot);
  return status == Animator::kPlayingOnce || status == Animator::kLooping;
}

// True once the slot has left its start, whether it is still running or has stopped. Callers use
// it to decide if there is anything to run back.
bool Craft::slotAdvanced(int slot) const {
  return m_animator != nullptr && animationIndex(slot) >= 0 &&
         m_animator->getPosition(animationIndex(slot)) > 0;
}

void Craft::moveGate(bool open) {
  // Only the settled state returns early, so a gate caught halfway can be reversed from its
  // current position. Opening leaves the sky drawn until AnimationFrame sees slot 44 stop, while
  // closing shows it at once, before the gate has moved.
  if (open) {
    if (m_gate == flight::kGateOpen) return;
    continueSlot(44, false);
    m_gate = flight::kGateOpening;
  } else {
    if (m_gate == flight::kGateClosed) return;
    continueSlot(44, true);
    if (m_sky != nullptr) m_sky->setRenderingEnable(1);
    m_gate = flight::kGateClosing;
  }
}

// ---- Construction and destruction ----

void Craft::SetupAnimations() {
  for (int& index : m_anim) index = -1;
  int wingModel = 0;
  GameConfig::getWingDetails(0, &wingModel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
  if (m_world != nullptr) {
    m_wingModels[0] = FlightUtil::LoadModel(wingModel);
    m_styleModels[0] = FlightUtil::LoadModel(0x03000508);
    m_modelLoads += 2;
  }
  m_animator = new MultiRootAnimator(kAnimRoots);
  if (m_animator == nullptr) return;
  // A missing node leaves its root index unfilled rather than shifting the later ones, so the
  // kRoot constants stay valid whichever models were loaded.
  auto root = [this](m3g::IObject3D* node, int index) {
    if (node != nullptr) m_animator->init(node, index);
  };
  root(m_body, kRootBody);
  root(m_styleModels[0], kRootStyles);
  root(m_wingModels[0], kRootWings);
  root(m_rig[0], kRootRig);
  root(m_markerGroup, kRootMarkers);
  for (int l = 0; l < kLevels; ++l)
    for (int k = 0; k < 3; ++k)
      root(m_levelNodes[l][kLevelAnimEntries[k]], kRootLevelEntries[k] + l);
  // The slots are looked up only after the roots are attached, because the search runs over what
  // the animator holds by then. Everything below relies on these indices.
  findAnimations();
  // Slots 30 and 32 loop from here on. Gauges later varies the speed of slot 30 without restarting
  // it.
  playSlot(30, true);
  playSlot(32, true);

  // Earned achievements leave their animations finished.
  DataStorage* store = Storage();
  ForEachAchievementAnimation([&](int id, int animation) {
    if (store != nullptr && store->getBoolean(id))
      m_animator->goToLastFrame(m_animator->findAnimation(animation));
  });
  // Zones whose action was earned before play their animation.
  for (int l = 0; l < kLevels; ++l)
    for (int i = 0; i < m_triggerCount[l]; ++i) {
      const Trigger& t = m_triggers[l][i];
      // Unlike the achievements above, which jump to their last frame, these run from the start.
      // Triggers with no action are left out.
      if (t.action > 0 && store != nullptr && store->getBoolean(t.action))
        m_animator->play(m_animator->findAnimation(t.animation), false, 0);
    }
}

void Craft::ReleaseAnimations() {
  // The animator goes before the models it was rooted at are released. Each pointer is cleared
  // after its release, so a second call finds nothing left to do.
  delete m_animator;
  m_animator = nullptr;
  for (int& index : m_anim) index = -1;
  if (m_carryPoint != nullptr) m_carryPoint->Release();
  m_carryPoint = nullptr;
  for (m3g::INode*& model : m_styleModels)
    if (model != nullptr) {
      model->Release();
      model = nullptr;
    }
  for (m3g::INode*& model : m_wingModels)
    if (model != nullptr) {
      model->Release();
      model = nullptr;
    }
  // The list holds the addresses of the members, not their values, so that the loop can clear the
  // members themselves.
  for (m3g::INode** node : {&m_markers[0], &m_markers[1], &m_markerGroup, &m_thermalEffect,
                            &m_gauge, &m_chargeReady, &m_labels[0], &m_labels[1], &m_labels[2]})
    if (*node != nullptr) {
      (*node)->Release();
      *node = nullptr;
    }
}

// A new game: every achievement's and zone's animation stopped at its start.
void Craft::RestAwardAnimations() {
  if (m_animator == nullptr) return;
  auto rest = [this](int animation) {
    // Zero or negative ids mean no animation and are mapped to -1, the same value as a failed
    // lookup, so one test covers both.
    const int index = animation > 0 ? m_animator->findAnimation(animation) : -1;
    if (index < 0) return;
    m_animator->stop(index, true);
    m_animator->goToFirstFrame(index);
  };
  ForEachAchievementAnimation([&](int, int animation) { rest(animation); });
  for (int l = 0; l < kLevels; ++l)
    for (int i = 0; i < m_triggerCount[l]; ++i) rest(m_triggers[l][i].animation);
}

// ---- Launch, pad and respawn ----

bool Craft::LaunchFromPad() {
  // A launch is accepted only while the camera is ready for it; otherwise nothing changes and the
  // caller gets false. Slot 14 started here is the one LaunchStep waits for.
  if (m_camera->getState() != kCameraReadyToLaunch) return false;
  stopSlot(0);
  playSlot(14, false);
  m3g::INode* target = styleModel() != nullptr ? styleModel() : m_body;
  m_camera->launch(target);
  Event(kEventHideCustomizeTab, 0);
  if (m_shadow != nullptr) m_shadow->setRenderingEnable(1);
  playSlot(21, false, true);
  m_state = kStateLaunching;
  HoldScreen(true);
  return true;
}

void Craft::HoldScreen(bool hold) {
  // Either change also restarts the idle count, so PadIdle measures its minute from the latest
  // acquire or release.
  JNILinkVoidFn call = hold ? zemrajni_screenlockAcquire : zemrajni_screenlockRelease;
  if (call != nullptr) call();
  if (m_host != nullptr) m_host->craftRestartIdle();
}

bool Craft::LaunchStep(float d[3]) {
  // Returns false until slot 14 has finished, then reports once how far that animation carried the
  // launch point. If the point or its position can't be found, d is left untouched, so the caller
  // must fill it beforehand.
  if (slotPlaying(14)) return false;
  m3g::INode* point = StyleLaunchPoint();
  float end[3], start[3];
  if (point != nullptr && Camera::WorldPosition(point, m_world, m_transform, end)) {
    // The end position has to be read before this rewind and the start position after it. An end
    // of (0, 3, 1) and a start of (0, 1, 0.5) give d = (0, 2, 0.5), the offset the rewind takes
    // away from the model.
    rewindSlot(14);
    if (Camera::WorldPosition(point, m_world, m_transform, start))
      for (int i = 0; i < 3; ++i) d[i] = end[i] - start[i];
  } else {
    rewindSlot(14);
  }
  if (point != nullptr) point->Release();
  playSlot(3, true);
  return true;
}

m3g::INode* Craft::StyleLaunchPoint() const {
  // The caller owns the returned node and must release it, as LaunchStep does. The result is null
  // without a style model.
  m3g::INode* style = styleModel();
  return style != nullptr ? static_cast<m3g::INode*>(style->find(kCraftLaunchPointId)) : nullptr;
}

void Craft::PadIdle(int ms) {
  // A glider left waiting on its pad lets the screen lock again after a minute.
  if (m_host != nullptr && m_host->craftAddIdle(ms) > kCraftIdleLockMs) {
    if (zemrajni_screenlockRelease != nullptr) zemrajni_screenlockRelease();
    // Restarting the count makes the release repeat about once a minute rather than on every later
    // call.
    m_host->craftRestartIdle();
  }
  if (m_state == kStateOnPad) {
    // Once the screen is clear the customisation tab appears.
    if (m_host != nullptr && m_host->craftMayCustomize() &&
        m_host->craftFadeStatus() == FadeStatus::kClear)
      Event(kEventShowCustomizeTab, 0);
    // The camera arms the launch tap around the glider's place on the screen.
    int x = -1, y = -1;
    if (m_host != nullptr && m_host->craftScreenPosition(m_world, m_body, &x, &y))
      m_camera->setCraftScreenCoordinates(x, y);
    if (!slotPlaying(1) && !slotPlaying(0)) playSlot(0, true);
  } else if (m_state == kStateHeld) {
    if (!slotPlaying(1) && !slotPlaying(2)) playSlot(2, true);
  }
}

// Off the pad: finish-pad highlights that had advanced run back.
void Craft::LeavePadAnimations() {
  for (int slot = 38; slot <= 40; ++slot)
    if (slotAdvanced(slot)) continueSlot(slot, true);
}

// A running speed trip ends: its indicator runs back and the boost decays
// over two seconds, the speed with it down to cruise speed.
void Craft::LeaveSpeedTrip() {
  if (m_trip <= 0 || !m_speedTripMode) return;
  // An indicator still in motion is left alone; only one resting away from its start is run back.
  if (!slotPlaying(37) && slotAdvanced(37)) continueSlot(37, true);
  if (m_boost > 1) {
    m_boostTime = 2000;
    // Both steps are amounts per millisecond: a boost of 1.5 falls by 0.00025 each, reaching 1
    // after 2000. A speed already at or below cruise gets a step of 0, so it is not raised.
    m_boostStep = (m_boost - 1) / 2000;
    m_boostSpeedStep = m_speed > m_cruise ? (m_speed - m_cruise) / 2000 : 0;
  }
}

void Craft::RespawnAnimations() {
  if (m_crashed) {
    for (int slot = 38; slot <= 40; ++slot) {
      stopSlot(slot);
      rewindSlot(slot);
    }
    // After a crash the gate is put straight into its open pose, without the opening run, on
    // levels that have the sky entry. The level test must come first because it guards the array
    // index.
    if (m_gate != flight::kGateOpen && m_level >= 0 &&
        m_levelNodes[m_level][kSkyLevelEntry] != nullptr) {
      slotToEnd(44);
      if (m_sky != nullptr) m_sky->setRenderingEnable(0);
      m_gate = flight::kGateOpen;
    }
  }
  // GliderEvent answers this event by stopping slots 0 to 12; the lists below deal with further
  // slots and then rewind the poses.
  handleEvent(kGliderStopAnimations, 0, 0, 0, m_speed);
  for (int slot : {22, 23, 24, 14, 8, 9, 10, 33, 27, 28, 21, 37, 41}) stopSlot(slot);
  for (int slot : {3, 4, 22, 23, 24, 14, 8, 9, 10, 13, 33, 27, 28, 37, 41}) rewindSlot(slot);
  // Slot 21 is run backwards at launch, so its resting pose on the pad is the last frame, not the
  // first.
  slotToEnd(21);
  playSlot(0, true);
  m_lowSpeedWarned = false;
  m_turnRecovering = false;
  // Clearing this keeps ThermalAnimations from treating the respawn as an exit and running slot 33
  // back, which was just rewound.
  m_wasInThermal = false;
  m_skimTime = 0;
  if (m_thermalEffect != nullptr) m_thermalEffect->setRenderingEnable(0);
}

void Craft::LevelAnimations(int level, bool teleport) {
  for (int slot = 38; slot <= 40; ++slot) {
    stopSlot(slot);
    rewindSlot(slot);
  }
  // Only the current level's roots stay active. The level is also used as an array index below, so
  // it must be a valid one, not -1.
  if (m_animator != nullptr)
    for (int l = 0; l < kLevels; ++l)
      for (int k = 0; k < 3; ++k)
        m_animator->setActive(kRootLevelEntries[k] + l,
                              l == level && m_levelNodes[l][kLevelAnimEntries[k]] != nullptr);
  if (teleport || m_levelNodes[level][kSkyLevelEntry] == nullptr) {
    rewindSlot(44);
    if (m_sky != nullptr) m_sky->setRenderingEnable(1);
    m_gate = flight::kGateClosed;
  } else {
    slotToEnd(44);
    if (m_sky != nullptr) m_sky->setRenderingEnable(0);
    m_gate = flight::kGateOpen;
  }
}

// ---- Flight ----

void Craft::FlightAnimations(float d, float r, float stallSpeed) {
  // Low speed: the warning shows, and sounds once until the speed rises again.
  if (m_speed <= stallSpeed + 0.0005f) {
    // Slot 16 is started again each time it ends while the speed stays low, whereas the sound
    // waits for m_lowSpeedWarned to clear.
    if (!slotPlaying(16)) playSlot(16, false);
    if (!m_lowSpeedWarned && m_host != nullptr) m_host->craftPlaySound(22);
    m_lowSpeedWarned = true;
  } else {
    m_lowSpeedWarned = false;
  }
  const bool firstWing = m_wing == 0;
  if (d > 0.5f) {
    // The position test leaves slot 13 resting at its end while d stays high; without it the
    // animation and its sound would start again on each call.
    if (!slotPlaying(13) && m_animator != nullptr && animationIndex(13) >= 0 &&
        m_animator->getPosition(animationIndex(13)) <
            m_animator->getDuration(animationIndex(13)) - 1) {
      stopSlot(3);
      continueSlot(13, false);
      if (m_host != nullptr) m_host->craftPlaySound(firstWing ? 10 : 12);
    }
    return;
  }
  // With d back down, slot 13 is returned to its start before anything else may play. A forward
  // run still under way is allowed to finish first, and one further call is skipped through
  // m_turnRecovering.
  if (slotAdvanced(13)) {
    if (!slotPlaying(13)) {
      stopSlot(3);
      m_turnRecovering = true;
      continueSlot(13, true);
      if (m_host != nullptr) m_host->craftPlaySound(firstWing ? 11 : 13);
    }
    return;
  }
  if (m_turnRecovering) {
    m_turnRecovering = false;
    return;
  }
  if (fabsf(r) >= 0.4f) {
    // Beyond 0.4 either way, slot 5 or 6 is posed directly from r instead of played: r = 0.7 puts
    // slot 5 at (0.7 - 0.4) / 0.6 = 0.5, and r = -1 puts slot 6 at 1. The looping slot 3 has to
    // stop first.
    if (slotStatus(3) == Animator::kLooping) m_animator->stop(animationIndex(3), false);
    if (r >= 0)
      setSlotRatio(5, (r - 0.4f) / 0.6f);
    else
      setSlotRatio(6, (-0.4f - r) / 0.6f);
  } else if (!slotPlaying(3)) {
    stopSlot(5);
    stopSlot(6);
    // While stalled, slot 7 keeps the loop that Stalled gave it; in other states slot 3 takes over
    // again.
    if (m_state != kStateStalled) {
      stopSlot(7);
      playSlot(3, true);
    }
  }
}

void Craft::Stalled() {
  stopSlot(4);
  stopSlot(3);
  playSlot(7, true);
}

void Craft::ThermalAnimations(bool inside) {
  // Slot 33 and the sound react only to crossing the edge, so this can be called repeatedly with
  // the same value. Leaving early runs the slot back from where it had got to.
  if (inside && !m_wasInThermal) {
    if (m_host != nullptr) m_host->craftPlaySound(9);
    continueSlot(33, false);
  } else if (!inside && m_wasInThermal) {
    continueSlot(33, true);
  }
  if (m_thermalEffect != nullptr) m_thermalEffect->setRenderingEnable(inside);
  m_wasInThermal = inside;
}

void Craft::SurfaceAnimation(int surface, bool withSound) {
  const int slot = surface == kSurfaceSoft ? 23 : (surface == kSurfaceHard ? 24 : 22);
  playSlot(slot, false);
  // The sounds follow the slots in order: 22, 23 and 24 give 16, 17 and 18.
  if (withSound && m_host != nullptr) m_host->craftPlaySound(slot - 22 + 16);
}

void Craft::GroundSkim(float distance) {
  if (distance < 4.5f && (m_state == kStateFlying || m_state == kStateStalled) &&
      !slotPlaying(20)) {
    playSlot(20, false);
    // Slot 20 repeats for as long as the glider stays low, but the sound belongs to the first play
    // only, since AnimationFrame has counted skim time by the next one.
    if (m_skimTime == 0 && m_host != nullptr) m_host->craftPlaySound(22);
  }
}

bool Craft::CollisionProbe(const float from[3]) {
  const float move[3] = {m_position[0] - from[0], m_position[1] - from[1], m_position[2] - from[2]};
  bool body = false;
  int tip = 0;
  if (!SweptContact(move, &body, &tip)) return false;
  // The surface is kept aside because the ray cast below may overwrite m_surfaceId, and a wing
  // strike must report the surface the wing met.
  const int surface = m_surfaceId;
  // The glider goes no further than the surface it met, a little short of it.
  const float length = sqrtf(move[0] * move[0] + move[1] * move[1] + move[2] * move[2]);
  // m_rayDistance is a fraction of the move, so the clearance is divided by the length to match.
  // With a move of 10, contact at 0.5 and a clearance of 1, t is 0.4. The clamp at 0 stops the
  // glider from being pushed back past its starting point.
  const float t = length > 0 ? fmaxf(m_rayDistance - kAboveSurface / length, 0) : 0;
  for (int i = 0; i < 3; ++i) m_position[i] = from[i] + t * move[i];
  WriteNodes();
  // A wing's contact crashes the glider when its body meets a solid within the same move.
  if (!body) {
    const swvVector3D at{from[0], from[1], from[2]}, along{move[0], move[1], move[2]};
    body = castRay(1, at, along) && m_rayDistance <= 1;
    if (!body) m_surfaceId = surface;
  }
  if (body) {
    // A glider already crashed is still held at the surface, but the sound, vibration and Crash
    // are not repeated.
    if (m_state == kStateCrashed) return true;
    SurfaceAnimation(m_surfaceId, true);
    if (m_host != nullptr) m_host->craftVibrate(1000);
    Crash();
    return true;
  }
  // A wing already struck holds at the surface until the glider comes back.
  if (!m_crashed && !slotPlaying(8 + tip)) StrikeTip(tip, surface);
  return true;
}

void Craft::StrikeTip(int tip, int surface) {
  // This must precede playSlot below, since the event stops slots 0 to 12 and would silence the
  // strike animation in slot 8 + tip.
  handleEvent(kGliderStopAnimations, 0, 0, 0, m_speed);
  // Other surfaces get no surface animation here, although SurfaceAnimation itself would fall back
  // to slot 22.
  if (surface == kSurfaceSoft || surface == kSurfaceHard) SurfaceAnimation(surface, true);
  if (m_host != nullptr) m_host->craftVibrate(1000);
  playSlot(8 + tip, true);
  m_countdown = 500;
  m_crashed = true;
  if (m_host != nullptr) m_host->craftPlaySound(15);
  // Flight time restarts with the strike, so the timed flight awards count only unbroken flight.
  m_flightTime = 0;
  m_flightDistance = 0;
  m_state = tip == 0 ? kStateLeftTipHit : kStateRightTipHit;
}

void Craft::LandingAnimations() {
  stopSlot(3);
  stopSlot(4);
  stopSlot(7);
  playSlot(25, false);
}

// ---- Per frame ----

void Craft::Gauges() {
  setSlotRatio(15, m_speed / 0.0075f);
  float wind;
  // The ratio climbs to 0.1, stays level over the middle speeds, then rises to 1 at 0.0075. A
  // speed of 0.0005 gives 0.05 and 0.0055 gives 0.1 + 0.5 * 0.9 = 0.55. The pieces meet at both
  // joins, so the gauge doesn't jump.
  if (m_speed < 0.001f)
    wind = m_speed / 0.001f * 0.1f;
  else if (m_speed <= 0.0035f)
    wind = 0.1f;
  else
    wind = 0.1f + (m_speed - 0.0035f) / 0.004f * 0.9f;
  setSlotRatio(31, wind);
  if (m_animator != nullptr && animationIndex(30) >= 0)
    m_animator->setSpeed(animationIndex(30), wind + 1);
  // Slot 19 covers 625 units of height and slot 18 goes round once every 62.5. At height 100 the
  // ratio is 0.16, so slot 18 stands at 1.6 - 1 = 0.6. Heights below zero read as zero.
  const float altitude = m_position[2] > 0 ? m_position[2] / 625.0f : 0;
  setSlotRatio(19, altitude);
  setSlotRatio(18, 10 * altitude - floorf(10 * altitude));
  const bool gauge = m_ability >= 1 && m_ability <= 3;
  if (gauge) setSlotRatio(17, gaugeRatio());
  if (m_chargeReady != nullptr)
    m_chargeReady->setRenderingEnable(gauge && m_wing >= 0 && m_charge[m_wing] >= 1);
}

void Craft::AnimationFrame(int ms) {
  // The time left between two plays of slot 20 doesn't clear the count by itself; that takes
  // m_rayCycle at 0 or m_nearGround set. Short gaps can thus be bridged towards the skim award.
  if (slotStatus(20) == Animator::kPlayingOnce)
    m_skimTime += ms;
  else if (m_rayCycle == 0 || m_nearGround)
    m_skimTime = 0;
  SkimAward();
  Gauges();
  // The exit gate finishes once its animation has stopped.
  if (!slotPlaying(44)) {
    if (m_gate == flight::kGateOpening) {
      if (m_sky != nullptr) m_sky->setRenderingEnable(0);
      m_gate = flight::kGateOpen;
    } else if (m_gate == flight::kGateClosing) {
      m_gate = flight::kGateClosed;
    }
  }
  // The update comes last, so the gauge ratios and speeds set above apply to this frame, and the
  // gate test above judges slot 44 as the previous update left it.
  if (m_animator != nullptr) m_animator->update(ms);
}
