// The glider: construction over the world scene and the level scenes, level
// entry with pads and thermals, the flight model, the probes, landing,
// respawn and the saved statistics.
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
#include "m3g/kit.h"
#include "np_mem.h"

namespace {

constexpr float kPiF = 3.14159265358979f;
constexpr float kDeg = kPiF / 180.0f;
constexpr int kWorldScene = 0x030003ae;
constexpr int kBodyModel = 0x03000211;
constexpr int kRigIds[4] = {0x2537bd48, 0x18e20f21, 0x0c8c60fa, 0x26a46f77};
constexpr int kSkyId = 0x3791f478;
constexpr int kSkyMeshId = 0x316511d9;
constexpr int kBankId = 0x2a908536;
constexpr int kTipIds[2] = {0x3d8c70ee, 0x0910ddc4};
constexpr int kShadowId = 0x09c9738a;
constexpr int kAnchors[Craft::kLevels] = {0x3518cbfd, 0x0b7d394a, 0x0c133e91, 0x3356bc28,
                                          0x32c0b6e1, 0x0dd54e66, 0x0e6b53ad};
constexpr int kLevelScenes[Craft::kLevels] = {0x03000512, 0x03000511, 0x0300050d, 0x0300050c,
                                              0x0300050f, 0x0300050e, 0x0300050b};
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
// The speed trip's timer warns this long before it runs out.
constexpr int kSpeedTripWarnMs = 2500;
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
constexpr int kAchievementKeys[18] = {0x1d17eecd, 0x25dcb648, 0x10cab606, 0x3bb8b5c4, 0x3a3c08a0,
                                      0x08f0fa69, 0x17a5ec32, 0x0c5a1e63, 0x27cd3ed2, 0x240b63f9,
                                      0x39d262ba, 0x1f692946, 0x197cbd43, 0x13905140, 0x21062604,
                                      0x1b19ba01, 0x152d4dfe, 0x3d66a547};
constexpr int kAchievementHeight[3] = {1, 2, 3};  // indexes of 125, 375 and 625 in the flags
// Crystal images by colour (blue, pink, gold).
constexpr int kCrystalImages[3] = {406, 285, 775};

// Per-wing constants by stat level 0..4.
constexpr float kCruise[5] = {0.003f, 0.003f, 0.004f, 0.005f, 0.006f};
constexpr float kLift[5] = {0.003f, 0.003f, 0.004f, 0.007f, 0.008f};
constexpr float kCarry[5] = {1.75f, 1.25f, 1, 0.25f, 0.1f};
constexpr float kTurn[5] = {0.04f, 0.06f, 0.08f, 0.12f, 0.15f};
constexpr float kStall[5] = {0.00055f, 0.00065f, 0.00075f, 0.00085f, 0.00095f};

float Stat(const float table[5], int level, float fallback) {
  return level >= 0 && level <= 4 ? table[level] : fallback;
}

float ClampF(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Milliseconds added to a counter that stops at INT_MAX (24.8 days) instead of wrapping.
int AddMsSaturating(int time, int ms) { return time > INT_MAX - ms ? INT_MAX : time + ms; }

// Stored values as the glider may use them, whatever a damaged or edited file holds: counters
// (milliseconds, games) and distances are never negative, and floats are finite (a NaN or
// infinite record could never be beaten and would show as garbage).
int StoredCount(int stored) { return stored < 0 ? 0 : stored; }
float StoredAmount(float stored) { return isfinite(stored) && stored > 0 ? stored : 0; }
// The pending reward is one of the three crystal rewards or none: any other value would start
// cutscene 17 + value when the glider lands home.
int StoredReward(int stored) { return stored >= 14 && stored <= 16 ? stored : 0; }

int HashParam(m3g::IObject3D* object, int parameter) {
  char* text = FlightUtil::getUserParameter(object, parameter);
  const int key = text != nullptr ? FlightUtil::getHashKey(text) : 0;
  np_free(text);
  return key;
}

m3g::INode* FindNode(m3g::IObject3D* root, int id) {
  if (root == nullptr) return nullptr;
  return static_cast<m3g::INode*>(root->find(id));
}

// Gives the appearance of each mesh found below root its rendering layer.
void SetMeshLayers(m3g::INode* root, const int* meshes, const int* layers, int count) {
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

void ReleaseNode(m3g::INode*& node) {
  if (node != nullptr) node->Release();
  node = nullptr;
}

}  // namespace

Craft::Craft(m3g::ISwerve* system, CraftHost* host) : m_system(system), m_host(host) {
  if (system != nullptr) {
    void* out = nullptr;
    if (system->createObject(26, &out) == 0) m_transform = static_cast<m3g::ITransform*>(out);
    out = nullptr;
    if (system->createObject(21, &out) == 0) m_ray = static_cast<m3g::IRayIntersection*>(out);
  }
  CSwerve* swerve = CSwerve::GetInstance();
  m3g::IObject3D* root = swerve != nullptr ? swerve->LoadM3GResource(kWorldScene) : nullptr;
  if (root != nullptr) {
    void* world = nullptr;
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
    if (o[1] != 0 || o[2] != 0 || o[3] != 0) memcpy(m_bodyAxis, o + 1, sizeof m_bodyAxis);
    m_bankNode = FindNode(m_body, kBankId);
    if (m_bankNode != nullptr) {
      m_bankNode->getOrientation(o);
      if (o[1] != 0 || o[2] != 0 || o[3] != 0) memcpy(m_bankAxis, o + 1, sizeof m_bankAxis);
      m_pitchNode = GetINodeChild(m_bankNode, 0);
      if (m_pitchNode != nullptr) {
        m_pitchNode->getOrientation(o);
        if (o[1] != 0 || o[2] != 0 || o[3] != 0) memcpy(m_pitchAxis, o + 1, sizeof m_pitchAxis);
      }
    }
    for (int i = 0; i < 2; ++i) m_tips[i] = FindNode(m_body, kTipIds[i]);
    m_shadow = FindNode(m_body, kShadowId);
  }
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
  if (wing < 0 || wing >= GameConfig::kWingCount) wing = 0;
  if (style < 0 || style > 15) style = 0;
  setCraftStyle(wing, style);
  m_pad = 0;
  Respawn();
  m_position[0] = m_position[1] = m_position[2] = 0;
  m_state = kStateOnPad;
}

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

DataStorage* Craft::Storage() const { return m_host != nullptr ? m_host->craftStorage() : nullptr; }

int Craft::Event(int id, int a) {
  return m_host != nullptr ? m_host->craftControllerEvent(id, a) : 0;
}

void Craft::LoadLevels() {
  CSwerve* swerve = CSwerve::GetInstance();
  if (m_world == nullptr || swerve == nullptr) return;
  for (int l = 0; l < kLevels; ++l) {
    m3g::INode* anchor = FindNode(m_world, kAnchors[l]);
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
        static_cast<m3g::IGroup*>(group)->removeChild(node);
        static_cast<m3g::IGroup*>(group)->Release();
      }
      float t[3];
      node->getTranslation(t);
      node->setTranslation(t[0] + at[0], t[1] + at[1], t[2] + at[2]);
      m_world->addChild(node);
      m_levelNodes[l][e] = node;
    }
    scene->Release();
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
    if (pad.orientation[3] == -1) {
      pad.orientation[3] = 1;
      pad.orientation[0] = -pad.orientation[0];
    }
    pad.present = true;
  }
}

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
      th.steam = steam != nullptr && strcmp(steam, "true") == 0;
      np_free(steam);
      char* unlock = FlightUtil::getUserParameter(ref, kUnlockParam);
      th.unlockKey = unlock != nullptr ? FlightUtil::getHashKey(unlock) : 0;
      np_free(unlock);
      ++m_thermalCount[level];
    }
    ref->Release();
  }
}

