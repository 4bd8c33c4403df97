// The scene kit on its own (with the host's hooks it needs): objects and
// their types, user parameters, references and find, sprites, animation by
// tracks and controllers, and the scene reader's limits.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneWriter.h"
#include "m3g/host_hooks.h"
#include "m3g/kit.h"
#include "m3g/scene_format.h"

namespace kit_test {

namespace sw = m3g::scenewriter;

// Fixture that gives each test its own kit system and needs no GL context, since nothing here
// draws. Objects handed out by Create, Load, find and the getters carry a reference that the test
// gives back with Release.
class Kit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(swvNew(&system), 0); }
  void TearDown() override { system->Release(); }
  // Makes an object by type number and casts the untyped result. The cast is unchecked, so T must
  // be the interface that belongs to the type constant. The result stays null if creation fails,
  // and the failed expectation names the type.
  template <class T>
  T* Create(int type) {
    void* out = nullptr;
    EXPECT_EQ(system->createObject(type, &out), 0) << type;
    return static_cast<T*>(out);
  }
  // Runs a buffer through a loader and returns its root as the world, or null when the load is
  // refused. The root is asked for only after a result of 0, and the loader is released before
  // returning, so the world has to live on without it. The cast takes the root to be a world
  // without asking its type. Pass code to learn the loader's result as well.
  m3g::IWorld* Load(const sw::Bytes& bytes, int32_t* code = nullptr) {
    auto* loader = Create<m3g::ILoader>(m3g::kTypeLoader);
    const int32_t result = loader->loadBuffer(static_cast<int32_t>(bytes.size()), bytes.data(), 0);
    if (code != nullptr) *code = result;
    m3g::IObject3D* root = nullptr;
    if (result == 0) loader->getRoot(0, &root);
    loader->Release();
    return static_cast<m3g::IWorld*>(root);
  }
  m3g::ISwerve* system = nullptr;
};

TEST_F(Kit, ObjectsAnswerTheirTypes) {
  struct Case {
    int type;
    // Lists interfaces the object must answer to, its own type and some of its bases. It need not
    // be complete: the world's entry, for instance, leaves out kTypeObject3D.
    std::vector<int> isA;
  } cases[] = {{m3g::kTypeGroup, {m3g::kTypeGroup, m3g::kTypeNode, m3g::kTypeObject3D}},
               {m3g::kTypeWorld, {m3g::kTypeWorld, m3g::kTypeGroup, m3g::kTypeNode}},
               {m3g::kTypeCamera, {m3g::kTypeCamera, m3g::kTypeNode}},
               {m3g::kTypeSprite3D, {m3g::kTypeSprite3D, m3g::kTypeNode}},
               {m3g::kTypeImage2D, {m3g::kTypeImage2D, m3g::kTypeObject3D}}};
  for (const Case& c : cases) {
    auto* object = Create<m3g::IObject3D>(c.type);
    ASSERT_NE(object, nullptr);
    for (int type : c.isA) {
      void* as = nullptr;
      EXPECT_EQ(object->QueryInterface(type, &as), 0) << c.type << " as " << type;
      // A successful query adds a reference. It is given back through object because the returned
      // pointer is untyped, and both count on the same object.
      if (as != nullptr) object->Release();
    }
    void* world = nullptr;
    // Being a group or a node must not make something a world. The world itself is left out
    // because the query would rightly succeed there.
    if (c.type != m3g::kTypeWorld) {
      EXPECT_NE(object->QueryInterface(m3g::kTypeWorld, &world), 0);
    }
    object->Release();
  }
  // A type number the kit does not know must give the type error and leave the output pointer
  // null.
  void* none = nullptr;
  EXPECT_EQ(system->createObject(999, &none), m3g::kErrType);
  EXPECT_EQ(none, nullptr);
}

TEST_F(Kit, GroupsHoldChildrenWithoutCycles) {
  auto* a = Create<m3g::IGroup>(m3g::kTypeGroup);
  auto* b = Create<m3g::IGroup>(m3g::kTypeGroup);
  // The user id is what find searches for below, so it is set before the child is looked up.
  b->setUserID(7);
  EXPECT_EQ(a->addChild(b), 0);
  EXPECT_EQ(b->addChild(a), m3g::kErrArgument);  // a is above b
  EXPECT_EQ(a->addChild(b), m3g::kErrArgument);  // already has a parent
  EXPECT_EQ(b->getParentNode(), a);
  // The search goes down into the children and returns the same object with one more reference,
  // hence the Release after the comparison.
  m3g::IObject3D* found = a->find(7);
  EXPECT_EQ(found, static_cast<m3g::IObject3D*>(b));
  if (found != nullptr) found->Release();
  int32_t count = 0;
  // With no room and no array the call only reports how many references there are: here the single
  // child.
  a->getReferences(0, nullptr, &count);
  EXPECT_EQ(count, 1);
  // Removing the child clears its parent link. The child itself lives on because the test still
  // holds the reference from Create, so b can be asked afterwards.
  EXPECT_EQ(a->removeChild(b), 0);
  EXPECT_EQ(b->getParentNode(), nullptr);
  b->Release();
  a->Release();
}

