#include "virtual_box/library/device_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "device/device_event.h"
#include "tests/unit/virtual_box/loopback.h"
#include "virtual_box/protocol/parameters.h"

namespace qv590::box {
namespace {

using qv590::testing::RawClient;
using qv590::testing::RunningBox;

using namespace std::chrono_literals;

// What the getters answer for a line.
struct Snapshot {
  std::string callerId;
  std::string digits;
  std::string version;
  std::string id;
  int ringIndex = 0;
};

Snapshot Read(EventDelivery& delivery, int line) {
  char longText[qv590::kLongTextBufferSize];
  char shortText[qv590::kShortTextBufferSize];
  Snapshot snapshot;
  delivery.ReadText(line, Field::CallerId, longText, sizeof longText);
  snapshot.callerId = longText;
  delivery.ReadText(line, Field::Digits, longText, sizeof longText);
  snapshot.digits = longText;
  delivery.ReadText(line, Field::Version, shortText, sizeof shortText);
  snapshot.version = shortText;
  delivery.ReadText(line, Field::Id, shortText, sizeof shortText);
  snapshot.id = shortText;
  snapshot.ringIndex = delivery.ReadRingIndex(line);
  return snapshot;
}

struct Posted {
  int line;
  int code;
  std::int32_t data;
  Snapshot stored;  // what the getters answered when the event was posted (when the sink reads at once)
  std::chrono::steady_clock::time_point at;
};

// Stands in for the window: records what was posted, and can refuse posts as a full queue does. Watching a
// delivery, it reads everything at once, as a quick window does; else it reads nothing.
class RecordingSink final : public EventSink {
 public:
  void Watch(EventDelivery& delivery) { delivery_ = &delivery; }
  bool Post(int line, int code, std::int32_t data) override {
    const Snapshot stored = delivery_ ? Read(*delivery_, line) : Snapshot{};
    std::lock_guard lock(mutex_);
    if (refusals_ > 0) {
      --refusals_;
      ++refused_;
      return false;
    }
    posted_.push_back({line, code, data, stored, std::chrono::steady_clock::now()});
    changed_.notify_all();
    return true;
  }
  bool TargetAlive() override { return alive_; }

  void RefuseNext(int count) {
    std::lock_guard lock(mutex_);
    refusals_ = count;
  }
  void Die() { alive_ = false; }
  int Refused() {
    std::lock_guard lock(mutex_);
    return refused_;
  }
  std::vector<Posted> Events() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  bool WaitFor(const std::function<bool(const std::vector<Posted>&)>& done, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(posted_); });
  }
  static std::function<bool(const std::vector<Posted>&)> Has(int line, int code, std::size_t times = 1) {
    return [=](const std::vector<Posted>& events) {
      std::size_t seen = 0;
      for (const Posted& p : events) seen += p.line == line && p.code == code;
      return seen >= times;
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Posted> posted_;
  EventDelivery* delivery_ = nullptr;
  int refusals_ = 0;
  int refused_ = 0;
  std::atomic<bool> alive_{true};
};

LinkSettings Settings(std::uint16_t port) {
  LinkSettings settings;
  settings.port = port;
  settings.exeName = "Test.exe";
  settings.reconnectInterval = 50ms;
  settings.postRetryInterval = 1ms;
  return settings;
}

class DeviceLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_->Listening());
    sink_.Watch(link_.Delivery());
    ASSERT_TRUE(link_.Open());
    ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_DEVICE_ID)));
  }
  std::unique_ptr<RunningBox> box_ = std::make_unique<RunningBox>();
  RecordingSink sink_;
  DeviceLink link_{Settings(box_->Port()), sink_};
};

TEST_F(DeviceLinkTest, DataIsStoredBeforeItsEventIsPosted) {
  RawClient control(box_->Port());
  ASSERT_EQ(control.Command("call 4 +15551234567"), "OK Line4 rings, caller +15551234567");
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_CALLER_ID)));
  ASSERT_EQ(control.Command("ring 4"), "OK Line4 ring 2");
  ASSERT_EQ(control.Command("answer 4"), "OK Line4 answered");
  ASSERT_EQ(control.Command("digits 4 0800"), "OK Line4 dialled 0800");
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_DIAL_DIGIT)));

  std::vector<std::string> seen;
  for (const Posted& p : sink_.Events()) {
    if (p.line != 3) continue;
    switch (p.code) {
      case qv590::EVT_DEVICE_ENABLE_2: seen.push_back("online " + p.stored.version); break;
      case qv590::EVT_DEVICE_ID: seen.push_back("id " + p.stored.id); break;
      case qv590::EVT_CALLER_ID: seen.push_back("caller " + p.stored.callerId); break;
      case qv590::EVT_DIAL_DIGIT: seen.push_back("digits " + p.stored.digits); break;
      case qv590::EVT_LINE_STATE:
        seen.push_back("state " + std::to_string(p.data) + " ring " + std::to_string(p.stored.ringIndex));
        break;
      default: seen.push_back("other " + std::to_string(p.code));
    }
  }
  const std::vector<std::string> expected = {"online V2.13",        "id QV590-5A3C-0004", "state 7 ring 1",
                                             "caller +15551234567", "state 7 ring 2",     "state 4 ring 2",
                                             "digits 0800"};
  EXPECT_EQ(seen, expected);
}

