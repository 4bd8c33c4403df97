// The glider: construction over the world scene and the level scenes, level
// entry with pads and thermals, the flight model, the probes, landing,
// respawn and the saved statistics. Its state steps, trips, trigger zones and
// events sit beside it (craft_steps.cpp, craft_trips.cpp, craft_zones.cpp,
// craft_events.cpp).
#include "Craft.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "Animator.h"
#include "CSwerve.h"
#include "DataStorage.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "LODGroup.h"
#include "UI.h"
#include "craft_wing.h"
#include "m3g/kit.h"
#include "np_mem.h"

using namespace flight;
using namespace craftwing;

namespace {

constexpr float kPiF = 3.14159265358979f;
constexpr float kDeg = kPiF / 180.0f;
constexpr int kWorldScene = 0x030003ae;
constexpr int kBodyModel = 0x03000211;
// The first three ids are the camera rig's yaw, roll and pitch nodes in that order, and the fourth
// is cast to the camera itself.
constexpr int kRigIds[4] = {0x2537bd48, 0x18e20f21, 0x0c8c60fa, 0x26a46f77};
constexpr int kSkyId = 0x3791f478;
constexpr int kSkyMeshId = 0x316511d9;
constexpr int kBankId = 0x2a908536;
constexpr int kTipIds[2] = {0x3d8c70ee, 0x0910ddc4};
constexpr int kShadowId = 0x09c9738a;
constexpr int kLevelScenes[Craft::kLevels] = {0x03000512, 0x03000511, 0x0300050d, 0x0300050c,
                                              0x0300050f, 0x0300050e, 0x0300050b};
// The order is fixed by the code that indexes it: 0 is the overview, 1 the detail container, 2 to
// 11 the first ten pads, 14 the collision group, 15 the groups, 16 the remaining pad entry, 18 the
// thermals, 19 the animation root and 23 the level's sky. The last id equals kSkyId, so the
// level's sky is looked up below its own detail node.
constexpr int kLevelNodeIds[Craft::kNodesPerLevel] = {
    0x0de967a6, 0x0ecb1339, 0x1f311015, 0x3b5c6914, 0x356ffd11, 0x2f83910e, 0x2997250b, 0x031e7daf,
    0x3d3211ac, 0x3745a5a9, 0x315939a6, 0x27ae4c9b, 0x2ef7e225, 0x333e8d35, 0x0ffbf57f, 0x2e7108eb,
    0x32ea84cf, 0x040d60cb, 0x07fe7c93, 0x1ea119aa, 0x0befc615, 0x0bd10bb6, 0x0b0575c6, 0x3791f478};
constexpr int kCollisionEntry = 14;
constexpr int kThermalEntry = 18;
constexpr int kSkyEntry = 23;
constexpr int kGroupsEntry = 15, kAnimRootEntry = 19;
constexpr int kLevelSkyMeshes[3] = {0x3f1a2295, 0x0c7c79e8, 0x2a511d02};
constexpr int kLevelSkyLayers[3] = {-10, -10, -9};
constexpr int kSurfaceA = 0x1196d856, kSurfaceB = 0x2cbf4918;
// Thermal user parameters.
constexpr int kWidthParam = 0x39c125da, kDepthParam = 0x39c125db, kHeightParam = 0x39c125dc;
constexpr int kStrengthParam = 0x2f5c6a9b, kSteamParam = 0x094ea14e, kUnlockParam = 0x28e4201b;

// Saved keys.
constexpr int kKeyLevel = 0x0791bc6b, kKeyReward = 0x31ca243e, kKeyNewGame = 0x196b31c0;
constexpr int kKeyBestSpeed = 0x1b00d0de, kKeyBestHeight = 0x3bf86287;
constexpr int kKeyLongestTime = 0x1ded15d9, kKeyLongestDistance = 0x2ff39ba3;
constexpr int kKeyTotalTime = 0x0c8bf14b, kKeyTotalDistance = 0x34d647e2;
constexpr int kKeyOrigin[3] = {0x2e530077, 0x2dbcfb30, 0x12d90a17};
constexpr int kKeyWing = 0x3db642b0, kKeyStyle = 0x1215956f;
constexpr int kAchievementHeight[3] = {1, 2, 3};  // indexes of 125, 375 and 625 in the flags

// Milliseconds added to a counter that stops at INT_MAX (24.8 days) instead of wrapping.
int AddMsSaturating(int time, int ms) { return time > INT_MAX - ms ? INT_MAX : time + ms; }

// Stored values as the glider may use them, whatever a damaged or edited file holds: counters
// (milliseconds, games) and distances are never negative, and floats are finite (a NaN or
// infinite record could never be beaten and would show as garbage).
int StoredCount(int stored) { return stored < 0 ? 0 : stored; }
float StoredAmount(float stored) { return isfinite(stored) && stored > 0 ? stored : 0; }

// Gives the appearance of each mesh found below root its rendering layer.
void SetMeshLayers(m3g::INode* root, const int* meshes, const int* layers, int count) {
  // A null root does nothing and a missing mesh is skipped. The reference from each find is given
  // back whether or not the object is a mesh.
  for (int i = 0; root != nullptr && i < count; ++i) {
    m3g::IObject3D* mesh = root->find(meshes[i]);
    if (mesh == nullptr) continue;
    if (mesh->getType() == m3g::kTypeMesh) {
      m3g::IAppearance* appearance = static_cast<m3g::IMesh*>(mesh)->getAppearance(0);
      if (appearance != nullptr) {
        appearance->setLayer(layers[i]);
        appearance->Release();
      }
    }
    mesh->Release();
  }
}

// Clearing the pointer makes a second call on the same field harmless.
void ReleaseNode(m3g::INode*& node) {
  if (node != nullptr) node->Release();
  node = nullptr;
}

}  // namespace

// Returns 0 when the parameter is missing. The text belongs to the caller and is freed after
// hashing.
int Craft::HashParam(m3g::IObject3D* object, int parameter) {
  char* text = FlightUtil::getUserParameter(object, parameter);
  const int key = text != nullptr ? FlightUtil::getHashKey(text) : 0;
  np_free(text);
  return key;
}

// The result carries the reference from find; whoever keeps it must release it.
m3g::INode* Craft::FindNode(m3g::IObject3D* root, int id) {
  if (root == nullptr) return nullptr;
  return static_cast<m3g::INode*>(root->find(id));
}

