#pragma once
// The operations of QV590Device.dll over a DeviceLink, in portable form: exports.cpp only adds the calling
// convention and the guard. Every call is recorded for the box's journal; the operations that need the box
// answer 0 while it is away (never reached, or lost until it is back).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "device/device_api.h"
#include "virtual_box/library/device_link.h"
#include "virtual_box/protocol/library_call.h"

namespace qv590::box {

// What a session takes from the process it serves: where the box is, and how the events reach a window.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // The link's settings; nullopt when the box's port setting is unusable.
  virtual std::optional<LinkSettings> Settings() = 0;
  // The sink of the events for the window InitDevice was given (never null).
  virtual std::unique_ptr<EventSink> SinkFor(void* window) = 0;
};

class DeviceSession final : public DeviceApi {
 public:
  explicit DeviceSession(SessionHost& host) : host_(host) {}

  // InitDevice opens the link for the window: 1 when a box answered. When none did it answers 0, yet the window
  // stays registered: the link waits for a box and, once one answers, announces it with EVT_USB_ENABLE on every
  // line, as a box that came back. A second init replaces the first, even when it fails. FreeDevice answers 1
  // when it lets go of a link that had a box.
#define QV590_DEVICE_SESSION_FUNCTION(name, kind, bytes, travels, parameters, arguments) int name parameters override;
  QV590_DEVICE_OPERATIONS(QV590_DEVICE_SESSION_FUNCTION)
#undef QV590_DEVICE_SESSION_FUNCTION

  // Ends the link without a call for the journal.
  void Close();

 private:
  // Records the call; true when the box is there to act on it.
  bool Forward(const LibraryCall& call);
  // Forwards the call: 1 when the box is there and acts on its values.
  int Act(const LibraryCall& call);
  int ReadText(const LibraryCall& call, Field field, char* buffer, std::size_t size);
  void CloseLink();

  SessionHost& host_;
  std::mutex mutex_;  // the programs call from one thread; tests may not
  std::unique_ptr<EventSink> sink_;
  std::unique_ptr<DeviceLink> link_;
};

}  // namespace qv590::box
