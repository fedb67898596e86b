/*
 * Holds a control's state apart from its painting: names, owners, text, font, colours, borders,
 * tooltips, attributes and styles. A control starts with the constructor's defaults, is given its
 * managers by SetManager, takes attributes directly or through a style, and is completed by Init,
 * which applies the attributes held back and enters the control in the manager's name and ID maps.
 * After that the name and ID setters keep the maps in step. Both ways of using a style end in
 * SetAttribute, one of them through SaveAttribute. The strings live in buffers that the control
 * owns, and the destructor cuts the links to windows and manager before it releases them.
 */
#include "kivlib/control/ControlUI.h"

#include "kivlib/control/KivPopupWnd.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// The default for the maximum width and height, large enough to act as no limit.
const int kMaxSize = 99999;

// The pair must go back through FreePair, which releases both text buffers before the pair itself.
tagUINAMEVALUE* NewPair(const wchar_t* name, const wchar_t* value) {
  tagUINAMEVALUE* pair = new tagUINAMEVALUE;
  CKivBaseClass::SetTextBuffer(&pair->name, name);
  CKivBaseClass::SetTextBuffer(&pair->value, value);
  return pair;
}

void FreePair(tagUINAMEVALUE* pair) {
  CKivBaseClass::ReleaseBuffer(&pair->name);
  CKivBaseClass::ReleaseBuffer(&pair->value);
  delete pair;
}

// Null equals nothing, not even another null, so a control without a name is not matched by a null
// name.
bool IsNoCaseEqual(const wchar_t* a, const wchar_t* b) { return a && b && ::_wcsicmp(a, b) == 0; }

}  // namespace

// Several defaults act as markers. A font index of -1 means that no font has been looked up, and
// zero text colours send GetTextPaintColor on to the parent or the defaults. The normal border
// colour is already opaque black, but its size is zero, so no border shows until a size is set.
// Controls enter the name map by default, the ID map only after EnableIDHash.
CControlUI::CControlUI()
    : m_bInited(false),
      m_bIDHash(false),
      m_bNameHash(true),
      m_bUpdateNeeded(true),
      m_bInvalidateLock(false),
      m_bFocused(false),
      m_bFocusEnabled(true),
      m_bVisible(true),
      m_bInternVisible(true),
      m_bFocusEnsureVisible(true),
      m_bEnabled(true),
      m_bKeyboardEnabled(true),
      m_bEstimateWidth(false),
      m_bEstimateHeight(false),
      m_bFloat(false),
      m_bRelativePos(false),
      m_bMouseStatusNotify(false),
      m_bSizeChangedNotify(false),
      m_szZoom(),
      m_uZoomStyle(0),
      m_rcItem(),
      m_rcPadding(),
      m_rcMargin(),
      m_rcBackMargin(),
      m_rcFloat(),
      m_rcFloatMargin(),
      m_rcFloatCustomMove(),
      m_nFixedWidth(0),
      m_nFixedHeight(0),
      m_nMinWidth(0),
      m_nMinHeight(0),
      m_nMaxWidth(kMaxSize),
      m_nMaxHeight(kMaxSize),
      m_nPercentWidth(0),
      m_nPercentHeight(0),
      m_ptDrag(),
      m_byType(0),
      m_byFloatMoveType(UIFLOATMOVE_NONE),
      m_byFloatRectType(UIFLOATRECT_EVERYWHERE),
      m_pstrFloatMoveUpdateParent(nullptr),
      m_pRelativeData(nullptr),
      m_uStatus(0),
      m_uTabIndex(0),
      m_pstrName(nullptr),
      m_pstrID(nullptr),
      m_pstrStyleName(nullptr),
      m_pstrStyleTableName(nullptr),
      m_bContextMenu(false),
      m_bUseParentMenu(false),
      m_bMenuShown(false),
      m_pstrMenuFile(nullptr),
      m_pstrMenuName(nullptr),
      m_nFontIndex(-1),
      m_pstrFontAlias(nullptr),
      m_pFont(nullptr),
      m_bUseParentTextColor(false),
      m_pstrTextColorParentName(nullptr),
      m_pTextColorParent(nullptr),
      m_dwTextColor(0),
      m_dwDisabledTextColor(0),
      m_pstrText(nullptr),
      m_rcText(),
      m_byPopupWindowType(0),
      m_bPopupWindowAlign(false),
      m_bPopupOwnerHidden(false),
      m_uPopupWindowAlign(1),
      m_ptPopupWindowOffset(),
      m_pstrPopupWindowFile(nullptr),
      m_pstrPopupWindowTemplate(nullptr),
      m_pPopupWindow(nullptr),
      m_bMouseEnabled(true),
      m_bToolTipEnabled(true),
      m_bToolTipHoverCheck(true),
      m_byToolTipPos(UITOOLTIPPOS_BOTTOM),
      m_uToolTipMaxWidth(0),
      m_pstrToolTipTemplate(nullptr),
      m_pstrToolTipText(nullptr),
      m_nUserValue(0),
      m_pstrUserData(nullptr),
      m_pTagData(nullptr),
      m_byHitMaskType(0),
      m_dwHitMaskColor(0),
      m_pstrHitMaskBitmap(nullptr),
      m_nBitMaskWidth(0),
      m_nBitMaskHeight(0),
      m_pBitMask(nullptr),
      m_nPixelMaskWidth(0),
      m_nPixelMaskHeight(0),
      m_pPixelMask(nullptr),
      m_bAlphaBlendBackColor(false),
      m_byBackGradientType(0),
      m_dwBackColor(0),
      m_dwBackColor2(0),
      m_dwBackColor3(0),
      m_dwDisabledBackColor(0),
      m_pstrBackImage(nullptr),
      m_bMemBackImage(false),
      m_pMemBackImage(nullptr),
      m_bHasBorder(false),
      m_bHasHotBorder(false),
      m_bHasFocusBorder(false),
      m_bHasPushedBorder(false),
      m_bDashedFocusBorder(false),
      m_byBorderType(0),
      m_dwBorderColor(0xFF000000),
      m_dwHotBorderColor(0),
      m_dwFocusBorderColor(0),
      m_dwPushedBorderColor(0),
      m_rcBorderSize(),
      m_rcHotBorderSize(),
      m_rcFocusBorderSize(),
      m_rcPushedBorderSize(),
      m_rcFocusBorderMargin(),
      m_rcPaint(),
      m_pstrUpdateRootParentName(nullptr),
      m_pManager(nullptr),
      m_pResourceManager(nullptr),
      m_pParent(nullptr),
      m_pTabGroupPanel(nullptr),
      m_pstrEventOwnerName(nullptr),
      m_pstrNotifyOwnerName(nullptr),
      m_pEventOwner(nullptr),
      m_pNotifyOwner(nullptr),
      m_pCreater(nullptr) {}