TEST_F(Kit, ScenesCarryParametersSpritesAndTracks) {
  sw::Png png;
  png.width = png.height = 1;
  png.colorType = 2;
  // One pixel of colour type 2 (RGB) takes three bytes.
  png.rows = {9, 8, 7};
  const float origin[3] = {0, 0, 0};
  // The ids used below: world 1, image 2, group 3, sprite 4 inside the group, and 100 for the
  // track's controller. Each keyframe is a time followed by x, y and z.
  const sw::Bytes bytes = sw::Scene()
                              .World(1, 0, 0)
                              .Image(2, sw::BuildPng(png))
                              .Group(3, 0, origin)
                              .Sprite(4, 3, origin, 2)
                              .UserParameter(4, 9, "hello")
                              .Track(3, 100, 2.0f, 0, 0, 1000, false,
                                     {{0, 0, 0, 0}, {500, 10, 20, 30}, {1000, 0, 0, 0}})
                              .Build();
  m3g::IWorld* world = Load(bytes);
  ASSERT_NE(world, nullptr);
  m3g::IObject3D* object = world->find(4);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->getType(), m3g::kTypeSprite3D);
  auto* sprite = static_cast<m3g::ISprite3D*>(object);
  m3g::IImage2D* image = sprite->getImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getUserID(), 2);
  image->Release();
  // The length is asked for first with no buffer, then the bytes are read into one of 8. The
  // stored text is 5 bytes without a terminator, and the zeroed array supplies the one that the
  // string comparison needs.
  int32_t length = 0;
  EXPECT_EQ(sprite->getUserParameter(9, 0, nullptr, &length), 0);
  EXPECT_EQ(length, 5);
  uint8_t text[8] = {};
  sprite->getUserParameter(9, 8, text, &length);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "hello");
  // A parameter id that the object does not have is an error, not an empty value.
  EXPECT_NE(sprite->getUserParameter(10, 0, nullptr, &length), 0);
  sprite->Release();

  // The group's track: speed 2 from sequence time 0 at world time 0.
  m3g::IObject3D* groupObject = world->find(3);
  ASSERT_NE(groupObject, nullptr);
  auto* group = static_cast<m3g::INode*>(static_cast<m3g::IGroup*>(groupObject));
  ASSERT_EQ(group->getAnimationTrackCount(), 1);
  m3g::IAnimationTrack* track = group->getAnimationTrack(0);
  m3g::IAnimationController* controller = track->getController();
  m3g::IKeyframeSequence* sequence = track->getKeyframeSequence();
  EXPECT_EQ(controller->getUserID(), 100);
  EXPECT_EQ(sequence->getDuration(), 1000);
  m3g::IObject3D* byId = world->find(100);  // controllers are found through tracks
  EXPECT_EQ(byId, static_cast<m3g::IObject3D*>(controller));
  if (byId != nullptr) byId->Release();
  world->animate(125);  // sequence time 250: halfway to the middle keyframe
  float t[3];
  group->getTranslation(t);
  // Speed 2 turns world time 125 into sequence time 250, half of the way from 0 to the keyframe at
  // 500, so (10, 20, 30) gives (5, 10, 15). These values are exact in floats, which allows a plain
  // comparison.
  EXPECT_EQ((std::vector<float>{t[0], t[1], t[2]}), (std::vector<float>{5, 10, 15}));
  controller->setActiveInterval(0, 10);  // inactive at 125: the node stays
  // Ties sequence time 0 to world time 125. It shows no effect until the controller is active
  // again, so the next animate must still leave x at 5.
  controller->setPosition(0, 125);
  world->animate(125);
  group->getTranslation(t);
  EXPECT_EQ(t[0], 5.0f);
  // An interval of 0 to 0 means no limit, so the controller is active again. World time 125 is now
  // sequence time 0, where the first keyframe puts x back to 0.
  controller->setActiveInterval(0, 0);
  world->animate(125);
  group->getTranslation(t);
  EXPECT_EQ(t[0], 0.0f);
  world->animate(5000);  // held at the last keyframe
  group->getTranslation(t);
  EXPECT_EQ(t[2], 0.0f);
  sequence->Release();
  controller->Release();
  track->Release();
  groupObject->Release();
  world->Release();
}

