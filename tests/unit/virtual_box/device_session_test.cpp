/*
 * Runs a session against a box server on a loopback port and checks what its operations answer
 * before, during and after the box's absence. TestHost supplies the link settings and the sinks.
 * Events go from the session through a ForwardingSink into the CountingSink that the test waits
 * on. What reached the box is read back over a separate control connection, as its journal and
 * status listings. Events and calls travel asynchronously, so a test waits for an event before it
 * reads, and for the last call to be journalled before it compares the journal.
 */
#include "virtual_box/library/device_session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/device_event.h"
#include "tests/support/box_operations.h"
#include "tests/unit/virtual_box/loopback.h"

namespace qv590::box {
namespace {

using qv590::testing::BoxOperation;
using qv590::testing::JournalOfOneRound;
using qv590::testing::kOperatedBoxStatus;
using qv590::testing::kOperatedLineStatus;
using qv590::testing::kOperationsThatNeedTheBox;
using qv590::testing::LastRoundIn;
using qv590::testing::RawClient;
using qv590::testing::RunningBox;

using namespace std::chrono_literals;

// Counts the events of each line and code, and lets a test wait for one.
class CountingSink final : public EventSink {
 public:
  // The count is raised under the lock before the waiters are woken, so a woken test sees the new
  // total. The event's data is not kept: tests check only that a code arrived on a line.
  bool Post(int line, int code, std::int32_t) override {
    std::lock_guard lock(mutex_);
    ++counts_[{line, code}];
    changed_.notify_all();
    return true;
  }
  bool TargetAlive() override { return true; }
  // The times argument is a total since the sink was built, not a number of further events: an
  // event that came before the call satisfies it at once. The answer is false if the total is not
  // reached in ten seconds.
  bool WaitFor(int line, int code, int times) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return counts_[{line, code}] >= times; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // Keyed by line and code; operator[] starts a pair not seen yet at 0, so waiting for it needs no
  // setup.
  std::map<std::pair<int, int>, int> counts_;
};

// The program name reappears in the journal lines the tests compare ("DATA Test.exe ..."), so
// changing it here breaks those strings. The short reconnect interval lets a returning box be
// found well within WaitFor's ten seconds.
LinkSettings Settings(std::uint16_t port) {
  LinkSettings settings;
  settings.port = port;
  settings.exeName = "Test.exe";
  settings.reconnectInterval = 50ms;
  return settings;
}

// The process a session serves in a test: the box's port (none when the setting is unusable) and one sink the
// test watches, for the windows the session is given.
class TestHost final : public SessionHost {
 public:
  explicit TestHost(std::optional<LinkSettings> settings, CountingSink* watched = nullptr)
      : settings_(std::move(settings)), watched_(watched) {}
  std::optional<LinkSettings> Settings() override { return settings_; }
  // Notes the window before making the sink, so the size of windows tells how many sinks were
  // asked for. The caller owns the sink it gets.
  std::unique_ptr<EventSink> SinkFor(void* window) override {
    windows.push_back(window);
    return std::make_unique<ForwardingSink>(watched_);
  }
  std::vector<void*> windows;  // every window a sink was made for

 private:
  // Hands the events to the watched sink, which the test owns; the session owns this one.
  class ForwardingSink final : public EventSink {
   public:
    explicit ForwardingSink(CountingSink* to) : to_(to) {}
    // With no watched sink the event is dropped but still answered with true, as CountingSink
    // would.
    bool Post(int line, int code, std::int32_t data) override { return to_ == nullptr || to_->Post(line, code, data); }
    bool TargetAlive() override { return true; }

