// Whole leg searches on generated networks of the benchmark's size: every answer (result, error
// word, guide-road numbers of the end roads, the runs of the chain) must stay what the table below
// recorded. The table was written by the search as it was before its memory and speed work (again
// by that search when the generated networks took their nodes from a jittered grid, and for the
// networks with levels when their upper levels came to follow the level-0 roads; the one leg of
// the three-level network that changed when its upper roads became only those along level-0 roads
// by the search of that day), so a faster search that changes any route, run, level, reverse bit
// or error word fails here.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "answers_table.h"
#include "route_env.h"
#include "sys_param.h"

namespace {

using namespace routetest;
using namespace kqroute::fmt;
namespace answers = kqnav::answers;

// Runs 60 leg searches on each of three generated networks and compares every outcome with a
// recorded table. AnswerPairs draws the end roads from one seeded generator, Configure derives the
// settings from the pair's number, and each search is reduced to one Answer whose hash stands for
// its whole chain. Restore then clears the settings before the next pair. The tables depend on the
// network options, the seeds and the exact order of random draws, so a change to any of these
// alters the rows even when the search itself is unchanged.
struct Answer {
  // Pair number 0 to 59, or -1 for the extra row that covers the ROUTE_GetLinkID lookups.
  int pair;
  int result;
  uint32_t error;
  uint32_t startId, destId;
  // Number of chain elements, or in the -1 row the number of lookups, which is 50.
  int runs;
  uint64_t hash;  // FNV-1a of every run's code and further count, in order
  // Compares all members, so a new field takes part at once and needs a recorded value in every
  // table row.
  bool operator==(const Answer&) const = default;
};

// Writes an answer in the syntax of the table rows, with the hash padded to 16 digits, so that a
// printed row can be compared with the source character by character.
std::string Line(const Answer& a) {
  return answers::Row("{%d, %d, 0x%" PRIx32 ", %" PRIu32 ", %" PRIu32 ", %d, 0x%016" PRIx64 "},",
                      a.pair, a.result, a.error, a.startId, a.destId, a.runs, a.hash);
}

// Words are hashed as their four bytes, low byte first.
uint64_t Fnv(uint64_t h, uint32_t v) {
  // Shifts pick the bytes instead of a memory copy, which keeps the recorded hashes independent of
  // the byte order of the machine.
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  return answers::Fnv(h, b, sizeof b);
}

struct Net {
  const char* what;
  // A function rather than a finished network, so the network is built only when its test runs.
  fx::Network (*make)();
  // Seeds the draws of AnswerPairs and is separate from the seeds that build the network.
  uint32_t seed;
  std::vector<Answer> expected;
};

// The only one of the three networks built without GridNetwork's layered counterpart. Its options
// and seed belong to the recording: another value gives other roads and so other rows in
// kBenchGrid.
fx::Network BenchGrid() {
  return fx::GridNetwork({.rows = 4, .cols = 4, .n = 24, .seed = 2026, .oneWayPercent = 15});
}
// Takes two seeds, one for the grid and one for the layers on top of it; kLayered depends on both.
fx::Network Layered() {
  fx::LayeredOptions o;
  o.grid = {.rows = 4, .cols = 4, .n = 24, .seed = 91, .oneWayPercent = 15};
  o.seed = 5;
  return fx::LayeredGridNetwork(o);
}
// Uses fewer meshes with a larger n, 51 against 24 in the other networks, so that single meshes
// hold more roads.
fx::Network LargeMeshes() {
  fx::LayeredOptions o;
  o.grid = {.rows = 1, .cols = 4, .n = 51, .seed = 17, .oneWayPercent = 10};
  o.seed = 9;
  return fx::LayeredGridNetwork(o);
}

// Configure picks the entry (3i + i / 5) % 5. Style 0 comes up at pairs 0, 5, 10, 15 and 20, which
// take entries 0, 1, 2, 3 and 4, and the other styles run through all five in the same way. Any 25
// pairs in a row from a multiple of 25 thus join each style with each distance once.
constexpr uint32_t kLineDis[5] = {0, 120000, 260000, 800000, 2600000};
// 60 is the least common multiple of 3, 4, 5 and 6, the periods of most settings in Configure.
// Every combination of style, memory mode and the i % 4 choice between avoided roads, events and
// neither therefore occurs exactly once.
constexpr int kPairs = 60;

// The settings and inputs of pair i: every style, re-plans, avoided kinds and roads, traffic,
// time slots, both memory modes and straight-line distances on both sides of the pruning limits.
struct Setup {
  std::vector<AVOIDINFO> avoid;
  std::vector<EventSDT> events;
};

// Derives each setting from i alone, without random draws, so a row's settings can be worked out
// from its number. Pair 7, for example, has style 2, the avoided roads of the set-up, plan value
// 0x7 and time slot 1.
void Configure(int i, const Setup& s) {
  auto& d = TheDoubles();
  g_ucLeadStyle = static_cast<uint8_t>(i % 5);
  g_ucCurLevel = i % 7 == 3 ? 1 : 0;
  g_kqNEGlobal.lTurnValue = 40;
  g_ulLineDis = kLineDis[(i * 3 + i / 5) % 5];
  g_kqNEGlobal.lAvoidPlanValue = i % 6 == 1 ? 0x7 : 0;
  // Pairs with i % 4 == 3 get the avoided roads. The others get an empty list, so nothing carries
  // over from an earlier pair.
  d.avoid = i % 4 == 3 ? s.avoid : std::vector<AVOIDINFO>{};
  g_kqNEGlobal.lReplanDistance = 300;
  d.events = s.events;
  // The events are handed over for every pair but switched on only when i % 4 == 2, together with
  // the plan option set below.
  d.haveEvents = i % 4 == 2;
  g_kqNEGlobal.cRoutePlanOption = i % 4 == 2 ? 1 : 0;
  // 7 and 48 share no factor, so pairs 0 to 47 take each slot from 0 to 47 once: pair 6 has 42,
  // pair 7 has 49 % 48 = 1.
  g_ucTime = static_cast<uint8_t>(i * 7 % 48);
  g_kqNEGlobal.cMemMode = i % 3 == 0 ? 1 : 0;
}

// Clears what a pair switched on, so that the lookups after the last pair and later tests do not
// run with it. The style and the line distance keep their last values; Configure sets both again
// for each pair.
void Restore() {
  auto& d = TheDoubles();
  d.avoid.clear();
  d.events.clear();
  d.haveEvents = false;
  g_kqNEGlobal.lAvoidPlanValue = 0;
  g_kqNEGlobal.cRoutePlanOption = 0;
  g_kqNEGlobal.cMemMode = 0;
  g_kqNEGlobal.lReplanDistance = 0;
  g_kqNEGlobal.lTurnValue = 0;
  g_ucCurLevel = 0;
  g_ucTime = 0;
}

// One generator feeds the shared set-up, all pairs and the final lookups. An added, removed or
// reordered draw shifts everything after it and changes the rows that follow. The C++ standard
// fixes the output of mt19937, and plain remainders are used because the results of the library's
// distributions may differ between implementations.
std::vector<Answer> AnswerPairs(const fx::Network& net, uint32_t seed) {
  std::vector<Answer> out;
  const auto& ms = net.levels[0].meshes;
  std::mt19937 rng(seed);
  Setup setup;
  for (int k = 0; k < 40; ++k) {
    const fx::Mesh& m = ms[rng() % ms.size()];
    // Road index 0 is left out: with 10 entries the draw gives 1 to 9.
    const fx::Road& r = m.roads[1 + rng() % (m.roads.size() - 1)];
    AVOIDINFO a{};
    a.lMeshNo = static_cast<int32_t>(m.number);
    // Picks any guide number the road covers, from guide to guide + further inclusive.
    a.lChinaRoadID = static_cast<int32_t>(r.guide + rng() % (r.further + 1u));
    setup.avoid.push_back(a);
    setup.events.push_back(EventSDT{r.guide, static_cast<int32_t>(1 + rng() % 7), 0, 0});
  }
  for (int i = 0; i < kPairs; ++i) {
    const size_t a = rng() % ms.size();
    // The first draw decides with a chance of one in ten that both ends share a mesh. Otherwise a
    // second draw picks the mesh, which can still be the same one.
    size_t b = rng() % 10 == 0 ? a : rng() % ms.size();
    const auto ra = static_cast<uint16_t>(1 + rng() % (ms[a].roads.size() - 1));
    auto rb = static_cast<uint16_t>(1 + rng() % (ms[b].roads.size() - 1));
    // Pairs 7, 22, 37 and 52. The mesh and road overwritten here were drawn all the same.
    if (i % 15 == 7) {
      b = a;  // both points on one road
      rb = ra;
    } else if (i % 15 == 11) {
      b = a;  // the destination road leaves the start road's end node
      // Pairs 11, 26, 41 and 56 look up the roads at the end node of the start road. If that list
      // is empty, the destination is the start road itself and no draw is made.
      const std::vector<uint16_t>& next = ms[a].nodes[ms[a].roads[ra].end].j.roads;
      rb = next.empty() ? ra : next[rng() % next.size()];
    }
    const int dirBit = static_cast<int>(rng() % 2);
    const bool origin = rng() % 5 != 0;
    // From 0 to a tenth of the length field inclusive: a length of 250 gives 0 to 25.
    const auto da = static_cast<int32_t>(rng() % (ms[a].roads[ra].length / 10 + 1));
    const auto db = static_cast<int32_t>(rng() % (ms[b].roads[rb].length / 10 + 1));
    Configure(i, setup);
    // Every fourth search reads its blocks from the files again, the others from memory.
    if (i % 4 == 0) Route_FreeKeptBlocks();
    Leg leg;
    leg.b.lDistFromSt = da;
    leg.e.lDistFromSt = db;
    leg.b.nPtNo = static_cast<int32_t>(rng() % 3);
    leg.e.nPtNo = static_cast<int32_t>(rng() % 3);
    leg.b.bVtct = leg.e.bVtct = 1;
    leg.e.lVtctLon = 100;
    // The values in a braced list are evaluated from left to right, so the search has finished
    // before the error word and the two guide-road numbers are read. With these members in another
    // order, a row could pick up values from before the search.
    Answer ans{i,
               leg.Run(Point(ms[a].number, ra, dirBit, origin), Point(ms[b].number, rb)),
               g_ul32ErrorCode,
               leg.b.lChinaID,
               leg.e.lChinaID,
               0,
               answers::kFnvStart};
    // Each element adds its code and then its further count, so a change in the order of the runs
    // changes the hash too. A search without a chain leaves the count at 0 and the hash at its
    // start value, 0xcbf29ce484222325 in the tables.
    for (const RouteLinkNode& l : leg.Links()) {
      ++ans.runs;
      ans.hash = Fnv(Fnv(ans.hash, l.ulCode), static_cast<uint32_t>(l.lFurther));
    }
    out.push_back(ans);
    // Checked after every pair, so blocks kept in memory may not exceed the budget at any point of
    // the series, not just at its end.
    EXPECT_LE(Route_KeptInfo().ullBytes, kKeptBudget);
    Restore();
  }
  // Guide-road numbers read through the end blocks, in range and beyond it.
  Answer ids{-1, 0, 0, 0, 0, 0, answers::kFnvStart};
  for (int k = 0; k < 50; ++k) {
    const fx::Mesh& m = ms[rng() % ms.size()];
    // Goes up to three past the last index: with 10 roads the draw gives 0 to 12. The hash thus
    // also records what is returned for numbers outside the mesh.
    const int road = static_cast<int>(rng() % (m.roads.size() + 3));
    ids.hash = Fnv(ids.hash, ROUTE_GetLinkID(static_cast<int>(m.number), road));
    ++ids.runs;
  }
  // Added last, which makes 61 rows for each network.
  out.push_back(ids);
  return out;
}

class Answers : public ::testing::TestWithParam<Net> {
 protected:
  // Resets the route module and its default parameters before each network, so that one network's
  // searches do not start from the state another left behind. Configure later overrides single
  // settings on top of these defaults.
  void SetUp() override {
    ROUTE_VarInit();
    Route_SetDefaultParam();
  }
  void TearDown() override { files_.Close(); }
  RouteFiles files_;
};

TEST_P(Answers, EveryPairAnswersAsRecorded) {
  const Net& c = GetParam();
  const fx::Network net = c.make();
  // The files have to be open before the first search, and a failure here ends the test before any
  // row is compared.
  ASSERT_TRUE(files_.Open(net));
  const std::vector<Answer> got = AnswerPairs(net, c.seed);
  answers::ExpectAsRecorded(c.what, got, c.expected, Line);
}

// clang-format off
const std::vector<Answer> kBenchGrid = {
  {0, 1, 0x0, 6183, 27217, 108, 0x1571af57af8654cd},
  {1, 1, 0x0, 28027, 27475, 10, 0x0102e9244ef70c3b},
  {2, 1, 0x0, 18172, 18761, 26, 0x2b387110c9d3c4b8},
  {3, 1, 0x0, 30269, 3696, 91, 0x0afc315575bd4e23},
  {4, 1, 0x0, 8371, 1270, 102, 0x7befe55f53f4023c},
  {5, 1, 0x0, 35113, 22648, 60, 0x8e96615b336bd997},
  {6, 1, 0x0, 12761, 31105, 57, 0xeef26a4da3212bf3},
  {7, 1, 0x0, 13690, 13690, 1, 0xdf9f3f4ed182e2e3},
  {8, 1, 0x0, 18916, 18174, 31, 0x4661a7f8e02fe0b3},
  {9, 1, 0x0, 35941, 29219, 32, 0xbea475c9230ebd5d},
  {10, 1, 0x0, 6576, 12780, 49, 0x458ab493909ab5d2},
  {11, 1, 0x0, 19684, 19776, 2, 0x553b9f8fc5dbe0bf},
  {12, 1, 0x0, 34166, 34731, 16, 0x577a6f46d753b417},
  {13, 1, 0x0, 35602, 11556, 28, 0xf47eab2e18e6df65},
  {14, 1, 0x0, 24036, 5133, 85, 0x7866337f1f250f63},
  {15, 1, 0x0, 17605, 21702, 65, 0x3324f9bc078c8493},
  {16, 1, 0x0, 12027, 17413, 64, 0x01300cb9dcdb82d6},
  {17, 1, 0x0, 31105, 31565, 12, 0x3f4bfee53bb489a6},
  {18, 1, 0x0, 24768, 13742, 55, 0x34201f402dc65c86},
  {19, 1, 0x0, 28168, 8593, 164, 0xf50d67204c1e6ec9},
  {20, 1, 0x0, 11037, 24119, 92, 0xa92cc56839bd8467},
  {21, 1, 0x0, 28832, 179, 103, 0xe27f0627cdf23672},
  {22, 1, 0x0, 4900, 4900, 1, 0x556617d26f9083c6},
  {23, 1, 0x0, 5767, 2639, 36, 0x4d6d7ac27edfe7f3},
  {24, 1, 0x0, 9540, 7107, 123, 0x09d6432623ae76da},
  {25, 1, 0x0, 6777, 15481, 58, 0xcc97b1e8c7107418},
  {26, 1, 0x0, 13666, 13765, 2, 0xbe013a8f71d0f48d},
  {27, 1, 0x0, 27022, 26799, 12, 0xe18d609ce293a0a2},
  {28, 1, 0x0, 2662, 3213, 13, 0x887869ab6d88baeb},
  {29, 1, 0x0, 23392, 22189, 22, 0x57eb3b736093c028},
  {30, 1, 0x0, 6491, 32535, 83, 0xd67ad3140f58646d},
  {31, 1, 0x0, 33935, 20644, 73, 0x29773075c7c5fae1},
  {32, 1, 0x0, 15999, 7558, 29, 0x6141eae635eb3fdf},
  {33, 1, 0x0, 8276, 34345, 78, 0x49ae12d43e28ea40},
  {34, 1, 0x0, 25882, 25286, 23, 0x9e9b3e58c5c0e5d1},
  {35, 1, 0x0, 32233, 22419, 45, 0x24bd9f625ddabacd},
  {36, 1, 0x0, 7647, 23908, 92, 0x080dbf8ec3128ba4},
  {37, 1, 0x0, 19038, 19038, 1, 0x04fbd8eede904aeb},
  {38, 1, 0x0, 22733, 23344, 17, 0xd93d6862bd3106fe},
  {39, 1, 0x0, 9996, 11735, 43, 0xc319dc7ac9e2308a},
  {40, 1, 0x0, 16630, 2047, 88, 0xe6c804af3f9c8e0e},
  {41, 1, 0x0, 35875, 26151, 2, 0x5035d1f61ccb3a6a},
  {42, 1, 0x0, 3943, 22080, 79, 0x1b79ec4c849be956},
  {43, 1, 0x0, 9796, 9593, 23, 0x1aefbeaf71625a9b},
  {44, 1, 0x0, 9864, 14244, 50, 0xc944ee677cd60d2e},
  {45, 1, 0x0, 17835, 22019, 45, 0x53490dd9e32f0d52},
  {46, 1, 0x0, 11142, 12256, 17, 0x6a332fc6e0109dc8},
  {47, 1, 0x0, 35583, 6248, 47, 0x9d893ec8ef40cca2},
  {48, 1, 0x0, 20664, 33611, 77, 0x969e142a614c842d},
  {49, 1, 0x0, 15260, 15369, 29, 0x73fc737161e3ab14},
  {50, 1, 0x0, 6962, 4106, 57, 0xc6c9c4f72974c5a8},
  {51, 1, 0x0, 25387, 17953, 99, 0x1947f49ceaa60ee4},
  {52, 0, 0x3000024, 20698, 20698, 0, 0xcbf29ce484222325},
  {53, 1, 0x0, 15326, 22762, 13, 0xc36623328b5b3106},
  {54, 1, 0x0, 22774, 23764, 29, 0x7b0e82617f199310},
  {55, 1, 0x0, 5767, 461, 52, 0xe56f49ca01ade39d},
  {56, 1, 0x0, 19365, 19461, 2, 0x707b5ed955555d56},
  {57, 1, 0x0, 17439, 25802, 32, 0x8ec22fe6767be900},
  {58, 1, 0x0, 34951, 18657, 114, 0x53614fd14a747e54},
  {59, 1, 0x0, 20520, 4255, 45, 0xc79dd3908bc79a23},
  {-1, 0, 0x0, 0, 0, 50, 0x2fe4f242b9fdd1cc},
};
// Among the pairs with both points on one road, 7, 22 and 52 are recorded as failures: result 0,
// error 0x3000024 and no runs. Pair 37 succeeds with a single run. These failures are expected
// answers like any other, so a search that began to find a route there would fail the test.
const std::vector<Answer> kLayered = {
  {0, 1, 0x0, 19023, 8212, 131, 0x86279c304c051078},
  {1, 1, 0x0, 15885, 23764, 70, 0xae43d0138dc06b42},
  {2, 1, 0x0, 27046, 2594, 84, 0x001bb9988341d198},
  {3, 1, 0x0, 31171, 17597, 47, 0x3d092e84303d9a86},
  {4, 1, 0x0, 7691, 16342, 31, 0x7e7881a4c7f106cb},
  {5, 1, 0x0, 10562, 1778, 37, 0xf2d2350da9621127},
  {6, 1, 0x0, 18103, 5022, 90, 0x2c9acf34afbb539b},
  {7, 0, 0x3000024, 15319, 15319, 0, 0xcbf29ce484222325},
  {8, 1, 0x0, 34913, 34523, 9, 0x3611a54f3314a6c5},
  {9, 1, 0x0, 874, 2977, 9, 0x8a85036aefc83fe9},
  {10, 1, 0x0, 11522, 22126, 34, 0xed0d362cc784bd01},
  {11, 1, 0x0, 28137, 28228, 2, 0xea069cc8e2c4902d},
  {12, 1, 0x0, 31884, 11662, 86, 0xfd89acc722d572d9},
  {13, 1, 0x0, 14734, 11840, 47, 0x1179eb02a342a998},
  {14, 1, 0x0, 17887, 15437, 57, 0x3100fbd5da148ccb},
  {15, 1, 0x0, 12764, 33769, 77, 0x05579021bc37dca1},
  {16, 1, 0x0, 19011, 26656, 28, 0xef264635788a1b4e},
  {17, 1, 0x0, 31800, 9669, 98, 0x97d12b10a5b079ca},
  {18, 1, 0x0, 25230, 6438, 77, 0x93e167d20c019425},
  {19, 1, 0x0, 5610, 35760, 78, 0x0850503cebfe4b52},
  {20, 1, 0x0, 17583, 35201, 61, 0x1920fa7d118057f4},
  {21, 1, 0x0, 22819, 35757, 32, 0x169d2592df7b8c86},
  {22, 0, 0x3000024, 6486, 6486, 0, 0xcbf29ce484222325},
  {23, 1, 0x0, 30372, 926, 109, 0x117603ee3c6e3a52},
  {24, 1, 0x0, 8385, 9445, 93, 0x7db7156a4ad97555},
  {25, 1, 0x0, 22582, 34853, 50, 0xa790479e51fc7375},
  {26, 1, 0x0, 10231, 10319, 2, 0x20f7c86eb1a37a3f},
  {27, 1, 0x0, 16000, 17286, 34, 0xd937d3a9a600cbd3},
  {28, 1, 0x0, 8894, 33540, 105, 0x4a1888803a30066a},
  {29, 1, 0x0, 6190, 26426, 83, 0xd157755f46fe7528},
  {30, 1, 0x0, 26311, 12188, 77, 0xeb594c5bf4f70c75},
  {31, 1, 0x0, 32880, 29024, 49, 0xf14bb1da1338ce5c},
  {32, 1, 0x0, 24671, 736, 130, 0x02f0135b82c303d1},
  {33, 1, 0x0, 32674, 25127, 55, 0xfe01acb475590faf},
  {34, 1, 0x0, 18160, 31183, 52, 0x43454ce79054add5},
  {35, 1, 0x0, 15224, 14995, 13, 0xa4a943652622098b},
  {36, 1, 0x0, 33803, 17753, 108, 0xd0c64696e5accf1d},
  {37, 1, 0x0, 24687, 24687, 1, 0x0e6eb1919d89cbc5},
  {38, 1, 0x0, 28858, 35650, 27, 0x902e31b48c8a1884},
  {39, 1, 0x0, 14827, 2681, 71, 0x840aa60f6ed23545},
  {40, 1, 0x0, 12844, 7625, 68, 0x97e2b338ffe33dc7},
  {41, 1, 0x0, 3723, 3638, 2, 0xbd38bd7862bd29b2},
  {42, 1, 0x0, 18865, 20863, 32, 0xfedb46f3e7b34816},
  {43, 1, 0x0, 34117, 3976, 101, 0x01d64b27b02ef09b},
  {44, 1, 0x0, 19639, 2171, 59, 0x9b72db9b1f20dc5e},
  {45, 1, 0x0, 6411, 9225, 78, 0x1487f98fd688ab31},
  {46, 1, 0x0, 28685, 27076, 24, 0x1bbc74bccc92371a},
  {47, 1, 0x0, 16098, 2211, 81, 0xec4c2af408f1688a},
  {48, 1, 0x0, 33133, 16754, 47, 0xf3077964c1445d3c},
  {49, 1, 0x0, 22547, 30490, 57, 0xc1bdf006c21cda6a},
  {50, 1, 0x0, 25039, 31408, 56, 0x94de8607f170af07},
  {51, 1, 0x0, 346, 15211, 104, 0xb7caef677088c675},
  {52, 0, 0x3000024, 27204, 27204, 0, 0xcbf29ce484222325},
  {53, 1, 0x0, 9612, 7808, 78, 0x1962255f7db20631},
  {54, 1, 0x0, 7576, 8325, 17, 0xdcddec46d5795c53},
  {55, 1, 0x0, 31242, 34486, 27, 0x04342180aeb57303},
  {56, 1, 0x0, 7364, 7367, 2, 0xf91d4679528f26e7},
  {57, 1, 0x0, 12130, 1207, 42, 0xf09486870c176a7f},
  {58, 1, 0x0, 32784, 14290, 65, 0xa2a5f3fbb3281e21},
  {59, 1, 0x0, 35821, 30146, 25, 0x63a53fbd008c59b3},
  {-1, 0, 0x0, 0, 0, 50, 0x86a2eed5118032b0},
};
// Pair 22 has both points on road 40161 and still needs five runs, while pair 37 needs one. Pair
// 41 comes from the branch for neighbouring roads but has 7927 at both ends, and it fails in the
// same way as pairs 7 and 52.
const std::vector<Answer> kLargeMeshes = {
  {0, 1, 0x0, 35552, 35259, 30, 0x0315405cd113b8a2},
  {1, 1, 0x0, 38761, 33058, 54, 0x20a6ecf92f75798f},
  {2, 1, 0x0, 22572, 19366, 103, 0x0b65f05f57f49d47},
  {3, 1, 0x0, 28330, 40626, 89, 0x8e9d982128105433},
  {4, 1, 0x0, 21385, 21074, 29, 0x1820249d7ccf00a4},
  {5, 1, 0x0, 4858, 6376, 31, 0x470c431b296c065e},
  {6, 1, 0x0, 21545, 16555, 90, 0x2f19785284805f7b},
  {7, 0, 0x3000024, 27723, 27723, 0, 0xcbf29ce484222325},
  {8, 1, 0x0, 33376, 14954, 112, 0x2348b1f889dddd7f},
  {9, 1, 0x0, 40226, 6935, 183, 0x396a2307482a150f},
  {10, 1, 0x0, 19036, 36398, 116, 0x88bf8e2a64c31f08},
  {11, 1, 0x0, 33258, 33456, 4, 0x425b3483fd95c073},
  {12, 1, 0x0, 29311, 22613, 73, 0xe4deb4fe4e248a23},
  {13, 1, 0x0, 675, 573, 29, 0xcdaaf8789766a219},
  {14, 1, 0x0, 7923, 4548, 40, 0x09eb870d75cd8749},
  {15, 1, 0x0, 24957, 27879, 30, 0xa6f77dae7b782eaa},
  {16, 1, 0x0, 16808, 28312, 27, 0xdb877005be9c0a3b},
  {17, 1, 0x0, 27501, 23120, 49, 0x1128becf5bf8bcc2},
  {18, 1, 0x0, 28467, 2760, 135, 0x8ec2efca5a1e0706},
  {19, 1, 0x0, 9792, 40817, 121, 0x1f8721710cc82022},
  {20, 1, 0x0, 40504, 39513, 17, 0x73e0276497972a01},
  {21, 1, 0x0, 17030, 40440, 117, 0xe8123ce095e16350},
  {22, 1, 0x0, 40161, 40161, 5, 0x5e1b3762e3568b14},
  {23, 1, 0x0, 3620, 38908, 140, 0xc1a0e71cbce038a9},
  {24, 1, 0x0, 32685, 39832, 68, 0xe71fcb0c115bf41b},
  {25, 1, 0x0, 38836, 35631, 27, 0x1031dfe45ef9e65a},
  {26, 1, 0x0, 23357, 23364, 2, 0x5379aa5291d7fdfb},
  {27, 1, 0x0, 26518, 18220, 32, 0x993ebde10ef619fe},
  {28, 1, 0x0, 40765, 29854, 120, 0xa9cf9a7c849392fe},
  {29, 1, 0x0, 36563, 34356, 18, 0xf01454857d520029},
  {30, 1, 0x0, 31778, 25131, 97, 0x1bb2b92cad0862fb},
  {31, 1, 0x0, 11316, 29607, 100, 0x5597912f866194a7},
  {32, 1, 0x0, 40035, 19865, 118, 0x54826c005ddaf5bb},
  {33, 1, 0x0, 5204, 21603, 121, 0x6998e29f3613f310},
  {34, 1, 0x0, 39938, 4556, 159, 0x21f196084b8d5b3f},
  {35, 1, 0x0, 19875, 16515, 50, 0x99b8a955d98ccaec},
  {36, 1, 0x0, 3424, 5747, 37, 0xb8a1aa5b16150d7e},
  {37, 1, 0x0, 1553, 1553, 1, 0xf481fff18d434c9e},
  {38, 1, 0x0, 35454, 33674, 46, 0x9296564a650c62f7},
  {39, 1, 0x0, 40783, 14089, 29, 0x9ba45b88adff96db},
  {40, 1, 0x0, 3853, 33123, 167, 0xd7cacde03cbdd525},
  {41, 0, 0x3000024, 7927, 7927, 0, 0xcbf29ce484222325},
  {42, 1, 0x0, 39802, 8943, 195, 0xe3a24bb8c338727b},
  {43, 1, 0x0, 11187, 28764, 65, 0xebaa177e9db59273},
  {44, 1, 0x0, 26240, 8651, 116, 0x2832aaf159d7d537},
  {45, 1, 0x0, 31614, 28655, 94, 0x4aeb757b45e4ca60},
  {46, 1, 0x0, 4063, 17393, 89, 0x0218821357cabedc},
  {47, 1, 0x0, 15654, 30224, 103, 0xb51ef67fc1675a15},
  {48, 1, 0x0, 5022, 25864, 100, 0xcc2bfa34e6e60c4c},
  {49, 1, 0x0, 12167, 5714, 88, 0xf578eda293a4c3ad},
  {50, 1, 0x0, 11024, 36703, 139, 0x2df4acc00eafac42},
  {51, 1, 0x0, 38018, 19353, 146, 0x58233256593dbfb7},
  {52, 0, 0x3000024, 22539, 22539, 0, 0xcbf29ce484222325},
  {53, 1, 0x0, 36364, 1199, 155, 0xdd3da4cfc36d2a9a},
  {54, 1, 0x0, 23594, 22772, 10, 0x3d4589524771dc5e},
  {55, 1, 0x0, 13237, 7077, 73, 0xfa8167aa60ee64e7},
  {56, 1, 0x0, 9085, 9089, 2, 0x943c3dfd72f63812},
  {57, 1, 0x0, 1336, 23523, 105, 0x1b58660d767bc22d},
  {58, 1, 0x0, 796, 22404, 111, 0xd6e132d8cf77ace2},
  {59, 1, 0x0, 8722, 21027, 184, 0x68f3fa8e60a5abec},
  {-1, 0, 0x0, 0, 0, 50, 0x1d06c3148c23903f},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Networks, Answers,
                         ::testing::Values(Net{"benchmark grid", BenchGrid, 301, kBenchGrid},
                                           Net{"three levels", Layered, 302, kLayered},
                                           Net{"large meshes", LargeMeshes, 303, kLargeMeshes}),
                         [](const ::testing::TestParamInfo<Net>& i) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the spaced texts in Net cannot serve. The index follows the
                           // order of the Values list above. A fourth network would need its own
                           // branch, as it would otherwise repeat the name LargeMeshes, and names
                           // have to be unique.
                           return std::string(i.index == 0   ? "BenchGrid"
                                              : i.index == 1 ? "ThreeLevels"
                                                             : "LargeMeshes");
                         });

}  // namespace
