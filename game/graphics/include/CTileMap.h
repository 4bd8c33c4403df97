// Scrolling tile maps: a CTileMap holds up to eight CTileMapLayers over one
// world, a view rectangle and a scroll origin. A layer cuts a tile sheet into
// equal tiles, places blocks of up to four stacked tiles on a grid of cells,
// animates cells through frame tables, scrolls with its own parallax, may
// wrap, answers the cell under a point and collects the cells touched by a
// line, a swept segment or a moving round object. Painting goes through the
// 2D renderer, optionally raising a display program's layer between tiles.
// World and layer positions are integer pixels; walk positions, vectors and
// parallax factors are 16.16.
#ifndef VAYLO_CTILEMAP_H
#define VAYLO_CTILEMAP_H

#include <stdint.h>

#include "CClass.h"
#include "CRectangle.h"
#include "CVector2d.h"
#include "ICGraphics2d.h"

class ICRenderSurface;
class CTileMapLayer;

// A block: a base tile and up to three overlay tiles (values <= 0 mean none)
// and the solid corners: 0x1 top-left, 0x2 top-right, 0x4 bottom-left,
// 0x8 bottom-right.
struct tTileBlock {
  int32_t tile;
  int32_t overlay[3];
  uint8_t unused[15];
  uint8_t flags;
};
static_assert(sizeof(tTileBlock) == 32, "block records are 32 bytes");

// An animation: frames first .. end - 1 of the frame table, reload ticks per
// frame; countdown 127 marks a stopped animation.
struct tTileAnim {
  int8_t mode;
  int8_t reload;
  int8_t countdown;
  int8_t spare;
  int32_t frame;
  int32_t first;
  int32_t end;
};
static_assert(sizeof(tTileAnim) == 16, "animation records are 16 bytes");

// A cell found by a lookup or walk; column and row are -1 outside the map.
struct tMapCellInfo {
  CTileMapLayer* layer;
  int centreX, centreY;
  int column, row;
  int tag;  // the sweep row of WalkArea, else 0
};

class CTileMapLayer : public CClass {
 public:
  static constexpr uint32_t kClassId = 0xB6DC4083;
  static constexpr int8_t kStopped = 127;
  // Called before the overlay pass: (layer index, view, (originX, originY,
  // view width, view height), 0, 0, argument).
  using PaintHook = void (*)(uint32_t, CRectangle&, CRectangle&, int, int, int);

  CTileMapLayer();
  ~CTileMapLayer() override;

  // Returns 1, or 0 (the layer unchanged) for a missing sheet, a tile size
  // below 1, negative counts or a table missing for a non-zero count.
  int SetLayerData(ICRenderSurface* tileSheet, int tileWidth, int tileHeight, int radiusFactor,
                   int16_t* cells, int columns, int rows, tTileBlock* blocks, int blockCount,
                   tTileAnim* anims, int animCount, int16_t* frameBlocks, int frameBlockCount);
  // A period below 1 is refused.
  void SetAnimPeriod(int ms);
  void HandleAnim(int ms);
  void ResetAnim(int16_t anim);
  int16_t GetAnimFrameBlockIndex(int16_t anim) const;
  void SetMapCell(int column, int row, int16_t value);
  int16_t GetBlockID(int column, int row) const;
  tTileBlock* GetBlock(int column, int row) const;
  bool IsCollidable(int16_t block) const;
  int GetRadius(int16_t block) const;
  void GetExtent(int16_t block, CVector2d& extent) const;
  void GetBounds(int16_t block, CVector2d* corners, int& count) const;
  void GetMapCellInfo(int x, int y, tMapCellInfo& info);
  void GetMapCellInfoByIndex(int column, int row, tMapCellInfo& info);
  int WalkLine(const CVector2d& from, const CVector2d& to, tMapCellInfo* cells, int capacity,
               int count);
  int WalkArea(const CVector2d& a, const CVector2d& b, const CVector2d& sweep, tMapCellInfo* cells,
               int capacity, int count);
  int WalkObj(const CVector2d& centre, int radius, const CVector2d& motion, tMapCellInfo* cells,
              int capacity, int count);
  void PaintLayer(CRectangle& view, int originX, int originY, int passes);
  void PaintBlock(CRectangle& view, int16_t block, int x, int y, int passes);
  void PaintTile(CRectangle& view, int tile, int x, int y, int flag);

