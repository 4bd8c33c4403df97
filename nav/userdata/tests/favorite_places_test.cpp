// Favourite operations: adds, deletes, readers, status, point objects of the main view, capacities.
#include <cstring>

#include "display_records.h"
#include "favorite_env.h"
#include "map_object.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::ReadBack;
namespace often = kqnav::often;

// Exercises the favourites store through its Often_ calls and checks three things: the result,
// g_ul32ErrorCode, and the class lists or address files left behind. A test begins with Start(),
// and Restart() reads the classes back from their files, so a check after it proves what reached
// the disk. Lists run newest first, which decides every index and expected name order below.
// Places are told apart by position, so the tests shift kHere by single units to make new ones.
constexpr int32_t kHere = 116000000, kThere = 40000000;

TEST_F(FavEnv, AddsCheckClassAndPositionAndMergeTheSamePlace) {
  Start();
  struct Case {
    int cls;
    int32_t lon, lat;
    int result;
    uint32_t error;
  };
  // The position box includes its edges: longitude 72000000 and 144000000 pass, while 71999999 and
  // 144000001 are refused. A bad class and a bad position give different codes.
  const Case cases[] = {
      {8, kHere, kThere, 0, 0x8000018},  {0, 71999999, kThere, 0, 0x800001B},
      {0, kHere, 7999999, 0, 0x800001B}, {0, 144000001, kThere, 0, 0x800001B},
      {0, 72000000, 8000000, 1, 0},      {1, 144000000, 56000000, 1, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each row, because a code left by a refused row would fail the rows that expect
    // 0.
    g_ul32ErrorCode = 0;
    POI p = At(0, c.lon, c.lat, "x");
    // The class sits in the high byte, so class 1 gives 0x0103; the low byte 3 must not disturb
    // the class check.
    p.nPOIType = static_cast<int16_t>(c.cls << 8 | 3);
    EXPECT_EQ(Often_AddPOI(p), c.result) << c.cls << " " << c.lon << " " << c.lat;
    EXPECT_EQ(g_ul32ErrorCode, c.error);
  }
  ASSERT_EQ(Often_AddPOI(At(2, kHere, kThere, "first")), 1);
  ASSERT_EQ(Often_AddPOI(At(2, kHere + 1, kThere, "other")), 1);
  POI again = At(2, kHere, kThere, "second");
  std::strcpy(again.szTel, "12345");
  ASSERT_EQ(Often_AddPOI(again), 1);
  // Before the third add the list was other, first. Adding the same position again replaces the
  // entry's name and telephone number and moves it to the front.
  EXPECT_EQ(Names(2), (std::vector<std::string>{"second", "other"}));
  EXPECT_STREQ(often::Class(2).list[0].poi.szTel, "12345");
  ASSERT_EQ(Often_SaveOne(2), 1);
  Restart();
  EXPECT_EQ(Names(2), (std::vector<std::string>{"second", "other"}));
}

TEST_F(FavEnv, FullClassesRefuseOrDropTheirOldest) {
  Start();
  ASSERT_EQ(Often_SetOftenNum(0, 3), 1);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Often_AddPOI(At(0, kHere + i, kThere, "h" + std::to_string(i))), 1);
  // Class 0 refuses a new place once full, unlike class 7 below, which makes room.
  EXPECT_EQ(Often_AddPOI(At(0, kHere + 9, kThere, "more")), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x8000028u);
  EXPECT_EQ(Often_AddPOI(At(0, kHere + 1, kThere, "h1 again")), 1)
      << "the same place is no new one";
  for (int i = 0; i < 51; ++i)
    ASSERT_EQ(Often_AddPOI(At(7, kHere + i, kThere, "p" + std::to_string(i))), 1);
  // Class 7 holds 50, so the 51st add pushes out p0 and leaves p50 down to p1.
  EXPECT_EQ(Names(7), RowNames(1, 51));
}

