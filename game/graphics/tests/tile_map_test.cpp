// Tile maps: scrolling limits, cells and blocks, animations, point lookup and
// the walks as tables of cases, and layers painted on the headless GLES
// context and read back.
#include <gtest/gtest.h>

#include <vector>

#include "AppScope.h"
#include "Gles2dScene.h"
#include "CApplet.h"
#include "CDisplayProgram.h"
#include "CGraphics2d_Lite_OGLES.h"
#include "CGraphics_Android.h"
#include "CInputStream.h"
#include "CMathFixed.h"
#include "CRenderSurface_OGLES.h"
#include "CTileMap.h"
#include "GL_Android.h"
#include "ICCore.h"
#include "ImageWriters.h"
#include "JNILink.h"
#include "kq/testing.h"

namespace tile_map_test {

using G = ICGraphics2d;
using P = ICRenderSurface::Param;
using S = ICRenderSurface;

constexpr int kW = 160, kH = 120;
constexpr int F = CMathFixed::One;

// A sheet of solid tiles stands in where only the size matters.
class SizedSheet : public CRenderSurface_SW {
 public:
  SizedSheet(uint32_t w, uint32_t h) : w_(w), h_(h) {}
  int Initialize(const Param*) override { return 1; }
  int GetWidthAndHeight(uint32_t& w, uint32_t& h) override {
    w = w_;
    h = h_;
    return 1;
  }

 private:
  uint32_t w_, h_;
};

// A 4 x 3 map of 16-pixel tiles: blocks 1..3, animation 1 on cell (2, 1).
struct Fixture {
  SizedSheet sheet{64, 64};
  int16_t cells[12] = {1, 2, 0, 3, 0, 1, -1, 2, 3, 0, 0, 1};
  tTileBlock blocks[4] = {};
  tTileAnim anims[3] = {};
  int16_t frames[6] = {0, 1, 2, 3, 1, 2};
  CTileMapLayer layer;
  Fixture() {
    for (int i = 1; i < 4; ++i) blocks[i].tile = i;
    blocks[1].flags = 0xF;
    blocks[2].flags = 0x4;
    blocks[3].flags = 0x8;
    anims[1] = {1, 1, 1, 0, 1, 1, 4};
    anims[2] = {3, 1, 1, 0, 2, 2, 5};
    EXPECT_EQ(layer.SetLayerData(&sheet, 16, 16, 1, cells, 4, 3, blocks, 4, anims, 3, frames, 6),
              1);
  }
};

TEST(TileMapScroll, OriginClampsOneShortOfTheWorldEdge) {
  CTileMap map;
  CRectangle view{0, 0, 40, 30};
  map.SetRect(view);
  map.SetWorldSize(100, 30);
  struct Case {
    int x, want;
    bool left, right;
  } cases[] = {
      {70, 59, true, false}, {58, 58, true, true}, {-5, 0, false, true}, {59, 59, true, false}};
  for (const Case& c : cases) {
    map.SetOrigin(c.x, 0);
    EXPECT_EQ(map.GetOriginX(), c.want) << c.x;
    EXPECT_EQ(map.CanScrollLeft(), c.left) << c.x;
    EXPECT_EQ(map.CanScrollRight(), c.right) << c.x;
  }
  // A world the size of the view stays at origin 0 (not -1).
  EXPECT_EQ(map.GetOriginY(), 0);
  EXPECT_FALSE(map.CanScrollDown());
  EXPECT_FALSE(map.CanScrollUp());
}

TEST(TileMapLayers, AtMostEightAndSettingsCopied) {
  CTileMap map;
  CTileMapLayer layers[9];
  map.SetGraphicsOptimizations(G::IDisplayProgram::FastAndCompact, nullptr, 3);
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(map.AddLayer(&layers[i]), 1);
    EXPECT_EQ(layers[i].m_index, static_cast<uint32_t>(i));
    EXPECT_EQ(layers[i].m_layerStep, 3);
  }
  EXPECT_EQ(map.AddLayer(&layers[8]), 0);
  EXPECT_EQ(map.GetLayer(8), nullptr);
  EXPECT_EQ(map.GetLayer(7), &layers[7]);
  EXPECT_EQ(map.AddLayer(nullptr), 0);
}