   private:
    // Not owned, so the watched sink must outlive the session. The tests declare it before the
    // host and the session, which makes it the last of the three to be destroyed.
    CountingSink* to_;
  };
  std::optional<LinkSettings> settings_;
  CountingSink* watched_;
};

// Makes a recognisable handle without a real window. The number shows up in the journal in hex:
// Window(7) is listed as 0x7.
void* Window(std::uintptr_t handle) { return reinterpret_cast<void*>(handle); }

// The box's status lines, once the calls recorded so far have reached it; nothing if lastCall never did.
std::optional<std::string> StatusOnceJournalled(std::uint16_t port, const std::string& lastCall) {
  RawClient control(port);
  bool found = false;
  // Up to 200 listings with 20 ms between them, so about four seconds of waiting before it gives
  // up. The match may be anywhere in the journal, so lastCall should be a call that was not made
  // earlier to the same box.
  for (int attempt = 0; attempt < 200 && !found; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(20ms);
    control.Send("COMMAND journal\n");
    // Reads on to the closing line even after a match; lines left over would be taken for the
    // answer to the status command. A timeout or a closed connection also ends the loop, as its
    // text does not start with "DATA ".
    for (std::string line = control.ReadLine(); line.starts_with("DATA "); line = control.ReadLine()) {
      found = found || line == "DATA Test.exe " + lastCall;
    }
  }
  if (!found) return std::nullopt;
  control.Send("COMMAND status\n");
  std::string status;
  for (std::string line = control.ReadLine(); line.starts_with("DATA "); line = control.ReadLine())
    status += line + "\n";
  return status;
}

// The box's journal as its control connection answers it, line by line ("DATA Test.exe QV590_GetDevice").
std::vector<std::string> JournalLines(std::uint16_t port) {
  // Takes one snapshot and does not wait, so a call still on its way is absent. Call
  // StatusOnceJournalled first when the listing must be complete.
  RawClient journal(port);
  journal.Send("COMMAND journal\n");
  std::vector<std::string> lines;
  for (std::string line = journal.ReadLine(); line.starts_with("DATA "); line = journal.ReadLine())
    lines.push_back(line);
  return lines;
}

TEST(DeviceSession, OperationsThatNeedTheBoxAnswerZeroWhileItIsAwayAndActWhenItIsBack) {
  // Held by pointer so that the test can destroy the box midway and start another on the same
  // port, the one the session's settings keep naming.
  auto box = std::make_unique<RunningBox>();
  ASSERT_TRUE(box->Listening());
  const std::uint16_t port = box->Port();
  CountingSink sink;
  TestHost host(Settings(port), &sink);
  DeviceSession session(host);
  ASSERT_EQ(session.InitDevice(Window(0x1234a)), 1);
  ASSERT_TRUE(sink.WaitFor(3, qv590::EVT_DEVICE_ID, 1));

  for (const BoxOperation& operation : kOperationsThatNeedTheBox)
    EXPECT_EQ(operation.call(session), 1) << operation.journalled << " with the box there";

  box.reset();  // connection lost
  // Waits until the session has noticed the loss; without this the calls below could run while it
  // still takes the link for open.
  ASSERT_TRUE(sink.WaitFor(3, qv590::EVT_USB_DISABLE, 1));
  for (const BoxOperation& operation : kOperationsThatNeedTheBox)
    EXPECT_EQ(operation.call(session), 0) << operation.journalled << " while the box is away";

  box = std::make_unique<RunningBox>(port);
  ASSERT_TRUE(box->Listening());
  ASSERT_TRUE(sink.WaitFor(3, qv590::EVT_USB_ENABLE, 1));
  for (const BoxOperation& operation : kOperationsThatNeedTheBox)
    EXPECT_EQ(operation.call(session), 1) << operation.journalled << " once the box is back";
  // The last operation of the round is the one awaited: once it is journalled, those called before
  // it have arrived too.
  const std::optional<std::string> journalled =
      StatusOnceJournalled(port, std::string(kOperationsThatNeedTheBox.back().journalled));
  ASSERT_TRUE(journalled.has_value()) << "the calls never reached the box";
  const std::string& status = *journalled;
  EXPECT_NE(status.find(kOperatedLineStatus), std::string::npos) << status;
  EXPECT_NE(status.find(kOperatedBoxStatus), std::string::npos) << status;
  EXPECT_EQ(LastRoundIn(JournalLines(port), "DATA Test.exe"), JournalOfOneRound("DATA Test.exe"))
      << "each reached the box once it was back, with its own values";
  EXPECT_EQ(session.FreeDevice(), 1);
  EXPECT_EQ(session.FreeDevice(), 0) << "nothing left to free";
}

TEST(DeviceSession, WithoutABoxInitFailsAndEveryOperationAnswersZeroOrEmpty) {
  // A box that ran briefly yields a port number on which nothing listens once the block ends.
  std::uint16_t port;
  {
    RunningBox gone;
    port = gone.Port();
  }
  TestHost host(Settings(port));
  DeviceSession session(host);
  EXPECT_EQ(session.InitDevice(Window(1)), 0);
  // Filled beforehand to show that a failed read still empties the caller's buffer rather than
  // leaving old text in it.
  char text[qv590::kLongTextBufferSize] = "stale";
  EXPECT_EQ(session.GetCallerID(0, text, nullptr, nullptr), 0);
  EXPECT_STREQ(text, "");
  DeviceParameters values{10, 20, 30, 40, 50, 60};
  EXPECT_EQ(session.SetParameter(0, &values), 0);
  EXPECT_EQ(session.SetLED(0, 1), 0);
  EXPECT_EQ(session.GetDevice(), 0);
  EXPECT_EQ(session.FreeDevice(), 0);
}

// The box plugged in after the program started: the failed init left the window registered, so the box is
// taken when it comes, announced on every line, and its calls are read; only then has FreeDevice a box to free.
TEST(DeviceSession, ABoxThatComesAfterAFailedInitIsTakenAnnouncedAndRead) {
  std::uint16_t port;
  {
    RunningBox gone;
    port = gone.Port();
  }
  CountingSink sink;
  TestHost host(Settings(port), &sink);
  DeviceSession session(host);
  EXPECT_EQ(session.InitDevice(Window(0x5150)), 0) << "no box there: init still fails";
  // One sink was made although init answered 0; it is what receives the events once the box
  // appears.
  EXPECT_EQ(host.windows, std::vector<void*>{Window(0x5150)});
  EXPECT_EQ(session.GetDevice(), 0);

  RunningBox box(port);
  ASSERT_TRUE(box.Listening());
  for (int line = 0; line < qv590::kLineCount; ++line)
    ASSERT_TRUE(sink.WaitFor(line, qv590::EVT_USB_ENABLE, 1)) << "line " << line;
  ASSERT_TRUE(sink.WaitFor(3, qv590::EVT_DEVICE_ID, 1));
  EXPECT_EQ(session.GetDevice(), 1);
  RawClient control(box.Port());
  // The command counts lines from 1, the library from 0: "call 3" rings Line3, whose event and
  // caller number are found at index 2.
  ASSERT_EQ(control.Command("call 3 +15551234567"), "OK Line3 rings, caller +15551234567");
  ASSERT_TRUE(sink.WaitFor(2, qv590::EVT_CALLER_ID, 1));
  char number[qv590::kLongTextBufferSize];
  EXPECT_EQ(session.GetCallerID(2, number, nullptr, nullptr), 1);
  EXPECT_STREQ(number, "+15551234567");
  // The exact comparison below needs the last call to have arrived. The GetDevice answered 0
  // earlier must not show up, so the list holds one GetDevice, the one made after the box came.
  ASSERT_TRUE(StatusOnceJournalled(box.Port(), "QV590_GetCallerID 2"));
  EXPECT_EQ(JournalLines(box.Port()),
            (std::vector<std::string>{"DATA Test.exe QV590_GetDevice", "DATA Test.exe QV590_GetCallerID 2"}))
      << "the calls made before the box came are not sent later";
  EXPECT_EQ(session.FreeDevice(), 1);
  EXPECT_EQ(session.FreeDevice(), 0) << "nothing left to free";
}

// A second init replaces the first even when it fails: a null window or an unusable port setting leaves no link
// open, and asks for no sink.
TEST(DeviceSession, AnInitWithoutAWindowOrAPortClosesTheLinkOpenedBefore) {
  RunningBox box;
  ASSERT_TRUE(box.Listening());
  struct Case {
    const char* what;
    bool portUsable;
    void* window;
  };
  // Each case spoils one thing and leaves the other usable, so a failure can be traced to the
  // window or to the port.
  const Case cases[] = {
      {"no window", true, nullptr},
      {"an unusable port setting", false, Window(0x42)},
  };
  for (const Case& c : cases) {
    CountingSink sink;
    TestHost host(Settings(box.Port()), &sink);
    DeviceSession session(host);
    ASSERT_EQ(session.InitDevice(Window(0x41)), 1) << c.what;
    ASSERT_TRUE(sink.WaitFor(3, qv590::EVT_DEVICE_ID, 1)) << c.what;
    EXPECT_EQ(session.GetDevice(), 1) << c.what;

    // A separate session whose first init fails, to show that no sink is requested even when there
    // is no earlier link to close.
    TestHost failing(c.portUsable ? std::optional(Settings(box.Port())) : std::nullopt);
    DeviceSession second(failing);
    EXPECT_EQ(second.InitDevice(c.window), 0) << c.what;
    EXPECT_TRUE(failing.windows.empty()) << c.what << ": no sink for a link never opened";

    // Assigns to the same object because the session keeps using this host. The assignment also
    // empties windows, which is why a size of 0 below proves that the failed init asked for no
    // sink.
    host = TestHost(c.portUsable ? std::optional(Settings(box.Port())) : std::nullopt, &sink);
    EXPECT_EQ(session.InitDevice(c.window), 0) << c.what;
    EXPECT_EQ(session.GetDevice(), 0) << c.what << ": the link opened before is closed";
    EXPECT_EQ(session.FreeDevice(), 0) << c.what << ": nothing left to free";
    EXPECT_EQ(host.windows.size(), 0u) << c.what;
  }
}

TEST(DeviceSession, ReadsCopyTheStoredTextIntoTheCallersBufferAndAnswerItsLength) {
  RunningBox box;
  ASSERT_TRUE(box.Listening());
  CountingSink sink;
  TestHost host(Settings(box.Port()), &sink);
  DeviceSession session(host);
  ASSERT_EQ(session.InitDevice(Window(7)), 1);
  ASSERT_TRUE(sink.WaitFor(3, qv590::EVT_DEVICE_ID, 1));
  RawClient control(box.Port());
  ASSERT_EQ(control.Command("call 3 +15551234567"), "OK Line3 rings, caller +15551234567");
  ASSERT_TRUE(sink.WaitFor(2, qv590::EVT_CALLER_ID, 1));
  char number[qv590::kLongTextBufferSize];
  // Prefilled so that the empty strings expected below must have been written by the call.
  char second[qv590::kLongTextBufferSize] = "x";
  char third[qv590::kLongTextBufferSize] = "y";
  EXPECT_EQ(session.GetCallerID(2, number, second, third), 1);
  EXPECT_STREQ(number, "+15551234567");
  EXPECT_STREQ(second, "");
  EXPECT_STREQ(third, "");
  EXPECT_EQ(session.GetRingIndex(2), 1);
  char version[qv590::kShortTextBufferSize];
  // The answer is the text's length: 5 for "V2.13" and 15 for the id below. GetCallerID differs,
  // answering 1 for a number of 12 characters.
  EXPECT_EQ(session.GetCPUVersion(2, version), 5);
  EXPECT_STREQ(version, "V2.13");
  char id[qv590::kShortTextBufferSize];
  EXPECT_EQ(session.GetCPUID(2, id), 15);
  EXPECT_STREQ(id, "QV590-5A3C-0003");
  EXPECT_EQ(session.GetCallerID(0, number, nullptr, nullptr), 0) << "no caller on line 1";
  ASSERT_TRUE(StatusOnceJournalled(box.Port(), "QV590_GetCallerID 0"));  // the calls are journalled
  // Reads are reported to the box as well, in the order they were made, including the last one,
  // which found no caller.
  const std::vector<std::string> expected = {
      "DATA Test.exe QV590_InitDevice 0x7",  "DATA Test.exe QV590_GetCallerID 2", "DATA Test.exe QV590_GetRingIndex 2",
      "DATA Test.exe QV590_GetCPUVersion 2", "DATA Test.exe QV590_GetCPUID 2",    "DATA Test.exe QV590_GetCallerID 0"};
  EXPECT_EQ(JournalLines(box.Port()), expected);
  session.FreeDevice();
}

}  // namespace
}  // namespace qv590::box
