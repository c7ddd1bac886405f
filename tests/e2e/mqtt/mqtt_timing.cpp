// Prints how long Ringbook takes to handle a call from the box - until its log file name shows - with MQTT
// off, with a broker that is down, with one that accepts connections and never answers, with a port
// that never answers a connection, and with a running broker, plain and over TLS; and how long it then takes to
// close. Figures only; scripts/mqtt-timing.sh runs it with a broker.
// The settings take turns, round after round, so that the machine's changing load falls on all of them.
//   mqtt_timing.exe CALLS BROKER_PORT [TLS_PORT CAFILE]   CALLS per setting and round, 3 rounds; the TLS
//                                                         listener's certificate is for localhost
#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/windows/box_process.h"
#include "tests/support/windows/quiet_ports.h"
#include "tests/support/windows/ringbook_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using qv590::testing::kLogFileField;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

constexpr int kRounds = 3;

struct Figures {
  std::vector<double> calls;
  std::vector<double> closes;
  bool failed = false;
};

void Measure(qv590::testing::BoxProcess& box, const std::string& broker, const std::string& more, int calls,
             Figures& figures) {
  qv590::testing::TemporaryFolder folder;
  if (!broker.empty())
    qv590::testing::WriteBytes(folder.path() / "ringbook.ini", "[mqtt]\r\nbroker=" + broker + "\r\ndesk=T\r\n" + more);
  qv590::testing::RingbookProcess ringbook(folder.path());
  if (!ringbook.Start()) {
    figures.failed = true;
    return;
  }
  Sleep(1500);  // past the first connection attempt
  for (int i = 0; i < calls; ++i) {
    const int line = 1 + i % 4;
    const std::wstring tail = L"(" + std::to_wstring(i) + L")SS.txt";
    const auto start = Clock::now();
    box.Command("call " + std::to_string(line) + " 55500" + std::to_string(i));
    while (!ringbook.FieldText(kLogFileField).ends_with(tail)) {
      if (Clock::now() - start > std::chrono::seconds(20)) {
        figures.failed = true;
        return;
      }
    }
    figures.calls.push_back(Ms(Clock::now() - start));
    box.Command("missed " + std::to_string(line));
  }
  const auto closing = Clock::now();
  ringbook.EndSession();
  figures.closes.push_back(Ms(Clock::now() - closing));
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string brokerPort = argc > 2 ? argv[2] : "";
  qv590::testing::BoxProcess box;
  if (!box.Running()) {
    std::printf("the virtual box did not start\n");
    return 1;
  }
  const qv590::testing::SilentPort silent;
  const qv590::testing::UnansweredPort unanswered;
  struct Setting {
    const char* name;
    std::string broker;
    std::string more = "";
  };
  if (silent.Port() == 0 || unanswered.Port() == 0) {
    std::printf("no port for the failing brokers\n");
    return 1;
  }
  std::vector<Setting> settings = {
      {"MQTT off (no ringbook.ini)", ""},
      {"broker down (nothing listens)", "127.0.0.1:" + std::to_string(qv590::testing::FreeLocalPort())},
      {"black hole (accepts, never answers)", "127.0.0.1:" + std::to_string(silent.Port())},
      {"unanswered connection (full queue)", "127.0.0.1:" + std::to_string(unanswered.Port())},
  };
  if (!brokerPort.empty()) settings.push_back({"broker up", "127.0.0.1:" + brokerPort});
  if (argc > 4)
    settings.push_back(
        {"broker up, TLS", std::string("mqtts://localhost:") + argv[3], std::string("cafile=") + argv[4] + "\r\n"});
  std::vector<Figures> figures(settings.size());
  // Each round starts one setting further on, so no setting always follows the same one.
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t step = 0; step < settings.size(); ++step) {
      const std::size_t i = (step + static_cast<std::size_t>(round)) % settings.size();
      Measure(box, settings[i].broker, settings[i].more, calls, figures[i]);
    }

  std::printf("%d calls per setting in %d rounds\n", calls * kRounds, kRounds);
  std::printf("%-38s %8s %8s %8s %7s %11s\n", "Ringbook, per call until shown", "median", "p90", "max", "x off",
              "close (max)");
  const double offMedian = figures[0].failed ? 0 : Percentile(figures[0].calls, 0.5);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (figures[i].failed || offMedian == 0) {
      std::printf("%-38s a call was not shown\n", settings[i].name);
      continue;
    }
    const double median = Percentile(figures[i].calls, 0.5);
    std::printf("%-38s %6.1fms %6.1fms %6.1fms %6.2fx %9.0fms\n", settings[i].name, median,
                Percentile(figures[i].calls, 0.9), Percentile(figures[i].calls, 1.0), median / offMedian,
                Percentile(figures[i].closes, 1.0));
  }
  return 0;
}
