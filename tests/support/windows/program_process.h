#pragma once
// A program under test, started with CreateProcess and ended by the test.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/windows/wait.h"

namespace qv590::testing {

// The folder of the running test program: the build's bin/, where the programs under test are.
std::filesystem::path BinFolder();

class ProgramProcess {
 public:
  // Starts path with the given arguments, in workingFolder (default: the program's own folder). The child
  // inherits this process's environment. Check Started().
  explicit ProgramProcess(const std::wstring& path, const std::wstring& arguments = L"",
                          const std::wstring& workingFolder = L"");
  ~ProgramProcess();  // ends the program if it still runs
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_; }
  bool IsRunning() const;
  // The exit code once the program has ended within timeout, else nothing.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout = kDefaultWait) const;
  void Terminate();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

}  // namespace qv590::testing
