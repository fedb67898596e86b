// The select box's layout, input and notifications, and the opening of its popup.
#include <cwchar>

#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/SelectDropBoxUI.h"
#include "kivlib/collection/SelectUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/GdiSelection.h"

namespace KivLib {

namespace {

// PtInRect counts the left and top edges as inside and the right and bottom edges as outside, so a
// point at x equal to rect.right is not contained.
bool Contains(const RECT& rect, POINT point) { return ::PtInRect(&rect, point) != FALSE; }

}  // namespace

// ---- layout ----

void CSelectUI::DoInit() {
  // The base is initialised first, and the search below runs just when no selection has been made
  // yet. It stops at the first visible item that reports itself selected and turns it into a
  // selectable index. A disabled one gives -1, because GetSelectableItemIndex counts enabled items
  // alone. The index is stored directly, so no select notice goes out from here.
  CListBaseUI::DoInit();
  _EnableLabelEdit(m_bLabelEditable);
  if (m_nCurSel >= 0) return;
  for (int i = 0; i < GetItemCount(); ++i) {
    CControlUI* control = GetItemAt(i);
    IListItemUI* item = control && control->IsVisible(true)
                            ? static_cast<IListItemUI*>(control->GetInterface(L"IListItem"))
                            : nullptr;
    if (item && item->IsSelected()) {
      m_nCurSel = GetSelectableItemIndex(control);
      return;
    }
  }
}

void CSelectUI::SetRect(const RECT& rect) {
  // The rectangle is stored through CControlUI and the children are placed by hand below. They
  // first get an empty rectangle, and the label then gets its real one, so the item panel takes no
  // room in the closed box.
  CControlUI::SetRect(rect);
  const RECT empty = {0, 0, 0, 0};
  ForEachChild([&](CControlUI* child) {
    // While the popup lives the items are laid out in it.
    if (child == m_pItemPanel && m_pDropBox)
      child->CControlUI::SetRect(empty);
    else
      PlaceChild(child, empty);
  });
  if (!m_pLabel) return;
  const RECT margin = GetMargin();
  // The label fills the box less the text padding and the margin. With a box from 0 to 200, a
  // padding of 2 and a margin of 1, it runs from 3 to 197.
  PlaceChild(m_pLabel, {m_rcItem.left + m_rcTextPadding.left + margin.left,
                        m_rcItem.top + m_rcTextPadding.top + margin.top,
                        m_rcItem.right - m_rcTextPadding.right - margin.right,
                        m_rcItem.bottom - m_rcTextPadding.bottom - margin.bottom});
}

// The children are painted as part of the select, so a child's repaint is the select's.
bool CSelectUI::UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI*, CPanelUI* rootPanel) {
  // Null is passed on in place of the child, so the base handles the request as one for the select
  // itself.
  return CListBaseUI::UpdatePaintRect(dc, rect, nullptr, rootPanel);
}

SIZE CSelectUI::MeasureText(const wchar_t* text) {
  // The limits are wide enough not to cut ordinary text; a fixed width or height replaces its
  // limit. DT_CALCRECT then makes DrawTextW shrink or grow rc to the text without drawing it.
  RECT rc = {0, 0, 99999, 9999};
  if (m_nFixedWidth > 0) rc.right = m_nFixedWidth;
  if (m_nFixedHeight > 0) rc.bottom = m_nFixedHeight;
  HDC dc = GetMeasureTextDC();
  CKivFont* font = GetFont();
  if (!dc || !font || !text) return {0, 0};
  // The font must be selected while DrawTextW measures, or the size would be that of whatever font
  // the DC held before.
  CGdiSelection selection(dc, font->GetHFONT(dc));
  ::DrawTextW(dc, text, -1, &rc, m_uTextStyle | DT_CALCRECT);
  return {rc.right - rc.left, rc.bottom - rc.top};
}

SIZE CSelectUI::EstimateSize(SIZE available) {
  SIZE size = {m_nFixedWidth, m_nFixedHeight};
  // Fixed sizes are returned unchanged unless an estimate is switched on, and even then a fixed
  // side above zero wins over the estimate.
  if (!m_bEstimateWidth && !m_bEstimateHeight) return size;
  const RECT margin = GetMargin();
  // The sample has a capital and a descender, so the height does not depend on the selected text
  // and stays the same when the selection changes or is empty.
  if (m_bEstimateHeight && size.cy <= 0) size.cy = MeasureText(L"Ag").cy + margin.top + margin.bottom;
  if (m_bEstimateWidth && size.cx <= 0) {
    const wchar_t* text = GetCurSelText();
    // Without a text to show the width stays as it was. Otherwise both paddings are added, since
    // PaintText insets the text by the select's padding and the item look has a padding of its
    // own.
    if (!IsBufferEmpty(text))
      size.cx = MeasureText(text).cx + m_rcTextPadding.left + m_rcTextPadding.right +
                m_ListInfo.textPadding.left + m_ListInfo.textPadding.right;
  }
  (void)available;
  return size;
}

