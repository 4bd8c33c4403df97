// Pen styles: the dot and crayon shapes, the walkers' spacing and clamping, highlighter blending,
// erasing under newer objects and the redraw of a stroke inside a clip rectangle.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "zqv_pen.h"

namespace {

// The crayon variants as the Part lists them: rows separated by spaces, variants by " | ".
const char* const kCrayonText[10] = {
    ". | # | # | . | # | .",
    ".# #. | .# .. | #. .. | .. #. | .# .# | .. .#",
    "..# .#. #.. | .#. ..# #.. | #.. .#. #.. | #.. ..# .#. | #.. ... ..# | .#. #.. ..#",
    "...# #... .#.. ..#. | #... ...# ..#. .#.. | ..#. .... .#.. #..# | #.#. .#.. .... ...# | .... "
    "#... ..## .#.. | .... #..# ..#. .#..",
    "...#. ..#.. #.... ..... .#..# | ...#. .#... ..... .#... ..#.. | .#... ....# ..#.. .#..# ...#. "
    "| ..#.. .#.#. ..... .#... ..#.. | ..... .#.#. ..... .#.#. ..... | ..#.. ..... #...# ..... "
    "#..#.",
    "#....# ...#.. .#.... ..##.. ..#... ....#. | .#..#. .....# ..#... ...#.. #...#. .#.... | "
    "...#.. .#.... ...#.. #..... .#...# ..#.#. | ..#... #...#. ...#.. ..#... .#..#. ...#.. | "
    "..#... #..... ...#.. .#.... ...... .#.#.# | .#.... ...... .#.#.. .....# #..... ...#..",
    "...#... .....#. ..#.... .#..#.. ......# ..#.... ....#.. | ..#.... ....#.. #.#.... .....#. "
    "...#... ......# ....... | ..#.#.. ....... ..#.... ...#.#. .#..... ....#.. ......# | ....#.. "
    "..#.... .#..... ...#... ..#.... .....#. .#..... | ....#.. .#...#. ....... .#.#... ....... "
    "..#..#. ......# | .#..... .....#. .#..... ....... ..#.... ....... .....#.",
    "..#.#..# #....... ....#... ..#..#.. ....#.#. .#...... ...#.... .....#.. | .#...... .......# "
    "..#.#... #....... ......#. ..#..... .....#.. ...#...# | ..#..... .....#.. #...#... .......# "
    "..#.#... .#....#. ........ ...#.... | ...#.... #....... .#..#..# ...#.... ......#. .#...... "
    "....#... ..#..... | ......#. ...#.... #....#.. ......#. ..#..... .....#.. .#.....# ....#... | "
    "....#... ...#.... ..#..... .#...... ......#. ...#.... .....#.. ..#.....",
    "...#..... .....#... ...#..... ..#...#.. ....#...# .#....... ......#.. ......... ..#.#.... | "
    "....#.... ......#.. ...#..... .......#. #........ ...#..#.. .#....... ..#....#. .....#... | "
    ".....#... ...#..... ......#.. ..#...... ....#.... .......#. ..#...... ......#.. ..#...... | "
    "....#.... ..#...... .....#... ..#...... #...#..#. ......... ...#.#... .#....... ....#.... | "
    "....#.... ......... .#..#.... ..#...#.# ......... ..#....#. .....#... .......#. ......... | "
    "....#.... .#.....#. ..#..#... ..#...#.. #...#...# ..#...#.. ....#.... .#.....#. ....#....",
    ".........# #......... ......#... ..#.#..#.. ........#. ...#.#.... .#........ .....#...# "
    "...#...#.. ....#..... | .#..#..... ......#... .......... #.#....... ....#...#. .#........ "
    "......#..# ...#...... .......#.. ....#..... | ...#...... #.....#... .......... ..#...#... "
    "....#...#. .#........ .........# ...#...#.. #......... ....#..... | .......... ..#....... "
    "........#. ....#..... #........# ......#... ...#...... .......#.. #......... ....#..... | "
    "...#...#.. .......... ........#. ..#....... ........#. .#...#.... .......... ...#...#.. "
    ".........# ....#..... | ......#... ...#...... ......#..# ..#....... ....#...#. .#........ "
    ".....#.#.. #......... ........#. ....#.....",
};

// Prints the six variants of one thickness in the layout of kCrayonText, so a mismatch shows up as
// a readable pattern. The table holds the variants back to back, each as t rows of t cells. For t
// = 3, variant 1, row 2, column 0 the index is 9 + 6 + 0 = 15, which is the first # of its last
// row "#..".
std::string PrintCrayon(int t) {
  const uint8_t* table = nullptr;
  EXPECT_EQ(qorZQV_GetCrayonThick(t, &table), 1);
  std::string s;
  for (int v = 0; v < 6; ++v) {
    if (v > 0) s += " | ";
    for (int r = 0; r < t; ++r) {
      if (r > 0) s += ' ';
      for (int c = 0; c < t; ++c) s += table[t * t * v + r * t + c] ? '#' : '.';
    }
  }
  return s;
}

TEST(PenTables, CrayonPatternsAndSequence) {
  for (int t = 1; t <= 10; ++t) EXPECT_EQ(PrintCrayon(t), kCrayonText[t - 1]) << "thickness " << t;
  // The pointer starts as a non-null dummy that is never read, so the check below proves that a
  // refused thickness writes null instead of leaving the argument alone.
  const uint8_t* table = reinterpret_cast<const uint8_t*>(1);
  EXPECT_EQ(qorZQV_GetCrayonThick(0, &table), 0);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(qorZQV_GetCrayonThick(11, &table), 0);
  // The sequence holds variant numbers from 0 to 4, so variant 5 of each table is not reached
  // through it.
  const std::vector<int> seq(g_cCrayonSequence, g_cCrayonSequence + 32);
  EXPECT_EQ(seq, (std::vector<int>{1, 2, 4, 0, 3, 0, 1, 2, 3, 4, 2, 0, 4, 3, 1, 3,
                                   1, 2, 0, 4, 0, 1, 2, 3, 4, 2, 1, 3, 0, 4, 1, 3}));
}

// Rows of the t x t block around (x, y), # where the foreground is not the key.
std::vector<std::string> Block(const DrawingFixture& f, int x, int y, int t) {
  std::vector<std::string> rows;
  for (int r = 0; r < t; ++r) {
    std::string row;
    // For an even t the block reaches one pixel further left and up than right and down: t = 4 at
    // 20 covers 18 to 21, while t = 3 covers 19 to 21.
    for (int c = 0; c < t; ++c) row += f.IsKey(x - t / 2 + c, y - t / 2 + r) ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

// A square with its corners cut: the pixels whose four corner distances reach the cut.
std::vector<std::string> DotRule(int t) {
  // The cut is indexed by t - 1. A cut of 1 (t = 4) drops one pixel at each corner, a cut of 2 (t
  // = 6) drops three.
  static const int kCut[10] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
  const int cut = kCut[t - 1];
  std::vector<std::string> rows;
  for (int r = 0; r < t; ++r) {
    std::string row;
    for (int c = 0; c < t; ++c) {
      // These are the distances, in horizontal plus vertical steps, to the four corners. For t = 6
      // in row 0, column 1 is 1 away from the top-left corner and falls out, while column 2 is 2
      // away from it and 3 from the top-right one, so it stays.
      const int ds[4] = {c + r, (t - 1 - r) + c, (t - 1 - c) + r, (t - 1 - c) + (t - 1 - r)};
      bool in = true;
      for (int d : ds) in = in && d >= cut;
      row += in ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

// DotRule is first pinned to patterns written out by hand, since the loop below uses it as the
// expected result. Without that, an error in the rule could not be told from one in the drawing
// code.
TEST(PenPrimitives, DotShapes) {
  using Rows = std::vector<std::string>;
  EXPECT_EQ(DotRule(4), (Rows{".##.", "####", "####", ".##."}));
  EXPECT_EQ(DotRule(6), (Rows{"..##..", ".####.", "######", "######", ".####.", "..##.."}));
  const Rows ten = DotRule(10);
  // With t = 10 the cut is 3, so row 0 keeps columns 3 to 6 and each following row gains a pixel
  // on both sides: 4, 6, 8, 10.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(std::count(ten[r].begin(), ten[r].end(), '#'), 4 + 2 * r);
  for (int bpp : {24, 16}) {
    for (int t = 1; t <= 10; ++t) {
      // Each thickness gets an empty drawing, because paint left by another dot would blur the
      // shape being read.
      DrawingFixture f(40, 40, bpp);
      ZQV_OBJECT pen = MakePen(ZQV_PEN_NORMAL, 1, 10, 20, 30);
      ASSERT_EQ(qorZQV_PutDotPattern(&pen, f.d, ZQV_DEPTH_DRAW, 0, 20, 20, t), 1);
      EXPECT_EQ(Block(f, 20, 20, t), DotRule(t)) << "t " << t << " bpp " << bpp;
      const uint8_t* p = f.Fg(20, 20);
      if (bpp == 24) {
        EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{10, 20, 30}));
      } else {
        // The 16-bit word packs red, green and blue as 5, 6 and 5 bits: 10, 20, 30 become 1, 5, 3
        // and the word is 2048 + 160 + 3 = 2211.
        EXPECT_EQ(f.Word(p), (10 >> 3) << 11 | (20 >> 2) << 5 | (30 >> 3));
      }
    }
  }
  DrawingFixture f(40, 40, 24);
  ZQV_OBJECT pen = MakePen(ZQV_PEN_NORMAL, 1, 0, 0, 0);
  // Thickness is accepted from 1 to 10 only, so both neighbours of that range are refused.
  EXPECT_EQ(qorZQV_PutDotPattern(&pen, f.d, ZQV_DEPTH_DRAW, 0, 20, 20, 11), 0);
  EXPECT_EQ(qorZQV_PutDotPattern(&pen, f.d, ZQV_DEPTH_DRAW, 0, 20, 20, 0), 0);
  // Blue first under the byte-order option.
  pen = MakePen(ZQV_PEN_NORMAL, 2, 1, 2, 3);
  ASSERT_EQ(qorZQV_PutDotPattern(&pen, f.d, ZQV_DEPTH_DRAW, 1, 5, 5, 1), 1);
  EXPECT_EQ(f.Fg(5, 5)[0], 3);
}

// The painted shape is the same at both depths, but what the block records in the draw map
// differs. At 16 bits the holes take the pen's id as well, although their colour stays the key; at
// 24 bits only painted pixels do.
TEST(PenPrimitives, CrayonBlockAt16BitsClaimsItsHoles) {
  for (int bpp : {24, 16}) {
    DrawingFixture f(20, 20, bpp);
    ZQV_OBJECT pen = MakePen(ZQV_PEN_CRAYON, 1, 0, 0, 0);
    const uint8_t* table = nullptr;
    qorZQV_GetCrayonThick(3, &table);
    ASSERT_EQ(qorZQV_PutCrayonPattern(&pen, f.d, 0, table, 0, 3, 10, 10, 0),
              1);  // variant 1: .#. ..# #..
    EXPECT_EQ(Block(f, 10, 10, 3), (std::vector<std::string>{".#.", "..#", "#.."}));
    // The count comes from the depth map and not from the foreground, where a claimed hole looks
    // just like an untouched pixel.
    int claimed = 0;
    for (int y = 9; y <= 11; ++y)
      for (int x = 9; x <= 11; ++x) claimed += f.Map()->m_pDepth[y * 20 + x] == 1;
    // The block has 3 x 3 = 9 cells, and variant 1 paints three of them.
    EXPECT_EQ(claimed, bpp == 16 ? 9 : 3);
    // Thickness 0 is reported as success, unlike a missing table, which is an error.
    EXPECT_EQ(qorZQV_PutCrayonPattern(&pen, f.d, 0, table, 0, 0, 10, 10, 0), 1);
    EXPECT_EQ(qorZQV_PutCrayonPattern(&pen, f.d, 0, nullptr, 0, 3, 10, 10, 0), 0);
  }
}

// Draws or erases a whole stroke by feeding its points one at a time in order, since each call
// continues from the points before it and from the dot position kept in the context. firstRect
// receives the rectangle reported for point 1, the end of the first segment; with fewer than two
// points it is left untouched. A failed ASSERT ends only this helper, not the calling test.
void Stroke(DrawingFixture& f, ZQV_OBJECT* pen, const std::vector<std::pair<int, int>>& pts, int t,
            int erase = 0, ZQV_RECT* firstRect = nullptr) {
  std::vector<int16_t> xs, ys;
  for (auto [x, y] : pts)
    xs.push_back(static_cast<int16_t>(x)), ys.push_back(static_cast<int16_t>(y));
  // Clears the last dot position, so that a stroke does not continue the spacing of the one
  // before. An erase needs this too: it has to start from the same state as the drawing to land on
  // the same dots.
  f.ctx->m_nDotLastX = f.ctx->m_nDotLastY = -1;
  for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
    ZQV_RECT r{};
    ASSERT_EQ(
        qorZQV_DrawStrokePoint(f.ctx, nullptr, xs.data(), ys.data(), static_cast<int>(pts.size()),
                               i, pen, t, erase, f.ctx->m_TOption.m_bBGROrder, &r),
        1);
    if (i == 1 && firstRect != nullptr) *firstRect = r;
  }
}

// Top-left corners of the 4-connected groups of painted pixels.
std::vector<std::pair<int, int>> Groups(const DrawingFixture& f) {
  // Scans row by row and flood-fills from each painted pixel not seen yet. Pixels that touch only
  // diagonally belong to different groups.
  const int w = static_cast<int>(f.d->m_nWidth), h = static_cast<int>(f.d->m_nHeight);
  std::vector<char> seen(static_cast<size_t>(w) * h, 0);
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[y * w + x] || f.IsKey(x, y)) continue;
      // The corner is the smallest x and the smallest y found separately, so it need not be a
      // painted pixel. A t = 4 dot is first met at the second column of its top row, because its
      // corners are cut, and only the next row moves left back by one.
      int left = x, top = y;
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[y * w + x] = 1;
      while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        left = std::min(left, cx), top = std::min(top, cy);
        for (auto [nx, ny] : {std::pair{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}})
          if (nx >= 0 && ny >= 0 && nx < w && ny < h && !seen[ny * w + nx] && !f.IsKey(nx, ny)) {
            // Pixels are marked when they are queued, not when they are taken out, so none enters
            // the list twice.
            seen[ny * w + nx] = 1;
            todo.emplace_back(nx, ny);
          }
      }
      out.emplace_back(left, top);
    }
  return out;
}

