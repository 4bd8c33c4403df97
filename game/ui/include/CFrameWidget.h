// The nine-part frame around a screen's content (corner images and edge
// images tiled along the sides), and an overlay of positioned texts and
// images over a base image.
#ifndef VAYLO_CFRAMEWIDGET_H
#define VAYLO_CFRAMEWIDGET_H

#include <wchar.h>

#include "CContainerWidget.h"

class CFont;

class CFrameWidget : public CContainerWidget {
 public:
  static constexpr uint32_t kClassId = 0xB0175063;

  CFrameWidget() : CContainerWidget(kClassId) {}
  ~CFrameWidget() override {}

  void Layout() override;
  void Paint() override;

  void SetTLImage(ICRenderSurface* image) { SetImage(m_tl, image); }
  void SetTRImage(ICRenderSurface* image) { SetImage(m_tr, image); }
  void SetBLImage(ICRenderSurface* image) { SetImage(m_bl, image); }
  void SetBRImage(ICRenderSurface* image) { SetImage(m_br, image); }
  void SetTImage(ICRenderSurface* image) { SetImage(m_t, image); }
  void SetBImage(ICRenderSurface* image) { SetImage(m_b, image); }
  void SetLImage(ICRenderSurface* image) { SetImage(m_l, image); }
  void SetRImage(ICRenderSurface* image) { SetImage(m_r, image); }
  // The content is the child with ID 0.
  void SetContent(CUIWidget* widget);
  CUIWidget* GetContent() const { return GetChild(0); }

  // Not owned.
  ICRenderSurface* m_tl = nullptr;
  ICRenderSurface* m_tr = nullptr;
  ICRenderSurface* m_bl = nullptr;
  ICRenderSurface* m_br = nullptr;
  ICRenderSurface* m_t = nullptr;
  ICRenderSurface* m_b = nullptr;
  ICRenderSurface* m_l = nullptr;
  ICRenderSurface* m_r = nullptr;

 private:
  void SetImage(ICRenderSurface*& slot, ICRenderSurface* image) {
    slot = image;
    OnSetNewLayout();
  }
};

// One thing drawn over an overlay's base image; the item is its own list node.
class COverlayWidgetDrawItem : public CLinkListNode {
 public:
  COverlayWidgetDrawItem() {}
  ~COverlayWidgetDrawItem() override {}
  virtual void Paint() = 0;

  int32_t m_x = 0;  // from the base image's left edge
  int32_t m_y = 0;  // from the widget's top
};

class COverlayWidgetDrawText : public COverlayWidgetDrawItem {
 public:
  void Paint() override;
  void SetFont(const CFont* font) { m_font = font; }
  void SetText(const wchar_t* text) { m_text = text; }

  const CFont* m_font = nullptr;    // not owned
  const wchar_t* m_text = nullptr;  // not owned
};

class COverlayWidgetDrawImage : public COverlayWidgetDrawItem {
 public:
  void Paint() override;
  void SetImage(ICRenderSurface* image) { m_image = image; }

  ICRenderSurface* m_image = nullptr;  // not owned
};

class COverlayWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x6667236E;

  COverlayWidget() : CUIWidget(kClassId) {}
  // Destroys every item.
  ~COverlayWidget() override;

  void Layout() override;
  void Paint() override;

  void SetBaseImage(ICRenderSurface* image);
  // Takes the item; the newest is painted first, the oldest on top.
  void Add(COverlayWidgetDrawItem* item);

  ICRenderSurface* m_baseImage = nullptr;  // not owned
  CLinkList m_items;                       // owned items
};

#endif  // VAYLO_CFRAMEWIDGET_H
