#pragma once
// Types shared with the box maker's library. Portable: no <windows.h>.
#include <cstddef>
#include <cstdint>

namespace qv590 {

inline constexpr int kLineCount = 4;

// Caller-owned text buffers handed to the library.
inline constexpr std::size_t kLongTextBufferSize = 128;  // caller ID, dialled digits
inline constexpr std::size_t kShortTextBufferSize = 32;  // firmware version, unit identifier

}  // namespace qv590

// A line's six timing parameters, each in 10 ms units. Layout fixed by the library's binary interface.
struct DeviceParameters {
  std::int32_t ringOn;
  std::int32_t ringOff;
  std::int32_t hookOn;
  std::int32_t hookOff;
  std::int32_t callerIdOverTime;
  std::int32_t noLineTime;
};
static_assert(sizeof(DeviceParameters) == 24, "DeviceParameters is six packed 32-bit integers");
