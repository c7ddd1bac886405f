/*
 * Registers a throwaway address scheme in the registry whose open command starts a recorder
 * program, and reads back the log that the recorder writes. The constructor removes any old log
 * before it registers the command, and the destructor deletes both key and log. The log is filled
 * by another process, so a test waits for its lines after causing a shell call.
 */
#include "tests/e2e/logger/shell_call_log.h"

#include <windows.h>

#include "tests/support/file_bytes.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/wait.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers

// The classes root as the shell reads it.
constexpr wchar_t kSchemeKey[] = L"Software\\Classes\\qv590shelltest";

// Creates the key with any missing parents. A null name sets the key's default value, and the size
// counts the terminating null.
bool SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
    return false;
  const LSTATUS status = RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
  return status == ERROR_SUCCESS;
}

}  // namespace

ShellCallLog::ShellCallLog() {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  log_ = std::filesystem::path(base) / (L"shell-calls-" + std::to_wstring(GetCurrentProcessId()) + L".log");
  std::error_code ignored;
  std::filesystem::remove(log_, ignored);
  // Quotes keep a path with spaces as one argument; %* stays unquoted, so the parameter text
  // splits into arguments of its own.
  const std::wstring command = L"\"" + (testing::BinFolder() / L"shell_call_recorder.exe").wstring() + L"\" \"" +
                               log_.wstring() + L"\" \"%1\" %*";
  const std::wstring key = kSchemeKey;
  // The "URL Protocol" value, though empty, is what marks the class as an address scheme.
  registered_ = SetValue(HKEY_LOCAL_MACHINE, key, L"URL Protocol", L"") &&
                SetValue(HKEY_LOCAL_MACHINE, key + L"\\shell\\open\\command", nullptr, command);
}

ShellCallLog::~ShellCallLog() {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSchemeKey);
  std::error_code ignored;
  std::filesystem::remove(log_, ignored);
}

std::vector<std::string> ShellCallLog::Arguments() const { return testing::Lines(ReadBytes(log_).value_or("")); }

std::vector<std::string> ShellCallLog::WaitForArguments(std::size_t count) const {
  // The wait's result is dropped: after a timeout the caller gets the lines there are and must
  // check their number.
  WaitUntil([&] { return Arguments().size() >= count; });
  return Arguments();
}

}  // namespace qv590::e2e
