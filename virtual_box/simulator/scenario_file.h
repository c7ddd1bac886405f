#pragma once
// The scenario files the box itself plays ("COMMAND play FILE" from any client of its port): only files inside
// the box's scenario folder, named so that no platform reads them as something else. A UNC path would make
// Windows log in to another host with the user's credentials, a device name (CON, COM1) would block the box.
// Portable.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv590::box {

inline constexpr std::size_t kMaxScenarioBytes = 1 << 20;

struct ScenarioPath {
  std::string path;   // the folder joined with the checked relative path; empty when refused
  std::string error;  // why the name was refused
};

// Checks a requested name by its text alone, touching no file: a relative path inside folder, or an absolute
// one that starts with folder. Refused: UNC and device-namespace paths (\\server\share, //host, \\.\, \\?\),
// drive-relative paths (C:x), streams and other colons, ".." and every name part ending in a dot or a blank
// (Windows drops those, so ".. " is ".."), device names as any part (CON, PRN, AUX, NUL, COM0-9, LPT0-9 with or
// without an extension, CONIN$, CONOUT$, CLOCK$), absolute paths outside folder. Both / and \ separate parts.
ScenarioPath CheckScenarioPath(std::string_view folder, std::string_view requested);

struct ScenarioText {
  std::optional<std::string> text;
  std::string error;
};

// Reads a scenario the box plays: the name checked as above, then the file must be a regular file that still
// lies inside the folder once links are followed, of at most kMaxScenarioBytes.
ScenarioText ReadBoxScenario(const std::string& folder, std::string_view requested);

enum class FileRead { Read, CannotRead, TooLarge };
// The platform's part (scenario_file_posix.cpp, scenario_file_win.cpp): reads path into text when it is a regular
// file (never waiting on a pipe or a device) that lies inside folder once links are followed, of at most maxBytes.
FileRead ReadRegularFileInside(const std::string& folder, const std::string& path, std::size_t maxBytes,
                               std::string& text);

}  // namespace qv590::box
