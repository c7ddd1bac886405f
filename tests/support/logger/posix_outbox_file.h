#pragma once
// The outbox's file operations on a real folder, for tests; Windows-style paths are mapped as the logger's
// test platform maps them. Counts appends and what is written, so a test sees that a call reached the disk and
// what the outbox costs; can cut an append short, as a full disk or a crash does.
#include <filesystem>
#include <optional>
#include <string>

#include "logger/desk/outbox.h"

namespace qv590::testing {

class PosixOutboxFile : public logger::OutboxFile {
 public:
  std::optional<std::string> ReadAll(const std::wstring& path) override;
  bool Append(const std::wstring& path, std::string_view bytes) override;
  bool Replace(const std::wstring& path, std::string_view bytes) override;
  void Remove(const std::wstring& path) override;

  int appends = 0;
  int replaces = 0;
  std::size_t bytesWritten = 0;
  // The next append writes only this many bytes and fails.
  std::optional<std::size_t> cutNextAppendAt;
};

std::wstring WidePath(const std::filesystem::path& path);
std::string ReadFile(const std::filesystem::path& path);  // "" when absent

}  // namespace qv590::testing
