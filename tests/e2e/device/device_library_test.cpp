// QV590Device.dll as the programs use it: a window registered with the library, the virtual box on the
// other side, events and data checked as the window's own thread sees them.
#include "device/device_library.h"

#include <winsock2.h>  // before <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "device/library_device_api.h"
#include "tests/e2e/device/event_window.h"
#include "tests/support/box_operations.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/quiet_ports.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers

using namespace std::chrono_literals;

std::string ThisExeName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string full(path);
  return full.substr(full.find_last_of("\\/") + 1);
}

std::string HandleText(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  return text;
}

const ReceivedEvent* Find(const EventWindow& window, int line, int code) {
  for (const ReceivedEvent& received : window.Events()) {
    if (received.event.line == line && received.event.code == code) return &received;
  }
  return nullptr;
}

std::size_t Count(const EventWindow& window, int code) {
  return static_cast<std::size_t>(std::count_if(window.Events().begin(), window.Events().end(),
                                                [code](const ReceivedEvent& r) { return r.event.code == code; }));
}

class DeviceLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(box_.Running()) << "qv590box.exe did not start beside the test"; }
  void TearDown() override { QV590_FreeDevice(); }

  void InitAndWaitOnline() {
    ASSERT_NE(QV590_InitDevice(window_.Handle()), 0);
    ASSERT_TRUE(window_.PumpUntil([this] { return Count(window_, qv590::EVT_DEVICE_ID) == 4; }, 10s));
  }

  BoxProcess box_;
  EventWindow window_;
};

TEST_F(DeviceLibrary, CallerIdOnLineIndex3IsReadableWhenTheEventArrives) {
  InitAndWaitOnline();
  ASSERT_TRUE(box_.Command("call 4 +15551234567").ok);
  ASSERT_TRUE(window_.PumpUntil([this] { return window_.HasEvent(3, qv590::EVT_CALLER_ID); }, 10s));
  ASSERT_TRUE(box_.Command("ring 4").ok);
  ASSERT_TRUE(window_.PumpUntil([this] { return Count(window_, qv590::EVT_LINE_STATE) == 2; }, 10s));

  const ReceivedEvent* callerId = Find(window_, 3, qv590::EVT_CALLER_ID);
  ASSERT_NE(callerId, nullptr);
  EXPECT_EQ(callerId->text, "+15551234567");
  EXPECT_GE(callerId->result, 1);
  // Ring, caller ID, ring: each ring event finds its own ring count already stored.
  std::vector<int> codes, rings;
  for (const ReceivedEvent& r : window_.Events()) {
    if (r.event.line != 3 || (r.event.code != qv590::EVT_LINE_STATE && r.event.code != qv590::EVT_CALLER_ID)) continue;
    codes.push_back(r.event.code);
    if (r.event.code == qv590::EVT_LINE_STATE) rings.push_back(r.result);
  }
  EXPECT_EQ(codes, (std::vector<int>{8, 9, 8}));
  EXPECT_EQ(rings, (std::vector<int>{1, 2}));

  const std::string exe = ThisExeName();
  EXPECT_TRUE(box_.WaitForJournalLine(exe + " QV590_InitDevice " + HandleText(window_.Handle())));
  EXPECT_TRUE(box_.WaitForJournalLine(exe + " QV590_GetCallerID 3"));
  EXPECT_EQ(QV590_FreeDevice(), 1);
  EXPECT_TRUE(box_.WaitForJournalLine(exe + " QV590_FreeDevice"));
}

TEST_F(DeviceLibrary, EveryUnitComesOnlineWithVersionAndIdentifier) {
  InitAndWaitOnline();
  for (int line = 0; line < 4; ++line) {
    const ReceivedEvent* enable =
        Find(window_, line, line % 2 == 0 ? qv590::EVT_DEVICE_ENABLE : qv590::EVT_DEVICE_ENABLE_2);
    const ReceivedEvent* id = Find(window_, line, qv590::EVT_DEVICE_ID);
    ASSERT_NE(enable, nullptr) << "line " << line;
    ASSERT_NE(id, nullptr) << "line " << line;
    EXPECT_EQ(enable->text, "V2.13");
    EXPECT_EQ(id->text.substr(0, 14), "QV590-5A3C-000");
    EXPECT_EQ(id->text.substr(14), std::to_string(line + 1));
  }
  EXPECT_EQ(QV590_GetDevice(), 1);
}

