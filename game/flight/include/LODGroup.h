// One group of collectibles of a level: item positions and collected flags,
// the nearest items shown through a small pool of display models (or every
// item within a window when there is no pool), the pull towards the glider
// and the report of a collection. Crystal groups keep their collected items
// in the settings store.
#ifndef VAYLO_LODGROUP_H
#define VAYLO_LODGROUP_H

#include <stdint.h>

#include "Camera.h"

namespace m3g {
class INode;
}  // namespace m3g

class DataStorage;
class TimedChallenge;

// What a group takes from the glider that owns it: the settings store of the
// crystal groups' collected items, the heading items turn to face, and the
// glider events a collection reports.
class LODGroupHost {
 public:
  virtual ~LODGroupHost() {}
  // The settings store, or null.
  virtual DataStorage* groupStorage() = 0;
  virtual float groupHeading() = 0;
  // Glider event id with argument a.
  virtual int groupEvent(int id, int a) = 0;
};

class LODGroup {
 public:
  // Bounds on counts read from scenes: more makes no items (or no pool).
  static constexpr int kMaxItems = 4096;
  static constexpr int kMaxPool = 64;
  static constexpr int kPullMs = 1000;
  static constexpr int kRespawnMs = 3000;

  LODGroup(LODGroupHost* host, int level, m3g::INode* group, bool facesGlider);
  ~LODGroup();
  LODGroup(const LODGroup&) = delete;
  LODGroup& operator=(const LODGroup&) = delete;

  void setupType(const char* name, int* resource, int* type, bool* facesGlider, bool* randomHeading,
                 int* saveKey);
  void init(swvVector3D position);
  void update(int ms, swvVector3D position, bool flying);
  bool attract(int ms, swvVector3D position, int item);
  void reset();
  void resetAttractions();
  bool collectAll(int type);
  void saveState();
  void disable();
  void getCollectibleDetails(int* type, int* items, int* collected) const;
  int getType() const { return m_type; }
  void setAttractDistanceMultipler(float multiplier) { m_multiplier = multiplier; }
  static void quickSort(float* values, int first, int last);
  static int splitArray(float* values, float pivot, int first, int last);
  static void swap(float* a, float* b);

  // Written by the glider after construction.
  int m_groupCount = 1;
  int m_groupIndex = 0;

  // Read-outs for the tests.
  bool active() const { return m_active; }
  int itemCount() const { return m_count; }
  int poolSize() const { return m_pool; }
  bool shown(int item) const;
  bool collected(int item) const { return item >= 0 && item < m_count && m_items[item].collected; }
  const float* itemPosition(int item) const { return m_items[item].position; }
  int respawnTimer() const { return m_respawn; }

  // A timed challenge's group: collections report glider event 6 and then reach
  // the challenge (its slow-motion items); the clock rate scales the animations.
  void setChallenge(TimedChallenge* challenge) { m_challenge = challenge; }
  void setActive(bool active) { m_active = active; }
  void setTimeScale(float scale) { m_timeScale = scale; }
  void setSubgroupAnimationTime(int ms) { m_subgroupTime = ms; }
  int collectedCount() const { return m_collectedCount; }
  // The model showing the item: its pool model, or its own node without a pool.
  m3g::INode* itemModel(int item) const;
  int itemAnimationTime(int item) const {
    return item >= 0 && item < m_count ? m_items[item].animationTime : 0;
  }

 private:
  struct Item {
    m3g::INode* node = nullptr;  // one reference
    float position[3] = {0, 0, 0};
    float rest[3] = {0, 0, 0};
    int slot = -1;
    int animationTime = 0;
    bool inSubgroup = false;
    int timer = 0;
    bool collected = false;
    float distance = -1;
  };
  bool WithinReach(const Item& item, swvVector3D position) const;
  void Show(int item);
  void Hide(int item);
  void PlaceModel(int slot, const float at[3], float scale);
  void Collected(int item);

  LODGroupHost* m_host;
  int m_level;
  float m_window = 0, m_radius = 0;
  m3g::INode* m_group;  // not owned
  m3g::INode* m_subgroup = nullptr;
  Item* m_items = nullptr;
  int m_count = 0, m_subCount = 0;
  float* m_sort = nullptr;
  int m_collectedCount = 0;
  int m_animationLength = 0;
  int m_pool = 0;
  m3g::INode** m_models = nullptr;
  bool* m_modelUsed = nullptr;
  int64_t m_random = 0;
  int m_type = 0;
  int m_saveKey = -1;
  bool m_active = false, m_facesGlider = false, m_randomHeading = false;
  int m_respawn = 0;
  float m_multiplier = 1;
  int m_subgroupTime = 0;
  int m_unlockKey = 0, m_completion = 0;
  int m_refresh = 0;
  bool m_forceRefresh = false;
  float m_timeScale = 1;
  TimedChallenge* m_challenge = nullptr;  // not owned
};

#endif  // VAYLO_LODGROUP_H
