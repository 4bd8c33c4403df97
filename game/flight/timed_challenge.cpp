// Timed challenges over a collectible group.
#include "TimedChallenge.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "CSwerve.h"
#include "DataStorage.h"
#include "FlightNames.h"
#include "FlightUtil.h"
#include "UI.h"
#include "m3g/kit.h"
#include "np_mem.h"

using namespace flight;

namespace {

// Ids of the scene node's user parameters: the first is read as an integer, the second as a
// string.
constexpr int32_t kSlowCountParam = 0x19f138fd, kMarkerTypeParam = 0x10b44f3b;
constexpr int kChallengeLimitMs = 60000;
constexpr int kWarningSound = 23, kSlowSound = 7, kBestSound = 21;
constexpr int kSlowAnimation = 0x24cb2fba;
// This table and the next are indexed by the level, 0 to 5; the range checks in the constructor
// and in processResult have to change together with their length.
constexpr int kChallengeTitles[6] = {0x21ff0355, 0x21ff0443, 0x21ff0452,
                                     0x21ff0149, 0x21ff0477, 0x21ff01ff};
constexpr int kChallengeImages[6] = {582, 563, 620, 1243, 725, 321};

}  // namespace

// Being noexcept, a null return makes the new expression yield null without running the
// constructor, so callers must check for it. np_malloc takes an int, so larger sizes are refused
// before the cast could wrap.
void* TimedChallenge::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}

void TimedChallenge::operator delete(void* block) { np_free(block); }

// Picks the slow-motion items and builds one hidden marker node for each. A failure on the way
// leaves either no slow items or null markers, and the other methods check for both.
TimedChallenge::TimedChallenge(ChallengeHost* host, ChallengeGroup* group, int level,
                               m3g::INode* groupNode)
    : m_host(host), m_group(group), m_level(level) {
  char name[40];
  // Names count from one: level 0 gives "level1_timed_challenge". The hash of the name is the key
  // the best score is stored under.
  snprintf(name, sizeof name, "level%d_timed_challenge", level + 1);
  m_key = FlightUtil::getHashKey(name);
  m_limit = level >= 0 && level <= 5 ? kChallengeLimitMs : -1;
  m_random = level;
  FlightUtil::setSeed(&m_random);
  const int items = group != nullptr ? group->itemCount() : 0;
  int count =
      groupNode != nullptr ? FlightUtil::getUserParameterInt(groupNode, kSlowCountParam) : 0;
  // Distinct items cannot outnumber the items.
  if (count > items) count = items;
  if (count < 0) count = 0;
  // Past this point count is at least 1, and so is items, which the remainder in the picking loop
  // relies on.
  if (count == 0) return;
  m_slowItems = static_cast<int32_t*>(np_malloc(static_cast<int>(sizeof(int32_t)) * count));
  m_markers = static_cast<m3g::INode**>(np_malloc(static_cast<int>(sizeof(m3g::INode*)) * count));
  // Both arrays or neither: the pointers are cleared after freeing so that the destructor does not
  // free them again, and the count is not raised.
  if (m_slowItems == nullptr || m_markers == nullptr) {
    if (m_slowItems != nullptr) np_free(m_slowItems);
    if (m_markers != nullptr) np_free(m_markers);
    m_slowItems = nullptr;
    m_markers = nullptr;
    return;
  }
  m_slowCount = count;
  for (int i = 0; i < count; ++i) m_markers[i] = nullptr;
  uint32_t model = 0;
  // The string belongs to the caller and is freed after use. It is put in upper case in place, so
  // the group gets the same type name whatever case the scene uses.
  if (char* type = FlightUtil::getUserParameter(groupNode, kMarkerTypeParam)) {
    for (char* p = type; *p != 0; ++p)
      *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    model = group->setupType(type);
    np_free(type);
  }
  CSwerve* swerve = CSwerve::GetInstance();
  m3g::INode* first = nullptr;
  if (model != 0 && swerve != nullptr) {
    if (m3g::IObject3D* root = swerve->LoadM3GResource(model)) {
      void* w = nullptr;
      // The resource may be a world or a plain node. From a world the first child is taken and
      // detached, because an M3G node can have one parent and this one is about to be added to the
      // group.
      if (root->QueryInterface(m3g::kTypeWorld, &w) == 0 && w != nullptr) {
        auto* world = static_cast<m3g::IWorld*>(w);
        first = GetINodeChild(world, 0);
        if (first != nullptr) world->removeChild(first);
        world->Release();
      } else {
        void* n = nullptr;
        if (root->QueryInterface(m3g::kTypeNode, &n) == 0) first = static_cast<m3g::INode*>(n);
      }
      root->Release();
    }
  }
  void* g = nullptr;
  if (groupNode->QueryInterface(m3g::kTypeGroup, &g) != 0) g = nullptr;
  for (int i = 0; i < count; ++i) {
    // Slot 0 takes over the loaded node itself and the others get duplicates. The duplicate's own
    // reference is released once QueryInterface has given the one that the slot keeps.
    if (i == 0) {
      m_markers[0] = first;
    } else if (first != nullptr) {
      m3g::IObject3D* copy = first->duplicate();
      void* n = nullptr;
      if (copy != nullptr && copy->QueryInterface(m3g::kTypeNode, &n) == 0)
        m_markers[i] = static_cast<m3g::INode*>(n);
      if (copy != nullptr) copy->Release();
    }
    if (m_markers[i] != nullptr) {
      // Markers stay hidden until update finds their item shown and uncollected.
      m_markers[i]->setRenderingEnable(0);
      if (g != nullptr) static_cast<m3g::IGroup*>(g)->addChild(m_markers[i]);
    }
  }
  if (g != nullptr) static_cast<m3g::IGroup*>(g)->Release();
  for (int i = 0; i < count; ++i) {
    bool distinct;
    // Draws again until the item differs from the earlier picks; this ends because count is at
    // most items. The absolute value comes after the remainder, so a negative draw still lands in
    // range: -7 % 3 is -1, which becomes 1.
    do {
      m_slowItems[i] = FlightUtil::abs(FlightUtil::nextInt(&m_random) % items);
      distinct = true;
      for (int k = 0; k < i; ++k) distinct = distinct && m_slowItems[k] != m_slowItems[i];
    } while (!distinct);
  }
}

