#pragma once
// The library's connection to the box: a receiving thread that hands what the box says to EventDelivery, a
// sending thread that forwards the program's calls in order, in batches, and reconnection when the box goes
// away. Portable: the window that receives events sits behind EventSink.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "virtual_box/library/event_delivery.h"
#include "virtual_box/net/line_reader.h"
#include "virtual_box/net/socket.h"
#include "virtual_box/protocol/library_call.h"
#include "virtual_box/protocol/limits_and_port.h"

namespace qv590::box {

struct LinkSettings {
  std::uint16_t port = kDefaultPort;
  std::string exeName;
  std::chrono::milliseconds reconnectInterval{500};
  std::chrono::milliseconds handshakeTimeout{3000};
  std::chrono::milliseconds postRetryInterval{10};
  // How long Close lets queued calls go out to a box that stopped reading: a closing program never waits long.
  std::chrono::milliseconds closeGrace{100};
  // Quiet this long while waiting (the box PINGs every second) means the box is gone.
  std::chrono::milliseconds silenceLimit{4000};
  // How long a line's next value waits for the program to read the one its last event announced. A window
  // busy for 2 s in one handler must still read its own caller ID, hence the margin above 2 s.
  std::chrono::milliseconds holdLimit{2500};
  // How much may wait for a window that does not take its events (see EventDelivery).
  QueueBounds queueBounds;
  HoldClock* holdClock = nullptr;  // what the hold is measured by; null: the steady clock
};

// What Open does when no box answers.
enum class WhenAbsent {
  GiveUp,  // nothing runs: Open answers false and the link stays closed
  Wait,    // the link runs all the same and takes the box when it comes, announcing it as one that came back
};

class DeviceLink {
 public:
  DeviceLink(LinkSettings settings, EventSink& sink);
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Connects and greets the box; false when none answers. Then, with WhenAbsent::Wait, the link runs all the
  // same: it tries every reconnectInterval, as after losing a box, and once one answers it posts EVT_USB_ENABLE
  // on every line, before the units come online (no EVT_USB_DISABLE comes first: there was nothing to lose).
  bool Open(WhenAbsent absent = WhenAbsent::GiveUp);
  // Sends the calls still queued (for at most closeGrace), then stops the threads and closes the connection. Returns
  // soon after closeGrace at the latest, whatever the box does: a connect, a greeting or a send under way is
  // cancelled.
  void Close();
  bool Connected() const;
  // Whether the link runs (opened, or waiting for a box), until Close.
  bool Running() const;
  // Whether a box answered since Open, now or earlier.
  bool HadBox() const;
  // Forwarded to the box in call order, off the caller's thread; dropped while the box is away.
  void Record(const LibraryCall& call);
  // What the box told about the lines, read as the program reads it.
  EventDelivery& Delivery() { return delivery_; }

 private:
  using Connection = std::shared_ptr<Socket>;

  // A greeted connection, or null. The reader receives what followed the greeting.
  Connection Greet(LineReader& reader);
  void ReceiveLoop();
  void SendLoop();
  void PushToEveryLine(int code);
  bool Reconnect();
  // Waits up to interval; true when the link is stopping.
  bool WaitForStop(std::chrono::milliseconds interval);
  Connection CurrentConnection() const;

  const LinkSettings settings_;
  EventDelivery delivery_;
  LineReader reader_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool running_ = false;
  bool senderDone_ = false;
  bool hadBox_ = false;
  // A byte sent on stop_.writer when Close gives up waiting: every wait of the link's threads on a socket also
  // waits on stop_.reader, so a connect, a greeting, a receive or a send ends at once.
  WakePair stop_;
  Connection connection_;           // null while the box is away
  std::vector<LibraryCall> calls_;  // recorded, not sent yet
  std::thread receiver_;
  std::thread sender_;
};

}  // namespace qv590::box