// Builds the scene before it reads saved values: world, rig and body first, then the levels, whose
// nodes the triggers and animations need, then the camera, storage and wing. A failed load leaves
// null nodes, which later code tests for.
Craft::Craft(m3g::ISwerve* system, CraftHost* host) : m_system(system), m_host(host) {
  if (system != nullptr) {
    void* out = nullptr;
    // m_transform and m_ray are scratch objects shared by the position lookups and the probes, so
    // a result in them lasts until the next use. Without m_ray the probes report no hit.
    if (system->createObject(26, &out) == 0) m_transform = static_cast<m3g::ITransform*>(out);
    out = nullptr;
    if (system->createObject(21, &out) == 0) m_ray = static_cast<m3g::IRayIntersection*>(out);
  }
  CSwerve* swerve = CSwerve::GetInstance();
  m3g::IObject3D* root = swerve != nullptr ? swerve->LoadM3GResource(kWorldScene) : nullptr;
  if (root != nullptr) {
    void* world = nullptr;
    // The query gives m_world its own reference, so the loaded root can be released right after.
    if (root->QueryInterface(31, &world) == 0) m_world = static_cast<m3g::IWorld*>(world);
    root->Release();
  }
  for (int i = 0; i < 4; ++i) m_rig[i] = FindNode(m_world, kRigIds[i]);
  m_sky = FindNode(m_world, kSkyId);
  static constexpr int kSkyLayer = -10;
  SetMeshLayers(m_sky, &kSkyMeshId, &kSkyLayer, 1);
  SetupWorldNodes();
  m3g::IObject3D* body =
      swerve != nullptr && m_world != nullptr ? swerve->LoadM3GResource(kBodyModel) : nullptr;
  if (body != nullptr) {
    // The model's scene root holds the body as its first child; it moves into the world.
    m3g::INode* top = GetINodeChild(static_cast<m3g::INode*>(body), 0);
    if (top != nullptr) {
      void* group = nullptr;
      if (body->QueryInterface(9, &group) == 0) {
        // A node can have one parent at a time, so it leaves the model's root before it joins the
        // world.
        static_cast<m3g::IGroup*>(group)->removeChild(top);
        static_cast<m3g::IGroup*>(group)->Release();
      }
      m_world->addChild(top);
      m_body = top;
    }
    body->Release();
  }
  if (m_body != nullptr) {
    float o[4];
    m_body->getOrientation(o);
    // Just the axis is kept, since WriteNodes supplies the angle. An axis of zero length could not
    // turn the node, so the default stays.
    if (o[1] != 0 || o[2] != 0 || o[3] != 0) memcpy(m_bodyAxis, o + 1, sizeof m_bodyAxis);
    m_bankNode = FindNode(m_body, kBankId);
    if (m_bankNode != nullptr) {
      m_bankNode->getOrientation(o);
      if (o[1] != 0 || o[2] != 0 || o[3] != 0) memcpy(m_bankAxis, o + 1, sizeof m_bankAxis);
      // The pitch node hangs below the bank node, which hangs below the body, so heading, bank and
      // pitch are applied one inside the other.
      m_pitchNode = GetINodeChild(m_bankNode, 0);
      if (m_pitchNode != nullptr) {
        m_pitchNode->getOrientation(o);
        if (o[1] != 0 || o[2] != 0 || o[3] != 0) memcpy(m_pitchAxis, o + 1, sizeof m_pitchAxis);
      }
    }
    for (int i = 0; i < 2; ++i) m_tips[i] = FindNode(m_body, kTipIds[i]);
    m_shadow = FindNode(m_body, kShadowId);
  }
  // Must come before the triggers and the animations, which work on the level nodes filled in
  // here.
  LoadLevels();
  if (m_world != nullptr)
    for (int l = 0; l < kLevels; ++l)
      if (m_levelNodes[l][1] != nullptr) ReadTriggers(l);
  SetupAnimations();
  m_camera =
      new Camera(m_world, m_rig[0], m_rig[1], m_rig[2], static_cast<m3g::ICamera*>(m_rig[3]));
  // Touches reach the camera in the controller's screen pixels (a host without
  // a screen gives 0, which the camera ignores).
  int width = 0, height = 0;
  if (m_host != nullptr) m_host->craftScreenSize(&width, &height);
  m_camera->setScreenSize(width, height);
  ScreenFromController();
  int wing = 0, style = 0;
  // Without storage the records keep their initial values, and wing 0 in style 0 is used.
  if (DataStorage* s = Storage()) {
    m_newGameCounter = StoredCount(s->getInt(kKeyNewGame));
    m_pendingReward = StoredReward(s->getInt(kKeyReward));
    m_bestSpeed = StoredAmount(s->getFloat(kKeyBestSpeed));
    m_bestHeight = StoredAmount(s->getFloat(kKeyBestHeight));
    m_longestTime = StoredCount(s->getInt(kKeyLongestTime));
    m_longestDistance = StoredAmount(s->getFloat(kKeyLongestDistance));
    m_totalTime = StoredCount(s->getInt(kKeyTotalTime));
    m_totalDistance = StoredAmount(s->getFloat(kKeyTotalDistance));
    for (int i = 0; i < 3; ++i)
      if (s->hasFloat(kKeyOrigin[i])) m_accelOrigin[i] = s->getFloat(kKeyOrigin[i]);
    for (int i = 0; i < 18; ++i) m_achievements[i] = s->getBoolean(kAchievementKeys[i]) ? 1 : 0;
    for (int w = 0; w < GameConfig::kWingCount; ++w) {
      char name[32];
      // Wing 0 is stored under the hash of "wing1_boostsStored". saveState builds the same name,
      // so the two must change together.
      snprintf(name, sizeof name, "wing%d_boostsStored", w + 1);
      // A wing holds at most its capacity.
      int capacity = 0;
      GameConfig::getWingDetails(w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &capacity, nullptr);
      m_charge[w] = fminf(StoredAmount(s->getFloat(FlightUtil::getHashKey(name))),
                          static_cast<float>(capacity > 0 ? capacity : 0));
    }
    if (s->hasInt(kKeyWing)) wing = s->getInt(kKeyWing);
    if (s->hasInt(kKeyStyle)) style = s->getInt(kKeyStyle);
  }
  // A stored choice outside the known wings or the 16 styles falls back to 0 before it can index a
  // table.
  if (wing < 0 || wing >= GameConfig::kWingCount) wing = 0;
  if (style < 0 || style > 15) style = 0;
  setCraftStyle(wing, style);
  m_pad = 0;
  Respawn();
  m_position[0] = m_position[1] = m_position[2] = 0;
  m_state = kStateOnPad;
}

// The state is saved first, while the groups still exist, and the groups go before the level nodes
// they were built on. The camera only borrows the rig nodes and the world, and its destructor does
// not use them.
Craft::~Craft() {
  saveState();
  DestroyChallenges();
  ReleaseAnimations();
  for (int l = 0; l < kLevels; ++l)
    for (int i = 0; i < m_groupCount[l]; ++i) delete m_groups[l][i];
  for (int l = 0; l < kLevels; ++l) {
    for (m3g::INode*& node : m_levelNodes[l]) ReleaseNode(node);
    delete[] m_thermals[l];
    for (int i = 0; i < m_triggerCount[l]; ++i)
      if (m_triggers[l][i].moving != nullptr) m_triggers[l][i].moving->Release();
    delete[] m_triggers[l];
  }
  for (m3g::INode*& node : m_rig) ReleaseNode(node);
  for (m3g::INode*& node : m_tips) ReleaseNode(node);
  ReleaseNode(m_sky);
  ReleaseNode(m_shadow);
  ReleaseNode(m_pitchNode);
  ReleaseNode(m_bankNode);
  ReleaseNode(m_body);
  if (m_projection != nullptr) m_projection->Release();
  delete m_camera;
  if (m_world != nullptr) m_world->Release();
  if (m_transform != nullptr) m_transform->Release();
  if (m_ray != nullptr) m_ray->Release();
}