// Gives back the markers and both arrays. The host and the group are not owned.
TimedChallenge::~TimedChallenge() {
  for (int i = 0; i < m_slowCount; ++i)
    if (m_markers[i] != nullptr) m_markers[i]->Release();
  if (m_markers != nullptr) np_free(m_markers);
  if (m_slowItems != nullptr) np_free(m_slowItems);
}

void TimedChallenge::init(swvVector3D position) {
  if (m_group != nullptr) m_group->init(position);
  m_elapsed = 0;
  m_slowMs = 0;
  m_timeScale = 1;
  if (m_group != nullptr) m_group->setTimeScale(1);
}

// Ends the run and hides the markers. The group's calls decide whether it stays active; while it
// is inactive, update does nothing.
void TimedChallenge::reset() {
  if (m_group != nullptr) {
    m_group->setActive(true);
    m_group->disable();
    m_group->reset();
    m_group->setSubgroupAnimationTime(0);
    m_group->setTimeScale(1);
  }
  for (int i = 0; i < m_slowCount; ++i)
    if (m_markers[i] != nullptr) m_markers[i]->setRenderingEnable(0);
  m_elapsed = 0;
  m_slowMs = 0;
  m_timeScale = 1;
}

// Gives -1 while inactive, otherwise the used share of the limit: 30000 of 60000 is 0.5.
float TimedChallenge::getTimeRatio() const {
  if (m_group == nullptr || !m_group->isActive()) return -1;
  return static_cast<float>(m_elapsed) / static_cast<float>(m_limit);
}

// ms is play time, not slowed time. A second call restarts the span rather than adding to it, and
// ms / 10000 is an integer division, so spans below ten seconds pass 0.
void TimedChallenge::setSlowMotion(float scale, int ms) {
  m_timeScale = scale;
  if (m_group != nullptr) m_group->setTimeScale(scale);
  m_slowMs = ms;
  if (m_host != nullptr) {
    m_host->craftEvent(kGliderPlayAnimation, kSlowAnimation, ms / 10000, 43);
    m_host->playSound(kSlowSound);
  }
}

void TimedChallenge::justCollected(int item) {
  for (int i = 0; i < m_slowCount; ++i)
    if (m_slowItems[i] == item) {
      // Ten seconds of play at a quarter speed use 2500 ms of the clock.
      setSlowMotion(0.25f, 10000);
      return;
    }
}

