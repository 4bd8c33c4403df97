// Diagram shapes: the carve and stroke families through their dispatchers, lines, angles and the
// filled polygon and ellipse builders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "message_fakes.h"
#include "qor_pf.h"
#include "zqv_diagram.h"

namespace {

// Rows of a 24-bit image: '#' colour (10, 20, 30), '.' key, '?' anything else.
std::vector<std::string> Rows24(const uint8_t* img, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = img + (y * w + x) * 3;
      row += (p[0] == 10 && p[1] == 20 && p[2] == 30)    ? '#'
             : (p[0] == 255 && p[1] == 0 && p[2] == 255) ? '.'
                                                         : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Rows16(const uint16_t* img, int w, int h, uint16_t colour) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x)
      row += img[y * w + x] == colour ? '#' : img[y * w + x] == 0xF81F ? '.' : '?';
    rows.push_back(row);
  }
  return rows;
}

// A frame of thickness t around a key-coloured inside.
std::vector<std::string> Frame(int w, int h, int t) {
  std::vector<std::string> rows(h, std::string(w, '#'));
  for (int y = t; y < h - t; ++y)
    for (int x = t; x < w - t; ++x) rows[y][x] = '.';
  return rows;
}

struct Image {
  uint8_t* p = nullptr;
  ~Image() { QorPF_MemFreeRelease(p); }
};

TEST(DiagramShapes, CarvedRectangleOutlineAndUnknownTypes) {
  for (int type : {0, 9, -1}) {
    ZQV_RECT rect{0, 20, 0, 10}, bounds{};
    Image img;
    img.p = QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &rect, type, 0, 10, 20, 30, 3);
    ASSERT_NE(img.p, nullptr);
    EXPECT_EQ(bounds.nRight - bounds.nLeft, 20);
    EXPECT_EQ(bounds.nBottom - bounds.nTop, 10);
    EXPECT_EQ(Rows24(img.p, 20, 10), Frame(20, 10, 3)) << type;
  }
}

TEST(DiagramShapes, FilledShapesIgnoreTheThickness) {
  for (int type : {3, 4, 5}) {
    ZQV_RECT a{5, 40, 5, 30}, b{5, 40, 5, 30}, ba{}, bb{};
    Image one, seven;
    one.p = QorZQV_GetDiagram_RGB24bit(nullptr, &ba, &a, type, 0, 10, 20, 30, 1);
    seven.p = QorZQV_GetDiagram_RGB24bit(nullptr, &bb, &b, type, 0, 10, 20, 30, 7);
    ASSERT_NE(one.p, nullptr);
    ASSERT_NE(seven.p, nullptr);
    EXPECT_EQ(Rows24(one.p, 35, 25), Rows24(seven.p, 35, 25)) << type;
    Image w16, s16;
    ZQV_RECT c{5, 40, 5, 30}, d{5, 40, 5, 30};
    w16.p = reinterpret_cast<uint8_t*>(
        QorZQV_GetDiagram_RGB16bit(nullptr, &ba, &c, type, 0, 10, 20, 30, 1));
    s16.p = reinterpret_cast<uint8_t*>(
        QorZQV_GetDiagram_RGB16bit(nullptr, &bb, &d, type, 0, 10, 20, 30, 7));
    ASSERT_NE(w16.p, nullptr);
    EXPECT_EQ(std::memcmp(w16.p, s16.p, 35 * 25 * 2), 0) << type;
  }
  ZQV_RECT r{0, 8, 0, 4}, bounds{};
  Image full;
  full.p = QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &r, 3, 0, 10, 20, 30, 3);
  EXPECT_EQ(Rows24(full.p, 8, 4), std::vector<std::string>(4, "########"));
}

TEST(DiagramShapes, NarrowRectanglesAreWidenedInPlace) {
  ZQV_RECT rect{10, 12, 10, 30}, bounds{};
  Image img;
  img.p = QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &rect, 0, 0, 10, 20, 30, 3);
  ASSERT_NE(img.p, nullptr);
  EXPECT_EQ(rect.nRight, 18);
  EXPECT_EQ(rect.nBottom, 30);
  EXPECT_EQ(bounds.nLeft, 10);
  EXPECT_EQ(bounds.nRight, 18);
}