// With t = 4 the dots lie 8 apart. The first segment is 20 long and puts dots at 20, 28 and 36,
// leaving 4 pixels to the joint; the next dot is due 4 pixels down the second segment, near (40,
// 24).
TEST(PenWalkers, DotStyleSpacesDotsAcrossJoints) {
  DrawingFixture f(480, 480, 24);
  ZQV_OBJECT pen = MakePen(ZQV_PEN_DOT, 1, 0, 0, 0);
  Stroke(f, &pen, {{20, 20}, {40, 20}, {40, 60}}, 4);
  std::set<std::pair<int, int>> centres;
  for (auto [l, t] : Groups(f)) centres.emplace(l + 2, t + 2);  // a t = 4 dot spans x - 2 .. x + 1
  for (auto c : {std::pair{20, 20}, {28, 20}, {36, 20}}) EXPECT_TRUE(centres.count(c)) << c.first;
  EXPECT_FALSE(centres.count({40, 20}));  // the joint does not restart the spacing
  EXPECT_FALSE(centres.count({44, 20}));
  std::vector<std::pair<int, int>> along(centres.begin(), centres.end());
  // The path only runs right and then down, so x + y grows along it and sorting by the sum
  // restores the drawing order.
  std::sort(along.begin(), along.end(),
            [](auto a, auto b) { return a.second + a.first < b.second + b.first; });
  // The path is 60 pixels long, so steps of at most 9 fit six times, which makes seven dots with
  // the first one.
  ASSERT_GE(along.size(), 7u);
  for (size_t i = 1; i < along.size(); ++i) {
    // The distance is the horizontal plus the vertical part, so going round the corner from (36,
    // 20) to (40, 24) counts 4 + 4 = 8.
    const int d = std::abs(along[i].first - along[i - 1].first) +
                  std::abs(along[i].second - along[i - 1].second);
    EXPECT_TRUE(d == 8 || d == 9) << i << ": " << d;  // a diagonal step can pass 8 by one
  }
}

