#include "tests/e2e/mqtt/linux_side.h"

#include <windows.h>

#include <atomic>

#include "tests/support/windows/wait.h"

namespace qv590::e2e {

SharedFolder::SharedFolder() {
  static std::atomic<int> serial{0};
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
  std::wstring commandLine = L"Z:\\bin\\sh -c \"";
  for (const char c : command) {
    if (c == '"' || c == '\\') commandLine += L'\\';
    commandLine += static_cast<wchar_t>(static_cast<unsigned char>(c));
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
  if (!StartShell("(" + command + "); touch " + Quoted(folder.LinuxPath(marker)))) return false;
  return testing::WaitUntil([&] { return std::filesystem::exists(folder.WindowsPath(marker)); }, limit);
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const std::filesystem::path& path) { return testing::ReadBytes(path).value_or(""); }

}  // namespace qv590::e2e
