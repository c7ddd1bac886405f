#pragma once
// A program under test, started with CreateProcess and ended by the test.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/windows/unique_handle.h"
#include "tests/support/windows/wait.h"

namespace qv590::testing {

// The folder of the running test program: the build's bin/, where the programs under test are.
std::filesystem::path BinFolder();

// The full paths of the modules (the program and its DLLs) a running process has loaded, in lower case.
std::vector<std::wstring> LoadedModules(DWORD processId);

class ProgramProcess {
 public:
  ProgramProcess() = default;  // none started
  // Starts path with the given arguments, in workingFolder (default: the program's own folder). The child
  // inherits this process's environment. Check Started().
  explicit ProgramProcess(const std::wstring& path, const std::wstring& arguments = L"",
                          const std::wstring& workingFolder = L"");
  // A program started some other way, known by its process and thread ids: opened to be waited for and ended.
  static ProgramProcess Open(DWORD processId, DWORD threadId);
  ~ProgramProcess() { Terminate(); }  // ends the program if it still runs
  ProgramProcess(ProgramProcess&& other) noexcept = default;
  ProgramProcess& operator=(ProgramProcess&& other) noexcept;

  bool Started() const { return static_cast<bool>(process_); }
  DWORD Id() const { return id_; }
  DWORD ThreadId() const { return threadId_; }  // the program's main thread
  HANDLE Handle() const { return process_.Get(); }
  bool IsRunning() const;
  // The exit code once the program has ended within timeout, else nothing.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout = kDefaultWait) const;
  // Ends the program the hard way, as a crash or a task manager would, and waits until it is gone.
  void Terminate(UINT exitCode = 1);

 private:
  UniqueHandle process_;
  DWORD id_ = 0;
  DWORD threadId_ = 0;
};

}  // namespace qv590::testing
