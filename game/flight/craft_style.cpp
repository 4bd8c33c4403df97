// The glider's models: the world's sprite images, effect and label nodes and
// checkpoint markers at construction, and the wing and style models chosen
// by setCraftStyle with their animation roots and the carry point.
#include "Craft.h"

#include <string.h>

#include "Animator.h"
#include "CSwerve.h"
#include "DataStorage.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "LODGroup.h"
#include "m3g/kit.h"

namespace {

// Style models 0..15; wing models come from the wing table.
constexpr int kStyleModelIds[Craft::kStyles] = {
    0x03000508, 0x030002f3, 0x03000449, 0x030001f9, 0x03000281, 0x03000127, 0x0300049e, 0x0300042b,
    0x03000220, 0x03000227, 0x030004f7, 0x030002a2, 0x030001f6, 0x030003fc, 0x030002ed, 0x0300025b};
// Looked up in the chosen style model, so the carry point changes with the style and not with the
// wing.
constexpr int kStyleCarryPoint = 0x2a9990c1;
// Animator roots are these bases plus the model index: styles 0..15 take roots 1..16 and wing 0
// starts at 17. A seventeenth style would collide with the first wing's root.
constexpr int kStyleRoot = 1, kWingRoot = 17;
// Audio slots that carry the current wing's three sounds.
constexpr int kWingSoundSlot = 12;
// Serves both to find the group in the scene and as the user ID of a group made in code, so a
// later search by this ID finds either one.
constexpr int kMarkerGroupId = 0x1030d856;
constexpr int kMarkerModels[2] = {0x0300036e, 0x030004e9};
constexpr int kThermalEffectId = 0x1dc4014d, kGaugeId = 0x2641f927, kChargeReadyId = 0x013ee10a;
constexpr int kLabelIds[3] = {0x1ccc6de4, 0x13102d36, 0x12d0ef52};

// Sprite images of the world: a path of child indexes from the world's first
// child, then the image. Paths 1..4 continue from the node at kSpriteBase.
struct SpritePath {
  // Number of entries of steps in use; the rest of the array is zero-filled and must not be read
  // as child index 0.
  int length;
  int steps[6];
  int image;
  bool fromBase;
};
// Child indexes from the world's first child to the shared base. Path 0 spells out the same four
// steps and goes two levels deeper, while the others start at the base.
constexpr int kSpriteBase[4] = {5, 0, 0, 0};
constexpr SpritePath kSpritePaths[] = {{6, {5, 0, 0, 0, 0, 0}, 0x23ff02af, false},
                                       {2, {3, 0}, 0x23ff0494, true},
                                       {2, {5, 0}, 0x23ff044b, true},
                                       {2, {7, 0}, 0x23ff044b, true},
                                       {3, {13, 0, 0}, 0x23ff031f, true}};

// The node at the path below from (one reference), or null when a child is missing.
m3g::INode* StyleChildPath(m3g::INode* from, const int* steps, int length) {
  // A null start gives null, so callers can pass the result of an earlier failed search. Otherwise
  // the extra reference taken here lets the loop release its current node the same way at every
  // step, the start included.
  if (from == nullptr) return nullptr;
  from->AddRef();
  m3g::INode* node = from;
  for (int i = 0; i < length && node != nullptr; ++i) {
    // The child is fetched before its parent is released, so the parent is still held while it is
    // being read. A missing child ends the loop with null and nothing left to release.
    m3g::INode* next = GetINodeChild(node, steps[i]);
    node->Release();
    node = next;
  }
  return node;
}

// Accepts a null root, which lets callers search a model that failed to load. A found node carries
// a reference that the holder must release, as setCraftStyle does with m_carryPoint.
m3g::INode* StyleFind(m3g::IObject3D* root, int id) {
  return root != nullptr ? static_cast<m3g::INode*>(root->find(id)) : nullptr;
}

// Takes the node out of its parent if that parent is a group; a null node or one without a parent
// is left alone. The reference from QueryInterface is given back here, and the caller's own
// reference to the node is not touched.
void StyleDetach(m3g::INode* node) {
  m3g::INode* parent = node != nullptr ? node->getParentNode() : nullptr;
  void* group = nullptr;
  if (parent != nullptr && parent->QueryInterface(m3g::kTypeGroup, &group) == 0) {
    static_cast<m3g::IGroup*>(group)->removeChild(node);
    static_cast<m3g::IGroup*>(group)->Release();
  }
}

}  // namespace

