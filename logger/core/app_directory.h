#pragma once
// The folder of the running program, where the logger keeps its call logs and its setting.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv590::logger {

// Paths are handed to the system in buffers of this many wide characters, terminator included.
inline constexpr std::size_t kPathBufferSize = 260;

// The module path cut before its last '\'; "" if it has none.
std::wstring AppDirectory(std::wstring_view modulePath);
// The same for a module path the platform may not know: an unknown path has no folder.
std::optional<std::wstring> AppDirectoryOf(const std::optional<std::wstring>& modulePath);

// The temporary file a replacement of path is written to before it is moved over path: beside it, with a name
// of the same length, so it fits wherever the file itself does.
std::wstring ReplacementPath(std::wstring_view path);

// Whether the path and its terminator fit a path buffer; longer paths are skipped, never cut.
constexpr bool FitsPathBuffer(std::wstring_view path) { return path.size() < kPathBufferSize; }

}  // namespace qv590::logger