// Each scene breaks one rule of the reader. A refusal must show both ways: no world comes back,
// and the loader's result is not 0.
TEST_F(Kit, ReaderRefusesFilesBeyondItsLimits) {
  const float origin[3] = {0, 0, 0};
  sw::Scene deep;
  deep.World(1, 0, 0);
  // Builds a chain of groups, each inside the one before: group 10 hangs from parent 0, which
  // places it directly in the world, 11 from 10, 12 from 11. Two more than kMaxNesting take the
  // chain past the limit.
  for (uint32_t i = 0; i < m3g::scene::kMaxNesting + 2; ++i)
    deep.Group(10 + i, i == 0 ? 0 : 9 + i, origin);
  sw::Scene noWorld;
  noWorld.Group(1, 0, origin);
  sw::Scene badParent;
  // No record has the id 99, so the group's parent cannot be resolved.
  badParent.World(1, 0, 0).Group(2, 99, origin);
  sw::Scene badCamera;
  // The world names 5 as its camera, but the record with that id is a group. An id that exists is
  // not enough; its kind must fit too.
  badCamera.World(1, 0, 5).Group(5, 0, origin);
  sw::Scene badTrack;
  // The sequence lasts 100 ms and its only keyframe lies at 200.
  badTrack.World(1, 0, 0).Group(2, 0, origin).Track(2, 3, 1, 0, 0, 100, false, {{200, 0, 0, 0}});
  sw::Scene unknownKind;
  unknownKind.World(1, 0, 0).Raw(42, 0, {1, 2, 3});
  sw::Scene badZlib;
  // The section claims to be zlib data, but its first byte does not name the deflate method, so
  // inflating it has to fail.
  badZlib.World(1, 0, 0).Raw(m3g::scene::kGroup, m3g::scene::kFlagZlib, {1, 2, 3, 4});
  for (const auto& [name, scene] :
       std::vector<std::pair<const char*, sw::Scene>>{{"nesting", deep},
                                                      {"no world first", noWorld},
                                                      {"missing parent", badParent},
                                                      {"camera id of a group", badCamera},
                                                      {"keyframe past the duration", badTrack},
                                                      {"unknown kind", unknownKind},
                                                      {"broken zlib", badZlib}}) {
    int32_t code = 0;
    m3g::IWorld* world = Load(scene.Build(), &code);
    EXPECT_EQ(world, nullptr) << name;
    EXPECT_NE(code, 0) << name;
    if (world != nullptr) world->Release();
  }
  sw::Bytes wrongVersion = sw::SampleScene();
  wrongVersion[4] = 1;  // an older layout
  EXPECT_EQ(Load(wrongVersion), nullptr);
}