TEST_F(FavEnv, DeletesByIndexPositionAndClassList) {
  Start();
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Often_AddPOI(At(2, kHere + i, kThere, "s" + std::to_string(i))), 1);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(Often_AddPOI(At(4, kHere + i, kThere, "c" + std::to_string(i))), 1);
  const int list[] = {2, 4};
  EXPECT_EQ(Often_DelPOIFromList(list, 2, 5), 0) << "beyond all listed favourites";
  // The index counts through the listed classes in turn: class 2 takes 0 to 2, class 4 takes 3 and
  // 4. Index 4 is therefore entry 1 of class 4, the older c0.
  ASSERT_EQ(Often_DelPOIFromList(list, 2, 4), 1);
  EXPECT_EQ(Names(4), (std::vector<std::string>{"c1"}));
  EXPECT_EQ(Names(2).size(), 3u);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Often_DelPOI(2, 3), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x8000019u);
  EXPECT_EQ(Often_DelPOIEx(2, At(2, kHere + 7, kThere, "none")), 0);
  // Only the position has to match; the empty name does not matter.
  ASSERT_EQ(Often_DelPOIEx(2, At(2, kHere + 1, kThere, "")), 1);
  EXPECT_EQ(Names(2), (std::vector<std::string>{"s2", "s0"}));
  // By position over a class list: the first listed class holding it.
  ASSERT_EQ(Often_AddPOI(At(5, kHere + 5, kThere, "n")), 1);
  const int threeFive[] = {3, 5};
  // Class 3 is empty, so the search goes on to class 5. The class 0 in the given POI plays no
  // part.
  ASSERT_EQ(Often_DelPOIFromListEx(threeFive, 2, At(0, kHere + 5, kThere, "")), 1);
  EXPECT_TRUE(Names(5).empty());
  EXPECT_EQ(ReadBack(File(5)).size(), 116u) << "an emptied class gets its empty file at once";
  // Index -1 empties the class and its file.
  ASSERT_EQ(Often_SaveOne(2), 1);
  // File and backup must hold records first, or their shrinking to 116 bytes would prove nothing.
  ASSERT_GT(ReadBack(File(2)).size(), 116u);
  ASSERT_EQ(Often_DelPOI(2, -1), 1);
  EXPECT_TRUE(Names(2).empty());
  EXPECT_EQ(ReadBack(File(2)).size(), 116u);
  EXPECT_EQ(ReadBack(Backup(2)).size(), 116u);
}

TEST_F(FavEnv, ReadersAndStatus) {
  Start();
  // A non-null start value, so that the null check below shows the failed call itself cleared the
  // pointer.
  POI* out = reinterpret_cast<POI*>(1);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Often_GetFavorite(&out, 1), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x800001Au);
  EXPECT_EQ(out, nullptr);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(Often_AddPOI(At(1, kHere + i, kThere, "a" + std::to_string(i))), 1);
  ASSERT_EQ(Often_AddPOI(At(6, kHere, kThere, "e")), 1);
  ASSERT_EQ(Often_GetFavorite(&out, 1), 2);
  EXPECT_STREQ(out[0].szName, "a1");
  EXPECT_EQ(out[0].nPOIType, 1 << 8);
  const int classes[] = {6, 1, 6};
  // A class listed twice is delivered twice: 1 + 2 + 1 = 4 entries, in the order e, a1, a0, e.
  ASSERT_EQ(Often_GetFavoriteEx(&out, classes, 3), 4);
  EXPECT_STREQ(out[0].szName, "e");
  EXPECT_STREQ(out[2].szName, "a0");
  EXPECT_STREQ(out[3].szName, "e");
  const int eight[] = {0, 1, 2, 3, 4, 5, 6, 7};
  // Refused for the length of the list, as classes 1 and 6 do hold favourites.
  EXPECT_EQ(Often_GetFavoriteEx(&out, eight, 8), 0);
  FAVORITESTATUS st{};
  ASSERT_EQ(Often_GetFavoriteStatus(&st), 1);
  // Seven classes of 500 and class 7 with 50 make 3550.
  EXPECT_EQ(st.lTotalRecords, 3550);
  EXPECT_EQ(st.lCurRecords, 3);
  EXPECT_EQ(st.SubFavorite[1].lCurRecords, 2);
  EXPECT_EQ(st.SubFavorite[7].lTotalRecords, 50);
  EXPECT_EQ(Often_GetFavoriteStatus(nullptr), 0);
}

