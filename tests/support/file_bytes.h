#pragma once
// Whole files as bytes, for setting up what a program reads and checking what it wrote. Portable.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv590::testing {

// The file's bytes; nullopt when it is absent or cannot be read.
std::optional<std::string> ReadBytes(const std::filesystem::path& path);
// Replaces the file's content with bytes (creating it); false when it cannot be written.
bool WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// The same for a file that must be there: throws std::runtime_error naming the file otherwise.
std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qv590::testing
