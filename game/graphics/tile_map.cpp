// Tile maps: layers of blocks and animations over a tile sheet, the map that
// scrolls and paints them, point lookup and the collision walks.
#include "CTileMap.h"

#include <stdint.h>

#include <algorithm>

#include "CClass.h"
#include "CMathFixed.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"

namespace {

// Length of (dx, dy) in 16.16: the root of the 64-bit sum of squares, so
// long vectors neither overflow nor lose their fraction.
int Length(int dx, int dy) {
  const uint64_t sq = static_cast<uint64_t>(static_cast<int64_t>(dx) * dx) +
                      static_cast<uint64_t>(static_cast<int64_t>(dy) * dy);
  // Binary search for the largest lo with lo * lo <= sq. Inputs 3.0 and 4.0, 196608 and 262144,
  // give 327680, which is 5.0.
  uint64_t lo = 0, hi = 0xFFFFFFFFu;
  while (lo < hi) {
    // Rounded up: with hi = lo + 1 a mid rounded down would equal lo, and the loop would never
    // end.
    const uint64_t mid = lo + (hi - lo + 1) / 2;
    if (mid * mid <= sq)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(lo);
}

// Quotient in 16.16; 3.0 / 5.0 gives 39321. b must not be 0, so the walks test their length before
// dividing by it.
int Div64(int a, int b) {
  return static_cast<int>((static_cast<int64_t>(a) * CMathFixed::One) / b);
}

// The shift rounds towards minus infinity, so -1 times one half gives -1, not 0.
int Mul64(int a, int b) {
  return static_cast<int>((static_cast<int64_t>(a) * b) >> CMathFixed::FBits);
}

// C++ remainders take the sign of v. This brings them into 0 to m - 1: -1 with m = 320 gives 319.
int PositiveMod(int v, int m) {
  const int r = v % m;
  return r < 0 ? r + m : r;
}

}  // namespace

CTileMapLayer::CTileMapLayer() : CClass(kClassId) {}

// The offset table is the layer's own allocation; the sheet, cells, blocks and animations belong
// to the caller.
CTileMapLayer::~CTileMapLayer() { np_free(m_tileOffsets); }

// Checks everything and allocates before it changes a field, so a failed call leaves the layer as
// it was. The tables are kept by pointer, not copied: they must outlive their use here, and
// SetMapCell and the animations write into them.
int CTileMapLayer::SetLayerData(ICRenderSurface* tileSheet, int tileWidth, int tileHeight,
                                int radiusFactor, int16_t* cells, int columns, int rows,
                                tTileBlock* blocks, int blockCount, tTileAnim* anims, int animCount,
                                int16_t* frameBlocks, int frameBlockCount) {
  // A tile size of 0 would divide by zero in every lookup and paint.
  if (tileSheet == nullptr || tileWidth < 1 || tileHeight < 1 || tileWidth > 0x7FFF ||
      tileHeight > 0x7FFF || columns < 0 || rows < 0 || blockCount < 0 || animCount < 0 ||
      frameBlockCount < 0)
    return 0;
  if ((columns > 0 && rows > 0 && cells == nullptr) || (blockCount > 0 && blocks == nullptr) ||
      (animCount > 0 && anims == nullptr) || (frameBlockCount > 0 && frameBlocks == nullptr))
    return 0;
  const int64_t pixelWidth = static_cast<int64_t>(columns) * tileWidth;
  const int64_t pixelHeight = static_cast<int64_t>(rows) * tileHeight;
  if (pixelWidth > 0x7FFFFFFF || pixelHeight > 0x7FFFFFFF) return 0;
  uint32_t sheetWidth = 0, sheetHeight = 0;
  tileSheet->GetWidthAndHeight(sheetWidth, sheetHeight);
  // The limits match the table's fields, unsigned 16 bits for x and signed 16 bits for y. Division
  // drops partial tiles at the right and bottom edges.
  const int sheetColumns = static_cast<int>(std::min<uint32_t>(sheetWidth, 0xFFFF)) / tileWidth;
  const int sheetRows = static_cast<int>(std::min<uint32_t>(sheetHeight, 0x7FFF)) / tileHeight;
  const int tiles = sheetColumns * sheetRows;
  TileOffset* offsets = nullptr;
  if (tiles > 0) {
    offsets = static_cast<TileOffset*>(np_malloc(static_cast<int>(tiles * sizeof(TileOffset))));
    if (offsets == nullptr) return 0;
    for (int i = 0; i < tiles; ++i) {
      // Tiles are numbered row by row. On a 64 x 32 sheet of 16 x 16 tiles there are 4 columns, so
      // tile 5 lies at x = 16, y = 16.
      offsets[i].x = static_cast<uint16_t>(i % sheetColumns * tileWidth);
      offsets[i].y = static_cast<int16_t>(i / sheetColumns * tileHeight);
    }
  }
  np_free(m_tileOffsets);
  m_tileOffsets = offsets;
  m_tileSheet = tileSheet;
  m_tileWidth = tileWidth;
  m_tileHeight = tileHeight;
  m_sheetColumns = sheetColumns;
  m_sheetRows = sheetRows;
  m_tileSource.width = static_cast<int16_t>(tileWidth);
  m_tileSource.height = static_cast<int16_t>(tileHeight);
  m_radius = radiusFactor * std::max(tileWidth, tileHeight);
  // Half sizes round up: a tile 15 wide has its centre at 8.
  m_halfTileWidth = (tileWidth + 1) / 2;
  m_halfTileHeight = (tileHeight + 1) / 2;
  // Half the smaller tile side, in 16.16, so the walks take about two samples per tile along an
  // axis.
  m_walkStep = std::min(m_halfTileWidth, m_halfTileHeight) << CMathFixed::FBits;
  m_cells = cells;
  m_columns = columns;
  m_rows = rows;
  m_blocks = blocks;
  m_blockCount = blockCount;
  m_anims = anims;
  m_animCount = animCount;
  m_frameBlocks = frameBlocks;
  m_frameBlockCount = frameBlockCount;
  m_pixelWidth = static_cast<int>(pixelWidth);
  m_pixelHeight = static_cast<int>(pixelHeight);
  // The period, elapsed time and paint hook return to defaults here, so they have to be set after
  // this call.
  m_animPeriod = 100;
  m_animTime = 0;
  m_paintHook = nullptr;
  m_paintHookArgument = 0;
  return 1;
}

void CTileMapLayer::SetAnimPeriod(int ms) {
  // A period of 0 would never consume the time and loop for ever.
  if (ms < 1) return;
  m_animPeriod = ms;
  m_animTime = 0;
}

// Moves one frame within first to end - 1. Modes 1 and 2 loop forwards and backwards, 3 plays once
// and stops on the first frame, 4 runs to the last frame and holds it, and 5 and 6 are the two
// directions of a swing. Other modes stop the animation.
void CTileMapLayer::StepAnim(tTileAnim& a) const {
  const int last = a.end - 1;
  switch (a.mode) {
    case 1:
      a.frame = a.frame + 1 > last ? a.first : a.frame + 1;
      break;
    case 2:
      a.frame = a.frame - 1 < a.first ? last : a.frame - 1;
      break;
    case 3:
      if (a.frame < last) {
        ++a.frame;
      } else {
        a.frame = a.first;
        a.countdown = kStopped;
      }
      break;
    case 4:
      if (a.frame < last) ++a.frame;
      break;
    case 5:
      // The turn uses up a step without moving, so the end frames last twice as long: first 2 and
      // end 5 give 2, 3, 4, 4, 3, 2, 2, 3.
      if (a.frame + 1 > last) {
        a.frame = last;
        a.mode = 6;
      } else {
        ++a.frame;
      }
      break;
    case 6:
      if (a.frame - 1 < a.first) {
        a.frame = a.first;
        a.mode = 5;
      } else {
        --a.frame;
      }
      break;
    default:
      a.countdown = kStopped;
      break;
  }
}

// The elapsed ticks are counted once per update and every running animation
// receives all of them: a stopped animation does not hand its time on to the
// next one.
void CTileMapLayer::HandleAnim(int ms) {
  if (ms <= 0 || m_animPeriod < 1) return;
  // Time short of a full period is carried over: a period of 100 with 30 ms pending and 250 new
  // gives 2 ticks and leaves 80.
  const int64_t total = static_cast<int64_t>(m_animTime) + ms;
  const int64_t ticks = total / m_animPeriod;
  m_animTime = static_cast<int>(total % m_animPeriod);
  // Starts at 1 because a cell names animation n as -n, and 0 is the empty cell.
  for (int i = 1; i < m_animCount; ++i) {
    tTileAnim& a = m_anims[i];
    for (int64_t t = 0; t < ticks && a.countdown != kStopped; ++t) {
      --a.countdown;
      // A reload of 3 changes the frame on every third tick.
      if (a.countdown > 0) continue;
      StepAnim(a);
      // StepAnim may just have stopped the animation; reloading the countdown then would start it
      // again.
      if (a.countdown != kStopped) a.countdown = a.reload;
    }
  }
}

// Goes back to the frame where the mode begins: the last one for the backward modes 2 and 6, the
// first for 0, 1 and 3 to 5. Reloading the countdown also revives a stopped animation.
void CTileMapLayer::ResetAnim(int16_t anim) {
  if (anim < 0 || anim >= m_animCount) return;
  tTileAnim& a = m_anims[anim];
  switch (a.mode) {
    case 2:
    case 6:
      a.frame = a.end - 1;
      break;
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
      a.frame = a.first;
      break;
    default:
      break;
  }
  a.countdown = a.reload;
}

// Frames outside the frame table give no block.
int16_t CTileMapLayer::GetAnimFrameBlockIndex(int16_t anim) const {
  // The frame number indexes m_frameBlocks, which holds the block number to show.
  if (anim < 0 || anim >= m_animCount) return 0;
  const int frame = m_anims[anim].frame;
  return frame >= 0 && frame < m_frameBlockCount ? m_frameBlocks[frame] : 0;
}

// Positive values are blocks, negative ones animations, 0 clears the cell. Values outside their
// table are ignored.
void CTileMapLayer::SetMapCell(int column, int row, int16_t value) {
  if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return;
  int16_t& cell = m_cells[row * m_columns + column];
  if (value < 0) {
    if (-value < m_animCount) {
      cell = value;
      // An animation's state is shared by the cells that name it, so they restart together.
      ResetAnim(static_cast<int16_t>(-value));
    }
  } else if (value < m_blockCount) {
    cell = value;
  }
}

// Cells naming an animation beyond the table give no block.
int16_t CTileMapLayer::GetBlockID(int column, int row) const {
  if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return 0;
  const int16_t v = m_cells[row * m_columns + column];
  // A cell of -3 shows the block of animation 3's current frame; a positive cell is the block
  // number itself.
  return v < 0 ? GetAnimFrameBlockIndex(static_cast<int16_t>(-v)) : v;
}

// Block 0 stands for no block, so it gives null like a cell outside the map. The pointer leads
// into the caller's table.
tTileBlock* CTileMapLayer::GetBlock(int column, int row) const {
  const int16_t id = GetBlockID(column, row);
  return id >= 1 && id < m_blockCount ? &m_blocks[id] : nullptr;
}

bool CTileMapLayer::IsCollidable(int16_t block) const {
  return block >= 1 && block < m_blockCount && (m_blocks[block].flags & 0xB) != 0;
}

int CTileMapLayer::GetRadius(int16_t block) const { return IsCollidable(block) ? m_radius : 0; }

void CTileMapLayer::GetExtent(int16_t block, CVector2d& extent) const {
  extent = CVector2d(0, 0);
  if (IsCollidable(block))
    extent =
        CVector2d((m_tileWidth / 2) << CMathFixed::FBits, (m_tileHeight / 2) << CMathFixed::FBits);
}

// Corners are 16.16 offsets from the tile centre, and the caller's array needs room for four.
void CTileMapLayer::GetBounds(int16_t block, CVector2d* corners, int& count) const {
  count = 0;
  if (block < 1 || block >= m_blockCount) return;
  const int flags = m_blocks[block].flags;
  const int hw = m_halfTileWidth << CMathFixed::FBits, hh = m_halfTileHeight << CMathFixed::FBits;
  if (flags & 0x1) corners[count++] = CVector2d(-hw, -hh);
  if (flags & 0x2) corners[count++] = CVector2d(hw, -hh);
  // Bit 8 is tested before bit 4 so that the corners come out in order around the tile: top left,
  // top right, bottom right, bottom left.
  if (flags & 0x8) corners[count++] = CVector2d(hw, hh);
  if (flags & 0x4) corners[count++] = CVector2d(-hw, hh);
}

// Takes map pixels, applies the layer's parallax, then its wrapping, and finds the cell. The
// centre returned is in the layer's own pixels: with 16-pixel tiles and no parallax shift, x = 40
// gives column 2 and centre 40.
void CTileMapLayer::GetMapCellInfo(int x, int y, tMapCellInfo& info) {
  info.layer = this;
  info.tag = 0;
  x = Mul64(x, m_parallaxX);
  y = Mul64(y, m_parallaxY);
  if (m_wrap && m_pixelWidth > 0 && m_pixelHeight > 0) {
    x = PositiveMod(x, m_pixelWidth);
    y = PositiveMod(y, m_pixelHeight);
  }
  if (x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight) {
    // WalkLine recognises cells by their centre, so equal values here make points off the map
    // count as one entry.
    info.centreX = info.centreY = info.column = info.row = -1;
    return;
  }
  info.column = x / m_tileWidth;
  info.row = y / m_tileHeight;
  info.centreX = m_halfTileWidth + info.column * m_tileWidth;
  info.centreY = m_halfTileHeight + info.row * m_tileHeight;
}

// Looks up by cell, without parallax or wrapping. Off the map the centre is 0 here, not -1 as in
// GetMapCellInfo, so test column or row.
void CTileMapLayer::GetMapCellInfoByIndex(int column, int row, tMapCellInfo& info) {
  info.layer = this;
  info.tag = 0;
  if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) {
    info.centreX = info.centreY = 0;
    info.column = info.row = -1;
    return;
  }
  info.column = column;
  info.row = row;
  info.centreX = m_halfTileWidth + column * m_tileWidth;
  info.centreY = m_halfTileHeight + row * m_tileHeight;
}

