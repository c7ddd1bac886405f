#pragma once
// A LoggerPlatform held in memory for the fuzz targets: files in a map, a Latin-1 "code page", a set clock.
#include <map>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "logger/core/null_logger_platform.h"
#include "tests/support/latin1_code_page.h"

namespace qv590::testing {

class MemoryLoggerPlatform : public logger::NullLoggerPlatform {
 public:
  std::optional<std::wstring> ModulePath() override { return modulePath; }
  logger::LocalTime Now() override { return now; }
  std::optional<int> UtcOffsetMinutes() override { return std::nullopt; }
  std::wstring WidenAnsi(std::string_view text) override { return WidenLatin1(text); }
  std::string NarrowAnsi(std::wstring_view text) override { return NarrowLatin1(text); }
  logger::FileCreateResult CreateNewFile(const std::wstring& path, std::string_view bytes) override {
    return files.emplace(path, std::string(bytes)).second ? logger::FileCreateResult::Written
                                                          : logger::FileCreateResult::NameTaken;
  }
  std::optional<std::string> ReadFilePrefix(const std::wstring& path, std::size_t maxBytes) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second.substr(0, maxBytes);
  }
  bool ReplaceFile(const std::wstring& path, std::string_view bytes) override {
    files[path] = std::string(bytes);
    return true;
  }
  void OpenAddress(const std::wstring& address) override { openedAddresses.push_back(address); }

  std::wstring modulePath = L"C:\\Tools\\Ringbook.exe";
  logger::LocalTime now{2017, 3, 5, 14, 7, 9};
  std::map<std::wstring, std::string> files;
  std::vector<std::wstring> openedAddresses;
};

}  // namespace qv590::testing
