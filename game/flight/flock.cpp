// Flocks: wandering members carried one by one to the drop point.
#include "Flock.h"

#include <math.h>
#include <new>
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

// Runs the carrying challenge: members wander in their areas, the glider picks up one at a time
// and brings it to the drop point. The constructor reads areas, drop point and settings from the
// flock node and clones one model per member; startAttraction() starts the clock and update() then
// drives each frame. A member goes from kFree through kPickingUp, kCarried and kDelivering to
// kDelivered, and the last delivery leads to processResult(). m_carried and m_timer serve
// whichever member is in transit. Member positions are relative to the flock node, while area and
// drop centres include m_origin.
constexpr int32_t kFlockAreaCentres[Flock::kMaxAreas] = {0x0d5151a1, 0x10b32d36, 0x3b257595,
                                                         0x3901e7a0, 0x12d6bb2b};
// Paired by index with the centres: the edge node's offset from its centre sets the area's radius
// and height.
constexpr int32_t kFlockAreaEdges[Flock::kMaxAreas] = {0x0098d848, 0x375b3661, 0x147d6c6a,
                                                       0x1fa9f0cb, 0x2c2eb200};
constexpr int32_t kFlockDropCentre = 0x0930ce40, kFlockDropEdge = 0x20113981;
constexpr int32_t kFlockMarkerId = 0x20f917d1;
constexpr int32_t kFlockCountParam = 0x0eae06ae, kFlockTypeParam = 0x07744686;
constexpr int32_t kFlockWindowParam = 0x304fe1a4, kFlockReachParam = 0x2aa5f273,
                  kFlockScaleParam = 0x0c3dc677;
constexpr int32_t kFlockAchievementParam = 0x3346b95e, kFlockAnimationParam = 0x029f4d71;
// Durations in ms, counted down in m_timer; the same sound plays at pick-up and at the start of
// delivery.
constexpr int kFlockPickUpMs = 1000, kFlockDeliverMs = 750, kFlockSound = 7;
// Tries of the horizontal offset before it falls back to the centre.
constexpr int kFlockOffsetTries = 64;

// What the flock node's type text selects: the model resource, the weight reported while carrying
// and the counter image, where -1 means that no counter is shown.
struct FlockMemberType {
  const char* name;
  uint32_t model;
  int weight;
  int counter;
};
constexpr FlockMemberType kFlockTypes[] = {{"VILLAGER", 0x0300035b, 2, 0x424},
                                           {"SPORE", 0x030003a7, 1, 0x52e},
                                           {"SNOWBALL", 0x03000218, 2, 0x20b},
                                           {"GEAR", 0x0300022e, 3, -1}};

// Gives a reference that the caller must release, or null if the id is missing or is not a node.
m3g::INode* FlockFindNode(m3g::INode* in, int32_t id) {
  if (in == nullptr) return nullptr;
  m3g::IObject3D* o = in->find(id);
  if (o == nullptr) return nullptr;
  void* node = nullptr;
  if (o->QueryInterface(m3g::kTypeNode, &node) != 0) node = nullptr;
  o->Release();
  return static_cast<m3g::INode*>(node);
}

bool FlockTranslation(m3g::INode* n, float out[3]) {
  if (n == nullptr) return false;
  n->getTranslation(out);
  return true;
}

// Turns a text parameter into its hash key; 0 stands for no text, and processResult() skips such
// entries.
int FlockStringKey(m3g::INode* node, int32_t id) {
  char* text = FlightUtil::getUserParameter(node, id);
  if (text == nullptr) return 0;
  const int key = FlightUtil::getHashKey(text);
  np_free(text);
  return key;
}

// A box test, not a sphere: with d = 5 an offset of (5,5,5) is still inside, although it is about
// 8.66 away.
bool FlockWithin(const float a[3], const float b[3], float d) {
  return fabsf(a[0] - b[0]) <= d && fabsf(a[1] - b[1]) <= d && fabsf(a[2] - b[2]) <= d;
}

// Keeps counts read from the model within 0..kMaxMembers.
int FlockClampCount(int n) { return n < 0 ? 0 : (n > Flock::kMaxMembers ? Flock::kMaxMembers : n); }

}  // namespace

