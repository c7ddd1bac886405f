// A window that does not return for a minute while the box floods it: the library's memory stays small, the
// window finds the latest line state when it comes back (soon: what waits for it is bounded), and no caller ID is
// lost. Wine reports no private bytes (0), so the figure held to a bound is the working set; the commit charge
// (page-file usage) is printed beside it.
#include <windows.h>  // before <psapi.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "device/device_event.h"
#include "device/device_library.h"
#include "tests/e2e/device/event_window.h"
#include "tests/support/windows/box_process.h"

namespace qv590::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStuckFor = 60s;
constexpr int kFloodSize = 20000;
// Far above what a bounded library needs, far below what an unbounded one reaches in a minute: past it the test
// stops flooding, so that a faulty library does not take the machine's memory.
constexpr std::size_t kGiveUpGrowth = 256u << 20;
// The bound the test holds the library to: its queues, the socket buffers and the heap's rounding.
constexpr std::size_t kAllowedGrowth = 32u << 20;

struct Memory {
  std::size_t committed = 0;
  std::size_t workingSet = 0;
};

Memory Now() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    return {};
  return {counters.PagefileUsage, counters.WorkingSetSize};
}

std::size_t Count(const EventWindow& window, int line, int code) {
  return static_cast<std::size_t>(
      std::count_if(window.Events().begin(), window.Events().end(),
                    [&](const ReceivedEvent& r) { return r.event.line == line && r.event.code == code; }));
}

TEST(StuckWindow, TheLibraryStaysSmallUnderAFloodAndKeepsEveryCallerIdAndTheLatestState) {
  testing::BoxProcess box;
  ASSERT_TRUE(box.Running());
  EventWindow window;
  ASSERT_NE(QV590_InitDevice(window.Handle()), 0);
  ASSERT_TRUE(window.PumpUntil([&] { return Count(window, 3, qv590::EVT_DEVICE_ID) == 1; }, 20s));
  window.PumpFor(200ms);
  const Memory before = Now();
  ASSERT_GT(before.workingSet, 0u);

  std::atomic<bool> stuck{true};
  std::atomic<bool> tooLarge{false};
  Memory peak = before;
  std::thread monitor([&] {
    while (stuck) {
      const Memory now = Now();
      peak.committed = std::max(peak.committed, now.committed);
      peak.workingSet = std::max(peak.workingSet, now.workingSet);
      if (now.workingSet > before.workingSet + kGiveUpGrowth) tooLarge = true;
      Sleep(100);
    }
  });
  long long floods = 0;
  bool callsMade = false;
  std::thread driver([&] {
    // Line states on Line2 for most of the minute, then two calls and a last state while the window is still away.
    const auto end = std::chrono::steady_clock::now() + kStuckFor - 8s;
    while (std::chrono::steady_clock::now() < end && !tooLarge) {
      if (box.Command("flood 1 8 " + std::to_string(kFloodSize)).ok) ++floods;
      Sleep(500);
    }
    Sleep(2000);
    callsMade = box.Command("call 3 5550003").ok && box.Command("call 4 5550004").ok &&
                box.Command("event 1 8 " + std::to_string(qv590::LS_NO_LINE)).ok;
  });
  // The window's thread does not return to its message loop for a minute.
  const auto stuckUntil = std::chrono::steady_clock::now() + kStuckFor;
  while (std::chrono::steady_clock::now() < stuckUntil && !tooLarge) Sleep(100);
  driver.join();
  stuck = false;
  monitor.join();

  const auto mib = [](std::size_t bytes) { return static_cast<double>(bytes) / 1048576.0; };
  std::printf(
      "[ figure ] %lld floods of %d line states while the window was away; working set %.1f MiB before, "
      "peak %.1f MiB (+%.1f MiB); commit charge %.1f MiB before, peak %.1f MiB\n",
      floods, kFloodSize, mib(before.workingSet), mib(peak.workingSet), mib(peak.workingSet) - mib(before.workingSet),
      mib(before.committed), mib(peak.committed));
  ASSERT_FALSE(tooLarge) << "the library grew past " << (kGiveUpGrowth >> 20) << " MiB; the flood was stopped";
  EXPECT_LE(peak.workingSet, before.workingSet + kAllowedGrowth);
  EXPECT_GT(floods, 10) << "the box hardly flooded";
  ASSERT_TRUE(callsMade);

  // Back in its loop, the window gets both callers with their numbers and Line2's latest state.
  const auto lastState = [&] {
    const auto& events = window.Events();
    const auto last = std::find_if(events.rbegin(), events.rend(), [](const ReceivedEvent& r) {
      return r.event.line == 1 && r.event.code == qv590::EVT_LINE_STATE;
    });
    return last == events.rend() ? -1 : last->event.data;
  };
  EXPECT_TRUE(window.PumpUntil(
      [&] {
        return Count(window, 2, qv590::EVT_CALLER_ID) == 1 && Count(window, 3, qv590::EVT_CALLER_ID) == 1 &&
               lastState() == qv590::LS_NO_LINE;
      },
      60s))
      << Count(window, 2, qv590::EVT_CALLER_ID) << " and " << Count(window, 3, qv590::EVT_CALLER_ID)
      << " caller IDs; Line2's last state " << lastState();
  for (const ReceivedEvent& r : window.Events()) {
    if (r.event.code != qv590::EVT_CALLER_ID) continue;
    EXPECT_EQ(r.text, "555000" + std::to_string(r.event.line + 1)) << "line index " << r.event.line;
  }
  std::printf("[ figure ] the window handled %zu events after its minute away\n", window.Events().size());
  QV590_FreeDevice();
}

}  // namespace
}  // namespace qv590::e2e
