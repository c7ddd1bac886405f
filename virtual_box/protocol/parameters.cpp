/*
 * Compares, range-checks, writes and reads the six device parameters. All but reading go through
 * ParameterValues, whose order is also the order of the words in a line. Reading takes any 32-bit
 * numbers and leaves their range to ParametersInRange.
 */
#include "virtual_box/protocol/parameters.h"

#include "base/decimal_text.h"
#include "virtual_box/protocol/text.h"

namespace qv590::box {
namespace {

constexpr std::int32_t kMinParameter = 10;
constexpr std::int32_t kMaxParameter = 255;

}  // namespace

// ParseParameters fills the structure by position in this same order; changing one without the
// other would swap values between writing and reading.
std::array<std::int32_t, 6> ParameterValues(const DeviceParameters& p) {
  return {p.ringOn, p.ringOff, p.hookOn, p.hookOff, p.callerIdOverTime, p.noLineTime};
}

bool SameParameters(const DeviceParameters& a, const DeviceParameters& b) {
  return ParameterValues(a) == ParameterValues(b);
}

bool ParametersInRange(const DeviceParameters& parameters) {
  for (const std::int32_t value : ParameterValues(parameters)) {
    // Both bounds are allowed: 10 and 255 pass, 9 and 256 fail, and one bad value refuses the
    // whole set.
    if (value < kMinParameter || value > kMaxParameter) return false;
  }
  return true;
}

void AppendParameters(std::string& text, const DeviceParameters& parameters) {
  bool first = true;
  for (const std::int32_t value : ParameterValues(parameters)) {
    if (!first) text += ' ';
    first = false;
    AppendDecimal(text, value);
  }
}

std::string FormatParameters(const DeviceParameters& parameters) {
  std::string text;
  AppendParameters(text, parameters);
  return text;
}

std::optional<DeviceParameters> ParseParameters(std::span<const std::string_view> words) {
  // The loop indexes words by the size of values, so the count must be right first.
  if (words.size() != 6) return std::nullopt;
  std::array<std::int32_t, 6> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto value = ParseInteger(words[i], INT32_MIN, INT32_MAX);
    if (!value) return std::nullopt;
    values[i] = static_cast<std::int32_t>(*value);
  }
  return DeviceParameters{values[0], values[1], values[2], values[3], values[4], values[5]};
}

}  // namespace qv590::box
