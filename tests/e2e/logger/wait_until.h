#pragma once
// Polls a condition until it holds or a generous limit passes: what other processes do arrives later.
#include <windows.h>

#include <chrono>

namespace ringbook_e2e {

// Handles this thread's own messages meanwhile: a stand-in taskbar of the test answers from here.
inline void PumpMessagesFor(DWORD milliseconds) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    PumpMessagesFor(20);
  }
  return true;
}

}  // namespace ringbook_e2e
