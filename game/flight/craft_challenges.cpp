// The glider's side of flocks and timed challenges: each level's flock (from
// level entries 12 and 13) and timed challenge (a collectible group from
// entry 17), their services through the glider and its controller, the
// launch from pad 10, the carried member's load and the frame's updates.
#include "Craft.h"

#include <stdint.h>
#include <string.h>

#include "DataStorage.h"
#include "FlightUtil.h"
#include "Flock.h"
#include "GameConfig.h"
#include "LODGroup.h"
#include "TimedChallenge.h"
#include "m3g/kit.h"

using namespace flight;

namespace {

constexpr int kFlockEntry = 12, kFlockDecorationEntry = 13, kChallengeEntry = 17;
constexpr int kFlockPad = 9, kChallengePad = 10;
// Sink factor of a member of weight 1..3, scaled by the wing's carry factor.
constexpr float kLoadByWeight[3] = {1.5f, 2.5f, 5};
// Indexed by m_stats.carry, 0 to 4. A higher stat shrinks the load, and LoadFactor then raises any
// result below 1 back to 1.
constexpr float kCarryByStat[5] = {1.75f, 1.25f, 1, 0.25f, 0.1f};
// The pad-9 popup of each level (title, text, image); others show the image only.
struct FlockPadPopup {
  int title, text, image;
};
// Indexed by level without a check here, so ChallengePads tests m_level < 4 before reading it. A
// further row needs that test changed too.
constexpr FlockPadPopup kFlockPadPopups[4] = {{0x21ff0345, 0x21ff024d, 0x47e},
                                              {0x21ff0519, 0x21ff01ed, 0x524},
                                              {0x21ff03f7, 0x21ff02d6, 0x2a8},
                                              {0x21ff0305, 0x21ff014e, 0x2d7}};
constexpr int kFlockPadImage = 0x4d2;

// A collectible group as the timed challenge sees it.
class ChallengeGroupView : public ChallengeGroup {
 public:
  explicit ChallengeGroupView(LODGroup* group) : m_group(group) {}
  void init(swvVector3D position) override { m_group->init(position); }
  void update(int ms, swvVector3D position, bool flying) override {
    m_group->update(ms, position, flying);
  }
  void disable() override { m_group->disable(); }
  void reset() override { m_group->reset(); }
  bool isActive() const override { return m_group->active(); }
  void setActive(bool active) override { m_group->setActive(active); }
  int itemCount() const override { return m_group->itemCount(); }
  int collectedCount() const override { return m_group->collectedCount(); }
  m3g::INode* itemModel(int item) override { return m_group->itemModel(item); }
  bool itemShown(int item) const override { return m_group->shown(item); }
  bool itemCollected(int item) const override { return m_group->collected(item); }
  int itemAnimationTime(int item) const override { return m_group->itemAnimationTime(item); }
  void setTimeScale(float scale) override { m_group->setTimeScale(scale); }
  void setSubgroupAnimationTime(int ms) override { m_group->setSubgroupAnimationTime(ms); }
  // LODGroup::setupType reports five values through pointers. The challenge gets just the
  // resource, and the other four are dropped here.
  uint32_t setupType(const char* type) override {
    int resource = 0, kind = 0, saveKey = -1;
    bool faces = false, random = false;
    m_group->setupType(type, &resource, &kind, &faces, &random, &saveKey);
    return static_cast<uint32_t>(resource);
  }

 private:
  // Not owned: DestroyChallenges deletes the view and the group separately, the view first.
  LODGroup* m_group;
};

}  // namespace