// Samples the line at most one walk step apart and appends cells not yet in the list, including
// those found by earlier calls. Returns the new count. A line of length 0 adds nothing, not even
// its starting cell.
int CTileMapLayer::WalkLine(const CVector2d& from, const CVector2d& to, tMapCellInfo* cells,
                            int capacity, int count) {
  const int dx = to.x - from.x, dy = to.y - from.y;
  const int length = Length(dx, dy);
  if (length <= 0 || count >= capacity || count < 0) return count;
  int step = std::min(m_walkStep, length);
  const int ux = Div64(dx, length), uy = Div64(dy, length);
  int px = from.x, py = from.y, travelled = 0;
  for (;;) {
    // Each sample is written to the first free slot and becomes an entry when count moves past it;
    // a duplicate is overwritten by the next sample. That slot exists because count is below
    // capacity on entry and after each addition.
    tMapCellInfo& here = cells[count];
    // The shift rounds down, so a point half a pixel left of 0 becomes -1 and not pixel 0.
    GetMapCellInfo(px >> CMathFixed::FBits, py >> CMathFixed::FBits, here);
    bool seen = false;
    for (int i = 0; i < count && !seen; ++i)
      seen = cells[i].centreX == here.centreX && cells[i].centreY == here.centreY;
    if (!seen) ++count;
    if (count >= capacity) break;
    // The last step is shortened to finish at the end point: length 20 with step 8 samples at 0,
    // 8, 16 and 20.
    step = std::min(step, length - travelled);
    if (step <= 0) break;
    px += Mul64(ux, step);
    py += Mul64(uy, step);
    travelled += step;
  }
  return count;
}