TEST(PenWalkers, CrayonBlocksEveryThicknessRestartingEachSegment) {
  DrawingFixture f(40, 40, 24);
  ZQV_OBJECT pen = MakePen(ZQV_PEN_CRAYON, 1, 0, 0, 0);
  Stroke(f, &pen, {{10, 10}, {22, 10}, {22, 22}}, 3);
  // Blocks at every 3 pixels with sequence indices 0, 1, 2, ...; the closing block at the end
  // point takes the next index; the second segment starts again at index 0.
  const uint8_t* table = nullptr;
  qorZQV_GetCrayonThick(3, &table);
  std::vector<char> want(40 * 40, 0);
  // Marks the cells of one block centred on (x, y), with its top-left corner one pixel up and left
  // for t = 3. It only ever sets cells, because a hole in a later block does not wipe paint laid
  // by an earlier one.
  auto block = [&](int x, int y, int index) {
    const int v = g_cCrayonSequence[index];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        if (table[9 * v + 3 * r + c]) want[(y - 1 + r) * 40 + (x - 1 + c)] = 1;
  };
  for (int k = 0; k < 5; ++k) block(10 + 3 * k, 10, k);
  // The regular steps already reach x = 22 with index 4, and the closing block lands on the same
  // spot with index 5. With index 0 of the second segment, variants 3, 0 and 1 overlap at the
  // joint, and the expected picture is their union.
  block(22, 10, 5);
  for (int k = 0; k < 5; ++k) block(22, 10 + 3 * k, k);
  block(22, 22, 5);
  EXPECT_EQ(g_cCrayonSequence[0], 1);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(!f.IsKey(x, y), want[y * 40 + x] == 1) << x << "," << y;
}