CControlUI::~CControlUI() {
  // Goes first, while the control is still whole, because destroying a window runs its message
  // handling at once.
  DestroyPopupWindow();
  // Every other window the control owns (its menus, dialogs and pop-ups made by others) closes
  // now, and none keeps a link to it, open or waiting for its final message.
  CKivWnd::EndOwnedWindows(this, nullptr);
  if (m_uTabIndex != 0) RemoveFromTabGroupPanel();
  // Handlers run before the manager forgets the control and before the strings are released, so
  // they can still read its name, text and user data.
  if (OnDestroy) OnDestroy(this);
  if (m_pManager) m_pManager->ClearObjects(this);
  ReleaseHitMaskData();
  ReleaseRelativeData();
  // Every text buffer released here is listed by address; a new string member that the control
  // owns must be added, or it leaks.
  wchar_t** texts[] = {&m_pstrFloatMoveUpdateParent,
                       &m_pstrName,
                       &m_pstrID,
                       &m_pstrStyleName,
                       &m_pstrStyleTableName,
                       &m_pstrMenuFile,
                       &m_pstrMenuName,
                       &m_pstrFontAlias,
                       &m_pstrTextColorParentName,
                       &m_pstrText,
                       &m_pstrPopupWindowFile,
                       &m_pstrPopupWindowTemplate,
                       &m_pstrToolTipTemplate,
                       &m_pstrToolTipText,
                       &m_pstrUserData,
                       &m_pstrHitMaskBitmap,
                       &m_pstrBackImage,
                       &m_pstrUpdateRootParentName,
                       &m_pstrEventOwnerName,
                       &m_pstrNotifyOwnerName};
  for (wchar_t** text : texts) ReleaseBuffer(text);
  RemoveAllSavedAttributes();
  RemoveAllUpdateMethod();
  OnDestroy.Clear();
  OnSize.Clear();
  OnUIEvent.Clear();
  OnUINotify.Clear();
  OnPopupNotify.Clear();
}

// ---- identity ----

bool CControlUI::IsClassID(UINT id) const { return id == UICLASSID_CONTROL; }

UINT CControlUI::GetClassID() const { return UICLASSID_CONTROL; }

// Level 0 is the class itself; any other level gives null.
const wchar_t* CControlUI::GetClass(int level) const { return level == 0 ? L"Control" : nullptr; }

// The name must match exactly, case included, unlike the comparison in IsName.
LPVOID CControlUI::GetInterface(const wchar_t* name) {
  return name && ::wcscmp(name, L"Control") == 0 ? this : nullptr;
}

UINT CControlUI::GetFlags() const { return UIFLAG_BASE; }

void CControlUI::SetOwner(CControlUI*) {}

bool CControlUI::IsName(const wchar_t* text) const { return IsNoCaseEqual(m_pstrName, text); }

bool CControlUI::IsID(const wchar_t* text) const { return IsNoCaseEqual(m_pstrID, text); }

void CControlUI::SetName(const wchar_t* name) {
  // The removal must come before the text changes, since the map entry is found by the old name.
  // Before Init a new name is just stored; Init then enters the control once.
  if (m_bNameHash && m_pManager) m_pManager->RemoveControlFromNameHash(m_pstrName, this);
  SetTextBuffer(&m_pstrName, name);
  if (m_bNameHash && m_bInited && m_pManager) m_pManager->AddControlToNameHash(m_pstrName, this);
}

