#include "virtual_box/library/device_link.h"

#include "device/device_event.h"
#include "virtual_box/protocol/box_messages.h"
#include "virtual_box/protocol/client_messages.h"

namespace qv590::box {
namespace {

// How often the receiving thread looks up from a quiet connection to count the silence.
constexpr int kSilenceTickMs = 200;
// Room for the calls of a burst of events, so that recording one does not allocate.
constexpr std::size_t kCallsReserved = 256;

}  // namespace

DeviceLink::DeviceLink(LinkSettings settings, EventSink& sink)
    : settings_(std::move(settings)),
      delivery_(sink, settings_.holdLimit, settings_.postRetryInterval, settings_.queueBounds, settings_.holdClock),
      reader_(kMaxLineLength + 2) {
  calls_.reserve(kCallsReserved);
}

DeviceLink::~DeviceLink() { Close(); }

bool DeviceLink::Open(WhenAbsent absent) {
  if (Running()) return Connected();
  stop_ = MakeWakePair();
  if (!stop_.reader.Valid()) return false;
  reader_ = LineReader(kMaxLineLength + 2);
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  Connection connection = Greet(reader_);
  const bool greeted = connection != nullptr;
  if (!greeted && absent == WhenAbsent::GiveUp) return false;
  {
    std::lock_guard lock(mutex_);
    connection_ = std::move(connection);
    senderDone_ = false;
    hadBox_ = greeted;
    running_ = true;
  }
  delivery_.Start();
  receiver_ = std::thread(&DeviceLink::ReceiveLoop, this);
  sender_ = std::thread(&DeviceLink::SendLoop, this);
  return greeted;
}

void DeviceLink::Close() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, settings_.closeGrace, [this] { return senderDone_; });  // queued calls go first
  }
  const char stop = 1;
  Send(stop_.writer, &stop, 1);  // never read: every later wait on stop_.reader ends at once too
  delivery_.Stop();
  sender_.join();
  receiver_.join();
  std::lock_guard lock(mutex_);
  connection_.reset();
  calls_.clear();  // abandoned ones, if the box stopped reading
  running_ = false;
}

bool DeviceLink::Connected() const {
  std::lock_guard lock(mutex_);
  return connection_ != nullptr;
}

bool DeviceLink::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool DeviceLink::HadBox() const {
  std::lock_guard lock(mutex_);
  return hadBox_;
}

void DeviceLink::Record(const LibraryCall& call) {
  bool wasEmpty;
  {
    std::lock_guard lock(mutex_);
    if (!running_ || stopping_ || !connection_) return;  // no box to tell
    wasEmpty = calls_.empty();
    calls_.push_back(call);
  }
  // The sending thread takes everything queued when it wakes: only the first call of a batch wakes it.
  if (wasEmpty) wake_.notify_all();
}

DeviceLink::Connection DeviceLink::Greet(LineReader& reader) {
  const int timeoutMs = static_cast<int>(settings_.handshakeTimeout.count());
  auto connection = std::make_shared<Socket>(ConnectWithin(settings_.port, timeoutMs, &stop_.reader));
  if (!connection->Valid()) return nullptr;
  const std::string hello = Encode(HelloMessage{settings_.exeName}) + "\n";
  std::string line;
  const bool answered = SendAll(*connection, hello.data(), hello.size(), &stop_.reader) &&
                        reader.Next(*connection, line, timeoutMs, &stop_.reader) == LineReader::Status::Line;
  const std::optional<Answer> answer = answered ? ParseAnswer(line) : std::nullopt;
  const bool greeted = answer && answer->ok;
  std::lock_guard lock(mutex_);
  return greeted && !stopping_ ? connection : nullptr;
}

void DeviceLink::ReceiveLoop() {
  // Opened without a box: the first one to answer is announced as a box that came back.
  if (!CurrentConnection()) {
    if (!Reconnect()) return;
    PushToEveryLine(qv590::EVT_USB_ENABLE);
  }
  std::string line;
  // Only time spent waiting counts as silence.
  std::chrono::milliseconds silence{0};
  for (;;) {
    const Connection connection = CurrentConnection();
    const auto status =
        connection ? reader_.Next(*connection, line, kSilenceTickMs, &stop_.reader) : LineReader::Status::Closed;
    if (status == LineReader::Status::Line) {
      silence = {};
      // Greetings, refusals, heartbeats and anything newer than us are not for the program.
      if (auto message = ParseBoxMessage(line)) delivery_.Push(std::move(*message));
      continue;
    }
    if (status == LineReader::Status::Timeout) {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      silence += std::chrono::milliseconds(kSilenceTickMs);
      if (silence < settings_.silenceLimit) continue;
    }
    silence = {};
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      connection_.reset();
      calls_.clear();  // no box to record them
    }
    // A box that leaves takes all four lines with it.
    PushToEveryLine(qv590::EVT_USB_DISABLE);
    if (!Reconnect()) return;
    PushToEveryLine(qv590::EVT_USB_ENABLE);
  }
}

void DeviceLink::PushToEveryLine(int code) {
  for (int line = 0; line < qv590::kLineCount; ++line) delivery_.Push(EventMessage{line, code, 0});
}

bool DeviceLink::Reconnect() {
  while (!WaitForStop(settings_.reconnectInterval)) {
    LineReader reader(kMaxLineLength + 2);
    Connection connection = Greet(reader);
    if (!connection) continue;
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    connection_ = std::move(connection);
    reader_ = std::move(reader);
    hadBox_ = true;
    return true;
  }
  return false;
}

void DeviceLink::SendLoop() {
  std::vector<LibraryCall> batch;
  batch.reserve(kCallsReserved);
  std::string text;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !calls_.empty(); });
    if (calls_.empty()) {  // stopping, and everything is sent
      senderDone_ = true;
      wake_.notify_all();
      return;
    }
    batch.swap(calls_);
    const Connection connection = connection_;
    lock.unlock();
    text.clear();
    for (const LibraryCall& call : batch) AppendCallLine(text, call);
    batch.clear();
    if (connection) SendAll(*connection, text.data(), text.size(), &stop_.reader);
    lock.lock();
  }
}

bool DeviceLink::WaitForStop(std::chrono::milliseconds interval) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, interval, [this] { return stopping_; });
}

DeviceLink::Connection DeviceLink::CurrentConnection() const {
  std::lock_guard lock(mutex_);
  return connection_;
}

}  // namespace qv590::box
