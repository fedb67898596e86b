// setup's entry point; everything it starts lives in setup_core, where the tests reach it.
#include "setup/MainFrame.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) { return RunSetup(instance); }