// Each drawing record checked on its own: a base scene that loads, and one
// broken record after it.
TEST_F(Kit, ReaderRefusesBrokenDrawingRecords) {
  const float origin[3] = {0, 0, 0};
  sw::Png square;
  square.width = square.height = 2;
  square.colorType = 2;
  // Pixels of 3 bytes: 2 x 2 takes 12 bytes, and the 3 x 2 image below takes 18. The second is a
  // valid image, but its width is not a power of two, which matters only once a texture uses it.
  square.rows.assign(12, 7);
  sw::Png odd = square;
  odd.width = 3;
  odd.rows.assign(18, 7);
  // Returns a new scene each time, so that one case's broken record cannot reach the next. The
  // cases refer to these ids: group 2, square image 3, odd image 4, sprite 5, mesh 6 and texture
  // 7. New objects in the cases take ids from 8 up.
  auto base = [&] {
    sw::Scene scene;
    scene.World(1, 0, 0)
        .Group(2, 0, origin)
        .Image(3, sw::BuildPng(square))
        .Image(4, sw::BuildPng(odd))
        .Sprite(5, 0, origin, 3)
        .Rect(6, 0, -1, -1, 1, 1, 0, 0xFFFFFFFF)
        .Texture(7, 3);
    return scene;
  };
  // The base must load by itself. Otherwise every case below would be refused for a reason other
  // than its own record.
  m3g::IWorld* whole = Load(base().Build());
  ASSERT_NE(whole, nullptr);
  whole->Release();
  // Three vertices, so 2 is the last valid index and 3 the first one past the end.
  const std::vector<sw::Vertex> corners = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
  auto look = [](uint8_t blending, float threshold, uint32_t texture) {
    sw::Look l;
    l.blending = blending;
    l.alphaThreshold = threshold;
    l.textureId = texture;
    return l;
  };
  // Two keyframes at 0 and 100, the ends of the 100 ms sequences used below. The times are
  // therefore valid, and a refusal comes from the property, its target or the values.
  auto keys = [](std::vector<float> a, std::vector<float> b) {
    return std::vector<sw::Scene::Values>{{0, a}, {100, b}};
  };
  sw::NodeSettings opaqueTwice;
  opaqueTwice.alpha = 2;
  const int32_t hugeCrop[4] = {0, 0, m3g::scene::kMaxCrop + 1, 1};
  struct Case {
    const char* name;
    // Adds the broken record to a base scene. The functions capture the helpers above by
    // reference, so they may only run inside this test.
    std::function<void(sw::Scene&)> add;
  } cases[] = {
      {"appearance of a group", [&](sw::Scene& s) { s.Appearance(2, look(68, 0, 0)); }},
      {"unknown blending", [&](sw::Scene& s) { s.Appearance(6, look(63, 0, 0)); }},
      {"threshold above 1", [&](sw::Scene& s) { s.Appearance(6, look(68, 1.5f, 0)); }},
      {"texture on a sprite", [&](sw::Scene& s) { s.Appearance(5, look(64, 0, 7)); }},
      {"an image as texture", [&](sw::Scene& s) { s.Appearance(6, look(68, 0, 3)); }},
      {"texture of 3 x 2 pixels", [&](sw::Scene& s) { s.Texture(8, 4); }},
      {"unknown texture function", [&](sw::Scene& s) { s.Texture(8, 3, 200); }},
      {"unknown wrapping", [&](sw::Scene& s) { s.Texture(8, 3, 227, 210, 241, 7); }},
      {"index past the vertices",
       [&](sw::Scene& s) {
         s.Mesh(8, 0, origin, corners, {0, 1, 3}, false);
       }},
      {"no triangles", [&](sw::Scene& s) { s.Mesh(8, 0, origin, corners, {}, false); }},
      {"mesh a byte short",
       [&](sw::Scene& s) {
         s.Mesh(8, 0, origin, corners, {0, 1, 2}, false);
         // The record just added is the last section. Taking a byte off its payload leaves the
         // data shorter than the counts in it call for.
         s.sections.back().payload.pop_back();
       }},
      {"texture coordinates flag 2",
       [&](sw::Scene& s) {
         s.Mesh(8, 0, origin, corners, {0, 1, 2}, false);
         // Overwrites the flag byte in the finished payload, because the writer's bool argument
         // can only produce 0 or 1. The offset depends on the layout of a mesh record and must
         // move with it.
         s.sections.back().payload[24] = 2;
       }},
      {"alpha factor 2", [&](sw::Scene& s) { s.NodeSettings(2, opaqueTwice); }},
      {"settings of an image", [&](sw::Scene& s) { s.NodeSettings(3, sw::NodeSettings()); }},
      {"colour of a group",
       [&](sw::Scene& s) {
         // Three components are right for a colour, so the refusal comes from the target: a group
         // has no colour to animate.
         s.PropertyTrack(2, 9, m3g::kPropertyColor, 1, 0, 0, 100, false,
                         keys({0, 0, 0}, {1, 1, 1}));
       }},
      {"zero quaternion",
       [&](sw::Scene& s) {
         // A quaternion of length 0 describes no rotation and cannot be normalised. The second
         // keyframe is the identity and is valid.
         s.PropertyTrack(2, 9, m3g::kPropertyOrientation, 1, 0, 0, 100, false,
                         keys({0, 0, 0, 0}, {0, 0, 0, 1}));
       }},
      {"unknown property",
       [&](sw::Scene& s) { s.PropertyTrack(2, 9, 300, 1, 0, 0, 100, false, keys({0}, {1})); }},
      {"four components of a translation",
       [&](sw::Scene& s) {
         // A translation takes three components; four would suit an orientation.
         s.PropertyTrack(2, 9, m3g::kPropertyTranslation, 1, 0, 0, 100, false,
                         keys({0, 0, 0, 0}, {0, 0, 0, 0}));
       }},
      {"a track of a texture",
       [&](sw::Scene& s) {
         s.PropertyTrack(7, 9, m3g::kPropertyAlpha, 1, 0, 0, 100, false, keys({0}, {1}));
       }},
      {"crop beyond the limit", [&](sw::Scene& s) { s.Sprite(8, 0, origin, 3, false, hugeCrop); }},
      {"scaled flag 2",
       [&](sw::Scene& s) {
         s.Sprite(8, 0, origin, 3);
         // As for the mesh above, the flag is set by hand to a value the writer does not produce,
         // at its offset in a sprite record.
         s.sections.back().payload[24] = 2;
       }},
      {"background of a group", [&](sw::Scene& s) { s.BackgroundImage(2); }},
      // Budgets: more inflated bytes, or mesh vertices, than a file may hold in all.
      {"inflated budget",
       [&](sw::Scene& s) {
         // Each text stays a little below the limit for a single payload, leaving room for the
         // record's other fields, so that the sum over all records is what exceeds the budget.
         const std::string block(m3g::scene::kMaxPayload - 8, 'x');
         // The <= adds one record beyond the quotient, which makes up for the division rounding
         // down.
         for (uint32_t i = 0; i <= m3g::scene::kMaxInflated / m3g::scene::kMaxPayload; ++i) {
           s.UserParameter(2, i, block);
           s.sections.back().flags = m3g::scene::kFlagZlib;
         }
       }},
      {"vertex budget",
       [&](sw::Scene& s) {
         const std::vector<sw::Vertex> many(0xFFFF, sw::Vertex{0, 0, 0, 0});
         // The same rounding rule with vertices: were the limit 200000, 200000 / 65535 would give
         // 3, and the four meshes would hold 262140.
         for (uint32_t i = 0; i <= m3g::scene::kMaxVertices / 0xFFFF; ++i)
           s.Mesh(100 + i, 0, origin, many, {0, 1, 2}, false, true);
       }},
  };
  for (const Case& c : cases) {
    sw::Scene scene = base();
    c.add(scene);
    int32_t code = 0;
    m3g::IWorld* world = Load(scene.Build(), &code);
    EXPECT_EQ(world, nullptr) << c.name;
    EXPECT_NE(code, 0) << c.name;
    if (world != nullptr) world->Release();
  }
}