TEST_F(DeviceLibrary, ParametersAreCheckedStoredByTheBoxAndReadBack) {
  InitAndWaitOnline();
  DeviceParameters accepted{10, 20, 30, 40, 50, 255};
  DeviceParameters refused{10, 20, 30, 40, 50, 256};
  EXPECT_EQ(QV590_SetParameter(1, &accepted), 1);
  EXPECT_EQ(QV590_SetParameter(1, &refused), 0);
  ASSERT_EQ(QV590_ReadParameter(1), 1);
  ASSERT_TRUE(window_.PumpUntil([this] { return Find(window_, 1, qv590::EVT_PARAMETERS) != nullptr; }, 10s));
  DeviceParameters read{};
  ASSERT_EQ(QV590_GetParameter(1, &read), 1);
  EXPECT_EQ(std::memcmp(&read, &accepted, sizeof read), 0);
  const std::string exe = ThisExeName();
  EXPECT_TRUE(box_.WaitForJournalLine(exe + " QV590_SetParameter 1 10 20 30 40 50 255 -> 1"));
  EXPECT_TRUE(box_.WaitForJournalLine(exe + " QV590_SetParameter 1 10 20 30 40 50 256 -> 0"));
}

TEST_F(DeviceLibrary, SettingsReachTheBoxInCallOrder) {
  InitAndWaitOnline();
  EXPECT_EQ(QV590_SetLED(2, 7), 1);
  EXPECT_EQ(QV590_SetBusy(2, 0), 1);
  EXPECT_EQ(QV590_ShowCollateralPhoneDialed(0), 1);
  EXPECT_EQ(QV590_SetDialOutStartTalkingTime(5), 1);
  EXPECT_EQ(QV590_SetRingOffTime(9), 1);
  const std::string exe = ThisExeName();
  ASSERT_TRUE(box_.WaitForJournalLine(exe + " QV590_SetRingOffTime 9"));
  const std::vector<std::string> expected = {
      exe + " QV590_SetLED 2 7", exe + " QV590_SetBusy 2 0", exe + " QV590_ShowCollateralPhoneDialed 0",
      exe + " QV590_SetDialOutStartTalkingTime 5", exe + " QV590_SetRingOffTime 9"};
  std::vector<std::string> journal = box_.Journal();
  journal.erase(journal.begin(), std::find(journal.begin(), journal.end(), expected.front()));
  journal.resize(std::min(journal.size(), expected.size()));
  EXPECT_EQ(journal, expected);
  const BoxReply status = box_.Command("status");
  ASSERT_EQ(status.lines.size(), 5u);
  EXPECT_NE(status.lines[2].find("led=7 busy"), std::string::npos) << status.lines[2];
  EXPECT_NE(status.lines[4].find("collateral=off dialout=5 ringoff=9"), std::string::npos) << status.lines[4];
}

TEST_F(DeviceLibrary, NoEventIsLostWhenTheWindowsQueueOverflows) {
  InitAndWaitOnline();
  constexpr int kEvents = 15000;  // more than a thread's queue holds (10,000 posted messages)
  ASSERT_TRUE(box_.Command("flood 1 100 " + std::to_string(kEvents)).ok);
  Sleep(3000);  // the window is not served meanwhile, so posting starts to fail
  ASSERT_TRUE(window_.PumpUntil([this] { return Count(window_, 100) == kEvents; }, 60s)) << Count(window_, 100);
  std::vector<std::int32_t> data;
  for (const ReceivedEvent& r : window_.Events()) {
    if (r.event.code == 100) data.push_back(r.event.data);
  }
  EXPECT_TRUE(std::is_sorted(data.begin(), data.end()));
  EXPECT_EQ(data.back(), kEvents - 1);
}

// The line indexes of the events of one code, in the order the window handled them.
std::vector<int> LinesOf(const EventWindow& window, int code) {
  std::vector<int> lines;
  for (const ReceivedEvent& r : window.Events()) {
    if (r.event.code == code) lines.push_back(r.event.line);
  }
  return lines;
}

