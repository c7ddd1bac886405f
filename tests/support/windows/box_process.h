#pragma once
// The virtual box for an end-to-end test: starts qv590box.exe (beside the test program) on a free port,
// exports that port as QV590_BOX_PORT so that programs started later reach this box, drives it with box
// commands and reads the journal of library calls. The destructor stops the box.
//
//   qv590::testing::BoxProcess box;                       // started and listening, or box.Running() is false
//   box.Command("call 2 +15551234567");        // lines 1-4 as users see them
//   box.WaitForJournalLine("QV590Demo.exe QV590_SetLED 0 1");
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/windows/unique_handle.h"

namespace qv590::testing {

struct BoxReply {
  bool ok = false;
  std::string message;             // the box's answer, or why there was none
  std::vector<std::string> lines;  // journal or status lines
};

class BoxProcess {
 public:
  BoxProcess();
  // On a given port: a box that comes back where the programs' library last found one.
  explicit BoxProcess(std::uint16_t port);
  ~BoxProcess();
  BoxProcess(const BoxProcess&) = delete;
  BoxProcess& operator=(const BoxProcess&) = delete;

  bool Running() const;
  std::uint16_t Port() const { return port_; }

  // One box command ("ring 2", "event 3 9 0", "unplug", "status"); ok is false when refused or unanswered.
  BoxReply Command(std::string_view command) const;
  // Every library call the programs made so far, "<exe> <function> <args>", oldest first.
  std::vector<std::string> Journal() const;
  // Waits until no library of the program (its exe name) is connected: the box has then journalled every call
  // it made. False if one still is after timeout.
  [[nodiscard]] bool WaitUntilProgramLeft(std::string_view exeName,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // The journal is filled asynchronously: waits until a line contains text (or matches), and returns it.
  std::optional<std::string> WaitForJournalLine(std::string_view text,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::optional<std::string> WaitForJournal(const std::function<bool(const std::string&)>& matches,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Ends the box at once, as pulling its plug would; the destructor does the same.
  void Stop();

 private:
  UniqueHandle process_;
  UniqueHandle job_;  // the box dies with the test even if the test crashes
  std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on right now.
std::uint16_t FreeLocalPort();
// Makes programs started later, and this process's own library, use the box on port.
void ExportBoxPort(std::uint16_t port);

}  // namespace qv590::testing
