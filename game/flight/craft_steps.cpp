// The glider's state machine: one step a frame for each of its states (on the pad, launching,
// flying, stalled, crashed, landing, ...), the fades it asks for and the crash it registers.
// The flight model, probes and level entry it steps through are in craft.cpp.
#include <math.h>

#include "Craft.h"
#include "FlightUtil.h"
#include "UI.h"
#include "craft_wing.h"

using namespace flight;
using namespace craftwing;

// Starts a fade only from a clear screen, so calling it every frame neither restarts a running
// fade nor fades a screen that is already black.
void Craft::FadeOut() {
  if (m_host == nullptr) return;
  if (m_host->craftFadeStatus() == UI::kClear) m_host->craftFade(UI::kFadeOut, 1.0f, 1000);
}

// Asks for the fade and reports whether the screen was black when the frame began. A step can call
// it every frame until it returns true. Without a host the frame counts as covered and nothing
// waits.
bool Craft::Covered(const StepFrame& f) {
  if (f.fade == UI::kClear) FadeOut();
  return f.fade == UI::kCovered;
}

// Reads the live status and not the frame's copy, because a call made during the step may already
// have begun a fade.
void Craft::UncoverIfStillCovered() {
  if (m_host != nullptr && m_host->craftFadeStatus() == UI::kCovered)
    m_host->craftFade(UI::kFadeIn, 1.0f, 1000);
}

// The fade begins together with the crash. The current flight's time and distance are dropped
// here, and StepCrashed waits for both the animations and the black screen.
void Craft::Crash() {
  FadeOut();
  m_crashed = true;
  m_flightTime = 0;
  m_flightDistance = 0;
  m_state = kStateCrashed;
}

// Runs the step for the current state and returns whether the glider is moving. The frame starts
// with the turn input and a pitch of 1; the steps take the real pitch input from m_pitchInput.
// Whatever they leave in f.turn and f.pitch replaces the inputs afterwards, so a step that sets no
// pitch leaves m_pitchInput at 1.
bool Craft::StateStep(int ms, float d[3]) {
  StepFrame f{ms, m_host != nullptr ? m_host->craftFadeStatus() : UI::kCovered, d, m_turnInput, 1};
  bool moving = false;
  switch (m_state) {
    case kStateOnPad:
      moving = StepOnPad(f);
      break;
    case kStateLaunching:
      moving = StepLaunching(f);
      break;
    case kStateLeavingPad:
      moving = StepLeavingPad(f);
      break;
    case kStateFlying:
      moving = StepFlying(f);
      break;
    case kStateSteamEntry:
      moving = StepSteamEntry(f);
      break;
    case kStateStalled:
      moving = StepStalled(f);
      break;
    case kStateCrashed:
      moving = StepCrashed(f);
      break;
    case kStateLeftTipHit:
    case kStateRightTipHit:
      moving = StepTipHit(f);
      break;
    case kStateLanding:
      moving = StepLanding(f);
      break;
    case kStateLanded:
      moving = StepLanded(f);
      break;
    case kStateTripTimeOver:
      moving = StepTripTimeOver(f);
      break;
    case kStateHeld:
      moving = StepHeld(f);
      break;
    case kStateFinal:
      moving = StepFinal(f);
      break;
    default:
      break;
  }
  m_turnInput = f.turn;
  m_pitchInput = f.pitch;
  return moving;
}

bool Craft::StepOnPad(StepFrame& f) {
  if (LaunchFromPad())
    LaunchChallenge(kStateOnPad);
  else
    PadIdle(f.ms);
  f.turn = 0;
  return false;
}

// As on the pad, but without asking LaunchFromPad, so the glider cannot leave while it is being
// customized.
bool Craft::StepHeld(StepFrame& f) {
  PadIdle(f.ms);
  f.turn = 0;
  return false;
}

