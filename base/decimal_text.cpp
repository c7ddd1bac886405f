#include "base/decimal_text.h"

#include <cstdint>

namespace qv590 {
namespace {

// The digits of value's magnitude, the last first; returns how many.
int ReversedDigits(long long value, char* digits) {
  auto magnitude = static_cast<unsigned long long>(value);
  if (value < 0) magnitude = 0 - magnitude;  // well defined for the most negative value too
  int count = 0;
  if (magnitude <= UINT32_MAX) {
    // 32-bit division: on a 32-bit target the 64-bit one is a call into the runtime.
    auto small = static_cast<std::uint32_t>(magnitude);
    do {
      digits[count++] = static_cast<char>('0' + small % 10);
      small /= 10;
    } while (small != 0);
  } else {
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  }
  return count;
}

int Padding(long long value, int width, int count) { return width - count - (value < 0 ? 1 : 0); }

}  // namespace

char* WriteDecimal(char* out, long long value, int width) {
  char digits[kMaxDecimalLength];
  int count = ReversedDigits(value, digits);
  if (value < 0) *out++ = '-';
  for (int padding = Padding(value, width, count); padding > 0; --padding) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

std::string& AppendDecimal(std::string& text, long long value, int width) {
  char digits[kMaxDecimalLength];
  int count = ReversedDigits(value, digits);
  if (value < 0) text += '-';
  const int padding = Padding(value, width, count);
  if (padding > 0) text.append(static_cast<std::size_t>(padding), '0');
  while (count > 0) text += digits[--count];
  return text;
}

}  // namespace qv590
