// What the flight game stands on: its tables, the settings store and its
// file, and the controller's shared helpers, over the real shell and kit.
#include <gtest/gtest.h>

#include <math.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "CSwerve.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "SceneWriter.h"
#include "SettingsWriter.h"
#include "ShellApp.h"
#include "np_mem.h"

namespace flight_foundation_test {

namespace sw = m3g::scenewriter;
using settingswriter::Bytes;

// ---- Tables ----

TEST(GameTables, WingsTripsAndChallenges) {
  // The nines are sentinels: the third sound is expected back as 0, and an array that started at
  // zero could not tell a written 0 from an entry left alone.
  int sounds[3] = {9, 9, 9};
  // The call takes the address of a pointer, so the array needs a named pointer variable. The
  // checks read the array itself, which works because the call fills the caller's buffer.
  int* soundsOut = sounds;
  int model = 0, unlock = 0, speed = 0, lift = 0, carry = 0, turn = 0, stall = 0, dive = 0,
      ability = 0, capacity = 0;
  float attraction = 0, charge = 0;
  // Outputs that are not wanted are passed as null, so the call must test each pointer before
  // writing. Wing 13 gives -1 for model and unlock and 2 for the six flight figures.
  GameConfig::getWingDetails(13, &model, &soundsOut, &unlock, nullptr, nullptr, nullptr, nullptr,
                             &speed, &lift, &carry, &turn, &stall, &dive, &attraction, &ability,
                             &capacity, &charge);
  EXPECT_EQ((std::vector<int>{model, unlock, speed, lift, carry, turn, stall, dive}),
            (std::vector<int>{-1, -1, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ((std::vector<int>{sounds[0], sounds[1], sounds[2]}),
            (std::vector<int>{0x09000270, 0x0900024A, 0}));
  // The same variables are used again without a reset, so a field the call failed to write would
  // still show wing 13's value. Lift must go from 2 to 4, for example, and the third sound from 0
  // to an id.
  GameConfig::getWingDetails(4, &model, &soundsOut, &unlock, nullptr, nullptr, nullptr, nullptr,
                             &speed, &lift, &carry, &turn, &stall, &dive, &attraction, &ability,
                             &capacity, &charge);
  EXPECT_EQ((std::vector<int>{model, unlock, speed, lift, carry, turn, stall, dive, ability,
                              capacity, sounds[2]}),
            (std::vector<int>{0x0300027C, 0x3A77BD6F, 2, 4, 3, 0, 0, 2, 2, 5, 0x0900024A}));
  EXPECT_FLOAT_EQ(charge, 0.00015f);

  // Images follow the trip number: trip 1 gives 714 and 1226 at level 0 and at level 6, though
  // only level 0 has a title for it. The last row, trip 3, expects -7, the preset, so image and
  // locked must stay unwritten while title and target still become -1.
  struct Trip {
    int level, trip, image, locked, title, target;
    bool speedTrip;
  } trips[] = {{6, 0, 988, 422, 0x21FF0122, -1, true},
               {0, 1, 714, 1226, 0x21FF02DA, 210000, false},
               {5, 2, 1141, 1227, 0x21FF03C0, 80000, false},
               {6, 1, 714, 1226, -1, -1, false},
               {2, 3, -7, -7, -1, -1, false}};
  for (const Trip& t : trips) {
    // The presets differ from the expected values where a write has to be proven: title and target
    // start at 0 because -1 is a real answer, and the flag starts true because most rows want
    // false.
    int image = -7, locked = -7, title = 0, target = 0;
    bool speedTrip = true;
    GameConfig::getTripDetails(t.level, t.trip, &image, &locked, &title, nullptr, &target,
                               &speedTrip);
    EXPECT_EQ((std::vector<int>{image, locked, title, target, speedTrip}),
              (std::vector<int>{t.image, t.locked, t.title, t.target, t.speedTrip}))
        << t.level << "/" << t.trip;
  }
  int image = 0, locked = 0, items = 0, achievement = 0;
  GameConfig::getTimedChallengeDetails(1, &image, &locked, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, &items, &achievement);
  EXPECT_EQ((std::vector<int>{image, locked, items, achievement}),
            (std::vector<int>{563, 945, 30, 0x007DCA6A}));
  // Challenge 6 gets 1234 and 794, the same pair an unknown achievement id gets below, with -1 for
  // the item count and the achievement.
  GameConfig::getTimedChallengeDetails(6, &image, &locked, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, &items, &achievement);
  EXPECT_EQ((std::vector<int>{image, locked, items, achievement}),
            (std::vector<int>{1234, 794, -1, -1}));
}

TEST(GameTables, Achievements) {
  int count = 0;
  // The call hands over an array that the caller must release, which the np_free at the end of the
  // test does.
  int* ids = GameConfig::getAchievementIDs(&count);
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(count, 110);
  EXPECT_EQ(static_cast<uint32_t>(ids[0]), 0x1344506Au);
  EXPECT_EQ(static_cast<uint32_t>(ids[109]), 0x125CDFB7u);
  EXPECT_EQ(static_cast<uint32_t>(ids[35]), 0x1E32FA9Eu);
  // In these rows the text id is 0x21FF0700 plus the position in the list, and from position 27
  // the title id is 0x21FF0600 plus the position less 27. Position 35 gives text 0x21FF0723 and
  // title 0x21FF0608. The id outside the list continues both runs as if it stood at position 110.
  struct Case {
    int id, image, locked, title, text, cutscene, animation, sound, kind;
    bool special, collection;
  } cases[] = {
      {0x12345678, 1234, 794, -1, -1, -1, -1, -1, 4, false, false},              // unknown
      {ids[5], 1405, 794, 0x21FF0329, 0x21FF0705, -1, -1, 21, 5, false, false},  // first group
      {ids[27], 1427, 794, 0x21FF0600, 0x21FF071B, -1, -1, 21, 0, false, false},
      {ids[35], 1435, 794, 0x21FF0608, 0x21FF0723, 5, 0x24E3A7EF, 21, 0, true, false},
      {ids[55], 1455, 794, 0x21FF061C, 0x21FF0737, 14, 0x25BBBD2C, 21, 0, false, true},
      {ids[67], 1467, 794, 0x21FF0628, 0x21FF0743, 18, -1, -1, 0, false, false},
      {ids[97], 1234, 794, 0x21FF0646, 0x21FF0761, -1, -1, 20, 4, true, false},
      {ids[99], 1234, 794, 0x21FF0648, 0x21FF0763, -1, -1, 20, 4, false, false},
      {0x02A6F025, 1510, 794, 0x21FF0653, 0x21FF076E, -1, -1, -1, 5, true, false},  // further
  };
  for (const Case& c : cases) {
    // The variables start again at 0 in each round, so a -1 expected by a row must have been
    // written by the call for that row.
    int image = 0, locked = 0, title = 0, text = 0, cutscene = 0, animation = 0, sound = 0,
        kind = 0;
    bool special = false, collection = false;
    GameConfig::getAchievementDetails(c.id, &image, &locked, &title, &text, &cutscene, &animation,
                                      &sound, &kind, &special, &collection);
    // The two flags widen to int, so one comparison covers all ten outputs and a failure prints
    // the whole row.
    EXPECT_EQ((std::vector<int>{image, locked, title, text, cutscene, animation, sound, kind,
                                special, collection}),
              (std::vector<int>{c.image, c.locked, c.title, c.text, c.cutscene, c.animation,
                                c.sound, c.kind, c.special, c.collection}))
        << std::hex << c.id;
  }
  // Every listed id and the further one is an achievement: titled, each with its own text, and
  // from position 27 its own title, none of them a text of the other tables.
  std::set<int> otherTexts;
  for (int wing = 0; wing < GameConfig::kWingCount; ++wing) {
    // Starting at -1 makes an output without a text look the same as one left unwritten; both are
    // removed from the set below.
    int name = -1, text = -1, locked = -1;
    GameConfig::getWingDetails(wing, nullptr, nullptr, nullptr, nullptr, &name, &text, &locked,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    otherTexts.insert({name, text, locked});
  }
  // Level 6 is included although some of its trips have no title: trip 1 there gives -1.
  for (int level = 0; level <= 6; ++level) {
    for (int trip = 0; trip < 3; ++trip) {
      int title = -1, text = -1;
      GameConfig::getTripDetails(level, trip, nullptr, nullptr, &title, &text, nullptr, nullptr);
      otherTexts.insert({title, text});
    }
    int title = -1, text = -1;
    GameConfig::getTimedChallengeDetails(level, nullptr, nullptr, nullptr, &title, &text, nullptr,
                                         nullptr, nullptr, nullptr);
    otherTexts.insert({title, text});
  }
  // -1 stands for no text. Left in the set, it would count as a text that the tables share.
  otherTexts.erase(-1);
  std::set<int> titles, texts;
  // The loop runs one step past the list, and that last step uses the id that is not listed, so
  // 111 ids are checked in all.
  for (int i = 0; i <= count; ++i) {
    const int id = i < count ? ids[i] : 0x02A6F025;
    int title = -1, text = -1;
    GameConfig::getAchievementDetails(id, nullptr, nullptr, &title, &text, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(title, -1) << i;
    // insert reports false in second when the value was already there, which is how a repeated
    // text shows up.
    EXPECT_TRUE(texts.insert(text).second) << i;
    EXPECT_EQ(otherTexts.count(text), 0u) << i;
    if (i < 27) continue;
    EXPECT_TRUE(titles.insert(title).second) << i;
    EXPECT_EQ(otherTexts.count(title), 0u) << i;
    EXPECT_EQ(texts.count(title), 0u) << i;
  }
  np_free(ids);
}

// ---- Helpers ----

TEST(GameHelpers, KeysRandomNumbersAndTimes) {
  // The key depends on case: 'A' and 'a' differ by 32, and so do their keys, 0x3C6EF3A0 and
  // 0x3C6EF3C0. The empty name gives 0.
  EXPECT_EQ(FlightUtil::getHashKey("A"), 0x3C6EF3A0);
  EXPECT_EQ(FlightUtil::getHashKey(""), 0);
  EXPECT_EQ(FlightUtil::getHashKey("a"), 0x3C6EF3C0);
  // Both functions must agree, so that a key made from a name by one matches an id made from the
  // same name by the other.
  for (const char* name : {"a", "Anim_Part1", "Anim_Part2", "level3_trip1"})
    EXPECT_EQ(FlightUtil::getHashKey(name), CSwerve::GenerateUserID(name)) << name;
  int64_t seed = 0;
  // setSeed scrambles the seed in place, as Java does in its constructor. Without it the first
  // draw from 0 would not match Java's. Each nextInt then advances the state through the pointer.
  FlightUtil::setSeed(&seed);
  EXPECT_EQ(FlightUtil::nextInt(&seed), -1155484576);  // java.util.Random(0).nextInt()
  EXPECT_EQ(FlightUtil::nextInt(&seed), -723955400);
  // Mode 0 writes minutes, seconds and tenths, mode 1 hours, minutes and seconds. 65300 ms is 1
  // minute, 5 seconds and 3 tenths; 3725000 ms is 1 hour, 2 minutes and 5 seconds. Tenths are cut,
  // not rounded: 59999 ms stays at 0:59:9 and does not become a full minute.
  struct Time {
    int ms, mode;
    const char* text;
  } times[] = {{65300, 0, "1:05:3"},
               {0, 0, "0:00:0"},
               {3725000, 1, "1:02:05"},
               {59999, 0, "0:59:9"},
               {36000000, 1, "10:00:00"}};
  for (const Time& t : times) {
    char out[FlightUtil::kTimeTextBytes];
    FlightUtil::formatTime(t.ms, out, t.mode);
    EXPECT_STREQ(out, t.text) << t.ms;
  }
  // For the wide overload the constant counts characters rather than bytes, since the array is
  // declared in wchar_t.
  wchar_t wide[FlightUtil::kTimeTextBytes];
  FlightUtil::formatTime(65300, wide, 0);
  EXPECT_EQ(std::wstring(wide), L"1:05:3");
}

TEST(GameHelpers, DecimalTextsAnglesAndScores) {
  // "-0.5" is the case where the sign cannot come from the whole part, because minus zero as an
  // integer is just zero. "0.05" needs the zero after the point to count as a place.
  struct Parse {
    const char* text;
    float value;
  } parses[] = {{"2.5", 2.5f}, {"-0.5", -0.5f}, {"-1.25", -1.25f}, {"7", 7.0f}, {"0.05", 0.05f}};
  for (const Parse& p : parses) EXPECT_FLOAT_EQ(FlightUtil::atof(p.text), p.value) << p.text;
  // Two decimals are written in each case, padded with zeros where needed. -0.5 must keep its sign
  // although its whole part is 0.
  struct Format {
    float value;
    const char* text;
  } formats[] = {{1.5f, "1.50"}, {4.0625f, "4.06"}, {-3.25f, "-3.25"}, {-0.5f, "-0.50"}};
  for (const Format& f : formats) {
    char out[FlightUtil::kTimeTextBytes];
    FlightUtil::ftoa(f.value, out);
    EXPECT_STREQ(out, f.text) << f.value;
  }
  // The angle is signed and runs from the first direction to the second: from the x axis to the y
  // axis is -90, and swapping the two turns the sign round.
  EXPECT_NEAR(FlightUtil::angle2D(1, 0, 0, 1), -90.0f, 1e-3);
  EXPECT_NEAR(FlightUtil::angle2D(0, 1, 1, 0), 90.0f, 1e-3);
  EXPECT_EQ(FlightUtil::angle2D(0, 0, 1, 0), 0.0f);  // no direction
  // Rounding can push the cosine of two equal directions just above 1, where an arc cosine is NaN.
  // One float step below 1 already gives about 0.02 degrees, so the tolerance here is wider than
  // for the right angles.
  const float same = FlightUtil::angle2D(0.1f, 0.7f, 0.1f, 0.7f);
  EXPECT_FALSE(std::isnan(same));
  EXPECT_NEAR(same, 0.0f, 0.1f);
  // Whole turns are taken off until the angle lies within -180 to 180: 190 becomes -170, and 720.5
  // less two turns is 0.5. 180 itself stays 180 and does not flip to -180.
  for (auto [in, out] : std::vector<std::pair<float, float>>{
           {190, -170}, {-190, 170}, {720.5f, 0.5f}, {180, 180}, {1e9f, 0}}) {
    float a = in;
    FlightUtil::normalizeAngle(&a);
    EXPECT_GE(a, -180.0f);
    EXPECT_LE(a, 180.0f);
    // Floats near 1e9 are 64 apart, so the angle left over has no useful meaning. For that input
    // just the range is checked, and the 0 in its row is never compared.
    if (in != 1e9f) {
      EXPECT_NEAR(a, out, 1e-3) << in;
    }
  }
  EXPECT_NEAR(FlightUtil::smooth(1.0f), 1.0f, 1e-4);
  float x = 3, y = 0, z = 4;
  EXPECT_FLOAT_EQ(FlightUtil::getMagnitude(x, y, z), 5.0f);
  // The vector is scaled in place, so x, y and z no longer hold 3, 0 and 4 afterwards: x is 3 / 5.
  FlightUtil::getUnitVector(&x, &y, &z);
  EXPECT_FLOAT_EQ(x, 0.6f);
  float zx = 0, zy = 0, zz = 0;
  // A vector of no length must stay zero; dividing by its magnitude would give NaN.
  FlightUtil::getUnitVector(&zx, &zy, &zz);
  EXPECT_EQ(zx, 0.0f);
  EXPECT_EQ(FlightUtil::getScore(10, 99, 1, 99, 2, 99, 3, 99), 40);
  EXPECT_EQ(FlightUtil::abs(-4), 4);
}

TEST(GameHelpers, WaitMeasuresTheMonotonicClock) {
  timespec before, after;
  clock_gettime(CLOCK_MONOTONIC, &before);
  FlightUtil::wait(10);
  clock_gettime(CLOCK_MONOTONIC, &after);
  // The nanosecond part can be negative when a second boundary is crossed, and the sum still
  // holds: from 1.995 s to 2.006 s is 1000 - 989 = 11 ms.
  const int64_t ms =
      (after.tv_sec - before.tv_sec) * 1000LL + (after.tv_nsec - before.tv_nsec) / 1000000;
  // Just the lower bound is checked, because a loaded machine may return from the wait much later.
  EXPECT_GE(ms, 10);
}

TEST(GameHelpers, SceneObjectsChildrenAndSpriteImages) {
  // Colour type 6 is RGBA with four bytes a pixel, so one row of two pixels takes the eight bytes
  // given.
  sw::Png png;
  png.width = 2;
  png.height = 1;
  png.colorType = 6;
  png.rows = {1, 2, 3, 4, 5, 6, 7, 8};
  const float origin[3] = {0, 0, 0};
  packwriter::Pack pack = packwriter::SamplePack();
  constexpr uint32_t kScene = 0x03000500, kImage = 0x03000777;
  // Group 10 holds group 11 and then sprite 12, and the child indices below rely on that order.
  // Each child carries one parameter under a different id, so asking one for the other's id tests
  // the missing case.
  pack.entries.push_back(shelltest::RawEntry(kScene, sw::Scene()
                                                         .World(1, 0, 0)
                                                         .Group(10, 0, origin)
                                                         .Group(11, 10, origin)
                                                         .Sprite(12, 10, origin, 0)
                                                         .UserParameter(11, 3, "-2.75")
                                                         .UserParameter(12, 4, "42")
                                                         .Build()));
  // Both entries have to be in the pack before Start, which is given the pack as it is then.
  pack.entries.push_back(shelltest::RawEntry(kImage, sw::BuildPng(png)));
  shelltest::ShellApp shell(64, 64);
  ASSERT_EQ(shell.Start(pack), 0);
  CSwerve* swerve = CSwerve::GetInstance();
  m3g::IObject3D* root = swerve->LoadM3GResource(kScene);
  ASSERT_NE(root, nullptr);
  m3g::IObject3D* group = root->find(10);
  ASSERT_NE(group, nullptr);
  // The static casts check nothing at run time. They hold because id 10 was built as a group
  // above.
  auto* node = static_cast<m3g::INode*>(static_cast<m3g::IGroup*>(group));
  m3g::INode* first = GetINodeChild(node, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getUserID(), 11);
  EXPECT_FLOAT_EQ(FlightUtil::getUserParameterFloat(first, 3), -2.75f);
  EXPECT_EQ(FlightUtil::getUserParameterInt(first, 4), 0);  // missing
  m3g::INode* second = GetINodeChild(node, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FlightUtil::getUserParameterInt(second, 4), 42);
  // An index past the last child and a negative one both give null, so a caller can walk the
  // children until null comes back.
  EXPECT_EQ(GetINodeChild(node, 2), nullptr);
  EXPECT_EQ(GetINodeChild(node, -1), nullptr);
  EXPECT_EQ(GetINodeChild(second, 0), nullptr);  // a sprite is no group

  auto* sprite = static_cast<m3g::ISprite3D*>(second);
  // A failed call returns 0, for an image that cannot be found as for a null sprite; success
  // returns 1.
  EXPECT_EQ(SetSprite3DImage(sprite, 0x23FF0999), 0);  // not in the pack
  EXPECT_EQ(SetSprite3DImage(nullptr, kImage), 0);
  ASSERT_EQ(SetSprite3DImage(sprite, static_cast<int>(kImage)), 1);
  m3g::IImage2D* image = sprite->getImage();
  ASSERT_NE(image, nullptr);
  // 100 is the M3G value for RGBA, matching the colour type of the PNG.
  EXPECT_EQ((std::vector<int>{image->getFormat(), image->getWidth(), image->getHeight()}),
            (std::vector<int>{100, 2, 1}));
  // The image, the children, the found group and the loaded root were each handed out with a
  // reference of their own, so each needs its own Release while the shell is still running.
  image->Release();
  first->Release();
  second->Release();
  group->Release();
  root->Release();
}

// ---- Settings store ----

class SettingsStore : public ::testing::Test {
 protected:
  // The shell must be running before a test makes a store. A fatal failure here makes gtest skip
  // the test body.
  void SetUp() override { ASSERT_EQ(shell.Start(packwriter::SamplePack()), 0); }
  std::string Path() const { return shell.dir.file("settings.dat"); }
  Bytes File() const { return kq::testing::ReadFile(Path()); }
  // ASSERT macros return from the function they stand in, so this helper must be void, and a
  // failure here does not by itself stop the calling test.
  void Write(const Bytes& bytes) const { ASSERT_TRUE(kq::testing::WriteFile(Path(), bytes)); }

  // gtest builds a new fixture for each test, so no two tests share a shell.
  shelltest::ShellApp shell{64, 64};
};

// The file has four parts, each starting with a little-endian 32-bit count. The int part is count
// 1, key 5 and value 7, twelve bytes; the other three parts are empty and add a zero count each,
// twelve more.
TEST_F(SettingsStore, OneIntSavesAsTwentyFourBytes) {
  DataStorage store("settings.dat");
  store.addInt(5, 7);
  ASSERT_EQ(store.save(false), 1);
  EXPECT_EQ(File(),
            (Bytes{1, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SettingsStore, GrowingTablesAndReloading) {
  DataStorage store("settings.dat");
  // One entry more than the 100 a new table holds, so the table must grow once, by five places.
  // After a reload the capacity is the 101 entries read plus five.
  for (int key = 0; key < 101; ++key) store.addInt(key, key * 3);
  EXPECT_EQ(store.intCapacity(), 105);
  ASSERT_EQ(store.save(false), 1);
  const Bytes file = File();
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file[0], 101);
  DataStorage loaded("settings.dat");
  ASSERT_TRUE(loaded.load());
  EXPECT_EQ(loaded.intCapacity(), 106);
  EXPECT_EQ(loaded.getInt(100), 300);
  EXPECT_FALSE(loaded.changed());
  // Nothing changed since the load: nothing is written.
  ASSERT_EQ(unlink(Path().c_str()), 0);
  // save reports success even when it has nothing to write, so a result of 1 does not prove that a
  // file exists. Passing true writes regardless, and the bytes match the first file, order
  // included.
  EXPECT_EQ(loaded.save(false), 1);
  EXPECT_FALSE(kq::testing::FileExists(Path()));
  EXPECT_EQ(loaded.save(true), 1);
  EXPECT_EQ(File(), file);
}

TEST_F(SettingsStore, EveryKindRoundTripsAndClearedKeysAreNotWritten) {
  DataStorage store("settings.dat");
  store.addInt(1, -5);
  // Each kind has its own table, so int key 1 and float key 1 do not collide.
  store.addFloat(1, 2.5f);
  store.addBoolean(2, true);
  // A size of -1 means the text ends at its terminator, which is stored too: "abc" comes back with
  // size 4. An explicit size is kept as given, so the next string may hold a zero byte.
  store.addString(3, "abc", -1);
  store.addString(4, "\x01\x00\x02", 3);
  store.addInt(9, 99);
  EXPECT_EQ(store.clearInt(9), 1);
  // Clearing a key that is no longer there returns 0 and changes nothing else.
  EXPECT_EQ(store.clearInt(9), 0);
  store.addInt(10, 1);  // takes the freed slot
  ASSERT_EQ(store.save(true), 1);
  DataStorage loaded("settings.dat");
  ASSERT_TRUE(loaded.load());
  EXPECT_EQ(loaded.getInt(1), -5);
  EXPECT_EQ(loaded.hasInt(9), 0);
  EXPECT_EQ(loaded.getInt(10), 1);
  EXPECT_FLOAT_EQ(loaded.getFloat(1), 2.5f);
  EXPECT_TRUE(loaded.getBoolean(2));
  int size = 0;
  const char* text = loaded.getString(3, &size);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(size, 4);
  EXPECT_STREQ(text, "abc");
  text = loaded.getString(4, &size);
  // The string is built from pointer and size, because reading up to a terminator would stop at
  // the zero byte in the middle.
  EXPECT_EQ(std::string(text, static_cast<size_t>(size)), std::string("\x01\x00\x02", 3));
  EXPECT_EQ(loaded.getString(5, &size), nullptr);
  // A missing int reads as 0, the same as a stored 0; hasInt tells the two apart.
  EXPECT_EQ(loaded.getInt(77), 0);
  EXPECT_EQ(loaded.addInt(-1, 3), 0);  // -1 marks a free slot
  loaded.clearAll();
  EXPECT_EQ(loaded.hasString(3), 0);
  EXPECT_EQ(loaded.intCapacity(), 100);
}

TEST_F(SettingsStore, DamagedFilesAreRefusedWholeAndBytesAfterThePartsIgnored) {
  const settingswriter::Settings sample = settingswriter::Sample();
  // Each damaged file starts from its own copy of the sample, so a change made for one row does
  // not reach the next.
  auto with = [&](auto change) {
    settingswriter::Settings s = sample;
    change(s);
    return settingswriter::Build(s);
  };
  const Bytes whole = settingswriter::Build(sample);
  // The overrides make the written count or size disagree with the data that follows. The huge
  // count tests the length arithmetic: 0x7FFFFFFF entries of even 4 bytes come to 0x1FFFFFFFC,
  // more than 32 bits can hold.
  const std::vector<std::pair<const char*, Bytes>> damaged = {
      {"negative count", with([](auto& s) { s.overrideCount[0] = true, s.count[0] = -1; })},
      {"count beyond the file", with([](auto& s) { s.overrideCount[1] = true, s.count[1] = 10; })},
      {"huge count", with([](auto& s) { s.overrideCount[2] = true, s.count[2] = 0x7FFFFFFF; })},
      {"string beyond the file", with([](auto& s) { s.overrideSize = true, s.size = 1000; })},
      {"negative string size", with([](auto& s) { s.overrideSize = true, s.size = -2; })},
      {"truncated", Bytes(whole.begin(), whole.end() - 3)},
  };
  for (const auto& [name, bytes] : damaged) {
    Write(bytes);
    DataStorage store("settings.dat");
    // This entry is put in before the load to show that a refused file replaces nothing, not even
    // the parts read before the damage.
    store.addInt(0x55, 1);
    EXPECT_FALSE(store.load()) << name;
    EXPECT_EQ(store.getInt(0x55), 1) << name;  // what the store held stays
    EXPECT_EQ(store.intCapacity(), 100) << name;
  }
  // Bytes after the four parts are not the store's: the parts load.
  Bytes trailing = whole;
  trailing.insert(trailing.end(), {0, 0xFF, 7});
  Write(trailing);
  DataStorage store("settings.dat");
  ASSERT_TRUE(store.load());
  EXPECT_EQ(store.getInt(0x106), 5997);
  EXPECT_FLOAT_EQ(store.getFloat(0x2E530077), -0.55f);
  ASSERT_EQ(unlink(Path().c_str()), 0);
  EXPECT_FALSE(store.load());  // missing
  Write({});
  EXPECT_FALSE(store.load());  // empty
}

// A file far larger than any store (4 GiB and a store's length, sparse) is refused by its real
// length, not read as the store at its start, and is kept aside rather than written over.
TEST_F(SettingsStore, AFileBeyondFourGiBIsKeptAsideNotReadFromItsStart) {
  const Bytes store = settingswriter::Build(settingswriter::Sample());
  Write(store);
  // The low 32 bits of this length equal the store's real size, so a length cut to 32 bits would
  // pass for the intact file. truncate extends the file with a hole, so hardly any disk space is
  // used.
  const off_t length = (off_t{1} << 32) + static_cast<off_t>(store.size());
  ASSERT_EQ(truncate(Path().c_str(), length), 0);
  DataStorage loaded("settings.dat");
  EXPECT_FALSE(loaded.load());
  EXPECT_EQ(loaded.hasInt(0x106), 0);
  loaded.addInt(5, 7);
  ASSERT_EQ(loaded.save(false), 1);
  // The word struct is needed because a function named stat hides the type.
  struct stat aside {};
  ASSERT_EQ(stat((Path() + ".bad").c_str(), &aside), 0);
  // The full length shows that the old file was kept whole under the new name.
  EXPECT_EQ(aside.st_size, length);
  EXPECT_EQ(File(),
            (Bytes{1, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SettingsDamage, ReaderSurvivesFlippedBits) {
  const Bytes sound = settingswriter::Build(settingswriter::Sample());
  int accepted = 0;
  for (size_t bit = 0; bit < sound.size() * 8; ++bit) {
    Bytes damaged = sound;
    // Each round flips one bit: bit 13, for example, is mask 0x20 in byte 1.
    damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    DataStorage store("settings.dat");
    if (store.loadBytes(damaged.data(), static_cast<uint32_t>(damaged.size()))) {
      ++accepted;
      int size = 0;
      // With a null buffer saveData just reports the size it needs. That must not exceed the
      // input, or the reader would have taken in entries that the bytes did not contain.
      store.saveData(nullptr, &size);
      EXPECT_LE(static_cast<size_t>(size), damaged.size());
    }
  }
  EXPECT_GT(accepted, 0);  // flipped values and keys still read
}

}  // namespace flight_foundation_test