TEST_F(DeviceLinkTest, CallsReachTheJournalInOrder) {
  for (int mode = 1; mode <= 10; ++mode) link_.Record({.operation = Operation::SetLED, .line = 1, .value = mode});
  link_.Record({.operation = Operation::ReadParameter, .line = 1});
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(1, qv590::EVT_PARAMETERS)));
  EXPECT_EQ(FormatParameters(link_.Delivery().ReadParameters(1)), "25 40 30 60 120 200");
  RawClient control(box_->Port());
  control.Send("COMMAND journal\n");
  for (int mode = 1; mode <= 10; ++mode)
    EXPECT_EQ(control.ReadLine(), "DATA Test.exe QV590_SetLED 1 " + std::to_string(mode));
  EXPECT_EQ(control.ReadLine(), "DATA Test.exe QV590_ReadParameter 1");
}

TEST_F(DeviceLinkTest, RefusedPostsAreRetriedUntilDelivered) {
  sink_.RefuseNext(500);
  RawClient control(box_->Port());
  ASSERT_EQ(control.Command("flood 2 100 50"), "OK sent 50");
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(2, 100, 50)));
  EXPECT_EQ(sink_.Refused(), 500);
  std::vector<std::int32_t> data;
  for (const Posted& p : sink_.Events()) {
    if (p.code == 100) data.push_back(p.data);
  }
  ASSERT_EQ(data.size(), 50u);
  for (std::int32_t i = 0; i < 50; ++i) EXPECT_EQ(data[static_cast<std::size_t>(i)], i);
}

TEST_F(DeviceLinkTest, EventsForAWindowThatIsGoneAreGivenUp) {
  sink_.RefuseNext(1000000);
  sink_.Die();
  RawClient control(box_->Port());
  ASSERT_EQ(control.Command("flood 2 100 5"), "OK sent 5");
  // The library tries once, sees the window gone and moves on: each event is refused at most once.
  for (int i = 0; i < 500 && sink_.Refused() < 5; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(sink_.Refused(), 5);
  link_.Close();  // returns although no event could be delivered
  EXPECT_EQ(sink_.Refused(), 5);
}

// The line indexes of the posted events of one code, in posting order.
std::vector<int> LinesOf(const std::vector<Posted>& events, int code) {
  std::vector<int> lines;
  for (const Posted& p : events) {
    if (p.code == code) lines.push_back(p.line);
  }
  return lines;
}

TEST_F(DeviceLinkTest, ALostBoxDisablesEveryLineAndItsReturnEnablesEveryLineInLineOrder) {
  const std::uint16_t port = box_->Port();
  box_.reset();
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_USB_DISABLE)));
  EXPECT_FALSE(link_.Connected());
  EXPECT_EQ(LinesOf(sink_.Events(), qv590::EVT_USB_DISABLE), (std::vector<int>{0, 1, 2, 3}));
  link_.Record(
      {.operation = Operation::SetLED, .line = 0, .value = 5});  // nobody to tell: dropped, not queued for later
  box_ = std::make_unique<RunningBox>(port);
  ASSERT_TRUE(box_->Listening());
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_DEVICE_ID, 2)));
  EXPECT_TRUE(link_.Connected());
  EXPECT_EQ(LinesOf(sink_.Events(), qv590::EVT_USB_ENABLE), (std::vector<int>{0, 1, 2, 3}));
  // Enable comes after every disable and before the units come online again.
  const std::vector<Posted> events = sink_.Events();
  const auto lastDisable =
      std::find_if(events.rbegin(), events.rend(), [](const Posted& p) { return p.code == qv590::EVT_USB_DISABLE; });
  const auto firstEnable =
      std::find_if(events.begin(), events.end(), [](const Posted& p) { return p.code == qv590::EVT_USB_ENABLE; });
  EXPECT_LT(std::distance(events.begin(), lastDisable.base()) - 1, std::distance(events.begin(), firstEnable));
  const auto secondOnline =
      std::find_if(firstEnable, events.end(), [](const Posted& p) { return p.code == qv590::EVT_DEVICE_ENABLE; });
  EXPECT_GT(std::distance(firstEnable, secondOnline), 3) << "all four enables come before the units";
  link_.Record({.operation = Operation::GetDevice});
  RawClient control(box_->Port());
  std::string journal;
  for (int i = 0; i < 100 && journal != "DATA Test.exe QV590_GetDevice"; ++i) {
    control.Send("COMMAND journal\n");
    journal = control.ReadLine();
    if (journal.starts_with("DATA")) control.ReadLine();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(journal, "DATA Test.exe QV590_GetDevice");
}

