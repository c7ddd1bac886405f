/*
 * Starts or opens a process and keeps its handle, on which waiting, exit code and termination all
 * depend. An object whose start failed holds no handle, so it reports itself as not running and
 * ending it does nothing. Replacing an object by assignment ends the program it held first.
 */
#include "tests/support/windows/program_process.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <vector>

namespace qv590::testing {

std::filesystem::path BinFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A cut-off path returns the full buffer size, so only a smaller length is complete; otherwise
    // the buffer doubles, 260 to 520 and so on.
    if (length < path.size()) return std::filesystem::path(std::wstring(path.data(), length)).parent_path();
    path.resize(path.size() * 2);
  }
}

ProgramProcess::ProgramProcess(const std::wstring& path, const std::wstring& arguments,
                               const std::wstring& workingFolder) {
  // The quotes keep a path with spaces together as the program's first argument.
  std::wstring commandLine = L"\"" + path + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  std::wstring folder = workingFolder;
  if (folder.empty()) folder = path.substr(0, path.find_last_of(L"\\/"));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Under Wine a process start has been seen to fail once, transiently, on a loaded machine: try a few
  // times before giving up, and say why when it does.
  bool created = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5 && !created; ++attempt) {
    if (attempt > 0) Sleep(300);
    // CreateProcessW may write into the command line, so it gets the string's own buffer rather
    // than a constant.
    created = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder.empty() ? nullptr : folder.c_str(), &startup, &started) != FALSE;
    if (!created) error = GetLastError();
  }
  if (!created) {
    std::fprintf(stdout, "CreateProcess(%ls) failed, error %lu\n", path.c_str(), static_cast<unsigned long>(error));
    return;
  }
  // Only the thread's id is needed later, so its handle is closed at once.
  CloseHandle(started.hThread);
  process_ = UniqueHandle(started.hProcess);
  id_ = started.dwProcessId;
  threadId_ = started.dwThreadId;
}

ProgramProcess ProgramProcess::Open(DWORD processId, DWORD threadId) {
  ProgramProcess opened;
  opened.process_ =
      UniqueHandle(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, processId));
  opened.id_ = processId;
  opened.threadId_ = threadId;
  return opened;
}

ProgramProcess& ProgramProcess::operator=(ProgramProcess&& other) noexcept {
  if (this != &other) {
    Terminate();
    process_ = std::move(other.process_);
    id_ = other.id_;
    threadId_ = other.threadId_;
  }
  return *this;
}

// A process handle becomes signalled when the process ends, so a wait of 0 ms that times out means
// it still runs.
bool ProgramProcess::IsRunning() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

std::optional<DWORD> ProgramProcess::WaitForExit(std::chrono::milliseconds timeout) const {
  if (!process_) return std::nullopt;
  if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.Get(), &code);
  return code;
}

void ProgramProcess::Terminate(UINT exitCode) {
  if (!IsRunning()) return;
  TerminateProcess(process_.Get(), exitCode);
  // TerminateProcess only starts the ending; this waits up to 10 seconds for it to finish.
  WaitForSingleObject(process_.Get(), 10000);
}

std::vector<std::wstring> LoadedModules(DWORD processId) {
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  HMODULE modules[512] = {};
  DWORD needed = 0;
  if (!process || !EnumProcessModules(process.Get(), modules, sizeof(modules), &needed)) return {};
  std::vector<std::wstring> paths;
  // The size needed is in bytes and can exceed the array: 800 bytes of 8-byte handles are 100
  // modules, while more than 512 are cut to the 512 that were filled in.
  for (DWORD i = 0; i < std::min<DWORD>(needed / sizeof(HMODULE), 512); ++i) {
    wchar_t name[MAX_PATH] = {};
    GetModuleFileNameExW(process.Get(), modules[i], name, MAX_PATH);
    std::wstring lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), towlower);
    paths.push_back(lower);
  }
  return paths;
}

}  // namespace qv590::testing
