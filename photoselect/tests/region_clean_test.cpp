// Region cleaning: which piece Erase_Region keeps and what Fill_Region fills.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "photoselect/region_clean.h"

#include "rect_sides.h"
#include "region_clean_reference.h"

namespace {

// A mask drawn as text, '#' selected.
struct Mask {
  int w = 0, h = 0;
  std::vector<unsigned char> m;
  // The first row sets the width, so there must be at least one row and all rows must be equally
  // long.
  explicit Mask(const std::vector<std::string>& rows)
      : w(static_cast<int>(rows[0].size())), h(static_cast<int>(rows.size())) {
    for (const auto& r : rows)
      for (char c : r) m.push_back(c == '#' ? 1 : 0);
  }
  std::vector<std::string> text() const {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
      std::string r;
      for (int x = 0; x < w; ++x) {
        const unsigned char v = m[static_cast<size_t>(y * w + x)];
        // Anything other than 0 or 1 prints as '?', so a working mark left behind by the cleaning
        // shows in the comparison.
        r += v == 1 ? '#' : v == 0 ? '.' : '?';
      }
      rows.push_back(r);
    }
    return rows;
  }
};

// One drawing before and after the call, with the two rectangles expected from it. The changed one
// bounds the pixels that were erased; {10, 0, 5, 0} is its empty form for a 10 x 5 mask.
struct EraseCase {
  const char* name;
  std::vector<std::string> in;
  std::vector<std::string> out;
  std::vector<int> object;  // left, right, top, bottom afterwards
  std::vector<int> changed;
};

