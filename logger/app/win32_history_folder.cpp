#include "logger/app/win32_history_folder.h"

#include "logger/app/win32_files.h"

namespace qv590::logger {

std::wstring Win32HistoryFolder::PathOf(std::string_view name) const {
  if (name.empty() || name.size() > 64) return {};
  std::wstring path = folder_ + L"\\";
  for (const char c : name) {
    if (c <= ' ' || c > '~' || c == '\\' || c == '/' || c == ':') return {};
    path += static_cast<wchar_t>(c);
  }
  return path;
}

std::vector<std::string> Win32HistoryFolder::List() {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    std::string name;
    bool ascii = true;
    for (const wchar_t* c = found.cFileName; *c != L'\0'; ++c) {
      if (*c >= 0x80) ascii = false;
      name += static_cast<char>(*c & 0x7F);
    }
    if (ascii) names.push_back(std::move(name));  // a month file's name is ASCII
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::optional<std::string> Win32HistoryFolder::Read(std::string_view name) {
  const std::wstring path = PathOf(name);
  if (path.empty()) return std::nullopt;
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > (1ll << 30)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr) ||
        read == 0)
      break;
    done += read;
  }
  bytes.resize(done);  // a file that shrank meanwhile: what was there
  return bytes;
}

bool Win32HistoryFolder::Append(std::string_view name, std::string_view start, std::string_view bytes) {
  const std::wstring path = PathOf(name);
  if (path.empty()) return false;
  CreateDirectoryW(folder_.c_str(), nullptr);  // there already, or refused: the open below tells
  FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) return false;
  if (size.QuadPart == 0 && !WriteAll(file.Get(), start)) return false;
  if (!WriteAll(file.Get(), bytes)) return false;
  const bool first = appended_.empty();
  appended_ = path;
  if (first) onAppended();
  return true;
}

void Win32HistoryFolder::FlushAppended() {
  if (appended_.empty()) return;
  // Any handle's flush writes the file's cached data.
  FileHandle file(CreateFileW(appended_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Valid()) FlushFileBuffers(file.Get());
  appended_.clear();
}

bool Win32HistoryFolder::Delete(std::string_view name) {
  const std::wstring path = PathOf(name);
  if (path.empty()) return false;
  if (path == appended_) appended_.clear();
  return DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace qv590::logger