// ---- the popup ----

bool CSelectUI::ShowDropBox(bool activate) {
  // A popup that is already there is shown again without notices, so the opening and opened
  // notices go out once for one popup.
  if (m_pDropBox) {
    m_pDropBox->Show(m_bLabelFilter, activate);
    return true;
  }
  Notify(UINOTIFY_DROPBOXOPENING, 0, 0);
  // The opening notice precedes Open, and the opened notice follows Show. When Open gives no
  // popup, the opened notice is left out and the result is still true.
  m_pDropBox = CSelectDropBoxUI::Open(this);
  if (!m_pDropBox) return true;
  m_pDropBox->Show(true, activate);
  Notify(UINOTIFY_DROPBOXOPENED, 0, 0);
  return true;
}

void CSelectUI::TakeBackItems() {
  // The pointer is cleared before SetRect runs, because SetRect gives the item panel an empty
  // rectangle and skips PlaceChild while a popup is set. The hot item and the pressed look end
  // with the popup, and SetManager passes on the select's own manager and resources again.
  m_pDropBox = nullptr;
  SetHotItem(-1);
  SetStatus(0, UISTATE_PUSHED | UISTATE_HOT | UISTATE_CAPTURED);
  SetManager(m_pManager, m_pResourceManager);
  SetRect(m_rcItem);
}

// ---- input ----