// Sweeps the segment a to b along sweep, walking it again at each step. Both ends move by the same
// amount, so the segment keeps its length and direction.
int CTileMapLayer::WalkArea(const CVector2d& a, const CVector2d& b, const CVector2d& sweep,
                            tMapCellInfo* cells, int capacity, int count) {
  const int length = Length(sweep.x, sweep.y);
  int step = std::min(m_walkStep, length);
  if (length <= 0 || count >= capacity || count < 0 || step <= 0) return count;
  const int ux = Div64(sweep.x, length), uy = Div64(sweep.y, length);
  CVector2d from = a, to = b;
  int moved = 0;
  for (int row = 0;; ++row) {
    const int before = count;
    count = WalkLine(from, to, cells, capacity, count);
    // The tag records the sweep step that first reached a cell, so lower tags lie nearer the
    // start. It is set after WalkLine because GetMapCellInfo resets it to 0.
    for (int i = before; i < count; ++i) cells[i].tag = row;
    if (count >= capacity) break;
    step = std::min(step, length - moved);
    if (step <= 0) break;
    const CVector2d d(Mul64(ux, step), Mul64(uy, step));
    from.x += d.x;
    from.y += d.y;
    to.x += d.x;
    to.y += d.y;
    moved += step;
  }
  return count;
}

