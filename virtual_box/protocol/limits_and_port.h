#pragma once
// The box protocol's fixed figures (virtual_box/PROTOCOL.md), and the rule of the setting that names the
// box's port, read by the box and by the library. Portable.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "device/device_types.h"

namespace qv590::box {

inline constexpr std::size_t kMaxLineLength = 1024;  // bytes of one protocol line, newline not counted
inline constexpr std::size_t kMaxLongText = qv590::kLongTextBufferSize - 1;    // caller ID, digits
inline constexpr std::size_t kMaxShortText = qv590::kShortTextBufferSize - 1;  // version, identifier
// Bytes of the program's name in HELLO. Any Windows file name fits (255 UTF-16 units, at most 3 bytes each in the
// ANSI code page), and so does every line of the box that repeats it: "OK hello <name>", "DATA <name> <call>".
inline constexpr std::size_t kMaxExeName = 768;
inline constexpr int kHeartbeatMs = 1000;  // the box PINGs every library client this often
inline constexpr std::uint16_t kDefaultPort = 45900;
inline constexpr const char* kPortVariable = "QV590_BOX_PORT";

// The port a value of QV590_BOX_PORT names: the default when it is unset (null) or empty; nullopt when it is
// set but not a port 1-65535.
std::optional<std::uint16_t> PortSetting(const char* value);

}  // namespace qv590::box
