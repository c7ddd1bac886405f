#pragma once
// Text in a caller-owned buffer of the library's binary interface: at most size-1 bytes, then a NUL. Both
// directions keep to the buffer, whatever the other side wrote into it or handed over.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace qv590 {

// The text ends at the first NUL within the buffer or at its last byte, whichever comes first, so a library
// that fills the whole buffer without a terminator cannot make us read past it. A view into the buffer.
constexpr std::string_view ReadLibraryText(const char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return {};
  const char* end = std::char_traits<char>::find(buffer, size - 1, '\0');
  return {buffer, end != nullptr ? static_cast<std::size_t>(end - buffer) : size - 1};
}

template <std::size_t N>
constexpr std::string_view ReadLibraryText(const char (&buffer)[N]) {
  return ReadLibraryText(buffer, N);
}

// Copies text into a caller's buffer: at most size-1 bytes, then a NUL. Returns the bytes copied (0 for a null
// buffer or a size of 0, where nothing is written).
constexpr std::size_t WriteLibraryText(std::string_view text, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const std::size_t length = text.size() < size ? text.size() : size - 1;
  std::copy_n(text.data(), length, buffer);
  buffer[length] = '\0';
  return length;
}

}  // namespace qv590
