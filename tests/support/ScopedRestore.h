// Puts back a process-wide seam (a hook, a fake clock, a replaced system call) that a test body
// replaced, on every way out of the body: a failed ASSERT returns early, and a fake left behind
// would then answer for every later test in the program.
#pragma once

#include <functional>
#include <utility>

namespace kivtest {

class ScopedRestore {
 public:
  explicit ScopedRestore(std::function<void()> restore) : restore_(std::move(restore)) {}
  ~ScopedRestore() {
    if (restore_) restore_();
  }
  ScopedRestore(const ScopedRestore&) = delete;
  ScopedRestore& operator=(const ScopedRestore&) = delete;

 private:
  std::function<void()> restore_;
};

}  // namespace kivtest
