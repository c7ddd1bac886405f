#pragma once
// The outbox's file operations on a real folder, for tests; Windows-style paths are mapped as the logger's
// test platform maps them. Counts appends, so a test sees that a call reached the disk.
#include <filesystem>
#include <string>

#include "logger/mqtt/outbox.h"

namespace qv590::testing {

class PosixOutboxFile : public logger::OutboxFile {
 public:
  std::optional<std::string> ReadAll(const std::wstring& path) override;
  bool Append(const std::wstring& path, std::string_view bytes) override;
  bool Replace(const std::wstring& path, std::string_view bytes) override;
  void Remove(const std::wstring& path) override;

  int appends = 0;
};

std::wstring WidePath(const std::filesystem::path& path);
std::string ReadFile(const std::filesystem::path& path);  // "" when absent

}  // namespace qv590::testing