DataStorage* Craft::storage() const { return Storage(); }

// Asks for the number of children, then fetches at most kMaxGroups of them. The array's references
// are given back once the groups are built.
void Craft::MakeGroups(int level) {
  m3g::INode* container = m_levelNodes[level][15];
  if (container == nullptr) return;
  int32_t count = 0;
  container->getReferences(0, nullptr, &count);
  if (count <= 0) return;
  if (count > kMaxGroups) count = kMaxGroups;
  m3g::IObject3D* refs[kMaxGroups] = {};
  int32_t got = 0;
  container->getReferences(count, refs, &got);
  if (got > count) got = count;
  for (int i = 0; i < got; ++i) {
    m_groups[level][i] = new LODGroup(this, level, static_cast<m3g::INode*>(refs[i]), false);
    refs[i]->Release();
  }
  m_groupCount[level] = got;
  for (int i = 0; i < got; ++i) {
    LODGroup* g = m_groups[level][i];
    // The number of groups is known only after the first loop, so it is handed out in a second
    // one. Item types 2 to 4 map to colours 0 to 2: type 3 with 10 items, 4 of them collected,
    // adds 10 to the totals of colour 1 and 4 to its collected count.
    g->m_groupCount = got;
    g->m_groupIndex = i;
    int type = 0, items = 0, collected = 0;
    g->getCollectibleDetails(&type, &items, &collected);
    if (type >= 2 && type <= 4) {
      m_crystals[level][type - 2] += items;
      m_crystalTotal[type - 2] += items;
      m_crystalsCollected[level][type - 2] += collected;
    }
  }
}

// Returns null without a host, so callers test the result before they use it.
DataStorage* Craft::Storage() const { return m_host != nullptr ? m_host->craftStorage() : nullptr; }

int Craft::Event(int id, int a) {
  return m_host != nullptr ? m_host->craftControllerEvent(id, a) : 0;
}

void Craft::LoadLevels() {
  CSwerve* swerve = CSwerve::GetInstance();
  if (m_world == nullptr || swerve == nullptr) return;
  for (int l = 0; l < kLevels; ++l) {
    m3g::INode* anchor = FindNode(m_world, kAnchors[l]);
    // A level without an anchor or a scene is skipped and its nodes stay null; hasLevel then
    // refuses to enter it.
    if (anchor == nullptr) continue;
    float at[3];
    anchor->getTranslation(at);
    anchor->Release();
    m3g::IObject3D* scene = swerve->LoadM3GResource(kLevelScenes[l]);
    if (scene == nullptr) continue;
    // The overview and the detail container move from the scene into the world.
    for (int e = 0; e < 2; ++e) {
      m3g::INode* node = FindNode(scene, kLevelNodeIds[e]);
      if (node == nullptr) continue;
      m3g::INode* parent = node->getParentNode();
      void* group = nullptr;
      if (parent != nullptr && parent->QueryInterface(9, &group) == 0) {
        // The node leaves its scene before it joins the world, and the reference held here keeps
        // it alive between the two and after the scene is released.
        static_cast<m3g::IGroup*>(group)->removeChild(node);
        static_cast<m3g::IGroup*>(group)->Release();
      }
      float t[3];
      node->getTranslation(t);
      // The anchor's place in the world is added to the node's own: an anchor at x = 100 and a
      // node at x = 5 give 105.
      node->setTranslation(t[0] + at[0], t[1] + at[1], t[2] + at[2]);
      m_world->addChild(node);
      m_levelNodes[l][e] = node;
    }
    scene->Release();
    // The other entries lie inside the detail container, so they are looked up there. Without the
    // container FindNode returns null for them.
    for (int e = 2; e < kNodesPerLevel; ++e)
      m_levelNodes[l][e] = FindNode(m_levelNodes[l][1], kLevelNodeIds[e]);
    // Picks, collectibles, thermals and the animation root work in their
    // container's frame: their own offsets move into their children.
    for (int e : {kCollisionEntry, kGroupsEntry, kThermalEntry, kAnimRootEntry})
      FlightUtil::normalizePosition(m_levelNodes[l][e]);
    SetMeshLayers(m_levelNodes[l][kSkyEntry], kLevelSkyMeshes, kLevelSkyLayers, 3);
    MakeGroups(l);
    MakeChallenges(l);
    ReadThermals(l);
  }
}

// Read afresh on entering a level; resetting the entry first keeps a missing pad from showing old
// values.
void Craft::ReadPads(int level) {
  for (int p = 0; p < kPads; ++p) {
    Pad& pad = m_pads[level][p];
    pad = Pad();
    m3g::INode* node = m_levelNodes[level][p < 10 ? 2 + p : 16];
    if (node == nullptr) continue;
    // Pads are placed through the world: their translation within the level's container.
    float t[3];
    if (!Camera::WorldPosition(node, m_world, m_transform, t)) node->getTranslation(t);
    memcpy(pad.position, t, sizeof t);
    node->getOrientation(pad.orientation);
    // A turn about -z is the opposite turn about +z, so 90 about -z becomes -90. Respawn takes the
    // angle as the heading and ignores the axis.
    if (pad.orientation[3] == -1) {
      pad.orientation[3] = 1;
      pad.orientation[0] = -pad.orientation[0];
    }
    pad.present = true;
  }
}

// Sizes are stored in hundredths, so 1250 means 12.5 units. The array is allocated here and freed
// in the destructor; m_thermalCount covers just the entries filled in.
void Craft::ReadThermals(int level) {
  m3g::INode* container = m_levelNodes[level][kThermalEntry];
  if (container == nullptr) return;
  int32_t count = 0;
  container->getReferences(0, nullptr, &count);
  if (count <= 0) return;
  if (count > kMaxThermals) count = kMaxThermals;
  m3g::IObject3D* refs[kMaxThermals] = {};
  int32_t got = 0;
  container->getReferences(count, refs, &got);
  if (got > count) got = count;
  m_thermals[level] = new Thermal[count];
  for (int i = 0; i < got; ++i) {
    m3g::IObject3D* ref = refs[i];
    Thermal& th = m_thermals[level][m_thermalCount[level]];
    {
      float t[3];
      if (!Camera::WorldPosition(static_cast<m3g::INode*>(ref), m_world, m_transform, t))
        static_cast<m3g::INode*>(ref)->getTranslation(t);
      memcpy(th.position, t, sizeof t);
      th.width = FlightUtil::getUserParameterInt(ref, kWidthParam) / 100.0f;
      th.depth = FlightUtil::getUserParameterInt(ref, kDepthParam) / 100.0f;
      th.height = FlightUtil::getUserParameterInt(ref, kHeightParam) / 100.0f;
      th.strength = FlightUtil::getUserParameterFloat(ref, kStrengthParam);
      char* steam = FlightUtil::getUserParameter(ref, kSteamParam);
      // Only the exact text "true" makes a steam column; a missing parameter means an ordinary
      // thermal.
      th.steam = steam != nullptr && strcmp(steam, "true") == 0;
      np_free(steam);
      char* unlock = FlightUtil::getUserParameter(ref, kUnlockParam);
      // A key of 0 means no lock. Otherwise Thermals skips the column until storage holds true
      // under this key.
      th.unlockKey = unlock != nullptr ? FlightUtil::getHashKey(unlock) : 0;
      np_free(unlock);
      ++m_thermalCount[level];
    }
    ref->Release();
  }
}

