// kivplus's control creator as the calendar window registers it. kivplus is an outside product, so
// ruzedor.dll here is our own stand-in that exports the class under kivplus's name; the calendar
// imports its constructor. No layout we ship uses an element that only this creator knows, so it
// makes no controls.
#pragma once

#include "kivlib/core/UICreater.h"

#ifdef RUZEDOR_EXPORTS
#define RUZEDOR_API __declspec(dllexport)
#else
#define RUZEDOR_API __declspec(dllimport)
#endif

// final, and owning nothing: the window deletes it through this type, since IUICreater has no
// virtual destructor.
class RUZEDOR_API CRUZEdorCreater final : public KivLib::IUICreater {
 public:
  CRUZEdorCreater();

  // No element name or class id is known: null.
  KivLib::CControlUI* CreateControlUI(const wchar_t* name) override;
  KivLib::CControlUI* CreateControlUI(unsigned int classId) override;
  // No control was made here, so none is deleted: false.
  bool DeleteControlUI(KivLib::CControlUI* control) override;
};
