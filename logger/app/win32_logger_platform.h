#pragma once
// The logger's platform on Windows: the program's path, the local clock, the system code page, files
// and the shell's "open" verb.
#include "logger/app/windows_headers.h"

#include "logger/core/logger_platform.h"

namespace qv590::logger {

class Win32LoggerPlatform final : public LoggerPlatform {
 public:
  std::optional<std::wstring> ModulePath() override;
  LocalTime Now() override;
  std::optional<int> UtcOffsetMinutes() override;
  std::wstring WidenAnsi(std::string_view text) override;
  std::string NarrowAnsi(std::wstring_view text) override;
  void CreateDirectory(const std::wstring& path) override;
  FileCreateResult CreateNewFile(const std::wstring& path, std::string_view bytes) override;
  std::optional<std::string> ReadFilePrefix(const std::wstring& path, std::size_t maxBytes) override;
  bool ReplaceFile(const std::wstring& path, std::string_view bytes) override;
  void OpenAddress(const std::wstring& address) override;
};

}  // namespace qv590::logger