// Covers the shortest strokes: two equal points leave one dot, whereas a single point has no
// segment and paints nothing, whether drawn live or redrawn from a stored stroke.
TEST(PenWalkers, ZeroLengthSegmentAndOnePointStroke) {
  DrawingFixture f(40, 40, 24);
  ZQV_OBJECT pen = MakePen(ZQV_PEN_NORMAL, 1, 0, 0, 0);
  Stroke(f, &pen, {{30, 30}, {30, 30}}, 4);
  int painted = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) painted += !f.IsKey(x, y);
  // A t = 4 dot is a 4 x 4 square without its four corners, 16 - 4 = 12 pixels.
  EXPECT_EQ(painted, 12);
  DrawingFixture g(40, 40, 24);
  const int16_t x[1] = {5}, y[1] = {5};
  ZQV_RECT r{};
  // Point 0 only begins a stroke, so the call succeeds and reports an empty rectangle with -1.
  EXPECT_EQ(qorZQV_DrawStrokePoint(g.ctx, nullptr, x, y, 1, 0, &pen, 4, 0, 0, &r), 1);
  EXPECT_EQ(r.nLeft, -1);
  // The arrays hold one element although the count says 3, so an index outside the count must be
  // refused before a point is read at it.
  EXPECT_EQ(qorZQV_DrawStrokePoint(g.ctx, nullptr, x, y, 3, 3, &pen, 4, 0, 0, &r), 0);
  EXPECT_EQ(qorZQV_DrawStrokePoint(g.ctx, nullptr, x, y, 3, -1, &pen, 4, 0, 0, &r), 0);
  EXPECT_EQ(qorZQV_DrawStrokePoint(nullptr, nullptr, x, y, 3, 1, &pen, 4, 0, 0, &r), 0);
  ASSERT_EQ(QorZQV_ObjectData_SetPoint(&pen, x, y, nullptr, 1, 0), 1);
  ZQV_RECT clip{0, 40, 0, 40};
  EXPECT_EQ(qorZQV_UpdateLineOnRegion(&pen, g.d, 0, 4, &clip), 1);
  // The drawing is still blank after both calls, so this loop covers the point-0 call above as
  // well as the region redraw.
  for (int yy = 0; yy < 40; ++yy)
    for (int xx = 0; xx < 40; ++xx) ASSERT_TRUE(g.IsKey(xx, yy));
  QorZQV_ObjectData_FreePoint(&pen);
}

