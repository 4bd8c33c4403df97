// Scene animation players over the kit's animation controllers.
#include "Animator.h"

#include <string.h>

#include "m3g/kit.h"
#include "np_mem.h"

namespace {

// Deepest reference chain searched for controllers.
constexpr int kMaxDiscoveryDepth = 64;

// ms x speed truncated, kept within int range.
int32_t Step(int ms, float speed) {
  // Truncates towards zero: 16 ms at speed 1.5 gives 24, and 33 ms at -0.5 gives -16.
  const float step = static_cast<float>(ms) * speed;
  // A NaN step counts as no movement, since it can't be converted to an integer.
  if (!(step == step)) return 0;
  if (step > 1.0e9f) return 1000000000;
  if (step < -1.0e9f) return -1000000000;
  return static_cast<int32_t>(step);
}

// Adds through unsigned so that a clock that passes the int32 limit wraps instead of overflowing a
// signed value, which is undefined.
int32_t AddTime(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

// Returns null on failure instead of throwing; MultiRootAnimator therefore checks its animators
// before using them.
void* Animator::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}
void Animator::operator delete(void* block) { np_free(block); }

// Releases the controllers held by the slots. The root isn't released, so its lifetime is up to
// the caller.
Animator::~Animator() { clearAnimations(); }

// An id of -1 marks an empty slot, so an index is usable only if it is in range and its slot is
// taken.
bool Animator::Valid(int index) const {
  return index >= 0 && index < kSlots && m_slots[index].id != -1;
}

int Animator::findEmptySlot() const {
  for (int i = 0; i < kSlots; ++i)
    if (m_slots[i].id == -1) return i;
  return -1;
}

// The slots own a reference to each controller they have looked up, which must be given back
// before the slot is reset.
void Animator::clearAnimations() {
  for (Slot& slot : m_slots) {
    if (slot.controller != nullptr) slot.controller->Release();
    slot = Slot{};
  }
  m_count = 0;
}

// Binds the animator to a scene tree and returns the number of distinct controller ids kept.
// Listening is reset first, so the update at the end can't start a queued animation; that update
// parks whatever Discover found.
int Animator::init(m3g::IObject3D* root) {
  m_listening = m_playAtEnd = m_endReached = 0;
  m_listenedId = -1;
  m_nextIndex = -1;
  clearAnimations();
  m_root = root;
  Discover(root, 0);
  m_worldTime = 0;
  update(0);
  return m_count;
}

// Walks the reference tree and gives each distinct controller id one slot. Only ids and durations
// are recorded; Controller fetches the object itself when it is first needed.
void Animator::Discover(m3g::IObject3D* object, int depth) {
  if (object == nullptr || depth > kMaxDiscoveryDepth) return;
  const int tracks = object->getAnimationTrackCount();
  for (int i = 0; i < tracks; ++i) {
    m3g::IAnimationTrack* track = object->getAnimationTrack(i);
    if (track == nullptr) continue;
    m3g::IAnimationController* controller = track->getController();
    m3g::IKeyframeSequence* sequence = track->getKeyframeSequence();
    const int id = controller != nullptr ? controller->getUserID() : 0;
    const int duration = sequence != nullptr ? sequence->getDuration() : 0;
    // The id and duration have been read by now, so the references obtained from the getters can
    // be released.
    if (controller != nullptr) controller->Release();
    if (sequence != nullptr) sequence->Release();
    track->Release();
    // Covers both a track without a controller and a controller whose user id is 0; neither can be
    // addressed.
    if (id == 0) continue;
    const int known = findAnimation(id);
    if (known >= 0) {
      // Tracks that share a controller share a slot, and the longest sequence sets its duration:
      // 1000 and 1500 give 1500.
      if (duration > m_slots[known].duration) m_slots[known].duration = duration;
      continue;
    }
    const int empty = findEmptySlot();
    if (empty < 0) continue;  // all slots used: dropped
    Slot& slot = m_slots[empty];
    slot = Slot{};
    slot.id = id;
    slot.duration = duration;
    slot.status = kDiscovered;
    ++m_count;
  }
  int32_t count = 0;
  // The first call only asks how many references there are; the second one fills the array.
  object->getReferences(0, nullptr, &count);
  if (count <= 0) return;
  auto** references =
      static_cast<m3g::IObject3D**>(np_malloc(static_cast<int>(sizeof(void*)) * count));
  if (references == nullptr) return;
  int32_t got = 0;
  object->getReferences(count, references, &got);
  for (int32_t i = 0; i < got && i < count; ++i) {
    Discover(references[i], depth + 1);
    // Each returned reference is released once its subtree has been searched.
    references[i]->Release();
  }
  np_free(references);
}

int Animator::findAnimation(int userId) const {
  // Without this test, -1 would match the first empty slot.
  if (userId == -1) return -1;
  for (int i = 0; i < kSlots; ++i)
    if (m_slots[i].id == userId) return i;
  return -1;
}

int Animator::getControllerID(int index) const { return Valid(index) ? m_slots[index].id : -1; }

// Looks the controller up on first use and keeps the reference in the slot until clearAnimations.
// A failed lookup isn't remembered, so it is repeated at the next call.
m3g::IAnimationController* Animator::Controller(Slot& slot) {
  if (slot.controller == nullptr && m_root != nullptr) {
    m3g::IObject3D* found = m_root->find(slot.id);
    if (found != nullptr && found->getType() == m3g::kTypeAnimationController)
      slot.controller = static_cast<m3g::IAnimationController*>(found);
    else if (found != nullptr)
      found->Release();
  }
  return slot.controller;
}

// Pins the controller to the slot position at this world time. The active interval is a single
// tick, [worldTime, worldTime + 1), so the controller doesn't run on by itself: the animator
// computes each position. The pose changes only at the next animate.
void Animator::Apply(Slot& slot, int worldTime) {
  if (m3g::IAnimationController* controller = Controller(slot)) {
    controller->setActiveInterval(worldTime, AddTime(worldTime, 1));
    controller->setPosition(static_cast<float>(slot.position), worldTime);
  }
}

// Position -1 outside an interval that has just ended: the next animate
// leaves the controller's tracks alone.
void Animator::Park(Slot& slot) {
  if (m3g::IAnimationController* controller = Controller(slot)) {
    // At world time 100 the interval is [99, 100), which no longer contains 100.
    controller->setActiveInterval(AddTime(m_worldTime, -1), m_worldTime);
    controller->setPosition(-1.0f, m_worldTime);
  }
}

// Raises the flag that isEndAnim and update look at, but only for the animation being listened to.
void Animator::ReachEnd(const Slot& slot) {
  if (m_listening && slot.id == m_listenedId) m_endReached = 1;
}

// A startPosition of 0 means the natural start: the first frame when playing forwards, the last
// one otherwise. Other values are capped at the last frame, which is 999 for a duration of 1000.
void Animator::play(int index, bool loop, int startPosition) {
  if (!Valid(index)) return;
  Slot& slot = m_slots[index];
  slot.status = loop ? kLooping : kPlayingOnce;
  const int last = slot.duration > 0 ? slot.duration - 1 : 0;
  if (startPosition != 0)
    slot.position = startPosition < last ? startPosition : last;
  else
    slot.position = slot.speed > 0 ? 0 : last;
  Apply(slot, m_worldTime);
}

// With park the animation is released from the scene at once. Without it, the animation is
// switched to playing once, so a loop runs on to its end and stops there.
void Animator::stop(int index, bool park) {
  if (!Valid(index)) return;
  if (park) {
    Park(m_slots[index]);
    m_slots[index].status = kStopped;
  } else {
    m_slots[index].status = kPlayingOnce;
  }
}

// A negative worldTime selects the animator's own clock. The status is kept, so a running
// animation carries on from the new position.
void Animator::setPosition(int index, int position, int worldTime) {
  if (!Valid(index)) return;
  m_slots[index].position = position;
  Apply(m_slots[index], worldTime >= 0 ? worldTime : m_worldTime);
}

// Poses a different tree that has a controller with the same user id, and animates it at once. The
// slot's own position and status stay as they are.
void Animator::setPosition(m3g::IObject3D* otherRoot, int index, int position) {
  if (!Valid(index) || otherRoot == nullptr) return;
  m3g::IObject3D* found = otherRoot->find(m_slots[index].id);
  if (found == nullptr) return;
  if (found->getType() == m3g::kTypeAnimationController) {
    auto* controller = static_cast<m3g::IAnimationController*>(found);
    controller->setActiveInterval(m_worldTime, AddTime(m_worldTime, 1));
    controller->setPosition(static_cast<float>(position), m_worldTime);
    otherRoot->animate(m_worldTime);
  }
  found->Release();
}

int Animator::getPosition(int index) const { return Valid(index) ? m_slots[index].position : 0; }

void Animator::setPositionRatio(int index, float ratio) {
  if (!Valid(index)) return;
  // Written as a negation so that NaN becomes 0 as well.
  if (!(ratio > 0)) ratio = 0;
  if (ratio > 1) ratio = 1;
  Slot& slot = m_slots[index];
  // A ratio of 0.25 with a duration of 2000 gives position 500.
  slot.position = static_cast<int32_t>(static_cast<float>(slot.duration) * ratio);
  Apply(slot, m_worldTime);
  forceUpdate();
}

// Keeps the status, so an animation that is playing continues from 0, whereas goToLastFrame stops
// it.
void Animator::goToFirstFrame(int index) {
  if (!Valid(index)) return;
  m_slots[index].position = 0;
  Apply(m_slots[index], m_worldTime);
  forceUpdate();
}

void Animator::goToLastFrame(int index) {
  if (!Valid(index)) return;
  Slot& slot = m_slots[index];
  // Positions run from 0 to duration - 1; an empty animation stays at 0.
  slot.position = slot.duration > 0 ? slot.duration - 1 : 0;
  slot.status = kStopped;
  Apply(slot, m_worldTime);
  forceUpdate();
}

float Animator::getSpeed(int index) const { return Valid(index) ? m_slots[index].speed : 0; }

void Animator::setSpeed(int index, float speed) {
  if (Valid(index)) m_slots[index].speed = speed;
}

int Animator::getDuration(int index) const { return Valid(index) ? m_slots[index].duration : 0; }

int Animator::getStatus(int index) const {
  return index >= 0 && index < kSlots ? static_cast<int>(m_slots[index].status) : 0;
}

// Moves one step towards the target per call, so it has to be called every frame with the elapsed
// time. In this state update only applies the position and doesn't advance it. The sign of the
// speed is ignored, as the target decides the direction.
void Animator::playToPosition(int index, int target, int ms, bool wrap) {
  if (!Valid(index)) return;
  Slot& slot = m_slots[index];
  const int32_t c = slot.position;
  slot.status = kMovingToTarget;
  // The status is already set, so update keeps applying the pose after the target is reached.
  if (c == target) return;
  const float speed = slot.speed < 0 ? -slot.speed : slot.speed;
  const int64_t step = Step(ms, speed);
  const int64_t d = slot.duration;
  if (wrap && d > 0) {
    // The shorter way round the loop; arriving stops at the target.
    const int64_t forward = ((static_cast<int64_t>(target) - c) % d + d) % d;
    // With a duration of 1000, going from 900 to 100 is 200 forwards or 800 backwards, so it goes
    // forwards. A step of 150 gives 1050 % 1000 = 50, and a step of 200 or more lands on the
    // target.
    const int64_t backward = ((static_cast<int64_t>(c) - target) % d + d) % d;
    if (forward <= backward) {
      slot.position = step >= forward ? target : static_cast<int32_t>((c + step) % d);
    } else {
      slot.position = step >= backward ? target : static_cast<int32_t>(((c - step) % d + d) % d);
    }
    return;
  }
  // Without wrapping the way is direct, and a step that would pass the target ends on it. The sums
  // are 64-bit so they can't overflow near the int limits.
  if (c < target)
    slot.position =
        static_cast<int64_t>(c) + step >= target ? target : static_cast<int32_t>(c + step);
  else
    slot.position =
        static_cast<int64_t>(c) - step <= target ? target : static_cast<int32_t>(c - step);
}

// Listening again to the same animation keeps an end that was already reached; switching to
// another one discards it.
void Animator::listenForEndAnim(int index) {
  if (!Valid(index)) return;
  if (m_slots[index].id != m_listenedId) m_endReached = 0;
  m_listenedId = m_slots[index].id;
  m_listening = 1;
}

// Reports an end once and then stops listening, so listenForEndAnim must be called again for the
// next one. It clears the same flags that playAtEnd depends on.
int Animator::isEndAnim() {
  if (!m_listening || !m_endReached) return 0;
  m_listening = 0;
  m_endReached = 0;
  m_listenedId = -1;
  return 1;
}

// Takes user ids, not slot indices. The following animation is resolved to a slot right away, so
// it must already have been discovered; an unknown id gives -1, which play ignores. A call for the
// id already being listened to changes nothing.
void Animator::playAtEnd(int listenedId, int nextUserId, bool loop) {
  if (m_listening && m_listenedId == listenedId) return;
  m_listening = 1;
  m_listenedId = listenedId;
  m_endReached = 0;
  m_playAtEnd = 1;
  m_nextIndex = findAnimation(nextUserId);
  m_nextLoop = loop ? 1 : 0;
}

// Advances the clock, starts a queued animation, moves each slot and then animates the tree once,
// so that all controllers are set before the pose is computed.
void Animator::update(int ms) {
  m_worldTime = AddTime(m_worldTime, ms);
  // An end reached in one update starts the next animation in the following one. The flags are
  // cleared first so that it starts only once.
  if (m_playAtEnd && m_endReached) {
    m_playAtEnd = 0;
    m_endReached = 0;
    m_listening = 0;
    play(m_nextIndex, m_nextLoop != 0, 0);
  }
  for (Slot& slot : m_slots) {
    if (slot.id == -1) continue;
    const int64_t d = slot.duration;
    switch (slot.status) {
      // Parked a single time after discovery, so nothing moves until play is called.
      case kDiscovered:
        Park(slot);
        slot.status = kStopped;
        break;
      case kPlayingOnce: {
        const int64_t p = static_cast<int64_t>(slot.position) + Step(ms, slot.speed);
        const int64_t last = d > 0 ? d - 1 : 0;
        // With a duration of 1000, position 990 plus 16 passes 999, so it stops at 999; moving
        // backwards, it stops at 0. Landing exactly on 999 still counts as playing.
        if (d <= 0 || p > last || p < 0) {
          // Past an end (or nothing to play): stopped there.
          slot.position = static_cast<int32_t>(p < 0 ? 0 : last);
          slot.status = kStopped;
          ReachEnd(slot);
        } else {
          slot.position = static_cast<int32_t>(p);
        }
        // Applied on the stopping update too, so the final frame is shown. Later updates leave a
        // stopped slot alone, and its one-tick interval runs out.
        Apply(slot, m_worldTime);
        break;
      }
      case kMovingToTarget:
        Apply(slot, m_worldTime);
        break;
      case kLooping: {
        if (d <= 0) {
          // Nothing to loop over: the animation stands at its start.
          slot.position = 0;
        } else {
          const int64_t p = static_cast<int64_t>(slot.position) + Step(ms, slot.speed);
          // For a loop, each pass over either edge counts as an end.
          if (p >= d || p < 0) ReachEnd(slot);
          // The second modulo brings negative results back into range: 1016 becomes 16 and -10
          // becomes 990 for a duration of 1000.
          slot.position = static_cast<int32_t>((p % d + d) % d);
        }
        Apply(slot, m_worldTime);
        break;
      }
      default:
        break;
    }
  }
  if (m_root != nullptr) m_root->animate(m_worldTime);
}

// ---- MultiRootAnimator ----

void* MultiRootAnimator::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}
void MultiRootAnimator::operator delete(void* block) { np_free(block); }

