#pragma once
// The message loop of a dialog-like main window: Tab, arrow keys and "&" accelerators work as in a dialog.
#include <windows.h>

namespace win32 {

// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop(HWND dialogLikeWindow);

}  // namespace win32