// The result is 0 to 1 as long as the charge respects the capacity, and 0 for a wing that has
// none, which avoids the division.
float Craft::gaugeRatio() const {
  if (m_wing < 0 || m_capacity <= 0) return 0;
  return m_charge[m_wing] / static_cast<float>(m_capacity);
}

// A negative amount takes charge away. The result is held between 0 and the wing's capacity.
void Craft::Charge(float amount) {
  if (m_wing < 0) return;
  float& charge = m_charge[m_wing];
  charge += amount;
  if (charge > static_cast<float>(m_capacity)) charge = static_cast<float>(m_capacity);
  if (charge < 0) charge = 0;
}

// A level of -1 enters the current one again. With teleport the glider keeps its position, state
// and flight counters; otherwise it starts on a pad with its flight counters at 0.
void Craft::setLevel(int level, bool teleport) {
  if (level < -1 || level >= kLevels) return;
  const int previous = m_level;
  if (level == -1) level = m_level;
  // A level whose scene did not load has no ground to fly over: it cannot be entered.
  if (!hasLevel(level)) return;
  m_level = level;
  LeaveSpeedTrip();
  EndTrip();
  m_tripBestSpeed = 0;
  m_passed = 0;
  ReadPads(level);
  ReadCheckpoints(level);
  if (DataStorage* s = Storage()) m_pendingReward = StoredReward(s->getInt(kKeyReward));
  if (!teleport) {
    m_state = kStateOnPad;
    m_flightTime = 0;
    m_flightDistance = 0;
    // Pad 0 is the normal start, and pad 1 stands in when the level has no pad 0. Respawn further
    // down reads this choice.
    m_pad = m_pads[level][0].present ? 0 : 1;
    if (DataStorage* s = Storage()) s->addInt(kKeyLevel, level);
    // A level without a sky of its own closes the gate and shows the world's sky instead.
    m_gate = m_levelNodes[level][kSkyEntry] == nullptr ? flight::kGateClosed : flight::kGateOpen;
    if (m_sky != nullptr) m_sky->setRenderingEnable(m_gate == flight::kGateClosed);
    Respawn();
    float h = m_heading, p = m_pitchAngle;
    swvVector3D at{m_position[0], m_position[1], m_position[2]};
    // Comes after Respawn, which has just moved the glider to the pad and set its heading.
    m_camera->setCloseUp(at, true, &h, &p);
    Hint(0x30c76b66, 0x21ff0396, -1);
  }
  // The old level's groups are disabled before the new ones start. When the same level is entered
  // again they are the same groups, and the reverse order would leave them disabled.
  if (previous >= 0)
    for (int i = 0; i < m_groupCount[previous]; ++i) m_groups[previous][i]->disable();
  const swvVector3D here{m_position[0], m_position[1], m_position[2]};
  for (int i = 0; i < m_groupCount[level]; ++i) m_groups[level][i]->init(here);
  EnterChallenges(previous, level);
  // The entered level shows its detail, the others their overview.
  for (int i = 0; i < kLevels; ++i) {
    const bool entered = i == level;
    bool overviewShown = !entered;
    // Levels 3 and 5 appear once every blue (pink) crystal is collected and rewarded.
    auto colourDone = [this](int colour) {
      int collected = 0;
      for (int l = 0; l < kLevels; ++l) collected += m_crystalsCollected[l][colour];
      return collected >= m_crystalTotal[colour];
    };
    if (i == 3 && !(colourDone(0) && m_pendingReward != Reward::kAllBlue)) overviewShown = false;
    if (i == 5 && !(colourDone(1) && m_pendingReward != Reward::kAllPink)) overviewShown = false;
    if (m3g::INode* overview = m_levelNodes[i][0]) {
      // Picking follows rendering, so hidden scenery is not hit by picks.
      overview->setRenderingEnable(overviewShown);
      overview->setPickingEnable(overviewShown);
    }
    if (m3g::INode* detail = m_levelNodes[i][1]) {
      detail->setRenderingEnable(entered);
      detail->setPickingEnable(entered);
    }
  }
  LevelAnimations(level, teleport);
  (void)previous;
}

// Does nothing when the host has saving switched off or has no storage. The groups write their own
// state into the same storage, and the save comes last to take in everything added before it.
void Craft::saveState() {
  if (m_host == nullptr || !m_host->craftSaveEnabled()) return;
  DataStorage* s = m_host->craftStorage();
  if (s == nullptr) return;
  s->addInt(kKeyLevel, m_level);
  s->addInt(kKeyReward, StoredValue(m_pendingReward));
  s->addInt(kKeyNewGame, m_newGameCounter);
  s->addFloat(kKeyBestSpeed, m_bestSpeed);
  s->addFloat(kKeyBestHeight, m_bestHeight);
  s->addInt(kKeyLongestTime, m_longestTime);
  s->addFloat(kKeyLongestDistance, m_longestDistance);
  s->addInt(kKeyTotalTime, m_totalTime);
  s->addFloat(kKeyTotalDistance, m_totalDistance);
  for (int i = 0; i < 3; ++i) s->addFloat(kKeyOrigin[i], m_accelOrigin[i]);
  s->addInt(kKeyWing, m_wing);
  s->addInt(kKeyStyle, m_style);
  for (int i = 0; i < 18; ++i) s->addBoolean(kAchievementKeys[i], m_achievements[i] != 0);
  for (int l = 0; l < kLevels; ++l)
    for (int i = 0; i < m_groupCount[l]; ++i) m_groups[l][i]->saveState();
  for (int w = 0; w < GameConfig::kWingCount; ++w) {
    int ability = 0;
    GameConfig::getWingDetails(w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &ability, nullptr, nullptr);
    // Wings with ability 0 or 4 are left out; the touch control does not let these two use a boost
    // either.
    if (ability == 0 || ability == 4) continue;
    char name[32];
    snprintf(name, sizeof name, "wing%d_boostsStored", w + 1);
    s->addFloat(FlightUtil::getHashKey(name), m_charge[w]);
  }
  s->save(false);
}

void Craft::render(m3g::IGraphics3D* graphics) {
  if (graphics != nullptr && m_world != nullptr) graphics->renderWorld(m_world);
}

// Sensors.

void Craft::accelerometer(float x, float y, float z) {
  m_ringIndex = m_ringIndex >= kRing - 1 ? 0 : m_ringIndex + 1;
  m_ring[0][m_ringIndex] = x;
  m_ring[1][m_ringIndex] = y;
  m_ring[2][m_ringIndex] = z;
  for (int a = 0; a < 3; ++a) {
    float sum = 0;
    for (int i = 0; i < kRing; ++i) sum += m_ring[a][i];
    m_accel[a] = sum / kRing;
  }
}

