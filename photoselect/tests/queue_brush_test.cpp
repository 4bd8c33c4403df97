// Priority queue order and the smart brush's grow, shrink and plain operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "photoselect/er_selection.h"

namespace {

// Reference order: the list sorted by cost, equals first in first out while the list holds at
// most step entries, last in first out beyond.
struct ModelQueue {
  int step;
  std::vector<node*> items;
  // The tie rule depends on the count before insertion. With step 3, a push that finds 3 entries
  // still goes behind its equals, and one that finds 4 goes in front of them.
  void push(node* n) {
    size_t i = 0;
    if (static_cast<int>(items.size()) <= step) {
      while (i < items.size() && items[i]->cost <= n->cost) ++i;
    } else {
      while (i < items.size() && items[i]->cost < n->cost) ++i;
    }
    items.insert(items.begin() + static_cast<long>(i), n);
  }
};

// Empties the queue and returns the x of each node in pop order; the queue tests use x as the
// node's identity.
std::vector<int> Drain(D_Queue& q) {
  std::vector<int> ids;
  while (!q.empty()) ids.push_back(q.pop()->x);
  return ids;
}

TEST(DQueue, EqualCostsFirstInFirstOutUpToStepThenLastInFirstOut) {
  D_Queue q;
  q.step = 3;
  std::vector<node> n(5);
  for (int i = 0; i < 5; ++i) {
    n[i] = node{i + 1, 0, 5, 0, nullptr, nullptr};
    ASSERT_EQ(q.push(&n[i]), 1);
  }
  // Pushes 2-4 saw at most 3 entries (after the others); push 5 saw 4 (in front).
  EXPECT_EQ(Drain(q), (std::vector<int>{5, 1, 2, 3, 4}));
  EXPECT_EQ(q.size, 0);
}

TEST(DQueue, MatchesReferenceOrderUnderPushPopAndReprioritise) {
  // Small steps make the list cross the limit often, so both tie rules get used.
  for (int step : {1, 2, 7}) {
    std::mt19937 rng(static_cast<unsigned>(step));
    D_Queue q;
    q.step = step;
    ModelQueue model{step, {}};
    // Both queues hold pointers into the pool, so it must never be resized. Each of the 3000
    // rounds takes at most one new node, so 4000 are enough.
    std::vector<node> pool(4000);
    size_t used = 0;
    for (int round = 0; round < 3000; ++round) {
      // 0-5 push, 6-7 pop, 8-9 lower a cost. A pop drawn on an empty queue does nothing, since the
      // last branch needs two entries.
      const unsigned op = rng() % 10;
      if (op < 6 && used < pool.size()) {
        node* n = &pool[used];
        *n = node{static_cast<int>(used), 0, static_cast<int>(rng() % 20), 0, nullptr, nullptr};
        ++used;
        ASSERT_EQ(q.push(n), 1);
        model.push(n);
      } else if (op < 8 && !model.items.empty()) {
        ASSERT_FALSE(q.empty());
        node* a = q.pop();
        // Compares the nodes themselves rather than their costs, so a wrong order among equal
        // costs fails too.
        ASSERT_EQ(a, model.items.front()) << "step " << step << " round " << round;
        model.items.erase(model.items.begin());
      } else if (model.items.size() > 1) {
        // Lower one entry's cost, as the region growing does.
        const size_t i = rng() % model.items.size();
        node* n = model.items[i];
        // A cost of 0 cannot go lower, and the remainder below would divide by zero.
        if (n->cost == 0) continue;
        model.items.erase(model.items.begin() + static_cast<long>(i));
        // The node has to leave the list before its cost changes, because its place there rests on
        // the old cost. Pushed again, it counts as a new arrival among its equals.
        q.unlink(n);
        // Subtracts 1 to cost, so a cost of 5 becomes 0 to 4 and never negative.
        n->cost -= 1 + static_cast<int>(rng() % static_cast<unsigned>(n->cost));
        ASSERT_EQ(q.push(n), 1);
        model.push(n);
      }
      ASSERT_EQ(q.size, static_cast<int>(model.items.size()));
    }
    std::vector<int> want;
    for (node* n : model.items) want.push_back(n->x);
    EXPECT_EQ(Drain(q), want) << "step " << step;
  }
}

// Rounds to the nearest whole distance: (1, 1) is 1.41 and counts as 1, (2, 2) is 2.83 and counts
// as 3.
int Distance(int dx, int dy) {
  return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5);
}