void Craft::SetupWorldNodes() {
  if (m_world == nullptr) return;
  m3g::INode* first = GetINodeChild(m_world, 0);
  // One reference to the base serves the four paths that start from it and is released after the
  // loop.
  m3g::INode* base = StyleChildPath(first, kSpriteBase, 4);
  for (const SpritePath& path : kSpritePaths) {
    m3g::INode* node = StyleChildPath(path.fromBase ? base : first, path.steps, path.length);
    void* sprite = nullptr;
    // QueryInterface returns 0 on success. A path that ends on another kind of node, or on none,
    // is skipped without stopping the remaining paths.
    if (node != nullptr && node->QueryInterface(m3g::kTypeSprite3D, &sprite) == 0) {
      SetSprite3DImage(static_cast<m3g::ISprite3D*>(sprite), path.image);
      static_cast<m3g::ISprite3D*>(sprite)->Release();
    }
    if (node != nullptr) node->Release();
  }
  if (base != nullptr) base->Release();
  if (first != nullptr) first->Release();

  // These members may stay null when the world lacks the node; setCraftStyle tests the gauge and
  // the charge node before it uses them.
  m_thermalEffect = StyleFind(m_world, kThermalEffectId);
  m_gauge = StyleFind(m_world, kGaugeId);
  m_chargeReady = StyleFind(m_world, kChargeReadyId);
  for (int i = 0; i < 3; ++i) m_labels[i] = StyleFind(m_world, kLabelIds[i]);
  m_markerGroup = StyleFind(m_world, kMarkerGroupId);
  if (m_markerGroup != nullptr) {
    FlightUtil::normalizePosition(m_markerGroup);
  } else if (m_system != nullptr) {
    void* group = nullptr;
    if (m_system->createObject(m3g::kTypeGroup, &group) == 0 && group != nullptr) {
      // The void pointer holds an IGroup, so it is cast back to that type first and then to its
      // base INode. A direct cast to INode would skip the base class conversion.
      m_markerGroup = static_cast<m3g::INode*>(static_cast<m3g::IGroup*>(group));
      m_markerGroup->setUserID(kMarkerGroupId);
      m_world->addChild(m_markerGroup);
    }
  }
  void* markerGroup = nullptr;
  if (m_markerGroup == nullptr || m_markerGroup->QueryInterface(m3g::kTypeGroup, &markerGroup) != 0)
    return;
  for (int i = 0; i < 2; ++i) {
    m_markers[i] = FlightUtil::LoadModel(kMarkerModels[i]);
    if (m_markers[i] == nullptr) continue;
    // Markers start hidden and out of picking. ShowMarker later switches rendering alone, so a
    // visible marker still can't be picked.
    m_markers[i]->setRenderingEnable(0);
    m_markers[i]->setPickingEnable(0);
    static_cast<m3g::IGroup*>(markerGroup)->addChild(m_markers[i]);
  }
  static_cast<m3g::IGroup*>(markerGroup)->Release();
}