TEST(EraseRegion, KeepsThePieceWithTheMostInsidePixels) {
  // A piece's size counts the selected pixels within its outline, not the outline itself: a 3x3
  // square has 1, a 4x4 block 4, a 5x5 block 9, and a lone pixel 0. On a tie the piece whose first
  // pixel comes later, row by row, is kept.
  const std::vector<EraseCase> cases = {
      {"one piece stays, object is its box",
       {"..........", "..####....", "..#..#....", "..####....", ".........."},
       {"..........", "..####....", "..#..#....", "..####....", ".........."},
       {2, 5, 1, 3},
       {10, 0, 5, 0}},
      {"equal inside size: the later start wins",
       {"..........", ".####.####", ".####.####", ".####.####", ".####.####"},
       {"..........", "......####", "......####", "......####", "......####"},
       {6, 9, 1, 4},
       {1, 4, 1, 4}},
      {"a bigger earlier piece beats a later smaller one",
       {"#####.....", "#####..###", "#####..###", "#####..###", "#####....."},
       {"#####.....", "#####.....", "#####.....", "#####.....", "#####....."},
       {0, 4, 0, 4},
       {7, 9, 1, 3}},
      {"a lone pixel has size 0 and loses to a 3x3 square",
       {"#.........", "..........", "......###.", "......###.", "......###."},
       {"..........", "..........", "......###.", "......###.", "......###."},
       {6, 8, 2, 4},
       {0, 0, 0, 0}},
      {"two lone pixels: the later one stays",
       {"#.........", "..........", "..........", "..........", ".......#.."},
       {"..........", "..........", "..........", "..........", ".......#.."},
       {7, 7, 4, 4},
       {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Mask m(c.in);
    // Works as input and output: it limits where pieces are looked for, then comes back as the box
    // of the piece that was kept. It therefore starts as the whole image.
    qm_rect object{0, m.w - 1, 0, m.h - 1};
    qm_rect changed{m.w, 0, m.h, 0};
    Erase_Region(m.m.data(), m.w, m.h, &object, &changed);
    EXPECT_EQ(m.text(), c.out) << c.name;
    EXPECT_EQ(Rect(object), c.object) << c.name;
    EXPECT_EQ(Rect(changed), c.changed) << c.name;
  }
}

TEST(EraseRegion, WorksOnlyInsideTheObjectRectangle) {
  Mask m({"##....##", "##....##", "........"});
  qm_rect object{-5, 3, -2, 9};  // clipped to columns 0-3
  qm_rect changed{8, 0, 3, 0};
  // Both blocks have inside size 0, so over the full width the right one would win the tie and the
  // left one would go. Clipped to columns 0-3, the call sees just the left block and keeps it.
  Erase_Region(m.m.data(), m.w, m.h, &object, &changed);
  EXPECT_EQ(m.text(), (std::vector<std::string>{"##....##", "##....##", "........"}));
  EXPECT_EQ(Rect(object), (std::vector<int>{0, 1, 0, 1}));
  // No rows: untouched, object empty.
  qm_rect none{0, 7, 2, 1};
  Erase_Region(m.m.data(), m.w, m.h, &none, &changed);
  // Top 2 lies below bottom 1, so there is nothing to scan. The rectangle is still rewritten, to
  // the empty form for this 8 x 3 mask.
  EXPECT_EQ(Rect(none), (std::vector<int>{8, 0, 3, 0}));
  EXPECT_EQ(m.text()[0], "##....##");
}

TEST(FillRegion, FillsTheHoleOfARingAndReportsIt) {
  Mask m(
      {".........", "..#####..", "..#...#..", "..#...#..", "..#...#..", "..#####..", "........."});
  qm_rect changed{9, 0, 7, 0};
  // The limits are inclusive, so 8 and 6 stand for the last column and row of the 9 x 7 mask.
  Fill_Region(m.m.data(), m.w, m.h, 0, 8, 0, 6, &changed);
  EXPECT_EQ(m.text(), (std::vector<std::string>{".........", "..#####..", "..#####..", "..#####..",
                                                "..#####..", "..#####..", "........."}));
  // Just the nine hole pixels are reported; the ring around them was already selected.
  EXPECT_EQ(Rect(changed), (std::vector<int>{3, 5, 2, 4}));
}

TEST(FillRegion, PiecesOnTheImageEdgesAndOutsideTheRectangle) {
  // Rings touching the left and right edges: their marks fall into the grid's border.
  Mask m({"####...####", "#..#...#..#", "####...####"});
  qm_rect changed{11, 0, 3, 0};
  // The rectangle reaches past all four sides and is clipped to columns 0-10 and rows 0-2.
  Fill_Region(m.m.data(), m.w, m.h, -3, 20, -1, 5, &changed);
  EXPECT_EQ(m.text(), (std::vector<std::string>{"####...####", "####...####", "####...####"}));
  // One rectangle covers both holes, columns 1-2 and 8-9, so it also spans the untouched columns
  // between them.
  EXPECT_EQ(Rect(changed), (std::vector<int>{1, 9, 1, 1}));
  // A ring outside the rectangle is left alone.
  Mask n({"###....", "#.#....", "###...."});
  qm_rect c2{7, 0, 3, 0};
  // Columns 4-6 hold no selected pixel, so no outline is traced and the hole at (1, 1) stays open.
  Fill_Region(n.m.data(), n.w, n.h, 4, 6, 0, 2, &c2);
  EXPECT_EQ(n.text()[1], "#.#....");
  EXPECT_EQ(Rect(c2), (std::vector<int>{7, 0, 3, 0}));
}

// A speckled mask as a brush leaves it: random pixels at the given density, over which sit
// filled blobs and rings (holes, islands in the holes, pieces touching each other diagonally).
std::vector<unsigned char> Speckled(int w, int h, double density, std::mt19937& rng) {
  std::vector<unsigned char> m(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::bernoulli_distribution dot(density);
  for (auto& v : m) v = dot(rng) ? 1 : 0;
  const int shapes = static_cast<int>(rng() % 12);
  for (int s = 0; s < shapes; ++s) {
    const int cx = static_cast<int>(rng() % static_cast<unsigned>(w));
    const int cy = static_cast<int>(rng() % static_cast<unsigned>(h));
    // Radii run from 2 to 15, so on the smaller masks a shape can cover most of the image or hang
    // over its edge.
    const int r = 2 + static_cast<int>(rng() % 14);
    // One shape in three is solid. In the others the hole has half the radius: 15 leaves the
    // pixels nearer than 7 as they were.
    const int hole = static_cast<int>(rng() % 3) == 0 ? 0 : r / 2;
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) {
        // Centres lie anywhere in the image, so shapes near a side are cut off there, which gives
        // pieces that touch the border.
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 > r * r) continue;
        // The hole keeps its speckles: islands inside a ring.
        if (d2 >= hole * hole) m[static_cast<size_t>(y * w + x)] = 1;
      }
    }
  }
  return m;
}