// The radius is a 16.16 length like the positions.
int CTileMapLayer::WalkObj(const CVector2d& centre, int radius, const CVector2d& motion,
                           tMapCellInfo* cells, int capacity, int count) {
  const int length = Length(motion.x, motion.y);
  if (length < 1) return count;
  const int ux = Div64(motion.x, length), uy = Div64(motion.y, length);
  // (-uy, ux) is the motion's direction turned by a right angle, so a and b are the two sides of
  // the object. At (50, 50) with radius 4, moving by (10, 0), they are (50, 54) and (50, 46).
  const CVector2d a(centre.x - Mul64(uy, radius), centre.y + Mul64(ux, radius));
  const CVector2d b(centre.x + Mul64(uy, radius), centre.y - Mul64(ux, radius));
  // The object's front runs one radius ahead of its centre: the motion of 10 with radius 4 sweeps
  // 14. The 64-bit sum is capped at the int range.
  const int reach =
      static_cast<int>(std::min<int64_t>(static_cast<int64_t>(length) + radius, 0x7FFFFFFF));
  return WalkArea(a, b, CVector2d(Mul64(ux, reach), Mul64(uy, reach)), cells, capacity, count);
}

void CTileMapLayer::RaiseLayer() {
  if (m_displayProgram != nullptr && m_layerStep != 0)
    m_displayProgram->SetLayer(m_displayProgram->GetLayer() + m_layerStep);
}

