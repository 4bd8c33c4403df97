// Whole leg searches on generated networks of the benchmark's size: every answer (result, error
// word, guide-road numbers of the end roads, the runs of the chain) must stay what the table below
// recorded. The table was written by the search as it was before its memory and speed work (again
// by that search when the generated networks took their nodes from a jittered grid), so a faster
// search that changes any route, run, level, reverse bit or error word fails here.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "route_env.h"
#include "sys_param.h"

namespace {

using namespace routetest;
using namespace kqroute::fmt;

struct Answer {
  int pair;
  int result;
  uint32_t error;
  uint32_t startId, destId;
  int runs;
  uint64_t hash;  // FNV-1a of every run's code and further count, in order
  bool operator==(const Answer&) const = default;
};

std::string Line(const Answer& a) {
  char s[160];
  snprintf(s, sizeof s, "{%d, %d, 0x%" PRIx32 ", %" PRIu32 ", %" PRIu32 ", %d, 0x%016" PRIx64 "},",
           a.pair, a.result, a.error, a.startId, a.destId, a.runs, a.hash);
  return s;
}

uint64_t Fnv(uint64_t h, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    h ^= (v >> (8 * i)) & 0xFF;
    h *= 0x100000001b3ull;
  }
  return h;
}

struct Net {
  const char* what;
  fx::Network (*make)();
  uint32_t seed;
  std::vector<Answer> expected;
};

fx::Network BenchGrid() {
  return fx::GridNetwork({.rows = 4, .cols = 4, .n = 24, .seed = 2026, .oneWayPercent = 15});
}
fx::Network Layered() {
  fx::LayeredOptions o;
  o.grid = {.rows = 4, .cols = 4, .n = 24, .seed = 91, .oneWayPercent = 15};
  o.seed = 5;
  o.riverAfterColumn = 1;
  return fx::LayeredGridNetwork(o);
}
fx::Network LargeMeshes() {
  fx::LayeredOptions o;
  o.grid = {.rows = 1, .cols = 4, .n = 51, .seed = 17, .oneWayPercent = 10};
  o.seed = 9;
  o.riverAfterColumn = 1;
  return fx::LayeredGridNetwork(o);
}

constexpr uint32_t kLineDis[5] = {0, 120000, 260000, 800000, 2600000};
constexpr int kPairs = 60;

// The settings and inputs of pair i: every style, re-plans, avoided kinds and roads, traffic,
// time slots, both memory modes and straight-line distances on both sides of the pruning limits.
struct Setup {
  std::vector<AVOIDINFO> avoid;
  std::vector<EventSDT> events;
};

void Configure(int i, const Setup& s) {
  auto& d = TheDoubles();
  g_ucLeadStyle = static_cast<uint8_t>(i % 5);
  g_ucCurLevel = i % 7 == 3 ? 1 : 0;
  g_kqNEGlobal.lTurnValue = 40;
  g_ulLineDis = kLineDis[(i * 3 + i / 5) % 5];
  g_kqNEGlobal.lAvoidPlanValue = i % 6 == 1 ? 0x7 : 0;
  d.avoid = i % 4 == 3 ? s.avoid : std::vector<AVOIDINFO>{};
  g_kqNEGlobal.lReplanDistance = 300;
  d.events = s.events;
  d.haveEvents = i % 4 == 2;
  g_kqNEGlobal.cRoutePlanOption = i % 4 == 2 ? 1 : 0;
  g_ucTime = static_cast<uint8_t>(i * 7 % 48);
  g_kqNEGlobal.cMemMode = i % 3 == 0 ? 1 : 0;
}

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