TEST(DiagramShapes, StrokedRectangleAt16Bits) {
  ZQV_RECT rect{0, 20, 0, 10}, bounds{};
  ZQV_CORNER corners[4]{};
  uint16_t* img = QorZQV_GetDiagram_RGB16bit(corners, &bounds, &rect, 0, 0, 255, 0, 0, 2);
  ASSERT_NE(img, nullptr);
  // The square pen runs along the inset outline (1, 19, 1, 9); each line stops short of its
  // far end point, so the bottom-right pixel stays open.
  std::vector<std::string> want = Frame(20, 10, 2);
  want[9][19] = '.';
  EXPECT_EQ(Rows16(img, 20, 10, 0xF800), want);
  EXPECT_EQ(corners[2].x, 20);
  EXPECT_EQ(corners[2].y, 10);
  QorPF_MemFreeRelease(img);
}

TEST(DiagramShapes, EllipsesAndTriangles) {
  ZQV_RECT rect{0, 21, 0, 11}, bounds{};
  Image filled, outline, tri;
  filled.p = QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &rect, 4, 0, 10, 20, 30, 1);
  const auto f = Rows24(filled.p, 21, 11);
  EXPECT_EQ(f[5], std::string(21, '#'));  // the middle row spans the width
  EXPECT_EQ(f[0][10], '#');
  EXPECT_EQ(f[0][0], '.');
  EXPECT_EQ(f[10][20], '.');
  for (const auto& row : f) EXPECT_EQ(row, std::string(row.rbegin(), row.rend()));
  ZQV_RECT r2{0, 21, 0, 11};
  outline.p = QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &r2, 1, 0, 10, 20, 30, 2);
  const auto o = Rows24(outline.p, 21, 11);
  EXPECT_EQ(o[5][10], '.');
  EXPECT_EQ(o[5][0], '#');
  EXPECT_EQ(o[0][10], '#');

  ZQV_RECT r3{0, 20, 0, 10};
  ZQV_CORNER corners[4]{};
  tri.p = QorZQV_GetDiagram_RGB24bit(corners, &bounds, &r3, 5, 0, 10, 20, 30, 1);
  const auto t = Rows24(tri.p, 20, 10);
  EXPECT_EQ(t[0][10], '#');  // apex at the middle of the top edge
  EXPECT_EQ(t[0][0], '.');
  EXPECT_EQ(t[0][19], '.');
  EXPECT_EQ(t[9][2], '#');
  EXPECT_EQ(t[5][10], '#');
  EXPECT_EQ(corners[3].x, 0);
  EXPECT_EQ(corners[3].y, 10);
}

TEST(DiagramLines, DegenerateAndSwappedLines) {
  ZQV_RECT bounds{0, 12, 0, 12};
  std::vector<uint8_t> a(12 * 12 * 3, 0), b(12 * 12 * 3, 0);
  EXPECT_EQ(QorZQV_DrawLineInBuffer_RGB888(a.data(), &bounds, 5, 5, 5, 5, 10, 20, 30, 3, 0), 1);
  EXPECT_EQ(a, std::vector<uint8_t>(a.size(), 0));
  QorZQV_DrawLineInBuffer_RGB888(a.data(), &bounds, 1, 2, 9, 6, 10, 20, 30, 1, 0);
  QorZQV_DrawLineInBuffer_RGB888(b.data(), &bounds, 9, 6, 1, 2, 10, 20, 30, 1, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[(2 * 12 + 1) * 3], 10);
  EXPECT_EQ(a[(6 * 12 + 9) * 3], 0);  // the far end point is not drawn
  std::vector<uint8_t> c(12 * 12 * 3, 0);
  QorZQV_DrawLineInBuffer_BGR888(c.data(), &bounds, 1, 2, 9, 6, 10, 20, 30, 1, 0);
  EXPECT_EQ(c[(2 * 12 + 1) * 3], 30);
  // A pen reaching past the image is drawn on its edge.
  std::vector<uint16_t> w(12 * 12, 0);
  QorZQV_DrawLineInBuffer_RGB565(w.data(), &bounds, -3, 0, 4, 0, 255, 255, 255, 1, 0);
  EXPECT_EQ(w[0], 0xFFFF);
  EXPECT_EQ(w[3], 0xFFFF);
  EXPECT_EQ(w[4], 0);
}

