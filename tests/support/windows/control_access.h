#pragma once
// Reading and driving another process's controls through their window messages, as a user would see them.
#include <windows.h>

#include <string>
#include <string_view>

namespace qv590::testing {

HWND Control(HWND window, int id);

std::wstring WindowText(HWND window);                       // WM_GETTEXT
void SetWindowTextTo(HWND window, std::wstring_view text);  // WM_SETTEXT: no typing, no EN_CHANGE from combos

bool IsChecked(HWND button);
bool IsEnabledAndVisible(HWND control);

// BM_CLICK and wait until the click's handler has run. A click that opens a modal box would block: use PostClick.
void Click(HWND button);
void PostClick(HWND button);

// Types characters into an edit control (or a combo box's text part) as WM_CHAR, the way keystrokes arrive.
void TypeText(HWND control, std::wstring_view text);

// The control that has the keyboard focus in window's thread, or null.
HWND FocusedControl(HWND window);
// Alt+letter as the keyboard delivers it (WM_SYSCHAR to the focused control); a dialog-like window's message
// loop turns it into a click of the control whose caption has "&letter".
void PressAccelerator(HWND window, wchar_t letter);
// A key press (WM_KEYDOWN, WM_KEYUP) at the focused control, e.g. VK_TAB.
void PressKey(HWND window, UINT virtualKey);

// A combo box's selected list item, -1 for none.
int ComboSelection(HWND combo);
std::wstring ComboItemText(HWND combo, int item);
int ComboItemCount(HWND combo);
// Selects item as a user's pick does: the owner is told with CBN_SELCHANGE.
void PickComboItem(HWND combo, int item);

}  // namespace qv590::testing