struct Image {
  int w, h;
  std::vector<int> px;
  std::vector<unsigned char> mask;
  Image(int w_, int h_, int colour = 0xFF808080)
      : w(w_),
        h(h_),
        px(static_cast<size_t>(w_ * h_), colour),
        mask(static_cast<size_t>(w_ * h_), 0) {}
  unsigned char& m(int x, int y) { return mask[static_cast<size_t>(y * w + x)]; }
};

// Left and top start past the image and right and bottom at 0, so the first pixel taken in by
// minimum and maximum sets all four sides.
qm_rect Empty(const Image& im) { return qm_rect{im.w, 0, im.h, 0}; }

// What must hold between two operations: no temporary marks in the mask, no node left in the
// brush's map, and an empty queue. The next stroke starts from these.
void ExpectClean(const ER_selection& b, const Image& im) {
  for (unsigned char v : im.mask) ASSERT_LE(v, 1);
  for (int i = 0; i < (2 * b.r + 1) * (2 * b.r + 1); ++i) ASSERT_EQ(b.nodeMap[i], nullptr);
  ASSERT_EQ(b.queue->size, 0);
}

TEST(ERSelection, TemplateFollowsTheDistanceRules) {
  struct Case {
    int r, c;
  };
  for (Case k : {Case{0, 1}, Case{10, 1}, Case{6, 6}, Case{5, 9}, Case{20, 5}}) {
    ER_selection b;
    ASSERT_EQ(b.initial(k.r, k.c), 1);
    int nonZero = 0;
    for (int dy = -k.r; dy <= k.r; ++dy) {
      for (int dx = -k.r; dx <= k.r; ++dx) {
        const int d = Distance(dx, dy);
        // The rim is tested first, so it stays rim even when the centre reaches that far. The
        // centre is not cut at the radius: with r 5 and c 9 the corner (5, 5), at distance 7, is a
        // centre cell.
        const int want = d == k.r ? 1 : d <= k.c ? 3 : d < k.r ? 2 : 0;
        ASSERT_EQ(b.templ[(dy + k.r) * (2 * k.r + 1) + dx + k.r], want)
            << k.r << " " << dx << "," << dy;
        nonZero += want != 0;
      }
    }
    EXPECT_EQ(b.cellCount, nonZero);
    // A hundredth of the cell count, but at least 1: 199 cells give 1, 200 give 2.
    EXPECT_EQ(b.queue->step, nonZero / 100 > 1 ? nonZero / 100 : 1);
  }
}

TEST(ERSelection, RadiusZeroIsOneRimCell) {
  ER_selection b;
  ASSERT_EQ(b.initial(0, 1), 1);
  EXPECT_EQ(b.cellCount, 1);
  // Distance 0 equals the radius, and the rim rule comes before the centre rule.
  EXPECT_EQ(b.templ[0], ER_selection::kRim);
  Image im(5, 5);
  qm_rect changed = Empty(im);
  // With a rim and nothing inside it, the smart brush has no pixel to select. The plain brush
  // below does paint its rim.
  b.DoSelection(im.px.data(), im.mask.data(), im.w, im.h, 2, 2, &changed);
  EXPECT_EQ(std::vector<unsigned char>(25, 0), im.mask);
  EXPECT_EQ(changed.left, 5);
  EXPECT_EQ(changed.top, 5);
  b.Brush_Add(im.mask.data(), im.w, im.h, 2, 2, &changed);
  EXPECT_EQ(im.m(2, 2), 1);
  EXPECT_EQ((std::vector<int>{changed.left, changed.right, changed.top, changed.bottom}),
            (std::vector<int>{2, 2, 2, 2}));
  ExpectClean(b, im);
}