void CControlUI::SetID(const wchar_t* id) {
  // The order is the same as in SetName: out under the old ID, then in under the new one.
  if (m_bIDHash && m_pManager) m_pManager->RemoveControlFromIDHash(m_pstrID, this);
  SetTextBuffer(&m_pstrID, id);
  if (m_bIDHash && m_bInited && m_pManager) m_pManager->AddControlToIDHash(m_pstrID, this);
}

void CControlUI::EnableNameHash(bool enable) {
  // The control is taken out under the old flag before the flag changes. Enabling twice therefore
  // removes and adds again instead of leaving two entries.
  if (m_bNameHash && m_pManager) m_pManager->RemoveControlFromNameHash(m_pstrName, this);
  m_bNameHash = enable;
  if (enable && m_bInited && m_pManager) m_pManager->AddControlToNameHash(m_pstrName, this);
}

void CControlUI::EnableIDHash(bool enable) {
  if (m_bIDHash && m_pManager) m_pManager->RemoveControlFromIDHash(m_pstrID, this);
  m_bIDHash = enable;
  if (enable && m_bInited && m_pManager) m_pManager->AddControlToIDHash(m_pstrID, this);
}

// Called by Init. Without a manager it does nothing, and SetManager does not make up for it, so
// the manager has to be set before Init.
void CControlUI::AddControlToNameIDHash() {
  if (!m_pManager) return;
  if (m_bIDHash) m_pManager->AddControlToIDHash(m_pstrID, this);
  if (m_bNameHash) m_pManager->AddControlToNameHash(m_pstrName, this);
}

// Null or an unknown word gives 0.
void CControlUI::SetType(const wchar_t* type) {
  m_byType = IsNoCaseEqual(type, L"panel") ? 1 : IsNoCaseEqual(type, L"view") ? 2 : 0;
}

bool CControlUI::IsSurportScroll(bool) const { return false; }

// Both pointers are borrowed: the destructor tells the paint manager that the control goes, but
// deletes neither.
void CControlUI::SetManager(CPaintManager* paintManager, CResourceManager* resourceManager) {
  m_pManager = paintManager;
  m_pResourceManager = resourceManager;
}

// An empty name asks for the direct parent. Otherwise the nearest ancestor of that name is
// returned, ignoring case, or null.
CPanelUI* CControlUI::GetParent(const wchar_t* name) const {
  if (IsBufferEmpty(name)) return m_pParent;
  for (CPanelUI* panel = m_pParent; panel; panel = panel->GetParent())
    if (panel->IsName(name)) return panel;
  return nullptr;
}

CKivWnd* CControlUI::GetAttachedWindow() const { return m_pManager ? m_pManager->GetOwner() : nullptr; }

// The resource manager's measuring DC comes first, which lets text be measured without a paint
// manager; the paint DC is the fallback. The result is null when neither is there.
HDC CControlUI::GetMeasureTextDC() const {
  if (m_pResourceManager && m_pResourceManager->GetTextMeasureDC())
    return m_pResourceManager->GetTextMeasureDC();
  return m_pManager ? m_pManager->GetPaintDC() : nullptr;
}

// The creator does the deleting. Without a creator the control stays and the answer is false.
bool CControlUI::ReleaseControlUI() { return m_pCreater && m_pCreater->DeleteControlUI(this); }

// Changes nothing here: it just reports whether the control is in a state to be activated.
bool CControlUI::Activate() { return IsVisible(true) && m_bEnabled; }

// A pointer set here takes precedence over an owner name; null lets the name count again. It is
// kept as given, so it has to be reset before the owner goes.
void CControlUI::SetEventOwner(CControlUI* owner) { m_pEventOwner = owner; }

void CControlUI::SetNotifyOwner(CControlUI* owner) { m_pNotifyOwner = owner; }

void CControlUI::SetEventOwner(const wchar_t* name) {
  SetTextBuffer(&m_pstrEventOwnerName, name);
  // ResolveOwner prefers the pointer, so an old one left in place would hide the new name.
  m_pEventOwner = nullptr;
}

void CControlUI::SetNotifyOwner(const wchar_t* name) {
  SetTextBuffer(&m_pstrNotifyOwnerName, name);
  m_pNotifyOwner = nullptr;
}

namespace {

// An owner named in the layout is looked up in the window's name map at each use, not kept: the
// map forgets a control that goes, while a kept pointer would outlive it.
CControlUI* ResolveOwner(CControlUI* given, const wchar_t* name, CPaintManager* manager) {
  if (given) return given;
  if (CKivBaseClass::IsBufferEmpty(name) || !manager || !manager->GetRootControl()) return nullptr;
  return manager->FindControlFromNameHash(name);
}

}  // namespace

CControlUI* CControlUI::GetEventOwner() {
  return ResolveOwner(m_pEventOwner, m_pstrEventOwnerName, m_pManager);
}

CControlUI* CControlUI::GetNotifyOwner() {
  return ResolveOwner(m_pNotifyOwner, m_pstrNotifyOwnerName, m_pManager);
}

// ---- user data ----

const wchar_t* CControlUI::GetUserData() const { return m_pstrUserData; }

int CControlUI::GetUserValue() const { return m_nUserValue; }

