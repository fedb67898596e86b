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
// Vista's layered update that copies only a dirty rectangle of the picture; looked up by name, and
// named apart from the function, which the XP headers declare as a type.
typedef BOOL(WINAPI* UPDATELAYEREDWINDOWINDIRECTPROC)(HWND, const UPDATELAYEREDWINDOWINFO*);

// The shipped 32-bit build targets XP, so the headers hide what Vista and 7 added: the desktop
// window manager's composition notice and the touch gesture records. The library reaches those
// systems' calls by name only and declares their records and numbers itself, as documented, so
// that both builds read the same code.
#if _WIN32_WINNT < 0x0601
#ifndef WM_DWMCOMPOSITIONCHANGED
#define WM_DWMCOMPOSITIONCHANGED 0x031E
#endif
#define WM_GESTURE 0x0119
#define WM_GESTURENOTIFY 0x011A
#define GID_BEGIN 1
#define GID_END 2
#define GID_ZOOM 3
#define GID_PAN 4
#define GF_BEGIN 0x1
#define GF_INERTIA 0x2
#define GF_END 0x4
#define GC_PAN_WITH_SINGLE_FINGER_VERTICALLY 0x2
#define GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY 0x4
#define GC_PAN_WITH_GUTTER 0x8
#define GC_PAN_WITH_INERTIA 0x10
DECLARE_HANDLE(HGESTUREINFO);
struct GESTURECONFIG {
  DWORD dwID;
  DWORD dwWant;
  DWORD dwBlock;
};
typedef GESTURECONFIG* PGESTURECONFIG;
struct GESTUREINFO {
  UINT cbSize;
  DWORD dwFlags;
  DWORD dwID;
  HWND hwndTarget;
  POINTS ptsLocation;
  DWORD dwInstanceID;
  DWORD dwSequenceID;
  ULONGLONG ullArguments;
  UINT cbExtraArgs;
};
typedef GESTUREINFO* PGESTUREINFO;
// GetGestureInfo refuses a record of any other size.
static_assert(sizeof(GESTUREINFO) == (sizeof(void*) == 8 ? 56 : 48), "GESTUREINFO has the system's layout");
#endif

// Before Vista the tray icon record ends after its V3 fields, and the header's V3 size then names
// a field the record lacks.
#if NTDDI_VERSION < 0x06000000
#undef NOTIFYICONDATAW_V3_SIZE
#define NOTIFYICONDATAW_V3_SIZE sizeof(NOTIFYICONDATAW)
#endif

// Gesture and panning-feedback calls newer than XP, looked up by name at run time. mingw-w64
// declares the gesture records but none of the panning-feedback functions.
typedef BOOL(WINAPI* PFN_SETGESTURECONFIG)(HWND, DWORD, UINT, PGESTURECONFIG, UINT);
typedef BOOL(WINAPI* PFN_GETGESTUREINFO)(HGESTUREINFO, PGESTUREINFO);
typedef BOOL(WINAPI* PFN_CLOSEGESTUREINFOHANDLE)(HGESTUREINFO);
typedef BOOL(WINAPI* PFN_BEGINPANNINGFEEDBACK)(HWND);
typedef BOOL(WINAPI* PFN_ENDPANNINGFEEDBACK)(HWND, BOOL);
typedef BOOL(WINAPI* PFN_UPDATEPANNINGFEEDBACK)(HWND, LONG, LONG, BOOL);

// ntdll's file calls, which setup uses to reach an item relative to a folder handle it holds,
// rename an item into place through handles and delete through the handle an item was opened
// with. XP has them all; they are looked up by name at run time. winternl.h declares the records
// but neither the listing call nor the delete disposition.
#include <winternl.h>

typedef NTSTATUS(NTAPI* NTCREATEFILE)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                      PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
typedef NTSTATUS(NTAPI* NTSETINFORMATIONFILE)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
typedef NTSTATUS(NTAPI* NTQUERYDIRECTORYFILE)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                              FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN);
struct NATIVE_FILE_DISPOSITION_INFORMATION {
  BOOLEAN DeleteFile;
};
