// The glider's events and achievements: crystals collected, the achievement
// rule with its token sets and special conditions, the earned flags, and the
// events the glider's parts and its controller send it.
#include "Craft.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Animator.h"
#include "DataStorage.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "m3g/kit.h"

using namespace flight;

namespace {

// Crystal images by colour (blue, pink, gold).
constexpr int kCrystalImages[3] = {406, 285, 775};

// Awards that have to be paid for. Each member costs one token, and a token can be spent only when
// the prerequisite paired with it has been earned.
struct TokenSet {
  // An unused place is 0. The membership and completeness checks both skip it, so a set may have
  // fewer than four members.
  int members[4];
  // One earned prerequisite pays for one member, not for a particular one: the pairs are not tied
  // to the members by position.
  int prerequisites[4][2];  // (prerequisite, token)
  // Awarded in place of the last member's own popup when the whole set is earned.
  int completion;
};
constexpr TokenSet kTokenSets[2] = {
    {{0x09e35a82, 0x053191e1, 0x14467e44, 0x1ca49559},
     {{0x3eeb4f0d, 0x1b332b2e},
      {0x09c2acb2, 0x0edd7d07},
      {0x2d8f578f, 0x0287cee0},
      {0x1b1ea430, 0x363220b9}},
     0x1e32fa9e},
    {{0x2757d3bc, 0x0a5be38d, 0x2d5ff35e, 0},
     {{0x22ccc281, 0x2e45cb50}, {0x0e1e511c, 0x3ab5cf25}, {0x00f69b47, 0x38da2d06}, {0, 0}},
     0x2e3a5db4},
};
// The awards of the three colour rewards: every blue, pink or gold crystal collected.
constexpr int kAllBlueAward = 0x36c7c4c1, kAllPinkAward = 0x377e7d23, kAllGoldAward = 0x2565ccc3;

// The award a pending reward brings (0 for none).
int RewardAward(Reward reward) {
  switch (reward) {
    case Reward::kAllBlue:
      return kAllBlueAward;
    case Reward::kAllPink:
      return kAllPinkAward;
    case Reward::kAllGold:
      return kAllGoldAward;
    case Reward::kNone:
      break;
  }
  return 0;
}

// The animation the six completed collections leave at its last frame.
constexpr int kCollectionsAnimation = 0x1fb6fcde;
// An award from this list makes Achievement run the collection check. It holds the three colour
// awards and the six ids in CollectionCheck's kOthers, so a collection added to one list belongs
// in the other as well.
constexpr int kCollectionIds[] = {0x123f8818,    0x202f152b,    0x22efae67,
                                  kAllGoldAward, 0x30811124,    0x30df3b7a,
                                  kAllBlueAward, kAllPinkAward, 0x3e709e37};

}  // namespace

