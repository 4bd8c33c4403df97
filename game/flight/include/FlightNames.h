// The states and event ids the flight game's classes pass to one another: the
// glider's flight states, the camera's states, the glider's and the
// controller's event ids and the glider's event results, the overlay's fade and
// the glider's pending reward. A class that asks
// another for its state or sends it an event names them from here, so both
// sides agree on every number.
#ifndef VAYLO_FLIGHTNAMES_H
#define VAYLO_FLIGHTNAMES_H

namespace flight {

// The glider's flight states (Craft::m_state). Flying means kStateFlying, kStateSteamEntry or
// kStateStalled; the game may pause in the states up to kStateStalled.
enum GliderState : int {
  kStateOnPad = 0,
  kStateLaunching = 1,   // the launch animation
  kStateLeavingPad = 2,  // 1500 ms of speeding up
  kStateFlying = 3,
  kStateSteamEntry = 4,  // 2100 ms of entering a steam column
  kStateStalled = 5,
  kStateCrashed = 6,
  kStateLeftTipHit = 7,  // a wing tip struck the ground: the glider flies on a moment
  kStateRightTipHit = 8,
  kStateLanding = 9,  // 2000 ms towards the pad
  kStateLanded = 10,  // the pad results once the screen is black
  kStateTripTimeOver = 11,
  kStateFinal = 12,  // the final sequence, until the controller's cutscene
  kStateHeld = 13,   // the customisation view: pausing and the pause menu are held back
};

constexpr bool IsFlying(int state) { return state >= kStateFlying && state <= kStateStalled; }

// The level's exit gate (Craft::gateState), which hides the sky while it is open.
enum GateState : int {
  kGateClosed = 0,
  kGateOpen = 1,
  kGateOpening = 2,  // its animation (slot 44) forwards
  kGateClosing = 3,  // its animation backwards
};

// A trip's checkpoint marker (Craft::markerState): its appearing animation (slot 34), shown, or
// its leaving animation (slot 35) before the next checkpoint's marker appears.
enum MarkerState : int {
  kMarkerLeaving = -1,
  kMarkerShown = 0,
  kMarkerAppearing = 1,
};

// The chase camera's states (Camera::getState); kCameraNone is "no next state".
enum CameraState : int {
  kCameraNone = -1,
  kCameraOrbit = 0,              // on the pad, orbit by dragging
  kCameraEnteringCustomize = 1,  // 1000 ms swing into the customisation view
  kCameraCustomize = 2,          // customisation, yaw by dragging
  kCameraLeavingCustomize = 3,   // 1000 ms swing back to the pad view
  kCameraTapped = 4,             // a tap on the glider was seen
  kCameraSwingingBack = 5,       // turning behind the glider
  kCameraReadyToLaunch = 6,      // the glider launches when it sees this
  kCameraFollowingLaunch = 7,    // following the launch point
  kCameraBlendingToChase = 8,    // blending into the chase view
  kCameraChase = 9,
  kCameraLanding = 10,  // frozen until the next close-up
  kCameraStallView = 11,
};

// Event ids of Craft::handleEvent (the glider's own rules).
enum GliderEvent : int {
  kGliderEnterCustomize = 0,
  kGliderLeaveCustomize = 1,
  kGliderBlueCrystal = 2,  // 2, 3, 4: a crystal of colour 0, 1, 2 collected
  kGliderPinkCrystal = 3,
  kGliderGoldCrystal = 4,
  kGliderOtherItem = 5,
  kGliderChallengeItem = 6,
  kGliderAllBlue = 7,  // 7, 8, 9: every crystal of colour 0, 1, 2 collected
  kGliderAllPink = 8,
  kGliderAllGold = 9,
  kGliderShowCounter = 10,
  kGliderBoostCollected = 11,
  kGliderUseBoost = 12,
  kGliderRespawn = 13,
  kGliderNewGame = 14,
  kGliderReplace = 15,
  kGliderStopAnimations = 16,
  kGliderPlayAnimation = 17,
  kGliderZoneFired = 18,
  kGliderAchievement = 19,
  kGliderCrystalStatus = 20,
  kGliderPendingReward = 21,
  kGliderRearmGroups = 22,
  kGliderCollectionCheck = 23,
  kGliderFlockDropped = 24,
};

// What Craft::handleEvent answers: every event kGliderDone, except an achievement that was
// already earned or refused (kGliderRefused) or an id that is no achievement
// (kGliderNoAchievement).
enum GliderEventResult : int {
  kGliderDone = 25,
  kGliderRefused = 26,
  kGliderNoAchievement = 27,
};

// Event ids of FernixGame::handleEvent (menus, popups, cutscenes, reset and quit).
enum ControllerEvent : int {
  kEventNone = -1,  // a back button no event was set for
  kEventMenu = 0,   // the pause or title menu, rebuilt
  kEventCloseTitleMenu = 1,
  kEventResume = 2,
  kEventAchievements = 3,
  kEventMusicOn = 4,
  kEventMusicOff = 5,
  kEventResetAsk = 6,
  kEventReset = 7,
  kEventResetRefused = 8,
  kEventQuitToMap = 9,
  kEventDestroyMenu = 10,
  kEventInfo = 11,
  kEventDelayInfo = 12,
  kEventDropInfo = 13,
  kEventUnlockLevel = 14,
  kEventShowCustomizeTab = 15,
  kEventHideCustomizeTab = 16,
  kEventFirstCutscene = 17,  // 17 + n starts cutscene n + 1, up to kEventLastCutscene
  kEventLastCutscene = 34,
  kEventFinalCutscene = 35,
  kEventRecalibratePause = 36,
  kEventRecalibrateTitle = 37,
  kEventCloseInfo = 38,
  kEventBack = 40,
  kEventQuitConfirmed = 41,
  kEventQuitRefused = 42,
  kEventInfoPanel = 43,
  kEventInfoPanelClosed = 44,
};

// The overlay's full-screen fade (UI::getFadeStatus, CraftHost::craftFadeStatus): running in
// or out, or settled clear or covered.
enum class FadeStatus : int { kFadingIn = 0, kFadingOut = 1, kClear = 2, kCovered = 3 };

// Which way a fade runs (UI::fade, CraftHost::craftFade): in from the fade colour, or out to it.
enum class FadeDirection : int { kFadeIn = -1, kFadeOut = 1 };

// The glider's pending reward (Craft::pendingReward): none, or every crystal of a colour
// collected and its award still to come (after the next crash or home landing). The settings
// store keeps its number (StoredValue).
enum class Reward : int { kNone = 0, kAllBlue = 14, kAllPink = 15, kAllGold = 16 };

// The reward of a completed colour (0 blue, 1 pink, 2 gold).
constexpr Reward RewardOfColour(int colour) {
  return colour == 0 ? Reward::kAllBlue : (colour == 1 ? Reward::kAllPink : Reward::kAllGold);
}

// A reward as the settings store keeps it, and a stored number as the glider may take it: one
// of the three rewards or none, whatever a damaged or edited file holds.
constexpr int StoredValue(Reward reward) { return static_cast<int>(reward); }
constexpr Reward StoredReward(int stored) {
  return stored == StoredValue(Reward::kAllBlue)   ? Reward::kAllBlue
         : stored == StoredValue(Reward::kAllPink) ? Reward::kAllPink
         : stored == StoredValue(Reward::kAllGold) ? Reward::kAllGold
                                                   : Reward::kNone;
}

// Codes of the Java ad callback between game phases.
enum AdEvent : int {
  kAdPlay = 1,   // play goes on (ads may hide)
  kAdPause = 2,  // a menu, popup or the level map (ads may show)
};

}  // namespace flight

#endif  // VAYLO_FLIGHTNAMES_H
