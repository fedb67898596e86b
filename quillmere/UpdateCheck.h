// What the update check and the about box share apart from their windows: the versions, the
// update service's address and request, the client id, the version comparison, the download
// buttons' texts and links, and the two things a download button's menu does with a link.
#pragma once

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

// The build version that the service compares with, and the product version shown beside it.
extern const wchar_t kBuildVersion[];
extern const wchar_t kProductVersion[];
// The companion tray clock, whose download link the same service hands out.
extern const wchar_t kCompanionVersion[];
extern const wchar_t kUpdateApp[];
extern const wchar_t kCompanionApp[];
// Read at every check; when set it replaces the built-in address of the update service.
extern const wchar_t kUpdateServiceVariable[];

// "2017061901(1.0.0)".
KivLib::CKivString GetVersionText();

// Scheme and host of the update service, without a trailing '/'.
KivLib::CKivString GetUpdateServiceBase();
// base + "/update.php?app=<app>&ver=<version>", then "&uid=<uid>" when uid is not empty.
KivLib::CKivString MakeUpdateUrl(const wchar_t* base, const wchar_t* app, const wchar_t* version,
                                 const wchar_t* uid);

// The first IPv4 address of this machine's name, dotted; empty when it cannot be found.
KivLib::CKivString GetLocalIPv4();
// "01" and the four parts of a dotted address in reverse order as two upper-case hexadecimal
// digits each (192.168.1.10 gives 010A01A8C0); empty for a text without three dots after its
// first character.
KivLib::CKivString MakeClientUid(const wchar_t* dotted);

// True when latest is greater than own, comparing UTF-16 units as unsigned numbers, so "3" is
// newer than "2017061901"; a null text counts as empty, which is less than any other.
bool IsNewerVersion(const wchar_t* latest, const wchar_t* own);

// The label of a download button by the kind of its link: "0", "1", "2" or anything else.
const wchar_t* GetDownloadKindText(const wchar_t* kind);

// A url member of the reply: "label@link", or a bare link (an '@' in first place counts as
// part of the link). The label is empty for a bare link.
struct tagDOWNLOADLINK {
  KivLib::CKivString strLabel;
  KivLib::CKivString strLink;
};
tagDOWNLOADLINK SplitDownloadLink(const wchar_t* value);

// Puts the text on the clipboard as CF_UNICODETEXT; false when the clipboard cannot be opened
// or the copy cannot be placed there.
bool CopyTextToClipboard(HWND window, const wchar_t* text);

// Opens the link in the user's browser, but only a link that starts with "http://" or
// "https://" in any case: the link comes from a plain-HTTP reply, and anything else (a local
// program, a share, another protocol) is refused. True when it was handed to the shell.
bool OpenDownloadLink(const wchar_t* link);

// Tests record what would be opened through this; null goes back to the shell's ShellExecuteW.
using SHELLEXECUTEFUNC = HINSTANCE(WINAPI*)(HWND, const wchar_t*, const wchar_t*, const wchar_t*,
                                            const wchar_t*, INT);
void SetShellExecuteFunction(SHELLEXECUTEFUNC function);