TEST(DiagramAngles, SineTableAndTurnedCorners) {
  EXPECT_FLOAT_EQ(ZQVSIN(30), 0.5f);
  EXPECT_FLOAT_EQ(ZQVSIN(90), 1.0f);
  EXPECT_FLOAT_EQ(ZQVSIN(270), -1.0f);
  EXPECT_FLOAT_EQ(ZQVSIN(-90), -1.0f);
  EXPECT_FLOAT_EQ(ZQVSIN(150), 0.5f);
  EXPECT_FLOAT_EQ(ZQVCOS(0), 1.0f);
  EXPECT_FLOAT_EQ(ZQVCOS(180), -1.0f);
  ZQV_RECT r{0, 20, 0, 10};
  ZQV_CORNER c[4];
  ASSERT_EQ(QorZQV_GetRotatedRectangle(c, &r, 720), 1);
  EXPECT_EQ(c[1].x, 20);
  EXPECT_EQ(c[1].y, 0);
  ASSERT_EQ(QorZQV_GetRotatedRectangle(c, &r, 90), 1);
  int minX = 999, maxX = -999, minY = 999, maxY = -999;
  for (const ZQV_CORNER& k : c) {
    minX = std::min<int>(minX, k.x), maxX = std::max<int>(maxX, k.x);
    minY = std::min<int>(minY, k.y), maxY = std::max<int>(maxY, k.y);
  }
  EXPECT_EQ(maxX - minX, 10);
  EXPECT_EQ(maxY - minY, 20);
  ZQV_RECT turned{0, 20, 0, 10}, bounds{};
  Image img;
  img.p = QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &turned, 0, 90, 10, 20, 30, 2);
  ASSERT_NE(img.p, nullptr);
  EXPECT_EQ(bounds.nRight - bounds.nLeft, 10);
  EXPECT_EQ(bounds.nBottom - bounds.nTop, 20);
}

TEST(DiagramFilled, PolygonAndEllipseFillers) {
  const uint8_t shape[3] = {10, 20, 30}, bg[3] = {1, 1, 1};
  ZQV_RECT r{0, 10, 0, 6}, bounds{};
  ZQV_CORNER corners[4]{};
  Image rect;
  rect.p = QorZQV_DrawFilledRectangle_RGB888(corners, &bounds, &r, 0, shape, bg);
  ASSERT_NE(rect.p, nullptr);
  EXPECT_EQ(Rows24(rect.p, 11, 7), std::vector<std::string>(7, std::string(11, '#')));
  Image ell;
  const ZQV_RECT er{0, 10, 0, 6};
  ell.p = QorZQV_DrawFilledEllipse_RGB888(&er, shape, bg);
  const auto e = Rows24(ell.p, 11, 7);
  EXPECT_EQ(e[3], std::string(11, '#'));
  EXPECT_EQ(e[0][5], '#');
  EXPECT_EQ(e[0][0], '?');  // background colour
  Image bgr;
  bgr.p = QorZQV_DrawFilledEllipse_BGR888(&er, shape, bg);
  EXPECT_EQ(bgr.p[(3 * 11 + 5) * 3], 30);
  Image tri;
  tri.p = QorZQV_DrawFilledTriangle_RGB888(corners, &bounds, &r, 0, shape, bg);
  const auto t = Rows24(tri.p, 11, 7);
  EXPECT_EQ(t[0][5], '#');
  EXPECT_EQ(t[6], std::string(11, '#'));
  EXPECT_EQ(t[0][0], '?');
  EXPECT_EQ(corners[0].x, 5);

  const int32_t square[4] = {0, 10, 10 | 10 << 16, 10 << 16};
  EXPECT_EQ(QorZQV_IsInside(square, 4, 5 | 5 << 16), 1);
  EXPECT_EQ(QorZQV_IsInside(square, 4, 11 | 5 << 16), 0);
  EXPECT_EQ(QorZQV_IsInside(square, 0, 99), 1);
}

// Beyond 2048 x 2048 pixels a shape gets no image (a received message may declare any
// rectangle; 10000 x 10000 pixels would be 300 MB at 24 bits, and every redraw paints it); up to
// it, it does.
TEST(DiagramShapes, ImagesTooLargeForTheirSizeAreRefused) {
  const uint8_t c[3] = {1, 2, 3};
  for (const ZQV_RECT& huge :
       {ZQV_RECT{-32768, 32767, -32768, 32767}, ZQV_RECT{0, 10000, 0, 10000},
        ZQV_RECT{0, 2049, 0, 2048}, ZQV_RECT{0, 5120, 0, 2560}, ZQV_RECT{0, 32000, 0, 600}}) {
    SCOPED_TRACE(::testing::Message() << huge.nRight << " x " << huge.nBottom);
    for (int type = 0; type <= 5; ++type) {
      ZQV_RECT r24 = huge, r16 = huge, bounds{};
      EXPECT_EQ(QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &r24, type, 0, 1, 2, 3, 1), nullptr);
      EXPECT_EQ(QorZQV_GetDiagram_RGB16bit(nullptr, &bounds, &r16, type, 0, 1, 2, 3, 1), nullptr);
    }
    EXPECT_EQ(QorZQV_DrawFilledEllipse_RGB888(&huge, c, c), nullptr);
  }
  ZQV_RECT largest{0, 2048, 0, 2048}, bounds{};
  Image img;
  img.p = QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &largest, 3, 0, 1, 2, 3, 1);
  EXPECT_NE(img.p, nullptr);
}