// Swaps the wing or the style model: detaches what is loaded, frees what is no longer wanted,
// loads the choice if needed and attaches it to the world. The choice indexes the arrays
// unchecked, so it must be in range, which setCraftStyle ensures.
void Craft::SelectModel(bool styles, int choice) {
  m3g::INode** models = styles ? m_styleModels : m_wingModels;
  const int count = styles ? kStyles : GameConfig::kWingCount;
  const int root = styles ? kStyleRoot : kWingRoot;
  for (int i = 0; i < count; ++i) {
    if (models[i] == nullptr) continue;
    // The chosen model is detached too if it is already loaded, because the last line of this
    // method adds it to the world again.
    StyleDetach(models[i]);
    // Model 0 stays loaded; the others are dropped unless chosen.
    if (i == 0 || i == choice) {
      if (m_animator != nullptr) m_animator->setActive(root + i, false);
      continue;
    }
    // The animations of this root are cleared while the model they belong to still exists; the
    // release comes afterwards.
    if (m_animator != nullptr) m_animator->clearAnimations(root + i);
    models[i]->Release();
    models[i] = nullptr;
  }
  // Choice 0 is not loaded here, so entry 0 has to be filled beforehand. A chosen model kept by
  // the loop above is reused without a load.
  if (choice > 0 && models[choice] == nullptr) {
    int resource = 0;
    if (styles)
      resource = kStyleModelIds[choice];
    else
      GameConfig::getWingDetails(choice, &resource, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
    // Counts attempts: a load that returns null is included.
    ++m_modelLoads;
    models[choice] = FlightUtil::LoadModel(resource);
    if (models[choice] != nullptr && m_animator != nullptr)
      m_animator->init(models[choice], root + choice);
  }
  // The root is switched on only if there is a model behind it. Style 3 uses root 4 and wing 2
  // uses root 19.
  if (m_animator != nullptr) m_animator->setActive(root + choice, models[choice] != nullptr);
  if (models[choice] != nullptr && m_world != nullptr) m_world->addChild(models[choice]);
}

// Changes the wing, the style or both; -1 keeps the current one and other values out of range
// become 0. So setCraftStyle(2, -1) changes the wing alone. m_wing and m_style keep their old
// values until near the end, because the steps between compare against them.
void Craft::setCraftStyle(int wing, int style) {
  if (wing == -1) wing = m_wing;
  if (style == -1) style = m_style;
  if (wing < 0 || wing >= GameConfig::kWingCount) wing = 0;
  if (style < 0 || style >= kStyles) style = 0;
  if (wing == m_wing && style == m_style) return;
  const bool customising = m_state == kStateHeld;
  // The position of animation 2 is saved before the models are swapped, so that the new style can
  // carry on from the same point instead of starting over.
  const int idlePosition = customising && m_animator != nullptr && animationIndex(2) >= 0
                               ? m_animator->getPosition(animationIndex(2))
                               : 0;
  if (customising) stopSlot(2);
  // The carry point belongs to the style model that may be freed below, so its reference is
  // dropped first and the node is looked up again in the new model.
  if (m_carryPoint != nullptr) m_carryPoint->Release();
  m_carryPoint = nullptr;

  SelectModel(false, wing);
  if (wing != m_wing && m_host != nullptr) {
    int sounds[3] = {0, 0, 0};
    int* out = sounds;
    GameConfig::getWingDetails(wing, nullptr, &out, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
      m_host->craftReloadSound(kWingSoundSlot + i, static_cast<uint32_t>(sounds[i]));
  }
  SelectModel(true, style);
  // Runs after both swaps, since the animation indexes depend on the loaded models. For that
  // reason animationIndex(2) is asked for again below and not reused from above.
  findAnimations();
  m_carryPoint = StyleFind(m_styleModels[style], kStyleCarryPoint);
  if (customising && m_animator != nullptr && animationIndex(2) >= 0) {
    m_animator->setSpeed(animationIndex(2), 1);
    m_animator->play(animationIndex(2), true, idlePosition);
  }

  float attraction = 1;
  if (wing != m_wing)
    GameConfig::getWingDetails(wing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &m_stats.speed, &m_stats.lift, &m_stats.carry, &m_stats.turn,
                               &m_stats.stall, &m_stats.dive, nullptr, &m_ability, &m_capacity,
                               &m_chargeRate);
  // Asked for even when just the style changes: attraction is a local value that is not kept
  // between calls, and the groups below are given it each time.
  GameConfig::getWingDetails(wing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &attraction,
                             nullptr, nullptr, nullptr);
  m_wing = wing;
  m_style = style;
  PlaceModels();

  // Abilities 1 to 3 use the gauge. Others hide it together with the charge-ready node.
  const bool gauge = m_ability >= 1 && m_ability <= 3;
  if (m_gauge != nullptr) m_gauge->setRenderingEnable(gauge);
  if (gauge) setSlotRatio(17, gaugeRatio());
  // Charge is stored per wing, so the node reflects the new wing's own charge, with 1 as the
  // threshold.
  if (m_chargeReady != nullptr) m_chargeReady->setRenderingEnable(gauge && m_charge[wing] >= 1);
  for (int l = 0; l < kLevels; ++l)
    for (int i = 0; i < m_groupCount[l]; ++i) {
      // The attraction factor of the wing goes to groups of types 2 to 5; the remaining types keep
      // theirs.
      const int type = m_groups[l][i]->getType();
      if (type >= 2 && type <= 5) m_groups[l][i]->setAttractDistanceMultipler(attraction);
    }
}

// SelectModel attaches the models directly to the world, so they don't follow the pitch node by
// themselves. This copies the pitch node's transform relative to the world onto them.
void Craft::PlaceModels() {
  if (m_pitchNode == nullptr || m_world == nullptr || m_transform == nullptr) return;
  int32_t ok = 0;
  m_pitchNode->getTransformTo(m_world, m_transform, &ok);
  // Without a path from the pitch node to the world there is no valid result, and the models keep
  // their last transform.
  if (!ok) return;
  if (m3g::INode* wing = wingModel()) wing->setTransform(m_transform);
  if (m3g::INode* style = styleModel()) style->setTransform(m_transform);
}