float Craft::gaugeRatio() const {
  if (m_wing < 0 || m_capacity <= 0) return 0;
  return m_charge[m_wing] / static_cast<float>(m_capacity);
}

void Craft::Charge(float amount) {
  if (m_wing < 0) return;
  float& charge = m_charge[m_wing];
  charge += amount;
  if (charge > static_cast<float>(m_capacity)) charge = static_cast<float>(m_capacity);
  if (charge < 0) charge = 0;
}

void Craft::setLevel(int level, bool teleport) {
  if (level < -1 || level >= kLevels) return;
  const int previous = m_level;
  if (level == -1) level = m_level;
  if (level < 0) return;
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
    m_pad = m_pads[level][0].present ? 0 : 1;
    if (DataStorage* s = Storage()) s->addInt(kKeyLevel, level);
    m_gate = m_levelNodes[level][kSkyEntry] == nullptr ? 0 : 1;
    if (m_sky != nullptr) m_sky->setRenderingEnable(m_gate == 0);
    Respawn();
    float h = m_heading, p = m_pitchAngle;
    swvVector3D at{m_position[0], m_position[1], m_position[2]};
    m_camera->setCloseUp(at, true, &h, &p);
    Hint(0x30c76b66, 0x21ff0396, -1);
  }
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
    if (i == 3 && !(colourDone(0) && m_pendingReward != 14)) overviewShown = false;
    if (i == 5 && !(colourDone(1) && m_pendingReward != 15)) overviewShown = false;
    if (m3g::INode* overview = m_levelNodes[i][0]) {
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

void Craft::saveState() {
  if (m_host == nullptr || !m_host->craftSaveEnabled()) return;
  DataStorage* s = m_host->craftStorage();
  if (s == nullptr) return;
  s->addInt(kKeyLevel, m_level);
  s->addInt(kKeyReward, m_pendingReward);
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
  if (!(m_pitchInput == m_pitchInput)) m_pitchInput = 0;
  if (!(m_turnInput == m_turnInput)) m_turnInput = 0;
}

void Craft::place(int state, const float position[3], float heading, float pitchAngle,
                  float speed) {
  m_state = state;
  memcpy(m_position, position, sizeof m_position);
  m_heading = heading;
  m_pitchAngle = pitchAngle;
  m_speed = speed;
  if (state == 3 || state == 5) m_sink = kBaseSink;
  if (state == 9) {
    m_countdown = 2000;
    memcpy(m_landingStart, position, sizeof m_landingStart);
  }
  if (state >= 3 && state <= 5 && m_camera->getState() < 9) {
    swvVector3D at{position[0], position[1], position[2]};
    m_camera->setCloseUp(at, false, nullptr, nullptr);
  }
  WriteNodes();
}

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

m3g::IGroup* Craft::CollisionGroup() const {
  if (m_level < 0) return nullptr;
  return static_cast<m3g::IGroup*>(m_levelNodes[m_level][kCollisionEntry]);
}

bool Craft::castRay(int which, swvVector3D origin, swvVector3D direction) {
  (void)which;
  m_rayDistance = 999999.0f;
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
  const bool crashed = m_crashed;
  if (m_crashed && m_level >= 0) m_pad = m_pads[m_level][0].present ? 0 : 1;
  RespawnAnimations();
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
  if (m_level >= 0 && m_pad >= 1 && m_pad <= 4) TripStartPad();
  if (m_level >= 0) {
    for (int i = 0; i < m_groupCount[m_level]; ++i) m_groups[m_level][i]->resetAttractions();
    handleEvent(22, 0, 0, 0, 0);
    if (crashed && !(m_pad >= 1 && m_pad <= 4)) CrashRespawn();
  }
}

void Craft::GroundProbe() {
  castRay(0, swvVector3D{m_position[0], m_position[1], m_position[2]}, swvVector3D{0, 0, -1});
  const float distance = m_rayDistance;
  if (distance < 0 && Flying()) {
    SurfaceAnimation(m_surfaceId, false);
    Crash();
    return;
  }
  m_shadowOffset = 0.25f - distance < 0 ? 0.25f - distance : 0;
  m_nearGround = distance < 1.5f;
  GroundSkim(distance);
}

void Craft::Crash() {
  if (m_host != nullptr && m_host->craftFadeStatus() == 0) m_host->craftFade(1, 1.0f, 1000);
  m_crashed = true;
  m_flightTime = 0;
  m_flightDistance = 0;
  m_state = kStateCrashed;
}

bool Craft::StateStep(int ms, float d[3]) {
  StepFrame f{ms, m_host != nullptr ? m_host->craftFadeStatus() : 3, d, m_turnInput, 1};
  bool moving = false;
  switch (m_state) {
    case kStateOnPad:
      moving = StepOnPad(f);
      break;
    case kStateLaunching:
      moving = StepLaunching(f);
      break;
    case kStateLeavingPad:
      moving = StepLeavingPad(f);
      break;
    case kStateFlying:
      moving = StepFlying(f);
      break;
    case kStateSteamEntry:
      moving = StepSteamEntry(f);
      break;
    case kStateStalled:
      moving = StepStalled(f);
      break;
    case kStateCrashed:
      moving = StepCrashed(f);
      break;
    case kStateLeftTipHit:
    case kStateRightTipHit:
      moving = StepTipHit(f);
      break;
    case kStateLanding:
      moving = StepLanding(f);
      break;
    case kStateLanded:
      moving = StepLanded(f);
      break;
    case kStateTripTimeOver:
      moving = StepTripTimeOver(f);
      break;
    case kStateHeld:
      moving = StepHeld(f);
      break;
    default:  // kStateFinal: the controller's cutscene follows
      break;
  }
  m_turnInput = f.turn;
  m_pitchInput = f.pitch;
  return moving;
}

bool Craft::StepOnPad(StepFrame& f) {
  if (LaunchFromPad())
    LaunchChallenge(kStateOnPad);
  else
    PadIdle(f.ms);
  f.turn = 0;
  return false;
}

bool Craft::StepHeld(StepFrame& f) {
  PadIdle(f.ms);
  f.turn = 0;
  return false;
}

bool Craft::StepLaunching(StepFrame& f) {
  LaunchChallenge(kStateLaunching);
  // The launch animation plays out, then the glider leaves the pad.
  f.turn = 0;
  if (!LaunchStep(f.displacement)) return false;
  m_bank = 90;
  m_pitchAngle = 135;
  m_speed = 0;
  m_countdown = 1500;
  m_state = kStateLeavingPad;
  return false;
}

bool Craft::StepLeavingPad(StepFrame& f) {
  const float R = Stat(kTurn, m_stats.turn, 0.08f);
  const float p = m_pitchInput;
  m_countdown -= f.ms;
  if (m_countdown > 0) {
    m_speed = 0.004f * (1 - m_countdown / 1500.0f);
  } else {
    m_countdown = 0;
    LeavePadAnimations();
    if (m_pad >= 1 && m_pad <= 4) StartTrip();
    LaunchChallenge(kStateLeavingPad);
    m_speed = 0.004f;
    m_state = kStateFlying;
  }
  const float g = 1 - m_countdown / 1500.0f;
  f.turn *= g;
  m_heading += f.ms * f.turn * R;
  FlightUtil::normalizeAngle(&m_heading);
  m_bank = 90 - 65 * f.turn;
  f.pitch = ClampF((1 - g) + 2 * p * g, -1, 1);
  m_pitchAngle = 90 + 45 * f.pitch;
  FlightUtil::normalizeAngle(&m_pitchAngle);
  m_sink = kBaseSink;
  m_nearGround = true;
  return true;
}

bool Craft::StepFlying(StepFrame& f) {
  const int ms = f.ms;
  const float R = Stat(kTurn, m_stats.turn, 0.08f);
  const float S = Stat(kStall, m_stats.stall, 0.00075f);
  const float T = m_cruise * m_boost;
  const float p = m_pitchInput;
  const float r = f.turn;
  if (m_ability == 4 && m_speed < T) m_speed = T;
  m_heading += r * ms * R;
  FlightUtil::normalizeAngle(&m_heading);
  m_bank = 90 - 65 * r;
  float dd = 2 * p;
  if (dd > 1) {
    m_pitchAngle = 180;
    dd = 1;
  } else if (dd < -1) {
    m_pitchAngle = 0;
    dd = -1;
  } else {
    m_pitchAngle = 90 + 90 * dd;
  }
  f.pitch = dd;
  if (dd > 0.1f) {
    const float g = (dd - 0.1f) / 0.9f;
    if (m_speed < T) m_speed = fminf(m_speed + g * 0.000002f * ms, T);
    m_sink = dd > 0.5f ? m_sink + g * kBaseSink : kBaseSink;
  } else {
    if (m_speed >= T) m_speed -= 0.00000005f * ms;
    if (dd < -0.1f) m_speed -= ((-0.1f - dd) / 0.9f) * 0.0000005f * ms;
    m_sink = kBaseSink;
  }
  if (m_speed <= S) {
    m_speed = S;
    if (dd < -0.75f) {
      Hint(0x22094a70, 0x21ff0503, 0x32e);
      Stalled();
      m_camera->setStall(true);
      m_state = kStateStalled;
    }
  }
  FlightAnimations(dd, r, S);
  if (dd > 0.5f)
    m_diveTime += ms;
  else
    m_diveTime = 0;
  return true;
}

bool Craft::StepTripTimeOver(StepFrame& f) {
  // Until the screen is black the glider flies on.
  if (f.fade != 3) return StepFlying(f);
  Respawn();
  m_state = kStateOnPad;
  return false;
}

bool Craft::StepSteamEntry(StepFrame& f) {
  const float R = Stat(kTurn, m_stats.turn, 0.08f);
  const float p = m_pitchInput;
  m_steamTime += f.ms;
  float g;
  if (m_steamTime < 500)
    g = 1 - m_steamTime / 500.0f;
  else if (m_steamTime < 600) {
    g = 0;
    Hint(0x3a853af1, 0x21ff011c, 0x2e2);
  } else if (m_steamTime < 2100)
    g = (m_steamTime - 600) / 1500.0f;
  else {
    stopSlot(4);
    playSlot(3, true);
    m_state = kStateFlying;
    g = 1;
  }
  f.turn *= g;
  m_heading += f.turn * f.ms * R;
  FlightUtil::normalizeAngle(&m_heading);
  m_bank = 90 - 65 * f.turn;
  f.pitch = ClampF((g - 1) + 2 * p * g, -1, 1);
  m_pitchAngle = 90 + 90 * f.pitch;
  return true;
}

bool Craft::StepStalled(StepFrame& f) {
  const float dd = 2 * m_pitchInput;
  bool recover = false;
  if (dd > 1) {
    m_pitchAngle = 180;
    recover = true;
  } else if (dd < -1) {
    m_pitchAngle = 0;
  } else {
    m_pitchAngle = 90 + 90 * dd;
    recover = dd > 0.1f;
  }
  f.pitch = ClampF(dd, -1, 1);
  if (recover) {
    m_speed += ((dd - 0.1f) / 0.9f) * 0.000002f * f.ms;
    stopSlot(7);
    playSlot(3, true);
    m_camera->setStall(false);
    m_state = kStateFlying;
  }
  m_sink += kBaseSink;
  m_diveTime += f.ms;
  if (!slotPlaying(16)) playSlot(16, false);
  return true;
}

bool Craft::StepCrashed(StepFrame& f) {
  // Once the crash animations have played and the screen is black: back on the pad.
  if (f.fade == 3 && m_pendingReward == 0 &&
      (m_state != kStateCrashed || (!slotPlaying(22) && !slotPlaying(23)))) {
    Respawn();
    swvVector3D at{m_position[0], m_position[1], m_position[2]};
    float h = m_heading, pp = m_pitchAngle;
    m_camera->setCloseUp(at, true, &h, &pp);
    if (m_host != nullptr) m_host->craftFade(-1, 1.0f, 1000);
    m_state = kStateOnPad;
  }
  return m_state == kStateLeftTipHit || m_state == kStateRightTipHit;
}

bool Craft::StepTipHit(StepFrame& f) {
  // The glider flies on, slowing, until the countdown fades out; then as a crash.
  if (m_countdown <= 0) return StepCrashed(f);
  m_countdown -= f.ms;
  if (m_countdown <= 0 && m_host != nullptr) m_host->craftFade(1, 1.0f, 1000);
  m_speed -= 0.000002f * f.ms;
  m_sink = kBaseSink + 0.000002f * f.ms;
  return true;
}

bool Craft::StepLanding(StepFrame& f) {
  const int ms = f.ms;
  const float R = Stat(kTurn, m_stats.turn, 0.08f);
  const float p = m_pitchInput;
  const int before = m_countdown;
  m_countdown -= ms;
  if (before > 500 && m_countdown <= 500) {
    playSlot(21, false);
    if (m_host != nullptr) m_host->craftPlaySound(8);
    if (m_host != nullptr) m_host->craftFade(1, 1.0f, 1000);
  }
  if (m_level >= 0) {
    const Pad& pad = m_pads[m_level][m_pad];
    for (int i = 0; i < 3; ++i)
      f.displacement[i] = (pad.position[i] - m_landingStart[i]) * ms / 2000.0f;
  }
  if (m_countdown <= 0) {
    m_countdown = 0;
    m_state = kStateLanded;
  }
  const float g = m_countdown / 2000.0f;
  f.turn *= g;
  m_heading += f.turn * ms * R;
  FlightUtil::normalizeAngle(&m_heading);
  m_bank = 90 - 65 * f.turn;
  f.pitch = ClampF((g - 1) + 2 * p * g, -1, 1);
  m_pitchAngle = 90 + 90 * f.pitch;
  m_speed = fmaxf(m_speed - 0.00001f * ms, 0);
  return false;
}

bool Craft::StepLanded(StepFrame& f) {
  if (f.fade != 3) return false;
  // A pending reward on the home pad brings its own popup or cutscene instead.
  if (!(m_pad == 0 && m_pendingReward != 0) && m_host != nullptr) m_host->craftFade(-1, 1.0f, 1000);
  PadResults();
  HomePadResults();
  Respawn();
  swvVector3D at{m_position[0], m_position[1], m_position[2]};
  float h = m_heading, pp = m_pitchAngle;
  m_camera->setCloseUp(at, true, &h, &pp);
  m_state = kStateOnPad;
  ChallengePads();
  return false;
}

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
      if (m_steamColumn != i && m_state != kStateSteamEntry) {
        stopSlot(3);
        stopSlot(7);
        playSlot(4, true);
        m_state = kStateSteamEntry;
        m_steamTime = 0;
      }
      if (m_state == kStateSteamEntry) m_steamColumn = i;
    }
    const float e = dd > 0.1f ? 1 - (dd - 0.1f) / 0.9f : 1;
    const float top = rel > th.height - 5 ? 1 - (rel - (th.height - 5)) / 5 : 1;
    d[2] += e * lift * ms * th.strength * top;
    if (th.steam) {
      d[0] *= 1 - top;
      d[1] *= 1 - top;
    }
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
    if (!pad.present || (i >= 5 && i <= 8 && !ownFinish)) continue;
    const float dx = pad.position[0] - m_position[0], dy = pad.position[1] - m_position[1];
    const float dz = m_position[2] - pad.position[2];
    if (!(fabsf(dx) < 3 && fabsf(dy) < 3 && dz > 0 && dz < 3)) continue;
    const float angle = FlightUtil::angle2D(dx, dy, d[0], d[1]);
    if (!(angle > -35 && angle < 35)) continue;
    LandingAnimations();
    m_camera->land();
    memcpy(m_landingStart, m_position, sizeof m_landingStart);
    m_countdown = 2000;
    m_pad = i;
    DropFlockMember();
    m_flightTime = 0;
    m_flightDistance = 0;
    m_state = kStateLanding;
    return;
  }
}

