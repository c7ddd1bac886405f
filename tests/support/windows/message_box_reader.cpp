/*
 * Polls for a dialog of the process, then reads its caption, text and icon in one go into a view.
 * The window handle in that view is what DismissMessageBox takes to press OK and wait for the
 * window to vanish.
 */
#include "tests/support/windows/message_box_reader.h"

#include "tests/support/windows/control_access.h"
#include "tests/support/windows/window_search.h"

namespace qv590::testing {
namespace {

constexpr int kMessageTextId = 0xFFFF;

BOOL CALLBACK FindShownIcon(HWND child, LPARAM context) {
  // The static control's type is a number in the low style bits, not a flag, so it is masked out
  // before comparing.
  const bool isIcon = ClassName(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
  if (isIcon && IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(context) = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::optional<MessageBoxView> WaitForMessageBox(DWORD processId, std::chrono::milliseconds timeout) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        // The zero timeout makes this a single look; the surrounding WaitUntil does the waiting.
        // Asking for the OK button as well avoids reading a dialog whose controls are not created
        // yet.
        box = WaitForWindow(processId, L"#32770", nullptr, std::chrono::milliseconds{0});
        return box != nullptr && GetDlgItem(box, IDOK) != nullptr;
      },
      timeout);
  if (box == nullptr) return std::nullopt;
  bool hasIcon = false;
  EnumChildWindows(box, &FindShownIcon, reinterpret_cast<LPARAM>(&hasIcon));
  return MessageBoxView{box, WindowText(box), WindowText(GetDlgItem(box, kMessageTextId)), hasIcon};
}

bool DismissMessageBox(HWND box, std::chrono::milliseconds timeout) {
  PostClick(GetDlgItem(box, IDOK));
  return WaitUntil([box] { return !IsWindow(box); }, timeout);
}

}  // namespace qv590::testing