// Bit 1 of passes draws the base tiles; bit 2 calls the paint hook and draws the overlays. The
// renderer is fetched again for each call and used by PaintTile.
void CTileMapLayer::PaintLayer(CRectangle& view, int originX, int originY, int passes) {
  m_renderer = ICGraphics2d::GetInstance();
  if (m_renderer == nullptr || m_tileWidth < 1 || m_tileHeight < 1) return;
  m_renderer->PushTransform();
  // Rounded up, and the loops run one further for a tile cut at the near edge. A view of 100 with
  // 16-pixel tiles gives 7, so 8 are drawn: starting at -15 they reach 113.
  const int visibleColumns = (view.width + m_tileWidth - 1) / m_tileWidth;
  const int visibleRows = (view.height + m_tileHeight - 1) / m_tileHeight;
  int px = Mul64(originX, m_parallaxX), py = Mul64(originY, m_parallaxY);
  if (m_wrap && m_pixelWidth > 0 && m_pixelHeight > 0) {
    px = PositiveMod(px, m_pixelWidth);
    py = PositiveMod(py, m_pixelHeight);
  }
  if ((passes & 2) != 0 && m_paintHook != nullptr) {
    CRectangle scroll;
    scroll.x = static_cast<int16_t>(originX);
    scroll.y = static_cast<int16_t>(originY);
    scroll.width = view.width;
    scroll.height = view.height;
    // Runs before this pass's overlays, which therefore land on top. It receives the origin before
    // parallax and wrapping.
    m_paintHook(m_index, view, scroll, 0, 0, m_paintHookArgument);
  }
  int row = py / m_tileHeight;
  // The first row starts above the view by the part scrolled off: py = 20 with 16-pixel tiles
  // gives row 1 at y = -4.
  int y = -(py % m_tileHeight);
  for (int j = 0; j <= visibleRows; ++j, ++row, y += m_tileHeight) {
    if (row >= m_rows) {
      if (!m_wrap) break;
      row = 0;
    }
    int column = px / m_tileWidth;
    int x = -(px % m_tileWidth);
    for (int i = 0; i <= visibleColumns; ++i, ++column, x += m_tileWidth) {
      if (column >= m_columns) {
        if (!m_wrap) break;
        column = 0;
      }
      // Negative columns and rows of a layer that does not wrap come back as 0 and are skipped.
      const int16_t block = GetBlockID(column, row);
      if (block <= 0) continue;
      // PaintBlock raises the layer for each tile it draws. Restoring it lets the next cell start
      // from the same layer; in the two auto-advance modes the raised layer is kept.
      const int saved = m_displayProgram != nullptr ? m_displayProgram->GetLayer() : 0;
      PaintBlock(view, block, x, y, passes);
      if (m_displayProgram != nullptr &&
          m_displayProgramMode !=
              ICGraphics2d::IDisplayProgram::PaintersAlgorithmAutoAdvanceLayers &&
          m_displayProgramMode !=
              ICGraphics2d::IDisplayProgram::PaintersAlgorithmAutoAdvanceLayersLikelyMostOptimal)
        m_displayProgram->SetLayer(saved);
    }
  }
  m_renderer->PopTransform();
}