std::vector<Answer> AnswerPairs(const fx::Network& net, uint32_t seed) {
  std::vector<Answer> out;
  const auto& ms = net.levels[0].meshes;
  std::mt19937 rng(seed);
  Setup setup;
  for (int k = 0; k < 40; ++k) {
    const fx::Mesh& m = ms[rng() % ms.size()];
    const fx::Road& r = m.roads[1 + rng() % (m.roads.size() - 1)];
    AVOIDINFO a{};
    a.lMeshNo = static_cast<int32_t>(m.number);
    a.lChinaRoadID = static_cast<int32_t>(r.guide + rng() % (r.further + 1u));
    setup.avoid.push_back(a);
    setup.events.push_back(EventSDT{r.guide, static_cast<int32_t>(1 + rng() % 7), 0, 0});
  }
  for (int i = 0; i < kPairs; ++i) {
    const size_t a = rng() % ms.size();
    size_t b = rng() % 10 == 0 ? a : rng() % ms.size();
    const auto ra = static_cast<uint16_t>(1 + rng() % (ms[a].roads.size() - 1));
    auto rb = static_cast<uint16_t>(1 + rng() % (ms[b].roads.size() - 1));
    if (i % 15 == 7) {
      b = a;  // both points on one road
      rb = ra;
    } else if (i % 15 == 11) {
      b = a;  // the destination road leaves the start road's end node
      const std::vector<uint16_t>& next = ms[a].nodes[ms[a].roads[ra].end].j.roads;
      rb = next.empty() ? ra : next[rng() % next.size()];
    }
    const int dirBit = static_cast<int>(rng() % 2);
    const bool origin = rng() % 5 != 0;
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
    Answer ans{i,
               leg.Run(Point(ms[a].number, ra, dirBit, origin), Point(ms[b].number, rb)),
               g_ul32ErrorCode,
               leg.b.lChinaID,
               leg.e.lChinaID,
               0,
               0xcbf29ce484222325ull};
    for (const RouteLinkNode& l : leg.Links()) {
      ++ans.runs;
      ans.hash = Fnv(Fnv(ans.hash, l.ulCode), static_cast<uint32_t>(l.lFurther));
    }
    out.push_back(ans);
    EXPECT_LE(Route_KeptInfo().ullBytes, kKeptBudget);
    Restore();
  }
  // Guide-road numbers read through the end blocks, in range and beyond it.
  Answer ids{-1, 0, 0, 0, 0, 0, 0xcbf29ce484222325ull};
  for (int k = 0; k < 50; ++k) {
    const fx::Mesh& m = ms[rng() % ms.size()];
    const int road = static_cast<int>(rng() % (m.roads.size() + 3));
    ids.hash = Fnv(ids.hash, ROUTE_GetLinkID(static_cast<int>(m.number), road));
    ++ids.runs;
  }
  out.push_back(ids);
  return out;
}