// Takes the newest raw sample, while the recalibration in onPointerPressed uses the mean of the
// ring.
void Craft::setAccelerometerOrigin() {
  for (int a = 0; a < 3; ++a) m_accelOrigin[a] = m_ring[a][m_ringIndex];
}

void Craft::setAccelerometerOrigin(float x, float y, float z) {
  m_accelOrigin[0] = x;
  m_accelOrigin[1] = y;
  m_accelOrigin[2] = z;
}

void Craft::setAccelerometerRange(float x, float y, float z) {
  m_range[0] = x;
  m_range[1] = y;
  m_range[2] = z;
}

void Craft::gyroscope(float x, float y, float z) {
  m_gyro[0] = x;
  m_gyro[1] = y;
  m_gyro[2] = z;
}

void Craft::setGyroscopeOrigin(float x, float y, float z) {
  m_gyroOrigin[0] = x;
  m_gyroOrigin[1] = y;
  m_gyroOrigin[2] = z;
}

void Craft::resetGyroscopeOrigin() { memcpy(m_gyroOrigin, m_gyro, sizeof m_gyro); }

// Turns the angles into the unit vector an accelerometer would show and feeds it to the same
// filter. Angles of 0 give (0, 0, -1).
void Craft::orientation(float a, float b, float c) {
  m_orient[0] = a;
  m_orient[1] = b;
  m_orient[2] = c;
  accelerometer(-sinf(b), -cosf(b) * sinf(a), -cosf(b) * cosf(a));
}

void Craft::setOrientationOrigin(float a, float b, float c) {
  m_orientOrigin[0] = a;
  m_orientOrigin[1] = b;
  m_orientOrigin[2] = c;
}

void Craft::resetOrientationOrigin() { memcpy(m_orientOrigin, m_orient, sizeof m_orient); }

// Maps the direction in the x-z plane to a distance along a perimeter of four spans, where span is
// the length of the unit vector's x-z part and shrinks as the device rolls. For (0, 0, -1) the
// span is about 1 and the position about 2.
void Craft::getAccelerationX(float x, float y, float z, float& position, float& span) {
  const float m = sqrtf(x * x + y * y + z * z);
  float nx = 0, ny = 0, nz = 0;
  if (m > 0) {
    nx = x / m;
    ny = y / m;
    nz = z / m;
  }
  span = cosf(1.570797f - acosf(ClampF(fabsf(ny), 0, 1)));
  if (nx <= 0 && nz > 0)
    position = -nx;
  else if ((nx < 0 && nz <= 0) || (nx >= 0 && nz < 0))
    position = nx + 2 * span;
  else
    position = 3 * span + (1 - nx);
}

// An override replaces the sensors completely. Otherwise pitch comes from the filtered
// acceleration relative to its origin, and turn from the gyroscope when there is one, or else from
// the y acceleration. Both end within -1..1.
void Craft::ControlInputs() {
  if (m_override) {
    m_pitchInput = ClampF(m_overridePitch, -1, 1);
    m_turnInput = ClampF(m_overrideTurn, -1, 1);
    return;
  }
  float t;
  const float* o = m_accelOrigin;
  if (o[0] < 0 && o[2] <= 0) {
    float pA, sA, pC, sC;
    getAccelerationX(o[0], o[1], o[2], pA, sA);
    getAccelerationX(m_accel[0], m_accel[1], m_accel[2], pC, sC);
    // The origin is scaled to the current span so that a roll does not look like pitch, and then
    // both are shifted until the origin is at 2. With spans of 1, positions 1.5 and 1.6 become 2
    // and 2.1, then 1 and 1.1, so t is 0.1.
    const float scaled = sA != 0 ? pA * sC / sA : 0;
    const float shift = 2 - scaled;
    float c = shift + pC, origin = scaled + shift;
    // One span, not the four-span perimeter.
    if (c >= sC) c -= sC;
    if (c < 0) c += sC;
    if (origin >= sC) origin -= sC;
    if (origin < 0) origin += sC;
    t = c - origin;
  } else {
    auto angle = [](const float v[3]) {
      const float m = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      float a = m > 0 ? acosf(ClampF(v[0] / m, -1, 1)) : kPiF / 2;
      if (v[2] > 0) a = 2 * kPiF - a;
      return a;
    };
    const float aC = angle(m_accel), aO = angle(o);
    // Shifting the origin to half a turn keeps small tilts away from the seam between 0 and a full
    // turn. A quarter turn past the origin gives t = -1.
    const float s = kPiF - aO;
    float u = aC + s;
    if (u > 2 * kPiF) u -= 2 * kPiF;
    if (u < 0) u += 2 * kPiF;
    t = (u - (aO + s)) * -2 / kPiF;
  }
  // A zero range gives no input rather than a division by zero.
  const float halfX = m_range[0] / 2, halfY = m_range[1] / 2;
  m_pitchInput = halfX != 0 ? ClampF(t / halfX, -1, 1) : 0;
  float r;
  if (m_host != nullptr && m_host->craftGyroscopeAvailable())
    r = sinf(m_gyro[0] - m_gyroOrigin[0]);
  else
    r = halfY != 0 ? (m_accel[1] - o[1]) / halfY : 0;
  m_turnInput = ClampF(r, -1, 1);
  // A NaN is not equal to itself. It is turned into 0 here, since it would otherwise spread into
  // the heading and the position.
  if (!(m_pitchInput == m_pitchInput)) m_pitchInput = 0;
  if (!(m_turnInput == m_turnInput)) m_turnInput = 0;
}

// Puts the glider into a state directly and sets what that state needs: the base sink for flight,
// or the countdown and start point for landing. The camera leaves its pad views when flight
// begins; the comparison relies on those states being ordered before kCameraChase.
void Craft::place(State state, const float position[3], float heading, float pitchAngle,
                  float speed) {
  m_state = state;
  memcpy(m_position, position, sizeof m_position);
  m_heading = heading;
  m_pitchAngle = pitchAngle;
  m_speed = speed;
  if (state == kStateFlying || state == kStateStalled) m_sink = kBaseSink;
  if (state == kStateLanding) {
    m_countdown = 2000;
    memcpy(m_landingStart, position, sizeof m_landingStart);
  }
  if (flight::IsFlying(state) && m_camera->getState() < kCameraChase) {
    swvVector3D at{position[0], position[1], position[2]};
    m_camera->setCloseUp(at, false, nullptr, nullptr);
  }
  WriteNodes();
}

// Must follow a change of position or angle before the wing tips are looked up, since the tips are
// read from the nodes.
void Craft::WriteNodes() {
  if (m_body != nullptr) {
    m_body->setTranslation(m_position[0], m_position[1], m_position[2]);
    m_body->setOrientation(m_heading, m_bodyAxis[0], m_bodyAxis[1], m_bodyAxis[2]);
  }
  if (m_bankNode != nullptr)
    m_bankNode->setOrientation(m_bank, m_bankAxis[0], m_bankAxis[1], m_bankAxis[2]);
  if (m_pitchNode != nullptr)
    m_pitchNode->setOrientation(m_pitchAngle, m_pitchAxis[0], m_pitchAxis[1], m_pitchAxis[2]);
  PlaceModels();
}

