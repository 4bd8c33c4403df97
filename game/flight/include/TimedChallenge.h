// A level's timed challenge: a collectible group armed at the launch from the
// level's pad that must be collected within the time limit; slow-motion items
// slow its clock to a quarter for ten seconds. The score is judged against
// the best when the clock runs out.
#ifndef VAYLO_TIMEDCHALLENGE_H
#define VAYLO_TIMEDCHALLENGE_H

#include <stddef.h>
#include <stdint.h>

#include "Flock.h"
#include "swvVector3D.h"

namespace m3g {
class INode;
}  // namespace m3g

// The collectible group a challenge runs on, as far as the challenge uses it.
class ChallengeGroup {
 public:
  virtual ~ChallengeGroup() {}
  virtual void init(swvVector3D position) = 0;
  virtual void update(int ms, swvVector3D position, bool flying) = 0;
  virtual void disable() = 0;
  virtual void reset() = 0;
  virtual bool isActive() const = 0;
  virtual void setActive(bool active) = 0;
  virtual int itemCount() const = 0;
  virtual int collectedCount() const = 0;
  // Item model (not owned), whether it is shown and collected, its animation time.
  virtual m3g::INode* itemModel(int item) = 0;
  virtual bool itemShown(int item) const = 0;
  virtual bool itemCollected(int item) const = 0;
  virtual int itemAnimationTime(int item) const = 0;
  virtual void setTimeScale(float scale) = 0;
  virtual void setSubgroupAnimationTime(int ms) = 0;
  // The model resource of a named item type (upper case), 0 when unknown.
  virtual uint32_t setupType(const char* type) = 0;
};

class TimedChallenge {
 public:
  static constexpr int kWarningMs = 3500;
  static constexpr int kShrinkMs = 1000;

  TimedChallenge(ChallengeHost* host, ChallengeGroup* group, int level, m3g::INode* groupNode);
  ~TimedChallenge();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  void init(swvVector3D position);
  void reset();
  void update(int ms, swvVector3D position, bool flying);
  float getTimeRatio() const;
  void setSlowMotion(float scale, int ms);
  void justCollected(int item);
  void processResult();

  int limit() const { return m_limit; }
  int elapsed() const { return m_elapsed; }
  int slowMotionLeft() const { return m_slowMs; }
  float timeScale() const { return m_timeScale; }
  int slowMotionCount() const { return m_slowCount; }
  int slowMotionItem(int i) const { return m_slowItems[i]; }
  m3g::INode* marker(int i) const { return m_markers[i]; }
  int bestScoreKey() const { return m_key; }

 private:
  TimedChallenge(const TimedChallenge&) = delete;
  TimedChallenge& operator=(const TimedChallenge&) = delete;

  ChallengeHost* m_host;
  ChallengeGroup* m_group;  // not owned
  int32_t m_level;
  int32_t m_key = 0;
  int32_t m_limit = -1;
  int32_t m_elapsed = 0;
  int32_t m_slowMs = 0;
  float m_timeScale = 1;
  int32_t m_slowCount = 0;
  int32_t* m_slowItems = nullptr;
  m3g::INode** m_markers = nullptr;
  int64_t m_random = 0;
};

#endif  // VAYLO_TIMEDCHALLENGE_H