void Craft::update(int ms) {
  if (ms < 0) ms = 0;
  ControlInputs();
  if (m_boostTime > 0) {
    m_boostTime -= ms;
    m_boost = fmaxf(m_boost - ms * m_boostStep, 1);
    if (m_boostSpeedStep > 0) m_speed = fmaxf(m_speed - ms * m_boostSpeedStep, 0);
  }
  m_cruise = Stat(kCruise, m_stats.speed, 0.004f);
  const float T = m_cruise * m_boost;
  float d[3] = {0, 0, 0};
  const bool moving = StateStep(ms, d);
  const bool flying = Flying();
  if (moving && m_speed > 0) {
    const float h = m_heading * kDeg;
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
      m_speed = fmaxf(m_speed, (D * m_boost - T) * w + T);
      if (w >= 1 && m_ability == 3) Charge(ms * m_chargeRate);
      if (w >= 1 && flying) DiveAwards(ms);
    } else {
      m_diveCharge = 0;
    }
  }
  if (moving) d[2] -= LoadFactor() * m_sink * ms;
  if (flying && m_state != kStateStalled) Thermals(ms, d);
  if (flying) Zones(d);
  if (flying) {
    const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    m_flightDistance += length;
    m_totalDistance += length;
    m_flightTime = AddMsSaturating(m_flightTime, ms);
    m_totalTime = AddMsSaturating(m_totalTime, ms);
    if (m_flightTime > m_longestTime) m_longestTime = m_flightTime;
    if (m_flightDistance > m_longestDistance) m_longestDistance = m_flightDistance;
    FlightAwards();
  }
  for (int i = 0; i < 3; ++i) m_position[i] += d[i];
  m_position[0] = ClampF(m_position[0], -kBound, kBound);
  m_position[1] = ClampF(m_position[1], -kBound, kBound);
  if (m_position[2] > kCeiling) m_position[2] = kCeiling;
  if (flying) {
    const float z = m_position[2];
    static constexpr float kHeights[3] = {125, 375, 625};
    for (int k = 2; k >= 0; --k) {
      if (!(z > kHeights[k] || (k == 2 && z >= kCeiling))) continue;
      // The higher award marks the lower ones too.
      const int award = kAchievementKeys[kAchievementHeight[k]];
      if (!Earned(award) && Achievement(award, m_speed) == 25)
        for (int j = 0; j < k; ++j) MarkEarned(kAchievementKeys[kAchievementHeight[j]]);
      break;
    }
  }
  WriteNodes();
  if (flying && (m_rayCycle == 0 || m_nearGround)) GroundProbe();
  if (moving) {
    CollisionProbe(d);
    m_rayCycle = (m_rayCycle + 1) % 4;
  }
  if (m_shadow != nullptr) m_shadow->setTranslation(0, 0, m_shadowOffset);
  if (m_level >= 0) {
    const swvVector3D here{m_position[0], m_position[1], m_position[2]};
    for (int i = 0; i < m_groupCount[m_level]; ++i) m_groups[m_level][i]->update(ms, here, flying);
  }
  UpdateChallenges(ms, flying);
  if (flying && !m_crashed) Landing(d);
  if (m_position[2] > m_bestHeight) m_bestHeight = m_position[2];
  if (m_speed > m_bestSpeed) m_bestSpeed = m_speed;
  if (m_trip > 0) TripProgress(ms, d);
  Guidance(d);
  if (m_flash > 0) m_flash -= ms;
  if (m_counterTime > 0) m_counterTime -= ms;
  const float h = m_heading * kDeg;
  swvVector3D at{m_position[0], m_position[1], m_position[2]};
  m_camera->update(ms, at, m_heading, cosf(h), sinf(h), sinf((m_pitchAngle - 90) * kDeg),
                   m_turnInput, m_pitchInput, m_cruise);
  const swvVector3D eye = m_camera->getCameraPosition();
  if (m_sky != nullptr) m_sky->setTranslation(eye.x, eye.y, eye.z);
  if (m_level >= 0 && m_levelNodes[m_level][kSkyEntry] != nullptr)
    m_levelNodes[m_level][kSkyEntry]->setTranslation(eye.x, eye.y, eye.z);
  AnimationFrame(ms);
}

