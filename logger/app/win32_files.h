#pragma once
// Ringbook's file reads and writes with Win32 calls, shared by the setting, the call logs, ringbook.ini, the
// phonebooks, the CA file and the MQTT outbox.
#include "logger/app/windows_headers.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv590::logger {

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  void Close() {
    if (Valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  // Closes the handle held and holds this one.
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  // The handle, no longer closed here.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

enum class LargerFile { Refused, Cut };
// The file's bytes (others may read, write and delete it meanwhile). nullopt when it cannot be opened, when a
// read fails (a read cut short is never taken for the whole file) and, if larger is Refused, when it holds more
// than maxBytes; with Cut, its first maxBytes. A file that shrank meanwhile gives what it still holds. The bytes
// are read into storage reserved once, and wiped on a failure: the file may hold a password.
std::optional<std::string> ReadWholeFile(const std::wstring& path, std::size_t maxBytes = SIZE_MAX,
                                         LargerFile larger = LargerFile::Refused);

// Writes every byte, in chunks the system accepts; false when a write fails.
bool WriteAll(HANDLE file, std::string_view bytes);

// Replaces path's content so that readers see the old bytes or the new ones, never a half-written file: the
// new bytes go into a temporary file beside it (a name no longer than path's own), reach the disk, and only
// then take the name. False, with the temporary file gone, when any step fails.
bool ReplaceFileAtomically(const std::wstring& path, std::string_view bytes);

}  // namespace qv590::logger