// colour is 0 to 2 and indexes the counts unchecked. The order matters: the award for the total
// count comes first, then the crystal is counted, and then the colour and the level are tested for
// completeness.
void Craft::CrystalCollected(int colour) {
  DataStorage* store = Storage();
  int all = 0, allTotal = 0;
  for (int l = 0; l < kLevels; ++l)
    for (int k = 0; k < 3; ++k) all += m_crystalsCollected[l][k];
  for (int k = 0; k < 3; ++k) allTotal += m_crystalTotal[k];
  // The new crystal is not in the counts yet, hence the 1: with 24 collected before, n is 25 and
  // the first count award is due.
  const int n = all + 1;
  // A count award takes the place of the colour's hint.
  const bool awarded = n == 25 || n == 50 || n == 100;
  if (awarded)
    handleEvent(kGliderAchievement, n == 25 ? 0x1ba7313f : (n == 50 ? 0x3d23b174 : 0x15ee9427), 0,
                0, m_speed);
  // Without a level the crystal counts towards level 0, which keeps the index valid.
  const int level = m_level >= 0 ? m_level : 0;
  ++m_crystalsCollected[level][colour];
  char hint[24];
  // The keys run from hint_crystal1 to hint_crystal3, so colour 0 uses number 1.
  snprintf(hint, sizeof hint, "hint_crystal%d", colour + 1);
  const int hintKey = FlightUtil::getHashKey(hint);
  if (store != nullptr && !store->getBoolean(hintKey)) {
    // Stored even when a count award suppresses the popup, so that colour's hint is then not shown
    // for a later crystal either.
    store->addBoolean(hintKey, true);
    if (!awarded) Info(kHintTitle, 0x21ff02d9, kCrystalImages[colour], -1);
  }
  int colourCollected = 0;
  for (int l = 0; l < kLevels; ++l) colourCollected += m_crystalsCollected[l][colour];
  bool levelComplete = true;
  for (int k = 0; k < 3; ++k)
    if (m_crystalsCollected[level][k] < m_crystals[level][k]) levelComplete = false;
  // A completed colour takes precedence, so a crystal that completes both its colour and the level
  // shows no level message.
  if (colourCollected >= m_crystalTotal[colour]) {
    // Relies on the three event ids being consecutive in colour order. The event only notes a
    // pending reward; the award itself follows in PendingReward.
    handleEvent(kGliderAllBlue + colour, 0, 0, 0, m_speed);
    saveState();
  } else if (levelComplete) {
    LevelInfo(0x21ff0216, nullptr, 902);
  }
  playSlot(26, false);
  if (m_host != nullptr) m_host->craftPlaySound(19);
  (void)allTotal;
}

bool Craft::Earned(int id) const {
  // The flight achievements are the craft's own flags (saved under their ids, cleared by a new
  // game); every other id is the store's.
  for (int i = 0; i < 18; ++i)
    if (kAchievementKeys[i] == id) return m_achievements[i] != 0;
  DataStorage* store = Storage();
  return store != nullptr && store->getBoolean(id);
}

// Sets the flag as well as the store entry, because for a flight achievement Earned answers from
// the flag and never reaches the store.
void Craft::MarkEarned(int id) {
  for (int i = 0; i < 18; ++i)
    if (kAchievementKeys[i] == id) m_achievements[i] = 1;
  if (DataStorage* store = Storage()) store->addBoolean(id, true);
}

