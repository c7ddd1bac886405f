#pragma once
// The broker and its command-line clients are Linux programs. A Windows program under Wine can start them
// (CreateProcess hands an ELF file to the host) but gets no handle to wait on or end, so they run through
// /bin/sh: their output and "finished" markers go to files in a Linux folder both sides can see.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace qv590::e2e {

// A fresh folder under /tmp (seen from Windows as Z:\tmp\...), removed at the end.
class SharedFolder {
 public:
  SharedFolder();
  ~SharedFolder();
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  std::filesystem::path WindowsPath(const std::string& name) const;  // Z:\tmp\...\name
  std::string LinuxPath(const std::string& name) const;              // /tmp/.../name

 private:
  std::string linux_;
};

// Starts `sh -c command` (UTF-8) on the host and returns at once; false if it could not be started.
bool StartShell(const std::string& command);
// Runs `sh -c command` on the host and waits (up to limit) until it has ended; false if it never did.
bool RunShell(const SharedFolder& folder, const std::string& command,
              std::chrono::milliseconds limit = std::chrono::seconds(30));
// Single quotes for the shell.
std::string Quoted(const std::string& text);

std::string ReadText(const std::filesystem::path& path);  // "" when absent
using testing::Lines;

}  // namespace qv590::e2e