// Being noexcept, a null from here makes the new expression yield null without running the
// constructor.
void* Flock::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}

void Flock::operator delete(void* block) { np_free(block); }

int Flock::nextRandom() { return FlightUtil::nextInt(&m_random); }

// The world is where the flock's nodes already hang (under flockNode); nothing more is kept of it.
Flock::Flock(ChallengeHost* host, m3g::IWorld*, int level, m3g::INode* flockNode,
             m3g::INode* decoration)
    : m_host(host), m_level(level), m_flockNode(flockNode), m_decoration(decoration) {
  CSwerve* swerve = CSwerve::GetInstance();
  void* transform = nullptr;
  if (swerve != nullptr && swerve->m_system != nullptr &&
      swerve->m_system->createObject(m3g::kTypeTransform, &transform) == 0)
    m_transform = static_cast<m3g::ITransform*>(transform);
  // Seeded by the level alone, so a level starts with the same random sequence each time.
  m_random = level;
  FlightUtil::setSeed(&m_random);
  char name[32];
  // Level 0 uses "level1_flock_time". The hash of this text is the key of the stored best time, so
  // changing the text would lose track of saved records.
  snprintf(name, sizeof name, "level%d_flock_time", level + 1);
  m_bestKey = FlightUtil::getHashKey(name);
  if (flockNode == nullptr) return;
  FlockTranslation(flockNode, m_origin);
  int total = 0;
  for (int a = 0; a < kMaxAreas; ++a) {
    m3g::INode* centre = FlockFindNode(flockNode, kFlockAreaCentres[a]);
    if (centre == nullptr) continue;
    // Areas are packed: if only the first and third centres exist, they become entries 0 and 1.
    Area& area = m_areas[m_areaCount++];
    FlockTranslation(centre, area.centre);
    for (int k = 0; k < 3; ++k) area.centre[k] += m_origin[k];
    if (m3g::INode* edge = FlockFindNode(flockNode, kFlockAreaEdges[a])) {
      float e[3];
      FlockTranslation(edge, e);
      for (int k = 0; k < 3; ++k) e[k] += m_origin[k];
      // Radius is the horizontal distance and height the difference in z. A centre at (10,20,0)
      // with its edge at (13,24,2) gives 5 and 2.
      area.radius = hypotf(e[0] - area.centre[0], e[1] - area.centre[1]);
      area.height = e[2] - area.centre[2];
      edge->Release();
    }
    area.count = FlockClampCount(FlightUtil::getUserParameterInt(centre, kFlockCountParam));
    total += area.count;
    centre->Release();
  }
  if (m3g::INode* drop = FlockFindNode(flockNode, kFlockDropCentre)) {
    FlockTranslation(drop, m_drop.centre);
    for (int k = 0; k < 3; ++k) m_drop.centre[k] += m_origin[k];
    if (m3g::INode* edge = FlockFindNode(flockNode, kFlockDropEdge)) {
      float e[3];
      FlockTranslation(edge, e);
      for (int k = 0; k < 3; ++k) e[k] += m_origin[k];
      m_drop.radius = hypotf(e[0] - m_drop.centre[0], e[1] - m_drop.centre[1]);
      m_drop.height = e[2] - m_drop.centre[2];
      edge->Release();
    }
    drop->Release();
  }
  // Window and reach are stored in hundredths, so 250 means 2.5; the scale below is used as it is,
  // with 0.66 when absent or 0.
  m_window = FlightUtil::getUserParameterFloat(flockNode, kFlockWindowParam) / 100;
  m_reach = FlightUtil::getUserParameterFloat(flockNode, kFlockReachParam) / 100;
  m_carriedScale = FlightUtil::getUserParameterFloat(flockNode, kFlockScaleParam);
  if (m_carriedScale == 0) m_carriedScale = 0.66f;
  // With a single area the count comes from the flock node itself; with several it is the clamped
  // sum of the area counts.
  m_memberCount = FlockClampCount(
      m_areaCount == 1 ? FlightUtil::getUserParameterInt(flockNode, kFlockCountParam) : total);
  // Without an area there is nowhere to place members, and m.area would index an empty list.
  if (m_areaCount == 0) m_memberCount = 0;
  // Used when the type text is missing or matches no table entry: the VILLAGER model and weight,
  // but no counter.
  FlockMemberType type = {"", 0x0300035b, 2, -1};
  if (char* text = FlightUtil::getUserParameter(flockNode, kFlockTypeParam)) {
    for (const FlockMemberType& t : kFlockTypes)
      if (strcmp(text, t.name) == 0) type = t;
    np_free(text);
  }
  m_weight = type.weight;
  m_counterImage = type.counter;
  m_achievement = FlockStringKey(flockNode, kFlockAchievementParam);
  m_animation = FlockStringKey(flockNode, kFlockAnimationParam);
  void* group = nullptr;
  if (flockNode->QueryInterface(m3g::kTypeGroup, &group) != 0) group = nullptr;
  m_members =
      m_memberCount > 0
          ? static_cast<Member*>(np_malloc(static_cast<int>(sizeof(Member)) * m_memberCount))
          : nullptr;
  // Later loops trust m_memberCount, so a failed allocation must bring it to 0.
  if (m_members == nullptr) m_memberCount = 0;
  for (int i = 0; i < m_memberCount; ++i) new (&m_members[i]) Member();
  m3g::INode* first = nullptr;
  if (m_memberCount > 0 && swerve != nullptr) {
    // The model file's root, or the first child of a world root.
    if (m3g::IObject3D* root = swerve->LoadM3GResource(type.model)) {
      void* w = nullptr;
      if (root->QueryInterface(m3g::kTypeWorld, &w) == 0 && w != nullptr) {
        auto* rootWorld = static_cast<m3g::IWorld*>(w);
        first = GetINodeChild(rootWorld, 0);
        // Detached from the file's world so that it can be hung under the flock node.
        if (first != nullptr) rootWorld->removeChild(first);
        rootWorld->Release();
      } else {
        void* n = nullptr;
        if (root->QueryInterface(m3g::kTypeNode, &n) == 0) first = static_cast<m3g::INode*>(n);
      }
      root->Release();
    }
  }
  int cumulative = 0, area = 0;
  for (int i = 0; i < m_memberCount; ++i) {
    Member& m = m_members[i];
    if (i == 0) {
      m.model = first;
      // The reference now belongs to member 0; the others get duplicates made from its model.
      first = nullptr;
    } else if (m_members[0].model != nullptr) {
      m3g::IObject3D* copy = m_members[0].model->duplicate();
      void* n = nullptr;
      if (copy != nullptr && copy->QueryInterface(m3g::kTypeNode, &n) == 0)
        m.model = static_cast<m3g::INode*>(n);
      if (copy != nullptr) copy->Release();
    }
    m.marker = FlockFindNode(m.model, kFlockMarkerId);
    if (m.model != nullptr && group != nullptr) static_cast<m3g::IGroup*>(group)->addChild(m.model);
    m.state = kFree;
    // Spreads the animation start over five seconds so that the members do not move in step.
    m.animationMs = FlightUtil::abs(nextRandom()) % 5000;
    // Deals members out to areas in order. With counts 3 and 2, members 0 to 2 go to area 0 and 3
    // to 4 to area 1; the last area takes any that remain.
    while (area < m_areaCount - 1 && i >= cumulative + m_areas[area].count)
      cumulative += m_areas[area++].count;
    m.area = area;
    // Needs the state and area set just before, since they decide where the member is placed.
    pickRandomLocation(i, true);
  }
  if (first != nullptr) first->Release();
  if (group != nullptr) static_cast<m3g::IGroup*>(group)->Release();
  // Hidden until enable() or the first update() with members.
  flockNode->setRenderingEnable(0);
  if (decoration != nullptr) decoration->setRenderingEnable(0);
}