// Checks, shows and records one award. It returns kGliderNoAchievement when the id has no title,
// kGliderRefused when the award is already earned or a condition fails, and kGliderDone otherwise.
// The final, recognised by cutscene 18, needs no title and may be repeated.
int Craft::Achievement(int id, float speed) {
  // These values stand for whatever the configuration does not fill in. A title of -1 means there
  // is nothing to show.
  int image = 0, title = -1, text = -1, cutscene = -1, animation = -1, kind = 4, sound = -1;
  bool special = false, collection = false;
  GameConfig::getAchievementDetails(id, &image, nullptr, &title, &text, &cutscene, &animation,
                                    &sound, &kind, &special, &collection);
  // The last award of a token set shows the set's completion instead of its own popup.
  int completion = 0;
  const bool final = cutscene == 18;
  if (title == -1 && !final) return kGliderNoAchievement;
  const int refused = title == -1 ? kGliderNoAchievement : kGliderRefused;
  if (Earned(id) && !final) return refused;
  if (special) {
    if (id == 0x02a6f025 && Earned(kAllPinkAward)) return refused;
    for (const TokenSet& set : kTokenSets) {
      bool member = false;
      for (int m : set.members) member = member || (m != 0 && m == id);
      if (!member) continue;
      // Looks for the first earned prerequisite whose token is unspent. With 0x3eeb4f0d earned and
      // 0x1b332b2e not yet stored, a member of the first set takes that token; the next member has
      // to find another pair.
      int token = 0;
      for (const auto& pair : set.prerequisites)
        if (pair[0] != 0 && Earned(pair[0]) && !Earned(pair[1])) {
          token = pair[1];
          break;
        }
      // No prerequisite with a free token: refused.
      if (token == 0) return refused;
      // Storing the token spends it. This comes after the refusal above, so a refused award costs
      // nothing.
      if (DataStorage* store = Storage()) store->addBoolean(token, true);
      Event(kEventDropInfo, 0);
      bool all = true;
      // The award itself counts as earned here, because MarkEarned runs only further down.
      for (int m : set.members) all = all && (m == 0 || m == id || Earned(m));
      if (all) completion = set.completion;
    }
    if (id == 0x19e8d955 && !Earned(0x00fc2b0b)) {
      Info(kHintTitle, 0x21ff016d, 0x10e, -1);
      return refused;
    }
    // These three need speed: 0.005625 units per millisecond is 162 km/h by the overlay's factor
    // of 28800.
    if ((id == 0x20e71273 || id == 0x2dbe38c0 || id == 0x3651f8a4) && speed < 0.005625f)
      return refused;
    // Can be earned with wing 7 alone; any other wing gets a hint instead.
    if (id == 0x2e452360 && m_wing != 7) {
      Info(kHintTitle, 0x21ff03a3, 0x2df, -1);
      return refused;
    }
  }
  if (final) {
    if (m_host != nullptr) m_host->craftFade(FadeDirection::kFadeOut, 1.0f, 1000);
    // From here StepFinal takes over and waits for the black screen before it asks for the final
    // cutscene.
    m_state = kStateFinal;
  } else if (completion != 0) {
    // Marks the last member and then awards the completion through a nested call. No completion id
    // is itself a member of a set, so this branch does not nest further.
    MarkEarned(id);
    Achievement(completion, speed);
  } else if (title != -1) {
    // Kinds 4 and 0 put a general heading above the award's title, and kind 5 shows the title with
    // its own text. Other kinds get no popup.
    if (kind == 4 || kind == 0)
      Info(kind == 4 ? 0x21ff03f8 : 0x21ff04f1, title, image, sound);
    else if (kind == 5)
      Info(title, text, image, sound);
    // The popup waits for the cutscene it announces.
    if (cutscene >= 0 &&
        Event(kEventFirstCutscene + cutscene, m_state == kStateFlying ? 1 : -1) != 0 &&
        (kind == 0 || kind == 4 || kind == 5))
      Event(kEventDelayInfo, 0);
  }
  // Must come before the collection check below, which asks Earned about this same id.
  if (title != -1) MarkEarned(id);
  if (animation > 0) GliderEvent(kGliderPlayAnimation, animation, 0);
  // The check can call Achievement again for the overall award, but that id is not in this list,
  // so the recursion ends there.
  for (int c : kCollectionIds)
    if (c == id) handleEvent(kGliderCollectionCheck, 0, 0, 0, speed);
  (void)image;
  (void)text;
  (void)kind;
  (void)sound;
  (void)collection;
  return kGliderDone;
}

// The subtractions turn event ids into colours 0 to 2, so both groups of ids must stay consecutive
// in the order blue, pink, gold.
void Craft::ItemCollected(int id) {
  switch (id) {
    case kGliderBlueCrystal:
    case kGliderPinkCrystal:
    case kGliderGoldCrystal:
      CrystalCollected(id - kGliderBlueCrystal);
      break;
    case kGliderOtherItem:
      playSlot(26, false);
      if (m_host != nullptr) m_host->craftPlaySound(19);
      break;
    case kGliderChallengeItem:
      playSlot(26, false);
      ChallengeItemCollected();
      break;
    case kGliderAllBlue:
    case kGliderAllPink:
    case kGliderAllGold:
      Info(-1, 0x21ff0296, kCrystalImages[id - kGliderAllBlue], 21);
      // Only noted here. StepCrashed sends the pending reward event once the screen is black, and
      // StepLanded checks for the reward on the home pad.
      m_pendingReward = RewardOfColour(id - kGliderAllBlue);
      break;
    default:
      break;
  }
}

