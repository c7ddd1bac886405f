#pragma once
// One run of QV590Demo against its own virtual box, as a test sees it: the window's controls and cells, and the
// library calls the box recorded.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/app/form1_controls.h"
#include "tests/support/windows/program_process.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {

using namespace qv590::console;  // the form's control identifiers

inline constexpr wchar_t kCaption[] = L"QV590Demo Version1.0.2.04(20100325)";

// The virtual box for one test: started on a free port that programs started later inherit.
class ConsoleBox {
 public:
  ConsoleBox();
  ~ConsoleBox();
  ConsoleBox(const ConsoleBox&) = delete;
  ConsoleBox& operator=(const ConsoleBox&) = delete;

  bool Running() const;
  // A command as the box's command-line client takes it ("call 2 555"); true when the box accepted it.
  bool Send(std::string_view command);
  // The calls QV590Demo.exe made, in order, without the program name: "QV590_SetLED 0 1".
  std::vector<std::string> ConsoleCalls();
  // Waits until QV590Demo's library has left the box, so that every call it made is journalled.
  [[nodiscard]] bool WaitUntilConsoleLeft();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Points programs started later at a port where no box listens.
void UsePortWithoutBox();

}  // namespace qv590::e2e