TEST_F(DeviceLinkTest, CloseWhileTheBoxIsAwayDoesNotWaitForIt) {
  box_.reset();
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(0, qv590::EVT_USB_DISABLE)));
  link_.Close();
  EXPECT_FALSE(link_.Connected());
}

// A box on the port the link reconnects to that misbehaves: its listening socket takes no more connections (a
// hung box: the connect waits for ever), or it accepts and never answers the greeting.
class MisbehavingBox {
 public:
  enum Kind { TakesNoConnections, NeverAnswers };
  MisbehavingBox(std::uint16_t port, Kind kind) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The box that was there may hold the port a moment longer.
    for (int i = 0; i < 100 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0; ++i)
      std::this_thread::sleep_for(10ms);
    listening_ = ::listen(listener_, kind == TakesNoConnections ? 0 : 16) == 0;
    if (kind == TakesNoConnections) {
      // Fill the queue of connections nobody accepts: the next connect then gets no answer at all.
      for (int i = 0; i < 16; ++i) {
        Socket filler = ConnectWithin(port, 200, nullptr);
        if (!filler.Valid()) break;
        fillers_.push_back(std::move(filler));
      }
    } else {
      acceptor_ = std::thread([this] {
        while (!done_) {
          pollfd waiting{listener_, POLLIN, 0};
          if (::poll(&waiting, 1, 50) != 1) continue;
          const int client = ::accept(listener_, nullptr, nullptr);
          if (client >= 0) accepted_.emplace_back(client);  // read nothing, answer nothing
        }
      });
    }
  }
  ~MisbehavingBox() { Release(); }
  // Lets whatever waits on it go on: the listener closes.
  void Release() {
    done_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    fillers_.clear();
  }
  bool Listening() const { return listening_; }

 private:
  int listener_ = -1;
  bool listening_ = false;
  std::vector<Socket> fillers_;
  std::vector<Socket> accepted_;
  std::atomic<bool> done_{false};
  std::thread acceptor_;
};

TEST(DeviceLink, CloseReturnsAtOnceWhileReconnectingToABoxThatMisbehaves) {
  struct Case {
    const char* name;
    MisbehavingBox::Kind kind;
  };
  const Case cases[] = {{"takes no connections", MisbehavingBox::TakesNoConnections},
                        {"accepts and never answers", MisbehavingBox::NeverAnswers}};
  for (const Case& c : cases) {
    auto box = std::make_unique<RunningBox>();
    RecordingSink sink;
    DeviceLink link(Settings(box->Port()), sink);
    ASSERT_TRUE(link.Open());
    const std::uint16_t port = box->Port();
    box.reset();
    ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(3, qv590::EVT_USB_DISABLE))) << c.name;
    MisbehavingBox misbehaving(port, c.kind);
    ASSERT_TRUE(misbehaving.Listening()) << c.name;
    std::this_thread::sleep_for(300ms);  // several reconnects: one of them is waiting on the box now
    const auto start = std::chrono::steady_clock::now();
    auto closed = std::async(std::launch::async, [&link] { link.Close(); });
    const bool quick = closed.wait_for(1s) == std::future_status::ready;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("[ figure ] Close while reconnecting to a box that %s: %lld ms%s\n", c.name,
                static_cast<long long>(took.count()), quick ? "" : " or more");
    misbehaving.Release();  // a Close still waiting ends once the box is gone
    closed.wait();
    EXPECT_TRUE(quick) << "Close waited for a box that " << c.name;
    EXPECT_FALSE(link.Connected());
  }
}

TEST(DeviceLink, CloseDoesNotHangOnABoxThatStoppedReading) {
  Socket listener = Listen(0);
  ASSERT_TRUE(listener.Valid());
  std::atomic<bool> linkClosed{false}, boxGaveUp{false};
  std::thread deafBox([&] {
    while (!WaitReadable(listener, 100)) {
    }
    Socket client = Accept(listener);
    const std::string hello = "OK hello\n";
    SendAll(client, hello.data(), hello.size());
    // Reads nothing more, and keeps the connection open until the library has closed, or for 30 s.
    for (int i = 0; i < 300 && !linkClosed; ++i) std::this_thread::sleep_for(100ms);
    boxGaveUp = !linkClosed;
  });
  RecordingSink sink;
  LinkSettings settings = Settings(LocalPort(listener));
  settings.closeGrace = 200ms;
  DeviceLink link(settings, sink);
  ASSERT_TRUE(link.Open());
  // 200,000 calls of about 100 bytes: far more than socket buffers hold.
  for (int i = 0; i < 200000; ++i)
    link.Record({.operation = Operation::SetParameter, .line = 0, .parameters = {i, i, i, i, i, i}});
  link.Close();
  linkClosed = true;
  deafBox.join();
  EXPECT_FALSE(boxGaveUp) << "Close waited until the box dropped the connection";
  EXPECT_FALSE(link.Connected());
}