void Craft::ReadCheckpoints(int level) {
  for (int trip = 1; trip <= 4; ++trip) {
    m_checkpointCount[level][trip] = 0;
    m3g::INode* pad = m_levelNodes[level][2 + trip];
    if (pad == nullptr) continue;
    int32_t n = 0;
    pad->getReferences(0, nullptr, &n);
    if (n > kMaxCheckpoints) n = kMaxCheckpoints;
    for (int k = 1; k <= n; ++k) {
      char name[40];
      snprintf(name, sizeof name,
               k < 10 ? "TripCheckpoint0%dTransform" : "TripCheckpoint%dTransform", k);
      m3g::INode* node = static_cast<m3g::INode*>(pad->find(FlightUtil::getHashKey(name)));
      if (node == nullptr) continue;
      float* at = m_checkpoints[level][trip][m_checkpointCount[level][trip]];
      if (!Camera::WorldPosition(node, m_world, m_transform, at)) node->getTranslation(at);
      ++m_checkpointCount[level][trip];
      node->Release();
    }
  }
}

void Craft::EndTrip() {
  m_trip = 0;
  m_tripElapsed = 0;
  m_sinceCheckpoint = kNoCheckpointMs;
  ShowMarker(-1, nullptr);
}

void Craft::ShowMarker(int which, const float at[3]) {
  for (m3g::INode* marker : m_markers)
    if (marker != nullptr) marker->setRenderingEnable(0);
  if (which < 0 || which > 1 || m_markers[which] == nullptr || at == nullptr) return;
  m_markers[which]->setTranslation(at[0], at[1], at[2]);
  m_markers[which]->setRenderingEnable(1);
}