void CTileMapLayer::PaintBlock(CRectangle& view, int16_t block, int x, int y, int passes) {
  if (block < 1 || block >= m_blockCount) return;
  const tTileBlock& b = m_blocks[block];
  if ((passes & 1) != 0 && b.tile > 0) {
    RaiseLayer();
    PaintTile(view, b.tile, x, y, 0);
  }
  if ((passes & 2) != 0) {
    // Overlays are drawn in array order, each raised above the one before.
    for (int32_t tile : b.overlay) {
      if (tile <= 0) continue;
      RaiseLayer();
      PaintTile(view, tile, x, y, 0);
    }
  }
}

// Tiles beyond the sheet are not drawn.
void CTileMapLayer::PaintTile(CRectangle&, int tile, int x, int y, int) {
  // The range test also covers a missing offset table: a sheet with no whole tile has 0 columns or
  // rows, so no tile number passes.
  if (m_renderer == nullptr || m_tileSheet == nullptr || tile < 0 ||
      tile >= m_sheetColumns * m_sheetRows)
    return;
  // Just the position changes per tile; width and height were set by SetLayerData.
  m_tileSource.x = static_cast<int16_t>(m_tileOffsets[tile].x);
  m_tileSource.y = m_tileOffsets[tile].y;
  m_renderer->PushTransform();
  m_renderer->Translate(x << CMathFixed::FBits, y << CMathFixed::FBits);
  m_renderer->Draw(*m_tileSheet, ICGraphics2d::FlipNone, &m_tileSource);
  m_renderer->PopTransform();
}

CTileMap::CTileMap() : CClass(kClassId) {
  ICGraphics* device = ICGraphics::GetInstance();
  ICRenderSurface* target = device != nullptr ? device->GetTargetSurface() : nullptr;
  // The view defaults to the whole target surface, limited to the rectangle's 16-bit fields.
  // Without a device or target its size is not set here.
  if (target != nullptr) {
    uint32_t w = 0, h = 0;
    target->GetWidthAndHeight(w, h);
    m_view.width = static_cast<int16_t>(std::min<uint32_t>(w, 0x7FFF));
    m_view.height = static_cast<int16_t>(std::min<uint32_t>(h, 0x7FFF));
  }
}

// The layers are not deleted: the map holds pointers that AddLayer was given.
CTileMap::~CTileMap() {}

void CTileMap::SetRect(CRectangle& view) { m_view = view; }