void TimedChallenge::update(int ms, swvVector3D position, bool flying) {
  if (m_group == nullptr || !m_group->isActive()) return;
  // Counted down before the clock moves, so the frame that ends the slow motion runs wholly at
  // full speed: with 50 ms left, a 100 ms frame costs the full 100.
  if (m_slowMs > 0) {
    m_slowMs -= ms;
    if (m_slowMs <= 0) {
      m_slowMs = 0;
      m_timeScale = 1;
      m_group->setTimeScale(1);
    }
  }
  // A limit of -1 fails this test from the start, so such levels go to the last branch, where
  // nothing is collected and the clock stands still.
  if (m_elapsed < m_limit) {
    const int before = m_limit - m_elapsed;
    // The product is cut to whole milliseconds: at 0.25 a 16 ms frame adds 4 and a 3 ms frame adds
    // nothing.
    m_elapsed += static_cast<int>(static_cast<float>(ms) * m_timeScale);
    const int left = m_limit - m_elapsed > 0 ? m_limit - m_elapsed : 0;
    // Plays on the one frame that crosses the mark, since before is above it just then.
    if (before > kWarningMs && left <= kWarningMs && m_host != nullptr)
      m_host->playSound(kWarningSound);
    if (left >= kShrinkMs) {
      m_group->update(ms, position, flying);
    } else {
      // The last second: nothing is collected and the items shrink away.
      m_group->update(ms, position, false);
      const float scale = static_cast<float>(left) / kShrinkMs;
      for (int i = 0; i < m_group->itemCount(); ++i)
        if (m_group->itemShown(i))
          if (m3g::INode* model = m_group->itemModel(i)) model->setScale(scale, scale, scale);
      if (left == 0) {
        // The score has to be read before reset clears the group. Returning afterwards keeps the
        // marker loop from showing the markers again.
        processResult();
        reset();
        return;
      }
    }
  } else {
    m_group->update(ms, position, false);
  }
  // Runs after the group's update and the shrinking, so markers copy this frame's position, scale
  // and orientation.
  for (int i = 0; i < m_slowCount; ++i) {
    m3g::INode* marker = m_markers[i];
    if (marker == nullptr) continue;
    const int item = m_slowItems[i];
    m3g::INode* model = m_group->itemModel(item);
    if (model != nullptr && !m_group->itemCollected(item) && m_group->itemShown(item)) {
      float t[3], s[3], o[4];
      model->getTranslation(t);
      model->getScale(s);
      model->getOrientation(o);
      marker->setTranslation(t[0], t[1], t[2]);
      marker->setScale(s[0], s[1], s[2]);
      marker->setOrientation(o[0], o[1], o[2], o[3]);
      marker->setRenderingEnable(1);
      marker->animate(m_group->itemAnimationTime(item));
    } else {
      marker->setRenderingEnable(0);
    }
  }
}

// Shows the result and stores a better score. A craft that is not flying gets neither.
void TimedChallenge::processResult() {
  if (m_host == nullptr || m_group == nullptr) return;
  if (!flight::IsFlying(m_host->craftFlightState())) return;
  const int score = m_group->collectedCount();
  DataStorage* store = m_host->settings();
  const int best = store != nullptr ? store->getInt(m_key) : 0;
  // Levels outside the tables have no limit, so update does not judge them; a direct call falls
  // back to these values.
  const bool known = m_level >= 0 && m_level <= 5;
  const int title = known ? kChallengeTitles[m_level] : -1;
  const int image = known ? kChallengeImages[m_level] : 1234;
  UI* ui = m_host->ui();
  char a[16], b[16];
  snprintf(a, sizeof a, "%d", score);
  snprintf(b, sizeof b, "%d", best);
  // The order matters to the texts: %0 is the score and %1 the best before this run.
  char* args[2] = {a, b};
  int text = 0x21ff0353, sound = -1;
  // A score of 0 is shown but not stored. With a best of 5, a 4 closes the popups and keeps the 5,
  // while a 5 or a 7 counts as a new best, with the sound, and is stored.
  bool storeIt = score > 0;
  if (best != 0 && score != 0) {
    if (score < best) {
      m_host->closePopup();
      text = 0x21ff0146;
      storeIt = false;
    } else {
      text = 0x21ff01a5;
      sound = kBestSound;
    }
  }
  wchar_t* body = ui != nullptr ? ui->substitute(text, args, 2) : nullptr;
  if (storeIt && store != nullptr) store->addInt(m_key, score);
  m_host->showResult(title, body, image, sound);
  // The text is freed as soon as showResult returns, so a host must not hold on to the pointer.
  if (body != nullptr) np_free(body);
}