// Both the detail container and the collision group are required, because the glider needs
// something to fly over and something to hit.
bool Craft::hasLevel(int level) const {
  return level >= 0 && level < kLevels && m_levelNodes[level][1] != nullptr &&
         m_levelNodes[level][kCollisionEntry] != nullptr;
}

m3g::IGroup* Craft::CollisionGroup() const {
  if (m_level < 0) return nullptr;
  return static_cast<m3g::IGroup*>(m_levelNodes[m_level][kCollisionEntry]);
}

// The distance is reset first, so a miss reads as kNoHit. The result is true just for hits nearer
// than 6, but a hit at 8 still leaves its distance and surface id for the caller.
bool Craft::castRay(int which, swvVector3D origin, swvVector3D direction) {
  (void)which;
  m_rayDistance = kNoHit;
  m3g::IGroup* group = CollisionGroup();
  if (group == nullptr || m_ray == nullptr) return false;
  ++m_picks;
  int32_t hit = 0;
  group->pickNode(1, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, m_ray,
                  &hit);
  m_surfaceId = 0;
  if (!hit) return false;
  m_rayDistance = m_ray->getDistance();
  if (m3g::INode* node = m_ray->getIntersected()) {
    m_surfaceId = node->getUserID();
    node->Release();
  }
  return m_rayDistance < 6;
}

// Expects m_position and the nodes to hold the end of the move already, and takes the move off
// again to get the starting points. The outputs are written only on a hit.
bool Craft::SweptContact(const float move[3], bool* body, int* tip) {
  m_rayDistance = kNoHit;
  m_surfaceId = 0;
  m3g::IGroup* group = CollisionGroup();
  if (group == nullptr || m_ray == nullptr) return false;
  // Left tip, body, right tip where the move began (the body alone without the tips).
  float points[9];
  int count = 1, bodyIndex = 0;
  float tips[2][3];
  if (Camera::WorldPosition(m_tips[0], m_world, m_transform, tips[0]) &&
      Camera::WorldPosition(m_tips[1], m_world, m_transform, tips[1])) {
    count = 3;
    bodyIndex = 1;
    for (int i = 0; i < 3; ++i) {
      points[i] = tips[0][i] - move[i];
      points[6 + i] = tips[1][i] - move[i];
    }
  }
  for (int i = 0; i < 3; ++i) points[3 * bodyIndex + i] = m_position[i] - move[i];
  ++m_picks;
  int32_t hit = 0;
  float along = 0;
  // along says where on the line of points the hit lies. With tips, exactly 1 is the body, 0.4
  // counts as the left tip and 1.5 as the right one.
  group->pickSwept(1, count, points, move[0], move[1], move[2], m_ray, &hit, &along);
  if (!hit) return false;
  m_rayDistance = m_ray->getDistance();
  if (m3g::INode* node = m_ray->getIntersected()) {
    m_surfaceId = node->getUserID();
    node->Release();
  }
  *body = along == static_cast<float>(bodyIndex);
  *tip = along < static_cast<float>(bodyIndex) ? 0 : 1;
  return true;
}

// Probe 1 starts at the glider's position, 2 and 3 at the wing tips. Other numbers, and a tip that
// cannot be located, return false and leave the last ray's result in place.
bool Craft::castRay(int which, swvVector3D displacement) {
  if (which == 1) {
    swvVector3D from{m_position[0], m_position[1], m_position[2]};
    return castRay(1, from, displacement);
  }
  if (which == 2 || which == 3) {
    float tip[3];
    if (!Camera::WorldPosition(m_tips[which - 2], m_world, m_transform, tip)) return false;
    return castRay(which, swvVector3D{tip[0], tip[1], tip[2]}, displacement);
  }
  return false;
}

// Belongs to the last ray, so it must be read before another one is cast. The fourth component is
// 0, which lets the transform turn the normal without moving it; on failure the result is a zero
// vector.
swvVector3D Craft::getSurfaceNormal() {
  swvVector3D n{0, 0, 0};
  if (m_ray == nullptr || m_transform == nullptr || m_world == nullptr) return n;
  m3g::INode* node = m_ray->getIntersected();
  if (node == nullptr) return n;
  int32_t ok = 0;
  node->getTransformTo(m_world, m_transform, &ok);
  if (ok) {
    float v[4] = {m_ray->getNormalX(), m_ray->getNormalY(), m_ray->getNormalZ(), 0};
    m_transform->transformPoints(1, v);
    n = {v[0], v[1], v[2]};
  }
  node->Release();
  return n;
}

void Craft::Respawn() {
  // Remembered here because m_crashed is cleared below, while the last step still needs to know.
  const bool crashed = m_crashed;
  if (m_crashed && m_level >= 0) m_pad = m_pads[m_level][0].present ? 0 : 1;
  RespawnAnimations();
  // If the level or the pad is missing, the glider stays where it is and keeps its heading.
  if (m_level >= 0 && m_pad >= 0 && m_pad < kPads && m_pads[m_level][m_pad].present) {
    const Pad& pad = m_pads[m_level][m_pad];
    memcpy(m_position, pad.position, sizeof m_position);
    m_heading = pad.orientation[0];
  }
  m_bank = 90;
  m_pitchAngle = 90;
  WriteNodes();
  m_rayCycle = 0;
  GroundProbe();
  // Set after the probe so that the first frames of flight cast the ground ray each time, whatever
  // distance was measured here.
  m_nearGround = true;
  m_speed = 0;
  m_sink = 0;
  m_boost = 1;
  m_boostTime = 0;
  m_diveTime = 0;
  m_inThermal = false;
  m_steamColumn = -1;
  m_crashed = false;
  m_hasTarget = false;
  m_speedTripMode = false;
  EndTrip();
  ResetChallenges(m_level);
  // Pads 1 to 4 start a trip. This has to follow EndTrip, which closes the previous one.
  if (m_level >= 0 && m_pad >= 1 && m_pad <= 4) TripStartPad();
  if (m_level >= 0) {
    for (int i = 0; i < m_groupCount[m_level]; ++i) m_groups[m_level][i]->resetAttractions();
    handleEvent(kGliderRearmGroups, 0, 0, 0, 0);
    if (crashed && !(m_pad >= 1 && m_pad <= 4)) CrashRespawn();
  }
}