void* CControlUI::GetTagData() const { return m_pTagData; }

// ---- text and fonts ----

const wchar_t* CControlUI::GetText() const { return m_pstrText; }

int CControlUI::GetTextLength() const { return m_pstrText ? int(::wcslen(m_pstrText)) : 0; }

void CControlUI::SetText(const wchar_t* text) {
  if (IsTextEqual(m_pstrText, text)) return;
  SetTextBuffer(&m_pstrText, text);
}

// Without a resource manager this sets a null text and does not keep the old one.
void CControlUI::SetText(unsigned long textId, const wchar_t* tableName) {
  SetText(m_pResourceManager ? m_pResourceManager->GetTableText(tableName, textId) : nullptr);
}

void CControlUI::SetText(unsigned long textId, unsigned long tableId) {
  SetText(m_pResourceManager ? m_pResourceManager->GetTableText(tableId, textId) : nullptr);
}

// Accepts three forms. "@3:12" is entry 12 of table number 3, "@@menu:12" is entry 12 of the table
// named menu, and "12" is entry 12 with no table given. An empty text, or one that starts with @
// and has no colon, leaves the control's text as it was.
void CControlUI::SetTextByID(const wchar_t* text) {
  if (IsBufferEmpty(text)) return;
  if (text[0] == L'@') {
    const wchar_t* colon = ::wcschr(text, L':');
    if (!colon) return;
    // Base 0 lets the text choose the notation: 0x1F is read as 31 and 010 as octal 8.
    const unsigned long entry = ::wcstoul(colon + 1, nullptr, 0);
    if (text[1] == L'@') {
      // For "@@menu:12" the colon is at index 6, so the table name has 6 - 2 = 4 characters.
      CKivString table(text + 2, int(colon - text - 2));
      SetText(entry, table.GetData());
    } else {
      SetText(entry, ::wcstoul(text + 1, nullptr, 0));
    }
    return;
  }
  // Text that is not a number reads as 0 and is ignored, so entry 0 cannot be reached in the plain
  // form.
  const unsigned long number = ::wcstoul(text, nullptr, 0);
  if (number != 0) SetText(number, static_cast<const wchar_t*>(nullptr));
}

// Returns true only when the rectangle really changes, so a caller can tell whether there is
// anything to follow up.
bool CControlUI::SetTextRect(int left, int top, int right, int bottom) {
  const RECT rc = {left, top, right, bottom};
  if (::EqualRect(&rc, &m_rcText)) return false;
  m_rcText = rc;
  return true;
}

bool CControlUI::SetTextRect(RECT rect) { return SetTextRect(rect.left, rect.top, rect.right, rect.bottom); }

void CControlUI::SetTextPos(int x, int y) { SetTextRect(x, y, x + GetTextWidth(), y + GetTextHeight()); }

// Keeps the top left corner and moves the other two sides.
void CControlUI::SetTextSize(int cx, int cy) {
  SetTextRect(m_rcText.left, m_rcText.top, m_rcText.left + cx, m_rcText.top + cy);
}

void CControlUI::SetFontAliasName(const wchar_t* alias) {
  SetTextBuffer(&m_pstrFontAlias, alias);
  // The cached font belongs to the old alias; with the index back at -1 the next GetFont looks the
  // new one up.
  m_pFont = nullptr;
  m_nFontIndex = -1;
}

CKivFont* CControlUI::GetFont(const wchar_t* alias) {
  if (!m_pResourceManager) return nullptr;
  if (IsBufferEmpty(alias)) alias = m_pstrFontAlias;
  if (IsBufferEmpty(alias)) return m_pResourceManager->GetDefaultFont();
  // The cached font counts only while the resource manager still gives the same pointer at the
  // same index. The old pointer is compared and not dereferenced, so a font that has left the
  // table is not used.
  if (m_nFontIndex != -1 && m_pFont && m_pResourceManager->GetFont(m_nFontIndex) == m_pFont) return m_pFont;
  m_pFont = m_pResourceManager->GetFont(alias, &m_nFontIndex, true);
  // An unknown alias falls back to the default font.
  if (!m_pFont) m_pFont = m_pResourceManager->GetDefaultFont();
  return m_pFont;
}

void CControlUI::SetTextColorParentName(const wchar_t* name) {
  SetTextBuffer(&m_pstrTextColorParentName, name);
  // The resolved ancestor belongs to the old name and is looked up again at the next paint.
  m_pTextColorParent = nullptr;
}

// Goes through the sources in order: the control's own colour for its enabled state, the parent's
// if that is switched on, the resource manager's default, and a fixed colour. Zero means unset at
// each step.
DWORD CControlUI::GetTextPaintColor() {
  const DWORD own = m_bEnabled ? m_dwTextColor : m_dwDisabledTextColor;
  if (own) return own;
  if (m_bUseParentTextColor) {
    if (!m_pTextColorParent && !IsBufferEmpty(m_pstrTextColorParentName)) {
      m_pTextColorParent = GetParent(m_pstrTextColorParentName);
      // A name that matches no ancestor is dropped, so the search is not repeated at every paint;
      // from then on the direct parent supplies the colour.
      if (!m_pTextColorParent) ReleaseBuffer(&m_pstrTextColorParentName);
    }
    CControlUI* source = m_pTextColorParent ? m_pTextColorParent : m_pParent;
    // The parent picks by its own enabled state, not by this control's, and may in turn ask its
    // own parent.
    if (source) return source->GetTextPaintColor();
  }
  if (m_pResourceManager) {
    const DWORD color = m_bEnabled ? m_pResourceManager->GetDefaultTextColor()
                                   : m_pResourceManager->GetDefaultDisabledTextColor();
    if (color) return color;
  }
  // The end of the chain is opaque: black for an enabled control, grey for a disabled one.
  return m_bEnabled ? 0xFF000000 : 0xFFA7A6AA;
}

