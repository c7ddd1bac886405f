#pragma once
// Waiting for what another process shows: it changes on its own time, so tests poll for it with a limit.
#include <chrono>
#include <functional>

namespace qv590::testing {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds kDefaultWait = 15s;

// True as soon as condition() holds; false if it still does not after timeout. Meanwhile this thread's own
// messages are handled, so that a window of the test (a stand-in taskbar) answers while it waits.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDefaultWait);

}  // namespace qv590::testing
