// The rich-text edit control: a panel that owns one window-less text host, keeps the settings
// given before it is initialised, feeds the services the window's input through a paint-manager
// message filter, paints them into the window's memory DC, draws its own scroll bars for them and
// shows the window's drawn caret for them. Text, selection, format and notification operations
// are the services' rich-edit messages sent through TxSendMessage.
#pragma once

#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivString.h"
#include "kivlib/edit/TextServices.h"

namespace KivLib {

class CTxtWinHost;

// Notifications of the rich edit.
enum UIRICHEDIT_NOTIFY : UINT {
  // Return handled as a line break: wParam 0 on key down, 1 on key up.
  UINOTIFY_RICHEDIT_RETURN = 400,
  // Any other key forwarded: wParam the virtual-key code.
  UINOTIFY_RICHEDIT_KEYDOWN = 401,
  UINOTIFY_RICHEDIT_KEYUP = 402,
  // A text-services notification: wParam the EN_ code, lParam its data (for EN_LINK an ENLINK*).
  UINOTIFY_RICHEDIT_TXNOTIFY = 620,
  // A link was clicked: wParam points to the link text, owned by the control until the next click.
  UINOTIFY_RICHEDIT_LINKCLICK = 621,
};

class CRichEditUI : public CPanelUI, public IUIMessageFilter, public ITextEntryUI {
 public:
  CRichEditUI();
  ~CRichEditUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  UINT GetFlags() const override;
  void SetFontAliasName(const wchar_t* alias) override;
  using CPanelUI::GetText;
  const wchar_t* GetText() const override;
  using CPanelUI::SetText;
  void SetText(const wchar_t* text) override;
  using CPanelUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  void SetRect(const RECT& rect) override;
  using CPanelUI::UpdatePos;
  bool UpdatePos(const int& dx, const int& dy) override;
  bool UpdatePos(const POINT& point) override;
  void EnableFocusEnsureVisible(bool enable) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  SIZE EstimateSize(SIZE available) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  bool DoNotify(tagUINOTIFY& notify) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void PageUp() override;
  void PageDown() override;
  void HomeUp() override;
  void EndDown() override;
  void PageLeft() override;
  void PageRight() override;
  void HomeLeft() override;
  void EndRight() override;
  void LineUp() override;
  void LineDown() override;
  void LineLeft() override;
  void LineRight() override;
  void LineScrollUp() override;
  void LineScrollDown() override;
  void LineScrollLeft() override;
  void LineScrollRight() override;
  void EnableHorzScrollBar(bool enable) override;
  void EnableVertScrollBar(bool enable) override;
  using CPanelUI::SetScrollPos;
  void SetScrollPos(long cx, long cy) override;

  // ---- added virtual operations, in slot order ----
  virtual void SetRich(bool rich);
  virtual int AppendText(const wchar_t* text, bool canUndo = false);
  virtual int InsertText(long position, const wchar_t* text, bool canUndo = false);
  virtual void ReplaceSel(const wchar_t* text, bool canUndo);
  // The one way messages reach the services. S_FALSE without a host, the result untouched.
  virtual HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void Clear();
  virtual void ClearAll();
  virtual int GetLineHeight(int line);
  virtual bool OnTxViewChanged() { return true; }
  virtual void OnTxNotify(DWORD code, void* data);
  virtual bool OnLinkClick(DWORD code, LPARAM data);
  virtual long OnChange() { return 0; }
  virtual long OnUpdate() { return 0; }

  // ---- the message filter ----
  LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool OnImeCompositionString();

  // ---- as a text entry of the paint manager ----
  bool IsTabKept() const override { return IsWantTab(); }
  bool InsertInputText(const wchar_t*) override { return false; }
  bool IsTextFileTarget() const override { return false; }
  bool LoadTextFile(const wchar_t*, BYTE) override { return false; }

  // ---- settings ----
  bool IsRich() const { return m_bRich; }
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly);
  bool IsWordWrap() const { return m_bWordWrap; }
  void SetWordWrap(bool wrap);
  bool IsWantTab() const { return m_bWantTab; }
  void SetWantTab(bool want) { m_bWantTab = want; }
  bool IsWantReturn() const { return m_bWantReturn; }
  void SetWantReturn(bool want) { m_bWantReturn = want; }
  bool IsWantCtrlReturn() const { return m_bWantCtrlReturn; }
  void SetWantCtrlReturn(bool want) { m_bWantCtrlReturn = want; }
  bool IsMultiLine() const { return (m_dwStyle & ES_MULTILINE) != 0; }
  void EnableMultiLine(bool enable);
  bool IsPassword() const { return (m_dwStyle & ES_PASSWORD) != 0; }
  void EnablePassword(bool enable);
  int GetLimitText() const { return m_nLimitText; }
  void SetLimitText(int limit);
  void SetTextAlign(const wchar_t* align);
  void SetTextColor(DWORD color);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetFont(HFONT font);
  DWORD GetStyle() const { return m_dwStyle; }
  void EnableAutoHorzScrollBar(bool enable);
  void EnableAutoVertScrollBar(bool enable);
  void SetVertScrollBarEnable(bool enable);
  void SetHorzScrollBarEnable(bool enable);
  bool IsCaretShown() const { return m_bCaretShown; }
  void EnableCaret(bool enable) { m_bCaretShown = enable; }
  bool GetCaretPhase() const { return m_bCaretPhase; }
  CTxtWinHost* GetTextHost() const { return m_pHost; }
  RECT GetTextViewRect() const { return m_rcTextView; }

