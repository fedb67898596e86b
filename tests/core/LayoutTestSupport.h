// Shared by the layout parser, template and frame panel tests: controls and a panel that log what
// is done to them, the creater that makes them, a window that records its style and attributes,
// the system message box turned into a record, and a picture of a control tree as text.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/SystemMessageBox.h"
#include "kivlib/core/UICreater.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/PaintManager.h"
#include "support/TestText.h"

namespace kivtest {

using LayoutLog = std::vector<std::wstring>;

// The number a logging control goes by in the log.
struct LogTag {
  explicit LogTag(int number) : m_tag(L"#" + std::to_wstring(number)) {}
  virtual ~LogTag() {}
  std::wstring m_tag;
};

// Logs, under the control's number, each step the builders take on it.
template <class Base>
class LoggingControl : public Base, public LogTag {
 public:
  LoggingControl(LayoutLog& log, int number) : LogTag(number), m_log(log) {}
  void SetManager(KivLib::CPaintManager* paint, KivLib::CResourceManager* resources) override {
    m_log.push_back(m_tag + (paint ? L" managers" : L" no managers"));
    Base::SetManager(paint, resources);
  }
  int SaveControlStyle(const wchar_t* style, const wchar_t* table) override {
    m_log.push_back(m_tag + L" default style");
    return Base::SaveControlStyle(style, table);
  }
  int SetControlStyle(const wchar_t* style, const wchar_t* table) override {
    m_log.push_back(m_tag + L" style again");
    return Base::SetControlStyle(style, table);
  }
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override {
    m_log.push_back(m_tag + L" save " + name + L"=" + value);
    return Base::SaveAttribute(name, value);
  }
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override {
    m_log.push_back(m_tag + L" set " + name + L"=" + value);
    return Base::SetAttribute(name, value);
  }

 protected:
  LayoutLog& m_log;
};

class LoggingPanel : public LoggingControl<KivLib::CPanelUI> {
 public:
  using LoggingControl::LoggingControl;
  bool AddAt(KivLib::CControlUI* control, int index) override {
    auto* logged = dynamic_cast<LogTag*>(control);
    const std::wstring tag = logged ? logged->m_tag : std::wstring(control->GetClass(0));
    // The parent member a template sets before adding is logged to show the order.
    m_log.push_back(tag + L" added to " + m_tag + (control->GetParent() == this ? L" (parent set)" : L""));
    return CPanelUI::AddAt(control, index);
  }
};

// A panel that records its notifications, keeps the text a loading notification names, and
// answers true to one code.
template <class Panel>
class NotifyingPanel : public Panel {
 public:
  explicit NotifyingPanel(UINT loadingCode) : m_loadingCode(loadingCode) {}
  bool Notify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0) override {
    codes.push_back(code);
    if (code == m_loadingCode && wParam) file = reinterpret_cast<const wchar_t*>(wParam);
    return code == takeOver || Panel::Notify(code, wParam, lParam);
  }
  std::vector<UINT> codes;
  std::wstring file;
  UINT takeOver = 0;

 private:
  UINT m_loadingCode;
};

// Makes "Rec" (a plain control) and "RecPanel" for the builders, numbered in the order made.
class LoggingCreater : public KivLib::IUICreater {
 public:
  explicit LoggingCreater(LayoutLog& log) : m_log(log) {}
  virtual ~LoggingCreater() {}
  KivLib::CControlUI* CreateControlUI(const wchar_t* name) override {
    if (!name) return nullptr;
    const int number = ++m_made;
    if (::wcscmp(name, L"Rec") == 0) {
      m_log.push_back(L"#" + std::to_wstring(number) + L" made");
      return new LoggingControl<KivLib::CControlUI>(m_log, number);
    }
    if (::wcscmp(name, L"RecPanel") == 0) {
      m_log.push_back(L"#" + std::to_wstring(number) + L" made");
      return new LoggingPanel(m_log, number);
    }
    --m_made;
    return nullptr;
  }
  KivLib::CControlUI* CreateControlUI(unsigned int) override { return nullptr; }
  bool DeleteControlUI(KivLib::CControlUI* control) override {
    if (!control) return false;
    m_log.push_back(L"deleted");
    delete control;
    return true;
  }

 private:
  LayoutLog& m_log;
  int m_made = 0;
};

// A window object, never created as a Windows window, that records the window style resets and
// window attributes the builders apply and owns a logging creater.
class RecordingWindow : public KivLib::CKivWnd {
 public:
  RecordingWindow() : creater(log) { AddUICreater(&creater); }
  const wchar_t* GetWindowClass() const override { return L"KivLayoutTest"; }
  bool HandleNotify(KivLib::tagUINOTIFY&) override { return false; }
  int SetWindowStyle(const wchar_t* style, const wchar_t* element) override {
    log.push_back(std::wstring(L"window style ") + (style ? style : L"-") + L"/" +
                  (element ? element : L"-"));
    return 0;
  }
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override {
    log.push_back(std::wstring(L"window ") + name + L"=" + value);
    return true;
  }

  LayoutLog log;
  LoggingCreater creater;
};

// One plain message box the library showed.
struct SystemBox {
  HWND owner;
  std::wstring text;
  bool nullCaption;
  UINT type;
};

// Records the plain message boxes while it lives, instead of showing them.
class RecordSystemBoxes {
 public:
  RecordSystemBoxes() : m_previous(KivLib::SetSystemMessageBox(Record)) { Boxes().clear(); }
  ~RecordSystemBoxes() { KivLib::SetSystemMessageBox(m_previous); }
  RecordSystemBoxes(const RecordSystemBoxes&) = delete;
  RecordSystemBoxes& operator=(const RecordSystemBoxes&) = delete;

  static std::vector<SystemBox>& Boxes() {
    static std::vector<SystemBox> boxes;
    return boxes;
  }

 private:
  static int Record(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    Boxes().push_back({owner, text ? text : L"", caption == nullptr, type});
    return IDOK;
  }
  KivLib::SYSTEMMESSAGEBOXFUNC m_previous;
};

// The tree as text: class, then name and background colour when set, then the children in order.
inline std::wstring DescribeTree(KivLib::CControlUI* control) {
  if (!control) return L"null";
  std::wstring text = control->GetClass(0) ? control->GetClass(0) : L"?";
  if (control->GetName()) text += std::wstring(L" ") + control->GetName();
  if (control->GetBkColor()) {
    wchar_t color[16];
    swprintf(color, 16, L" %08lX", static_cast<unsigned long>(control->GetBkColor()));
    text += color;
  }
  auto* panel = static_cast<KivLib::IPanelUI*>(control->GetInterface(L"IPanel"));
  if (panel && panel->GetControlCount() > 0) {
    text += L" [";
    for (int i = 0; i < panel->GetControlCount(); ++i) {
      KivLib::CControlUI* child = panel->GetControlAt(i, false);
      text += (i ? L", " : L"") + DescribeTree(child);
    }
    text += L"]";
  }
  return text;
}

}  // namespace kivtest
