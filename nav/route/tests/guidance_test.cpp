// Guidance facade and the saved guide route: off-route parameters, prompt hand-out, filters, the
// guiding gate, GuideRoad.dat round trip, damaged files, start-up and outside routes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "car_info.h"
#include "geometry.h"
#include "guidance_env.h"
#include "guide_errors.h"
#include "map_object.h"
#include "route_env.h"
#include "route_map.h"
#include "route_search.h"
#include "../guide/guide_sound_state.h"

namespace guidetest {
namespace {

namespace gf = kqroute::guidefile;

// Each refused set is checked against all six globals, so a setter that stored some fields before
// finding the bad one would fail here. The good set is loaded first and shares no value with the
// default yaw number, vertical distance or node distance checked at the end, which keeps
// "unchanged" distinct from "reset".
TEST(GuideYaw, ParametersAreBounded) {
  GUIDE_VarInit();
  const YawParam good{5, 250, 30, 10, 4, 150};
  ASSERT_EQ(GUIDE_SetYawParam(&good), 1);
  // In order: yaw number below and above its range, the minimum distance above the maximum (30
  // against 250), a minimum of 10, then a zero in each of the last three fields. The edge set
  // below accepts 3, 11 and 1 in those places, so the lower bounds are pinned from both sides.
  const YawParam bad[] = {
      {2, 250, 30, 10, 4, 150}, {21, 250, 30, 10, 4, 150}, {5, 30, 250, 10, 4, 150},
      {5, 250, 10, 10, 4, 150}, {5, 250, 30, 0, 4, 150},   {5, 250, 30, 10, 0, 150},
      {5, 250, 30, 10, 4, 0},
  };
  for (const YawParam& b : bad) {
    EXPECT_EQ(GUIDE_SetYawParam(&b), 0)
        << b.lYawNum << " " << b.lMaxVertDis << " " << b.lMinVertDis;
    EXPECT_EQ(g_lYAW_NUM, 5);
    EXPECT_EQ(g_lMAX_VERT_DIS, 250);
    EXPECT_EQ(g_lMIN_VERT_DIS, 30);
    EXPECT_EQ(g_lNO_VERT_POINT_TIME, 10);
    EXPECT_EQ(g_lYAW_DIS_ADJUST_VALUE, 4);
    EXPECT_EQ(g_lMAX_NODE_DIS, 150);
  }
  EXPECT_EQ(GUIDE_SetYawParam(nullptr), 0);
  // The lowest values that still pass. Maximum and minimum distance are both 11, so equal
  // distances are allowed and only a minimum above the maximum is refused.
  const YawParam edge{3, 11, 11, 1, 1, 1};
  EXPECT_EQ(GUIDE_SetYawParam(&edge), 1);
  EXPECT_EQ(g_lYAW_NUM, 3);
  // Initialising replaces the edge values by the defaults 4, 300 and 200, so parameters set by the
  // application have to be set again after GUIDE_Init.
  GUIDE_Init(nullptr);
  EXPECT_EQ(g_lYAW_NUM, 4);
  EXPECT_EQ(g_lMAX_VERT_DIS, 300);
  EXPECT_EQ(g_lMAX_NODE_DIS, 200);
}

// The filter blanks the full-width letter when the word for a national road follows closely
// enough. In GBK the letter takes 2 bytes and a digit 1, so with seven digits the word starts 2 +
// 7 = 9 bytes from the letter's first byte and is found; with eight digits it starts at 10 and is
// not. A word standing before the letter does not count.
TEST(GuideFilter, NationalRoadLetter) {
  struct Case {
    const char* in;
    bool replaced;
  } cases[] = {
      {"前方Ｇ107国道", true},   {"Ｇ107國道", true},
      {"Ｇ1234567国道", true},    // word 9 bytes after the letter
      {"Ｇ12345678国道", false},  // 10 bytes
      {"Ｇ107", false},          {"国道Ｇ107", false},
  };
  for (const Case& c : cases) {
    std::string in = Gbk(c.in);
    std::string want = in;
    // A3 C7 is the GBK code of the full-width letter. It becomes two spaces, one for each byte, so
    // the text keeps its length and whatever follows stays in place.
    const size_t at = want.find("\xA3\xC7");
    if (c.replaced) want.replace(at, 2, "  ");
    // The filter edits its argument in place and takes no length, so it needs a writable copy that
    // ends in a zero byte.
    std::vector<char> buf(in.begin(), in.end());
    buf.push_back('\0');
    GUIDE_FilterNationalRoad(buf.data());
    EXPECT_EQ(std::string(buf.data()), want) << c.in;
  }
  // Nothing is returned to check; the call passes by coming back.
  GUIDE_FilterNationalRoad(nullptr);
}

using GuideFacade = GuidanceEnv;

// SetUp has cleared the guiding flag and no route is made here. A gated call must also leave state
// alone, so the test plants a prompt and a small file beforehand and looks for both afterwards.
TEST_F(GuideFacade, NotGuidingEveryGatedCallGivesZero) {
  ROADNODE info{};
  char text[400];
  GuideArrow* arrows = nullptr;
  // With a prompt pending, a gate tested too late would show: the fetching calls would hand the
  // text out and clear it before answering 0.
  std::snprintf(g_GuideStatus.VoicePromptText, sizeof g_GuideStatus.VoicePromptText, "pending");
  EXPECT_EQ(GUIDE_GetNavigateInfo(&info, text, sizeof text), 0);
  EXPECT_EQ(GUIDE_GetNavigateInfoEx(&info, text, sizeof text), 0);
  EXPECT_EQ(GUIDE_GetNaviSound(text, sizeof text), 0);
  EXPECT_EQ(GUIDE_GetGuideArrow(&arrows, 3, 40, 10), 0);
  EXPECT_STREQ(g_GuideStatus.VoicePromptText, "pending");
  // The calls above may have set the error word, so it is cleared to tie 0x400001a to the save
  // alone.
  g_ul32ErrorCode = 0;
  WriteBytes(UserFile(), {1, 2, 3});
  EXPECT_EQ(GUIDE_SaveGuideData(), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x400001au);
  EXPECT_EQ(ReadBytes(UserFile()), (std::vector<uint8_t>{1, 2, 3})) << "the file is left alone";
  EXPECT_EQ(GUIDE_GetPathRoadInfo(), 0);
  EXPECT_EQ(GUIDE_AddWayPoi(), 0);
}

// Every pointer argument of the exported guide functions, null in turn, while a route is guided:
// the call refuses (its documented result), writes nothing and keeps the guided route. The
// building calls answer with their error word; the others leave the caller's word alone unless
// their failure has one of its own.
TEST_F(GuideFacade, NullArgumentsAreRefused) {
  GuideStraight();
  g_kqNEGlobal.cRouteStyle = 0;  // building reads the guide data: a chain is needed
  // Kept to compare addresses: a call that rebuilt an equal route in place of this one would still
  // fail the check in the loop.
  const GuideRoute* guided = g_pGuideData;
  auto pts = Points(At(0, 0), At(4000, 2000));
  RouteLinkNode* chain = Chain({{1, 0, false}});
  RouteLinkNode* const chains[4] = {chain, nullptr, nullptr, nullptr};
  const int32_t chainWords[] = {2, -1};
  ROADNODE info{};
  char text[400] = {};
  int32_t v = 0;
  GuideRoad* roads = nullptr;
  const RECT rect{kLon, kLat + 100, kLon + 100, kLat};
  uint32_t codes[4] = {};
  GUIDEROADID ids[4] = {};
  MAPOBJ view{};
  MAPVIEWOBJECT* pic = nullptr;
  ShapeNode* nodes = nullptr;
  RoadPicRecord* pics = nullptr;
  // kUnchanged is put into the error word before each row, so a row that wants it back proves the
  // call wrote no error at all, which a start value of 0 could not tell from a reset. kBuild is
  // the word the route building calls set when refused.
  constexpr uint32_t kUnchanged = 0x55, kBuild = 0x4000017;
  // One row for one null argument. The call is held in a function object so that it runs inside
  // the loop, after the error word has been seeded, and not while the table is being built.
  struct Row {
    const char* call;
    std::function<int()> run;
    int want;
    uint32_t word;
  } rows[] = {
      {"GetRoutePro points", [&] { return GUIDE_GetRoutePro(nullptr, 6, chainWords); }, 0, kBuild},
      {"GetRoutePro chain", [&] { return GUIDE_GetRoutePro(pts.data(), 6, nullptr); }, 0, kBuild},
      {"GetRouteProEx points", [&] { return GUIDE_GetRouteProEx(nullptr, 6, 0, chain); }, 0,
       kBuild},
      {"GetRouteProEx chain", [&] { return GUIDE_GetRouteProEx(pts.data(), 6, 0, nullptr); }, 0,
       kBuild},
      {"GetMultGuideRouteEx points",
       [&] { return GUIDE_GetMultGuideRouteEx(nullptr, 6, 0, chain, 0); }, 0, kBuild},
      {"GetMultGuideRouteEx chain",
       [&] { return GUIDE_GetMultGuideRouteEx(pts.data(), 6, 0, nullptr, 0); }, 0, kBuild},
      {"GetMultRouteProEx points", [&] { return GUIDE_GetMultRouteProEx(nullptr, 6, 0, chains); },
       0, kBuild},
      {"GetMultRouteProEx chains",
       [&] { return GUIDE_GetMultRouteProEx(pts.data(), 6, 0, nullptr); }, 0, kBuild},
      {"SetYawParam", [] { return GUIDE_SetYawParam(nullptr); }, 0, kUnchanged},
      {"GetNavigateInfo info", [&] { return GUIDE_GetNavigateInfo(nullptr, text, 400); }, 0,
       kUnchanged},
      {"GetNavigateInfo text", [&] { return GUIDE_GetNavigateInfo(&info, nullptr, 400); }, 0,
       kUnchanged},
      {"GetNavigateInfoEx info", [&] { return GUIDE_GetNavigateInfoEx(nullptr, text, 400); }, 0,
       kUnchanged},
      {"GetNavigateInfoEx text", [&] { return GUIDE_GetNavigateInfoEx(&info, nullptr, 400); }, 0,
       kUnchanged},
      {"GetNaviSound", [] { return GUIDE_GetNaviSound(nullptr, 400); }, 0, kUnchanged},
      {"GetGuideArrow", [] { return GUIDE_GetGuideArrow(nullptr, 3, 40, 10); }, 0, kUnchanged},
      {"SaveGuideDataEx", [] { return GUIDE_SaveGuideDataEx(nullptr); }, 0, 0x4020003},
      {"LoadGuideData", [] { return GUIDE_LoadGuideData(nullptr); }, 0, 0x4020003},
      {"LoadNetGuideRoad", [] { return GUIDE_LoadNetGuideRoad(nullptr); }, 0, 0x400001b},
      {"GetMultPathStatisticInfo", [] { return GUIDE_GetMultPathStatisticInfo(nullptr, 4); }, 0,
       kUnchanged},
      {"GetPathList", [] { return GUIDE_GetPathList(nullptr); }, 0, kUnchanged},
      {"GetGuideRoadList", [] { return GUIDE_GetGuideRoadList(nullptr); }, 0, kUnchanged},
      // Documented: a null record only skips the copy.
      {"GetPathStatisticInfo", [] { return GUIDE_GetPathStatisticInfo(nullptr); }, 1, kUnchanged},
      {"GetPathStatisticInfoEx", [] { return GUIDE_GetPathStatisticInfoEx(nullptr); }, 0,
       kUnchanged},
      {"GetDestinations", [] { return GUIDE_GetDestinations(nullptr); }, 0, kUnchanged},
      {"GetTMCGuideRoadID codes", [&] { return GUIDE_GetTMCGuideRoadID(nullptr, 4, &rect); }, 0,
       kUnchanged},
      {"GetTMCGuideRoadID rect", [&] { return GUIDE_GetTMCGuideRoadID(codes, 4, nullptr); }, 0,
       kUnchanged},
      {"GetGuidePost", [] { return GUIDE_GetGuidePost(nullptr); }, 0, kUnchanged},
      {"GetGuideData", [] { return GUIDE_GetGuideData(nullptr); }, 0, kUnchanged},
      {"GetRouteInfo roads", [&] { return GUIDE_GetRouteInfo(nullptr, &v); }, 0, kUnchanged},
      {"GetRouteInfo count", [&] { return GUIDE_GetRouteInfo(&roads, nullptr); }, 0, kUnchanged},
      {"GetGuideRoadID ids", [&] { return GUIDE_GetGuideRoadID(nullptr, 4, &view); }, 0,
       kUnchanged},
      {"GetGuideRoadID view", [&] { return GUIDE_GetGuideRoadID(ids, 4, nullptr); }, 0, kUnchanged},
      {"GetPathObject", [] { return GUIDE_GetPathObject(nullptr); }, 0, kUnchanged},
      {"GetMultPathObject", [] { return GUIDE_GetMultPathObject(nullptr); }, 0, kUnchanged},
      {"GetWholeViewMap", [] { return GUIDE_GetWholeViewMap(nullptr); }, 0, kUnchanged},
      {"GetWholeViewMapEx", [] { return GUIDE_GetWholeViewMapEx(nullptr); }, 0, kUnchanged},
      {"GetCrossView", [&] { return GUIDE_GetCrossView(nullptr, info); }, 0, kUnchanged},
      {"FreeMapViewObject", [] { return GUIDE_FreeMapViewObject(nullptr); }, 0, kUnchanged},
      {"GetMultWholeViewMap", [] { return GUIDE_GetMultWholeViewMap(nullptr); }, 0, kUnchanged},
      {"GetMultWholeViewMapEx", [] { return GUIDE_GetMultWholeViewMapEx(nullptr); }, 0, kUnchanged},
      {"FreeMultMapViewObject", [] { return GUIDE_FreeMultMapViewObject(nullptr); }, 0, kUnchanged},
      {"GetRegionBoundary left", [&] { return GUIDE_GetRegionBoundary(nullptr, &v, &v, &v); }, 0,
       kUnchanged},
      {"GetRegionBoundary top", [&] { return GUIDE_GetRegionBoundary(&v, nullptr, &v, &v); }, 0,
       kUnchanged},
      {"GetRegionBoundary right", [&] { return GUIDE_GetRegionBoundary(&v, &v, nullptr, &v); }, 0,
       kUnchanged},
      {"GetRegionBoundary bottom", [&] { return GUIDE_GetRegionBoundary(&v, &v, &v, nullptr); }, 0,
       kUnchanged},
      {"GetZoomObject", [] { return GUIDE_GetZoomObject(nullptr); }, 0, kUnchanged},
      {"GetShapNodeInfo nodes", [&] { return D_GUIDE_GetShapNodeInfo(nullptr, 1, chain); }, 0,
       kUnchanged},
      {"GetShapNodeInfo chain", [&] { return D_GUIDE_GetShapNodeInfo(&nodes, 1, nullptr); }, 0,
       kUnchanged},
      {"FreeShapNodeInfo", [] { return D_GUIDE_FreeShapNodeInfo(nullptr, 1); }, 0, kUnchanged},
      {"GetRoadPicInfo", [] { return D_GUIDE_GetRoadPicInfo(nullptr, 1, 1); }, 0, kUnchanged},
      {"FreeRoadPicInfo", [] { return D_GUIDE_FreeRoadPicInfo(nullptr, 1); }, 0, kUnchanged},
  };
  (void)pic;
  (void)pics;
  // The rows share one guided route and run in sequence. The route's address and the guiding flag
  // are checked after each row, so the trace names the first call that disturbs them and not a
  // later one that suffers from it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.call);
    g_ul32ErrorCode = kUnchanged;
    EXPECT_EQ(r.run(), r.want);
    EXPECT_EQ(g_ul32ErrorCode, r.word);
    EXPECT_EQ(g_pGuideData, guided) << "the guided route is kept";
    EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  }
  // These two were passed as the valid output beside a null partner, in GetShapNodeInfo and
  // GetRouteInfo. Still being null shows that the arguments are checked before the first output is
  // written.
  EXPECT_EQ(nodes, nullptr);
  EXPECT_EQ(roads, nullptr);
}

// The prompt is 13 bytes in GBK: 4 for the first two characters, 2 for the letter, 3 digits and 4
// for the last word. A size of 15 fails since 13 + 2 is not below 15, and 16 is the smallest that
// works. The call answers 1 in both cases, so the result does not tell whether a text was copied.
TEST_F(GuideFacade, PromptIsHandedOutOnceAndOnlyWhenItFits) {
  GuideStraight();
  const std::string p = Gbk("前方Ｇ107国道");
  std::snprintf(g_GuideStatus.VoicePromptText, sizeof g_GuideStatus.VoicePromptText, "%s",
                p.c_str());
  ROADNODE info{};
  char small[12] = "x";
  EXPECT_EQ(GUIDE_GetNavigateInfo(&info, small, static_cast<int>(p.size()) + 2), 1);
  EXPECT_STREQ(small, "x") << "length + 2 not below the size: not copied";
  EXPECT_NE(g_GuideStatus.VoicePromptText[0], '\0') << "and still pending";
  char text[400] = {};
  EXPECT_EQ(GUIDE_GetNavigateInfo(&info, text, static_cast<int>(p.size()) + 3), 1);
  std::string want = p;
  // The prompt holds a national road on purpose: the text handed out has been through the same
  // filter as in NationalRoadLetter, while the pending text was stored unfiltered.
  want.replace(want.find("\xA3\xC7"), 2, "  ");
  EXPECT_EQ(std::string(text), want);
  // The whole prompt buffer is cleared on hand-out, not just its first byte.
  for (char c : g_GuideStatus.VoicePromptText) ASSERT_EQ(c, '\0');
  // Cleared by the test, so that an empty text after the next call means nothing was copied. The
  // Ex form draws on the same pending prompt, which the plain form has already used up.
  text[0] = '\0';
  EXPECT_EQ(GUIDE_GetNavigateInfoEx(&info, text, sizeof text), 1);
  EXPECT_STREQ(text, "") << "handed out once";
}

// Both calls answer 0, so the result alone does not separate the scales; the test looks at
// g_pGuideArrow. At level 10 the call leaves an array behind even though no arrow falls into the
// view, and at level 9 it returns without replacing that array.
TEST_F(GuideFacade, ArrowsOnlyAtNearScales) {
  GuideStraight();
  g_kqNEGlobal.lSteplessZoom = 0;
  g_MainMap.nScaleLevel = 10;
  GuideArrow* a = nullptr;
  EXPECT_EQ(GUIDE_GetGuideArrow(&a, 4, 40, 10), 0) << "the main view shows none of the route";
  ASSERT_NE(g_pGuideArrow, nullptr);
  GuideArrow* earlier = g_pGuideArrow;
  g_MainMap.nScaleLevel = 9;
  EXPECT_EQ(GUIDE_GetGuideArrow(&a, 4, 40, 10), 0);
  EXPECT_EQ(g_pGuideArrow, earlier) << "earlier arrows are kept";
}

TEST_F(GuideFacade, IsYawedAnswersOnce) {
  GuideStraight();
  // Starting the route search with 1 leaves a yaw to report. GUIDE_IsYawed clears the mark as it
  // reads it, so a caller that needs the answer twice has to keep it.
  RouteSou_Init(1);
  EXPECT_EQ(GUIDE_IsYawed(), 1);
  EXPECT_EQ(GUIDE_IsYawed(), 0);
}

// Compares two routes by content, since each owns its own roads, texts and points and the
// addresses differ. Raw comparison stops where a struct begins to hold values that may differ: the
// statistics at lRemainDis, which loading sets afresh, and each road at lEventIdx.
void ExpectSameRoute(const GuideRoute& a, const GuideRoute& b) {
  EXPECT_EQ(a.lTotalRoad, b.lTotalRoad);
  EXPECT_EQ(a.lManeuverNum, b.lManeuverNum);
  EXPECT_EQ(a.lMaxPointNum, b.lMaxPointNum);
  EXPECT_EQ(std::tie(a.lLeft, a.lTop, a.lRight, a.lBottom),
            std::tie(b.lLeft, b.lTop, b.lRight, b.lBottom));
  EXPECT_EQ(std::memcmp(&a.stStat, &b.stStat, offsetof(PATHSTATISTICINFO, lRemainDis)), 0);
  EXPECT_EQ(a.lRoadInfoNum, b.lRoadInfoNum);
  EXPECT_EQ(std::memcmp(a.RoadInfo, b.RoadInfo, sizeof a.RoadInfo), 0);
  EXPECT_EQ(std::memcmp(a.stVertLine, b.stVertLine, sizeof a.stVertLine), 0);
  EXPECT_EQ(a.lDestSide, b.lDestSide);
  EXPECT_EQ(std::memcmp(a.lPointRoad, b.lPointRoad, sizeof a.lPointRoad), 0);
  // Bounded by both counts, so a mismatch already reported above does not send the loop past the
  // end of the shorter route.
  for (int i = 0; i < a.lTotalRoad && i < b.lTotalRoad; ++i) {
    SCOPED_TRACE(i);
    const GuideRoad &x = a.pGuideRoad[i], &y = b.pGuideRoad[i];
    EXPECT_EQ(std::memcmp(&x, &y, offsetof(GuideRoad, lEventIdx)), 0);
    // A length of 0 counts as equal whatever the pointers hold, so an absent text may be null on
    // one side and an empty block on the other. With a length above 0 both blocks must exist.
    auto same = [](const void* p, const void* q, size_t n) {
      if (n == 0) return true;
      return p != nullptr && q != nullptr && std::memcmp(p, q, n) == 0;
    };
    EXPECT_TRUE(same(x.pName, y.pName, x.cNameLen));
    EXPECT_TRUE(same(x.szLane, y.szLane, x.cLaneLen));
    EXPECT_TRUE(same(x.pSign, y.pSign, x.cSignLen));
    EXPECT_TRUE(same(x.szEName, y.szEName, x.cENameLen));
    EXPECT_TRUE(same(x.szESign, y.szESign, x.cESignLen));
    EXPECT_TRUE(same(x.pPoint, y.pPoint, sizeof(MAPPOINT) * static_cast<size_t>(x.lPointNum)));
    EXPECT_TRUE(same(x.pDistance, y.pDistance, sizeof(int32_t) * static_cast<size_t>(x.lPointNum)));
  }
}

TEST_F(GuideFacade, GuideRoadFileRoundTrip) {
  GuideStraight();
  // A value of 1 differs from the total, so the checks further down can tell that loading sets the
  // remaining distance to the total and does not take over the figure the saved route had.
  g_pGuideData->stStat.lRemainDis = 1;  // remaining figures are not what is loaded
  ASSERT_EQ(GUIDE_SaveGuideDataEx(UserFile().c_str()), 1);
  struct stat st {};
  ASSERT_EQ(stat(UserFile().c_str(), &st), 0);
  // The saved route is readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(stat((UserFile() + ".tmp").c_str(), &st), 0) << "no temporary is left";
  // This loader returns a separate route and leaves g_pGuideData as it is, which is why the saved
  // route is still there to compare with. The caller owns the result and has to release it.
  GuideRoute* r = RoutePro_LoadLocalGuideRoad(UserFile().c_str(), 0);
  ASSERT_NE(r, nullptr);
  ExpectSameRoute(*g_pGuideData, *r);
  EXPECT_EQ(r->stStat.lRemainDis, r->stStat.lTotalDis);
  EXPECT_EQ(r->stStat.lRemainLowDis, r->stStat.lTotalLowDis);
  EXPECT_NE(r->pWorkBuf, nullptr);
  RoutePro_ReleaseGuideData(r);
}

TEST_F(GuideFacade, DamagedGuideRoadFiles) {
  GuideStraight();
  ASSERT_EQ(GUIDE_SaveGuideDataEx(UserFile().c_str()), 1);
  const gf::Bytes good = ReadBytes(UserFile());
  // The cases below cut at byte 1281, the end of the fixed part, and patch the first road's head
  // behind it, so the file must hold at least one road.
  ASSERT_GT(good.size(), 1281u);
  // One damage, the error word it gives and whether the file is emptied. A wrong check code is the
  // one failure here that leaves the error word at 0, and a wrong version is the one that empties
  // the file. The count 1 << 28 passes as a positive number, yet at 12 bytes a point it asks for
  // 3221225472 bytes, more than a signed 32-bit size can hold.
  struct Case {
    const char* what;
    gf::Bytes bytes;
    uint32_t error;
    bool emptied;
  } cases[] = {
      {"1203 bytes", gf::Short(good, 1203), 0x4020008, false},
      {"fixed part only", gf::Short(good, 1281), 0x4020008, false},
      {"cut in a road", gf::Short(good, good.size() - 5), 0x4020008, false},
      {"version", gf::WrongVersion(good), 0x4000021, true},
      {"check code", gf::WrongCheckCode(good), 0, false},
      {"road count", gf::WithI32(good, 117, 100000), 0x4020008, false},
      {"negative road count", gf::WithI32(good, 117, -1), 0x4020008, false},
      {"point count", gf::WithI32(good, 125, 0x7FFFFFFF), 0x4020008, false},
      {"slot count", gf::WithI32(good, 217, 7), 0x4020008, false},
      {"first road's points", gf::WithI32(good, 1281 + 52, 1 << 28), 0x4020008, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because loading may have emptied the file in the case before.
    WriteBytes(UserFile(), c.bytes);
    g_ul32ErrorCode = 0;
    // Style 2 is a marker: GuideStraight left 5, so a load that touched the style before failing
    // would show as something other than 2.
    g_kqNEGlobal.cRouteStyle = 2;
    EXPECT_EQ(RoutePro_LoadLocalGuideRoad(UserFile().c_str(), 1), nullptr);
    EXPECT_EQ(g_ul32ErrorCode, c.error);
    EXPECT_EQ(g_kqNEGlobal.cRouteStyle, 2) << "a failed load leaves the route style";
    EXPECT_EQ(ReadBytes(UserFile()).empty(), c.emptied);
  }
  // Route byte 0xFF: the route loads, the style setting stays, slot 0 takes it.
  WriteBytes(UserFile(), gf::WithRouteByte(good, 0xFF));
  // Set again so that the next check separates "left alone" from "taken from the file"; the load
  // after it, with route byte 4, does change the style.
  g_kqNEGlobal.cRouteStyle = 2;
  // A route is still being guided here. Loading from a file replaces it, unlike
  // GUIDE_LoadNetGuideRoad, which refuses while guiding.
  ASSERT_EQ(GUIDE_LoadGuideData(UserFile().c_str()), 1);
  EXPECT_EQ(g_kqNEGlobal.cRouteStyle, 2);
  EXPECT_EQ(g_lCurRoute, 0);
  EXPECT_EQ(g_pMultGuideData[0], g_pGuideData);
  EXPECT_FALSE(ReadBytes(UserFile()).empty()) << "loading by the application keeps the file";
  // Route byte 4: slot 0 with the reverting mark, style 4.
  WriteBytes(UserFile(), gf::WithRouteByte(good, 4));
  ASSERT_EQ(GUIDE_LoadGuideData(UserFile().c_str()), 1);
  EXPECT_EQ(g_kqNEGlobal.cRouteStyle, 4);
  EXPECT_EQ(g_cIsReverting, 1);
  EXPECT_EQ(g_lCurRoute, 0);
}

TEST_F(GuideFacade, WrittenFixtureFileLoadsAndDrives) {
  WriteBytes(UserFile(), gf::GoodFile(3, 4));
  ASSERT_EQ(GUIDE_LoadGuideData(UserFile().c_str()), 1);
  const GuideRoute* r = g_pGuideData;
  ASSERT_EQ(r->lTotalRoad, 3);
  ASSERT_EQ(r->pGuideRoad[0].cNameLen, 4);
  // cNameLen counts the 4 stored bytes, two 16-bit words with the low byte first. Six are compared
  // in order to include the two zero bytes that loading adds, on which readers of the name as a
  // terminated word list can rely.
  EXPECT_EQ(0, std::memcmp(r->pGuideRoad[0].pName, "\x0c\x00\x09\x00\x00\x00", 6))
      << "the name's text index words as stored, two zero bytes after them";
  EXPECT_STREQ(r->pGuideRoad[0].szLane, "LRL");
  EXPECT_EQ(r->pGuideRoad[2].pPoint[3].x, kLon + 900);
  ASSERT_EQ(DEMO_StartSimulate(), 1);
  // The limit of 1000 turns a drive that does not end into a failed check instead of a hanging
  // test. The loop stops at the first answer other than 1, and that last call is not counted.
  int steps = 0;
  while (DEMO_Simulating() == 1 && steps < 1000) ++steps;
  EXPECT_GT(steps, 0);
  EXPECT_EQ(g_NaviInfo.lRemainDis, 0);
  DEMO_EndSimulate();
}

// A road beyond any distance on the earth: the look-ahead finds neither a foot nor a nearest point
// on it, and a saved route whose last road lies there is refused as damage (its points are off the
// globe) before any drive over it.
TEST_F(GuideFacade, RoadOutOfReachAheadOfTheSimulatedCar) {
  const std::vector<MAPPOINT> far = {{0x7FFFFF00, 0x7FFFFF00}, {0x7FFFFF01, 0x7FFFFF00}};
  // The start values are markers. On failure foot keeps its 1, so a caller must look at the result
  // before using it, while isVertex is reset from 7 to 0 in any case.
  MAPPOINT foot{1, 2};
  int isVertex = 7;
  EXPECT_EQ(RoutePro_GetVertPoint(kLon, kLat, far.data(), 2, &foot, &isVertex), -1);
  EXPECT_EQ(foot.x, 1);
  EXPECT_EQ(isVertex, 0);

  // The third argument places road 2, the last of the three, out of reach. The first two roads are
  // sound, so refusing the file needs a check of the points of each road, not only of those near
  // the start.
  WriteBytes(UserFile(), gf::GoodFile(3, 20, 2));
  g_ul32ErrorCode = 0;
  EXPECT_EQ(GUIDE_LoadGuideData(UserFile().c_str()), 0);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrGuideOffGlobe);
  // The refused load left no route to guide, so there is nothing for a drive to start on.
  EXPECT_EQ(DEMO_StartSimulate(), 0);
  DEMO_EndSimulate();
}

// Offset of point `point` of road `road` in a guide-route file: past the fixed part and the road
// records before it, each a 60-byte head, its texts, its distances and its points.
size_t PointOffset(const gf::Bytes& b, int road, int point) {
  // Walks the records one by one, since their sizes vary and the file holds no table of offsets.
  // With 7 text bytes and 4 points a record takes 60 + 7 + 12 * 4 = 115 bytes, and its point 3
  // starts at 60 + 7 + 16 + 24 = 107. The walk has no end of its own: the road must exist and the
  // counts must be intact.
  size_t off = 1281;
  for (int r = 0;; ++r) {
    const uint8_t* h = b.data() + off;
    // Five text lengths of one byte each. The first is widened to size_t so that the whole sum is
    // taken in that type.
    const size_t texts = size_t{h[13]} + h[14] + h[15] + h[16] + h[17];
    // The point count is stored with its low byte first and put together byte by byte, so neither
    // alignment nor the byte order of the machine matters.
    const size_t points = h[52] | h[53] << 8 | h[54] << 16 | size_t{h[55]} << 24;
    if (r == road) return off + 60 + texts + 4 * points + 8 * static_cast<size_t>(point);
    off += 60 + texts + 12 * points;
  }
}

// A damaged saved route whose points lie off the globe (coordinates no position has: the car's on
// the first road, both of the second's) is refused whole, with its error word: nothing is guided
// and no simulated drive starts over it (it used to run without end, stuck where no distance
// could be measured). The same points in a route planned outside are refused likewise.
TEST_F(GuideFacade, SavedRouteWithPointsOffTheGlobeIsRefused) {
  const MAPPOINT at{-345298503, -1352204714}, a{968391341, -416754326}, e{-1276975556, -1543711200};
  // Coordinates are in millionths of a degree, so these are a latitude of 90.5 degrees and a
  // longitude one unit past 180. Both fit easily into 32 bits, so a check against overflow alone
  // would let them through.
  const MAPPOINT pole{116300000, 90500000}, east{180000001, 39900000};
  const struct {
    const char* what;
    int road, point;
    MAPPOINT p;
  } cases[] = {
      {"the car's position beyond the int limits", 0, 0, at},
      {"a road's first point", 1, 0, a},
      {"a road's last point", 1, 1, e},
      {"a point beyond the pole", 0, 1, pole},
      {"a point east of the antimeridian", 1, 0, east},
  };
  for (const auto& c : cases) {
    gf::Bytes b = gf::GoodFile(2, 2);
    // x is patched first and y 4 bytes behind it. The offset can be worked out again from the
    // patched bytes because coordinates do not enter into record sizes.
    b = gf::WithI32(b, PointOffset(b, c.road, c.point), c.p.x);
    b = gf::WithI32(b, PointOffset(b, c.road, c.point) + 4, c.p.y);
    WriteBytes(UserFile(), b);
    g_ul32ErrorCode = 0;
    EXPECT_EQ(GUIDE_LoadGuideData(UserFile().c_str()), 0) << c.what;
    EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrGuideOffGlobe) << c.what;
    // A refused file must leave no half-built route behind, or the drive below would start on it.
    EXPECT_EQ(g_pGuideData, nullptr) << c.what;
    EXPECT_EQ(DEMO_StartSimulate(), 0) << c.what;
    DEMO_EndSimulate();
  }
  // The file as written, undamaged, still loads and drives to its end.
  WriteBytes(UserFile(), gf::GoodFile(2, 2));
  ASSERT_EQ(GUIDE_LoadGuideData(UserFile().c_str()), 1);
  ASSERT_EQ(DEMO_StartSimulate(), 1);
  int steps = 0;
  while (DEMO_Simulating() == 1 && steps < 1000) ++steps;
  // Reaching 1000 would mean the loop was stopped by its limit and not by the end of the drive.
  EXPECT_LT(steps, 1000) << "the drive ends";
  DEMO_EndSimulate();
}

