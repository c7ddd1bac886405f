#include "tests/support/windows/wait.h"

#include <windows.h>

namespace qv590::testing {
namespace {

// Handles what is queued for this thread, then waits up to milliseconds for more to arrive.
void PumpMessagesFor(DWORD milliseconds) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    PumpMessagesFor(20);
  }
  return true;
}

}  // namespace qv590::testing
