/*
 * Sends WM_NULL with a timeout; a window the system already considers hung fails early.
 */
#include "tests/e2e/faults/responsiveness.h"

namespace qv590::e2e {

bool AnswersPromptly(HWND window, std::chrono::milliseconds limit) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(limit.count()), &ignored) != 0;
}

}  // namespace qv590::e2e