// What flocks and timed challenges ask of the glider and its controller.
class Craft::ChallengeLink : public ChallengeHost {
 public:
  // One link serves the flocks and challenges of all levels. MakeChallenges creates it for the
  // first level that has either one.
  explicit ChallengeLink(Craft* craft) : m_craft(craft) {}
  // Adds the glider's current speed to the event, because some achievements are refused below a
  // minimum speed.
  int craftEvent(int id, int a, int b, int c) override {
    return m_craft->handleEvent(id, a, b, c, m_craft->m_speed);
  }
  GliderState craftFlightState() override { return m_craft->state(); }
  void playSound(int slot) override {
    if (m_craft->m_host != nullptr) m_craft->m_host->craftPlaySound(slot);
  }
  DataStorage* settings() override { return m_craft->Storage(); }
  UI* ui() override { return m_craft->m_host != nullptr ? m_craft->m_host->craftUI() : nullptr; }
  void showResult(int header, const wchar_t* body, int image, int soundSlot) override {
    if (m_craft->m_host != nullptr)
      m_craft->m_host->craftShowResult(header, body, image, soundSlot);
  }
  void closePopup() override { m_craft->Event(kEventDropInfo, 0); }

 private:
  Craft* m_craft;
};

// An index outside the levels gives null, as does a level that has no flock, so callers have a
// single case to test.
Flock* Craft::flock(int level) const {
  return level >= 0 && level < kLevels ? m_flocks[level] : nullptr;
}

TimedChallenge* Craft::timedChallenge(int level) const {
  return level >= 0 && level < kLevels ? m_challenges[level] : nullptr;
}

LODGroup* Craft::challengeGroup(int level) const {
  return level >= 0 && level < kLevels ? m_challengeGroups[level] : nullptr;
}

// The style model's carry point, or the glider body without one.
m3g::INode* Craft::carryNode() const { return m_carryPoint != nullptr ? m_carryPoint : m_body; }

// Sums one colour over all levels. The outputs are cleared before the colour is checked, so an
// unknown colour reads as 0 of 0 rather than leaving the caller's values in place.
void Craft::crystalCounts(int colour, int* collected, int* total) const {
  *collected = *total = 0;
  if (colour < 0 || colour > 2) return;
  for (int l = 0; l < kLevels; ++l) {
    *collected += m_crystalsCollected[l][colour];
    *total += m_crystals[l][colour];
  }
}

// Builds what the level's nodes call for: a flock, a timed challenge, both or neither. A level
// with neither keeps its null pointers, which the other methods here test before each use.
void Craft::MakeChallenges(int level) {
  m3g::INode* flockNode = m_levelNodes[level][kFlockEntry];
  m3g::INode* groupNode = m_levelNodes[level][kChallengeEntry];
  if (flockNode == nullptr && groupNode == nullptr) return;
  if (m_challengeLink == nullptr) m_challengeLink = new ChallengeLink(this);
  if (flockNode != nullptr)
    m_flocks[level] = new Flock(m_challengeLink, m_world, level, flockNode,
                                m_levelNodes[level][kFlockDecorationEntry]);
  if (groupNode != nullptr) {
    // Done before the group and the challenge are built, since both are constructed from this
    // node.
    FlightUtil::normalizePosition(groupNode);
    LODGroup* group = new LODGroup(this, level, groupNode, true);
    m_challengeGroups[level] = group;
    // The view adapts the group to the interface TimedChallenge expects. It is kept in its own
    // array because DestroyChallenges has to delete it.
    m_challengeViews[level] = new ChallengeGroupView(group);
    m_challenges[level] =
        new TimedChallenge(m_challengeLink, m_challengeViews[level], level, groupNode);
    // Closes the loop: the challenge reaches the group through the view, and the group now knows
    // its challenge.
    if (m_challenges[level] != nullptr) group->setChallenge(m_challenges[level]);
  }
}

// Deletes in the reverse of the building order: the challenge was handed the view, and the view
// points to the group. The link goes last because every flock and challenge was given it. With the
// pointers cleared, a second call deletes nothing.
void Craft::DestroyChallenges() {
  for (int l = 0; l < kLevels; ++l) {
    delete m_flocks[l];
    delete m_challenges[l];
    delete m_challengeViews[l];
    delete m_challengeGroups[l];
    m_flocks[l] = nullptr;
    m_challenges[l] = nullptr;
    m_challengeViews[l] = nullptr;
    m_challengeGroups[l] = nullptr;
  }
  delete m_challengeLink;
  m_challengeLink = nullptr;
}

