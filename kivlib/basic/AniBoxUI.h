// The animated box: a control driven by the window's animation timer. This is the part the paint
// manager calls; frames, loops and painting build on it.
#pragma once

#include "kivlib/control/FamilyInterfaces.h"

namespace KivLib {

class CAniBoxUI : public CControlUI, public IAniFrameUI {
 public:
  CAniBoxUI() : m_nFramesAdvanced(0) {}

  UINT GetClassID() const override { return UICLASSID_ANIBOX; }
  bool IsClassID(UINT id) const override { return id == UICLASSID_ANIBOX; }
  const wchar_t* GetClass(int level = 0) const override {
    return level == 0 ? L"AniBox" : CControlUI::GetClass(level - 1);
  }
  LPVOID GetInterface(const wchar_t* name) override {
    if (name && ::wcscmp(name, L"IAniFrame") == 0) return static_cast<IAniFrameUI*>(this);
    return name && ::wcscmp(name, L"AniBox") == 0 ? this : CControlUI::GetInterface(name);
  }

  // Called on every animation tick before the box is repainted.
  void OnAniPaintFrame() override { ++m_nFramesAdvanced; }
  int GetFramesAdvanced() const { return m_nFramesAdvanced; }

 private:
  int m_nFramesAdvanced;
};

}  // namespace KivLib
