// A level's flock: members wander inside up to five areas until the player
// starts the job of carrying them one by one to the drop point; the flight
// time of the whole job is judged against the level's limit and best time.
#ifndef VAYLO_FLOCK_H
#define VAYLO_FLOCK_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "FlightNames.h"
#include "swvVector3D.h"

namespace m3g {
class INode;
class ITransform;
class IWorld;
}  // namespace m3g
class DataStorage;
class UI;

// What flocks and timed challenges take from the glider and the controller.
class ChallengeHost {
 public:
  virtual ~ChallengeHost() {}
  // Glider event id with up to three values; the event's result (25: an
  // achievement awarded now).
  virtual int craftEvent(int id, int a, int b, int c) = 0;
  virtual flight::GliderState craftFlightState() = 0;
  virtual void playSound(int slot) = 0;
  virtual DataStorage* settings() = 0;
  virtual UI* ui() = 0;
  // Controller event 11: a result banner (body owned by the caller).
  virtual void showResult(int headerText, const wchar_t* body, int image, int soundSlot) = 0;
  // Controller event 13: closes any popup.
  virtual void closePopup() = 0;
};

class Flock {
 public:
  static constexpr int kMaxAreas = 5;
  // Members are counts of the level's user parameters: bounded.
  static constexpr int kMaxMembers = 64;
  enum MemberState : int {
    kFree = 0,
    kPickingUp = 1,
    kCarried = 2,
    kDelivering = 3,
    kDelivered = 4
  };

  struct Member {
    m3g::INode* model = nullptr;
    m3g::INode* marker = nullptr;
    float position[3] = {};
    float velocity[3] = {};
    int32_t walkMs = 0;
    float speed = 0;
    int32_t state = kFree;
    float heading = 0;
    float turn = 0;
    int32_t animationMs = 0;
    int32_t area = 0;
  };
  struct Area {
    float centre[3] = {};
    float radius = 0;
    float height = 0;
    int32_t count = 0;
  };

  Flock(ChallengeHost* host, m3g::IWorld* world, int level, m3g::INode* flockNode,
        m3g::INode* decoration);
  ~Flock();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  void enable();
  void disable();
  void startAttraction();
  void update(int ms, swvVector3D glider, m3g::INode* carryPoint, float heading, float bank,
              bool flying);
  void getTargetData(bool* hasTarget, swvVector3D* target) const;
  int getCarryWeight() const;
  void resetMember(int member);
  void resetCarriedMember();
  void reset();
  void pickRandomLocation(int member, bool initial);
  void processResult();
  void setAttractDistanceMultipler(float m) { m_reachMultiplier = m; }

  int memberCount() const { return m_memberCount; }
  const Member& member(int i) const { return m_members[i]; }
  // The member's place in the world (its node's translation plus the flock node's).
  void memberWorldPosition(int i, float out[3]) const;
  int carried() const { return m_carried; }
  int areaCount() const { return m_areaCount; }
  const Area& area(int i) const { return m_areas[i]; }
  const Area& dropArea() const { return m_drop; }
  bool running() const { return m_running != 0; }
  bool resultPending() const { return m_resultPending != 0; }
  int elapsed() const { return m_elapsed; }
  int weight() const { return m_weight; }
  int bestTimeKey() const { return m_bestKey; }

 private:
  Flock(const Flock&) = delete;
  Flock& operator=(const Flock&) = delete;

  void RandomOffset(float radius, float height, float out[3]);
  int Random() { return nextRandom(); }
  int nextRandom();
  bool CarryPoint(m3g::INode* carryPoint, float out[3]);
  void Place(Member& m, const float at[3], float angle, float scale);

  ChallengeHost* m_host;
  int32_t m_level;
  m3g::ITransform* m_transform = nullptr;
  float m_window = 0, m_reach = 0, m_reachMultiplier = 1, m_carriedScale = 0.66f;
  m3g::INode* m_flockNode;
  m3g::INode* m_decoration;
  float m_origin[3] = {};
  Area m_areas[kMaxAreas];
  Area m_drop;
  int32_t m_areaCount = 0;
  float m_dropSpot[3] = {};
  int32_t m_memberCount = 0;
  int32_t m_weight = 2;
  int32_t m_achievement = 0;
  int32_t m_animation = 0;
  Member* m_members = nullptr;
  int64_t m_random = 0;
  int32_t m_carried = -1;
  int32_t m_timer = 0;
  uint8_t m_running = 0;
  uint8_t m_resultPending = 0;
  int32_t m_elapsed = 0;
  int32_t m_bestKey = 0;
  uint8_t m_randomDrop = 0;
  int32_t m_counterImage = -1;
};

#endif  // VAYLO_FLOCK_H
