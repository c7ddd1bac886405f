#pragma once
// What the call history needs of the platform: the files of its one folder, listed, read, appended to and
// deleted. Windows implements it with Win32 calls (logger/app), tests with a temporary folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::history {

class HistoryFolder {
 public:
  virtual ~HistoryFolder() = default;
  // The names of the files in the folder; empty when it does not exist or cannot be read.
  virtual std::vector<std::string> List() = 0;
  // A file's bytes; nullopt when it cannot be read.
  virtual std::optional<std::string> Read(std::string_view name) = 0;
  // Appends bytes to the file, making the folder and the file as needed; a file that is new or empty first
  // gets start. False when the bytes could not all be written.
  virtual bool Append(std::string_view name, std::string_view start, std::string_view bytes) = 0;
  virtual bool Delete(std::string_view name) = 0;
};

// No folder: nothing listed, nothing read, every write refused.
class NullHistoryFolder : public HistoryFolder {
 public:
  std::vector<std::string> List() override { return {}; }
  std::optional<std::string> Read(std::string_view) override { return std::nullopt; }
  bool Append(std::string_view, std::string_view, std::string_view) override { return false; }
  bool Delete(std::string_view) override { return false; }
};

}  // namespace qv590::history
