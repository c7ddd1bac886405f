#pragma once
// Everything the logger's portable code needs from the platform: the program's own path, the local clock,
// the system code page, files and the shell. The Windows build implements it with Win32 calls; tests use a
// temporary folder and fakes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv590::logger {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

enum class FileCreateResult { Written, NameTaken, Failed };

class LoggerPlatform {
 public:
  virtual ~LoggerPlatform() = default;

  // Full path of the running program; nullopt when it is not known whole (too long for a path buffer): a
  // path cut short would name some ancestor folder instead.
  virtual std::optional<std::wstring> ModulePath() = 0;
  virtual LocalTime Now() = 0;  // local date and time
  // How far the local clock is ahead of UTC now, in minutes (60 for Central Europe in winter); nullopt when the
  // system does not say.
  virtual std::optional<int> UtcOffsetMinutes() = 0;
  virtual std::wstring WidenAnsi(std::string_view text) = 0;  // through the system code page
  virtual std::string NarrowAnsi(std::wstring_view text) = 0;
  virtual void CreateDirectory(const std::wstring& path) = 0;  // outcome ignored
  // Creates the file only if no file has that name (never replaces), writes the bytes, closes it.
  virtual FileCreateResult CreateNewFile(const std::wstring& path, std::string_view bytes) = 0;
  // Opens an existing file for reading (others may read) and returns at most maxBytes; nullopt if it
  // cannot be opened.
  virtual std::optional<std::string> ReadFilePrefix(const std::wstring& path, std::size_t maxBytes) = 0;
  // Replaces the file's whole content atomically: temporary file beside it (ReplacementPath), then moved
  // over it.
  virtual bool ReplaceFile(const std::wstring& path, std::string_view bytes) = 0;
  // Shell "open" verb on the address, with the same address as parameter text, no working directory,
  // normal window; does not wait.
  virtual void OpenAddress(const std::wstring& address) = 0;
};

}  // namespace qv590::logger
