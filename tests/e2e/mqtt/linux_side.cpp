/*
 * Lets a test under Wine run host commands and see their results through files. A SharedFolder
 * gives one folder's path in both notations, StartShell passes a command to sh as a single
 * argument, and RunShell learns of its end from a marker file it polls for.
 */
#include "tests/e2e/mqtt/linux_side.h"

#include <windows.h>

#include <atomic>

#include "tests/support/windows/wait.h"

namespace qv590::e2e {

SharedFolder::SharedFolder() {
  static std::atomic<int> serial{0};
  // The process id separates test programs running at once, and serial the folders within one: the
  // second in process 320 ends in -320-1.
  linux_ = "/tmp/qv590-mqtt-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
  std::filesystem::remove_all(WindowsPath(""));
  std::filesystem::create_directories(WindowsPath(""));
}

SharedFolder::~SharedFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(WindowsPath(""), ignored);
}

std::filesystem::path SharedFolder::WindowsPath(const std::string& name) const {
  std::string path = "Z:" + LinuxPath(name);
  for (char& c : path)
    if (c == '/') c = '\\';
  return std::filesystem::path(path);
}

std::string SharedFolder::LinuxPath(const std::string& name) const {
  return name.empty() ? linux_ : linux_ + "/" + name;
}

bool StartShell(const std::string& command) {
  // The command is UTF-8 (a password or a desk name beyond ASCII); Wine hands it on to the host as UTF-8.
  std::wstring wide(command.size(), L'\0');
  // UTF-16 needs no more units than UTF-8 has bytes, so the buffer suffices: the euro sign's three
  // bytes become one unit, and the resize cuts the rest.
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, command.data(), static_cast<int>(command.size()),
                                                           wide.data(), static_cast<int>(wide.size()))));
  std::wstring commandLine = L"Z:\\bin\\sh -c \"";
  for (const wchar_t c : wide) {
    if (c == L'"' || c == L'\\') commandLine += L'\\';
    commandLine += c;
  }
  commandLine += L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process))
    return false;
  // For a host program Wine hands back no usable handles; close whatever came.
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  return true;
}

bool RunShell(const SharedFolder& folder, const std::string& command, std::chrono::milliseconds limit) {
  static std::atomic<int> serial{0};
  const std::string marker = "done-" + std::to_string(serial++);
  // The parentheses keep an exit inside command from skipping touch, and the semicolon makes the
  // marker whatever the status: true means finished, not succeeded. After a timeout the command is
  // not ended.
  if (!StartShell("(" + command + "); touch " + Quoted(folder.LinuxPath(marker)))) return false;
  return testing::WaitUntil([&] { return std::filesystem::exists(folder.WindowsPath(marker)); }, limit);
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
  // reopens: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const std::filesystem::path& path) { return testing::ReadBytes(path).value_or(""); }

}  // namespace qv590::e2e
