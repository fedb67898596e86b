// The base of every control: identity, attributes and styles, size rules, float placement, hit
// masks, and the virtual operations through which the paint manager, the panels and the layout
// parser drive a control.
#pragma once

#include "kivlib/core/ControlClassIds.h"
#include "kivlib/core/Delegate.h"
#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivBaseClass.h"
#include "kivlib/core/UICreater.h"
#include "kivlib/core/UpperClasses.h"
#include "kivlib/window/PaintManager.h"
#include "kivlib/window/UiEvents.h"

namespace KivLib {

// Forward declarations are enough for these classes because the header names them through
// pointers. A source file that calls their methods must include the headers that define them.
class CPanelUI;
class CKivWnd;
class CKivFont;
class CKivBitmap;
class CMemDC;
class CResourceManager;
class CPaintManager;
class CStyle;

// Status bits of a control.
enum UISTATUS : unsigned int {
  // Each state is a single bit, so several can hold at once in m_uStatus: a focused control under
  // the mouse carries 0x01 | 0x08 = 0x09. SetStatus takes one set of bits to add and one to
  // remove.
  UISTATE_FOCUSED = 0x01,
  UISTATE_SELECTED = 0x02,
  UISTATE_DISABLED = 0x04,
  UISTATE_HOT = 0x08,
  UISTATE_PUSHED = 0x10,
  UISTATE_CAPTURED = 0x40,
};

// Bits of GetFlags.
enum UIFLAG : unsigned int {
  UIFLAG_TABSTOP = 0x01,
  // The control gets set-cursor events.
  UIFLAG_SETCURSOR = 0x02,
  // What the base control returns; no pass of the library reads it.
  UIFLAG_BASE = 0x04,
  // The control belongs to a panel's button group.
  UIFLAG_GROUPBUTTON = 0x08,
  // The control takes the caret; with UIFLAG_RETURN it takes the Return key itself.
  UIFLAG_CARET = 0x10,
  // Works together with UIFLAG_CARET: a control that takes the caret and also the Return key has
  // 0x10 | 0x20 = 0x30 among its flags.
  UIFLAG_RETURN = 0x20,
};

// How a float control may be dragged.
// Where a tooltip shows beside the cursor: the "tooltippos" keywords.
enum UITOOLTIPPOS : BYTE {
  // The enum is based on BYTE, so SetToolTipPos(UITOOLTIPPOS_LEFT) selects the BYTE overload and
  // not the one that parses a keyword.
  UITOOLTIPPOS_CUSTOM = 0,
  UITOOLTIPPOS_LEFT = 1,
  UITOOLTIPPOS_LEFTMIDDLE = 2,
  UITOOLTIPPOS_RIGHT = 3,
  UITOOLTIPPOS_RIGHTMIDDLE = 4,
  UITOOLTIPPOS_TOP = 5,
  UITOOLTIPPOS_TOPCENTER = 6,
  UITOOLTIPPOS_BOTTOM = 7,
  UITOOLTIPPOS_BOTTOMCENTER = 8,
};

// The directions in which a float control may be dragged. These are plain values and not bits, so
// compare them for equality: UIFLOATMOVE_HORIZONTAL | UIFLOATMOVE_VERTICAL is 2 | 3 = 3, which is
// just UIFLOATMOVE_VERTICAL, while both directions together are 1.
enum UIFLOATMOVE : BYTE {
  UIFLOATMOVE_NONE = 0,
  UIFLOATMOVE_BOTH = 1,
  UIFLOATMOVE_HORIZONTAL = 2,
  UIFLOATMOVE_VERTICAL = 3
};

// Where a dragged float control may go: anywhere, inside its parent's float area, or inside its
// own custom rectangle.
enum UIFLOATRECT : BYTE { UIFLOATRECT_EVERYWHERE = 1, UIFLOATRECT_VISIBLE = 2, UIFLOATRECT_CUSTOM = 3 };

// Zoom style bits handed down by a parent: which sizes its zoom scales.
enum UIZOOM_STYLE : unsigned int {
  // The values are bits and may be combined: 1 | 8 = 9 scales sizes and margins but leaves borders
  // and float margins alone. There is no bit for padding.
  UIZOOM_SIZE = 1,
  UIZOOM_BORDER = 2,
  UIZOOM_MARGIN = 8,
  UIZOOM_FLOATMARGIN = 16,
};

// Hit mask kinds: how a point inside the rectangle is tested.
enum UIHITMASK : unsigned char {
  // Zero is the plain rectangle test, so the value IsHitMask returns counts as false exactly when
  // no mask kind is set.
  UIHITMASK_RECT = 0,
  UIHITMASK_WINDOWPIXEL = 1,
  UIHITMASK_OWNBITS = 2,
  UIHITMASK_IMAGECOPY = 3,
  UIHITMASK_CACHEDIMAGE = 4,
};

// Where a float control is placed relative to named controls.
struct tagRELATIVEDATA {
  // The struct has no constructor or default values, so a new block must be cleared before use;
  // otherwise the names and pointers below hold garbage.
  BYTE findType;
  // The names are what the layout gives; the control pointers further down are the matching
  // controls. Keeping the names lets a control be looked up again, through FindRelativeControl,
  // after its neighbour was not there the first time.
  wchar_t* parentName;
  wchar_t* leftName;
  wchar_t* topName;
  wchar_t* rightName;
  wchar_t* bottomName;
  // The pointers and the type bytes run left, right, top, bottom, while the names above run left,
  // top, right, bottom. Fill the struct by member name, because a positional list that follows one
  // order puts values on the wrong side in the other.
  CControlUI* left;
  CControlUI* right;
  CControlUI* top;
  CControlUI* bottom;
  BYTE leftType;
  BYTE rightType;
  BYTE topType;
  BYTE bottomType;
};

// The virtual functions are the operations that panels, the paint manager and the layout parser
// call and that subclasses replace; the inline functions mostly read or store one field. Init,
// Event, Notify and Paint each have a counterpart, DoInit, DoEvent, DoNotify and DoPaint, as a
// separate override point. The control reaches its surroundings (managers, parent, owners, popup
// window) through raw pointers that do not keep their targets alive, so a target that goes away
// has to be unlinked here first.
class CControlUI : public CKivBaseClass, public IStyledControl {
 public:
  // The scalar and pointer fields have no default values in their declarations, so the constructor
  // has to set each one. A field added below needs its line there as well.
  CControlUI();
  // Copying is forbidden because the object holds raw text buffers, mask arrays and links to a
  // parent and a popup window. A memberwise copy would leave two controls pointing at the same
  // data.
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // ---- virtual table, in slot order ----
  virtual ~CControlUI();
  // From here on the order of the virtual functions is part of the binary interface. Inserting,
  // removing or moving one shifts the slots after it, so every module that derives from this class
  // or calls it must be rebuilt together.
  virtual bool IsClassID(UINT id) const;
  virtual UINT GetClassID() const;
  // The default level comes from the static type of the pointer used in the call, not from the
  // override that runs. An override should therefore repeat the same default; this holds for the
  // other virtual functions here that have default arguments.
  virtual const wchar_t* GetClass(int level = 0) const;
  virtual LPVOID GetInterface(const wchar_t* name);
  virtual UINT GetFlags() const;
  virtual void SetOwner(CControlUI* owner);
  virtual void SetName(const wchar_t* name);
  virtual void SetID(const wchar_t* id);
  virtual void EnableIDHash(bool enable);
  virtual void EnableNameHash(bool enable);
  virtual bool IsSurportScroll(bool needRange) const;
  virtual void SetTabIndex(UINT index);
  virtual CPanelUI* GetTabGroupPanel();
  virtual bool AddToTabGroup();
  virtual bool RemoveFromTabGroupPanel();
  virtual bool Activate();
  virtual void SetManager(CPaintManager* paintManager, CResourceManager* resourceManager);
  virtual void SetEventOwner(CControlUI* owner);
  virtual void SetNotifyOwner(CControlUI* owner);
  virtual CKivFont* GetFont(const wchar_t* alias = nullptr);
  virtual void SetFontAliasName(const wchar_t* alias);
  virtual const wchar_t* GetText() const;
  // This overload and the next differ in the second argument alone. A literal 0 there could become
  // a null table name or a table number, so such a call is ambiguous and does not compile; pass
  // nullptr or 0UL to choose.
  virtual void SetText(unsigned long textId, const wchar_t* tableName);
  virtual void SetText(unsigned long textId, unsigned long tableId);
  virtual void SetText(const wchar_t* text);
  virtual void SetTextByID(const wchar_t* text);
  virtual DWORD GetTextPaintColor();
  virtual void SetTextPos(int x, int y);
  virtual void SetTextSize(int cx, int cy);
  virtual bool SetTextRect(int left, int top, int right, int bottom);
  virtual bool SetTextRect(RECT rect);
  virtual int GetTextLength() const;
  virtual bool IsHasBordor() const;
  virtual void SetBorderType(BYTE type);
  // The five SetBorderSize and SetBorderType entries can be overridden one by one. A subclass that
  // overrides one SetBorderSize overload hides the rest for callers using the subclass type,
  // unless it adds a using declaration.
  virtual void SetBorderSize(int left, int top, int right, int bottom);
  virtual void SetBorderSize(RECT size);
  virtual void SetBorderSize(const wchar_t* text);
  // A literal 0 selects this overload, since int is an exact match, while nullptr selects the text
  // one.
  virtual void SetBorderSize(int size);
  virtual void SetHitMask(BYTE type);
  // The zoom and its style are taken by non-const reference, so the caller must pass named
  // variables and should allow for an override changing them.
  virtual void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle);
  virtual void SetRect(const RECT& rect);
  // This form takes a distance to move by, as two values; the overload below takes a single POINT.
  // Both are virtual, so a subclass that moves extra content with the control has to consider
  // each.
  virtual bool UpdatePos(const int& dx, const int& dy);
  virtual bool UpdatePos(const POINT& point);
  virtual void EnableFloat(bool enable);
  virtual bool UpdateFloatControlRect();
  virtual RECT CalcFloatControlRect();
  virtual void SetFloatMoveType(const BYTE& type);
  virtual void SetFloatMoveType(const wchar_t* type);
  virtual bool CalcFloatControlRelativeRect(RECT& rect);
  // The client functions are virtual, so a subclass may answer something other than the full item
  // rectangle. GetWidth and GetHeight below always measure m_rcItem.
  virtual int GetClientWidth();
  virtual int GetClientHeight();
  virtual RECT GetClientRect(const POINT* origin = nullptr);
  virtual RECT GetScreenRect();
  // Unlike GetPercentWidth, this is not a plain inline read of its field. Go through the getter
  // instead of reading m_nFixedWidth, because a size may have to be scaled by the parent's zoom
  // (see ParentZoom).
  virtual int GetFixedWidth() const;
  virtual void SetFixedWidth(int cx);
  virtual int GetFixedHeight() const;
  virtual void SetFixedHeight(int cy);
  virtual SIZE GetFixedSize() const;
  virtual void SetFixedSize(int cx, int cy);
  virtual SIZE GetMinSize() const;
  virtual int GetMinWidth() const;
  virtual void SetMinWidth(int cx);
  virtual int GetMaxWidth() const;
  virtual void SetMaxWidth(int cx);
  virtual int GetMinHeight() const;
  virtual void SetMinHeight(int cy);
  virtual int GetMaxHeight() const;
  virtual void SetMaxHeight(int cy);
  virtual RECT GetMargin() const;
  virtual RECT GetFloatMargin() const;
  virtual bool HasToolTip() const;
  virtual void EnableToolTip(bool enable);
  virtual BYTE GetToolTipPos() const;
  virtual void SetToolTipPos(const wchar_t* pos);
  virtual void SetToolTipPos(BYTE pos);
  virtual UINT GetToolTipMaxWidth() const;
  virtual void SetToolTipMaxWidth(UINT width);
  virtual const wchar_t* GetToolTipText() const;
  virtual void SetToolTipText(const wchar_t* text);
  virtual const wchar_t* GetToolTipTemplate() const;
  virtual void SetToolTipTemplate(const wchar_t* name);
  virtual bool IsToolTipHoverChangedCheck() const;
  virtual void EnableToolTipHoverChangedCheck(bool enable);
  virtual bool IsContextMenuUsed() const;
  virtual void EnableContextMenu(bool enable);
  virtual void SetMenuFile(const wchar_t* file);
  virtual void SetMenuName(const wchar_t* name);
  virtual void UseParentMenu(bool use);
  virtual bool IsUseParentMenu() const;
  virtual bool OnContextMenu(int x, int y, WPARAM wParam, LPARAM lParam);
  virtual const wchar_t* GetMenuName() const;
  virtual const wchar_t* GetMenuFile() const;
  virtual BYTE GetPopupWindowType() const;
  virtual void SetPopupWindowType(BYTE type);
  // Null arguments take the stored layout file and template.
  virtual bool CreatePopupWindow(const wchar_t* layoutFile = nullptr, const wchar_t* templateName = nullptr);
  virtual bool OnShowPopupWindow(POINT point);
  virtual bool OnPopupWindowNotify(tagUINOTIFY& notify);
  virtual const wchar_t* GetUserData() const;
  virtual int GetUserValue() const;
  virtual void* GetTagData() const;
  // Visibility has two flags, m_bVisible and m_bInternVisible, each with its own getter and
  // setter, so one can change without overwriting the other. The argument says whether the
  // internal flag takes part in the answer.
  virtual bool IsVisible(bool withInternal = true) const;
  virtual bool GetVisible() const;
  virtual void SetVisible(bool visible = true);
  virtual bool IsInternalVisible() const;
  virtual void SetInternalVisible(bool visible = true);
  virtual void Enable(bool enable = true);
  virtual void EnableMouse(bool enable = true);
  virtual void SetFocus();
  virtual void EnableFocusEnsureVisible(bool enable);
  virtual void SetStatus(UINT add, UINT remove);
  virtual bool IsPointInControl(POINT point);
  virtual CControlUI* GetControlByID(const wchar_t* id, UINT flags = 0);
  virtual CControlUI* GetControlByName(const wchar_t* name, UINT flags = 0);
  // The general search: proc is called back with data, which this interface passes as an untyped
  // pointer, so the caller and its proc must agree on what it points to. Unlike the two lookups
  // above, flags has no default here.
  virtual CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags);
  virtual CControlUI* FindControlFromPoint(const POINT& point, UINT flags);
  virtual void Invalidate();
  virtual bool UpdateControlPos(bool repaint = true);
  virtual bool UpdateParentPos(bool repaint = true);
  // This form takes the new width and height, whereas the SIZE form below takes the zoom itself as
  // percentages. A 150 is thus 150 units wide here but one and a half times the size there.
  virtual bool UpdateControlZoomPos(UINT zoomStyle, UINT newWidth, UINT newHeight);
  virtual bool UpdateControlZoomPos(UINT zoomStyle, SIZE zoom);
  virtual void Init();
  virtual bool IsInited() const;
  // Returns a result to the sender, while DoEvent returns nothing. Within DoEvent, the On...Event
  // helpers report by their own result whether the event stops.
  virtual bool Event(tagUIEVENT& event);
  virtual bool Notify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual bool Notify(tagUINOTIFY& notify);
  virtual bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value);
  virtual bool SetAttribute(const wchar_t* name, const wchar_t* value);
  virtual bool GetControlAttributeValue(const wchar_t* name, tagUIXVALUE* value);
  // SetAttribute and SetControlAttribute are separate virtual entries with the same arguments, as
  // are the two getters. When adding an attribute to a subclass, check which of them its callers
  // use.
  virtual bool SetControlAttribute(const wchar_t* name, const wchar_t* value);
  virtual bool SaveAttribute(const wchar_t* name, const wchar_t* value);
  virtual int SetControlStyle(const wchar_t* styleName, const wchar_t* tableName);
  virtual int SaveControlStyle(const wchar_t* styleName, const wchar_t* tableName);
  virtual int ApplyStyleAttributes(const wchar_t* list);
  virtual void UpdateControlStyle(bool applyDefault);
  // Takes the space on offer and returns the size wanted. m_bEstimateWidth and m_bEstimateHeight
  // record separately for which axis the control is sized by its content.
  virtual SIZE EstimateSize(SIZE available);
  virtual bool GetControlBitmap(CMemDC* dc, bool flag);
  virtual bool GetControlBitmap(HDC dc, bool flag);
  virtual bool GetControlBitmap(CKivBitmap* bitmap, bool flag);
  // Painting exists twice, once for CMemDC and once for a plain HDC, from here down through the
  // single steps such as PaintText. Overriding one form leaves the other on the inherited code, so
  // a subclass that changes the look normally needs both. Overriding just one also hides its twin
  // from callers using the subclass type.
  virtual void Paint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin);
  virtual void Paint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin);
  virtual void DoPostPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin);
  virtual void DoPostPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin);
  virtual bool GetUpdatePaintRect(RECT& rect, CControlUI* child);
  virtual bool UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI* child, CPanelUI* rootPanel);
  virtual bool DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel);
  virtual UINT GetControlZoomStyle() const;
  virtual SIZE GetControlZoom() const;
  virtual void DoInit();
  virtual void DoEvent(tagUIEVENT& event);
  virtual void DoParentEvent(tagUIEVENT& event);
  virtual bool DoNotify(tagUINOTIFY& notify);
  // Receives an update method by its name, as text. A subclass that registers a name of its own
  // through RegisterUpdateMethod must recognise that name in its override and pass other names on
  // to the base.
  virtual bool DoUpdateMethod(const wchar_t* name);
  virtual bool MoveFloatControl(int dx, int dy);
  virtual bool OnFloatControlMoving(POINT point);
  virtual POINT GetFloatMovingOffset(POINT point);
  virtual void AddControlToNameIDHash();
  virtual void ApplySavedAttributes();
  // The saved attributes are kept as name and value text in m_aSavedAttributes, apart from the
  // fields they would set. Applying them and dropping them are separate operations,
  // ApplySavedAttributes and RemoveAllSavedAttributes.
  virtual bool SaveAttributeToArray(const wchar_t* name, const wchar_t* value);
  virtual void RemoveAllSavedAttributes();
  virtual void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin);
  virtual void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin);
  // Returns a DC and can change outRect, which is a non-const reference. Later steps should use
  // the DC and rectangle obtained here and not assume they equal the ones passed in.
  virtual CMemDC* DoPrePaint(CMemDC* dc, const RECT& paintRect, RECT& outRect);
  virtual HDC DoPrePaint(HDC dc, const RECT& paintRect, RECT& outRect);
  virtual void DoPaintBorder(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin);
  virtual void DoPaintBorder(HDC dc, const RECT& paintRect, bool flag, const POINT* origin);
  // Takes two DCs, the target first and the already painted one second; both have the same type,
  // so the compiler does not notice if they are swapped.
  virtual void DoFinalPaint(CMemDC* dc, CMemDC* paintedDC, const RECT& paintRect);
  virtual void DoFinalPaint(HDC dc, HDC paintedDC, const RECT& paintRect);
  virtual void PaintBkColor(CMemDC* dc, const RECT& rect, bool flag);
  virtual void PaintBkColor(HDC dc, const RECT& rect, bool flag);
  virtual void PaintBkImage(CMemDC* dc, const RECT& rect, bool flag);
  virtual void PaintBkImage(HDC dc, const RECT& rect, bool flag);
  virtual void PaintStatus(CMemDC* dc, const RECT& rect, bool flag);
  virtual void PaintStatus(HDC dc, const RECT& rect, bool flag);
  virtual void PaintText(CMemDC* dc, const RECT& rect, bool flag);
  virtual void PaintText(HDC dc, const RECT& rect, bool flag);

  // ---- identity ----
  const wchar_t* GetName() const { return m_pstrName; }
  // Hands out the control's own buffer and not a copy. Do not free it, and copy the text if it is
  // needed after the ID may have changed.
  const wchar_t* GetID() const { return m_pstrID; }
  bool IsName(const wchar_t* text) const;
  bool IsID(const wchar_t* text) const;
  void SetType(const wchar_t* type);
  // Because of the text overload above, SetType(0) is ambiguous: a literal 0 converts equally well
  // to BYTE and to a null pointer. Cast it to BYTE. The same applies to the other setters here
  // that come as a text and a BYTE or UINT pair.
  void SetType(BYTE type) { m_byType = type; }
  bool IsType(BYTE type) const { return m_byType == type; }
  BYTE GetType() const { return m_byType; }
  CPaintManager* GetPaintManager() const { return m_pManager; }
  CResourceManager* GetResourceManager() const { return m_pResourceManager; }
  // Stores the link and nothing more. It does not add the control to the panel's children, so the
  // panel has to do its own part.
  void SetParent(CPanelUI* parent) { m_pParent = parent; }
  CPanelUI* GetParent() const { return m_pParent; }
  CPanelUI* GetParent(const wchar_t* name) const;
  CKivWnd* GetAttachedWindow() const;
  HDC GetMeasureTextDC() const;
  void SetCreater(IUICreater* creater) { m_pCreater = creater; }
  IUICreater* GetCreater() const { return m_pCreater; }
  bool ReleaseControlUI();
  CControlUI* GetEventOwner();
  CControlUI* GetNotifyOwner();
  // An owner can be given by name here or as a pointer through the virtual overload. A bare
  // nullptr fits both and does not compile, so cast it to the type that is meant.
  void SetEventOwner(const wchar_t* name);
  void SetNotifyOwner(const wchar_t* name);

  // ---- user data ----
  void SetUserData(const wchar_t* text) { SetTextBuffer(&m_pstrUserData, text); }
  void SetUserValue(int value) { m_nUserValue = value; }
  // The pointer is stored as it is and its type is lost. This setter does not release the previous
  // value, so whoever sets the data manages its lifetime.
  void SetTagData(void* data) { m_pTagData = data; }

  // ---- text ----
  int GetTextX() const { return m_rcText.left; }
  int GetTextY() const { return m_rcText.top; }
  int GetTextRight() const { return m_rcText.right; }
  int GetTextBottom() const { return m_rcText.bottom; }
  // Right and bottom lie just outside the area, so the size is a plain difference: a text
  // rectangle of {10, 5, 110, 25} is 100 wide and 20 high.
  int GetTextWidth() const { return m_rcText.right - m_rcText.left; }
  int GetTextHeight() const { return m_rcText.bottom - m_rcText.top; }
  RECT GetTextRect() const { return m_rcText; }
  // Like the other inline colour setters, this stores the value without asking for a repaint.
  // After a change at run time, call Invalidate to make it show.
  void SetTextColor(DWORD color) { m_dwTextColor = color; }
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(DWORD color) { m_dwDisabledTextColor = color; }
  void EnableParentTextColor(bool enable) { m_bUseParentTextColor = enable; }
  void SetTextColorParentName(const wchar_t* name);
  const wchar_t* GetTextColorParentName() const { return m_pstrTextColorParentName; }

  // ---- background, border and hit mask ----
  void SetBkColor(DWORD color) { m_dwBackColor = color; }
  void SetBkColor2(DWORD color) { m_dwBackColor2 = color; }
  void SetBkColor3(DWORD color) { m_dwBackColor3 = color; }
  DWORD GetBkColor() const { return m_dwBackColor; }
  DWORD GetBkColor2() const { return m_dwBackColor2; }
  DWORD GetBkColor3() const { return m_dwBackColor3; }
  void SetDisabledBkColor(DWORD color) { m_dwDisabledBackColor = color; }
  DWORD GetDisabledBkColor() const { return m_dwDisabledBackColor; }
  void EnableAlphaBlendBackColor(bool enable) { m_bAlphaBlendBackColor = enable; }
  bool IsAlphaBlendBackColor() const { return m_bAlphaBlendBackColor; }
  void SetBackColorGradientType(BYTE type) { m_byBackGradientType = type; }
  void SetBackColorGradientType(const wchar_t* type);
  BYTE GetBackColorGradientType() const { return m_byBackGradientType; }
  // SetTextBuffer gets the address of the member so that it can replace the pointer itself.
  // Assigning to such a member directly would bypass that handling of the old text.
  void SetBkImage(const wchar_t* image) { SetTextBuffer(&m_pstrBackImage, image); }
  const wchar_t* GetBkImage() const { return m_pstrBackImage; }
  void SetBackMargin(const RECT& margin) { m_rcBackMargin = margin; }
  void SetBackMargin(int left, int top, int right, int bottom);
  RECT GetBackMargin() const { return m_rcBackMargin; }
  void EnableMemBackImage(bool enable) { m_bMemBackImage = enable; }
  // Replaces the pointer alone: the earlier bitmap is not released and m_bMemBackImage is not
  // touched. The switch is set separately through EnableMemBackImage.
  void SetMemBackImage(CKivBitmap* image) { m_pMemBackImage = image; }
  void SetBorderColor(DWORD color);
  void SetHotBorderColor(DWORD color);
  void SetFocusBorderColor(DWORD color);
  void SetPushedBorderColor(DWORD color);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  DWORD GetHotBorderColor() const { return m_dwHotBorderColor; }
  DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
  DWORD GetPushedBorderColor() const { return m_dwPushedBorderColor; }
  BYTE GetBorderType() const { return m_byBorderType; }
  void EnableDashedFocusBorder(bool enable) { m_bDashedFocusBorder = enable; }
  bool IsDashedFocusBorder() const { return m_bDashedFocusBorder; }
  void SetFocusBorderMargin(const RECT& margin) { m_rcFocusBorderMargin = margin; }
  void SetFocusBorderMargin(int left, int top, int right, int bottom);
  RECT GetFocusBorderMargin() const { return m_rcFocusBorderMargin; }
  RECT GetBorderSize() const;
  void SetHotBorderSize(const RECT& size);
  void SetFocusBorderSize(const RECT& size);
  void SetPushedBorderSize(const RECT& size);
  // The hot, focus and pushed sizes are returned exactly as stored, while GetBorderSize above goes
  // through a function of its own.
  RECT GetHotBorderSize() const { return m_rcHotBorderSize; }
  RECT GetFocusBorderSize() const { return m_rcFocusBorderSize; }
  RECT GetPushedBorderSize() const { return m_rcPushedBorderSize; }
  // Despite the form of the name, this returns the kind of mask, a UIHITMASK value, and not a
  // bool. Compare it with the enum when the kind matters.
  BYTE IsHitMask() const { return m_byHitMaskType; }
  void SetHitMaskColor(DWORD color) { m_dwHitMaskColor = color; }
  DWORD GetHitMaskColor() const { return m_dwHitMaskColor; }
  // Records the name of the bitmap and does not load anything itself; mask data is loaded and
  // dropped by LoadHitMaskData and ReleaseHitMaskData.
  void SetHitMaskBitmap(const wchar_t* name) { SetTextBuffer(&m_pstrHitMaskBitmap, name); }
  // The nearest ancestor panel named by "updateparent" (case-insensitive); null without one.
  CPanelUI* GetUpdatePaintRootParent() const;
  void SetUpdatePaintRootParentName(const wchar_t* name) { SetTextBuffer(&m_pstrUpdateRootParentName, name); }
  const wchar_t* GetUpdatePaintRootParentName() const { return m_pstrUpdateRootParentName; }
  bool DrawImage(HDC dc, const wchar_t* image, const RECT& dest, const RECT& paintRect, BYTE alpha);
  const wchar_t* GetHitMaskBitmap() const { return m_pstrHitMaskBitmap; }

  // ---- attributes, styles and update methods ----
  const wchar_t* GetStyleName() const { return m_pstrStyleName; }
  const wchar_t* GetStyleTableName() const { return m_pstrStyleTableName; }
  int GetSavedAttributeCount() const { return m_aSavedAttributes.GetSize(); }
  // Methods are registered as text and kept in m_aUpdateMethods, so a misspelt name compiles
  // without complaint. DoAllUpdateMethod handles the registered ones together, and the virtual
  // DoUpdateMethod takes a single name.
  bool RegisterUpdateMethod(const wchar_t* name);
  void DoAllUpdateMethod();
  void RemoveAllUpdateMethod();

  // ---- geometry ----
  RECT GetRect(const POINT* origin = nullptr) const;
  int GetX() const { return m_rcItem.left; }
  int GetY() const { return m_rcItem.top; }
  // Measures the rectangle the control currently occupies, which can differ from its fixed,
  // minimum or percent width. With m_rcItem at {10, 20, 110, 50} the size is 100 by 30.
  int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
  int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
  SIZE GetSize() const { return {GetWidth(), GetHeight()}; }
  // Returned as stored: UIZOOM_STYLE has no padding bit, in contrast to the virtual GetMargin and
  // GetFloatMargin, for which it has one each.
  RECT GetPadding() const { return m_rcPadding; }
  void SetPadding(const RECT& padding);
  void SetMargin(const RECT& margin);
  void SetFloatMargin(const RECT& margin);
  RECT GetFloatRect() const { return m_rcFloat; }
  // Changes m_rcFloat but not m_rcItem, so the control stays where it is until its float placement
  // is worked out again.
  void SetFloatRect(const RECT& rect) { m_rcFloat = rect; }
  RECT GetFloatCustomMoveRect() const { return m_rcFloatCustomMove; }
  // Storing the rectangle does not switch it on. It matters for dragging when the float rectangle
  // type is UIFLOATRECT_CUSTOM, which SetFloatMoveRectType sets.
  void SetFloatCustomMoveRect(const RECT& rect) { m_rcFloatCustomMove = rect; }
  void SetPercentWidth(int percent);
  void SetPercentHeight(int percent);
  int GetPercentWidth() const { return m_nPercentWidth; }
  int GetPercentHeight() const { return m_nPercentHeight; }
  // The SIZE carries two percentages, not pixels, so it must not be mixed with the result of
  // GetSize.
  SIZE GetPercentSize() const { return {m_nPercentWidth, m_nPercentHeight}; }
  // Sets both axes at once and so overwrites an earlier choice for one of them. To estimate the
  // height alone, use EnableEstimateHeight.
  void EnableEstimateSize(bool enable) { m_bEstimateWidth = m_bEstimateHeight = enable; }
  void EnableEstimateWidth(bool enable) { m_bEstimateWidth = enable; }
  void EnableEstimateHeight(bool enable) { m_bEstimateHeight = enable; }
  bool IsEstimateWidth() const { return m_bEstimateWidth; }
  bool IsEstimateHeight() const { return m_bEstimateHeight; }
  void NeedUpdatePos();
  bool IsNeedUpdatePos() const { return m_bUpdateNeeded; }
  void InvalidateParent();
  void InvalidateRect(const RECT& rect);
  bool LockInvalidate();
  // The lock is a flag and not a counter, so a single call here ends it however often
  // LockInvalidate was called before. Nested code must not unlock what its caller still relies on.
  void UnLockInvalidate() { m_bInvalidateLock = false; }
  bool IsLockInvalidate() const { return m_bInvalidateLock; }
  // The conversions work in place on the point or rectangle passed in, so keep a copy if the
  // original coordinates are still needed, and check the result before using the values.
  bool ClientToControl(POINT& point, const POINT* origin = nullptr) const;
  bool ClientToControl(RECT& rect, const POINT* origin = nullptr) const;
  bool ControlToClient(POINT& point, const POINT* origin = nullptr) const;
  bool ControlToClient(RECT& rect, const POINT* origin = nullptr) const;
  bool ControlToScreen(POINT& point, const POINT* origin = nullptr) const;
  bool ControlToScreen(RECT& rect, const POINT* origin = nullptr) const;
  bool ScreenToControl(POINT& point, const POINT* origin = nullptr) const;
  bool ScreenToControl(RECT& rect, const POINT* origin = nullptr) const;

  // ---- float placement ----
  bool IsFloat() const { return m_bFloat; }
  BYTE GetFloatMoveType() const { return m_byFloatMoveType; }
  void SetFloatMoveRectType(BYTE type) { m_byFloatRectType = type; }
  void SetFloatMoveRectType(const wchar_t* type);
  BYTE GetFloatMoveRectType() const { return m_byFloatRectType; }
  void SetFloatMoveUpdatePosParentName(const wchar_t* name) {
    SetTextBuffer(&m_pstrFloatMoveUpdateParent, name);
  }
  const wchar_t* GetFloatMoveUpdatePosParentName() const { return m_pstrFloatMoveUpdateParent; }
  // Sets the flag alone and neither creates nor drops the block behind m_pRelativeData. A true
  // IsRelativePos is therefore no proof that the block exists.
  void EnableRelativePos(bool enable) { m_bRelativePos = enable; }
  bool IsRelativePos() const { return m_bRelativePos; }
  void SetRelativeFindType(BYTE type);
  BYTE GetRelativeFindType() const;
  void SetRelativeParentName(const wchar_t* name);
  void SetRelativeLeftName(const wchar_t* name);
  void SetRelativeTopName(const wchar_t* name);
  void SetRelativeRightName(const wchar_t* name);
  void SetRelativeBottomName(const wchar_t* name);
  void SetRelativeLeftType(BYTE type);
  void SetRelativeTopType(BYTE type);
  void SetRelativeRightType(BYTE type);
  void SetRelativeBottomType(BYTE type);
  // Pairs with ReleaseRelativeData; both concern the block that m_pRelativeData points to.
  void InitRelativeData();
  void ReleaseRelativeData();

  // ---- events, state and focus ----
  bool SetTimer(UINT id, UINT elapse);
  bool KillTimer(UINT id);
  void KillTimer();
  bool IsEnabled() const { return m_bEnabled; }
  bool IsMouseEnabled() const { return m_bMouseEnabled; }
  bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  // Not virtual, unlike Enable and EnableMouse, so a subclass cannot react to this change by
  // overriding it.
  void EnableKeyboard(bool enable) { m_bKeyboardEnabled = enable; }
  void EnableMousStatusNotify(bool enable) { m_bMouseStatusNotify = enable; }
  bool IsMouseStatusNotify() const { return m_bMouseStatusNotify; }
  void EnableControlSizeChangedNotify(bool enable) { m_bSizeChangedNotify = enable; }
  bool IsControlSizeChangedNotify() const { return m_bSizeChangedNotify; }
  // Reads m_bFocused and not the UISTATE_FOCUSED bit of m_uStatus. Code that changes the focus has
  // to keep the two in step, and the same goes for m_bEnabled and UISTATE_DISABLED.
  bool IsFocused() const { return m_bFocused; }
  // Says whether the control may have the focus (m_bFocusEnabled); it does not give or take it.
  // SetFocus is the call for that.
  void EnableFocused(bool enable) { m_bFocusEnabled = enable; }
  bool IsFocusEnabled() const { return m_bFocusEnabled; }
  bool IsEnsureFocusVisible() const { return m_bFocusEnsureVisible; }
  UINT GetStatus() const { return m_uStatus; }
  // True when at least one of the given bits is set, not when all are. With status 0x09, asking
  // for UISTATE_HOT | UISTATE_PUSHED (0x18) gives 0x08 and so true. To require several states,
  // test them one at a time.
  bool IsStatus(UINT bits) const { return (m_uStatus & bits) != 0; }
  UINT GetTabIndex() const { return m_uTabIndex; }
  bool IsMenuShown() const { return m_bMenuShown; }
  void SetMenuShown(bool shown) { m_bMenuShown = shown; }
  CKivWnd* GetPopupWindow() const { return m_pPopupWindow; }
  // Changes this control's side of the link only. The window also holds a link back, and
  // ForgetPopupWindow is what clears both ends.
  void SetPopupWindow(CKivWnd* window) { m_pPopupWindow = window; }
  void SetPopupWindowAlign(const wchar_t* align);
  void SetPopupWindowAlign(UINT align) { m_uPopupWindowAlign = align; }
  UINT GetPopupWindowAlign() const { return m_uPopupWindowAlign; }
  void SetPopupWindowXmlFile(const wchar_t* file) { SetTextBuffer(&m_pstrPopupWindowFile, file); }
  void SetPopupWindowTemplate(const wchar_t* name) { SetTextBuffer(&m_pstrPopupWindowTemplate, name); }
  void SetPopupWindowAlignOffset(int x, int y) { m_ptPopupWindowOffset = {x, y}; }
  void SetPopupWindowAlignOffset(POINT offset) { m_ptPopupWindowOffset = offset; }
  // This is the on/off switch m_bPopupWindowAlign. How the window is aligned is a separate value,
  // m_uPopupWindowAlign, set through SetPopupWindowAlign.
  void EnablePopupDialogAlign(bool enable) { m_bPopupWindowAlign = enable; }
  bool IsPopupWindowAlign() const { return m_bPopupWindowAlign; }
  void EnableHiddenPopupOwnerWindow(bool enable) { m_bPopupOwnerHidden = enable; }
  bool IsHiddenPopupOwnerWindow() const { return m_bPopupOwnerHidden; }
  void ShowPopupOwnerWindow(bool show);
  const wchar_t* GetParentMenuName() const;
  const wchar_t* GetParentMenuFile() const;

  // ---- events lists ----
  CEventManager OnDestroy;
  CEventManager OnSize;
  CEventManager OnUIEvent;
  CEventManager OnUINotify;
  CEventManager OnPopupNotify;

 protected:
  // Scales a value by a zoom percentage; 0 and 100 leave it.
  static int Zoom(int value, int percent);
  // What the zoomed getters scale by: the parent's zoom when its zoom style has `bit`, else none
  // (0, 0). The parent is asked, not the copy it handed down, so that a child measured before it
  // is placed already answers zoomed sizes; a control without a parent is unzoomed.
  SIZE ParentZoom(UINT bit) const;
  // The mask arrays depend on the mask kind and its source, so after either changes, the old data
  // no longer fits and has to be released before new data is loaded.
  bool LoadHitMaskData();
  void ReleaseHitMaskData();
  // The cached image of the hit mask, added and loaded when needed; null when there is none.
  CKivBitmap* HitMaskImage();
  void UpdateBorderFlags();
  // The background colour a paint uses: the disabled one for a disabled control when it is set.
  DWORD PaintedBkColor() const;
  CControlUI* FindRelativeControl(const wchar_t* name) const;
  void DestroyPopupWindow();
  // Opens the popup window from the layout file or template (null: the stored ones) at point, or
  // raises or replaces the one open: a modal dialog of this control stays as it is, a modeless
  // one is brought to the top, any other is closed first.
  bool OpenPopupWindow(const wchar_t* layoutFile, const wchar_t* templateName, POINT point);
  // Drops the popup window pointer and the window's link back to this control.
  void ForgetPopupWindow();
  // The delegate form of OnPopupWindowNotify that the popup's notification list calls.
  bool PopupWindowNotifyDelegate(void* notify);
  // Stores both names and finds the style they name.
  CStyle* RememberStyle(const wchar_t* styleName, const wchar_t* tableName);
  // The handlers of DoEvent's kinds that need more than a line; true when the event stops here.
  bool IsFloatDragging() const;
  // These helpers are not virtual. A subclass changes their behaviour by overriding DoEvent and
  // handling the event before it calls the base.
  bool OnContextMenuEvent(tagUIEVENT& event);
  bool OnButtonDownEvent(tagUIEVENT& event);
  bool OnButtonUpEvent(tagUIEVENT& event);
  bool OnMouseMoveEvent(tagUIEVENT& event);

  // Members are initialised in the order declared here, whatever order the constructor's list
  // uses. An initialiser that reads another field may rely only on fields declared above it.
  bool m_bInited;
  bool m_bIDHash;
  bool m_bNameHash;
  bool m_bUpdateNeeded;
  bool m_bInvalidateLock;
  bool m_bFocused;
  bool m_bFocusEnabled;
  bool m_bVisible;
  bool m_bInternVisible;
  bool m_bFocusEnsureVisible;
  bool m_bEnabled;
  bool m_bKeyboardEnabled;
  bool m_bEstimateWidth;
  bool m_bEstimateHeight;
  bool m_bFloat;
  bool m_bRelativePos;
  bool m_bMouseStatusNotify;
  bool m_bSizeChangedNotify;
  // The zoom and zoom style handed down by the parent. They may be out of date or unset before the
  // control is placed, which is why ParentZoom asks the parent instead.
  SIZE m_szZoom;
  UINT m_uZoomStyle;
  RECT m_rcItem;
  RECT m_rcPadding;
  RECT m_rcMargin;
  RECT m_rcBackMargin;
  RECT m_rcFloat;
  RECT m_rcFloatMargin;
  RECT m_rcFloatCustomMove;
  int m_nFixedWidth;
  int m_nFixedHeight;
  int m_nMinWidth;
  int m_nMinHeight;
  int m_nMaxWidth;
  int m_nMaxHeight;
  int m_nPercentWidth;
  int m_nPercentHeight;
  POINT m_ptDrag;
  BYTE m_byType;
  BYTE m_byFloatMoveType;
  BYTE m_byFloatRectType;
  wchar_t* m_pstrFloatMoveUpdateParent;
  tagRELATIVEDATA* m_pRelativeData;
  UINT m_uStatus;
  UINT m_uTabIndex;
  wchar_t* m_pstrName;
  wchar_t* m_pstrID;
  wchar_t* m_pstrStyleName;
  wchar_t* m_pstrStyleTableName;
  bool m_bContextMenu;
  bool m_bUseParentMenu;
  bool m_bMenuShown;
  wchar_t* m_pstrMenuFile;
  wchar_t* m_pstrMenuName;
  int m_nFontIndex;
  wchar_t* m_pstrFontAlias;
  CKivFont* m_pFont;
  bool m_bUseParentTextColor;
  wchar_t* m_pstrTextColorParentName;
  // The panel that belongs to m_pstrTextColorParentName. It is a raw pointer, so it must not
  // outlive that panel or a change of the name.
  CPanelUI* m_pTextColorParent;
  DWORD m_dwTextColor;
  DWORD m_dwDisabledTextColor;
  wchar_t* m_pstrText;
  RECT m_rcText;
  BYTE m_byPopupWindowType;
  bool m_bPopupWindowAlign;
  bool m_bPopupOwnerHidden;
  UINT m_uPopupWindowAlign;
  POINT m_ptPopupWindowOffset;
  wchar_t* m_pstrPopupWindowFile;
  wchar_t* m_pstrPopupWindowTemplate;
  CKivWnd* m_pPopupWindow;
  bool m_bMouseEnabled;
  bool m_bToolTipEnabled;
  bool m_bToolTipHoverCheck;
  BYTE m_byToolTipPos;
  UINT m_uToolTipMaxWidth;
  wchar_t* m_pstrToolTipTemplate;
  wchar_t* m_pstrToolTipText;
  int m_nUserValue;
  wchar_t* m_pstrUserData;
  void* m_pTagData;
  BYTE m_byHitMaskType;
  DWORD m_dwHitMaskColor;
  wchar_t* m_pstrHitMaskBitmap;
  // Each mask array has its own width and height, because a bare pointer carries no size. Update a
  // buffer and its two dimensions together, or a point test can read past the end.
  int m_nBitMaskWidth;
  int m_nBitMaskHeight;
  BYTE* m_pBitMask;
  int m_nPixelMaskWidth;
  int m_nPixelMaskHeight;
  DWORD* m_pPixelMask;
  bool m_bAlphaBlendBackColor;
  BYTE m_byBackGradientType;
  DWORD m_dwBackColor;
  DWORD m_dwBackColor2;
  DWORD m_dwBackColor3;
  DWORD m_dwDisabledBackColor;
  wchar_t* m_pstrBackImage;
  bool m_bMemBackImage;
  CKivBitmap* m_pMemBackImage;
  bool m_bHasBorder;
  bool m_bHasHotBorder;
  bool m_bHasFocusBorder;
  bool m_bHasPushedBorder;
  bool m_bDashedFocusBorder;
  BYTE m_byBorderType;
  DWORD m_dwBorderColor;
  DWORD m_dwHotBorderColor;
  DWORD m_dwFocusBorderColor;
  DWORD m_dwPushedBorderColor;
  RECT m_rcBorderSize;
  RECT m_rcHotBorderSize;
  RECT m_rcFocusBorderSize;
  RECT m_rcPushedBorderSize;
  RECT m_rcFocusBorderMargin;
  RECT m_rcPaint;
  wchar_t* m_pstrUpdateRootParentName;
  CPaintManager* m_pManager;
  CResourceManager* m_pResourceManager;
  // A link upwards, set by SetParent. ParentZoom and the search for named ancestors depend on it,
  // and a null parent means that the control is unzoomed.
  CPanelUI* m_pParent;
  CPanelUI* m_pTabGroupPanel;
  wchar_t* m_pstrEventOwnerName;
  wchar_t* m_pstrNotifyOwnerName;
  CControlUI* m_pEventOwner;
  CControlUI* m_pNotifyOwner;
  // Both arrays hold untyped pointers, so code that reads an entry must cast it to the type that
  // was put in.
  CKivPtrArray m_aSavedAttributes;
  CKivPtrArray m_aUpdateMethods;
  IUICreater* m_pCreater;
};

// A gradient over area limited to clip: from -> middle in one piece when to is 0, else from ->
// middle over the first half and middle -> to over the second (type 2 halves top and bottom).
void FillSplitGradient(CMemDC* dc, const RECT& area, const RECT& clip, DWORD from, DWORD middle, DWORD to,
                       int type, bool blend);

}  // namespace KivLib
