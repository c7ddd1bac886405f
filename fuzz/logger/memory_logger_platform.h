/*
 * Keeps all that a logger would do to the system inside public fields, so a run touches no disk or
 * shell and its outcome can be read back afterwards. CreateNewFile, ReplaceFile and ReadFilePrefix
 * share one map, so what one writes the next one sees.
 */
#pragma once
// A LoggerPlatform held in memory for the fuzz targets: files in a map, a Latin-1 "code page", a set clock.
#include <map>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "logger/core/logger_platform.h"

namespace qv590::testing {

class MemoryLoggerPlatform : public logger::LoggerPlatform {
 public:
  std::optional<std::wstring> ModulePath() override { return modulePath; }
  logger::LocalTime Now() override { return now; }
  std::optional<int> UtcOffsetMinutes() override { return std::nullopt; }
  // The step through unsigned char keeps high bytes from being sign-extended: 0xE9 becomes U+00E9,
  // not U+FFE9.
  std::wstring WidenAnsi(std::string_view text) override {
    std::wstring wide;
    for (const char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
  }
  // Characters above 0xFF become '?', so only Latin-1 text survives a trip through both functions.
  std::string NarrowAnsi(std::wstring_view text) override {
    std::string bytes;
    for (const wchar_t c : text) bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return bytes;
  }
  void CreateDirectory(const std::wstring&) override {}
  logger::FileCreateResult CreateNewFile(const std::wstring& path, std::string_view bytes) override {
    // emplace leaves an existing entry alone, so a taken name keeps its old bytes.
    return files.emplace(path, std::string(bytes)).second ? logger::FileCreateResult::Written
                                                          : logger::FileCreateResult::NameTaken;
  }
  std::optional<std::string> ReadFilePrefix(const std::wstring& path, std::size_t maxBytes) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    // substr clamps the length, so a file shorter than maxBytes comes back whole.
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
