// The grid panel: every visible layout child gets a cell of the same size, placed row by row or
// column by column. The columns, rows and cell size are each given or derived from the others.
#pragma once

#include "kivlib/control/PanelUI.h"

namespace KivLib {

class CTilePanelUI : public CPanelUI {
 public:
  CTilePanelUI();

  UINT GetClassID() const override;
  bool IsClassID(UINT id) const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE CalcFixedSize(SIZE available, bool width, bool height) override;
  // Makes the control type 2 (view) with a resize handle, else 1, then compares it with type.
  virtual bool IsType(unsigned char type);

  void EnableHorzArrange(bool enable);
  bool IsHorzArrange() const { return m_bHorzArrange; }
  void EnableAdapterColWidth(bool enable);
  bool IsAdapterColWidth() const { return m_bAdapterColWidth; }
  void EnableAdapterRowHeight(bool enable);
  bool IsAdapterRowHeight() const { return m_bAdapterRowHeight; }
  void SetItemSize(SIZE size);
  SIZE GetItemSize() const { return m_szItem; }
  // Neither asks for a new layout.
  void SetColumns(int columns) { m_nColumns = columns < 0 ? 0 : columns; }
  int GetColumns() const { return m_nColumns; }
  void SetRows(int rows) { m_nRows = rows < 0 ? 0 : rows; }
  int GetRows() const { return m_nRows; }

 protected:
  void LayoutChildren() override;

  int m_nColumns;
  int m_nRows;
  bool m_bHorzArrange;
  bool m_bAdapterColWidth;
  bool m_bAdapterRowHeight;
  SIZE m_szItem;
};

}  // namespace KivLib