TEST(PenWalkers, EndPointsNearTheBorderMoveIn) {
  struct Case {
    int x, t, size, want;
  };
  // The rows match a range from t / 2 + 1 to size - t / 2 - 2. In 480 pixels that is 3 to 476 for
  // t = 4, and a top of 473 for t = 10. Values already inside, such as 100, are kept.
  for (const Case& c : std::vector<Case>{{0, 4, 480, 3},
                                         {2, 4, 480, 3},
                                         {3, 4, 480, 3},
                                         {477, 4, 480, 476},
                                         {476, 4, 480, 476},
                                         {0, 1, 480, 1},
                                         {479, 10, 480, 473},
                                         {100, 10, 480, 100}}) {
    int x0 = c.x, y0 = c.x, x1 = c.x, y1 = 200;
    // The coordinates are changed in place. Both axes start from the same value and share one
    // size, so a single wanted number serves x0, y0 and x1.
    qorZQV_GetValidatePosition(&x0, &y0, &x1, &y1, c.size, c.size, c.t);
    EXPECT_EQ(x0, c.want) << c.x << " t " << c.t;
    EXPECT_EQ(y0, c.want);
    EXPECT_EQ(x1, c.want);
  }
  DrawingFixture f(480, 480, 24);
  ZQV_OBJECT pen = MakePen(ZQV_PEN_NORMAL, 1, 0, 0, 0);
  ZQV_RECT r{};
  // The point (0, 0) moves to (3, 3), where a t = 4 dot covers 1 to 4. The reported rectangle adds
  // a pixel on each side and has exclusive ends, hence 0 to 6.
  Stroke(f, &pen, {{0, 0}, {0, 0}}, 4, 0, &r);
  EXPECT_EQ(r.nLeft, 0);
  EXPECT_EQ(r.nRight, 6);
  EXPECT_EQ(r.nTop, 0);
  EXPECT_EQ(r.nBottom, 6);
  EXPECT_FALSE(f.IsKey(3, 3));
  EXPECT_FALSE(f.IsKey(1, 2));
  // This pixel lies within the reported rectangle but outside the dot: the margin is reported, not
  // painted.
  EXPECT_TRUE(f.IsKey(0, 0));
}

