#include "logger/app/win32_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "logger/core/app_directory.h"

namespace qv590::logger {
namespace {

// Renames the open file over target in one request on its handle. MoveFileEx would open the file again by
// name and look both paths up once more: on every keystroke that costs as much as the write itself.
bool RenameOver(HANDLE file, const std::wstring& target) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool ReplaceFileAtomically(const std::wstring& path, std::string_view bytes) {
  const std::wstring temporary = ReplacementPath(path);
  FileHandle file(CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  if (WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get())) {
    if (RenameOver(file.Get(), path)) return true;
    // A system that refuses the rename on the handle: the same replace by name, once the file is closed.
    file.Close();
    const DWORD replace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExW(temporary.c_str(), path.c_str(), replace)) return true;
  }
  file.Close();
  DeleteFileW(temporary.c_str());
  return false;
}

}  // namespace qv590::logger