// previous may be -1, as after NewGame, and is then skipped; level must be a valid index. The
// flock of the level being entered is enabled at once, while its timed challenge waits for a
// launch from pad 10.
void Craft::EnterChallenges(int previous, int level) {
  if (previous >= 0 && previous < kLevels) {
    if (m_flocks[previous] != nullptr) m_flocks[previous]->disable();
    if (m_challenges[previous] != nullptr) m_challenges[previous]->reset();
  }
  if (m_flocks[level] != nullptr) m_flocks[level]->enable();
}

// Accepts -1 and does nothing then. NewGame relies on m_level still being set when it calls this,
// so the call must come before the level is cleared.
void Craft::ResetChallenges(int level) {
  if (level < 0 || level >= kLevels) return;
  if (m_flocks[level] != nullptr) m_flocks[level]->reset();
  if (m_challenges[level] != nullptr) m_challenges[level]->reset();
}

void Craft::DropFlockMember() {
  if (m_level >= 0 && m_flocks[m_level] != nullptr) m_flocks[m_level]->resetCarriedMember();
}

// Weight and wing stat multiply. Weight 3 with carry stat 0 gives 5 * 1.75 = 8.75, and weight 1
// with stat 3 gives 1.5 * 0.25 = 0.375, which is raised to 1. No level, no flock or a weight
// outside 1 to 3 also gives 1, the neutral factor.
float Craft::LoadFactor() const {
  if (m_level < 0 || m_flocks[m_level] == nullptr) return 1;
  const int weight = m_flocks[m_level]->getCarryWeight();
  if (weight < 1 || weight > 3) return 1;
  const float carry = m_stats.carry >= 0 && m_stats.carry <= 4 ? kCarryByStat[m_stats.carry] : 1;
  const float k = kLoadByWeight[weight - 1] * carry;
  // Carrying a member can never make the factor better than flying without one.
  return k > 1 ? k : 1;
}

// Called from three steps of the launch, with the state as argument. A challenge with a cutscene
// starts the fade on the pad, then plays the cutscene and starts the clock once the screen is
// covered during the launch. A challenge without one (cutscene below 0) starts when the glider
// leaves the pad.
void Craft::LaunchChallenge(int state) {
  if (m_level < 0 || m_pad != kChallengePad || m_challenges[m_level] == nullptr) return;
  int cutscene = -1;
  GameConfig::getTimedChallengeDetails(m_level, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       &cutscene, nullptr, nullptr, nullptr);
  // Without a host there is no fade to wait for, so the screen counts as covered.
  const FadeStatus fade = m_host != nullptr ? m_host->craftFadeStatus() : FadeStatus::kCovered;
  if (state == kStateOnPad && cutscene >= 0) {
    if (m_host != nullptr) m_host->craftFade(FadeDirection::kFadeOut, 1.0f, 1000);
    // Remembers that the cutscene is still owed, which lets the launching step run its branch a
    // single time.
    m_challengeCutscene = true;
  } else if (state == kStateLaunching && m_challengeCutscene && fade == FadeStatus::kCovered) {
    // Once per launch: the launch animation may outlast the fade.
    m_challengeCutscene = false;
    Event(kEventFirstCutscene + cutscene, 1);
    StartChallenge();
  } else if (state == kStateLeavingPad && cutscene < 0) {
    StartChallenge();
  }
}

// Uses m_challenges[m_level] unchecked: LaunchChallenge has already tested both the level and the
// pointer.
void Craft::StartChallenge() {
  m_challenges[m_level]->init(swvVector3D{m_position[0], m_position[1], m_position[2]});
  // The challenge's indicator runs forward from its start; the others rest.
  if (!slotPlaying(41) && !slotAdvanced(41)) playSlot(41, false);
  rewindSlot(42);
  stopSlot(43);
  rewindSlot(43);
}

