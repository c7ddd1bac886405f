#include "virtual_box/library/event_delivery.h"

#include <algorithm>
#include <utility>

#include "device/device_event.h"

namespace qv590::box {
namespace {

unsigned Bit(Field field) { return 1u << static_cast<unsigned>(field); }

// State the next value of its kind makes stale; 0 for messages that carry something of their own.
int StateKind(const BoxMessage& message) {
  if (std::holds_alternative<RingMessage>(message)) return -1;
  if (std::holds_alternative<ParametersMessage>(message)) return -2;
  const auto* event = std::get_if<EventMessage>(&message);
  if (event != nullptr && (event->code == qv590::EVT_LINE_STATE || event->code == qv590::EVT_TALK_TIME))
    return event->code;
  return 0;
}

}  // namespace

EventDelivery::EventDelivery(EventSink& sink, std::chrono::milliseconds holdLimit,
                             std::chrono::milliseconds postRetryInterval, QueueBounds bounds, HoldClock* clock)
    : sink_(sink), clock_(clock), holdLimit_(holdLimit), postRetryInterval_(postRetryInterval), bounds_(bounds) {}

EventDelivery::~EventDelivery() { Stop(); }

void EventDelivery::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  lastTaken_ = Clock::now();
  thread_ = std::thread(&EventDelivery::Run, this);
}

void EventDelivery::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  room_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  queues_.clear();
  queued_ = 0;
}

void EventDelivery::Push(BoxMessage message) {
  bool idle;
  {
    std::unique_lock lock(mutex_);
    const int line = LineOf(message);
    while (!stopping_ && Full(line)) {
      // A window that takes nothing for stallLimit has stopped answering: the latest state is what it needs.
      const auto stalledAt = lastTaken_ + bounds_.stallLimit;
      if (Clock::now() >= stalledAt && Coalesce(line, message)) return;
      pushWaiting_ = true;
      if (Clock::now() < stalledAt)
        room_.wait_until(lock, stalledAt);
      else
        room_.wait(lock);
    }
    if (stopping_) return;
    queues_[line].messages.push_back(Queued{nextOrder_++, std::move(message)});
    mostQueued_ = std::max(mostQueued_, ++queued_);
    idle = waiting_;
  }
  // A busy thread takes the message on its next turn: only a waiting one needs waking.
  if (idle) wake_.notify_all();
}

std::size_t EventDelivery::ReadText(int line, Field field, char* buffer, std::size_t size) {
  bool released = false;
  std::size_t copied;
  {
    std::lock_guard lock(mutex_);
    copied = store_.CopyText(line, field, buffer, size);
    unreadFields_ &= ~Bit(field);  // the program reads this field after all
    if (!store_.Unread(line, field)) return copied;
    store_.MarkRead(line, field);
    // Wake the thread only when this read lets a held value go: the last read its events wait for.
    const auto queue = queues_.find(line);
    if (queue != queues_.end() && queue->second.heldUntil && !store_.Unread(line, field)) {
      const auto* next = std::get_if<TextMessage>(&queue->second.messages.front().message);
      released = next != nullptr && next->field == field;
      readSeen_ = readSeen_ || released;
    }
  }
  if (released) wake_.notify_all();
  return copied;
}

std::size_t EventDelivery::MostQueuedMessages() {
  std::lock_guard lock(mutex_);
  return mostQueued_;
}

bool EventDelivery::Full(int line) const {
  if (queued_ >= bounds_.inAll) return true;
  const auto queue = queues_.find(line);
  return queue != queues_.end() && queue->second.messages.size() >= bounds_.perLine;
}

bool EventDelivery::Coalesce(int line, BoxMessage& message) {
  const int kind = StateKind(message);
  const auto queue = queues_.find(line);
  if (kind == 0 || queue == queues_.end() || queue->second.messages.empty()) return false;
  Queued& last = queue->second.messages.back();
  if (StateKind(last.message) != kind) return false;
  last.message = std::move(message);  // keeps its place: nothing else of the line came after it
  return true;
}

