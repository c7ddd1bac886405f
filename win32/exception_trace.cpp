#include "win32/exception_trace.h"

#include <windows.h>

#include <exception>

namespace qv590::win32 {
namespace {

// Appends text to the line while it fits, keeping room for the terminator.
template <std::size_t kSize>
void Append(char (&line)[kSize], std::size_t& length, const char* text) {
  while (*text != '\0' && length + 1 < kSize) line[length++] = *text++;
  line[length] = '\0';
}

}  // namespace

void TraceCaughtException(const char* where) noexcept {
  const char* what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& exception) {
    what = exception.what();
  } catch (...) {
  }
  char line[256];
  std::size_t length = 0;
  Append(line, length, where);
  Append(line, length, ": ");
  Append(line, length, what);
  Append(line, length, "\n");
  OutputDebugStringA(line);
}

}  // namespace qv590::win32
