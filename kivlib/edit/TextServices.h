// The platform's window-less rich-edit text services as the rich-edit controls reach them: the
// OLE and rich-edit headers, the two interface ids, the run-time load of msftedit.dll and the
// resolution the services measure twips and HIMETRIC against.
#pragma once

#include "kivlib/core/Platform.h"

#include <ole2.h>
#include <richedit.h>
#include <richole.h>
#include <textserv.h>

namespace KivLib {

// The published ids of ITextServices and ITextHost. mingw-w64 defines its own copies only in
// libmsftedit.a, which the library does not link: msftedit.dll is loaded at run time.
inline constexpr IID kIidTextServices = {
    0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
inline constexpr IID kIidTextHost = {
    0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// Creates text services talking back to host: msftedit.dll's CreateTextServices, asked for
// ITextServices by the published id first and then by the id the loaded library exports, if it
// exports one. Null when the library, the function or the interface is missing. The library
// stays loaded for the rest of the process.
ITextServices* CreateWindowlessTextServices(ITextHost* host);

// Pixels per inch of dc along LOGPIXELSX or LOGPIXELSY. Before a window has painted it has no
// paint DC; the screen's resolution stands in then, and 96 when even that reads 0, so callers
// never divide by zero.
int TextPixelsPerInch(HDC dc, int index);

}  // namespace KivLib
