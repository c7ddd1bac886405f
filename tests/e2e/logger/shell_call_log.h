#pragma once
// What the shell handed to the handler of an address: a test-only scheme whose "open" command is our
// recorder, registered for one test and removed after it. Unlike the browser (Wine's winebrowser drops it),
// the recorder also receives the parameter text of the shell call.
#include <filesystem>
#include <string>
#include <vector>

namespace qv590::e2e {

class ShellCallLog {
 public:
  ShellCallLog();  // registers the scheme kScheme with a log file of its own
  ~ShellCallLog();
  ShellCallLog(const ShellCallLog&) = delete;
  ShellCallLog& operator=(const ShellCallLog&) = delete;

  static constexpr char kScheme[] = "qv590shelltest";
  bool registered() const { return registered_; }
  // The arguments of every handler run so far, in order: the address, then each parameter.
  std::vector<std::string> Arguments() const;
  std::vector<std::string> WaitForArguments(std::size_t count) const;

 private:
  std::filesystem::path log_;
  bool registered_ = false;
};

}  // namespace qv590::e2e