void Craft::GroundProbe() {
  const swvVector3D at{m_position[0], m_position[1], m_position[2]};
  castRay(0, at, swvVector3D{0, 0, -1});
  float distance = m_rayDistance;
  // The kit's picks measure no negative distance. A flying glider with no surface below it is
  // below every surface of its level (or in a level without any): it is put back on the surface
  // above it, if any, and crashes there.
  if (Flying() && distance >= kNoHit) {
    castRay(0, at, swvVector3D{0, 0, 1});
    // With a surface 3 units above, the glider rises by 3 plus kAboveSurface. The distance of -1
    // then leads into the crash below, also when nothing was found above.
    if (m_rayDistance < kNoHit) m_position[2] += m_rayDistance + kAboveSurface;
    distance = -1;
  }
  if (distance < 0 && Flying()) {
    SurfaceAnimation(m_surfaceId, false);
    Crash();
    return;
  }
  // The shadow hangs below the glider by the distance less 0.25: at a distance of 2 the offset is
  // -1.75, and nearer than 0.25 it is 0.
  m_shadowOffset = 0.25f - distance < 0 ? 0.25f - distance : 0;
  m_nearGround = distance < 1.5f;
  GroundSkim(distance);
}

// Each column is a box standing on its position and centred on it in x and y. Lift is added to d
// for each column the glider is inside, so overlapping ones add up.
void Craft::Thermals(int ms, float d[3]) {
  if (m_level < 0) return;
  const float L = Stat(kLift, m_stats.lift, 0.004f);
  const float T = m_cruise * m_boost;
  const float dd = m_pitchInput;
  bool inside = false;
  for (int i = 0; i < m_thermalCount[m_level]; ++i) {
    const Thermal& th = m_thermals[m_level][i];
    if (th.unlockKey != 0 && !(Storage() != nullptr && Storage()->getBoolean(th.unlockKey)))
      continue;
    const float rel = m_position[2] - th.position[2];
    if (!(rel > 0 && rel < th.height && fabsf(m_position[0] - th.position[0]) < th.width / 2 &&
          fabsf(m_position[1] - th.position[1]) < th.depth / 2))
      continue;
    inside = true;
    if (!th.steam) Hint(0x3a853af1, 0x21ff011c, 0x2e2);
    float lift = L;
    if (th.steam) {
      lift = 0.01f;
      // Steam takes the glider over once on entry. The stored column keeps it from starting again
      // until the glider has left all columns, which resets it to -1.
      if (m_steamColumn != i && m_state != kStateSteamEntry) {
        stopSlot(3);
        stopSlot(7);
        playSlot(4, true);
        m_state = kStateSteamEntry;
        m_steamTime = 0;
      }
      if (m_state == kStateSteamEntry) m_steamColumn = i;
    }
    // Pitch input above 0.1 weakens the lift: 0.55 leaves half of it and 1 leaves none.
    const float e = dd > 0.1f ? 1 - (dd - 0.1f) / 0.9f : 1;
    // Lift fades over the top 5 units. In a column 20 high, a glider 17.5 above the base gets
    // half.
    const float top = rel > th.height - 5 ? 1 - (rel - (th.height - 5)) / 5 : 1;
    d[2] += e * lift * ms * th.strength * top;
    if (th.steam) {
      // Steam carries the glider straight up; its horizontal movement comes back as the lift fades
      // near the top.
      d[0] *= 1 - top;
      d[1] *= 1 - top;
    }
    // Speed is raised towards T, and a glider already faster is not slowed down.
    if (m_speed < T) m_speed = fminf(m_speed + ms * 0.00000075f * th.strength * top, T);
  }
  if (!inside) m_steamColumn = -1;
  if (inside && m_ability == 2) Charge(ms * m_chargeRate);
  ThermalAnimations(inside);
  m_inThermal = inside;
}

void Craft::Landing(const float d[3]) {
  if (m_level < 0 || m_crashed) return;
  // Any horizontal movement will do; the pad direction is measured against it.
  if (d[0] == 0 && d[1] == 0) return;
  for (int i = 0; i < kPads; ++i) {
    const Pad& pad = m_pads[m_level][i];
    // A finish pad takes the glider only at the end of its own trip.
    const bool ownFinish = m_trip >= 1 && i == 4 + m_trip && !m_speedTripMode &&
                           m_checkpoint >= m_checkpointCount[m_level][m_trip];
    // Trip 1 ends on pad 5, trip 2 on pad 6 and so on.
    if (!pad.present || (i >= 5 && i <= 8 && !ownFinish)) continue;
    const float dx = pad.position[0] - m_position[0], dy = pad.position[1] - m_position[1];
    const float dz = m_position[2] - pad.position[2];
    // The glider must be within 3 units in x and y and above the pad by less than 3. It must also
    // be moving within 35 degrees of the pad's direction, so flying away from a pad does not land
    // on it.
    if (!(fabsf(dx) < 3 && fabsf(dy) < 3 && dz > 0 && dz < 3)) continue;
    const float angle = FlightUtil::angle2D(dx, dy, d[0], d[1]);
    if (!(angle > -35 && angle < 35)) continue;
    LandingAnimations();
    m_camera->land();
    memcpy(m_landingStart, m_position, sizeof m_landingStart);
    m_countdown = 2000;
    // The pad reached becomes the one Respawn starts from, unless the glider crashes.
    m_pad = i;
    DropFlockMember();
    m_flightTime = 0;
    m_flightDistance = 0;
    m_state = kStateLanding;
    return;
  }
}

