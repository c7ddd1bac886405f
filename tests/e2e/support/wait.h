#pragma once
// Polling for what another process shows: it changes on its own time, so tests wait for it with a limit.
#include <chrono>
#include <functional>

namespace e2e {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds kDefaultWait = 10s;

// True as soon as condition() holds; false if it still does not after timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDefaultWait);

}  // namespace e2e