// Indexes the file gives are held to the roads and points loaded (offsets of the fixture's file:
// the longest road's point count, road 0's turn point, slot 1's road).
TEST_F(GuideFacade, FileIndexesAreHeldToWhatLoaded) {
  // Three indexes are spoiled in an otherwise good file with three roads of 4 points. The longest
  // road's count of 1 is raised to 4, the turn point INT32_MAX is brought down to 3, the last
  // point, and road 7 for slot 1 becomes -1. The load succeeds, unlike with the counts in
  // DamagedGuideRoadFiles, which decide how much is read.
  gf::Bytes b = gf::GoodFile(3, 4);
  b = gf::WithI32(b, 125, 1);
  b = gf::WithI32(b, 1281 + 24, INT32_MAX);
  b = gf::WithI32(b, 1257 + 4 * 1, 7);
  WriteBytes(UserFile(), b);
  ASSERT_EQ(GUIDE_LoadGuideData(UserFile().c_str()), 1);
  const GuideRoute* r = g_pGuideData;
  EXPECT_EQ(r->lMaxPointNum, 4);
  EXPECT_EQ(r->pGuideRoad[0].lTurnPoint, 3);
  EXPECT_EQ(r->lPointRoad[1], -1);
  // Driving to the end shows that the corrected indexes are fit for use and not merely plausible
  // to look at.
  ASSERT_EQ(DEMO_StartSimulate(), 1);
  int steps = 0;
  while (DEMO_Simulating() == 1 && steps < 1000) ++steps;
  EXPECT_EQ(g_NaviInfo.lRemainDis, 0);
  DEMO_EndSimulate();
}

