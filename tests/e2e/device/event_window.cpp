/*
 * Reads the value belonging to a device event from the library while handling that event, then
 * keeps event, text and result together in arrival order for the tests to search.
 */
#include "tests/e2e/device/event_window.h"

#include <thread>

#include "device/device_library.h"

namespace qv590::e2e {

void EventWindow::OnDeviceEvent(const qv590::DeviceEvent& event) {
  ReceivedEvent received{event, {}, 0};
  char longText[qv590::kLongTextBufferSize] = {};
  char shortText[qv590::kShortTextBufferSize] = {};
  const int line = received.event.line;
  // Pausing before the read lets a later event on the same line arrive while this one's value is
  // still unread.
  if (received.event.code == slowCode_) Sleep(static_cast<DWORD>(pause_.count()));
  // With reading off, -1 leads to the default: the event is still recorded, with empty text and
  // result 0.
  switch (reading_ ? received.event.code : -1) {
    case qv590::EVT_CALLER_ID: {
      char second[qv590::kLongTextBufferSize] = {};
      char third[qv590::kLongTextBufferSize] = {};
      received.result = QV590_GetCallerID(line, longText, second, third);
      received.text = longText;
      break;
    }
    case qv590::EVT_DEVICE_ENABLE:
    case qv590::EVT_DEVICE_ENABLE_2:
      received.result = QV590_GetCPUVersion(line, shortText);
      received.text = shortText;
      break;
    case qv590::EVT_DEVICE_ID:
      received.result = QV590_GetCPUID(line, shortText);
      received.text = shortText;
      break;
    case qv590::EVT_DIAL_DIGIT:
      received.result = QV590_GetDialDigit(line, longText);
      received.text = longText;
      break;
    case qv590::EVT_LINE_STATE:
      if (received.event.data == qv590::LS_RING) received.result = QV590_GetRingIndex(line);
      break;
    default: break;
  }
  // Added last, so an event that HasEvent finds already carries its text and result.
  events_.push_back(received);
}

bool EventWindow::HasEvent(int line, int code) const {
  for (const ReceivedEvent& received : events_) {
    if (received.event.line == line && received.event.code == code) return true;
  }
  return false;
}

}  // namespace qv590::e2e
