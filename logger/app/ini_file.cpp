/*
 * Reads a whole file into a string in pieces of 4096 bytes, then wipes the stack buffer they
 * passed through.
 */
#include "logger/app/ini_file.h"

#include "logger/app/win32_files.h"

namespace qv590::logger {

std::optional<std::string> ReadIniBytes(const std::wstring& path) {
  // FILE_SHARE_WRITE lets this open succeed while another program holds the file open for writing.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  SecureZeroMemory(buffer, sizeof buffer);
  return bytes;
}

}  // namespace qv590::logger
