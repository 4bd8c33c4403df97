// The glider's trigger zones: each level's fixed and moving zones, the level
// anchors and the exit gate read from the scenes, the entry and exit tests of
// every frame in flight, and what a fired zone does (portals, gate, audio,
// achievements).
#include "Craft.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "FlightUtil.h"
#include "m3g/kit.h"
#include "np_mem.h"

using namespace flight;

// Turns a zone's audio text into a sound number by adding 25: AUDIO-5 gives 20 and AUDIO3 gives
// 28. A result of 0 means no sound, which is also what AUDIO-25 gives.
int Craft::AudioSlot(const char* text) {
  if (text == nullptr || strncmp(text, "AUDIO", 5) != 0) return 0;
  const char* digits = text + 5;
  char* end = nullptr;
  const long n = strtol(digits, &end, 10);
  // Rejects text without digits, with characters after the number or out of range. strtol limits a
  // number too large for a long to the ends of its range, so that fails the range test as well.
  if (end == digits || *end != 0 || n < -25 || n > 24) return 0;
  return static_cast<int>(25 + n);
}

// Overwrites the whole trigger from the node's user parameters and fails only for a null node. The
// position is left at the node itself; lowering it by half the size is up to ReadTriggers.
bool Craft::ReadTrigger(m3g::INode* node, Trigger& t) {
  if (node == nullptr) return false;
  t = Trigger{};
  float at[3];
  if (!Camera::WorldPosition(node, m_world, m_transform, at)) node->getTranslation(at);
  memcpy(t.position, at, sizeof at);
  // Sizes and heights are stored in hundredths, so 250 means 2.5 units.
  t.size = FlightUtil::getUserParameterInt(node, 0x008f50e5) / 100.0f;
  // -1 stands for no upper limit, which Zones tests for by this exact value.
  t.height = -1;
  const int height = FlightUtil::getUserParameterInt(node, 0x2162d5a1);
  // Half the size is added because the base of a fixed zone is later lowered by that much. Height
  // 300 and size 200 give 3 + 1 = 4 above a base 1 below the node, so the top is 3 above the node.
  if (height > 0) t.height = height / 100.0f + t.size / 2;
  t.action = HashParam(node, 0x22e42e4a);
  t.shape = HashParam(node, 0x07744686);
  // This default shape has no case in Zones and so acts as a box that fires on entry.
  if (t.shape == 0) t.shape = 0x065689ba;
  t.unlockKey = HashParam(node, 0x28e4201b);
  t.animation = HashParam(node, 0x029f4d71);
  char* audio = FlightUtil::getUserParameter(node, 0x103c4f2e);
  t.audio = AudioSlot(audio);
  // The text belongs to the caller and is freed once AudioSlot has read the number from it.
  np_free(audio);
  t.moving = nullptr;
  return true;
}

// Builds the level's list in one order: fixed zones, moving zones, the anchors found, then two
// gate zones. The array has room for one anchor per level, and its ownership passes to m_triggers.
void Craft::ReadTriggers(int level) {
  m3g::INode* fixed = m_levelNodes[level][21];
  m3g::INode* moving = m_levelNodes[level][22];
  int32_t nf = 0, nm = 0;
  if (fixed != nullptr) fixed->getReferences(0, nullptr, &nf);
  if (moving != nullptr) moving->getReferences(0, nullptr, &nm);
  if (nf < 0) nf = 0;
  if (nm < 0) nm = 0;
  // The limit matches the refs array on the stack, which getReferences fills.
  if (nf > kMaxZones) nf = kMaxZones;
  if (nm > kMaxZones) nm = kMaxZones;
  Trigger* list = new Trigger[nf + nm + kLevels + 2]();
  int count = 0;
  m3g::IObject3D* refs[kMaxZones];
  for (int pass = 0; pass < 2; ++pass) {
    m3g::INode* container = pass == 0 ? fixed : moving;
    const int32_t n = pass == 0 ? nf : nm;
    if (container == nullptr || n == 0) continue;
    int32_t got = 0;
    container->getReferences(n, refs, &got);
    if (got > n) got = n;
    for (int i = 0; i < got; ++i) {
      m3g::INode* node = static_cast<m3g::INode*>(refs[i]);
      if (ReadTrigger(node, list[count])) {
        list[count].position[2] -= list[count].size / 2;
        if (pass == 1) {
          // A moving zone replaces the lowered position with the node's own translation, and Zones
          // works it out again each time.
          node->getTranslation(list[count].position);
          list[count].moving = node;
          // The trigger keeps the node beyond this loop and needs a reference of its own, because
          // the one from getReferences is released below.
          node->AddRef();
        }
        ++count;
      }
      node->Release();
    }
  }
  float gateSize = 0, gateAt[3] = {0, 0, 0};
  for (int l = 0; l < kLevels; ++l) {
    m3g::INode* anchor = FindNode(m_world, kAnchors[l]);
    if (anchor == nullptr) continue;
    if (ReadTrigger(anchor, list[count])) {
      if (l == level) {
        // Anchors of other levels become zones as well, but the gate is placed by this level's
        // own. Its position is copied before it is lowered, since the gate zones subtract their
        // own half size.
        gateSize = list[count].size;
        memcpy(gateAt, list[count].position, sizeof gateAt);
      }
      list[count].position[2] -= list[count].size / 2;
      ++count;
    }
    anchor->Release();
  }
  // The first zone opens with moveGate(true) on entry and the second calls moveGate(false) on
  // exit. The exit limit lies further out than the entry limit, so flying about near one edge
  // doesn't switch the gate back and forth.
  for (int g = 0; g < 2; ++g) {
    Trigger& t = list[count++];
    t = Trigger{};
    memcpy(t.position, gateAt, sizeof gateAt);
    t.height = -1;
    t.action = g == 0 ? 0xf6d253 : 0x2503af5e;
    if (level == 5) {
      t.shape = g == 0 ? 0x0d0b0581 : 0x10fe3e6d;
      t.size = 1;
      // Level 5 uses heights instead of columns. With a gate size of 10 and the half size taken
      // off, rising past 3.5 above the anchor fires the first zone and sinking below 1.5 fires the
      // second.
      t.position[2] += (g == 0 ? 0.4f : 0.2f) * gateSize;
    } else {
      t.shape = g == 0 ? 0x1b919227 : 0x1d51a73e;
      // A gate size of 10 gives an entry column reaching 6 units to each side and an exit column
      // reaching 8. Without an anchor both are 0 and Zones skips them.
      t.size = (g == 0 ? 0.6f : 0.8f) * gateSize;
    }
    t.position[2] -= t.size / 2;
  }
  m_triggers[level] = list;
  m_triggerCount[level] = count;
}