TEST(DeviceLink, ABoxThatFallsSilentWithItsConnectionOpenCountsAsLost) {
  Socket listener = Listen(0);
  ASSERT_TRUE(listener.Valid());
  std::atomic<bool> linkClosed{false};
  std::thread silentBox([&] {
    while (!WaitReadable(listener, 100)) {
    }
    Socket client = Accept(listener);
    const std::string hello = "OK hello\n";
    SendAll(client, hello.data(), hello.size());
    for (int i = 0; i < 300 && !linkClosed; ++i) std::this_thread::sleep_for(100ms);  // no PING, no close
  });
  RecordingSink sink;
  LinkSettings settings = Settings(LocalPort(listener));
  settings.silenceLimit = 400ms;
  settings.handshakeTimeout = 200ms;
  DeviceLink link(settings, sink);
  ASSERT_TRUE(link.Open());
  EXPECT_TRUE(sink.WaitFor(RecordingSink::Has(0, qv590::EVT_USB_DISABLE)));
  EXPECT_FALSE(link.Connected());
  link.Close();
  linkClosed = true;
  silentBox.join();
}

// A window whose thread is held up: it has not read the value an event announced when the line's next value
// arrives. The next value waits for that read; each event then finds its own value.
class SlowReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.Listening());
    ASSERT_TRUE(link_.Open());
    ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_DEVICE_ID)));
    for (int line = 0; line < 4; ++line) Read(link_.Delivery(), line);  // the units' values, read once
  }
  void TearDown() override { link_.Close(); }
  static LinkSettings HoldFor(std::uint16_t port, std::chrono::milliseconds limit) {
    LinkSettings settings = Settings(port);
    settings.holdLimit = limit;
    return settings;
  }
  std::string ReadText(int line, Field field) {
    char text[qv590::kLongTextBufferSize];
    link_.Delivery().ReadText(line, field, text, sizeof text);
    return text;
  }

  RunningBox box_;
  RecordingSink sink_;  // reads nothing by itself
  DeviceLink link_{HoldFor(box_.Port(), 10s), sink_};
};

TEST_F(SlowReader, EachEventFindsItsOwnValueAndOtherLinesGoOnMeanwhile) {
  struct Case {
    const char* name;
    std::vector<std::string> first, second;  // box commands that set the value and announce it
    int line;
    Field field;
    int code;
    std::string firstValue, secondValue;
  };
  const Case cases[] = {
      {"caller ID",
       {"callerid 0 5550001", "event 0 9 0"},
       {"callerid 0 5550002", "event 0 9 0"},
       0,
       Field::CallerId,
       qv590::EVT_CALLER_ID,
       "5550001",
       "5550002"},
      {"dialled digits", {"digits 2 111"}, {"digits 2 222"}, 1, Field::Digits, qv590::EVT_DIAL_DIGIT, "111", "222"},
      {"collateral digits",
       {"collateral 3 333"},
       {"collateral 3 444"},
       2,
       Field::Collateral,
       qv590::EVT_COLLATERAL_DIGIT,
       "333",
       "444"},
      {"firmware version",
       {"unit 4 V1.0 ID-A"},
       {"unit 4 V2.0 ID-B"},
       3,
       Field::Version,
       qv590::EVT_DEVICE_ENABLE_2,
       "V1.0",
       "V2.0"},
      {"unit identifier",
       {"unit 1 V1.0 ID-A"},
       {"unit 1 V1.0 ID-B"},
       0,
       Field::Id,
       qv590::EVT_DEVICE_ID,
       "ID-A",
       "ID-B"},
  };
  RawClient control(box_.Port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> lines = LinesOf(sink_.Events(), c.code);
    const auto before = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), c.line));
    const auto announced = [&](std::size_t times) { return RecordingSink::Has(c.line, c.code, before + times); };
    for (const std::string& command : c.first) ASSERT_EQ(control.Command(command).substr(0, 2), "OK");
    ASSERT_TRUE(sink_.WaitFor(announced(1)));
    if (c.field == Field::Id) ReadText(c.line, Field::Version);  // else the unit's next version holds its id
    for (const std::string& command : c.second) ASSERT_EQ(control.Command(command).substr(0, 2), "OK");
    const int other = (c.line + 1) % 4;
    const std::vector<int> otherLines = LinesOf(sink_.Events(), 100);
    const auto others = static_cast<std::size_t>(std::count(otherLines.begin(), otherLines.end(), other));
    ASSERT_EQ(control.Command("event " + std::to_string(other) + " 100 0"), "OK sent");
    ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(other, 100, others + 1))) << "another line waited too";
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(announced(2)(sink_.Events())) << "the second value came before the first was read";
    EXPECT_EQ(ReadText(c.line, c.field), c.firstValue);
    ASSERT_TRUE(sink_.WaitFor(announced(2), 5s)) << "the read did not let the second value go";
    EXPECT_EQ(ReadText(c.line, c.field), c.secondValue);
  }
}

