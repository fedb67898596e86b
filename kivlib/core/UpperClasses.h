// The classes of the floors above that this floor holds by declaration only, and the interface of
// this floor each implements: the window that owns a resource manager, the control the manager
// styles and makes, and the bitmap its image cache keeps. C++ turns a pointer to a class into one
// to a base only where the class is whole, so each class's own floor registers that turn (and,
// for the bitmap, how to make one) from its registration at the library's start-up. Until then a
// pointer turns into null and the callers answer as if there were nothing to ask.
#pragma once

#include <new>

#include "kivlib/core/Platform.h"

namespace KivLib {

class CControlUI;
class CKivBitmap;
class CKivWnd;
class CMarkupNode;
class CResourceManager;
class IUICreater;

// What a resource manager asks of the window that owns it. Implemented by CKivWnd.
class IResourceOwner {
 public:
  virtual HWND GetHWND() const = 0;
  virtual int GetUICreaterCount() = 0;
  virtual IUICreater* GetUICreater(int index) = 0;

 protected:
  ~IResourceOwner() = default;
};

// What the style lookups and the control factory ask of a control. Implemented by CControlUI;
// deleting through it deletes the whole control.
class IStyledControl {
 public:
  virtual ~IStyledControl() = default;
  virtual const wchar_t* GetClass(int level) const = 0;
  virtual bool SaveAttribute(const wchar_t* name, const wchar_t* value) = 0;
  virtual void SetCreater(IUICreater* creater) = 0;
};

// What the image cache asks of an image. Implemented by CKivBitmap; deleting through it deletes
// the whole bitmap.
class IResourceImage {
 public:
  virtual ~IResourceImage() = default;
  virtual bool SetAttribute(const wchar_t* key, const wchar_t* value) = 0;
  virtual void SetName(const wchar_t* name) = 0;
  virtual void SetCached(bool cached) = 0;
  virtual const wchar_t* GetName() const = 0;
  virtual const wchar_t* GetFile() const = 0;
  virtual bool IsSkined() const = 0;
  virtual bool IsMemoryBitmap() const = 0;
  virtual bool IsLoaded() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // The source rectangle of the named paint data ("@image:part" names its part); false without one.
  virtual bool GetPaintSourceRect(const wchar_t* name, RECT& source) const = 0;
  virtual bool LoadBitmapFromTemplate(const wchar_t* xml) = 0;
  virtual bool LoadBitmapFromTemplate(CMarkupNode* element) = 0;
  virtual bool LoadBitmapFromResource(CResourceManager* manager) = 0;
  virtual bool CreateBitmapFromBuffer(BYTE* data, DWORD& size) = 0;
};

// The registered turn from a class above to the interface it implements here, and its maker.
template <class Upper, class Interface>
struct UpperClass {
  static inline Interface* (*turn)(Upper* object) = nullptr;
  static inline Upper* (*make)() = nullptr;

  static Interface* Of(Upper* object) { return object && turn ? turn(object) : nullptr; }
  static Interface* Of(const Upper* object) { return Of(const_cast<Upper*>(object)); }
  // Null until the class's floor registers a maker, or when memory runs out.
  static Upper* Make() { return make ? make() : nullptr; }
};

// Called by the class's own floor, where Upper is whole; calling again changes nothing.
template <class Upper, class Interface>
void RegisterUpperClass() {
  UpperClass<Upper, Interface>::turn = [](Upper* object) -> Interface* { return object; };
}

template <class Upper, class Interface>
void RegisterUpperMaker() {
  RegisterUpperClass<Upper, Interface>();
  UpperClass<Upper, Interface>::make = []() -> Upper* { return new (std::nothrow) Upper; };
}

using OwnerWindowTurn = UpperClass<CKivWnd, IResourceOwner>;
using StyledControlTurn = UpperClass<CControlUI, IStyledControl>;
using ResourceImageTurn = UpperClass<CKivBitmap, IResourceImage>;

}  // namespace KivLib
