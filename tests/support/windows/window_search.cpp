/*
 * Finds another process's visible top-level windows by filtering what EnumWindows reports, and
 * builds the waits on that one search. WaitForWindow repeats the search until something matches;
 * WaitForMainWindow then keeps the window it got and polls it for a child control. Both of its
 * waits draw on a single time limit.
 */
#include "tests/support/windows/window_search.h"

#include <algorithm>

#include "tests/support/windows/control_access.h"

namespace qv590::testing {
namespace {

struct Search {
  DWORD processId;
  const wchar_t* className;
  const wchar_t* caption;
  std::vector<HWND> found;
};

// A named callback: GCC on i686 cannot pass a lambda as a __stdcall function.
BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Tested first, so that class and caption are fetched only for this process's visible windows.
  if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
  if (search.className != nullptr && ClassName(window) != search.className) return TRUE;
  // Compares the whole text, case included; null skips the test, while an empty string matches
  // only an empty caption.
  if (search.caption != nullptr && WindowText(window) != search.caption) return TRUE;
  search.found.push_back(window);
  return TRUE;
}

}  // namespace

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  // GetClassNameW returns 0 on failure, for instance for a window already destroyed, which gives
  // an empty name.
  return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

std::vector<HWND> ProcessWindows(DWORD processId, const wchar_t* className, const wchar_t* caption) {
  Search search{processId, className, caption, {}};
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(DWORD processId, const wchar_t* className, const wchar_t* caption,
                   std::chrono::milliseconds timeout) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        const auto windows = ProcessWindows(processId, className, caption);
        found = windows.empty() ? nullptr : windows.front();
        return found != nullptr;
      },
      timeout);
  return found;
}

HWND WaitForMainWindow(DWORD processId, const wchar_t* caption, int lastControlId, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  HWND window = WaitForWindow(processId, nullptr, caption, timeout);
  if (window == nullptr) return nullptr;
  // What the first wait left over: with a timeout of 15 s and a window found after 4 s, the
  // controls get 11 s. A negative rest becomes 0 below, and WaitUntil still tests the condition
  // before it looks at the clock.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const bool complete = WaitUntil([&] { return GetDlgItem(window, lastControlId) != nullptr; },
                                  std::max(left, std::chrono::milliseconds{0}));
  // A window found without its last control also gives null, so the caller cannot tell the two
  // failures apart.
  return complete ? window : nullptr;
}

}  // namespace qv590::testing