constexpr uint16_t kColour565 = (1 << 11) | (5 << 5) | 4;  // (10, 20, 30)

// What a drawn ellipse must look like, whatever rule draws it. With (A, B) the centre of the box
// its pixels fill and the box's half sides as semi-axes: every painted pixel lies in the ellipse
// (a pixel's leeway); every pixel deep inside it is painted when it is filled, and none deep
// inside the ellipse t pixels in from it when it is outlined with thickness t; the shape is as
// wide as the image asks, less the pen's inset (a pixel per thickness at most). Unless a semi-axis
// is under three pixels (where the midpoint rule's steps leave flat ellipses open at their tips):
// each row of a filled one is one run, each row of an outline at most two; the outline is closed
// (every column between its ends is painted above and below the centre); and it is as thick as
// asked where it crosses the long axis.
void ExpectEllipse(const std::vector<std::string>& rows, int t, bool filled) {
  const int h = static_cast<int>(rows.size()), w = h > 0 ? static_cast<int>(rows[0].size()) : 0;
  ASSERT_GT(w, 0);
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y][x] == '#') {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, x0) << "nothing painted";
  EXPECT_GE(x1 - x0 + 1, w - t - 1) << "narrower than its image";
  EXPECT_GE(y1 - y0 + 1, h - t - 1) << "lower than its image";
  const double A = (x0 + x1) / 2.0, B = (y0 + y1) / 2.0, ra = (x1 - x0) / 2.0, rb = (y1 - y0) / 2.0;
  auto inside = [](double dx, double dy, double sa, double sb) {
    if (sa <= 0 || sb <= 0) return false;
    return (dx / sa) * (dx / sa) + (dy / sb) * (dy / sb) <= 1.0;
  };
  const bool thin = ra < 3 || rb < 3;
  int outside = 0, holes = 0, filledInner = 0, badRows = 0, openColumns = 0;
  for (int y = 0; y < h; ++y) {
    int runs = 0;
    for (int x = 0; x < w; ++x) {
      const bool on = rows[y][x] == '#';
      runs += on && (x == 0 || rows[y][x - 1] != '#');
      const double dx = std::abs(x - A), dy = std::abs(y - B);
      if (on) outside += !inside(std::max(dx - 1, 0.0), std::max(dy - 1, 0.0), ra + 0.5, rb + 0.5);
      if (filled) {
        holes += !on && inside(dx + 1, dy + 1, ra, rb);
      } else {
        filledInner += on && inside(dx + 1, dy + 1, ra - t - 1, rb - t - 1);
      }
    }
    badRows += !thin && runs > (filled ? 1 : 2);
  }
  for (int x = x0; x <= x1 && !thin; ++x) {
    bool above = false, below = false;
    for (int y = 0; y < h; ++y) {
      if (rows[y][x] != '#') continue;
      above = above || y <= B;
      below = below || y >= B;
    }
    openColumns += !(above && below);
  }
  EXPECT_EQ(outside, 0) << "painted pixels outside the ellipse";
  EXPECT_EQ(holes, 0) << "unpainted pixels deep inside a filled ellipse";
  EXPECT_EQ(filledInner, 0) << "painted pixels inside the outline's inner edge";
  EXPECT_EQ(badRows, 0) << "rows of more runs than the shape has";
  EXPECT_EQ(openColumns, 0) << "columns the shape does not close";
  // Thickness where the outline crosses its long axis: the first run of the middle row, or of the
  // middle column of a tall one.
  if (!filled && !thin && ra > t + 1 && rb > t + 1) {
    int run = 0;
    const int my = static_cast<int>(B), mx = static_cast<int>(A);
    if (ra >= rb) {
      for (int x = x0; x <= x1 && rows[my][x] == '#'; ++x) ++run;
    } else {
      for (int y = y0; y <= y1 && rows[y][mx] == '#'; ++y) ++run;
    }
    EXPECT_GE(run, t) << "the outline's thickness on its long axis";
    EXPECT_LE(run, t + 2) << "the outline's thickness on its long axis";
  }
  if (::testing::Test::HasFailure()) {
    std::string shape;
    for (const std::string& r : rows) shape += r.substr(0, 200) + "\n";
    ADD_FAILURE() << "the shape drawn:\n" << shape;
  }
}