TEST_F(Kit, TransformsComposeAndMovePoints) {
  auto* a = Create<m3g::ITransform>(m3g::kTypeTransform);
  auto* b = Create<m3g::ITransform>(m3g::kTypeTransform);
  // Matrices are given row by row, so the translation (1, 2, 3) sits at indices 3, 7 and 11.
  const float translate[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
  const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  a->set(translate);
  b->set(scale);
  // The product is a times b, and b acts on a point first: (1, 1, 1) is scaled to (2, 2, 2), then
  // moved to (3, 4, 5). The other order would give (4, 6, 8). The origin shows the translation
  // alone.
  a->postMultiply(b);  // translate after scaling
  float points[8] = {1, 1, 1, 1, 0, 0, 0, 1};
  a->transformPoints(2, points);
  EXPECT_EQ((std::vector<float>(points, points + 8)), (std::vector<float>{3, 4, 5, 1, 1, 2, 3, 1}));
  a->setIdentity();
  float m[16];
  a->get(m);
  // Adds up the diagonal, which is four ones after the reset.
  EXPECT_EQ(m[0] + m[5] + m[10] + m[15], 4.0f);
  b->Release();
  a->Release();
}

TEST_F(Kit, NodesTransformToEachOther) {
  auto* world = Create<m3g::IWorld>(m3g::kTypeWorld);
  auto* group = Create<m3g::IGroup>(m3g::kTypeGroup);
  auto* child = Create<m3g::IGroup>(m3g::kTypeGroup);
  auto* stray = Create<m3g::IGroup>(m3g::kTypeGroup);
  group->setTranslation(10, 0, 0);
  child->setTranslation(0, 5, 0);
  // Orientation is an angle in degrees followed by its axis, here a quarter turn about z.
  child->setOrientation(90, 0, 0, 1);
  child->setScale(2, 2, 2);
  ASSERT_EQ(world->addChild(group), 0);
  ASSERT_EQ(group->addChild(child), 0);
  auto* t = Create<m3g::ITransform>(m3g::kTypeTransform);
  int32_t ok = 0;
  // Fills t with the matrix that takes points from the child's coordinates to the group's. The
  // flag says whether there is a path between the two nodes, so it is checked before t is used.
  child->getTransformTo(group, t, &ok);
  ASSERT_EQ(ok, 1);
  float p[4] = {1, 0, 0, 1};
  t->transformPoints(1, p);
  EXPECT_NEAR(p[0], 0, 1e-5);
  EXPECT_NEAR(p[1], 7, 1e-5);  // (1, 0) scaled to 2, turned to (0, 2), moved up by 5
  // Across two levels the child's origin goes to (0, 5) in the group, and the group's own
  // translation takes it to (10, 5).
  child->getTransformTo(world, t, &ok);
  float q[4] = {0, 0, 0, 1};
  t->transformPoints(1, q);
  EXPECT_NEAR(q[0], 10, 1e-5);
  EXPECT_NEAR(q[1], 5, 1e-5);
  child->getTransformTo(stray, t, &ok);
  EXPECT_EQ(ok, 0);  // another tree

  auto* camera = Create<m3g::ICamera>(m3g::kTypeCamera);
  // A 90 degree height, aspect 2, near 1 and far 11. The height scale is 1 / tan(45) = 1 and the
  // width scale is half of that. Index 14 is the third entry of the bottom row, the -1 that makes
  // w the distance in front of the camera; read column by column it would hold a depth term
  // instead.
  camera->setPerspective(90, 2, 1, 11);
  camera->getProjectionTransform(t);
  float m[16];
  t->get(m);
  EXPECT_NEAR(m[0], 0.5f, 1e-5);
  EXPECT_NEAR(m[5], 1.0f, 1e-5);
  EXPECT_NEAR(m[14], -1.0f, 1e-5);
  float params[4];
  int32_t type = 0;
  camera->getProjectionParams(4, params, &type);
  EXPECT_EQ(type, m3g::kProjectionPerspective);
  // The parameters come back in the order they were set, so index 1 is the aspect ratio.
  EXPECT_EQ(params[1], 2.0f);
  for (m3g::IObject3D* o : std::vector<m3g::IObject3D*>{camera, t, stray, child, group, world})
    o->Release();
}

TEST_F(Kit, PickingFindsTheNearestPickableMesh) {
  const float back[3] = {0, 0, -8}, front[3] = {0, 0, -5};
  const sw::Bytes bytes = sw::Scene()
                              .World(1, 0, 0)
                              .Group(2, 0, back)
                              .Rect(3, 2, -1, -1, 1, 1, 0, 0xFFFFFFFF)
                              .Group(4, 0, front)
                              .Rect(5, 4, -1, -1, 1, 1, 0, 0xFFFFFFFF)
                              .Build();
  m3g::IWorld* world = Load(bytes);
  ASSERT_NE(world, nullptr);
  auto* ray = Create<m3g::IRayIntersection>(m3g::kTypeRayIntersection);
  int32_t hit = 0;
  // The direction is 2 long and the nearer square lies 5 away, so the distance is 5 / 2 = 2.5. A
  // scope of -1 has every bit set and leaves no scope out. The normal points along +z, back
  // towards the ray's start.
  ASSERT_EQ(world->pickNode(-1, 0.5f, 0.5f, 0, 0, 0, -2, ray, &hit), 0);
  ASSERT_EQ(hit, 1);
  EXPECT_FLOAT_EQ(ray->getDistance(), 2.5f);  // in lengths of the direction
  EXPECT_EQ((std::vector<float>{ray->getNormalX(), ray->getNormalY(), ray->getNormalZ()}),
            (std::vector<float>{0, 0, 1}));
  m3g::INode* first = ray->getIntersected();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getUserID(), 5);
  // With the front mesh out of picking, the same ray must go on to the one at z -8. The direction
  // is now 1 long, so the distance reads 8.
  first->setPickingEnable(0);
  first->Release();
  world->pickNode(-1, 0.5f, 0.5f, 0, 0, 0, -1, ray, &hit);
  EXPECT_EQ(hit, 1);
  EXPECT_FLOAT_EQ(ray->getDistance(), 8.0f);
  world->pickNode(-1, 5, 5, 0, 0, 0, -1, ray, &hit);  // beside everything
  EXPECT_EQ(hit, 0);
  world->pickNode(-1, 0, 0, 0, 0, 0, 1, ray, &hit);  // away from everything
  EXPECT_EQ(hit, 0);
  ray->Release();
  world->Release();
}

