#pragma once
// A LoggerPlatform over a real temporary folder, for tests. Windows paths map onto POSIX ones ('\' -> '/');
// the "system code page" is Latin-1 (one byte per character, '?' for what it cannot hold). The clock and
// the shell are fakes the test sets and inspects.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "logger/core/logger_platform.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"

namespace qv590::testing {

// The folder as the logger sees it: separators turned into '\'.
std::wstring WindowsStylePath(const std::filesystem::path& path);
std::filesystem::path PosixPath(const std::wstring& windowsPath);

// A new folder below root whose path as the logger sees it, then tail (L"\\url.usb") and a terminator, take
// exactly pathBufferChars characters.
std::filesystem::path FolderForPathLength(const std::filesystem::path& root, std::wstring_view tail,
                                          std::size_t pathBufferChars);

class PosixLoggerPlatform : public logger::LoggerPlatform {
 public:
  // The running program is `programName` in `folder`.
  explicit PosixLoggerPlatform(const std::filesystem::path& folder, const std::wstring& programName = L"Ringbook.exe");

  std::optional<std::wstring> ModulePath() override;
  logger::LocalTime Now() override;
  std::optional<int> UtcOffsetMinutes() override { return utcOffset; }
  std::wstring WidenAnsi(std::string_view text) override;
  std::string NarrowAnsi(std::wstring_view text) override;
  void CreateDirectory(const std::wstring& path) override;
  logger::FileCreateResult CreateNewFile(const std::wstring& path, std::string_view bytes) override;
  std::optional<std::string> ReadFilePrefix(const std::wstring& path, std::size_t maxBytes) override;
  bool ReplaceFile(const std::wstring& path, std::string_view bytes) override;
  void OpenAddress(const std::wstring& address) override;

  std::optional<std::wstring> modulePath;  // nullopt: the program's path is not known
  logger::LocalTime now{2017, 3, 5, 14, 7, 9};
  std::optional<int> utcOffset;  // unknown unless a test sets it
  bool tickOnEveryRead = false;  // each reading of the clock moves it on by a second, after it was read
  std::vector<std::wstring> openedAddresses;
  std::vector<std::wstring> createdDirectories;
  std::vector<std::wstring> readPaths;      // ReadFilePrefix
  std::vector<std::wstring> replacedPaths;  // ReplaceFile
  int fileCreations = 0;                    // calls of CreateNewFile
};

}  // namespace qv590::testing
