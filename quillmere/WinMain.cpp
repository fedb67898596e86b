// Quillmere's entry point: one running instance, the process prepared, the main frame created,
// and the library's message loop until the frame is destroyed.
#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/SystemLibrary.h"
#include "kivlib/start/KivLibStart.h"
#include "quillmere/MainFrame.h"
#include "quillmere/SingleInstance.h"

namespace {

// GDI+ is started by name so that its C++ headers, which need the min and max macros, stay out.
struct tagGDIPLUSSTARTUPINPUT {
  UINT32 GdiplusVersion;
  void* DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
};
typedef int(WINAPI* GdiplusStartupFn)(ULONG_PTR*, const tagGDIPLUSSTARTUPINPUT*, void*);
typedef void(WINAPI* GdiplusShutdownFn)(ULONG_PTR);

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
  // Before anything could load a DLL by its name: none may come from the program's folder.
  KivLib::SecureDllSearch();
  HANDLE semaphore = ClaimSingleInstance();
  if (!semaphore) return 0;
  KivLib::StartKivLib();
  KivLib::CResourceManager::m_hInstance = instance;
  // The library finds AlphaBlend and its kin only in a loaded msimg32 and never loads it itself:
  // without this every layered window would show nothing. It stays loaded for the process.
  KivLib::LoadSystemLibrary(L"msimg32.dll");
  KivLib::CResourceManager::SetApplicationResourcePath(KivLib::CResourceManager::GetInstancePath() +
                                                       L"resource");

  ::CoInitialize(nullptr);
  WSADATA wsa;
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  HMODULE gdiplus = KivLib::LoadSystemLibrary(L"gdiplus.dll");
  ULONG_PTR gdiplusToken = 0;
  if (gdiplus) {
    auto startup = reinterpret_cast<GdiplusStartupFn>(
        reinterpret_cast<void*>(::GetProcAddress(gdiplus, "GdiplusStartup")));
    const tagGDIPLUSSTARTUPINPUT input = {1, nullptr, FALSE, FALSE};
    if (startup) startup(&gdiplusToken, &input, nullptr);
  }

  // The frame lives until the process ends; it is never deleted.
  CMainFrame* frame = new CMainFrame;
  KivLib::CResourceManager::m_pMainWnd = frame;
  // Without a window no WM_QUIT would ever come, so the loop is not entered.
  if (frame->CreateFrameWindow() || frame->GetHWND()) KivLib::CKivWnd::MessageLoop();

  if (gdiplus) {
    auto shutdown = reinterpret_cast<GdiplusShutdownFn>(
        reinterpret_cast<void*>(::GetProcAddress(gdiplus, "GdiplusShutdown")));
    if (shutdown && gdiplusToken) shutdown(gdiplusToken);
  }
  ::WSACleanup();
  ::CoUninitialize();
  ::CloseHandle(semaphore);
  return 0;
}
