// What a user would see cut off in a laid-out window: a visible control whose rectangle leaves
// what its panels and the window show, a one-line label or button whose text is wider than its
// control, or a multi-line text with a line wider than its control or more lines than it holds.
// Shared by the layout checks of Quillmere's and setup's windows.
#pragma once

#include <string>
#include <vector>

#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/MessageDialog.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/Platform.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/PaintManager.h"
#include "support/TestText.h"

namespace kivtest {

inline std::wstring Describe(KivLib::CControlUI* control) {
  std::wstring text = control->GetClass(0) ? control->GetClass(0) : L"?";
  if (control->GetName() && *control->GetName()) text += std::wstring(L" \"") + control->GetName() + L"\"";
  if (control->GetText() && *control->GetText())
    text += std::wstring(L" text \"") + control->GetText() + L"\"";
  return text;
}

// Walks the visible tree below control, whose ancestors show area, and lists every cut.
inline void CollectCuts(KivLib::CControlUI* control, const RECT& area, std::vector<std::string>& cuts) {
  if (!control || !control->IsVisible()) return;
  const RECT r = control->GetRect();
  const bool sized = r.right > r.left && r.bottom > r.top;
  if (sized && (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom)) {
    cuts.push_back(Narrow(Describe(control)) + " at " + std::to_string(r.left) + "," + std::to_string(r.top) +
                   "," + std::to_string(r.right) + "," + std::to_string(r.bottom) +
                   " leaves the shown area " + std::to_string(area.left) + "," + std::to_string(area.top) +
                   "," + std::to_string(area.right) + "," + std::to_string(area.bottom));
  }
  auto* label = static_cast<KivLib::CLabelUI*>(control->GetInterface(L"Label"));
  auto* text = static_cast<KivLib::CTextUI*>(control->GetInterface(L"Text"));
  const wchar_t* shown = control->GetText();
  if (sized && label && shown && *shown) {
    const RECT pad = label->GetTextPadding();
    const long room = r.right - r.left - pad.left - pad.right;
    if (text && text->IsMultiLine()) {
      // The lines as the text was last measured for its control.
      const int lines = text->GetLineCount();
      for (int i = 0; i < lines; ++i) {
        const SIZE line = text->GetLineDrawSize(i);
        if (line.cx > room)
          cuts.push_back(Narrow(Describe(control)) + " line " + std::to_string(i) + " needs " +
                         std::to_string(line.cx) + " pixels, has " + std::to_string(room));
      }
      const long height =
          lines * text->GetLineHeight() + (lines > 0 ? lines - 1 : 0) * text->GetLinePadding();
      const long tall = r.bottom - r.top - pad.top - pad.bottom;
      if (lines == 0 || height > tall)
        cuts.push_back(Narrow(Describe(control)) + " has " + std::to_string(lines) + " lines of " +
                       std::to_string(height) + " pixels, room for " + std::to_string(tall));
    } else {
      const SIZE need = label->MeasureText(shown);
      if (need.cx > room)
        cuts.push_back(Narrow(Describe(control)) + " needs " + std::to_string(need.cx) + " pixels, has " +
                       std::to_string(room));
    }
  }
  if (auto* panel = static_cast<KivLib::IPanelUI*>(control->GetInterface(L"IPanel"))) {
    RECT inner = {};
    ::IntersectRect(&inner, &area, &r);
    for (int i = 0; i < panel->GetControlCount(); ++i)
      CollectCuts(panel->GetControlAt(i, false), inner, cuts);
  }
}

// Lays the window's root out over its client area and lists what is cut.
inline std::vector<std::string> CutsOf(KivLib::CKivWnd& window) {
  RECT client = {};
  ::GetClientRect(window.GetHWND(), &client);
  KivLib::CControlUI* root = window.GetPaintManager()->GetRootControl();
  if (!root) return {"no root control"};
  window.GetPaintManager()->InitControls(root);
  root->SetRect(client);
  std::vector<std::string> cuts;
  CollectCuts(root, client, cuts);
  return cuts;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// The library's message box as MessageBoxUI builds it over owner, grown to its message as when it
// is shown; lists its cuts.
inline std::vector<std::string> MessageBoxCuts(const wchar_t* title, const wchar_t* subtitle,
                                               const wchar_t* message, UINT type, KivLib::CKivWnd* owner) {
  const wchar_t* templ = type == 2   ? L"sysdlg_prompt"
                         : type == 3 ? L"sysdlg_warning"
                         : type == 4 ? L"sysdlg_question"
                                     : L"sysdlg_error";
  KivLib::CMessageDialog dialog(L"system/msgbox/dialog.xml", templ, owner);
  dialog.SetTitle(title);
  dialog.SetSubTitle(subtitle);
  dialog.SetMessage(message);
  dialog.SetMessageType(type);
  if (!dialog.CreateKivDialog() || !dialog.IsWindow()) return {"no message box"};
  // What the first paint does: the layout, then the box grown to its message.
  dialog.GetPaintManager()->InitLayout();
  std::vector<std::string> cuts = CutsOf(dialog);
  ::DestroyWindow(dialog.GetHWND());
  return cuts;
}

}  // namespace kivtest