// The box drops the connection and refuses the library until told, as a box that is gone; its process and port
// stay, so that it is there again at once (a restarted box could wait for its port under Wine).
TEST_F(DeviceLibrary, LosingTheBoxDisablesEveryLineAndItsReturnEnablesEveryLine) {
  InitAndWaitOnline();
  ASSERT_TRUE(box_.Command("disconnect").ok);
  ASSERT_TRUE(window_.PumpUntil([this] { return Count(window_, qv590::EVT_USB_DISABLE) >= 4; }, 20s));
  EXPECT_EQ(LinesOf(window_, qv590::EVT_USB_DISABLE), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(QV590_GetDevice(), 0);
  ASSERT_TRUE(box_.Command("connect").ok);
  ASSERT_TRUE(window_.PumpUntil(
      [this] { return Count(window_, qv590::EVT_USB_ENABLE) >= 4 && Count(window_, qv590::EVT_DEVICE_ID) >= 8; }, 20s))
      << Count(window_, qv590::EVT_USB_DISABLE) << " disable, " << Count(window_, qv590::EVT_USB_ENABLE) << " enable, "
      << Count(window_, qv590::EVT_DEVICE_ID) << " identifier events";
  EXPECT_EQ(LinesOf(window_, qv590::EVT_USB_ENABLE), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(QV590_GetDevice(), 1);
  EXPECT_TRUE(box_.WaitForJournal([](const std::string& line) { return line == ThisExeName() + " QV590_GetDevice"; }));
}

TEST_F(DeviceLibrary, OperationsThatNeedTheBoxReturnZeroWhileItIsAwayAndActOnceItIsBack) {
  InitAndWaitOnline();
  LibraryDeviceApi library;
  ASSERT_TRUE(box_.Command("disconnect").ok);
  ASSERT_TRUE(window_.PumpUntil([this] { return Count(window_, qv590::EVT_USB_DISABLE) >= 4; }, 20s));
  for (const BoxOperation& operation : kOperationsThatNeedTheBox)
    EXPECT_EQ(operation.call(library), 0) << operation.journalled << " while the box is away";

  ASSERT_TRUE(box_.Command("connect").ok);
  ASSERT_TRUE(window_.PumpUntil([this] { return Count(window_, qv590::EVT_USB_ENABLE) >= 4; }, 20s));
  for (const BoxOperation& operation : kOperationsThatNeedTheBox)
    EXPECT_EQ(operation.call(library), 1) << operation.journalled << " once the box is back";
  const std::string exe = ThisExeName();
  ASSERT_TRUE(box_.WaitForJournalLine(exe + " " + std::string(kOperationsThatNeedTheBox.back().journalled)));
  const BoxReply status = box_.Command("status");
  ASSERT_EQ(status.lines.size(), 5u);
  EXPECT_EQ(status.lines[kOperatedLine].find(kOperatedLineStatus), 0u) << status.lines[kOperatedLine];
  EXPECT_EQ(status.lines[4].find(kOperatedBoxStatus), 0u) << status.lines[4];
  const auto journal = box_.Journal();
  EXPECT_EQ(LastRoundIn(journal, exe), JournalOfOneRound(exe)) << "each reached the box with its own values";
  EXPECT_EQ(std::count(journal.begin(), journal.end(), JournalOfOneRound(exe).front()), 1)
      << "the calls made while the box was away are not sent later";
}

// A window held up for 1 s in its handler (well within the library's 2.5 s hold) while a second caller ID
// arrives on the same line 100 ms after the first: each event still reads its own number.
TEST_F(DeviceLibrary, AWindowBusyInItsHandlerReadsEachCallerIdInOrder) {
  InitAndWaitOnline();
  window_.SleepBeforeReading(qv590::EVT_CALLER_ID, 1s);
  std::thread driver([this] {
    box_.Command("callerid 0 5550001");
    box_.Command("event 0 9 0");
    Sleep(100);
    box_.Command("callerid 0 5550002");
    box_.Command("event 0 9 0");
  });
  const bool both = window_.PumpUntil([this] { return Count(window_, qv590::EVT_CALLER_ID) == 2; }, 20s);
  driver.join();
  ASSERT_TRUE(both);
  std::vector<std::string> numbers;
  for (const ReceivedEvent& r : window_.Events()) {
    if (r.event.code == qv590::EVT_CALLER_ID) numbers.push_back(r.text);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"5550001", "5550002"}));
}

