// The control beside a planted DLL: loads msimg32 by its bare name, as a program whose DLL search
// was left wide would. Started from the planted DLL's folder the way a test starts the program it
// checks, it makes the plant run and leave its mark, which shows that Wine takes the planted file
// there: a test that then finds no mark after the program itself ran has shown that the program
// never loads it. Ends with 0 when a msimg32 was loaded, else 1.
#include "kivlib/core/Platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return ::LoadLibraryW(L"msimg32.dll") ? 0 : 1; }