// A window that stopped answering: every post is refused as by a full message queue, while the box goes on.
TEST(BoundedDelivery, AStuckWindowKeepsTheLatestStateAndEveryCallerIdWithinTheBounds) {
  RecordingSink sink;
  QueueBounds bounds;
  bounds.perLine = 8;
  bounds.inAll = 32;
  bounds.stallLimit = 50ms;
  EventDelivery delivery(sink, 10s, 1ms, bounds);
  sink.Watch(delivery);
  sink.RefuseNext(INT_MAX);
  delivery.Start();
  constexpr int kStates = 20000;
  for (int i = 0; i < kStates; ++i) {
    delivery.Push(EventMessage{0, qv590::EVT_LINE_STATE, i});
    delivery.Push(RingMessage{2, i});
  }
  EXPECT_LE(delivery.MostQueuedMessages(), 2 * bounds.perLine) << "state of two lines only";
  // Four calls fill line 1; the fifth waits in Push, since a caller ID is never dropped.
  const auto call = [&](int i) {
    delivery.Push(TextMessage{1, Field::CallerId, "555000" + std::to_string(i)});
    delivery.Push(EventMessage{1, qv590::EVT_CALLER_ID, i});
  };
  for (int i = 0; i < 4; ++i) call(i);
  auto fifth = std::async(std::launch::async, [&] { call(4); });
  EXPECT_EQ(fifth.wait_for(300ms), std::future_status::timeout) << "a caller ID made room for itself";
  EXPECT_LE(delivery.MostQueuedMessages(), bounds.inAll);

  sink.RefuseNext(0);  // the window answers again
  ASSERT_EQ(fifth.wait_for(5s), std::future_status::ready);
  ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(1, qv590::EVT_CALLER_ID, 5), 5s));
  ASSERT_TRUE(sink.WaitFor(
      [](const std::vector<Posted>& events) {
        return std::any_of(events.begin(), events.end(), [](const Posted& p) { return p.data == kStates - 1; });
      },
      5s));
  std::vector<std::string> numbers;
  std::vector<std::int32_t> states;
  for (const Posted& p : sink.Events()) {
    if (p.code == qv590::EVT_CALLER_ID) numbers.push_back(p.stored.callerId);
    if (p.line == 0 && p.code == qv590::EVT_LINE_STATE) states.push_back(p.data);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"5550000", "5550001", "5550002", "5550003", "5550004"}));
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), kStates - 1) << "the latest line state reaches the window";
  EXPECT_TRUE(std::is_sorted(states.begin(), states.end()));
  EXPECT_LE(states.size(), bounds.perLine + 1);
  EXPECT_EQ(Read(delivery, 2).ringIndex, kStates - 1) << "the latest ring count is stored";
  delivery.Stop();
}

TEST(BoundedDelivery, AWindowThatKeepsTakingGetsEveryStateEventWhileThePusherWaits) {
  RecordingSink sink;
  QueueBounds bounds;
  bounds.perLine = 4;
  bounds.inAll = 4;
  bounds.stallLimit = 10s;  // never counts as stalled here
  EventDelivery delivery(sink, 10s, 1ms, bounds);
  delivery.Start();
  constexpr int kEvents = 2000;
  for (int i = 0; i < kEvents; ++i) delivery.Push(EventMessage{0, qv590::EVT_TALK_TIME, i});
  ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(0, qv590::EVT_TALK_TIME, kEvents), 10s));
  std::vector<std::int32_t> data;
  for (const Posted& p : sink.Events()) data.push_back(p.data);
  ASSERT_EQ(data.size(), static_cast<std::size_t>(kEvents));
  for (int i = 0; i < kEvents; ++i) ASSERT_EQ(data[static_cast<std::size_t>(i)], i);
  EXPECT_LE(delivery.MostQueuedMessages(), bounds.inAll);
  delivery.Stop();
}

