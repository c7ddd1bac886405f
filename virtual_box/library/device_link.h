#pragma once
// The library's connection to the box: a receiving thread that stores data and then delivers the event,
// a sending thread that forwards the program's calls in order, and reconnection when the box goes away.
// Portable: the window that receives events sits behind EventSink.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "library/line_store.h"
#include "net/line_reader.h"
#include "net/socket.h"
#include "protocol.h"

namespace qv590box {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual bool Post(int line, int code, std::int32_t data) = 0;  // false: not delivered, try again
  virtual bool TargetAlive() = 0;                                // false: give the event up
};

struct LinkSettings {
  std::uint16_t port = kDefaultPort;
  std::string exeName;
  std::chrono::milliseconds reconnectInterval{500};
  std::chrono::milliseconds handshakeTimeout{3000};
  std::chrono::milliseconds postRetryInterval{10};
  std::chrono::milliseconds closeGrace{1000};
  // Quiet this long while waiting (the box PINGs every second) means the box is gone.
  std::chrono::milliseconds silenceLimit{4000};  // a box that stops reading must not hold a closing program
};

class DeviceLink {
 public:
  DeviceLink(LinkSettings settings, EventSink& sink);
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Connects and greets the box; false when none answers (nothing runs then).
  bool Open();
  // Sends the calls still queued (for at most closeGrace), then stops both threads and closes the connection.
  void Close();
  bool Connected() const;
  // "QV590_SetLED 0 1": forwarded to the box in call order, without waiting.
  void Call(std::string call);
  const LineStore& Store() const { return store_; }

 private:
  using Connection = std::shared_ptr<box_net::Socket>;

  // A greeted connection, or null. The reader receives what followed the greeting.
  Connection Greet(box_net::LineReader& reader);
  void ReceiveLoop();
  void SendLoop();
  void OnMessage(const std::string& line);
  void Deliver(int line, int code, std::int32_t data);
  bool Reconnect();
  // Waits up to interval; true when the link is stopping.
  bool WaitForStop(std::chrono::milliseconds interval);
  Connection CurrentConnection() const;

  const LinkSettings settings_;
  EventSink& sink_;
  LineStore store_;
  box_net::LineReader reader_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool running_ = false;
  bool senderDone_ = false;
  std::atomic<bool> abandonSends_{false};  // set when the close grace has passed
  Connection connection_;  // null while the box is away
  Connection pending_;     // a connection being greeted, so that Close can cut it short
  std::deque<std::string> calls_;
  std::thread receiver_;
  std::thread sender_;
};

}  // namespace qv590box
