// A property grid inside a root panel with managers, so that Init, layout passes and focus changes
// run as in a window, and a recorder of the notifications that pass a control.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/ComboValueItemUI.h"
#include "kivlib/edit/SelectValueItemUI.h"
#include "kivlib/edit/TextValueItemUI.h"
#include "kivlib/edit/ValueItemPanelUI.h"
#include "kivlib/edit/ValueItemViewUI.h"
#include "kivlib/window/PaintManager.h"

namespace kivtest {

struct SeenNotify {
  UINT code;
  KivLib::CControlUI* sender;
  WPARAM wParam;
};

// Records every notification offered to the hooks of the controls it watches; handles none.
template <class Row>
Row* As(KivLib::CControlUI* control, const wchar_t* name) {
  return control ? static_cast<Row*>(control->GetInterface(name)) : nullptr;
}
inline KivLib::CValueItemUI* AsPlain(KivLib::CControlUI* c) { return As<KivLib::CValueItemUI>(c, L"ValueItem"); }
inline KivLib::CTextValueItemUI* AsText(KivLib::CControlUI* c) {
  return As<KivLib::CTextValueItemUI>(c, L"TextValueItem");
}
inline KivLib::CSelectValueItemUI* AsSelect(KivLib::CControlUI* c) {
  return As<KivLib::CSelectValueItemUI>(c, L"SelectValueItem");
}
inline KivLib::CComboValueItemUI* AsCombo(KivLib::CControlUI* c) {
  return As<KivLib::CComboValueItemUI>(c, L"ComboValueItem");
}
inline KivLib::CValueItemPanelUI* AsGroup(KivLib::CControlUI* c) {
  return As<KivLib::CValueItemPanelUI>(c, L"ValueItemPanel");
}

class NotifyRecorder {
 public:
  void Watch(KivLib::CControlUI* control) {
    control->OnUINotify += KivLib::CDelegate<NotifyRecorder, NotifyRecorder>(this, &NotifyRecorder::OnNotify);
  }
  bool OnNotify(void* param) {
    const auto* notify = static_cast<KivLib::tagUINOTIFY*>(param);
    seen.push_back({notify->code, notify->sender, notify->wParam});
    return false;
  }
  std::vector<SeenNotify> Of(UINT code) const {
    std::vector<SeenNotify> found;
    for (const SeenNotify& one : seen)
      if (one.code == code) found.push_back(one);
    return found;
  }
  std::vector<SeenNotify> seen;
};

// The view fills a 300 x 400 root; rows added before InitAndPlace are initialised with it.
class GridFixture : public testing::Test {
 protected:
  GridFixture() {
    root.Add(view);
    root.SetManager(&paint, &resources);
    recorder.Watch(view);
  }
  void InitAndPlace(RECT place = {0, 0, 300, 400}) {
    root.Init();
    root.SetRect(place);
  }
  // Adds a row of the type outside any group and initialises it when the view already is.
  KivLib::CControlUI* Add(BYTE type, const wchar_t* name, const wchar_t* panel = L"") {
    KivLib::CControlUI* made = view->AddItem(name, name, nullptr, nullptr, type, panel);
    if (view->IsInited() && made) made->Init();
    return made;
  }
  KivLib::tagUIEVENT Event(int type) {
    KivLib::tagUIEVENT event = {};
    event.type = type;
    return event;
  }
  size_t Count(UINT code) const { return recorder.Of(code).size(); }

  KivLib::CPaintManager paint;
  KivLib::CResourceManager resources;
  KivLib::CPanelUI root;
  KivLib::CValueItemViewUI* view = new KivLib::CValueItemViewUI;
  NotifyRecorder recorder;
};

}  // namespace kivtest
