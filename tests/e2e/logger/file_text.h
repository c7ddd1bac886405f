#pragma once
// Whole files as bytes, for checking what the program wrote.
#include <filesystem>
#include <optional>
#include <string>

namespace ringbook_e2e {

std::optional<std::string> ReadBytes(const std::filesystem::path& path);  // nullopt if the file is absent
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ringbook_e2e
