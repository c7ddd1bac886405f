/*
 * Gives a test its own browser log: the constructor creates an empty file and publishes its Unix
 * path in the environment, the readers parse that file afresh on each call, and the destructor
 * removes the variable.
 */
#include "browser_log.h"

#include <windows.h>

#include <sstream>

#include "file_text.h"
#include "wait_until.h"

namespace ringbook_e2e {
namespace {

// Wine's own export that maps a Windows path to the Linux one; absent on Windows itself.
std::string UnixPath(const std::filesystem::path& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  const auto toUnix =
      reinterpret_cast<ToUnix>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                                                       "wine_get_unix_file_name")));
  if (toUnix == nullptr) return {};
  char* unixPath = toUnix(path.c_str());
  if (unixPath == nullptr) return {};
  std::string result(unixPath);
  // Wine allocates the returned string on the process heap, so it is freed there, after the copy.
  HeapFree(GetProcessHeap(), 0, unixPath);
  return result;
}

}  // namespace

BrowserLog::BrowserLog(const std::filesystem::path& folder)
    : path_(folder / "browser.log"), unixPath_(UnixPath(path_)) {
  WriteBytes(path_, "");
  SetEnvironmentVariableA("QV590_BROWSER_LOG", unixPath_.c_str());
}

BrowserLog::~BrowserLog() { SetEnvironmentVariableA("QV590_BROWSER_LOG", nullptr); }

std::vector<std::string> BrowserLog::Lines() const {
  std::vector<std::string> lines;
  std::istringstream text(ReadBytes(path_).value_or(""));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> BrowserLog::WaitForLines(std::size_t count) const {
  // The wait's result is dropped and the file read again, so callers must check the size
  // themselves.
  WaitUntil([&] { return Lines().size() >= count; });
  return Lines();
}

}  // namespace ringbook_e2e