// The highlighter runs along a line, back over part of it and then away, across an ink stroke.
// Pixels passed twice must look the same as those passed once, and ink must show through at half
// strength.
TEST(PenHighlighter, BlendsOnceWithWhatLayBeneath) {
  for (int bpp : {24, 16}) {
    DrawingFixture f(64, 64, bpp);
    ZQV_OBJECT ink = MakePen(ZQV_PEN_NORMAL, 1, 0, 0, 0);
    Stroke(f, &ink, {{30, 5}, {30, 50}}, 4);
    // The reference copy must be taken after the ink and before the highlighter, as it holds what
    // lay beneath. Blending with the live foreground instead would mix the colour in again on the
    // way back.
    qorZQV_Draw_MakeReferDrawingBuffer(f.d);
    // A second drawing keeps the ink picture, so that the loop can still tell which pixels were
    // inked once the highlighter has changed them.
    DrawingFixture ink0(64, 64, bpp);
    std::memcpy(ink0.d->m_pForeground, f.d->m_pForeground, f.d->m_nBufferSize);
    ZQV_OBJECT hl = MakePen(ZQV_PEN_SHINY, 2, 200, 100, 50);
    // Along, back over itself, then away.
    Stroke(f, &hl, {{10, 20}, {50, 20}, {20, 20}, {20, 40}}, 4);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // The highlighter covers full squares without cut corners. With t = 4 around y = 20 it
        // spans 18 to 21, and x from 10 to 50 widens to 8 to 51.
        const bool inHl =
            (y >= 18 && y <= 21 && x >= 8 && x <= 51) || (x >= 18 && x <= 21 && y >= 18 && y <= 41);
        const bool inInk = !ink0.IsKey(x, y);
        const uint8_t* p = f.Fg(x, y);
        if (bpp == 24) {
          std::vector<uint8_t> want;
          if (inHl)
            want = inInk ? std::vector<uint8_t>{100, 50, 25} : std::vector<uint8_t>{227, 177, 152};
          else
            want = inInk ? std::vector<uint8_t>{0, 0, 0} : std::vector<uint8_t>{255, 0, 255};
          ASSERT_EQ(std::vector<uint8_t>(p, p + 3), want) << x << "," << y;
        } else {
          const uint16_t c = static_cast<uint16_t>((200 >> 3) << 11 | (100 >> 2) << 5 | (50 >> 3));
          // The mask clears the lowest bit of each colour field, so the shift cannot push it into
          // the field below. The pen's word 0xCB26 becomes 0xC306 and then 0x6183. White halved in
          // the same way is 0x7BEF, which is added where there is no ink, giving 0xDD72.
          const uint16_t half = static_cast<uint16_t>((c & 0xF7DE) >> 1);
          const uint16_t want = inHl    ? static_cast<uint16_t>(half + (inInk ? 0 : 0x7BEF))
                                : inInk ? 0
                                        : 0xF81F;
          ASSERT_EQ(f.Word(p), want) << x << "," << y;
        }
      }
  }
}