TEST_F(GuideFacade, ListsAndRoadsOfTheGuidedRoute) {
  ROADNODE* list = nullptr;
  // Without a route the answer is 0 and the caller's pointer is left as it was, so a caller has to
  // set it to null beforehand.
  EXPECT_EQ(GUIDE_GetGuideRoadList(&list), 0);
  EXPECT_EQ(list, nullptr);
  WriteBytes(UserFile(), gf::GoodFile(3, 4));
  ASSERT_EQ(GUIDE_LoadGuideData(UserFile().c_str()), 1);
  ASSERT_EQ(g_kqNEGlobal.cRouteStyle, 0);
  ASSERT_EQ(GUIDE_GetGuideRoadList(&list), 3);
  EXPECT_EQ(std::string(list[0].szCurName), Gbk("海淀路")) << "decoded";
  EXPECT_EQ(list[1].szCurName, nullptr) << "a road without a name";
  // Road 1 has no name, so the entry before it has no next name either: null, not an empty text,
  // which callers must test for before printing.
  EXPECT_EQ(list[0].szNextName, nullptr);
  EXPECT_STREQ(list[0].szLane, "LRL");
  EXPECT_EQ(list[2].cSoundType, 22);
  EXPECT_EQ(list[1].lLon, kLon + 600);
  ASSERT_EQ(GUIDE_GetPathList(&list), 3) << "each road has a prompt code";
  EXPECT_EQ(list[1].lNodeNo, 1);
  // The path list belongs to the library and is held in g_pPathList. After this call the test's
  // own list pointer must not be read again.
  EXPECT_EQ(GUIDE_FreePathList(), 0);
  EXPECT_EQ(g_pPathList, nullptr);
  // Roads whose boxes meet the view's world rectangle, in route order.
  MAPOBJ view{};
  // Top is the larger latitude, as north is up. Roads 1 and 2 end at kLon + 600 and kLon + 900,
  // inside a rectangle that starts at kLon + 350, which gives the count of 2; road 0 stays west of
  // it.
  view.stClip.rcClip = RECT{kLon + 350, kLat + 100, kLon + 2000, kLat - 100};
  GUIDEROADID ids[4] = {};
  ASSERT_EQ(GUIDE_GetGuideRoadID(ids, 4, &view), 2);
  EXPECT_EQ(GUIDE_GetGuideRoadID(ids, 1, &view), 1) << "up to the capacity";
  const RECT tmc{kLon + 350, kLat + 100, kLon + 2000, kLat - 100};
  uint32_t codes[4];
  EXPECT_EQ(GUIDE_GetTMCGuideRoadID(codes, 4, &tmc), 2);
  g_kqNEGlobal.cRouteStyle = 5;
  EXPECT_EQ(GUIDE_GetGuideRoadID(ids, 4, &view), 0) << "straight-line routes mark no road";
  PATHSTATISTICINFO st{};
  // Statistics do not depend on the route style: they still answer in style 5, where no road is
  // marked, and stop only when the route is released.
  EXPECT_EQ(GUIDE_GetPathStatisticInfo(&st), 1);
  GUIDE_ReleaseGuide();
  EXPECT_EQ(GUIDE_GetPathStatisticInfo(&st), 0);
  EXPECT_EQ(GUIDE_GetGuideRoadID(ids, 4, &view), 0);
}