// The visible size is taken from the view at this moment, so SetRect has to come first, and a
// later SetRect needs this call again. The origin goes back to 0.
void CTileMap::SetWorldSize(int width, int height) {
  m_worldWidth = width;
  m_worldHeight = height;
  m_visibleWidth = std::min<int>(m_view.width, width);
  m_visibleHeight = std::min<int>(m_view.height, height);
  m_originX = m_originY = 0;
}

// A world no larger than the view keeps origin 0 rather than -1.
void CTileMap::SetOrigin(int x, int y) {
  // The largest origin is world minus visible size minus 1: a world of 1000 with 320 visible stops
  // at 679. CanScrollRight and CanScrollDown use the same limit.
  if (static_cast<int64_t>(x) + m_visibleWidth >= m_worldWidth)
    x = m_worldWidth - m_visibleWidth - 1;
  if (static_cast<int64_t>(y) + m_visibleHeight >= m_worldHeight)
    y = m_worldHeight - m_visibleHeight - 1;
  m_originX = std::max(x, 0);
  m_originY = std::max(y, 0);
}

bool CTileMap::CanScrollLeft() const { return m_originX > 0; }
bool CTileMap::CanScrollRight() const { return m_originX < m_worldWidth - m_visibleWidth - 1; }
bool CTileMap::CanScrollUp() const { return m_originY > 0; }
bool CTileMap::CanScrollDown() const { return m_originY < m_worldHeight - m_visibleHeight - 1; }

// Layers paint in the order they are added, the first at the back. The layer receives the current
// display settings here and must stay alive while the map uses it.
int CTileMap::AddLayer(CTileMapLayer* layer) {
  if (layer == nullptr || m_layerCount >= kMaxLayers) return 0;
  layer->m_index = static_cast<uint32_t>(m_layerCount);
  layer->m_displayProgramMode = m_displayProgramMode;
  layer->m_displayProgram = m_displayProgram;
  layer->m_layerStep = m_layerStep;
  m_layers[m_layerCount++] = layer;
  return 1;
}

CTileMapLayer* CTileMap::GetLayer(int index) const {
  return index >= 0 && index < m_layerCount ? m_layers[index] : nullptr;
}

void CTileMap::SetGraphicsOptimizations(ICGraphics2d::IDisplayProgram::Mode mode,
                                        ICGraphics2d::IDisplayProgram* program, int layerStep) {
  // Kept in the map as well, so that layers added later get the same settings.
  m_displayProgramMode = mode;
  m_displayProgram = program;
  m_layerStep = layerStep;
  for (int i = 0; i < m_layerCount; ++i) {
    m_layers[i]->m_displayProgramMode = mode;
    m_layers[i]->m_displayProgram = program;
    m_layers[i]->m_layerStep = layerStep;
  }
}

void CTileMap::HandleUpdate(int ms) {
  // Hidden layers advance too, so their animations are in step when shown again.
  for (int i = 0; i < m_layerCount; ++i) m_layers[i]->HandleAnim(ms);
}

void CTileMap::RaiseLayer() {
  if (m_displayProgram != nullptr && m_layerStep != 0)
    m_displayProgram->SetLayer(m_displayProgram->GetLayer() + m_layerStep);
}

void CTileMap::Paint() {
  for (int i = 0; i < m_layerCount; ++i) PaintLayer(i);
}

void CTileMap::PaintLayer(int layer) {
  if (layer < 0 || layer >= m_layerCount || !m_layers[layer]->m_visible) return;
  RaiseLayer();
  // Base tiles come first, then hook and overlays, so an overlay also covers neighbouring base
  // tiles of its layer.
  m_layers[layer]->PaintLayer(m_view, m_originX, m_originY, 1);
  RaiseLayer();
  m_layers[layer]->PaintLayer(m_view, m_originX, m_originY, 2);
}

// Lets the caller draw something between the two passes of a layer. Unlike PaintLayer it does not
// look at m_visible.
void CTileMap::PaintLayerPortion(int layer, int passes) {
  if (layer < 0 || layer >= m_layerCount) return;
  RaiseLayer();
  m_layers[layer]->PaintLayer(m_view, m_originX, m_originY, passes);
}
