// Search queue, element ring, chunk pools and the per-plan traffic copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <queue>
#include <set>
#include <random>
#include <vector>

#include "route_env.h"
#include "sys_param.h"

namespace {

// Gives each test freshly initialised queues and frees them afterwards. The elements belong to
// store_, which is destroyed after TearDown has run, so pointers still held by a queue stay valid
// until Route_DjFree, and an element taken out can be read or inserted again.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag is a global. Without the reset, a value left by an earlier test would reach the
    // tests that end by expecting it false.
    m_bRouteNoMem = false;
    ASSERT_EQ(Route_DjInit(), 1);
  }
  void TearDown() override { Route_DjFree(); }
  // The pointer stays valid while store_ grows, since a reallocation moves the unique_ptrs and not
  // the elements they own.
  SearchLink* Make(uint32_t cost) {
    store_.push_back(std::make_unique<SearchLink>());
    store_.back()->ulCost = cost;
    return store_.back().get();
  }
  // Stops at the null pointer of an empty queue, not at a cost, so elements of cost 0 are drained
  // like the others.
  std::vector<uint32_t> Drain(SearchQueue* q) {
    std::vector<uint32_t> out;
    while (SearchLink* e = Route_DjDeleteMin(q)) out.push_back(e->ulCost);
    return out;
  }
  std::vector<std::unique_ptr<SearchLink>> store_;
};

TEST_F(Queue, FiveDescendingCostsStayInTheRingAndComeOutAscending) {
  SearchQueue* q = &m_stRoadHeap[0];
  for (uint32_t c : {50u, 40u, 30u, 20u, 10u}) Route_DjInsert(q, Make(c));
  EXPECT_EQ(q->nRingCount, 5);
  EXPECT_EQ(q->nBlockCount, 0);
  EXPECT_EQ(Drain(q), (std::vector<uint32_t>{10, 20, 30, 40, 50}));
  EXPECT_EQ(Route_DjDeleteMin(q), nullptr);
  EXPECT_EQ(Route_FirstDj(q), nullptr);
}

// The five costs that filled the ring move to a block together and 35 starts a new ring. Draining
// then has to merge the two: 35 comes from the ring between the block's 30 and 40.
TEST_F(Queue, SixthInsertionSpillsFiveIntoBlockZero) {
  SearchQueue* q = &m_stRoadHeap[0];
  for (uint32_t c : {50u, 40u, 30u, 20u, 10u, 35u}) Route_DjInsert(q, Make(c));
  EXPECT_EQ(q->nRingCount, 1);
  ASSERT_EQ(q->nBlockCount, 1);
  EXPECT_EQ(q->pBlocks[0].nCount, 5);
  EXPECT_EQ(q->pBlocks[0].ulKey, 20u) << "keyed with the second-cheapest cost";
  EXPECT_EQ(q->nBlockTotal, 5);
  EXPECT_EQ(Drain(q), (std::vector<uint32_t>{10, 20, 30, 35, 40, 50}));
}

// The costs are equal, so the pointers are compared to tell which element came out.
TEST_F(Queue, EqualCostsInTheRingComeOutInReverseOrder) {
  SearchQueue* q = &m_stRoadHeap[1];
  SearchLink* a = Make(7);
  SearchLink* b = Make(7);
  Route_DjInsert(q, a);
  Route_DjInsert(q, b);
  EXPECT_EQ(Route_DjDeleteMin(q), b);
  EXPECT_EQ(Route_DjDeleteMin(q), a);
}

TEST_F(Queue, RandomRunMatchesAPriorityQueue) {
  std::mt19937 rng(31);
  SearchQueue* q = &m_stRoadHeap[0];
  std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> ref;
  // Lower bound for new costs, raised to each removed cost. Insertions therefore never undercut
  // what has already come out.
  uint32_t floor = 0;
  for (int step = 0; step < 60000; ++step) {
    // Mostly insertions at or above the last removed cost, as a search makes them.
    if (rng() % 3 != 0 || ref.empty()) {
      const uint32_t c = floor + rng() % (rng() % 4 == 0 ? 100000 : 300);
      Route_DjInsert(q, Make(c));
      ref.push(c);
    } else {
      SearchLink* e = Route_DjDeleteMin(q);
      ASSERT_NE(e, nullptr);
      ASSERT_EQ(e->ulCost, ref.top()) << "step " << step;
      floor = ref.top();
      ref.pop();
    }
    // Checked after every step, so an element lost or counted twice shows up at once and not only
    // in the final drain.
    ASSERT_EQ(Route_QueueSize(q), static_cast<int>(ref.size()));
  }
  while (!ref.empty()) {
    SearchLink* e = Route_DjDeleteMin(q);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ulCost, ref.top());
    ref.pop();
  }
  EXPECT_EQ(Route_DjDeleteMin(q), nullptr);
  EXPECT_FALSE(m_bRouteNoMem);
}