TEST(BoundedDelivery, StopEndsAPushThatWaitsForRoom) {
  RecordingSink sink;
  sink.RefuseNext(INT_MAX);
  QueueBounds bounds;
  bounds.perLine = 2;
  EventDelivery delivery(sink, 10s, 1ms, bounds);
  delivery.Start();
  auto pushing = std::async(std::launch::async, [&] {
    for (int i = 0; i < 10; ++i) delivery.Push(EventMessage{0, 100, i});  // no state: never replaced
  });
  EXPECT_EQ(pushing.wait_for(200ms), std::future_status::timeout);
  delivery.Stop();
  EXPECT_EQ(pushing.wait_for(2s), std::future_status::ready);
}

// The data of one line's events of one code, in the order they were posted.
std::vector<std::int32_t> DataOf(const std::vector<Posted>& events, int line, int code) {
  std::vector<std::int32_t> data;
  for (const Posted& p : events) {
    if (p.line == line && p.code == code) data.push_back(p.data);
  }
  return data;
}

// Time that passes only when the test moves it, so that a hold ends exactly when the test says.
class HandMovedClock final : public HoldClock {
 public:
  std::chrono::steady_clock::time_point Now() override { return start_ + elapsed_.load(); }
  void Advance(std::chrono::milliseconds by) { elapsed_ = elapsed_.load() + by; }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<std::chrono::milliseconds> elapsed_{0ms};
};

class NeverReading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_->Listening());
    ASSERT_TRUE(link_.Open());
    ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_DEVICE_ID)));
  }
  void TearDown() override { link_.Close(); }
  void SendCallerIds(int first, int count) {
    RawClient control(box_->Port());
    for (int i = first; i < first + count; ++i) {
      ASSERT_EQ(control.Command("callerid 0 555000" + std::to_string(i)), "OK stored");
      ASSERT_EQ(control.Command("event 0 9 " + std::to_string(i)), "OK sent");
    }
  }
  static LinkSettings HoldFor(std::uint16_t port, std::chrono::milliseconds limit, HoldClock& clock) {
    LinkSettings settings = Settings(port);
    settings.holdLimit = limit;
    settings.holdClock = &clock;
    return settings;
  }
  std::vector<std::int32_t> Callers() { return DataOf(sink_.Events(), 0, qv590::EVT_CALLER_ID); }
  // What did not come must not come later either: a moment for a wrong delivery to show.
  void LetAWrongDeliveryShow() { std::this_thread::sleep_for(200ms); }

  static constexpr auto kHold = 400ms;
  HandMovedClock clock_;
  std::unique_ptr<RunningBox> box_ = std::make_unique<RunningBox>();
  RecordingSink sink_;  // never reads by itself
  DeviceLink link_{HoldFor(box_->Port(), kHold, clock_), sink_};
};

TEST_F(NeverReading, EveryEventArrivesInOrderAndAFieldLeftUnreadIsHeldOnlyOnce) {
  SendCallerIds(0, 4);
  RawClient control(box_->Port());
  ASSERT_EQ(control.Command("flood 1 100 50"), "OK sent 50");
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(1, 100, 50), 5s)) << "the other line does not wait behind line 0";
  LetAWrongDeliveryShow();
  EXPECT_EQ(Callers(), (std::vector<std::int32_t>{0})) << "the second caller ID waits for the first to be read";

  clock_.Advance(kHold - 1ms);
  LetAWrongDeliveryShow();
  EXPECT_EQ(Callers(), (std::vector<std::int32_t>{0})) << "held for the whole hold";
  clock_.Advance(1ms);
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(0, qv590::EVT_CALLER_ID, 4), 5s))
      << "once the hold is over, and once left unread, the field is not held again (the clock stands still)";
  EXPECT_EQ(Callers(), (std::vector<std::int32_t>{0, 1, 2, 3})) << "every caller ID event, in order";

  // Reading the field again brings the hold back.
  char number[qv590::kLongTextBufferSize];
  link_.Delivery().ReadText(0, Field::CallerId, number, sizeof number);
  EXPECT_STREQ(number, "5550003");
  SendCallerIds(4, 2);
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(0, qv590::EVT_CALLER_ID, 5), 5s));
  LetAWrongDeliveryShow();
  EXPECT_EQ(Callers().size(), 5u) << "held again after the program read one";
  clock_.Advance(kHold);
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(0, qv590::EVT_CALLER_ID, 6), 5s));
}

