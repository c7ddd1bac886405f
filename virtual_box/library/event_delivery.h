#pragma once
// Hands what the box sends to the program in order: values into the LineStore, events to the window, on a
// thread of its own so that a busy window never holds up the connection.
//
// Each event gets its own data. An event tells the program to read a value (caller ID, digits, version...);
// while the program has not read it yet (once for each event that announced it), the line's next value for the same
// field waits, and everything after it on that line too, until the program reads or holdLimit passes. Other lines go on
// meanwhile, so a program that never reads still gets every event. A field the program let go unread for holdLimit is
// not held again until the program reads it (Ringbook never reads versions), and a line disabled (255) starts afresh:
// so a program that does not read a field pays the wait once, not on every value.
//
// What waits is bounded, per line and in all. At a bound the connection's thread waits for room, so the box keeps
// the rest (and drops the connection, which the program sees as the box leaving, when even it cannot); nothing
// that carries data (a caller ID, digits, an event of any other code) is dropped on the way. Only once the window
// has taken nothing for stallLimit does a state event (line state, talk time) or stored state (ring count,
// parameters) replace the one of the same kind queued last on its line, so that a window that stopped answering
// finds the latest state when it comes back, and the library does not grow meanwhile.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "virtual_box/library/line_store.h"
#include "virtual_box/protocol/box_messages.h"

namespace qv590::box {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual bool Post(int line, int code, std::int32_t data) = 0;  // false: not delivered, try again
  virtual bool TargetAlive() = 0;                                // false: give the event up
};

struct QueueBounds {
  std::size_t perLine = 4096;  // messages waiting for one line index
  std::size_t inAll = 16384;   // messages waiting for every line together
  std::chrono::milliseconds stallLimit{500};
};

// The time holds are measured in: the steady clock, or one a test moves by hand.
class HoldClock {
 public:
  virtual ~HoldClock() = default;
  virtual std::chrono::steady_clock::time_point Now() = 0;
};

class EventDelivery {
 public:
  using Clock = std::chrono::steady_clock;

  // clock: null for the steady clock.
  EventDelivery(EventSink& sink, std::chrono::milliseconds holdLimit, std::chrono::milliseconds postRetryInterval,
                QueueBounds bounds = {}, HoldClock* clock = nullptr);
  ~EventDelivery();
  EventDelivery(const EventDelivery&) = delete;
  EventDelivery& operator=(const EventDelivery&) = delete;

  void Start();
  // Ends the thread; what was not delivered yet is dropped.
  void Stop();
  // From the box, in the order it arrived. Waits while the queues are full (see above), until Stop.
  void Push(BoxMessage message);
  // The most messages that ever waited at once: what the bounds keep small.
  std::size_t MostQueuedMessages();

  // The program's reads: one copy, into the caller's buffer. Reading a text releases a value waiting behind it.
  std::size_t ReadText(int line, Field field, char* buffer, std::size_t size);
  int ReadRingIndex(int line);
  DeviceParameters ReadParameters(int line);

 private:
  struct Queued {
    std::uint64_t order;
    BoxMessage message;
  };
  struct LineQueue {
    std::deque<Queued> messages;
    std::optional<Clock::time_point> heldUntil;  // set while the front waits for a read
  };

  void Run();
  // The ready message that came first, taken off its queue; nothing when every queue waits (wake says until when).
  std::optional<BoxMessage> TakeReady(Clock::time_point now, Clock::time_point& wake);
  bool FrontWaits(int line, const BoxMessage& front) const;
  bool Full(int line) const;
  // Replaces the line's last queued message by message when both are state of the same kind.
  bool Coalesce(int line, BoxMessage& message);
  void Post(const EventMessage& event, std::unique_lock<std::mutex>& lock);

  Clock::time_point Now() const { return clock_ != nullptr ? clock_->Now() : Clock::now(); }

  EventSink& sink_;
  HoldClock* const clock_;
  const std::chrono::milliseconds holdLimit_;
  const std::chrono::milliseconds postRetryInterval_;
  const QueueBounds bounds_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable room_;  // a message left the queues
  bool pushWaiting_ = false;
  Clock::time_point lastTaken_;  // when the thread last took a message off the queues
  std::size_t queued_ = 0;
  std::size_t mostQueued_ = 0;
  bool stopping_ = false;
  bool waiting_ = false;       // the thread waits for a message, a read or the end of a hold
  bool readSeen_ = false;      // a read released a held value
  unsigned unreadFields_ = 0;  // one bit per Field the program let go unread: not held until it reads one
  std::uint64_t nextOrder_ = 0;
  std::map<int, LineQueue> queues_;  // only lines with messages waiting
  LineStore store_;
  std::thread thread_;
};

}  // namespace qv590::box