// ---- background and border ----

void CControlUI::SetBackColorGradientType(const wchar_t* type) {
  m_byBackGradientType = GradientTypeFromText(type);
}

void CControlUI::SetBackMargin(int left, int top, int right, int bottom) {
  m_rcBackMargin = {left, top, right, bottom};
}

void CControlUI::SetFocusBorderMargin(int left, int top, int right, int bottom) {
  m_rcFocusBorderMargin = {left, top, right, bottom};
}

namespace {

bool HasSide(const RECT& rc) { return rc.left || rc.top || rc.right || rc.bottom; }

}  // namespace

// A border exists only with both a colour and a size. The colour and size setters call this after
// each change; code that writes those fields directly has to do the same. DoPaintBorder tests
// m_bHasBorder by itself for the normal border and uses the other flags through IsHasBordor.
void CControlUI::UpdateBorderFlags() {
  m_bHasBorder = m_dwBorderColor && HasSide(m_rcBorderSize);
  m_bHasHotBorder = m_dwHotBorderColor && HasSide(m_rcHotBorderSize);
  m_bHasFocusBorder = m_dwFocusBorderColor && HasSide(m_rcFocusBorderSize);
  m_bHasPushedBorder = m_dwPushedBorderColor && HasSide(m_rcPushedBorderSize);
}

bool CControlUI::IsHasBordor() const {
  return m_bHasBorder || m_bHasHotBorder || m_bHasFocusBorder || m_bHasPushedBorder;
}

void CControlUI::SetBorderColor(DWORD color) {
  m_dwBorderColor = color;
  UpdateBorderFlags();
}

void CControlUI::SetHotBorderColor(DWORD color) {
  m_dwHotBorderColor = color;
  UpdateBorderFlags();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
  m_dwFocusBorderColor = color;
  UpdateBorderFlags();
}

void CControlUI::SetPushedBorderColor(DWORD color) {
  m_dwPushedBorderColor = color;
  UpdateBorderFlags();
}

// The type does not decide whether a border exists, so the flags need no update.
void CControlUI::SetBorderType(BYTE type) { m_byBorderType = type; }

void CControlUI::SetBorderSize(int left, int top, int right, int bottom) {
  m_rcBorderSize = {left, top, right, bottom};
  UpdateBorderFlags();
}

void CControlUI::SetBorderSize(RECT size) { SetBorderSize(size.left, size.top, size.right, size.bottom); }

void CControlUI::SetBorderSize(int size) { SetBorderSize(size, size, size, size); }

void CControlUI::SetBorderSize(const wchar_t* text) {
  // Up to four decimal numbers, each followed by one separator; one number sets every side.
  long sides[4] = {0, 0, 0, 0};
  int count = 0;
  // Null is read as an empty text: no number is found, count stays 0 and every side becomes 0,
  // which removes the normal border.
  const wchar_t* p = text ? text : L"";
  while (count < 4 && *p) {
    wchar_t* end = nullptr;
    // Where no digits are found wcstol gives 0 and leaves end at the start; the step past end
    // below still moves on by one character, so the loop comes to an end.
    sides[count++] = ::wcstol(p, &end, 10);
    if (!*end) break;
    p = end + 1;
  }
  // "2" sets all four sides to 2, while "1,2" gives left 1, top 2 and zero for right and bottom.
  if (count == 1)
    SetBorderSize(int(sides[0]));
  else
    SetBorderSize(int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3]));
}

void CControlUI::SetHotBorderSize(const RECT& size) {
  m_rcHotBorderSize = size;
  UpdateBorderFlags();
}

void CControlUI::SetFocusBorderSize(const RECT& size) {
  m_rcFocusBorderSize = size;
  UpdateBorderFlags();
}

void CControlUI::SetPushedBorderSize(const RECT& size) {
  m_rcPushedBorderSize = size;
  UpdateBorderFlags();
}

// The stored size stays unzoomed and the zoom is applied at each call: the horizontal factor to
// left and right, the vertical one to top and bottom.
RECT CControlUI::GetBorderSize() const {
  const SIZE zoom = ParentZoom(UIZOOM_BORDER);
  return {Zoom(m_rcBorderSize.left, zoom.cx), Zoom(m_rcBorderSize.top, zoom.cy),
          Zoom(m_rcBorderSize.right, zoom.cx), Zoom(m_rcBorderSize.bottom, zoom.cy)};
}

// ---- tooltips, menus, popups ----