// A pick after the mesh or its group moved finds the mesh where it is now: each change of a
// node's parts (translation, orientation, scale, general transform) carries on to the next pick.
TEST_F(Kit, PicksFollowTheMovesOfTheMeshAndItsGroup) {
  const float back[3] = {0, 0, -8};
  const sw::Bytes bytes =
      sw::Scene().World(1, 0, 0).Group(2, 0, back).Rect(3, 2, -1, -1, 1, 1, 0, 0xFFFFFFFF).Build();
  m3g::IWorld* world = Load(bytes);
  ASSERT_NE(world, nullptr);
  auto* group = static_cast<m3g::INode*>(world->find(2));
  auto* mesh = static_cast<m3g::INode*>(world->find(3));
  ASSERT_NE(group, nullptr);
  ASSERT_NE(mesh, nullptr);
  auto* ray = Create<m3g::IRayIntersection>(m3g::kTypeRayIntersection);
  auto* t = Create<m3g::ITransform>(m3g::kTypeTransform);
  // One after the other, each from where the last left the nodes; the distance straight down
  // the z axis from (0.5, 0.5, 0), or -1 for none.
  const struct {
    const char* move;
    std::function<void()> apply;
    // Depth of the mesh after each step: -8 as loaded; -6 with the group nearer; -6 + 1 = -5; -6 +
    // 2 * 1 = -4 once stretched; -6 - 2 = -8 once the half turn about x flips the stretched
    // offset. The turn also flips y, but the square is symmetric and the ray still meets it. Moved
    // aside, the square covers 4 to 6 in x and y, away from the ray at 0.5.
    float distance;
  } steps[] = {
      {"as loaded", [] {}, 8},
      {"the group nearer", [&] { group->setTranslation(0, 0, -6); }, 6},
      {"the mesh up in its group", [&] { mesh->setTranslation(0, 0, 1); }, 5},
      {"the group stretched along z", [&] { group->setScale(1, 1, 2); }, 4},
      {"the group turned over", [&] { group->setOrientation(180, 1, 0, 0); }, 8},
      {"the mesh's own transform",
       [&] {
         // Moves by 0.5 along z, in addition to the mesh's translation of 1. The offset of 1.5 is
         // stretched to 3 and turned to -3, so the mesh lies at -6 - 3 = -9.
         const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 1};
         t->set(m);
         mesh->setTransform(t);
       },
       9},
      {"the group aside", [&] { group->setTranslation(5, 5, -6); }, -1},
      {"the group back", [&] { group->setTranslation(0, 0, -6); }, 9},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.move);
    step.apply();
    int32_t hit = 0;
    ASSERT_EQ(world->pickNode(-1, 0.5f, 0.5f, 0, 0, 0, -1, ray, &hit), 0);
    EXPECT_EQ(hit, step.distance >= 0 ? 1 : 0);
    // The ray object is read only after a hit that was expected; after a miss its distance means
    // nothing for this step.
    if (hit == 1 && step.distance >= 0) {
      EXPECT_NEAR(ray->getDistance(), step.distance, 1e-5);
    }
  }
  for (m3g::IObject3D* o : std::vector<m3g::IObject3D*>{t, ray, mesh, group, world}) o->Release();
}