TEST_F(FavEnv, PointObjectsOfTheFavouritesInView) {
  Start();
  Public_SetMapOBJ(kHere, kThere, 0, 0, 800, 600, 40, 40, 0, 0, 0.0, &g_MainMap);
  g_kqNEGlobal.lSteplessZoom = 0;
  g_kqNEGlobal.nScaleLevel = 4;
  POINTOBJECT* objs = nullptr;
  EXPECT_EQ(Often_GetFavoriteObject(&objs), 0) << "no favourites";
  // A name of 99 bytes whose last character is a two-byte one is cut before it.
  std::string name(98, 'a');
  name += "\xB1\xB1";
  ASSERT_EQ(Often_AddPOI(At(0, kHere + 100, kThere, name, 5)), 1);
  ASSERT_EQ(Often_AddPOI(At(3, kHere + 20000000, kThere, "far")), 1);
  // Only the first favourite counts; the other lies 20000000 units away, outside the view.
  ASSERT_EQ(Often_GetFavoriteObject(&objs), 1);
  EXPECT_EQ(objs[0].cType, 0);
  EXPECT_EQ(objs[0].wFlag, 5);
  EXPECT_EQ(objs[0].nImageID, 0);
  EXPECT_EQ(objs[0].ptName.x, objs[0].ptPnt.x);
  EXPECT_EQ(objs[0].ptName.y, objs[0].ptPnt.y);
  int32_t sx = 0, sy = 0;
  PUB_WorToSen(kHere + 100, kThere, &sx, &sy, &g_MainMap);
  EXPECT_EQ(objs[0].ptPnt.x, sx);
  EXPECT_EQ(objs[0].ptPnt.y, sy);
  // The two-byte character goes as a whole; keeping its first byte alone would give 99 bytes.
  EXPECT_EQ(std::string(objs[0].szName), std::string(98, 'a'));
  // Too coarse a scale keeps the objects handed out before.
  g_kqNEGlobal.nScaleLevel = 3;
  POINTOBJECT* again = nullptr;
  EXPECT_EQ(Often_GetFavoriteObject(&again), 0);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(objs[0].wFlag, 5);
  g_kqNEGlobal.lSteplessZoom = 1;
  g_kqNEGlobal.nScaleLevel = 15;
  EXPECT_EQ(Often_GetFavoriteObject(&again), 0);
  EXPECT_EQ(Often_FreeFavoriteObject(), 1);
  g_kqNEGlobal.lSteplessZoom = 0;
}

TEST_F(FavEnv, PlayDistanceAndCapacities) {
  Start();
  // Pairs of distance set and distance kept. Values between steps go up to the next one, so 301
  // becomes 500, while 300 is a step itself and stays.
  const int dis[][2] = {{150, 200}, {301, 500}, {0, 100}, {100, 100}, {300, 300}};
  for (const auto& d : dis) {
    Often_SetPlayDis(d[0]);
    EXPECT_EQ(often::PlayDistance(), d[1]) << d[0];
  }
  EXPECT_EQ(Often_SetOftenNum(7, 101), 0);
  // 7 x 500 + 51 is one above the total of 3550, although 51 alone is within reach of the class.
  EXPECT_EQ(Often_SetOftenNum(7, 51), 0) << "3551 in all";
  EXPECT_EQ(Often_SetOftenNum(7, 0), 0);
  EXPECT_EQ(Often_SetOftenNum(8, 10), 0);
  for (int i = 0; i < 450; ++i)
    ASSERT_EQ(Often_AddPOI(At(0, kHere + i, kThere, "p" + std::to_string(i))), 1);
  ASSERT_EQ(Often_SetOftenNum(0, 400), 1);
  // Lowering the capacity below the 450 stored drops the 50 oldest, p0 to p49.
  EXPECT_EQ(Names(0), RowNames(50, 450));
  const Bytes file = ReadBack(File(0));
  // The new capacity is written without a save call: heads of 134 bytes, 400 slot numbers of two
  // bytes, 400 records of 592 bytes and a check code of 4.
  EXPECT_EQ(file.size(), 134u + 800 + 592 * 400 + 4);
  EXPECT_EQ(often::le::Get32(&file[104]), 400);
  Restart();
  EXPECT_EQ(often::Class(0).capacity, 400);
  EXPECT_EQ(Names(0), RowNames(50, 450));
  // The settings: out of range gives the defaults and 0.
  g_kqNEGlobal.nFavoriteCap2 = 0;
  g_kqNEGlobal.nFavoriteCap1 = 20;
  EXPECT_EQ(Often_SetFavoriteNum(), 0);
  EXPECT_EQ(g_kqNEGlobal.nFavoriteCap2, 500);
  EXPECT_EQ(often::Class(0).capacity, 500);
  // Only the setting that was out of range is replaced; the valid 20 still reaches class 7.
  EXPECT_EQ(often::Class(7).capacity, 20);
  g_kqNEGlobal.nFavoriteCap2 = 200;
  EXPECT_EQ(Often_SetFavoriteNum(), 1);
  EXPECT_EQ(often::Class(3).capacity, 200);
  // The settings trim a class too: 400 favourites were left, and 200 fit.
  EXPECT_EQ(Names(0).size(), 200u);
}

}  // namespace
}  // namespace kqnav::testing