void Craft::StartTrip() {
  m_trip = m_pad;
  m_checkpoint = 0;
  m_markerState = 0;
  m_tripElapsed = 0;
  m_sinceCheckpoint = kNoCheckpointMs;
  m_tripBestSpeed = 0;
  m_passed = 0;
  m_tripMultiplier[0] = m_tripMultiplier[1] = 1;
  m_speedTimer = slotDuration(36);
  m_speedTimerRunning = false;
}

void Craft::TripStartPad() {
  int image = 0, title = -1, text = -1;
  bool speed = false;
  GameConfig::getTripDetails(m_level, m_pad - 1, &image, nullptr, &title, &text, nullptr, &speed);
  // The trip's first checkpoint shows the ordinary marker.
  if (m_checkpointCount[m_level][m_pad] > 0) ShowMarker(0, m_checkpoints[m_level][m_pad][0]);
  playSlot(34, false);
  m_markerState = 1;
  m_speedTripMode = speed;
  if (m_host != nullptr) m_host->craftPlaySound(24);
  if (!speed)
    Info(title, text, image, -1);
  else
    SpeedTripResults(image, title, text);
}

void Craft::TripProgress(int ms, const float d[3]) {
  const int count = m_checkpointCount[m_level][m_trip];
  if (m_markerState == 1 && !slotPlaying(34)) {
    m_markerState = 0;
    if (m_speedTripMode) playSlot(36, false);
  }
  if (m_checkpoint < count) {
    if (m_markerState == -1 && !slotPlaying(35)) {
      ShowMarker(m_speedTripMode ? 1 : 0, m_checkpoints[m_level][m_trip][m_checkpoint]);
      playSlot(34, false);
      if (m_speedTripMode) {
        stopSlot(36);
        rewindSlot(36);
      }
      m_markerState = 1;
    }
    const float* cp = m_checkpoints[m_level][m_trip][m_checkpoint];
    const bool near = fabsf(m_position[0] - cp[0]) < 3 && fabsf(m_position[1] - cp[1]) < 3 &&
                      fabsf(m_position[2] - cp[2]) < 3;
    if (!near) {
      // Not while the taken checkpoint's animation still plays.
      if (m_markerState != -1) {
        m_hasTarget = true;
        memcpy(m_target, cp, sizeof m_target);
      }
    } else {
      playSlot(35, false);
      m_markerState = -1;
      m_flash = 1000;
      if (m_host != nullptr) m_host->craftPlaySound(25);
      ++m_checkpoint;
      m_sinceCheckpoint = kNoCheckpointMs;
      if (m_speedTripMode) {
        if (m_passed == 0) {
          m_tripMultiplier[0] = 0.9f;
          m_tripMultiplier[1] = 1.1f;
        } else {
          m_tripMultiplier[0] *= m_tripMultiplier[1];
          m_tripMultiplier[1] = fmaxf(m_tripMultiplier[1] - 0.005f, 1.025f);
        }
        m_boost *= m_tripMultiplier[1];
        m_speed = m_boost * m_tripMultiplier[0] * 0.005f;
        if (m_speed > m_tripBestSpeed) m_tripBestSpeed = m_speed;
        m_speedTimer = slotDuration(36);
        m_speedTimerRunning = true;
        if (m_checkpoint >= count) m_checkpoint = 0;
        ++m_passed;
      }
    }
  } else if (!m_speedTripMode && (d[0] != 0 || d[1] != 0)) {
    const Pad& finish = m_pads[m_level][4 + m_trip];
    if (finish.present) {
      m_hasTarget = true;
      memcpy(m_target, finish.position, sizeof m_target);
    }
  }
  m_tripElapsed += ms;
  m_sinceCheckpoint -= ms;
  if (!m_speedTripMode && m_sinceCheckpoint < 0) {
    int image = 0, title = -1;
    GameConfig::getTripDetails(m_level, m_trip - 1, &image, nullptr, &title, nullptr, nullptr,
                               nullptr);
    Info(title, 0x21ff0358, image, -1);
    m_hasTarget = false;
    EndTrip();
  } else if (m_speedTripMode && m_speedTimerRunning && m_markerState == 0 && m_speedTimer > 0) {
    const int before = m_speedTimer;
    m_speedTimer = before > ms ? before - ms : 0;
    if (m_speedTimer == 0) {
      m_speedTimerRunning = false;
      if (m_host != nullptr) {
        if (m_host->craftFadeStatus() == 0) m_host->craftFade(1, 1.0f, 1000);
        m_host->craftControllerEvent(38, 0);
      }
      int title = -1;
      GameConfig::getTripDetails(m_level, m_trip - 1, nullptr, nullptr, &title, nullptr, nullptr,
                                 nullptr);
      Info(title, 0x21ff021d, 0x3dc, -1);
      m_state = kStateTripTimeOver;
    } else if (before > kSpeedTripWarnMs && m_speedTimer <= kSpeedTripWarnMs && m_host != nullptr) {
      m_host->craftPlaySound(23);
    }
  }
}

