// Shared by the control, window and paint-manager tests: controls that record what reaches them,
// a container that holds children without the panels' layout, and the message-box hook that
// turns every library message box into a record (or a test failure when none is expected).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

namespace kivtest {

// One pixel of a memory DC's surface, top row first.
inline DWORD SurfacePixel(const KivLib::CMemDC& dc, int x, int y) {
  return reinterpret_cast<const DWORD*>(dc.GetBits())[size_t(y) * dc.GetWidth() + size_t(x)];
}

// One thing a recording control saw: an event ('E') or a notification ('N').
struct Seen {
  char kind;
  KivLib::CControlUI* control;
  UINT code;
  KivLib::CControlUI* sender;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingControl : public KivLib::CControlUI {
 public:
  explicit RecordingControl(const wchar_t* name = nullptr, std::vector<Seen>* log = nullptr)
      : m_log(log ? log : &m_ownLog) {
    if (name) SetName(name);
  }
  bool Event(KivLib::tagUIEVENT& event) override {
    m_log->push_back({'E', this, UINT(event.type), event.sender, event.wParam, event.lParam});
    return CControlUI::Event(event);
  }
  bool Notify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0) override {
    m_log->push_back({'N', this, code, this, wParam, lParam});
    return CControlUI::Notify(code, wParam, lParam);
  }
  UINT GetFlags() const override { return CControlUI::GetFlags() | KivLib::UIFLAG_TABSTOP; }
  const std::vector<Seen>& Log() const { return *m_log; }
  int Count(char kind, UINT code) const {
    int n = 0;
    for (const Seen& seen : *m_log) n += seen.kind == kind && seen.code == code && seen.control == this;
    return n;
  }

 private:
  std::vector<Seen> m_ownLog;
  std::vector<Seen>* m_log;
};

// A control that sits at a fixed place on the screen, for windows placed beside it.
class PlacedControl : public RecordingControl {
 public:
  explicit PlacedControl(RECT screen) : m_screen(screen) {}
  RECT GetScreenRect() override { return m_screen; }

 private:
  RECT m_screen;
};

// Holds children and searches them (the node first, then the children in order; hit tests take
// the last child first) the way the panels will.
class TestContainer : public KivLib::CPanelUI {
 public:
  ~TestContainer() override {
    for (KivLib::CControlUI* child : m_children) delete child;
  }
  template <class T>
  T* Add(T* child) {
    m_children.push_back(child);
    child->SetParent(this);
    return child;
  }
  // Takes the child out and deletes it.
  void Destroy(KivLib::CControlUI* child) {
    for (size_t i = 0; i < m_children.size(); ++i)
      if (m_children[i] == child) m_children.erase(m_children.begin() + long(i));
    delete child;
  }
  void SetManager(KivLib::CPaintManager* paint, KivLib::CResourceManager* resources) override {
    CPanelUI::SetManager(paint, resources);
    for (KivLib::CControlUI* child : m_children) child->SetManager(paint, resources);
  }
  void Init() override {
    CPanelUI::Init();
    for (KivLib::CControlUI* child : m_children) child->Init();
  }
  KivLib::CControlUI* FindControl(KivLib::FINDCONTROLPROC proc, LPVOID data, UINT flags) override {
    if ((flags & KivLib::UIFIND_VISIBLE) && !IsVisible(true)) return nullptr;
    if ((flags & KivLib::UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    if (flags & KivLib::UIFIND_HITTEST) {
      for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if (KivLib::CControlUI* found = (*it)->FindControl(proc, data, flags)) return found;
      return CPanelUI::FindControl(proc, data, flags);
    }
    if (KivLib::CControlUI* found = proc(this, data)) return found;
    for (KivLib::CControlUI* child : m_children)
      if (KivLib::CControlUI* found = child->FindControl(proc, data, flags)) return found;
    return nullptr;
  }
  KivLib::CControlUI* FindControlFromPoint(const POINT& point, UINT flags) override {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
      if (KivLib::CControlUI* found = (*it)->FindControlFromPoint(point, flags)) return found;
    return CPanelUI::FindControlFromPoint(point, flags);
  }
  KivLib::CControlUI* GetControlByName(const wchar_t* name, UINT flags = 0) override {
    if (IsName(name)) return this;
    for (KivLib::CControlUI* child : m_children)
      if (KivLib::CControlUI* found = child->GetControlByName(name, flags)) return found;
    return nullptr;
  }

 private:
  std::vector<KivLib::CControlUI*> m_children;
};

// One message box that reached the hook.
struct RecordedBox {
  std::wstring title;
  std::wstring subtitle;
  std::wstring message;
  UINT type;
  KivLib::CKivWnd* owner;
};

// While one lives, library message boxes are recorded; without one, a box fails the test.
class ExpectMessageBoxes {
 public:
  ExpectMessageBoxes() { Current() = this; }
  ~ExpectMessageBoxes() { Current() = nullptr; }
  ExpectMessageBoxes(const ExpectMessageBoxes&) = delete;
  ExpectMessageBoxes& operator=(const ExpectMessageBoxes&) = delete;
  const std::vector<RecordedBox>& Boxes() const { return m_boxes; }
  // What every box answers, as its button would: IDOK unless set.
  void AnswerWith(int answer) { m_answer = answer; }

  static int Hook(const wchar_t* title, const wchar_t* subtitle, const wchar_t* message, UINT type,
                  KivLib::CKivWnd* owner) {
    auto text = [](const wchar_t* s) { return std::wstring(s ? s : L""); };
    if (ExpectMessageBoxes* expected = Current()) {
      expected->m_boxes.push_back({text(title), text(subtitle), text(message), type, owner});
      return expected->m_answer;
    }
    ADD_FAILURE() << "unexpected message box, type " << type;
    return IDOK;
  }

 private:
  static ExpectMessageBoxes*& Current() {
    static ExpectMessageBoxes* current = nullptr;
    return current;
  }
  std::vector<RecordedBox> m_boxes;
  int m_answer = IDOK;
};

// The one box recorded is the error box of a window whose layout could not be built.
inline void ExpectLayoutErrorBox(const ExpectMessageBoxes& boxes, KivLib::CKivWnd* owner) {
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const RecordedBox& box = boxes.Boxes()[0];
  EXPECT_EQ(box.title, L"错误");
  EXPECT_EQ(box.subtitle, L"窗口加载");
  EXPECT_EQ(box.message, L"在加载窗口布局文件的时候出现错误，未能正确创建窗口！");
  EXPECT_EQ(box.type, 1u);
  EXPECT_EQ(box.owner, owner);
}

// Every KivLib test program that includes this header installs the hook before its first test.
struct MessageBoxHookEnvironment : testing::Environment {
  void SetUp() override { KivLib::CKivWnd::SetMessageBoxHook(ExpectMessageBoxes::Hook); }
  void TearDown() override { KivLib::CKivWnd::SetMessageBoxHook(nullptr); }
};
[[maybe_unused]] inline testing::Environment* const kMessageBoxHookEnvironment =
    testing::AddGlobalTestEnvironment(new MessageBoxHookEnvironment);

}  // namespace kivtest
