// Players of the animations a scene carries. Every animation track is driven
// by an animation controller, and an animation is addressed by its
// controller's user id. Animator finds the controllers under one root and
// plays them (once, looping, towards a position) on its own world clock;
// MultiRootAnimator does the same across roots sharing controller ids.
#ifndef VAYLO_ANIMATOR_H
#define VAYLO_ANIMATOR_H

#include <stddef.h>
#include <stdint.h>

namespace m3g {
class IObject3D;
class IAnimationController;
}  // namespace m3g

class Animator {
 public:
  static constexpr int kSlots = 100;
  enum Status : uint8_t {
    kNone = 0,
    kDiscovered = 1,
    kPlayingOnce = 2,
    kLooping = 3,
    kStopped = 4,
    kMovingToTarget = 5,
  };

  Animator() = default;
  ~Animator();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  int init(m3g::IObject3D* root);
  int findAnimation(int userId) const;
  int getControllerID(int index) const;
  void play(int index, bool loop, int startPosition);
  void stop(int index, bool park);
  void setPosition(int index, int position, int worldTime = -1);
  // The slot's controller under another root, at this animator's world time.
  void setPosition(m3g::IObject3D* otherRoot, int index, int position);
  int getPosition(int index) const;
  void setPositionRatio(int index, float ratio);
  void goToFirstFrame(int index);
  void goToLastFrame(int index);
  float getSpeed(int index) const;
  void setSpeed(int index, float speed);
  int getDuration(int index) const;
  int getStatus(int index) const;
  void playToPosition(int index, int target, int ms, bool wrap);
  void listenForEndAnim(int index);
  int isEndAnim();
  void playAtEnd(int listenedId, int nextUserId, bool loop);
  void update(int ms);
  void forceUpdate() { update(0); }
  int findEmptySlot() const;
  void clearAnimations();
  int getCount() const { return m_count; }
  int getWorldTime() const { return m_worldTime; }

 private:
  struct Slot {
    int32_t id = -1;
    int32_t duration = 0;
    float speed = 1.0f;
    int32_t position = 0;
    m3g::IAnimationController* controller = nullptr;  // one reference once looked up
    uint8_t status = kNone;
  };

  bool Valid(int index) const;
  void Discover(m3g::IObject3D* object, int depth);
  m3g::IAnimationController* Controller(Slot& slot);
  void Apply(Slot& slot, int worldTime);
  void Park(Slot& slot);
  void ReachEnd(const Slot& slot);

  m3g::IObject3D* m_root = nullptr;  // not owned
  Slot m_slots[kSlots];
  int32_t m_worldTime = 0;
  int32_t m_count = 0;
  uint8_t m_listening = 0;
  uint8_t m_playAtEnd = 0;
  uint8_t m_endReached = 0;
  int32_t m_listenedId = -1;
  int32_t m_nextIndex = -1;
  uint8_t m_nextLoop = 0;
};

class MultiRootAnimator {
 public:
  explicit MultiRootAnimator(int rootCount);
  ~MultiRootAnimator();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  int init(m3g::IObject3D* root, int rootIndex);
  void setActive(int rootIndex, bool active);
  void findIndices();
  int findAnimation(int userId) const;
  void play(int index, bool loop, int startPosition);
  void stop(int index, bool park);
  void playToPosition(int index, int target, int ms, bool wrap);
  void setPosition(int index, int position);
  void setPositionRatio(int index, float ratio);
  void setSpeed(int index, float speed);
  void goToFirstFrame(int index);
  void goToLastFrame(int index);
  int getDuration(int index) const;
  float getSpeed(int index) const;
  int getPosition(int index) const;
  int getStatus(int index) const;
  void update(int ms);
  void forceUpdate();
  void clearAnimations();
  void clearAnimations(int rootIndex);
  int getIdCount() const { return m_idCount; }

 private:
  bool ValidRoot(int rootIndex) const { return rootIndex >= 0 && rootIndex < m_rootCount; }
  // The id at index of the distinct list, or -1.
  int IdAt(int index) const;

  int m_rootCount = 0;
  Animator** m_animators = nullptr;  // one per root, owned
  int* m_counts = nullptr;
  int m_total = 0;
  int* m_ids = nullptr;  // distinct controller ids, first appearance first
  int m_idCount = 0;
  uint8_t* m_active = nullptr;
};

#endif  // VAYLO_ANIMATOR_H
