// The window's icons, from the program's icon resources or from images of its resource manager,
// and the ZIP archive that a program keeps among its own resources.
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

// The same icon resource is loaded twice because LoadImageW picks or scales an image to the size
// it is asked for: once at the system's big icon size, once at the small one. An id that is not
// found gives a null handle, and WM_SETICON with null removes the icon of that kind.
void CKivWnd::SetIcon(UINT id) {
  const HINSTANCE instance = CResourceManager::GetInstance();
  const HANDLE big = ::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                  ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR);
  SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  const HANDLE small =
      ::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                   ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR);
  SendMessageW(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// LoadIconW returns shared icons that need no destroying, and it loads both at the system's big
// icon size; the small one is scaled when drawn.
void CKivWnd::SetIcon(UINT bigId, UINT smallId) {
  const HINSTANCE instance = CResourceManager::GetInstance();
  SendMessageW(WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(::LoadIconW(instance, MAKEINTRESOURCEW(bigId))));
  SendMessageW(WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(::LoadIconW(instance, MAKEINTRESOURCEW(smallId))));
}

HICON CKivWnd::IconFromImage(const wchar_t* name) {
  if (IsBufferEmpty(name)) return nullptr;
  CKivBitmap* image = m_ResourceManager.GetImage(name, true);
  if (!image) return nullptr;
  if (!image->IsLoaded() && !image->LoadBitmapFromResource(&m_ResourceManager)) return nullptr;
  return image->GetHICON();
}

// The big icon is sent before the small image is looked up, so false can also mean that the big
// icon changed and the small one did not.
bool CKivWnd::SetIcon(const wchar_t* bigImage, const wchar_t* smallImage) {
  const HICON big = IconFromImage(bigImage);
  if (!big) return false;
  SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  const HICON small = IconFromImage(smallImage);
  if (!small) return false;
  SendMessageW(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  return true;
}

bool CKivWnd::LoadResourceZipFromApplication(const wchar_t* name, const wchar_t* type) {
  const HINSTANCE instance = CResourceManager::GetInstance();
  // With a null module FindResourceW would search the program's executable instead.
  if (!instance) return false;
  const HRSRC found = ::FindResourceW(instance, name, type);
  if (!found) return false;
  const HGLOBAL loaded = ::LoadResource(instance, found);
  void* data = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = ::SizeofResource(instance, found);
  if (!data || size == 0) return false;
  // Resources of a loaded module stay mapped as long as the module, as the archive needs.
  SetResourceZip(data, size);
  // True says that a non-empty resource was handed over; what SetResourceZip made of it is not
  // reported.
  return true;
}

}  // namespace KivLib
