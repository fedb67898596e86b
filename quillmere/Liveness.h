// After a modal loop (a dialog, a message box, a wait that lets sent messages through) anything
// may have happened: the window that opened it may be gone, and the object whose code waits below
// the loop deleted with it. Such an object keeps a CLiveness; its code takes a token before the
// loop and touches the object afterwards only while the token says it still exists.
#pragma once

#include <memory>

class CLiveness {
 public:
  using Token = std::shared_ptr<const bool>;

  CLiveness() : m_pAlive(std::make_shared<bool>(true)) {}
  ~CLiveness() { *m_pAlive = false; }
  CLiveness(const CLiveness&) = delete;
  CLiveness& operator=(const CLiveness&) = delete;

  Token GetToken() const { return m_pAlive; }

 private:
  std::shared_ptr<bool> m_pAlive;
};