TEST(TileMapData, RefusesZeroTileSizeAndZeroPeriod) {
  Fixture f;
  EXPECT_EQ(f.layer.m_sheetColumns, 4);
  EXPECT_EQ(f.layer.m_tileOffsets[5].x, 16);
  EXPECT_EQ(f.layer.m_tileOffsets[5].y, 16);
  EXPECT_EQ(
      f.layer.SetLayerData(&f.sheet, 0, 16, 1, f.cells, 4, 3, f.blocks, 4, f.anims, 3, f.frames, 6),
      0);
  EXPECT_EQ(
      f.layer.SetLayerData(&f.sheet, 16, 0, 1, f.cells, 4, 3, f.blocks, 4, f.anims, 3, f.frames, 6),
      0);
  EXPECT_EQ(f.layer.SetLayerData(&f.sheet, 16, 16, 1, nullptr, 4, 3, f.blocks, 4, f.anims, 3,
                                 f.frames, 6),
            0);
  EXPECT_EQ(f.layer.m_tileWidth, 16);  // unchanged
  f.layer.SetAnimPeriod(0);
  EXPECT_EQ(f.layer.m_animPeriod, 100);
  f.layer.HandleAnim(1000);  // still ends
}

TEST(TileMapData, CellsAndBlocks) {
  Fixture f;
  CTileMapLayer& l = f.layer;
  struct Case {
    int column, row, block;
  } cases[] = {{0, 0, 1},  {1, 0, 2}, {2, 0, 0}, {2, 1, 1},
               {-1, 0, 0}, {4, 0, 0}, {0, 3, 0}, {3, 2, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(l.GetBlockID(c.column, c.row), c.block) << c.column << "," << c.row;
  EXPECT_EQ(l.GetBlock(0, 0), &f.blocks[1]);
  EXPECT_EQ(l.GetBlock(2, 0), nullptr);
  // Collision: 0x4 alone is not solid, 0x8 is.
  EXPECT_TRUE(l.IsCollidable(1));
  EXPECT_FALSE(l.IsCollidable(2));
  EXPECT_TRUE(l.IsCollidable(3));
  EXPECT_FALSE(l.IsCollidable(4));
  EXPECT_EQ(l.GetRadius(3), 16);
  EXPECT_EQ(l.GetRadius(2), 0);
  CVector2d e(1, 1);
  l.GetExtent(1, e);
  EXPECT_EQ(e.x, 8 * F);
  l.GetExtent(2, e);
  EXPECT_EQ(e.x, 0);
  CVector2d corners[4];
  int n = -1;
  l.GetBounds(1, corners, n);
  ASSERT_EQ(n, 4);
  const int expect[4][2] = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i].x, expect[i][0] * F);
    EXPECT_EQ(corners[i].y, expect[i][1] * F);
  }
  l.GetBounds(4, corners, n);
  EXPECT_EQ(n, 0);
  // SetMapCell keeps values inside the tables.
  l.SetMapCell(2, 0, 3);
  EXPECT_EQ(l.GetBlockID(2, 0), 3);
  l.SetMapCell(2, 0, 4);
  l.SetMapCell(2, 0, -3);
  l.SetMapCell(9, 0, 1);
  EXPECT_EQ(l.GetBlockID(2, 0), 3);
  l.SetMapCell(2, 0, -2);
  EXPECT_EQ(l.GetBlockID(2, 0), 2);  // animation 2 reset to frame 2
}

// Cells naming blocks or animations beyond the tables, and frames beyond the
// frame table, give no block rather than reading past the tables.
TEST(TileMapData, UntrustedTablesAreSkipped) {
  Fixture f;
  f.cells[0] = 40;
  f.cells[1] = -7;
  f.anims[1].frame = 50;
  f.cells[2] = -1;
  EXPECT_EQ(f.layer.GetBlockID(0, 0), 40);
  EXPECT_EQ(f.layer.GetBlock(0, 0), nullptr);
  EXPECT_EQ(f.layer.GetBlockID(1, 0), 0);
  EXPECT_EQ(f.layer.GetBlockID(2, 0), 0);
  f.anims[1].frame = -3;
  EXPECT_EQ(f.layer.GetBlockID(2, 0), 0);
  f.layer.ResetAnim(-1);
  f.layer.ResetAnim(3);
  CRectangle view{0, 0, 64, 48};
  f.layer.PaintLayer(view, 0, 0, 3);  // no renderer here: returns without drawing
}

