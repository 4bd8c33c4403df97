// A grid of rows and columns with ruled cell frames chosen by attribute bits;
// subclasses measure the rows and columns and paint the cells. The highscore
// table is a two-column list of names and scores.
#ifndef VAYLO_CTABLEWIDGETS_H
#define VAYLO_CTABLEWIDGETS_H

#include <wchar.h>

#include "CDrawUtil.h"
#include "CWidget.h"

class CFont;

class CDisplayTableWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0xE6B8947E;
  enum Attributes : uint32_t {
    kOuterBorder = 0x1,
    kRowLines = 0x2,
    kColumnLines = 0x4,
    kHeaderRow = 0x8,
    kHeaderColumn = 0x10,
  };

  ~CDisplayTableWidget() override;

  void Layout() override;
  void Paint() override;
  // Slots 21-25.
  virtual CDrawUtil::eDrawFrameFlags GetFrameFlags(int row, int column);
  virtual int MeasureRowHeight(int row) = 0;
  virtual int MeasureColumnWidth(int column, int available) = 0;
  virtual void RenderCellBackground(int row, int column, int width, int height) = 0;
  virtual void RenderCellContent(int row, int column, int width, int height) = 0;

  // 1 when the table has cells; rows or columns below 1 (or no memory)
  // leave it empty.
  int SetAttributes(int rows, int columns, int border, uint32_t attributes);
  int GetRowCount() const { return m_rowCount; }
  int GetColumnCount() const { return m_columnCount; }

  int32_t m_rowCount = 0;
  int32_t m_columnCount = 0;
  int32_t m_border = 0;
  uint32_t m_attributes = kOuterBorder | kRowLines | kColumnLines;
  int32_t m_totalWidth = 0;
  int32_t m_totalHeight = 0;
  int32_t* m_rowHeights = nullptr;    // owned
  int32_t* m_columnWidths = nullptr;  // owned
  int32_t m_measuredWidth = 0;        // 0: measure again

 protected:
  explicit CDisplayTableWidget(uint32_t classId) : CUIWidget(classId) {}
};

class CHighscoreTableWidget : public CDisplayTableWidget {
 public:
  static constexpr uint32_t kClassId = 0xF48CCC4F;

  CHighscoreTableWidget() : CDisplayTableWidget(kClassId) {}
  ~CHighscoreTableWidget() override {}

  int MeasureRowHeight(int row) override;
  int MeasureColumnWidth(int column, int available) override;
  void RenderCellBackground(int row, int column, int width, int height) override {}
  void RenderCellContent(int row, int column, int width, int height) override;

  // One name and one score per row; all borrowed.
  void SetContent(const CFont* font, const wchar_t* const* names, const int32_t* scores,
                  int count) {
    m_font = font;
    m_names = names;
    m_scores = scores;
    m_entryCount = count;
  }

  const CFont* m_font = nullptr;
  const wchar_t* const* m_names = nullptr;
  const int32_t* m_scores = nullptr;
  int32_t m_entryCount = 0;
};

#endif  // VAYLO_CTABLEWIDGETS_H