void CSelectUI::DoEvent(tagUIEVENT& event) {
  // The range test relies on the numeric order of the event types. With the mouse switched off,
  // events in it go to the parent and do not touch the select's state.
  if (event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  switch (event.type) {
    case UIEVENT_SETFOCUS:
      // A label with children takes the focus in the select's place; the label in turn hands it to
      // its edit box when it names one.
      if (m_pLabel && m_pLabel->GetControlCount() > 0) {
        m_pLabel->SetFocus();
        Invalidate();
        return;
      }
      m_uStatus |= UISTATE_FOCUSED;
      break;
    case UIEVENT_KILLFOCUS:
      // The focus moving to the label or its edit box keeps the select lit.
      if (Contains(m_rcItem, event.point)) {
        m_uStatus = (m_uStatus & ~UINT(UISTATE_FOCUSED)) | UISTATE_HOT;
        return;
      }
      // Focus that goes elsewhere drops the whole status, including pushed and captured, not just
      // the focus bit.
      m_uStatus = 0;
      break;
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      Activate();
      // Activate runs first and the bits are set afterwards. Releasing the button clears the
      // captured bit but leaves the pushed one, which stays until TakeBackItems, a loss of focus
      // or Enable(false) removes it.
      m_uStatus |= UISTATE_PUSHED | UISTATE_CAPTURED;
      Invalidate();
      return;
    case UIEVENT_BUTTONUP:
      if (IsStatus(UISTATE_CAPTURED)) {
        m_uStatus &= ~UINT(UISTATE_CAPTURED);
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (Contains(m_rcItem, event.point)) m_uStatus |= UISTATE_HOT;
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEENTER, event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSELEAVE:
      // A leave event whose point is still inside the box comes from crossing onto a child, so the
      // hot look is kept.
      if (Contains(m_rcItem, event.point)) return;
      m_uStatus &= ~UINT(UISTATE_HOT);
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEMOVE:
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEMOVE, WPARAM(&event.point), 0);
      return;
    case UIEVENT_SCROLLWHEEL: {
      const bool down = LOWORD(event.wParam) != 0;
      // The lower end is clamped here and the upper one in SetSelItem. With three selectable items
      // and index 2 selected, a step down asks for 3 and lands on 2 again. With no selection, -1,
      // a step in either direction gives 0.
      const int next = m_nCurSel + (down ? 1 : -1);
      SelectItem(next < 0 ? 0 : next, false, 0);
      Invalidate();
      return;
    }
    case UIEVENT_KEYDOWN:
      switch (event.key) {
        case VK_PRIOR:
        case VK_UP:
          SetHotItem(
              GetSelectableItemIndex(GetItemAt(m_pItemPanel->FindSelectable(m_nHotItem - 1, false, false))));
          break;
        case VK_DOWN:
          // Down opens the popup and then falls through, so that it also moves the hot item as
          // Page Down does.
          Activate();
          [[fallthrough]];
        case VK_NEXT:
          SetHotItem(
              GetSelectableItemIndex(GetItemAt(m_pItemPanel->FindSelectable(m_nHotItem + 1, true, false))));
          break;
        case VK_HOME:
          SetHotItem(0);
          break;
        case VK_END:
          SetHotItem(GetItemCount() - 1);
          break;
        case VK_F4:
          Activate();
          break;
        default:
          CListBaseUI::DoEvent(event);
          return;
      }
      // The keys handled above are marked as handled. Other keys return from the default case,
      // which leaves that mark to the list base.
      event.handled = true;
      return;
    default:
      break;
  }
  CListBaseUI::DoEvent(event);
}

bool CSelectUI::DoNotify(tagUINOTIFY& notify) {
  switch (notify.code) {
    case UINOTIFY_TEXTCHANGED:
      // Changes from senders other than the label go on to the base. The label puts itself in as
      // the sender for its edit box, which is why this comparison also catches typing.
      if (!m_pLabel || notify.sender != m_pLabel) break;
      OnLabelTextChanged();
      return true;
    case UINOTIFY_SETFOCUS:
      m_uStatus |= UISTATE_FOCUSED;
      Invalidate();
      break;
    case UINOTIFY_KILLFOCUS:
      // Focus that moves within the box counts as kept. When it really leaves, the popup is closed
      // along with it.
      if (Contains(m_rcItem, notify.point)) return true;
      m_uStatus &= ~UINT(UISTATE_FOCUSED | UISTATE_HOT);
      // The pointer is copied before Close, since TakeBackItems clears the member.
      if (CSelectDropBoxUI* popup = m_pDropBox) popup->Close(UICLOSE_WITHPARENT);
      m_pDropBox = nullptr;
      Invalidate();
      break;
    case UINOTIFY_MOUSELEAVE:
      if (Contains(m_rcItem, notify.point)) return true;
      m_uStatus &= ~UINT(UISTATE_HOT);
      Invalidate();
      break;
    case UINOTIFY_ITEMCLICK: {
      IListItemUI* item =
          notify.sender ? static_cast<IListItemUI*>(notify.sender->GetInterface(L"IListItem")) : nullptr;
      if (!item || !item->GetOwner()) break;
      // The target is updated just for a click on an item this select owns. Both kinds of click
      // return false here without reaching the base.
      if (item->GetOwner() == this) OnUpdateTargetControlAttribute();
      return false;
    }
    default:
      break;
  }
  return CListBaseUI::DoNotify(notify);
}

// ---- targets ----

CPanelUI* CSelectUI::TargetScope(const wchar_t* parentName) const {
  // Without a parent name the search starts at the direct parent.
  return IsBufferEmpty(parentName) ? m_pParent : GetParent(parentName);
}

CControlUI* CSelectUI::FindTargetControl(const wchar_t* name, CControlUI* scope) {
  // The scope is asked with the name as written, including its prefix. The searches after it use
  // the bare name, first through the manager's name hash and then from the root control.
  if (CControlUI* found = scope ? scope->GetControlByName(name, UIFIND_PLAIN_TARGET) : nullptr) return found;
  const wchar_t* colon = ::wcschr(name, L':');
  // The bare name lies between '@' and the first colon. For "@title:text" the colon is at 6, so 5
  // characters are taken and "title" remains. A name without that form is used whole.
  const CKivString bare =
      name[0] == L'@' && colon ? CKivString(name + 1, int(colon - name - 1)) : CKivString(name);
  if (!m_pManager || bare.IsEmpty()) return nullptr;
  if (CControlUI* found = m_pManager->FindControlFromNameHash(bare)) return found;
  CControlUI* root = m_pManager->GetRootControl();
  return root ? root->GetControlByName(bare, UIFIND_PLAIN_TARGET) : nullptr;
}

bool CSelectUI::ReadTargetSource(tagUIXVALUE& value) {
  const wchar_t* source = m_pstrTargetSource;
  // A source without '@' names an attribute of the selected item; with '@' it names another
  // control and its attribute. If the scope cannot answer, the control is looked up through the
  // manager, and the part after the colon is read from it.
  if (source[0] != L'@') {
    CControlUI* item = GetCurSelItem();
    return item && item->GetControlAttributeValue(source, &value);
  }
  CPanelUI* scope = TargetScope(m_pstrTargetSourceParent);
  if (scope && scope->GetControlAttributeValue(source, &value)) return true;
  const wchar_t* colon = ::wcschr(source, L':');
  CControlUI* control = colon ? FindTargetControl(source, nullptr) : nullptr;
  return control && control->GetControlAttributeValue(colon + 1, &value);
}

bool CSelectUI::OnUpdateTargetControlAttribute() {
  // Both ends must be set, and the source must yield a real value, or the target is left
  // untouched.
  if (IsBufferEmpty(m_pstrTargetSource) || IsBufferEmpty(m_pstrTargetControl)) return false;
  tagUIXVALUE value;
  if (!ReadTargetSource(value) || value.type == XVALUE_NONE) return false;
  const wchar_t* target = m_pstrTargetControl;
  // A target without '@' is looked up from the select itself. Otherwise the colon splits the
  // control from the attribute, and a target without a colon is refused. A repaint is asked for
  // just when the write succeeded.
  if (target[0] != L'@') {
    const bool written = SetControlAttribute(target, value.text);
    if (written) Invalidate();
    return written;
  }
  const wchar_t* colon = ::wcschr(target, L':');
  CControlUI* control = colon ? FindTargetControl(target, TargetScope(m_pstrTargetControlParent)) : nullptr;
  if (!control) return false;
  const bool written = control->SetControlAttribute(colon + 1, value.text);
  if (written) control->Invalidate();
  return written;
}

}  // namespace KivLib