// A segment moved over a square narrower than it: the rays from its ends miss, the swept
// segment meets the square where its move reaches it.
TEST_F(Kit, SweptPicksMeetWhatLiesBetweenThePoints) {
  const float origin[3] = {0, 0, 0};
  const sw::Bytes bytes = sw::Scene()
                              .World(1, 0, 0)
                              .Group(2, 0, origin)
                              .Rect(3, 2, -1, -1, 1, 1, 0, 0xFFFFFFFF)
                              .Build();
  m3g::IWorld* world = Load(bytes);
  ASSERT_NE(world, nullptr);
  auto* ray = Create<m3g::IRayIntersection>(m3g::kTypeRayIntersection);
  const struct {
    const char* name;
    // Two ends as x, y, z each, and the move that both of them make.
    float points[6], d[3];
    int hit;
    // Distance is the part of the move made at the first contact, and along is the place on the
    // segment from the first end (0) to the second (1). From z 3 a move of -4 meets the square
    // after 3 / 4 = 0.75, and x from -1 to 1 is 0.4 to 0.6 of a segment from -5 to 5. A segment
    // that already crosses the square has distance 0. With an end at 0.5, the square's edge at 1
    // lies 0.5 / 8.5, about 0.059, along. Contact may be reported anywhere in the range where the
    // square is met all at once.
    float distance, alongMin, alongMax;
  } cases[] = {
      {"down onto it", {-5, 0, 3, 5, 0, 3}, {0, 0, -4}, 1, 0.75f, 0.4f, 0.6f},
      {"short of it", {-5, 0, 3, 5, 0, 3}, {0, 0, -2}, 0, 0, 0, 0},
      {"away from it", {-5, 0, 3, 5, 0, 3}, {0, 0, 4}, 0, 0, 0, 0},
      {"through it where it starts", {-5, 0, -1, 5, 0, 1}, {1, 0, 0}, 1, 0, 0.5f, 0.5f},
      {"an end onto it", {0.5f, 0, 2, 9, 0, 2}, {0, 0, -4}, 1, 0.5f, 0, 0.06f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t hit = -1;
    float along = -1;
    ASSERT_EQ(world->pickSwept(-1, 2, c.points, c.d[0], c.d[1], c.d[2], ray, &hit, &along), 0);
    ASSERT_EQ(hit, c.hit);
    if (hit == 0) continue;
    EXPECT_NEAR(ray->getDistance(), c.distance, 1e-5f);
    EXPECT_GE(along, c.alongMin - 1e-5f);
    EXPECT_LE(along, c.alongMax + 1e-5f);
    m3g::INode* node = ray->getIntersected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getUserID(), 3);
    node->Release();
    // The ends' own rays miss it, but for the end above it.
    for (int k = 0; k < 2; ++k) {
      // Sends a single ray from each end along the same move, reusing ray and hit, which is why
      // the swept result is checked before this.
      world->pickNode(-1, c.points[3 * k], c.points[3 * k + 1], c.points[3 * k + 2], c.d[0], c.d[1],
                      c.d[2], ray, &hit);
      // An end counts as above the square when its x and y both lie within -1 to 1. Of the
      // segments that hit, only the first end of the last case does. The ray's distance is in
      // lengths of the move, so up to 1 means that it is met within the move.
      const bool above = fabsf(c.points[3 * k]) <= 1 && fabsf(c.points[3 * k + 1]) <= 1;
      EXPECT_EQ(hit != 0 && ray->getDistance() <= 1, above && c.distance > 0) << k;
    }
  }
  ray->Release();
  world->Release();
}

TEST_F(Kit, DuplicatesAreDeepAndAppearancesCarryLayers) {
  const float origin[3] = {0, 0, 0};
  const sw::Bytes bytes = sw::Scene()
                              .World(1, 0, 0)
                              .Group(2, 0, origin)
                              .Rect(3, 2, 0, 0, 1, 1, 0, 0xFF00FF00)
                              .UserParameter(3, 1, "p")
                              .Build();
  m3g::IWorld* world = Load(bytes);
  ASSERT_NE(world, nullptr);
  m3g::IObject3D* group = world->find(2);
  ASSERT_NE(group, nullptr);
  m3g::IObject3D* copy = group->duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, group);
  EXPECT_EQ(copy->getUserID(), 2);
  // Searching from the copy must find the copied child under the same user id, and not the mesh in
  // the world.
  m3g::IObject3D* copiedMesh = copy->find(3);
  m3g::IObject3D* mesh = world->find(3);
  ASSERT_NE(copiedMesh, nullptr);
  EXPECT_NE(copiedMesh, mesh);
  int32_t length = 0;
  EXPECT_EQ(copiedMesh->getUserParameter(1, 0, nullptr, &length), 0);
  EXPECT_EQ(length, 1);
  auto* copiedNode = static_cast<m3g::INode*>(static_cast<m3g::IMesh*>(copiedMesh));
  // Moves only the copied mesh; the original read back next must still be at 0, which shows that
  // the two share no transform.
  copiedNode->setTranslation(9, 9, 9);
  float t[3];
  static_cast<m3g::INode*>(static_cast<m3g::IMesh*>(mesh))->getTranslation(t);
  EXPECT_EQ(t[0], 0.0f);
  // The original group hangs in the world, but its copy starts with no parent. To be part of a
  // scene it has to be added to a group first.
  EXPECT_EQ(static_cast<m3g::INode*>(static_cast<m3g::IGroup*>(copy))->getParentNode(), nullptr);
  m3g::IAppearance* appearance = static_cast<m3g::IMesh*>(mesh)->getAppearance(0);
  ASSERT_NE(appearance, nullptr);
  appearance->setLayer(3);
  EXPECT_EQ(appearance->getLayer(), 3);
  // This mesh has a single appearance, and an index past it gives null.
  EXPECT_EQ(static_cast<m3g::IMesh*>(mesh)->getAppearance(1), nullptr);
  appearance->Release();
  for (m3g::IObject3D* o : {copiedMesh, mesh, copy, group}) o->Release();
  world->Release();
}

