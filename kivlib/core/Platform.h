// The one place that includes the Windows headers, in the order they need (winsock2 before
// windows.h, lean and without the min/max macros). Everything else includes this header.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>
#include <dwmapi.h>

// What mingw-w64's headers lack: the accent-policy translucency of Windows 10, reached through
// user32's undocumented SetWindowCompositionAttribute, and ntdll's RtlGetVersion and
// RtlGetNtVersionNumbers, which tell the true version where GetVersionEx is shimmed. All are looked
// up by name at run time.
struct ACCENT_POLICY {
  DWORD AccentState;
  DWORD AccentFlags;
  DWORD GradientColor;
  DWORD AnimationId;
};

// The record passed to SetWindowCompositionAttribute. The pointer and the size make it 24 bytes on
// 64-bit builds; only 32-bit builds see three 32-bit fields.
struct WINDOWCOMPOSITIONATTRIBDATA {
  DWORD Attrib;
  PVOID pvData;
  SIZE_T cbData;
};

typedef BOOL(WINAPI* SETWINDOWCOMPOSITIONATTRIBUTE)(HWND, WINDOWCOMPOSITIONATTRIBDATA*);
typedef LONG(WINAPI* RTLGETVERSION)(OSVERSIONINFOEXW*);
// Major, minor and build number; the build number carries flag bits in its top nibble.
typedef void(WINAPI* RTLGETNTVERSIONNUMBERS)(DWORD*, DWORD*, DWORD*);
typedef HRESULT(WINAPI* DWMISCOMPOSITIONENABLED)(BOOL*);
typedef HRESULT(WINAPI* DWMENABLEBLURBEHINDWINDOW)(HWND, const DWM_BLURBEHIND*);

// Gesture and panning-feedback calls newer than XP, looked up by name at run time. mingw-w64
// declares the gesture records but none of the panning-feedback functions.
typedef BOOL(WINAPI* PFN_SETGESTURECONFIG)(HWND, DWORD, UINT, PGESTURECONFIG, UINT);
typedef BOOL(WINAPI* PFN_GETGESTUREINFO)(HGESTUREINFO, PGESTUREINFO);
typedef BOOL(WINAPI* PFN_CLOSEGESTUREINFOHANDLE)(HGESTUREINFO);
typedef BOOL(WINAPI* PFN_BEGINPANNINGFEEDBACK)(HWND);
typedef BOOL(WINAPI* PFN_ENDPANNINGFEEDBACK)(HWND, BOOL);
typedef BOOL(WINAPI* PFN_UPDATEPANNINGFEEDBACK)(HWND, LONG, LONG, BOOL);
