// Prints how fast the box and the library's link move events and commands on this machine:
//   qv590box_bench [events]
// Figures: events per second from one flood command to the last post into 1 and 4 library links, and
// the round trip of one box command, and the cost of one read operation (QV590_GetCallerID) on the program's
// thread, where it sends nothing: its journal line leaves later, in a batch, from the library's own thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "virtual_box/simulator/box_client.h"
#include "virtual_box/simulator/box_server.h"
#include "virtual_box/library/device_link.h"
#include "virtual_box/library/device_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using qv590::box::BoxClient;
using qv590::box::BoxServer;
using qv590::box::DeviceLink;
using qv590::box::EventSink;
using qv590::box::LinkSettings;

constexpr int kFloodCode = 100;

// Counts posted flood events and wakes the bench when all have come.
class CountingSink final : public EventSink {
 public:
  bool Post(int, int code, std::int32_t) override {
    if (code == kFloodCode && ++count_ == target_) {
      std::lock_guard lock(mutex_);
      done_.notify_all();
    }
    return true;
  }
  bool TargetAlive() override { return true; }
  void Expect(long target) {
    count_ = 0;
    target_ = target;
  }
  bool Wait() {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, std::chrono::seconds(120), [this] { return count_ >= target_; });
  }

 private:
  std::atomic<long> count_{0};
  std::atomic<long> target_{0};
  std::mutex mutex_;
  std::condition_variable done_;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void FloodInto(std::uint16_t port, int links, long events) {
  std::vector<std::unique_ptr<CountingSink>> sinks;
  std::vector<std::unique_ptr<DeviceLink>> opened;
  for (int i = 0; i < links; ++i) {
    sinks.push_back(std::make_unique<CountingSink>());
    LinkSettings settings;
    settings.port = port;
    settings.exeName = "Bench" + std::to_string(i) + ".exe";
    opened.push_back(std::make_unique<DeviceLink>(settings, *sinks.back()));
    if (!opened.back()->Open()) {
      std::puts("cannot open a link");
      return;
    }
    sinks.back()->Expect(events);
  }
  BoxClient control;
  control.Connect(port);
  const auto start = Clock::now();
  control.Send("flood 0 " + std::to_string(kFloodCode) + " " + std::to_string(events));
  bool all = true;
  for (auto& sink : sinks) all = sink->Wait() && all;
  const double seconds = Seconds(Clock::now() - start);
  std::printf("flood: %ld events into %d link(s) in %.1f ms: %.0f events/s per link%s\n", events, links, seconds * 1000,
              static_cast<double>(events) / seconds, all ? "" : " (INCOMPLETE)");
  for (auto& link : opened) link->Close();
}

void CommandRoundTrip(std::uint16_t port, int commands) {
  BoxClient control;
  control.Connect(port);
  const auto start = Clock::now();
  for (int i = 0; i < commands; ++i) control.Send("event 0 101 " + std::to_string(i));
  const double seconds = Seconds(Clock::now() - start);
  std::printf("command round trip: %d commands, %.1f us each\n", commands, seconds * 1e6 / commands);
}

// The bench's process as a session sees it: the box on this port, the events counted.
class BenchHost final : public qv590::box::SessionHost {
 public:
  explicit BenchHost(std::uint16_t port) : port_(port) {}
  std::optional<LinkSettings> Settings() override {
    LinkSettings settings;
    settings.port = port_;
    settings.exeName = "BenchReads.exe";
    return settings;
  }
  std::unique_ptr<EventSink> SinkFor(void*) override { return std::make_unique<CountingSink>(); }

 private:
  std::uint16_t port_;
};

void ReadCost(std::uint16_t port, int reads) {
  BenchHost host(port);
  qv590::box::DeviceSession session(host);
  if (session.InitDevice(reinterpret_cast<void*>(1)) == 0) {
    std::puts("cannot open a link");
    return;
  }
  BoxClient control;
  control.Connect(port);
  control.Send("callerid 0 +15551234567");
  char number[128] = {};
  for (int i = 0; i < 500 && session.GetCallerID(0, number, nullptr, nullptr) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto start = Clock::now();
  for (int i = 0; i < reads; ++i) session.GetCallerID(0, number, nullptr, nullptr);
  const double seconds = Seconds(Clock::now() - start);
  std::printf("read: %d QV590_GetCallerID calls, %.0f ns each (\"%s\")\n", reads, seconds * 1e9 / reads, number);
  session.FreeDevice();
}

}  // namespace

int main(int argc, char** argv) {
  const long events = argc > 1 ? std::atol(argv[1]) : 100000;
  if (events < 1 || events > qv590::box::kMaxFlood) {
    std::printf("events must be 1-%d\n", qv590::box::kMaxFlood);
    return 2;
  }
  BoxServer server(0);
  if (!server.Listening()) return std::puts("cannot listen"), 1;
  std::thread serving([&server] { server.Run(); });
  FloodInto(server.Port(), 1, events);
  FloodInto(server.Port(), 4, events);
  CommandRoundTrip(server.Port(), 5000);
  ReadCost(server.Port(), 200000);
  server.Stop();
  serving.join();
  return 0;
}
