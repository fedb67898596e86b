// The uninstaller that setup copies and registers is a program of its own that is not built here
// yet; this stand-in keeps its place in the payload, shows nothing and ends at once.
#include "kivlib/core/Platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) { return 0; }