void Craft::PadResults() {
  const bool finished =
      m_trip >= 1 && m_pad == 4 + m_trip && m_checkpoint >= m_checkpointCount[m_level][m_trip];
  if (!finished) return;
  int image = 0, title = -1, target = -1;
  GameConfig::getTripDetails(m_level, m_trip - 1, &image, nullptr, &title, nullptr, &target,
                             nullptr);
  char keyName[32];
  snprintf(keyName, sizeof keyName, "level%d_trip%d", m_level + 1, m_trip);
  const int key = FlightUtil::getHashKey(keyName);
  DataStorage* store = Storage();
  // A negative best time is no time at all: the first finish sets one.
  const bool hasBest = store != nullptr && store->hasInt(key) && store->getInt(key) >= 0;
  const int best = hasBest ? store->getInt(key) : 0;
  const int elapsed = m_tripElapsed - m_tripElapsed % 100;
  int text;
  bool keep = true;
  if (!hasBest && elapsed <= target)
    text = 0x21ff0343;
  else if (!hasBest)
    text = 0x21ff027b;
  else if (best > target && elapsed <= target)
    text = 0x21ff0343;
  else if (elapsed > best) {
    text = 0x21ff017a;
    keep = false;
  } else {
    text = 0x21ff0393;
  }
  if (keep && store != nullptr) store->addInt(key, elapsed);
  Info(0x21ff0290, text, image, text == 0x21ff027b || text == 0x21ff017a ? -1 : 21);
  EndTrip();
}

int Craft::AudioSlot(const char* text) {
  if (text == nullptr || strncmp(text, "AUDIO", 5) != 0) return 0;
  const char* digits = text + 5;
  char* end = nullptr;
  const long n = strtol(digits, &end, 10);
  if (end == digits || *end != 0 || n < -25 || n > 24) return 0;
  return static_cast<int>(25 + n);
}

bool Craft::ReadTrigger(m3g::INode* node, Trigger& t) {
  if (node == nullptr) return false;
  t = Trigger{};
  float at[3];
  if (!Camera::WorldPosition(node, m_world, m_transform, at)) node->getTranslation(at);
  memcpy(t.position, at, sizeof at);
  t.size = FlightUtil::getUserParameterInt(node, 0x008f50e5) / 100.0f;
  t.height = -1;
  const int height = FlightUtil::getUserParameterInt(node, 0x2162d5a1);
  if (height > 0) t.height = height / 100.0f + t.size / 2;
  t.action = HashParam(node, 0x22e42e4a);
  t.shape = HashParam(node, 0x07744686);
  if (t.shape == 0) t.shape = 0x065689ba;
  t.unlockKey = HashParam(node, 0x28e4201b);
  t.animation = HashParam(node, 0x029f4d71);
  char* audio = FlightUtil::getUserParameter(node, 0x103c4f2e);
  t.audio = AudioSlot(audio);
  np_free(audio);
  t.moving = nullptr;
  return true;
}

void Craft::ReadTriggers(int level) {
  m3g::INode* fixed = m_levelNodes[level][21];
  m3g::INode* moving = m_levelNodes[level][22];
  int32_t nf = 0, nm = 0;
  if (fixed != nullptr) fixed->getReferences(0, nullptr, &nf);
  if (moving != nullptr) moving->getReferences(0, nullptr, &nm);
  if (nf < 0) nf = 0;
  if (nm < 0) nm = 0;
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
          node->getTranslation(list[count].position);
          list[count].moving = node;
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
        gateSize = list[count].size;
        memcpy(gateAt, list[count].position, sizeof gateAt);
      }
      list[count].position[2] -= list[count].size / 2;
      ++count;
    }
    anchor->Release();
  }
  for (int g = 0; g < 2; ++g) {
    Trigger& t = list[count++];
    t = Trigger{};
    memcpy(t.position, gateAt, sizeof gateAt);
    t.height = -1;
    t.action = g == 0 ? 0xf6d253 : 0x2503af5e;
    if (level == 5) {
      t.shape = g == 0 ? 0x0d0b0581 : 0x10fe3e6d;
      t.size = 1;
      t.position[2] += (g == 0 ? 0.4f : 0.2f) * gateSize;
    } else {
      t.shape = g == 0 ? 0x1b919227 : 0x1d51a73e;
      t.size = (g == 0 ? 0.6f : 0.8f) * gateSize;
    }
    t.position[2] -= t.size / 2;
  }
  m_triggers[level] = list;
  m_triggerCount[level] = count;
}

