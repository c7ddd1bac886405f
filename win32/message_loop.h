#pragma once
// The message loop of a dialog-like main window: Tab, arrow keys and "&" accelerators work as in a dialog.
#include <windows.h>

namespace qv590::win32 {

inline constexpr int kMessageLoopFailed = -1;

// Runs until WM_QUIT and returns its exit code, or kMessageLoopFailed when the system could not deliver a
// message; the window may then still exist, and its owner destroys it.
int RunMessageLoop(HWND dialogLikeWindow);

}  // namespace qv590::win32
