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

// Gesture and panning-feedback calls newer than XP, looked up by name at run time. mingw-w64
// declares the gesture records but none of the panning-feedback functions.
typedef BOOL(WINAPI* PFN_SETGESTURECONFIG)(HWND, DWORD, UINT, PGESTURECONFIG, UINT);
typedef BOOL(WINAPI* PFN_GETGESTUREINFO)(HGESTUREINFO, PGESTUREINFO);
typedef BOOL(WINAPI* PFN_CLOSEGESTUREINFOHANDLE)(HGESTUREINFO);
typedef BOOL(WINAPI* PFN_BEGINPANNINGFEEDBACK)(HWND);
typedef BOOL(WINAPI* PFN_ENDPANNINGFEEDBACK)(HWND, BOOL);
typedef BOOL(WINAPI* PFN_UPDATEPANNINGFEEDBACK)(HWND, LONG, LONG, BOOL);