// Blocks whose costs lie within a byte of their cheapest and blocks as wide as the cost range,
// from 0 and up to its top: every element comes out, in ascending order.
TEST_F(Queue, BlocksOfEveryCostSpanComeOutAscending) {
  struct Case {
    uint32_t base, span;
  };
  // The spans sit on both sides of what one, two and three bytes can hold (255 and 256, 65535 and
  // 65536, 16777215 and 16777216). No base plus span wraps: 0xFFFFFF00 + 255 is exactly
  // 0xFFFFFFFF.
  const Case cases[] = {{0, 0},
                        {1000, 255},
                        {1000, 256},
                        {7, 65535},
                        {7, 65536},
                        {0, 16777215},
                        {5, 16777216},
                        {0, 0xFFFFFFFFu},
                        {0xFFFFFF00u, 255},
                        {0xFFFF0000u, 65535},
                        {0x80000000u, 0x7FFFFFFFu}};
  std::mt19937 rng(17);
  for (const Case& c : cases) {
    SearchQueue* q = &m_stRoadHeap[0];
    std::vector<uint32_t> costs;
    // The span is widened to 64 bits before 1 is added. In 32 bits 0xFFFFFFFF + 1 would be 0 and
    // the modulo a division by zero.
    for (int i = 0; i < 2000; ++i) {
      // Repeats and both ends of the span among the draws.
      const uint32_t r = rng() % 8 == 0 ? (rng() % 2 ? c.span : 0)
                                        : static_cast<uint32_t>(rng() % (uint64_t{c.span} + 1));
      costs.push_back(c.base + r);
      Route_DjInsert(q, Make(costs.back()));
    }
    std::sort(costs.begin(), costs.end());
    EXPECT_EQ(Drain(q), costs) << "base " << c.base << " span " << c.span;
    // Each case starts on a new queue. The last Route_DjInit of the loop is matched by the
    // Route_DjFree in TearDown.
    Route_DjFree();
    ASSERT_EQ(Route_DjInit(), 1);
  }
  EXPECT_FALSE(m_bRouteNoMem);
}

// The block a cost goes to, over block keys with repeats on and across blocks 8 and 16 and at
// the ends, for every cost from the first key to past the last: the last block when the cost
// reaches its key, else the first block after block 0 keyed the cost, else the last keyed below.
TEST(QueueBlocks, ACostGoesToTheBlockItsKeysName) {
  const std::vector<std::vector<uint32_t>> keySets = {
      {10, 20, 30},
      {10, 10, 10, 20},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
      {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 9},
      {0, 2, 4, 6, 8, 10, 12, 14, 14, 14, 16, 18, 20, 22, 24, 26, 28, 28, 30, 32, 34},
      {0, 2, 4, 6, 8, 10, 12, 16, 16, 16, 16, 18, 20, 22, 24, 26, 26, 26, 26, 30, 34, 40},
      {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 7},
  };
  std::vector<uint32_t> many;  // forty blocks, every key twice
  for (uint32_t k = 0; k < 40; ++k) many.insert(many.end(), {k * 10, k * 10});
  std::vector<std::vector<uint32_t>> all = keySets;
  all.push_back(many);
  for (const auto& keys : all) {
    // The blocks are built by hand with just their keys set, so the lookup is tested without
    // inserting anything and without the fixture's queues.
    std::vector<QueueBlock> blocks(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) blocks[i].ulKey = keys[i];
    SearchQueue q{};
    q.pBlocks = blocks.data();
    q.nBlockCount = static_cast<int>(blocks.size());
    const int last = q.nBlockCount - 1;
    for (uint32_t cost = keys.front(); cost <= keys.back() + 1; ++cost) {
      // The expected block comes from a plain linear scan. With keys 10, 10, 10, 20, cost 10 gives
      // block 1, cost 15 stops at block 3 and steps back to 2, and costs 20 and 21 give the last
      // block, 3. The scan cannot run off the end because the cost is below the last key there.
      int want = last;
      if (cost < keys[last]) {
        int h = 1;
        while (keys[h] < cost) ++h;
        want = keys[h] == cost ? h : h - 1;
      }
      EXPECT_EQ(Route_FindBlockByLength(&q, cost), want) << keys.size() << " blocks, cost " << cost;
    }
  }
}

