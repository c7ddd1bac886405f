#pragma once
// What a hub shows of a line: the box's events on that line as one of a few words.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qv590::logger {

inline constexpr std::string_view kLineIdle = "idle";
inline constexpr std::string_view kLineRinging = "ringing";
inline constexpr std::string_view kLineOffHook = "off-hook";
inline constexpr std::string_view kLineNoLine = "no-line";
inline constexpr std::string_view kLineDisabled = "disabled";

// Every word a line's state can be, for a hub that wants them listed.
std::span<const std::string_view> HubLineStates();

// The line's state after an event of the box on it (code, and data: the line state of EVT_LINE_STATE), or
// nullopt when the event says nothing about it.
std::optional<std::string_view> HubLineState(int code, std::int32_t data);

}  // namespace qv590::logger