bool CControlUI::HasToolTip() const { return m_bToolTipEnabled && !IsBufferEmpty(m_pstrToolTipText); }
void CControlUI::EnableToolTip(bool enable) { m_bToolTipEnabled = enable; }
BYTE CControlUI::GetToolTipPos() const { return m_byToolTipPos; }
void CControlUI::SetToolTipPos(BYTE pos) { m_byToolTipPos = pos; }
UINT CControlUI::GetToolTipMaxWidth() const { return m_uToolTipMaxWidth; }
void CControlUI::SetToolTipMaxWidth(UINT width) { m_uToolTipMaxWidth = width; }
const wchar_t* CControlUI::GetToolTipText() const { return m_pstrToolTipText; }
void CControlUI::SetToolTipText(const wchar_t* text) { SetTextBuffer(&m_pstrToolTipText, text); }
const wchar_t* CControlUI::GetToolTipTemplate() const { return m_pstrToolTipTemplate; }
void CControlUI::SetToolTipTemplate(const wchar_t* name) { SetTextBuffer(&m_pstrToolTipTemplate, name); }
bool CControlUI::IsToolTipHoverChangedCheck() const { return m_bToolTipHoverCheck; }
void CControlUI::EnableToolTipHoverChangedCheck(bool enable) { m_bToolTipHoverCheck = enable; }
bool CControlUI::IsContextMenuUsed() const { return m_bContextMenu; }
void CControlUI::EnableContextMenu(bool enable) { m_bContextMenu = enable; }
void CControlUI::SetMenuFile(const wchar_t* file) { SetTextBuffer(&m_pstrMenuFile, file); }
void CControlUI::SetMenuName(const wchar_t* name) { SetTextBuffer(&m_pstrMenuName, name); }
void CControlUI::UseParentMenu(bool use) { m_bUseParentMenu = use; }
bool CControlUI::IsUseParentMenu() const { return m_bUseParentMenu; }
const wchar_t* CControlUI::GetMenuName() const { return m_pstrMenuName; }
const wchar_t* CControlUI::GetMenuFile() const { return m_pstrMenuFile; }
BYTE CControlUI::GetPopupWindowType() const { return m_byPopupWindowType; }
void CControlUI::SetPopupWindowType(BYTE type) { m_byPopupWindowType = type; }

namespace {

// Keyword tables: a keyword and the value it stands for.
struct Keyword {
  const wchar_t* name;
  BYTE value;
};

// Returns the value of the first matching keyword; null or an unknown text gives the fallback. The
// table is passed by reference so that its length is known here.
template <size_t N>
BYTE LookUp(const Keyword (&table)[N], const wchar_t* text, bool ignoreCase, BYTE fallback) {
  if (!text) return fallback;
  for (const Keyword& entry : table)
    if ((ignoreCase ? ::_wcsicmp(entry.name, text) : ::wcscmp(entry.name, text)) == 0) return entry.value;
  return fallback;
}

const Keyword kToolTipPositions[] = {{L"custom", UITOOLTIPPOS_CUSTOM},
                                     {L"left", UITOOLTIPPOS_LEFT},
                                     {L"leftmiddle", UITOOLTIPPOS_LEFTMIDDLE},
                                     {L"right", UITOOLTIPPOS_RIGHT},
                                     {L"rightmiddle", UITOOLTIPPOS_RIGHTMIDDLE},
                                     {L"top", UITOOLTIPPOS_TOP},
                                     {L"topcenter", UITOOLTIPPOS_TOPCENTER},
                                     {L"bottom", UITOOLTIPPOS_BOTTOM},
                                     {L"bottomcenter", UITOOLTIPPOS_BOTTOMCENTER}};
const Keyword kFloatMoveTypes[] = {{L"both", UIFLOATMOVE_BOTH},
                                   {L"horizontal", UIFLOATMOVE_HORIZONTAL},
                                   {L"vertical", UIFLOATMOVE_VERTICAL},
                                   {L"none", UIFLOATMOVE_NONE}};
const Keyword kFloatRectTypes[] = {{L"everywhere", UIFLOATRECT_EVERYWHERE},
                                   {L"visible", UIFLOATRECT_VISIBLE},
                                   {L"custom", UIFLOATRECT_CUSTOM}};
const Keyword kPopupAligns[] = {{L"custom", UIALIGN_CUSTOM},
                                {L"left2down", UIALIGN_LEFT2DOWN},
                                {L"right2down", UIALIGN_RIGHT2DOWN},
                                {L"topleft2up", UIALIGN_TOPLEFT2UP},
                                {L"topright2up", UIALIGN_TOPRIGHT2UP},
                                {L"topleft2down", UIALIGN_TOPLEFT2DOWN},
                                {L"topright2down", UIALIGN_TOPRIGHT2DOWN},
                                {L"bottomleft2up", UIALIGN_BOTTOMLEFT2UP},
                                {L"bottomright2up", UIALIGN_BOTTOMRIGHT2UP},
                                {L"bottomleft2down", UIALIGN_BOTTOMLEFT2DOWN},
                                {L"bottomright2down", UIALIGN_BOTTOMRIGHT2DOWN},
                                {L"left2up", UIALIGN_LEFT2UP},
                                {L"right2up", UIALIGN_RIGHT2UP},
                                {L"screencenter", UIALIGN_SCREENCENTER},
                                {L"parentcenter", UIALIGN_PARENTCENTER}};

}  // namespace