TEST_F(GuideFacade, BitFlippedGuideRoadFilesNeverCrash) {
  GuideStraight();
  ASSERT_EQ(GUIDE_SaveGuideDataEx(UserFile().c_str()), 1);
  const gf::Bytes good = ReadBytes(UserFile());
  // A fixed seed makes the 400 files the same in each run, so a failing round can be repeated.
  std::mt19937 rng(55);
  for (int round = 0; round < 400; ++round) {
    gf::Bytes b = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    // One to four single-bit flips. The aimed half falls on bytes 117 to 416, which begin with the
    // road count, or on bytes 1285 to 1584, around the first road heads. The first four bytes of
    // the file are left out of the draw, and an offset past the end is moved to the last byte.
    for (int k = 0; k < flips; ++k) {
      // Mostly the route fields and road heads, where the counts are.
      const size_t at =
          4 + (rng() % 2 ? rng() % (b.size() - 4) : 113 + rng() % 300 + (rng() % 2) * 1168);
      b[at < b.size() ? at : b.size() - 1] ^= static_cast<uint8_t>(1u << (rng() % 8));
    }
    // Without a matching check code nearly all of these files would be turned away at that check,
    // and the damaged counts and indexes would not be reached.
    gf::FixCheckCode(&b);
    WriteBytes(UserFile(), b);
    GuideRoute* r = RoutePro_LoadLocalGuideRoad(UserFile().c_str(), 0);
    // Refusing the file is as good a result as loading it. If it loads, a road that claims points
    // must have them, and releasing the route must cope with whatever the flips left.
    if (r != nullptr) {
      for (int i = 0; i < r->lTotalRoad; ++i)
        ASSERT_TRUE(r->pGuideRoad[i].lPointNum == 0 || r->pGuideRoad[i].pPoint != nullptr);
      RoutePro_ReleaseGuideData(r);
    }
  }
}