void Craft::BoostCollected() {
  if (m_state != kStateFlying && m_state != kStateSteamEntry) return;
  // With ability 1 and room left, the boost is stored as a charge for UseBoost and the speed stays
  // as it is. A full wing falls through to the immediate boost.
  if (m_ability == 1 && m_wing >= 0 && m_charge[m_wing] < m_capacity) {
    Charge(1);
    playSlot(26, false);
    if (m_host != nullptr) m_host->craftPlaySound(14);
    Hint(0x0c66310e, 0x21ff02cb, 0x32e);
    return;
  }
  // The boost sets a minimum rather than adding speed: 0.004 jumps to 0.0065, while a faster
  // glider keeps its speed.
  if (m_speed < 0.0065f) {
    m_speed = 0.0065f;
    if (m_host != nullptr) m_host->craftPlaySound(19);
    if (!Earned(0x39d262ba)) Achievement(0x39d262ba, m_speed);
  }
}

// Spends one whole charge for the same speed as a collected boost. At 0.0065 or above nothing
// happens and the charge is kept.
void Craft::UseBoost() {
  if (m_ability != 0 && (m_state == kStateFlying || m_state == kStateSteamEntry) &&
      m_speed < 0.0065f && m_wing >= 0 && m_charge[m_wing] >= 1) {
    Charge(-1);
    m_speed = 0.0065f;
    if (m_host != nullptr) m_host->craftPlaySound(14);
  }
}

// Returns the glider to its starting state. The challenges are reset first, while m_level still
// names the level they belong to.
void Craft::NewGame() {
  ResetChallenges(m_level);
  m_level = -1;
  for (float& charge : m_charge) charge = 0;
  setCraftStyle(0, 0);
  m_state = kStateOnPad;
  m_pad = 0;
  EndTrip();
  m_tripBestSpeed = 0;
  m_passed = 0;
  m_speedTimer = 0;
  m_speedTimerRunning = false;
  m_position[0] = m_position[1] = m_position[2] = 0;
  m_heading = m_bank = m_pitchAngle = m_speed = m_sink = 0;
  m_pendingReward = Reward::kNone;
  m_totalTime = m_longestTime = m_flightTime = 0;
  m_totalDistance = m_bestSpeed = m_bestHeight = m_longestDistance = m_flightDistance = 0;
  memset(m_achievements, 0, sizeof m_achievements);
  memset(m_crystalsCollected, 0, sizeof m_crystalsCollected);
  // Stays at 1 if the configuration supplies no attraction for the wing.
  float attraction = 1;
  GameConfig::getWingDetails(m_wing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &attraction,
                             nullptr, nullptr, nullptr);
  for (int l = 0; l < kLevels; ++l)
    for (int i = 0; i < m_groupCount[l]; ++i) {
      m_groups[l][i]->reset();
      const int type = m_groups[l][i]->getType();
      // Only types 2 to 5 take the wing's attraction distance; the other groups are just reset.
      if (type >= 2 && type <= 5) m_groups[l][i]->setAttractDistanceMultipler(attraction);
    }
  RestAwardAnimations();
}

void Craft::PendingReward(float speed) {
  Event(kEventDropInfo, 0);
  const int award = RewardAward(m_pendingReward);
  // Cleared before the award is given: Achievement may run CollectionCheck, which requires that no
  // reward is pending.
  m_pendingReward = Reward::kNone;
  if (award != 0) Achievement(award, speed);
  saveState();
}

// Asks for the overall award once all nine collections are earned and no colour reward is still
// waiting.
void Craft::CollectionCheck(float speed) {
  static constexpr int kColours[3] = {kAllBlueAward, kAllPinkAward, kAllGoldAward};
  static constexpr int kOthers[6] = {0x30811124, 0x202f152b, 0x30df3b7a,
                                     0x3e709e37, 0x123f8818, 0x22efae67};
  // The conditions are checked in this order. Reaching the six collections and finding them
  // earned also puts their animation at its last frame (again at every later check, so
  // the world keeps showing them), whether or not the award below is new.
  bool all = m_pendingReward == Reward::kNone;
  for (int id : kColours) all = all && Earned(id);
  for (int id : kOthers) all = all && Earned(id);
  if (all) {
    if (m_animator != nullptr)
      m_animator->goToLastFrame(m_animator->findAnimation(kCollectionsAnimation));
    Achievement(0x34432314, speed);
  }
}