// Case is ignored for this keyword. The float and popup alignment keywords are compared exactly,
// so those must be written in lower case.
void CControlUI::SetToolTipPos(const wchar_t* pos) {
  m_byToolTipPos = LookUp(kToolTipPositions, pos, true, UITOOLTIPPOS_BOTTOM);
}

void CControlUI::SetFloatMoveType(const BYTE& type) { m_byFloatMoveType = type; }

void CControlUI::SetFloatMoveType(const wchar_t* type) {
  m_byFloatMoveType = LookUp(kFloatMoveTypes, type, false, UIFLOATMOVE_NONE);
}

void CControlUI::SetFloatMoveRectType(const wchar_t* type) {
  m_byFloatRectType = LookUp(kFloatRectTypes, type, false, UIFLOATRECT_EVERYWHERE);
}

void CControlUI::SetPopupWindowAlign(const wchar_t* align) {
  // An unknown keyword gives 0, which differs from the constructor's default of 1.
  m_uPopupWindowAlign = LookUp(kPopupAligns, align, false, 0);
}

// ---- update methods ----

bool CControlUI::RegisterUpdateMethod(const wchar_t* name) {
  if (IsBufferEmpty(name)) return false;
  // A name already waiting is refused, so a method asked for several times before the next paint
  // runs once.
  for (int i = 0; i < m_aUpdateMethods.GetSize(); ++i)
    if (IsTextEqual(static_cast<const wchar_t*>(m_aUpdateMethods.GetAt(i)), name)) return false;
  wchar_t* copy = nullptr;
  SetTextBuffer(&copy, name);
  // The list owns the copy from here on, and RemoveAllUpdateMethod releases it. If it cannot be
  // added, it is released at once.
  if (m_aUpdateMethods.Add(copy)) return true;
  ReleaseBuffer(&copy);
  return false;
}

// The base class has no update methods and accepts any name without doing anything.
bool CControlUI::DoUpdateMethod(const wchar_t*) { return true; }

// The size is read again at every turn, so a name appended during the run is still reached. Names
// stay listed until the run ends, so an override cannot queue its own name again from within. It
// must not empty the list either, since the loop is still reading it.
void CControlUI::DoAllUpdateMethod() {
  for (int i = 0; i < m_aUpdateMethods.GetSize(); ++i)
    DoUpdateMethod(static_cast<const wchar_t*>(m_aUpdateMethods.GetAt(i)));
  RemoveAllUpdateMethod();
}

void CControlUI::RemoveAllUpdateMethod() {
  for (int i = 0; i < m_aUpdateMethods.GetSize(); ++i) {
    // The array holds bare pointers, so each name is released before the array is emptied.
    wchar_t* name = static_cast<wchar_t*>(m_aUpdateMethods.GetAt(i));
    ReleaseBuffer(&name);
  }
  m_aUpdateMethods.Empty();
}

// ---- initialisation ----

void CControlUI::Init() {
  // m_bInited is set last. A name or ID that arrives among the saved attributes is therefore only
  // stored while DoInit runs, and the control is entered in the maps once, under its final names.
  DoInit();
  AddControlToNameIDHash();
  m_bInited = true;
}

bool CControlUI::IsInited() const { return m_bInited; }

void CControlUI::DoInit() {
  // Attributes go first, because they may queue update methods or set the tab index that the next
  // two steps use.
  ApplySavedAttributes();
  DoAllUpdateMethod();
  // Zero means that the control has no tab index; the destructor uses the same test before it
  // leaves the tab group.
  if (m_uTabIndex != 0) SetTabIndex(m_uTabIndex);
}

// ---- saved attributes and styles ----

bool CControlUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  // Just the tab attribute waits for DoInit; the others take effect at once.
  if (IsTextEqual(name, L"tab")) return SaveAttributeToArray(name, value);
  SetAttribute(name, value);
  return true;
}

bool CControlUI::SaveAttributeToArray(const wchar_t* name, const wchar_t* value) {
  tagUINAMEVALUE* pair = NewPair(name, value);
  // The array owns the pair once it is added; a pair that could not be added is freed here.
  if (!m_aSavedAttributes.Add(pair)) FreePair(pair);
  return true;
}

// Pairs are applied in the order in which they were saved, so for a repeated name the later value
// stands. Empty values are skipped. The list is emptied afterwards, so a second Init does not
// apply them again.
void CControlUI::ApplySavedAttributes() {
  for (int i = 0; i < m_aSavedAttributes.GetSize(); ++i) {
    const tagUINAMEVALUE* pair = static_cast<const tagUINAMEVALUE*>(m_aSavedAttributes.GetAt(i));
    if (!IsBufferEmpty(pair->value)) SetAttribute(pair->name, pair->value);
  }
  RemoveAllSavedAttributes();
}

void CControlUI::RemoveAllSavedAttributes() {
  for (int i = 0; i < m_aSavedAttributes.GetSize(); ++i)
    FreePair(static_cast<tagUINAMEVALUE*>(m_aSavedAttributes.GetAt(i)));
  m_aSavedAttributes.Empty();
}

