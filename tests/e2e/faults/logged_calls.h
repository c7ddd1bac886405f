#pragma once
// Two calls put through a running Ringbook, and what a user can see of them: the fields after each, the
// launched addresses, and whether the window kept answering. The log files are left to the caller to judge,
// since the faults decide where they can be.
#include <string>
#include <vector>

#include "tests/support/windows/box_process.h"
#include "tests/support/windows/browser_log.h"
#include "tests/support/windows/ringbook_process.h"

namespace qv590::e2e {

struct ShownCall {
  std::wstring callerId;  // field 1000
  std::wstring lineId;    // field 1001
  std::wstring logFile;   // field 1003
  bool answered = false;  // the window answered WM_NULL promptly right after the call showed
};

// Puts "call 1 5551001" then "call 2 5551002" through the box and waits for each to show.
std::vector<ShownCall> PutTwoCallsThrough(const testing::BoxProcess& box, const testing::RingbookProcess& ringbook);

// Checks with gtest that the browser was handed both calls' addresses on base. Each goes through a
// browser process of its own, so they may be noted in either order.
void ExpectLaunched(const std::vector<std::string>& launched, const std::string& base);

// Checks with gtest what every fault must leave intact: both calls shown with their line, counted (0 then 1
// in the log file names) and the window answering.
void ExpectShownAndCounted(const std::vector<ShownCall>& calls);

}  // namespace qv590::e2e
