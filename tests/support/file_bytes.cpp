/*
 * Reads and writes whole files in binary mode, so line ends and zero bytes pass unchanged.
 * ReadWholeFile and WriteWholeFile wrap ReadBytes and WriteBytes and turn their failure results
 * into exceptions.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qv590::testing {

std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::optional<std::string> bytes = ReadBytes(path);
  if (!bytes) throw std::runtime_error("cannot read " + path.string());
  // The content is moved out because *bytes is an lvalue and would otherwise be copied.
  return std::move(*bytes);
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  if (!WriteBytes(path, bytes)) throw std::runtime_error("cannot write " + path.string());
}

// "a\r\n\nb\n" gives "a", "" and "b": an empty line in the middle is kept, while the final line
// end adds no further entry.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace qv590::testing
