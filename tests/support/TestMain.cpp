// Entry point of every test program: no test may stop on a dialog box, so Windows' error pop-ups are
// turned off before GoogleTest runs.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#include "kivlib/core/Platform.h"
#endif
#ifdef KIV_TEST_STARTS_LIBRARY
#include "kivlib/core/SystemLibrary.h"
#include "kivlib/start/KivLibStart.h"
#endif

namespace {

// Writes the name of each test as it starts to the file that KIV_TEST_PROGRESS names. The runner
// (tools/wine-run) reads it when the program ended without GoogleTest's summary, which in brief
// mode is the only way to tell which test was running when the program crashed or quit.
class ProgressFile : public testing::EmptyTestEventListener {
 public:
  explicit ProgressFile(std::FILE* file) : file_(file) {}
  ~ProgressFile() override { std::fclose(file_); }

  void OnTestIterationStart(const testing::UnitTest&, int) override { Write("tests started", ""); }
  void OnTestStart(const testing::TestInfo& info) override { Write(info.test_suite_name(), info.name()); }

 private:
  // Flushed at once: the program may never reach its end.
  void Write(const char* first, const char* second) {
    std::fprintf(file_, *second ? "%s.%s\n" : "%s%s\n", first, second);
    std::fflush(file_);
  }

  std::FILE* file_;
};

void ListenForProgress() {
  const char* path = std::getenv("KIV_TEST_PROGRESS");
  if (path == nullptr || *path == '\0') return;
  std::FILE* file = std::fopen(path, "a");
  if (file != nullptr) testing::UnitTest::GetInstance()->listeners().Append(new ProgressFile(file));
#ifdef _WIN32
  // The file is this program's: a test program it starts would write its own tests into it.
  ::SetEnvironmentVariableW(L"KIV_TEST_PROGRESS", nullptr);
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
#ifdef KIV_TEST_STARTS_LIBRARY
  KivLib::StartKivLib();
  // Both programs load msimg32 when they start, and the library's blends find it loaded; a draw
  // whose blend cannot be found reports failure, and a control then forgets its image.
  KivLib::LoadSystemLibrary(L"msimg32.dll");
#endif
  testing::InitGoogleTest(&argc, argv);
  ListenForProgress();
  return RUN_ALL_TESTS();
}