class Answers : public ::testing::TestWithParam<Net> {
 protected:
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
  ASSERT_TRUE(files_.Open(net));
  const std::vector<Answer> got = AnswerPairs(net, c.seed);
  int wrong = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (i < c.expected.size() && got[i] == c.expected[i]) continue;
    if (++wrong <= 20)
      ADD_FAILURE() << c.what << ": recorded "
                    << (i < c.expected.size() ? Line(c.expected[i]) : std::string("nothing"))
                    << "\n    answered " << Line(got[i]);
  }
  EXPECT_EQ(got.size(), c.expected.size());
  // The whole table of this network, to compare by eye when many pairs differ.
  if (wrong > 0)
    for (const Answer& a : got) printf("    %s\n", Line(a).c_str());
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
const std::vector<Answer> kLayered = {
  {0, 1, 0x0, 19023, 8212, 97, 0x2aa8dcee61a7743a},
  {1, 1, 0x0, 15885, 23764, 68, 0x9265be701a2a23dd},
  {2, 1, 0x0, 27046, 2594, 105, 0xc6e7f49b6d2b043b},
  {3, 1, 0x0, 31171, 17597, 47, 0xec1600e43a06da3e},
  {4, 1, 0x0, 7691, 16342, 39, 0x7460b7340b60ceec},
  {5, 1, 0x0, 10562, 1778, 37, 0x3b66c7f8b866e3e1},
  {6, 1, 0x0, 18103, 5022, 138, 0xa1d058399d745a33},
  {7, 0, 0x3000024, 15319, 15319, 0, 0xcbf29ce484222325},
  {8, 1, 0x0, 34913, 34523, 9, 0xbc509fddfe74da14},
  {9, 1, 0x0, 874, 2977, 24, 0x24321515510126e6},
  {10, 1, 0x0, 11522, 22126, 103, 0xcaddc6508e4bdfbf},
  {11, 1, 0x0, 28137, 28228, 2, 0xea069cc8e2c4902d},
  {12, 1, 0x0, 31884, 11662, 90, 0x5a189c771c006806},
  {13, 1, 0x0, 14734, 11840, 115, 0xcad40339bc9e5f11},
  {14, 1, 0x0, 17887, 15437, 95, 0x09779a4ae17576c0},
  {15, 1, 0x0, 12764, 33769, 63, 0x991b29704fe47ac9},
  {16, 1, 0x0, 19011, 26656, 31, 0xf469649988e004e0},
  {17, 1, 0x0, 31800, 9669, 83, 0x3a08d07cd5697786},
  {18, 1, 0x0, 25230, 6438, 80, 0xdee79c52c3701bc4},
  {19, 1, 0x0, 5610, 35760, 94, 0x80b6f34f6a659c8c},
  {20, 1, 0x0, 17583, 35201, 65, 0x4b8a448143efa877},
  {21, 1, 0x0, 22819, 35757, 28, 0x9c53763cacc60205},
  {22, 0, 0x3000024, 6486, 6486, 0, 0xcbf29ce484222325},
  {23, 1, 0x0, 30372, 926, 112, 0x8a27cd61336711e8},
  {24, 1, 0x0, 8385, 9445, 167, 0x955dae39adb5a3e8},
  {25, 1, 0x0, 22582, 34853, 59, 0x2871de0abd817bcc},
  {26, 1, 0x0, 10231, 10319, 2, 0x20f7c86eb1a37a3f},
  {27, 1, 0x0, 16000, 17286, 37, 0x54897f8aeb0d2ab6},
  {28, 1, 0x0, 8894, 33540, 95, 0x174d5da5a9a9b904},
  {29, 1, 0x0, 6190, 26426, 91, 0x35cd4cbc79d3d327},
  {30, 1, 0x0, 26311, 12188, 60, 0x1cc1d5bd083fc184},
  {31, 1, 0x0, 32880, 29024, 48, 0x85882dfe060e0b13},
  {32, 1, 0x0, 24671, 736, 126, 0xaed0b6d9a6815feb},
  {33, 1, 0x0, 32674, 25127, 55, 0x82a72b2c76d2f99b},
  {34, 1, 0x0, 18160, 31183, 41, 0x1389b53a3f223ce7},
  {35, 1, 0x0, 15224, 14995, 13, 0xd8cb578de74a71cb},
  {36, 1, 0x0, 33803, 17753, 54, 0x16a83df81317cd59},
  {37, 1, 0x0, 24687, 24687, 1, 0x0e6eb1919d89cbc5},
  {38, 1, 0x0, 28858, 35650, 30, 0x9a2f5a1d2933221b},
  {39, 1, 0x0, 14827, 2681, 163, 0x19a72cdd6fd4d961},
  {40, 1, 0x0, 12844, 7625, 124, 0x9a320560c2a5cf16},
  {41, 1, 0x0, 3723, 3638, 2, 0xbd38bd7862bd29b2},
  {42, 1, 0x0, 18865, 20863, 40, 0x480c81e7db1776c0},
  {43, 1, 0x0, 34117, 3976, 89, 0x69e71227994c8991},
  {44, 1, 0x0, 19639, 2171, 70, 0x8e4f77024ea1a468},
  {45, 1, 0x0, 6411, 9225, 157, 0x608a04cc6fb11a80},
  {46, 1, 0x0, 28685, 27076, 22, 0xdc862ef8dd2d9db6},
  {47, 1, 0x0, 16098, 2211, 168, 0xfda566a594d4f2ea},
  {48, 1, 0x0, 33133, 16754, 47, 0x3520fae8bfa28279},
  {49, 1, 0x0, 22547, 30490, 77, 0x38eb929608d8f4df},
  {50, 1, 0x0, 25039, 31408, 57, 0x22abf47704dbee3d},
  {51, 1, 0x0, 346, 15211, 158, 0xa2931739e6e67d63},
  {52, 0, 0x3000024, 27204, 27204, 0, 0xcbf29ce484222325},
  {53, 1, 0x0, 9612, 7808, 140, 0xdafa99bc48162254},
  {54, 1, 0x0, 7576, 8325, 17, 0xcdf9e75df7d6d191},
  {55, 1, 0x0, 31242, 34486, 28, 0xc2e74fddd415e130},
  {56, 1, 0x0, 7364, 7367, 2, 0xf91d4679528f26e7},
  {57, 1, 0x0, 12130, 1207, 41, 0xb77f5ad35b60e30d},
  {58, 1, 0x0, 32784, 14290, 69, 0x103b6cfd632ba335},
  {59, 0, 0x3000020, 35821, 30146, 0, 0xcbf29ce484222325},
  {-1, 0, 0x0, 0, 0, 50, 0x86a2eed5118032b0},
};
const std::vector<Answer> kLargeMeshes = {
  {0, 1, 0x0, 35552, 35259, 32, 0xa090ea37faea9244},
  {1, 1, 0x0, 38761, 33058, 51, 0xf9628f2c7c077ffa},
  {2, 1, 0x0, 22572, 19366, 132, 0xb0cbb44d955d1ef1},
  {3, 1, 0x0, 28330, 40626, 93, 0xe4260ab1daebbc78},
  {4, 1, 0x0, 21385, 21074, 48, 0x393a195e3592bd95},
  {5, 1, 0x0, 4858, 6376, 38, 0x4d2be738829b8a29},
  {6, 1, 0x0, 21545, 16555, 130, 0xaa4a6318eddb74f2},
  {7, 0, 0x3000024, 27723, 27723, 0, 0xcbf29ce484222325},
  {8, 1, 0x0, 33376, 14954, 111, 0x124023d5bd150653},
  {9, 1, 0x0, 40226, 6935, 107, 0x50bd4609387511f6},
  {10, 1, 0x0, 19036, 36398, 71, 0x9e89dd9f69883d31},
  {11, 1, 0x0, 33258, 33456, 4, 0x425b3483fd95c073},
  {12, 1, 0x0, 29311, 22613, 72, 0xe9d9d9b5a4b35888},
  {13, 1, 0x0, 675, 573, 32, 0x4a6773fd418b91ca},
  {14, 1, 0x0, 7923, 4548, 43, 0xd900ed226f287d37},
  {15, 1, 0x0, 24957, 27879, 30, 0x00a40b8cb449d400},
  {16, 1, 0x0, 16808, 28312, 48, 0xda7f5a7cbb9cd652},
  {17, 1, 0x0, 27501, 23120, 50, 0x5bbde58e279f191e},
  {18, 1, 0x0, 28467, 2760, 115, 0x8c5eedf71f471bc6},
  {19, 0, 0x300001c, 9792, 40817, 0, 0xcbf29ce484222325},  // one-way destination road, no way in
  {20, 1, 0x0, 40504, 39513, 15, 0x22b720cbd4f98ca8},
  {21, 1, 0x0, 17030, 40440, 87, 0x30cb607b91466470},
  {22, 1, 0x0, 40161, 40161, 5, 0x5e1b3762e3568b14},
  {23, 1, 0x0, 3620, 38908, 62, 0x8ba437a863858237},
  {24, 1, 0x0, 32685, 39832, 71, 0x3d7dcc192b876678},
  {25, 1, 0x0, 38836, 35631, 27, 0x485d56af40f8bb53},
  {26, 1, 0x0, 23357, 23364, 2, 0x5379aa5291d7fdfb},
  {27, 1, 0x0, 26518, 18220, 55, 0xb1469ea9e86540cd},
  {28, 1, 0x0, 40765, 29854, 96, 0xf0be072ae8c9787c},
  {29, 1, 0x0, 36563, 34356, 26, 0x4c0613e8600233fe},
  {30, 1, 0x0, 31778, 25131, 99, 0xbe203b791000f84f},
  {31, 1, 0x0, 11316, 29607, 113, 0xdc5168968c31d2a5},
  {32, 1, 0x0, 40035, 19865, 80, 0xdccd4eee5fd160f1},
  {33, 1, 0x0, 5204, 21603, 118, 0x5ce8a455a47fd0df},
  {34, 1, 0x0, 39938, 4556, 79, 0x4a6f2ef4ceabbfc2},
  {35, 1, 0x0, 19875, 16515, 50, 0xe868f497acdc60bd},
  {36, 1, 0x0, 3424, 5747, 37, 0xbd3128b7cc7b5203},
  {37, 1, 0x0, 1553, 1553, 1, 0xf481fff18d434c9e},
  {38, 1, 0x0, 35454, 33674, 48, 0x264e33647905e8e8},
  {39, 1, 0x0, 40783, 14089, 31, 0x64f0f99e3904793b},
  {40, 1, 0x0, 3853, 33123, 126, 0xe023bd2fcad0fc59},
  {41, 0, 0x3000024, 7927, 7927, 0, 0xcbf29ce484222325},
  {42, 1, 0x0, 39802, 8943, 111, 0x54b872d6c55df56d},
  {43, 1, 0x0, 11187, 28764, 84, 0x85efd6abd0ad22d3},
  {44, 1, 0x0, 26240, 8651, 90, 0xb1a92182f2ba28d2},
  {45, 1, 0x0, 31614, 28655, 91, 0xecf5cd6f56aa906f},
  {46, 1, 0x0, 4063, 17393, 88, 0x2587595b7cde4d69},
  {47, 1, 0x0, 15654, 30224, 88, 0x195aaf1c177ef3cf},
  {48, 1, 0x0, 5022, 25864, 97, 0xa20a8bf58323a0b4},
  {49, 1, 0x0, 12167, 5714, 95, 0x224721dc2c096404},
  {50, 1, 0x0, 11024, 36703, 94, 0x92b12d904e056cea},
  {51, 1, 0x0, 38018, 19353, 96, 0x4af0af09e457a58e},
  {52, 0, 0x3000024, 22539, 22539, 0, 0xcbf29ce484222325},
  {53, 1, 0x0, 36364, 1199, 97, 0x4b52db65f8165e7e},
  {54, 1, 0x0, 23594, 22772, 10, 0x3d4589524771dc5e},
  {55, 1, 0x0, 13237, 7077, 73, 0x8c7c17af943e8d64},
  {56, 1, 0x0, 9085, 9089, 2, 0x943c3dfd72f63812},
  {57, 1, 0x0, 1336, 23523, 132, 0xf8998f4bd659aa12},
  {58, 1, 0x0, 796, 22404, 136, 0x9ef0ecfd541de4c3},
  {59, 1, 0x0, 8722, 21027, 169, 0x1156f724ec7c324e},
  {-1, 0, 0x0, 0, 0, 50, 0x1d06c3148c23903f},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Networks, Answers,
                         ::testing::Values(Net{"benchmark grid", BenchGrid, 301, kBenchGrid},
                                           Net{"three levels", Layered, 302, kLayered},
                                           Net{"large meshes", LargeMeshes, 303, kLargeMeshes}),
                         [](const ::testing::TestParamInfo<Net>& i) {
                           return std::string(i.index == 0   ? "BenchGrid"
                                              : i.index == 1 ? "ThreeLevels"
                                                             : "LargeMeshes");
                         });

}  // namespace