// Releases what the constructor acquired. The host, flock node and decoration are only pointed to
// and are not released here.
Flock::~Flock() {
  if (m_transform != nullptr) m_transform->Release();
  for (int i = 0; i < m_memberCount; ++i) {
    if (m_members[i].marker != nullptr) m_members[i].marker->Release();
    if (m_members[i].model != nullptr) m_members[i].model->Release();
  }
  if (m_members != nullptr) np_free(m_members);
}

void Flock::enable() {
  if (m_flockNode != nullptr) m_flockNode->setRenderingEnable(1);
}

void Flock::disable() {
  if (m_flockNode != nullptr) m_flockNode->setRenderingEnable(0);
  reset();
}

// Shows the markers of free members and the decoration, then starts the clock from 0; members can
// be picked up only after this.
void Flock::startAttraction() {
  for (int i = 0; i < m_memberCount; ++i)
    if (m_members[i].state == kFree && m_members[i].marker != nullptr)
      m_members[i].marker->setRenderingEnable(1);
  if (m_decoration != nullptr) m_decoration->setRenderingEnable(1);
  m_running = 1;
  m_elapsed = 0;
}

// Draws a point in a disc by trying points of the surrounding square until one falls inside. With
// radius 2.5 the remainder runs from -249 to 249, so each axis covers -2.49..2.49.
void Flock::RandomOffset(float radius, float height, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  // A range below a hundredth gives no offset (no remainder by 0).
  const int range = radius > 0 && radius < 2e7f ? static_cast<int>(radius * 100) : 0;
  if (range > 0) {
    for (int t = 0; t < kFlockOffsetTries; ++t) {
      const float dx = static_cast<float>(nextRandom() % range) / 100;
      const float dy = static_cast<float>(nextRandom() % range) / 100;
      if (hypotf(dx, dy) <= radius) {
        out[0] = dx;
        out[1] = dy;
        break;
      }
    }
  }
  // Height goes upwards only, in steps of 1/10000; the 2e5 limit keeps the product within int.
  const int hrange = height > 0 && height < 2e5f ? static_cast<int>(height * 10000) : 0;
  if (hrange > 0) out[2] = static_cast<float>(FlightUtil::abs(nextRandom() % hrange)) / 10000;
}

