#pragma once
// The console's start-up: its window's first state and the opening of the library, in one fixed order.
#include "console/console_commands.h"
#include "console/console_view.h"
#include "device/device_api.h"

namespace qv590::console {

inline constexpr int kOutgoingTalkingWaitSeconds = 3;
inline constexpr int kMissedCallWaitSeconds = 7;

// Nothing reaches the library before QV590_InitDevice(window). False when that fails: "canot init device" has
// been shown, nothing further has run, and the window must close.
bool StartConsole(void* window, DeviceApi& device, ConsoleView& view, ConsoleCommands& commands);

}  // namespace qv590::console