// The cleaning scans each piece over its own rectangle; the mask and both rectangles must come
// out exactly as when every scan covered all the pieces traced before it.
TEST(RegionClean, SameMaskAsScanningEveryPieceOverAllEarlierOnes) {
  // The fixed seed repeats the same sequence of draws on every run, so a failing round can be
  // reproduced from its number.
  std::mt19937 rng(91);
  for (int round = 0; round < 400; ++round) {
    const int w = 8 + static_cast<int>(rng() % 90), h = 8 + static_cast<int>(rng() % 70);
    // From 0.05 to just under 0.65: from scattered single pixels to masks where most pixels join
    // up into large, ragged pieces.
    const double density = 0.05 + 0.6 * static_cast<double>(rng() % 100) / 100.0;
    const std::vector<unsigned char> in = Speckled(w, h, density, rng);
    // Mostly the whole image, sometimes a rectangle reaching past its sides.
    int left = 0, right = w - 1, top = 0, bottom = h - 1;
    if (round % 3 == 2) {
      // Left starts between -4 and w - 5 and the width is drawn separately, so the right side may
      // pass the last column or stay below 0. For w = 8, left is -4 to 3 and right at most 10. The
      // rows work the same way.
      left = static_cast<int>(rng() % static_cast<unsigned>(w)) - 4;
      top = static_cast<int>(rng() % static_cast<unsigned>(h)) - 4;
      right = left + static_cast<int>(rng() % static_cast<unsigned>(w));
      bottom = top + static_cast<int>(rng() % static_cast<unsigned>(h));
    }
    const std::string what = "round " + std::to_string(round) + ", " + std::to_string(w) + "x" +
                             std::to_string(h) + ", density " + std::to_string(density);

    std::vector<unsigned char> ours = in, theirs = in;
    // Each version gets its own copy of both rectangles, since the erasing rewrites them along
    // with the mask.
    qm_rect object{left, right, top, bottom}, refObject = object;
    qm_rect changed{w, 0, h, 0}, refChanged = changed;
    Erase_Region(ours.data(), w, h, &object, &changed);
    region_clean_reference::Erase(theirs.data(), w, h, &refObject, &refChanged);
    ASSERT_EQ(ours, theirs) << "erase, " << what;
    ASSERT_EQ(Rect(object), Rect(refObject)) << "erase, " << what;
    ASSERT_EQ(Rect(changed), Rect(refChanged)) << "erase, " << what;

    // Erasing has altered both masks. Filling starts again from the drawn one, so that it meets
    // all the pieces and not just the single one left over.
    ours = in;
    theirs = in;
    changed = refChanged = qm_rect{w, 0, h, 0};
    // Passes the drawn limits rather than object, which by now holds the box of the kept piece.
    Fill_Region(ours.data(), w, h, left, right, top, bottom, &changed);
    region_clean_reference::Fill(theirs.data(), w, h, left, right, top, bottom, &refChanged);
    ASSERT_EQ(ours, theirs) << "fill, " << what;
    ASSERT_EQ(Rect(changed), Rect(refChanged)) << "fill, " << what;
  }
}

}  // namespace
