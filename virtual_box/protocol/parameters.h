#pragma once
// A line's six timing parameters as they travel: six decimal numbers in the order of DeviceParameters. Portable.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/device_types.h"

namespace qv590::box {

std::array<std::int32_t, 6> ParameterValues(const DeviceParameters& parameters);
bool SameParameters(const DeviceParameters& a, const DeviceParameters& b);
// Each value 10-255: the box stores only such parameters, and the library accepts only them.
bool ParametersInRange(const DeviceParameters& parameters);

// "10 20 30 40 50 60"
void AppendParameters(std::string& text, const DeviceParameters& parameters);
std::string FormatParameters(const DeviceParameters& parameters);
// Exactly six words, each a 32-bit integer.
std::optional<DeviceParameters> ParseParameters(std::span<const std::string_view> words);

}  // namespace qv590::box
