#pragma once
// Finding another process's windows as a user would see them: by caption, class and control id.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/windows/wait.h"

namespace qv590::testing {

// Visible top-level windows of the process; className or caption null matches any.
std::vector<HWND> ProcessWindows(DWORD processId, const wchar_t* className = nullptr, const wchar_t* caption = nullptr);

// The first matching window, once it exists; null after timeout.
HWND WaitForWindow(DWORD processId, const wchar_t* className, const wchar_t* caption,
                   std::chrono::milliseconds timeout = kDefaultWait);

// A program's main window, complete: found by caption, then waited for until its last child control exists
// (the window appears before its controls do).
HWND WaitForMainWindow(DWORD processId, const wchar_t* caption, int lastControlId,
                       std::chrono::milliseconds timeout = kDefaultWait);

std::wstring ClassName(HWND window);

}  // namespace qv590::testing