void Flock::pickRandomLocation(int member, bool initial) {
  // The member in transit is refused, so callers must clear m_carried before they move it.
  if (member < 0 || member >= m_memberCount || member == m_carried) return;
  Member& m = m_members[member];
  // Members that are no longer free wander around the drop point instead of their home area.
  const Area& area = m.state != kFree ? m_drop : m_areas[m.area];
  float offset[3];
  RandomOffset(area.radius, area.height, offset);
  float target[3];
  for (int k = 0; k < 3; ++k) target[k] = area.centre[k] + offset[k] - m_origin[k];
  if (initial) {
    memcpy(m.position, target, sizeof target);
    if (m.model != nullptr) m.model->setTranslation(target[0], target[1], target[2]);
    // Plans the first walk from the new position. Heading and turn are set afterwards because this
    // call works out a turn from the old heading.
    pickRandomLocation(member, false);
    m.heading = static_cast<float>(nextRandom() % 360);
    m.turn = 0;
    return;
  }
  // From 0.0005 to 0.0009 units per ms; a distance of 1 at the slowest speed takes about 2000 ms.
  m.speed = static_cast<float>(FlightUtil::abs(nextRandom()) % 5) / 10000 + 0.0005f;
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = target[k] - m.position[k];
  const float distance = FlightUtil::getMagnitude(d[0], d[1], d[2]);
  const float walk = distance / m.speed;
  m.walkMs = walk < 2e9f ? static_cast<int>(walk) : 2000000000;
  // A walk of no time has arrived: no velocity.
  for (int k = 0; k < 3; ++k)
    m.velocity[k] = m.walkMs > 0 ? d[k] / static_cast<float>(m.walkMs) : 0;
  // Heading 0 faces +y. Moving towards +x, angle2D() gives 90, so the wanted heading is 270, the
  // same as -90 around z; normalizing picks the shorter way round.
  float turn = 360 - FlightUtil::angle2D(0, 1, m.velocity[0], m.velocity[1]) - m.heading;
  FlightUtil::normalizeAngle(&turn);
  m.turn = turn;
}

void Flock::memberWorldPosition(int i, float out[3]) const {
  for (int k = 0; k < 3; ++k) out[k] = m_members[i].position[k] + m_origin[k];
}