std::vector<int> Frames(tTileAnim a, int updates, int period = 100) {
  SizedSheet sheet(16, 16);
  int16_t cells[1] = {-1};
  tTileAnim anims[2] = {{}, a};
  int16_t frames[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  CTileMapLayer l;
  EXPECT_EQ(l.SetLayerData(&sheet, 16, 16, 1, cells, 1, 1, nullptr, 0, anims, 2, frames, 8), 1);
  l.SetAnimPeriod(period);
  l.ResetAnim(1);
  std::vector<int> shown;
  for (int i = 0; i < updates; ++i) {
    l.HandleAnim(100);
    shown.push_back(anims[1].frame);
  }
  return shown;
}

TEST(TileMapAnim, ModesStepThroughTheirFrames) {
  struct Case {
    int8_t mode;
    int8_t reload;
    int updates;
    std::vector<int> want;
  } cases[] = {
      {1, 1, 4, {3, 4, 2, 3}}, {2, 1, 4, {3, 2, 4, 3}},          {3, 1, 4, {3, 4, 2, 2}},
      {4, 1, 4, {3, 4, 4, 4}}, {5, 1, 7, {3, 4, 4, 3, 2, 2, 3}}, {1, 2, 4, {2, 3, 3, 4}},
      {9, 1, 2, {2, 2}},
  };
  for (const Case& c : cases) {
    const tTileAnim a = {c.mode, c.reload, 0, 0, 2, 2, 5};
    EXPECT_EQ(Frames(a, c.updates), c.want) << int(c.mode) << "/" << int(c.reload);
  }
  // Mode 2 starts at the last frame.
  EXPECT_EQ(Frames({2, 1, 0, 0, 2, 2, 5}, 1), std::vector<int>{3});
  // Time below one period is kept for the next update.
  EXPECT_EQ(Frames({1, 1, 0, 0, 2, 2, 5}, 4, 150), (std::vector<int>{2, 3, 4, 4}));
}

// A stopped animation does not hand its time on: the next one advances by
// the elapsed ticks only.
TEST(TileMapAnim, StoppedAnimationDoesNotSpeedUpTheNext) {
  Fixture f;
  f.anims[1].countdown = CTileMapLayer::kStopped;
  f.anims[2] = {1, 1, 1, 0, 2, 2, 5};
  f.layer.HandleAnim(100);
  EXPECT_EQ(f.anims[1].frame, 1);
  EXPECT_EQ(f.anims[2].frame, 3);
  f.layer.HandleAnim(200);
  EXPECT_EQ(f.anims[2].frame, 2);
  // Animation 0 never changes.
  EXPECT_EQ(f.anims[0].frame, 0);
}

TEST(TileMapLookup, PointsParallaxAndWrap) {
  Fixture f;
  CTileMapLayer& l = f.layer;
  struct Case {
    int x, y, parallax;
    bool wrap;
    int column, row, cx, cy;
  } cases[] = {
      {0, 0, F, false, 0, 0, 8, 8},         {17, 40, F, false, 1, 2, 24, 40},
      {63, 47, F, false, 3, 2, 56, 40},     {-1, 5, F, false, -1, -1, -1, -1},
      {64, 5, F, false, -1, -1, -1, -1},    {5, 48, F, false, -1, -1, -1, -1},
      {66, 50, F, true, 0, 0, 8, 8},        {-1, -1, F, true, 3, 2, 56, 40},
      {40, 40, F / 2, false, 1, 1, 24, 24},
  };
  for (const Case& c : cases) {
    l.m_parallaxX = l.m_parallaxY = c.parallax;
    l.m_wrap = c.wrap;
    tMapCellInfo info;
    l.GetMapCellInfo(c.x, c.y, info);
    EXPECT_EQ(info.layer, &l);
    EXPECT_EQ(info.column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(info.row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(info.centreX, c.cx) << c.x << "," << c.y;
    EXPECT_EQ(info.centreY, c.cy) << c.x << "," << c.y;
  }
  tMapCellInfo info;
  l.GetMapCellInfoByIndex(3, 1, info);
  EXPECT_EQ(info.centreX, 56);
  EXPECT_EQ(info.centreY, 24);
  l.GetMapCellInfoByIndex(4, 1, info);
  EXPECT_EQ(info.column, -1);
  EXPECT_EQ(info.centreX, 0);
}

std::vector<std::pair<int, int>> Cells(const tMapCellInfo* cells, int n) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < n; ++i) out.push_back({cells[i].column, cells[i].row});
  return out;
}

TEST(TileMapWalk, LineRecordsEachCellOnceUpToCapacity) {
  Fixture f;
  using V = std::vector<std::pair<int, int>>;
  struct Case {
    CVector2d from, to;
    int capacity;
    V want;
  } cases[] = {
      {{8 * F, 8 * F}, {56 * F, 8 * F}, 10, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{8 * F, 8 * F}, {56 * F, 8 * F}, 2, {{0, 0}, {1, 0}}},
      {{56 * F, 40 * F},
       {8 * F, 8 * F},
       10,
       {{3, 2}, {2, 1}, {1, 1}, {1, 0}, {0, 0}}},  // samples every 8 pixels
      {{8 * F, 8 * F}, {8 * F, 8 * F}, 10, {}},
      {{8 * F, 8 * F}, {8 * F, 70 * F}, 10, {{0, 0}, {0, 1}, {0, 2}, {-1, -1}}},
      {{3 * F, 3 * F}, {5 * F, 3 * F}, 10, {{0, 0}}},
  };
  for (const Case& c : cases) {
    tMapCellInfo cells[10];
    const int n = f.layer.WalkLine(c.from, c.to, cells, c.capacity, 0);
    EXPECT_EQ(Cells(cells, n), c.want) << c.from.x / F << "," << c.from.y / F;
  }
}

TEST(TileMapWalk, AreaTagsRowsAndObjectSweepsItsWidth) {
  Fixture f;
  tMapCellInfo cells[16];
  // A vertical segment in column 0 swept right across two columns.
  int n = f.layer.WalkArea({4 * F, 4 * F}, {4 * F, 20 * F}, {16 * F, 0}, cells, 16, 0);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(Cells(cells, n), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  EXPECT_EQ(cells[0].tag, 0);
  EXPECT_EQ(cells[1].tag, 0);
  EXPECT_GT(cells[2].tag, 0);
  EXPECT_EQ(f.layer.WalkArea({4 * F, 4 * F}, {4 * F, 20 * F}, {0, 0}, cells, 16, 0), 0);
  EXPECT_EQ(f.layer.WalkArea({4 * F, 4 * F}, {4 * F, 20 * F}, {16 * F, 0}, cells, 3, 0), 3);
  // An object of radius 6 at (24, 24) moving 12 right reaches cells of
  // column 1 and 2 across row 1 and nothing in rows 0 or 2.
  n = f.layer.WalkObj({24 * F, 24 * F}, 6 * F, {12 * F, 0}, cells, 16, 0);
  EXPECT_EQ(Cells(cells, n), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
  EXPECT_EQ(f.layer.WalkObj({24 * F, 24 * F}, 6 * F, {0, 0}, cells, 16, 0), 0);
  // Earlier entries are kept and not repeated.
  n = f.layer.WalkObj({24 * F, 24 * F}, 6 * F, {12 * F, 0}, cells, 16, 2);
  EXPECT_EQ(n, 2);
}

// ---- painting on the headless GLES context ----

uint32_t At(int x, int y) {
  uint32_t v = 0;
  glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &v);
  return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF) | (v & 0xFF000000u);
}

// Tile t of the 4 x 4 sheet of 8-pixel tiles is a solid colour.
uint32_t TileColour(int t) {
  return 0xFF000000u | static_cast<uint32_t>(t * 16) << 16 |
         static_cast<uint32_t>(255 - t * 12) << 8 | 0x40;
}

bool Near(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

class TileMapPaint : public ::testing::Test, protected Gles2dScene {
 protected:
  TileMapPaint() : Gles2dScene(kW, kH) {}
  void SetUp() override {
    Start();
    if (HasFatalFailure()) return;
    const ICGraphics::RenderBeginSettings keep = {1};
    device->RenderBegin(&keep);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    g->RenderBegin();
    png = imagewriters::TrueColorPng(32, 32, true, [](int x, int y) {
            return TileColour(y / 8 * 4 + x / 8);
          }).Build();
    in.Open(png.data(), static_cast<uint32_t>(png.size()));
    const P params[] = {{S::ColorBufferFormat, RSBFormat_A8B8G8R8},
                        {S::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
                        {S::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
                        {0, 0}};
    ASSERT_EQ(sheet.Initialize(params), 1);
    for (int i = 1; i < 16; ++i) blocks[i].tile = i;
    blocks[15].tile = 0;
    blocks[15].overlay[1] = 9;
  }
  void TearDown() override { Stop(); }

  std::vector<uint8_t> png;
  CArrayInputStream in;
  CRenderSurface_OGLES_Texture sheet;
  tTileBlock blocks[16] = {};
};

TEST_F(TileMapPaint, MapTakesTheTargetSizeAndPaintsScrolledCells) {
  CTileMap map;
  EXPECT_EQ(map.m_view.width, kW);
  EXPECT_EQ(map.m_view.height, kH);
  CRectangle view{0, 0, 20, 12};  // 3 + 1 columns and 2 + 1 rows
  map.SetRect(view);
  map.SetWorldSize(80, 40);
  // 10 x 5 cells: cell (c, r) shows block (c + r) mod 15 + 1.
  int16_t cells[50];
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 10; ++c) cells[r * 10 + c] = static_cast<int16_t>((c + r) % 14 + 1);
  CTileMapLayer layer;
  ASSERT_EQ(layer.SetLayerData(&sheet, 8, 8, 1, cells, 10, 5, blocks, 16, nullptr, 0, nullptr, 0),
            1);
  ASSERT_EQ(map.AddLayer(&layer), 1);
  map.SetOrigin(12, 4);
  map.Paint();
  // Origin (12, 4): column 1 at x = -4, row 0 at y = -4; four columns, three rows.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) {
      const int x = -4 + i * 8 + 5, y = -4 + j * 8 + 5;
      EXPECT_TRUE(Near(At(x, y), TileColour((1 + i + j) % 14 + 1))) << i << "," << j;
    }
  // Nothing beyond the drawn columns and rows.
  EXPECT_EQ(At(30, 5), 0xFF000000u);
  EXPECT_EQ(At(5, 22), 0xFF000000u);
}

// 16-pixel tiles in a 100 x 60 view: ceil(100 / 16) + 1 = 8 columns and
// ceil(60 / 16) + 1 = 5 rows, the first column at x = -8 with origin 8.
TEST_F(TileMapPaint, ViewDrawsOneColumnAndRowBeyondItsCeiling) {
  std::vector<int16_t> cells(12 * 8, 3);
  CTileMapLayer layer;
  ASSERT_EQ(layer.SetLayerData(&sheet, 16, 16, 1, cells.data(), 12, 8, blocks, 16, nullptr, 0,
                               nullptr, 0),
            1);
  CRectangle view{0, 0, 100, 60};
  layer.PaintLayer(view, 8, 0, 1);
  const uint32_t black = 0xFF000000u;
  EXPECT_NE(At(0, 2), black);    // column 0, cut by 8 pixels
  EXPECT_NE(At(119, 2), black);  // the eighth column ends at x = 120
  EXPECT_EQ(At(120, 2), black);
  EXPECT_NE(At(2, 79), black);  // the fifth row ends at y = 80
  EXPECT_EQ(At(2, 80), black);
  // Tile 3 of the sheet at x = -8: its right half (sheet x 24..31) at 0..7.
  EXPECT_TRUE(Near(At(3, 3), TileColour(2 * 4 + 3)));
  EXPECT_TRUE(Near(At(9, 3), TileColour(2 * 4 + 2)));
}

TEST_F(TileMapPaint, WrappingLayerGoesOnWithColumnZeroAndHiddenLayersAreSkipped) {
  int16_t cells[10];
  for (int c = 0; c < 10; ++c) cells[c] = static_cast<int16_t>(c + 1);
  CTileMapLayer layer;
  ASSERT_EQ(layer.SetLayerData(&sheet, 16, 16, 1, cells, 10, 1, blocks, 16, nullptr, 0, nullptr, 0),
            1);
  // 16-pixel tiles cut from the 32 x 32 sheet: 2 x 2 tiles.
  ASSERT_EQ(layer.m_sheetColumns, 2);
  for (int c = 0; c < 10; ++c) cells[c] = static_cast<int16_t>(c % 3 + 1);
  layer.m_wrap = 1;
  CRectangle view{0, 0, 40, 16};
  layer.PaintLayer(view, 150, 0, 1);
  // Pixel 150: column 9 at x = -6, then columns 0, 1, 2.
  const int shows[4] = {9, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    const int x = -6 + i * 16 + 10;
    const int tile = cells[shows[i]];
    // Tile t of the 2-column sheet covers sheet pixels ((t % 2) * 16, (t / 2) * 16).
    const int sx = tile % 2 * 16 + 10, sy = tile / 2 * 16 + 4;
    EXPECT_TRUE(Near(At(x, 4), TileColour(sy / 8 * 4 + sx / 8))) << i;
  }
  // Hidden layers are not painted by the map.
  glClear(GL_COLOR_BUFFER_BIT);
  CTileMap map;
  map.SetWorldSize(160, 16);
  map.AddLayer(&layer);
  layer.m_visible = 0;
  map.Paint();
  EXPECT_EQ(At(8, 8), 0xFF000000u);
}

// Two passes: the base tiles first, the overlays (and the paint hook) in the
// second; the display program's layer is raised before every tile and the
// layer restored after each cell.
int g_hookCalls = 0;
int g_hookArgument = 0;
void Hook(uint32_t, CRectangle&, CRectangle& scroll, int, int, int argument) {
  ++g_hookCalls;
  g_hookArgument = argument + scroll.x;
}

TEST_F(TileMapPaint, PassesOverlaysHookAndLayering) {
  int16_t cells[2] = {1, 15};
  CTileMapLayer layer;
  ASSERT_EQ(layer.SetLayerData(&sheet, 8, 8, 1, cells, 2, 1, blocks, 16, nullptr, 0, nullptr, 0),
            1);
  layer.m_paintHook = Hook;
  layer.m_paintHookArgument = 40;
  CRectangle view{0, 0, 16, 8};
  // A tile beyond the sheet is not drawn.
  blocks[1].tile = 9999;
  layer.PaintLayer(view, 0, 0, 1);
  EXPECT_EQ(At(4, 4), 0xFF000000u);
  blocks[1].tile = 1;
  layer.PaintLayer(view, 0, 0, 1);
  EXPECT_TRUE(Near(At(4, 4), TileColour(1)));
  EXPECT_EQ(At(12, 4), 0xFF000000u);  // block 15 has no base tile
  EXPECT_EQ(g_hookCalls, 0);
  layer.PaintLayer(view, 0, 0, 2);
  EXPECT_TRUE(Near(At(12, 4), TileColour(9)));
  EXPECT_EQ(g_hookCalls, 1);
  EXPECT_EQ(g_hookArgument, 40);

  struct Recorder : ICGraphics2d::IDisplayProgram {
    int layer = 0;
    std::vector<int> set;
    int Initialize(const CreationInfo&) override { return 1; }
    void SetLayer(int l) override {
      layer = l;
      set.push_back(l);
    }
    int GetLayer() override { return layer; }
    ICGraphics::Abstraction GetAbstraction() override { return ICGraphics::Hardware; }
  } program;
  CTileMap map;
  map.SetWorldSize(16, 8);
  map.AddLayer(&layer);
  map.SetGraphicsOptimizations(G::IDisplayProgram::FastAndCompact, &program, 2);
  map.Paint();
  // Pass 1: raise to 2; block 1 raises to 4, restored to 2; block 15 has
  // no base tile, restored to 2. Pass 2: raise to 4; block 1 has no
  // overlay, restored to 4; block 15's overlay raises to 6, restored to 4.
  EXPECT_EQ(program.set, (std::vector<int>{2, 4, 2, 2, 4, 4, 6, 4}));
  program.set.clear();
  program.layer = 0;
  map.SetGraphicsOptimizations(G::IDisplayProgram::PaintersAlgorithmAutoAdvanceLayers, &program, 1);
  map.PaintLayerPortion(0, 3);
  // Auto-advancing modes keep the raised layer.
  EXPECT_EQ(program.set, (std::vector<int>{1, 2, 3}));
}

}  // namespace tile_map_test