TEST(ERSelection, CentreCoveringTheDiscSelectsAndClearsExactlyInsideTheRim) {
  ER_selection b;
  // The centre takes every cell inside the rim, which leaves none for the colours to decide; the
  // random colours below must make no difference.
  ASSERT_EQ(b.initial(6, 6), 1);
  Image im(21, 21);
  std::mt19937 rng(3);
  for (int& p : im.px) p = static_cast<int>(0xFF000000u | (rng() & 0xFFFFFF));
  // Some rim pixels selected beforehand: they stay as they were.
  im.m(10 + 6, 10) = 1;
  std::vector<unsigned char> before = im.mask;
  qm_rect changed = Empty(im);
  b.DoSelection(im.px.data(), im.mask.data(), im.w, im.h, 10, 10, &changed);
  for (int y = 0; y < im.h; ++y) {
    for (int x = 0; x < im.w; ++x) {
      const int d = Distance(x - 10, y - 10);
      const unsigned char want = d < 6 ? 1 : before[static_cast<size_t>(y * im.w + x)];
      ASSERT_EQ(im.m(x, y), want) << x << "," << y;
    }
  }
  ExpectClean(b, im);
  // Emptied again so that the sides checked below come from the shrinking alone.
  changed = Empty(im);
  b.DeSelection(im.px.data(), im.mask.data(), im.w, im.h, 10, 10, &changed);
  EXPECT_EQ(im.mask, before);
  // The outermost cleared pixels are at distance 5, hence 10 - 5 to 10 + 5; the rim at distance 6
  // is not reported.
  EXPECT_EQ((std::vector<int>{changed.left, changed.right, changed.top, changed.bottom}),
            (std::vector<int>{5, 15, 5, 15}));
  ExpectClean(b, im);
}

TEST(ERSelection, GrowStopsAtTheColourEdge) {
  // A red disc of radius 5 on blue, the brush (r 10, c 1) at its centre: the centre family owns
  // the red pixels for free, the rim family the blue ones.
  Image im(31, 31, static_cast<int>(0xFF0000FFu));
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x)
      if (Distance(x - 15, y - 15) <= 5)
        im.px[static_cast<size_t>(y * im.w + x)] = static_cast<int>(0xFFFF0000u);
  ER_selection b;
  // Only distances 0 and 1 belong to the centre and only 10 to the rim, so the cells at 2 to 9
  // have to be won through colour.
  ASSERT_EQ(b.initial(10, 1), 1);
  qm_rect changed = Empty(im);
  b.DoSelection(im.px.data(), im.mask.data(), im.w, im.h, 15, 15, &changed);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x)
      ASSERT_EQ(im.m(x, y), Distance(x - 15, y - 15) <= 5 ? 1 : 0) << x << "," << y;
  EXPECT_EQ((std::vector<int>{changed.left, changed.right, changed.top, changed.bottom}),
            (std::vector<int>{10, 20, 10, 20}));
  // Shrinking from a blue rim that is not selected leaves the disc only where the rim reaches
  // more cheaply: the whole red disc goes.
  changed = Empty(im);
  b.DeSelection(im.px.data(), im.mask.data(), im.w, im.h, 15, 15, &changed);
  EXPECT_EQ(im.mask, std::vector<unsigned char>(im.mask.size(), 0));
  ExpectClean(b, im);
}

