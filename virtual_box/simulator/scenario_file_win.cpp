/*
 * Reads a file into memory only once its open handle proves to be a disk file below the folder.
 * Folder and file are opened first, and the names Windows reports for the two handles are then
 * compared, so the checks and the reading concern the same object even if the path is re-pointed
 * meanwhile. The caller's text stays untouched until type, place and size have passed.
 */
#include <windows.h>

#include <string>

#include "virtual_box/simulator/scenario_file.h"

namespace qv590::box {
namespace {

struct Handle {
  HANDLE value;
  ~Handle() {
    // CreateFileA reports failure as INVALID_HANDLE_VALUE, not as null.
    if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

// The name the system reached the object by, every link and junction followed; empty on failure.
std::string FinalPath(HANDLE handle) {
  std::string path(32768, '\0');
  const DWORD length = GetFinalPathNameByHandleA(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  // On success the length leaves out the terminator; when the buffer is too small it is the size
  // needed, so a length reaching the buffer's size means failure.
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return path;
}

bool StartsWithFolder(const std::string& path, const std::string& folder) {
  // The separator must follow the folder's name directly: for C:\box, C:\box\a.txt passes but
  // C:\boxes\a.txt does not.
  if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != '\\') return false;
  return lstrcmpiA(path.substr(0, folder.size()).c_str(), folder.c_str()) == 0;
}

}  // namespace

FileRead ReadRegularFileInside(const std::string& folder, const std::string& path, std::size_t maxBytes,
                               std::string& text) {
  // Opening a directory needs FILE_FLAG_BACKUP_SEMANTICS; access 0 is enough to ask for its name.
  const Handle folderHandle{CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (folderHandle.value == INVALID_HANDLE_VALUE) return FileRead::CannotRead;
  const Handle file{
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.value == INVALID_HANDLE_VALUE || GetFileType(file.value) != FILE_TYPE_DISK) return FileRead::CannotRead;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.value, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return FileRead::CannotRead;
  if (!StartsWithFolder(FinalPath(file.value), FinalPath(folderHandle.value))) return FileRead::CannotRead;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.value, &size) || size.QuadPart < 0) return FileRead::CannotRead;
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) return FileRead::TooLarge;
  text.assign(maxBytes + 1, '\0');  // one byte more shows a file that grew meanwhile
  std::size_t read = 0;
  while (read < text.size()) {
    DWORD got = 0;
    if (!ReadFile(file.value, text.data() + read, static_cast<DWORD>(text.size() - read), &got, nullptr))
      return FileRead::CannotRead;
    if (got == 0) break;
    read += got;
  }
  // With maxBytes 4 the buffer holds 5: reading a fifth byte means too large.
  if (read > maxBytes) return FileRead::TooLarge;
  text.resize(read);
  return FileRead::Read;
}

}  // namespace qv590::box
