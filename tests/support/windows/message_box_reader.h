#pragma once
// A program's modal message box (#32770), read and dismissed from outside.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/windows/wait.h"

namespace qv590::testing {

struct MessageBoxView {
  HWND window;
  std::wstring caption;
  std::wstring text;  // the static control 0xFFFF
  bool hasIcon;       // an icon is shown beside the text (error boxes have one, plain ones not)
};

std::optional<MessageBoxView> WaitForMessageBox(DWORD processId, std::chrono::milliseconds timeout = kDefaultWait);

// Presses OK (id 1) and waits until the box is gone.
bool DismissMessageBox(HWND box, std::chrono::milliseconds timeout = kDefaultWait);

}  // namespace qv590::testing