// Accepts 1 to 64 roots. The root count is set only after all three arrays exist, so after a
// failure the loops over the roots do nothing.
MultiRootAnimator::MultiRootAnimator(int rootCount) {
  if (rootCount <= 0 || rootCount > 64) return;
  m_animators = static_cast<Animator**>(np_malloc(static_cast<int>(sizeof(Animator*)) * rootCount));
  m_counts = static_cast<int*>(np_malloc(static_cast<int>(sizeof(int)) * rootCount));
  m_active = static_cast<uint8_t*>(np_malloc(rootCount));
  if (m_animators == nullptr || m_counts == nullptr || m_active == nullptr) return;
  m_rootCount = rootCount;
  for (int i = 0; i < rootCount; ++i) {
    // Allocation may yield null here, which is why the other methods test each animator.
    m_animators[i] = new Animator();
    m_counts[i] = 0;
    m_active[i] = 0;
  }
}

MultiRootAnimator::~MultiRootAnimator() {
  for (int i = 0; i < m_rootCount; ++i) delete m_animators[i];
  np_free(m_animators);
  np_free(m_counts);
  np_free(m_active);
  np_free(m_ids);
}

// Replaces this root's share of the total and activates it. The id list isn't rebuilt, so
// findIndices has to follow before the new animations can be addressed by index.
int MultiRootAnimator::init(m3g::IObject3D* root, int rootIndex) {
  if (!ValidRoot(rootIndex) || m_animators[rootIndex] == nullptr) return 0;
  m_total -= m_counts[rootIndex];
  m_counts[rootIndex] = m_animators[rootIndex]->init(root);
  m_total += m_counts[rootIndex];
  m_active[rootIndex] = 1;
  return m_counts[rootIndex];
}