  // ---- caret ----
  int CreateEditCaret(HBITMAP bitmap, int width, int height);
  bool SetCaretColor(DWORD color);
  int ShowEditCaret();
  int HideEditCaret();
  int SetEditCaretPos(int x, int y);

  // ---- layout and view ----
  bool GetControlRect(RECT* rect) const;
  void UpdateTextViewRect();
  void PaintRichEdit(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin);
  void PaintRichEdit(HDC dc, const RECT& paintRect, bool flag, const POINT* origin);
  void PaintScrollBar(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin);
  void PaintScrollBar(HDC dc, const RECT& paintRect, bool flag, const POINT* origin);

  // ---- text ----
  using CPanelUI::GetTextLength;
  int GetText(wchar_t* buffer, int n);
  long GetTextLength(DWORD flags) const;
  // Reads the whole text from the services into the control's text buffer; the length.
  int UpdateText();
  bool GetModify() const;
  void SetModify(bool modify = true);
  void GetSel(CHARRANGE& range) const;
  void GetSel(long& start, long& end) const;
  bool HasSelection() const;
  int SetSel(CHARRANGE& range);
  int SetSel(long start, long end);
  int SetSelAll();
  int SetSelNone();
  CKivString GetSelText() const;
  // Copies at most n - 1 characters of the selection and a terminator; the count copied.
  int GetSelText(wchar_t*& buffer, int n) const;
  WORD GetSelectionType() const;
  void HideSelection(bool hide = true, bool changeStyle = false);
  CKivString GetTextRange(long start, long end) const;
  void Copy();
  void Cut();
  void Paste();
  DWORD GetDefaultCharFormat(CHARFORMAT2W& format) const;
  bool SetDefaultCharFormat(CHARFORMAT2W& format);
  DWORD GetSelectionCharFormat(CHARFORMAT2W& format) const;
  bool SetSelectionCharFormat(CHARFORMAT2W& format);
  bool SetWordCharFormat(CHARFORMAT2W& format);
  DWORD GetParaFormat(PARAFORMAT2& format) const;
  bool SetParaFormat(PARAFORMAT2& format);
  bool Undo();
  bool Redo();
  void EmptyUndoBuffer();
  UINT SetUndoLimit(UINT limit);
  int GetLineCount() const;
  CKivString GetLine(int index, int maxLength) const;
  int LineIndex(int line = -1) const;
  int LineLength(int index = -1) const;
  bool LineScroll(int lines, int chars = 0);
  long LineFromChar(long index) const;
  POINTL PosFromChar(UINT index) const;
  int CharFromPos(POINTL& point) const;
  int GetFirstVisibleLine() const;
  bool GetZoom(int& numerator, int& denominator) const;
  bool SetZoom(int numerator, int denominator);
  bool SetZoomOff();
  void EnableUrlLink(bool enable);
  bool GetAutoUrlDetect() const;
  bool SetAutoUrlDetect(bool detect);
  DWORD GetEventMask() const;
  DWORD SetEventMask(DWORD mask);
  bool SetDropAcceptFile(bool accept);
  IDropTarget* GetTxDropTarget();
  long StreamIn(int format, EDITSTREAM& stream);
  long StreamOut(int format, EDITSTREAM& stream);
  int GetDefaultLineHeight() const;
  int GetTotalLineHeight();
  void ScrollToCaret();
  void OnLineScroll();
  const wchar_t* GetLinkText() const { return m_pstrLinkText; }

 protected:
  // Sends one message and returns its LRESULT, 0 without a host; for the const readers.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Whether the message went to the services with S_OK.
  bool SendOk(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Sets or clears control style bits.
  void ChangeStyle(DWORD bits, bool on) { m_dwStyle = on ? (m_dwStyle | bits) : (m_dwStyle & ~bits); }
  // Tells the host's services about a property change, when there is a host.
  void HostPropertyChanged(DWORD mask, DWORD bits);
  // Sets or clears a style bit on the control and the host, and tells the services of its property.
  void ChangeStyleAndHost(DWORD style, DWORD property, bool on);
  void ScrollBy(UINT message, WORD code);
  void ActivateServices();
  HDC MeasureDC() const;
  void ApplyOwnFont();
  // The top edge of a line's first character.
  LONG LineTop(int line) const;

  bool m_bCaretShown = true;
  bool m_bRich = true;
  bool m_bReadOnly = false;
  bool m_bWordWrap = false;
  bool m_bWantTab = true;
  bool m_bCaretPhase = false;
  bool m_bWantReturn = true;
  bool m_bWantCtrlReturn = true;
  DWORD m_dwCaretColor = 0;
  int m_nLimitText = 32767;
  DWORD m_dwStyle = ES_MULTILINE | ES_NOHIDESEL;
  RECT m_rcTextView = {};
  wchar_t* m_pstrLinkText = nullptr;
  CTxtWinHost* m_pHost = nullptr;
};

}  // namespace KivLib