// The game copies loaded models (collectibles, flock members): a copy draws
// as its original, with its own appearance to change.
TEST_F(Kit, DuplicatesKeepHowTheyAreDrawn) {
  const float origin[3] = {0, 0, 0};
  sw::Png square;
  square.width = square.height = 2;
  square.colorType = 2;
  square.rows.assign(12, 7);
  // Crop as x, y, width and height. The negative width mirrors the image and must survive the copy
  // with its sign.
  const int32_t crop[4] = {1, 0, -1, 2};
  sw::Look look;
  look.layer = 2;
  look.blending = m3g::kBlendAlphaAdd;
  look.alphaThreshold = 0.5f;
  look.depthWrite = false;
  look.textureId = 4;
  sw::NodeSettings settings;
  settings.scope = 6;
  settings.alpha = 0.5f;
  const sw::Bytes bytes = sw::Scene()
                              .World(1, 0, 0)
                              .Image(3, sw::BuildPng(square))
                              .Texture(4, 3)
                              .Group(2, 0, origin)
                              .Mesh(5, 2, origin,
                                    {{0, 0, 0, 0x80FF0000, 0, 0},
                                     {1, 0, 0, 0xFF00FF00, 1, 0},
                                     {0, 1, 0, 0xFF0000FF, 0, 1}},
                                    {0, 1, 2}, true)
                              .Appearance(5, look)
                              .NodeSettings(5, settings)
                              .Sprite(6, 2, origin, 3, true, crop)
                              .Build();
  m3g::IWorld* world = Load(bytes);
  ASSERT_NE(world, nullptr);
  m3g::IObject3D* group = world->find(2);
  ASSERT_NE(group, nullptr);
  m3g::IObject3D* copy = group->duplicate();
  ASSERT_NE(copy, nullptr);
  auto* mesh = static_cast<m3g::IMesh*>(copy->find(5));
  auto* sprite = static_cast<m3g::ISprite3D*>(static_cast<m3g::INode*>(copy->find(6)));
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(mesh->getVertexCount(), 3);
  EXPECT_EQ(mesh->getVertexColor(0), 0x80FF0000u);
  EXPECT_EQ(mesh->getScope(), 6);
  EXPECT_EQ(mesh->getAlphaFactor(), 0.5f);
  // The values set in the record are all different from what a new appearance would be likely to
  // show, and the copy must carry each of them over.
  m3g::IAppearance* appearance = mesh->getAppearance(0);
  ASSERT_NE(appearance, nullptr);
  EXPECT_EQ(appearance->getLayer(), 2);
  EXPECT_EQ(appearance->getBlending(), m3g::kBlendAlphaAdd);
  EXPECT_EQ(appearance->getAlphaThreshold(), 0.5f);
  EXPECT_EQ(appearance->isDepthWriteEnabled(), 0);
  m3g::ITexture2D* texture = appearance->getTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getUserID(), 4);  // shared with the original
  texture->Release();
  // The copy's appearance is its own.
  appearance->setLayer(7);
  // The copy was just put on layer 7; the original must still say 2. Appearances are copied with
  // the mesh, while the texture they refer to is not.
  m3g::IObject3D* original = world->find(5);
  m3g::IAppearance* originalLook = static_cast<m3g::IMesh*>(original)->getAppearance(0);
  EXPECT_EQ(originalLook->getLayer(), 2);
  originalLook->Release();
  original->Release();
  appearance->Release();
  EXPECT_EQ(sprite->isScaled(), 1);
  EXPECT_EQ((std::vector<int32_t>{sprite->getCropX(), sprite->getCropY(), sprite->getCropWidth(),
                                  sprite->getCropHeight()}),
            (std::vector<int32_t>{1, 0, -1, 2}));
  m3g::IAppearance* spriteLook = sprite->getAppearance();
  ASSERT_NE(spriteLook, nullptr);
  // The sprite has no appearance record in the scene, so alpha blending is what a loaded sprite
  // starts with, and the copy keeps it.
  EXPECT_EQ(spriteLook->getBlending(), m3g::kBlendAlpha);
  spriteLook->Release();
  for (m3g::IObject3D* o :
       {static_cast<m3g::IObject3D*>(mesh), static_cast<m3g::IObject3D*>(sprite), copy, group})
    o->Release();
  world->Release();
}

}  // namespace kit_test