// Runs once after a landing, from StepLanded, when the glider is back on its pad. Pad 9 announces
// the flock and starts its attraction; pad 10 announces the timed challenge and clears the level
// for it.
void Craft::ChallengePads() {
  if (m_level < 0) return;
  if (m_pad == kFlockPad && m_flocks[m_level] != nullptr) {
    if (m_level < 4) {
      const FlockPadPopup& p = kFlockPadPopups[m_level];
      Info(p.title, p.text, p.image, -1);
    } else if (m_host != nullptr) {
      m_host->craftInfoText(nullptr, nullptr, kFlockPadImage, -1);
    }
    // Levels 1 and 2 show their flock's cutscene (2 and 4) in flight; the popup waits for it.
    if ((m_level == 1 || m_level == 2) &&
        Event(kEventFirstCutscene + (m_level == 1 ? 1 : 3), 1) != 0)
      Event(kEventDelayInfo, 0);
    m_flocks[m_level]->startAttraction();
  } else if (m_pad == kChallengePad && m_challenges[m_level] != nullptr) {
    int image = 0, title = -1, text = -1;
    GameConfig::getTimedChallengeDetails(m_level, &image, nullptr, nullptr, &title, &text, nullptr,
                                         nullptr, nullptr, nullptr);
    Info(title, text, image, -1);
    // Groups of types 2 to 4 are switched off for the challenge. RearmGroups skips the same types
    // while m_pad is 10, so the two ranges must stay equal or the groups would come back.
    for (int i = 0; i < m_groupCount[m_level]; ++i) {
      const int type = m_groups[m_level][i]->getType();
      if (type >= 2 && type <= 4) m_groups[m_level][i]->disable();
    }
  }
}

// Runs the level's flock first and its timed challenge second. Neither is updated while no level
// is entered.
void Craft::UpdateChallenges(int ms, bool flying) {
  if (m_level < 0) return;
  const swvVector3D here{m_position[0], m_position[1], m_position[2]};
  if (Flock* f = m_flocks[m_level]) {
    f->update(ms, here, carryNode(), m_heading, m_bank, flying);
    bool carrying = false;
    // Starts from the current target, so a coordinate that getTargetData leaves alone keeps its
    // value.
    swvVector3D target{m_target[0], m_target[1], m_target[2]};
    f->getTargetData(&carrying, &target);
    if (carrying) {
      m_hasTarget = true;
      m_target[0] = target.x;
      m_target[1] = target.y;
      m_target[2] = target.z;
    } else if (m_flockGuidance) {
      // The member was delivered or dropped: no more guidance to the drop point.
      m_hasTarget = false;
    }
    // Records that the target came from the flock. The target is then cleared just on the update
    // where carrying ends, and a target set by something else survives while no member is carried.
    m_flockGuidance = carrying;
  }
  if (TimedChallenge* c = m_challenges[m_level]) {
    // A ratio of -1 means that no challenge is running. Comparing it before and after the update
    // catches the one frame on which the challenge ends.
    const float before = c->getTimeRatio();
    c->update(ms, here, flying);
    // The clock ran out (or the challenge was reset): back to the home pad.
    if (before != -1 && c->getTimeRatio() == -1) {
      // A glider already landing keeps its pad, because StepLanding moves it towards
      // m_pads[m_level][m_pad] and StepLanded works out the results from m_pad.
      if (m_state != kStateLanding && m_state != kStateLanded) m_pad = 0;
      // Must follow the pad change: with m_pad at 0 RearmGroups also brings back types 2 to 4,
      // which it skips on pad 10.
      handleEvent(kGliderRearmGroups, 0, 0, 0, 0);
    }
  }
}

// Plays the sound even without a level or group, then shows the count and checks for the last
// item.
void Craft::ChallengeItemCollected() {
  if (m_host != nullptr) m_host->craftPlaySound(19);
  if (m_level < 0 || m_challengeGroups[m_level] == nullptr) return;
  int counter = -1, items = 0, achievement = 0;
  GameConfig::getTimedChallengeDetails(m_level, nullptr, nullptr, &counter, nullptr, nullptr,
                                       nullptr, nullptr, &items, &achievement);
  const int collected = m_challengeGroups[m_level]->collectedCount();
  handleEvent(kGliderShowCounter, counter, collected, items, 0);
  // Equality picks out the moment the count reaches the configured number: with items at 10, a
  // count of 9 shows "9/10" and sends no achievement. An achievement id of 0 means that the
  // challenge has none.
  if (collected == items && achievement > 0)
    handleEvent(kGliderAchievement, achievement, 0, 0, m_speed);
}