TEST_F(Queue, IterationVisitsEveryElementAndRemovalKeepsOrder) {
  SearchQueue* q = &m_stRoadHeap[0];
  std::mt19937 rng(5);
  std::multiset<uint32_t> all;
  for (int i = 0; i < 3000; ++i) {
    const uint32_t c = rng() % 5000;
    Route_DjInsert(q, Make(c));
    all.insert(c);
  }
  int seen = 0;
  for (SearchLink* e = Route_FirstDj(q); e != nullptr; e = Route_NextDj(q)) ++seen;
  EXPECT_EQ(seen, 3000);
  // Raise one element's cost as the re-plan U-turn does.
  SearchLink* target = nullptr;
  // Any element of the lowest cost will do, as equal costs look the same in the expected set. The
  // loop ends right after the removal, so the iteration is not continued from a removed element.
  for (SearchLink* e = Route_FirstDj(q); e != nullptr; e = Route_NextDj(q)) {
    if (e->ulCost == *all.begin()) {
      target = e;
      Route_RemoveCurrentDj(q);
      break;
    }
  }
  ASSERT_NE(target, nullptr);
  // Erasing by iterator drops one copy; erasing by value would drop every element of that cost.
  all.erase(all.begin());
  // The cost changes while the element is out of the queue, since its place there depends on the
  // cost. 4999 is the highest cost the draws can give.
  target->ulCost = 4999;
  all.insert(4999);
  Route_DjInsert(q, target);
  std::vector<uint32_t> out = Drain(q);
  EXPECT_EQ(out, std::vector<uint32_t>(all.begin(), all.end()));
}

TEST(SearchMemory, RingGrowsAtThe512thTakeAndReturnsAreReusedAfterTheNewOnes) {
  m_bRouteNoMem = false;
  ASSERT_EQ(Route_InitDJMem(), 1);
  std::vector<SearchLink*> taken;
  // After 511 takes one of the first 512 elements is left. The next take doubles the ring and adds
  // a second chunk.
  for (int i = 0; i < 511; ++i) taken.push_back(Route_GetNewDJRoadLink());
  EXPECT_EQ(m_stDJRing.ulSize, 512u);
  EXPECT_EQ(m_stDJRoadMem.ulHanded, 512u);
  taken.push_back(Route_GetNewDJRoadLink());
  EXPECT_EQ(m_stDJRing.ulSize, 1024u);
  EXPECT_EQ(m_stDJRoadMem.ulHanded, 1024u) << "two chunks";
  SearchLink* returned = taken[3];
  Route_DeleteDJ(returned);
  std::set<SearchLink*> fresh;
  // These takes use up the 512 elements of the second chunk, which were queued before the returned
  // one, so the take after them gets it back.
  for (int i = 0; i < 512; ++i) fresh.insert(Route_GetNewDJRoadLink());
  EXPECT_EQ(fresh.count(returned), 0u) << "the 512 new ones come first";
  EXPECT_EQ(Route_GetNewDJRoadLink(), returned);
  Route_FreeDJMem();
}

TEST(SearchMemory, ChunkPoolStartsChunksEvery512AndGrowsItsTable) {
  ChunkPool pool;
  Route_MemoryInit(&pool, 12);
  uint8_t* first = nullptr;
  // 512 * 8 elements fill exactly eight chunks. Within a chunk elements lie 12 bytes apart, so the
  // 512th starts 511 * 12 = 6132 bytes after the first.
  for (int k = 1; k <= 512 * 8; ++k) {
    auto* p = static_cast<uint8_t*>(Route_GetNewElement(&pool));
    ASSERT_NE(p, nullptr);
    if (k == 1) first = p;
    if (k == 512) {
      EXPECT_EQ(p, first + 511 * 12) << "the 512th is the last of the first chunk";
    }
    if (k == 513) {
      EXPECT_EQ(p, pool.ppChunks[1]);
    }
  }
  EXPECT_EQ(pool.nTableSize, 8);
  ASSERT_NE(Route_GetNewElement(&pool), nullptr);
  EXPECT_EQ(pool.nTableSize, 9) << "the ninth chunk grows the table";
  Route_MemoryFree(&pool);
  EXPECT_EQ(pool.ppChunks, nullptr);
}

TEST(SearchMemory, TrafficCopyKeepsStatesTwoToSix) {
  auto& d = routetest::TheDoubles();
  // The second value is the state: 3 and 2 are kept, 1 and 7 fall outside the range. The other two
  // cases expect an empty copy, once with the option off and once with no table to fetch.
  d.events = {{11, 3, 0, 0}, {12, 1, 0, 0}, {13, 7, 0, 0}, {14, 2, 0, 0}};
  struct Case {
    int setting;
    bool table;
    std::vector<uint32_t> kept;
  } cases[] = {{1, true, {11, 14}}, {0, true, {}}, {1, false, {}}};
  for (const Case& c : cases) {
    g_kqNEGlobal.cRoutePlanOption = static_cast<uint8_t>(c.setting);
    d.haveEvents = c.table;
    Route_InitRoute();
    ASSERT_EQ(g_lIdCnt, static_cast<int32_t>(c.kept.size()));
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(g_pstEventSDT[i].ulRoadId, c.kept[i]);
    Route_FreeRoute();
    EXPECT_EQ(g_lIdCnt, 0);
    EXPECT_EQ(g_pstEventSDT, nullptr);
  }
  // The option and the doubles outlive this test, so both go back to off for the tests that run
  // after it.
  g_kqNEGlobal.cRoutePlanOption = 0;
  d.haveEvents = false;
}

}  // namespace
