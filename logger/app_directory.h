#pragma once
// The folder of the running program, where the logger keeps its call logs and its setting.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv590 {

// Paths are handed to the system in buffers of this many wide characters, terminator included.
inline constexpr std::size_t kPathBufferSize = 260;

// The module path cut before its last '\'; "" if it has none.
std::wstring AppDirectory(std::wstring_view modulePath);

// Whether the path and its terminator fit a path buffer; longer paths are skipped, never cut.
constexpr bool FitsPathBuffer(std::wstring_view path) { return path.size() < kPathBufferSize; }

}  // namespace qv590
