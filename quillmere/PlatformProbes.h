// Questions about the Windows the calendar runs on.
#pragma once

// Vista or later, asked through VerifyVersionInfoW.
bool IsVistaOrLater();
// Windows 10 or later, asked of ntdll directly, so that the manifest without a compatibility
// section, which makes GetVersionExW stop at 6.2, does not hide it.
bool IsWindows10OrLater();
