#pragma once
// What the notification area shows for tray icons: their tips and balloons. The shell (Wine's explorer) shows
// them in tooltip windows of its own process, so the texts are read from there as a user would see them.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace qv590::testing {

// The text of every tool of every tooltip window on the desktop, and each balloon's title.
std::vector<std::wstring> TooltipTexts();

// Whether some tooltip window shows exactly text, waited for up to timeout.
bool WaitForTooltipText(const std::wstring& text, std::chrono::milliseconds timeout);

}  // namespace qv590::testing