void MultiRootAnimator::setActive(int rootIndex, bool active) {
  if (ValidRoot(rootIndex)) m_active[rootIndex] = active ? 1 : 0;
}

// Builds the list of distinct ids over all roots; positions in it are the indices the other
// methods take, so a rebuild can change them. The total counts shared ids once per root and is
// thus an upper bound: ids {5, 7} and {7, 9} allocate four places and yield 5, 7, 9.
void MultiRootAnimator::findIndices() {
  np_free(m_ids);
  m_ids = nullptr;
  m_idCount = 0;
  if (m_total <= 0) return;
  m_ids = static_cast<int*>(np_malloc(static_cast<int>(sizeof(int)) * m_total));
  if (m_ids == nullptr) return;
  for (int r = 0; r < m_rootCount; ++r) {
    Animator* a = m_animators[r];
    if (a == nullptr) continue;
    for (int s = 0; s < Animator::kSlots && m_idCount < m_total; ++s) {
      const int id = a->getControllerID(s);
      if (id == -1) continue;
      bool known = false;
      for (int k = 0; k < m_idCount; ++k) known = known || m_ids[k] == id;
      if (!known) m_ids[m_idCount++] = id;
    }
  }
}

// Finds nothing until findIndices has run.
int MultiRootAnimator::findAnimation(int userId) const {
  for (int k = 0; k < m_idCount; ++k)
    if (m_ids[k] == userId) return k;
  return -1;
}