TEST(ERSelection, OutOfRangeCentresChangeNothing) {
  ER_selection b;
  ASSERT_EQ(b.initial(3, 1), 1);
  Image im(10, 8);
  struct Case {
    int x, y;
  };
  // The smart brush refuses centres on the outermost rows and columns as well as those outside.
  // For the huge y, a pixel index worked out in int would overflow.
  for (Case c : {Case{0, 4}, Case{4, 0}, Case{9, 4}, Case{4, 7}, Case{-100, 4}, Case{4, 1 << 30}}) {
    qm_rect changed = Empty(im);
    b.DoSelection(im.px.data(), im.mask.data(), im.w, im.h, c.x, c.y, &changed);
    EXPECT_EQ(im.mask, std::vector<unsigned char>(80, 0)) << c.x << "," << c.y;
    EXPECT_EQ(changed.left, 10);
    EXPECT_EQ(changed.top, 8);
  }
  // Shrinking on an unselected pixel does nothing either.
  im.m(5, 5) = 1;
  qm_rect changed = Empty(im);
  // The selected pixel (5, 5) is at distance 1 from this centre, well within reach, so it survives
  // only because the stroke does not start.
  b.DeSelection(im.px.data(), im.mask.data(), im.w, im.h, 4, 4, &changed);
  EXPECT_EQ(im.m(5, 5), 1);
  // The plain brush clips its window at the image edge and ignores far-away centres.
  b.Brush_Add(im.mask.data(), im.w, im.h, 0, 0, &changed);
  EXPECT_EQ(im.m(0, 0), 1);
  EXPECT_EQ(im.m(3, 0), 1);
  std::vector<unsigned char> kept = im.mask;
  // Adding the radius to such a centre would overflow int, so it has to be ruled out beforehand.
  b.Brush_Add(im.mask.data(), im.w, im.h, INT32_MAX, INT32_MIN, &changed);
  // With radius 3, a centre at column -4 reaches column -1, just short of the image.
  b.Brush_Del(im.mask.data(), im.w, im.h, -4, 4, &changed);
  EXPECT_EQ(im.mask, kept);
  b.Brush_Del(im.mask.data(), im.w, im.h, 0, 0, &changed);
  EXPECT_EQ(im.m(0, 0), 0);
  EXPECT_EQ(im.m(5, 5), 1);
}

TEST(ERSelection, EveryOperationLeavesOnlyZerosAndOnes) {
  Image im(40, 30);
  std::mt19937 rng(7);
  // With only four colours, neighbours often match exactly and cost ties are common.
  for (int& p : im.px) p = static_cast<int>(0xFF000000u | (rng() % 4) * 0x402010u);
  ER_selection b;
  ASSERT_EQ(b.initial(7, 2), 1);
  for (int i = 0; i < 200; ++i) {
    // Centres run from -2 to 41 across and from -2 to 31 down, so some strokes fall on the edge or
    // outside. The mask carries over from one stroke to the next.
    const int x = static_cast<int>(rng() % 44) - 2;
    const int y = static_cast<int>(rng() % 34) - 2;
    qm_rect changed = Empty(im);
    std::vector<unsigned char> before = im.mask;
    switch (rng() % 4) {
      case 0:
        b.DoSelection(im.px.data(), im.mask.data(), im.w, im.h, x, y, &changed);
        break;
      case 1:
        b.DeSelection(im.px.data(), im.mask.data(), im.w, im.h, x, y, &changed);
        break;
      case 2:
        b.Brush_Add(im.mask.data(), im.w, im.h, x, y, &changed);
        break;
      default:
        b.Brush_Del(im.mask.data(), im.w, im.h, x, y, &changed);
        break;
    }
    ExpectClean(b, im);
    // Every change lies inside the reported rectangle.
    for (int yy = 0; yy < im.h; ++yy)
      for (int xx = 0; xx < im.w; ++xx)
        if (before[static_cast<size_t>(yy * im.w + xx)] != im.m(xx, yy)) {
          // The rectangle may be larger than the change but never smaller. If it is still empty,
          // left is 40 and any changed pixel fails here.
          ASSERT_GE(xx, changed.left);
          ASSERT_LE(xx, changed.right);
          ASSERT_GE(yy, changed.top);
          ASSERT_LE(yy, changed.bottom);
        }
  }
}

}  // namespace
