/*
 * Answers the logger's questions about its path, the clock and the code page, and does its file
 * work, by direct Win32 calls. The class holds no state, so its methods need no order among
 * themselves. File handles opened here sit in a FileHandle, which closes them on every return
 * path.
 */
#include "logger/app/win32_logger_platform.h"

#include "logger/app/windows_headers.h"

#include <algorithm>

#include "logger/app/win32_files.h"
#include "logger/core/app_directory.h"
#include "win32/text.h"

namespace qv590::logger {

std::optional<std::wstring> Win32LoggerPlatform::ModulePath() {
  wchar_t path[kPathBufferSize] = {};
  // A successful call need not reset the last error: a stale ERROR_INSUFFICIENT_BUFFER would make
  // a whole path look cut below.
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(kPathBufferSize));
  // A path that fills the buffer was cut (and may lack its terminator): its folder is not known.
  const bool cut = length >= kPathBufferSize || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  if (length == 0 || cut) return std::nullopt;
  return std::wstring(path, length);
}

std::optional<int> Win32LoggerPlatform::UtcOffsetMinutes() {
  TIME_ZONE_INFORMATION zone{};
  LONG bias = 0;  // minutes to add to the local time for UTC
  switch (GetTimeZoneInformation(&zone)) {
    case TIME_ZONE_ID_INVALID: return std::nullopt;
    case TIME_ZONE_ID_DAYLIGHT: bias = zone.Bias + zone.DaylightBias; break;
    case TIME_ZONE_ID_STANDARD: bias = zone.Bias + zone.StandardBias; break;
    default: bias = zone.Bias; break;  // no daylight saving time in this zone
  }
  // Windows gives the minutes from local time to UTC, the result is the reverse: Bias -60 with
  // DaylightBias -60 makes -120 and returns 120.
  return static_cast<int>(-bias);
}

LocalTime Win32LoggerPlatform::Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::wstring Win32LoggerPlatform::WidenAnsi(std::string_view text) { return win32::WidenAnsi(text); }

std::string Win32LoggerPlatform::NarrowAnsi(std::wstring_view text) { return win32::NarrowAnsi(text); }

void Win32LoggerPlatform::CreateDirectory(const std::wstring& path) { CreateDirectoryW(path.c_str(), nullptr); }

FileCreateResult Win32LoggerPlatform::CreateNewFile(const std::wstring& path, std::string_view bytes) {
  // CREATE_NEW tests the name and creates the file in one step, so a file already there is never
  // overwritten. NameTaken is kept apart from Failed so that a caller can try another name.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return taken ? FileCreateResult::NameTaken : FileCreateResult::Failed;
  }
  // The name is used from here on, whether or not every byte reached the disk.
  WriteAll(file.Get(), bytes);
  return FileCreateResult::Written;
}

std::optional<std::string> Win32LoggerPlatform::ReadFilePrefix(const std::wstring& path, std::size_t maxBytes) {
  FileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return std::nullopt;
  // The whole of maxBytes is allocated before reading, however short the file is; the resize below
  // trims it.
  std::string bytes(maxBytes, '\0');
  std::size_t filled = 0;
  while (filled < maxBytes) {
    DWORD read = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(maxBytes - filled, 1u << 20));
    // A read that fails ends the loop as the file's end does: the caller gets the bytes read so
    // far, perhaps none, and nullopt only when the open failed.
    if (!ReadFile(file.Get(), bytes.data() + filled, chunk, &read, nullptr) || read == 0) break;
    filled += read;
  }
  bytes.resize(filled);
  return bytes;
}

bool Win32LoggerPlatform::ReplaceFile(const std::wstring& path, std::string_view bytes) {
  return ReplaceFileAtomically(path, bytes);
}

void Win32LoggerPlatform::OpenAddress(const std::wstring& address) {
  ShellExecuteW(nullptr, L"open", address.c_str(), address.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace qv590::logger