TEST_F(NeverReading, WhatALostBoxAnnouncedHoldsNothingAfterItsReturn) {
  const std::uint16_t port = box_->Port();
  box_.reset();
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_USB_DISABLE)));
  box_ = std::make_unique<RunningBox>(port);
  // The units' versions and identifiers, unread from the first connection, do not make the new ones wait: they
  // come while the clock stands still.
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_DEVICE_ID, 2), 5s));
  EXPECT_EQ(DataOf(sink_.Events(), 3, qv590::EVT_USB_ENABLE).size(), 1u);
}

// Several calls wait on one line behind a caller ID the program has not read yet. The program reads each one
// part-way through its hold: the next number then goes out at once (not when the hold would have ended), waits a
// whole hold of its own for its read, and is never handed out in place of the one before it. The hold is long, so
// that a release left for the hold's end would come far too late; the clock moves only by hand.
TEST(HeldCallerIds, EachReadPartWayThroughItsHoldReleasesTheNextAtOnceAndReadsItsOwnNumber) {
  constexpr std::chrono::milliseconds kHold = 60s;
  struct Case {
    const char* name;
    std::vector<std::chrono::milliseconds> readAfter;  // for each call, from its event to its read
  };
  const Case cases[] = {
      {"three calls, each read halfway", {30s, 30s, 30s}},
      {"four calls, read early, then each just before its hold ends", {10s, kHold - 1ms, kHold - 1ms, 1ms}},
      {"five calls, read late and early in turn", {50s, 20s, 50s, 20s, 50s}},
      {"three calls, read at once", {0ms, 0ms, 0ms}},
  };
  const auto number = [](int call) { return "55501" + std::to_string(call); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;  // reads nothing by itself
    HandMovedClock clock;
    EventDelivery delivery(sink, kHold, 1ms, {}, &clock);
    delivery.Start();
    const int calls = static_cast<int>(c.readAfter.size());
    for (int call = 0; call < calls; ++call) {
      delivery.Push(TextMessage{0, Field::CallerId, number(call)});
      delivery.Push(EventMessage{0, qv590::EVT_CALLER_ID, call});
    }
    // Another line's event: once it is posted, the delivery has looked at every line at the clock's time.
    int pokes = 0;
    const auto poke = [&] {
      delivery.Push(EventMessage{1, 100, pokes++});
      return sink.WaitFor(RecordingSink::Has(1, 100, static_cast<std::size_t>(pokes)), 5s);
    };
    std::vector<std::int32_t> announced;
    for (int call = 0; call < calls; ++call) {
      SCOPED_TRACE(::testing::Message() << "call " << call);
      ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(0, qv590::EVT_CALLER_ID, static_cast<std::size_t>(call) + 1), 5s))
          << "not released at once by the read before it";
      announced.push_back(call);
      clock.Advance(c.readAfter[static_cast<std::size_t>(call)]);
      ASSERT_TRUE(poke());
      EXPECT_EQ(DataOf(sink.Events(), 0, qv590::EVT_CALLER_ID), announced)
          << "the next call went out before this one was read";
      char read[qv590::kLongTextBufferSize];
      delivery.ReadText(0, Field::CallerId, read, sizeof read);
      EXPECT_EQ(std::string(read), number(call)) << "another call's number";
    }
    delivery.Stop();
  }
}

// A box may announce one caller ID twice (two events after one value): each event reads it, and the next call's
// number waits for both reads, however late they come.
TEST(HeldCallerIds, AValueAnnouncedTwiceWaitsForBothReads) {
  RecordingSink sink;  // reads nothing by itself
  HandMovedClock clock;
  EventDelivery delivery(sink, 60s, 1ms, {}, &clock);
  delivery.Start();
  delivery.Push(TextMessage{0, Field::CallerId, "5550001"});
  delivery.Push(EventMessage{0, qv590::EVT_CALLER_ID, 0});
  delivery.Push(EventMessage{0, qv590::EVT_CALLER_ID, 1});
  delivery.Push(TextMessage{0, Field::CallerId, "5550002"});
  delivery.Push(EventMessage{0, qv590::EVT_CALLER_ID, 2});
  ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(0, qv590::EVT_CALLER_ID, 2), 5s));
  char read[qv590::kLongTextBufferSize];
  for (int event = 0; event < 2; ++event) {
    SCOPED_TRACE(::testing::Message() << "event " << event);
    clock.Advance(20s);
    delivery.Push(EventMessage{1, 100, event});  // the delivery looks at every line again, at the clock's time
    ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(1, 100, static_cast<std::size_t>(event) + 1), 5s));
    EXPECT_EQ(DataOf(sink.Events(), 0, qv590::EVT_CALLER_ID), (std::vector<std::int32_t>{0, 1}))
        << "the next call went out before both events were read";
    delivery.ReadText(0, Field::CallerId, read, sizeof read);
    EXPECT_STREQ(read, "5550001");
  }
  ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(0, qv590::EVT_CALLER_ID, 3), 5s)) << "the second read let it go";
  delivery.ReadText(0, Field::CallerId, read, sizeof read);
  EXPECT_STREQ(read, "5550002");
  delivery.Stop();
}

