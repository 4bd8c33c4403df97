// Whole leg searches on generated networks of the benchmark's size: every answer (result, error
// word, guide-road numbers of the end roads, the runs of the chain) must stay what the table below
// recorded. The table was written by the search as it was before its memory and speed work, so a
// faster search that changes any route, run, level, reverse bit or error word fails here.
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
  {0, 1, 0x0, 6211, 27100, 110, 0x6670b91446b7cf2f},
  {1, 1, 0x0, 27928, 27356, 13, 0x49498ebaea66d86f},
  {2, 1, 0x0, 18150, 18728, 27, 0xc3f7332960e95063},
  {3, 1, 0x0, 30183, 3720, 99, 0xe11fda4312f9506f},
  {4, 1, 0x0, 8424, 1253, 114, 0x6592e674185d626e},
  {5, 1, 0x0, 35043, 22589, 59, 0xd0217e9d80f03029},
  {6, 1, 0x0, 12831, 30996, 57, 0x387c2ee4e9209cb6},
  {7, 0, 0x3000024, 13738, 13738, 0, 0xcbf29ce484222325},
  {8, 1, 0x0, 18881, 18152, 33, 0x8fd82c6f79a99abb},
  {9, 1, 0x0, 35846, 29139, 32, 0x848aa517d3b333e8},
  {10, 1, 0x0, 6602, 12847, 50, 0xd5369433d6395f96},
  {11, 1, 0x0, 19659, 19749, 2, 0xe4a939797aae8529},
  {12, 1, 0x0, 34081, 34627, 14, 0x3bde95ca07ea78dd},
  {13, 1, 0x0, 35507, 11633, 27, 0x7550d509bbff64ab},
  {14, 1, 0x0, 23940, 5175, 94, 0x54732613b3c1a31f},
  {15, 1, 0x0, 17603, 21642, 63, 0x2990502011de8f2d},
  {16, 1, 0x0, 12098, 17434, 64, 0x52bc7484aaa263de},
  {17, 1, 0x0, 30996, 31454, 16, 0x5fc5fc19a248f3ea},
  {18, 1, 0x0, 24694, 13797, 56, 0x11435a46b3d668bd},
  {19, 1, 0x0, 28066, 8653, 174, 0xf03317223ad3ea85},
  {20, 1, 0x0, 11111, 24035, 97, 0x6b0ca994bd3c2bef},
  {21, 1, 0x0, 28755, 176, 115, 0xc5151e073cfebe4d},
  {22, 1, 0x0, 4928, 4928, 1, 0x4c04b68bbc81cef2},
  {23, 1, 0x0, 5798, 2657, 38, 0x1aa418b234eb6e44},
  {24, 1, 0x0, 9613, 7129, 131, 0x77053df8bd412ff0},
  {25, 1, 0x0, 6806, 15538, 62, 0xb25b75e956a2ac20},
  {26, 1, 0x0, 13714, 13817, 2, 0x7b4397079a98eeb7},
  {27, 1, 0x0, 26906, 26685, 17, 0xfa6293a4c17de34f},
  {28, 1, 0x0, 2689, 3238, 13, 0xa8f3c8fdbec2cc2a},
  {29, 1, 0x0, 23313, 22135, 24, 0x927f7a856d477a2c},
  {30, 1, 0x0, 6521, 32426, 94, 0x0011faeb55919a11},
  {31, 1, 0x0, 33847, 20625, 73, 0x97a4467d5a3083a0},
  {32, 1, 0x0, 16057, 7595, 30, 0x2baed4c82112ee70},
  {33, 1, 0x0, 8317, 34258, 86, 0x054200d0a6341fc0},
  {34, 1, 0x0, 25797, 25214, 23, 0x0d95c6c76c6ac5b4},
  {35, 1, 0x0, 32117, 22350, 49, 0x664afbb38e9a47ff},
  {36, 1, 0x0, 7695, 23801, 89, 0x59145bd4d253f37f},
  {37, 0, 0x3000024, 19010, 19010, 0, 0xcbf29ce484222325},
  {38, 1, 0x0, 22670, 23267, 18, 0x0dd2bd746830c2bf},
  {39, 1, 0x0, 10071, 11817, 52, 0x8cceb3c9b9a5432f},
  {40, 1, 0x0, 16651, 2070, 89, 0xc4b217e31d6f1dcc},
  {41, 1, 0x0, 35780, 26050, 10, 0xfe781af9466591b6},
  {42, 1, 0x0, 3976, 22025, 77, 0x0c5d30797eb1757d},
  {43, 1, 0x0, 9868, 9667, 25, 0x4c849cc7fe5a1dfa},
  {44, 1, 0x0, 9939, 14315, 59, 0x70e0f151e247c4a7},
  {45, 1, 0x0, 17829, 21961, 44, 0xb43c95ac99fda821},
  {46, 1, 0x0, 11218, 12343, 20, 0x01c814e5ecc10bac},
  {47, 1, 0x0, 35488, 6283, 48, 0xd5f7b61f40e8ee07},
  {48, 1, 0x0, 20645, 33509, 79, 0xf0645b15bc74b3a0},
  {49, 1, 0x0, 15302, 15405, 33, 0xfd5dffafbfcbf520},
  {50, 1, 0x0, 6984, 4141, 58, 0x0a3379abd47abce6},
  {51, 1, 0x0, 25318, 17935, 99, 0x482f6b150de9d89d},
  {52, 1, 0x0, 20686, 20686, 1, 0x9b5f18069dfb77ee},
  {53, 1, 0x0, 15366, 22697, 15, 0x9327f023db257b4c},
  {54, 1, 0x0, 22709, 23677, 29, 0x79f1a783bb23ea92},
  {55, 1, 0x0, 5798, 478, 51, 0xd0e33a4e80127034},
  {56, 1, 0x0, 19355, 19446, 5, 0x1fee9b18ac7698cc},
  {57, 1, 0x0, 17459, 25725, 35, 0x1030b2c01dda8b17},
  {58, 1, 0x0, 34858, 18636, 123, 0xeefb7dbf9dd9f806},
  {59, 1, 0x0, 20498, 4283, 55, 0x19c394e9f015debf},
  {-1, 0, 0x0, 0, 0, 50, 0xde008dea7c71961a},
};
const std::vector<Answer> kLayered = {
  {0, 1, 0x0, 19036, 8169, 103, 0xaab7ebd8271b092d},
  {1, 1, 0x0, 15851, 23815, 69, 0x31e4ed71e4d6db38},
  {2, 1, 0x0, 27044, 2586, 115, 0x422b507bc17f08ea},
  {3, 1, 0x0, 31207, 17621, 49, 0x731db6b2d077c62d},
  {4, 1, 0x0, 7634, 16324, 36, 0xe8d53f7d71851c14},
  {5, 1, 0x0, 10535, 1737, 42, 0x02454246cc7a46c8},
  {6, 1, 0x0, 18121, 4952, 130, 0xf56f90379f3ef0e5},
  {7, 0, 0x3000024, 15261, 15261, 0, 0xcbf29ce484222325},
  {8, 1, 0x0, 35027, 34633, 9, 0xd0d3450f30ac63e5},
  {9, 1, 0x0, 847, 2968, 23, 0x1a4bbe52e88948b0},
  {10, 1, 0x0, 11473, 22189, 98, 0xa03674872b6d6257},
  {11, 1, 0x0, 28131, 28232, 2, 0x826eef72a54178a6},
  {12, 1, 0x0, 31925, 11612, 92, 0x5170cdc4ca226e72},
  {13, 1, 0x0, 14696, 11799, 115, 0x98007ada452eec58},
  {14, 1, 0x0, 17908, 15396, 109, 0xb3c475903a548cac},
  {15, 1, 0x0, 12741, 33834, 70, 0x135e36aa0416ae5e},
  {16, 1, 0x0, 19025, 26658, 29, 0xe37bd8d687182cd5},
  {17, 1, 0x0, 31830, 9630, 90, 0x99a35b5d717236e6},
  {18, 1, 0x0, 25267, 6387, 83, 0x6daf840d4f3205f4},
  {19, 1, 0x0, 5564, 35875, 96, 0x716376df5d6c4977},
  {20, 1, 0x0, 17603, 35315, 69, 0x33298e4fa654ec85},
  {21, 1, 0x0, 22888, 35872, 30, 0x23c11a726b02d8d6},
  {22, 1, 0x0, 6441, 6441, 1, 0x5a86857cf06e4096},
  {23, 1, 0x0, 30381, 908, 119, 0xbb65653eaa4cb7a7},
  {24, 1, 0x0, 8347, 9408, 198, 0x91c9510c597f6cc2},
  {25, 1, 0x0, 22646, 34965, 51, 0xcbab9d79d50d6f9c},
  {26, 1, 0x0, 10213, 10210, 4, 0xb898cbfbebbafef6},
  {27, 1, 0x0, 15966, 17305, 34, 0xc96754f0a41b4860},
  {28, 1, 0x0, 8855, 33596, 106, 0xb3493824e45fbab0},
  {29, 1, 0x0, 6151, 26431, 93, 0xfece3023d010cf8d},
  {30, 1, 0x0, 26311, 12156, 63, 0x5571211655a7751d},
  {31, 1, 0x0, 32920, 29032, 44, 0x023253c1fb160182},
  {32, 1, 0x0, 24712, 710, 142, 0x58a51d497f1cddcc},
  {33, 1, 0x0, 32710, 25163, 56, 0x7031871a397b68e9},
  {34, 1, 0x0, 18179, 31221, 64, 0x3172d0439a6eeba5},
  {35, 1, 0x0, 15164, 14937, 11, 0xc636a8fad5e08776},
  {36, 1, 0x0, 33868, 17778, 61, 0xcb1503a5a5c12891},
  {37, 1, 0x0, 24730, 24730, 1, 0xb013b827937ce575},
  {38, 1, 0x0, 28873, 35765, 37, 0xb19aa993982ff0cb},
  {39, 1, 0x0, 14767, 2679, 165, 0x21cb8002738199e4},
  {40, 1, 0x0, 12824, 7566, 140, 0xe72c0d61f991d0c4},
  {41, 1, 0x0, 3723, 3625, 2, 0xae2ea83577a23378},
  {42, 1, 0x0, 18880, 20871, 41, 0x7b3ee397a0dbb259},
  {43, 1, 0x0, 34189, 3958, 93, 0xa2c1e988e721cc73},
  {44, 1, 0x0, 19661, 2147, 70, 0x0dbaee8e62b60600},
  {45, 1, 0x0, 6355, 9189, 147, 0x0893198df8086a7f},
  {46, 1, 0x0, 28686, 27073, 25, 0x29594d77c9b02173},
  {47, 1, 0x0, 16076, 2195, 173, 0x7c612abe5f8aab16},
  {48, 1, 0x0, 33177, 16742, 50, 0x43dba0439538650e},
  {49, 1, 0x0, 22611, 30497, 79, 0xbac985e1dcaf350f},
  {50, 1, 0x0, 25079, 31434, 62, 0x24b2c96f536f7b81},
  {51, 1, 0x0, 332, 15154, 175, 0x304f844b023f057b},
  {52, 1, 0x0, 27209, 27209, 1, 0x2d260471eba0341f},
  {53, 1, 0x0, 9568, 7770, 152, 0x62796e8084297bc4},
  {54, 1, 0x0, 7517, 8286, 24, 0x813fe2c356219571},
  {55, 1, 0x0, 31270, 34601, 29, 0xbc0836b90e8bb461},
  {56, 1, 0x0, 7324, 7326, 2, 0xce376ac020e183a3},
  {57, 1, 0x0, 12100, 1180, 45, 0xe261c7687426b43b},
  {58, 1, 0x0, 32828, 14258, 83, 0xb674457971317d1d},
  {59, 0, 0x3000020, 35936, 30161, 0, 0xcbf29ce484222325},
  {-1, 0, 0x0, 0, 0, 50, 0xed6f01e05b49e303},
};
const std::vector<Answer> kLargeMeshes = {
  {0, 1, 0x0, 35594, 35302, 34, 0x45dfe1dc64f9ef2e},
  {1, 1, 0x0, 38801, 33084, 59, 0x2526f626eb5960a0},
  {2, 1, 0x0, 22562, 19345, 122, 0x8294b8903c85137c},
  {3, 1, 0x0, 28349, 40656, 99, 0x18826d04b2489715},
  {4, 1, 0x0, 21375, 21077, 40, 0xe2a076c0dd5ba96d},
  {5, 1, 0x0, 4864, 6370, 35, 0x794ae9259fdb33a5},
  {6, 1, 0x0, 21540, 16573, 132, 0xcdd194b9f78b39d8},
  {7, 1, 0x0, 27720, 27720, 1, 0x51117243b4a3e1cd},
  {8, 1, 0x0, 33390, 14987, 118, 0x9ddde4343784f2f6},
  {9, 1, 0x0, 40241, 6917, 120, 0x5442828a92c64b03},
  {10, 1, 0x0, 19042, 36452, 75, 0xed26103271686d1d},
  {11, 1, 0x0, 33281, 33472, 4, 0x833b5ffb62882cc6},
  {12, 1, 0x0, 29328, 22603, 67, 0x187655291d7a8248},
  {13, 1, 0x0, 654, 549, 30, 0xa27b839c24090f22},
  {14, 1, 0x0, 7870, 4546, 45, 0xd988ef64e324736e},
  {15, 1, 0x0, 24970, 27882, 30, 0x21d3fc1e922a4685},
  {16, 1, 0x0, 16836, 28334, 47, 0x6b50d177fa884d9b},
  {17, 1, 0x0, 27482, 23115, 48, 0xa3c7fe793bf98ded},
  {18, 1, 0x0, 28503, 2748, 117, 0x7c95caa0cd9f3e87},
  {19, 1, 0x0, 9763, 40857, 109, 0x55a9b6c3e6fa81f7},
  {20, 1, 0x0, 40516, 39566, 15, 0x4285de6408ed09de},
  {21, 1, 0x0, 17041, 40456, 82, 0x43e9ff0dd9b2b8c2},
  {22, 0, 0x3000024, 40175, 40175, 0, 0xcbf29ce484222325},
  {23, 1, 0x0, 3591, 38950, 67, 0x9e3a81525f05de8a},
  {24, 1, 0x0, 32734, 39860, 72, 0xaa4381c84100e5ec},
  {25, 1, 0x0, 38874, 35670, 31, 0x8dff53a0fd52a68d},
  {26, 1, 0x0, 23367, 23374, 2, 0x5e1681fd542987ee},
  {27, 1, 0x0, 26516, 18244, 64, 0x437ef7f406561f89},
  {28, 1, 0x0, 40805, 29886, 104, 0x0e6ac27d905f19a5},
  {29, 1, 0x0, 36645, 34394, 23, 0xa902a1578c48d077},
  {30, 1, 0x0, 31810, 25133, 99, 0xaffb581cf814ebfd},
  {31, 1, 0x0, 11296, 29637, 118, 0x0dea1006450f741d},
  {32, 1, 0x0, 40048, 19856, 84, 0xdf113bfe14a20052},
  {33, 0, 0x3000020, 5221, 21593, 0, 0xcbf29ce484222325},
  {34, 1, 0x0, 39968, 4554, 80, 0xb028763d9bf33fbb},
  {35, 1, 0x0, 19864, 16529, 49, 0x368209dd108a6ccf},
  {36, 1, 0x0, 3403, 5744, 36, 0xd6a9fab782f939d4},
  {37, 0, 0x3000024, 1534, 1534, 0, 0xcbf29ce484222325},
  {38, 1, 0x0, 35486, 33693, 49, 0x9e5e1c3ced4fab8d},
  {39, 1, 0x0, 40823, 14132, 35, 0x276d4072d7a2a700},
  {40, 1, 0x0, 3854, 33149, 132, 0x733f661aab54c7fa},
  {41, 0, 0x3000024, 7874, 7874, 0, 0xcbf29ce484222325},
  {42, 1, 0x0, 39827, 8908, 112, 0xa5df7135eb765331},
  {43, 1, 0x0, 11177, 28782, 90, 0x57c1d3084837dd35},
  {44, 1, 0x0, 26219, 8603, 93, 0xd781f2cef10f0bed},
  {45, 1, 0x0, 31634, 28685, 95, 0xd568733afb1fbfe9},
  {46, 1, 0x0, 4056, 17419, 99, 0x92b46516ab478fb1},
  {47, 1, 0x0, 15696, 30236, 80, 0xd0762de2174b72c5},
  {48, 1, 0x0, 5052, 25813, 101, 0x7187b98a3215b3ff},
  {49, 1, 0x0, 12152, 5719, 106, 0x6cc1c0f0d228ede0},
  {50, 1, 0x0, 11016, 36781, 96, 0x0cfaeab384eff00c},
  {51, 1, 0x0, 38091, 19333, 92, 0x54efc981a9273061},
  {52, 1, 0x0, 22538, 22538, 1, 0xee9f8d7708697619},
  {53, 1, 0x0, 36423, 1192, 112, 0x8b93dae30da56f86},
  {54, 1, 0x0, 23609, 22780, 10, 0x59008e3ec4428962},
  {55, 1, 0x0, 13273, 7072, 80, 0x9afbf141ae722c93},
  {56, 1, 0x0, 9047, 9050, 2, 0x2551117f72a7e1db},
  {57, 1, 0x0, 1325, 23543, 130, 0x55365d676355b6fc},
  {58, 0, 0x3000020, 776, 22405, 0, 0xcbf29ce484222325},
  {59, 1, 0x0, 8667, 21031, 166, 0x1bcef0a9e0bd7502},
  {-1, 0, 0x0, 0, 0, 50, 0xf712ad3b9252dc7e},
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