bool CControlUI::GetControlAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  return GetAttributeValue(name, value);
}

bool CControlUI::SetControlAttribute(const wchar_t* name, const wchar_t* value) {
  return SetAttribute(name, value);
}

namespace {

// The pairs of a style passed one by one; returns how many the apply function accepted.
template <typename Apply>
int ForEachStylePair(CStyle* style, Apply apply) {
  int accepted = 0;
  for (int i = 0; i < style->GetItemCount(); ++i) {
    const tagUINAMEVALUE* pair = style->GetItem(i);
    if (pair && apply(pair->name, pair->value)) ++accepted;
  }
  return accepted;
}

}  // namespace

// The callers make sure that there is a resource manager. The names are stored before the lookup,
// so they are remembered even if the style is not found, and UpdateControlStyle can try them
// again. Without a table name the resource manager searches on behalf of this control.
CStyle* CControlUI::RememberStyle(const wchar_t* styleName, const wchar_t* tableName) {
  // Copies first: the names may be the remembered ones themselves.
  const CKivString style = styleName ? styleName : L"";
  const CKivString table = tableName ? tableName : L"";
  SetTextBuffer(&m_pstrStyleName, style);
  SetTextBuffer(&m_pstrStyleTableName, table);
  return !table.IsEmpty() ? m_pResourceManager->GetStyle(table, style, true)
                          : m_pResourceManager->GetStyle(this, style, true);
}

// Returns the number of attributes accepted, or -1 without a resource manager, with an unknown
// style or when styles are nested too deeply.
int CControlUI::SetControlStyle(const wchar_t* styleName, const wchar_t* tableName) {
  if (!m_pResourceManager) return -1;
  // The guard lives until the method returns and so spans the SetAttribute calls below. Styles
  // that lead back to each other through their attributes end with -1 instead of recursing without
  // limit.
  CStyleNesting nesting;
  if (nesting.TooDeep()) return -1;
  CStyle* style = RememberStyle(styleName, tableName);
  if (!style) return -1;
  return ForEachStylePair(
      style, [this](const wchar_t* name, const wchar_t* value) { return SetAttribute(name, value); });
}

// Differs from SetControlStyle in that the pairs pass through SaveAttribute, so a tab attribute
// waits for Init. The result is the number of items in the style, not the number accepted.
int CControlUI::SaveControlStyle(const wchar_t* styleName, const wchar_t* tableName) {
  if (!m_pResourceManager) return -1;
  CStyleNesting nesting;
  if (nesting.TooDeep()) return -1;
  CStyle* style = RememberStyle(styleName, tableName);
  if (!style) return -1;
  ForEachStylePair(style,
                   [this](const wchar_t* name, const wchar_t* value) { return SaveAttribute(name, value); });
  return style->GetItemCount();
}

void CControlUI::UpdateControlStyle(bool applyDefault) {
  if (!m_pResourceManager) return;
  if (applyDefault) {
    // Applying the default style makes RememberStyle overwrite both names, so they are copied
    // first and put back afterwards.
    CKivString styleName = m_pstrStyleName ? m_pstrStyleName : L"";
    CKivString tableName = m_pstrStyleTableName ? m_pstrStyleTableName : L"";
    SetControlStyle(nullptr, nullptr);
    SetTextBuffer(&m_pstrStyleName, styleName);
    SetTextBuffer(&m_pstrStyleTableName, tableName);
  }
  // The control's own style comes after the default one, so its values win where both set the same
  // attribute.
  if (m_pstrStyleName || m_pstrStyleTableName) SetControlStyle(m_pstrStyleName, m_pstrStyleTableName);
}

// Takes a list such as width="80" text='OK', which sets width to 80 and text to OK and returns 2.
// Null gives -1. Parsing stops at the first malformed pair, and the pairs before it stay applied.
int CControlUI::ApplyStyleAttributes(const wchar_t* list) {
  if (!list) return -1;
  int applied = 0;
  const wchar_t* p = list;
  while (*p) {
    const wchar_t* equals = ::wcschr(p, L'=');
    if (!equals) break;
    const wchar_t quote = equals[1];
    // At the end of the text this character is the terminator, which fails the test, so the value
    // is not read past the end.
    if (quote != L'"' && quote != L'\'') break;
    const wchar_t* valueStart = equals + 2;
    // Either kind of quote closes the value, whichever opened it, so a value can contain neither.
    const wchar_t* valueEnd = ::wcspbrk(valueStart, L"\"'");
    if (!valueEnd) break;
    const CKivString name(p, int(equals - p));
    const CKivString value(valueStart, int(valueEnd - valueStart));
    SetAttribute(name, value);
    // Counts the pairs handed over, whether or not SetAttribute accepts them.
    ++applied;
    // Pairs are separated by exactly one space.
    if (valueEnd[1] != L' ' || valueEnd[2] == L'\0' || valueEnd[2] == L' ') break;
    // Skips the closing quote and the single space, so that p stands on the next name.
    p = valueEnd + 2;
  }
  return applied;
}

}  // namespace KivLib
