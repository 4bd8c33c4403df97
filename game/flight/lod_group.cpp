// Collectible groups: item set-up from the scene, nearest-item selection
// through a pool of display models, the pull towards the glider, collection
// reports and the saved flags of crystal groups.
#include "LODGroup.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "DataStorage.h"
#include "FlightNames.h"
#include "FlightUtil.h"
#include "TimedChallenge.h"
#include "m3g/kit.h"
#include "np_mem.h"

using namespace flight;

namespace {

// Manages a group of scene items that are shown near the glider, pulled to it and reported as
// collected. The constructor reads the items and settings from the scene and restores saved flags;
// init() activates the group if it is unlocked and not completed, and until then update() does
// nothing. With a pool, update() gives the nearest items a display model each, linked by
// Item::slot; without one it switches the items' own nodes on and off. An item in reach goes
// through attract() to Collected(), which tells the host and the challenge. saveState() writes the
// flags back, at the latest in the destructor.
constexpr int kSubgroupId = 0x0d8b3587;
constexpr int kTypeParam = 0x07744686;
constexpr int kWindowParam = 0x304fe1a4;
constexpr int kRadiusParam = 0x2aa5f273;
constexpr int kAnimationParam = 0x2fe2e227;
constexpr int kPoolParam = 0x0eae06ae;
constexpr int kFacesParam = 0x35ccc009;
constexpr int kGroupUnlockParam = 0x28e4201b;
constexpr int kCompletionParam = 0x3346b95e;

// What setupType() copies for a type name. A resource is the model to load, type selects the event
// sent on collection, and saveKey is a format string for the level number, null where nothing is
// saved.
struct TypeRow {
  const char* name;
  int resource;
  int type;
  bool faces, random;
  const char* saveKey;
};
constexpr TypeRow kTypes[] = {
    {"VILLAGER", 0x0300035b, 0, false, true, nullptr},
    {"THERMAL", 0x030002c4, 0, true, false, nullptr},
    {"STEAM", 0x03000299, 0, true, false, nullptr},
    {"CRYSTAL_BLUE", 0x03000459, 2, false, false, "level%d_crystal1"},
    {"CRYSTAL_PINK", 0x030003c9, 3, false, false, "level%d_crystal2"},
    {"CRYSTAL_GOLD", 0x0300044f, 4, false, false, "level%d_crystal3"},
    {"BOOST", 0x03000391, 5, true, false, nullptr},
    {"FIERY_KEY", 0x030002cd, 0, false, false, nullptr},
    {"SUNFLARE", 0x030003e6, 0, false, false, nullptr},
    {"CRATE", 0x030001e9, 0, false, false, nullptr},
    {"PACKAGE", 0x0300048b, 0, false, false, nullptr},
    {"SNOWFLAKE", 0x03000237, 0, false, false, nullptr},
    {"FEATHER", 0x030001b5, 0, false, false, nullptr},
    {"FLARE", 0x03000333, 0, false, false, nullptr},
    {"BUBBLE", 0x03000274, 0, false, false, nullptr},
    {"FIREWORKS", 0x0300027d, 0, false, false, nullptr},
    {"STARDUST", 0x03000242, 0, true, false, nullptr},
    {"SLOW_MOTION", 0x03000143, 0, false, false, nullptr},
};

float AbsF(float v) { return v < 0 ? -v : v; }

// |v| mod m without overflow for INT_MIN; 0 for m <= 0.
int AbsMod(int v, int m) {
  if (m <= 0) return 0;
  // Negating in unsigned arithmetic keeps INT_MIN defined: its magnitude 2147483648 fits in
  // uint32_t, and with m = 360 the result is 128.
  const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  return static_cast<int>(magnitude % static_cast<uint32_t>(m));
}

// Returns 0 when the parameter is missing, and callers read 0 as no key.
int HashOf(m3g::IObject3D* object, int parameter) {
  char* text = FlightUtil::getUserParameter(object, parameter);
  const int key = text != nullptr ? FlightUtil::getHashKey(text) : 0;
  np_free(text);
  return key;
}

int ReferenceCount(m3g::INode* node) {
  int32_t count = 0;
  // No array is passed because only the count is wanted here.
  if (node != nullptr) node->getReferences(0, nullptr, &count);
  return count;
}

}  // namespace

