/*
 * Drives controls by sending them standard window messages and waiting for the answer, so a call
 * returns once the other program has handled it. Nearly all of these go through one helper with a
 * time limit, which keeps a hung program from hanging the test. Clicks that may open a modal box
 * and simulated key presses are posted instead, and return before they are handled.
 */
#include "tests/support/windows/control_access.h"

#include <vector>

namespace qv590::testing {
namespace {

constexpr UINT kSendTimeoutMs = 5000;

// Returns -1 when the window is gone, hung or too slow. Callers rely on that value: it is below
// any text length, differs from BST_CHECKED and equals CB_ERR.
LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result) == 0) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

// The edit control of a combo box with a text part; the control itself otherwise.
HWND TypingTarget(HWND control) {
  HWND edit = FindWindowExW(control, nullptr, L"Edit", nullptr);
  return edit != nullptr ? edit : control;
}

}  // namespace

HWND Control(HWND window, int id) { return GetDlgItem(window, id); }

std::wstring WindowText(HWND window) {
  const LRESULT length = SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  // WM_GETTEXTLENGTH leaves out the terminator while WM_GETTEXT counts it in the buffer size,
  // hence one more: a text of 5 needs 6.
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return std::wstring(text.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

void SetWindowTextTo(HWND window, std::wstring_view text) {
  const std::wstring value(text);
  SendWithTimeout(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

bool IsChecked(HWND button) { return SendWithTimeout(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool IsEnabledAndVisible(HWND control) { return IsWindowEnabled(control) && IsWindowVisible(control); }

void Click(HWND button) { SendWithTimeout(button, BM_CLICK, 0, 0); }

void PostClick(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void TypeText(HWND control, std::wstring_view text) {
  HWND target = TypingTarget(control);
  // Each character is sent and handled before the next, which keeps them in order.
  for (const wchar_t character : text) SendWithTimeout(target, WM_CHAR, character, 1);
}

HWND FocusedControl(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Focus belongs to a thread's input state, so GetFocus here would not see a control of another
  // program; the window's own thread has to be asked.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void PressAccelerator(HWND window, wchar_t letter) {
  HWND focused = FocusedControl(window);
  constexpr LPARAM kAltDown = 0x20000001;  // context bit: Alt is held; repeat count 1
  PostMessageW(focused != nullptr ? focused : window, WM_SYSCHAR, letter, kAltDown);
}

void PressKey(HWND window, UINT virtualKey) {
  HWND focused = FocusedControl(window);
  HWND target = focused != nullptr ? focused : window;
  PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
  // Bits 30 and 31 say that the key was down and is now being released; the low word is the repeat
  // count of 1.
  PostMessageW(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
}

int ComboSelection(HWND combo) {
  const LRESULT selected = SendWithTimeout(combo, CB_GETCURSEL, 0, 0);
  return selected == CB_ERR ? -1 : static_cast<int>(selected);
}

int ComboItemCount(HWND combo) { return static_cast<int>(SendWithTimeout(combo, CB_GETCOUNT, 0, 0)); }

std::wstring ComboItemText(HWND combo, int item) {
  const LRESULT length = SendWithTimeout(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
  if (length <= 0) return {};
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
  SendWithTimeout(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
  return std::wstring(text.data());
}

void PickComboItem(HWND combo, int item) {
  SendWithTimeout(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  // CB_SETCURSEL does not notify the parent, so the notification is sent by hand, with the control
  // id in the low word and the code in the high one: id 5 with CBN_SELCHANGE (1) gives 0x00010005.
  const WPARAM command = MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE);
  SendWithTimeout(GetParent(combo), WM_COMMAND, command, reinterpret_cast<LPARAM>(combo));
}

}  // namespace qv590::testing