// Opened before the box is there (or while it refuses programs), the link takes the box when it answers and
// announces it as a box that came back: 238 on every line in line order, before the units come online, and no 255
// at all; the box's events then reach the sink with their values, and calls reach the box.
TEST(DeviceLink, OpenedWithoutABoxTakesTheBoxWhenItComesAndAnnouncesEveryLine) {
  struct Case {
    const char* name;
    bool unplugged;  // a box on the port that refuses programs until it is plugged in; else nothing there
  };
  const Case cases[] = {{"nothing on the port", false}, {"an unplugged box", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = std::make_unique<RunningBox>();
    ASSERT_TRUE(box->Listening());
    const std::uint16_t port = box->Port();
    if (c.unplugged) {
      ASSERT_EQ(RawClient(port).Command("unplug"), "OK unplugged");
    } else {
      box.reset();
    }
    RecordingSink sink;
    DeviceLink link(Settings(port), sink);
    sink.Watch(link.Delivery());
    EXPECT_FALSE(link.Open(WhenAbsent::Wait));
    EXPECT_TRUE(link.Running());
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(link.HadBox());
    link.Record({.operation = Operation::SetLED, .line = 0, .value = 9});  // nobody to tell: dropped
    std::this_thread::sleep_for(200ms);                                    // several attempts in vain
    EXPECT_TRUE(sink.Events().empty()) << "nothing is announced before a box answers";

    if (c.unplugged) {
      ASSERT_EQ(RawClient(port).Command("plug"), "OK plugged in");
    } else {
      box = std::make_unique<RunningBox>(port);
      ASSERT_TRUE(box->Listening());
    }
    ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(3, qv590::EVT_DEVICE_ID)));
    EXPECT_TRUE(link.Connected());
    EXPECT_TRUE(link.HadBox());
    const std::vector<Posted> events = sink.Events();
    EXPECT_EQ(LinesOf(events, qv590::EVT_USB_ENABLE), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(LinesOf(events, qv590::EVT_USB_DISABLE).empty()) << "there was no box to lose";
    ASSERT_GE(events.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i].code, qv590::EVT_USB_ENABLE) << "event " << i;
    EXPECT_EQ(Read(link.Delivery(), 2).version, "V2.13");

    RawClient control(port);
    ASSERT_EQ(control.Command("call 2 5551234"), "OK Line2 rings, caller 5551234");
    ASSERT_TRUE(sink.WaitFor(RecordingSink::Has(1, qv590::EVT_CALLER_ID)));
    const std::vector<Posted> later = sink.Events();
    const auto caller = std::find_if(later.begin(), later.end(),
                                     [](const Posted& p) { return p.line == 1 && p.code == qv590::EVT_CALLER_ID; });
    ASSERT_NE(caller, later.end());
    EXPECT_EQ(caller->stored.callerId, "5551234");
    link.Record({.operation = Operation::GetDevice});
    std::string journal;
    for (int i = 0; i < 100 && journal != "DATA Test.exe QV590_GetDevice"; ++i) {
      control.Send("COMMAND journal\n");
      journal = control.ReadLine();
      if (journal.starts_with("DATA")) control.ReadLine();
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(journal, "DATA Test.exe QV590_GetDevice") << "the call made before the box came is not sent later";
    link.Close();
    EXPECT_FALSE(link.Running());
  }
}

// Close ends a link that waits for a box at once.
TEST(DeviceLink, CloseEndsALinkWaitingForABox) {
  std::uint16_t port;
  {
    RunningBox gone;
    port = gone.Port();
  }
  RecordingSink sink;
  LinkSettings settings = Settings(port);
  settings.reconnectInterval = 10s;
  DeviceLink link(settings, sink);
  ASSERT_FALSE(link.Open(WhenAbsent::Wait));
  const auto start = std::chrono::steady_clock::now();
  link.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_FALSE(link.Running());
  EXPECT_TRUE(sink.Events().empty());
}

TEST(DeviceLink, OpenFailsWhenNoBoxListens) {
  std::uint16_t port;
  {
    RunningBox gone;
    port = gone.Port();
  }
  RecordingSink sink;
  DeviceLink link(Settings(port), sink);
  EXPECT_FALSE(link.Open());
  EXPECT_FALSE(link.Connected());
  EXPECT_FALSE(link.Running()) << "nothing runs without a box unless told to wait";
  link.Record({.operation = Operation::GetDevice});
  link.Close();
  EXPECT_TRUE(sink.Events().empty());
}

}  // namespace
}  // namespace qv590::box
