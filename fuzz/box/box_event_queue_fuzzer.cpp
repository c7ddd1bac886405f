// Arbitrary bytes as what the box sends to the library and how the program's window reads it: the library's
// event queues (EventDelivery) between the connection and the window. Every event reaches the window once, in
// its line's order, with its own data; and while the test clock stands still (no hold runs out), each value an
// event announces is the one the program reads for it, whether it reads at once or later, unless the program
// read the same value again in between or the line was disabled (255) before its next value came.
//
// The input: one byte of mode (bit 0: the clock moves when the window waits for a value it left unread), then
// for each message two bytes: kind and line (low 2 bits, lines 0-2 and one far index), then its argument byte; a
// second run of bytes says, for each event in turn, whether the window reads its value at once (bit 0 set) or
// later, once it has nothing else to do.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/device_event.h"
#include "device/device_types.h"
#include "fuzz/box/box_fuzz_checks.h"
#include "virtual_box/library/event_delivery.h"
#include "virtual_box/library/line_store.h"

namespace {

using qv590::testing::Require;
namespace box = qv590::box;
using namespace std::chrono_literals;

constexpr std::size_t kMostMessages = 96;
constexpr int kLines[] = {0, 1, 2, 65535};
constexpr int kPokeLine = 70000;  // a line of its own: its event makes the delivery look at every line again
constexpr int kCodes[] = {qv590::EVT_CALLER_ID,
                          qv590::EVT_DIAL_DIGIT,
                          qv590::EVT_DEVICE_ENABLE,
                          qv590::EVT_DEVICE_ENABLE_2,
                          qv590::EVT_DEVICE_ID,
                          qv590::EVT_COLLATERAL_DIGIT,
                          qv590::EVT_USB_DISABLE,
                          qv590::EVT_USB_ENABLE,
                          qv590::EVT_LINE_STATE,
                          qv590::EVT_TALK_TIME,
                          100};
constexpr box::Field kFields[] = {box::Field::CallerId, box::Field::Digits, box::Field::Collateral, box::Field::Version,
                                  box::Field::Id};
constexpr auto kHold = 1000ms;  // on the test clock
// Longer than any wait of a delivery that works: the window then takes it for a delivery that stopped.
constexpr auto kStallLimit = 10s;

class TestClock final : public box::HoldClock {
 public:
  std::chrono::steady_clock::time_point Now() override {
    std::lock_guard lock(mutex_);
    return start_ + elapsed_;
  }
  void Advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    elapsed_ += by;
  }

 private:
  std::mutex mutex_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::milliseconds elapsed_{0};
};

// The window's message queue: what the library posted, taken by the window's thread (the fuzzer's own).
class WindowQueue final : public box::EventSink {
 public:
  bool Post(int line, int code, std::int32_t data) override {
    std::lock_guard lock(mutex_);
    posted_.push_back({line, code, data});
    changed_.notify_all();
    return true;
  }
  bool TargetAlive() override { return true; }
  std::optional<qv590::DeviceEvent> Take(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, wait, [this] { return !posted_.empty(); })) return std::nullopt;
    const qv590::DeviceEvent event = posted_.front();
    posted_.pop_front();
    return event;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<qv590::DeviceEvent> posted_;
};

struct Pushed {
  box::BoxMessage message;
  std::string announcedValue;  // for an event that announces a field: the value it must read
  bool exact = false;          // whether that value is certain (no 255 on its line before the field's next value)
};

// A value set once in the whole input: what is read shows which SET it came from.
std::string Value(std::size_t index) { return std::to_string(index); }

