#include "win32/message_loop.h"

namespace qv590::win32 {

int RunMessageLoop(HWND dialogLikeWindow) {
  MSG message{};
  BOOL got = FALSE;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    // The window may be gone (closed) while messages for others are still queued.
    if (IsWindow(dialogLikeWindow) && IsDialogMessageW(dialogLikeWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return got == 0 ? static_cast<int>(message.wParam) : kMessageLoopFailed;
}

}  // namespace qv590::win32