bool Craft::StepLaunching(StepFrame& f) {
  LaunchChallenge(kStateLaunching);
  // The launch animation plays out, then the glider leaves the pad.
  f.turn = 0;
  if (!LaunchStep(f.displacement)) return false;
  // Bank 90 is wings level. Pitch 135 is what StepLeavingPad computes at its start, 90 + 45 * 1,
  // so the nose does not jump between the two states.
  m_bank = 90;
  m_pitchAngle = 135;
  m_speed = 0;
  m_countdown = 1500;
  m_state = kStateLeavingPad;
  return false;
}

// Hands control over gradually during 1500 ms. Speed rises from 0 to 0.004, and g, the share of
// the player's input, rises from 0 to 1. With 750 ms left the speed is 0.002 and g is 0.5.
bool Craft::StepLeavingPad(StepFrame& f) {
  const float R = Stat(kTurn, m_stats.turn, 0.08f);
  const float p = m_pitchInput;
  m_countdown -= f.ms;
  if (m_countdown > 0) {
    m_speed = 0.004f * (1 - m_countdown / 1500.0f);
  } else {
    // Set to exactly 0 so that g below is 1 and the last frame has full control.
    m_countdown = 0;
    LeavePadAnimations();
    if (m_pad >= 1 && m_pad <= 4) StartTrip();
    LaunchChallenge(kStateLeavingPad);
    m_speed = 0.004f;
    m_state = kStateFlying;
  }
  const float g = 1 - m_countdown / 1500.0f;
  f.turn *= g;
  m_heading += f.ms * f.turn * R;
  FlightUtil::normalizeAngle(&m_heading);
  m_bank = 90 - 65 * f.turn;
  // Blends a fixed full pitch into the player's input: g = 0 gives 1, g = 1 gives 2 * p. With p =
  // 0 and g = 0.5 the result is 0.5, a pitch angle of 112.5.
  f.pitch = ClampF((1 - g) + 2 * p * g, -1, 1);
  m_pitchAngle = 90 + 45 * f.pitch;
  FlightUtil::normalizeAngle(&m_pitchAngle);
  m_sink = kBaseSink;
  m_nearGround = true;
  return true;
}

bool Craft::StepFlying(StepFrame& f) {
  const int ms = f.ms;
  const float R = Stat(kTurn, m_stats.turn, 0.08f);
  const float S = Stat(kStall, m_stats.stall, 0.00075f);
  const float T = m_cruise * m_boost;
  const float p = m_pitchInput;
  const float r = f.turn;
  // Ability 4 never flies slower than its cruise speed.
  if (m_ability == 4 && m_speed < T) m_speed = T;
  m_heading += r * ms * R;
  FlightUtil::normalizeAngle(&m_heading);
  m_bank = 90 - 65 * r;
  // The input is doubled and then limited, so half deflection already gives the full pitch: p =
  // 0.25 gives 0.5 and an angle of 135.
  float dd = 2 * p;
  if (dd > 1) {
    m_pitchAngle = 180;
    dd = 1;
  } else if (dd < -1) {
    m_pitchAngle = 0;
    dd = -1;
  } else {
    m_pitchAngle = 90 + 90 * dd;
  }
  f.pitch = dd;
  // Nose down gains speed, but only up to T. Between -0.1 and 0.1 the pitch has no effect on
  // speed, and the gain grows from zero at the edge of that band.
  if (dd > 0.1f) {
    const float g = (dd - 0.1f) / 0.9f;
    if (m_speed < T) m_speed = fminf(m_speed + g * 0.000002f * ms, T);
    // Past 0.5 the sink builds up frame by frame; a shallower dive puts it back to the base value.
    m_sink = dd > 0.5f ? m_sink + g * kBaseSink : kBaseSink;
  } else {
    // Speed above T, from a boost for example, drains slowly. Climbing below costs up to ten times
    // as much.
    if (m_speed >= T) m_speed -= 0.00000005f * ms;
    if (dd < -0.1f) m_speed -= ((-0.1f - dd) / 0.9f) * 0.0000005f * ms;
    m_sink = kBaseSink;
  }
  // S is the floor for the speed. Reaching it is not enough to stall: the nose must also be pulled
  // above -0.75, which is p below -0.375.
  if (m_speed <= S) {
    m_speed = S;
    if (dd < -0.75f) {
      Hint(0x22094a70, 0x21ff0503, 0x32e);
      Stalled();
      m_camera->setStall(true);
      m_state = kStateStalled;
    }
  }
  FlightAnimations(dd, r, S);
  if (dd > 0.5f)
    m_diveTime += ms;
  else
    m_diveTime = 0;
  return true;
}