std::string Read(box::EventDelivery& delivery, int line, box::Field field) {
  char buffer[qv590::kLongTextBufferSize];
  delivery.ReadText(line, field, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool clockMoves = (data[0] & 1) != 0;
  std::size_t at = 1;
  std::vector<Pushed> pushed;
  std::map<std::pair<int, box::Field>, std::string> stored;  // what the SETs pushed so far leave on each line
  std::size_t events = 0;
  while (at + 1 < size && pushed.size() < kMostMessages) {
    const std::uint8_t kind = data[at];
    const int line = kLines[data[at] >> 6];
    const std::uint8_t argument = data[at + 1];
    at += 2;
    switch (kind % 4) {
      case 0:
      case 1: {  // SET of a text
        const box::Field field = kFields[argument % 5];
        stored[{line, field}] = Value(pushed.size());
        pushed.push_back({box::TextMessage{line, field, Value(pushed.size())}, {}, false});
        break;
      }
      case 2: {  // an event
        const int code = kCodes[argument % std::size(kCodes)];
        Pushed event{box::EventMessage{line, code, static_cast<std::int32_t>(events++)}, {}, false};
        if (const auto field = box::AnnouncedField(code)) {
          event.announcedValue = stored[{line, *field}];
          event.exact = true;
        }
        pushed.push_back(std::move(event));
        break;
      }
      default:  // stored state: a ring count
        pushed.push_back({box::RingMessage{line, argument}, {}, false});
        break;
    }
  }
  // A 255 on a line ends what was announced there: until the field's next value, what an event announced before
  // it may be overwritten before the program reads it; and the reads of events from before it count for the
  // events after it, since a read does not say which event it is for.
  std::map<std::pair<int, box::Field>, bool> announcedBeforeDisable;
  std::map<std::pair<int, box::Field>, bool> announced;
  for (std::size_t i = 0; i < pushed.size(); ++i) {
    const auto* event = std::get_if<box::EventMessage>(&pushed[i].message);
    if (event != nullptr && event->code == qv590::EVT_USB_DISABLE) {
      for (auto& [key, was] : announced)
        if (key.first == event->line && was) announcedBeforeDisable[key] = true;
    }
    const auto field = event != nullptr ? box::AnnouncedField(event->code) : std::nullopt;
    if (!field) continue;
    announced[{event->line, *field}] = true;
    if (announcedBeforeDisable[{event->line, *field}]) pushed[i].exact = false;
    for (std::size_t j = i + 1; j < pushed.size(); ++j) {
      const auto* text = std::get_if<box::TextMessage>(&pushed[j].message);
      if (text != nullptr && text->line == event->line && text->field == *field) break;
      const auto* later = std::get_if<box::EventMessage>(&pushed[j].message);
      if (later != nullptr && later->line == event->line && later->code == qv590::EVT_USB_DISABLE) {
        pushed[i].exact = false;
        break;
      }
    }
  }
  const std::uint8_t* readsAtOnce = data + at;
  const std::size_t readsGiven = size - at;

  TestClock clock;
  WindowQueue window;
  box::EventDelivery delivery(window, kHold, 1ms, {}, &clock);
  delivery.Start();
  std::vector<const Pushed*> eventsPushed;
  for (const Pushed& message : pushed) {
    delivery.Push(message.message);
    if (std::holds_alternative<box::EventMessage>(message.message)) eventsPushed.push_back(&message);
  }

  // A value the window left to read later: the event, its field, and how many reads of that field came before.
  struct Later {
    const Pushed* event;
    box::Field field;
    int readsBefore;
  };
  std::deque<Later> later;
  std::map<std::pair<int, box::Field>, int> reads;  // the window's reads of each line's field so far
  const auto read = [&](const Pushed& event, box::Field field, int readsBefore) {
    const auto& message = std::get<box::EventMessage>(event.message);
    const std::string value = Read(delivery, message.line, field);
    const bool certain = event.exact && !clockMoves && reads[{message.line, field}] == readsBefore;
    ++reads[{message.line, field}];
    if (certain) Require(value == event.announcedValue, "an event reads the value it announced");
  };
  std::size_t next = 0;  // events of the input the window has handled
  std::map<int, std::size_t> handledOnLine;
  int pokes = 0, pokesHandled = 0;
  // Each time the clock moves, every hold begun by then runs out: a working delivery needs one move per value
  // left unread, and one more for a hold that began while the clock moved.
  const std::size_t mostMoves = 2 * pushed.size() + 4;
  std::size_t moves = 0;
  while (next < eventsPushed.size() || pokesHandled < pokes) {
    std::optional<qv590::DeviceEvent> event = window.Take(0ms);
    if (!event && !clockMoves && !later.empty()) {
      // Nothing else to do: the window reads what it left for later.
      const Later value = later.front();
      later.pop_front();
      read(*value.event, value.field, value.readsBefore);
      continue;
    }
    if (!event && clockMoves && pokesHandled == pokes) {
      // The window waits: the holds of the values it left unread run out.
      Require(++moves <= mostMoves, "the delivery goes on once its holds run out");
      clock.Advance(kHold);
      delivery.Push(box::EventMessage{kPokeLine, 100, pokes++});
    }
    if (!event) event = window.Take(kStallLimit);
    Require(event.has_value(), "every event reaches the window");
    if (event->line == kPokeLine) {
      Require(event->data == pokesHandled++, "the other line's events in order");
      continue;
    }
    // Per line in the order pushed: find the first event of this line not handled yet.
    std::size_t index = handledOnLine[event->line];
    while (index < eventsPushed.size() && std::get<box::EventMessage>(eventsPushed[index]->message).line != event->line)
      ++index;
    Require(index < eventsPushed.size(), "no event the box did not send");
    const Pushed& expected = *eventsPushed[index];
    handledOnLine[event->line] = index + 1;
    const auto& message = std::get<box::EventMessage>(expected.message);
    Require(event->code == message.code && event->data == message.data, "each event once, in its line's order");
    ++next;
    const auto field = box::AnnouncedField(event->code);
    if (!field) continue;
    const std::size_t handled = next - 1;
    const bool atOnce = handled >= readsGiven || (readsAtOnce[handled] & 1) != 0;
    if (atOnce) {
      read(expected, *field, reads[{event->line, *field}]);
    } else if (!clockMoves) {
      later.push_back({&expected, *field, reads[{event->line, *field}]});
    }  // else left unread for good
  }
  for (const Later& value : later) read(*value.event, value.field, value.readsBefore);
  Require(window.Take(0ms) == std::nullopt, "nothing more than was sent");
  delivery.Stop();
  return 0;
}