// A window that reads nothing: a held value lets go after its bound, so every event arrives, in order, and the
// other lines' events are not held up behind it.
TEST_F(DeviceLibrary, AWindowThatNeverReadsStillGetsEveryEventInOrder) {
  window_.StopReading();
  InitAndWaitOnline();
  constexpr int kCallers = 4;
  constexpr int kOthers = 200;
  for (int i = 0; i < kCallers; ++i) {
    ASSERT_TRUE(box_.Command("callerid 0 555000" + std::to_string(i)).ok);
    ASSERT_TRUE(box_.Command("event 0 9 " + std::to_string(i)).ok);
  }
  ASSERT_TRUE(box_.Command("flood 1 100 " + std::to_string(kOthers)).ok);
  ASSERT_TRUE(window_.PumpUntil(
      [this] { return Count(window_, qv590::EVT_CALLER_ID) == kCallers && Count(window_, 100) == kOthers; }, 30s));
  std::vector<std::int32_t> callers, others;
  std::size_t lastOther = 0, secondCaller = 0;
  for (std::size_t i = 0; i < window_.Events().size(); ++i) {
    const qv590::DeviceEvent& event = window_.Events()[i].event;
    if (event.code == qv590::EVT_CALLER_ID) {
      callers.push_back(event.data);
      if (callers.size() == 2) secondCaller = i;
    }
    if (event.code == 100) {
      others.push_back(event.data);
      lastOther = i;
    }
  }
  EXPECT_EQ(callers, (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(std::is_sorted(others.begin(), others.end()));
  EXPECT_EQ(others.back(), kOthers - 1);
  EXPECT_LT(lastOther, secondCaller) << "line 2's events waited behind line 1's held caller ID";
}

TEST_F(DeviceLibrary, UnplugDisablesEveryLineAndRefusesNewPrograms) {
  InitAndWaitOnline();
  ASSERT_TRUE(box_.Command("unplug").ok);
  ASSERT_TRUE(window_.PumpUntil([this] { return Count(window_, qv590::EVT_USB_DISABLE) == 4; }, 10s));
  EventWindow second;
  EXPECT_EQ(QV590_InitDevice(second.Handle()), 0) << "an unplugged box cannot be opened";
}

// What may sit on the port once the box is gone, while the library reconnects: nothing, a box that takes no
// connections (a hung box whose queue of connections is full: a connect waits for ever), or one that accepts and
// never answers the greeting.
class BoxAway {
 public:
  enum Kind { Nothing, TakesNoConnections, NeverAnswers };
  BoxAway(std::uint16_t port, Kind kind) : kind_(kind) {
    if (kind == Nothing) return;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    // At once: the box that was there closed the port itself ("vanish").
    if (kind == TakesNoConnections) {
      unanswered_ = std::make_unique<qv590::testing::UnansweredPort>(port);
      listening_ = unanswered_->Port() == port;
      return;
    }
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ =
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 16) == 0;
    // NeverAnswers: every connection is taken, none is answered.
    acceptor_ = std::thread([this] {
      while (!done_) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_, &readable);
        timeval wait{0, 50000};
        if (select(0, &readable, nullptr, nullptr, &wait) == 1) sockets_.push_back(accept(listener_, nullptr, nullptr));
      }
    });
  }
  ~BoxAway() { Release(); }
  bool Ready() const { return kind_ == Nothing || listening_; }
  void Release() {
    done_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (SOCKET s : sockets_) closesocket(s);
    sockets_.clear();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    listener_ = INVALID_SOCKET;
    unanswered_.reset();
  }

 private:
  Kind kind_;
  std::unique_ptr<qv590::testing::UnansweredPort> unanswered_;  // TakesNoConnections
  SOCKET listener_ = INVALID_SOCKET;
  bool listening_ = false;
  std::vector<SOCKET> sockets_;
  std::atomic<bool> done_{false};
  std::thread acceptor_;
};

