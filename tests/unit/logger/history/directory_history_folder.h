#pragma once
// The call history's folder as a directory of the host, through std::filesystem: for the unit tests and the
// benchmark, which run natively.
#include <filesystem>

#include "logger/history/history_folder.h"

namespace qv590::testing {

class DirectoryHistoryFolder final : public history::HistoryFolder {
 public:
  explicit DirectoryHistoryFolder(std::filesystem::path path) : path_(std::move(path)) {}

  std::vector<std::string> List() override;
  std::optional<std::string> Read(std::string_view name) override;
  bool Append(std::string_view name, std::string_view start, std::string_view bytes) override;
  bool Delete(std::string_view name) override;

  int appends = 0;  // Append calls that wrote

 private:
  std::filesystem::path path_;
};

}  // namespace qv590::testing
