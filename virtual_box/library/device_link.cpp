#include "virtual_box/library/device_link.h"

#include "device/device_event.h"
#include "virtual_box/protocol/box_messages.h"
#include "virtual_box/protocol/client_messages.h"

namespace qv590::box {
namespace {

// How often the receiving thread looks up from a quiet connection to see whether the link is closing.
// Shutting a socket down does not wake a blocked receive on every platform.
constexpr int kStopCheckMs = 200;
// Room for the calls of a burst of events, so that recording one does not allocate.
constexpr std::size_t kCallsReserved = 256;

}  // namespace

DeviceLink::DeviceLink(LinkSettings settings, EventSink& sink)
    : settings_(std::move(settings)),
      delivery_(sink, settings_.holdLimit, settings_.postRetryInterval, settings_.holdClock),
      reader_(kMaxLineLength + 2) {
  calls_.reserve(kCallsReserved);
}

DeviceLink::~DeviceLink() { Close(); }

bool DeviceLink::Open() {
  if (running_) return true;
  reader_ = LineReader(kMaxLineLength + 2);
  Connection connection = Greet(reader_);
  if (!connection) return false;
  {
    std::lock_guard lock(mutex_);
    connection_ = std::move(connection);
    stopping_ = false;
    senderDone_ = false;
    abandonSends_ = false;
    running_ = true;
  }
  delivery_.Start();
  receiver_ = std::thread(&DeviceLink::ReceiveLoop, this);
  sender_ = std::thread(&DeviceLink::SendLoop, this);
  return true;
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
    // Cutting the connection also ends a send the box no longer takes.
    abandonSends_ = true;
    if (connection_) connection_->Shutdown();
    if (pending_) pending_->Shutdown();
  }
  sender_.join();
  receiver_.join();
  delivery_.Stop();
  std::lock_guard lock(mutex_);
  connection_.reset();
  calls_.clear();  // abandoned ones, if the box stopped reading
  running_ = false;
}

bool DeviceLink::Connected() const {
  std::lock_guard lock(mutex_);
  return connection_ != nullptr;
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
  auto connection = std::make_shared<Socket>(Connect(settings_.port));
  if (!connection->Valid() || !SetNonBlocking(*connection)) return nullptr;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return nullptr;
    pending_ = connection;
  }
  const std::string hello = Encode(HelloMessage{settings_.exeName}) + "\n";
  std::string line;
  const bool answered =
      SendAll(*connection, hello.data(), hello.size()) &&
      reader.Next(*connection, line, static_cast<int>(settings_.handshakeTimeout.count())) == LineReader::Status::Line;
  const std::optional<Answer> answer = answered ? ParseAnswer(line) : std::nullopt;
  const bool greeted = answer && answer->ok;
  std::lock_guard lock(mutex_);
  pending_.reset();
  return greeted && !stopping_ ? connection : nullptr;
}

void DeviceLink::ReceiveLoop() {
  std::string line;
  // Only time spent waiting counts as silence.
  std::chrono::milliseconds silence{0};
  for (;;) {
    const Connection connection = CurrentConnection();
    const auto status = connection ? reader_.Next(*connection, line, kStopCheckMs) : LineReader::Status::Closed;
    if (status == LineReader::Status::Line) {
      silence = {};
      // Greetings, refusals, heartbeats and anything newer than us are not for the program.
      if (auto message = ParseBoxMessage(line)) delivery_.Push(std::move(*message));
      continue;
    }
    if (status == LineReader::Status::Timeout) {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      silence += std::chrono::milliseconds(kStopCheckMs);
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
    if (connection) SendAll(*connection, text.data(), text.size(), &abandonSends_);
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
