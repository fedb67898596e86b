// The engine's own way into the Windows headers, for its GDI bridge files (*Gdi*) alone: the engine
// stands below KivLib and must not reach up to the library's platform header. Lean and without the
// min/max macros, as the library includes them, so that either header may come first.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>