TEST(DiagramShapes, EllipsesHaveTheirShapeInBothColourDepths) {
  const struct {
    ZQV_RECT rect;
    int thickness;
  } cases[] = {
      {{0, 20, 0, 10}, 1},   {{3, 60, 5, 45}, 3}, {{0, 9, 0, 9}, 2},     {{0, 4, 0, 301}, 1},
      {{0, 301, 0, 4}, 1},   {{0, 2, 0, 2}, 1},   {{-7, 40, -3, 17}, 4}, {{0, 5, 0, 600}, 2},
      {{10, 11, 10, 11}, 3}, {{0, 64, 0, 63}, 5}, {{0, 200, 0, 120}, 6}, {{0, 33, 0, 77}, 1},
  };
  for (const auto& c : cases)
    for (bool filled : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << c.rect.nLeft << "," << c.rect.nRight << "," << c.rect.nTop << ","
                   << c.rect.nBottom << " t " << c.thickness << (filled ? " filled" : " outline"));
      const int type = filled ? ZQV_DIAGRAM_FILLED_ELLIPSE : ZQV_DIAGRAM_ELLIPSE;
      const int t = filled ? 1 : c.thickness;
      ZQV_RECT r24 = c.rect, b24{};
      Image carved;
      carved.p = QorZQV_GetDiagram_RGB24bit(nullptr, &b24, &r24, type, 0, 10, 20, 30, c.thickness);
      ASSERT_NE(carved.p, nullptr);
      {
        SCOPED_TRACE("24 bits");
        ExpectEllipse(Rows24(carved.p, b24.nRight - b24.nLeft, b24.nBottom - b24.nTop), t, filled);
      }
      ZQV_RECT r16 = c.rect, b16{};
      uint16_t* stroked =
          QorZQV_GetDiagram_RGB16bit(nullptr, &b16, &r16, type, 0, 10, 20, 30, c.thickness);
      ASSERT_NE(stroked, nullptr);
      {
        SCOPED_TRACE("16 bits");
        ExpectEllipse(Rows16(stroked, b16.nRight - b16.nLeft, b16.nBottom - b16.nTop, kColour565),
                      t, filled);
      }
      QorPF_MemFreeRelease(stroked);
    }
}

// A filled ellipse 27015 rows tall and a few columns wide: painted span by span its columns
// take one span per row, some 1.8e8 pixel writes; the builders write each pixel a bounded number
// of times instead (the image is filled once with the key colour, then each column is painted).
TEST(DiagramShapes, ATallFilledEllipseCostsItsImageNotItsHeightSquared) {
  for (bool sixteen : {false, true}) {
    SCOPED_TRACE(sixteen ? "16 bits" : "24 bits");
    ZQV_RECT rect{0, 4, 0, 27015}, bounds{};
    const uint64_t before = qorZQV_DiagramPixelWrites();
    void* img = sixteen
                    ? static_cast<void*>(QorZQV_GetDiagram_RGB16bit(
                          nullptr, &bounds, &rect, ZQV_DIAGRAM_FILLED_ELLIPSE, 0, 10, 20, 30, 1))
                    : static_cast<void*>(QorZQV_GetDiagram_RGB24bit(
                          nullptr, &bounds, &rect, ZQV_DIAGRAM_FILLED_ELLIPSE, 0, 10, 20, 30, 1));
    ASSERT_NE(img, nullptr);
    const uint64_t writes = qorZQV_DiagramPixelWrites() - before;
    const uint64_t pixels = 4u * 27015u;
    EXPECT_LE(writes, 3 * pixels);
    // The middle column runs the whole height.
    const int w = bounds.nRight - bounds.nLeft, h = bounds.nBottom - bounds.nTop;
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 27015);
    for (int row : {0, 1, h / 2, h - 3}) {
      const auto line = sixteen ? Rows16(static_cast<uint16_t*>(img) + row * w, w, 1, kColour565)
                                : Rows24(static_cast<uint8_t*>(img) + row * w * 3, w, 1);
      EXPECT_EQ(line[0][1], '#') << row;
    }
    QorPF_MemFreeRelease(img);
  }
}

