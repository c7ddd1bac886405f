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

namespace {

DWORD WINAPI FlushAndClose(void* file) {
  FlushFileBuffers(static_cast<HANDLE>(file));
  CloseHandle(static_cast<HANDLE>(file));
  return 0;
}

// Flushes the file on a worker thread and closes it there; false (the handle still open) when no worker takes it.
bool FlushOffThread(HANDLE file) { return QueueUserWorkItem(FlushAndClose, file, WT_EXECUTEDEFAULT) != FALSE; }

}  // namespace

bool Win32HistoryFolder::Append(std::string_view name, std::string_view start, std::string_view bytes) {
  const std::wstring path = PathOf(name);
  if (path.empty()) return false;
  if (path != path_ || !file_.Valid()) {
    CloseMonth();
    CreateDirectoryW(folder_.c_str(), nullptr);  // there already, or refused: the open below tells
    // Others may read and write it while it is open, not delete it: rows appended to a file deleted under the
    // open handle would be lost without a word. Ringbook closes it before it deletes a month itself.
    FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) return false;
    file_.Reset(file.Release());
    path_ = path;
    started_ = size.QuadPart != 0;
  }
  const bool first = !appended_;
  // A write that fails closes the file: the next append opens it again and looks at its size afresh.
  if (!started_ && !WriteAll(file_.Get(), start)) {
    CloseMonth();
    return false;
  }
  started_ = true;
  appended_ = true;
  if (!WriteAll(file_.Get(), bytes)) {
    CloseMonth();
    return false;
  }
  if (first) onAppended();
  return true;
}

void Win32HistoryFolder::FlushAppended() {
  if (!appended_ || !file_.Valid()) return;
  appended_ = false;
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), file_.Get(), GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    if (FlushOffThread(copy)) return;
    CloseHandle(copy);
  }
  FlushFileBuffers(file_.Get());
}

void Win32HistoryFolder::CloseMonth() {
  if (file_.Valid() && appended_ && FlushOffThread(file_.Get()))
    file_.Release();
  else if (file_.Valid() && appended_)
    FlushFileBuffers(file_.Get());
  file_.Close();
  path_.clear();
  appended_ = false;
}

void Win32HistoryFolder::Close() {
  if (file_.Valid() && appended_) FlushFileBuffers(file_.Get());
  appended_ = false;
  CloseMonth();
}

bool Win32HistoryFolder::Delete(std::string_view name) {
  const std::wstring path = PathOf(name);
  if (path.empty()) return false;
  if (path == path_) CloseMonth();
  return DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace qv590::logger