TEST_F(GuideFacade, RestartKeepsTheRouteOnce) {
  GuideStraight();
  // Only the struct is copied, so its pointers lead into the route that GUIDE_Release gives up.
  // The plain figures are taken out now and the copy is not used after that.
  GuideRoute before = *g_pGuideData;
  const int32_t total = before.lTotalRoad;
  const int32_t dist = before.stStat.lTotalDis;
  // Unlike GUIDE_ReleaseGuide further down, this shutdown writes the guided route to
  // GuideRoad.dat, where the next start looks for it.
  GUIDE_Release();  // shutdown while guiding: saved
  EXPECT_FALSE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  GUIDE_VarInit();
  g_kqNEGlobal.cGuideMode = 0;
  // GUIDE_VarInit followed by GUIDE_Init plays the part of a new program start. In guide mode 0
  // the start loads the saved route, begins guiding and empties the file, so the same route comes
  // back once only.
  ASSERT_EQ(GUIDE_Init(nullptr), 1);
  ASSERT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  ASSERT_NE(g_pGuideData, nullptr);
  EXPECT_EQ(g_pGuideData->lTotalRoad, total);
  EXPECT_EQ(g_pGuideData->stStat.lTotalDis, dist);
  EXPECT_EQ(g_pMultGuideData[0], g_pGuideData);
  EXPECT_EQ(g_pGuideData->pGuideRoad[0].cNameLen, kRingName.words.size());
  // Emptied after loading: a second start finds nothing.
  GUIDE_ReleaseGuide();  // parameter 21 set to 0: nothing saved
  GUIDE_VarInit();
  GUIDE_Init(nullptr);
  EXPECT_FALSE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  EXPECT_EQ(g_pGuideData, nullptr);
}

TEST_F(GuideFacade, GuideModeThreeKeepsTheSavedRoute) {
  GuideStraight();
  // Saving is refused unless a route is guided, so it has to come before the release.
  ASSERT_EQ(GUIDE_SaveGuideData(), 1);
  GUIDE_ReleaseGuide();
  g_kqNEGlobal.cGuideMode = 3;
  // Two starts are needed: the first would succeed in mode 0 as well, and only the second shows
  // that mode 3 left the file filled. The release at the end of each turn saves nothing, so the
  // second start depends on the file from before the loop.
  for (int start = 0; start < 2; ++start) {
    GUIDE_VarInit();
    GUIDE_Init(nullptr);
    EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) << start;
    GUIDE_ReleaseGuide();
  }
}