int MultiRootAnimator::IdAt(int index) const {
  return index >= 0 && index < m_idCount ? m_ids[index] : -1;
}

// Inactive roots aren't played but jump to where the animation would end: the first frame for a
// negative speed, the last one otherwise. They are then in the right pose if activated later.
void MultiRootAnimator::play(int index, bool loop, int startPosition) {
  const int id = IdAt(index);
  if (id == -1) return;
  for (int r = 0; r < m_rootCount; ++r) {
    Animator* a = m_animators[r];
    const int slot = a != nullptr ? a->findAnimation(id) : -1;
    if (slot < 0) continue;
    if (m_active[r])
      a->play(slot, loop, startPosition);
    else if (a->getSpeed(slot) < 0)
      a->goToFirstFrame(slot);
    else
      a->goToLastFrame(slot);
  }
}

// Runs a call for each root that has the animation, offering it the names a and slot. It reads the
// caller's index parameter and returns from the caller for an unknown id, so it fits only void
// methods. With activeOnly set, inactive roots are skipped.
#define KQ_EACH_ROOT(activeOnly, call)                           \
  do {                                                           \
    const int id = IdAt(index);                                  \
    if (id == -1) return;                                        \
    for (int r = 0; r < m_rootCount; ++r) {                      \
      Animator* a = m_animators[r];                              \
      const int slot = a != nullptr ? a->findAnimation(id) : -1; \
      if (slot < 0 || ((activeOnly) && !m_active[r])) continue;  \
      call;                                                      \
    }                                                            \
  } while (0)

