#pragma once
// Reading text the library wrote into a caller-owned buffer.
#include <cstddef>
#include <string>

namespace qv590 {

// The text ends at the first NUL within the buffer or at its last byte, whichever comes first, so a library
// that fills the whole buffer without a terminator cannot make us read past it.
inline std::string ReadLibraryText(const char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return {};
  std::size_t length = 0;
  while (length + 1 < size && buffer[length] != '\0') ++length;
  return std::string(buffer, length);
}

template <std::size_t N>
std::string ReadLibraryText(const char (&buffer)[N]) {
  return ReadLibraryText(buffer, N);
}

}  // namespace qv590