// Position of the carry point in the flock node's space, read from the translation column of the
// row-ordered matrix. On failure it is all zeros, the flock node's own origin.
bool Flock::CarryPoint(m3g::INode* carryPoint, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (carryPoint == nullptr || m_flockNode == nullptr || m_transform == nullptr) return false;
  int32_t ok = 0;
  carryPoint->getTransformTo(m_flockNode, m_transform, &ok);
  if (!ok) return false;
  float matrix[16];
  m_transform->get(matrix);
  out[0] = matrix[3];
  out[1] = matrix[7];
  out[2] = matrix[11];
  return true;
}

// Sets the model only; m.position is left alone, so moves in progress can be blended from it.
void Flock::Place(Member& m, const float at[3], float angle, float scale) {
  if (m.model == nullptr) return;
  m.model->setTranslation(at[0], at[1], at[2]);
  m.model->setOrientation(angle, 0, 0, 1);
  m.model->setScale(scale, scale, scale);
}

void Flock::update(int ms, swvVector3D glider, m3g::INode* carryPoint, float heading, float bank,
                   bool flying) {
  // A result put off by processResult() takes up this whole frame: neither the members nor the
  // clock advance.
  if (m_resultPending != 0) {
    processResult();
    m_resultPending = 0;
    return;
  }
  if (m_memberCount == 0) return;
  // The clock stands still while the craft is on its pad.
  if (m_running != 0 && m_host != nullptr && m_host->craftFlightState() != kStateOnPad)
    m_elapsed += ms;
  if (m_flockNode != nullptr) m_flockNode->setRenderingEnable(1);
  float carry[3];
  CarryPoint(carryPoint, carry);
  const float g[3] = {glider.x, glider.y, glider.z};
  const float reach = m_reach * m_reachMultiplier;
  int candidate = -1;
  float nearest = 0;
  for (int i = 0; i < m_memberCount; ++i) {
    Member& m = m_members[i];
    if (i == m_carried && m.state == kCarried) {
      memcpy(m.position, carry, sizeof carry);
      const float angle = heading - bank + 90 + 180;
      Place(m, m.position, angle, m_carriedScale);
      float world[3];
      memberWorldPosition(i, world);
      // Both points include the origin here. Delivery starts as soon as the carried member is
      // within reach of the drop centre on all three axes.
      if (FlockWithin(world, m_drop.centre, reach)) {
        m.state = kDelivering;
        if (m_host != nullptr) m_host->playSound(kFlockSound);
        m_timer = kFlockDeliverMs;
        m.heading = angle;
      }
    } else if (m.state == kDelivering) {
      float end[3];
      // The random spot was chosen when the pick-up ended, so it does not change during the
      // delivery.
      const float* target = m_randomDrop != 0 ? m_dropSpot : m_drop.centre;
      for (int k = 0; k < 3; ++k) end[k] = target[k] - m_origin[k];
      m_timer -= ms;
      if (m_timer <= 0) {
        // Cleared before pickRandomLocation(), which would refuse the carried member. The state is
        // set first too, so the new walk stays around the drop point.
        m_carried = -1;
        memcpy(m.position, end, sizeof end);
        m.state = kDelivered;
        pickRandomLocation(i, false);
        Place(m, m.position, m.heading, 1);
        int delivered = 0;
        for (int k = 0; k < m_memberCount; ++k) delivered += m_members[k].state == kDelivered;
        // The last delivery goes to the result instead of the counter.
        if (delivered == m_memberCount)
          processResult();
        else if (m_counterImage != -1 && m_host != nullptr)
          m_host->craftEvent(kGliderShowCounter, m_counterImage, delivered, m_memberCount);
      } else {
        // Falls from 1 to 0, from the carry point to the drop. Halfway, at 375 ms, a carried scale
        // of 0.66 has grown back to 1 - 0.34 * 0.5 = 0.83.
        const float f = static_cast<float>(m_timer) / kFlockDeliverMs;
        float at[3];
        for (int k = 0; k < 3; ++k) at[k] = end[k] + f * (carry[k] - end[k]);
        Place(m, at, m.heading, 1 - (1 - m_carriedScale) * f);
      }
    } else if (m.state == kPickingUp) {
      m_timer -= ms;
      const float angle = heading - bank + 270;
      if (m_timer <= 0) {
        m.state = kCarried;
        memcpy(m.position, carry, sizeof carry);
        m.heading = angle;
        Place(m, m.position, angle, m_carriedScale);
        if (m_randomDrop != 0) {
          float offset[3];
          // Height 0 keeps the spot level with the drop centre.
          RandomOffset(m_drop.radius, 0, offset);
          for (int k = 0; k < 3; ++k) m_dropSpot[k] = m_drop.centre[k] + offset[k];
        }
      } else {
        // Pulled towards the carry point for the whole second, wherever it goes.
        const float f = 1 - static_cast<float>(m_timer) / kFlockPickUpMs;
        float at[3];
        // m.position stays at the pick-up place, so the blend starts from a fixed point while its
        // end follows the glider.
        for (int k = 0; k < 3; ++k) at[k] = m.position[k] + f * (carry[k] - m.position[k]);
        float turn = angle - m.heading;
        FlightUtil::normalizeAngle(&turn);
        Place(m, at, m.heading + f * turn, 1 - (1 - m_carriedScale) * f);
      }
    } else {
      // With random drop spots the members stand still; otherwise they walk and turn.
      if (m_randomDrop == 0) {
        // Cut to the time left so that a long frame does not carry the member past its target.
        const int step = ms < m.walkMs ? ms : m.walkMs;
        for (int k = 0; k < 3; ++k) m.position[k] += m.velocity[k] * static_cast<float>(step);
        if (m.turn != 0) {
          // Turns by at most half a degree per ms, 8 degrees in a 16 ms frame, and keeps the rest
          // for later frames.
          const float most = static_cast<float>(ms) * 0.5f;
          const float t = m.turn > most ? most : (m.turn < -most ? -most : m.turn);
          m.heading += t;
          m.turn -= t;
          FlightUtil::normalizeAngle(&m.heading);
        }
        m.walkMs -= step;
        if (m.walkMs <= 0) pickRandomLocation(i, false);
        Place(m, m.position, m.heading, 1);
      }
      float world[3];
      memberWorldPosition(i, world);
      // Free members qualify only while the challenge runs, the craft flies and no other member is
      // in transit.
      if (m.state == kFree && m_running != 0 && flying && m_carried < 0 &&
          FlockWithin(world, g, reach)) {
        const float d = FlightUtil::getMagnitude(world[0] - g[0], world[1] - g[1], world[2] - g[2]);
        if (candidate < 0 || d < nearest) candidate = i, nearest = d;
      }
      // Draws waiting and delivered members only within the window around the glider.
      if (m.model != nullptr) m.model->setRenderingEnable(FlockWithin(world, g, m_window) ? 1 : 0);
    }
    m.animationMs += ms;
    if (m.model != nullptr) m.model->animate(m.animationMs);
  }
  // Decided after the loop so that the nearest member wins, not the first in the list. Setting
  // m_carried blocks further pick-ups until this member is delivered or reset.
  if (candidate >= 0) {
    Member& m = m_members[candidate];
    m.state = kPickingUp;
    if (m_host != nullptr) m_host->playSound(kFlockSound);
    if (m.marker != nullptr) m.marker->setRenderingEnable(0);
    m_timer = kFlockPickUpMs;
    m_carried = candidate;
    m.animationMs = 0;
  }
}