// One frame in a fixed order: input, state step, displacement, lift and zones, move, contact,
// landing, then camera and sky. Changes to d must be made before the position is moved.
void Craft::update(int ms) {
  if (ms < 0) ms = 0;
  ControlInputs();
  if (m_boostTime > 0) {
    m_boostTime -= ms;
    // The boost factor sinks in a straight line and stops at 1, where it no longer changes the
    // cruise speed.
    m_boost = fmaxf(m_boost - ms * m_boostStep, 1);
    if (m_boostSpeedStep > 0) m_speed = fmaxf(m_speed - ms * m_boostSpeedStep, 0);
  }
  m_cruise = Stat(kCruise, m_stats.speed, 0.004f);
  const float T = m_cruise * m_boost;
  float d[3] = {0, 0, 0};
  const bool moving = StateStep(ms, d);
  // Read after StateStep, which may have changed the state, and then held for the rest of the
  // frame.
  const bool flying = Flying();
  if (moving && m_speed > 0) {
    const float h = m_heading * kDeg;
    // Heading 0 faces +y and a pitch of 90 is level. A pitch of 120 gives a downward part of -0.5
    // before the vector is brought to unit length. Speed is in units per millisecond.
    float v[3] = {-sinf(h), cosf(h), -sinf((m_pitchAngle - 90) * kDeg)};
    FlightUtil::getUnitVector(&v[0], &v[1], &v[2]);
    for (int i = 0; i < 3; ++i) d[i] = v[i] * ms * m_speed;
  }
  if (m_sink > kMaxSink) m_sink = kMaxSink;
  if (m_diveTime > 0) {
    const float w = fminf(m_diveTime / 7500.0f, 1);
    if (m_state == kStateStalled) {
      // A stall sinks at most at the cap: the blend towards the target speed
      // would otherwise more than double the cap at the start of a stall.
      if (m_sink >= kMaxSink) m_sink = fminf(fmaxf(m_sink, (kMaxSink - T) * w + T), kMaxSink);
    } else if (m_speed >= T) {
      const float D = m_stats.dive == 4 ? 0.0125f : 0.0075f;
      // The dive speed builds up over 7.5 seconds. With T = 0.004, D = 0.0075 and no boost, 3750
      // ms into the dive the speed is at least 0.00575.
      m_speed = fmaxf(m_speed, (D * m_boost - T) * w + T);
      if (w >= 1 && m_ability == 3) Charge(ms * m_chargeRate);
      if (w >= 1 && flying) DiveAwards(ms);
    } else {
      m_diveCharge = 0;
    }
  }
  // Taken off before Thermals runs, so lift works against the sink of the same frame.
  if (moving) d[2] -= LoadFactor() * m_sink * ms;
  if (flying && m_state != kStateStalled) Thermals(ms, d);
  if (flying) Zones(d);
  if (flying) {
    // Measures the full displacement with climb and sink, before the position is limited to the
    // bounds.
    const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    m_flightDistance += length;
    m_totalDistance += length;
    m_flightTime = AddMsSaturating(m_flightTime, ms);
    m_totalTime = AddMsSaturating(m_totalTime, ms);
    if (m_flightTime > m_longestTime) m_longestTime = m_flightTime;
    if (m_flightDistance > m_longestDistance) m_longestDistance = m_flightDistance;
    FlightAwards();
  }
  const float from[3] = {m_position[0], m_position[1], m_position[2]};
  for (int i = 0; i < 3; ++i) m_position[i] += d[i];
  m_position[0] = ClampF(m_position[0], -kBound, kBound);
  m_position[1] = ClampF(m_position[1], -kBound, kBound);
  if (m_position[2] > kCeiling) m_position[2] = kCeiling;
  if (flying) {
    const float z = m_position[2];
    static constexpr float kHeights[3] = {125, 375, 625};
    for (int k = 2; k >= 0; --k) {
      // Tested from the highest down so that one award is handled a frame. The position is already
      // limited to kCeiling, so reaching the ceiling counts for the top award even if the height
      // test fails.
      if (!(z > kHeights[k] || (k == 2 && z >= kCeiling))) continue;
      // The higher award marks the lower ones too.
      const int award = kAchievementKeys[kAchievementHeight[k]];
      if (!Earned(award) && Achievement(award, m_speed) == kGliderDone)
        for (int j = 0; j < k; ++j) MarkEarned(kAchievementKeys[kAchievementHeight[j]]);
      break;
    }
  }
  // Must come before CollisionProbe, whose swept test reads the wing tips from the nodes.
  WriteNodes();
  // The move is tested first: a glider that met a surface stops there, and the ground probe
  // then measures from where it stopped.
  const bool met = moving && CollisionProbe(from);
  const int surface = m_surfaceId;
  // High up the ray is cast every fourth moving frame to save picks; near the ground it is cast
  // each frame.
  if (flying && (m_rayCycle == 0 || m_nearGround)) GroundProbe();
  // The surface the glider met stays the last ray's.
  if (met) m_surfaceId = surface;
  if (moving) m_rayCycle = (m_rayCycle + 1) % 4;
  if (m_shadow != nullptr) m_shadow->setTranslation(0, 0, m_shadowOffset);
  if (m_level >= 0) {
    const swvVector3D here{m_position[0], m_position[1], m_position[2]};
    for (int i = 0; i < m_groupCount[m_level]; ++i) m_groups[m_level][i]->update(ms, here, flying);
  }
  UpdateChallenges(ms, flying);
  // Checked after both probes, so a glider that crashed in this frame cannot land in it as well.
  if (flying && !m_crashed) Landing(d);
  if (m_position[2] > m_bestHeight) m_bestHeight = m_position[2];
  if (m_speed > m_bestSpeed) m_bestSpeed = m_speed;
  if (m_trip > 0) TripProgress(ms, d);
  Guidance(d);
  if (m_flash > 0) m_flash -= ms;
  if (m_counterTime > 0) m_counterTime -= ms;
  const float h = m_heading * kDeg;
  swvVector3D at{m_position[0], m_position[1], m_position[2]};
  // Runs once the position is final for this frame. The skies are then centred on the new eye
  // point, so flying does not bring them closer.
  m_camera->update(ms, at, m_heading, cosf(h), sinf(h), sinf((m_pitchAngle - 90) * kDeg),
                   m_turnInput, m_pitchInput, m_cruise);
  const swvVector3D eye = m_camera->getCameraPosition();
  if (m_sky != nullptr) m_sky->setTranslation(eye.x, eye.y, eye.z);
  if (m_level >= 0 && m_levelNodes[m_level][kSkyEntry] != nullptr)
    m_levelNodes[m_level][kSkyEntry]->setTranslation(eye.x, eye.y, eye.z);
  AnimationFrame(ms);
}

void Craft::setScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  m_screenWidth = width;
  m_screenHeight = height;
  m_camera->setScreenSize(width, height);
}

// Asked on each touch because the host's screen size may change. An unknown or unchanged size does
// nothing.
void Craft::ScreenFromController() {
  int width = 0, height = 0;
  if (m_host != nullptr) m_host->craftScreenSize(&width, &height);
  if (width <= 0 || height <= 0) return;
  if (width == m_screenWidth && height == m_screenHeight) return;
  setScreenSize(width, height);
}

void Craft::onPointerPressed(int x, int y) {
  ScreenFromController();
  // On the pad or held, touches belong to the camera; in flight they work the two lower corners.
  // On a 480 by 320 screen, recalibration needs x above 405 and y above 245.
  if (m_state == kStateOnPad || m_state == kStateHeld) {
    m_camera->onPointerPressed(x, y);
    return;
  }
  if (x > m_screenWidth - 75 && y > m_screenHeight - 75) {
    // Recalibrate the tilt from the filtered samples; y keeps its origin.
    if (m_host != nullptr) m_host->craftPlaySound(4);
    float sx = 0, sz = 0;
    // The mean of the ring is used so that one shaky sample does not become the new neutral tilt.
    for (int i = 0; i < kRing; ++i) {
      sx += m_ring[0][i];
      sz += m_ring[2][i];
    }
    m_accelOrigin[0] = sx / kRing;
    m_accelOrigin[2] = sz / kRing;
    Info(-1, 0x21ff047c, 0x22d, -1);
  } else if (x < 93.75f && y > m_screenHeight - 75 && m_ability != 0 && m_ability != 4) {
    handleEvent(kGliderUseBoost, 0, 0, 0, m_speed);
  }
}

void Craft::onPointerDragged(int x, int y) {
  ScreenFromController();
  if (m_state == kStateOnPad || m_state == kStateHeld) m_camera->onPointerDragged(x, y);
}

void Craft::onPointerReleased(int x, int y) {
  ScreenFromController();
  if (m_state == kStateOnPad) {
    m_camera->onPointerReleased(x, y);
    // The camera reports a tap through its state. The swing back starts at once and ends in
    // kCameraReadyToLaunch; in the held state a tap is left as it is.
    if (m_camera->getState() == kCameraTapped) m_camera->resetUserInteraction();
  } else if (m_state == kStateHeld) {
    m_camera->onPointerReleased(x, y);
  }
}
