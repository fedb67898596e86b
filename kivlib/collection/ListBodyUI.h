// The row panel of a list: stacks the rows, follows the header's horizontal scroll and width,
// keeps to the current page in paging mode, and paints the row, column and grid lines.
#pragma once

#include "kivlib/collection/ListBaseUI.h"

namespace KivLib {

class CListUI;

class CListBodyUI : public CVertiPanelUI {
 public:
  explicit CListBodyUI(CListUI* owner);

  void SetFocus() override;
  SIZE EstimateSize(SIZE available) override;
  SIZE CalcFixedSize(SIZE available, bool width, bool height) override;
  bool DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void EnsureVisible(const RECT& rect) override;
  void LineUp() override;
  void LineDown() override;
  void LineLeft() override;
  void LineRight() override;
  void SetScrollPos(SIZE pos) override;
  void SetScrollPos(long cx, long cy) override { SetScrollPos(SIZE{cx, cy}); }

  int GetFirstRow() const { return m_nFirstRow; }
  void SetFirstRow(int row) { m_nFirstRow = row; }
  int GetLastRow() const { return m_nLastRow; }
  int GetPageRows() const { return m_nPageRows; }
  void SetPageRows(int rows) { m_nPageRows = rows; }
  bool IsPageModal() const { return m_bPageModal; }
  void EnablePageModal(bool enable) { m_bPageModal = enable; }

 protected:
  void LayoutChildren() override;
  // The rows a pass takes: all, or from the first row of the page on. end is inclusive.
  void TakenRows(int& first, int& last, int pageLength) const;
  int OwnerItemHeight() const;
  tagUILISTINFO* OwnerInfo() const;
  // A row's height from its estimate, the list's item height when that is 0; 0 stretches.
  int RowHeight(CControlUI* row, SIZE available) const;

  int m_nFirstRow;
  int m_nLastRow;
  int m_nPageRows;
  bool m_bPageModal;
  CListUI* m_pOwner;
};

}  // namespace KivLib