// Does nothing if the camera refuses the change, so the state, the animations and the screen hold
// stay in step with the camera.
void Craft::Customize(bool enter) {
  if (enter) {
    if (!m_camera->enterCustomization()) return;
    stopSlot(0);
    playSlot(1, false);
    Event(kEventCloseInfo, 0);
    HoldScreen(true);
    m_state = kStateHeld;
  } else {
    if (!m_camera->exitCustomization()) return;
    stopSlot(2);
    playSlot(1, false, true);
    HoldScreen(false);
    m_state = kStateOnPad;
  }
}

// Shows a bare number when there is no total: 7 of 0 gives "7", and 3 of 10 gives "3/10".
void Craft::ShowCounter(int image, int value, int total) {
  char text[kCounterChars];
  if (total < 1)
    snprintf(text, sizeof text, "%d", value);
  else
    snprintf(text, sizeof text, "%d/%d", value, total);
  mbstowcs(m_counterText, text, kCounterChars);
  // mbstowcs writes no terminator when the text fills the buffer, so the last place is always set
  // to 0.
  m_counterText[kCounterChars - 1] = 0;
  m_counterImage = image;
  m_counterTime = 2000;
}

// Starts the level's groups again from the glider's position. On pad 10 types 2 to 4 stay off, as
// ChallengePads left them for the timed challenge.
void Craft::RearmGroups() {
  if (m_level < 0) return;
  const swvVector3D here{m_position[0], m_position[1], m_position[2]};
  for (int i = 0; i < m_groupCount[m_level]; ++i) {
    const int type = m_groups[m_level][i]->getType();
    if (m_pad == 10 && type >= 2 && type <= 4) continue;
    m_groups[m_level][i]->init(here);
  }
}

// The entry point for events from the glider's parts and its controller. The meaning of a, b and c
// depends on the id, and speed is passed on for achievement conditions. Only kGliderAchievement
// returns a result of its own; every other id, even an unknown one, returns kGliderDone.
int Craft::handleEvent(int id, int a, int b, int c, float speed) {
  switch (id) {
    case kGliderBlueCrystal:
    case kGliderPinkCrystal:
    case kGliderGoldCrystal:
    case kGliderOtherItem:
    case kGliderChallengeItem:
    case kGliderAllBlue:
    case kGliderAllPink:
    case kGliderAllGold:
      ItemCollected(id);
      break;
    case kGliderBoostCollected:
      BoostCollected();
      break;
    case kGliderUseBoost:
      UseBoost();
      break;
    case kGliderRespawn:
      Respawn();
      break;
    case kGliderNewGame:
      NewGame();
      break;
    case kGliderReplace:
    case kGliderStopAnimations:
    case kGliderPlayAnimation:
    case kGliderFlockDropped:
      GliderEvent(id, a, speed);
      break;
    case kGliderZoneFired:
      ZoneFired(a);
      break;
    case kGliderAchievement:
      return Achievement(a, speed);
    case kGliderEnterCustomize:
    case kGliderLeaveCustomize:
      Customize(id == kGliderEnterCustomize);
      break;
    case kGliderShowCounter:
      ShowCounter(a, b, c);
      break;
    case kGliderCrystalStatus:
      CrystalStatus();
      break;
    case kGliderPendingReward:
      PendingReward(speed);
      break;
    case kGliderCollectionCheck:
      CollectionCheck(speed);
      break;
    case kGliderRearmGroups:
      RearmGroups();
      break;
    default:
      break;
  }
  return kGliderDone;
}
