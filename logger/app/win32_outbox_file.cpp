#include "logger/app/win32_outbox_file.h"

#include "logger/app/win32_files.h"

namespace qv590::logger {
namespace {

HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<std::string> Win32OutboxFile::ReadAll(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string();
  }
  return ReadWholeFile(path);
}

bool Win32OutboxFile::Append(const std::wstring& path, std::string_view bytes) {
  FileHandle file(OpenFile(path, FILE_APPEND_DATA, OPEN_ALWAYS));
  if (!file.Valid() || !WriteAll(file.Get(), bytes)) return false;
  const bool first = appended_.empty();
  appended_ = path;
  if (first) onAppended();
  return true;
}

void Win32OutboxFile::FlushAppended() {
  if (appended_.empty()) return;
  // Any handle's flush writes the file's cached data.
  FileHandle file(OpenFile(appended_, GENERIC_WRITE, OPEN_EXISTING));
  if (file.Valid()) FlushFileBuffers(file.Get());
  appended_.clear();
}

bool Win32OutboxFile::Replace(const std::wstring& path, std::string_view bytes) {
  // The new file is flushed before it takes the old one's place: what was appended needs no flush of its own.
  if (!ReplaceFileAtomically(path, bytes)) return false;
  if (path == appended_) appended_.clear();
  return true;
}

void Win32OutboxFile::Remove(const std::wstring& path) {
  if (path == appended_) appended_.clear();
  DeleteFileW(path.c_str());
}

}  // namespace qv590::logger