  // Raises the display program's layer by the step when both are set.
  void RaiseLayer();

  uint32_t m_index = 0;
  uint8_t m_visible = 1;
  int m_parallaxX = 0x10000;
  int m_parallaxY = 0x10000;
  uint8_t m_wrap = 0;
  ICGraphics2d* m_renderer = nullptr;
  ICRenderSurface* m_tileSheet = nullptr;
  CRectangle m_tileSource;
  int m_tileHeight = 0, m_tileWidth = 0;
  int m_sheetColumns = 0, m_sheetRows = 0;
  struct TileOffset {
    uint16_t x;
    int16_t y;
  };
  TileOffset* m_tileOffsets = nullptr;
  int16_t* m_cells = nullptr;
  int m_columns = 0, m_rows = 0;
  int m_pixelWidth = 0, m_pixelHeight = 0;
  tTileBlock* m_blocks = nullptr;
  int m_blockCount = 0;
  tTileAnim* m_anims = nullptr;
  int m_animCount = 0;
  int16_t* m_frameBlocks = nullptr;
  int m_frameBlockCount = 0;
  int m_animPeriod = 100;
  int m_animTime = 0;
  int m_halfTileWidth = 0, m_halfTileHeight = 0;
  int m_walkStep = 0;
  int m_radius = 0;
  PaintHook m_paintHook = nullptr;
  int m_paintHookArgument = 0;
  ICGraphics2d::IDisplayProgram::Mode m_displayProgramMode = ICGraphics2d::IDisplayProgram::Direct;
  ICGraphics2d::IDisplayProgram* m_displayProgram = nullptr;
  int m_layerStep = 0;

 private:
  void StepAnim(tTileAnim& a) const;
};

class CTileMap : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x62FA1B6C;
  static constexpr int kMaxLayers = 8;

  // The view covers the graphics device's bound target.
  CTileMap();
  ~CTileMap() override;

  void SetRect(CRectangle& view);
  void SetWorldSize(int width, int height);
  void SetOrigin(int x, int y);
  int GetWorldWidth() const { return m_worldWidth; }
  int GetWorldHeight() const { return m_worldHeight; }
  int GetOriginX() const { return m_originX; }
  int GetOriginY() const { return m_originY; }
  bool CanScrollLeft() const;
  bool CanScrollRight() const;
  bool CanScrollUp() const;
  bool CanScrollDown() const;
  // Returns 1, or 0 for a null layer or a ninth one.
  int AddLayer(CTileMapLayer* layer);
  CTileMapLayer* GetLayer(int index) const;
  void SetGraphicsOptimizations(ICGraphics2d::IDisplayProgram::Mode mode,
                                ICGraphics2d::IDisplayProgram* program, int layerStep);
  void HandleUpdate(int ms);
  void Paint();
  void PaintLayer(int layer);
  void PaintLayerPortion(int layer, int passes);

  CRectangle m_view;
  int m_worldWidth = 0, m_worldHeight = 0;
  int m_visibleWidth = 0, m_visibleHeight = 0;
  int m_originX = 0, m_originY = 0;
  int m_layerCount = 0;
  CTileMapLayer* m_layers[kMaxLayers] = {};
  ICGraphics2d::IDisplayProgram::Mode m_displayProgramMode = ICGraphics2d::IDisplayProgram::Direct;
  ICGraphics2d::IDisplayProgram* m_displayProgram = nullptr;
  int m_layerStep = 0;

 private:
  void RaiseLayer();
};

#endif  // VAYLO_CTILEMAP_H