// Triangles, outlined or filled, are filled along their sides, each point's column down to the
// lower end of its side: a tall, narrow triangle painted point by point takes its height squared
// (some 5e7 writes here), painted column by column its image.
TEST(DiagramShapes, ATallTriangleCostsItsImageNotItsHeightSquared) {
  for (int type : {ZQV_DIAGRAM_TRIANGLE, ZQV_DIAGRAM_FILLED_TRIANGLE})
    for (bool sixteen : {false, true}) {
      SCOPED_TRACE(std::string(sixteen ? "16 bits" : "24 bits") + " type " + std::to_string(type));
      ZQV_RECT rect{0, 8, 0, 6000}, bounds{};
      const uint64_t before = qorZQV_DiagramPixelWrites();
      void* img = sixteen ? static_cast<void*>(QorZQV_GetDiagram_RGB16bit(nullptr, &bounds, &rect,
                                                                          type, 0, 10, 20, 30, 1))
                          : static_cast<void*>(QorZQV_GetDiagram_RGB24bit(nullptr, &bounds, &rect,
                                                                          type, 0, 10, 20, 30, 1));
      ASSERT_NE(img, nullptr);
      const uint64_t writes = qorZQV_DiagramPixelWrites() - before;
      const int w = bounds.nRight - bounds.nLeft, h = bounds.nBottom - bounds.nTop;
      EXPECT_LE(writes, 6u * static_cast<uint64_t>(w) * static_cast<uint64_t>(h));
      // A filled one's apex column is painted from near the top down to the base.
      const int mid = w / 2;
      for (int row : {h / 4, h / 2, h - 2}) {
        if (type != ZQV_DIAGRAM_FILLED_TRIANGLE) break;
        const auto line = sixteen ? Rows16(static_cast<uint16_t*>(img) + row * w, w, 1, kColour565)
                                  : Rows24(static_cast<uint8_t*>(img) + row * w * 3, w, 1);
        EXPECT_EQ(line[0][static_cast<size_t>(mid)], '#') << row;
      }
      QorPF_MemFreeRelease(img);
    }
}

// The same ellipse in a received message: the viewer loads it and redraws its 240 x 240 drawing
// with the visible part of the shape where the shape puts it, at a bounded cost.
TEST(DiagramMessage, ATallFilledEllipseInAMessageRedrawsAtTheCostOfItsImage) {
  using namespace zqvtest;
  Message m;
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_DIAGRAM), 1);
  ASSERT_EQ(QorZQV_SetCurObjectColor(m.ctx, App(), 10, 20, 30), 1);
  const ZQV_RECT dr{100, 104, 0, 27015};
  ASSERT_EQ(QorZQV_EncodeNewDiagram(m.ctx, App(), &dr, ZQV_DIAGRAM_FILLED_ELLIPSE, 0, 0), 1)
      << m.ctx->m_nErrorCode;
  const std::string path = m.dir.file("tall.jpg");
  const CodingFileInfo info = Info(path);
  ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << m.ctx->m_nErrorCode;

  ZQV_CONTEXT* viewer = QorZQV_Open(nullptr);
  const ZQV_RECT r{0, 240, 0, 240};
  ASSERT_EQ(QorZQV_TotalDecodingJPEGFile(viewer, App(), &info, &r), 1) << viewer->m_nErrorCode;
  for (int round = 0; round < 2; ++round) {
    const uint64_t before = qorZQV_DiagramPixelWrites();
    ASSERT_EQ(QorZQV_Redrawing(viewer, App(), 1), 1) << viewer->m_nErrorCode;
    EXPECT_LE(qorZQV_DiagramPixelWrites() - before, 3u * 4u * 27016u) << round;
    const ZQV_DRAWING_DATA& d = viewer->m_TPageData.m_TDrawing;
    auto at = [&](int x, int y) {
      return d.m_pForeground + (static_cast<size_t>(y) * d.m_nWidth + x) * 3;
    };
    for (int y : {0, 120, 239}) {
      EXPECT_EQ(at(101, y)[0], 10) << y;  // the middle column of the ellipse, in the colour
      EXPECT_EQ(at(101, y)[2], 30) << y;
      EXPECT_FALSE(at(50, y)[0] == 10 && at(50, y)[2] == 30) << y;  // beside it, not
    }
  }
  QorZQV_Close(viewer, App());
}

}  // namespace