// Points to the drop while a member is fully carried; otherwise both outputs keep the caller's
// values.
void Flock::getTargetData(bool* hasTarget, swvVector3D* target) const {
  if (m_running == 0 || m_carried < 0 || m_members[m_carried].state != kCarried) return;
  *hasTarget = true;
  *target = swvVector3D{m_drop.centre[0], m_drop.centre[1], m_drop.centre[2]};
}

// No weight counts during the pick-up and delivery moves.
int Flock::getCarryWeight() const {
  return m_carried >= 0 && m_members[m_carried].state == kCarried ? m_weight : 0;
}

// The state goes back to kFree first so that the new place is in the member's home area. The scale
// is restored because carrying shrinks the model, and the marker stays off until the next start.
void Flock::resetMember(int member) {
  if (member < 0 || member >= m_memberCount) return;
  Member& m = m_members[member];
  m.state = kFree;
  pickRandomLocation(member, true);
  if (m.model != nullptr) m.model->setScale(1, 1, 1);
  if (m.marker != nullptr) m.marker->setRenderingEnable(0);
}

void Flock::resetCarriedMember() {
  if (m_carried < 0) return;
  if (m_host != nullptr) m_host->craftEvent(kGliderFlockDropped, 0, 0, 0);
  const int member = m_carried;
  // Must come before resetMember(), or pickRandomLocation() would leave the member where it is.
  m_carried = -1;
  resetMember(member);
}