// Stopping reaches inactive roots as well, unlike the position and speed changes below.
void MultiRootAnimator::stop(int index, bool park) { KQ_EACH_ROOT(false, a->stop(slot, park)); }
void MultiRootAnimator::playToPosition(int index, int target, int ms, bool wrap) {
  KQ_EACH_ROOT(true, a->playToPosition(slot, target, ms, wrap));
}
void MultiRootAnimator::setPosition(int index, int position) {
  KQ_EACH_ROOT(true, a->setPosition(slot, position));
}
void MultiRootAnimator::setPositionRatio(int index, float ratio) {
  KQ_EACH_ROOT(true, a->setPositionRatio(slot, ratio));
}
// A root that is inactive now keeps its old speed, so the speed must be set again after activating
// it.
void MultiRootAnimator::setSpeed(int index, float speed) {
  KQ_EACH_ROOT(true, a->setSpeed(slot, speed));
}
void MultiRootAnimator::goToFirstFrame(int index) { KQ_EACH_ROOT(false, a->goToFirstFrame(slot)); }
void MultiRootAnimator::goToLastFrame(int index) { KQ_EACH_ROOT(false, a->goToLastFrame(slot)); }

#undef KQ_EACH_ROOT

// Answers from the first active root that has the animation, or 0 if there is none. getSpeed and
// getPosition choose the root in the same way.
int MultiRootAnimator::getDuration(int index) const {
  const int id = IdAt(index);
  for (int r = 0; id != -1 && r < m_rootCount; ++r) {
    const int slot =
        m_active[r] && m_animators[r] != nullptr ? m_animators[r]->findAnimation(id) : -1;
    if (slot >= 0) return m_animators[r]->getDuration(slot);
  }
  return 0;
}

