/*
 * Keeps history files in one directory of the host and reports failures through return values: an
 * empty list, nullopt or false.
 */
#include "tests/unit/logger/history/directory_history_folder.h"

#include <fstream>
#include <system_error>

namespace qv590::testing {

std::vector<std::string> DirectoryHistoryFolder::List() {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code, a directory that cannot be opened gives an end iterator instead of
  // throwing, so the list is simply empty.
  for (const auto& entry : std::filesystem::directory_iterator(path_, error))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  return names;
}

std::optional<std::string> DirectoryHistoryFolder::Read(std::string_view name) {
  // Opened at its end, so that tellg below gives the size; reading then needs the seek back to 0.
  std::ifstream file(path_ / std::string(name), std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

bool DirectoryHistoryFolder::Append(std::string_view name, std::string_view start, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(path_, error);
  const std::filesystem::path file = path_ / std::string(name);
  // The start text goes only into a new or empty file. The exists test is needed because file_size
  // of an absent file returns an error value, not 0.
  const bool empty = !std::filesystem::exists(file, error) || std::filesystem::file_size(file, error) == 0;
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) return false;
  if (empty) out.write(start.data(), static_cast<std::streamsize>(start.size()));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Pushes the bytes out now, so that a failed write is seen before the append is counted and
  // reported as done.
  out.flush();
  if (!out) return false;
  ++appends;
  return true;
}

bool DirectoryHistoryFolder::Delete(std::string_view name) {
  std::error_code error;
  return std::filesystem::remove(path_ / std::string(name), error);
}

}  // namespace qv590::testing