void Craft::Zones(const float d[3]) {
  if (m_level < 0) return;
  const float after[3] = {m_position[0] + d[0], m_position[1] + d[1], m_position[2] + d[2]};
  m3g::INode* movingContainer = m_levelNodes[m_level][22];
  for (int i = 0; i < m_triggerCount[m_level]; ++i) {
    Trigger& t = m_triggers[m_level][i];
    if (!(t.size > 0)) continue;
    if (t.moving != nullptr) {
      float a[3], b[3] = {0, 0, 0};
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
    auto inside = [&](const float p[3]) {
      const float dx = fabsf(p[0] - t.position[0]), dy = fabsf(p[1] - t.position[1]);
      const float rel = p[2] - t.position[2];
      if (kind == 0) return dx < t.size && dy < t.size && fabsf(rel) < t.size;
      const bool vertical = rel > 0 && (t.height == -1 || rel < t.height);
      return kind == 2 ? vertical : dx < t.size && dy < t.size && vertical;
    };
    const bool before = inside(m_position), now = inside(after);
    if (onExit ? (before && !now) : (now && !before)) handleEvent(18, i, 0, 0, m_speed);
  }
}

void Craft::ZoneFired(int index) {
  if (m_level < 0 || index < 0 || index >= m_triggerCount[m_level]) return;
  const Trigger& t = m_triggers[m_level][index];
  static constexpr int kPortals[5][2] = {
      {0x23763414, 0}, {0x28626eb7, 1}, {0x0bc4ee7e, 2}, {0x3413a8e8, 4}, {0x1c626352, 6}};
  for (const auto& portal : kPortals)
    if (t.action == portal[0]) {
      if (m_level != portal[1]) setLevel(portal[1], true);
      return;
    }
  auto colourDone = [this](int colour) {
    int collected = 0;
    for (int l = 0; l < kLevels; ++l) collected += m_crystalsCollected[l][colour];
    return collected >= m_crystalTotal[colour];
  };
  switch (t.action) {
    case 0x0013b44d:
      if (colourDone(0) && m_pendingReward != 14 && m_level != 3) setLevel(3, true);
      return;
    case 0x17c4f9e3:
      if (colourDone(1) && m_pendingReward != 15 && m_level != 5) setLevel(5, true);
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
  if (t.unlockKey != 0 && !Earned(t.unlockKey)) return;
  const int result = Achievement(t.action, m_speed);
  if (result != 25 && result != 27) return;
  if (m_host != nullptr && t.audio > 0) m_host->craftPlaySound(t.audio);
}

void Craft::CrystalCollected(int colour) {
  DataStorage* store = Storage();
  int all = 0, allTotal = 0;
  for (int l = 0; l < kLevels; ++l)
    for (int k = 0; k < 3; ++k) all += m_crystalsCollected[l][k];
  for (int k = 0; k < 3; ++k) allTotal += m_crystalTotal[k];
  const int n = all + 1;
  // A count award takes the place of the colour's hint.
  const bool awarded = n == 25 || n == 50 || n == 100;
  if (awarded)
    handleEvent(19, n == 25 ? 0x1ba7313f : (n == 50 ? 0x3d23b174 : 0x15ee9427), 0, 0, m_speed);
  const int level = m_level >= 0 ? m_level : 0;
  ++m_crystalsCollected[level][colour];
  char hint[24];
  snprintf(hint, sizeof hint, "hint_crystal%d", colour + 1);
  const int hintKey = FlightUtil::getHashKey(hint);
  if (store != nullptr && !store->getBoolean(hintKey)) {
    store->addBoolean(hintKey, true);
    if (!awarded) Info(kHintTitle, 0x21ff02d9, kCrystalImages[colour], -1);
  }
  int colourCollected = 0;
  for (int l = 0; l < kLevels; ++l) colourCollected += m_crystalsCollected[l][colour];
  bool levelComplete = true;
  for (int k = 0; k < 3; ++k)
    if (m_crystalsCollected[level][k] < m_crystals[level][k]) levelComplete = false;
  if (colourCollected >= m_crystalTotal[colour]) {
    handleEvent(7 + colour, 0, 0, 0, m_speed);
    saveState();
  } else if (levelComplete) {
    LevelInfo(0x21ff0216, nullptr, 902);
  }
  playSlot(26, false);
  if (m_host != nullptr) m_host->craftPlaySound(19);
  (void)allTotal;
}

namespace {

struct TokenSet {
  int members[4];
  int prerequisites[4][2];  // (prerequisite, token)
  int completion;
};
constexpr TokenSet kTokenSets[2] = {
    {{0x09e35a82, 0x053191e1, 0x14467e44, 0x1ca49559},
     {{0x3eeb4f0d, 0x1b332b2e},
      {0x09c2acb2, 0x0edd7d07},
      {0x2d8f578f, 0x0287cee0},
      {0x1b1ea430, 0x363220b9}},
     0x1e32fa9e},
    {{0x2757d3bc, 0x0a5be38d, 0x2d5ff35e, 0},
     {{0x22ccc281, 0x2e45cb50}, {0x0e1e511c, 0x3ab5cf25}, {0x00f69b47, 0x38da2d06}, {0, 0}},
     0x2e3a5db4},
};
// The animation the six completed collections leave at its last frame.
constexpr int kCollectionsAnimation = 0x1fb6fcde;
constexpr int kCollectionIds[] = {0x123f8818, 0x202f152b, 0x22efae67, 0x2565ccc3, 0x30811124,
                                  0x30df3b7a, 0x36c7c4c1, 0x377e7d23, 0x3e709e37};

}  // namespace

bool Craft::Earned(int id) const {
  // The flight achievements are the craft's own flags (saved under their ids, cleared by a new
  // game); every other id is the store's.
  for (int i = 0; i < 18; ++i)
    if (kAchievementKeys[i] == id) return m_achievements[i] != 0;
  DataStorage* store = Storage();
  return store != nullptr && store->getBoolean(id);
}

void Craft::MarkEarned(int id) {
  for (int i = 0; i < 18; ++i)
    if (kAchievementKeys[i] == id) m_achievements[i] = 1;
  if (DataStorage* store = Storage()) store->addBoolean(id, true);
}

int Craft::Achievement(int id, float speed) {
  int image = 0, title = -1, text = -1, cutscene = -1, animation = -1, kind = 4, sound = -1;
  bool special = false, collection = false;
  GameConfig::getAchievementDetails(id, &image, nullptr, &title, &text, &cutscene, &animation,
                                    &sound, &kind, &special, &collection);
  // The last award of a token set shows the set's completion instead of its own popup.
  int completion = 0;
  const bool final = cutscene == 18;
  if (title == -1 && !final) return 27;
  const int refused = title == -1 ? 27 : 26;
  if (Earned(id) && !final) return refused;
  if (special) {
    if (id == 0x02a6f025 && Earned(0x377e7d23)) return refused;
    for (const TokenSet& set : kTokenSets) {
      bool member = false;
      for (int m : set.members) member = member || (m != 0 && m == id);
      if (!member) continue;
      int token = 0;
      for (const auto& pair : set.prerequisites)
        if (pair[0] != 0 && Earned(pair[0]) && !Earned(pair[1])) {
          token = pair[1];
          break;
        }
      // No prerequisite with a free token: refused.
      if (token == 0) return refused;
      if (DataStorage* store = Storage()) store->addBoolean(token, true);
      Event(13, 0);
      bool all = true;
      for (int m : set.members) all = all && (m == 0 || m == id || Earned(m));
      if (all) completion = set.completion;
    }
    if (id == 0x19e8d955 && !Earned(0x00fc2b0b)) {
      Info(kHintTitle, 0x21ff016d, 0x10e, -1);
      return refused;
    }
    if ((id == 0x20e71273 || id == 0x2dbe38c0 || id == 0x3651f8a4) && speed < 0.005625f)
      return refused;
    if (id == 0x2e452360 && m_wing != 7) {
      Info(kHintTitle, 0x21ff03a3, 0x2df, -1);
      return refused;
    }
  }
  if (final) {
    if (m_host != nullptr) m_host->craftFade(1, 1.0f, 1000);
    m_state = kStateFinal;
  } else if (completion != 0) {
    MarkEarned(id);
    Achievement(completion, speed);
  } else if (title != -1) {
    if (kind == 4 || kind == 0)
      Info(kind == 4 ? 0x21ff03f8 : 0x21ff04f1, title, image, sound);
    else if (kind == 5)
      Info(title, text, image, sound);
    // The popup waits for the cutscene it announces.
    if (cutscene >= 0 && Event(17 + cutscene, m_state == kStateFlying ? 1 : -1) != 0 &&
        (kind == 0 || kind == 4 || kind == 5))
      Event(12, 0);
  }
  if (title != -1) MarkEarned(id);
  if (animation > 0) GliderEvent(17, animation, 0);
  for (int c : kCollectionIds)
    if (c == id) handleEvent(23, 0, 0, 0, speed);
  (void)image;
  (void)text;
  (void)kind;
  (void)sound;
  (void)collection;
  return 25;
}

int Craft::handleEvent(int id, int a, int b, int c, float speed) {
  (void)b;
  (void)c;
  switch (id) {
    case 2:
    case 3:
    case 4:
      CrystalCollected(id - 2);
      break;
    case 5:
      playSlot(26, false);
      if (m_host != nullptr) m_host->craftPlaySound(19);
      break;
    case 6:
      playSlot(26, false);
      ChallengeItemCollected();
      break;
    case 7:
    case 8:
    case 9:
      Info(-1, 0x21ff0296, kCrystalImages[id - 7], 21);
      m_pendingReward = 14 + (id - 7);
      break;
    case 11:
      if (m_state != kStateFlying && m_state != kStateSteamEntry) break;
      if (m_ability == 1 && m_wing >= 0 && m_charge[m_wing] < m_capacity) {
        Charge(1);
        playSlot(26, false);
        if (m_host != nullptr) m_host->craftPlaySound(14);
        Hint(0x0c66310e, 0x21ff02cb, 0x32e);
        break;
      }
      if (m_speed < 0.0065f) {
        m_speed = 0.0065f;
        if (m_host != nullptr) m_host->craftPlaySound(19);
        if (!Earned(0x39d262ba)) Achievement(0x39d262ba, m_speed);
      }
      break;
    case 12:
      if (m_ability != 0 && (m_state == kStateFlying || m_state == kStateSteamEntry) &&
          m_speed < 0.0065f && m_wing >= 0 && m_charge[m_wing] >= 1) {
        Charge(-1);
        m_speed = 0.0065f;
        if (m_host != nullptr) m_host->craftPlaySound(14);
      }
      break;
    case 13:
      Respawn();
      break;
    case 14: {
      ResetChallenges(m_level);
      m_level = -1;
      for (float& charge : m_charge) charge = 0;
      setCraftStyle(0, 0);
      m_state = kStateOnPad;
      m_pad = 0;
      EndTrip();
      m_tripBestSpeed = 0;
      m_passed = 0;
      m_speedTimer = 0;
      m_speedTimerRunning = false;
      m_position[0] = m_position[1] = m_position[2] = 0;
      m_heading = m_bank = m_pitchAngle = m_speed = m_sink = 0;
      m_pendingReward = 0;
      m_totalTime = m_longestTime = m_flightTime = 0;
      m_totalDistance = m_bestSpeed = m_bestHeight = m_longestDistance = m_flightDistance = 0;
      memset(m_achievements, 0, sizeof m_achievements);
      memset(m_crystalsCollected, 0, sizeof m_crystalsCollected);
      float attraction = 1;
      GameConfig::getWingDetails(m_wing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &attraction, nullptr, nullptr, nullptr);
      for (int l = 0; l < kLevels; ++l)
        for (int i = 0; i < m_groupCount[l]; ++i) {
          m_groups[l][i]->reset();
          const int type = m_groups[l][i]->getType();
          if (type >= 2 && type <= 5) m_groups[l][i]->setAttractDistanceMultipler(attraction);
        }
      RestAwardAnimations();
      break;
    }
    case 15:
    case 16:
    case 17:
    case 24:
      GliderEvent(id, a, speed);
      break;
    case 18:
      ZoneFired(a);
      break;
    case 19:
      return Achievement(a, speed);
    case 0:
      if (m_camera->enterCustomization()) {
        stopSlot(0);
        playSlot(1, false);
        Event(38, 0);
        HoldScreen(true);
        m_state = kStateHeld;
      }
      break;
    case 1:
      if (m_camera->exitCustomization()) {
        stopSlot(2);
        playSlot(1, false, true);
        HoldScreen(false);
        m_state = kStateOnPad;
      }
      break;
    case 10: {
      char text[kCounterChars];
      if (c < 1)
        snprintf(text, sizeof text, "%d", b);
      else
        snprintf(text, sizeof text, "%d/%d", b, c);
      mbstowcs(m_counterText, text, kCounterChars);
      m_counterText[kCounterChars - 1] = 0;
      m_counterImage = a;
      m_counterTime = 2000;
      break;
    }
    case 20:
      CrystalStatus();
      break;
    case 21: {
      Event(13, 0);
      const int pending = m_pendingReward;
      m_pendingReward = 0;
      if (pending >= 14 && pending <= 16)
        Achievement(pending == 14 ? 0x36c7c4c1 : (pending == 15 ? 0x377e7d23 : 0x2565ccc3), speed);
      else if (pending != 0)
        Event(17 + pending, 0);
      saveState();
      break;
    }
    case 23: {
      static constexpr int kColours[3] = {0x36c7c4c1, 0x377e7d23, 0x2565ccc3};
      static constexpr int kOthers[6] = {0x30811124, 0x202f152b, 0x30df3b7a,
                                         0x3e709e37, 0x123f8818, 0x22efae67};
      // The conditions are checked in this order. Reaching the six collections and finding them
      // earned also puts their animation at its last frame (again at every later check, so
      // the world keeps showing them), whether or not the award below is new.
      bool all = m_pendingReward == 0;
      for (int id : kColours) all = all && Earned(id);
      for (int id : kOthers) all = all && Earned(id);
      if (all) {
        if (m_animator != nullptr)
          m_animator->goToLastFrame(m_animator->findAnimation(kCollectionsAnimation));
        Achievement(0x34432314, speed);
      }
      break;
    }
    case 22:
      if (m_level >= 0) {
        const swvVector3D here{m_position[0], m_position[1], m_position[2]};
        for (int i = 0; i < m_groupCount[m_level]; ++i) {
          const int type = m_groups[m_level][i]->getType();
          if (m_pad == 10 && type >= 2 && type <= 4) continue;
          m_groups[m_level][i]->init(here);
        }
      }
      break;
    default:
      break;
  }
  return 25;
}

void Craft::setScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  m_screenWidth = width;
  m_screenHeight = height;
  m_camera->setScreenSize(width, height);
}

void Craft::ScreenFromController() {
  int width = 0, height = 0;
  if (m_host != nullptr) m_host->craftScreenSize(&width, &height);
  if (width <= 0 || height <= 0) return;
  if (width == m_screenWidth && height == m_screenHeight) return;
  setScreenSize(width, height);
}

void Craft::onPointerPressed(int x, int y) {
  ScreenFromController();
  if (m_state == kStateOnPad || m_state == kStateHeld) {
    m_camera->onPointerPressed(x, y);
    return;
  }
  if (x > m_screenWidth - 75 && y > m_screenHeight - 75) {
    // Recalibrate the tilt from the filtered samples; y keeps its origin.
    if (m_host != nullptr) m_host->craftPlaySound(4);
    float sx = 0, sz = 0;
    for (int i = 0; i < kRing; ++i) {
      sx += m_ring[0][i];
      sz += m_ring[2][i];
    }
    m_accelOrigin[0] = sx / kRing;
    m_accelOrigin[2] = sz / kRing;
    Info(-1, 0x21ff047c, 0x22d, -1);
  } else if (x < 93.75f && y > m_screenHeight - 75 && m_ability != 0 && m_ability != 4) {
    handleEvent(12, 0, 0, 0, m_speed);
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
    if (m_camera->getState() == 4) m_camera->resetUserInteraction();
  } else if (m_state == kStateHeld) {
    m_camera->onPointerReleased(x, y);
  }
}
