// The select's popup: a tool window under the select that lists the select's own items, sized to
// them and kept on the work area, and closed by a click, Return, Escape or the loss of focus. It
// borrows the items while it lives and always gives them back before the select can go.
#pragma once

#include "kivlib/collection/SelectUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

class CSelectUI::CSelectDropBoxUI : public CKivWnd {
 public:
  // Creates the window for the select, owned by the select's window; null when that fails.
  static CSelectDropBoxUI* Open(CSelectUI* select);

  bool HandleNotify(tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override { return L"SelectListBox"; }
  // Code 3 comes from the select itself: the items go back at once and the popup forgets it.
  void Close(UINT code = UICLOSE_OK) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

  // Fills the item panel again when asked, places the window and shows it.
  void Show(bool refill, bool activate);
  void ScrollIntoView(int index);
  CSelectUI* GetSelect() const { return m_pSelect; }
  CPanelUI* GetItemPanel() const { return m_pItemPanel; }
  CControlUI* GetNullItem() const { return m_pNullItem; }
  // The item panel lets go of one item or of all of them without deleting, and the popup's
  // paint manager forgets them.
  void ReleaseItem(CControlUI* item);
  void ReleaseItems();
  // How many drop boxes exist; a popup frees itself after its final message.
  static int GetLiveCount();

 private:
  explicit CSelectDropBoxUI(CSelectUI* select);
  ~CSelectDropBoxUI() override;

  void Fill();
  void DeleteNullItem();
  RECT CalcWindowRect();
  void OnKey(WPARAM key);
  // False for a release over a scroll bar, which the window base handles.
  bool OnButtonUp(WPARAM keys, LPARAM lParam);
  void OnWheel(WPARAM wParam);
  void RepaintHot();

  int m_nSelAtCreation;
  bool m_bInClick;
  bool m_bCreated;
  CControlUI* m_pNullItem;
  CPanelUI* m_pRoot;
  CPanelUI* m_pItemPanel;
  CSelectUI* m_pSelect;
};

}  // namespace KivLib
