#include "library/device_link.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "device/device_event.h"
#include "loopback.h"

namespace qv590box {
namespace {

using namespace std::chrono_literals;

struct Posted {
  int line;
  int code;
  std::int32_t data;
  LineData stored;  // what a getter would have answered when the event was posted
};

// Stands in for the window: records what was posted, and can refuse posts as a full queue does.
class RecordingSink final : public EventSink {
 public:
  void Watch(const LineStore& store) { store_ = &store; }
  bool Post(int line, int code, std::int32_t data) override {
    std::lock_guard lock(mutex_);
    if (refusals_ > 0) {
      --refusals_;
      ++refused_;
      return false;
    }
    posted_.push_back({line, code, data, store_ ? store_->Get(line) : LineData{}});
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
  const LineStore* store_ = nullptr;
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
    sink_.Watch(link_.Store());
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
  const std::vector<std::string> expected = {"online V2.13", "id QV590-5A3C-0004", "state 7 ring 1",
                                             "caller +15551234567", "state 7 ring 2", "state 4 ring 2",
                                             "digits 0800"};
  EXPECT_EQ(seen, expected);
}

TEST_F(DeviceLinkTest, CallsReachTheJournalInOrder) {
  for (int mode = 1; mode <= 10; ++mode) link_.Call("QV590_SetLED 1 " + std::to_string(mode));
  link_.Call("QV590_ReadParameter 1");
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(1, qv590::EVT_PARAMETERS)));
  EXPECT_EQ(FormatParameters(link_.Store().Get(1).parameters), "25 40 30 60 120 200");
  RawClient control(box_->Port());
  control.Send("COMMAND journal\n");
  for (int mode = 1; mode <= 10; ++mode) EXPECT_EQ(control.ReadLine(), "DATA Test.exe QV590_SetLED 1 " + std::to_string(mode));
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
  ASSERT_EQ(control.Command("status"), "OK plugged in");
  link_.Close();  // returns although no event could be delivered
  EXPECT_LE(sink_.Refused(), 5);
  EXPECT_GE(sink_.Refused(), 1);
}

TEST_F(DeviceLinkTest, ALostBoxIsReportedAndItsReturnToo) {
  const std::uint16_t port = box_->Port();
  box_.reset();
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(0, qv590::EVT_USB_DISABLE)));
  EXPECT_FALSE(link_.Connected());
  link_.Call("QV590_SetLED 0 5");  // nobody to tell: dropped, not queued for later
  box_ = std::make_unique<RunningBox>(port);
  ASSERT_TRUE(box_->Listening());
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(0, qv590::EVT_USB_ENABLE)));
  ASSERT_TRUE(sink_.WaitFor(RecordingSink::Has(3, qv590::EVT_DEVICE_ID, 2)));
  EXPECT_TRUE(link_.Connected());
  link_.Call("QV590_GetDevice");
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

TEST(DeviceLink, CloseDoesNotHangOnABoxThatStoppedReading) {
  box_net::Socket listener = box_net::Listen(0);
  ASSERT_TRUE(listener.Valid());
  std::atomic<bool> linkClosed{false}, boxGaveUp{false};
  std::thread deafBox([&] {
    while (!box_net::WaitReadable(listener, 100)) {}
    box_net::Socket client = box_net::Accept(listener);
    const std::string hello = "OK hello\n";
    box_net::SendAll(client, hello.data(), hello.size());
    // Reads nothing more, and keeps the connection open until the library has closed, or for 30 s.
    for (int i = 0; i < 300 && !linkClosed; ++i) std::this_thread::sleep_for(100ms);
    boxGaveUp = !linkClosed;
  });
  RecordingSink sink;
  LinkSettings settings = Settings(box_net::LocalPort(listener));
  settings.closeGrace = 200ms;
  DeviceLink link(settings, sink);
  ASSERT_TRUE(link.Open());
  for (int i = 0; i < 200; ++i) link.Call(std::string(100000, 'x'));  // 20 MB: far more than socket buffers
  link.Close();
  linkClosed = true;
  deafBox.join();
  EXPECT_FALSE(boxGaveUp) << "Close waited until the box dropped the connection";
  EXPECT_FALSE(link.Connected());
}

TEST(DeviceLink, ABoxThatFallsSilentWithItsConnectionOpenCountsAsLost) {
  box_net::Socket listener = box_net::Listen(0);
  ASSERT_TRUE(listener.Valid());
  std::atomic<bool> linkClosed{false};
  std::thread silentBox([&] {
    while (!box_net::WaitReadable(listener, 100)) {}
    box_net::Socket client = box_net::Accept(listener);
    const std::string hello = "OK hello\n";
    box_net::SendAll(client, hello.data(), hello.size());
    for (int i = 0; i < 300 && !linkClosed; ++i) std::this_thread::sleep_for(100ms);  // no PING, no close
  });
  RecordingSink sink;
  LinkSettings settings = Settings(box_net::LocalPort(listener));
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
  link.Call("QV590_GetDevice");
  link.Close();
  EXPECT_TRUE(sink.Events().empty());
}

}  // namespace
}  // namespace qv590box
