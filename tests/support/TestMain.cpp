// Entry point of every test program: no test may stop on a dialog box, so Windows' error pop-ups are
// turned off before GoogleTest runs.
#include <gtest/gtest.h>
#include <cstdlib>
#ifdef _WIN32
#include "kivlib/core/Platform.h"
#endif
#ifdef KIV_TEST_STARTS_LIBRARY
#include "kivlib/start/KivLibStart.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
#ifdef KIV_TEST_STARTS_LIBRARY
  KivLib::StartKivLib();
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