TEST(DeviceLibraryFree, ReturnsAtOnceWhileTheLibraryReconnectsWhateverIsOnThePort) {
  struct Case {
    const char* name;
    BoxAway::Kind kind;
  };
  const Case cases[] = {{"the box away, nothing on its port", BoxAway::Nothing},
                        {"a box that takes no connections", BoxAway::TakesNoConnections},
                        {"a box that accepts and never answers", BoxAway::NeverAnswers}};
  for (const Case& c : cases) {
    BoxProcess box;
    ASSERT_TRUE(box.Running());
    EventWindow window;
    ASSERT_NE(QV590_InitDevice(window.Handle()), 0) << c.name;
    ASSERT_TRUE(window.PumpUntil([&] { return Count(window, qv590::EVT_DEVICE_ID) == 4; }, 20s)) << c.name;
    const std::uint16_t port = box.Port();
    // Gone as a killed box is, but the box frees the port itself: under Wine a killed process's port may stay
    // taken for minutes.
    ASSERT_TRUE(box.Command("vanish").ok) << c.name;
    ASSERT_TRUE(window.PumpUntil([&] { return Count(window, qv590::EVT_USB_DISABLE) == 4; }, 20s)) << c.name;
    BoxAway away(port, c.kind);
    ASSERT_TRUE(away.Ready()) << c.name;
    window.PumpFor(1500ms);  // reconnects every 500 ms: one of them is under way
    std::atomic<bool> freed{false};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    std::thread freeing([&] {
      QV590_FreeDevice();
      QueryPerformanceCounter(&end);
      freed = true;
    });
    for (int i = 0; i < 300 && !freed; ++i) Sleep(10);  // 3 s at most, then the box lets go
    const bool quick = freed;
    away.Release();
    freeing.join();
    const double ms =
        static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    std::printf("[ figure ] QV590_FreeDevice with %s: %.1f ms\n", c.name, ms);
    EXPECT_TRUE(quick) << "QV590_FreeDevice with " << c.name << " took " << ms << " ms";
    EXPECT_LT(ms, 1000.0) << c.name;  // 200 ms is the aim; the bound allows for a loaded machine
  }
}

TEST(DeviceLibraryWithoutBox, InitReturnsZeroAndGettersAnswerEmpty) {
  ExportBoxPort(FreeLocalPort());
  EventWindow window;
  EXPECT_EQ(QV590_InitDevice(window.Handle()), 0);
  char number[qv590::kLongTextBufferSize];
  std::memset(number, 'x', sizeof number);
  EXPECT_EQ(QV590_GetCallerID(0, number, nullptr, nullptr), 0);
  EXPECT_STREQ(number, "");
  EXPECT_EQ(QV590_GetDevice(), 0);
  EXPECT_EQ(QV590_FreeDevice(), 0);
}

// The box plugged in after the program started (the programs start at login): the failed init left the window
// registered, so the box is taken when it comes, announced with 238 on every line before its units, and its calls
// are read; the library then acts as with a box found at init.
TEST(DeviceLibraryWithoutBox, ABoxThatComesAfterInitIsTakenAnnouncedAndItsCallsRead) {
  const std::uint16_t port = FreeLocalPort();
  ASSERT_NE(port, 0);
  ExportBoxPort(port);
  EventWindow window;
  EXPECT_EQ(QV590_InitDevice(window.Handle()), 0) << "no box there yet: init still fails";
  window.PumpFor(1500ms);  // several attempts in vain
  EXPECT_TRUE(window.Events().empty()) << "nothing is announced before the box comes";

  BoxProcess box(port);
  ASSERT_TRUE(box.Running()) << "qv590box.exe did not start on port " << port;
  ASSERT_TRUE(window.PumpUntil([&] { return Count(window, qv590::EVT_DEVICE_ID) == 4; }, 20s))
      << Count(window, qv590::EVT_USB_ENABLE) << " enable, " << Count(window, qv590::EVT_DEVICE_ID)
      << " identifier events";
  EXPECT_EQ(LinesOf(window, qv590::EVT_USB_ENABLE), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Count(window, qv590::EVT_USB_DISABLE), 0u) << "there was no box to lose";
  ASSERT_GE(window.Events().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(window.Events()[i].event.code, qv590::EVT_USB_ENABLE) << "event " << i << " comes before the units";
  const ReceivedEvent* unit = Find(window, 2, qv590::EVT_DEVICE_ENABLE);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->text, "V2.13");

  ASSERT_TRUE(box.Command("call 2 +15557654321").ok);
  ASSERT_TRUE(window.PumpUntil([&] { return window.HasEvent(1, qv590::EVT_CALLER_ID); }, 10s));
  const ReceivedEvent* callerId = Find(window, 1, qv590::EVT_CALLER_ID);
  ASSERT_NE(callerId, nullptr);
  EXPECT_EQ(callerId->text, "+15557654321");
  EXPECT_GE(callerId->result, 1);
  EXPECT_EQ(QV590_GetDevice(), 1);
  const std::string exe = ThisExeName();
  EXPECT_TRUE(box.WaitForJournalLine(exe + " QV590_GetCallerID 1"));
  EXPECT_TRUE(box.WaitForJournalLine(exe + " QV590_GetDevice"));
  EXPECT_EQ(QV590_FreeDevice(), 1);
  EXPECT_TRUE(box.WaitForJournalLine(exe + " QV590_FreeDevice"));
}

}  // namespace
}  // namespace qv590::e2e