// Compares the position before and after the step d and fires on the crossing, so staying inside a
// zone doesn't fire it again.
void Craft::Zones(const float d[3]) {
  if (m_level < 0) return;
  const float after[3] = {m_position[0] + d[0], m_position[1] + d[1], m_position[2] + d[2]};
  m3g::INode* movingContainer = m_levelNodes[m_level][22];
  for (int i = 0; i < m_triggerCount[m_level]; ++i) {
    Trigger& t = m_triggers[m_level][i];
    if (!(t.size > 0)) continue;
    if (t.moving != nullptr) {
      float a[3], b[3] = {0, 0, 0};
      // Adds the translations of the node and its container; rotation or scale of the container
      // plays no part.
      t.moving->getTranslation(a);
      if (movingContainer != nullptr) movingContainer->getTranslation(b);
      for (int k = 0; k < 3; ++k) t.position[k] = a[k] + b[k];
    }
    int kind = 0;  // 0 box, 1 column, 2 band
    bool onExit = false;
    switch (t.shape) {
      case 0x109623b1:
        onExit = true;
        break;
      case 0x1d51a73e:
        kind = 1;
        onExit = true;
        break;
      case 0x10fe3e6d:
        kind = 2;
        onExit = true;
        break;
      case 0x3f4bc6ce:
      case 0x1b919227:
        kind = 1;
        break;
      case 0x0d0b0581:
        kind = 2;
        break;
      default:
        break;
    }
    // Size is the reach to either side of the centre, not the full width. A column starts at the
    // zone's base and goes up to its height, and a band does the same without looking at x and y.
    auto inside = [&](const float p[3]) {
      const float dx = fabsf(p[0] - t.position[0]), dy = fabsf(p[1] - t.position[1]);
      const float rel = p[2] - t.position[2];
      if (kind == 0) return dx < t.size && dy < t.size && fabsf(rel) < t.size;
      const bool vertical = rel > 0 && (t.height == -1 || rel < t.height);
      return kind == 2 ? vertical : dx < t.size && dy < t.size && vertical;
    };
    // Both tests use the zone's current position, so it is the craft's step that counts: a zone
    // drifting over a craft at rest doesn't fire.
    const bool before = inside(m_position), now = inside(after);
    if (onExit ? (before && !now) : (now && !before))
      handleEvent(kGliderZoneFired, i, 0, 0, m_speed);
  }
}

void Craft::ZoneFired(int index) {
  if (m_level < 0 || index < 0 || index >= m_triggerCount[m_level]) return;
  const Trigger& t = m_triggers[m_level][index];
  // Each row pairs an action with the level it leads to. Levels 3 and 5 are absent because their
  // portals below also require a full set of crystals.
  static constexpr int kPortals[5][2] = {
      {0x23763414, 0}, {0x28626eb7, 1}, {0x0bc4ee7e, 2}, {0x3413a8e8, 4}, {0x1c626352, 6}};
  for (const auto& portal : kPortals)
    if (t.action == portal[0]) {
      if (m_level != portal[1]) setLevel(portal[1], true);
      return;
    }
  // Adds up one colour over the levels and compares it with that colour's total.
  auto colourDone = [this](int colour) {
    int collected = 0;
    for (int l = 0; l < kLevels; ++l) collected += m_crystalsCollected[l][colour];
    return collected >= m_crystalTotal[colour];
  };
  switch (t.action) {
    case 0x0013b44d:
      // The portal also waits while the reward for this colour is still pending.
      if (colourDone(0) && m_pendingReward != Reward::kAllBlue && m_level != 3) setLevel(3, true);
      return;
    case 0x17c4f9e3:
      if (colourDone(1) && m_pendingReward != Reward::kAllPink && m_level != 5) setLevel(5, true);
      return;
    case 0x00f6d253:
      moveGate(true);
      return;
    case 0x2503af5e:
      moveGate(false);
      return;
    case 0x10b668eb:
      if (m_host != nullptr && t.audio > 0) m_host->craftPlaySound(t.audio);
      return;
    default:
      break;
  }
  // A zone with an unlock key does nothing until that key has been earned.
  if (t.unlockKey != 0 && !Earned(t.unlockKey)) return;
  const int result = Achievement(t.action, m_speed);
  // Just the results 25 and 27 let the zone's sound play.
  if (result != 25 && result != 27) return;
  if (m_host != nullptr && t.audio > 0) m_host->craftPlaySound(t.audio);
}