TEST_F(GuideFacade, StrayTemporaryLosesNothing) {
  GuideStraight();
  ASSERT_EQ(GUIDE_SaveGuideData(), 1);
  const gf::Bytes saved = ReadBytes(UserFile());
  // A save interrupted between writing and renaming leaves its temporary behind.
  WriteBytes(UserFile() + ".tmp", gf::Bytes(300, 0xAB));
  // Loading reads the final name alone, so what lies under the temporary name has no influence. A
  // save is complete only once it has been renamed.
  GuideRoute* r = RoutePro_LoadLocalGuideRoad(UserFile().c_str(), 0);
  ASSERT_NE(r, nullptr) << "the previous route still loads";
  ExpectSameRoute(*g_pGuideData, *r);
  RoutePro_ReleaseGuideData(r);
  // The next save replaces the stray temporary and the file.
  g_pGuideData->lDestSide = 1;
  ASSERT_EQ(GUIDE_SaveGuideData(), 1);
  // The destination side was changed before saving so that the bytes must differ; an equal file
  // would mean the save did not reach the final name.
  EXPECT_NE(ReadBytes(UserFile()), saved);
  struct stat st {};
  EXPECT_NE(stat((UserFile() + ".tmp").c_str(), &st), 0);
  // A symlink planted at the temporary name is not written through.
  const std::string victim = files_.root() + "victim";
  WriteBytes(victim, {9});
  ASSERT_EQ(symlink(victim.c_str(), (UserFile() + ".tmp").c_str()), 0);
  // The save has to succeed and the link's target keep its single byte. That holds only if the
  // entry under the temporary name is replaced and not opened through the link.
  ASSERT_EQ(GUIDE_SaveGuideData(), 1);
  EXPECT_EQ(ReadBytes(victim), (gf::Bytes{9}));
}

TEST_F(GuideFacade, OutsideRoutes) {
  MAPPOINT line1[] = {At(0, 0), At(1000, 0)},
           line2[] = {At(1000, 0), At(1000, 1000), At(1000, 2000)};
  // Deliberately without a closing zero. The record gives a length of 2, and the check below reads
  // the loaded name as a C string, so loading must copy by length and add the end itself.
  uint8_t name[] = {'N', '1'};
  NETGUIDEROAD roads[2] = {{3, 50, 2, 111, 2, line1, name}, {5, 22, 0, 222, 3, line2, nullptr}};
  NETGUIDEDATA net{};
  net.lTotalRoad = 2;
  // One place is not enough: a route needs both a start and a destination, so this first load is
  // refused with roads that are otherwise complete.
  net.lRoadInfoNum = 1;
  net.RoadInfo[0].lLon = kLon;
  net.RoadInfo[0].lLat = kLat;
  net.pNetGuideRoad = roads;
  g_ul32ErrorCode = 0;
  EXPECT_EQ(GUIDE_LoadNetGuideRoad(&net), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x400001bu);
  net.lRoadInfoNum = 2;
  net.RoadInfo[1].lLon = kLon + 1000;
  net.RoadInfo[1].lLat = kLat + 2000;
  ASSERT_EQ(GUIDE_LoadNetGuideRoad(&net), 1);
  ASSERT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  const GuideRoute* r = g_pGuideData;
  ASSERT_EQ(r->lTotalRoad, 2);
  EXPECT_EQ(r->pGuideRoad[0].cSoundType, 50);
  EXPECT_EQ(r->pGuideRoad[0].cRoadType, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->pGuideRoad[0].pName)), "N1");
  // This road came with a null name of length 0. Loading puts a stock text in its place, so later
  // code finds a name on the road.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->pGuideRoad[1].pName)), Gbk("未命名道路"));
  // With three points the turn lies at index 2, the road's last point.
  EXPECT_EQ(r->pGuideRoad[1].lTurnPoint, 2);
  EXPECT_GT(r->stStat.lTotalDis, 0);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(GUIDE_LoadNetGuideRoad(&net), 0) << "refused while guiding";
  EXPECT_EQ(g_ul32ErrorCode, 0x400001bu);
  // Released first, because a guided route is itself a reason for refusal and would hide the one
  // tested next.
  GUIDE_ReleaseGuide();
  roads[1].lPointNum = -3;
  EXPECT_EQ(GUIDE_LoadNetGuideRoad(&net), 0);
  net.lRoadInfoNum = 7;
  EXPECT_EQ(GUIDE_LoadNetGuideRoad(&net), 0);
}

// An outside route: 3.3 km north on road "A" to a right turn into road "B", 2.2 km east to the
// destination.
class GuidePrompts : public GuidanceEnv {
 protected:
  void SetUp() override {
    GuidanceEnv::SetUp();
    // Road B starts at the very point where road A ends. roads_ and net_ only point at these
    // arrays, so the lines are filled in before the records are built, and they are members so
    // that they outlive SetUp.
    line1_[0] = At(0, 0);
    line1_[1] = At(0, 30000);
    line2_[0] = At(0, 30000);
    line2_[1] = At(20000, 30000);
    // Lengths are measured with the same function that Before uses to place fixes, so expected and
    // reported distances agree to within rounding.
    auto len = [](const MAPPOINT* l) { return PUB_CalcDistance(l[0].x, l[0].y, l[1].x, l[1].y); };
    roads_[0] = NETGUIDEROAD{12, 74, 1, len(line1_), 2, line1_, nameA_};
    roads_[1] = NETGUIDEROAD{12, 22, 1, len(line2_), 2, line2_, nameB_};
    net_.lTotalRoad = 2;
    net_.lRoadInfoNum = 2;
    net_.RoadInfo[0].lLon = line1_[0].x;
    net_.RoadInfo[0].lLat = line1_[0].y;
    net_.RoadInfo[1].lLon = line2_[1].x;
    net_.RoadInfo[1].lLat = line2_[1].y;
    net_.RoadInfo[1].lMeshNo = 2;
    net_.pNetGuideRoad = roads_;
    ASSERT_EQ(GUIDE_LoadNetGuideRoad(&net_), 1);
  }
  // A fix on road A `metres` before the turn, or on road B before the destination.
  static GPSDRINFO Before(int32_t metres, bool onB = false) {
    // Finds by bisection the smallest offset whose measured distance is at least `metres`. Going
    // north, 30000 units are about 3.3 km, so one unit is near 0.1 m and the fix lands close to
    // the whole metre asked for. Offsets end at 30000, and on road B anything past 20000 would lie
    // before the road's start.
    const MAPPOINT end = onB ? At(20000, 30000) : At(0, 30000);
    int32_t lo = 0, hi = 30000;  // offset back from the end, 1e-6 degree
    while (lo < hi) {
      const int32_t mid = (lo + hi) / 2;
      const MAPPOINT p = onB ? At(20000 - mid, 30000) : At(0, 30000 - mid);
      if (PUB_CalcDistance(p.x, p.y, end.x, end.y) < metres)
        lo = mid + 1;
      else
        hi = mid;
    }
    GPSDRINFO f{};
    f.Gps.lLon = onB ? end.x - lo : end.x;
    f.Gps.lLat = onB ? end.y : end.y - lo;
    return f;
  }
  // Fetches and thereby uses up the pending prompt. An empty text means none was waiting, since
  // the call answers 1 either way.
  static std::string Fetch() {
    ROADNODE info{};
    char text[400] = {};
    EXPECT_EQ(GUIDE_GetNavigateInfo(&info, text, sizeof text), 1);
    return text;
  }
  MAPPOINT line1_[2], line2_[2];
  uint8_t nameA_[2] = {'A', 0}, nameB_[2] = {'B', 0};
  NETGUIDEROAD roads_[2];
  NETGUIDEDATA net_{};
};