void Flock::reset() {
  for (int i = 0; i < m_memberCount; ++i) {
    if (i == m_carried)
      resetCarriedMember();
    else
      resetMember(i);
  }
  if (m_decoration != nullptr) m_decoration->setRenderingEnable(0);
  // Stops pick-ups and the clock; the elapsed time itself is cleared by startAttraction().
  m_running = 0;
}

// Compares the time with the level's limit and the stored best, then shows the result. It does
// nothing without a host or when the craft is not flying.
void Flock::processResult() {
  if (m_host == nullptr) return;
  if (!flight::IsFlying(m_host->craftFlightState())) return;
  if (m_achievement != 0) {
    // If the host answers kGliderDone, the result is put off to the next update().
    if (m_host->craftEvent(kGliderAchievement, m_achievement, 0, 0) == kGliderDone) {
      m_resultPending = 1;
      return;
    }
  }
  if (m_animation != 0) m_host->craftEvent(kGliderPlayAnimation, m_animation, 0, 0);
  DataStorage* store = m_host->settings();
  const int best = store != nullptr ? store->getInt(m_bestKey) : 0;
  // Cut to whole tenths, as shown on screen: 83456 becomes 83400, so stored and displayed times
  // agree.
  const int elapsed = m_elapsed / 100 * 100;
  static const int kLimits[4] = {240000, 80000, 120000, 140000};
  static const int kImages[4] = {1150, 1316, 680, 727};
  static const int kTitles[4] = {0x21ff0345, 0x21ff0519, 0x21ff03f7, 0x21ff0305};
  const bool known = m_level >= 0 && m_level < 4;
  // For an unknown level the limit of -1 cannot be met by a clock that counts up from 0.
  const int limit = known ? kLimits[m_level] : -1;
  const int image = known ? kImages[m_level] : 1234;
  const int title = known ? kTitles[m_level] : -1;
  const bool withinLimit = elapsed <= limit;
  int text = 0, sound = -1;
  bool store_it = true;
  // A best of 0 means no record yet. With limit 80000, a first 90000 is stored by this branch,
  // then 75000 takes the next one for getting under the limit. After that 78000 is slower and not
  // stored, while 70000 reaches the last branch and is.
  if (best == 0 && !withinLimit) {
    text = 0x21ff027b;
  } else if (best == 0 || (best > limit && withinLimit)) {
    text = 0x21ff0343;
    sound = 21;
  } else if (elapsed > best) {
    text = 0x21ff017a;
    store_it = false;
  } else {
    text = 0x21ff0393;
    sound = 21;
  }
  UI* ui = m_host->ui();
  wchar_t* body = nullptr;
  if (ui != nullptr) {
    wchar_t* titleText = title != -1 ? ui->getText(title) : nullptr;
    wchar_t empty[1] = {0};
    wchar_t now[FlightUtil::kTimeTextBytes], then[FlightUtil::kTimeTextBytes];
    FlightUtil::formatTime(elapsed, now, 0);
    FlightUtil::formatTime(best, then, 0);
    // Title, new time and previous best, in this order, for the text's placeholders.
    wchar_t* args[3] = {titleText != nullptr ? titleText : empty, now, then};
    body = ui->substitute(text, args, 3);
    if (titleText != nullptr) np_free(titleText);
  }
  if (store_it && store != nullptr) store->addInt(m_bestKey, elapsed);
  // The body is freed right after this call, so the host may not keep the pointer; without a UI it
  // is null.
  m_host->showResult(0x21ff0290, body, image, sound);
  if (body != nullptr) np_free(body);
}
