// One image (whole or a source rectangle of it) aligned in its rectangle, and
// a grid of equally sized image cells navigated with the direction keys.
// Images are borrowed.
#ifndef VAYLO_CIMAGEWIDGETS_H
#define VAYLO_CIMAGEWIDGETS_H

#include "CWidget.h"

class CImageWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x10175E93;

  CImageWidget() : CUIWidget(kClassId) {}
  ~CImageWidget() override {}

  void Layout() override;
  void Paint() override;

  void SetImage(ICRenderSurface* image);
  ICRenderSurface* GetImage() const { return m_image; }
  void SetBlitParam(int x, int y, int width, int height);

  ICRenderSurface* m_image = nullptr;
  uint8_t m_useSource = 0;
  int32_t m_sourceX = 0, m_sourceY = 0, m_sourceWidth = 0, m_sourceHeight = 0;
};

class CImageMenuWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0xEFA83083;

  CImageMenuWidget() : CUIWidget(kClassId) {}
  ~CImageMenuWidget() override;

  void Layout() override;
  void Paint() override;
  int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  // 0, or 2 when out of memory; null is ignored (1).
  int Add(ICRenderSurface* image);
  void SetCellInset(int inset);
  void SetFrameWidth(int width);
  void SetMaxCellsPerRow(int cells);
  void SetHighlightCursor(ICRenderSurface* image);
  void SetSelectionIndex(int index);
  int GetSelectionIndex() const { return m_selectionIndex; }
  int GetImageCount() const { return m_imageCount; }

  int32_t m_cellInset = 4;
  int32_t m_frameWidth = 2;
  int32_t m_maxCellsPerRow = 0;  // 0: as many as fit
  int32_t m_largestWidth = 0;
  int32_t m_largestHeight = 0;
  int32_t m_rowCount = 0;
  int32_t m_cellsPerRow = 0;
  int32_t m_selectionIndex = 0;
  ICRenderSurface* m_cursor = nullptr;
  // The images at full pointer width (a growable array of our own).
  ICRenderSurface** m_images = nullptr;
  int32_t m_imageCount = 0;
  int32_t m_imageCapacity = 0;

 private:
  int CellsPerRow() const { return m_cellsPerRow > 0 ? m_cellsPerRow : 1; }
};

#endif  // VAYLO_CIMAGEWIDGETS_H