// A newer stroke crosses the older one, which is then erased along its own path. The erase may
// clear only pixels the older stroke still holds, so the crossing keeps the newer colour.
TEST(PenErase, LeavesNewerObjectsInPlace) {
  for (uint8_t style : {ZQV_PEN_NORMAL, ZQV_PEN_CRAYON, ZQV_PEN_DOT}) {
    DrawingFixture f(64, 64, 24);
    ZQV_OBJECT a = MakePen(style, 1, 10, 10, 10);
    ZQV_OBJECT b = MakePen(ZQV_PEN_NORMAL, 2, 90, 90, 90);
    const std::vector<std::pair<int, int>> pa{{10, 30}, {50, 30}};
    Stroke(f, &a, pa, 6);
    Stroke(f, &b, {{30, 10}, {30, 50}}, 4);
    const std::vector<uint8_t> before(f.d->m_pForeground, f.d->m_pForeground + f.d->m_nBufferSize);
    // Uses the same points and thickness as the drawing, so the dot and crayon patterns fall on
    // the pixels they painted.
    Stroke(f, &a, pa, 6, 1);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint8_t* was = &before[(y * 64 + x) * 3];
        // The value 90 marks the newer stroke, as the older one is 10 and the key's red is 255.
        // All the rest must be back to the key colour.
        if (was[0] == 90) {
          ASSERT_EQ(f.Fg(x, y)[0], 90) << int(style) << " " << x << "," << y;
        } else {
          ASSERT_TRUE(f.IsKey(x, y)) << int(style) << " " << x << "," << y;
        }
      }
  }
}

