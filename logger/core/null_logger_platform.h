#pragma once
// A LoggerPlatform that does nothing and answers as a machine with nothing to tell: the program's path is not
// known, the clock stands at 2000-01-01 00:00:00 of no known zone, the code page is ASCII ('?' for any other
// character), directories and shell calls are ignored, no file is there to read and none can be written. Stand-ins for
// tests, fuzz targets and benchmarks derive from it and override only what they need.
#include <cstdint>

#include "base/utf8.h"
#include "logger/core/logger_platform.h"

namespace qv590::logger {

class NullLoggerPlatform : public LoggerPlatform {
 public:
  std::optional<std::wstring> ModulePath() override { return std::nullopt; }
  LocalTime Now() override { return {2000, 1, 1, 0, 0, 0}; }
  std::optional<int> UtcOffsetMinutes() override { return std::nullopt; }
  std::wstring WidenAnsi(std::string_view text) override {
    std::wstring wide = WidenAscii(text);
    for (wchar_t& c : wide)
      if (c >= 0x80) c = L'?';
    return wide;
  }
  std::string NarrowAnsi(std::wstring_view text) override {
    std::string bytes(text.size(), '?');
    for (std::size_t i = 0; i < text.size(); ++i)
      if (static_cast<std::uint32_t>(text[i]) < 0x80) bytes[i] = static_cast<char>(text[i]);
    return bytes;
  }
  void CreateDirectory(const std::wstring&) override {}
  FileCreateResult CreateNewFile(const std::wstring&, std::string_view) override { return FileCreateResult::Failed; }
  std::optional<std::string> ReadFilePrefix(const std::wstring&, std::size_t) override { return std::nullopt; }
  bool ReplaceFile(const std::wstring&, std::string_view) override { return false; }
  void OpenAddress(const std::wstring&) override {}
};

}  // namespace qv590::logger