// The steps form one drive: a stage spoken in one row is spent for the rows after it, so their
// order matters. Distances are judged 5 m shorter than measured. 1006 gives 1001, still beyond
// 1000 and silent; 1004 gives 999 and speaks; 455 gives the 450 heard in the text.
TEST_F(GuidePrompts, StagesSpeakOnceEachFarthestFirst) {
  const std::string turn = std::string(g_strSound[74]) + "[n1]B[n2]";
  const std::string about = Gbk("大约*"), metres = Gbk("米[=mi3]后*");
  struct Step {
    int32_t metres;
    bool onB;
    std::string want;
  } steps[] = {
      {1100, false, ""},                              // beyond the far stage
      {1006, false, ""},                              // 1001 after the 5 m adjustment
      {1004, false, about + Gbk("1公里后*") + turn},  // far
      {990, false, ""},                               // spoken already
      {455, false, about + "450" + metres + turn},    // middle
      {150, false, turn},                             // near: the phrase alone
      {60, false, ""},
      {1500, true, ""},              // the destination has no far stage
      {280, true, g_strCommon[21]},  // 300 m before it
      {40, true, g_strCommon[24]},   // arrival
  };
  // Fetched before the first fix, which also makes sure that no prompt from loading the route is
  // left to be mistaken for the first step's.
  EXPECT_EQ(Fetch(), "") << "the first maneuver is 3.3 km away";
  for (const Step& s : steps) {
    SCOPED_TRACE(s.metres);
    GUIDE_SetGpsInfo(Before(s.metres, s.onB));
    EXPECT_EQ(Fetch(), s.want);
  }
  // A vehicle first seen near the turn gets the near prompt only, and no farther one after it.
  GUIDE_InitGuideInfo();
  // The stages have just been re-armed, so 150 m speaks again. Taking the near stage also spends
  // the farther ones, which is why the fix at 480 m, back in the middle range, stays silent.
  GUIDE_SetGpsInfo(Before(150));
  EXPECT_EQ(Fetch(), turn);
  GUIDE_SetGpsInfo(Before(480));
  EXPECT_EQ(Fetch(), "");
}

TEST_F(GuidePrompts, RepeatAndEnglishAndStatistics) {
  g_kqNEGlobal.cLanguage = 1;
  GUIDE_SetGpsInfo(Before(705));
  EXPECT_EQ(Fetch(), "in 700 meters turn right[n1]B[n2]");
  char text[400] = {};
  // The spoken phrase on request, returned with its length of 33. It is made for the vehicle's
  // present place and not taken from the pending prompt, so it is still available after Fetch and
  // can be asked for repeatedly.
  EXPECT_EQ(GUIDE_GetNaviSound(text, sizeof text), 33);
  EXPECT_STREQ(text, "in 700 meters turn right[n1]B[n2]");
  // A buffer of 6 takes 5 characters and the closing zero, and the result counts what was written,
  // not the full phrase.
  EXPECT_EQ(GUIDE_GetNaviSound(text, 6), 5) << "bounded by the caller's buffer";
  EXPECT_STREQ(text, "in 70");
  PATHSTATISTICINFO st{};
  GUIDE_SetGpsInfo(Before(1000));
  ASSERT_EQ(GUIDE_GetPathStatisticInfo(&st), 1);
  // Remaining distance uses the measured 1000 m. The 5 m taken off for prompts would give 995 and
  // fall outside the tolerance of 3.
  EXPECT_NEAR(st.lRemainDis, 1000 + g_pGuideData->pGuideRoad[1].lLength, 3);
  EXPECT_EQ(st.lTotalDis, g_pGuideData->stStat.lTotalDis);
  // The answer 0 stands for a missing way point, not for an unusable record: it still holds the
  // distance to the destination afterwards.
  EXPECT_EQ(GUIDE_GetPathStatisticInfoEx(&st), 0) << "no way point ahead";
  EXPECT_NEAR(st.lRemainDis, 1000 + g_pGuideData->pGuideRoad[1].lLength, 3);
  ROADNODE info{};
  ASSERT_EQ(GUIDE_GetNavigateInfo(&info, text, sizeof text), 1);
  EXPECT_EQ(info.lNodeNo, 0);
  EXPECT_NEAR(info.lNextDis, 1000, 1);
  EXPECT_STREQ(info.szCurName, "A");
  EXPECT_STREQ(info.szNextName, "B");
  // On road B at this distance no prompt comes by itself, as the destination has no far stage, yet
  // GUIDE_GetNaviSound still answers on request. 1500 - 5 = 1495 m is spoken as 1.5 kilometers.
  GUIDE_SetGpsInfo(Before(1500, true));
  EXPECT_EQ(Fetch(), "");
  EXPECT_EQ(GUIDE_GetNaviSound(text, sizeof text), 38);
  EXPECT_STREQ(text, "in 1.5 kilometers approach destination");
  g_ul32ErrorCode = 0;
  // 10 - 5 leaves 5 m, too near for any phrase. The request then answers 0 with an error word of
  // its own, while the statistics below still report the unadjusted 10 m.
  GUIDE_SetGpsInfo(Before(10, true));
  EXPECT_EQ(GUIDE_GetNaviSound(text, sizeof text), 0) << "5 m after the adjustment";
  EXPECT_EQ(g_ul32ErrorCode, 0x400001cu);
  // Remaining figures from the vehicle's place: 10 m of road B.
  ASSERT_EQ(GUIDE_GetPathStatisticInfo(&st), 1);
  EXPECT_NEAR(st.lRemainDis, 10, 2);
  ASSERT_EQ(GUIDE_GetNavigateInfo(&info, text, sizeof text), 1);
  EXPECT_STREQ(info.szCurName, "B");
}

TEST_F(GuidePrompts, FixesWithoutAFootPointReplan) {
  g_kqNEGlobal.cRouteStyle = 5;  // re-planning draws a straight line
  GUIDE_SetGpsInfo(Before(500));
  const GuideRoute* first = g_pGuideData;
  // North-west of the turn: beyond both roads' ends, 94 m from the corner.
  GPSDRINFO f{};
  // 600 units west of road B's start and 600 north of road A's end, so a perpendicular from here
  // meets neither road. The fix is close to the route but has no foot on it, which is counted
  // apart from being too far away.
  f.Gps.lLon = kLon - 600;
  f.Gps.lLat = kLat + 30600;
  // Runs one time fewer than the limit: with a limit of 10 it sends 9 fixes, and the route has to
  // be the same afterwards.
  for (int k = 0; k + 1 < g_lNO_VERT_POINT_TIME; ++k) GUIDE_SetGpsInfo(f);
  EXPECT_EQ(g_pGuideData, first);
  // A fix on the route ends the run.
  GUIDE_SetGpsInfo(Before(400));
  // The same number again after a fix on the route. Had the count not started over, the first of
  // these would already have caused a new plan.
  for (int k = 0; k + 1 < g_lNO_VERT_POINT_TIME; ++k) GUIDE_SetGpsInfo(f);
  EXPECT_EQ(g_pGuideData, first);
  // Asked before the deciding fix, so that the 1 found after it must come from that re-plan and
  // not from something earlier.
  EXPECT_EQ(GUIDE_IsYawed(), 0);
  GUIDE_SetGpsInfo(f);
  EXPECT_NE(g_pGuideData, first) << "re-planned after the no-foot count";
  EXPECT_EQ(GUIDE_IsYawed(), 1);
}

TEST_F(GuidePrompts, ReplanAvoidsTheRoadLeftOnlyWhenAskedAgainFarFromTheEnd) {
  g_kqNEGlobal.cRouteStyle = 6;  // the plan is refused: the guided route stays for every case
  // Each later case changes one condition of the first, so a road avoided there points to the
  // condition that is not being tested. With about 1.7 km on road B, 3320 and 3280 m before the
  // turn put the remaining distance on either side of 5000 m.
  struct Case {
    bool flag;
    int32_t replans;
    int32_t before;  // metres before the turn, the destination 1.7 km beyond it
    bool avoided;
  } cases[] = {
      {true, 1, 3320, true},    // about 5020 m remaining
      {false, 1, 3320, false},  // option off
      {true, 0, 3320, false},   // the first re-plan
      {true, 1, 3280, false},   // about 4980 m remaining
  };
  // Remembered because an avoiding plan changes this parameter while it runs. It must be back
  // afterwards even though the plan itself is refused.
  const uint32_t dist = g_stRouteParam.ulReplanDist;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    auto& d = routetest::TheDoubles();
    // The recorded calls outlive a case, so they are cleared for the size check to count this
    // case's re-plan only.
    d.replanAvoid.clear();
    g_kqNEGlobal.ulFlags = c.flag ? g_kqNEGlobal.ulFlags | 0x100u : g_kqNEGlobal.ulFlags & ~0x100u;
    GUIDE_SetGpsInfo(Before(c.before));
    // Set after the fix and just before the re-plan, so that the count the re-plan sees is the one
    // in the table.
    g_iReRoutePlan = c.replans;
    const int32_t guideNo = g_pGuideData->pGuideRoad[0].lGuideNo;
    EXPECT_EQ(RouteSou_ResetRoutePlan(g_pGuideData), 1);
    ASSERT_EQ(d.replanAvoid.size(), c.avoided ? 1u : 0u);
    EXPECT_EQ(g_stRouteParam.ulReplanDist, dist) << "halved for that plan only";
    if (c.avoided) {
      // The road to avoid is the one the vehicle is on, road 0, handed over by its guide number.
      EXPECT_EQ(d.replanAvoid[0].lAvdType, 0);
      EXPECT_EQ(d.replanAvoid[0].lChinaRoadID, guideNo);
    }
  }
}