int EventDelivery::ReadRingIndex(int line) {
  std::lock_guard lock(mutex_);
  return store_.RingIndex(line);
}

DeviceParameters EventDelivery::ReadParameters(int line) {
  std::lock_guard lock(mutex_);
  return store_.Parameters(line);
}

void EventDelivery::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    Clock::time_point wake = Clock::time_point::max();
    const Clock::time_point now = Now();
    std::optional<BoxMessage> message = TakeReady(now, wake);
    if (!message) {
      // Until new messages, a releasing read, or the end of the earliest hold.
      readSeen_ = false;
      const std::uint64_t seen = nextOrder_;
      const auto changed = [&] { return stopping_ || readSeen_ || nextOrder_ != seen; };
      waiting_ = true;
      // Waited for as a span, so that a clock a test moves is looked at again after the span.
      if (wake == Clock::time_point::max())
        wake_.wait(lock, changed);
      else
        wake_.wait_for(lock, wake - now, changed);
      waiting_ = false;
      continue;
    }
    if (const auto* event = std::get_if<EventMessage>(&*message)) {
      Post(*event, lock);
    } else {
      store_.Apply(*message);
    }
  }
}

bool EventDelivery::FrontWaits(int line, const BoxMessage& front) const {
  const auto* text = std::get_if<TextMessage>(&front);
  return text != nullptr && (unreadFields_ & Bit(text->field)) == 0 && store_.Unread(line, text->field);
}

std::optional<BoxMessage> EventDelivery::TakeReady(Clock::time_point now, Clock::time_point& wake) {
  LineQueue* first = nullptr;
  for (auto it = queues_.begin(); it != queues_.end();) {
    LineQueue& queue = it->second;
    if (queue.messages.empty()) {
      it = queues_.erase(it);
      continue;
    }
    if (FrontWaits(it->first, queue.messages.front().message)) {
      if (!queue.heldUntil) queue.heldUntil = now + holdLimit_;
      if (now < *queue.heldUntil) {
        if (*queue.heldUntil < wake) wake = *queue.heldUntil;
        ++it;
        continue;
      }
      // Let go: what was announced of the field so far is over, and it is not held until the program reads it.
      const Field field = std::get<TextMessage>(queue.messages.front().message).field;
      unreadFields_ |= Bit(field);
      store_.ForgetAnnounced(field);
    }
    if (first == nullptr || queue.messages.front().order < first->messages.front().order) first = &queue;
    ++it;
  }
  if (first == nullptr) return std::nullopt;
  BoxMessage message = std::move(first->messages.front().message);
  first->messages.pop_front();
  first->heldUntil.reset();
  --queued_;
  lastTaken_ = now;
  if (pushWaiting_) {
    pushWaiting_ = false;
    room_.notify_all();
  }
  return message;
}

// Marks the announced value unread before the window can see the event, then posts; a full message queue only
// delays the event, a window that is gone drops it.
void EventDelivery::Post(const EventMessage& event, std::unique_lock<std::mutex>& lock) {
  // A field let go is not counted: nothing waits for its reads until the program reads it again.
  if (const auto field = AnnouncedField(event.code); field && (unreadFields_ & Bit(*field)) == 0)
    store_.MarkAnnounced(event.line, *field);
  if (event.code == qv590::EVT_USB_DISABLE) store_.MarkAllRead(event.line);  // what the gone box announced is void
  lock.unlock();
  while (!sink_.Post(event.line, event.code, event.data)) {
    if (!sink_.TargetAlive()) break;
    lock.lock();
    const bool stop = wake_.wait_for(lock, postRetryInterval_, [this] { return stopping_; });
    lock.unlock();
    if (stop) break;
  }
  lock.lock();
}

}  // namespace qv590::box