// A full drawing of the stroke serves as the model: redrawing inside the clip must give the same
// bytes there and touch nothing outside. Dot spacing and crayon variants depend on the way walked
// before the clip, so a redraw that began its pattern at the clip's edge would not match.
TEST(PenRegion, RedrawInsideAClipRepaintsExactlyThere) {
  for (uint8_t style : {ZQV_PEN_NORMAL, ZQV_PEN_CRAYON, ZQV_PEN_SHINY, ZQV_PEN_DOT}) {
    for (int bpp : {24, 16}) {
      DrawingFixture f(64, 64, bpp);
      ZQV_OBJECT pen = MakePen(style, 1, 40, 80, 120);
      const std::vector<std::pair<int, int>> pts{{5, 5}, {30, 12}, {34, 40}, {60, 58}, {12, 50}};
      std::vector<int16_t> xs, ys;
      for (auto [x, y] : pts)
        xs.push_back(static_cast<int16_t>(x)), ys.push_back(static_cast<int16_t>(y));
      ASSERT_EQ(QorZQV_ObjectData_SetPoint(&pen, xs.data(), ys.data(), nullptr, 5, 0), 1);
      // Taken while the page is still blank, so that the highlighter blends with an empty ground
      // in both the full drawing and the redraw.
      qorZQV_Draw_MakeReferDrawingBuffer(f.d);
      Stroke(f, &pen, pts, 5);
      const std::vector<uint8_t> drawn(f.d->m_pForeground, f.d->m_pForeground + f.d->m_nBufferSize);
      // Without this clearing the first drawing would still be there and the comparison would pass
      // even if the redraw painted nothing.
      ASSERT_EQ(qorZQV_Draw_ClearDrawingBufferData(f.d, 0), 1);
      // The order is left, right, top, bottom with exclusive ends, so the clip holds x from 16 to
      // 39 and y from 10 to 29.
      ZQV_RECT clip{16, 40, 10, 30};
      ASSERT_EQ(qorZQV_UpdateLineOnRegion(&pen, f.d, 0, 5, &clip), 1);
      const size_t bytes = f.Bytes();
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const bool inside = x >= 16 && x < 40 && y >= 10 && y < 30;
          const size_t at = (static_cast<size_t>(y) * 64 + x) * bytes;
          if (inside) {
            ASSERT_EQ(std::memcmp(f.d->m_pForeground + at, &drawn[at], bytes), 0)
                << int(style) << "/" << bpp << " " << x << "," << y;
          } else {
            ASSERT_TRUE(f.IsKey(x, y)) << int(style) << "/" << bpp << " " << x << "," << y;
          }
        }
      // The pen lives on the stack, so its point block has to be released by hand on every round.
      QorZQV_ObjectData_FreePoint(&pen);
    }
  }
}

// The stroke is drawn point by point but removed in one call from the points stored in the pen.
// Both ways must visit the same pixels for every style, or remains would show up in the final
// loop.
TEST(PenErase, RemoveLineErasesTheWholeStroke) {
  for (uint8_t style : {ZQV_PEN_NORMAL, ZQV_PEN_CRAYON, ZQV_PEN_SHINY, ZQV_PEN_DOT}) {
    DrawingFixture f(64, 64, 16);
    ZQV_OBJECT pen = MakePen(style, 1, 200, 0, 0);
    const std::vector<std::pair<int, int>> pts{{5, 5}, {40, 20}, {20, 50}};
    std::vector<int16_t> xs, ys;
    for (auto [x, y] : pts)
      xs.push_back(static_cast<int16_t>(x)), ys.push_back(static_cast<int16_t>(y));
    ASSERT_EQ(QorZQV_ObjectData_SetPoint(&pen, xs.data(), ys.data(), nullptr, 3, 0), 1);
    Stroke(f, &pen, pts, 4);
    ZQV_RECT r{};
    ASSERT_EQ(qorZQV_RemoveLineOnMemory(&pen, f.d, 0, 4, &r), 1);
    // A left edge of -1 would stand for an empty rectangle, so this checks that the removal
    // reports an area to refresh.
    EXPECT_NE(r.nLeft, -1);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_TRUE(f.IsKey(x, y)) << int(style) << " " << x << "," << y;
    QorZQV_ObjectData_FreePoint(&pen);
  }
}

}  // namespace