bool Craft::StepTripTimeOver(StepFrame& f) {
  // Until the screen is black the glider flies on.
  if (!Covered(f)) return StepFlying(f);
  // Only reached with the screen black, so the jump back to the pad is not seen.
  Respawn();
  m_state = kStateOnPad;
  return false;
}

// Takes control away for 500 ms, withholds it until 600 ms and returns it by 2100 ms. At 1350 ms g
// is 750 / 1500 = 0.5.
bool Craft::StepSteamEntry(StepFrame& f) {
  const float R = Stat(kTurn, m_stats.turn, 0.08f);
  const float p = m_pitchInput;
  m_steamTime += f.ms;
  float g;
  if (m_steamTime < 500)
    g = 1 - m_steamTime / 500.0f;
  else if (m_steamTime < 600) {
    g = 0;
    Hint(0x3a853af1, 0x21ff011c, 0x2e2);
  } else if (m_steamTime < 2100)
    g = (m_steamTime - 600) / 1500.0f;
  else {
    stopSlot(4);
    playSlot(3, true);
    m_state = kStateFlying;
    g = 1;
  }
  f.turn *= g;
  m_heading += f.turn * f.ms * R;
  FlightUtil::normalizeAngle(&m_heading);
  m_bank = 90 - 65 * f.turn;
  // Without control the pitch is held at -1, an angle of 0, and the player's input blends back in
  // as g rises.
  f.pitch = ClampF((g - 1) + 2 * p * g, -1, 1);
  m_pitchAngle = 90 + 90 * f.pitch;
  return true;
}

// The stall lasts until the player pushes the nose down past 0.1. The sink grows on every frame
// spent here.
bool Craft::StepStalled(StepFrame& f) {
  const float dd = 2 * m_pitchInput;
  bool recover = false;
  if (dd > 1) {
    m_pitchAngle = 180;
    recover = true;
  } else if (dd < -1) {
    m_pitchAngle = 0;
  } else {
    m_pitchAngle = 90 + 90 * dd;
    recover = dd > 0.1f;
  }
  f.pitch = ClampF(dd, -1, 1);
  if (recover) {
    m_speed += ((dd - 0.1f) / 0.9f) * 0.000002f * f.ms;
    stopSlot(7);
    playSlot(3, true);
    m_camera->setStall(false);
    m_state = kStateFlying;
  }
  m_sink += kBaseSink;
  m_diveTime += f.ms;
  if (!slotPlaying(16)) playSlot(16, false);
  return true;
}

bool Craft::StepCrashed(StepFrame& f) {
  // Once the crash animations have played and the screen is black: back on the pad, or first
  // the pending reward, whose cutscene, when it starts, brings the glider back itself.
  const bool tip = m_state == kStateLeftTipHit || m_state == kStateRightTipHit;
  // Slots 22 and 23 hold the crash animations. A tip hit does not wait for them.
  const bool animating = !tip && (slotPlaying(22) || slotPlaying(23));
  // Returning tip keeps a glider with a hit wing tip moving until the screen is black, while a
  // crashed one stays where it is.
  if (!Covered(f) || animating) return tip;
  if (m_pendingReward != Reward::kNone) {
    handleEvent(kGliderPendingReward, 0, 0, 0, m_speed);
    if (m_host != nullptr && m_host->craftFadeStatus() != UI::kCovered) return false;
  }
  Respawn();
  swvVector3D at{m_position[0], m_position[1], m_position[2]};
  // The camera gets pointers to copies, so whatever it writes there leaves the glider's own angles
  // alone.
  float h = m_heading, pp = m_pitchAngle;
  m_camera->setCloseUp(at, true, &h, &pp);
  UncoverIfStillCovered();
  m_state = kStateOnPad;
  return false;
}

