#pragma once
// Whole files as bytes, for setting up what a program reads and checking what it wrote, and text as lines.
// Portable.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::testing {

// The file's bytes; nullopt when it is absent or cannot be read.
std::optional<std::string> ReadBytes(const std::filesystem::path& path);
// Replaces the file's content with bytes (creating it); false when it cannot be written.
bool WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// The same for a file that must be there: throws std::runtime_error naming the file otherwise.
std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// The lines of a text as Windows or Linux wrote it, without their line ends ("\n" or "\r\n").
std::vector<std::string> Lines(std::string_view text);

}  // namespace qv590::testing
