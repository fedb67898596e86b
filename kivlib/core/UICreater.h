// The control factory interface: layout element names or class ids in, new controls out. The
// resource manager makes the built-in controls; windows may list further creaters.
#pragma once

namespace KivLib {

class CControlUI;

class IUICreater {
 public:
  virtual CControlUI* CreateControlUI(const wchar_t* name) = 0;
  virtual CControlUI* CreateControlUI(unsigned int classId) = 0;
  virtual bool DeleteControlUI(CControlUI* control) = 0;

 protected:
  ~IUICreater() {}
};

}  // namespace KivLib
