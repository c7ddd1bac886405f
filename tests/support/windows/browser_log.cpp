/*
 * Maps the recorder's Linux path to a Windows one and marks the file's length when a BrowserLog is
 * made. Each later read loads the whole file again and splits only the bytes past that mark.
 * Waiting simply repeats this read, so nothing is cached between calls.
 */
#include "tests/support/windows/browser_log.h"

#include <windows.h>

#include "tests/support/file_bytes.h"
#include "tests/support/windows/wait.h"

namespace qv590::testing {
namespace {

std::string Variable(const char* name) {
  char value[2048] = {};
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
  // An unset variable gives 0 and one too long gives the size it needs, at least 2048; both count
  // as empty.
  return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

// The same choice as tests/fixtures/record-browser makes.
std::string RecorderFile() {
  const std::string chosen = Variable("QV590_BROWSER_LOG");
  if (!chosen.empty()) return chosen;
  const std::string prefix = Variable("WINEPREFIX");
  return (prefix.empty() ? std::string("/tmp") : prefix) + ".browser.log";
}

}  // namespace

std::filesystem::path WindowsPathOf(const std::string& unixPath) {
  using ToDos = wchar_t*(CDECL*)(const char*);
  const auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (toDos == nullptr || unixPath.empty()) return {};
  wchar_t* dosPath = toDos(unixPath.c_str());
  if (dosPath == nullptr) return {};
  std::filesystem::path result(dosPath);
  // Wine allocates the returned path on the process heap, so the caller must free it.
  HeapFree(GetProcessHeap(), 0, dosPath);
  return result;
}

BrowserLog::BrowserLog() : path_(WindowsPathOf(RecorderFile())) { start_ = ReadBytes(path_).value_or("").size(); }

std::vector<std::string> BrowserLog::Lines() const {
  const std::string text = ReadBytes(path_).value_or("");
  // With 120 bytes at the start and 180 now, the last 60 are split. A file that has shrunk gives
  // no lines, where substr would throw.
  return testing::Lines(start_ <= text.size() ? std::string_view(text).substr(start_) : std::string_view());
}

std::vector<std::string> BrowserLog::WaitForLines(std::size_t count) const {
  // A timeout is not reported here: the caller sees it as fewer than count lines.
  WaitUntil([&] { return Lines().size() >= count; });
  return Lines();
}

}  // namespace qv590::testing