TEST_F(GuidePrompts, ReplanAnswersOneAndHidesOnlyTooLong) {
  GUIDE_SetGpsInfo(Before(500));
  // Too long: the error word stays as it was.
  g_kqNEGlobal.cRouteStyle = 5;
  // This refers into the guided route itself. It stays valid across the calls below because a
  // failed re-plan keeps that route.
  ROADINFO& dest = g_pGuideData->RoadInfo[1];
  const int32_t lat = dest.lLat;
  // Moves the destination 45 degrees north, which makes the straight line too long to plan. The
  // marker 7 in the error word then has to survive, although the call did fail inside and still
  // answers 1.
  dest.lLat = lat + 45000000;
  g_ul32ErrorCode = 7;
  EXPECT_EQ(RouteSou_ResetRoutePlan(g_pGuideData), 1);
  EXPECT_EQ(g_ul32ErrorCode, 7u);
  // Any other failure keeps its error word.
  dest.lLat = lat;
  // With the destination put back, only the route style is left to refuse the plan. The answer is
  // 1 again, so a caller learns of this failure from the error word alone.
  g_kqNEGlobal.cRouteStyle = 6;
  EXPECT_EQ(RouteSou_ResetRoutePlan(g_pGuideData), 1);
  EXPECT_EQ(g_ul32ErrorCode, 0x300001du);
}

TEST_F(GuideFacade, RouteFromTheSearchCountsEachRoadOnceAndDrivesForward) {
  // Four straight roads eastward, each with a junction path of ten steps that runs on 217 m over
  // the next road and adds no length.
  gfx::GuideData g;
  constexpr int kRoad = 18000, kStep = 3000;
  for (uint32_t n = 1; n <= 4; ++n) {
    std::vector<std::pair<int, int>> pts;
    // Both ends are included, which gives 18000 / 3000 + 1 = 7 points, and a road's last point is
    // the next one's first. Index 6 is therefore where the road's own points end and the junction
    // path joins, as nJoinPoint is checked for below.
    for (int x = 0; x <= kRoad; x += kStep) pts.push_back({kRoad * static_cast<int>(n - 1) + x, 0});
    gfx::Record r = Road(pts);
    int32_t metres = 0;
    // Summed span by span, as rounding may differ from one measurement over the whole road.
    for (size_t k = 1; k < r.points.size(); ++k)
      metres +=
          PUB_CalcDistance(r.points[k - 1].x, r.points[k - 1].y, r.points[k].x, r.points[k].y);
    r.length = metres;
    // The last road leads nowhere, so it has neither a connection nor a junction path and the
    // route must end on it.
    if (n < 4) {
      r.conns = {Turn(n + 1, 74)};
      r.junctions = true;
      gfx::JunctionPath j;
      j.road = n + 1;
      j.steps.assign(10, {127, 0});
      r.paths = {j};
    }
    g.records[n] = r;
  }
  ASSERT_TRUE(Write(g));
  auto pts = Points(At(0, 0), At(4 * kRoad, 0));
  ASSERT_EQ(RoutePro_GetGuideRouteEx(pts.data(), 6, 0, Chain({{1, 3, false}})), 1)
      << std::hex << g_ul32ErrorCode;
  const GuideRoute* r = g_pGuideData;
  ASSERT_EQ(r->lTotalRoad, 4);
  ASSERT_EQ(r->pGuideRoad[0].nJoinPoint, 6) << "the junction path follows the road's own points";
  // The points walked include the stretches where junction paths overlap the next road, so the
  // total is held against the sum of road lengths, in which an overlap is not counted.
  int32_t lengths = 0;
  for (int i = 0; i < r->lTotalRoad; ++i) lengths += r->pGuideRoad[i].lLength;
  EXPECT_EQ(r->stStat.lTotalDis, lengths) << "the road lengths, not the points walked";
  EXPECT_EQ(r->stStat.lTotalHighDis, lengths) << "class 12";
  // The straight line is the true length of the four roads. The slack of 250 m has room for one
  // junction path of 217 m but not for two, which would add 434 m.
  const int32_t line = PUB_CalcDistance(kLon, kLat, kLon + 4 * kRoad, kLat);
  EXPECT_LT(r->stStat.lTotalDis, line + 250) << "the first road keeps its junction path";
  EXPECT_EQ(r->pGuideRoad[3].pDistance[r->pGuideRoad[3].lPointNum - 1], lengths)
      << "the cumulative distances close on the road lengths";

  ASSERT_EQ(DEMO_StartSimulate(), 1);
  PATHSTATISTICINFO st{};
  ASSERT_EQ(GUIDE_GetPathStatisticInfo(&st), 1);
  int32_t lon = kLon, remaining = st.lRemainDis;
  int steps = 0, more = 1;
  // The drive is checked step by step. A car that followed a junction path and then went back to
  // the next road's first point would show here as a smaller longitude or a growing remaining
  // distance, even if it reached the right end.
  while (more == 1 && steps < 1000) {
    more = DEMO_Simulating();
    ++steps;
    SCOPED_TRACE(steps);
    ASSERT_GE(g_DemoCarInfo.lLon, lon) << "the car never goes back";
    lon = g_DemoCarInfo.lLon;
    ASSERT_EQ(GUIDE_GetPathStatisticInfo(&st), 1);
    ASSERT_LE(st.lRemainDis, remaining) << "the remaining distance only falls";
    remaining = st.lRemainDis;
  }
  // A value of 0 means the drive ended by itself; stopping at the limit of 1000 steps would leave
  // 1.
  EXPECT_EQ(more, 0);
  EXPECT_EQ(g_DemoCarInfo.lLon, kLon + 4 * kRoad);
  EXPECT_EQ(st.lRemainDis, 0) << "nothing remains at the destination";
  EXPECT_EQ(st.lRemainHighDis, 0);
  // The step count is the second guard against driving overlaps twice: the line's length over the
  // step length is the least possible, and two more steps allow for rounding and the closing call.
  EXPECT_GE(steps, line / kDemoStepMetres);
  EXPECT_LE(steps, line / kDemoStepMetres + 2) << "each metre driven once";
  DEMO_EndSimulate();
}

TEST_F(GuideFacade, SimulatedDriveOverFarApartPoints) {
  // Points as far apart as the globe allows going one way (176 degrees of longitude, west): the
  // drive interpolates without overflow. A route planned outside with a point off the globe is
  // refused.
  MAPPOINT off[] = {At(0, 0), MAPPOINT{-2115360228, kLat}};
  NETGUIDEROAD offRoad{12, 22, 0, 100, 2, off, nullptr};
  NETGUIDEDATA offNet{};
  offNet.lTotalRoad = 1;
  offNet.lRoadInfoNum = 2;
  offNet.pNetGuideRoad = &offRoad;
  g_ul32ErrorCode = 0;
  // The start is a good point and only the second lies off the globe, so both ends of the line
  // have to be checked.
  EXPECT_EQ(GUIDE_LoadNetGuideRoad(&offNet), 0);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrGuideOffGlobe);
  // From kLon to 60 degrees west is a gap of about 176000000 units. Multiplied by any whole number
  // above 12 it no longer fits into 32 bits, so an interpolation has to scale it in a wider type.
  MAPPOINT line[] = {At(0, 0), MAPPOINT{-60000000, kLat}};
  NETGUIDEROAD road{12, 22, 0, 100, 2, line, nullptr};
  NETGUIDEDATA net{};
  net.lTotalRoad = 1;
  net.lRoadInfoNum = 2;
  net.RoadInfo[0].lLon = line[0].x;
  net.RoadInfo[0].lLat = line[0].y;
  net.RoadInfo[1].lLon = 1;
  net.RoadInfo[1].lLat = kLat;
  net.pNetGuideRoad = &road;
  ASSERT_EQ(GUIDE_LoadNetGuideRoad(&net), 1);
  ASSERT_EQ(DEMO_StartSimulate(), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(DEMO_Simulating(), 1);
  // After five short steps the car must have moved west, but by less than 1000000 units, one
  // degree. An overflowed product would throw it to the wrong side or much farther away.
  EXPECT_LT(g_DemoCarInfo.lLon, line[0].x);
  EXPECT_GT(g_DemoCarInfo.lLon, line[0].x - 1000000);
  DEMO_EndSimulate();
}

}  // namespace
}  // namespace guidetest