bool Craft::StepTipHit(StepFrame& f) {
  // The glider flies on, slowing, until the countdown fades out; then as a crash.
  if (m_countdown <= 0) return StepCrashed(f);
  m_countdown -= f.ms;
  // The fade starts on the frame the countdown runs out; from the next frame on StepCrashed
  // decides.
  if (m_countdown <= 0) FadeOut();
  m_speed -= 0.000002f * f.ms;
  m_sink = kBaseSink + 0.000002f * f.ms;
  return true;
}

bool Craft::StepFinal(StepFrame& f) {
  // Once the screen is black the controller plays the final; its popup waits for it.
  if (!Covered(f)) return false;
  Event(kEventFinalCutscene, 0);
  Achievement(0x15f32960, m_speed);
  // Sent after Achievement so that the popup it raised is the one held back.
  Event(kEventDelayInfo, 0);
  return false;
}

// Brings the glider onto the pad over 2000 ms, writing the displacement itself and returning
// false. The player's share of control, g, falls from 1 to 0.
bool Craft::StepLanding(StepFrame& f) {
  const int ms = f.ms;
  const float R = Stat(kTurn, m_stats.turn, 0.08f);
  const float p = m_pitchInput;
  const int before = m_countdown;
  m_countdown -= ms;
  // True only on the frame that crosses 500, for example from 510 to 494, so the animation, sound
  // and fade start once.
  if (before > 500 && m_countdown <= 500) {
    playSlot(21, false);
    if (m_host != nullptr) m_host->craftPlaySound(8);
    if (m_host != nullptr) m_host->craftFade(UI::kFadeOut, 1.0f, 1000);
  }
  if (m_level >= 0) {
    // Each frame covers ms / 2000 of the way from the landing start to the pad: 16 ms is 0.8
    // percent.
    const Pad& pad = m_pads[m_level][m_pad];
    for (int i = 0; i < 3; ++i)
      f.displacement[i] = (pad.position[i] - m_landingStart[i]) * ms / 2000.0f;
  }
  if (m_countdown <= 0) {
    m_countdown = 0;
    m_state = kStateLanded;
  }
  const float g = m_countdown / 2000.0f;
  f.turn *= g;
  m_heading += f.turn * ms * R;
  FlightUtil::normalizeAngle(&m_heading);
  m_bank = 90 - 65 * f.turn;
  f.pitch = ClampF((g - 1) + 2 * p * g, -1, 1);
  m_pitchAngle = 90 + 90 * f.pitch;
  m_speed = fmaxf(m_speed - 0.00001f * ms, 0);
  return false;
}

bool Craft::StepLanded(StepFrame& f) {
  if (!Covered(f)) return false;
  // A pending reward on the home pad brings its own popup or cutscene instead.
  const bool reward = m_pad == 0 && m_pendingReward != Reward::kNone;
  if (!reward && m_host != nullptr) m_host->craftFade(UI::kFadeIn, 1.0f, 1000);
  // The results come before Respawn, while the glider still has the values it landed with. The
  // reward flag was taken before them, as they may use up the reward.
  PadResults();
  HomePadResults();
  Respawn();
  swvVector3D at{m_position[0], m_position[1], m_position[2]};
  float h = m_heading, pp = m_pitchAngle;
  m_camera->setCloseUp(at, true, &h, &pp);
  m_state = kStateOnPad;
  ChallengePads();
  // A reward already earned, or whose cutscene did not start, leaves nothing to uncover the pad.
  if (reward) UncoverIfStillCovered();
  return false;
}