float MultiRootAnimator::getSpeed(int index) const {
  const int id = IdAt(index);
  for (int r = 0; id != -1 && r < m_rootCount; ++r) {
    const int slot =
        m_active[r] && m_animators[r] != nullptr ? m_animators[r]->findAnimation(id) : -1;
    if (slot >= 0) return m_animators[r]->getSpeed(slot);
  }
  return 0;
}

int MultiRootAnimator::getPosition(int index) const {
  const int id = IdAt(index);
  for (int r = 0; id != -1 && r < m_rootCount; ++r) {
    const int slot =
        m_active[r] && m_animators[r] != nullptr ? m_animators[r]->findAnimation(id) : -1;
    if (slot >= 0) return m_animators[r]->getPosition(slot);
  }
  return 0;
}

// Combines the active roots by priority: looping, then playing once, then stopped. One looping
// root among stopped ones reports looping; other states report 0.
int MultiRootAnimator::getStatus(int index) const {
  const int id = IdAt(index);
  bool loops = false, plays = false, stopped = false;
  for (int r = 0; id != -1 && r < m_rootCount; ++r) {
    const int slot =
        m_active[r] && m_animators[r] != nullptr ? m_animators[r]->findAnimation(id) : -1;
    if (slot < 0) continue;
    const int status = m_animators[r]->getStatus(slot);
    loops = loops || status == Animator::kLooping;
    plays = plays || status == Animator::kPlayingOnce;
    stopped = stopped || status == Animator::kStopped;
  }
  return loops     ? Animator::kLooping
         : plays   ? Animator::kPlayingOnce
         : stopped ? Animator::kStopped
                   : 0;
}

// The clock of an inactive root stands still, so it resumes where it was left.
void MultiRootAnimator::update(int ms) {
  for (int r = 0; r < m_rootCount; ++r)
    if (m_active[r] && m_animators[r] != nullptr) m_animators[r]->update(ms);
}

// Unlike update, this includes inactive roots, which play may just have moved to an end frame.
void MultiRootAnimator::forceUpdate() {
  for (int r = 0; r < m_rootCount; ++r)
    if (m_animators[r] != nullptr) m_animators[r]->forceUpdate();
}

void MultiRootAnimator::clearAnimations() {
  for (int r = 0; r < m_rootCount; ++r) clearAnimations(r);
}

// Leaves the id list and the active flag as they are. Ids that no root has any more are skipped by
// the lookups until findIndices rebuilds the list.
void MultiRootAnimator::clearAnimations(int rootIndex) {
  if (!ValidRoot(rootIndex) || m_animators[rootIndex] == nullptr) return;
  m_animators[rootIndex]->clearAnimations();
  m_total -= m_counts[rootIndex];
  m_counts[rootIndex] = 0;
}