LODGroup::LODGroup(LODGroupHost* host, int level, m3g::INode* group, bool facesGlider)
    : m_host(host), m_level(level), m_group(group), m_facesGlider(facesGlider) {
  if (group == nullptr) return;
  // The generator state lives in the group and starts from its user id, so its draws do not
  // disturb another group's sequence.
  m_random = group->getUserID();
  FlightUtil::setSeed(&m_random);
  float groupAt[3], subAt[3] = {0, 0, 0};
  group->getTranslation(groupAt);
  const int references = ReferenceCount(group);
  int count = references;
  int s = 0;
  m_subgroup = static_cast<m3g::INode*>(group->find(kSubgroupId));
  if (m_subgroup != nullptr) {
    m_subgroup->getTranslation(subAt);
    s = ReferenceCount(m_subgroup);
    // The subgroup is itself one of the group's references, hence the minus one. With 5 references
    // and 4 items in the subgroup there are 8 items: indices 0 to 3 lie in the group, 4 to 7 in
    // the subgroup.
    count = references + s - 1;
  }
  // Counts from the scene: none below zero, none beyond the bound.
  if (count < 0 || count > kMaxItems || s < 0 || s > count) count = s = 0;
  m_count = count;
  m_subCount = s;
  if (count > 0) {
    m_items = new Item[count];
    m_sort = new float[count];
  }
  char* name = FlightUtil::getUserParameter(group, kTypeParam);
  // setupType() compares with upper-case names exactly. The cast to unsigned char is needed
  // because toupper is undefined for negative values other than EOF.
  if (name != nullptr)
    for (char* p = name; *p; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  const bool crystal = name != nullptr && strncmp(name, "CRYSTAL_", 8) == 0;
  if (count > 0) {
    if (crystal || m_subgroup != nullptr) {
      // These items are found by name, so an item's index follows its number and not the order of
      // the references: k = 0 looks for Item01Transform, k = 11 for Item12Transform. A node that
      // is not found stays null, which later code checks for.
      for (int k = 0; k < count; ++k) {
        char itemName[32];
        snprintf(itemName, sizeof itemName, k + 1 < 10 ? "Item0%dTransform" : "Item%dTransform",
                 k + 1);
        m3g::INode* inside = k < count - s ? group : m_subgroup;
        m_items[k].node = static_cast<m3g::INode*>(inside->find(FlightUtil::getHashKey(itemName)));
        m_items[k].inSubgroup = k >= count - s;
      }
      // Replaces the constructor argument; the type table or the faces parameter can still turn it
      // on below.
      m_facesGlider = crystal;
    } else {
      m3g::IObject3D** refs = new m3g::IObject3D*[count];
      int32_t got = 0;
      group->getReferences(count, refs, &got);
      if (got > count) got = count;
      for (int k = 0; k < got; ++k) m_items[k].node = static_cast<m3g::INode*>(refs[k]);
      delete[] refs;
    }
  }
  for (int k = 0; k < m_count; ++k) {
    Item& item = m_items[k];
    float t[3] = {0, 0, 0};
    if (item.node != nullptr) item.node->getTranslation(t);
    // Folds the parents' offsets into the rest position, since both parents are moved to the
    // origin after this loop. A group at x = 100 with an item at x = 5 gives rest 105, and a
    // direct item's node is set to 105 so that it stays in place.
    for (int i = 0; i < 3; ++i) item.rest[i] = t[i] + groupAt[i] + (item.inSubgroup ? subAt[i] : 0);
    memcpy(item.position, item.rest, sizeof item.rest);
    if (item.node != nullptr) {
      if (!item.inSubgroup) item.node->setTranslation(item.rest[0], item.rest[1], item.rest[2]);
      item.node->setRenderingEnable(0);
    }
  }
  group->setTranslation(0, 0, 0);
  if (m_subgroup != nullptr) m_subgroup->setTranslation(0, 0, 0);
  // The scene stores lengths as whole hundredths: 2500 becomes a window of 25.0. The radius below
  // is read the same way.
  m_window = FlightUtil::getUserParameterInt(group, kWindowParam) / 100.0f;
  m_pool = FlightUtil::getUserParameterInt(group, kPoolParam);
  // A pool size out of range becomes 0, which selects the mode without display models.
  if (m_pool < 0 || m_pool > kMaxPool) m_pool = 0;
  if (m_pool > 0) {
    int resource = 0;
    if (name != nullptr)
      setupType(name, &resource, &m_type, &m_facesGlider, &m_randomHeading, &m_saveKey);
    // Zeroed arrays matter: a slot whose model could not be loaded or duplicated stays null, and
    // Show() passes over it.
    m_models = new m3g::INode*[m_pool]();
    m_modelUsed = new bool[m_pool]();
    m3g::INode* first = resource != 0 ? FlightUtil::LoadModel(resource) : nullptr;
    void* asGroup = nullptr;
    m3g::IGroup* parent = nullptr;
    if (group->QueryInterface(9, &asGroup) == 0) parent = static_cast<m3g::IGroup*>(asGroup);
    for (int i = 0; i < m_pool && first != nullptr; ++i) {
      // The loaded model itself fills slot 0 and the other slots get duplicates of it.
      m3g::INode* model = i == 0 ? first : static_cast<m3g::INode*>(first->duplicate());
      if (model == nullptr) continue;
      model->setRenderingEnable(0);
      if (parent != nullptr) parent->addChild(model);
      m_models[i] = model;
    }
    if (parent != nullptr) parent->Release();
  }
  m_animationLength = FlightUtil::getUserParameterInt(group, kAnimationParam);
  if (m_animationLength > 0)
    for (int k = 0; k < m_count; ++k)
      m_items[k].animationTime = AbsMod(FlightUtil::nextInt(&m_random), m_animationLength);
  if (FlightUtil::getUserParameterInt(group, kFacesParam) != 0) m_facesGlider = true;
  m_radius = FlightUtil::getUserParameterInt(group, kRadiusParam) / 100.0f;
  m_unlockKey = HashOf(group, kGroupUnlockParam);
  m_completion = HashOf(group, kCompletionParam);
  np_free(name);
  DataStorage* store = m_host != nullptr ? m_host->groupStorage() : nullptr;
  // Flags are stored one byte per item in index order. Data shorter than m_count leaves the
  // remaining items uncollected, and longer data is cut off.
  if (m_radius > 0 && m_saveKey != -1 && store != nullptr) {
    int size = 0;
    const char* flags = store->getString(m_saveKey, &size);
    for (int k = 0; flags != nullptr && k < size && k < m_count; ++k)
      if (flags[k] != 0) {
        m_items[k].collected = true;
        ++m_collectedCount;
      }
  }
}

LODGroup::~LODGroup() {
  // Saving comes first because it still needs m_items, and it calls the host, which therefore has
  // to outlive the group.
  saveState();
  for (int k = 0; k < m_count; ++k)
    if (m_items[k].node != nullptr) m_items[k].node->Release();
  if (m_subgroup != nullptr) m_subgroup->Release();
  for (int i = 0; i < m_pool && m_models != nullptr; ++i)
    if (m_models[i] != nullptr) m_models[i]->Release();
  delete[] m_models;
  delete[] m_modelUsed;
  delete[] m_items;
  delete[] m_sort;
}

// Writes the outputs only when a row matches, and the two flags are only ever set to true. An
// unknown name leaves resource at the caller's 0, so no model is loaded.
void LODGroup::setupType(const char* name, int* resource, int* type, bool* facesGlider,
                         bool* randomHeading, int* saveKey) {
  for (const TypeRow& row : kTypes) {
    if (strcmp(name, row.name) != 0) continue;
    *resource = row.resource;
    *type = row.type;
    if (row.faces || row.type >= 2) *facesGlider = true;
    if (row.random) *randomHeading = true;
    if (row.saveKey != nullptr) {
      char key[32];
      // Levels count from 0 in the code but from 1 in the key: m_level 0 with the blue crystal
      // hashes level1_crystal1.
      snprintf(key, sizeof key, row.saveKey, m_level + 1);
      *saveKey = FlightUtil::getHashKey(key);
    }
    return;
  }
}

// With a pool an item is visible while it holds a slot; without one, distance serves as the flag,
// 0 for shown and -1 for hidden.
bool LODGroup::shown(int item) const {
  if (item < 0 || item >= m_count) return false;
  if (m_pool > 0) return m_items[item].slot != -1;
  return m_items[item].distance >= 0;
}

void LODGroup::init(swvVector3D position) {
  DataStorage* store = m_host != nullptr ? m_host->groupStorage() : nullptr;
  // An unlock key of 0 means no lock. With a key but no storage the group stays locked.
  const bool unlocked = m_unlockKey == 0 || (store != nullptr && store->getBoolean(m_unlockKey));
  const bool completed = m_completion != 0 && store != nullptr && store->getBoolean(m_completion);
  if (!unlocked || completed) return;
  m_active = true;
  // Forces the selection in the update below, so that the first items appear without waiting for
  // this group's turn.
  m_forceRefresh = true;
  update(0, position, true);
}

// The reach is a box and not a sphere: with radius 10 and multiplier 1.5 each axis may differ by
// less than 15.
bool LODGroup::WithinReach(const Item& item, swvVector3D p) const {
  const float reach = m_radius * m_multiplier;
  return AbsF(item.position[0] - p.x) < reach && AbsF(item.position[1] - p.y) < reach &&
         AbsF(item.position[2] - p.z) < reach;
}

void LODGroup::PlaceModel(int slot, const float at[3], float scale) {
  if (slot < 0 || m_models == nullptr || m_models[slot] == nullptr) return;
  m_models[slot]->setTranslation(at[0], at[1], at[2]);
  m_models[slot]->setScale(scale, scale, scale);
}

// Takes the first free slot that has a model. If there is none the item keeps slot -1, and
// update() tries again next time because its distance still asks for a model.
void LODGroup::Show(int k) {
  Item& item = m_items[k];
  for (int i = 0; i < m_pool; ++i) {
    if (m_modelUsed[i] || m_models[i] == nullptr) continue;
    m_modelUsed[i] = true;
    item.slot = i;
    PlaceModel(i, item.position, 1);
    m_models[i]->setRenderingEnable(1);
    if (m_animationLength > 0)
      item.animationTime = AbsMod(FlightUtil::nextInt(&m_random), m_animationLength);
    if (m_randomHeading)
      m_models[i]->setOrientation(static_cast<float>(AbsMod(FlightUtil::nextInt(&m_random), 360)),
                                  0, 0, 1);
    return;
  }
}

void LODGroup::Hide(int k) {
  Item& item = m_items[k];
  if (item.slot < 0) return;
  if (m_models[item.slot] != nullptr) m_models[item.slot]->setRenderingEnable(0);
  m_modelUsed[item.slot] = false;
  item.slot = -1;
}

// Time scale affects only the animations; the pull and the respawn countdown run on plain ms.
void LODGroup::update(int ms, swvVector3D position, bool flying) {
  if (!m_active) return;
  if (m_respawn > 0) {
    m_respawn -= ms;
    if (m_respawn <= 0) reset();
  }
  if (m_pool <= 0) {
    for (int k = 0; k < m_count; ++k) {
      Item& item = m_items[k];
      if (item.collected) continue;
      if (m_radius > 0 && (item.timer > 0 || WithinReach(item, position))) {
        attract(ms, position, k);
        if (item.collected) continue;
      }
      const bool show = AbsF(item.position[0] - position.x) < m_window &&
                        AbsF(item.position[1] - position.y) < m_window;
      if (show != (item.distance >= 0)) {
        item.distance = show ? 0 : -1;
        if (item.node != nullptr) {
          item.node->setRenderingEnable(show);
          item.node->setAlphaFactor(0.5f);
        }
      }
    }
    return;
  }
  if (m_subgroup != nullptr) {
    m_subgroupTime += static_cast<int>(ms * m_timeScale);
    m_subgroup->animate(m_subgroupTime);
  }
  const float heading = m_host != nullptr ? m_host->groupHeading() : 0;
  // Choosing the nearest items is done only on this group's turn or when forced. In between, the
  // distances from the last selection stay in force.
  const bool myTurn = m_forceRefresh || m_refresh == m_groupIndex;
  for (int k = 0; k < m_count; ++k) {
    Item& item = m_items[k];
    // An item being pulled is skipped, because attract() sets its position until the pull ends.
    if (item.collected || item.timer > 0 || !item.inSubgroup || item.node == nullptr) continue;
    float t[3];
    item.node->getTranslation(t);
    memcpy(item.position, t, sizeof t);
  }
  if (myTurn) {
    int withDistance = 0;
    for (int k = 0; k < m_count; ++k) {
      Item& item = m_items[k];
      item.distance = -1;
      if (item.collected) continue;
      const float dx = AbsF(item.position[0] - position.x),
                  dy = AbsF(item.position[1] - position.y),
                  dz = AbsF(item.position[2] - position.z);
      // Items in reach or already being pulled count as distance 0, which sorts them ahead of the
      // rest when models are short.
      if (flying && m_radius > 0 && (item.timer > 0 || WithinReach(item, position)))
        item.distance = 0;
      else if (dx < m_window && dy < m_window)
        item.distance = dx + dy + dz;
      if (item.distance >= 0) m_sort[withDistance++] = item.distance;
    }
    if (withDistance > m_pool) {
      // Sorted distances 4, 7, 9, 9, 12 with a pool of 3 give a cut of 9, so only 4 and 7 keep a
      // model. The index m_pool is valid because there are more distances than that.
      quickSort(m_sort, 0, withDistance - 1);
      // Ties with the first distance left out are all dropped.
      const float cut = m_sort[m_pool];
      for (int k = 0; k < m_count; ++k)
        if (m_items[k].distance >= cut) m_items[k].distance = -1;
    }
  }
  m_refresh = m_groupCount > 0 ? (m_refresh + 1) % m_groupCount : 0;
  m_forceRefresh = false;
  for (int k = 0; k < m_count; ++k) {
    Item& item = m_items[k];
    if (item.collected) continue;
    if (flying && m_radius > 0 && (item.timer > 0 || WithinReach(item, position))) {
      attract(ms, position, k);
      if (item.collected) continue;
    } else if ((item.distance != -1) != (item.slot != -1)) {
      if (item.distance != -1)
        Show(k);
      else
        Hide(k);
    } else if (item.slot != -1 && item.inSubgroup) {
      PlaceModel(item.slot, item.position, 1);
    }
    if (item.slot == -1 || m_models[item.slot] == nullptr) continue;
    m3g::INode* model = m_models[item.slot];
    if (m_facesGlider) model->setOrientation(heading, 0, 0, 1);
    if (m_animationLength > 0) {
      item.animationTime += static_cast<int>(ms * m_timeScale);
      item.animationTime = AbsMod(item.animationTime, m_animationLength);
    }
    model->animate(item.animationTime);
  }
}

// The first call only starts the timer; later calls move the item, and true is returned on the
// call that collects it. The caller has to check that the item is in reach.
bool LODGroup::attract(int ms, swvVector3D position, int k) {
  if (k < 0 || k >= m_count) return false;
  Item& item = m_items[k];
  if (item.collected) return false;
  if (item.timer <= 0) {
    item.timer = kPullMs;
    return false;
  }
  item.timer -= ms;
  if (item.timer > 0) {
    // f grows from 0 to 1 over kPullMs. Interpolating from rest to the glider's current position
    // lets the item follow a moving glider; at f = 0.5 it is halfway there and its model is at
    // scale 0.625.
    const float f = 1 - item.timer / static_cast<float>(kPullMs);
    const float glider[3] = {position.x, position.y, position.z};
    for (int i = 0; i < 3; ++i) item.position[i] = item.rest[i] + f * (glider[i] - item.rest[i]);
    if (item.node != nullptr)
      item.node->setTranslation(item.position[0], item.position[1], item.position[2]);
    PlaceModel(item.slot, item.position, 1 - 0.75f * f);
    return false;
  }
  item.timer = 0;
  Collected(k);
  return true;
}

void LODGroup::Collected(int k) {
  Item& item = m_items[k];
  // The item's state is complete before the host or the challenge is told, so their handlers
  // already see it as collected.
  item.collected = true;
  Hide(k);
  if (item.node != nullptr) item.node->setRenderingEnable(0);
  item.distance = -1;
  ++m_collectedCount;
  if (m_host == nullptr) return;
  if (m_type == 5) {
    m_host->groupEvent(kGliderBoostCollected, 0);
    // Type 5 comes back: when this countdown ends, update() calls reset(), which restores the
    // whole group.
    m_respawn = kRespawnMs;
  } else if (m_type >= 2 && m_type <= 4) {
    // For types 2 to 4 the type number is itself the event id.
    m_host->groupEvent(m_type, 0);
  } else {
    m_host->groupEvent(m_challenge != nullptr ? 6 : 5, 0);
  }
  if (m_type != 5 && m_completion != 0) m_host->groupEvent(kGliderAchievement, m_completion);
  if (m_challenge != nullptr) m_challenge->justCollected(k);
}

// The pointer is borrowed, as no reference is added. With a pool it is null while the item has no
// model, and the model may serve another item later.
m3g::INode* LODGroup::itemModel(int item) const {
  if (item < 0 || item >= m_count) return nullptr;
  if (m_pool <= 0) return m_items[item].node;
  const int slot = m_items[item].slot;
  return slot >= 0 && m_models != nullptr ? m_models[slot] : nullptr;
}

void LODGroup::reset() {
  if (m_radius > 0) {
    for (int k = 0; k < m_count; ++k) {
      Item& item = m_items[k];
      item.collected = false;
      item.timer = 0;
      memcpy(item.position, item.rest, sizeof item.rest);
      if (item.node != nullptr) item.node->setTranslation(item.rest[0], item.rest[1], item.rest[2]);
      // Returning to scale 1 undoes the shrinking of an interrupted pull.
      PlaceModel(item.slot, item.rest, 1);
    }
    m_collectedCount = 0;
    m_forceRefresh = true;
  }
  m_respawn = 0;
}

// Cancels pulls in progress and leaves collected items and the count as they are, unlike reset().
void LODGroup::resetAttractions() {
  if (m_radius <= 0) return;
  for (int k = 0; k < m_count; ++k) {
    Item& item = m_items[k];
    if (item.collected || item.timer <= 0) continue;
    item.timer = 0;
    memcpy(item.position, item.rest, sizeof item.rest);
    if (item.node != nullptr) item.node->setTranslation(item.rest[0], item.rest[1], item.rest[2]);
    PlaceModel(item.slot, item.rest, 1);
  }
}

// Sends one event per newly collected item but, unlike Collected(), neither the completion key nor
// a call to the challenge. Returns false when nothing was left to collect, and then nothing is
// saved.
bool LODGroup::collectAll(int type) {
  if (type != m_type || m_radius <= 0 || m_saveKey == -1) return false;
  bool any = false;
  for (int k = 0; k < m_count; ++k) {
    if (m_items[k].collected) continue;
    any = true;
    if (m_host != nullptr && m_type >= 2 && m_type <= 4) m_host->groupEvent(m_type, 0);
    ++m_collectedCount;
    m_items[k].collected = true;
    Hide(k);
  }
  for (int i = 0; i < m_pool; ++i)
    if (m_models[i] != nullptr) m_models[i]->setRenderingEnable(0);
  if (any) saveState();
  return any;
}

void LODGroup::saveState() {
  DataStorage* store = m_host != nullptr ? m_host->groupStorage() : nullptr;
  if (m_radius <= 0 || m_saveKey == -1 || store == nullptr || m_count <= 0) return;
  char* flags = new char[m_count];
  for (int k = 0; k < m_count; ++k) flags[k] = m_items[k].collected ? 1 : 0;
  // The length is passed explicitly because the flags are raw bytes in which 0 is a normal value,
  // not a terminator. Changing the item order would assign saved flags to other items.
  store->addString(m_saveKey, flags, m_count);
  delete[] flags;
}

void LODGroup::disable() {
  // A far-off position puts the items outside the window, which hides the nodes of a group without
  // a pool; Hide() below handles only slots. This has to precede clearing m_active, since update()
  // ignores an inactive group.
  update(0, swvVector3D{10000000, 10000000, 10000000}, true);
  for (int k = 0; k < m_count; ++k) Hide(k);
  m_active = false;
}

void LODGroup::getCollectibleDetails(int* type, int* items, int* collected) const {
  if (type != nullptr) *type = m_type;
  if (items != nullptr) *items = m_count;
  if (collected != nullptr) *collected = m_collectedCount;
}

void LODGroup::swap(float* a, float* b) {
  const float t = *a;
  *a = *b;
  *b = t;
}

// Expects pivot to equal values[first]. For 5, 8, 3, 6, 2 the loop gives 5, 3, 2, 6, 8 with split
// at 2, and the last swap gives 2, 3, 5, 6, 8: smaller values lie left of the returned index, the
// others right of it.
int LODGroup::splitArray(float* values, float pivot, int first, int last) {
  int split = first;
  for (int i = first + 1; i <= last; ++i)
    if (values[i] < pivot) swap(&values[++split], &values[i]);
  swap(&values[first], &values[split]);
  return split;
}

void LODGroup::quickSort(float* values, int first, int last) {
  // An empty or one-element range ends at once, including the range with last below first that
  // arises when the pivot lands at an end.
  while (first < last) {
    const int split = splitArray(values, values[first], first, last);
    // Recurse into the smaller side, loop over the larger: bounded depth.
    if (split - first < last - split) {
      quickSort(values, first, split - 1);
      first = split + 1;
    } else {
      quickSort(values, split + 1, last);
      last = split - 1;
    }
  }
}
