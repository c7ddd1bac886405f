#include "logger/app/win32_outbox_file.h"

#include "logger/app/win32_files.h"

namespace qv590::logger {
namespace {

HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<std::string> Win32OutboxFile::ReadAll(const std::wstring& path) {
  FileHandle file(OpenFile(path, GENERIC_READ, OPEN_EXISTING));
  if (!file.Valid()) return std::nullopt;
  std::string content;
  char buffer[8192];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
  return content;
}

bool Win32OutboxFile::Append(const std::wstring& path, std::string_view bytes) {
  FileHandle file(OpenFile(path, FILE_APPEND_DATA, OPEN_ALWAYS));
  return file.Valid() && WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
}

bool Win32OutboxFile::Replace(const std::wstring& path, std::string_view bytes) {
  return ReplaceFileAtomically(path, bytes);
}

void Win32OutboxFile::Remove(const std::wstring& path) { DeleteFileW(path.c_str()); }

}  // namespace qv590::logger
